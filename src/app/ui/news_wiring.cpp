#include "app/ui/news_wiring.h"

#include "history/news/news_cache.h"
#include "pages/news/ui/headline_view.h"
#include "pages/news/ui/text_view.h"
#include "pages/news/ui/trade_view.h"
#include "store/common/run_state.h"

CNewsPageParts::CNewsPageParts() : m_previousSource(GetNewsRecordSource()), m_previousGeneral(GetGeneralPageHooks()) {
  SetNewsRecordSource(&m_source);
  m_headlineClass = std::make_unique<CScopedViewClass>(CCorvantiViewHeadLine::kClassName,
                                                       CScopedViewClass::Make<CCorvantiViewHeadLine>());
  m_textClass =
      std::make_unique<CScopedViewClass>(CCorvantiViewText::kClassName, CScopedViewClass::Make<CCorvantiViewText>());
  m_tradeClass =
      std::make_unique<CScopedViewClass>(CCorvantiViewTrade::kClassName, CScopedViewClass::Make<CCorvantiViewTrade>());
  CGeneralPageHooks general = GetGeneralPageHooks();
  general.newsReady = [] {
    return AreDataManagersReady() && GetHistNewsCache() != nullptr && GetNewsWatchManager() != nullptr;
  };
  // Headlines kept in the old language are asked for again.
  general.dropNewsList = [] {
    if (CHistNewsCache* cache = GetHistNewsCache()) cache->ClearPages();
  };
  SetGeneralPageHooks(std::move(general));
}

CNewsPageParts::~CNewsPageParts() {
  CGeneralPageHooks general = GetGeneralPageHooks();
  general.newsReady = m_previousGeneral.newsReady;
  general.dropNewsList = m_previousGeneral.dropNewsList;
  SetGeneralPageHooks(std::move(general));
  m_tradeClass.reset();
  m_textClass.reset();
  m_headlineClass.reset();
  SetNewsRecordSource(m_previousSource);
}
