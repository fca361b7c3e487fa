/*
 * Gathers the transactions of one picked symbol and feeds them to the sheet's transaction and
 * volume pages. ReloadData drops the previous load and picks one of two paths: tick lists fetched
 * day by day through OnTicksReceived, or per-tick history blocks fetched backwards through
 * OnHistoryData. Both paths collect into m_detailTicks, and each reply either asks for the next
 * older piece or ends the load by setting m_done. Updates that arrive meanwhile are held back, in
 * m_liveTicks or in the host's recorder, and are appended behind the history at the end. Requests,
 * subscriptions and the sheet are reached through Host(), and the sheet may be null.
 */
#include "pages/monitor/detail_ticks.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "history/managers/item_recorder.h"
#include "history/series/bar_period.h"
#include "history/series/price_series.h"
#include "platform/format.h"
#include "platform/trim.h"
#include "store/fields/field_ids.h"

namespace {

constexpr uint16_t kFieldBidPrice = 129;
constexpr uint16_t kFieldLastPrice = 133;
// Markets whose sheet offers up to 20 days; the others 5.
constexpr int kLongHistoryMarkets[] = {10, 16};
// Per-tick history blocks come in these sizes while more of the range is left.
constexpr int32_t kFullBlocks[] = {100, 10000};

// Puts a day at one fixed time, so that comparing two such keys compares their days and a step of
// 86400 seconds lands on the same time of another day.
CTimeKey DayAt2359(const CTimeKey& day) { return CTimeKey(day.GetYear(), day.GetMonth(), day.GetDay(), 23, 59, 0); }

bool SameDate(const CTimeKey& a, const CTimeKey& b) {
  return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() && a.GetDay() == b.GetDay();
}

// Whole milliseconds, so that gaps across a second boundary come out right: 10:00:01.950 and
// 10:00:02.050 are 100 apart.
int64_t SampleMs(const CSampleTime& t) { return static_cast<int64_t>(t.ToKey().GetTime(0)) * 1000 + t.milliseconds; }

// A number at the front of a value text: blanks skipped, reading stops at
// the first character that is no part of it.
double LeadingNumber(const std::string& text) {
  const char* begin = text.c_str();
  while (*begin == ' ') ++begin;
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  // strtod leaves end at begin when it finds no number, and such a text counts as 0. "12.5A" gives
  // 12.5.
  return end == begin ? 0.0 : value;
}

// The letter at the end of a price text, or a blank when there is none: "12.5A" gives 'A', "12.5"
// gives ' '. The cast is needed because isalpha is undefined for negative char values.
char TypeLetter(const std::string& text) {
  return !text.empty() && std::isalpha(static_cast<unsigned char>(text.back())) ? text.back() : ' ';
}

}  // namespace

// ---- requesting ----

void CMonitorDetailTicks::OnIntradayData(const std::string& symbol) {
  const std::string trimmed(Trim(symbol));
  if (trimmed.empty()) return;
  // A newly picked row starts with fresh filters, whereas a plain ReloadData keeps the ones in
  // use.
  m_filter = CChartVolumeFilter{};
  m_filter2 = CChartVolumeFilter{};
  m_detailSymbol = trimmed;
  int market = -1;
  std::string code;
  CChartIntraSheet* sheet = Sheet();
  if (sheet && Host().FindSymbol(trimmed, market, code))
    sheet->SetDayRange(std::find(std::begin(kLongHistoryMarkets), std::end(kLongHistoryMarkets), market) !=
                               std::end(kLongHistoryMarkets)
                           ? 20
                           : 5);
  ReloadData(DayAt2359(Host().ServerTime().value_or(CTimeKey())));
}

// Returns true on every path, so the result does not tell whether data was requested. When
// offline, it returns before touching anything, and the previous load stays on show.
bool CMonitorDetailTicks::ReloadData(const CTimeKey& day) {
  if (!Online()) return true;
  CChartIntraSheet* sheet = Sheet();
  if (sheet) {
    sheet->SetTodayMode(false);
    sheet->ShowOnTop();
  }
  // What the previous load held goes first.
  if (m_detailTicks) {
    // m_code, m_today and m_barMode still describe the previous load here, so this must run before
    // they are set anew. The ticker is only subscribed for a tick-mode load of today.
    if (!m_code.empty() && m_today && !m_barMode) Host().SubscribeTicker(m_code, false);
    if (!m_code.empty()) Host().StopRecorder(m_code);
    // The host was handed a reference to m_series, so the live bars must stop before the series is
    // destroyed.
    StopLiveBars();
    m_series.reset();
    ClearPages();
    m_detailTicks.reset();
  }
  if (!m_code.empty()) Host().SubscribeSheetFields(m_code, false);
  m_code.clear();
  m_liveTicks.RemoveAll();
  m_replyTicks.reset();
  m_done = false;
  m_earliest = 0;
  m_staleReplies = 0;
  m_replyEarlier = false;
  m_historyRequests = 0;
  m_blocks.Reset();
  m_requestDay = day;
  if (sheet) sheet->SetDate(day);
  const int days = std::max(1, sheet ? sheet->GetDayCount() : 1);

  int market = -1;
  std::string code;
  if (!Host().FindSymbol(m_detailSymbol, market, code)) return true;
  ClearPages();
  m_code = code;
  m_market = market;
  if (sheet) sheet->SetSymbol(code);
  m_sessionDate = day;
  Host().SubscribeSheetFields(code, true);
  const std::optional<CTimeKey> now = Host().ServerTime();
  // Without a server clock no day counts as today, so neither the ticker nor the live bars are
  // started.
  m_today = now && SameDate(day, *now);

  // rfind with position 0 tests for a prefix. Codes starting with HS or MH take the bar path even
  // in the tick-list market.
  const bool indexCode = code.rfind("HS", 0) == 0 || code.rfind("MH", 0) == 0;
  if (market == kTickListMarket && !indexCode) {
    m_replyTicks = std::make_unique<CTickList>();
    // Subscribed before the history is requested, so that transactions arriving while the reply is
    // on its way are caught. AddDetailTick keeps them in m_liveTicks until the load is done.
    if (m_today) Host().SubscribeTicker(code, true);
    m_barMode = false;
    m_daysLeft = days;
    Host().RequestTicks(code, day);
  } else {
    m_barMode = true;
    CTimeKey start, end;
    if (Host().SessionBounds(market, day, start, end)) {
      // Back over the market's trading days until the day count is covered.
      int passed = 0;
      // The requested day itself counts as one, so days - 1 open days are stepped over. With 3
      // days from a Monday and a closed weekend, the steps are Sunday, Saturday, Friday (1) and
      // Thursday (2), and the range starts on Thursday at the session's opening time. The step
      // limit ends the search when the host reports too many closed days.
      for (int step = 0; passed < days - 1 && step < 366; ++step) {
        start.AddSeconds(-86400);
        if (!Host().IsClosedDay(market, start)) ++passed;
      }
      m_sessionDate = start;
    } else {
      // A day without trading hours in the timetable: the whole day.
      m_sessionDate = CTimeKey(day.GetYear(), day.GetMonth(), day.GetDay(), 0, 0, 0);
    }
    m_requestEnd = day;
    ++m_historyRequests;
    Host().RequestTickHistory(code, m_sessionDate, day, 0, m_today);
  }
  Begin();
  Step();
  return true;
}

// ---- tick mode ----

void CMonitorDetailTicks::OnTicksReceived(CTickList* list) {
  // A reply for another symbol discards what was gathered, so that one list never mixes two
  // symbols.
  if (m_detailTicks && list && !m_detailTicks->GetSymbol().empty() && list->GetSymbol() != m_detailTicks->GetSymbol())
    m_detailTicks.reset();
  if (!m_detailTicks) m_detailTicks = std::make_unique<CTickList>();
  if (!m_replyTicks) m_replyTicks = std::make_unique<CTickList>();
  CChartIntraSheet* sheet = Sheet();

  if (!list) {
    // A failed request ends the load with what came.
    m_done = true;
    End();
    if (sheet) {
      ShowTransactions(*m_detailTicks);
      sheet->VolDistPage().BuildFromTicks(*m_detailTicks);
    }
    ApplyActiveFilter();
    return;
  }
  const CTickRecord* oldest = list->PeekTick(0);
  const CTickRecord* newest = list->PeekTick(list->GetCount() - 1);
  // Both ends are checked against the earliest time of the whole load, where 0 means none yet.
  // Only a strictly earlier time sets m_replyEarlier, so a reply that repeats a day already held
  // is recognised as stale. The flag stays set across the parts of one reply.
  for (const CTickRecord* t : {newest, oldest})
    if (t && (m_earliest == 0 || t->GetTime() < m_earliest)) {
      m_earliest = t->GetTime();
      m_replyEarlier = true;
    }
  if (m_replyTicks->GetCount() == 0) m_replyTicks->SetSymbol(list->GetSymbol());
  // Parts collect here and reach m_detailTicks only with the final batch, as one block.
  m_replyTicks->MergeList(*list);

  if (list->IsFinalBatch() != 0) {
    // A day counts once, with the last part of its reply; a reply that
    // brought nothing earlier counts towards the end of the load.
    if (m_replyEarlier)
      --m_daysLeft;
    else
      ++m_staleReplies;
    m_replyEarlier = false;
    // Stale replies add up over the whole load and are not reset by a good one. With two days
    // left, the third stale reply sets the count to 0 and the load finishes with what it has.
    if (m_staleReplies >= kMaxStaleReplies) m_daysLeft = 0;
    if (m_replyTicks->GetCount() > 0) {
      if (sheet && sheet->IsSheetVisible()) sheet->TransactionPage().LoadTicksNewestFirst(*m_replyTicks);
      if (m_liveTicks.GetSymbol().empty()) m_liveTicks.SetSymbol(m_replyTicks->GetSymbol());
      if (m_detailTicks->GetCount() == 0) m_detailTicks->SetSymbol(m_replyTicks->GetSymbol());
      m_detailTicks->MergeList(*m_replyTicks);
    }
    m_replyTicks = std::make_unique<CTickList>();
    if (m_daysLeft > 0) {
      RequestDayBefore(m_earliest);
      Step();
    } else {
      FinishTicks();
    }
  }
  ApplyActiveFilter();
}

// Asks for the trading day before the oldest one covered. If Monday was requested but the earliest
// transaction is from Friday, the search starts at Friday and asks for Thursday. If Tuesday came
// back empty, m_requestDay is Tuesday while the earliest transaction is still Wednesday's, so
// Monday is next. When no trading day turns up within kMaxDaysBack steps, the last day reached is
// requested.
void CMonitorDetailTicks::RequestDayBefore(std::time_t time) {
  // From the earlier of the earliest transaction and the day last asked
  // for, so a day without transactions is passed over.
  CTimeKey key = DayAt2359(m_requestDay);
  if (time != 0) {
    const CTimeKey earliest = DayAt2359(CTimeKey::FromTime(time));
    if (earliest.GetTime(0) < key.GetTime(0)) key = earliest;
  }
  for (int i = 0; i < kMaxDaysBack; ++i) {
    key.AddSeconds(-86400);
    if (Host().IsTradingWeekday(m_market, key)) break;
  }
  m_requestDay = key;
  Host().RequestTicks(m_code, key);
}

// Ends a tick-mode load by moving the waiting live transactions behind the history. The volume
// page is built only after that, so that its figures include them.
void CMonitorDetailTicks::FinishTicks() {
  m_done = true;
  CChartIntraSheet* sheet = Sheet();
  if (m_liveTicks.GetCount() > 0) {
    if (sheet) {
      for (int32_t i = 0; i < m_liveTicks.GetCount(); ++i)
        sheet->TransactionPage().AddTick(*m_liveTicks.PeekTick(i), 1);
      sheet->TransactionPage().SortTicks();
      sheet->TransactionPage().RefreshList();
      sheet->TransactionPage().UpdateSummary();
    }
    if (m_detailTicks->GetCount() == 0) m_detailTicks->SetSymbol(m_liveTicks.GetSymbol());
    // Live transactions of the load's day follow the reply's, so they are
    // appended in their order (a merge refuses overlapping times).
    for (int32_t i = 0; i < m_liveTicks.GetCount(); ++i) m_detailTicks->AddCopy(m_liveTicks.PeekTick(i), 1);
    m_liveTicks.RemoveAll();
  }
  if (sheet) sheet->VolDistPage().BuildFromTicks(*m_detailTicks);
  End();
}

void CMonitorDetailTicks::AddDetailTick(const std::string& text, int kind) {
  if (text.empty() || kind == 0) return;
  const CTickRecord tick(text);
  CChartIntraSheet* sheet = Sheet();
  if (m_done && m_detailTicks) {
    if (sheet && sheet->IsSheetVisible()) {
      // The filters decide only what the pages show. The tick is stored in m_detailTicks either
      // way, so a filter changed later can be applied to the full list.
      if (!m_filter.Rejects(tick.GetVolume())) {
        sheet->TransactionPage().AddTick(tick, 1);
        sheet->TransactionPage().RefreshList();
        sheet->TransactionPage().UpdateSummary();
      }
      // The page is handed the list as it stood before this tick, which is appended only
      // afterwards.
      if (!m_filter2.Rejects(tick.GetVolume())) sheet->VolDistPage().OnNewTick(*m_detailTicks, tick);
    }
    m_detailTicks->AddCopy(&tick, 1);
    return;
  }
  // Before the load is done the transaction waits for its end.
  m_liveTicks.AddCopy(&tick, 1);
}

void CMonitorDetailTicks::OnQueueField(const std::string& value, uint16_t fieldId) {
  static constexpr uint16_t kQueueFields[] = {129, 130, 156, 157, 158, 159, 191, 192, 193, 194, 195, 196, 197, 198};
  if (value.empty()) return;
  if (std::find(std::begin(kQueueFields), std::end(kQueueFields), fieldId) != std::end(kQueueFields))
    Host().QueueFieldUpdate(value, fieldId);
}

// ---- bar mode ----

namespace {

CTimeKey BarKey(const CPriceBar& bar) { return CTickBlockReader::BarKey(bar); }
std::time_t BarTime(const CPriceBar& bar) { return CTickBlockReader::BarTime(bar); }

}  // namespace

// Takes one history block, and either requests the block before it or completes the load. Blocks
// arrive newest first while the bars inside each run oldest first, hence the insertions at the
// head.
void CMonitorDetailTicks::OnHistoryData(CPriceSeries* series) {
  CChartIntraSheet* sheet = Sheet();
  if (!series) {
    End();
    if (sheet) sheet->TransactionPage().UpdateSummary();
    return;
  }
  if (!m_series) m_series = std::make_unique<CPriceSeries>();
  const int32_t replied = series->GetBarCount();
  if (!m_detailTicks || m_detailTicks->GetSymbol() != series->GetSymbol()) {
    StopLiveBars();
    ClearPages();
    // Taken from the newest bar of the first block only, since later blocks are older. It is the
    // cumulative volume from which recorded samples and live bars work out their own volumes.
    m_lastVolume = replied > 0 ? series->PeekBar(replied - 1)->GetCumVolume() : 0.0;
    m_blocks.Reset();
    m_detailTicks = std::make_unique<CTickList>(series->GetSymbol());
  }
  const std::time_t rangeStart = m_sessionDate.IsEmpty() ? 0 : m_sessionDate.GetTime(0);
  std::vector<CTickRecord> ticks;
  const int32_t count = m_blocks.Read(*series, rangeStart, Host(), m_market, ticks);
  for (const CTickRecord& tick : ticks) AddRecord(tick, true);
  // Blocks come newest first: an earlier block goes before the bars held.
  if (m_series->GetBarCount() == 0) {
    m_series->SetSymbol(series->GetSymbol());
    m_series->SetPeriod(CBarPeriod(kPeriodPerTick));
    for (int32_t i = 0; i < count; ++i) m_series->AddBar(std::make_unique<CPriceBar>(*series->PeekBar(i)));
  } else {
    // Runs backwards because each bar goes in at the head: putting in bars 2, 1, 0 leaves them as
    // 0, 1, 2 before those already held.
    for (int32_t i = count - 1; i >= 0; --i) m_series->AddBarAtHead(std::make_unique<CPriceBar>(*series->PeekBar(i)));
  }

  const bool noStart = m_sessionDate.IsEmpty();
  const bool fullBlock = std::find(std::begin(kFullBlocks), std::end(kFullBlocks), replied) != std::end(kFullBlocks);
  // Without a start, blocks are wanted until enough transactions came. With one, the load goes on
  // only while the oldest bar is later than the start and the reply had a full block's size: 100
  // bars may have more behind them, 37 are the end. The size as replied is tested, not the count
  // that Read returned.
  const bool more = noStart ? m_detailTicks->GetCount() < kFirstFetchMinimum
                            : count > 0 && BarTime(*series->PeekBar(0)) > rangeStart && fullBlock;
  if (more && count > 0 && m_historyRequests < kMaxHistoryRequests) {
    ApplyActiveFilter();
    Step();
    ++m_historyRequests;
    // The oldest bar just received becomes the end of the next request, so each request reaches
    // further back.
    Host().RequestTickHistory(m_code, m_sessionDate, BarKey(*series->PeekBar(0)), noStart ? -11 : -12, false);
    return;
  }
  // The range is complete: the oldest bar goes in with its own volume when
  // the blocks reached back to the session's start.
  CTickRecord oldest;
  // When the request limit stopped the load, more is still true, so Finish is not told that the
  // session's start was reached.
  if (m_blocks.Finish(!noStart && !more, oldest)) AddRecord(oldest, true);
  if (sheet) {
    sheet->TransactionPage().SortTicks();
    sheet->TransactionPage().RefreshList();
    sheet->TransactionPage().UpdateSummary();
  }
  // Comes before the live bars start, because it appends behind the history and moves m_lastVolume
  // on to the newest recorded total, from which the first live bar is subtracted.
  MergeRecordedTicks();
  m_done = true;
  End();
  if (m_today) StartLiveBars();
  if (sheet && sheet->IsSheetVisible()) sheet->VolDistPage().BuildFromTicks(*m_detailTicks);
}

void CMonitorDetailTicks::OnHistoryBars(const CPriceBar& bar) {
  if (!m_detailTicks) return;
  // Bars carry a running total, so the trade is the difference: 5200 after 5000 gives 200. An
  // unchanged or falling total counts as 1, and the next bar is measured from the new total.
  double volume = bar.GetCumVolume() - m_lastVolume;
  if (volume <= 0) volume = 1;
  m_lastVolume = bar.GetCumVolume();
  if (m_series) m_series->AddBar(std::make_unique<CPriceBar>(bar));
  const CTickRecord tick(bar.GetClose(), volume, bar.GetTime().GetTime(0), ' ', static_cast<char>(bar.GetFlag()));
  if (CChartIntraSheet* sheet = Sheet()) {
    if (!m_filter.Rejects(volume)) {
      sheet->TransactionPage().AddTick(tick, 1);
      sheet->TransactionPage().RefreshList();
      sheet->TransactionPage().UpdateSummary();
    }
    if (!m_filter2.Rejects(volume)) sheet->VolDistPage().OnNewTick(*m_detailTicks, tick);
  }
  m_detailTicks->AddCopy(&tick, 1);
}

// ---- recorded updates ----

int CMonitorDetailTicks::PairSamples(const CItemSampleArray& samples, double& lastVolume, double price,
                                     const std::function<void(const CTickRecord&)>& add) {
  // p and v are the price and total of the transaction being built, and w is the total before it.
  // From a total of 1000, price 10.5 and 100 ms later total 1200 make one trade of 200. Price 10.6
  // a second later emits that trade and opens the next. Total 1250 another 500 ms on is too late
  // to pair, so 10.6 is emitted with the minimum volume 1, and the final emit adds 50 at 10.6.
  double p = price, v = lastVolume, w = lastVolume;
  char letter = ' ';
  int pendingPrice = 0, pendingVolume = 0;
  int64_t t = 0;
  std::time_t seconds = 0;
  int added = 0;
  auto emit = [&] {
    double volume = 0;
    if (v > 0) volume = v - w >= 1 ? v - w : 1;
    add(CTickRecord(p, volume, seconds, ' ', letter));
    ++added;
  };
  bool started = false;
  for (int32_t i = 0; i < samples.GetSize(); ++i) {
    const CItemSample& s = *samples.GetAt(i);
    if (s.fieldId == 0) continue;
    const bool isPrice = s.fieldId == kFieldBidPrice || s.fieldId == kFieldLastPrice;
    if (!isPrice && s.fieldId != kFieldCumVolume) continue;
    const int64_t ms = SampleMs(s.time);
    const double value = LeadingNumber(s.value);
    if (!started) {
      started = true;
      if (isPrice) {
        pendingPrice = 1;
        p = value;
        letter = TypeLetter(s.value);
      } else {
        pendingVolume = 1;
        v = value;
      }
    } else if (isPrice) {
      // The gap is measured from the previous price or volume sample, and a sample that goes back
      // in time does not pair.
      if (pendingPrice < 1 && ms - t >= 0 && ms - t <= kPairingMs) {
        ++pendingPrice;
      } else {
        pendingVolume = 0;
        emit();
        w = v;
        // A late price starts the next transaction: it is pending, so no
        // trade is lost when it is the last sample.
        pendingPrice = 1;
      }
      p = value;
      letter = TypeLetter(s.value);
    } else {
      if (pendingVolume < 1 && ms - t >= 0 && ms - t <= kPairingMs) {
        ++pendingVolume;
      } else {
        pendingPrice = 0;
        // Must run before v takes the new value, as it emits the transaction that ended with the
        // previous sample, with that sample's time.
        emit();
        letter = ' ';
        w = v;
        pendingVolume = 1;
      }
      v = value;
    }
    t = ms;
    seconds = s.time.ToKey().GetTime(0);
  }
  if (pendingPrice > 0 || pendingVolume > 0) emit();
  lastVolume = v;
  return added;
}

int CMonitorDetailTicks::MergeRecordedTicks() {
  if (m_code.empty()) return 0;
  const CItemSampleArray* samples = Host().RecordedSamples(m_code);
  bool anyValue = false;
  for (int32_t i = 0; samples && i < samples->GetSize(); ++i) anyValue = anyValue || samples->GetAt(i)->fieldId != 0;
  // The newest transaction supplies the price for volume samples that come before any price.
  // Without one there is nothing to append to, and the recorded samples are dropped.
  const CTickRecord* last =
      m_detailTicks && m_detailTicks->GetCount() > 0 ? m_detailTicks->PeekTick(m_detailTicks->GetCount() - 1) : nullptr;
  if (!samples || !anyValue || !last) {
    Host().StopRecorder(m_code);
    return 0;
  }
  CChartIntraSheet* sheet = Sheet();
  PairSamples(*samples, m_lastVolume, last->GetPrice(), [&](const CTickRecord& tick) {
    if (sheet) sheet->TransactionPage().AddTick(tick, 1);
    m_detailTicks->AddCopy(&tick, 1);
  });
  if (sheet) {
    sheet->TransactionPage().SortTicks();
    sheet->TransactionPage().RefreshList();
    sheet->TransactionPage().UpdateSummary();
  }
  // The samples belong to the host, so the recorder is stopped only after they have been read.
  Host().StopRecorder(m_code);
  return 1;
}

// ---- filters ----

void CMonitorDetailTicks::SetTradeFilter(const CChartVolumeFilter* filter) {
  if (filter) m_filter = *filter;
  ApplyTransactionFilter(Sheet(), m_detailTicks.get(), m_filter);
}

void CMonitorDetailTicks::SetTradeFilter2(const CChartVolumeFilter* filter) {
  if (filter) m_filter2 = *filter;
  ApplyVolDistFilter(Sheet(), m_detailTicks.get(), m_filter2);
}

// ---- helpers ----

void CMonitorDetailTicks::ApplyActiveFilter() {
  // Only the page in front is filtered again. The null argument means that the stored filter is
  // applied unchanged.
  CChartIntraSheet* sheet = Sheet();
  if (!sheet) return;
  if (sheet->GetActivePage() == CChartIntraSheet::kTransactionPage) SetTradeFilter(nullptr);
  if (sheet->GetActivePage() == CChartIntraSheet::kVolDistPage) SetTradeFilter2(nullptr);
}

void CMonitorDetailTicks::ClearPages() { ClearSheetPages(Sheet()); }

void CMonitorDetailTicks::ShowTransactions(const CTickList& list) {
  if (CChartIntraSheet* sheet = Sheet()) ReloadTransactionPage(sheet->TransactionPage(), list);
}

// atHead matters only for m_detailTicks. The pages get the tick the same way in both cases, which
// is why OnHistoryData sorts the transaction page once the range is complete.
void CMonitorDetailTicks::AddRecord(const CTickRecord& tick, bool atHead) {
  if (CChartIntraSheet* sheet = Sheet()) {
    sheet->TransactionPage().AddTick(tick, 1);
    sheet->VolDistPage().AddTick(tick, 1);
  }
  if (m_detailTicks) m_detailTicks->AddCopy(&tick, atHead ? 0 : 1);
}

void CMonitorDetailTicks::Begin() { Host().BeginReceiving(); }
void CMonitorDetailTicks::SetHost(std::unique_ptr<IMonitorDetailHost> host) { m_host = std::move(host); }

// Falls back to one shared object with null answers, so callers can use the result without a
// check.
IMonitorDetailHost& CMonitorDetailTicks::Host() const {
  static CNullMonitorDetailHost nobody;
  return m_host ? *m_host : nobody;
}

// The body runs before the members are destroyed, so the host and the series both still exist when
// the live bars stop.
CMonitorDetailTicks::~CMonitorDetailTicks() { StopLiveBars(); }

void CMonitorDetailTicks::StartLiveBars() {
  StopLiveBars();
  if (!m_series) return;
  Host().LiveBars(*m_series, m_code, true);
  m_liveSeries = m_series.get();
  // Kept apart from m_code, which may name another symbol by the time these bars are stopped.
  m_liveCode = m_code;
}

void CMonitorDetailTicks::StopLiveBars() {
  // The pointer is cleared before the host is called, so a repeated stop does nothing.
  CPriceSeries* series = std::exchange(m_liveSeries, nullptr);
  if (series) Host().LiveBars(*series, m_liveCode, false);
}

void CMonitorDetailTicks::End() { Host().EndReceiving(); }
void CMonitorDetailTicks::Step() { Host().StepProgress(); }
