// The volume family of chart elements: one histogram bar per visible bar of
// the first series of the pane that carries the element's field. The total
// elements draw the running totals of volume, turnover and open interest in
// the up colour; the trend elements draw the volume or turnover of each bar
// in the down colour when the bar closed below its open.
#pragma once

#include <cstdint>

#include "chart/chart_price.h"

class CCorvantiViewChart;
class CPriceBar;
class CPriceSeries;

// Pane kinds of the two trend elements; no other element uses them.
constexpr int kPaneVolumeTrend = 48;
constexpr int kPaneTurnoverTrend = 49;

// Whether a pane kind holds one of the volume family (the trends, the
// totals and the interval study panes).
bool IsVolumeFamilyKind(int kind);

// The pane kind a chart-type command of the volume family makes (10818
// volume, 10819 volume trend, 10820 turnover, 10821 turnover trend, 10822
// open interest); 0 for any other command.
int VolumeKindOfCommand(int command);

// The pane a volume-family chart-type command acts on: the first pane other
// than 0 that holds a volume-family kind, else the first empty one below
// pane 0; -1 when there is neither.
int FindVolumeFamilyPane(const IChartElementView& view);

// Makes the element of `kind` in the volume-family pane, lists series 0 for
// it and redraws; false when the command is not one of the family or no pane
// is free (chart_element_face.cpp: it changes the panes of the whole view).
bool RunVolumeChartTypeCommand(CCorvantiViewChart& view, int command);

// What the five elements share: the series walk, the drawing of the bars,
// the selection handles and the live bar. The subclasses say which field,
// which flag and which colour.
class CChartHistogram : public CChartLine {
 public:
  using CChartLine::CChartLine;

  void Draw(CChartDC& dc) override;
  void DrawSelection(CChartDC& dc, int flag) override;
  void DrawHighlight(CChartDC& dc, bool checkScale, double value, int series) override;

  // The field a bar shows.
  virtual double BarValue(const CPriceBar& bar) const = 0;
  // Whether the series carries the field (and, for open interest, has a
  // period that keeps it).
  virtual bool SeriesHasField(const CPriceSeries& series) const = 0;
  // Whether a bar takes the down colours.
  virtual bool IsDownBar(const CPriceBar& /*bar*/) const { return false; }
  // The series the pane draws: the first one listed that carries the
  // field; -1 when none does.
  int GetDrawnSeries() const;

 protected:
  // Trend elements draw a live bar only when it holds something.
  virtual bool DrawsEmptyLiveBar() const { return true; }
  // The turnover element keeps a handle's height over a bar without
  // turnover.
  virtual bool KeepsHandleOverEmptyBar() const { return false; }
  // The value side of a series' scale code: 1 for 11, else 0.
  int HistogramSide(int n) const;
  // The largest field value over series n's visible bars, not below `start`.
  double VisibleMaximum(int n, double start) const;

 private:
  // The amounts of the bars that share one pixel column, per direction
  // (0 up, 1 down).
  struct CColumnAmounts {
    bool seen[2] = {false, false};
    double high[2] = {0, 0};
    double low[2] = {0, 0};
    void Add(const CChartHistogram& chart, const CPriceBar& bar);
    void Draw(CChartHistogram& chart, CChartDC& dc, int32_t bar, int n) const;
  };
  void DrawBars(CChartDC& dc, int n);
};

// The total elements (volume, turnover and open interest).
class CChartTotal : public CChartHistogram {
 public:
  using CChartHistogram::CChartHistogram;
  // The largest value from DBL_MIN, the sides merged as for bars, the
  // minimum 0 unless it is already negative.
  void CalcValueRange() override;
};

class CChartVolume : public CChartTotal {
 public:
  using CChartTotal::CChartTotal;
  double BarValue(const CPriceBar& bar) const override;
  bool SeriesHasField(const CPriceSeries& series) const override;
};

class CChartTurnover : public CChartTotal {
 public:
  using CChartTotal::CChartTotal;
  double BarValue(const CPriceBar& bar) const override;
  bool SeriesHasField(const CPriceSeries& series) const override;

 protected:
  bool KeepsHandleOverEmptyBar() const override { return true; }
};

// Open interest is kept for yearly to daily bars only.
class CChartInterest : public CChartVolume {
 public:
  using CChartVolume::CChartVolume;
  double BarValue(const CPriceBar& bar) const override;
  bool SeriesHasField(const CPriceSeries& series) const override;
};

class CChartVolumeTrend : public CChartHistogram {
 public:
  using CChartHistogram::CChartHistogram;
  void CalcValueRange() override;
  double BarValue(const CPriceBar& bar) const override;
  bool SeriesHasField(const CPriceSeries& series) const override;
  bool IsDownBar(const CPriceBar& bar) const override;

 protected:
  bool DrawsEmptyLiveBar() const override { return false; }
  // Where the running maximum starts, and whether a series' minimum keeps
  // a negative current minimum.
  virtual double RangeStart() const { return 0.0; }
  virtual bool KeepsNegativeMinimum() const { return false; }
};

class CChartTurnoverTrend : public CChartVolumeTrend {
 public:
  using CChartVolumeTrend::CChartVolumeTrend;
  double BarValue(const CPriceBar& bar) const override;
  bool SeriesHasField(const CPriceSeries& series) const override;

 protected:
  double RangeStart() const override;
  bool KeepsNegativeMinimum() const override { return true; }
};
