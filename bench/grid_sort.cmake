# Sorting 20,000 grid rows by a column of numeric texts.
if(TARGET cv_shell)
  cv_add_bench(grid_sort ${CMAKE_CURRENT_SOURCE_DIR}/grid_sort.cpp DEPS cv_shell)
endif()
