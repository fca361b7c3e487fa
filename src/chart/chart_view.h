// The chart view without a window: its specified methods, each forwarding to the part that does the work.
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
#include "chart/chart_element_view.h"
#include "chart/chart_export.h"
#include "chart/chart_host.h"
#include "chart/chart_list_commands.h"
#include "chart/chart_pane_editor.h"
#include "chart/chart_print.h"
#include "chart/chart_slots.h"
#include "chart/chart_study.h"
#include "chart/chart_study_view.h"
#include "chart/chart_tool_view.h"
#include "chart/chart_view_data.h"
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
class IChartStudyTarget;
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

// The face; its state lives in the parts, each in files of its own (final, so its own calls stay direct).
class CCorvantiViewChart final : private CChartViewData,
                                 public IChartToolView,
                                 public IChartPaneEditor,
                                 public IChartListCommands,
                                 public IChartElementView,
                                 public IChartDataTableView {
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

  // ---- what the view calls up to (chart_host.h); not owned, null: the null implementation ----
  void SetHost(IChartHost* host) { m_host = host; }
  IChartHost* GetHost() const { return m_host; }
  IChartHost& Host() const override;
  void SetSurface(IChartSurface* surface) { m_surface = surface; }
  IChartSurface* GetSurface() const { return m_surface; }
  IChartSurface& Surface() const;
  void SetStudyMaker(const IChartStudyMaker* maker) { m_studyMaker = maker; }
  const IChartStudyMaker* GetStudyMaker() const { return m_studyMaker; }
  void SetSpreadSource(IChartSpreadSource* source) { m_spreadSource = source; }
  IChartSpreadSource* GetSpreadSource() const { return m_spreadSource; }
  void SetViewOps(IChartViewOps* ops) { m_ops = ops; }
  IChartViewOps* GetViewOps() const { return m_ops; }
  IChartViewOps& Ops() const;
  IChartViewOps& OwnOps() const { return *m_ownOps; }
  CViewDataClient* GetDataClient() const { return m_pDataClient; }
  void SetDataClient(CViewDataClient* client);
  void SetDataSource(CChartDataSource* source) { m_pDataSource = source; }
  CChartDataSource& DataSource() const;
  void SetCalendar(const CChartCalendar* calendar);

  // The view's own data (chart_view_data.h), made before the parts and going after them.
  const CChartViewData& Data() const { return *this; }

  // ---- series ----
  CPriceSeries* GetSeries(int n) const override;
  void SetSeries(int n, std::unique_ptr<CPriceSeries> series);
  std::unique_ptr<CPriceSeries> TakeSeries(int n);
  const std::string& GetSeriesSymbol(int n) const override;
  std::string GetSymbol() const { return m_symbols[0]; }
  bool SetSeriesSymbol(int n, const std::string& symbol, bool quiet = false);
  bool IsQuiet() const { return m_quiet != 0; }
  void ReleaseSeries(int n);
  bool IsSeriesStale(int n) const;
  const std::string& GetSeriesName(int n, int language) const;
  void SetSeriesName(int n, int language, const std::string& name);
  int16_t GetSeriesLineWidth(int n) const override;
  void SetSeriesLineWidth(int n, int16_t width);
  ChartColor GetSeriesColor(int n) const override;
  void SetSeriesColor(int n, ChartColor colour);
  void AddPaneSeries(int pane, int n);
  void ClearPaneSeries(int pane);
  const std::vector<int>& GetPaneSeries(int pane) const;

  // ---- data export (command 11003); result 1 after writing, else 0 ----
  int ExportText(const std::string& path, const std::string& extension, int n);
  int ExportDataFile(const std::string& path, int n);
  int ExportTsText(const std::string& path, int n, int mode);
  bool ImportTextData(const std::string& path);
  class CImportTarget;  // what the import asks of the view (chart_import_face.cpp)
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
  void SetExportHost(IChartExportHost* host);
  IChartExportHost& ExportHost() const;

  // ---- period ----
  CBarPeriod GetBarPeriod() const override { return m_period; }
  void SetBarPeriod(const CBarPeriod& period);
  void ResetRange();
  void SetRangeBack(uint16_t days, uint16_t hours = 0, uint16_t minutes = 0);
  const CTimeKey& GetStartTime() const { return m_settings.rangeStart; }
  CTimeKey& GetEndTime() { return m_settings.rangeEnd; }
  bool GetLastAxisTime(CTimeKey& key) const override;
  int GetRequestBarCount() const;
  void SetRequestBarCount(int count);
  bool IsIntradayMode() const override { return m_settings.intraday != 0 && m_period.GetType() > kPeriod90Minutes; }

  // ---- derived period bars (the loading part) ----
  void BuildPeriodBars(int n, int dropFirst);
  void BuildTickPeriodBars(int n);
  void BuildMinuteBars(int n);
  void DeriveIntervalValues(int n, int dropFirst);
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
  void SetPaneKind(int pane, int16_t kind);
  int CreatePaneChart(int pane, int16_t code) override;
  void DeletePaneChart(int pane) override;
  void DeleteAllPaneCharts();
  void AttachPaneStudies(int pane, CChart* chart);
  void RebuildPanes();
  void ValidateChartKinds();
  CChartRect GetPanePlotRect(int pane) const override;
  bool HasBothScaleStudy(int pane) const override;
  void UpdateScaleSide(int widen, int shrink) override;

  // ---- point-and-figure and renko sizes ----
  double CalcDefaultBoxSize(int n) const;
  double CalcDefaultBrickSize(int n) const override;
  double GetBrickSize() const override;
  bool SetBrickSize(double size);
  double GetPaneBoxSize(int pane) const override;
  bool SetPaneBoxSize(int pane, double size);
  int32_t GetPaneReversal(int pane) const override;
  bool SetPaneReversal(int pane, int32_t count);
  int32_t GetPointFigurePriceField() const override;
  void SetPointFigurePriceField(int32_t field);
  std::string GetPeriodCaption(int32_t language) const;

  // ---- pane elements and coordinates (Coords: what parts that only place things are handed) ----
  const IChartCoords& Coords() const;
  CChart* GetPaneChart(int pane) const override;
  void SetPaneChart(int pane, std::unique_ptr<CChart> chart);
  int GetPaneCount() const override;
  int16_t GetSeriesScaleSide(int n) const override;
  void SetSeriesScaleSide(int n, int16_t code);
  bool GetPaneScaleSide(int pane, int16_t& side) const override;
  bool BarToX(int pane, int32_t position, int32_t& x) const override;
  CChartBarXSource BarXSource() const override;
  bool XToBar(int32_t x, int32_t& position) const override;
  bool ValueToY(int pane, double value, int32_t& y) const override;
  bool YToValue(int32_t y, int pane, double& value) const override;
  bool ValueToHeight(int pane, double difference, int32_t& height) const override;
  CTimeKey GetBarTime(int32_t position) const override;
  int32_t FindBar(int n, const CTimeKey& key) const override;
  int32_t FindNearestBar(int n, const CTimeKey& key) const override;
  double GetBarValue(int n, int code, int32_t position) const override;
  double GetBarSpacing() const override;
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

  CChartRect GetPaneRect(int pane) const override;
  void SetPaneRect(int pane, const CChartRect& rect);
  const CChartRect& GetTimeAxisRect() const override;
  void SetTimeAxisRect(const CChartRect& rect);
  CChartStudyList& GetPaneStudies(int pane) override;
  bool PaneHasSeries(int pane, int n) const override;
  int16_t GetScaleSide() const override;
  void SetViewScaleSide(int16_t code);
  int16_t GetPaneSideCode(int pane) const override;
  int16_t GetPaneStudyScaleSide(int pane) const override;
  int32_t GetSeriesFirstVisibleBar(int n) const override;
  int32_t GetSeriesLastVisibleBar(int n) const override;
  int32_t GetLastMappedBar() const override;
  CChartRect ScaleRect(const CChartRect& rect) const override;
  void SetPrintScale(double x, double y);
  void Redraw(int rescale) override;
  bool HasSpreadFormula() const override { return m_spreadSource && m_spreadSource->HasSpreadFormula(); }
  // A spread chart's legs, once the last of them from slot n on has
  // arrived, keep only their newest bars up to the shortest leg's count.
  void AlignSpreadSeries(int n);
  int32_t GetBackgroundMode() const override { return m_backgroundMode; }
  void SetBackgroundMode(int32_t mode) { m_backgroundMode = mode ? 1 : 0; }
  ChartColor GetBackColor() const override;
  ChartColor GetTextColor() const override;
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
  void SetupAsGadget();
  bool IsHostedInGadget() const { return m_hostedInGadget != 0; }
  void SetSymbols(const std::string& main, const std::string& second);
  int AddRecordedBars(CPriceSeries& series, int* count, int n);
  int AddRecordedTickBars(CPriceSeries& series, int* count, int n);
  bool IsCacheEnabled() const;
  void CloseLoading();
  const std::string& GetPendingSymbol() const;
  void SetLoadHost(IChartLoadHost* host);
  IChartLoadHost& LoadHost() const;
  void SetLiveHost(IChartLiveHost* host);
  IChartLiveHost& LiveHost() const;
  void SetTemplateHost(IChartTemplateHost* host);
  IChartTemplateHost& TemplateHost() const;

  // ---- drawing ----
  void SetDrawHost(IChartDrawHost* host);
  IChartDrawHost& DrawHost() const;
  void SetSpreadView(IChartSpreadView* spread);
  IChartSpreadView& SpreadView() const override;

  std::vector<CChartMark>& GetMarks();
  int GetSelectedMark() const;
  void SetSelectedMark(int index);
  // The mark's arrow as a polygon of seven points at its point.
  static std::array<CChartPoint, 7> MarkPolygon(const CChartMark& mark);

  CValueCursor& GetValueCursor();
  const CCursorOverlay& GetCursorOverlay() const;
  const CPriceLineOverlay& GetPriceLineOverlay() const;
  const CScrollState& GetScrollState() const;

  // The full picture of the client rectangle; `rescale` 1 rebuilds the axis
  // entries and value scales first (so does a pending rescale). False when
  // nothing was drawn.
  bool DrawChart(CChartDC& dc, const CChartRect& client, int rescale = 0);
  // Paints the overlay (cross-hair, newest-price line) over the picture.
  void DrawOverlay(CChartDC& dc);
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
  // The pane's element with its studies, then its legend.
  void DrawPaneContents(CChartDC& dc, int pane, CChart& chart);
  void DrawPaneLegendLive(CChartDC& dc, int pane, int32_t bar, int series, uint32_t changeFlags);
  bool DrawTitleStrip(CChartDC& dc, const CTimeKey* time = nullptr);
  void DrawChangeArrow(CChartDC& dc, int32_t x, int32_t y, int direction);
  void DrawMarks(CChartDC& dc);
  void DrawHighLowLabels(CChartDC& dc);
  void DrawLastPriceLine(CChartDC& dc, int erase);
  bool DrawValueCursor(int32_t& x, int32_t& y, int keep, CChartDC& dc);
  bool DrawValueCursorReadout(int32_t x, int32_t y, CChartDC& dc);
  void DrawSpreadWaiting(CChartDC& dc);
  // The legend's change and percentage texts of a bar against the one
  // before it (none: no earlier bar).
  static std::string FormatChangeText(double change, double tickSize, const CPriceSeries* series);
  static std::string FormatChangePercent(double change, const CPriceBar* before);
  // Change flags of a live update, one bit per legend field.
  enum : uint32_t {
    kLiveOpen = 1,
    kLiveHigh = 2,
    kLiveLow = 4,
    kLiveClose = 8,
    kLiveVolume = 16,
    kLiveTurnover = 32,
    kLiveInterest = 64
  };

  std::string GetTitleText() const override;
  std::string GetNameAndSymbol() const;
  std::string GetDateAndPeriodText() const;
  // ---- what study alerts name the chart by: name and code, newest bar's date and period ----
  std::string GetSymbolCaption() const override { return GetNameAndSymbol(); }
  std::string GetLastBarDateText() const override { return GetDateAndPeriodText(); }
  uint64_t GetAlertViewId() const override { return m_alertViewId; }
  void SetAlertViewId(uint64_t id) override { m_alertViewId = id; }

  std::string FormatTimeKey(const CTimeKey& key, int32_t periodType, bool withYear) const override;
  int GetLegendDecimals(int n) const override;
  ChartColor GetLegendColor(int n) const;

  static CChartFont CreateChartFont(int32_t height);
  const CChartFont& GetDrawFont() const;
  uint16_t GetFontSize() const;
  void SetFontSize(uint16_t size);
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
  // The strip of the newest bar in every pane (x from the bar before it to
  // the plot right).
  CChartRect GetLastBarRegion() const;
  void SetBidAskText(const std::string& bid, const std::string& ask) {
    m_bidText = bid;
    m_askText = ask;
  }
  void SetLegendClose(double close, int direction);
  int GetLegendDirection() const;
  double GetLastPriceDrawn() const;
  bool m_hideLegends = false;
  int32_t m_noIntradayData = 0;
  int32_t m_allBarsShown = 0;
  bool m_painted = false;

  // ---- keys (the window's own names mapped here), focus and timers ----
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

  bool OnKeyDown(int key);
  CChartScroller& Scroller();
  void ScrollBars(int32_t delta);
  void CalcVisibleRange(int32_t plotWidth);
  int32_t GetPositionCount() const override { return static_cast<int32_t>(m_positionMap.size()); }

  void StartTimers();
  void StopTimers();
  bool OnTimer(int id);
  void SetRepaintPending();
  bool IsRepaintPending() const;
  void NoteLiveBar(int slot);
  bool IsLiveBarPending() const;
  int GetLiveBarSlot() const;
  void SetPaneBusy(bool busy);
  int32_t IsDragging() const;
  void SetLayoutCurrent(bool current);
  bool IsLayoutCurrent() const;
  void OnSetFocus();

  // ---- the mouse (chart_mouse.cpp): key flags, handlers of client points ----
  enum EMouseFlags : uint32_t { kMouseShift = 0x4, kMouseControl = 0x8 };
  void OnMouseMove(uint32_t flags, CChartPoint point);
  void OnLButtonDown(uint32_t flags, CChartPoint point);
  void OnLButtonUp(uint32_t flags, CChartPoint point);
  void OnLButtonDblClk(uint32_t flags, CChartPoint point);
  int GetPaneAt(CChartPoint point, int16_t& pane) const override;
  bool HitScaleArea(CChartPoint point, int16_t& pane) const override;
  int BeginZoomSelect(CChartPoint point);
  int TrackZoomSelect(CChartPoint point);
  int EndZoomSelect();
  int HighlightBarAt(CChartPoint point);
  void ClearBarHighlight();
  void ToggleValueCursor();
  bool GetTimeAtX(int32_t x, CTimeKey& key) const;
  int HitTestObjects(CChartPoint point, const void** object);
  void ShowSelection(int flag);
  void DrawBorderDragLine(CChartDC& dc, int32_t y);
  void DeleteSelectedObject();
  CChartViewInput& Interaction();
  const CChartViewInput& Interaction() const;
  void SetCommandHost(IChartCommandHost* host);
  IChartCommandHost& CommandHost() const;

  // ---- commands: the commands part does the work (chart_commands.h) ----
  CChartCommands& Commands();
  bool OnChartCommand(int id);
  bool IsChartCommandEnabled(int id) const;
  bool IsChartCommandChecked(int id) const;
  void OnPeriodCommand(int id) override;
  void ChangeBarPeriod(const CBarPeriod& period);
  void ApplyChartTypeFromList(int command) override;
  void ApplyStudyFromList(int command) override;
  // What the chart-type and insert-study commands are handed (chart_study_target_face.cpp).
  IChartStudyTarget& StudyTarget();
  void ApplyAutoUpdate(bool on);
  void ResetDisplay();
  int16_t GetTargetPane(int command) const;
  bool GetFirstVisibleTime(CTimeKey& key) const;
  bool GetLastVisibleTime(CTimeKey& key) const;
  CTimeKey GetTimeAtPosition(int32_t position) const;
  void OnToolCommand(int id);
  void OnDeleteCommand(int id);
  void OnRescale();
  void OnTradeSystem(int id);

  // ---- removing panes and small helpers (chart_panes_remove.cpp) ----
  void CollapsePane(int n) override;  // the panes part
  void RemovePane(int n) override;
  void RefreshPointFigure(bool liftLimit);
  void RefreshRenko(bool liftLimit);
  CChart* GetPointFigureChart() const;
  CChart* GetRenkoChart() const;
  bool HasPendingRequests() const;
  bool IsSeriesQueued(int n) const;
  void ApplySettingsWhenLoaded();
  void DrawTools(CChartDC& dc, int mode);
  int GetRequestBlockSize(int n) const { return GetBlockSize(n); }
  void SetRelayout(bool on) override;
  ChartColor GetSeriesTextColor(int n) const;
  void LinkGadgetSymbols(const std::string& symbol, const std::string& second);

  // ---- comments and marks: the tools part's (chart_view_tools.h), editing chart_comments.h ----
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
  void ReanchorObjectsIfAny();
  void SetCommentEditor(CChartCommentEditor* editor);
  void EndCommentEdit();
  int OnCommentEditDone();
  bool PrepareValueLabel(CChartPoint point, uint32_t unused, int32_t& y);
  void EditComment();
  void EditMark();
  void DrawComments(CChartDC& dc);
  int SelectCommentOrMarkAt(CChartPoint point);

  // ---- context menus (the mouse-and-keys part) and their commands (the commands part) ----
  CChartMenu OnRButtonDown(uint32_t flags, CChartPoint point);
  void OnEditCopy();
  void OnEditPaste();
  void OnStudyPlacement();
  void OnModifyStudyFormula();

  // ---- drawing tools: the tools part does the work (chart_view_tools.h) ----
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
  void DeleteAllObjects();
  void RemovePaneTools(int n);
  bool HasDrawingTools() const;
  void ReanchorTools();
  void DrawToolRubberBand(CChartDC& dc);

  // ---- layout, grid, font and texts ----
  void ResetVisibleLimit();  // the panes part, as SetRightMargin
  int32_t GetBarsOnScreen() const;
  int32_t GetRightMargin() const override;
  int32_t GetMaxRightMargin() const;
  int32_t SetRightMargin(int32_t n);
  void RebuildTimeAxis();
  const CChartLogFont& GetChartFont() const;
  const CChartFont& GetChartFontObject() const override;
  ChartColor GetGridColor() const;
  void SetGridColor(ChartColor colour);
  int16_t GetHorzGridStyle() const { return m_settings.horzGridStyle; }
  void SetHorzGridStyle(int16_t style) { m_settings.horzGridStyle = std::clamp<int16_t>(style, 0, 2); }
  int16_t GetVertGridStyle() const { return m_settings.vertGridStyle; }
  void SetVertGridStyle(int16_t style) { m_settings.vertGridStyle = std::clamp<int16_t>(style, 0, 2); }
  void DrawWaitingText(CChartDC& dc, const CChartRect& client);
  void DrawNoIntradayText(CChartDC& dc, const CChartRect& client);
  const std::string& GetInstanceName() const { return m_instanceName; }
  int32_t m_hostedInGadget = 0;  // the view sits in a full-page gadget

  // ---- caption and staged settings ----
  std::string GetCaption();
  const std::string& GetCaptionText() const { return m_caption; }
  int32_t GetLanguage() const { return m_language; }
  void SetLanguage(int32_t language) { m_language = std::clamp(language, 1, 3); }
  void ApplyLanguage(int32_t language);
  std::string m_titleText;  // the base view's title text
  CChartPendingSettings& PendingSettings() { return m_pending; }
  void ApplyPendingSettings();

  // ---- the data windows (the main frame's table and list): the part in chart_data_table.h ----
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
  void BuildRenkoPositions(int pane);
  // The cumulative volume of the last trade that reached the transaction
  // panel (or the last recorded trade).
  double m_lastTransactionVolume = 0;

  // ---- live bars and quote fields: the live part does the work (chart_live.h) ----
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                    const std::string& value);
  void OnHistoryBars(uint16_t n, uint16_t tag2, const CPriceBar* bar, const CPriceBar* reference,
                     const CChartChangeFlags* changes);
  void OnCacheDone(uint16_t n, uint16_t tag2, const CPriceBar* bar);
  void AddBarToStudies(int n, const CPriceBar& bar, int32_t position);
  CChartLiveState& Live();
  const CChartLiveState& Live() const;
  void SetSpreadFormula(CChartSpreadFormula* formula);
  bool StartSpreadEvaluation();
  bool FinishSpreadEvaluation();
  bool IsNewBarAlarmOn() const;
  void SetNewBarAlarm(bool on);
  int32_t m_compareAlign = 0;  // compare series share the main series' time axis
  const std::string& GetBidText() const { return m_bidText; }
  const std::string& GetAskText() const { return m_askText; }

  // ---- printing (picture on one page, or data rows on pages): the print part (chart_print.h) ----
  int GetPrintRowCount() const;
  void OnBeginPrinting(CChartDC& dc, CChartPrintInfo& info);
  void OnPrint(CChartDC& dc, CChartPrintInfo& info);
  bool PrintChart(CChartDC& dc, const CChartPrintInfo& info);
  void PrintDataRows(CChartDC& dc, const CChartPrintInfo& info);
  CChartPrintState& GetPrintState();

  // ---- what the new-chart set-up fills ----
  bool IsAutoUpdate() const override { return m_settings.autoUpdate != 0; }
  void SetAutoUpdate(bool on, bool moveEnd);
  void SetChartTypeCommand(int command);
  void SetTabTitle(const std::string& title);
  bool IsSinglePane() const;
  CTimeKey ServerTime() const;
  // The view's settings (chart_view_settings.h).
  CChartViewSettings& Settings() { return m_settings; }
  const CChartViewSettings& Settings() const { return m_settings; }

  // ---- the chart file and templates: the file part does the work (chart_file.h) ----
  void Serialize(CArchive& ar);
  int32_t GetFileVersion() const;
  uint16_t GetNextCommentNumber() const;
  static const CChartObjectArchive*& ObjectArchive();
  // ---- chart templates (16606, 16607): the template commands and the file part do the work ----
  void OnSaveTemplate();
  void OnApplyTemplate();
  void ApplyTemplate(const std::string& path = std::string());
  std::string BuildTemplate();
  void ApplyTemplateBytes(const std::string& bytes, bool chosen);
  void CheckSettings() { ValidateChartKinds(); }
  // ---- copies into a new view, from another view (chart_copy.cpp, chart_file_face.cpp) ----
  void CopyFrom(CCorvantiViewChart& source);
  void CopyDrawingTools(CCorvantiViewChart& source);
  void CopyStudies(CCorvantiViewChart& source);

 private:
  void ResetVisibleToEnd(bool firstToo);
  const CChartCalendar& Calendar() const;

  CChartViewSettings m_settings;
  // The adapters the view is handed as, made when first asked for (each in its face file).
  class CStudyTargetSide;
  struct CSideDelete {
    void operator()(CStudyTargetSide* side) const;
  };
  std::unique_ptr<CStudyTargetSide, CSideDelete> m_studyTarget;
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
  std::unique_ptr<CChartIntraday> m_intra;
  // drawing state
  void DrawPaneLegendFor(CChartDC& dc, int pane, int32_t position, bool readout);
  bool PlotStrip(CChartRect& strip) const;
  // The newest-price line and label of the overlay (the surface measures).
  void UpdateLastPriceLine(CChartDC& dc);
  void ResetSpreadLegs();

  // What the mouse-and-keys part asks of the view (chart_input_face.cpp).
  class CInputSide;
  static std::unique_ptr<CChartViewInput> NewInput(CCorvantiViewChart& view, CChartViewLayout& layout,
                                                   CChartScroller& scroller);
  bool OnCommentButtonDown(CChartPoint point);
  void EndCommentDrag();
  std::string NumberedCommentTip(CChartPoint point) const;
  void ShowNewestAfterRebuild(bool liftLimit, size_t before);

  // The parts, declared last so they go before the series their panes and studies point into.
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
  // What the drawing tools, the export and the printing ask of the view (chart_view_face.cpp).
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
  // What the commands part asks of the view (chart_commands_face.cpp); made last, over the parts above.
  class CCommandSide;
  static std::unique_ptr<CChartCommands> NewCommands(CCorvantiViewChart& view);
  std::unique_ptr<CChartCommands> m_commands;
  std::unique_ptr<CChartDataTables> m_dataTables;
  class CFileSite;  // what the file part asks of the view (chart_file_face.cpp)
  static std::unique_ptr<CChartFile> NewFile(CCorvantiViewChart& view);
  std::unique_ptr<CChartFile> m_file;
};
