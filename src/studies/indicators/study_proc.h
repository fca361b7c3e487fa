// Price rate of change (two lines: the change and its moving average) and
// PCNT (the change alone), one class told apart by its kind: the change of
// the close over n bars in percent or in points, optionally smoothed
// exponentially.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/framework/study.h"
#include "studies/indicators/study_flow_common.h"

struct CNewStudyParamVars;

class CStudyPROC : public CStudy {
 public:
  enum Kind : int16_t { kPCNT = 0, kPriceROC = 1 };
  enum Method : int32_t { kPercent = 0, kPoints = 1 };
  enum Smoothing : int16_t { kNoSmoothing = 0, kExponential = 1 };

  explicit CStudyPROC(int16_t kind = kPriceROC);
  CStudyPROC(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, int32_t method, int16_t kind,
             int16_t smoothing, uint16_t averagePeriod, int32_t averageOn);

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  int GetNameId() const override { return m_kind == kPriceROC ? 11589 : 11595; }

  // For the study factory: each kind with its built-in parameters, empty
  // for a chart file, and the new-study page's values into a study.
  static std::unique_ptr<CStudy> MakePriceROC(CChart* chart, CPriceSeries* series, int kind);
  static std::unique_ptr<CStudy> MakePCNT(CChart* chart, CPriceSeries* series, int kind);
  static std::unique_ptr<CStudy> EmptyPriceROC();
  static std::unique_ptr<CStudy> EmptyPCNT();
  static void ApplyNew(CStudy& study, const CNewStudyParamVars& vars);
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;
  // 1 the period, 2 the smoothing, 3 the average period, else 0.
  uint16_t GetPeriod(int index) const override;
  // 1 the method, any other index the average flag.
  uint16_t GetPeriod2(int index) const override;

  int16_t GetKind() const { return m_kind; }
  int32_t GetMethod() const { return m_method; }
  int16_t GetSmoothing() const { return m_smoothing; }
  int32_t GetAverageOn() const { return m_averageOn; }
  void SetParameters(uint16_t period, int32_t method, int16_t smoothing, uint16_t averagePeriod, int32_t averageOn);

  static constexpr uint16_t kPeriodLow = 1;
  static constexpr uint16_t kPeriodHigh = 10000;
  static constexpr uint16_t kBuiltInPeriod = 12;
  static constexpr uint16_t kBuiltInAveragePeriod = 6;

 private:
  struct State {
    double smoothed = 0.0;
    // The sum of the newest line-0 values, up to the average period.
    double averageSum = 0.0;
    // The points of line 0.
    size_t points = 0;
  };
  void Init(int16_t kind);
  void ClampPeriods();
  void Compute(const CPriceBar* next);
  // Bar i's step, on the closes of bars 0 to i, its points put on the lines.
  template <class Closes, class Line>
  void Step(State& s, int32_t i, const Closes& closes, Line& changeLine, Line& averageLine);
  void LiveStep(int32_t i, const CLiveColumn& closes);
  // Line 0 of bars n to last - 1 without smoothing, into `out`.
  void ChangesInPlace(const double* closes, int32_t n, int32_t last, double* out) const;

  int16_t m_kind = kPriceROC;
  int32_t m_method = kPercent;
  int16_t m_smoothing = kNoSmoothing;
  int32_t m_averageOn = 0;
  // The closes with a bar being added, when it is not in the series yet.
  std::vector<double> m_closeScratch;
  // The bars stepped.
  size_t m_stepped = 0;
  CLiveSteps<State, 2> m_steps;
};
