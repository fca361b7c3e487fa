// The static picture of a chart view drawn onto a drawing surface: panes
// stacked under a title strip, each with its bars, grid and value labels,
// and the time strip at the foot. This is the window's own picture until
// the view draws itself; it lays the panes out on the model as it goes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "chart/chart_dc.h"
#include "history/core/timekey.h"

class CCorvantiViewChart;
class CPriceSeries;

// High, low and volume of every block of 16 bars of one series, so a pane
// with far more bars than pixel columns is drawn from the blocks rather
// than from every bar: the cost follows the width.
class CChartBarSummary {
 public:
  static constexpr int32_t kBlock = 16;
  // Brings the summary up to the series: all blocks for another series or
  // one whose count or end bars changed, else only the newest block (a
  // live update changes the newest bar).
  void Update(const CPriceSeries& series);
  // Forgets the series (its bars changed in place).
  void Invalidate() { m_series = nullptr; }
  // The highest high and lowest low (volume: highest volume, low 0) of
  // bars a..b, both within the series.
  void Range(const CPriceSeries& series, int32_t a, int32_t b, bool volume, double& high, double& low) const;

 private:
  void Build(const CPriceSeries& series, int32_t fromBlock);
  const CPriceSeries* m_series = nullptr;
  int32_t m_count = 0;
  CTimeKey m_first;
  CTimeKey m_last;
  std::vector<double> m_high;
  std::vector<double> m_low;
  std::vector<double> m_volume;
};

// What a picture keeps from one paint to the next.
struct CChartPictureCache {
  std::array<CChartBarSummary, 3> series;
  void Invalidate() {
    for (CChartBarSummary& s : series) s.Invalidate();
  }
};

constexpr int32_t kChartTitleHeight = 18;
constexpr int32_t kChartTimeStripHeight = 20;
constexpr int32_t kChartValueAxisWidth = 70;

// Lays out the panes of the view in `client` (pane rectangles, time strip,
// visible range and bar spacing).
void LayoutChartPanes(CCorvantiViewChart& view, const CChartRect& client);
// Paints the whole picture, or only what falls in `clip` (background
// included) when one is given.
void PaintChartPicture(CCorvantiViewChart& view, CChartDC& dc, const CChartRect& client,
                       const CChartRect* clip = nullptr, CChartPictureCache* cache = nullptr);
// The columns the newest visible bar covers, across all panes and the value
// axis; empty without bars.
CChartRect GetNewestBarRect(const CCorvantiViewChart& view, const CChartRect& client);
