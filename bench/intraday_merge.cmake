# Five busy days of a local stock merged into the intraday page's lists,
# then sorted by volume.
if(TARGET cv_intraday)
  cv_add_bench(intraday_merge ${CMAKE_CURRENT_SOURCE_DIR}/intraday_merge.cpp DEPS cv_intraday)
endif()
