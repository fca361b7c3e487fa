# Saving and loading a chart page's block of a workspace: 3 x 100,000 bars,
# 20 studies, 200 drawing tools and 200 comments.
if(TARGET cv_indicators AND TARGET cv_charttools)
  cv_add_bench(chart_file ${CMAKE_CURRENT_SOURCE_DIR}/chart_file.cpp DEPS cv_indicators cv_charttools)
  target_include_directories(chart_file PRIVATE ${PROJECT_SOURCE_DIR}/src)
endif()
