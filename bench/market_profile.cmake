# The market profile: a 32-day download grouped into rows, and one live trade.
if(TARGET cv_intraday)
  cv_add_bench(market_profile ${CMAKE_CURRENT_SOURCE_DIR}/market_profile.cpp DEPS cv_intraday)
endif()
