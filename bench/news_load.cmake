# Loading the day's headline file ("headline.ar") of the news cache.
if(TARGET cv_history)
  cv_add_bench(news_load ${CMAKE_CURRENT_SOURCE_DIR}/news_load.cpp DEPS cv_history)
endif()
