#include "chart/chart_intraday.h"

#include <cctype>
#include <cmath>

#include "chart/chart_data_source.h"
#include "chart/chart_view.h"
#include "history/managers/item_recorder.h"
#include "history/series/price_series.h"
#include "platform/format.h"

namespace {

constexpr uint16_t kFieldBidPrice = 129;
constexpr uint16_t kFieldLastPrice = 133;
constexpr uint16_t kFieldCumVolume = 147;
// Markets whose sheet offers up to 20 days; the others 5.
constexpr int kLongHistoryMarkets[] = {10, 16};
// The market whose stocks come as tick lists (its index codes do not).
constexpr int kTickListMarket = 3;

CTimeKey DayAt2359(const CTimeKey& day) { return CTimeKey(day.GetYear(), day.GetMonth(), day.GetDay(), 23, 59, 0); }

bool SameDate(const CTimeKey& a, const CTimeKey& b) {
  return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() && a.GetDay() == b.GetDay();
}

// Milliseconds of a sample's time, comparable between samples.
int64_t SampleMs(const CSampleTime& t) { return static_cast<int64_t>(t.ToKey().GetTime(0)) * 1000 + t.milliseconds; }

}  // namespace

// ---- requesting ----

void CChartIntraday::OnIntradayData() {
  CChartViewHooks& vh = m_view.Hooks();
  if (!m_view.DataSource().IsLoggedIn()) {
    if (vh.setStatusText) vh.setStatusText(kCmdIntradayData, "Intraday Data: not connected to the quote server");
    return;
  }
  CChartIntraSheet* sheet = Sheet();
  if (!sheet) {
    if (vh.setStatusText)
      vh.setStatusText(kCmdIntradayData, "Intraday Data: the intraday sheet is not available in this version");
    return;
  }
  m_requestStart = CTimeKey();
  const std::string symbol = TrimUpper(m_view.GetSeriesSymbol(0));
  int market = -1;
  std::string code;
  if (m_hooks.findSymbol && m_hooks.findSymbol(symbol, market, code)) {
    bool longHistory = false;
    for (int m : kLongHistoryMarkets) longHistory = longHistory || m == market;
    sheet->SetDayRange(longHistory ? 20 : 5);
  }
  ReloadData(DayAt2359(m_view.ServerTime()));
}

bool CChartIntraday::ReloadData(const CTimeKey& day) {
  CChartIntraSheet* sheet = Sheet();
  if (!m_view.DataSource().IsLoggedIn() || !sheet) return true;
  sheet->SetTodayMode(false);
  sheet->ShowOnTop();
  // The previous symbol lets go of what it held.
  if (m_collected) {
    if (m_road == 1 && m_series) m_view.DataSource().StopLiveBars(m_series.get(), 0, m_code);
    m_view.DataSource().StopItemRecorder(0, 1, m_code);
    m_series.reset();
    ClearPages();
    m_collected.reset();
  }
  if (!m_code.empty() && m_hooks.subscribeSheetFields) m_hooks.subscribeSheetFields(m_code, false);
  sheet->SetDate(day);
  m_requestDay = day;
  m_requests = 0;
  m_earliest = 0;
  m_receivedAll = 0;
  m_dayBarSet = false;
  m_dayList.reset();

  const std::string symbol = TrimUpper(m_view.GetSeriesSymbol(0));
  int market = -1;
  std::string code;
  if (!m_hooks.findSymbol || !m_hooks.findSymbol(symbol, market, code)) return true;
  ClearPages();
  const int days = std::max(1, sheet->GetDayCount());
  m_code = code;
  m_market = market;
  sheet->SetSymbol(code);
  if (m_hooks.subscribeSheetFields) m_hooks.subscribeSheetFields(code, true);
  m_today = SameDate(day, m_view.ServerTime()) ? 1 : 0;

  const bool indexCode = code.rfind("HS", 0) == 0 || code.rfind("MH", 0) == 0;
  if (market == kTickListMarket && !indexCode) {
    m_collected = std::make_unique<CTickList>();
    m_road = 0;
    m_daysLeft = days;
    if (m_hooks.requestTicks) m_hooks.requestTicks(code, day);
  } else {
    m_road = 1;
    CTimeKey start, end;
    if (!m_hooks.sessionBounds || !m_hooks.sessionBounds(market, day, start, end)) return true;
    // Back over the market's open days until the day count is covered.
    int counted = 0;
    for (int step = 0; counted < days - 1 && step < 366; ++step) {
      start.AddSeconds(-86400);
      if (!m_hooks.isClosedDay || !m_hooks.isClosedDay(market, start)) ++counted;
    }
    m_requestStart = start;
    m_requestEnd = end;
    m_view.m_rangeStart = start;
    ++m_requests;
    if (m_hooks.requestTickHistory) m_hooks.requestTickHistory(code, start, end, 0, m_today != 0);
  }
  if (m_hooks.beginReceiving) m_hooks.beginReceiving();
  return true;
}

CTimeKey CChartIntraday::PreviousTradingDay(const CTimeKey& day) const {
  CTimeKey key = DayAt2359(day);
  for (int i = 0; i < kMaxDaysBack; ++i) {
    key.AddSeconds(-86400);
    if (!m_hooks.isTradingWeekday || m_hooks.isTradingWeekday(m_market, key)) break;
  }
  return key;
}

// ---- the tick-list road ----

void CChartIntraday::OnSymbolNotice(CTickList* list) {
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
      if (sheet && sheet->IsSheetVisible()) {
        sheet->TransactionPage().ClearTicks();
        sheet->TransactionPage().LoadTicksNewestFirst(*m_dayList);
      }
      m_shown.SetSymbol(m_dayList->GetSymbol());
      if (m_collected->GetCount() == 0) m_collected->SetSymbol(m_dayList->GetSymbol());
      m_collected->MergeList(*m_dayList);
    }
    m_dayList.reset();
    --m_daysLeft;
    if (m_daysLeft > 0) {
      m_requestDay = PreviousTradingDay(m_requestDay);
      if (m_hooks.requestTicks) m_hooks.requestTicks(m_code, m_requestDay);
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
    m_receivedAll = 1;
    EndReceiving();
    if (sheet) {
      ReloadTransactions(*m_collected);
      sheet->VolDistPage().BuildFromTicks(*m_collected);
    }
  }
  if (list && m_hooks.stepProgress) m_hooks.stepProgress();
  if (sheet) {
    if (sheet->GetActivePage() == CChartIntraSheet::kTransactionPage) SetTradeFilter(nullptr);
    if (sheet->GetActivePage() == CChartIntraSheet::kVolDistPage) SetTradeFilter2(nullptr);
  }
}

// ---- filters ----

void CChartIntraday::SetTradeFilter(const CChartVolumeFilter* filter) {
  if (filter) m_dataFilter = *filter;
  ApplyTransactionFilter(Sheet(), m_collected.get(), m_dataFilter);
}

void CChartIntraday::SetTradeFilter2(const CChartVolumeFilter* filter) {
  if (filter) m_volDistFilter = *filter;
  ApplyVolDistFilter(Sheet(), m_collected.get(), m_volDistFilter);
}

// ---- the per-tick series road ----

void CChartIntraday::LoadTickSeries(CPriceSeries* reply) {
  CChartIntraSheet* sheet = Sheet();
  if (!reply) {
    // The end of the day's pages: what they brought shows.
    EndReceiving();
    ShowTransactions();
    return;
  }
  if (!m_series) m_series = std::make_unique<CPriceSeries>();
  const int32_t count = reply->GetBarCount();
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
    m_lastCumVolume = count > 0 ? reply->PeekBar(count - 1)->GetCumVolume() : -1.0;
    m_dayBarSet = false;
  }
  // While the series belongs to another symbol it takes copies of the bars.
  const bool copyBars = m_series->GetSymbol() != reply->GetSymbol();
  if (copyBars) m_series->SetPeriod(CBarPeriod(kPeriodPerTick));
  const CPriceBar* previous = m_dayBarSet ? &m_dayBar : nullptr;
  for (int32_t i = 0; i < count; ++i) {
    const CPriceBar& bar = *reply->PeekBar(i);
    CTimeKey key = bar.GetTime();
    key.AdjustForPeriod(kPeriodPerTick);
    const std::time_t when = key.GetTime(0);
    double volume = bar.GetCumVolume();
    if (previous) {
      CTimeKey before = previous->GetTime();
      before.AdjustForPeriod(kPeriodPerTick);
      if (m_hooks.isSameSession && m_hooks.isSameSession(m_market, before.GetTime(0), when))
        volume = bar.GetCumVolume() - previous->GetCumVolume();
    }
    AddTransaction(CTickRecord(bar.GetClose(), volume, when, ' ', static_cast<char>(bar.GetFlag())));
    if (copyBars) m_series->AddBar(std::make_unique<CPriceBar>(bar));
    previous = &bar;
  }
  if (count > 0) {
    m_dayBar = *reply->PeekBar(count - 1);
    m_dayBarSet = true;
    // Each page of the day shows as it comes, in its place among the others.
    ShowTransactions();
  }
  if (copyBars && m_series->GetBarCount() > 0) {
    m_series->SetSymbol(reply->GetSymbol());
    m_series->SetDecimals(reply->GetDecimals());
    m_series->SetTickSize(reply->GetTickSizeText());
  }

  // More of the day: asked again while the server still has some, within
  // the cap.
  const bool unset = m_requestStart.IsEmpty();
  const bool firstMore = unset && m_collected->GetCount() < 300;
  const bool nextMore =
      !unset && count > 0 && reply->PeekBar(0)->GetTime() != m_requestStart && (count == 100 || count == 10000);
  if ((firstMore || nextMore) && m_requests < kMaxRequestsPerDay) {
    if (sheet && sheet->GetActivePage() == CChartIntraSheet::kTransactionPage) SetTradeFilter(nullptr);
    if (m_hooks.beginReceiving) m_hooks.beginReceiving();
    ++m_requests;
    if (m_hooks.requestTickHistory)
      m_hooks.requestTickHistory(m_code, m_view.GetStartTime(), m_requestEnd, firstMore ? -11 : -12, false);
    return;
  }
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
  Pending price, volume;
  int added = 0;
  // One trade: the price (the last one when only a volume came) and the
  // volume since the cumulative volume before it.
  auto emit = [&](const Pending& p, bool withVolume, double cum, std::time_t time) {
    double v = 0;
    if (withVolume && last >= 0) {
      v = cum - last;
      if (v < 1) v = 1;
    } else if (last >= 0) {
      v = 1;
    }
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
      if (!text.empty() && std::isalpha(static_cast<unsigned char>(text.back()))) {
        type = text.back();
        text.pop_back();
      }
      double value = 0;
      if (!ParseDouble(text, value) || value <= 0) continue;
      // An unpaired price is closed by the next price.
      flushPrice();
      Pending p{true, ms, time, value, type};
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
  flushPrice();
  flushVolume();
  return added;
}

int CChartIntraday::AppendRecordedTicks() {
  CChartDataSource& source = m_view.DataSource();
  const CItemSampleArray* samples = source.FindRecordedSamples(0, 1);
  bool anyValue = false;
  for (int32_t i = 0; samples && i < samples->GetSize(); ++i) anyValue = anyValue || samples->GetAt(i)->fieldId != 0;
  const CTickRecord* lastTick =
      m_collected && m_collected->GetCount() > 0 ? m_collected->PeekTick(m_collected->GetCount() - 1) : nullptr;
  if (!samples || !anyValue || !lastTick) {
    source.StopItemRecorder(0, 1, m_code);
    return 0;
  }
  PairSamples(*samples, m_lastCumVolume, lastTick->GetPrice(), lastTick->GetType(),
              [this](const CTickRecord& tick) { AddTransaction(tick); });
  ShowTransactions();
  source.StopItemRecorder(0, 1, m_code);
  return 1;
}

// ---- helpers ----

void CChartIntraday::ClearPages() { ClearSheetPages(Sheet()); }

void CChartIntraday::ShowTransactions() {
  CChartIntraSheet* sheet = Sheet();
  if (!sheet) return;
  CChartTickPage& page = sheet->TransactionPage();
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

void CChartIntraday::EndReceiving() {
  if (m_hooks.endReceiving) m_hooks.endReceiving();
}

// ---- what the sheet's hosts share ----

void ClearSheetPages(CChartIntraSheet* sheet) {
  if (!sheet) return;
  sheet->TransactionPage().ClearTicks();
  sheet->VolDistPage().Clear();
  sheet->ResetQueue();
}

void ReloadTransactionPage(CChartTickPage& page, const CTickList& list) {
  page.ClearTicks();
  page.LoadTicksNewestFirst(list);
  page.SortTicks();
  page.RefreshList();
  page.UpdateSummary();
}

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
    filter.reset = 0;
    ReloadTransactionPage(page, *list);
  }
}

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

// ---- the view's face ----

CChartIntraday& CCorvantiViewChart::Intraday() {
  if (!m_intra) m_intra = std::make_unique<CChartIntraday>(*this);
  return *m_intra;
}

void CCorvantiViewChart::OnIntradayData() { Intraday().OnIntradayData(); }
void CCorvantiViewChart::LoadTickSeries(CPriceSeries* reply) { Intraday().LoadTickSeries(reply); }
int CCorvantiViewChart::AppendRecordedTicks() { return Intraday().AppendRecordedTicks(); }
int32_t* CCorvantiViewChart::GetIntradayWindowFlag() { return Intraday().GetWindowFlag(); }
