// What the volume and flow studies share: the live steps of a study computed
// bar by bar, the price page of a study with a chosen price, the number of
// their legends, and the base of the two price-and-volume studies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "studies/framework/study.h"
#include "studies/indicators/study_sma.h"

class CArchive;
class CChartDC;
struct CNewStudyParamVars;

// The bars a full computation steps: the series' bars, and `next` after them
// when a bar is being added.
inline size_t BarsToStep(const CPriceSeries& series, const CPriceBar* next) {
  return static_cast<size_t>(series.GetBarCount()) + (next ? 1 : 0);
}

// Fills `values` with one price column of the series followed, when given,
// by the field of `next`, and gives their number.
size_t ReadColumnValues(const CPriceSeries& series, const CPriceBar* next, PriceColumn column,
                        std::vector<double>& values);
// Fills `values` with the prices of a study's price field (as StudyPrice
// reads one bar) over the series and, when given, `next`; gives their
// number.
size_t ReadPriceValues(const CPriceSeries& series, const CPriceBar* next, int32_t field, std::vector<double>& values);

// The live steps of a study computed bar by bar from inputs it keeps for
// every bar; `State` is what one bar's step changes. A full computation steps
// every bar, a bar added after the last is one more step, and a newest bar
// that changed in place is stepped again from the state before it. Only the
// newest bar's step is ever taken back, so only the state and the lengths of
// the first `Lines` lines before it are kept.
template <class State, int Lines = 1>
class CLiveSteps {
 public:
  State& Now() { return m_now; }
  bool IsLive() const { return m_live; }

  // Nothing computed; the steps start from `start`.
  void Reset(const State& start = State{}) {
    m_now = start;
    m_before = start;
    m_points = {};
    m_live = false;
  }

  // With the inputs of `count` bars in place: steps every bar in order.
  template <class Step>
  void StepAll(const CStudy& study, size_t count, Step step) {
    m_live = true;
    for (size_t i = 0; i < count; ++i) {
      if (i + 1 == count) Keep(study);
      step(static_cast<int32_t>(i));
    }
  }

  // The same with the steps of every bar but the newest taken by
  // `fast(count - 1)`, which writes their points in place and leaves the
  // lines holding just them; the newest bar is then stepped by `step` as a
  // live bar would be, so a live step can take it back.
  template <class Fast, class Step>
  void StepAllFast(const CStudy& study, size_t count, Fast fast, Step step) {
    m_live = true;
    if (count == 0) return;
    fast(static_cast<int32_t>(count - 1));
    Keep(study);
    step(static_cast<int32_t>(count - 1));
  }

  // A bar added at `position`. Right after the `held` bars stepped so far,
  // `take()` appends its inputs and it is stepped; any other bar (nothing
  // computed yet, or a series that changed meanwhile) has `recompute()`
  // compute all again, the bar included. The alerts are checked whenever a
  // line was computed.
  template <class Recompute, class Take, class Step>
  void AddBar(CStudy& study, int32_t position, size_t held, Recompute recompute, Take take, Step step) {
    if (!m_live || static_cast<size_t>(position) != held) {
      recompute();
      if (m_live) study.CheckMinder();
      return;
    }
    take();
    Keep(study);
    step(position);
    study.CheckMinder();
  }

  // The newest bar changed in place: `retake(bar)` rewrites its inputs and
  // its step is taken again. When the `held` bars no longer match the series
  // `recompute()` computes all again instead.
  template <class Recompute, class Retake, class Step>
  void UpdateLastBar(CStudy& study, size_t held, Recompute recompute, Retake retake, Step step) {
    CPriceSeries* series = study.GetSeries();
    if (!m_live || !series || series->GetBarCount() == 0) return;
    const int32_t newest = series->GetBarCount() - 1;
    if (static_cast<size_t>(newest) + 1 != held) {
      recompute();
      return;
    }
    retake(*series->GetLastBar());
    m_now = m_before;
    for (int k = 0; k < Lines; ++k) study.Values(k).Truncate(m_points[static_cast<size_t>(k)]);
    step(newest);
  }

 private:
  void Keep(const CStudy& study) {
    m_before = m_now;
    for (int k = 0; k < Lines; ++k) m_points[static_cast<size_t>(k)] = study.GetValues(k).size();
  }

  State m_now{};
  State m_before{};
  std::array<size_t, Lines> m_points{};
  bool m_live = false;
};

// A column as a live step reads it: the series' values, then the field of the
// bar being added (not yet in the series) at the position after them.
class CLiveColumn {
 public:
  explicit CLiveColumn(std::span<const double> held, double next = 0.0) : m_held(held), m_next(next) {}
  double operator[](size_t j) const { return j < m_held.size() ? m_held[j] : m_next; }

 private:
  std::span<const double> m_held;
  double m_next;
};

// The series' column `column` as a live step reads it, with `next` after it
// when a bar is being added.
inline CLiveColumn LiveColumn(const CPriceSeries& series, PriceColumn column, const CPriceBar* next = nullptr) {
  return CLiveColumn(series.GetColumn(column), next ? ColumnValue(*next, column) : 0.0);
}

// A study's prices by its price field (as StudyPrice reads one bar) as a live
// step reads them: the series' bars, then `next` when given.
class CLivePrices {
 public:
  CLivePrices(const CPriceSeries& series, int32_t field, const CPriceBar* next = nullptr)
      : m_series(series), m_held(static_cast<size_t>(series.GetBarCount())), m_field(field), m_next(next) {}
  double operator[](size_t j) const {
    return StudyPrice(j < m_held ? *m_series.PeekBar(static_cast<int32_t>(j)) : *m_next, m_field);
  }

 private:
  const CPriceSeries& m_series;
  size_t m_held;
  int32_t m_field;
  const CPriceBar* m_next;
};

// A line that a live step appends to, point by point; a full computation
// writes through CStudyLineWriter instead, which has the same Put.
struct CLineAppender {
  CStudyValueArray& line;
  void Put(int32_t bar, double value) { line.push_back({bar, value}); }
};

// Properties of a study whose page edits its price through `sheetPrice`:
// the page starts from the study's price and its choice becomes the study's.
bool PropertiesWithPrice(CStudy& study, int32_t& sheetPrice);

// A value of a legend: "  " and the value with six digits in all, as many
// of them decimals as the integer part leaves (none past six).
std::string FlowLegendNumber(double value);

// Draws one piece of a legend in the colour of `line` and moves `x` past it.
void DrawFlowLegendText(CStudy& study, CChartDC& dc, int line, const std::string& text, int32_t& x, int32_t y);

// The price these volume studies read: 0 open, 1 high, 2 low, any other
// field the close.
double VolumeStudyPrice(const CPriceBar& bar, int32_t field);

// What the price-and-volume studies (NVI, PVI and PVT) share: one line
// running from a start value, stepped from each bar's chosen price and its
// volume, and the price page.
class CStudyPriceVolume : public CStudy {
 public:
  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // For the study factory: the price page's price index in i32[0], -1 when
  // none was chosen.
  static void ApplyNew(CStudy& study, const CNewStudyParamVars& vars);

 protected:
  CStudyPriceVolume() = default;
  CStudyPriceVolume(CChart* chart, CPriceSeries* series, int16_t seriesIndex) : CStudy(chart, series, seriesIndex) {}

  // One bar as the line steps it: its price and volume and the bar before's.
  struct Bar {
    double price, previousPrice, volume, previousVolume;
  };
  // The line's value before the first bar's change.
  virtual double StartValue() const = 0;
  // The value after a bar (from 1) given the one before; false leaves no
  // point for the bar and the value as it was.
  virtual bool NextValue(const Bar& bar, double& value) const = 0;
  // Steps bars from `from` to last - 1 of the columns from `value`, bar i's
  // point into out[i], while every bar has one; gives the first bar that has
  // none (last when all had). The kinds run it with their own step, inline.
  virtual int32_t StepBars(const double* prices, const double* volumes, int32_t from, int32_t last, double& value,
                           double* out) const = 0;
  template <class Next>
  static int32_t StepBarsWith(const double* prices, const double* volumes, int32_t from, int32_t last, double& value,
                              double* out, Next next) {
    // Carried in a local: the points written cannot touch it.
    double now = value;
    int32_t i = from;
    for (; i < last; ++i) {
      if (!next(Bar{prices[i], prices[i - 1], volumes[i], volumes[i - 1]}, now)) break;
      out[i] = now;
    }
    value = now;
    return i;
  }

 private:
  struct State {
    double value = 0.0;
  };
  void Compute(const CPriceBar* next);
  void LiveStep(int32_t i, const CPriceBar* next);

  CLiveSteps<State> m_steps;
  size_t m_stepped = 0;
  std::vector<double> m_priceScratch;
  std::vector<double> m_volumeScratch;
  int32_t m_sheetPrice = -1;
};

// What the studies of a single period kept within 1 to 30000 share (DPO, MI
// and MFI): a period from a chart file or the page is brought back within
// them.
class CStudyOnePeriod : public CStudySMA {
 public:
  void Serialize(CArchive& ar) override;
  bool Properties() override;

  // For the study factory: the page's period in u16[0].
  static void ApplyNew(CStudy& study, const CNewStudyParamVars& vars);

  static constexpr uint16_t kPeriodLow = 1;
  static constexpr uint16_t kPeriodHigh = 30000;

 protected:
  CStudyOnePeriod() = default;
  CStudyOnePeriod(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
      : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {}
};
