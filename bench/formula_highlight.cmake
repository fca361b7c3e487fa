# The formula box's colouring of a 10 KB formula: the editor's work per
# keystroke (goal: under 2 ms).
if(TARGET cv_formula)
  cv_add_bench(formula_highlight ${CMAKE_CURRENT_SOURCE_DIR}/formula_highlight.cpp DEPS cv_formula)
endif()
