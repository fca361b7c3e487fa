#include "app/ui/monitor_wiring.h"

#include <QtCore/QPointer>
#include <map>

#include "app/ui/detail_sheets.h"
#include "app/ui/page_commands.h"
#include "app/ui/program_frame.h"
#include "app/ui/view_kinds.h"
#include "chart/chart_view_input.h"
#include "chart/ui/chart_view_wnd.h"
#include "pages/monitor/ui/float_monitor_wnd.h"
#include "pages/monitor/ui/monitor_view.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/main_frame.h"

namespace {

// The monitor page that last opened a row in each chart (the chart's
// related page). A page that closed, or that has since linked another
// chart, is no longer the chart's related page.
std::map<const CChartViewWnd*, QPointer<CCorvantiViewMonitor>>& RelatedPages() {
  static std::map<const CChartViewWnd*, QPointer<CCorvantiViewMonitor>> pages;
  return pages;
}

CCorvantiViewMonitor* RelatedPageOf(const CChartViewWnd* chart) {
  auto& pages = RelatedPages();
  for (auto it = pages.begin(); it != pages.end();)
    it = it->second && it->second->GetLinkedChart() == it->first ? std::next(it) : pages.erase(it);
  const auto found = pages.find(chart);
  return found == pages.end() ? nullptr : found->second.data();
}

}  // namespace

size_t LoadMonitorPageSymbols(CCorvantiView* view, const std::vector<std::string>& symbols, size_t first) {
  CCorvantiViewMonitor* monitor = AsMonitor(view);
  return monitor ? monitor->LoadSymbolList(symbols, first) : size_t{0};
}

void SetMonitorPageReferencePrice(CCorvantiView* view, const std::string& price) {
  if (CCorvantiViewMonitor* monitor = AsMonitor(view)) monitor->Page().SetUnderlyingPrice(price);
}

// A chart opened from a monitor row is the page's linked chart, and the
// page the chart's related page.
void LinkChartWithMonitorPage(CCorvantiView* chart, CCorvantiView* owner) {
  CCorvantiViewMonitor* monitor = AsMonitor(owner);
  if (!monitor) return;
  monitor->SetLinkedChart(chart);
  if (const CChartViewWnd* wnd = AsChartWindow(chart)) RelatedPages()[wnd] = monitor;
}

bool RunChartRelatedMonitor(CChartViewWnd& wnd, int command) {
  // The chart's related-monitor commands walk the page's rows, or go to it.
  CCorvantiViewMonitor* page = RelatedPageOf(&wnd);
  if (!page) return false;
  if (command == CChartViewWnd::kCmdMonitorGotoPage) {
    CCorvantiFrame* frame = nullptr;
    for (QWidget* w = page->parentWidget(); !frame && w; w = w->parentWidget())
      frame = qobject_cast<CCorvantiFrame*>(w);
    if (!frame) return false;
    frame->ActivatePageView(page);
    return true;
  }
  if (command != CChartViewWnd::kCmdMonitorNextSymbol && command != CChartViewWnd::kCmdMonitorPreviousSymbol)
    return command == 0;
  const std::string symbol =
      command == CChartViewWnd::kCmdMonitorNextSymbol ? page->NextRowSymbol() : page->PreviousRowSymbol();
  // A page without another symbol leaves the chart as it is.
  if (!symbol.empty()) wnd.LinkSymbol(0, symbol, 0);
  return true;
}

std::unique_ptr<CCorvantiViewMonitor::IHost> MakeProgramMonitorHost(const CProgramFrameRef& frame,
                                                                    IIntraSheetHost& sheets) {
  class CProgramMonitorHost : public CCorvantiViewMonitor::CNullHost {
   public:
    CProgramMonitorHost(const CProgramFrameRef& frame, IIntraSheetHost& sheets) : m_frame(frame), m_sheets(sheets) {}
    bool OffersFloatWindow() override { return true; }
    void CopyToFloatWindow(CCorvantiViewMonitor& page) override { CFloatMonitorWnd::CopyFromPageCommand(page); }
    bool OffersIntradayData() override { return true; }
    void OpenIntradayData(CCorvantiViewMonitor& page) override {
      // The page's detail side reaches its sheet and the page's data client.
      if (!page.Detail().HasHost())
        WireDetailSheet(page, page.Detail(),
                        {CMonitorPage::kDetailTag, CMonitorPage::kDetailTag, CMonitorPage::kQueueTag}, m_sheets,
                        m_frame);
      page.Detail().OnIntradayData(page.CurrentRowSymbol());
    }
    // The main frame's connection, as the child frames' pages ask it.
    bool IsConnectedOrConnecting() override {
      CMainFrame* main = m_frame.Get();
      return main && main->PageHost().IsConnected();
    }
    void Connect() override {
      if (CMainFrame* main = m_frame.Get()) main->Connect();
    }

   private:
    const CProgramFrameRef& m_frame;
    IIntraSheetHost& m_sheets;
  };
  return std::make_unique<CProgramMonitorHost>(frame, sheets);
}
