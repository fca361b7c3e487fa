# Twenty busy days of a monitor row's detail sheet: the tick replies merged,
# both size filters and the volume distribution.
if(TARGET cv_monitor AND TARGET cv_intraday)
  cv_add_bench(detail_ticks ${CMAKE_CURRENT_SOURCE_DIR}/detail_ticks.cpp DEPS cv_monitor cv_intraday)
endif()
