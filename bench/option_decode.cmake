# Whole-record updates of an option chain through the field subscription table.
if(TARGET cv_store)
  cv_add_bench(option_decode ${CMAKE_CURRENT_SOURCE_DIR}/option_decode.cpp DEPS cv_store)
endif()
