# 300 item gadgets of a full page fed 2,000 updates a second: the UI
# thread's busy share (goal under 10%).
if(TARGET cv_fullpage_ui)
  cv_add_bench(fullpage_updates ${CMAKE_CURRENT_SOURCE_DIR}/fullpage_updates.cpp DEPS cv_fullpage_ui)
  target_include_directories(fullpage_updates PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  _cv_qt_target(fullpage_updates)
endif()
