# Run as a test: cmake -DSRC=<source folder> -P check_no_qt.cmake
# Fails when a file outside the ui/ folders includes a Qt header: the logic
# libraries are built and tested without Qt.
file(GLOB_RECURSE _files ${SRC}/*.h ${SRC}/*.hpp ${SRC}/*.cpp ${SRC}/*.cc)
list(FILTER _files EXCLUDE REGEX "/ui/")
set(_bad "")
foreach(_f IN LISTS _files)
  file(STRINGS ${_f} _hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]Q")
  if(_hits)
    list(APPEND _bad "${_f}: ${_hits}")
  endif()
endforeach()
if(_bad)
  list(JOIN _bad "\n" _text)
  message(FATAL_ERROR "Qt headers outside the ui/ folders:\n${_text}")
endif()
list(LENGTH _files _n)
message(STATUS "${_n} files outside ui/ include no Qt header")
