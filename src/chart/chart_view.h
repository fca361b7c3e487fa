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

#include "chart/chart_data_source.h"
#include "chart/chart_data_table.h"
#include "chart/chart_dc.h"
#include "chart/chart_draw_view.h"
#include "chart/chart_element_view.h"
#include "chart/chart_export.h"
#include "chart/chart_host.h"
#include "chart/chart_list_commands.h"
#include "chart/chart_pane_editor.h"
#include "chart/chart_print.h"
#include "chart/chart_slots.h"
#include "chart/chart_study.h"
#include "chart/chart_study_target.h"
#include "chart/chart_study_view.h"
#include "chart/chart_tool_view.h"
#include "chart/chart_view_settings.h"
#include "chart/chart_view_types.h"
#include "history/core/timekey.h"
#include "history/series/bar_period.h"
#include "history/series/price_series.h"
#include "settings/chart_settings.h"

class CChartCalendar;
class IChartExportHost;
class CChartExporter;
class IChartCommandHost;
class CChartIntraday;
class CChartLive;
struct CChartLiveState;
class CArchive;
class CChartObjectArchive;
class CChartFile;
class IChartTemplateHost;
class CChartTemplateCommands;
class CChartSpreadFormula;
// The change flags of a live bar (as chart_live.h has them).
using CChartChangeFlags = std::array<int32_t, 7>;
class CChartViewInput;
class CChartScroller;
class CChartCommands;
class CChartViewLayout;
class CChartPanes;
class CChartBarPositions;
class IChartCoords;
class CChartViewLoader;
class CChartViewTools;
class IChartToolSite;
class CChartToolMaker;
class CChartTool;
struct CChartToolArrays;
struct CChartMenu;
struct CChartComment;
class CChartCommentEditor;
class CChartComments;
struct CChartCursorOverlay;
class IChartDrawHost;
class CChartDrawing;
class IChartSpreadView;
class IChartLiveHost;
class IChartLoadHost;
struct CChartMark;
struct CChartPriceLineOverlay;
struct CChartScrollState;
struct CChartValueCursor;
class CViewDataClient;
class CChart;
class CPriceBar;
class CSymbolRecord;
class CCorvantiViewChart;

// The parts over the view, as their face files make them.
std::unique_ptr<CChartTemplateCommands> MakeChartTemplateCommands(CCorvantiViewChart& view);
std::unique_ptr<CChartViewLayout> MakeChartViewLayout(CCorvantiViewChart& view);
std::unique_ptr<CChartLive> MakeChartLive(CCorvantiViewChart& view);
std::unique_ptr<CChartViewLoader> MakeChartViewLoader(CCorvantiViewChart& view);
std::unique_ptr<CChartDataTables> MakeChartDataTables(CCorvantiViewChart& view);

// The view keeps its methods here; its state lives in parts of their own
// files (panes and layout, loading, live updates, interaction, drawing
// objects), so a change to one part compiles without the others. The
// studies read the view through IChartStudyView, the pane elements through
// IChartElementView and the data windows through IChartDataTableView, whose
// methods are the view's own of the same names (final, so the view's own
// calls stay direct).
class CCorvantiViewChart final : public IChartToolView,
                                 public IChartPaneEditor,
                                 public IChartListCommands,
                                 public IChartElementView,
                                 public IChartDataTableView,
                                 public IChartStudyTarget {
 public:
  using CChartMark = ::CChartMark;
  using CValueCursor = CChartValueCursor;
  using CCursorOverlay = CChartCursorOverlay;
  using CPriceLineOverlay = CChartPriceLineOverlay;
  using CScrollState = CChartScrollState;

  CCorvantiViewChart();
  ~CCorvantiViewChart();
  CCorvantiViewChart(const CCorvantiViewChart&) = delete;
  CCorvantiViewChart& operator=(const CCorvantiViewChart&) = delete;

  // The parts the view calls up to (chart_host.h). Null puts the part's
  // null implementation there; the view does not own them.
  void SetHost(IChartHost* host) { m_host = host; }
  IChartHost* GetHost() const { return m_host; }
  IChartHost& Host() const override;
  void SetSurface(IChartSurface* surface) { m_surface = surface; }
  IChartSurface* GetSurface() const { return m_surface; }
  IChartSurface& Surface() const override;
  void SetStudyMaker(const IChartStudyMaker* maker) { m_studyMaker = maker; }
  const IChartStudyMaker* GetStudyMaker() const override { return m_studyMaker; }
  void SetSpreadSource(IChartSpreadSource* source) { m_spreadSource = source; }
  IChartSpreadSource* GetSpreadSource() const { return m_spreadSource; }
  // Starts as the view's own operations (OwnOps).
  void SetViewOps(IChartViewOps* ops) { m_ops = ops; }
  IChartViewOps* GetViewOps() const { return m_ops; }
  IChartViewOps& Ops() const;
  IChartViewOps& OwnOps() const { return *m_ownOps; }
  // The view's data side (the chart window, which is a page view): history,
  // symbol and live-bar requests go through it, and its notifications come
  // back to the loading side. Null (the default) makes no request.
  CViewDataClient* GetDataClient() const { return m_pDataClient; }
  // Also gives the view a data source over the client, unless one was set.
  void SetDataClient(CViewDataClient* client);
  // What the view cancels, stops and releases through when series go or
  // the view closes; the view does not own it. Null goes back to the one
  // over the data client (or to one that does nothing).
  void SetDataSource(CChartDataSource* source) { m_pDataSource = source; }
  CChartDataSource& DataSource() const;
  // The calendar the bar building asks (the application's timetable unless
  // a test or caller sets another; the view does not own it).
  void SetCalendar(const CChartCalendar* calendar);

  // ---- series ----
  CPriceSeries* GetSeries(int n) const override;
  void SetSeries(int n, std::unique_ptr<CPriceSeries> series);
  std::unique_ptr<CPriceSeries> TakeSeries(int n);
  const std::string& GetSeriesSymbol(int n) const override;
  std::string GetSymbol() const { return m_symbols[0]; }
  // Trimmed and upper-cased. The chart's tools, comments and marks go and
  // the user sizes are forgotten; studies on series n recompute. A blank
  // symbol empties the slot; one that IsUsableChartSymbol refuses once
  // trimmed changes nothing (false).
  bool SetSeriesSymbol(int n, const std::string& symbol, bool quiet = false);
  bool IsQuiet() const { return m_quiet != 0; }
  // Lets go of series n: stops its live bars and recorders, cancels what
  // is still outstanding for it, takes it out of the history manager and
  // deletes it, with the bars staged for it. The slot is empty afterwards.
  void ReleaseSeries(int n);
  // A series loaded before the link went offline; replaced in full at the
  // next load.
  bool IsSeriesStale(int n) const;
  // Names of the symbol: language 1 English, 2 Traditional, 3 Simplified.
  const std::string& GetSeriesName(int n, int language) const;
  void SetSeriesName(int n, int language, const std::string& name);
  int16_t GetSeriesLineWidth(int n) const override;
  void SetSeriesLineWidth(int n, int16_t width);
  // The colour of the current background mode.
  ChartColor GetSeriesColor(int n) const override;
  void SetSeriesColor(int n, ChartColor colour);
  void AddPaneSeries(int pane, int n);
  void ClearPaneSeries(int pane);
  const std::vector<int>& GetPaneSeries(int pane) const;

  // ---- data export (command 11003); result 1 after writing, else 0 ----
  int ExportText(const std::string& path, const std::string& extension, int n);
  int ExportDataFile(const std::string& path, int n);
  // Mode 0 for tick periods, 1 otherwise.
  int ExportTsText(const std::string& path, int n, int mode);
  // Fills series 0 from a bar text file, with the symbol the user picks;
  // false when nothing was imported (the reason was shown).
  bool ImportTextData(const std::string& path);
  class CImportTarget;  // what the import asks of the view (chart_import_face.cpp)
  // A viewer shows only the data it was given: no property sheet, auto
  // update or retransmission.
  void SetViewerOnly(bool on) { m_viewerOnly = on ? 1 : 0; }
  bool IsViewerOnly() const { return m_viewerOnly != 0; }

  // ---- the intraday sheet (Intraday Data, 33423) ----
  CChartIntraday& Intraday();
  void OnIntradayData();
  void LoadTickSeries(CPriceSeries* reply);
  int AppendRecordedTicks();
  int32_t* GetIntradayWindowFlag();
  void OnExportData();
  bool OnUpdateExportData() const;
  // The save dialog, the login's rights and the error box of the export;
  // unset: nothing is exported.
  void SetExportHost(IChartExportHost* host);
  IChartExportHost& ExportHost() const;

  // ---- period ----
  CBarPeriod GetBarPeriod() const override { return m_period; }
  // A different period forgets the user sizes, turns bar-like panes into
  // line panes for per change and per tick, resets the range and
  // recomputes every study.
  void SetBarPeriod(const CBarPeriod& period);
  // The range back from the server time: 1 day in intraday mode, else 5600
  // days for yearly to daily periods and 3000 for the finer ones.
  void ResetRange();
  // Range end = the server time; range start that much earlier, with its
  // minute raised by 6 and its hour by 2 (each held at its top).
  void SetRangeBack(uint16_t days, uint16_t hours = 0, uint16_t minutes = 0);
  const CTimeKey& GetStartTime() const { return m_settings.rangeStart; }
  CTimeKey& GetEndTime() { return m_settings.rangeEnd; }
  // The last key of the time axis; false when the axis is empty.
  bool GetLastAxisTime(CTimeKey& key) const override;
  int GetRequestBarCount() const;
  void SetRequestBarCount(int count);
  bool IsIntradayMode() const override { return m_settings.intraday != 0 && m_period.GetType() > kPeriod90Minutes; }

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
  const std::vector<int32_t>& GetPositionMap() const override { return m_positionMap; }
  void ClearTimeAxis();
  void ResetPositionMap(const std::vector<CTimeKey>& axis);
  void AddSeriesToTimeAxis(int n);
  void FreePositionMap() override;  // the positions part, as the bar times below
  void AddPosition(int32_t index) override;
  int32_t GetFirstVisibleBar() const override { return m_firstVisible; }
  int32_t GetLastVisibleBar() const override { return m_lastVisible; }
  const CTimeKey& GetFirstVisibleKey() const override { return m_firstVisibleKey; }
  const CTimeKey& GetLastVisibleKey() const override { return m_lastVisibleKey; }
  void SetVisibleRange(int32_t first, int32_t last) override;

  // ---- sessions and options ----
  void SetSessions(const std::vector<CChartSession>& sessions);
  const std::vector<CChartSession>& GetSessions() const { return m_sessions; }
  int32_t m_reloadInProgress = 0;  // cleared by every build

  // ---- panes ----
  int16_t GetPaneKind(int pane) const override;
  // Stores the code. Pane 0 entering or leaving point and figure or renko
  // lifts the visible limit; every study recomputes unless a pane other
  // than 0 becomes a study pane.
  void SetPaneKind(int pane, int16_t kind) override;
  // The panes' elements, kinds and scale sides (the panes part).
  int CreatePaneChart(int pane, int16_t code) override;
  void DeletePaneChart(int pane) override;
  void DeleteAllPaneCharts();
  void AttachPaneStudies(int pane, CChart* chart);
  void RebuildPanes();
  void ValidateChartKinds();
  // The pane less the axes of the view's side.
  CChartRect GetPanePlotRect(int pane) const override;
  bool HasBothScaleStudy(int pane) const override;
  void UpdateScaleSide(int widen, int shrink) override;

  // ---- point-and-figure and renko sizes ----
  // 0.1 without bars; else 4% of the price range to 5 significant digits
  // (closes on per change and per tick charts, highs and lows otherwise).
  double CalcDefaultBoxSize(int n) const;
  // The 14-bar average true range at the fifteenth bar, to 5 significant
  // digits; 0 (no default) for fewer than 14 bars.
  double CalcDefaultBrickSize(int n) const override;
  // Sizes must be positive and finite: anything else is refused (false)
  // and the old size stays.
  double GetBrickSize() const override;
  bool SetBrickSize(double size);
  double GetPaneBoxSize(int pane) const override;
  bool SetPaneBoxSize(int pane, double size);
  int32_t GetPaneReversal(int pane) const override;
  bool SetPaneReversal(int pane, int32_t count);
  // 0 open, 1 high, 2 low, 3 close; a value outside 0-5 stores 3.
  int32_t GetPointFigurePriceField() const override;
  void SetPointFigurePriceField(int32_t field);
  // The period text of the title (see FormatPeriodCaption).
  std::string GetPeriodCaption(int32_t language) const;

  // ---- pane elements and coordinates ----
  // What parts, tools and studies that only place things are handed.
  const IChartCoords& Coords() const;
  CChart* GetPaneChart(int pane) const override;
  void SetPaneChart(int pane, std::unique_ptr<CChart> chart);
  int GetPaneCount() const override;
  int16_t GetSeriesScaleSide(int n) const override;
  void SetSeriesScaleSide(int n, int16_t code);
  // Side 0 (left) or 1 (right) the pane's values use; false for an empty
  // pane or one with nothing to take a side from.
  bool GetPaneScaleSide(int pane, int16_t& side) const override;
  bool BarToX(int pane, int32_t position, int32_t& x) const override;
  CChartBarXSource BarXSource() const override;
  bool XToBar(int32_t x, int32_t& position) const override;
  bool ValueToY(int pane, double value, int32_t& y) const override;
  bool YToValue(int32_t y, int pane, double& value) const override;
  bool ValueToHeight(int pane, double difference, int32_t& height) const override;
  // Bar times, search and fields at positions (the positions part).
  CTimeKey GetBarTime(int32_t position) const override;
  int32_t FindBar(int n, const CTimeKey& key) const override;
  int32_t FindNearestBar(int n, const CTimeKey& key) const override;
  double GetBarValue(int n, int code, int32_t position) const override;
  double GetBarSpacing() const override;
  // Pixels per position; a spacing that is not positive and finite is refused.
  bool SetBarSpacing(double spacing);
  int32_t SetFirstBarX(int32_t x) override;
  int32_t GetFirstBarX() const;
  int32_t GetTextHeight() const override;
  void SetTextHeight(int32_t height);
  int32_t GetAxisWidth(int side) const override;
  void SetAxisWidth(int side, int32_t width);
  void BuildAxisEntries();
  int GetAxisEntryCount() const override;
  const std::vector<CChartAxisEntry>& GetAxisEntries() const;
  int32_t GetAxisEntryOffset(int i) override;
  void GetAxisLabelText(int i, std::string& text1, std::string& text2) const override;

  // ---- what the pane elements ask of the view (chart_element_view.h) ----
  CChartElementLook GetElementLook() const override;
  int32_t m_twoLineTimeAxis = 0;

  // Pane rectangles and the time-axis strip, laid out by the drawing.
  CChartRect GetPaneRect(int pane) const override;
  void SetPaneRect(int pane, const CChartRect& rect);
  const CChartRect& GetTimeAxisRect() const override;
  void SetTimeAxisRect(const CChartRect& rect);
  CChartStudyList& GetPaneStudies(int pane) override;
  bool PaneHasSeries(int pane, int n) const override;
  // The view's side code: 10 left, 11 right, 12 both (also when a pane's
  // own side differs from it).
  int16_t GetScaleSide() const override;
  void SetViewScaleSide(int16_t code);
  // The common side code of a pane's series and studies (0 for neither, 12
  // as soon as two differ), and of its studies only.
  int16_t GetPaneSideCode(int pane) const override;
  int16_t GetPaneStudyScaleSide(int pane) const override;
  int32_t GetSeriesFirstVisibleBar(int n) const override;
  int32_t GetSeriesLastVisibleBar(int n) const override;
  int32_t GetLastMappedBar() const override;
  // Printing scales rectangles by the printer's factors; the screen keeps them.
  CChartRect ScaleRect(const CChartRect& rect) const override;
  void SetPrintScale(double x, double y);
  // 1 recomputes the axis entries and the value scales, 0 only repaints;
  // the window does the painting.
  void Redraw(int rescale) override;
  bool HasSpreadFormula() const override { return m_spreadSource && m_spreadSource->HasSpreadFormula(); }
  // A spread chart's legs, once the last of them from slot n on has
  // arrived, keep only their newest bars up to the shortest leg's count.
  void AlignSpreadSeries(int n);
  // Background mode 1 (white, the default) or 0 ("Second Background Color").
  int32_t GetBackgroundMode() const override { return m_backgroundMode; }
  void SetBackgroundMode(int32_t mode) { m_backgroundMode = mode ? 1 : 0; }
  ChartColor GetBackColor() const override;
  ChartColor GetTextColor() const override;
  // The highlighted object (element, study, signal or tool); cleared when
  // it is deleted.
  const void* GetSelectedObject() const override;
  void SetSelectedObject(const void* object) override;

  // ---- history loading: the loading part does the work (chart_view_loader.h) ----
  CChartViewLoader& Loading();
  const CChartViewLoader& Loading() const;
  void RequestSeriesData(int n);
  void RemoveQueuedSeries(int n);
  int FinishSeriesLoad(int n);
  const std::vector<uint16_t>& GetLoadQueue() const;
  void CalcRequestSize(int count, bool store);
  int GetBlockSize(int n) const;
  // Notifications the window's data side forwards.
  void OnItemRecord(uint16_t n, uint16_t tag2, CSymbolRecord* record);
  void OnHistoryData(uint16_t n, uint16_t tag2, CPriceSeries* reply);
  void OnCacheData(uint16_t n, uint16_t tag2, CPriceSeries* master);
  void OnOnline();
  void OnOffline();
  void OnServerTime();
  void OnAfterOnline();
  void RestartLoad();
  void AbandonLoad();
  void OnLoadTimeout();
  int RequestSeriesHistory(int n, CSymbolRecord* record);
  void HandleHistoryReply(int n, CPriceSeries* reply);
  void ProcessHistoryReply(int n, CPriceSeries* reply);
  void ContinueSeriesLoad(int n);
  void ShiftToMarketTime(int n, CTimeKey& key) const;
  void OnItemRecordCached(uint16_t n, uint16_t tag2, CSymbolRecord* record);
  void OnHistoryDataCached(uint16_t n, uint16_t tag2, CPriceSeries* reply);
  void ProcessCachedReply(int n, CPriceSeries* reply);
  void FinishCachedSeries(int n);
  void BuildAxisFromSeries(int n);
  bool LinkSymbol(int n, const std::string& symbol, bool quiet);
  // Shown inside a full page's view object: daily bars in one price pane
  // with volume; the block the object keeps is not read.
  void SetupAsGadget();
  bool IsHostedInGadget() const { return m_hostedInGadget != 0; }
  // The main symbol is shown (reloaded) when it differs from the one shown;
  // a second symbol, when given, becomes the second series.
  void SetSymbols(const std::string& main, const std::string& second);
  // Brings series S of slot n up to date from the quotes the slot's item
  // recorder caught while the history loaded, then removes the recorder.
  // *count receives the number of bars appended. 1 when there is nothing
  // to do (no recorders, none for the slot) or the samples were applied; 0
  // when the recorder is empty or S has fewer than two bars. Per-change and
  // per-tick series go to AddRecordedTickBars.
  int AddRecordedBars(CPriceSeries& series, int* count, int n);
  // One bar per recorded trade. 1 without recorders or when applied; 0 when
  // the slot has no recorder, only time markers, or S has no bar. The last
  // transaction volume becomes the cumulative volume reached.
  int AddRecordedTickBars(CPriceSeries& series, int* count, int n);
  bool IsCacheEnabled() const;
  // The view's teardown calls it.
  void CloseLoading();
  const std::string& GetPendingSymbol() const;
  // What the loading, live and template sides ask of the window and the
  // program (chart_load_host.h, chart_live_host.h, chart_template_host.h);
  // not owned, null: a view alone.
  void SetLoadHost(IChartLoadHost* host);
  IChartLoadHost& LoadHost() const;
  void SetLiveHost(IChartLiveHost* host);
  IChartLiveHost& LiveHost() const;
  void SetTemplateHost(IChartTemplateHost* host);
  IChartTemplateHost& TemplateHost() const;

  // ---- drawing ----
  // What the picture asks of the program and of the spread formula; unset:
  // the null answers.
  void SetDrawHost(IChartDrawHost* host);
  IChartDrawHost& DrawHost() const;
  void SetSpreadView(IChartSpreadView* spread);
  IChartSpreadView& SpreadView() const override;

  std::vector<CChartMark>& GetMarks();
  int GetSelectedMark() const;
  void SetSelectedMark(int index);

  CValueCursor& GetValueCursor();
  const CCursorOverlay& GetCursorOverlay() const;
  const CPriceLineOverlay& GetPriceLineOverlay() const;
  const CScrollState& GetScrollState() const;

  // The drawing part (chart_drawing.h): the full picture, its overlay, the
  // chart font and the legend texts.
  CChartDrawing& Drawing();
  const CChartDrawing& Drawing() const;
  void SetRescalePending();
  int32_t LayoutChartArea(CChartRect& rect);
  void LayoutPanes(const CChartRect& rect, int weight);
  void StoreTimeStripRect();
  void RescaleIfNeeded(int rescale);
  void UpdateScrollBar();
  const CChartRect& GetChartArea() const;
  float GetPaneHeightRatio(int pane) const;
  void SetLayoutHeld(bool held);
  void RequestRelayout();
  // Per pane: the element's plot right and the pane's lower border.
  std::pair<int32_t, int32_t> GetPaneBorder(int pane) const override;

  void DrawPaneLegend(CChartDC& dc, int pane);
  void DrawPaneLegendLive(CChartDC& dc, int pane, int32_t bar, int series, uint32_t changeFlags);
  bool DrawTitleStrip(CChartDC& dc, const CTimeKey* time = nullptr);
  void DrawChangeArrow(CChartDC& dc, int32_t x, int32_t y, int direction);
  void DrawMarks(CChartDC& dc);
  void DrawHighLowLabels(CChartDC& dc);
  void DrawLastPriceLine(CChartDC& dc, int erase);
  bool DrawValueCursor(int32_t& x, int32_t& y, int keep, CChartDC& dc);
  bool DrawValueCursorReadout(int32_t x, int32_t y, CChartDC& dc);
  void DrawSpreadWaiting(CChartDC& dc);
  // Change flags of a live update, one bit per legend field.
  enum : uint32_t {
    kLiveOpen = kChartLiveOpen,
    kLiveHigh = kChartLiveHigh,
    kLiveLow = kChartLiveLow,
    kLiveClose = kChartLiveClose,
    kLiveVolume = kChartLiveVolume,
    kLiveTurnover = kChartLiveTurnover,
    kLiveInterest = kChartLiveInterest
  };

  std::string GetTitleText() const override;
  std::string GetNameAndSymbol() const;
  std::string GetDateAndPeriodText() const;
  // ---- what study alerts name the chart by ----
  // The symbol's name and code in brackets, and the newest bar's date with
  // the period text.
  std::string GetSymbolCaption() const override { return GetNameAndSymbol(); }
  std::string GetLastBarDateText() const override { return GetDateAndPeriodText(); }
  // The id the alert centre knows this view by (0 until one is given); the
  // window gives its own, or the first alert takes a fresh one.
  uint64_t GetAlertViewId() const override { return m_alertViewId; }
  void SetAlertViewId(uint64_t id) override { m_alertViewId = id; }

 private:
  uint64_t m_alertViewId = 0;

 public:
  std::string FormatTimeKey(const CTimeKey& key, int32_t periodType, bool withYear) const override;
  int GetLegendDecimals(int n) const override;
  ChartColor GetLegendColor(int n) const;

  const CChartFont& GetDrawFont() const;
  uint16_t GetFontSize() const;
  // Measures "0000000" in the chart font: text height and axis widths.
  void UpdateChartFont(CChartDC& dc);
  void IncreaseFont();
  void DecreaseFont();
  void SetViewModeDefault(int32_t savedBarsOnScreen);
  void SetViewModeFull();
  void MarkSeriesStudies(int n, bool flag);
  void RecalcAllStudies(bool flag);
  void RemoveSeriesStudies(int n);
  void ReloadAll();
  void RestartLoading();
  // A live update of the newest bar: draws the changed bar and the legend
  // of every pane onto the picture; false when the panes need a full
  // repaint instead. `regions` are what the window must copy to the screen.
  bool PaintLiveBar(CChartDC& dc, int32_t bar, int series, uint32_t changeFlags, bool barAdded,
                    std::vector<CChartRect>& regions);
  void SetBidAskText(const std::string& bid, const std::string& ask) {
    m_bidText = bid;
    m_askText = ask;
  }
  void SetLegendClose(double close, int direction);
  int GetLegendDirection() const;
  double GetLastPriceDrawn() const;

  // ---- keys, focus and timers ----
  // Keys as the window hands them over (its own key names mapped here).
  enum EChartKey : int {
    kKeySpace = kChartKeySpace,
    kKeyEnd = kChartKeyEnd,
    kKeyHome = kChartKeyHome,
    kKeyLeft = kChartKeyLeft,
    kKeyUp = kChartKeyUp,
    kKeyRight = kChartKeyRight,
    kKeyDown = kChartKeyDown,
    kKeyDelete = kChartKeyDelete,
  };
  // Accelerator commands Ctrl+Left and Ctrl+Right.
  static constexpr int kCmdScrollLeft10 = kChartCmdScrollLeft10;
  static constexpr int kCmdScrollRight10 = kChartCmdScrollRight10;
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
  static constexpr int kApplyPropertiesTimerMs = 100;
  static constexpr int kRepaintTimerMs = 500;
  static constexpr int kLiveBarTimerMs = 400;
  static constexpr int kSpreadDoneTimerMs = 500;

  // True when the key did something of the chart's own; the window gives
  // every key to its default handling as well.
  bool OnKeyDown(int key);
  // Scrolling and zooming: the scrolling part does the work (chart_scroller.h).
  CChartScroller& Scroller();
  void ScrollBars(int32_t delta);
  void CalcVisibleRange(int32_t plotWidth);
  int32_t GetPositionCount() const override { return static_cast<int32_t>(m_positionMap.size()); }

  // Timers: OnTimer answers false for a timer the base view handles.
  void StartTimers();
  void StopTimers();
  bool OnTimer(int id);
  // Deferred work the timers pick up: one repaint with recompute per 861
  // tick, one live-bar paint per 862 tick however many updates came.
  void SetRepaintPending();
  bool IsRepaintPending() const;
  void NoteLiveBar(int slot);
  bool IsLiveBarPending() const;
  int GetLiveBarSlot() const;
  // A zoom drag or other work that holds timer 856's repaint back.
  void SetPaneBusy(bool busy);
  // 1 from a left press on the chart to its release.
  int32_t IsDragging() const;
  // The window's picture matches the model (Space repaints otherwise).
  void SetLayoutCurrent(bool current);
  bool IsLayoutCurrent() const;
  void OnSetFocus();

  // ---- the mouse (chart_mouse.cpp) ----
  // Key flags of the mouse handlers.
  enum EMouseFlags : uint32_t { kMouseShift = 0x4, kMouseControl = 0x8 };
  // The handlers of the window's mouse events, client points.
  void OnMouseMove(uint32_t flags, CChartPoint point);
  void OnLButtonDown(uint32_t flags, CChartPoint point);
  void OnLButtonUp(uint32_t flags, CChartPoint point);
  void OnLButtonDblClk(uint32_t flags, CChartPoint point);
  // The first pane with an element whose rectangle holds the point; 1/0.
  int GetPaneAt(CChartPoint point, int16_t& pane) const override;
  // Whether the point is on the value scale of a pane (outside pane 0's
  // plot, and on the strip an element accepts).
  bool HitScaleArea(CChartPoint point, int16_t& pane) const override;
  // The zoom rectangle (command 10969): 1 when the step was taken; the end
  // gives 1 when the range changed.
  int BeginZoomSelect(CChartPoint point);
  int TrackZoomSelect(CChartPoint point);
  int EndZoomSelect();
  // The bar under a right click, for the record commands: 1, or 0 without
  // data.
  int HighlightBarAt(CChartPoint point);
  void ClearBarHighlight();
  // Command 10971: the cross-hair on or off.
  void ToggleValueCursor();
  // The bar time under x; false and an empty key (every part -1) beyond
  // the main series.
  bool GetTimeAtX(int32_t x, CTimeKey& key) const;
  // What lies under the point: 14 the pane's element, 15 a study, 16 a
  // trade signal, 0 nothing; the object through `object`.
  int HitTestObjects(CChartPoint point, const void** object);
  // 1 shows the selected object's marks, 0 erases them and lets it go.
  void ShowSelection(int flag);
  // The line that follows a border drag: from pane 0's left to its right
  // less the right axis, at y; on the overlay, so drawing it again moves it.
  void DrawBorderDragLine(CChartDC& dc, int32_t y);
  // Deletes the selected study, trade signal or element (with its pane).
  void DeleteSelectedObject();
  CChartViewInput& Interaction();
  const CChartViewInput& Interaction() const;
  // What the commands ask of windows and sheets outside the chart; unset:
  // nothing is served.
  void SetCommandHost(IChartCommandHost* host);
  IChartCommandHost& CommandHost() const;

  // ---- commands: the commands part does the work (chart_commands.h) ----
  CChartCommands& Commands();
  // The message map: the window's commands, their enabling and checks.
  bool OnChartCommand(int id);
  bool IsChartCommandEnabled(int id) const;
  bool IsChartCommandChecked(int id) const;
  void OnPeriodCommand(int id) override;
  void ChangeBarPeriod(const CBarPeriod& period);
  void ApplyChartTypeFromList(int command) override;
  void ApplyStudyFromList(int command) override;
  // What the study commands ask beyond the panes (chart_study_target_face.cpp).
  bool RunVolumeChartType(int command) override;
  void* NoticeOwner() override { return this; }
  IChartToolView& ToolView() override { return *this; }
  void ApplyAutoUpdate(bool on);
  void ResetDisplay();
  int16_t GetTargetPane(int command) const override;
  bool GetFirstVisibleTime(CTimeKey& key) const;
  bool GetLastVisibleTime(CTimeKey& key) const;
  // The time-axis key of a display position; an empty key outside the map.
  CTimeKey GetTimeAtPosition(int32_t position) const;
  void OnToolCommand(int id);
  void OnDeleteCommand(int id);
  void OnRescale();
  void OnTradeSystem(int id);

  // ---- removing panes and small helpers (chart_panes_remove.cpp) ----
  void CollapsePane(int n) override;  // the panes part
  void RemovePane(int n) override;
  // Pane 0's point-and-figure columns or renko bricks are built again; with
  // liftLimit (or a new count) the newest position is shown.
  void RefreshPointFigure(bool liftLimit);
  void RefreshRenko(bool liftLimit);
  CChart* GetPointFigureChart() const;
  CChart* GetRenkoChart() const;
  bool HasPendingRequests() const;
  // Whether series n waits in the load queue.
  bool IsSeriesQueued(int n) const;
  // After the property sheet's OK: the staged settings apply now, or once
  // the running load is done (timer 857) so it is not thrown away.
  void ApplySettingsWhenLoaded();
  // The drawing tools of every pane (screen 1, printing 0).
  void DrawTools(CChartDC& dc, int mode);
  int GetRequestBlockSize(int n) const { return GetBlockSize(n); }
  void SetRelayout(bool on) override;
  ChartColor GetSeriesTextColor(int n) const;
  // The full-page chart gadget's symbols (a second one for compare).
  void LinkGadgetSymbols(const std::string& symbol, const std::string& second);

  // ---- comments and marks: hit tests, deleting and re-anchoring are the
  // tools part's (chart_view_tools.h); editing is chart_comments.cpp ----
  int HitTestMark(CChartPoint point) const;
  int HitTestComment(CChartPoint point) const;
  void DeleteSelectedMark();
  void DeleteAllMarks();
  void DeleteSelectedComment();
  void DeleteAllComments();
  const std::vector<CChartComment>& GetComments() const;
  std::vector<CChartComment>& GetComments();
  int GetSelectedComment() const;
  void ReanchorObjects();
  // Only when the chart has drawing tools, comments or marks.
  void ReanchorObjectsIfAny();
  // The window's in-place editor (null: none).
  void SetCommentEditor(CChartCommentEditor* editor);
  // Ends typing: a non-empty text becomes a comment where the editor was.
  void EndCommentEdit();
  // A double click in the editor: the text (even empty) becomes the
  // selected comment and its property sheet opens.
  int OnCommentEditDone();
  // Offers the high, low or close within 3 pixels of the click as the
  // editor's text; `y` becomes where the editor goes. False when no price
  // is near.
  bool PrepareValueLabel(CChartPoint point, uint32_t unused, int32_t& y);
  // The property sheets of the selected comment and mark.
  void EditComment();
  void EditMark();
  void DrawComments(CChartDC& dc);
  // A right click: the mark (1) or else the comment (2) under the point
  // becomes the selected one; 0 when there is neither.
  int SelectCommentOrMarkAt(CChartPoint point);

  // ---- context menus (the mouse-and-keys part builds them) and their
  // commands (the commands part) ----
  CChartMenu OnRButtonDown(uint32_t flags, CChartPoint point);
  void OnEditCopy();
  void OnEditPaste();
  void OnStudyPlacement();
  void OnModifyStudyFormula();

  // ---- drawing tools: the tools part does the work (chart_view_tools.h) ----
  // The program's maker of the tool classes; without one no family arms.
  void SetToolMaker(const CChartToolMaker* maker);
  bool ArmDrawingTool(int family, int kind);
  CChartToolArrays& GetDrawingTools() override;
  int32_t SnapToBarSlot(int pane, int32_t x) const;
  bool ToolButtonDown(CChartPoint point);
  bool ToolMouseMove(CChartPoint point);
  bool ToolButtonUp(CChartPoint point);
  int HitTestTools(CChartPoint point, const void** object);
  bool DeleteSelectedTool();
  CChartTool* FindTool(const void* object);
  void DeleteAllTools();
  // Every drawing tool, comment and mark.
  void DeleteAllObjects();
  void RemovePaneTools(int n);
  bool HasDrawingTools() const;
  void ReanchorTools();
  void DrawToolRubberBand(CChartDC& dc);

  // ---- layout, grid, font and texts ----
  void ResetVisibleLimit();  // the panes part, as SetRightMargin
  // Bar slots on screen, the empty margin included (kChartAllBars: all).
  int32_t GetBarsOnScreen() const;
  int32_t GetRightMargin() const override;
  int32_t GetMaxRightMargin() const;
  int32_t SetRightMargin(int32_t n);
  // Empties the axis and fills it from the first loaded series, then
  // redraws.
  void RebuildTimeAxis();
  const CChartLogFont& GetChartFont() const;
  const CChartFont& GetChartFontObject() const override;
  ChartColor GetGridColor() const;
  void SetGridColor(ChartColor colour);
  int16_t GetHorzGridStyle() const { return m_settings.horzGridStyle; }
  void SetHorzGridStyle(int16_t style) { m_settings.horzGridStyle = std::clamp<int16_t>(style, 0, 2); }
  int16_t GetVertGridStyle() const { return m_settings.vertGridStyle; }
  void SetVertGridStyle(int16_t style) { m_settings.vertGridStyle = std::clamp<int16_t>(style, 0, 2); }
  // "Waiting for Data..." while the first load runs, "No Data" in a
  // full-page gadget; the no-intraday notice while logged in.
  void DrawWaitingText(CChartDC& dc, const CChartRect& client);
  void DrawNoIntradayText(CChartDC& dc, const CChartRect& client);
  // The run-time class name and the six parts of the server time at
  // construction: tells views of one class apart.
  const std::string& GetInstanceName() const { return m_instanceName; }
  int32_t m_hostedInGadget = 0;  // the view sits in a full-page gadget

  // ---- caption and staged settings ----
  // "A, C: Daily Chart", or the spread formula's name and text; sets the
  // document title when the view is active.
  std::string GetCaption();
  const std::string& GetCaptionText() const { return m_caption; }
  int32_t GetLanguage() const { return m_language; }
  void SetLanguage(int32_t language) { m_language = std::clamp(language, 1, 3); }
  // The interface language changed: names from the symbol directory, the
  // quote names asked for again, the label font at the view's size.
  void ApplyLanguage(int32_t language);
  std::string m_titleText;  // the base view's title text
  CChartPendingSettings& PendingSettings() { return m_pending; }
  void ApplyPendingSettings();

  // ---- live updates, recorded samples and the data windows ----
  // ---- the chart data windows (the main frame's table and list): the
  // data windows' part does the work (chart_data_table.h) ----
  void UpdateDataTableLastRow(int n, const CPriceBar& bar, int newBar);
  void ShowDataTable();
  void HideDataTable(int unbind) override;
  void OnDataTableCommand();
  void OnDataListCommand();
  void BuildDataList();
  void UpdateDataList() override;
  void OnDataListClosed() override;
  void ReleaseDataWindows();
  void UpdateDataListValues(int32_t position, const std::string& target);
  void UpdateValueReadout(CChartPoint point);
  int32_t m_dataListShown = 0;
  // Re-lays the renko bricks of the pane and refills the position map.
  void BuildRenkoPositions(int pane);
  // The cumulative volume of the last trade that reached the transaction
  // panel (or the last recorded trade).
  double m_lastTransactionVolume = 0;

  // ---- live bars and quote fields (chart_live.cpp) ----
  // The watcher's deliveries: a quote field, a live bar of slot n (tag 2
  // 0) or of the transaction panel (tag 2 1) with its reference bar and
  // change flags (null: none), and the newest bar of slot n updated in place.
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                    const std::string& value);
  void OnHistoryBars(uint16_t n, uint16_t tag2, const CPriceBar* bar, const CPriceBar* reference,
                     const CChartChangeFlags* changes);
  void OnCacheDone(uint16_t n, uint16_t tag2, const CPriceBar* bar);
  // Each study of series n in every pane takes the bar at the position.
  void AddBarToStudies(int n, const CPriceBar& bar, int32_t position);
  CChartLiveState& Live();
  const CChartLiveState& Live() const;
  // Not owned; the formula outlives the view or is taken away first (which
  // waits for a running evaluation).
  void SetSpreadFormula(CChartSpreadFormula* formula);
  // Timers 911 and 963: starts the spread evaluation when its legs hold
  // enough bars (true: started); takes its result (true: done).
  bool StartSpreadEvaluation();
  bool FinishSpreadEvaluation();
  bool IsNewBarAlarmOn() const;
  void SetNewBarAlarm(bool on);
  int32_t m_compareAlign = 0;  // compare series share the main series' time axis
  const std::string& GetBidText() const { return m_bidText; }
  const std::string& GetAskText() const { return m_askText; }

  // ---- printing: the picture on one page, or the data rows on pages; the
  // print part does the work (chart_print.h) ----
  int GetPrintRowCount() const;
  void OnBeginPrinting(CChartDC& dc, CChartPrintInfo& info);
  void OnPrint(CChartDC& dc, CChartPrintInfo& info);
  bool PrintChart(CChartDC& dc, const CChartPrintInfo& info);
  void PrintDataRows(CChartDC& dc, const CChartPrintInfo& info);
  CChartPrintState& GetPrintState();

  // ---- what the new-chart set-up fills ----
  bool IsAutoUpdate() const override { return m_settings.autoUpdate != 0; }
  // With moveEnd, while the end follows the server time, the range end
  // becomes the server time with 59 seconds.
  void SetAutoUpdate(bool on, bool moveEnd);
  void SetChartTypeCommand(int command);
  void SetTabTitle(const std::string& title);
  bool IsSinglePane() const;
  CTimeKey ServerTime() const;
  // The view's settings (chart_view_settings.h): the file, the templates,
  // the property sheet and a copy of the page read and fill them.
  CChartViewSettings& Settings() { return m_settings; }
  const CChartViewSettings& Settings() const { return m_settings; }

  // ---- the chart file and templates: the file part does the work (chart_file.h) ----
  void Serialize(CArchive& ar);
  int32_t GetFileVersion() const;
  uint16_t GetNextCommentNumber() const;
  // What the studies and trade signals read and write themselves through;
  // the indicators install it. Null: a file with studies or signals does
  // not load and the view's own are not written.
  static const CChartObjectArchive*& ObjectArchive();
  // ---- chart templates (16606, 16607): the template commands and the file part do the work ----
  void OnSaveTemplate();
  void OnApplyTemplate();
  void ApplyTemplate(const std::string& path = std::string());
  std::string BuildTemplate();
  void ApplyTemplateBytes(const std::string& bytes, bool chosen);
  void CheckSettings() { ValidateChartKinds(); }
  // ---- copies into a new view, from another view (chart_copy.cpp, chart_file_face.cpp) ----
  // Settings, series with their bars, time axis and pane layout; nothing
  // when the source is this view.
  void CopyFrom(CCorvantiViewChart& source);
  // Drawing tools (those with a record), comments, marks and every trade
  // signal of pane 0, each made again with this view as owner.
  void CopyDrawingTools(CCorvantiViewChart& source);
  // Studies with their parameters and line styles, without alerts.
  void CopyStudies(CCorvantiViewChart& source);

 private:
  void ResetVisibleToEnd(bool firstToo);
  const CChartCalendar& Calendar() const;

  CChartViewSettings m_settings;
  IChartHost* m_host = nullptr;
  IChartSurface* m_surface = nullptr;
  const IChartStudyMaker* m_studyMaker = nullptr;
  IChartSpreadSource* m_spreadSource = nullptr;
  std::unique_ptr<IChartViewOps> m_ownOps;
  IChartViewOps* m_ops = nullptr;
  CViewDataClient* m_pDataClient = nullptr;
  CChartDataSource* m_pDataSource = nullptr;
  std::unique_ptr<CChartDataSource> m_clientSource;
  const CChartCalendar* m_calendar = nullptr;
  std::array<std::unique_ptr<CPriceSeries>, kChartSeriesSlots> m_series;
  std::array<std::string, kChartSeriesSlots> m_symbols;
  std::array<std::array<std::string, 3>, kChartSeriesSlots> m_names;
  std::array<int16_t, kChartSeriesSlots> m_penWidths{1, 1, 1};
  // By background mode 0 and 1.
  std::array<std::array<ChartColor, kChartSeriesSlots>, 2> m_seriesColors{};
  int32_t m_quiet = 0;
  std::string m_caption;
  std::string m_instanceName;
  int32_t m_language = 1;
  CChartPendingSettings m_pending;
  CBarPeriod m_period{kPeriodMonthly};
  int32_t m_viewerOnly = 0;
  std::unique_ptr<CChartIntraday> m_intra;
  std::vector<CTimeKey> m_timeAxis;
  std::vector<int32_t> m_positionMap;
  int32_t m_firstVisible = 0;
  int32_t m_lastVisible = -1;
  CTimeKey m_firstVisibleKey;
  CTimeKey m_lastVisibleKey;
  std::vector<CChartSession> m_sessions;
  // The bid and ask the title strip shows after the main series' name.
  std::string m_bidText;
  std::string m_askText;

  // mouse and commands: what the mouse-and-keys part asks of the view
  // (chart_input_face.cpp)
  class CInputSide;
  static std::unique_ptr<CChartViewInput> NewInput(CCorvantiViewChart& view, CChartViewLayout& layout,
                                                   CChartScroller& scroller);
  // Comments: the comment-mode and numbered-mode clicks, the drags, the
  // box measured in the editor, and the tooltip of a numbered comment.
  bool OnCommentButtonDown(CChartPoint point);
  void EndCommentDrag();
  std::string NumberedCommentTip(CChartPoint point) const;
  void ShowNewestAfterRebuild(bool liftLimit, size_t before);
  std::string m_linkSymbol;

  int32_t m_backgroundMode = 1;
  // The parts, made by the constructor. Declared last, so they go before
  // the series their panes and studies point into.
  std::unique_ptr<CChartViewLoader> m_loader;
  std::unique_ptr<CChartViewLayout> m_layout;
  // The panes part; its side of the view is in chart_layout_face.cpp.
  friend class CChartPanesSide;
  friend std::unique_ptr<CChartPanes> MakeChartPanes(CCorvantiViewChart& view);
  std::unique_ptr<CChartPanes> m_panes;
  std::unique_ptr<CChartBarPositions> m_positions;
  // What the scrolling part asks of the view (chart_keys.cpp).
  class CRangeSide;
  static std::unique_ptr<CChartScroller> NewScroller(CCorvantiViewChart& view, CChartViewLayout& layout);
  std::unique_ptr<CChartScroller> m_scroller;
  std::unique_ptr<CChartViewInput> m_input;
  // After the loader, layout and input: the live part works on them.
  std::unique_ptr<CChartLive> m_live;
  // What the drawing tools, the export and the printing ask of the view
  // (chart_view_face.cpp).
  class CToolSite;
  class CExportSource;
  class CPrintSite;
  struct CPartSites {
    std::unique_ptr<IChartToolSite> tools;
    std::unique_ptr<IChartExportSource> exporting;
    std::unique_ptr<IChartPrintSite> printing;
  };
  static CPartSites NewPartSites(CCorvantiViewChart& view);
  CPartSites m_sites;
  std::unique_ptr<CChartPrinter> m_printer;
  std::unique_ptr<CChartExporter> m_exporter;
  std::unique_ptr<CChartViewTools> m_tools;

  // The loading part's side of the view (chart_loading_face.cpp).
  friend class CChartLoadSide;
  friend std::unique_ptr<CChartViewLoader> MakeChartViewLoader(CCorvantiViewChart& view);
  // The live part's side of the view (chart_live_face.cpp).
  friend class CChartLiveSide;
  friend std::unique_ptr<CChartLive> MakeChartLive(CCorvantiViewChart& view);

  std::unique_ptr<CChartTemplateCommands> m_templates;
  friend class CChartTemplateSide;
  class CCommentSite;  // what the comments part asks of the view (chart_comments_face.cpp)
  static std::unique_ptr<CChartComments> NewComments(CCorvantiViewChart& view);
  std::unique_ptr<CChartComments> m_comments;
  // What the commands part asks of the view (chart_commands_face.cpp); made
  // last, over the parts above.
  class CCommandSide;
  static std::unique_ptr<CChartCommands> NewCommands(CCorvantiViewChart& view);
  std::unique_ptr<CChartCommands> m_commands;
  std::unique_ptr<CChartDataTables> m_dataTables;
  class CFileSite;  // what the file part asks of the view (chart_file_face.cpp)
  static std::unique_ptr<CChartFile> NewFile(CCorvantiViewChart& view);
  std::unique_ptr<CChartFile> m_file;
  // What the drawing asks of the view (chart_draw_face.cpp); made after the
  // parts it draws from.
  class CDrawSide;
  static std::unique_ptr<CChartDrawing> NewDrawing(CCorvantiViewChart& view);
  std::unique_ptr<CChartDrawing> m_drawing;
};
