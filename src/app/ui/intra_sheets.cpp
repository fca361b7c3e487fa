// The intraday detail sheet of every page that shows one (charts, monitor
// and full pages): the program's host of the sheets, a sheet made beside its
// page, and the requests every page's sheet sends alike.
#include <QtCore/QPointer>
#include <algorithm>
#include <ctime>
#include <memory>
#include <utility>

#include "app/ui/intra_sheets.h"

#include "app/ui/program_frame.h"
#include "chart/chart_intraday.h"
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

// localtime_r fills the caller's own struct, so two results can be held side by side, as
// IsSameSession does.
std::tm LocalDay(const CTimeKey& day) {
  const std::time_t t = day.GetTime(0);
  std::tm parts{};
  localtime_r(&t, &parts);
  return parts;
}

// The printer question offers the page size here.
class CProgramIntraSheetHost : public CNullIntraSheetHost {
 public:
  explicit CProgramIntraSheetHost(const CProgramFrameRef& frame) : m_frame(frame) {}
  CCorvantiView* ActiveView() override {
    // The frame is looked up on each call and may be null; without a frame or an active child
    // there is no active view.
    CMainFrame* frame = m_frame.Get();
    CCorvantiFrame* child = frame ? frame->ActiveChildFrame() : nullptr;
    return child ? child->GetActiveView() : nullptr;
  }
  bool ChoosePrinter(QWidget* parent, QPrinter& printer) override {
    // The sheet passes itself as the parent, and its owner view leads to the view host. A null
    // parent or one of another class makes the cast null, and the null view host answers instead.
    auto* sheet = qobject_cast<CIntraSheet*>(parent);
    CCorvantiView* owner = sheet ? sheet->GetOwnerView() : nullptr;
    return (owner ? owner->ViewHost() : NullViewHost()).ChoosePrinter(parent, printer, true);
  }

 private:
  const CProgramFrameRef& m_frame;
};

}  // namespace

std::unique_ptr<IIntraSheetHost> MakeProgramIntraSheetHost(const CProgramFrameRef& frame) {
  return std::make_unique<CProgramIntraSheetHost>(frame);
}

CIntraSheet* MakeIntraSheet(CCorvantiView& owner, IIntraSheetHost& host, std::unique_ptr<IIntraSheetOwner> ops) {
  auto* sheet = new CIntraSheet(&owner, host, std::move(ops));
  // Every page exists before data arrives.
  for (int page : {CChartIntraSheet::kVolDistPage, CChartIntraSheet::kQueuePage, CChartIntraSheet::kTransactionPage})
    sheet->SetActivePage(page);
  // The loop ends with the transaction page, so that is the page left active.
  return sheet;
}

CChartVolumeFilter VolumeFilterOf(const CTradeFilter& filter) {
  // A negative minimum is raised to 0 before the cast: -5 would otherwise become 4294967291 and
  // filter out nearly every trade.
  return {filter.enabled, static_cast<uint32_t>(std::max<int32_t>(0, filter.minimum)), filter.cleared};
}

bool CSheetRequests::IsTradingWeekday(int market, const CTimeKey& day) {
  // tm_wday counts from Sunday as 0, so 1 to 5 are Monday to Friday and 6 is Saturday. The
  // timetable is not asked here; IsClosedDay does that.
  const int weekday = LocalDay(day).tm_wday;
  return (weekday >= 1 && weekday <= 5) || (weekday == 6 && market == static_cast<int>(kSaturdayMarket));
}

bool CSheetRequests::SessionBounds(int market, const CTimeKey& day, CTimeKey& start, CTimeKey& end) {
  const CTimetable* table = GetTimetable();
  // This return leaves start and end untouched. Past it both are overwritten with the day, even if
  // the table then finds no bounds, so callers should use them only on true. The sign check also
  // keeps -1 from being cast to a huge market number.
  if (!table || market < 0) return false;
  start = day;
  end = day;
  return table->GetSessionBounds(static_cast<uint32_t>(market), {}, &start, &end) != 0;
}

bool CSheetRequests::IsClosedDay(int market, const CTimeKey& day) {
  const CTimetable* table = GetTimetable();
  // Without a table or a valid market, weekends count as closed: Sunday is 0 and Saturday 6, both
  // 0 modulo 6, while 1 to 5 keep their value.
  if (!table || market < 0) return LocalDay(day).tm_wday % 6 == 0;
  return table->IsTradingDay(day, static_cast<uint32_t>(market), {}) == 0;
}

// Bars carry the day's running volume: a trade's own size is the step from
// the bar before it while both fall in one session.
bool CSheetRequests::IsSameSession(int market, std::time_t a, std::time_t b) {
  const CTimetable* table = GetTimetable();
  const CTimeKey ka = CTimeKey::FromTime(a);
  const CTimeKey kb = CTimeKey::FromTime(b);
  if (!table || market < 0) return LocalDay(ka).tm_yday == LocalDay(kb).tm_yday;
  // Only a result of exactly 1 means the same session; other values count as different ones.
  return table->IsSameSessionDay(&ka, &kb, static_cast<uint32_t>(market), {}) == 1;
}

const CSymbolRecord* FindCompleteSymbol(const CCorvantiView& view, const std::string& symbol) {
  if (symbol.empty()) return nullptr;
  const CSymbolRecord* record = view.FindSymbol(symbol);
  // The padded form is tried only when the typed one finds no record. A record found as typed but
  // incomplete gives null without a second try.
  if (!record) record = view.FindSymbol(CViewDataClient::PadSymbol(symbol, false));
  return record && record->IsComplete() ? record : nullptr;
}

// m_view is a QPointer and turns null when the view is destroyed, so requests that arrive later do
// nothing.
CSheetRequests::CSheetRequests(CCorvantiView& view, uint16_t historyTag, uint16_t queueTag,
                               const CProgramFrameRef& frame)
    : m_view(&view), m_historyTag(historyTag), m_queueTag(queueTag), m_frame(frame) {}

// market and code are written only on success. The code comes from the record and can differ from
// the symbol passed in when the padded form matched.
bool CSheetRequests::FindSymbol(const std::string& symbol, int& market, std::string& code) const {
  const CSymbolRecord* record = m_view ? FindCompleteSymbol(*m_view, symbol) : nullptr;
  if (!record) return false;
  market = record->GetMarketId();
  code = record->GetCode();
  return true;
}

void CSheetRequests::RequestTicks(const std::string& code, const CTimeKey& day) {
  // The code is looked up as given, without the padding FindCompleteSymbol tries, so pass the one
  // FindSymbol returned.
  if (m_view) m_view->RequestTicks(m_view->FindSymbol(code), day.GetTime(0));
}

void CSheetRequests::RequestTickHistory(const std::string& code, const CTimeKey& start, const CTimeKey& end, int count,
                                        bool record) {
  if (!m_view) return;
  // A count of 0 asks for the whole range and passes `record` on as 1 or 0. With another count
  // `record` is not used and the request is filled in by hand. Both paths carry the history tag.
  if (count == 0) {
    m_view->RequestHistoryAndRecord(code, start, end, record ? 1 : 0, m_historyTag);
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
  request.tag1 = m_historyTag;
  request.tag2 = 1;
  m_view->RequestHistory(request);
}

void CSheetRequests::SubscribeSheetFields(const std::string& code, bool on) {
  if (!m_view) return;
  // Both branches walk the same field list with the same tags, so switching off names exactly the
  // items that switching on subscribed for that code.
  for (int field : CIntraQueue::kFields) {
    if (on)
      m_view->SubscribeItem(code, field, m_queueTag, m_queueTag);
    else
      m_view->UnsubscribeItem(code, field, m_queueTag, m_queueTag);
  }
}

void CSheetRequests::BeginReceiving() {
  // Only the frame is checked here: once the view is gone the call still goes out, with a null
  // view.
  if (CMainFrame* frame = m_frame.Get()) frame->BeginReceiving(m_view.data());
}

void CSheetRequests::EndReceiving() {
  // Not skipped when the view has gone, unlike the requests above, so a display begun earlier
  // still gets its end call.
  if (CMainFrame* frame = m_frame.Get()) frame->EndReceiving(m_view.data());
}

void CSheetRequests::StepProgress() {
  if (CMainFrame* frame = m_frame.Get()) frame->StepProgress();
}
