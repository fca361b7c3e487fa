# The full page's clipboard: 500 layout objects copied and pasted through
# the clipboard form (goal under 50 ms).
if(TARGET cv_fullpage_ui)
  cv_add_bench(fullpage_clipboard ${CMAKE_CURRENT_SOURCE_DIR}/fullpage_clipboard.cpp DEPS cv_fullpage_ui)
  target_include_directories(fullpage_clipboard PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  _cv_qt_target(fullpage_clipboard)
endif()
