# Received quote frames through framer, decoder, dispatcher and item table.
if(TARGET cv_link)
  cv_add_bench(link_receive ${CMAKE_CURRENT_SOURCE_DIR}/link_receive.cpp DEPS cv_link ZLIB::ZLIB)
  target_include_directories(link_receive PRIVATE ${PROJECT_SOURCE_DIR}/tests/link)
endif()
