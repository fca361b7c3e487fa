# Importing a bar text file (".prn") of 1,000,000 lines into a chart.
if(TARGET cv_chart)
  cv_add_bench(prn_import ${CMAKE_CURRENT_SOURCE_DIR}/prn_import.cpp DEPS cv_chart)
  target_include_directories(prn_import PRIVATE ${PROJECT_SOURCE_DIR}/src)
endif()
