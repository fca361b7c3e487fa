# The loopback quote server's live walk and history replies.
if(TARGET quote_server_core)
  cv_add_bench(quote_server ${CMAKE_CURRENT_SOURCE_DIR}/quote_server.cpp DEPS quote_server_core)
  target_compile_definitions(quote_server PRIVATE QS_SEED="${PROJECT_SOURCE_DIR}/tools/quote-server/seed.txt")
endif()
