// The simple moving average study, and the base part most indicators share:
// five periods, two parameter words, the line mask, the pending period of
// a series that was too short, the price input, the moving-average legend,
// the shared property sheet and the moving-average archive block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "studies/framework/study.h"
#include "studies/indicators/study_common.h"

class CPriceBar;
class CPriceSeries;

// Line k (0-4) of a study is on when all three bits of 7 << 3k are set.
inline constexpr uint16_t kLineMaskGroup = 7;
inline constexpr uint16_t kLineMaskAll = 0x7FFF;
inline constexpr uint16_t LineMaskGroup(int line) { return static_cast<uint16_t>(kLineMaskGroup << (3 * line)); }
inline constexpr bool LineMaskHas(uint16_t mask, int line) {
  return (mask & LineMaskGroup(line)) == LineMaskGroup(line);
}

// The alert table slot of a study type (-1: the type keeps no per-type
// alert default); `period2` tells the BIAS kinds apart.
int GetMinderTypeIndex(int type, uint16_t period2);

// "<name>(<period>)", the title of a study known by one period.
std::string TitleWithPeriod(const std::string& name, int period);

// The point a legend shows of a line when no bar is given: the newest one
// shifted back by `displacement`, or the newest itself when the shift is
// not positive or reaches past the first point. The line has a point.
double DisplacedNewest(const CStudyValueArray& line, int32_t displacement);

// Decimals of a legend value: `significant` places less the digits of its
// integer part (the times its magnitude can be divided by ten while it
// stays 1 or more), never below 0.
int LegendDecimals(double value, int significant);
// Two blanks and the value with LegendDecimals(value, 6) decimals.
std::string SixDigitLegendNumber(double value);

// Decimals of a legend value: `significant` places less the times its
// magnitude can be divided by ten while it stays above 1 (none for a value
// that is not finite), never below 0.
int LegendPlaces(double value, int significant);
// Decimals of a legend value: `significant` places less the powers of ten
// 1, 10, 100, ... that its magnitude exceeds (none for a value that is not
// finite), never below 0.
int LegendPlacesOverPowers(double value, int significant);

// A legend of named lines: each shown line k < count in its colour, as
// names[k], its value at `bar` (or its displaced newest, 0 when it has
// none) written by `number` and two spaces; then five spaces. The text
// colour is kept.
void DrawNamedLinesLegend(CStudy& study, CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y,
                          const std::string* names, int count, std::string (*number)(double), int32_t displacement = 0);

class CStudySMA : public CStudy {
 public:
  // Made empty for a chart file to fill: periods 0, mask 7.
  CStudySMA();
  // Periods 1-3 = `period`, 4-5 = 0.
  CStudySMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, uint16_t lineMask);
  CStudySMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t p1, uint16_t p2, uint16_t p3,
            uint16_t p4, uint16_t p5, uint16_t lineMask);
  // Periods 1-3 and the two parameter words (Bollinger Bands, Envelopes).
  struct ParamWords {
    int32_t word1 = 0;
    int32_t word2 = 0;
  };
  CStudySMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t p1, uint16_t p2, uint16_t p3,
            ParamWords words, uint16_t lineMask);

  // How a study of up to five window averages of one price (SMA, WMA)
  // makes its lines: `fill` writes a whole line of period n over `count`
  // prices; `mean` is one value over the newest n prices w[0..n-1].
  struct WindowLineRule {
    void (*fill)(CStudyValueArray& line, const double* prices, int32_t count, uint16_t n);
    double (*mean)(const double* w, size_t n);
  };

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  uint16_t GetPeriod(int index) const override;
  uint16_t GetPeriod2(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11561; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // The price of a bar by the study's price field.
  double GetPrice(const CPriceBar& bar) const { return StudyPrice(bar, m_priceField); }

  // ---- parameters ----
  void SetPeriod(int index, uint16_t period);  // index 1-5
  uint16_t GetLineMask() const { return m_lineMask; }
  void SetLineMask(uint16_t mask) { m_lineMask = mask; }
  int32_t GetParamWord(int index) const { return index == 1 ? m_param1 : index == 2 ? m_param2 : 0; }
  void SetParamWord(int index, int32_t value);
  uint16_t GetDefaultPeriod() const { return m_defaultPeriod; }
  uint16_t GetPendingPeriod() const { return m_pendingPeriod; }
  int GetMinderTypeIndex() const;
  bool IsLineOn(int line) const { return LineMaskHas(m_lineMask, line); }

 protected:
  // The moving-average block alone (the descendants whose own block begins
  // with it call this, then read or write their fields).
  void SerializeMA(CArchive& ar);
  // A series of the tick or real-time kind reads the close.
  void ApplyTickPriceRule();
  // The generic page (one period) or the moving-average page for types
  // 501-503 and 572, bound to this study's fields and the sheet's shift,
  // percentage and price.
  std::unique_ptr<CStudyParamData> MakeSheetPage(int32_t* shift, double* percent, int32_t* price);

  // The full computation over the series and, when given, the bar about to
  // be appended to it; `pending` becomes the first period too long for it.
  void ComputeWindowLines(const CPriceBar* next, uint16_t& pending, const WindowLineRule& rule);
  // The live steps of those lines; lines from the pending period on wait.
  void AddWindowBar(const CPriceBar& bar, int32_t position, uint16_t& pending, const WindowLineRule& rule);
  void UpdateWindowLines(uint16_t pending, const WindowLineRule& rule);

  int32_t m_param1 = 0;
  int32_t m_param2 = 0;
  uint16_t m_defaultPeriod = 10;
  uint16_t m_lineMask = kLineMaskGroup;
  uint16_t m_pendingPeriod = 0;

  // The prices of a full computation when they are not a column of the
  // series as they are; kept, so a computation allocates nothing once its
  // size is reached.
  std::vector<double> m_priceScratch;

 private:
  void InitMA(uint16_t lineMask);
  // The sheet's shift, percentage and price while Properties runs.
  int32_t m_sheetShift = 0;
  double m_sheetPercent = 0.0;
  int32_t m_sheetPrice = 3;
};
