# 500 holdings on 200 symbols in a shown portfolio page (headless): the UI
# thread's busy share at 1,000 price updates a second.
if(TARGET cv_portfolio_ui)
  cv_add_bench(portfolio_updates ${CMAKE_CURRENT_SOURCE_DIR}/portfolio_updates.cpp DEPS cv_portfolio_ui)
  _cv_qt_target(portfolio_updates)
endif()
