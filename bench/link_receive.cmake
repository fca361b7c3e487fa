# Received quote frames through framer, decoder, dispatcher and item table.
# The frames are built with the link tests' zlib-only frame writer, and the
# in-memory port comes from there too.
if(TARGET cv_link)
  cv_add_bench(link_receive ${CMAKE_CURRENT_SOURCE_DIR}/link_receive.cpp DEPS cv_link ZLIB::ZLIB)
  target_include_directories(link_receive PRIVATE ${PROJECT_SOURCE_DIR}/tests/link ${PROJECT_SOURCE_DIR}/tests)
endif()
