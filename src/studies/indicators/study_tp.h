// One price per bar: the Typical Price (high + low + close) / 3 and the
// Weighted Close (2 close + high + low) / 4. Neither has parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "studies/framework/study.h"

// What the two studies share: one point per bar of a value of that bar.
class CStudyBarPrice : public CStudy {
 public:
  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;

 protected:
  CStudyBarPrice() = default;
  CStudyBarPrice(CChart* chart, CPriceSeries* series, int16_t seriesIndex) : CStudy(chart, series, seriesIndex) {}
  virtual double BarValue(const CPriceBar& bar) const = 0;
  // BarValue of each of `count` bars from their price columns into out.
  virtual void ComputeValues(const double* high, const double* low, const double* close, int32_t count,
                             double* out) const = 0;
};

class CStudyTP : public CStudyBarPrice {
 public:
  CStudyTP();
  CStudyTP(CChart* chart, CPriceSeries* series, int16_t seriesIndex);
  std::string GetTitle() const override { return "TP"; }
  int GetNameId() const override { return 11592; }
  // For the study factory.
  static std::unique_ptr<CStudy> MakeNew(CChart* chart, CPriceSeries* series, int kind);

 protected:
  double BarValue(const CPriceBar& bar) const override;
  void ComputeValues(const double* high, const double* low, const double* close, int32_t count,
                     double* out) const override;
};

class CStudyWC : public CStudyBarPrice {
 public:
  CStudyWC();
  CStudyWC(CChart* chart, CPriceSeries* series, int16_t seriesIndex);
  std::string GetTitle() const override { return "WC"; }
  int GetNameId() const override { return 11593; }
  // For the study factory.
  static std::unique_ptr<CStudy> MakeNew(CChart* chart, CPriceSeries* series, int kind);

 protected:
  double BarValue(const CPriceBar& bar) const override;
  void ComputeValues(const double* high, const double* low, const double* close, int32_t count,
                     double* out) const override;
};
