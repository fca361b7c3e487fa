# Live cell updates into a shown 500 x 20 grid (headless): the UI thread's
# busy share at 2,000 updates a second.
if(TARGET cv_shell_ui)
  cv_add_bench(grid_updates ${CMAKE_CURRENT_SOURCE_DIR}/grid_updates.cpp DEPS cv_shell_ui)
  _cv_qt_target(grid_updates)
endif()
