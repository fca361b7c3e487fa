// The chart view's scrolling and zooming of the time axis: how many bar
// slots are on screen, the empty right margin, and moving the visible range
// by bars, to either end, or to fit a plot width. It keeps its numbers in
// the panes and layout it is handed and moves the view's visible range
// through IChartRangeView.
#pragma once

#include <cstdint>
#include <memory>

class CChartViewLayout;

// The view's visible range over the display positions, as the scrolling
// moves it.
class IChartRangeView {
 public:
  // The part that reads it owns it.
  virtual ~IChartRangeView() = default;
  virtual bool HasTimeAxis() const = 0;
  virtual int32_t GetFirstVisibleBar() const = 0;
  virtual int32_t GetLastVisibleBar() const = 0;
  virtual int32_t GetPositionCount() const = 0;
  // The visible keys follow the positions.
  virtual void SetVisibleRange(int32_t first, int32_t last) = 0;
  // 1 recomputes the axis entries and the value scales, 0 only repaints.
  virtual void Redraw(int rescale) = 0;
};

class CChartScroller {
 public:
  CChartScroller(CChartViewLayout& layout, std::unique_ptr<IChartRangeView> view);
  ~CChartScroller();
  CChartScroller(const CChartScroller&) = delete;
  CChartScroller& operator=(const CChartScroller&) = delete;

  // Moves the newest visible position by `delta` bars (at the newest bar it
  // widens or narrows the empty right margin instead), then redraws.
  void ScrollBars(int32_t delta);
  // Fewer (in) or more (out) bars on screen, then redraws.
  void ZoomIn();
  void ZoomOut();
  // Home: the oldest bars; End: back to the newest with the full margin.
  void ScrollToFirst();
  void ScrollToLast();
  // Fits the visible range and the bar spacing to a plot width in pixels
  // (0 or less keeps the last width).
  void CalcVisibleRange(int32_t plotWidth);
  // Bar slots on screen, the empty margin included (kChartAllBars: all).
  void SetBarsOnScreen(int32_t count);
  // Scroll-bar codes: 0/1 25 bars left/right, 2/3 35, 4/5 to the thumb
  // position, 6/7 5 bars; scrolls the view by them. Returns them (0 for
  // any other code).
  int32_t OnHScroll(int code, int32_t position);

  // Bars with data on screen, and the slots the user last asked for.
  int32_t GetBarsShown() const;
  int32_t GetRequestedBarsOnScreen() const;
  bool IsAllShown() const;
  // Left, Home or a zoom box took the range off the newest bars.
  bool IsDetached() const;

 private:
  CChartViewLayout& m_layout;
  std::unique_ptr<IChartRangeView> m_view;
};
