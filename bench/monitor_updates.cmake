# Live quotes into a 500-row, 15-column monitor page through its data side
# (a grid that draws nothing): the UI thread's busy share at 5,000 updates a
# second.
if(TARGET cv_monitor)
  cv_add_bench(monitor_updates ${CMAKE_CURRENT_SOURCE_DIR}/monitor_updates.cpp DEPS cv_monitor)
endif()
