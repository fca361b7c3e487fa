# A full page's text export: a 70 x 160 page of 1,000 gadgets laid out and
# written to a file (goal under 5 ms).
if(TARGET cv_fullpage)
  cv_add_bench(text_export ${CMAKE_CURRENT_SOURCE_DIR}/text_export.cpp DEPS cv_fullpage)
endif()
