# Quote updates folded into the live bars of 200 symbols in 3 periods.
if(TARGET cv_history)
  cv_add_bench(live_bars ${CMAKE_CURRENT_SOURCE_DIR}/live_bars.cpp DEPS cv_history)
endif()
