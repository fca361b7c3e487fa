# 100 subscribed items sent to a local export client at 5,000 updates a
# second: frames a second and the UI thread's busy share.
if(TARGET cv_shell_ui)
  cv_add_bench(export_updates ${CMAKE_CURRENT_SOURCE_DIR}/export_updates.cpp DEPS cv_shell_ui)
  _cv_qt_target(export_updates)
endif()
