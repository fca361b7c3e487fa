# One mouse move over a busy chart with the value cursor on and the data
# list shown, headless.
if(TARGET cv_chart_ui AND TARGET cv_indicators)
  cv_add_bench(chart_hover ${CMAKE_CURRENT_SOURCE_DIR}/chart_hover.cpp DEPS cv_chart_ui cv_indicators)
  _cv_qt_target(chart_hover)
endif()
