# Per-tick and per-bar queries of the trading-session timetable.
if(TARGET cv_history)
  cv_add_bench(timetable_queries ${CMAKE_CURRENT_SOURCE_DIR}/timetable_queries.cpp DEPS cv_history)
endif()
