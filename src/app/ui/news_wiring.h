// The news pages in the composed program: the headline, trade list and
// text page classes, the news cache serving the views' page requests, the
// quick bar's related symbol and the General page's news hooks.
#pragma once

#include <memory>

#include "pages/news/news_record_source.h"
#include "settings/general_page_data.h"
#include "shell/ui/view/view_registry.h"

class CNewsPageParts {
 public:
  // Registers the classes and installs the record source and the hooks.
  CNewsPageParts();
  // Puts back what was there before.
  ~CNewsPageParts();
  CNewsPageParts(const CNewsPageParts&) = delete;
  CNewsPageParts& operator=(const CNewsPageParts&) = delete;

 private:
  CHistNewsRecordSource m_source;
  CNewsRecordSource* m_previousSource;
  CGeneralPageHooks m_previousGeneral;
  std::unique_ptr<CScopedViewClass> m_headlineClass;
  std::unique_ptr<CScopedViewClass> m_textClass;
  std::unique_ptr<CScopedViewClass> m_tradeClass;
};
