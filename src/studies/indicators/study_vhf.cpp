/*
 * Divides the range of the last n prices by the sum of the last n absolute bar-to-bar changes,
 * with points from bar n on. Compute reads the prices into m_prices and runs a fast block pass
 * that leaves the change sum in m_steps and the extremes in two index queues. AddBar and
 * UpdateLastBar go on from that state through PushExtremes, WindowRange and Step. Both paths share
 * Advance, which needs the bars in order and without gaps.
 */
#include "studies/indicators/study_vhf.h"

#include <algorithm>
#include <cmath>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_period.h"
#include "studies/framework/study_param_catalog.h"

// The ring is rounded up to a power of two so that `& m_mask` can replace a modulo: period 28 asks
// for 29 places and gets 32, with mask 31.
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

// The pushed bar is at the back and is removed first. The dropped bars were recorded in the order
// they left, so both lists are walked backwards. Only indexes move, so the newest price may
// already have been overwritten. Only one Push can be taken back.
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
  // The page holds the address of m_periods[0], so the clamp runs whatever the sheet returns.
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
  // The old line is already cleared, so a study that cannot compute shows no stale points. A
  // period of 0 would also keep the block loop below from advancing.
  if (!m_pSeries || m_periods[0] < kPeriodLow) return;
  ApplyTickPriceRule();
  const size_t count = ReadPriceValues(*m_pSeries, next, m_priceField, m_prices);
  const size_t n = m_periods[0];
  const double* p = m_prices.data();
  m_stepped = count;
  m_steps.StepAllFast(
      *this, count,
      [&](int32_t lastBar) {
        const size_t last = static_cast<size_t>(lastBar);
        // The extremes of every window without branches: within blocks of n
        // bars the running extremes from the block's start (ahead) and from
        // its end (behind); a window is the end of one block and the start
        // of the next. A block at a time: its own behind extremes, and the
        // block before's kept.
        m_ahead.resize(2 * n);
        m_behind.resize(2 * n);
        double* behindHigh = m_behind.data();
        double* behindLow = behindHigh + n;
        double* beforeHigh = m_ahead.data();
        double* beforeLow = beforeHigh + n;
        double* out = last > n ? m_values[0].Run(static_cast<int32_t>(n), last - n) : nullptr;
        State s = m_steps.Now();
        double aheadHigh = 0.0, aheadLow = 0.0;
        for (size_t block = 0; block < last; block += n) {
          const size_t end = std::min(last, block + n);
          // The buffers trade places, so the previous block's extremes stay readable while this
          // block overwrites older ones.
          std::swap(behindHigh, beforeHigh);
          std::swap(behindLow, beforeLow);
          behindHigh[end - 1 - block] = behindLow[end - 1 - block] = p[end - 1];
          for (size_t i = end - 1; i-- > block;) {
            behindHigh[i - block] = std::max(behindHigh[i + 1 - block], p[i]);
            behindLow[i - block] = std::min(behindLow[i + 1 - block], p[i]);
          }
          for (size_t i = block; i < end; ++i) {
            aheadHigh = i == block ? p[i] : std::max(aheadHigh, p[i]);
            aheadLow = i == block ? p[i] : std::min(aheadLow, p[i]);
            const size_t first = i + 1 >= n ? i + 1 - n : 0;
            // The window's start lies in this block only when it starts it.
            const bool here = first >= block;
            // With n = 3 and i = 4 the block starts at 3 and the window at 2: index 2 + 3 - 3 = 2
            // of the previous block covers bar 2, and the ahead extremes cover bars 3 and 4. At i
            // = 5 the window is the block itself.
            const double high = here ? behindHigh[first - block] : beforeHigh[first + n - block];
            const double low = here ? behindLow[first - block] : beforeLow[first + n - block];
            const double range = std::max(high, aheadHigh) - std::min(low, aheadLow);
            const double value = Advance(s, static_cast<int32_t>(i), p, range);
            // Advance must run from bar 0 to build up the sum, but bar n is the first with n
            // changes behind it. Earlier values are dropped, including those whose range took in
            // later bars.
            if (i >= n) out[i - n] = value;
          }
        }
        m_steps.Now() = s;
        // The live steps go on with the extremes of the newest window.
        m_highest.Reset(n + 1);
        m_lowest.Reset(n + 1);
        for (size_t i = last > n ? last - n : 0; i < last; ++i) PushExtremes(static_cast<int32_t>(i));
      },
      [this](int32_t i) {
        PushExtremes(i);
        Step(i, WindowRange());
      });
}

// Of equal prices the later bar stays, as it remains in the window longer. Prices 5, 7, 7, 6 with
// n = 4 leave bars 2 and 3 in m_highest, bars 0 and 3 in m_lowest.
void CStudyVHF::PushExtremes(int32_t i) {
  const int32_t oldest = i - m_periods[0] + 1;
  m_highest.Push(i, oldest, m_prices.data(), [](double a, double b) { return a >= b; });
  m_lowest.Push(i, oldest, m_prices.data(), [](double a, double b) { return a <= b; });
}

// With n = 2 and prices 10, 12, 11, 11, bar 2 has sum 2 + 1 = 3 and range 1, giving 1/3. At bar 3
// the change of 2 leaves, so the sum is 1 and the range 0, giving 0.
double CStudyVHF::Advance(State& s, int32_t i, const double* p, double range) const {
  const int32_t n = m_periods[0];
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
    // Adding and subtracting doubles can leave a rounding residue, which would otherwise carry
    // into later windows and defeat the zero test below.
    if (s.moving == 0) s.changeSum = 0.0;
  }
  return s.changeSum == 0.0 ? 0.0 : std::fabs(range) / s.changeSum;
}

void CStudyVHF::Step(int32_t i, double range) {
  const double value = Advance(m_steps.Now(), i, m_prices.data(), range);
  if (i >= m_periods[0]) m_values[0].push_back({i, value});
}

double CStudyVHF::WindowRange() const { return m_prices[m_highest.Front()] - m_prices[m_lowest.Front()]; }

void CStudyVHF::AddBar(const CPriceBar& bar, int32_t position) {
  m_steps.AddBar(
      *this, position, m_stepped, [&] { Compute(&bar); },
      [&] {
        m_prices.push_back(GetPrice(bar));
        ++m_stepped;
      },
      [this](int32_t i) {
        PushExtremes(i);
        Step(i, WindowRange());
      });
}

// A high newest price may have pushed earlier bars out of a queue. With prices 9, 8, 10 only the
// 10 is left in m_highest; if it then falls to 7, the 9 and the 8 have to be there again.
void CStudyVHF::UpdateLastBar() {
  m_steps.UpdateLastBar(
      *this, m_stepped, [this] { Compute(nullptr); }, [this](const CPriceBar& bar) { m_prices.back() = GetPrice(bar); },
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
