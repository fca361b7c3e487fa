# The formula language: the sample techniques over daily bars, each formula
# beside its native study, and a live step.
if(TARGET cv_formula AND TARGET cv_indicators)
  foreach(_b formula_compute formula_vs_native formula_live)
    cv_add_bench(${_b} ${CMAKE_CURRENT_SOURCE_DIR}/${_b}.cpp DEPS cv_formula cv_indicators)
    target_include_directories(${_b} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  endforeach()
endif()
