# Helpers shared by every subsystem's CMakeLists.

# The build-wide switches (options of the top-level CMakeLists):
#   CV_SANITIZE  address + undefined-behaviour sanitizers; undefined behaviour
#                aborts (no recovery) so a test that meets it fails;
#   CV_WERROR    warnings are errors;
#   CV_BUILD_FUZZ every library gets libFuzzer's coverage instrumentation and
#                the sanitizers (clang only); the fuzz executables link
#                libFuzzer (see cv_add_fuzz_target).
function(cv_apply_build_options)
  set(_sanitizers "")
  if(CV_SANITIZE OR CV_BUILD_FUZZ)
    set(_sanitizers "address,undefined")
  endif()
  if(CV_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      message(FATAL_ERROR "CV_BUILD_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
  if(_sanitizers)
    add_compile_options(-fsanitize=${_sanitizers} -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${_sanitizers} -fno-sanitize-recover=undefined)
  endif()
  if(CV_WERROR)
    add_compile_options(-Werror)
    if(CV_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # Under the sanitizers GCC reports false positives: -Wmaybe-uninitialized
      # inside std::function and std::regex, and -Wmismatched-new-delete for a
      # class's operator new and delete that forward to the global ones once
      # inlined. The release builds still report both.
      add_compile_options(-Wno-maybe-uninitialized -Wno-mismatched-new-delete)
    endif()
  endif()
endfunction()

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

# cv_add_fuzz_target(<name> <source> [DEPS libs...]): a libFuzzer executable
# (CV_BUILD_FUZZ builds only), part of the target fuzz_targets.
function(cv_add_fuzz_target name src)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${src})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  add_dependencies(fuzz_targets ${name})
endfunction()
