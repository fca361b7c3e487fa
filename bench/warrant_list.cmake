# A warrant page given 9,998 warrants, then another filter.
if(TARGET cv_monitor)
  cv_add_bench(warrant_list ${CMAKE_CURRENT_SOURCE_DIR}/warrant_list.cpp DEPS cv_monitor)
endif()
