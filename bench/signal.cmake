# The trade-signal systems: a whole computation over 1,000,000 bars of the
# breakout system (periods 20,000) and of the swing system (signal_compute,
# goal under 200 ms each), and one live tick plus one new bar of the
# breakout system (signal_live, goal under 20 µs).
if(TARGET cv_charttools)
  cv_add_bench(signal_compute ${CMAKE_CURRENT_SOURCE_DIR}/signal_compute.cpp DEPS cv_charttools)
  cv_add_bench(signal_live ${CMAKE_CURRENT_SOURCE_DIR}/signal_live.cpp DEPS cv_charttools)
endif()
