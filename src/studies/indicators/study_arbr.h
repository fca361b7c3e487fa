// AR/BR: the buying and selling pressure of the last n bars, AR measured
// from the open (high - open against open - low), BR from the previous
// close (high above it against low below it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "studies/indicators/study_sma.h"

class CPriceBar;
class CPriceSeries;

// A window of the newest values with their running sum. The sum is exactly
// 0 whenever every value in the window is 0, however the additions and
// subtractions before it rounded.
class CArbrWindow {
 public:
  // Empties the window, which then keeps at most `capacity` values (at
  // least 1).
  void Reset(size_t capacity);
  // Appends a value and adds it; a full window then drops its oldest.
  void Push(double value);
  // The newest value becomes `value`.
  void ReplaceNewest(double value);
  bool Empty() const { return m_size == 0; }
  size_t Size() const { return m_size; }
  double Sum() const { return m_sum; }

 private:
  void Add(double value);
  void Subtract(double value);

  std::vector<double> m_ring = std::vector<double>(1, 0.0);
  size_t m_oldest = 0;
  size_t m_size = 0;
  double m_sum = 0.0;
  size_t m_nonZero = 0;
};

inline void CArbrWindow::Add(double value) {
  m_sum += value;
  m_nonZero += value != 0.0 ? 1 : 0;
}

inline void CArbrWindow::Subtract(double value) {
  m_sum -= value;
  m_nonZero -= value != 0.0 ? 1 : 0;
  // Nothing but zeros left: the sum is 0, not what rounding left of it.
  m_sum = m_nonZero == 0 ? 0.0 : m_sum;
}

inline void CArbrWindow::Push(double value) {
  const size_t capacity = m_ring.size();
  Add(value);
  if (m_size < capacity) {
    // Filling up: nothing has been dropped yet, the oldest is at 0.
    m_ring[m_size] = value;
    ++m_size;
    return;
  }
  Subtract(m_ring[m_oldest]);
  m_ring[m_oldest] = value;
  m_oldest = m_oldest + 1 == capacity ? 0 : m_oldest + 1;
}

class CStudyARBR : public CStudySMA {
 public:
  static constexpr uint16_t kDefaultPeriod = 26;

  // Made empty for a chart file to fill.
  CStudyARBR();
  CStudyARBR(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void Draw(CChartDC& dc) override;
  void UpdateLastBar() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void SetStudyData() override;
  std::string GetTitle() const override;
  int GetNameId() const override { return 11573; }

  // 100 * the ratio of two window sums; 100 when the divisor's window
  // holds nothing but zeros.
  static double Ratio(const CArbrWindow& numerator, const CArbrWindow& divisor);

 private:
  void InitARBR();
  // Both lines over the series and, when given, the bar about to be
  // appended to it.
  void Compute(const CPriceBar* next);
  // One bar's four entries; `hasPrevious` false for the first bar of the
  // series, which has no previous close to compare with.
  void PushBar(double high, double low, double open, bool hasPrevious);

  CArbrWindow m_highOpen;   // high - open
  CArbrWindow m_openLow;    // open - low
  CArbrWindow m_highClose;  // max(high - previous close, 0)
  CArbrWindow m_closeLow;   // max(previous close - low, 0)
  double m_prevClose = 0.0;
  int32_t m_lastBar = -1;  // bar index of the newest bar taken
};
