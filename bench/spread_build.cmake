# The spread formula's history build over three legs of 100,000 bars.
if(TARGET cv_charttools)
  cv_add_bench(spread_build ${CMAKE_CURRENT_SOURCE_DIR}/spread_build.cpp DEPS cv_charttools)
  target_include_directories(spread_build PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endif()
