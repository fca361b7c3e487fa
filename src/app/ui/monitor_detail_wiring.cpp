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
// The per-tick history and its recorder are asked for under this tag.
constexpr uint16_t kHistoryTag = CMonitorPage::kDetailTag;

CIntraSheet* MakeSheet(CCorvantiViewMonitor& page) {
  CIntraSheet* sheet = MakeIntraSheet(page);
  QPointer<CCorvantiViewMonitor> self(&page);
  sheet->GetHooks().reloadData = [self](const CTimeKey& end) {
    if (self) self->Detail().ReloadData(end);
  };
  sheet->GetHooks().setTradeFilter = [self](int which, const CTradeFilter& filter) {
    if (!self) return;
    const CChartVolumeFilter f = VolumeFilterOf(filter);
    if (which == CChartIntraSheet::kTransactionPage)
      self->Detail().SetTradeFilter(&f);
    else
      self->Detail().SetTradeFilter2(&f);
  };
  return sheet;
}

}  // namespace

void WireMonitorDetailSheet(CCorvantiViewMonitor& page) {
  QPointer<CCorvantiViewMonitor> self(&page);
  auto sheet = std::make_shared<QPointer<CIntraSheet>>();
  CMonitorDetailHooks& h = page.Detail().Hooks();
  h.sheet = [self, sheet]() -> CChartIntraSheet* {
    if (!self) return nullptr;
    if (!*sheet) *sheet = MakeSheet(*self);
    return sheet->data();
  };
  h.isOnline = [] {
    CMainFrame* frame = ProgramMainFrame();
    return frame && frame->Logic().IsOnline();
  };
  h.serverTime = [] { return EstimateUserNow(); };
  InstallSheetRequests(h, &page, kHistoryTag, CMonitorPage::kQueueTag);
  h.subscribeTicker = [self](const std::string& code, bool on) {
    const CSymbolRecord* record = self ? FindCompleteSymbol(*self, code) : nullptr;
    if (!record) return;
    const int32_t item = record->GetItemId() + kTickerItemOffset;
    if (on)
      self->SubscribeItemId(item, CMonitorPage::kDetailTag, 0);
    else
      self->UnsubscribeItemId(item, CMonitorPage::kDetailTag, 0);
  };
  h.liveBars = [self](CPriceSeries& series, const std::string& code, bool on) {
    if (!self) return;
    if (on)
      self->StartLiveBars(&series, kHistoryTag, 1, code);
    else
      self->StopLiveBars(&series, kHistoryTag, 1, code);
  };
  h.recordedSamples = [self](const std::string& code) -> const CItemSampleArray* {
    CItemRecorderList* recorders = GetItemRecorderList();
    if (!self || !recorders || !self->HasDataClientId()) return nullptr;
    const CItemRecorder probe(self->GetDataClientId(), kHistoryTag, 1, code, kPeriodPerTick);
    return recorders->FindSamples(probe);
  };
  h.stopRecorder = [self](const std::string& code) {
    if (self) self->StopItemRecorder(kHistoryTag, 1, code);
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
