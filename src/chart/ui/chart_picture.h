// The static picture of a chart view drawn onto a drawing surface: panes
// stacked under a title strip, each with its bars, grid and value labels,
// and the time strip at the foot. This is the window's own picture until
// the view draws itself; it lays the panes out on the model as it goes.
#pragma once

#include "chart/chart_dc.h"

class CCorvantiViewChart;

constexpr int32_t kChartTitleHeight = 18;
constexpr int32_t kChartTimeStripHeight = 20;
constexpr int32_t kChartValueAxisWidth = 70;

// Lays out the panes of the view in `client` (pane rectangles, time strip,
// visible range and bar spacing).
void LayoutChartPanes(CCorvantiViewChart& view, const CChartRect& client);
// Paints the whole picture, or only what falls in `clip` (background
// included) when one is given.
void PaintChartPicture(CCorvantiViewChart& view, CChartDC& dc, const CChartRect& client,
                       const CChartRect* clip = nullptr);
// The columns the newest visible bar covers, across all panes and the value
// axis; empty without bars.
CChartRect GetNewestBarRect(const CCorvantiViewChart& view, const CChartRect& client);
