# Twenty pages of tick bars turned into the intraday page's transactions.
if(TARGET cv_intraday)
  cv_add_bench(intraday_history ${CMAKE_CURRENT_SOURCE_DIR}/intraday_history.cpp DEPS cv_intraday)
endif()
