/*
 * Computes a middle average of a chosen price and puts an upper and a lower line around it at a
 * multiple of a band width, which is an average of high minus low, a smoothed true range or a
 * standard deviation. Compute fills both series for all bars, joins them at their newest ends and
 * leaves each with a lane, the small state needed to go on. AddBar and UpdateLastBar then move the
 * lanes by one step through StepLive, as long as LiveReady finds that bar count and parameters
 * still match. Otherwise they compute everything again.
 */
#include "studies/indicators/study_kc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/chart_dc.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/strings.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_ikh.h"
#include "studies/indicators/study_texts.h"

namespace {

constexpr int kKcType = 561;
constexpr int kHiddenLine = 5;

// The block after the moving-average block that holds the channel's own
// values; files without it are of the older form.
const CGuid& KcTag() {
  static const CGuid tag =
      CGuid::FromFields(0xC806D4F8, 0xD5F7, 0x4DAB, {0xBC, 0xEA, 0x75, 0x12, 0x2F, 0x1A, 0xB5, 0xD7});
  return tag;
}

// The codes match the branches of AverageInto, and those of ChannelName the switch in Compute.
// Unknown codes fall to the last name just as they fall to the default branch there.
const char* AverageName(int32_t method) { return method == 1 ? "WMA" : method == 2 ? "EMA" : "SMA"; }
const char* ChannelName(int32_t method) { return method == 1 ? "ATR" : method == 2 ? "SD" : "KC"; }

}  // namespace

CStudyKC::CStudyKC() {
  RegisterIndicatorTexts();
  m_lineCount = 3;
  m_type = kKcType;
  m_param1 = 0;
  LoadDefaultStyles();
  m_deviation = 2.0;
  m_channelMethod = 0;
  m_bandPrice = 3;
  m_channelPeriod = 10;
}

CStudyKC::CStudyKC(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, uint16_t method,
                   int32_t price, double deviation, int32_t channelPeriod, int32_t channelMethod)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  RegisterIndicatorTexts();
  m_param1 = method;
  m_lineCount = 3;
  m_type = kKcType;
  m_defaultPeriod = 10;
  LoadDefaultStyles();
  m_bandPrice = price;
  m_deviation = deviation;
  m_channelPeriod = channelPeriod;
  m_channelMethod = channelMethod;
  // Runs last, since the arguments are stored unchecked above.
  ClampParameters();
}

std::string CStudyKC::GetTitle() const { return "KC"; }

// ---- parameters ----

void CStudyKC::SetParameters(uint16_t period, int32_t method, int32_t price, double deviation, int32_t channelPeriod,
                             int32_t channelMethod) {
  // The period goes to all three lines, although the computation reads only the first.
  for (int i = 1; i <= 3; ++i) SetPeriod(i, period);
  m_param1 = method;
  m_bandPrice = price;
  m_deviation = deviation;
  m_channelPeriod = channelPeriod;
  m_channelMethod = channelMethod;
  ClampParameters();
}

void CStudyKC::ClampParameters() {
  // A file or a default text may hold anything: periods outside the page's
  // limits are brought inside them, unknown methods and prices read as the
  // first choice (close for the price), a band multiplier that is not a
  // number as 1.
  m_periods[0] = static_cast<uint16_t>(std::clamp<int32_t>(m_periods[0], kPeriodLow, kPeriodHigh));
  if (m_param1 < 0 || m_param1 > 2) m_param1 = 0;
  if (m_bandPrice < 0 || m_bandPrice > 5) m_bandPrice = 3;
  if (!std::isfinite(m_deviation)) m_deviation = 1.0;
  m_channelPeriod = std::clamp(m_channelPeriod, kChannelPeriodLow, kChannelPeriodHigh);
  if (m_channelMethod < 0 || m_channelMethod > 2) m_channelMethod = 0;
}

void CStudyKC::FillDefaultParams(CStudyParamData& page) {
  // A page of the right type receives the defaults itself and the study stays unchanged. With
  // another page the defaults go straight into the study.
  if (auto* kc = dynamic_cast<CStdKCParaData*>(&page)) {
    kc->m_period = 10;
    kc->m_method = 2;
    kc->m_price = 5;
    kc->m_deviation = 1.0;
    kc->m_channelPeriod = 10;
    kc->m_channelMethod = 0;
    return;
  }
  SetParameters(10, 2, 5, 1.0, 10, 0);
}

std::unique_ptr<CStudyParamData> CStudyKC::CreateParamData() {
  auto page = std::make_unique<CStdKCParaData>(this, GetNameId(), false);
  // The sheet works on the 16-bit copies that Properties fills beforehand and reads back
  // afterwards. The multiplier has no copy, so the page is given the study's own field.
  page->SetParameters(&m_sheetPeriod, &m_sheetMethod, &m_sheetPrice, &m_deviation, &m_sheetChannelPeriod,
                      &m_sheetChannelMethod);
  return page;
}

bool CStudyKC::Properties() {
  m_sheetPeriod = static_cast<int16_t>(m_periods[0]);
  m_sheetMethod = static_cast<int16_t>(m_param1);
  m_sheetPrice = static_cast<int16_t>(m_bandPrice);
  m_sheetChannelPeriod = static_cast<int16_t>(m_channelPeriod);
  m_sheetChannelMethod = static_cast<int16_t>(m_channelMethod);
  const bool ok = CStudy::Properties();
  // Whatever closed the sheet, the study takes the working copies.
  SetParameters(static_cast<uint16_t>(std::max<int16_t>(m_sheetPeriod, 0)), m_sheetMethod, m_sheetPrice, m_deviation,
                m_sheetChannelPeriod, m_sheetChannelMethod);
  return ok;
}

void CStudyKC::Serialize(CArchive& ar) {
  // The base goes first in both directions: the tag follows its block in the file, and the older
  // form below needs the period it has read.
  CStudySMA::Serialize(ar);
  if (ar.IsStoring()) {
    // The order and widths of these four values are the file format, and the reading branch must
    // mirror them.
    ar.WriteGuid(KcTag());
    ar.WriteInt(m_bandPrice);
    ar.WriteDouble(m_deviation);
    ar.WriteInt(m_channelPeriod);
    ar.WriteInt(m_channelMethod);
    return;
  }
  if (ar.ReadGuidTag(KcTag())) {
    // Read into locals: a block cut short leaves the study as it was.
    const int32_t price = ar.ReadInt();
    const double deviation = ar.ReadDouble();
    const int32_t channelPeriod = ar.ReadInt();
    const int32_t channelMethod = ar.ReadInt();
    m_bandPrice = price;
    m_deviation = deviation;
    m_channelPeriod = channelPeriod;
    m_channelMethod = channelMethod;
  } else {
    m_deviation = 1.0;
    m_channelMethod = 0;
    m_bandPrice = 5;
    // The older form has no channel period, so a study saved with period 20 also gets 20 here,
    // subject to the limits below.
    m_channelPeriod = m_periods[0];
  }
  ClampParameters();
}

// ---- the computations ----

void CStudyKC::AverageArray(std::span<const double> in, int32_t m, int32_t method, std::vector<double>& out) {
  AverageInto(in, m, method, out, nullptr);
}

// Writes one value per bar from the first full window on, so `out` ends at the newest bar but
// starts later than the input. A period below 1 or a short input empties it. When a lane is given,
// it is reset first and then filled so that Lane::Step can continue from the last bar; `regular`
// tells whether it can.
void CStudyKC::AverageInto(std::span<const double> in, int32_t m, int32_t method, std::vector<double>& out,
                           Lane* lane) {
  if (lane) *lane = Lane{};
  const int32_t n = static_cast<int32_t>(in.size());
  if (m < 1 || n < m) {
    out.clear();
    return;
  }
  const double* x = in.data();
  if (method != 1 && method != 2) method = 0;
  if (lane) {
    lane->method = method;
    lane->m = m;
    lane->ring.assign(static_cast<size_t>(m), 0.0);
    // Value j sits in slot j % m. With m = 3 and five values, values 2, 3 and 4 land in slots 2, 0
    // and 1, and the next one, number 5, falls on slot 2, where the oldest waits to be replaced.
    for (int32_t j = n - m; j < n; ++j) lane->ring[static_cast<size_t>(j % m)] = x[j];
    lane->last = n - 1;
  }
  switch (method) {
    case 1: {
      // Weights 1 (oldest) to m (newest), the sums following the window.
      out.resize(static_cast<size_t>(n - m + 1));
      double* to = out.data();
      RunningWeightedMeans(x, n, m, [to, m](int32_t j, double mean) { to[j - m + 1] = mean; });
      if (lane) lane->regular = true;
      return;
    }
    case 2: {
      const double b = 2.0 / (m + 1);
      // The average is seeded with the first value, and that seed is never output. For m = 1 the
      // result is therefore one shorter than the other methods give, and empty for a single value.
      const int32_t first = std::max(m - 1, 1);
      if (first >= n) {
        out.clear();
        return;
      }
      out.resize(static_cast<size_t>(n - first));
      double a = x[0];
      double before = a;
      for (int32_t j = 1; j < n; ++j) {
        before = a;
        // With m = 3 the factor is 0.5, so 10, 12, 14 run through 10 and 11 to 12.5, and only
        // 12.5, at index 2, is written.
        a = b * x[j] + (1.0 - b) * a;
        if (j >= first) out[static_cast<size_t>(j - first)] = a;
      }
      if (lane) {
        lane->ema = a;
        lane->emaBefore = before;
        lane->regular = true;
      }
      return;
    }
    default: {
      out.resize(static_cast<size_t>(n - m + 1));
      double sum = 0.0;
      for (int32_t j = 0; j < m; ++j) sum += x[j];
      out[0] = sum / m;
      double before = sum;
      for (int32_t j = m; j < n; ++j) {
        before = sum;
        sum = sum - x[j - m] + x[j];
        out[static_cast<size_t>(j - m + 1)] = sum / m;
      }
      if (lane) {
        lane->sum = sum;
        lane->sumBefore = before;
        // The first output is a plain sum, not a running step.
        lane->regular = n - 1 >= m;
        // The value that left the window in the last step. Replacing the newest value needs it,
        // because its ring slot has already been overwritten.
        if (lane->regular) lane->leaving = x[n - 1 - m];
      }
      return;
    }
  }
}

// Adds the next value, or with `replace` redoes the newest one. A replacement starts from the sum
// or average before the bar, so it can be repeated without the earlier attempts leaving a trace.
double CStudyKC::Lane::Step(double x, bool replace) {
  const size_t size = static_cast<size_t>(m);
  if (!replace) {
    ++last;
    sumBefore = sum;
    emaBefore = ema;
    // Must be read before the store below: the new value takes the slot of the one leaving.
    leaving = ring[static_cast<size_t>(last) % size];
  }
  ring[static_cast<size_t>(last) % size] = x;
  switch (method) {
    case 1: {
      const double divisor = static_cast<double>(m) * (m + 1) / 2.0;
      double total = 0.0;
      const int64_t oldest = last - m + 1;
      // Summed afresh from the ring in window order, so this method carries no sum between steps.
      // For 1, 2, 3 the result is (1 + 4 + 9) / 6 = 2.33.
      for (int32_t w = 0; w < m; ++w) total += (w + 1) * ring[static_cast<size_t>(oldest + w) % size];
      return total / divisor;
    }
    case 2: {
      const double b = 2.0 / (m + 1);
      ema = b * x + (1.0 - b) * emaBefore;
      return ema;
    }
    default: sum = sumBefore - leaving + x; return sum / m;
  }
}

// Uses only the ring and its position, which is all that DeviationInto fills in besides the flag.
// A lane filled there must not be moved with Step, which relies on a method and running values it
// never received.
double CStudyKC::Lane::Deviation(double x, bool replace) {
  const size_t size = static_cast<size_t>(m);
  if (!replace) ++last;
  ring[static_cast<size_t>(last) % size] = x;
  const int64_t oldest = last - m + 1;
  double total = 0.0;
  for (int32_t i = 0; i < m; ++i) total += ring[static_cast<size_t>(oldest + i) % size];
  const double mean = total / m;
  double squares = 0.0;
  for (int32_t i = 0; i < m; ++i) {
    const double v = ring[static_cast<size_t>(oldest + i) % size];
    squares += (v - mean) * (v - mean);
  }
  // Divides by m, not m - 1: the values 2, 4, 6 have mean 4 and squares summing to 8, giving
  // 1.633.
  return std::sqrt(squares / m);
}

double CStudyKC::TrueRangeLane::Step(double high, double low, double closeNow, bool replace) {
  if (!replace) {
    ++last;
    atrBefore = atr;
    // The close of the bar before stays fixed while the newest bar is replaced; only `close`
    // follows the changes, ready for the next bar.
    closeBefore = close;
  }
  const double range = std::max({high - low, std::fabs(closeBefore - high), std::fabs(closeBefore - low)});
  // With n = 10, an average of 2, a bar from 11 to 12 and a previous close of 9, the range is 3
  // and the new average (9 * 2 + 3) / 10 = 2.1.
  atr = ((n - 1) * atrBefore + range) / n;
  close = closeNow;
  return atr;
}

void CStudyKC::AverageTrueRange(const std::vector<double>& highs, const std::vector<double>& lows,
                                const std::vector<double>& closes, int32_t l, int32_t n, std::vector<double>& out) {
  TrueRangeInto(highs, lows, closes, l, n, out, nullptr);
}

// `l` decides how many bars form the seed and where the output starts, while `n` is the smoothing
// length; Compute passes the channel period and the middle average's period. The three inputs must
// be equally long, as only the size of `highs` is checked.
void CStudyKC::TrueRangeInto(std::span<const double> highs, std::span<const double> lows,
                             std::span<const double> closes, int32_t l, int32_t n, std::vector<double>& out,
                             TrueRangeLane* lane) {
  if (lane) *lane = TrueRangeLane{};
  const int32_t count = static_cast<int32_t>(highs.size());
  if (l < 1 || n < 1 || count < l) {
    out.clear();
    return;
  }
  auto trueRange = [&](int32_t t) {
    const double range = highs[static_cast<size_t>(t)] - lows[static_cast<size_t>(t)];
    // The first bar has no previous close, so its range is just high minus low.
    if (t == 0) return range;
    const double previous = closes[static_cast<size_t>(t - 1)];
    return std::max({range, std::fabs(previous - highs[static_cast<size_t>(t)]),
                     std::fabs(previous - lows[static_cast<size_t>(t)])});
  };
  double sum = 0.0;
  for (int32_t t = 0; t < l - 1; ++t) sum += trueRange(t);
  // The seed at bar l - 1 leaves that bar's own range out.
  double atr = sum / n;
  double before = atr;
  // One value per bar from bar l on. With exactly l bars the output is empty and the lane is not
  // marked regular.
  out.resize(static_cast<size_t>(count - l));
  for (int32_t t = l; t < count; ++t) {
    before = atr;
    atr = ((n - 1) * atr + trueRange(t)) / n;
    out[static_cast<size_t>(t - l)] = atr;
  }
  if (lane && count - 1 >= l && count >= 2) {
    lane->n = n;
    lane->last = count - 1;
    lane->atr = atr;
    lane->atrBefore = before;
    lane->close = closes[static_cast<size_t>(count - 1)];
    lane->closeBefore = closes[static_cast<size_t>(count - 2)];
    lane->regular = true;
  }
}

void CStudyKC::StandardDeviation(const std::vector<double>& prices, int32_t l, std::vector<double>& out) {
  DeviationInto(prices, l, out, nullptr);
}

void CStudyKC::DeviationInto(std::span<const double> prices, int32_t l, std::vector<double>& out, Lane* lane) {
  if (lane) *lane = Lane{};
  const int32_t count = static_cast<int32_t>(prices.size());
  if (l < 1 || count < l) {
    out.clear();
    return;
  }
  out.resize(static_cast<size_t>(count - l + 1));
  const double* p = prices.data();
  double* to = out.data();
  // The callback gets the index of the window's newest bar, so the first full window, ending at l
  // - 1, goes to slot 0.
  RunningDeviations(p, count, l, [to, l](int32_t t, double deviation) { to[t - l + 1] = deviation; });
  if (lane) {
    lane->m = l;
    lane->ring.assign(static_cast<size_t>(l), 0.0);
    for (int32_t j = count - l; j < count; ++j) lane->ring[static_cast<size_t>(j % l)] = p[j];
    lane->last = count - 1;
    lane->regular = true;
  }
}

void CStudyKC::SetStudyData() { Compute(nullptr); }

void CStudyKC::Compute(const CPriceBar* next) {
  // Cleared first: a series too short (or of ticks) shows nothing of the
  // last symbol. The middle averages and band widths are sized to what is
  // written when computed, so they are only cleared when they are not.
  for (CStudyValueArray& line : m_values) line.clear();
  m_liveReady = false;
  const auto none = [this] {
    m_window.clear();
    m_bands.clear();
  };
  if (!IsPricedSeries()) return none();
  ClampParameters();
  const int32_t n = m_periods[0];
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  // Only the middle period is tested here. A channel period longer than the series leaves the
  // widths empty, which ends the computation further down.
  if (count < n) return none();
  SetPriceField(m_bandPrice);

  const int32_t method = m_param1;
  // Only what the band width needs is read besides the prices. The prices
  // are taken first: a column asked for again replaces the span given
  // before, so a price that is one of the band's columns is taken from it.
  std::span<const double> prices = StudyPrices(*m_pSeries, next, m_priceField, m_priceScratch);
  std::span<const double> highs;
  std::span<const double> lows;
  std::span<const double> closes;
  std::span<const double> ranges;
  if (m_channelMethod == 1) {
    highs = SeriesColumn(*m_pSeries, next, kColumnHigh, m_highScratch);
    lows = SeriesColumn(*m_pSeries, next, kColumnLow, m_lowScratch);
    closes = SeriesColumn(*m_pSeries, next, kColumnClose, m_closeScratch);
    if (!next && m_priceField >= 1 && m_priceField <= 3)
      prices = m_priceField == 1 ? highs : m_priceField == 2 ? lows : closes;
  } else if (m_channelMethod != 2) {
    const std::span<const double> high = m_pSeries->GetColumn(kColumnHigh);
    const std::span<const double> low = m_pSeries->GetColumn(kColumnLow);
    // The high and low columns lack the bar about to be appended, so its range is added by hand at
    // the end.
    m_rangeScratch.resize(static_cast<size_t>(count));
    double* range = m_rangeScratch.data();
    for (int32_t i = 0; i < held; ++i) range[i] = high[static_cast<size_t>(i)] - low[static_cast<size_t>(i)];
    if (next) range[held] = next->GetHigh() - next->GetLow();
    ranges = m_rangeScratch;
    if (!next && (m_priceField == 1 || m_priceField == 2)) prices = m_priceField == 1 ? high : low;
  }

  AverageInto(prices, n, method, m_window, &m_middleLane);
  bool bandRegular = false;
  switch (m_channelMethod) {
    case 1:
      TrueRangeInto(highs, lows, closes, m_channelPeriod, n, m_bands, &m_rangeLane);
      bandRegular = m_rangeLane.regular;
      break;
    case 2:
      DeviationInto(prices, m_channelPeriod, m_bands, &m_bandLane);
      bandRegular = m_bandLane.regular;
      break;
    default:
      AverageInto(ranges, m_channelPeriod, method, m_bands, &m_bandLane);
      bandRegular = m_bandLane.regular;
      break;
  }

  // Both series end at the newest bar but may start at different ones, so they are matched from
  // the end. With 100 bars, simple averages and periods 20 and 10 there are 81 middles and 91
  // widths: the first 10 widths are skipped and the lines start at bar 19.
  const size_t points = std::min(m_window.size(), m_bands.size());
  if (points == 0) return;
  const double* middle = m_window.data() + (m_window.size() - points);
  const double* band = m_bands.data() + (m_bands.size() - points);
  const int32_t firstBar = count - static_cast<int32_t>(points);
  const double d = m_deviation;
  double* upper = m_values[0].Run(firstBar, points);
  double* mid = m_values[1].Run(firstBar, points);
  double* lower = m_values[2].Run(firstBar, points);
  for (size_t k = 0; k < points; ++k) {
    const double m = middle[k];
    const double w = band[k];
    // A middle of 50, a width of 1.5 and a multiplier of 2 give 53 and 47.
    upper[k] = m + d * w;
    mid[k] = m;
    lower[k] = m - d * w;
  }
  // Live bars go on from here in a few steps each when both series ended in
  // a running step; else each live bar computes everything.
  m_liveReady = m_middleLane.regular && bandRegular;
  m_liveBars = count;
  // Kept so that LiveReady notices a parameter changed since this pass; the lanes would otherwise
  // go on with the old settings.
  m_liveParameters = CurrentParameters();
}

CStudyKC::Snapshot CStudyKC::CurrentParameters() const {
  return {m_periods[0], m_param1, m_bandPrice, m_channelPeriod, m_channelMethod, m_deviation};
}

// The bar count must equal the number of bars computed, so bars added or removed without a step
// also force a full computation.
bool CStudyKC::LiveReady() const {
  return m_liveReady && !m_values[1].empty() && m_pSeries && m_pSeries->GetBarCount() == m_liveBars &&
         CurrentParameters() == m_liveParameters;
}

// Moves the middle lane and the lane of the chosen band width by the same bar. Both must step
// exactly once per new bar, or the lines would mix values of different bars.
void CStudyKC::StepLive(const CPriceBar& bar, bool replace) {
  const double price = GetPrice(bar);
  const double m = m_middleLane.Step(price, replace);
  double w = 0.0;
  switch (m_channelMethod) {
    case 1: w = m_rangeLane.Step(bar.GetHigh(), bar.GetLow(), bar.GetClose(), replace); break;
    case 2: w = m_bandLane.Deviation(price, replace); break;
    default: w = m_bandLane.Step(bar.GetHigh() - bar.GetLow(), replace); break;
  }
  const double d = m_deviation;
  if (replace) {
    // Replacing changes values in place, so bar numbers and the count stay as they are.
    m_window.back() = m;
    m_bands.back() = w;
    m_values[0].back().value = m + d * w;
    m_values[1].back().value = m;
    m_values[2].back().value = m - d * w;
    return;
  }
  // The count before the increment is the new bar's index: after 100 bars the point goes to bar
  // 100 and the count becomes 101.
  const int32_t at = m_liveBars++;
  m_window.push_back(m);
  m_bands.push_back(w);
  m_values[0].push_back({at, m + d * w});
  m_values[1].push_back({at, m});
  m_values[2].push_back({at, m - d * w});
}

void CStudyKC::AddBar(const CPriceBar& bar, int32_t position) {
  if (!IsPricedSeries()) return;
  // The series does not hold the new bar yet, so its position must be the next free one.
  if (LiveReady() && position == m_liveBars) {
    StepLive(bar, false);
  } else {
    // The new bar is computed with the rest, also the bar that first makes
    // the series long enough, as a full computation after it would.
    Compute(&bar);
  }
  CheckMinder();
}

void CStudyKC::UpdateLastBar() {
  // An empty series has no last bar to read.
  if (!IsPricedSeries() || m_pSeries->GetBarCount() == 0) return;
  if (LiveReady())
    StepLive(*m_pSeries->GetLastBar(), true);
  else
    Compute(nullptr);
}

// ---- drawing ----

void CStudyKC::CalcMinMax() {
  if (IsPricedSeries()) CStudy::CalcMinMax();
}

void CStudyKC::Draw(CChartDC& dc) { DrawIfPriced(dc); }

void CStudyKC::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  dc.Save();
  char text[400];
  // For example "KC(EMA, 10)(D, 1.0)(KC, 10)": average and period, multiplier, then band width
  // method and its period. It takes the upper line's colour and is shown even when that line is
  // hidden.
  std::snprintf(text, sizeof text, "%s(%s, %d)(D, %.1f)(%s, %d)", GetTitle().c_str(), AverageName(m_param1),
                int{m_periods[0]}, m_deviation, ChannelName(m_channelMethod), m_channelPeriod);
  dc.SetTextColor(GetLineColor(0));
  dc.TextOut(x, y, text);
  x += dc.GetTextExtent(text).cx;
  static const char* const kNames[] = {"Upper", "Middle", "Lower"};
  for (int k = 0; k < 3; ++k) {
    if (GetLineType(k) == kHiddenLine) continue;
    const CStudyValueArray& line = m_values[static_cast<size_t>(k)];
    // Without a bar to look up, an empty line shows 0 rather than a dash.
    double value = 0.0;
    if (useBar)
      value = GetValueAt(k, bar);
    else if (!line.empty())
      value = line.back().value;
    std::snprintf(text, sizeof text, "%s %.*f  ", kNames[k], IkhLegendDecimals(value), value);
    dc.SetTextColor(GetLineColor(k));
    dc.TextOut(x, y, text);
    // `x` belongs to the caller and moves past each text, so whatever is drawn next continues on
    // the same row.
    x += dc.GetTextExtent(text).cx;
  }
  dc.TextOut(x, y, "     ");
  dc.Restore();
}
