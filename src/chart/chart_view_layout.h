// The chart view's panes and layout: what each pane holds (kind, element,
// series, studies), the sizes of the point-and-figure and renko panes, the
// rectangles and height ratios the drawing lays out, the visible limits,
// and the fonts, colours and legend state the picture is drawn with.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/chart_axis_groups.h"
#include "chart/chart_dc.h"
#include "chart/chart_study.h"
#include "chart/chart_view.h"

// Calls into parts the drawing needs from elsewhere; each has a harmless
// default so the picture is drawn without them.
struct CChartDrawHooks {
  // The main frame's hide-chart-scroll-bars switch.
  std::function<bool()> hideScrollBars;
  // Drawing tools of every pane (screen 1, printing 0) and the comments.
  std::function<void(CChartDC& dc, int screen)> drawTools;
  std::function<void(CChartDC& dc)> drawComments;
  // The spread formula: result ready, name, text, decimals, reset and the
  // leg symbols (empty: no leg).
  std::function<bool()> spreadResultReady;
  std::function<std::string()> spreadName;
  std::function<std::string()> spreadText;
  std::function<int()> spreadDecimals;
  std::function<void()> resetSpreadResult;
  std::function<std::string(int leg)> spreadLegSymbol;
  // Starts a view timer (911: spread thread start).
  std::function<void(int id, int ms)> startTimer;
  // Status-bar text by string id.
  std::function<void(int id)> setStatusTextById;
};

class CChartViewLayout {
 public:
  // ---- panes ----
  std::array<std::vector<int>, kChartPanes> paneSeries;
  std::array<int16_t, kChartPanes> paneKinds;
  std::array<std::unique_ptr<CChart>, kChartPanes> paneCharts;
  std::array<CChartStudyList, kChartPanes> paneStudies;
  // Set while the studies of a loaded file wait for their first use: the
  // first paint computes them, or a live bar before it.
  bool studiesDeferred = false;
  void ComputeDeferredStudies() {
    if (!studiesDeferred) return;
    studiesDeferred = false;
    for (CChartStudyList& list : paneStudies)
      for (const auto& study : list)
        if (study) study->EnsureStudyData();
  }
  std::array<int16_t, kChartSeriesSlots> seriesScaleSides{11, 11, 11};
  int16_t viewScaleSide = 11;

  // ---- point-and-figure and renko sizes ----
  double brickSize = 0;
  std::array<double, kChartPanes> boxSizes{};
  std::array<int32_t, kChartPanes> reversals{};
  int32_t pointFigureField = 3;
  double userBoxSize = -1.0;
  double userBrickSize = -1.0;

  // ---- positions on screen ----
  double barSpacing = 1.0;
  int32_t firstBarX = 0;
  int32_t barsOnScreen = kChartAllBars;
  int32_t dataBarsShown = kChartAllBars;
  int32_t requestedBarsOnScreen = kChartAllBars;
  int32_t rightMargin = 5;
  int32_t maxRightMargin = 5;
  int32_t plotWidth = 0;
  bool allShown = true;
  bool detached = false;

  // ---- rectangles, ratios and axes ----
  CChartRect chartArea;
  CChartRect drawRect;
  std::array<CChartRect, kChartPanes> paneRects{};
  CChartRect timeAxisRect;
  std::array<float, kChartPanes> paneRatios{};
  std::array<std::pair<int32_t, int32_t>, kChartPanes> paneBorders{};
  int32_t layoutHeld = 0;
  int32_t relayout = 0;
  int32_t rescaleFlag = 1;
  int32_t textHeight = 8;
  std::array<int32_t, 2> axisWidth{0, 70};
  std::vector<CChartAxisEntry> axisEntries;
  CChartAxisGroups axisGroups;
  double printScaleX = 1.0;
  double printScaleY = 1.0;

  // ---- fonts, colours and the legend ----
  CChartDrawHooks drawHooks;
  std::array<ChartColor, 2> gridColor{};
  CChartLogFont logFont;
  CChartFont font;
  CChartFont drawFont;
  uint16_t fontSize = 15;
  double lastPriceDrawn = 0;
  double legendClose = -9999.0;
  int legendDirection = -1;
  int32_t liveHighlight = 0;
};
