// The price elements of a chart pane: a close line, a percentage line
// against the first visible bar, open-high-low-close bars, candlesticks and
// Heikin Ashi candles. Each draws every series the view lists for its pane,
// keeps the pane's value range, hit-tests and redraws the newest bar in
// place on a live update.
// Drawing goes out in batches: one segment array or polyline per pen and
// brush, and where more bars than pixel columns are visible the bars of one
// column become a single high-low stroke, so a redraw costs in proportion to
// the pane's width rather than to the bar count.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "chart/chart_bar_summary.h"
#include "chart/chart_element.h"

class CPriceBar;

// The application's polyline switch: while it is off, a line of more than
// kChartPolylinePiece points goes out in pieces of at most that many
// points (some printer drivers refuse longer polylines). On by default.
constexpr size_t kChartPolylinePiece = 16000;
bool GetChartPolylineSwitch();
void SetChartPolylineSwitch(bool on);

// A 6 x 6 selection handle centred on the point.
void DrawSelectHandle(CChartDC& dc, int32_t x, int32_t y);

// A pen of the price elements, as it is chosen per bar.
struct CChartPen {
  ChartColor colour = 0;
  int32_t width = 1;
  bool valid = false;
  bool operator==(const CChartPen& o) const { return colour == o.colour && width == o.width && valid == o.valid; }
};

// The candle change type (from open o, close c and the previous close q):
// 0 none, 1-4 for a body against the previous close, 5-6 for o = c.
int CandleChangeType(double open, double close, double prevClose);

class CChartLine : public CChart {
 public:
  CChartLine(IChartElementView* view, CPriceSeries* const series[3], CChartStudyList* studies);

  void Draw(CChartDC& dc) override;
  void CalcValueRange() override;
  void DrawSelection(CChartDC& dc, int flag) override;
  int HitTest(CChartPoint point, int32_t bar, CChartHit& hit) override;
  void DrawHighlight(CChartDC& dc, bool checkScale, double value, int series) override;

  // ---- shared helpers ----
  // which >= 0 makes the up pen (also kept as the copy), which <= 0 the
  // down pen; with useColour the given colour replaces the settings colour.
  void CreateSeriesPens(int which, int series, bool useColour, ChartColor colour);
  void DeleteSeriesPens();
  const CChartPen& GetUpPen() const { return m_upPen; }
  const CChartPen& GetDownPen() const { return m_downPen; }
  // Left tick at the first value, right tick at the second.
  void DrawOhlcTicks(CChartDC& dc, int32_t bar, double first, double second, int sideCode, CChartRegion* region);
  void DrawValueSegment(CChartDC& dc, int32_t bar1, int32_t bar2, double value1, double value2, int sideCode,
                        CChartRegion* region, bool add, int32_t barOffset, double factor);
  // One histogram bar of the volume family from the base value to the
  // value, in the histogram's down or up colour of the background mode,
  // filled by its fill switch (else in the background colour) and outlined
  // with the series' line width; united with the region.
  void DrawHistogramBar(CChartDC& dc, int32_t bar, double base, double value, int series, bool down,
                        CChartRegion* region);

  // The value side (0 or 1) a series is drawn on.
  int GetSeriesSide(int n) const;
  // The series exists and the view lists it for this pane.
  bool UsesSeries(int n) const;
  // The settings colours of a series in this element's chart type and the
  // view's background mode.
  ChartColor GetSeriesUpColour(int n) const;
  ChartColor GetSeriesDownColour(int n) const;
  int32_t GetSeriesPenWidth(int n) const;
  // The live segment of the newest bar drawn in place.
  CChartRect GetLiveSegment() const { return {m_liveX1, m_liveY1, m_liveX2, m_liveY2}; }
  // Bars that share a pixel column go out as what the column shows (on by
  // default); off, every bar is drawn by itself, the picture the merged
  // one must match.
  void SetColumnMerge(bool on) { m_columnMerge = on; }

 protected:
  // The price kind (41-47) whose settings this element draws with.
  virtual int GetElementKind() const { return 41; }
  // The pane's kind code, 0 without a view.
  int GetPaneKindCode() const;
  // The close (or, for the relative line, the percentage) the line shows
  // at a bar.
  virtual double LineValue(int n, int32_t bar, const CPriceBar& priceBar) const;
  virtual bool IsSeriesDrawable(int /*n*/) const { return true; }
  // LineValue of a bar other than the first with this close.
  virtual double CloseToLineValue(int /*n*/, double close) const { return close; }
  void DrawLines(CChartDC& dc);
  // Series n's block summary, brought up to date with its bars.
  const CBarSummary& SummaryOf(int n) const;
  // The last bar of the pixel column that bar `bar` falls in (no further
  // than `last`); needs a positive bar spacing.
  int32_t ColumnEnd(int32_t bar, int32_t last) const;
  // Merges a series' range into the sides of its code: rule A (every side
  // of the code takes the wider range).
  void MergeRangeA(int sideCode, double high, double low);
  // Rule B (rule C with bothSides): series 0 sets its sides, a later series
  // merges when its code or series 0's is 12 or both are equal, else
  // replaces its side.
  void MergeRangeB(int n, double high, double low, bool bothSides);
  // The value range of bars and candles: highs and lows of series 0's
  // visible bars (all four prices with a spread formula), merged by rule B.
  void CalcHighLowValueRange();

  CChartPen m_upPen;
  CChartPen m_downPen;
  // Sides a series has scaled in the running value-range pass.
  std::array<bool, 2> m_sideScaled{false, false};
  CChartPen m_chosenPen;
  CChartPen m_upPenCopy;
  int32_t m_liveX1 = 0;
  int32_t m_liveY1 = 0;
  int32_t m_liveX2 = 0;
  int32_t m_liveY2 = 0;
  mutable std::array<CBarSummary, 3> m_summaries;
  bool m_columnMerge = true;
};

class CChartRelative : public CChartLine {
 public:
  CChartRelative(IChartElementView* view, CPriceSeries* const series[3], CChartStudyList* studies);

  void CalcValueRange() override;
  void DrawSelection(CChartDC& dc, int flag) override;
  int HitTest(CChartPoint point, int32_t bar, CChartHit& hit) override;
  void DrawHighlight(CChartDC& dc, bool checkScale, double value, int series) override;

  // The close of series n's first visible bar at the last value-range
  // pass; -999999.0 for an index outside 0-2.
  double GetBaseClose(int n) const;
  double GetHighestClose(int n) const { return n >= 0 && n < 3 ? m_highestClose[n] : 0; }
  double GetLowestClose(int n) const { return n >= 0 && n < 3 ? m_lowestClose[n] : 0; }

 protected:
  int GetElementKind() const override { return 42; }
  double LineValue(int n, int32_t bar, const CPriceBar& priceBar) const override;
  double CloseToLineValue(int n, double close) const override { return Percent(n, close); }
  bool IsSeriesDrawable(int n) const override;
  // The percentage of a value against series n's base close.
  double Percent(int n, double value) const;

  std::array<double, 3> m_highestClose{0, 0, 0};
  std::array<double, 3> m_lowestClose{10000000.0, 10000000.0, 10000000.0};
  std::array<double, 3> m_baseClose{0, 0, 0};
};

class CChartLineBar : public CChartLine {
 public:
  CChartLineBar(IChartElementView* view, CPriceSeries* const series[3], CChartStudyList* studies);

  void Draw(CChartDC& dc) override;
  void CalcValueRange() override;
  void DrawSelection(CChartDC& dc, int flag) override;
  int HitTest(CChartPoint point, int32_t bar, CChartHit& hit) override;
  void DrawHighlight(CChartDC& dc, bool checkScale, double value, int series) override;
  void CalcTickWidth() override;

 protected:
  int GetElementKind() const override { return 43; }
};

class CChartCandle : public CChartLine {
 public:
  CChartCandle(IChartElementView* view, CPriceSeries* const series[3], CChartStudyList* studies);

  void Draw(CChartDC& dc) override;
  void CalcValueRange() override;
  void DrawSelection(CChartDC& dc, int flag) override;
  int HitTest(CChartPoint point, int32_t bar, CChartHit& hit) override;
  void DrawHighlight(CChartDC& dc, bool checkScale, double value, int series) override;

  // One candle, drawn at once (the live redraw); the full drawing batches
  // its candles by colour and fill.
  void DrawCandle(CChartDC& dc, int32_t x, int32_t yHigh, int32_t yLow, int32_t yOpen, int32_t yClose, bool up,
                  int changeType, int signalState, ChartColor signalColour);
  // Colour and fill of a candle.
  ChartColor CandleColour(bool up, int changeType, int signalState, ChartColor signalColour) const;
  bool CandleFilled(bool up, int changeType) const;
  ChartColor GetUpColour() const { return m_upColour; }
  ChartColor GetDownColour() const { return m_downColour; }

  // The four values a candle shows.
  struct CCandleValues {
    double open = 0;
    double close = 0;
    double high = 0;
    double low = 0;
  };

 protected:
  int GetElementKind() const override { return 44; }
  // Reads colours, pen width, the colour-by-open and four-style switches of
  // the element's kind (series 0) and the view's background mode.
  void RefreshLook();
  // The values bar `bar` of series n shows; `carry` chains Heikin Ashi.
  virtual bool CandleAt(int n, int32_t bar, CCandleValues& values, double& carry) const;
  // The starting carry of a walk that begins at bar `first`.
  virtual double CandleCarry(int n, int32_t first) const;
  void DrawCandles(CChartDC& dc);
  int HitTestCandles(CChartPoint point, int32_t bar, CChartHit& hit);
  void DrawLiveCandle(CChartDC& dc, bool checkScale, double value, int series);

  int32_t m_reserved1 = 0;
  int32_t m_reserved2 = 0;
  ChartColor m_upColour = 0;
  ChartColor m_downColour = 0;
  int32_t m_penWidth = 1;
  int32_t m_colourByOpen = 1;
  bool m_fourStyle = false;
};

class CChartHeikinAshi : public CChartCandle {
 public:
  CChartHeikinAshi(IChartElementView* view, CPriceSeries* const series[3], CChartStudyList* studies);

  void Draw(CChartDC& dc) override;
  void CalcValueRange() override;
  void DrawSelection(CChartDC& dc, int flag) override;
  int HitTest(CChartPoint point, int32_t bar, CChartHit& hit) override;
  void DrawHighlight(CChartDC& dc, bool checkScale, double value, int series) override;

 protected:
  int GetElementKind() const override { return 47; }
  bool CandleAt(int n, int32_t bar, CCandleValues& values, double& carry) const override;
  double CandleCarry(int n, int32_t first) const override;
};
