# Editing a full page: a selection of 300 objects dragged by one step,
# outlines tracked and the window repainted (goal under 8 ms a mouse move).
if(TARGET cv_fullpage_ui)
  cv_add_bench(fullpage_edit ${CMAKE_CURRENT_SOURCE_DIR}/fullpage_edit.cpp DEPS cv_fullpage_ui)
  target_include_directories(fullpage_edit PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  _cv_qt_target(fullpage_edit)
endif()
