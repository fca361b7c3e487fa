# Every study over 1,000,000 bars and over the 20,000 a chart shows; one
# binary, a source file per group of studies under studies/.
if(TARGET cv_indicators)
  file(GLOB _study_bench_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/studies/*.cpp)
  cv_add_bench(studies "${_study_bench_srcs}" DEPS cv_indicators)
  target_include_directories(studies PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()
