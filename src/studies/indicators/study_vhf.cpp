#include "studies/indicators/study_vhf.h"

#include <algorithm>
#include <cmath>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_period.h"
#include "studies/framework/study_param_catalog.h"

void CStudyVHF::CBarQueue::Reset(size_t capacity) {
  size_t size = 1;
  while (size < capacity) size <<= 1;
  m_ring.assign(size, 0);
  m_mask = size - 1;
  m_head = 0;
  m_size = 0;
  m_droppedBack.clear();
  m_droppedFront.clear();
}

void CStudyVHF::CBarQueue::Undo() {
  --m_size;
  for (auto it = m_droppedBack.rbegin(); it != m_droppedBack.rend(); ++it) PushBack(*it);
  for (auto it = m_droppedFront.rbegin(); it != m_droppedFront.rend(); ++it) {
    m_head = (m_head + m_mask) & m_mask;
    m_ring[m_head] = *it;
    ++m_size;
  }
  m_droppedBack.clear();
  m_droppedFront.clear();
}

CStudyVHF::CStudyVHF() {
  m_type = 532;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  LoadDefaultStyles();
}

CStudyVHF::CStudyVHF(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_type = 532;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  LoadDefaultStyles();
}

std::string CStudyVHF::GetTitle() const { return "VHF(" + std::to_string(m_periods[0]) + ")"; }

void CStudyVHF::Serialize(CArchive& ar) {
  CStudySMA::Serialize(ar);
  if (ar.IsLoading()) m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kPeriodHigh);
}

std::unique_ptr<CStudyParamData> CStudyVHF::CreateParamData() {
  auto page = std::make_unique<CStdVHFParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[0], &m_sheetPrice);
  return page;
}

bool CStudyVHF::Properties() {
  const bool ok = PropertiesWithPrice(*this, m_sheetPrice);
  m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kPeriodHigh);
  return ok;
}

void CStudyVHF::FillDefaultParams(CStudyParamData& page) {
  // The period stays as it is.
  if (auto* vhf = dynamic_cast<CStdVHFParaData*>(&page))
    vhf->m_price = 3;
  else
    m_priceField = 3;
}

void CStudyVHF::SetStudyData() { Compute(nullptr); }

void CStudyVHF::Compute(const CPriceBar* next) {
  ClearValues();
  m_steps.Reset();
  m_prices.clear();
  if (!m_pSeries || m_periods[0] < kPeriodLow) return;
  ApplyTickPriceRule();
  const size_t count = ReadPriceValues(*m_pSeries, next, m_priceField, m_prices);
  const size_t n = m_periods[0];
  const double* p = m_prices.data();
  // The extremes of every window at once, without branches: within blocks
  // of n bars the running extremes from the block's start (ahead) and from
  // its end (behind); a window is the end of one block and the start of
  // the next.
  m_ahead.resize(2 * count);
  m_behind.resize(2 * count);
  double* aheadHigh = m_ahead.data();
  double* aheadLow = aheadHigh + count;
  double* behindHigh = m_behind.data();
  double* behindLow = behindHigh + count;
  for (size_t block = 0; block < count; block += n) {
    const size_t end = std::min(count, block + n);
    aheadHigh[block] = aheadLow[block] = p[block];
    for (size_t i = block + 1; i < end; ++i) {
      aheadHigh[i] = std::max(aheadHigh[i - 1], p[i]);
      aheadLow[i] = std::min(aheadLow[i - 1], p[i]);
    }
    behindHigh[end - 1] = behindLow[end - 1] = p[end - 1];
    for (size_t i = end - 1; i-- > block;) {
      behindHigh[i] = std::max(behindHigh[i + 1], p[i]);
      behindLow[i] = std::min(behindLow[i + 1], p[i]);
    }
  }
  if (count > n) m_values[0].reserve(count - n);
  m_steps.StepAll(*this, count, [&](int32_t bar) {
    const size_t i = static_cast<size_t>(bar);
    const size_t first = i + 1 >= n ? i + 1 - n : 0;
    Step(bar, std::max(behindHigh[first], aheadHigh[i]) - std::min(behindLow[first], aheadLow[i]));
  });
  // The live steps go on with the extremes of the newest window.
  m_highest.Reset(n + 1);
  m_lowest.Reset(n + 1);
  for (size_t i = count > n ? count - n : 0; i < count; ++i) PushExtremes(static_cast<int32_t>(i));
}

void CStudyVHF::PushExtremes(int32_t i) {
  const int32_t oldest = i - m_periods[0] + 1;
  m_highest.Push(i, oldest, m_prices.data(), [](double a, double b) { return a >= b; });
  m_lowest.Push(i, oldest, m_prices.data(), [](double a, double b) { return a <= b; });
}

void CStudyVHF::Step(int32_t i, double range) {
  State& s = m_steps.Now();
  const int32_t n = m_periods[0];
  const double* p = m_prices.data();
  // The change window holds the changes of bars i - n + 1 to i.
  if (i >= 1) {
    const double change = std::fabs(p[i] - p[i - 1]);
    s.changeSum += change;
    if (change != 0.0) ++s.moving;
    if (i - n >= 1) {
      const double leaving = std::fabs(p[i - n] - p[i - n - 1]);
      s.changeSum -= leaving;
      if (leaving != 0.0) --s.moving;
    }
    if (s.moving == 0) s.changeSum = 0.0;
  }
  if (i >= n) {
    m_values[0].push_back({i, s.changeSum == 0.0 ? 0.0 : std::fabs(range) / s.changeSum});
  }
}

double CStudyVHF::WindowRange() const { return m_prices[m_highest.Front()] - m_prices[m_lowest.Front()]; }

void CStudyVHF::AddBar(const CPriceBar& bar, int32_t position) {
  m_steps.AddBar(
      *this, position, m_prices.size(), [&] { Compute(&bar); }, [&] { m_prices.push_back(GetPrice(bar)); },
      [this](int32_t i) {
        PushExtremes(i);
        Step(i, WindowRange());
      });
}

void CStudyVHF::UpdateLastBar() {
  m_steps.UpdateLastBar(
      *this, m_prices.size(), [this] { Compute(nullptr); },
      [this](const CPriceBar& bar) { m_prices.back() = GetPrice(bar); },
      [this](int32_t i) {
        // The queues take the newest bar back and in again at its new price.
        m_highest.Undo();
        m_lowest.Undo();
        PushExtremes(i);
        Step(i, WindowRange());
      });
}

// ---- study factory ----

// The built-in parameter text: "28,3," (period, price index).
std::unique_ptr<CStudy> CStudyVHF::MakeNew(CChart* chart, CPriceSeries* series, int) {
  auto study = std::make_unique<CStudyVHF>(chart, series, 0, kBuiltInPeriod);
  study->SetPriceField(3);
  return study;
}

// The VHF page: period u16[0], price i32[0].
void CStudyVHF::ApplyNew(CStudy& study, const CNewStudyParamVars& vars) {
  auto& vhf = static_cast<CStudyVHF&>(study);
  vhf.m_periods[0] = std::clamp(vars.u16[0], kPeriodLow, kPeriodHigh);
  if (vars.i32[0] >= 0) vhf.SetPriceField(vars.i32[0]);
}
