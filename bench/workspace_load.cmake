# Loading a workspace of 10 tabs of 6 views into a new child frame and laying
# it out (headless).
if(TARGET cv_shell_ui)
  cv_add_bench(workspace_load ${CMAKE_CURRENT_SOURCE_DIR}/workspace_load.cpp DEPS cv_shell_ui)
  _cv_qt_target(workspace_load)
endif()
