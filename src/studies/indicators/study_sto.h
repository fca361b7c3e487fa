// The stochastics: Fast and Slow Stochastics (%K over the highest high and
// lowest low of p bars, slowed over k bars, %D its simple mean over d bars,
// J = 3 %K - 2 %D) and Slow Stochastics2 (the raw stochastic smoothed
// three times with the modified moving average). The three share their
// periods, property sheet, Defaults button, drawing rule and the tagged
// archive block.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/archive.h"
#include "studies/indicators/study_sma.h"

// What the three stochastics share. Period 1 is the %K (range) period.
class CStudyStochastic : public CStudySMA {
 public:
  void Serialize(CArchive& ar) override;
  std::string GetTitle() const override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;
  uint16_t GetPeriod(int index) const override;
  void Draw(CChartDC& dc) override { DrawIfPriced(dc); }
  bool DrawLastPoints(CChartDC& dc) override;
  void DrawLastSegments(CChartDC& dc) override;

  uint16_t GetSlowing() const { return m_slowing; }
  uint16_t GetDPeriod() const { return m_dPeriod; }
  void SetPeriods(uint16_t kPeriod, uint16_t slowing, uint16_t dPeriod);
  // The %D method of the page; kept, the computation does not use it.
  int32_t GetMethod() const { return m_param1; }

 protected:
  CStudyStochastic();
  CStudyStochastic(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t kPeriod, uint16_t slowing,
                   uint16_t dPeriod, int32_t method);
  // The study's own section tag after its periods.
  virtual CGuid SectionTag() const = 0;
  // The legend names of lines 0-2 and the periods line 0 shows after its
  // name ("(9 , 3)").
  virtual const char* LegendName(int line) const = 0;
  virtual std::string LegendPeriods() const;

  uint16_t m_slowing = 3;
  uint16_t m_dPeriod = 3;
  uint16_t m_builtInSlowing = 3;
  uint16_t m_builtInD = 3;
  // Scratch of the full computation, kept for the next.
  std::vector<double> m_work;

 private:
  void InitStochastic(int type, uint16_t slowing, uint16_t dPeriod, int32_t method);
};

// Fast and Slow Stochastics: one computation, the fast one with k = 1.
class CStudyFSTO : public CStudyStochastic {
 public:
  CStudyFSTO();
  CStudyFSTO(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t kPeriod, uint16_t slowing,
             uint16_t dPeriod, int32_t method);

  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;
  int GetNameId() const override { return 11565; }

 protected:
  // For the Slow Stochastics.
  CStudyFSTO(int type, CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t kPeriod, uint16_t slowing,
             uint16_t dPeriod, int32_t method);
  explicit CStudyFSTO(int type);
  CGuid SectionTag() const override;
  const char* LegendName(int line) const override;
  std::string LegendPeriods() const override;
  bool IsFast() const { return m_type == 506; }

 private:
  void Compute(const CPriceBar* next);
  // %K of the newest bar from the working arrays, and %D and J from the
  // window, into the given points.
  double KValue() const;
  double DValue() const;
  // HH and LL over the high and low arrays.
  void Extremes(double& hh, double& ll) const;

  // The last p highs and lows, the last k values of close - LL and
  // HH - LL, oldest first; the input window holds the last d %K values.
  std::vector<double> m_highs;
  std::vector<double> m_lows;
  std::vector<double> m_diffs;
  std::vector<double> m_ranges;
};

class CStudySTO : public CStudyFSTO {
 public:
  CStudySTO();
  CStudySTO(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t kPeriod, uint16_t slowing,
            uint16_t dPeriod, int32_t method);
  int GetNameId() const override { return 11566; }

 protected:
  CGuid SectionTag() const override;
  const char* LegendName(int line) const override;
};

// Slow Stochastics2: n the range period, K the slowing, D the period of
// the second and third smoothing. Line 3 is a hidden working line: the
// once-smoothed values.
class CStudySTO2 : public CStudyStochastic {
 public:
  CStudySTO2();
  CStudySTO2(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t n, uint16_t slowing, uint16_t dPeriod,
             int32_t method);

  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;
  int GetNameId() const override { return 11567; }

 protected:
  CGuid SectionTag() const override;
  const char* LegendName(int line) const override;

 private:
  void Compute(const CPriceBar* next);
  // Takes a bar's close, high and low into the windows (a bar without a
  // high and a low counts with its close as both).
  void TakeBar(double close, double high, double low, bool replaceNewest);
  // Raw stochastic of the windows; false when the range is empty.
  bool Raw(double& raw) const;
  // One raw point through the three smoothings.
  void Push(double raw, int32_t bar);

  // Set by a full computation that fitted the series: the windows then
  // hold n values and the live steps follow.
  bool m_ready = false;
  // The first raw point, the seed of the first smoothing.
  bool m_haveSeed = false;
  double m_seed = 0.0;
  int32_t m_seedBar = 0;
  // The last n highs and lows (the input window holds the closes).
  std::vector<double> m_highs;
  std::vector<double> m_lows;
};
