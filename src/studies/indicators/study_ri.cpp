#include "studies/indicators/study_ri.h"

#include <algorithm>
#include <deque>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_multi.h"

namespace {

constexpr int16_t kRiType = 576;
constexpr uint16_t kDefaultN = 5;
constexpr uint16_t kDefaultM = 3;

}  // namespace

CStudyRI::CStudyRI() { Init(); }

CStudyRI::CStudyRI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t n, uint16_t m)
    : CStudy(chart, series, seriesIndex) {
  SetPeriods(n, m);
  Init();
}

void CStudyRI::Init() {
  m_lineCount = 1;
  m_type = kRiType;
  LoadDefaultStyles();
}

void CStudyRI::SetPeriods(uint16_t n, uint16_t m) {
  m_n = static_cast<uint16_t>(std::clamp<int32_t>(n, kPeriodLow, kPeriodHigh));
  m_m = static_cast<uint16_t>(std::clamp<int32_t>(m, kPeriodLow, kPeriodHigh));
}

// ---- computation ----

double CStudyRI::Ratio(double high, double low, double close, double previousClose) {
  const double tr = std::max({high - low, high - previousClose, previousClose - low});
  return close > previousClose ? tr / (close - previousClose) : tr;
}

double CStudyRI::Raw(double newest, double max, double min) {
  return max - min > 0.0001 ? (newest - min) / (max - min) * 100 : (newest - min) * 100;
}

double CStudyRI::NewestRaw() const {
  const size_t n = m_n;
  const auto end = m_window.end();
  const auto [lo, hi] = std::minmax_element(end - static_cast<std::ptrdiff_t>(n), end);
  return Raw(m_window.back(), *hi, *lo);
}

void CStudyRI::Compute(const CPriceBar* next) {
  ClearValues();
  m_raw.clear();
  m_smooth = m_smoothBefore = 0.0;
  if (!m_pSeries) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  const int32_t n = m_n;
  const int32_t m = m_m;
  if (n == 0 || m == 0 || count < n || count < m || count < 2) return;
  // One ratio per bar from the second.
  m_window.resize(static_cast<size_t>(count - 1));
  const CPriceBar* previous = m_pSeries->PeekBar(0);
  for (int32_t t = 1; t < count; ++t) {
    const CPriceBar* bar = t < held ? m_pSeries->PeekBar(t) : next;
    m_window[static_cast<size_t>(t - 1)] = Ratio(bar->GetHigh(), bar->GetLow(), bar->GetClose(), previous->GetClose());
    previous = bar;
  }
  // The window's extremes through monotonic queues of positions.
  const std::vector<double>& ratio = m_window;
  const int32_t ratios = count - 1;
  std::deque<int32_t> highs;
  std::deque<int32_t> lows;
  if (ratios >= n) m_raw.reserve(static_cast<size_t>(ratios - n + 1));
  for (int32_t j = 0; j < ratios; ++j) {
    const double r = ratio[static_cast<size_t>(j)];
    while (!highs.empty() && ratio[static_cast<size_t>(highs.back())] <= r) highs.pop_back();
    highs.push_back(j);
    while (!lows.empty() && ratio[static_cast<size_t>(lows.back())] >= r) lows.pop_back();
    lows.push_back(j);
    if (highs.front() <= j - n) highs.pop_front();
    if (lows.front() <= j - n) lows.pop_front();
    if (j >= n - 1)
      m_raw.push_back(Raw(r, ratio[static_cast<size_t>(highs.front())], ratio[static_cast<size_t>(lows.front())]));
  }
  const size_t raws = m_raw.size();
  if (raws < 2) return;
  // Raw value k belongs to bar k + n; the first is the seed and gets no point.
  const double a = Alpha();
  double ri = m_raw[0];
  double before = ri;
  CStudyValueArray& line = m_values[0];
  const size_t first = std::max<size_t>(1, static_cast<size_t>(m - 1));
  if (raws > first) line.reserve(raws - first);
  for (size_t k = 1; k < raws; ++k) {
    before = ri;
    ri = a * m_raw[k] + (1 - a) * ri;
    if (k >= first) line.push_back({static_cast<int32_t>(k) + n, ri});
  }
  m_smooth = ri;
  m_smoothBefore = before;
}

void CStudyRI::SetStudyData() { Compute(nullptr); }

void CStudyRI::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries) return;
  if (m_values[0].empty()) {
    // The first point may come with this bar.
    Compute(&bar);
  } else {
    m_window.push_back(Ratio(bar.GetHigh(), bar.GetLow(), bar.GetClose(), m_pSeries->GetLastBar()->GetClose()));
    m_raw.push_back(NewestRaw());
    m_smoothBefore = m_smooth;
    const double a = Alpha();
    m_smooth = a * m_raw.back() + (1 - a) * m_smooth;
    m_values[0].push_back({position, m_smooth});
  }
  CheckMinder();
}

void CStudyRI::UpdateLastBar() {
  CStudyValueArray& line = m_values[0];
  if (!m_pSeries || line.empty() || m_raw.empty() || m_window.size() < 2) return;
  const int32_t held = m_pSeries->GetBarCount();
  if (held < 2) return;
  const CPriceBar& bar = *m_pSeries->GetLastBar();
  m_window.back() = Ratio(bar.GetHigh(), bar.GetLow(), bar.GetClose(), m_pSeries->PeekBar(held - 2)->GetClose());
  m_raw.back() = NewestRaw();
  const double a = Alpha();
  m_smooth = a * m_raw.back() + (1 - a) * m_smoothBefore;
  line.back().value = m_smooth;
}

// ---- parameters, styles, archive ----

std::unique_ptr<CStudyParamData> CStudyRI::CreateParamData() {
  auto page = std::make_unique<CStdRSIParaData>(this, GetNameId(), false);
  page->SetParameters(&m_n, &m_m);
  return page;
}

void CStudyRI::FillDefaultParams(CStudyParamData& page) {
  if (auto* rsi = dynamic_cast<CStdRSIParaData*>(&page)) {
    rsi->m_period = kDefaultN;
    rsi->m_maPeriod = kDefaultM;
    return;
  }
  SetPeriods(kDefaultN, kDefaultM);
}

void CStudyRI::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteWord(m_n);
    ar.WriteWord(m_m);
    return;
  }
  const uint16_t n = ar.ReadWord();
  const uint16_t m = ar.ReadWord();
  SetPeriods(n, m);
}
