/*
 * Asks for the transactions of the chart's main symbol and fills the intraday sheet's transaction
 * and distribution pages with them. ReloadData clears the previous symbol's state and picks one of
 * two roads: tick lists, answered a day at a time in OnSymbolNotice, or per-tick series, answered
 * in blocks in LoadTickSeries, where CTickBlockReader turns running totals into single volumes.
 * Both roads gather into m_collected, oldest first, from which the filters refill the pages
 * without a new request. ReloadData has to run before replies are handled, because it sets the
 * code, market, range and counters they rely on. The series road ends by adding the trades paired
 * from recorded live samples.
 */
#include "chart/chart_intraday.h"

#include <cctype>
#include <cmath>
#include <utility>

#include "chart/chart_data_source.h"
#include "history/managers/item_recorder.h"
#include "history/series/price_series.h"
#include "platform/format.h"

namespace {

// PairSamples treats these two ids alike, as prices; samples with an id other than these three are
// passed over.
constexpr uint16_t kFieldBidPrice = 129;
constexpr uint16_t kFieldLastPrice = 133;
constexpr uint16_t kFieldCumVolume = 147;
// Markets whose sheet offers up to 20 days; the others 5.
constexpr int kLongHistoryMarkets[] = {10, 16};
// The market whose stocks come as tick lists (its index codes do not).
constexpr int kTickListMarket = 3;

// Fixing the clock at 23:59:00 lets the stepping back by 86400 seconds start from the same time
// whatever time the day came with.
CTimeKey DayAt2359(const CTimeKey& day) { return CTimeKey(day.GetYear(), day.GetMonth(), day.GetDay(), 23, 59, 0); }

// Compares the date alone, since a request day stands at 23:59 while the server's time carries the
// current clock.
bool SameDate(const CTimeKey& a, const CTimeKey& b) {
  return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() && a.GetDay() == b.GetDay();
}

// Milliseconds of a sample's time, comparable between samples.
int64_t SampleMs(const CSampleTime& t) { return static_cast<int64_t>(t.ToKey().GetTime(0)) * 1000 + t.milliseconds; }

}  // namespace

// ---- per-tick blocks ----

CTimeKey CTickBlockReader::BarKey(const CPriceBar& bar) {
  // The adjustment is made on a copy; the bar keeps the key it was delivered with.
  CTimeKey key = bar.GetTime();
  key.AdjustForPeriod(kPeriodPerTick);
  return key;
}

std::time_t CTickBlockReader::BarTime(const CPriceBar& bar) { return BarKey(bar).GetTime(0); }

CTickRecord CTickBlockReader::Record(const CPriceBar& bar, double volume) {
  return CTickRecord(bar.GetClose(), volume, BarTime(bar), ' ', static_cast<char>(bar.GetFlag()));
}

// The pointer is dereferenced without a test, so i must lie within 0 and the bar count less 1.
const CPriceBar& CTickBlockReader::BarOf(const CPriceSeries& block, int32_t i) const { return *block.PeekBar(i); }

// With 10:05 held back, a block of 10:01, 10:03 and 10:05 has a new count of 2. Without a held bar
// the whole block is new.
int32_t CTickBlockReader::NewCount(const CPriceSeries& block) const {
  int32_t count = block.GetBarCount();
  // A further block ends with the oldest bar of the block before (it was
  // asked for up to that bar): the bars held already are left out.
  if (m_pendingSet)
    while (count > 0 && BarTime(BarOf(block, count - 1)) >= BarTime(m_pending)) --count;
  return count;
}

// Totals 100, 130, 180 of one session give volumes 50 and 30, and the bar at 100 is held. If the
// next block is 60, 90, 100, the repeated 100 is left out, the held bar goes first with 100 - 90 =
// 10, then 90 gives 30, and 60 is held.
int32_t CTickBlockReader::Read(const CPriceSeries& block, std::time_t rangeStart, const IChartIntradayHost& sessions,
                               int market, std::vector<CTickRecord>& out) {
  // The running total starts anew with a session, so subtracting across the boundary would be
  // meaningless; the first bar of a session keeps its whole total.
  const auto volume = [&](const CPriceBar& bar, const CPriceBar& older) {
    const bool same = sessions.IsSameSession(market, BarTime(older), BarTime(bar));
    return same ? bar.GetCumVolume() - older.GetCumVolume() : bar.GetCumVolume();
  };
  // Has to be taken before the held bar is released, because the count depends on it. A block
  // without new bars leaves the held bar waiting for the next one.
  const int32_t count = NewCount(block);
  // The oldest bar of the previous (later) block waited for its older
  // neighbour: this block's newest bar.
  if (m_pendingSet && count > 0) {
    out.push_back(Record(m_pending, volume(m_pending, BarOf(block, count - 1))));
    m_pendingSet = false;
  }
  for (int32_t i = count - 1; i >= 0; --i) {
    const CPriceBar& bar = BarOf(block, i);
    if (rangeStart != 0 && BarTime(bar) < rangeStart) break;
    if (i > 0) {
      out.push_back(Record(bar, volume(bar, BarOf(block, i - 1))));
    } else {
      // Held by value, so it does not depend on the block outliving this call.
      m_pending = bar;
      m_pendingSet = true;
    }
  }
  return count;
}

// The held bar is given up whichever way this ends, so a second call returns false; on false `out`
// is left untouched.
bool CTickBlockReader::Finish(bool fromTheStart, CTickRecord& out) {
  if (!m_pendingSet) return false;
  m_pendingSet = false;
  if (!fromTheStart) return false;
  out = Record(m_pending, m_pending.GetCumVolume());
  return true;
}

// ---- requesting ----

void CChartIntraday::SetHost(std::unique_ptr<IChartIntradayHost> host) { m_host = std::move(host); }

// Without a host a shared null object answers, so callers need no test for a missing host.
IChartIntradayHost& CChartIntraday::Host() const {
  static CNullChartIntradayHost nobody;
  return m_host ? *m_host : nobody;
}

void CChartIntraday::OnIntradayData() {
  if (!m_view.DataSource().IsLoggedIn()) {
    m_view.SetStatusText(kCmdIntradayData, "Intraday Data: not connected to the quote server");
    return;
  }
  CChartIntraSheet* sheet = Sheet();
  if (!sheet) {
    m_view.SetStatusText(kCmdIntradayData, "Intraday Data: the intraday sheet is not available in this version");
    return;
  }
  // Only the series road sets this again, and LoadTickSeries takes an empty start to mean that no
  // range is known.
  m_requestStart = CTimeKey();
  const std::string symbol = TrimUpper(m_view.MainSymbol());
  int market = -1;
  std::string code;
  if (Host().FindSymbol(symbol, market, code)) {
    bool longHistory = false;
    for (int m : kLongHistoryMarkets) longHistory = longHistory || m == market;
    // Set before ReloadData, which reads the day count from the sheet.
    sheet->SetDayRange(longHistory ? 20 : 5);
  }
  ReloadData(DayAt2359(m_view.ServerTime()));
}

// Also returns true when nothing was requested, so the result does not tell whether a reply will
// come.
bool CChartIntraday::ReloadData(const CTimeKey& day) {
  CChartIntraSheet* sheet = Sheet();
  if (!m_view.DataSource().IsLoggedIn() || !sheet) return true;
  sheet->SetTodayMode(false);
  sheet->ShowOnTop();
  // The previous symbol lets go of what it held.
  if (m_collected) {
    // m_road and m_code still describe the previous symbol here; both are overwritten further
    // down, so its live bars and recorder have to be stopped first.
    if (m_road == 1 && m_series) m_view.DataSource().StopLiveBars(m_series.get(), 0, m_code);
    m_view.DataSource().StopItemRecorder(0, 1, m_code);
    m_series.reset();
    ClearPages();
    m_collected.reset();
  }
  if (!m_code.empty()) Host().SubscribeSheetFields(m_code, false);
  sheet->SetDate(day);
  m_requestDay = day;
  m_requests = 0;
  m_earliest = 0;
  m_receivedAll = 0;
  // A bar still held from the old range would otherwise get its volume from the new symbol's first
  // block.
  m_blocks.Reset();
  m_dayList.reset();

  const std::string symbol = TrimUpper(m_view.MainSymbol());
  int market = -1;
  std::string code;
  if (!Host().FindSymbol(symbol, market, code)) return true;
  ClearPages();
  const int days = std::max(1, sheet->GetDayCount());
  m_code = code;
  m_market = market;
  sheet->SetSymbol(code);
  Host().SubscribeSheetFields(code, true);
  m_today = SameDate(day, m_view.ServerTime()) ? 1 : 0;

  // rfind with position 0 is a prefix test. Codes with these prefixes take the series road even in
  // the tick-list market.
  const bool indexCode = code.rfind("HS", 0) == 0 || code.rfind("MH", 0) == 0;
  if (market == kTickListMarket && !indexCode) {
    m_collected = std::make_unique<CTickList>();
    m_road = 0;
    m_daysLeft = days;
    // Only the first day is asked for here; OnSymbolNotice asks for each further day once the one
    // before is complete.
    Host().RequestTicks(code, day);
  } else {
    m_road = 1;
    CTimeKey start, end;
    if (!Host().SessionBounds(market, day, start, end)) return true;
    // Back over the market's open days until the day count is covered.
    int counted = 0;
    // The requested day itself is the first of the count, hence days - 1. For 3 days from a Monday
    // with a closed weekend, Sunday and Saturday are stepped over, Friday and Thursday counted,
    // and the start lands on Thursday. The limit of 366 steps ends the search when too few open
    // days turn up.
    for (int step = 0; counted < days - 1 && step < 366; ++step) {
      start.AddSeconds(-86400);
      if (!Host().IsClosedDay(market, start)) ++counted;
    }
    m_requestStart = start;
    m_requestEnd = end;
    // The follow-up requests in LoadTickSeries read their start back from the view.
    m_view.SetRangeStart(start);
    ++m_requests;
    Host().RequestTickHistory(code, start, end, 0, m_today != 0);
  }
  Host().BeginReceiving();
  return true;
}

// Steps back before it tests, so the given day is never the result. If no trading weekday turns
// up, the key ends kMaxDaysBack days earlier.
CTimeKey CChartIntraday::PreviousTradingDay(const CTimeKey& day) const {
  CTimeKey key = DayAt2359(day);
  for (int i = 0; i < kMaxDaysBack; ++i) {
    key.AddSeconds(-86400);
    if (Host().IsTradingWeekday(m_market, key)) break;
  }
  return key;
}

// ---- the tick-list road ----

void CChartIntraday::OnSymbolNotice(CTickList* list) {
  // A collected list that has no symbol yet is not taken for another symbol's and is kept.
  if (m_collected && list && list->GetSymbol() != m_collected->GetSymbol() && !m_collected->GetSymbol().empty()) {
    // Ticks of another symbol: what was collected for the old one goes.
    m_collected.reset();
  }
  if (!m_collected) m_collected = std::make_unique<CTickList>();
  if (!m_dayList) m_dayList = std::make_unique<CTickList>();
  CChartIntraSheet* sheet = Sheet();

  if (list) {
    const CTickRecord* oldest = list->PeekTick(0);
    const CTickRecord* newest = list->PeekTick(list->GetCount() - 1);
    // Looking at both ends finds the earlier time whichever way the list is ordered; the pointer
    // test skips an end that is not there.
    for (const CTickRecord* t : {newest, oldest})
      if (t && (m_earliest == 0 || t->GetTime() < m_earliest)) m_earliest = t->GetTime();
    if (m_dayList->GetCount() == 0) m_dayList->SetSymbol(list->GetSymbol());
    m_dayList->MergeList(*list);
  }
  // A day counts once, with its last page (a day of several pages must not
  // use up the days of others).
  const bool dayDone = !list || list->IsFinalBatch() != 0;
  if (list && dayDone) {
    if (m_dayList->GetCount() > 0) {
      // A finished day shows by itself for the time being; when the last day is in, the page is
      // reloaded from the whole collection.
      if (sheet && sheet->IsSheetVisible()) {
        sheet->TransactionPage().ClearTicks();
        sheet->TransactionPage().LoadTicksNewestFirst(*m_dayList);
      }
      m_shown.SetSymbol(m_dayList->GetSymbol());
      if (m_collected->GetCount() == 0) m_collected->SetSymbol(m_dayList->GetSymbol());
      m_collected->MergeList(*m_dayList);
    }
    m_dayList.reset();
    // A day without ticks uses up its turn too, so the run ends after the chosen number of days.
    // With 3 days, two further requests follow the first.
    --m_daysLeft;
    if (m_daysLeft > 0) {
      m_requestDay = PreviousTradingDay(m_requestDay);
      Host().RequestTicks(m_code, m_requestDay);
    } else {
      m_receivedAll = 1;
      if (m_collected->GetCount() > 0) {
        if (sheet) {
          ReloadTransactions(*m_collected);
          sheet->VolDistPage().BuildFromTicks(*m_collected);
        }
        m_shown.RemoveAll();
        m_shown.MergeList(*m_collected);
        m_shown.SetSymbol(m_collected->GetSymbol());
      }
      EndReceiving();
    }
  } else if (!list) {
    // A null list ends the run whatever m_daysLeft says, and the pages are rebuilt from the days
    // merged so far.
    m_receivedAll = 1;
    EndReceiving();
    if (sheet) {
      ReloadTransactions(*m_collected);
      sheet->VolDistPage().BuildFromTicks(*m_collected);
    }
  }
  if (list) Host().StepProgress();
  // The pages may just have been filled unfiltered, so the filter in force is applied again to the
  // page in front; null means keep its settings.
  if (sheet) {
    if (sheet->GetActivePage() == CChartIntraSheet::kTransactionPage) SetTradeFilter(nullptr);
    if (sheet->GetActivePage() == CChartIntraSheet::kVolDistPage) SetTradeFilter2(nullptr);
  }
}

// ---- filters ----

void CChartIntraday::SetTradeFilter(const CChartVolumeFilter* filter) {
  // Null applies the stored filter again. It is passed on by reference, so the reset flag is
  // cleared in the stored copy.
  if (filter) m_dataFilter = *filter;
  ApplyTransactionFilter(Sheet(), m_collected.get(), m_dataFilter);
}

// The distribution page has a filter of its own, but it draws on the same collected list.
void CChartIntraday::SetTradeFilter2(const CChartVolumeFilter* filter) {
  if (filter) m_volDistFilter = *filter;
  ApplyVolDistFilter(Sheet(), m_collected.get(), m_volDistFilter);
}

// ---- the per-tick series road ----

void CChartIntraday::LoadTickSeries(CPriceSeries* reply) {
  CChartIntraSheet* sheet = Sheet();
  if (!reply) {
    // The end of the day's blocks: what they brought shows.
    EndReceiving();
    ShowTransactions();
    return;
  }
  if (!m_series) m_series = std::make_unique<CPriceSeries>();
  const int32_t replied = reply->GetBarCount();
  bool fresh = false;
  if (!m_collected) {
    m_collected = std::make_unique<CTickList>(reply->GetSymbol());
    fresh = true;
  } else if (m_collected->GetSymbol() != reply->GetSymbol()) {
    m_collected->RemoveAll();
    m_collected->SetSymbol(reply->GetSymbol());
    fresh = true;
  }
  if (fresh) {
    while (m_series->GetBarCount() > 0) m_series->RemoveFirstBar();
    ClearPages();
    // Blocks come newest first, so the last bar of the first block has the newest running total.
    // AppendRecordedTicks measures the live samples against it; -1 means none is known.
    m_lastCumVolume = replied > 0 ? reply->PeekBar(replied - 1)->GetCumVolume() : -1.0;
    m_blocks.Reset();
  }
  // While the series belongs to another symbol it takes copies of the bars.
  const bool copyBars = m_series->GetSymbol() != reply->GetSymbol();
  if (copyBars) m_series->SetPeriod(CBarPeriod(kPeriodPerTick));
  // The server answers within the range: no bar is older than its start.
  std::vector<CTickRecord> ticks;
  const int32_t count = m_blocks.Read(*reply, 0, Host(), m_market, ticks);
  if (copyBars) {
    // Going from the newest bar to the oldest while adding at the head leaves the series oldest
    // first, with the repeated bars left out.
    for (int32_t i = count - 1; i >= 0; --i) m_series->AddBarAtHead(std::make_unique<CPriceBar>(*reply->PeekBar(i)));
    // An empty block leaves the symbol unset, so the next block is still copied.
    if (m_series->GetBarCount() > 0) {
      m_series->SetSymbol(reply->GetSymbol());
      m_series->SetDecimals(reply->GetDecimals());
      m_series->SetTickSize(reply->GetTickSizeText());
    }
  }

  // More of the day: asked for up to the oldest bar so far, while the server
  // still has some, within the cap.
  const bool unset = m_requestStart.IsEmpty();
  // Without a known start, asking goes on until 300 transactions are held.
  const bool firstMore = unset && m_collected->GetCount() + static_cast<int32_t>(ticks.size()) < 300;
  const bool nextMore =
      !unset && replied > 0 && reply->PeekBar(0)->GetTime() != m_requestStart && (replied == 100 || replied == 10000);
  // With a known start only a reply of exactly 100 or 10000 bars leads to another request; 99 bars
  // end the range. The test for an empty reply also guards the PeekBar(0) below.
  const bool more = (firstMore || nextMore) && replied > 0 && m_requests < kMaxRequestsPerDay;
  CTickRecord oldest;
  // Finish must not run while more is to come, since it gives up the bar the next block needs. The
  // bar's own total counts only if the range was read to its end, not when the request cap stopped
  // it.
  const bool withOldest = !more && m_blocks.Finish(!unset && !nextMore, oldest);
  AddBlock(ticks, withOldest ? &oldest : nullptr);
  // Each block of the day shows as it comes, in its place among the others.
  if (!ticks.empty() || withOldest) ShowTransactions();
  // Returning here keeps the receiving state on and puts off the recorded samples until the
  // history is complete.
  if (more) {
    if (sheet && sheet->GetActivePage() == CChartIntraSheet::kTransactionPage) SetTradeFilter(nullptr);
    Host().BeginReceiving();
    ++m_requests;
    Host().RequestTickHistory(m_code, m_view.RangeStart(), CTickBlockReader::BarKey(*reply->PeekBar(0)),
                              firstMore ? -11 : -12, false);
    return;
  }
  // Goes before the distribution page is built, so that page takes in the recorded trades as well.
  AppendRecordedTicks();
  EndReceiving();
  if (sheet && sheet->IsSheetVisible()) {
    if (sheet->GetActivePage() == CChartIntraSheet::kVolDistPage)
      sheet->VolDistPage().BuildFromTicks(*m_collected);
    else
      sheet->VolDistPage().SetTickSource(*m_collected);
  }
}

// ---- recorded samples ----

int CChartIntraday::PairSamples(const CItemSampleArray& samples, double& last, double lastPrice, char lastType,
                                const std::function<void(const CTickRecord&)>& add) {
  struct Pending {
    bool set = false;
    int64_t ms = 0;
    std::time_t time = 0;
    double value = 0;
    char type = ' ';
  };
  // At most one of the two is set at any time: a new sample either pairs with the waiting one or
  // flushes it first.
  Pending price, volume;
  int added = 0;
  // One trade: the price (the last one when only a volume came) and the
  // volume since the cumulative volume before it.
  auto emit = [&](const Pending& p, bool withVolume, double cum, std::time_t time) {
    // With last at 1000, a price of 25.5 and a total of 1400 coming 150 ms later make one trade of
    // 400. If the total comes 250 ms later, the price goes out alone with volume 1 and the 400
    // follows as a second trade at 25.5. Without a known total the volume is 0.
    double v = 0;
    if (withVolume && last >= 0) {
      v = cum - last;
      if (v < 1) v = 1;
    } else if (last >= 0) {
      v = 1;
    }
    // Only a real total moves `last`; the volume of 1 given to a lone price is not taken off the
    // next difference.
    if (withVolume) last = cum;
    if (p.set) {
      lastPrice = p.value;
      lastType = p.type;
    }
    add(CTickRecord(lastPrice, v, time, ' ', lastType));
    ++added;
  };
  auto flushPrice = [&] {
    if (price.set) emit(price, false, 0, price.time);
    price.set = false;
  };
  auto flushVolume = [&] {
    // The empty Pending has `set` false, so emit keeps the last price and type.
    if (volume.set) emit(Pending{}, true, volume.value, volume.time);
    volume.set = false;
  };
  for (int32_t i = 0; i < samples.GetSize(); ++i) {
    const CItemSample& s = *samples.GetAt(i);
    const int64_t ms = SampleMs(s.time);
    const std::time_t time = s.time.ToKey().GetTime(0);
    if (s.fieldId == kFieldBidPrice || s.fieldId == kFieldLastPrice) {
      std::string text = s.value;
      char type = ' ';
      // A letter at the end of the price is the trade's type: "25.5A" gives 25.5 and type A.
      if (!text.empty() && std::isalpha(static_cast<unsigned char>(text.back()))) {
        type = text.back();
        text.pop_back();
      }
      double value = 0;
      // An unreadable or non-positive price is skipped before any flush, so a waiting sample can
      // still find its partner.
      if (!ParseDouble(text, value) || value <= 0) continue;
      // An unpaired price is closed by the next price.
      flushPrice();
      Pending p{true, ms, time, value, type};
      // The difference is signed, so the pairing counts on samples in time order. A paired trade
      // carries the price's time, whichever of the two came first.
      if (volume.set && ms - volume.ms < kPairingMs) {
        emit(p, true, volume.value, time);
        volume.set = false;
      } else {
        flushVolume();
        price = p;
      }
    } else if (s.fieldId == kFieldCumVolume) {
      double cum = 0;
      if (!ParseDouble(s.value, cum) || cum < 0) continue;
      if (price.set && ms - price.ms < kPairingMs) {
        emit(price, true, cum, price.time);
        price.set = false;
      } else {
        flushPrice();
        flushVolume();
        volume = Pending{true, ms, time, cum, ' '};
      }
    }
  }
  // One of the two flushes at most has something to do; without them the last unpaired sample
  // would be lost.
  flushPrice();
  flushVolume();
  return added;
}

int CChartIntraday::AppendRecordedTicks() {
  CChartDataSource& source = m_view.DataSource();
  const CItemSampleArray* samples = source.FindRecordedSamples(0, 1);
  bool anyValue = false;
  for (int32_t i = 0; samples && i < samples->GetSize(); ++i) anyValue = anyValue || samples->GetAt(i)->fieldId != 0;
  // The newest collected tick lends its price and type to a total that comes before any price.
  // Without such a tick the samples are not used.
  const CTickRecord* lastTick =
      m_collected && m_collected->GetCount() > 0 ? m_collected->PeekTick(m_collected->GetCount() - 1) : nullptr;
  if (!samples || !anyValue || !lastTick) {
    source.StopItemRecorder(0, 1, m_code);
    return 0;
  }
  // Price and type are read from lastTick before the call starts, so it does not matter that
  // AddTransaction adds to the same list meanwhile.
  PairSamples(*samples, m_lastCumVolume, lastTick->GetPrice(), lastTick->GetType(),
              [this](const CTickRecord& tick) { AddTransaction(tick); });
  ShowTransactions();
  // Stopped only now because the samples come from the data source and PairSamples has to be done
  // with them.
  source.StopItemRecorder(0, 1, m_code);
  return 1;
}

// ---- helpers ----

void CChartIntraday::ClearPages() { ClearSheetPages(Sheet()); }

void CChartIntraday::ShowTransactions() {
  CChartIntraSheet* sheet = Sheet();
  if (!sheet) return;
  CChartTickPage& page = sheet->TransactionPage();
  // Sorting comes first, so that the list is refreshed from ticks already in order.
  page.SortTicks();
  page.RefreshList();
  page.UpdateSummary();
}

void CChartIntraday::ReloadTransactions(const CTickList& list) {
  if (CChartIntraSheet* sheet = Sheet()) ReloadTransactionPage(sheet->TransactionPage(), list);
}

void CChartIntraday::AddTransaction(const CTickRecord& tick) {
  if (CChartIntraSheet* sheet = Sheet()) sheet->TransactionPage().AddTick(tick, 1);
  if (m_collected) m_collected->AddCopy(&tick, 1);
}

// For newest-first {c, b} and oldest a, the page is given a, b, c in turn, while the list takes c,
// b and a at its head; both end up as a, b, c.
void CChartIntraday::AddBlock(const std::vector<CTickRecord>& newestFirst, const CTickRecord* oldest) {
  if (CChartIntraSheet* sheet = Sheet()) {
    CChartTickPage& page = sheet->TransactionPage();
    if (oldest) page.AddTick(*oldest, 1);
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) page.AddTick(*it, 1);
  }
  if (!m_collected) return;
  // The block is older than the transactions held: the collected list stays
  // oldest first.
  for (const CTickRecord& tick : newestFirst) m_collected->AddCopy(&tick, 0);
  if (oldest) m_collected->AddCopy(oldest, 0);
}

void CChartIntraday::EndReceiving() { Host().EndReceiving(); }

// ---- what the sheet's hosts share ----

void ClearSheetPages(CChartIntraSheet* sheet) {
  if (!sheet) return;
  sheet->TransactionPage().ClearTicks();
  sheet->VolDistPage().Clear();
  sheet->ResetQueue();
}

// Clearing first keeps a repeated reload from doubling the ticks.
void ReloadTransactionPage(CChartTickPage& page, const CTickList& list) {
  page.ClearTicks();
  page.LoadTicksNewestFirst(list);
  page.SortTicks();
  page.RefreshList();
  page.UpdateSummary();
}

// An active filter rebuilds the page from the full list each time, so loosening it brings back
// ticks rejected earlier. With neither `on` nor `reset` set the page stays as it is.
void ApplyTransactionFilter(CChartIntraSheet* sheet, const CTickList* list, CChartVolumeFilter& filter) {
  if (!sheet || !list) return;
  CChartTickPage& page = sheet->TransactionPage();
  if (filter.on) {
    page.ClearTicks();
    for (int32_t i = 0; i < list->GetCount(); ++i) {
      const CTickRecord& tick = *list->PeekTick(i);
      if (!filter.Rejects(tick.GetVolume())) page.AddTick(tick, 1);
    }
    page.RefreshList();
    page.UpdateSummary();
  } else if (filter.reset) {
    // Cleared so that the repeated calls while replies arrive do not reload the page each time.
    filter.reset = 0;
    ReloadTransactionPage(page, *list);
  }
}

// Same scheme for the distribution page, whose decimals and title are brought in line once after
// the ticks are in.
void ApplyVolDistFilter(CChartIntraSheet* sheet, const CTickList* list, CChartVolumeFilter& filter) {
  if (!sheet || !list) return;
  CChartVolDistPage& page = sheet->VolDistPage();
  if (filter.on) {
    page.Clear();
    for (int32_t i = 0; i < list->GetCount(); ++i) {
      const CTickRecord& tick = *list->PeekTick(i);
      if (!filter.Rejects(tick.GetVolume())) page.AddTick(tick, 1);
    }
    page.AlignPriceDecimals();
    page.UpdateTitle();
  } else if (filter.reset) {
    filter.reset = 0;
    page.BuildFromTicks(*list);
  }
}
