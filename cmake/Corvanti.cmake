# Helpers shared by every subsystem's CMakeLists.

# cv_add_library(<name> [UNDER folder] [EXCLUDE folders...] [DEPS libs...]):
# a logic library from every .cpp below the current folder (or below its
# sub-folder UNDER), leaving out any ui/ folder (widgets are separate targets)
# and the sub-folders named by EXCLUDE (libraries of their own).
function(cv_add_library name)
  cmake_parse_arguments(ARG "" "UNDER" "EXCLUDE;DEPS" ${ARGN})
  set(_root ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_UNDER)
    set(_root ${_root}/${ARG_UNDER})
  endif()
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${_root}/*.cpp)
  list(FILTER _srcs EXCLUDE REGEX "/ui/")
  foreach(_dir IN LISTS ARG_EXCLUDE)
    file(GLOB_RECURSE _skip ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.cpp)
    if(_skip)
      list(REMOVE_ITEM _srcs ${_skip})
    endif()
  endforeach()
  if(NOT _srcs)
    # A folder whose sources are still to come: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# cv_add_test_suite(<name> [DEPS libs...]): one test executable from every
# .cpp in the current folder, registered with CTest.
function(cv_add_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "TZ=Asia/Hong_Kong;LC_ALL=C"
    DISCOVERY_TIMEOUT 60)
endfunction()

# cv_add_bench(<name> <source> [DEPS libs...])
function(cv_add_bench name src)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
