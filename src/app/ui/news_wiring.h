// The news pages in the composed program: the headline, trade list and
// text page classes, the news cache serving the views' page requests, the
// quick bar's related symbol and the General page's news list.
#pragma once

#include <memory>

#include "pages/news/news_record_source.h"
#include "shell/ui/view/view_registry.h"

class IViewHost;

class CNewsPageParts {
 public:
  // Registers the classes, whose views ask `viewHost` (it outlives the
  // parts), and installs the record source.
  explicit CNewsPageParts(IViewHost& viewHost);
  // Puts back what was there before.
  ~CNewsPageParts();
  CNewsPageParts(const CNewsPageParts&) = delete;
  CNewsPageParts& operator=(const CNewsPageParts&) = delete;

 private:
  CHistNewsRecordSource m_source;
  CNewsRecordSource* m_previousSource;
  std::unique_ptr<CScopedViewClass> m_headlineClass;
  std::unique_ptr<CScopedViewClass> m_textClass;
  std::unique_ptr<CScopedViewClass> m_tradeClass;
};
