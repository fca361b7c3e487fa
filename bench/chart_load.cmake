# 10,000 daily bars from the loopback quote server to the chart's first
# picture painted (off screen). The link tests' connect scaffolding starts
# the server and logs in; it needs GoogleTest, so only builds with the tests.
if(TARGET cv_chart_ui AND TARGET quote-server AND TARGET GTest::gtest)
  cv_add_bench(chart_load ${CMAKE_CURRENT_SOURCE_DIR}/chart_load.cpp DEPS cv_chart_ui GTest::gtest)
  target_include_directories(chart_load PRIVATE ${PROJECT_SOURCE_DIR}/tests/link ${PROJECT_SOURCE_DIR}/tests
                                                ${PROJECT_SOURCE_DIR}/src)
  add_dependencies(chart_load quote-server)
  target_compile_definitions(chart_load PRIVATE
    QS_BINARY="$<TARGET_FILE:quote-server>"
    QS_SEED="${PROJECT_SOURCE_DIR}/tools/quote-server/seed.txt")
endif()
