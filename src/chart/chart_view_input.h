// The chart view's interaction state: keys and timers, the held value
// cursor, the overlay the window paints over the cached picture, the
// scroll bar and the selected object.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "chart/chart_dc.h"
#include "chart/chart_view.h"

// What the key and timer side asks of parts that live elsewhere (the
// window, the drawing, tools, comments and marks, the spread formula, the
// loading side). Each default does nothing.
struct CChartKeyHooks {
  std::function<void(int id, int ms)> startTimer;
  std::function<void(int id)> stopTimer;
  // Paints the newest bar of a slot over the cached picture.
  std::function<void(int slot)> paintLiveBar;
  // Refreshes the value cursor's read-out after it moved.
  std::function<void()> refreshCursor;
  std::function<void()> deleteSelectedObject;
  std::function<void()> deleteSelectedComment;
  std::function<void()> deleteSelectedMark;
  // Whether series slot n is still loading blocks (timer 857 waits).
  std::function<bool(int slot)> isSeriesLoading;
  std::function<void()> applyPendingSettings;
  // Timer 911: starts the spread build when it is ready (true: started).
  std::function<bool()> startSpreadBuild;
  // Timer 963: whether the spread build has finished.
  std::function<bool()> isSpreadBuilt;
  std::function<void(const std::string& text)> setStatusText;
  // Focus: the chart data window, data list and intraday sheet.
  std::function<void()> onSetFocus;
};

// What the window paints over the cached picture: the cross-hair with its
// value text, and the newest-price line with its label.
struct CChartValueCursor {
  bool on = false;
  bool drawn = false;
  int32_t x = 0;
  int32_t y = 0;
  int32_t position = 0;
};
struct CChartCursorOverlay {
  bool visible = false;
  CChartRect area;  // the horizontal line spans it, the vertical one too
  int32_t x = 0;
  int32_t y = 0;
  std::string valueText;
  int32_t textRight = 0;  // the text is right-aligned here
  int32_t textY = 0;
  ChartColor textColor = 0;
};
struct CChartPriceLineOverlay {
  bool line = false;
  bool label = false;
  int32_t y = 0;
  int32_t x1 = 0;
  int32_t x2 = 0;
  ChartColor lineColor = 0;
  std::string labelText;
  CChartPoint labelPoint;
  ChartColor labelColor = 0;
};
// The horizontal scroll bar as the window should show it.
struct CChartScrollState {
  bool visible = false;
  int32_t max = 1;
  int32_t pos = 0;
};

class CChartViewInput {
 public:
  CChartKeyHooks keyHooks;
  CChartValueCursor valueCursor;
  CChartCursorOverlay cursorOverlay;
  CChartPriceLineOverlay priceLine;
  CChartScrollState scroll;
  int32_t noScroll = 0;
  bool repaintPending = false;
  bool liveBarPending = false;
  int liveBarSlot = 0;
  bool paneBusy = false;
  bool layoutCurrent = false;
  // The highlighted object (element, study, signal or tool).
  const void* selected = nullptr;
};
