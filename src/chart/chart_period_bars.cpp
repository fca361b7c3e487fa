// Derived period bars: the merge of finer base bars into the view's period,
// in place and in one pass over the series (a series may hold over a million
// base bars), the per-bar amounts from running totals, and the time axis
// that follows series 0.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_calendar.h"
#include "chart/chart_view.h"
#include "history/series/bar_period.h"

namespace {

constexpr double kNegativeSlack = -0.00001;

CTimeKey DateAt(const CTimeKey& key, int32_t h, int32_t m, int32_t s) {
  return CTimeKey(key.year, key.month, key.day, h, m, s);
}

bool SameDate(const CTimeKey& a, const CTimeKey& b) { return a.year == b.year && a.month == b.month && a.day == b.day; }

// Moves `d` forward in whole steps of `minutes` until it is not earlier
// than `p`; the seconds become 0 once it moves. Computed, not looped, so a
// boundary far behind the bar costs nothing.
void AdvanceBoundary(CTimeKey& d, const CTimeKey& p, int32_t minutes) {
  if (minutes <= 0 || !(p > d)) return;
  int64_t ds = 0, ps = 0;
  if (!d.ToCivilSeconds(ds) || !p.ToCivilSeconds(ps)) return;
  const int64_t step = static_cast<int64_t>(minutes) * 60;
  ds -= d.second > 0 ? d.second : 0;
  int64_t steps = ps > ds ? (ps - ds + step - 1) / step : 0;
  if (steps == 0) steps = 1;  // p is later by seconds only
  d = CTimeKey::FromCivilSeconds(ds + steps * step);
}

// Adds whole days to `d` while it is earlier than `bar`.
void AdvanceDays(CTimeKey& d, const CTimeKey& bar) {
  if (!(bar > d)) return;
  int64_t ds = 0, bs = 0;
  if (!d.ToCivilSeconds(ds) || !bar.ToCivilSeconds(bs)) return;
  constexpr int64_t kDay = 86400;
  const int64_t days = (bs - ds + kDay - 1) / kDay;
  d = CTimeKey::FromCivilSeconds(ds + days * kDay);
}

// A session start set on the date of `p`; one day back when `atOrAfter`
// says it does not lie before p.
CTimeKey SessionStartBefore(const CChartSession& session, const CTimeKey& p, bool movesWhenEqual) {
  CTimeKey start = DateAt(p, session.start.hour < 0 ? 0 : session.start.hour,
                          session.start.minute < 0 ? 0 : session.start.minute, 0);
  if (movesWhenEqual ? start >= p : start > p) start.SubtractDays(1);
  return start;
}

bool IsDerivedType(int32_t type) {
  switch (type) {
    case kPeriodYearly:
    case kPeriodQuarterly:
    case kPeriod8Hours:
    case kPeriod6Hours:
    case kPeriod4Hours:
    case kPeriod3Hours:
    case kPeriod2Hours:
    case kPeriodFully120Minutes:
    case kPeriod90Minutes:
    case kPeriodFully60Minutes:
    case kPeriodFully30Minutes:
    case kPeriodXMinutes:
    case kPeriodTickPeriod: return true;
    default: return false;
  }
}

// Cap of base bars per derived bar and step in minutes of the hour and
// fully types.
void HourTypeShape(int32_t type, int32_t& cap, int32_t& minutes) {
  switch (type) {
    case kPeriod8Hours: cap = 8, minutes = 480; break;
    case kPeriod6Hours: cap = 6, minutes = 360; break;
    case kPeriod4Hours: cap = 4, minutes = 240; break;
    case kPeriod3Hours: cap = 3, minutes = 180; break;
    case kPeriod2Hours: cap = 2, minutes = 120; break;
    case kPeriodFully120Minutes: cap = 8, minutes = 120; break;
    case kPeriod90Minutes: cap = 6, minutes = 90; break;
    case kPeriodFully60Minutes: cap = 4, minutes = 60; break;
    case kPeriodFully30Minutes: cap = 2, minutes = 30; break;
    default: cap = 1, minutes = 60; break;
  }
}

// The index symbols whose volume resets at the close of the last session.
bool IsIndexSymbol(const std::string& displayCode) {
  size_t a = displayCode.find_first_not_of(' ');
  if (a == std::string::npos) return false;
  static const char* const kPrefixes[] = {"GHSI", "GHHI", "AHSI", "AHHI", "AMCH", "GMCH", "GMHI"};
  for (const char* prefix : kPrefixes) {
    if (displayCode.compare(a, std::char_traits<char>::length(prefix), prefix) == 0) return true;
  }
  return false;
}

// A market without sessions counts as one session from midnight.
const std::vector<CChartSession>& SessionsOrWholeDay(const std::vector<CChartSession>& sessions) {
  static const std::vector<CChartSession> kWholeDay = {CChartSession{CTimeKey(0, 0, 0, 0, 0, 0), {}}};
  return sessions.empty() ? kWholeDay : sessions;
}

// Stores a difference unless it is clearly negative, which becomes 0.
double NotNegative(double diff) { return diff > kNegativeSlack ? diff : 0.0; }

// One derived bar while its base bars join it; written over an earlier slot
// of the same series once complete.
struct MergedBar {
  double open = 0, close = 0, high = 0, low = 0;
  double volume = 0, cumVolume = 0, cumTurnover = 0;
  std::optional<double> turnover;  // unset: the slot keeps the turnover it holds

  // Prices of the first base bar.
  static MergedBar StartAt(const CPriceBar& first) {
    MergedBar m;
    m.open = first.GetOpen();
    m.close = first.GetClose();
    m.high = first.GetHigh();
    m.low = first.GetLow();
    return m;
  }

  // A later base bar's prices.
  void JoinPrices(const CPriceBar& bar) {
    close = bar.GetClose();
    high = std::max(high, bar.GetHigh());
    low = std::min(low, bar.GetLow());
  }

  void StoreInto(CPriceBar& dest, const CTimeKey& key) const {
    dest.SetKey(key);
    dest.SetOpen(open);
    dest.SetClose(close);
    dest.SetHigh(high);
    dest.SetLow(low);
    dest.SetVolume(volume);
    if (turnover) dest.SetTurnover(*turnover);
    dest.SetCumVolume(cumVolume);
    dest.SetCumTurnover(cumTurnover);
  }
};

// Adds `key` to the time axis unless the axis already reaches it.
void ExtendTimeAxis(std::vector<CTimeKey>& axis, const CTimeKey& key) {
  if (axis.empty() || key > axis.back()) axis.push_back(key);
}

}  // namespace

void CCorvantiViewChart::FinishMerge(int n, int32_t outCount) {
  CPriceSeries* series = GetSeries(n);
  // The derived bars were written over the base bars in place.
  series->MarkBarsChanged();
  while (series->GetBarCount() > outCount) series->RemoveLastBar();
  ResetPositionMap(m_timeAxis);
  ResetVisibleToEnd(true);
  m_reloadInProgress = 0;
}

void CCorvantiViewChart::MergeMonths(int n) {
  CPriceSeries& series = *GetSeries(n);
  const bool years = m_period.GetType() == kPeriodYearly;
  const int32_t cap = years ? 12 : 3;
  const int32_t count = series.GetBarCount();
  int32_t out = 0;
  for (int32_t p = 0; p < count;) {
    const CPriceBar& first = *series.PeekBar(p);
    CTimeKey key;
    if (years) {
      key.Set(first.GetTime().year, 1, 1, 0, 0, 0);
    } else {
      const int32_t month = 3 * ((first.GetTime().month - 1) / 3 + 1);
      key.Set(first.GetTime().year, month, 1, 0, 0, 0);
    }
    MergedBar merged = MergedBar::StartAt(first);
    double volume = first.GetCumVolume(), turnover = first.GetCumTurnover();
    int32_t q = p + 1;
    for (int32_t joined = 1; q < count && joined < cap; ++q, ++joined) {
      const CPriceBar& bar = *series.PeekBar(q);
      if (years ? bar.GetTime().year > key.year : bar.GetTime() > key) break;
      merged.JoinPrices(bar);
      volume += bar.GetCumVolume();
      turnover += bar.GetCumTurnover();
    }
    merged.volume = merged.cumVolume = volume;
    merged.turnover = merged.cumTurnover = turnover;
    merged.StoreInto(*series.PeekBar(out++), key);
    if (n == 0) ExtendTimeAxis(m_timeAxis, key);
    p = q;
  }
  FinishMerge(n, out);
}

void CCorvantiViewChart::MergeHours(int n) {
  CPriceSeries& series = *GetSeries(n);
  const int32_t type = m_period.GetType();
  int32_t cap = 1, minutes = 60;
  HourTypeShape(type, cap, minutes);
  const bool fully = IsSessionGridPeriod(type);
  const int32_t count = series.GetBarCount();
  int32_t out = 0;
  CTimeKey previous;  // key of the previous derived bar
  bool havePrevious = false;
  for (int32_t p = 0; p < count;) {
    const CPriceBar& first = *series.PeekBar(p);
    const CTimeKey pt = first.GetTime();
    CTimeKey d;
    if (fully) {
      // The latest session start before p.
      const std::vector<CChartSession>& sessions = SessionsOrWholeDay(m_sessions);
      const size_t used = m_settings.fullyBySession ? sessions.size() : 1;
      for (size_t s = 0; s < used; ++s) {
        CTimeKey start = SessionStartBefore(sessions[s], pt, true);
        if (start > d && start < pt) d = start;
      }
      if (d.year < 0) d = DateAt(pt, 0, 0, 0);  // p is at its day's first session start
    } else {
      bool newDay = !havePrevious;
      if (havePrevious) {
        if (!m_sessions.empty()) {
          CTimeKey dayStart =
              DateAt(pt, std::max(0, m_sessions[0].start.hour), std::max(0, m_sessions[0].start.minute), 0);
          newDay = previous < dayStart && pt >= dayStart;
        } else {
          newDay = (previous.hour == 0 && previous.minute == 0 && previous.second == 0) || previous.day != pt.day;
        }
      }
      if (newDay) {
        d = DateAt(pt, 0, 0, 0);
        d.ToLocalTime();
      } else {
        d = previous;
      }
    }
    AdvanceBoundary(d, pt, minutes);

    MergedBar merged = MergedBar::StartAt(first);
    double volume = first.GetVolume(), turnover = first.GetTurnover();
    merged.cumVolume = first.GetCumVolume();
    merged.cumTurnover = first.GetCumTurnover();
    int32_t q = p + 1;
    for (int32_t joined = 1; q < count && joined < cap; ++q, ++joined) {
      const CPriceBar& bar = *series.PeekBar(q);
      if (bar.GetTime() > d) break;
      merged.JoinPrices(bar);
      volume += bar.GetVolume();
      turnover += bar.GetTurnover();
      merged.cumVolume = bar.GetCumVolume();
      merged.cumTurnover = bar.GetCumTurnover();
    }
    merged.volume = volume;
    merged.turnover = turnover;
    merged.StoreInto(*series.PeekBar(out++), d);
    if (n == 0) ExtendTimeAxis(m_timeAxis, d);
    previous = d;
    havePrevious = true;
    p = q;
  }
  FinishMerge(n, out);
}

void CCorvantiViewChart::BuildMinuteBars(int n) {
  CPriceSeries* seriesPtr = GetSeries(n);
  if (!seriesPtr) return;
  CPriceSeries& series = *seriesPtr;
  if (n == 0) ClearTimeAxis();
  const int32_t minutes = std::max(1, m_period.GetCount());
  const int32_t count = series.GetBarCount();
  const std::vector<CChartSession>& sessions = SessionsOrWholeDay(m_sessions);
  CTimeKey d;  // lives through the whole run
  int32_t out = 0;
  for (int32_t p = 0; p < count;) {
    const CPriceBar& first = *series.PeekBar(p);
    const CTimeKey pt = first.GetTime();
    CTimeKey latest;
    for (const CChartSession& session : sessions) {
      CTimeKey start = SessionStartBefore(session, pt, false);
      if (start > d && start < pt && start > latest) latest = start;
    }
    if (latest.year >= 0) d = latest;
    if (d.year < 0) d = DateAt(pt, 0, 0, 0);
    AdvanceBoundary(d, pt, minutes);

    MergedBar merged = MergedBar::StartAt(first);
    merged.volume = first.GetVolume();
    merged.cumVolume = first.GetCumVolume();
    merged.cumTurnover = first.GetCumTurnover();
    int32_t q = p + 1;
    for (; q < count; ++q) {
      const CPriceBar& bar = *series.PeekBar(q);
      if (bar.GetTime() > d) break;
      merged.JoinPrices(bar);
      merged.volume += bar.GetCumVolume() - merged.cumVolume;
      merged.cumVolume = bar.GetCumVolume();
      merged.cumTurnover = bar.GetCumTurnover();
    }
    merged.StoreInto(*series.PeekBar(out++), d);
    if (n == 0) ExtendTimeAxis(m_timeAxis, d);
    p = q;
  }
  FinishMerge(n, out);
}

void CCorvantiViewChart::BuildTickPeriodBars(int n) {
  CPriceSeries* seriesPtr = GetSeries(n);
  if (!seriesPtr) return;
  CPriceSeries& series = *seriesPtr;
  if (n == 0) ClearTimeAxis();
  const int32_t size = std::max(1, m_period.GetCount());
  const int32_t h = m_sessions.empty() ? 0 : std::max(0, m_sessions[0].start.hour);
  const int32_t m = m_sessions.empty() ? 0 : std::max(0, m_sessions[0].start.minute);
  series.SetRemainingUnits(0);
  const int32_t count = series.GetBarCount();
  double baseVolume = 0, baseTurnover = 0;
  int32_t out = 0;
  CTimeKey prev;  // the tick before p (its bar object may hold output by now)
  for (int32_t p = 0; p < count;) {
    const CPriceBar& first = *series.PeekBar(p);
    const CTimeKey pt = first.GetTime();
    const CTimeKey dayStart = DateAt(pt, h, m, 0);
    if (p > 0) {
      const bool otherDate = !SameDate(prev, pt);
      if ((otherDate && pt >= dayStart) || (!otherDate && pt >= dayStart && prev < dayStart)) {
        baseVolume = baseTurnover = 0;
      }
    }
    // A tick carries one price: its close.
    MergedBar merged;
    merged.open = merged.close = merged.high = merged.low = first.GetClose();
    merged.volume = first.GetCumVolume() - baseVolume;
    double turnover = first.GetCumTurnover() - baseTurnover;
    merged.cumVolume = first.GetCumVolume();
    merged.cumTurnover = first.GetCumTurnover();
    baseVolume = merged.cumVolume;
    baseTurnover = merged.cumTurnover;
    CTimeKey lastKey = pt;
    int32_t joined = 1;
    int32_t q = p + 1;
    for (; q < count && joined < size; ++q, ++joined) {
      const CPriceBar& bar = *series.PeekBar(q);
      const CTimeKey& qt = bar.GetTime();
      if (!SameDate(qt, lastKey)) break;
      const CTimeKey start = DateAt(lastKey, h, m, 0);
      if (qt >= start && lastKey < start) baseVolume = baseTurnover = 0;
      merged.close = bar.GetClose();
      merged.high = std::max(merged.high, merged.close);
      merged.low = std::min(merged.low, merged.close);
      merged.volume += bar.GetCumVolume() - baseVolume;
      turnover += bar.GetCumTurnover() - baseTurnover;
      baseVolume = merged.cumVolume = bar.GetCumVolume();
      baseTurnover = merged.cumTurnover = bar.GetCumTurnover();
      lastKey = qt;
    }
    if (q >= count && joined < size) series.SetRemainingUnits(size - joined);
    prev = lastKey;
    merged.turnover = turnover;
    merged.StoreInto(*series.PeekBar(out++), lastKey);
    if (n == 0) m_timeAxis.push_back(lastKey);
    p = q;
  }
  while (series.GetBarCount() > out) series.RemoveLastBar();
  // The oldest bar may have started mid-group: it is dropped outside the
  // intraday mode.
  if (!IsIntradayMode() && series.GetBarCount() > 0) {
    series.RemoveFirstBar();
    if (n == 0 && !m_timeAxis.empty()) m_timeAxis.erase(m_timeAxis.begin());
  }
  FinishMerge(n, series.GetBarCount());
}

void CCorvantiViewChart::DeriveIntervalValues(int n, int dropFirst) {
  CPriceSeries* seriesPtr = GetSeries(n);
  if (!seriesPtr) return;
  CPriceSeries& series = *seriesPtr;
  const CChartCalendar& calendar = Calendar();
  const int32_t viewType = m_period.GetType();
  int32_t dayStart = 0;
  const bool hasEntry =
      calendar.GetDayStart(static_cast<uint32_t>(series.GetMarketId()), series.GetDisplayCode(), dayStart);
  const int32_t th = dayStart / 3600, tm = (dayStart / 60) % 60, ts = dayStart % 60;

  bool dropped = false;
  auto dropFirstBar = [&] {
    if (dropped || !dropFirst || series.GetBarCount() == 0) return;
    series.RemoveFirstBar();
    if (n == 0 && !m_timeAxis.empty()) m_timeAxis.erase(m_timeAxis.begin());
    dropped = true;
  };

  // Open interest of daily and longer series of symbols that carry it.
  if (series.HasInterest() && series.GetPeriod().GetType() <= kPeriodDaily && series.GetBarCount() > 0) {
    double baseline = series.PeekBar(0)->GetCumInterest();
    CTimeKey d = DateAt(series.PeekBar(0)->GetTime(), th, tm, ts);
    AdvanceDays(d, series.PeekBar(0)->GetTime());
    dropFirstBar();
    const int32_t startAt = dropped ? 0 : 1;
    for (int32_t i = startAt; i < series.GetBarCount(); ++i) {
      CPriceBar& bar = *series.PeekBar(i);
      if (hasEntry && bar.GetTime() > d) {
        AdvanceDays(d, bar.GetTime());
      } else {
        double change = bar.GetCumInterest() - baseline;
        const CPriceBar* prev = i > 0 ? series.PeekBar(i - 1) : nullptr;
        if (viewType > kPeriodDaily && prev && hasEntry &&
            calendar.IsSameTradingDay(series.GetDisplayCode(), prev->GetTime(), bar.GetTime()) != 1) {
          change = 0;
        }
        bar.SetInterest(change);
      }
      baseline = bar.GetCumInterest();
    }
  }

  // Volume and turnover of hourly and finer bars from their running totals.
  const bool doVolume = series.HasVolume() != 0;
  const bool doTurnover = series.HasTurnover() != 0;
  if (viewType > kPeriodDaily && (doVolume || doTurnover) && series.GetBarCount() > 0) {
    const CPriceBar& base = *series.PeekBar(0);
    double prevVolume = base.GetCumVolume(), prevTurnover = base.GetCumTurnover();
    const CTimeKey firstTime = base.GetTime();
    const bool index = IsIndexSymbol(GetSeries(0) ? GetSeries(0)->GetDisplayCode() : std::string());
    const bool volumeOnly = doVolume && !doTurnover;
    CTimeKey d = DateAt(firstTime, th, tm, ts);
    if (volumeOnly && index && !m_sessions.empty()) {
      d = DateAt(firstTime, std::max(0, m_sessions.back().end.hour), std::max(0, m_sessions.back().end.minute), 0);
    }
    AdvanceDays(d, firstTime);
    dropFirstBar();
    const int32_t startAt = dropped ? 0 : 1;
    for (int32_t i = startAt; i < series.GetBarCount(); ++i) {
      CPriceBar& bar = *series.PeekBar(i);
      const double volumeDiff = bar.GetCumVolume() - prevVolume;
      const double turnoverDiff = bar.GetCumTurnover() - prevTurnover;
      if (volumeOnly && m_sessions.empty()) {
        bar.SetVolume(NotNegative(volumeDiff));
      } else if (volumeOnly) {
        if (!(bar.GetTime() > d)) {
          bar.SetVolume(NotNegative(volumeDiff));
        } else if (index && bar.GetCumVolume() >= prevVolume) {
          // An index whose total kept growing has not started a new day.
          if (viewType > kPeriod2Hours) bar.SetVolume(volumeDiff);
        } else {
          AdvanceDays(d, bar.GetTime());
        }
      } else if (hasEntry && bar.GetTime() > d) {
        AdvanceDays(d, bar.GetTime());  // a new trading day keeps its own amounts
      } else {
        if (doVolume) bar.SetVolume(NotNegative(volumeDiff));
        if (doTurnover) bar.SetTurnover(NotNegative(turnoverDiff));
      }
      prevVolume = bar.GetCumVolume();
      prevTurnover = bar.GetCumTurnover();
    }
  }

  ResetPositionMap(m_timeAxis);
  ResetVisibleToEnd(false);
}

void CCorvantiViewChart::BuildPeriodBars(int n, int dropFirst) {
  CPriceSeries* series = GetSeries(n);
  if (!series) {
    // Nothing to bring up to date: the slot's recorder goes all the same.
    if (n >= 0 && n < kChartSeriesSlots) DataSource().StopItemRecorder(n, 0, m_symbols[n]);
    return;
  }
  const int32_t type = m_period.GetType();
  if (IsDerivedType(type)) {
    if (n == 0) ClearTimeAxis();
    switch (type) {
      case kPeriodYearly:
      case kPeriodQuarterly: MergeMonths(n); break;
      case kPeriodXMinutes: BuildMinuteBars(n); break;
      case kPeriodTickPeriod: BuildTickPeriodBars(n); break;
      default: MergeHours(n); break;
    }
  }
  if (type != kPeriodTickPeriod) DeriveIntervalValues(n, IsIntradayMode() ? 0 : dropFirst);

  // The trades of the seconds the load took, then what the live side adds.
  int recorded = 0;
  AddRecordedBars(*series, &recorded, n);
  const int appended = recorded + Host().AppendTodayBar(*series, n);
  if (appended > 0) {
    if (n == 0) {
      const int32_t count = series->GetBarCount();
      for (int32_t i = std::max(0, count - appended); i < count; ++i)
        m_timeAxis.push_back(series->PeekBar(i)->GetTime());
    }
    m_positionMap.clear();
    ResetPositionMap(m_timeAxis);
    ResetVisibleToEnd(true);
  }
}

void CCorvantiViewChart::GetBarEndTime(CTimeKey& key) const {
  const int32_t type = m_period.GetType();
  int64_t s = 0;
  auto plusMinutes = [&](int32_t minutes) {
    if (key.ToCivilSeconds(s)) key = CTimeKey::FromCivilSeconds(s + static_cast<int64_t>(minutes) * 60);
  };
  switch (type) {
    case kPeriodWeekly:
    case kPeriodDaily: key = DateAt(key, 0, 0, 0); break;
    case kPeriod8Hours:
    case kPeriod6Hours:
    case kPeriod4Hours:
    case kPeriod3Hours:
    case kPeriod2Hours:
    case kPeriodFully120Minutes:
    case kPeriodHourly:
    case kPeriodFully60Minutes:
      key = DateAt(key, key.hour, 0, 0);
      plusMinutes(60);
      break;
    case kPeriod90Minutes:
    case kPeriodHalfHourly:
    case kPeriodFully30Minutes: plusMinutes(30 - key.minute % 30); break;
    case kPeriod15Minutes: plusMinutes(15 - key.minute % 15); break;
    case kPeriod5Minutes:
    case kPeriodXMinutes: plusMinutes(5 - key.minute % 5); break;
    case kPeriod1Minute: plusMinutes(1); break;
    case kPeriodYearly: key.Set(key.year, 1, 1, 1, 1, 1); break;
    case kPeriodQuarterly:
    case kPeriodMonthly: key.Set(key.year, key.month, 1, 1, 1, 1); break;
    default: break;  // per change, per tick, tick period: the moment itself
  }
}
