# Batching and framing of item requests on the quote link.
if(TARGET cv_link)
  cv_add_bench(link_send ${CMAKE_CURRENT_SOURCE_DIR}/link_send.cpp DEPS cv_link)
  target_include_directories(link_send PRIVATE ${PROJECT_SOURCE_DIR}/tests/link ${PROJECT_SOURCE_DIR}/tests)
endif()
