// The monitor page's intraday detail sheet in the composed program: the
// sheet is made beside the page on first use, and the page's detail side
// requests ticks, the per-tick history, the live ticker and the queue
// fields through the page's own data client.
#include <QtCore/QPointer>
#include <memory>

#include "app/ui/chart_wiring.h"
#include "app/ui/intra_sheet_wiring.h"
#include "app/ui/monitor_wiring.h"
#include "history/managers/item_recorder.h"
#include "history/managers/manager_common.h"
#include "history/series/bar_period.h"
#include "pages/intraday/ui/intra_sheet.h"
#include "pages/monitor/ui/monitor_view.h"
#include "shell/ui/main_frame.h"
#include "store/symbols/symbol_record.h"

namespace {

// The live transaction ticker of a symbol is the item after its quote items.
constexpr int32_t kTickerItemOffset = 25;

CIntraSheet* MakeSheet(CCorvantiView& view, CMonitorDetailTicks& detail) {
  return MakeIntraSheet(view, std::make_unique<CIntraSheetLoaderOwner<CMonitorDetailTicks>>(view, detail));
}

}  // namespace

void WireDetailSheet(CCorvantiView& view, CMonitorDetailTicks& detail, const CDetailSheetTags& tags) {
  QPointer<CCorvantiView> self(&view);
  CMonitorDetailTicks* loader = &detail;
  auto sheet = std::make_shared<QPointer<CIntraSheet>>();
  CMonitorDetailHooks& h = detail.Hooks();
  h.sheet = [self, sheet, loader]() -> CChartIntraSheet* {
    if (!self) return nullptr;
    if (!*sheet) *sheet = MakeSheet(*self, *loader);
    return sheet->data();
  };
  h.isOnline = [] {
    CMainFrame* frame = ProgramMainFrame();
    return frame && frame->Logic().IsOnline();
  };
  h.serverTime = [] { return EstimateUserNow(); };
  InstallSheetRequests(h, &view, tags.history, tags.queue);
  h.subscribeTicker = [self, tags](const std::string& code, bool on) {
    const CSymbolRecord* record = self ? FindCompleteSymbol(*self, code) : nullptr;
    if (!record) return;
    const int32_t item = record->GetItemId() + kTickerItemOffset;
    if (on)
      self->SubscribeItemId(item, tags.ticker, 0);
    else
      self->UnsubscribeItemId(item, tags.ticker, 0);
  };
  h.liveBars = [self, tags](CPriceSeries& series, const std::string& code, bool on) {
    if (!self) return;
    if (on)
      self->StartLiveBars(&series, tags.history, 1, code);
    else {
      self->StopLiveBars(&series, tags.history, 1, code);
      self->ForgetLiveSeries(&series);  // the detail's own series: it goes next
    }
  };
  h.recordedSamples = [self, tags](const std::string& code) -> const CItemSampleArray* {
    CItemRecorderList* recorders = GetItemRecorderList();
    if (!self || !recorders || !self->HasDataClientId()) return nullptr;
    const CItemRecorder probe(self->GetDataClientId(), tags.history, 1, code, kPeriodPerTick);
    return recorders->FindSamples(probe);
  };
  h.stopRecorder = [self, tags](const std::string& code) {
    if (self) self->StopItemRecorder(tags.history, 1, code);
  };
  h.queueFieldUpdate = [sheet](const std::string& value, uint16_t fieldId) {
    if (*sheet) (*sheet)->QueuePage()->OnFieldUpdate(value, fieldId);
  };
  h.beginReceiving = [self] {
    if (CMainFrame* frame = ProgramMainFrame()) frame->BeginReceiving(self.data());
  };
  h.endReceiving = [self] {
    if (CMainFrame* frame = ProgramMainFrame()) frame->EndReceiving(self.data());
  };
  h.stepProgress = [] {
    if (CMainFrame* frame = ProgramMainFrame()) frame->StepProgress();
  };
}

void WireMonitorDetailSheet(CCorvantiViewMonitor& page) {
  WireDetailSheet(page, page.Detail(), {CMonitorPage::kDetailTag, CMonitorPage::kDetailTag, CMonitorPage::kQueueTag});
}
