# 50 minder rows whose limits every value crosses (headless): the UI
# thread's busy share at 2,000 values a second with the hit list at 100,000
# lines.
if(TARGET cv_minder_ui)
  cv_add_bench(minder_alerts ${CMAKE_CURRENT_SOURCE_DIR}/minder_alerts.cpp DEPS cv_minder_ui)
  _cv_qt_target(minder_alerts)
endif()
