#include "studies/indicators/study_nvi.h"

#include <utility>

#include "history/series/price_series.h"
#include "settings/app_settings.h"
#include "studies/framework/param_period.h"
#include "studies/framework/study_param_catalog.h"

double VolumeStudyPrice(const CPriceBar& bar, int32_t field) {
  switch (field) {
    case 0: return bar.GetOpen();
    case 1: return bar.GetHigh();
    case 2: return bar.GetLow();
    default: return bar.GetClose();
  }
}

CStudyNVI::CStudyNVI(int16_t kind) { Init(kind); }

CStudyNVI::CStudyNVI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, int16_t kind)
    : CStudy(chart, series, seriesIndex) {
  Init(kind);
}

void CStudyNVI::Init(int16_t kind) {
  m_kind = kind == kPositive ? kPositive : kNegative;
  m_type = m_kind == kPositive ? 528 : 527;
  m_lineCount = 1;
  LoadDefaultStyles();
}

std::string CStudyNVI::GetTitle() const { return m_kind == kPositive ? "PVI" : "NVI"; }

void CStudyNVI::LoadDefaultStyles() {
  int lineCount = m_lineCount;
  std::vector<CHorizonLine> unused;
  GetStudyDefaultStyles(AppSettings(), m_type, m_lineStyles, unused, lineCount);
}

void CStudyNVI::SaveDefaultStyles() { StoreStudyDefaultStyles(AppSettings(), m_type, m_lineStyles); }

std::unique_ptr<CStudyParamData> CStudyNVI::CreateParamData() {
  auto page = std::make_unique<CStdPRICEParaData>(this, GetNameId(), false);
  page->SetParameters(&m_sheetPrice);
  return page;
}

bool CStudyNVI::Properties() {
  m_sheetPrice = m_priceField;
  const bool ok = CStudy::Properties();
  SetPriceField(m_sheetPrice);
  return ok;
}

void CStudyNVI::FillDefaultParams(CStudyParamData& page) {
  if (auto* price = dynamic_cast<CStdPRICEParaData*>(&page)) price->m_price = 3;
}

void CStudyNVI::SetStudyData() { Compute(nullptr); }

void CStudyNVI::Compute(const CPriceBar* next) {
  // The line is emptied but keeps its room for the next computation.
  CStudyValueArray room = std::move(m_values[0]);
  ClearValues();
  room.clear();
  m_values[0] = std::move(room);
  m_state = State{};
  m_before = State{};
  m_live = false;
  m_prices.clear();
  m_volumes.clear();
  if (!m_pSeries) return;
  const int32_t held = m_pSeries->GetBarCount();
  const size_t count = static_cast<size_t>(held) + (next ? 1 : 0);
  m_prices.resize(count);
  m_volumes.resize(count);
  for (int32_t i = 0; i < held; ++i) {
    const CPriceBar& bar = *m_pSeries->PeekBar(i);
    m_prices[static_cast<size_t>(i)] = VolumeStudyPrice(bar, m_priceField);
    m_volumes[static_cast<size_t>(i)] = bar.GetVolume();
  }
  if (next) {
    m_prices.back() = VolumeStudyPrice(*next, m_priceField);
    m_volumes.back() = next->GetVolume();
  }
  m_live = true;
  m_values[0].reserve(count);
  // Only the newest bar's step is ever taken back.
  for (size_t i = 0; i < count; ++i) {
    if (i + 1 == count) m_before = m_state;
    Step(static_cast<int32_t>(i));
  }
}

void CStudyNVI::Step(int32_t i) {
  State& s = m_state;
  // A lone bar gets no point: the index starts once there are two.
  if (i == 1) m_values[0].push_back({0, kStartIndex});
  if (i >= 1) {
    const size_t at = static_cast<size_t>(i);
    const bool moves = m_kind == kPositive ? m_volumes[at] > m_volumes[at - 1] : m_volumes[at] < m_volumes[at - 1];
    const double previous = m_prices[at - 1];
    if (!moves) {
      m_values[0].push_back({i, s.index});
    } else if (previous != 0.0) {
      s.index = s.index + s.index * (m_prices[at] - previous) / previous;
      m_values[0].push_back({i, s.index});
    }
    // A previous price of 0 gives no relative change: no point, and the
    // index goes on unchanged.
  }
  s.points = m_values[0].size();
}

void CStudyNVI::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_live || static_cast<size_t>(position) != m_prices.size()) {
    Compute(&bar);
    if (m_live) CheckMinder();
    return;
  }
  m_prices.push_back(VolumeStudyPrice(bar, m_priceField));
  m_volumes.push_back(bar.GetVolume());
  m_before = m_state;
  Step(position);
  CheckMinder();
}

void CStudyNVI::UpdateLastBar() {
  if (!m_live || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  if (static_cast<size_t>(newest) + 1 != m_prices.size()) {
    Compute(nullptr);
    return;
  }
  const CPriceBar& bar = *m_pSeries->GetLastBar();
  m_prices.back() = VolumeStudyPrice(bar, m_priceField);
  m_volumes.back() = bar.GetVolume();
  m_state = m_before;
  m_values[0].resize(m_before.points);
  Step(newest);
}

// ---- study factory ----

std::unique_ptr<CStudy> CStudyNVI::MakeNegative(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyNVI>(chart, series, 0, kNegative);
}

std::unique_ptr<CStudy> CStudyNVI::MakePositive(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyNVI>(chart, series, 0, kPositive);
}

std::unique_ptr<CStudy> CStudyNVI::EmptyNegative() { return std::make_unique<CStudyNVI>(kNegative); }

std::unique_ptr<CStudy> CStudyNVI::EmptyPositive() { return std::make_unique<CStudyNVI>(kPositive); }

// The price page: the price index in i32[0], -1 when none was chosen.
void CStudyNVI::ApplyNew(CStudy& study, const CNewStudyParamVars& vars) {
  if (vars.i32[0] >= 0) study.SetPriceField(vars.i32[0]);
}
