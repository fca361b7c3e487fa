# Point-and-figure columns and renko bricks built from 100,000 bars.
if(TARGET cv_chart)
  cv_add_bench(pnf_build ${CMAKE_CURRENT_SOURCE_DIR}/pnf_build.cpp DEPS cv_chart)
endif()
