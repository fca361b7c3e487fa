# The full page: an object page of 2 x 500 objects read into the view
# (goal under 20 ms), and a 1016 x 602 page of 500 objects repainted through
# the view's picture (goal under 8 ms), headless.
if(TARGET cv_fullpage_ui)
  foreach(_bench fullpage_load fullpage_paint)
    cv_add_bench(${_bench} ${CMAKE_CURRENT_SOURCE_DIR}/${_bench}.cpp DEPS cv_fullpage_ui)
    target_include_directories(${_bench} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
    _cv_qt_target(${_bench})
  endforeach()
endif()
