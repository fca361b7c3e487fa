/*
 * Keeps the news page classes registered and a news record source installed for the lifetime of
 * one object, which undoes both when it goes. Two free functions beside it check for and empty the
 * news list.
 */
#include "app/ui/news_wiring.h"

#include "app/ui/page_commands.h"
#include "history/news/news_cache.h"
#include "pages/news/ui/headline_view.h"
#include "pages/news/ui/text_view.h"
#include "pages/news/ui/trade_view.h"
#include "store/common/run_state.h"

CNewsPageParts::CNewsPageParts(IViewHost& viewHost) : m_previousSource(GetNewsRecordSource()) {
  // The initializer list has already saved the earlier source, so this replaces it without losing
  // it.
  SetNewsRecordSource(&m_source);
  m_headlineClass = std::make_unique<CScopedViewClass>(CCorvantiViewHeadLine::kClassName,
                                                       CScopedViewClass::Make<CCorvantiViewHeadLine>(viewHost));
  m_textClass = std::make_unique<CScopedViewClass>(CCorvantiViewText::kClassName,
                                                   CScopedViewClass::Make<CCorvantiViewText>(viewHost));
  m_tradeClass = std::make_unique<CScopedViewClass>(CCorvantiViewTrade::kClassName,
                                                    CScopedViewClass::Make<CCorvantiViewTrade>(viewHost));
}

bool IsNewsListReady() {
  return AreDataManagersReady() && GetHistNewsCache() != nullptr && GetNewsWatchManager() != nullptr;
}

// Headlines kept in the old language are asked for again.
void DropNewsListPages() {
  if (CHistNewsCache* cache = GetHistNewsCache()) cache->ClearPages();
}

CNewsPageParts::~CNewsPageParts() {
  // Reset by hand because members would otherwise go only after this body, with the classes still
  // registered once the source was switched back.
  m_tradeClass.reset();
  m_textClass.reset();
  m_headlineClass.reset();
  SetNewsRecordSource(m_previousSource);
}
