# Sorting a full monitor page (9,999 rows) by a numeric column, with the
# rebuild of its item-to-cell index.
if(TARGET cv_monitor)
  cv_add_bench(monitor_sort ${CMAKE_CURRENT_SOURCE_DIR}/monitor_sort.cpp DEPS cv_monitor)
endif()
