# One live evaluation of a three-leg spread formula.
if(TARGET cv_charttools)
  cv_add_bench(spread_eval ${CMAKE_CURRENT_SOURCE_DIR}/spread_eval.cpp DEPS cv_charttools)
  target_include_directories(spread_eval PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endif()
