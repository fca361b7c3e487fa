// The chart view's data and rules, without a window: three series slots,
// the bar period, the time axis with its position map and visible range,
// the trading sessions of the symbol's market, the pane kinds and the
// options the new-chart set-up fills. The chart widget owns one of these
// and draws what it holds.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chart/chart_dc.h"
#include "chart/chart_study.h"
#include "history/core/timekey.h"
#include "history/series/bar_period.h"
#include "history/series/price_series.h"
#include "settings/chart_settings.h"

class CChartCalendar;
class CViewDataClient;
class CChart;

// A symbol as the chart keeps it: without surrounding blanks, in capitals
// (ASCII only, whatever the locale).
std::string TrimUpper(std::string_view text);

constexpr int kChartSeriesSlots = 3;
constexpr int kChartPanes = 6;
constexpr int kChartMaxSessions = 5;

// Pane kind characters: ')' .. '/' the chart types 0-6, '(' studies only,
// '3' volume, '5' turnover, '8' empty.
constexpr char kPaneKindEmpty = '8';
constexpr char kPaneKindStudies = '(';
constexpr char kPaneKindLine = ')';
constexpr char kPaneKindVolume = '3';
constexpr char kPaneKindTurnover = '5';
constexpr int kChartTypeCommandBase = 10811;

// One trading session; only hour and minute of each key are used.
struct CChartSession {
  CTimeKey start;
  CTimeKey end;
};

// Calls into parts of the chart view that live elsewhere (live quote
// records, the frame's tab, the chart elements). Each has a harmless
// default so the model works alone.
struct CChartViewHooks {
  // Appends to the series bars built from the live quote record of its
  // symbol that are newer than its newest bar; returns how many.
  std::function<int(CPriceSeries& series, int slot)> appendTodayBar;
  // Whether the view is the single unsplit pane of its tab.
  std::function<bool()> isSinglePane;
  // Puts a title on the frame's tab.
  std::function<void(const std::string& title)> setTabTitle;
  // Builds the price pane's element for a chart-type command (10811-10817).
  std::function<void(int command)> chartTypeCommand;
  // Reloads series n after its symbol changed.
  std::function<void(int slot)> reloadSeries;
  // The scale side code (10-12) of the first study of a pane, -1 when the
  // pane has none.
  std::function<int(int pane)> firstStudyScaleSide;
  // Whether the view computes its series from a spread formula.
  std::function<bool()> hasSpreadFormula;
  // Repaints the window (1: with new axis entries and value scales).
  std::function<void(int rescale)> redraw;
};

// A label group of the time axis: the visible positions from `start` on,
// `count` of them, under the time of the first.
struct CChartAxisEntry {
  CTimeKey time;
  int32_t start = 0;
  int32_t count = 0;  // a merged group of a long tick chart passes 16 bits
};

// Chart data field codes.
enum EChartField : int {
  kFieldOpen = 200,
  kFieldClose = 300,
  kFieldHigh = 400,
  kFieldLow = 500,
  kFieldChange = 550,
  kFieldChangeRatio = 560,
  kFieldVolume = 600,
  kFieldTurnover = 700,
  kFieldInterest = 800,
};

class CCorvantiViewChart {
 public:
  CCorvantiViewChart();
  ~CCorvantiViewChart();
  CCorvantiViewChart(const CCorvantiViewChart&) = delete;
  CCorvantiViewChart& operator=(const CCorvantiViewChart&) = delete;

  CChartViewHooks& Hooks() { return m_hooks; }
  // The view's data side (the chart window, which is a page view): history,
  // symbol and live-bar requests go through it, and its notifications come
  // back to the loading side. Null (the default) makes no request.
  CViewDataClient* GetDataClient() const { return m_pDataClient; }
  void SetDataClient(CViewDataClient* client) { m_pDataClient = client; }
  // The calendar the bar building asks (the application's timetable unless
  // a test or caller sets another; the view does not own it).
  void SetCalendar(const CChartCalendar* calendar);

  // ---- series ----
  CPriceSeries* GetSeries(int n) const;
  void SetSeries(int n, std::unique_ptr<CPriceSeries> series);
  std::unique_ptr<CPriceSeries> TakeSeries(int n);
  const std::string& GetSeriesSymbol(int n) const;
  // Trimmed and upper-cased; the series is then reloaded through the hook.
  void SetSeriesSymbol(int n, const std::string& symbol);
  void AddPaneSeries(int pane, int n);
  void ClearPaneSeries(int pane);
  const std::vector<int>& GetPaneSeries(int pane) const;

  // ---- period ----
  CBarPeriod GetBarPeriod() const { return m_period; }
  void SetBarPeriod(const CBarPeriod& period);
  int GetRequestBarCount() const;
  void SetRequestBarCount(int count) { m_requestCount = count; }
  bool IsIntradayMode() const { return m_intraday != 0 && m_period.GetType() > kPeriod90Minutes; }

  // ---- derived period bars ----
  // Turns slot n's base bars, in place, into bars of the view's period, then
  // derives the per-bar amounts and adds the live bars.
  void BuildPeriodBars(int n, int dropFirst);
  void BuildTickPeriodBars(int n);
  void BuildMinuteBars(int n);
  void DeriveIntervalValues(int n, int dropFirst);
  // The moment becomes the time of the bar of the view's period it falls in.
  void GetBarEndTime(CTimeKey& key) const;

  // ---- time axis and positions ----
  const std::vector<CTimeKey>& GetTimeAxis() const { return m_timeAxis; }
  const std::vector<int32_t>& GetPositionMap() const { return m_positionMap; }
  void ClearTimeAxis();
  void ResetPositionMap(const std::vector<CTimeKey>& axis);
  void AddSeriesToTimeAxis(int n);
  void FreePositionMap() { m_positionMap.clear(); }
  void AddPosition(int32_t index) {
    if (index >= 0) m_positionMap.push_back(index);
  }
  int32_t GetFirstVisibleBar() const { return m_firstVisible; }
  int32_t GetLastVisibleBar() const { return m_lastVisible; }
  const CTimeKey& GetFirstVisibleKey() const { return m_firstVisibleKey; }
  const CTimeKey& GetLastVisibleKey() const { return m_lastVisibleKey; }
  void SetVisibleRange(int32_t first, int32_t last);

  // ---- sessions and options ----
  void SetSessions(const std::vector<CChartSession>& sessions);
  const std::vector<CChartSession>& GetSessions() const { return m_sessions; }
  int32_t m_intraday = 0;          // the general page's Intraday option
  int32_t m_fullyBySession = 1;    // fully periods restart at every session
  int32_t m_reloadInProgress = 0;  // cleared by every build

  // ---- panes ----
  char GetPaneKind(int pane) const;
  void SetPaneKind(int pane, char kind);

  // ---- point-and-figure and renko sizes ----
  // 0.1 without bars; else 4% of the price range to 5 significant digits
  // (closes on per change and per tick charts, highs and lows otherwise).
  double CalcDefaultBoxSize(int n) const;
  // The 14-bar average true range at the fifteenth bar, to 5 significant
  // digits; 0 (no default) for fewer than 14 bars.
  double CalcDefaultBrickSize(int n) const;
  // Sizes must be positive and finite: anything else is refused (false)
  // and the old size stays.
  double GetBrickSize() const { return m_brickSize; }
  bool SetBrickSize(double size);
  double GetPaneBoxSize(int pane) const;
  bool SetPaneBoxSize(int pane, double size);
  int32_t GetPaneReversal(int pane) const;
  bool SetPaneReversal(int pane, int32_t count);
  // 0 open, 1 high, 2 low, 3 close; a value outside 0-5 stores 3.
  int32_t GetPointFigurePriceField() const { return m_pointFigureField; }
  void SetPointFigurePriceField(int32_t field) { m_pointFigureField = (field < 0 || field > 5) ? 3 : field; }
  // The period text of the title (see FormatPeriodCaption).
  std::string GetPeriodCaption(int32_t language) const;

  // ---- pane elements and coordinates ----
  CChart* GetPaneChart(int pane) const;
  void SetPaneChart(int pane, std::unique_ptr<CChart> chart);
  int GetPaneCount() const;
  int16_t GetSeriesScaleSide(int n) const;
  void SetSeriesScaleSide(int n, int16_t code);
  // Side 0 (left) or 1 (right) the pane's values use; false for an empty
  // pane or one with nothing to take a side from.
  bool GetPaneScaleSide(int pane, int16_t& side) const;
  bool BarToX(int pane, int32_t position, int32_t& x) const;
  bool XToBar(int32_t x, int32_t& position) const;
  bool ValueToY(int pane, double value, int32_t& y) const;
  bool YToValue(int32_t y, int pane, double& value) const;
  bool ValueToHeight(int pane, double difference, int32_t& height) const;
  CTimeKey GetBarTime(int32_t position) const;
  int32_t FindBar(int n, const CTimeKey& key) const;
  int32_t FindNearestBar(int n, const CTimeKey& key) const;
  double GetBarValue(int n, int code, int32_t position) const;
  double GetBarSpacing() const { return m_barSpacing; }
  // Pixels per position; a spacing that is not positive and finite is refused.
  bool SetBarSpacing(double spacing);
  int32_t SetFirstBarX(int32_t x) { return m_firstBarX = x; }
  int32_t GetFirstBarX() const { return m_firstBarX; }
  int32_t GetTextHeight() const { return m_textHeight; }
  void SetTextHeight(int32_t height) { m_textHeight = std::max(1, height); }
  int32_t GetAxisWidth(int side) const { return side == 0 ? m_axisWidth[0] : m_axisWidth[1]; }
  void SetAxisWidth(int side, int32_t width) { m_axisWidth[side == 0 ? 0 : 1] = std::max(0, width); }
  void BuildAxisEntries();
  int GetAxisEntryCount() const { return static_cast<int>(m_axisEntries.size()); }
  const std::vector<CChartAxisEntry>& GetAxisEntries() const { return m_axisEntries; }
  int32_t GetAxisEntryOffset(int i);
  void GetAxisLabelText(int i, std::string& text1, std::string& text2) const;

  // ---- what the pane elements ask of the view ----
  // Pane rectangles and the time-axis strip, laid out by the drawing.
  CChartRect GetPaneRect(int pane) const;
  void SetPaneRect(int pane, const CChartRect& rect);
  const CChartRect& GetTimeAxisRect() const { return m_timeAxisRect; }
  void SetTimeAxisRect(const CChartRect& rect) { m_timeAxisRect = rect; }
  CChartStudyList& GetPaneStudies(int pane);
  bool PaneHasSeries(int pane, int n) const;
  // The view's side code: 10 left, 11 right, 12 both (also when a pane's
  // own side differs from it).
  int16_t GetScaleSide() const;
  void SetViewScaleSide(int16_t code) { m_viewScaleSide = code; }
  // The common side code of a pane's series and studies (0 for neither, 12
  // as soon as two differ), and of its studies only.
  int16_t GetPaneSideCode(int pane) const;
  int16_t GetPaneStudyScaleSide(int pane) const;
  // -1 without series n, else the first visible position, at least 0.
  int32_t GetSeriesFirstVisibleBar(int n) const;
  // -1 without series n or positions, else the last visible position
  // within the map.
  int32_t GetSeriesLastVisibleBar(int n) const;
  // The map entry of the last position, 0 for an empty map.
  int32_t GetLastMappedBar() const;
  // Printing scales rectangles by the printer's factors; the screen keeps them.
  CChartRect ScaleRect(const CChartRect& rect) const;
  void SetPrintScale(double x, double y) {
    m_printScaleX = x;
    m_printScaleY = y;
  }
  // 1 recomputes the axis entries and the value scales, 0 only repaints;
  // the window does the painting.
  void Redraw(int rescale);
  bool HasSpreadFormula() const { return m_hooks.hasSpreadFormula ? m_hooks.hasSpreadFormula() : false; }
  // Background mode 1 (white, the default) or 0 ("Second Background Color").
  int32_t GetBackgroundMode() const { return m_backgroundMode; }
  void SetBackgroundMode(int32_t mode) { m_backgroundMode = mode ? 1 : 0; }
  ChartColor GetBackColor() const;
  ChartColor GetTextColor() const;
  int32_t m_horzGrid = 1;
  int32_t m_vertGrid = 0;
  int16_t m_horzGridStyle = 1;  // 0 solid, 1 dot, 2 none
  int16_t m_vertGridStyle = 2;
  // The highlighted object (element, study, signal or tool); cleared when
  // it is deleted.
  const void* GetSelectedObject() const { return m_pSelected; }
  void SetSelectedObject(const void* object) { m_pSelected = object; }

  // ---- history loading ----
  // (the loading side's operations)

  // ---- drawing ----
  // (the painting of the view into a drawing surface)

  // ---- keys, focus and timers ----
  // Keys as the window hands them over (its own key names mapped here).
  enum EChartKey : int {
    kKeySpace = 0x20,
    kKeyEnd = 0x23,
    kKeyHome = 0x24,
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
    kKeyDelete = 0x2E,
  };
  // Accelerator commands Ctrl+Left and Ctrl+Right.
  static constexpr int kCmdScrollLeft10 = 33182;
  static constexpr int kCmdScrollRight10 = 33183;
  // The view's timers.
  enum EChartTimer : int {
    kTimerLoad = 750,
    kTimerSymbol = 753,
    kTimerIncremental = 856,
    kTimerApplyProperties = 857,
    kTimerRepaint = 861,
    kTimerLiveBar = 862,
    kTimerSpreadStart = 911,
    kTimerSpreadDone = 963,
  };
  static constexpr int kRepaintTimerMs = 500;
  static constexpr int kLiveBarTimerMs = 400;
  static constexpr int kSpreadDoneTimerMs = 500;
  static constexpr int32_t kAllBars = 200000;
  static constexpr int32_t kMinBarsOnScreen = 6;

  // What the key and timer side asks of parts that live elsewhere (the
  // window, the drawing, tools, comments and marks, the spread formula, the
  // loading side). Each default does nothing.
  struct KeyHooks {
    std::function<void(int id, int ms)> startTimer;
    std::function<void(int id)> stopTimer;
    // Paints the newest bar of a slot over the cached picture.
    std::function<void(int slot)> paintLiveBar;
    // Refreshes the value cursor's read-out after it moved.
    std::function<void()> refreshCursor;
    std::function<void()> deleteSelectedObject;
    std::function<void()> deleteSelectedComment;
    std::function<void()> deleteSelectedMark;
    // The load timeout of timer 750 (the loading side's rule).
    std::function<void()> loadTimeout;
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
  KeyHooks& GetKeyHooks() { return m_keyHooks; }

  // True when the key did something of the chart's own; the window gives
  // every key to its default handling as well.
  bool OnKeyDown(int key);
  // Ctrl+Left / Ctrl+Right; false for any other command.
  bool OnScrollCommand(int command);
  // Moves the newest visible position by `delta` bars (at the newest bar it
  // widens or narrows the empty right margin instead), then redraws.
  void ScrollBars(int32_t delta);
  // Fewer (in) or more (out) bars on screen, then redraws.
  void ZoomIn();
  void ZoomOut();
  // Home: the oldest bars; End: back to the newest with the full margin.
  void ScrollToFirst();
  void ScrollToLast();
  // Fits the visible range and the bar spacing to a plot width in pixels.
  void CalcVisibleRange(int32_t plotWidth);
  // The configured right margin (bars); the effective one follows it when
  // it was at the old maximum and never exceeds it. Returns the new value.
  int32_t SetRightMargin(int32_t bars);
  int32_t GetRightMargin() const { return m_rightMargin; }
  int32_t GetMaxRightMargin() const { return m_maxRightMargin; }
  // Bar slots on screen, the empty margin included.
  int32_t GetBarsOnScreen() const { return m_barsOnScreen; }
  void SetBarsOnScreen(int32_t count);
  // Bars with data on screen.
  int32_t GetBarsShown() const { return m_barsShown; }
  int32_t GetRequestedBarsOnScreen() const { return m_requestedBarsOnScreen; }
  bool IsAllShown() const { return m_allShown; }
  bool IsDetached() const { return m_detached; }
  int32_t GetPositionCount() const { return static_cast<int32_t>(m_positionMap.size()); }

  // The held value cursor (cross-hair): the arrows move it instead of
  // scrolling and zooming.
  void SetValueCursor(bool on, CChartPoint point, int32_t bar);
  bool IsValueCursorOn() const { return m_cursorOn; }
  CChartPoint GetCursorPoint() const { return m_cursorPoint; }
  int32_t GetCursorBar() const { return m_cursorBar; }

  // Timers: OnTimer answers false for a timer the base view handles.
  void StartTimers();
  void StopTimers();
  bool OnTimer(int id);
  // Deferred work the timers pick up: one repaint with recompute per 861
  // tick, one live-bar paint per 862 tick however many updates came.
  void SetRepaintPending() { m_repaintPending = true; }
  bool IsRepaintPending() const { return m_repaintPending; }
  void NoteLiveBar(int slot);
  bool IsLiveBarPending() const { return m_liveBarPending; }
  int GetLiveBarSlot() const { return m_liveBarSlot; }
  // A zoom drag or other work that holds timer 856's repaint back.
  void SetPaneBusy(bool busy) { m_paneBusy = busy; }
  // The window's picture matches the model (Space repaints otherwise).
  void SetLayoutCurrent(bool current) { m_layoutCurrent = current; }
  bool IsLayoutCurrent() const { return m_layoutCurrent; }
  void OnSetFocus();

  // ---- what the new-chart set-up fills ----
  bool IsAutoUpdate() const { return m_autoUpdate != 0; }
  // With moveEnd the range end becomes the current time.
  void SetAutoUpdate(bool on, bool moveEnd);
  void SetChartTypeCommand(int command);
  void SetTabTitle(const std::string& title);
  bool IsSinglePane() const;
  int32_t m_autoUpdate = 1;
  CTimeKey m_rangeEnd;
  int32_t m_rangeEndIsCurrent = 1;
  int32_t m_itemCount = 300;
  int32_t m_applyTemplate = 0;
  int32_t m_applyDefaultTemplate = 0;
  int32_t m_colorScheme = 1;
  int32_t m_compare = 0;  // series 1 has a symbol
  int m_lastChartTypeCommand = 0;

 private:
  void MergeMonths(int n);
  void MergeHours(int n);
  void FinishMerge(int n, int32_t outCount);
  void ResetVisibleToEnd(bool firstToo);
  const CChartCalendar& Calendar() const;

  CChartViewHooks m_hooks;
  CViewDataClient* m_pDataClient = nullptr;
  const CChartCalendar* m_calendar = nullptr;
  std::array<std::unique_ptr<CPriceSeries>, kChartSeriesSlots> m_series;
  std::array<std::string, kChartSeriesSlots> m_symbols;
  std::array<std::vector<int>, kChartPanes> m_paneSeries;
  std::array<char, kChartPanes> m_paneKinds;
  CBarPeriod m_period{kPeriodDaily};
  int32_t m_requestCount = 300;
  std::vector<CTimeKey> m_timeAxis;
  std::vector<int32_t> m_positionMap;
  int32_t m_firstVisible = 0;
  int32_t m_lastVisible = -1;
  CTimeKey m_firstVisibleKey;
  CTimeKey m_lastVisibleKey;
  std::vector<CChartSession> m_sessions;
  std::array<std::unique_ptr<CChart>, kChartPanes> m_paneCharts;
  std::array<int16_t, kChartSeriesSlots> m_seriesScaleSides{11, 11, 11};
  double m_barSpacing = 1.0;
  int32_t m_firstBarX = 0;
  int32_t m_textHeight = 8;
  std::array<int32_t, 2> m_axisWidth{70, 70};
  std::vector<CChartAxisEntry> m_axisEntries;
  double m_brickSize = 0;
  std::array<double, kChartPanes> m_boxSizes{};
  std::array<int32_t, kChartPanes> m_reversals{};
  int32_t m_pointFigureField = 3;
  // loading state
  // (requests, queue, blocks)

  // drawing state
  // (fonts, legend, cursor)

  // keys and timers state
  KeyHooks m_keyHooks;
  int32_t m_barsOnScreen = kAllBars;
  int32_t m_barsShown = kAllBars;
  int32_t m_requestedBarsOnScreen = kAllBars;
  int32_t m_rightMargin = 5;
  int32_t m_maxRightMargin = 5;
  int32_t m_plotWidth = 0;
  bool m_allShown = true;
  bool m_detached = false;
  bool m_cursorOn = false;
  CChartPoint m_cursorPoint;
  int32_t m_cursorBar = -1;
  bool m_repaintPending = false;
  bool m_liveBarPending = false;
  int m_liveBarSlot = 0;
  bool m_paneBusy = false;
  bool m_layoutCurrent = false;

  std::array<CChartRect, kChartPanes> m_paneRects{};
  std::array<CChartStudyList, kChartPanes> m_paneStudies;
  CChartRect m_timeAxisRect;
  int16_t m_viewScaleSide = 11;
  double m_printScaleX = 1.0;
  double m_printScaleY = 1.0;
  int32_t m_backgroundMode = 1;
  const void* m_pSelected = nullptr;
};
