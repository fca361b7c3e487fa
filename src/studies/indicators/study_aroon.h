// The Aroon study: for the last n bars, how recently the highest high
// (Aroon Up) and the lowest low (Aroon Down) occurred, each in percent.
// Also the pieces the one-period studies (Aroon, Average Daily Range, JAX)
// share: the stored period, the "N/A" title before the study has a chart
// element, the period page without its factor and the multi-line legend.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "studies/framework/study.h"

class CArchive;
class CPriceBar;
class CPriceSeries;

namespace oneperiod {

// The period page's limits.
inline constexpr uint16_t kMaxPeriod = 1000;

// "<name>(<n>)", or "N/A" while the study has no chart element.
std::string Title(const CStudy& study, const char* name, uint16_t n);
// The period as the one 16-bit word after the study block.
void SerializePeriod(CArchive& ar, uint16_t& n);
// The period page (`CStdBOLBParaPage`) bound to `n`, its factor to a
// scratch value that is not kept.
std::unique_ptr<CStudyParamData> MakePage(CStudy& study, uint16_t& n, double& scratch);
// The page's period, or without a page `n`, set to `value`.
void FillDefault(CStudyParamData& page, uint16_t& n, uint16_t value);
// Each visible line in its colour: the title before the first one drawn,
// then "  %.*f" of its value with six significant places and two spaces;
// then five spaces. Without the cursor a line shows its newest value and a
// line without points is left out; with it, its value at the bar.
void DrawLegend(CStudy& study, CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y);

}  // namespace oneperiod

class CStudyAO : public CStudy {
 public:
  static constexpr uint16_t kDefaultPeriod = 25;

  CStudyAO();
  CStudyAO(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t n);

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  uint16_t GetPeriod(int index) const override { return index == 1 ? m_periods[0] : CStudy::GetPeriod(index); }
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11655; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  void SetPeriod(uint16_t n) { m_periods[0] = n; }

  // Aroon Up or Down of the extreme found `position` bars before the
  // newest of a window of n bars.
  static double Percent(int32_t n, int32_t position) { return static_cast<double>(n - position) / n * 100; }

 private:
  void Init(uint16_t n);
  // The period when it can be computed (2 to 1000), else 0.
  uint16_t ValidPeriod() const;
  double m_scratchFactor = 0.0;
};
