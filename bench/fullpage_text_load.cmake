# A text page of the network (70 x 90 cells, 1,500 records) read into the
# full-page view and placed (goal under 15 ms), headless.
if(TARGET cv_fullpage_ui)
  cv_add_bench(fullpage_text_load ${CMAKE_CURRENT_SOURCE_DIR}/fullpage_text_load.cpp DEPS cv_fullpage_ui)
  target_include_directories(fullpage_text_load PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  _cv_qt_target(fullpage_text_load)
endif()
