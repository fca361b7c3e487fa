#include "studies/indicators/study_cmo.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_flow_common.h"
#include "studies/indicators/study_oneperiod.h"

namespace {

double OscillatorOf(const CMoveSums& s) {
  const double total = s.up + s.down;
  return total != 0.0 ? (s.up - s.down) / total * 100.0 : 0.0;
}

void AddReferenceLines(std::vector<CHorizonLine>& lines) {
  lines.clear();
  for (double value : {50.0, 0.0, -50.0}) lines.push_back({value, 23, 1, 0});
}

}  // namespace

double CStudyCMO::InputPrice(const CPriceBar& bar, int32_t field) { return ColumnValue(bar, PriceFieldColumn(field)); }

CStudyCMO::CStudyCMO() {
  m_type = 582;
  m_lineCount = 1;
  m_periods[0] = 5;
  AddReferenceLines(m_horizonLines);
  LoadDefaultStyles();
}

CStudyCMO::CStudyCMO(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudy(chart, series, seriesIndex) {
  m_type = 582;
  m_lineCount = 1;
  m_periods[0] = period;
  AddReferenceLines(m_horizonLines);
  LoadDefaultStyles();
}

uint16_t CStudyCMO::ValidPeriod() const {
  const uint16_t n = m_periods[0];
  return n >= 2 && n <= kMaxPeriod ? n : 0;
}

std::string CStudyCMO::GetTitle() const {
  char text[32];
  std::snprintf(text, sizeof text, "CMO(%u)", m_periods[0]);
  return text;
}

uint16_t CStudyCMO::GetPeriod(int index) const { return index == 1 ? m_periods[0] : CStudy::GetPeriod(index); }

void CStudyCMO::SetStudyData() {
  ClearValues();
  m_prices.clear();
  m_priceBase = 0;
  m_before = {};
  m_last = {};
  m_ready = false;
  const int32_t n = ValidPeriod();
  if (!m_pSeries || n == 0) return;
  // The prices are kept even for a series too short for a point, so that
  // live bars can build on them.
  const int32_t count = m_pSeries->GetBarCount();
  const std::span<const double> prices = m_pSeries->GetColumn(PriceFieldColumn(m_priceField));
  // The live steps read the newest n + 2 prices at most: only those are
  // kept, not a copy of the column.
  const size_t kept = std::min(prices.size(), static_cast<size_t>(n) + 2);
  m_prices.assign(prices.end() - static_cast<std::ptrdiff_t>(kept), prices.end());
  m_priceBase = static_cast<int32_t>(prices.size() - kept);
  m_ready = true;
  if (count <= n) return;
  const double* p = prices.data();
  const auto priceAt = [p](int32_t j) { return p[j]; };
  double* out = m_values[0].Run(n, static_cast<size_t>(count - n));
  // As SlideMoves takes each bar, the window's start modulo n followed bar
  // by bar rather than divided out.
  CMoveSums before, last;
  int32_t phase = 1 % n;
  int32_t t = n;
  const auto stepTo = [&](int32_t end) {
    for (; t < end; ++t) {
      before = last;
      last = SlideMovesAt(before, t, n, t == n || phase == 0, priceAt);
      phase = phase + 1 == n ? 0 : phase + 1;
      out[t - n] = OscillatorOf(last);
    }
  };
  // The first window is summed afresh, and from bar 2n - 1 on every n-th:
  // each of those starts a stretch of n bars whose sums wait on nothing
  // before it. After the first stretch, four runs of whole stretches (a
  // quarter each) go side by side, each bar stepped as above, so four chains
  // of sums overlap instead of each bar waiting on the one before. A whole
  // stretch at least is left to the steps above, which give the sums the
  // live steps go on from.
  stepTo(std::min(count, 2 * n - 1));
  constexpr int32_t kLanes = 4;
  const int32_t run = ((count - t) / n - 1) / kLanes;
  if (run > 0) {
    const int32_t span = run * n;
    for (int32_t r = 0; r < run; ++r) {
      const int32_t at = t + r * n;
      CMoveSums lanes[kLanes];
      for (int32_t k = 0; k < kLanes; ++k) {
        lanes[k] = SlideMovesAt(CMoveSums{}, at + k * span, n, true, priceAt);
        out[at + k * span - n] = OscillatorOf(lanes[k]);
      }
      for (int32_t j = 1; j < n; ++j)
        for (int32_t k = 0; k < kLanes; ++k) {
          const int32_t u = at + k * span + j;
          lanes[k] = SlideMovesAt(lanes[k], u, n, false, priceAt);
          out[u - n] = OscillatorOf(lanes[k]);
        }
    }
    // A whole number of stretches: the phase is where it was.
    t += kLanes * span;
  }
  stepTo(count);
  m_before = before;
  m_last = last;
}

void CStudyCMO::StepNewest(bool replace) {
  const int32_t n = ValidPeriod();
  const int32_t t = m_priceBase + static_cast<int32_t>(m_prices.size()) - 1;
  if (t < n) return;
  if (!replace) m_before = m_last;
  m_last =
      SlideMoves(m_before, t, n, t == n, [this](int32_t j) { return m_prices[static_cast<size_t>(j - m_priceBase)]; });
  const double value = OscillatorOf(m_last);
  CStudyValueArray& line = m_values[0];
  if (replace && !line.empty() && line.back().bar == t)
    line.back().value = value;
  else
    line.push_back({t, value});
}

void CStudyCMO::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries || ValidPeriod() == 0) return;
  // The price array must hold every bar before this one.
  if (!m_ready || m_priceBase + static_cast<int32_t>(m_prices.size()) != position) return;
  m_prices.push_back(InputPrice(bar, m_priceField));
  // Twice the prices a step reads, then back to those: a bar moves no more
  // than a few on average.
  const size_t kept = static_cast<size_t>(ValidPeriod()) + 2;
  if (m_prices.size() >= 2 * kept) {
    const size_t dropped = m_prices.size() - kept;
    m_prices.erase(m_prices.begin(), m_prices.begin() + static_cast<std::ptrdiff_t>(dropped));
    m_priceBase += static_cast<int32_t>(dropped);
  }
  const size_t before = m_values[0].size();
  StepNewest(false);
  if (m_values[0].size() > before) CheckMinder();
}

void CStudyCMO::UpdateLastBar() {
  if (!m_pSeries || ValidPeriod() == 0 || !m_ready || m_prices.empty()) return;
  if (m_priceBase + static_cast<int32_t>(m_prices.size()) != m_pSeries->GetBarCount()) return;
  // The newest price is replaced even before the first point, so that a
  // later bar's window reads what the series holds.
  m_prices.back() = InputPrice(*m_pSeries->GetLastBar(), m_priceField);
  StepNewest(true);
}

// ---- parameters, styles, archive ----

std::unique_ptr<CStudyParamData> CStudyCMO::CreateParamData() {
  auto page = std::make_unique<CStdVHFParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[0], &m_sheetPrice);
  return page;
}

bool CStudyCMO::Properties() {
  // The page edits a copy of the price field, applied when the sheet closes.
  return PropertiesWithPrice(*this, m_sheetPrice);
}

void CStudyCMO::FillDefaultParams(CStudyParamData& page) {
  if (auto* vhf = dynamic_cast<CStdVHFParaData*>(&page)) {
    vhf->m_period = kDefaultPeriod;
    return;
  }
  m_periods[0] = kDefaultPeriod;
  SetPriceField(3);
}

void CStudyCMO::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  SerializeOnePeriod(ar, m_periods[0]);
}
