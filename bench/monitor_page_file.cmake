# A monitor page's record: a 9,999-row, 20-column page with 20 event
# definitions stored and loaded again (goal under 200 ms).
if(TARGET cv_monitor)
  cv_add_bench(monitor_page_file ${CMAKE_CURRENT_SOURCE_DIR}/monitor_page_file.cpp DEPS cv_monitor)
endif()
