// Bars from recorded quote samples: a history reply describes the market up
// to the moment the server answered, so the trades of the seconds the load
// took are replayed from the slot's item recorder into the series before the
// live bars take over.
//
// Samples carry the exchange's clock; intraday and tick bars are keyed on the
// user's clock, so sample times are converted before they meet a bar key.
// Daily keys name the exchange's trading date and are compared as dates.
// One pass over the samples: a recorder that caught an unusual number of
// them costs time in proportion, never more.
#include "chart/chart_recorded.h"

#include <memory>
#include <string>

#include "chart/chart_data_source.h"
#include "history/managers/item_recorder.h"
#include "history/series/bar_period.h"
#include "history/series/price_series.h"
#include "platform/format.h"
#include "shell/view/quantity_text.h"
#include "store/reference/timetable.h"

namespace {

constexpr uint16_t kFieldMarker = 0;
constexpr uint16_t kFieldBid = 129;
constexpr uint16_t kFieldLast = 133;
constexpr uint16_t kFieldCumVolume = 147;
constexpr uint16_t kFieldCumTurnover = 148;
constexpr uint16_t kFieldInterest = 155;
constexpr double kAmountFloor = 1e-6;
// Samples of one trade arrive within 0.2 s (100-nanosecond units).
constexpr int64_t kTradeWindow = 2000000;

bool IsPriceField(uint16_t field) { return field == kFieldBid || field == kFieldLast; }

// The number the value text starts with ("12.5B" reads 12.5). A text
// without one is skipped: it must not pass for a price or a total of 0.
bool ReadValue(const std::string& text, double& v) { return ParseDouble(text, v); }

// A trade's flag: the letter the value text ends with, else a blank.
char SampleFlag(const std::string& text) {
  if (text.empty()) return ' ';
  const char c = text.back();
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c : ' ';
}

// A sample time on the user's clock; false for a time that names no real
// moment.
bool UserKeyOf(const CSampleTime& time, CTimeKey& out) {
  CTimeKey key = time.ToKey();
  if (key.year < 1 || key.month < 1 || key.day < 1 || !key.PartsInRange() || !key.ToLocalTime()) return false;
  out = key;
  return true;
}

CSystemTime ToSystemTime(const CSampleTime& t) {
  CSystemTime s;
  // Negative parts make an invalid time, which SystemTimeDiff reads as 0.
  auto part = [](int16_t v) { return static_cast<uint16_t>(v < 0 ? 0xFFFF : v); };
  s.wYear = part(t.year);
  s.wMonth = part(t.month);
  s.wDayOfWeek = part(t.dayOfWeek);
  s.wDay = part(t.day);
  s.wHour = part(t.hour);
  s.wMinute = part(t.minute);
  s.wSecond = part(t.second);
  s.wMilliseconds = part(t.milliseconds);
  return s;
}

bool SameDate(const CTimeKey& a, const CTimeKey& b) { return a.year == b.year && a.month == b.month && a.day == b.day; }

// The daily bar a sample belongs to: its exchange date at 00:00:00, as the
// history keys daily bars. No market trades on Sunday; Saturday's trades
// (the tail of a Friday night session) count to Monday unless the market
// trades on Saturdays.
bool DailyKeyOf(const CItemSample& sample, uint32_t market, CTimeKey& out) {
  const CTimeKey at = sample.time.ToKey();
  CTimeKey day(at.year, at.month, at.day, 0, 0, 0);
  if (day.year < 1 || day.month < 1 || day.day < 1 || !day.PartsInRange()) return false;
  const int dow = day.DayOfWeek();
  if (dow == 0) {
    day.AddDay();
  } else if (dow == 6 && !IsTradingWeekday(day, market)) {
    day.AddDay();
    day.AddDay();
  }
  out = day;
  return true;
}

// Brings a time-period series up to date, one sample after the other; the
// bar being updated is always the newest.
class CRecordedBarBuilder {
 public:
  explicit CRecordedBarBuilder(CPriceSeries& series)
      : m_series(series), m_type(series.GetPeriod().GetType()), m_last(series.PeekBar(series.GetBarCount() - 1)) {
    const CPriceBar& prev = *series.PeekBar(series.GetBarCount() - 2);
    m_baseVolume = prev.GetCumVolume();
    m_baseTurnover = prev.GetCumTurnover();
    m_baseInterest = prev.GetCumInterest();
  }

  void Apply(const CItemSample& sample) {
    if (sample.fieldId == kFieldMarker) {
      OnMarker(sample);
      return;
    }
    if (sample.fieldId != kFieldCumVolume && sample.fieldId != kFieldCumTurnover && sample.fieldId != kFieldInterest &&
        !IsPriceField(sample.fieldId)) {
      return;
    }
    double v = 0;
    if (!ReadValue(sample.value, v)) return;
    if (m_type == kPeriodDaily) RollDay(sample);
    CPriceBar& bar = *m_last;
    switch (sample.fieldId) {
      case kFieldCumVolume:
        if (v > kAmountFloor && TakesAmounts()) {
          bar.SetCumVolume(v);
          bar.SetVolume(Amount(v, m_baseVolume));
        }
        break;
      case kFieldCumTurnover:
        if (v > 0 && TakesAmounts()) {
          bar.SetCumTurnover(v);
          bar.SetTurnover(Amount(v, m_baseTurnover));
        }
        break;
      case kFieldInterest:
        if (v > 0) {
          bar.SetCumInterest(v);
          bar.SetInterest(v - m_baseInterest);
        }
        break;
      default: TakePrice(bar, v); break;
    }
  }

  int Appended() const { return m_appended; }

 private:
  bool IsIntraday() const { return m_type > kPeriodDaily; }
  // Intraday bars take the running totals; a daily bar's running totals
  // are the day's own amounts. Longer bars keep what history gave them.
  bool TakesAmounts() const { return m_type >= kPeriodDaily; }

  // The bar's amount from a running total. Intraday: what the total grew
  // since the bar began, at least 1 (a sample that did not grow it is
  // still a trade). Daily: the day's total itself.
  double Amount(double total, double base) const {
    if (!IsIntraday()) return total;
    const double diff = total - base;
    return diff < 1 ? 1.0 : diff;
  }

  static void TakePrice(CPriceBar& bar, double v) {
    if (bar.GetLiveState() != 0) {
      // A bar opened by a marker takes its first price whole.
      bar.SetOpen(v);
      bar.SetClose(v);
      bar.SetHigh(v);
      bar.SetLow(v);
      bar.SetLiveState(0);
      return;
    }
    bar.SetClose(v);
    if (v > bar.GetHigh()) bar.SetHigh(v);
    if (v < bar.GetLow()) bar.SetLow(v);
  }

  // A server time at or past the newest bar's end opens the bar that holds
  // it. The bar is found from the marker's own time, so a gap between
  // markers (a lunch break, a slow link) does not file later trades under
  // an earlier bar.
  void OnMarker(const CItemSample& sample) {
    CTimeKey at;
    if (!IsIntraday() || !UserKeyOf(sample.time, at) || at < m_last->GetTime()) return;
    const CTimeKey end = CalcBarEndTime(m_series, at, 0);
    if (m_last->GetTime() < end) OpenBar(end);
  }

  // A sample of a later trading date than the newest daily bar opens that
  // date's bar.
  void RollDay(const CItemSample& sample) {
    CTimeKey day;
    if (!DailyKeyOf(sample, static_cast<uint32_t>(m_series.GetMarketId()), day)) return;
    const CTimeKey& last = m_last->GetTime();
    if (SameDate(day, last) || day < CTimeKey(last.year, last.month, last.day, 0, 0, 0)) return;
    OpenBar(day);
  }

  // A bar at the newest close without amounts of its own; the first price
  // sets all four prices.
  void OpenBar(const CTimeKey& key) {
    const CPriceBar& last = *m_last;
    m_baseVolume = last.GetCumVolume();
    m_baseTurnover = last.GetCumTurnover();
    m_baseInterest = last.GetCumInterest();
    const double c = last.GetClose();
    const bool daily = !IsIntraday();
    auto bar = std::make_unique<CPriceBar>(key, c, c, c, c, daily ? 0.0 : last.GetCumVolume(),
                                           daily ? 0.0 : last.GetCumTurnover(), 0.0, 0.0, last.GetCumInterest());
    bar->SetInterest(0);
    bar->SetLiveState(1);
    CPriceBar* added = bar.get();
    if (m_series.AddBar(std::move(bar)) == 1) {
      m_last = added;
      ++m_appended;
    }
  }

  CPriceSeries& m_series;
  int32_t m_type;
  CPriceBar* m_last;
  double m_baseVolume = 0;
  double m_baseTurnover = 0;
  double m_baseInterest = 0;
  int m_appended = 0;
};

// One bar per trade from per-tick samples. A trade is a run of samples
// (price, cumulative volume, cumulative turnover) that arrive together: a
// kind already pending, or a pause of more than 0.2 s, starts the next one.
class CRecordedTradeBuilder {
 public:
  CRecordedTradeBuilder(CPriceSeries& series, const CPriceBar& newest)
      : m_series(series),
        m_price(newest.GetClose()),
        m_cumVolume(newest.GetCumVolume()),
        m_cumTurnover(newest.GetCumTurnover()),
        m_baseVolume(newest.GetCumVolume()),
        m_baseTurnover(newest.GetCumTurnover()) {}

  void Apply(const CItemSample& sample) {
    const int kind = KindOf(sample.fieldId);
    double v = 0;
    if (kind >= 0 && !ReadValue(sample.value, v)) return;
    if (!m_started) {
      // The first sample that is no time marker starts the first trade;
      // other fields only give it its time.
      if (sample.fieldId == kFieldMarker) return;
      m_started = true;
      m_time = sample.time;
      if (kind >= 0) Take(kind, sample, v);
      return;
    }
    if (kind < 0) return;
    const int64_t gap = SystemTimeDiff(ToSystemTime(m_time), ToSystemTime(sample.time));
    if (m_counters[kind] >= 1 || gap < 0 || gap > kTradeWindow) {
      // A trade that a pause started counts its first sample like any
      // other, so it is emitted at the end too; a pause with nothing
      // pending emits no copy of the trade before.
      if (AnyPending()) Emit();
      for (int& c : m_counters) c = 0;
      if (kind != 0) m_flag = ' ';
    }
    m_time = sample.time;
    Take(kind, sample, v);
  }

  // Emits the trade still pending.
  void Finish() {
    if (AnyPending()) Emit();
  }

  int Appended() const { return m_appended; }
  double CumVolume() const { return m_cumVolume; }

 private:
  static int KindOf(uint16_t field) {
    if (IsPriceField(field)) return 0;
    if (field == kFieldCumVolume) return 1;
    if (field == kFieldCumTurnover) return 2;
    return -1;
  }

  void Take(int kind, const CItemSample& sample, double v) {
    ++m_counters[kind];
    if (kind == 0) {
      m_price = v;
      m_flag = SampleFlag(sample.value);
    } else if (kind == 1) {
      m_cumVolume = v;
    } else {
      m_cumTurnover = v;
    }
  }

  bool AnyPending() const { return m_counters[0] >= 1 || m_counters[1] >= 1 || m_counters[2] >= 1; }

  // What a running total grew by since the last trade, at least 1.
  static double Amount(double total, double base) { return total - base < 1 ? 1.0 : total - base; }

  // A trade whose time names no moment goes after the newest bar.
  void Emit() {
    CTimeKey key;
    if (!UserKeyOf(m_time, key)) key = m_series.PeekBar(m_series.GetBarCount() - 1)->GetTime();
    auto bar = std::make_unique<CPriceBar>(key, 0.0, m_price, 0.0, 0.0, m_cumVolume, m_cumTurnover, m_cumVolume,
                                           m_cumTurnover, 0.0);
    bar->SetFlag(m_flag);
    if (m_cumVolume > kAmountFloor) bar->SetVolume(Amount(m_cumVolume, m_baseVolume));
    if (m_cumTurnover > kAmountFloor) bar->SetTurnover(Amount(m_cumTurnover, m_baseTurnover));
    m_baseVolume = m_cumVolume;
    m_baseTurnover = m_cumTurnover;
    m_appended += m_series.AddBar(std::move(bar));
  }

  CPriceSeries& m_series;
  double m_price;
  double m_cumVolume;
  double m_cumTurnover;
  double m_baseVolume;
  double m_baseTurnover;
  char m_flag = ' ';
  int m_counters[3] = {0, 0, 0};  // price, volume, turnover
  CSampleTime m_time;
  bool m_started = false;
  int m_appended = 0;
};

bool OnlyMarkers(const CItemSampleArray& samples) {
  for (int32_t i = 0; i < samples.GetSize(); ++i) {
    if (samples.GetAt(i)->fieldId != kFieldMarker) return false;
  }
  return true;
}

}  // namespace

int ReplayRecordedBars(CChartDataSource& source, CPriceSeries& series, int n, const std::string& symbol, int* count) {
  int appended = 0;
  int& added = count ? *count : appended;
  added = 0;
  if (!source.HasItemRecorders()) return 1;
  const CItemSampleArray* samples = source.FindRecordedSamples(n, 0);
  int result = 1;
  if (samples && (samples->GetSize() == 0 || series.GetBarCount() < 2)) {
    result = 0;
  } else if (samples) {
    CRecordedBarBuilder builder(series);
    for (int32_t i = 0; i < samples->GetSize(); ++i) builder.Apply(*samples->GetAt(i));
    added = builder.Appended();
    series.MarkBarsChanged();
  }
  source.StopItemRecorder(n, 0, symbol);
  return result;
}

int ReplayRecordedTrades(CChartDataSource& source, CPriceSeries& series, int n, const std::string& symbol, int* count,
                         double& lastVolume) {
  int appended = 0;
  int& added = count ? *count : appended;
  added = 0;
  if (!source.HasItemRecorders()) return 1;
  const CItemSampleArray* samples = source.FindRecordedSamples(n, 0);
  const CPriceBar* newest = series.PeekBar(series.GetBarCount() - 1);
  if (!samples || OnlyMarkers(*samples) || !newest) {
    source.StopItemRecorder(n, 0, symbol);
    return 0;
  }
  CRecordedTradeBuilder builder(series, *newest);
  for (int32_t i = 0; i < samples->GetSize(); ++i) builder.Apply(*samples->GetAt(i));
  builder.Finish();
  added = builder.Appended();
  lastVolume = builder.CumVolume();
  source.StopItemRecorder(n, 0, symbol);
  return 1;
}
