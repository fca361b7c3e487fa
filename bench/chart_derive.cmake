# 1.2 million base bars merged, in place, into a derived chart period.
if(TARGET cv_chart)
  cv_add_bench(chart_derive ${CMAKE_CURRENT_SOURCE_DIR}/chart_derive.cpp DEPS cv_chart)
endif()
