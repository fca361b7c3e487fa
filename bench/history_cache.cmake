# Loading a history cache file of a million one-minute bars.
if(TARGET cv_history)
  cv_add_bench(history_cache ${CMAKE_CURRENT_SOURCE_DIR}/history_cache.cpp DEPS cv_history)
endif()
