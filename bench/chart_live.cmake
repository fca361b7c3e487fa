# One live update applied to a chart view of 10,000 bars with two studies:
# an in-place update of the newest bar and a new bar.
if(TARGET cv_chart)
  cv_add_bench(chart_live ${CMAKE_CURRENT_SOURCE_DIR}/chart_live.cpp DEPS cv_chart)
endif()
