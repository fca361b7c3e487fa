// The chart's intraday detail sheet in the composed program: the sheet is
// made beside the chart on first use, its requests go through the chart
// window's data client, and the queue fields it subscribes reach its queue
// page.
#include <QtCore/QPointer>
#include <memory>
#include <utility>

#include "app/ui/chart_wiring.h"
#include "app/ui/intra_sheets.h"
#include "app/ui/program_frame.h"
#include "chart/chart_intraday.h"
#include "chart/chart_live.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_wnd_hosts.h"
#include "pages/intraday/ui/intra_sheet.h"

namespace {

// The chart reloads and filters; it has no today mode to ask about.
CIntraSheet* MakeSheet(CChartViewWnd& wnd, IIntraSheetHost& host) {
  CChartIntraday& intraday = wnd.Intraday();
  return MakeIntraSheet(wnd, host, std::make_unique<CIntraSheetLoaderOwner<CChartIntraday>>(wnd, intraday));
}

// The chart's live side with the intraday sheet the program makes for it:
// the queue page takes the queue fields while it is shown.
class CChartSheetLiveHost final : public CChartWndLiveHost {
 public:
  CChartSheetLiveHost(CChartViewWnd& wnd, std::shared_ptr<QPointer<CIntraSheet>> sheet)
      : CChartWndLiveHost(wnd), m_sheet(std::move(sheet)) {}
  bool IsQueuePageOpen() const override { return !m_sheet->isNull() && (*m_sheet)->isVisible(); }
  void QueueFieldUpdate(const std::string& value, uint16_t fieldId) override {
    if (*m_sheet) (*m_sheet)->QueuePage()->OnFieldUpdate(value, fieldId);
  }

 private:
  std::shared_ptr<QPointer<CIntraSheet>> m_sheet;
};

// The chart's intraday side: its sheet, made beside the chart on first use,
// and its requests through the chart window.
class CChartSheetHost final : public CProgramSheetHost<IChartIntradayHost> {
 public:
  CChartSheetHost(CChartViewWnd& wnd, IIntraSheetHost& sheets, const CProgramFrameRef& frame,
                  std::shared_ptr<QPointer<CIntraSheet>> sheet)
      : CProgramSheetHost(wnd, kChartSheetSeriesTag, kChartQueuePageTag, frame),
        m_self(&wnd),
        m_sheets(sheets),
        m_sheet(std::move(sheet)) {}
  CChartIntraSheet* Sheet() override {
    if (!m_self) return nullptr;
    if (!*m_sheet) *m_sheet = MakeSheet(*m_self, m_sheets);
    return m_sheet->data();
  }

 private:
  QPointer<CChartViewWnd> m_self;
  IIntraSheetHost& m_sheets;
  std::shared_ptr<QPointer<CIntraSheet>> m_sheet;
};

}  // namespace

void WireChartIntradaySheet(CChartViewWnd& wnd, const CChartWindowParts& parts) {
  auto sheet = std::make_shared<QPointer<CIntraSheet>>();
  wnd.Intraday().SetHost(std::make_unique<CChartSheetHost>(wnd, parts.sheets, parts.frame, sheet));
  wnd.SetLiveHost(std::make_unique<CChartSheetLiveHost>(wnd, sheet));
}
