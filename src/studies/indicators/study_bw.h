// The Bill Williams studies: the Awesome Oscillator (a short less a long
// simple average of the median price), the Accelerator (that oscillator
// less its own short average) and the Alligator (three smoothed averages
// drawn some bars to the right of their bars, into the space after the
// last bar).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "studies/indicators/study_sma.h"

// A running sum over the last n values of a window, kept in the order a full
// computation adds and drops them, with the sum before the newest value so
// that a changed newest value gives the same sum as a full computation.
struct CRunningSum {
  double before = 0.0;  // the sum before the newest value came
  double sum = 0.0;
  // `window` already holds the newest value at its back, and at least n + 1
  // values once it is full.
  void Advance(const std::deque<double>& window, size_t n);
  // The newest value of `window` changed in place.
  void Replace(const std::deque<double>& window, size_t n);
};

// The Awesome Oscillator, and the base of the Accelerator.
class CStudyBWAO : public CStudySMA {
 public:
  static constexpr uint16_t kDefaultShort = 5;
  static constexpr uint16_t kDefaultLong = 34;

  CStudyBWAO();
  CStudyBWAO(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t shortPeriod, uint16_t longPeriod);

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  uint16_t GetPeriod(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11617; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // Periods from a page, a default text or a file are kept inside 2-10000.
  void SetPeriods(uint16_t shortPeriod, uint16_t longPeriod);
  // Without a page: 5 and 34.
  void FillDefaults() { SetPeriods(kDefaultShort, kDefaultLong); }
  uint16_t GetShortPeriod() const { return m_periods[0]; }
  uint16_t GetLongPeriod() const { return m_longPeriod; }

 protected:
  // The oscillator of the newest median, after the window took it (or had
  // its newest value replaced).
  double Oscillator() const;
  // One bar's median: appended, or replacing the newest.
  void Take(double median, bool replace);
  // The point of bar `bar`, appended or (replace) put over the last one.
  virtual void Emit(int32_t bar, bool replace);
  // The whole line over the series and, when given, the bar to be appended.
  void Compute(const CPriceBar* next);
  // The line of a full computation from the medians of its `count` bars,
  // leaving the state its live steps carry on from (the median window
  // aside).
  virtual void ComputeLine(const double* medians, int32_t count);
  virtual void ResetState();
  size_t Longest() const;

  uint16_t m_longPeriod = kDefaultLong;
  uint16_t m_defaultLong = kDefaultLong;
  std::deque<double> m_medians;
  CRunningSum m_short, m_long;
  int32_t m_bars = 0;  // bars taken since the last full computation
};

class CStudyBWAC : public CStudyBWAO {
 public:
  CStudyBWAC();
  CStudyBWAC(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t shortPeriod, uint16_t longPeriod);

  std::string GetTitle() const override;
  int GetNameId() const override { return 11618; }

 protected:
  void Emit(int32_t bar, bool replace) override;
  void ComputeLine(const double* medians, int32_t count) override;
  void ResetState() override;

 private:
  // The last oscillator values (one more than the short period).
  std::deque<double> m_oscillators;
  CRunningSum m_oscSum;
  int32_t m_oscCount = 0;
  // The full computation's newest oscillators, kept so that it allocates
  // nothing once its size is reached.
  std::vector<double> m_oscRing;
};

// The Alligator: jaw, teeth and lips.
class CStudyBWAG : public CStudySMA {
 public:
  CStudyBWAG();
  CStudyBWAG(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t jaw, uint16_t teeth, uint16_t lips,
             int32_t jawShift, int32_t teethShift, int32_t lipsShift);

  void Serialize(CArchive& ar) override;
  void DrawLine(CChartDC& dc, int line) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  bool DrawLastPoints(CChartDC&) override { return true; }
  void UpdateLastBar() override;
  void DrawLastSegments(CChartDC&) override {}
  double GetValueAt(int line, int32_t bar) const override;
  std::string GetTitle() const override { return "BWAG"; }
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  void Draw(CChartDC& dc) override;
  uint16_t GetPeriod(int index) const override;
  int32_t GetIntParam(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  bool HitTest(CChartPoint point, int32_t bar) override;
  void CalcMinMax() override;
  int GetNameId() const override { return 11616; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // Periods inside 2-10000, shifts inside -10000 to 10000.
  void SetParameters(uint16_t jaw, uint16_t teeth, uint16_t lips, int32_t jawShift, int32_t teethShift,
                     int32_t lipsShift);
  // Without a page: 13, 8, 5, shifts 8, 5, 3, the median price.
  void FillDefaults();
  int32_t GetShift(int line) const { return line >= 0 && line < 3 ? m_shifts[static_cast<size_t>(line)] : 0; }

 private:
  void Compute(const CPriceBar* next);
  // The x of a point of a line: its bar's x plus the shift in whole pixels.
  int32_t ShiftedX(int line, int32_t bar) const;

  std::array<int32_t, 3> m_shifts{8, 5, 3};
  int32_t m_sheetPrice = 4;
};
