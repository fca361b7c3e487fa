// The intraday detail sheet of a monitor page's current row and of a full
// page's symbol in the composed program: the sheet is made beside the page
// on first use, and the page's detail side
// requests ticks, the per-tick history, the live ticker and the queue
// fields through the page's own data client.
#include <QtCore/QPointer>
#include <memory>
#include <optional>
#include <string>

#include "app/ui/detail_sheets.h"

#include "app/ui/intra_sheets.h"
#include "app/ui/view_kinds.h"
#include "history/managers/item_recorder.h"
#include "history/managers/manager_common.h"
#include "history/series/bar_period.h"
#include "pages/intraday/ui/intra_sheet.h"
#include "pages/monitor/ui/monitor_view.h"
#include "shell/ui/view/view_host.h"
#include "store/symbols/symbol_record.h"

namespace {

// The live transaction ticker of a symbol is the item after its quote items.
constexpr int32_t kTickerItemOffset = 25;

CIntraSheet* MakeSheet(CCorvantiView& view, CMonitorDetailTicks& detail, IIntraSheetHost& sheets) {
  return MakeIntraSheet(view, sheets, std::make_unique<CIntraSheetLoaderOwner<CMonitorDetailTicks>>(view, detail));
}

// A detail side's page in the program: its sheet, made beside the page on
// first use, the login and the server's clock, and its live ticker, live
// bars, recorder and queue fields through the page's data client.
class CDetailSheetHost final : public CProgramSheetHost<IMonitorDetailHost> {
 public:
  CDetailSheetHost(CCorvantiView& view, CMonitorDetailTicks& detail, const CDetailSheetTags& tags,
                   IIntraSheetHost& sheets, const CProgramFrameRef& frame)
      : CProgramSheetHost(view, tags.history, tags.queue, frame), m_detail(detail), m_tags(tags), m_sheets(sheets) {}

  CChartIntraSheet* Sheet() override {
    CCorvantiView* view = m_requests.View();
    if (!view) return nullptr;
    if (!m_sheet) m_sheet = MakeSheet(*view, m_detail, m_sheets);
    return m_sheet.data();
  }
  bool IsOnline() const override {
    CCorvantiView* view = m_requests.View();
    return view && view->ViewHost().IsConnected();
  }
  std::optional<CTimeKey> ServerTime() const override { return EstimateUserNow(); }
  void SubscribeTicker(const std::string& code, bool on) override {
    CCorvantiView* view = m_requests.View();
    const CSymbolRecord* record = view ? FindCompleteSymbol(*view, code) : nullptr;
    if (!record) return;
    const int32_t item = record->GetItemId() + kTickerItemOffset;
    if (on)
      view->SubscribeItemId(item, m_tags.ticker, 0);
    else
      view->UnsubscribeItemId(item, m_tags.ticker, 0);
  }
  void LiveBars(CPriceSeries& series, const std::string& code, bool on) override {
    CCorvantiView* view = m_requests.View();
    if (!view) return;
    if (on) {
      view->StartLiveBars(&series, m_tags.history, 1, code);
    } else {
      view->StopLiveBars(&series, m_tags.history, 1, code);
      view->ForgetLiveSeries(&series);  // the detail's own series: it goes next
    }
  }
  const CItemSampleArray* RecordedSamples(const std::string& code) override {
    CCorvantiView* view = m_requests.View();
    CItemRecorderList* recorders = GetItemRecorderList();
    if (!view || !recorders || !view->HasDataClientId()) return nullptr;
    const CItemRecorder probe(view->GetDataClientId(), m_tags.history, 1, code, kPeriodPerTick);
    return recorders->FindSamples(probe);
  }
  void StopRecorder(const std::string& code) override {
    if (CCorvantiView* view = m_requests.View()) view->StopItemRecorder(m_tags.history, 1, code);
  }
  void QueueFieldUpdate(const std::string& value, uint16_t fieldId) override {
    if (m_sheet) m_sheet->QueuePage()->OnFieldUpdate(value, fieldId);
  }

 private:
  CMonitorDetailTicks& m_detail;
  const CDetailSheetTags m_tags;
  IIntraSheetHost& m_sheets;
  QPointer<CIntraSheet> m_sheet;
};

}  // namespace

void WireDetailSheet(CCorvantiView& view, CMonitorDetailTicks& detail, const CDetailSheetTags& tags,
                     IIntraSheetHost& sheets, const CProgramFrameRef& frame) {
  detail.SetHost(std::make_unique<CDetailSheetHost>(view, detail, tags, sheets, frame));
}
