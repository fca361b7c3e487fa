# The search sheet's symbol tables: reading the menu and 20,000 symbols, and
# the fuzzy search over them at each keystroke.
if(TARGET cv_search)
  cv_add_bench(symbol_tables ${CMAKE_CURRENT_SOURCE_DIR}/symbol_tables.cpp DEPS cv_search)
endif()
