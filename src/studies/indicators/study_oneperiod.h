// What the studies known by one period share: the period stored alone
// after the study block, and the legend that writes every shown line's
// value behind the title. `CStudyPeriodForm` puts both together for a study
// that derives straight from `CStudy`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "studies/framework/study.h"

class CArchive;
class CStudyParamData;

// The period as an unsigned 16-bit word (after the caller's study block).
void SerializeOnePeriod(CArchive& ar, uint16_t& period);

// Decimals of a value in the multi-line legend: six less the powers of ten
// its magnitude exceeds, never below 0.
int MultiLineLegendPlaces(double value);

// "  <value>" with the decimals above.
std::string MultiLineLegendValue(double value);

// The legend of every line of the study that is not hidden (line type 5):
// the title before the first one drawn, then each line's value at `bar`
// (with `useBar`) or its newest value (a line without points is then left
// out), each in its line's colour and followed by two blanks; then five
// blanks. No displacement and no multiplier apply. The text colour is kept.
void DrawMultiLineLegend(CStudy& study, CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y);

namespace oneperiod {

// The period page's limits.
inline constexpr uint16_t kMaxPeriod = 1000;

// "<name>(<n>)", or "N/A" while the study has no chart element.
std::string Title(const CStudy& study, const char* name, uint16_t n);
// The period page (`CStdBOLBParaPage`) bound to `n`, its factor to a
// scratch value that is not kept.
std::unique_ptr<CStudyParamData> MakePage(CStudy& study, uint16_t& n, double& scratch);
// The page's period, or without a page `n`, set to `value`.
void FillDefault(CStudyParamData& page, uint16_t& n, uint16_t value);

}  // namespace oneperiod

class CStudyPeriodForm : public CStudy {
 public:
  CStudyPeriodForm() = default;
  CStudyPeriodForm(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
      : CStudy(chart, series, seriesIndex) {
    m_periods[0] = period;
  }

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override {
    DrawMultiLineLegend(*this, dc, bar, useBar, x, y);
  }
  uint16_t GetPeriod(int index) const override { return index == 1 ? m_periods[0] : CStudy::GetPeriod(index); }

  uint16_t GetOnePeriod() const { return m_periods[0]; }
  void SetPeriod(uint16_t period) { m_periods[0] = period; }

 protected:
  // The period when it lies in [low, high], else 0: a chart file may hold
  // any number.
  uint16_t PeriodWithin(uint16_t low, uint16_t high) const {
    const uint16_t n = m_periods[0];
    return n >= low && n <= high ? n : 0;
  }
};
