# A day file of 50,000 large trades loaded and refiltered (logic only).
if(TARGET cv_filter)
  cv_add_bench(large_trade_day ${CMAKE_CURRENT_SOURCE_DIR}/large_trade_day.cpp DEPS cv_filter)
endif()
