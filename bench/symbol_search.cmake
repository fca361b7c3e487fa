# Search as you type over 20,000 symbols with English, Traditional and
# Simplified Chinese names.
if(TARGET cv_shell)
  cv_add_bench(symbol_search ${CMAKE_CURRENT_SOURCE_DIR}/symbol_search.cpp DEPS cv_shell)
endif()
