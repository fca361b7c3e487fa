// The chart's intraday detail sheet in the composed program: the sheet is
// made beside the chart on first use, its requests go through the chart
// window's data client, and the queue fields it subscribes reach its queue
// page.
#include <QtCore/QPointer>
#include <algorithm>
#include <ctime>
#include <memory>

#include "app/ui/chart_wiring.h"
#include "app/ui/intra_sheet_wiring.h"
#include "chart/chart_intraday.h"
#include "chart/chart_live.h"
#include "chart/chart_view.h"
#include "chart/chart_view_loader.h"
#include "chart/ui/chart_view_wnd.h"
#include "history/series/bar_period.h"
#include "pages/intraday/intraday_page.h"
#include "pages/intraday/ui/intra_sheet.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/view/view_host.h"
#include "store/reference/timetable.h"
#include "store/symbols/symbol_record.h"

namespace {

// Market 39 also trades on Saturdays.
constexpr uint32_t kSaturdayMarket = 39;

std::tm LocalDay(const CTimeKey& day) {
  const std::time_t t = day.GetTime(0);
  std::tm parts{};
  localtime_r(&t, &parts);
  return parts;
}

// The chart reloads and filters; it has no today mode to ask about.
CIntraSheet* MakeSheet(CChartViewWnd& wnd) {
  CChartIntraday& intraday = wnd.GetChart().Intraday();
  return MakeIntraSheet(wnd, std::make_unique<CIntraSheetLoaderOwner<CChartIntraday>>(wnd, intraday));
}

// What every sheet asks of the program: the active view of the main frame's
// active child frame, and the views' printer question (which offers the
// page size here).
class CProgramIntraSheetHost : public CNullIntraSheetHost {
 public:
  CCorvantiView* ActiveView() override {
    CMainFrame* frame = ProgramMainFrame();
    CCorvantiFrame* child = frame ? frame->ActiveChildFrame() : nullptr;
    return child ? child->GetActiveView() : nullptr;
  }
  bool ChoosePrinter(QWidget* parent, QPrinter& printer) override {
    return GetViewHost().ChoosePrinter(parent, printer, true);
  }
};

}  // namespace

CIntraSheet* MakeIntraSheet(CCorvantiView& owner, std::unique_ptr<IIntraSheetOwner> ops) {
  static CProgramIntraSheetHost host;
  auto* sheet = new CIntraSheet(&owner, host, std::move(ops));
  // Every page exists before data arrives.
  for (int page : {CChartIntraSheet::kVolDistPage, CChartIntraSheet::kQueuePage, CChartIntraSheet::kTransactionPage})
    sheet->SetActivePage(page);
  return sheet;
}

CChartVolumeFilter VolumeFilterOf(const CTradeFilter& filter) {
  return {filter.enabled, static_cast<uint32_t>(std::max<int32_t>(0, filter.minimum)), filter.cleared};
}

void InstallTimetableHooks(CChartIntradayHooks& h) {
  h.isTradingWeekday = [](int market, const CTimeKey& day) {
    const int weekday = LocalDay(day).tm_wday;
    return (weekday >= 1 && weekday <= 5) || (weekday == 6 && market == static_cast<int>(kSaturdayMarket));
  };
  h.sessionBounds = [](int market, const CTimeKey& day, CTimeKey& start, CTimeKey& end) {
    const CTimetable* table = GetTimetable();
    if (!table || market < 0) return false;
    start = day;
    end = day;
    return table->GetSessionBounds(static_cast<uint32_t>(market), {}, &start, &end) != 0;
  };
  h.isClosedDay = [](int market, const CTimeKey& day) {
    const CTimetable* table = GetTimetable();
    if (!table || market < 0) return LocalDay(day).tm_wday % 6 == 0;
    return table->IsTradingDay(day, static_cast<uint32_t>(market), {}) == 0;
  };
  // Bars carry the day's running volume: a trade's own size is the step from
  // the bar before it while both fall in one session.
  h.isSameSession = [](int market, std::time_t a, std::time_t b) {
    const CTimetable* table = GetTimetable();
    const CTimeKey ka = CTimeKey::FromTime(a);
    const CTimeKey kb = CTimeKey::FromTime(b);
    if (!table || market < 0) return LocalDay(ka).tm_yday == LocalDay(kb).tm_yday;
    return table->IsSameSessionDay(&ka, &kb, static_cast<uint32_t>(market), {}) == 1;
  };
}

const CSymbolRecord* FindCompleteSymbol(const CCorvantiView& view, const std::string& symbol) {
  if (symbol.empty()) return nullptr;
  const CSymbolRecord* record = view.FindSymbol(symbol);
  if (!record) record = view.FindSymbol(CViewDataClient::PadSymbol(symbol, false));
  return record && record->IsComplete() ? record : nullptr;
}

void InstallSheetRequests(CChartIntradayHooks& h, CCorvantiView* view, uint16_t historyTag, uint16_t queueTag) {
  QPointer<CCorvantiView> self(view);
  h.findSymbol = [self](const std::string& symbol, int& market, std::string& code) {
    const CSymbolRecord* record = self ? FindCompleteSymbol(*self, symbol) : nullptr;
    if (!record) return false;
    market = record->GetMarketId();
    code = record->GetCode();
    return true;
  };
  InstallTimetableHooks(h);
  h.requestTicks = [self](const std::string& code, const CTimeKey& day) {
    if (self) self->RequestTicks(self->FindSymbol(code), day.GetTime(0));
  };
  h.requestTickHistory = [self, historyTag](const std::string& code, const CTimeKey& start, const CTimeKey& end,
                                            int count, bool record) {
    if (!self) return;
    if (count == 0) {
      self->RequestHistoryAndRecord(code, start, end, record ? 1 : 0, historyTag);
      return;
    }
    // Further pages of the same range.
    CViewHistoryRequest request;
    request.symbol = code;
    request.value1 = 1;
    request.periodType = kPeriodPerTick;
    request.periodValue = 18;
    request.start = start;
    request.end = end;
    request.count = count;
    request.extraText = "CVF";
    request.tag1 = historyTag;
    request.tag2 = 1;
    self->RequestHistory(request);
  };
  h.subscribeSheetFields = [self, queueTag](const std::string& code, bool on) {
    if (!self) return;
    for (int field : CIntraQueue::kFields) {
      if (on)
        self->SubscribeItem(code, field, queueTag, queueTag);
      else
        self->UnsubscribeItem(code, field, queueTag, queueTag);
    }
  };
}

void WireChartIntradaySheet(CChartViewWnd& wnd) {
  QPointer<CChartViewWnd> self(&wnd);
  auto sheet = std::make_shared<QPointer<CIntraSheet>>();
  CChartIntradayHooks& h = wnd.GetChart().Intraday().Hooks();

  h.sheet = [self, sheet]() -> CChartIntraSheet* {
    if (!self) return nullptr;
    if (!*sheet) *sheet = MakeSheet(*self);
    return sheet->data();
  };
  InstallSheetRequests(h, &wnd, kChartSheetSeriesTag, kChartQueuePageTag);
  // The main frame's receiving display, as the chart's loading uses it.
  const CCorvantiViewChart::CChartLoadHooks& load = wnd.GetChart().LoadHooks();
  h.beginReceiving = load.beginReceiving;
  h.endReceiving = load.endReceiving;
  h.stepProgress = load.stepProgress;

  CChartLiveHooks& live = wnd.GetChart().LiveHooks();
  live.isQueuePageOpen = [sheet] { return !sheet->isNull() && (*sheet)->isVisible(); };
  live.queueFieldUpdate = [sheet](const std::string& value, uint16_t fieldId) {
    if (*sheet) (*sheet)->QueuePage()->OnFieldUpdate(value, fieldId);
  };
}
