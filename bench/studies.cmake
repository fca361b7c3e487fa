# Every study over 1,000,000 bars and over the 20,000 a chart shows; one
# binary, a source file per group of studies under studies/.
#
# With a C indicator library's source beside the checkout (or named by
# CV_PEER_INDICATORS_DIR), the binary also runs the main studies beside it on
# the same bars (the SideBySide rows).
set(CV_PEER_INDICATORS_DIR "${PROJECT_SOURCE_DIR}/../shared/peers/tulipindicators"
    CACHE PATH "Source of the C indicator library the studies are compared with")
if(TARGET cv_indicators)
  file(GLOB _study_bench_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/studies/*.cpp)
  cv_add_bench(studies "${_study_bench_srcs}" DEPS cv_indicators)
  target_include_directories(studies PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  if(EXISTS "${CV_PEER_INDICATORS_DIR}/tiamalgamation.c" AND EXISTS "${CV_PEER_INDICATORS_DIR}/indicators.h")
    add_library(cv_peer_indicators STATIC "${CV_PEER_INDICATORS_DIR}/tiamalgamation.c")
    # Its own code, built as it is: its warnings are not ours.
    target_compile_options(cv_peer_indicators PRIVATE -w)
    target_include_directories(cv_peer_indicators SYSTEM PUBLIC "${CV_PEER_INDICATORS_DIR}")
    target_link_libraries(studies PRIVATE cv_peer_indicators m)
    target_compile_definitions(studies PRIVATE CV_PEER_INDICATORS)
  endif()
endif()
