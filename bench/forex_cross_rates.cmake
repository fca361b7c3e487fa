# Dollar prices of 21 currencies into a shown forex grid (headless): the UI
# thread's busy share at 1,000 price updates a second.
if(TARGET cv_forex_ui)
  cv_add_bench(forex_cross_rates ${CMAKE_CURRENT_SOURCE_DIR}/forex_cross_rates.cpp DEPS cv_forex cv_shell_ui)
  _cv_qt_target(forex_cross_rates)
endif()
