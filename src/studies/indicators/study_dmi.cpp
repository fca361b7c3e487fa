#include "studies/indicators/study_dmi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/chart_dc.h"
#include "chart/chart_element.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "shell/controls/color_palette.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_rsi.h"
#include "studies/indicators/study_texts.h"

namespace {

constexpr uint16_t kBuiltInPeriod = 14;
// Divisors smaller than this count as zero in Smooth, which then gives 0 instead of dividing.
constexpr double kTiny = 1e-7;

struct Moves {
  double plusDM, minusDM, trueRange;
};

// The directional movements and true range of a bar against the bar
// before it; equal moves count for neither side.
inline Moves MovesOf(double high, double low, double prevHigh, double prevLow, double prevClose) {
  const double up = high - prevHigh;
  const double down = prevLow - low;
  Moves m;
  // Only the larger of two positive moves counts. Against a bar with high 102, low 98 and close
  // 100, a bar with high 105 and low 97 has up = 3 and down = 1, so plusDM is 3 and minusDM 0.
  m.plusDM = up > 0 && (down <= 0 || up > down) ? up : 0.0;
  m.minusDM = down > 0 && (up <= 0 || down > up) ? down : 0.0;
  // The previous close brings gaps in: with a high of 105, a low of 103 and a previous close of
  // 100 the bar's own range is 2 but its true range 5.
  m.trueRange = std::max(high - low, std::max(std::fabs(high - prevClose), std::fabs(low - prevClose)));
  return m;
}

// Wilder's smoothing of the three sums, then +DI, -DI and DX.
inline void Smooth(CStudyDMI::State& s, const Moves& m, double n, double& plusDI, double& minusDI, double& dx) {
  // Each sum loses an n-th of itself before the new move enters: with n = 14, a sum of 28 and a
  // move of 3 give 28 - 2 + 3 = 29.
  s.plusDM = s.plusDM - s.plusDM / n + m.plusDM;
  s.minusDM = s.minusDM - s.minusDM / n + m.minusDM;
  s.trueRange = s.trueRange - s.trueRange / n + m.trueRange;
  if (std::fabs(s.trueRange) < kTiny) {
    plusDI = minusDI = 0.0;
  } else {
    plusDI = s.plusDM / s.trueRange * 100;
    minusDI = s.minusDM / s.trueRange * 100;
  }
  // The gap between the two lines as a share of their total: a +DI of 30 and a -DI of 10 give 20 /
  // 40 * 100 = 50. When both are 0, as in a flat market, DX is 0 too.
  dx = std::fabs(plusDI + minusDI) < kTiny ? 0.0 : std::fabs(plusDI - minusDI) / (plusDI + minusDI) * 100;
}

}  // namespace

// ---- construction ----

CStudyDMI::CStudyDMI() { Init(); }

CStudyDMI::CStudyDMI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t adxPeriod, uint16_t diPeriod)
    : CStudy(chart, series, seriesIndex) {
  m_periods[1] = adxPeriod;
  m_periods[2] = diPeriod;
  Init();
}

void CStudyDMI::Init() {
  m_type = 510;
  m_lineCount = 3;
  // The line order is fixed: Compute, Step's out array, the legend names and the legend parts all
  // take 0 as the ADX, 1 as the +DI and 2 as the -DI.
  m_lineStyles[0].color = 14;
  m_lineStyles[1].color = 12;
  m_lineStyles[2].color = 7;
  LoadDefaultStyles();
}

// Stores the periods as given and computes nothing; the lines and the saved sums still belong to
// the old periods until the next full computation.
void CStudyDMI::SetPeriods(uint16_t adxPeriod, uint16_t diPeriod) {
  m_periods[1] = adxPeriod;
  m_periods[2] = diPeriod;
}

uint16_t CStudyDMI::GetPeriod(int index) const {
  if (index == 1) return m_periods[1];
  if (index == 2) return m_periods[2];
  return kBuiltInPeriod;
}

// ---- computation ----

void CStudyDMI::SetStudyData() { Compute(nullptr); }

void CStudyDMI::Compute(const CPriceBar* next) {
  ClearValues();
  m_saved.clear();
  // A series of ticks or snapshots has no high and low.
  if (!IsPricedSeries()) return;
  const int32_t m = m_periods[1];
  const int32_t n = m_periods[2];
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  // Both smoothings divide by their period.
  if (m == 0 || n == 0 || count == 0 || count < m || count < n) return;
  const double* high = SeriesColumn(*m_pSeries, next, kColumnHigh, m_highScratch).data();
  const double* low = SeriesColumn(*m_pSeries, next, kColumnLow, m_lowScratch).data();
  const double* close = SeriesColumn(*m_pSeries, next, kColumnClose, m_closeScratch).data();
  auto moves = [high, low, close](int32_t t) {
    return MovesOf(high[t], low[t], high[t - 1], low[t - 1], close[t - 1]);
  };

  State s;
  // Bar 0 has no bar before it, so the plain starting sums hold n - 1 moves, from bars 1 to n - 1.
  // Smoothing begins at bar n.
  for (int32_t t = 1; t < n; ++t) {
    const Moves mv = moves(t);
    s.plusDM += mv.plusDM;
    s.minusDM += mv.minusDM;
    s.trueRange += mv.trueRange;
  }
  // +DI and -DI have a point from bar n on, the ADX from bar n + m on.
  double* plusOut = nullptr;
  double* minusOut = nullptr;
  double* adxOut = nullptr;
  if (count > n) {
    plusOut = m_values[1].Run(n, static_cast<size_t>(count - n));
    minusOut = m_values[2].Run(n, static_cast<size_t>(count - n));
  }
  if (count > n + m) adxOut = m_values[0].Run(n + m, static_cast<size_t>(count - n - m));
  const double dn = n;
  double plusDI = 0.0;
  double minusDI = 0.0;
  double dx = 0.0;
  double dxSum = 0.0;
  // The DX of bars n to n + m - 1 only feeds the ADX's starting average and gives no ADX point.
  // With both periods 14 those are bars 14 to 27, and the first ADX point is at bar 28, which
  // takes 29 bars.
  const int32_t seedEnd = std::min(n + m, count);
  for (int32_t t = n; t < seedEnd; ++t) {
    Smooth(s, moves(t), dn, plusDI, minusDI, dx);
    plusOut[t - n] = plusDI;
    minusOut[t - n] = minusDI;
    dxSum += dx;
  }
  // The seed divides by m even when the series ended before m bars.
  s.adx = dxSum / m;
  State before;
  for (int32_t t = n + m; t < count; ++t) {
    before = s;
    Smooth(s, moves(t), dn, plusDI, minusDI, dx);
    // The old average weighs m - 1 parts and the new DX one: with m = 14, an ADX of 20 and a DX of
    // 34 give (13 * 20 + 34) / 14 = 21.
    s.adx = ((m - 1) * s.adx + dx) / m;
    plusOut[t - n] = plusDI;
    minusOut[t - n] = minusDI;
    adxOut[t - n - m] = s.adx;
  }
  const int32_t last = count - 1;
  // The layout shared by m_window and m_saved: high, low and close of the bar, then the three
  // smoothed sums and the ADX. AddBar and UpdateLastBar read these by index, so the order must
  // change everywhere at once.
  m_window = {high[last], low[last], close[last], s.plusDM, s.minusDM, s.trueRange, s.adx};
  if (count >= 2)
    m_saved = {high[last - 1], low[last - 1],    close[last - 1], before.plusDM,
               before.minusDM, before.trueRange, before.adx};
}

// Moves `state` on by one bar with the same formulas as Compute's main loop. `previous` is the
// high, low and close of the bar before, which is why a whole saved window can be passed: they are
// its first three entries.
void CStudyDMI::Step(State& state, const double previous[3], double high, double low, double out[3]) const {
  const double m = m_periods[1];
  double dx = 0.0;
  Smooth(state, MovesOf(high, low, previous[0], previous[1], previous[2]), m_periods[2], out[1], out[2], dx);
  state.adx = ((m - 1) * state.adx + dx) / m;
  out[0] = state.adx;
}

void CStudyDMI::AddBar(const CPriceBar& bar, int32_t position) {
  if (!IsPricedSeries()) return;
  if (m_values[0].empty()) {
    // Until the ADX has begun the new bar is taken by a full computation
    // over the series and the bar, as the next one would.
    Compute(&bar);
    if (!m_values[0].empty()) CheckMinder();
    return;
  }
  if (!HasWindow()) return;
  // Must come before m_window is overwritten: the state of the bar that was newest becomes the
  // starting point for later changes to the new one.
  m_saved = m_window;
  State s{m_window[3], m_window[4], m_window[5], m_window[6]};
  double out[3];
  Step(s, m_window.data(), bar.GetHigh(), bar.GetLow(), out);
  m_window = {bar.GetHigh(), bar.GetLow(), bar.GetClose(), s.plusDM, s.minusDM, s.trueRange, s.adx};
  m_values[0].push_back({position, out[0]});
  m_values[1].push_back({position, out[1]});
  m_values[2].push_back({position, out[2]});
  CheckMinder();
}

void CStudyDMI::UpdateLastBar() {
  if (!IsPricedSeries() || m_pSeries->GetBarCount() == 0) return;
  if (m_values[0].empty()) {
    // +DI and -DI may already have a point at the newest bar: the short
    // series is computed again.
    if (!m_values[1].empty()) Compute(nullptr);
    return;
  }
  if (!HasWindow() || m_saved.size() != 7) return;
  const CPriceBar& bar = *m_pSeries->GetLastBar();
  // Starts from the state before the newest bar and leaves m_saved alone, so repeated changes to
  // one bar replace each other instead of adding up.
  State s{m_saved[3], m_saved[4], m_saved[5], m_saved[6]};
  double out[3];
  Step(s, m_saved.data(), bar.GetHigh(), bar.GetLow(), out);
  m_window = {bar.GetHigh(), bar.GetLow(), bar.GetClose(), s.plusDM, s.minusDM, s.trueRange, s.adx};
  for (int line = 0; line < 3; ++line)
    if (!m_values[static_cast<size_t>(line)].empty()) m_values[static_cast<size_t>(line)].back().value = out[line];
}

// ---- texts and drawing ----

std::string CStudyDMI::GetTitle() const {
  const std::string symbol = m_pChart ? m_pChart->GetSeriesSymbol(m_seriesIndex) : std::string();
  char text[64];
  // The ADX period comes first, then the DI period. For a symbol XYZ and periods of 14 the title
  // is "DMI(XYZ, 14 , 14)"; without a chart the symbol is empty.
  std::snprintf(text, sizeof text, ", %d , %d)", m_periods[1], m_periods[2]);
  return "DMI(" + symbol + text;
}

int CStudyDMI::GetLegendItem(int part, std::string& text, ChartColor& colour) const {
  static const char* const kNames[] = {", ADX", ", +DX", ", -DX"};
  int line = 0;
  char number[400];
  // The parts are pieces of one text, joined in order: heading with symbol and ADX period, the
  // three lines with their newest values, then the bracket. A line without points shows its name
  // alone, and a part outside 0 to 4 returns false.
  switch (part) {
    case 0: {
      const std::string symbol = m_pChart ? m_pChart->GetSeriesSymbol(m_seriesIndex) : std::string();
      // The one period the shared legend shows: the ADX period, the
      // period of the line it is drawn in.
      std::snprintf(number, sizeof number, ", %d", m_periods[1]);
      RegisterIndicatorTexts();
      text = LoadResString(GetNameId()) + "(" + symbol + number;
      break;
    }
    case 1:
    case 2:
    case 3: {
      line = part - 1;
      const CStudyValueArray& values = GetValues(line);
      text = kNames[line];
      if (!values.empty()) {
        std::snprintf(number, sizeof number, " %.3f", values.back().value);
        text += number;
      }
      break;
    }
    case 4: text = ")"; break;
    default: return false;
  }
  int index = GetLineColorIndex(line);
  colour = static_cast<ChartColor>(ColorFromIndex(index));
  return true;
}

void CStudyDMI::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  const std::string names[3] = {TitleWithPeriod("ADX", m_periods[1]), "+DI", "-DI"};
  DrawNamedLinesLegend(*this, dc, bar, useBar, x, y, names, 3, OscValueText);
}

// Without priced bars nothing is drawn and the result is true; Compute leaves the lines empty for
// such a series.
bool CStudyDMI::DrawLastPoints(CChartDC& dc) { return IsPricedSeries() ? CStudy::DrawLastPoints(dc) : true; }

void CStudyDMI::DrawLastSegments(CChartDC& dc) {
  if (IsPricedSeries()) CStudy::DrawLastSegments(dc);
}

// ---- parameters, styles, archive ----

std::unique_ptr<CStudyParamData> CStudyDMI::CreateParamData() {
  auto page = std::make_unique<CStdTRIXParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[1], &m_periods[2]);
  return page;
}

void CStudyDMI::FillDefaultParams(CStudyParamData& page) {
  // Defaults go into the page's fields when it is of this type, leaving the study's own periods as
  // they are; otherwise they are set on the study directly.
  if (auto* trix = dynamic_cast<CStdTRIXParaData*>(&page)) {
    trix->m_period1 = kBuiltInPeriod;
    trix->m_period2 = kBuiltInPeriod;
    return;
  }
  SetPeriods(kBuiltInPeriod, kBuiltInPeriod);
}

void CStudyDMI::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  // The moving-average block's layout, with only the two periods in use.
  if (ar.IsStoring()) {
    // The zeros fill fields this study doesn't use. Loading reads the same sequence of words and
    // ints and drops them, so whatever follows in the archive is still read from the right place.
    ar.WriteWord(0);
    ar.WriteWord(m_periods[1]);
    ar.WriteWord(m_periods[2]);
    ar.WriteInt(0);
    ar.WriteInt(0);
    ar.WriteWord(0);
    ar.WriteWord(0);
    ar.WriteWord(0);
    return;
  }
  ar.ReadWord();
  const uint16_t adx = ar.ReadWord();
  const uint16_t di = ar.ReadWord();
  ar.ReadInt();
  ar.ReadInt();
  ar.ReadWord();
  ar.ReadWord();
  ar.ReadWord();
  // Loaded periods pass through ClampPeriod with the bounds 2 and 10000. The constructor and
  // SetPeriods apply no such bounds, so Compute still has to test for 0.
  SetPeriods(ClampPeriod(adx, 2, 10000), ClampPeriod(di, 2, 10000));
}
