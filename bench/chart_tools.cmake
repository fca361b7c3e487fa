# The chart's drawing tools: a full redraw with 500 tools of every kind
# (chart_tools) and re-anchoring them with comments and marks after a
# reload (tools_reanchor).
if(TARGET cv_chart_ui AND TARGET cv_charttools)
  cv_add_bench(chart_tools ${CMAKE_CURRENT_SOURCE_DIR}/chart_tools.cpp DEPS cv_charttools cv_chart_ui)
  _cv_qt_target(chart_tools)
  target_compile_definitions(chart_tools PRIVATE CV_BENCH_REDRAW=1)
  cv_add_bench(tools_reanchor ${CMAKE_CURRENT_SOURCE_DIR}/chart_tools.cpp DEPS cv_charttools cv_chart_ui)
  _cv_qt_target(tools_reanchor)
endif()
