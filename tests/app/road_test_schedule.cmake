# Read by CTest after the discovered tests of app_tests (see CMakeLists.txt).
# The road tests that spend most of their time waiting, with the share of a
# core they use in CTest's slots (four to a core, cmake/Corvanti.cmake):
# these wait on what the server pushes every few seconds (a headline or a
# trade message every ten, a notice later in the session), about a fifth of
# a core on two busy cores.
set(_cv_waiting_road_tests
  "^NewsPagesRoadTest\\.NewHeadlineShowsTheDayAndLiveHeadlines"
  "^TradePageRoadTest\\."
  "^MarqueeRoadTest\\.SymbolDialogFromTheMenuFillsTheLineWithLiveQuotesAndNotices")
# The longest road tests (about 50 s each on two cores, computing) start
# first, one at a time beside the soak's walks (whose costs are 1000 and
# 800, see soak/CMakeLists.txt), so that none is left running alone at the
# end of a run that has no measured costs yet (a clean checkout).
set(_cv_long_road_tests "^KindGroups/ActionsTest\\.")
foreach(_test IN LISTS app_tests_TESTS)
  foreach(_pattern IN LISTS _cv_waiting_road_tests)
    if(_test MATCHES "${_pattern}")
      set_tests_properties("${_test}" PROPERTIES PROCESSORS 1)
    endif()
  endforeach()
  if(_test MATCHES "${_cv_long_road_tests}")
    set_tests_properties("${_test}" PROPERTIES COST 900)
  endif()
endforeach()
