# A 5,000-headline batch into a shown headline page and its list (headless).
if(TARGET cv_news_pages_ui)
  cv_add_bench(headline_batch ${CMAKE_CURRENT_SOURCE_DIR}/headline_batch.cpp DEPS cv_news_pages_ui)
  _cv_qt_target(headline_batch)
endif()
