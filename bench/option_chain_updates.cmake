# Live series records into a shown option chain page of 100 strikes (200
# series) through its update throttle: the UI thread's busy share at 2,000
# records a second.
if(TARGET cv_option_pages_ui)
  cv_add_bench(option_chain_updates ${CMAKE_CURRENT_SOURCE_DIR}/option_chain_updates.cpp DEPS cv_option_pages_ui)
  _cv_qt_target(option_chain_updates)
endif()
