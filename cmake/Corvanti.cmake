# Helpers shared by every subsystem's CMakeLists.

# The build-wide switches (options of the top-level CMakeLists):
#   CV_SANITIZE  address + undefined-behaviour sanitizers; undefined behaviour
#                aborts (no recovery) so a test that meets it fails;
#   CV_WERROR    warnings are errors;
#   CV_BUILD_FUZZ every library gets libFuzzer's coverage instrumentation and
#                the sanitizers (clang only); the fuzz executables link
#                libFuzzer (see cv_add_fuzz_target);
#   CV_TSAN      the thread sanitizer alone (it cannot share a build with
#                the address sanitizer; scripts/tsan makes one in build-tsan).
function(cv_apply_build_options)
  set(_sanitizers "")
  if(CV_SANITIZE OR CV_BUILD_FUZZ)
    set(_sanitizers "address,undefined")
  endif()
  if(CV_TSAN)
    if(_sanitizers)
      message(FATAL_ERROR "CV_TSAN excludes CV_SANITIZE and CV_BUILD_FUZZ: configure a build folder of its own")
    endif()
    set(_sanitizers "thread")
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
  if(CV_SANITIZE)
    _cv_use_lld()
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

# The sanitizer build links with lld where the compiler can use it: its ~40
# executables carry the sanitizers' runtime and debug information, which
# lld links in a fraction of the default linker's time. Without lld the
# default linker does it (slower, the same programs). The release and
# thread-sanitizer builds keep the default linker.
function(_cv_use_lld)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld CV_HAVE_LLD)
  if(CV_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  else()
    message(STATUS "lld not found: the sanitizer build links with the default linker")
  endif()
endfunction()

# Library sources build as unity batches too (CV_UNITY_BATCH files a unit, 0
# turns it off): the standard, Qt and project headers a batch includes are
# parsed once, not once per file. Files of one batch share one anonymous
# namespace, so an internal name is defined once per library or named for
# its file, and a macro a file defines is #undef'd at its end. A file that
# includes its own moc output compiles alone.
set(CV_UNITY_BATCH 8 CACHE STRING "Library files compiled as one unit (0: each file alone)")
# A target's sources compiled `batch` files a unit.
function(_cv_unity_batches target batch)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${batch})
endfunction()
function(cv_lib_unity target)
  if(CV_UNITY_BATCH GREATER 0)
    _cv_unity_batches(${target} ${CV_UNITY_BATCH})
    foreach(_src IN LISTS ARGN)
      if(_src MATCHES "\\.cpp$")
        file(STRINGS ${_src} _moc REGEX "#include \"[^\"]*\\.moc\"")
        if(_moc)
          set_source_files_properties(${_src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endif()
    endforeach()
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
  cv_lib_unity(${name} ${_srcs})
  _cv_pch(${name} cv_std_pch "" "" ${CV_STD_PCH_HEADERS})
  # Every library without windows, for the CI's clang check.
  if(NOT TARGET cv_logic_libraries)
    add_custom_target(cv_logic_libraries)
  endif()
  add_dependencies(cv_logic_libraries ${name})
endfunction()

# The standard headers most library sources include, precompiled once with
# the libraries' options and reused by every logic library.
set(CV_STD_PCH_HEADERS
  <algorithm> <cstdint> <cstring> <functional> <map> <memory> <mutex>
  <optional> <string> <string_view> <unordered_map> <vector>)

# _cv_pch(<target> <shared> <libraries> <flags function> <headers...>): the
# target's precompiled headers. With <shared> empty the target precompiles
# them itself; else it reuses those of the object library <shared>, made on
# first use from the headers, linking <libraries> for their include folders,
# with the extra options of <flags function> (when named) as the target has
# them: one precompiled header costs as much as a few ordinary files. GCC
# uses a precompiled header only where the options match; -Winvalid-pch
# makes a mismatch an error instead of a silently slower build.
function(_cv_pch target shared libs flags)
  if(shared)
    if(NOT TARGET ${shared})
      file(WRITE ${PROJECT_BINARY_DIR}/${shared}.cpp "// The precompiled headers that ${shared} shares.\n")
      add_library(${shared} OBJECT ${PROJECT_BINARY_DIR}/${shared}.cpp)
      target_link_libraries(${shared} PRIVATE ${libs})
      if(flags)
        cmake_language(CALL ${flags} ${shared})
      endif()
      target_precompile_headers(${shared} PRIVATE ${ARGN})
      _cv_pch_launcher(${shared})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${shared})
  else()
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
  target_compile_options(${target} PRIVATE -Winvalid-pch)
  _cv_pch_launcher(${target})
endfunction()

# ---- Tests: test bodies build cheaply, the code under test keeps its checks ----

# The headers nearly every test file includes: precompiled once for all the
# test executables, or once for a suite that adds heavy headers of its own
# (PCH).
set(CV_TEST_PCH_HEADERS
  <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <cmath> <cstdint> <cstring> <filesystem> <functional> <map>
  <memory> <set> <string> <string_view> <thread> <vector>)

# Compile options of the test sources. In the sanitizer build a test body
# costs 8-12 times a library file to compile, most of it spent
# instrumenting and optimising code that only drives the libraries: the
# bodies are built at -O0 with the address sanitizer alone, while every
# library they link keeps both sanitizers at the build's level (a fault in
# the code under test is caught where it happens).
function(_cv_test_flags target)
  if(CV_SANITIZE)
    target_compile_options(${target} PRIVATE -O0 -fno-sanitize=undefined)
  endif()
endfunction()

# Sources whose tests spend most of their time computing (long reference
# computations in a test body, the per-bar formula interpreter the column
# road is checked against): in the sanitizer build they are optimised like a
# release, keeping their sanitizers, so the checks they run cost a fraction
# of their time at -O0/-Og. Each is compiled alone (outside the unity batches
# and the precompiled header, whose flags differ).
#   cv_compute_heavy_sources(<target> <file>...)
function(cv_compute_heavy_sources target)
  if(NOT CV_SANITIZE)
    return()
  endif()
  foreach(_src IN LISTS ARGN)
    set_source_files_properties(${_src} TARGET_DIRECTORY ${target} PROPERTIES
      SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON COMPILE_OPTIONS "-O2"
      COMPILE_DEFINITIONS "CV_TEST_NS=")
  endforeach()
endfunction()

# CTest counts its slots four to a core (scripts/test runs `ctest --parallel`
# at four times its jobs; by hand: `ctest -j` at four times the cores). A
# test that computes takes a whole core, every test's default; one that
# mostly waits (on the server's replies, a soak step's reading time) takes
# the share of a core it was measured to use (CPU-seconds against its wall
# time on two cores), rounded up, so that waiting tests run beside the
# computing ones instead of each holding a core that idles.
set(CV_TEST_CORE_SLOTS 4)
# cv_test_slots(<slots> <test>...): the share of a core the tests use, in
# CTest's slots; tests of the current folder.
function(cv_test_slots slots)
  set_tests_properties(${ARGN} PROPERTIES PROCESSORS ${slots})
endfunction()
# cv_suite_slots(<suite> <slots>): the same for every process of a suite.
function(cv_suite_slots name slots)
  math(EXPR _last "${CV_TEST_SHARDS} - 1")
  foreach(_i RANGE ${_last})
    cv_test_slots(${slots} ${name}.${_i})
  endforeach()
endfunction()

# A test executable runs as a few processes, each taking its share of the
# tests (GoogleTest's shards), registered as <name>.0 ... <name>.<n-1>.
# Under the sanitizers starting a test process costs about half a second,
# which at one process per test was most of the test stage. One test:
#   build/tests/<folder>/<name> --gtest_filter='Suite.Name'
set(CV_TEST_SHARDS 4 CACHE STRING "Processes each test executable is split into")
function(_cv_add_test_shards name env)
  math(EXPR _last "${CV_TEST_SHARDS} - 1")
  foreach(_i RANGE ${_last})
    add_test(NAME ${name}.${_i} COMMAND ${name})
    set_tests_properties(${name}.${_i} PROPERTIES
      ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${CV_TEST_SHARDS};GTEST_SHARD_INDEX=${_i}"
      PROCESSORS ${CV_TEST_CORE_SLOTS})
  endforeach()
endfunction()

# Test executables are unity builds: CMake compiles their files a batch at
# a time as one unit, so the GoogleTest and library templates every test file
# instantiates are compiled once per batch, not once per file (most of a test
# file's compile time). The rule for a test file: everything it defines, its
# TESTs included, goes in `namespace CV_TEST_NS { ... }`. In a unity build
# CV_TEST_NS names a namespace unique to the file, so helpers of the same name
# in two files of a batch do not clash (an anonymous namespace would be one
# namespace for the whole batch); with unity off it is empty, an anonymous
# namespace as before. A macro a file #defines is #undef'd at its end, as the
# next file of the batch would see it. CV_TEST_UNITY_BATCH=0 turns unity off.
# Batches of 16 built the test programs about a sixth faster on two cores
# than batches of 8; batches of 32 were slower again (fewer units to share
# between the cores, and larger ones).
set(CV_TEST_UNITY_BATCH 16 CACHE STRING "Test files compiled as one unit (0: each file alone)")
function(cv_test_unity target)
  if(CV_TEST_UNITY_BATCH GREATER 0)
    _cv_unity_batches(${target} ${CV_TEST_UNITY_BATCH})
    set_target_properties(${target} PROPERTIES UNITY_BUILD_UNIQUE_ID CV_TEST_NS)
  else()
    target_compile_definitions(${target} PRIVATE CV_TEST_NS=)
  endif()
endfunction()

# cv_add_test_suite(<name> [DEPS libs...] [PCH headers...]): one test
# executable from every .cpp in the current folder, registered with CTest.
# PCH names the suite's own widely included headers to precompile.
function(cv_add_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS;PCH" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs} ${PROJECT_SOURCE_DIR}/tests/support/own_program_folder.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  _cv_test_flags(${name})
  cv_test_unity(${name})
  if(ARG_PCH)
    _cv_pch(${name} "" "" "" ${CV_TEST_PCH_HEADERS} ${ARG_PCH})
  else()
    _cv_pch(${name} cv_test_pch "GTest::gtest;GTest::gmock" _cv_test_flags ${CV_TEST_PCH_HEADERS})
  endif()
  _cv_add_test_shards(${name} "TZ=Asia/Hong_Kong;LC_ALL=C")
endfunction()

# cv_add_bench(<name> <source> [DEPS libs...])
function(cv_add_bench name src)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${src} ${PROJECT_SOURCE_DIR}/bench/large_page_heap_start.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/own_program_folder.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# ---- Windows: Qt 6 Widgets targets of the ui/ folders ----

# The Qt headers every ui target precompiles, once for all of them (the
# targets reuse the one precompiled header of cv_qt_pch).
set(CV_QT_PCH_HEADERS
  <QtCore/QObject> <QtCore/QString> <QtCore/QTimer>
  <QtGui/QFont> <QtGui/QIcon> <QtGui/QPainter>
  <QtWidgets/QApplication> <QtWidgets/QWidget> <QtWidgets/QDialog>
  <QtWidgets/QDialogButtonBox> <QtWidgets/QLayout> <QtWidgets/QGridLayout>
  <QtWidgets/QBoxLayout> <QtWidgets/QGroupBox> <QtWidgets/QLabel>
  <QtWidgets/QLineEdit> <QtWidgets/QPlainTextEdit> <QtWidgets/QCheckBox>
  <QtWidgets/QPushButton> <QtWidgets/QMessageBox> <QtWidgets/QStyle>)

# ccache compiles with a precompiled header only when told to be sloppy
# about its time macros and definitions.
function(_cv_pch_launcher target)
  if(CCACHE_PROGRAM)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${CCACHE_PROGRAM}")
  endif()
endfunction()

# The moc step of an existing build folder does not notice a header the glob
# adds (its timestamp depends only on the headers it saw before): when the
# list of sources changes, the timestamp goes, so moc runs again.
function(_cv_autogen_follows_sources target srcs)
  set(_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  string(JOIN "\n" _list ${srcs})
  set(_old "")
  if(EXISTS ${_file})
    file(READ ${_file} _old)
  endif()
  if(NOT _old STREQUAL "${_list}\n")
    file(WRITE ${_file} "${_list}\n")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

function(_cv_qt_target target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  _cv_pch(${target} cv_qt_pch Qt6::Widgets "" ${CV_QT_PCH_HEADERS})
endfunction()

# cv_add_ui_library(<name> [EXCLUDE regex] [DEPS libs...]): the Qt 6 Widgets
# library of the current folder's ui/ sub-folder (every .cpp and .h below it
# but the paths EXCLUDE matches, such as a program's main; AUTOMOC and
# the shared precompiled Qt headers). In src/<subsystem>/CMakeLists.txt:
#   cv_add_ui_library(cv_<subsystem>_ui DEPS cv_<subsystem> cv_platform_ui)
# Cv32 links every ui library; the logic library stays free of Qt.
function(cv_add_ui_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
  if(ARG_EXCLUDE)
    list(FILTER _srcs EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT _srcs)
    # Windows still to come: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} Qt6::Widgets)
    return()
  endif()
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Qt6::Widgets)
  cv_lib_unity(${name} ${_srcs})
  _cv_qt_target(${name})
  _cv_autogen_follows_sources(${name} "${_srcs}")
endfunction()

# cv_add_ui_test_suite(<name> [DEPS libs...] [PCH headers...]): one widget
# test executable from every .cpp in the current folder's ui/ sub-folder (in
# tests/<subsystem>/CMakeLists.txt: cv_add_ui_test_suite(<subsystem>_ui_tests
# DEPS cv_<subsystem>_ui)). The tests run headless (QT_QPA_PLATFORM=offscreen)
# with a QApplication made by tests/support/qt_test_main.cpp, and write
# their window pictures under <build>/test-output/. The suite precompiles
# the Qt headers of the windows with the test headers (the windows' own
# precompiled header is built with the libraries' options).
function(cv_add_ui_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS;PCH" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs} ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/own_program_folder.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} cv_platform_ui Qt6::Widgets GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE CV_TEST_OUTPUT_DIR="${PROJECT_BINARY_DIR}/test-output")
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  _cv_test_flags(${name})
  cv_test_unity(${name})
  if(ARG_PCH)
    _cv_pch(${name} "" "" "" ${CV_TEST_PCH_HEADERS} ${CV_QT_PCH_HEADERS} ${ARG_PCH})
  else()
    _cv_pch(${name} cv_test_qt_pch "Qt6::Widgets;GTest::gtest;GTest::gmock" _cv_test_flags
      ${CV_TEST_PCH_HEADERS} ${CV_QT_PCH_HEADERS})
  endif()
  _cv_autogen_follows_sources(${name} "${_srcs}")
  _cv_add_test_shards(${name} "TZ=Asia/Hong_Kong;LC_ALL=C;QT_QPA_PLATFORM=offscreen")
endfunction()

# cv_add_fuzz_target(<name> <source> [DEPS libs...]): a fuzz target over one
# reader of outside input, with its seeds and saved findings in
# tests/fuzz/corpus/<name>/. In a CV_BUILD_FUZZ build (clang) it is a
# libFuzzer executable, part of the target fuzz_targets. In a test build it
# is a plain executable (tests/fuzz/replay_main.cpp) that runs every file of
# its corpus once, registered with CTest, so every input that ever crashed a
# reader is tried again by every test run.
function(cv_add_fuzz_target name src)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(CV_BUILD_FUZZ)
    add_executable(${name} ${src})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    if(NOT TARGET fuzz_targets)
      add_custom_target(fuzz_targets)
    endif()
    add_dependencies(fuzz_targets ${name})
  else()
    # The replaying main() is compiled once for every target.
    if(NOT TARGET cv_fuzz_replay_main)
      add_library(cv_fuzz_replay_main OBJECT ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
      _cv_test_flags(cv_fuzz_replay_main)
    endif()
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE cv_fuzz_replay_main)
    _cv_test_flags(${name})
    add_test(NAME ${name}.replay COMMAND ${name} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
    set_tests_properties(${name}.replay PROPERTIES ENVIRONMENT "TZ=Asia/Hong_Kong;LC_ALL=C"
      PROCESSORS ${CV_TEST_CORE_SLOTS})
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()
