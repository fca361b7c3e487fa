# The terminal's start-up: from process start to the main window shown and
# logged in to the loopback quote server, then to the first bar drawn in the
# demo chart (release build).
if(TARGET cv_app AND TARGET quote-server)
  cv_add_bench(shell_startup ${CMAKE_CURRENT_SOURCE_DIR}/shell_startup.cpp DEPS cv_app)
  _cv_qt_target(shell_startup)
  add_dependencies(shell_startup quote-server)
  target_compile_definitions(shell_startup PRIVATE
    QS_BINARY="$<TARGET_FILE:quote-server>"
    QS_SEED="${PROJECT_SOURCE_DIR}/tools/quote-server/seed.txt")
endif()
