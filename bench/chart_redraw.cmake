# A full redraw of the chart page's picture, headless (QImage, offscreen).
if(TARGET cv_chart_ui)
  cv_add_bench(chart_redraw ${CMAKE_CURRENT_SOURCE_DIR}/chart_redraw.cpp DEPS cv_chart_ui)
  _cv_qt_target(chart_redraw)
endif()
