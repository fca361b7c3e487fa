# A 10,000-bar history reply parsed into the requester's series.
if(TARGET cv_history)
  cv_add_bench(history_decode ${CMAKE_CURRENT_SOURCE_DIR}/history_decode.cpp DEPS cv_history)
endif()
