/*
 * Forwards a child frame's page operations to the free functions of page_commands.h, so this class
 * needs no page's view type. Those functions find out whether the view is of their kind; nothing
 * is checked here. The object's own state is the spread host it refers to and the one search host
 * it owns, which is lent to each search sheet it opens.
 */
#include "app/ui/page_views.h"

#include "app/ui/page_commands.h"
#include "pages/search/ui/search_sheet.h"

CProgramPageViews::CProgramPageViews(IChartSheetSpreadHost& spread, const CProgramFrameRef& frame)
    : m_spread(spread), m_search(MakeProgramSearchPageHost(frame)) {}

// Defined here because the header only forward-declares ISearchPageHost, and deleting through the
// unique_ptr needs the full type.
CProgramPageViews::~CProgramPageViews() = default;

bool CProgramPageViews::OpenSearchSheet(CCorvantiFrame& frame) {
  OpenFrameSearchSheet(frame, *m_search);
  // Reports success unconditionally, since the call above returns nothing to judge by.
  return true;
}
void CProgramPageViews::CloseSearchSheet(CCorvantiFrame& frame) { CloseFrameSearchSheet(frame); }
bool CProgramPageViews::RunNewChartSheet(CCorvantiFrame&, CCorvantiView* chart) {
  return RunChartPageNewSheet(chart, m_spread);
}
// An option page names its tab its own way; an intraday page after its
// symbol.
void CProgramPageViews::SetTabCaption(CCorvantiView* view) {
  // The option call returns false only for a view that is no option page, so the intraday one is
  // tried just then; a view of neither kind keeps its caption.
  if (!SetOptionPageTabCaption(view)) SetIntradayPageTabCaption(view);
}
std::string CProgramPageViews::ChartSeriesSymbol(CCorvantiView* chart) { return ChartPageSymbol(chart); }
void CProgramPageViews::ChartApplySymbol(CCorvantiView* chart, const std::string& symbol, bool useTemplate) {
  ApplyChartPageSymbol(chart, symbol, useTemplate);
}
void CProgramPageViews::ChartLinkSymbol(CCorvantiView* chart, const std::string& symbol) {
  LinkChartPageSymbol(chart, symbol);
}
void CProgramPageViews::LinkChartWithOwner(CCorvantiView* chart, CCorvantiView* owner) {
  LinkChartWithMonitorPage(chart, owner);
}
bool CProgramPageViews::ImportChartData(CCorvantiView* chart, const std::string& path) {
  return ImportChartPageData(chart, path);
}
bool CProgramPageViews::LoadTextPage(CCorvantiView* fullPage, const std::string& bytes, const std::string& fileName) {
  return LoadFullPageText(fullPage, bytes, fileName);
}
void CProgramPageViews::RebuildPageCaption(CCorvantiView* fullPage) { RebuildFullPageCaption(fullPage); }
void CProgramPageViews::FullPageEnterSymbol(CCorvantiView* fullPage, const std::string& symbol) {
  EnterFullPageSymbol(fullPage, symbol);
}
void CProgramPageViews::OptionSetUnderlying(CCorvantiView* option, const std::string& symbol) {
  SetOptionPageUnderlying(option, symbol);
}
size_t CProgramPageViews::MonitorLoadSymbols(CCorvantiView* monitor, const std::vector<std::string>& symbols,
                                             size_t first) {
  // Gives back how many symbols the page took, and 0 when the view is no monitor page.
  return LoadMonitorPageSymbols(monitor, symbols, first);
}
void CProgramPageViews::MonitorReferencePrice(CCorvantiView* monitor, const std::string& price) {
  SetMonitorPageReferencePrice(monitor, price);
}
