// The chart view without a window: its specified methods, each forwarding to the part that does the work.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_commands_face.h"
#include "chart/chart_comments_face.h"
#include "chart/chart_data_source.h"
#include "chart/chart_data_table_face.h"
#include "chart/chart_dc.h"
#include "chart/chart_draw_view.h"
#include "chart/chart_drawing_face.h"
#include "chart/chart_export.h"
#include "chart/chart_file_face.h"
#include "chart/chart_host.h"
#include "chart/chart_input_face.h"
#include "chart/chart_interfaces_face.h"
#include "chart/chart_intraday_face.h"
#include "chart/chart_layout_face.h"
#include "chart/chart_live_face.h"
#include "chart/chart_loading_face.h"
#include "chart/chart_print.h"
#include "chart/chart_printing_face.h"
#include "chart/chart_record_face.h"
#include "chart/chart_slots.h"
#include "chart/chart_study.h"
#include "chart/chart_study_view.h"
#include "chart/chart_tools_face.h"
#include "chart/chart_view_codes.h"
#include "chart/chart_view_data.h"
#include "chart/chart_view_settings.h"
#include "chart/chart_view_types.h"
#include "history/core/timekey.h"
#include "history/series/bar_period.h"
#include "history/series/price_series.h"
#include "settings/chart_settings.h"

class CChartCalendar;
class CChartExporter;
class IChartStudyTarget;
class CChartIntraday;
class CChartLive;
class CChartFile;
class CChartTemplateCommands;
class CChartViewInput;
class CChartScroller;
class CChartCommands;
class CChartViewLayout;
class CChartPanes;
class CChartBarPositions;
class CChartViewLoader;
class CChartViewTools;
class IChartToolSite;
class CChartComments;
struct CChartCursorOverlay;
class CChartDrawing;
struct CChartMark;
struct CChartPriceLineOverlay;
struct CChartScrollState;
struct CChartValueCursor;
class CViewDataClient;
class CChart;
class CCorvantiViewChart;

// The parts over the view, as their face files make them.
std::unique_ptr<CChartTemplateCommands> MakeChartTemplateCommands(CCorvantiViewChart& view);
std::unique_ptr<CChartViewLayout> MakeChartViewLayout(CCorvantiViewChart& view);
std::unique_ptr<CChartLive> MakeChartLive(CCorvantiViewChart& view);
std::unique_ptr<CChartViewLoader> MakeChartViewLoader(CCorvantiViewChart& view);
std::unique_ptr<CChartDataTables> MakeChartDataTables(CCorvantiViewChart& view);

// The face; its state lives in the parts, each in files of its own, and its
// groups of forwards are declared next to them (final, so its own calls stay direct).
class CCorvantiViewChart final : private CChartViewData,
                                 public CChartViewFlags,
                                 public CChartViewCodes,
                                 public CChartInterfacesFace,
                                 public CChartLoadingFace,
                                 public CChartLiveFace,
                                 public CChartInputFace,
                                 public CChartCommandsFace,
                                 public CChartToolsFace,
                                 public CChartPrintingFace,
                                 public CChartFileFace,
                                 public CChartDataTableFace,
                                 public CChartCommentsFace,
                                 public CChartLayoutFace,
                                 public CChartIntradayFace,
                                 public CChartRecordFace,
                                 public CChartDrawingFace {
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
  void SetSeries(int n, std::unique_ptr<CPriceSeries> series);
  std::unique_ptr<CPriceSeries> TakeSeries(int n);
  std::string GetSymbol() const { return m_symbols[0]; }
  bool SetSeriesSymbol(int n, const std::string& symbol, bool quiet = false);
  bool IsQuiet() const { return m_quiet != 0; }
  void ReleaseSeries(int n);
  const std::string& GetSeriesName(int n, int language) const;
  void SetSeriesName(int n, int language, const std::string& name);
  void SetSeriesLineWidth(int n, int16_t width);
  void SetSeriesColor(int n, ChartColor colour);
  void AddPaneSeries(int pane, int n);
  void ClearPaneSeries(int pane);
  const std::vector<int>& GetPaneSeries(int pane) const;

  // ---- bar text import and viewer-only (export and printing: chart_printing_face.h) ----
  bool ImportTextData(const std::string& path);
  class CImportTarget;  // what the import asks of the view (chart_import_face.cpp)
  void SetViewerOnly(bool on) { m_viewerOnly = on ? 1 : 0; }
  bool IsViewerOnly() const { return m_viewerOnly != 0; }

  // ---- period ----
  CBarPeriod GetBarPeriod() const override { return m_period; }
  void SetBarPeriod(const CBarPeriod& period);
  void ResetRange();
  void SetRangeBack(uint16_t days, uint16_t hours = 0, uint16_t minutes = 0);
  const CTimeKey& GetStartTime() const { return m_settings.rangeStart; }
  CTimeKey& GetEndTime() { return m_settings.rangeEnd; }
  int GetRequestBarCount() const;
  bool IsIntradayMode() const override { return m_settings.intraday != 0 && m_period.GetType() > kPeriod90Minutes; }

  // ---- time axis and positions ----
  const std::vector<CTimeKey>& GetTimeAxis() const { return m_timeAxis; }
  const std::vector<int32_t>& GetPositionMap() const override { return m_positionMap; }
  void ClearTimeAxis();
  void ResetPositionMap(const std::vector<CTimeKey>& axis);
  void AddSeriesToTimeAxis(int n);
  int32_t GetFirstVisibleBar() const override { return m_firstVisible; }
  int32_t GetLastVisibleBar() const override { return m_lastVisible; }
  const CTimeKey& GetFirstVisibleKey() const override { return m_firstVisibleKey; }
  const CTimeKey& GetLastVisibleKey() const override { return m_lastVisibleKey; }

  // ---- sessions and options ----
  void SetSessions(const std::vector<CChartSession>& sessions);
  const std::vector<CChartSession>& GetSessions() const { return m_sessions; }

  // ---- panes ----
  void SetPaneKind(int pane, int16_t kind);

  // ---- point-and-figure and renko sizes ----
  double CalcDefaultBoxSize(int n) const;
  bool SetBrickSize(double size);
  bool SetPaneBoxSize(int pane, double size);
  bool SetPaneReversal(int pane, int32_t count);
  std::string GetPeriodCaption(int32_t language) const;

  // ---- what the pane elements ask of the view (chart_element_view.h) ----
  void SetPaneRect(int pane, const CChartRect& rect);
  bool HasSpreadFormula() const override { return m_spreadSource && m_spreadSource->HasSpreadFormula(); }
  int32_t GetBackgroundMode() const override { return m_backgroundMode; }
  void SetBackgroundMode(int32_t mode) { m_backgroundMode = mode ? 1 : 0; }

  // ---- the full-page gadget (loading itself: chart_loading_face.h) ----
  void SetupAsGadget();
  bool IsHostedInGadget() const { return m_hostedInGadget != 0; }
  void SetSymbols(const std::string& main, const std::string& second);

  // ---- drawing: the drawing part does the work (chart_drawing_face.h) ----
  // Per pane: the element's plot right and the pane's lower border.
  std::pair<int32_t, int32_t> GetPaneBorder(int pane) const override;

  std::string GetTitleText() const override;
  // ---- what study alerts name the chart by: name and code, newest bar's date and period ----
  std::string GetSymbolCaption() const override { return GetNameAndSymbol(); }
  std::string GetLastBarDateText() const override { return GetDateAndPeriodText(); }
  uint64_t GetAlertViewId() const override { return m_alertViewId; }
  void SetAlertViewId(uint64_t id) override { m_alertViewId = id; }

  std::string FormatTimeKey(const CTimeKey& key, int32_t periodType, bool withYear) const override;
  int GetLegendDecimals(int n) const override;

  void SetBidAskText(const std::string& bid, const std::string& ask) {
    m_bidText = bid;
    m_askText = ask;
  }

  // ---- keys, focus and timers (their codes: chart_view_codes.h) ----
  CChartScroller& Scroller();
  void ScrollBars(int32_t delta);
  void CalcVisibleRange(int32_t plotWidth);
  void StartTimers();
  void StopTimers();
  bool OnTimer(int id);
  void NoteLiveBar(int slot);
  void OnSetFocus();

  int32_t GetPositionCount() const override { return static_cast<int32_t>(m_positionMap.size()); }

  // ---- commands: the commands part does the work (chart_commands.h) ----
  // What the chart-type and insert-study commands are handed (chart_study_target_face.cpp).
  IChartStudyTarget& StudyTarget();

  // ---- removing panes and small helpers (chart_panes_remove.cpp) ----
  void RefreshPointFigure(bool liftLimit);
  void RefreshRenko(bool liftLimit);
  CChart* GetPointFigureChart() const;
  CChart* GetRenkoChart() const;
  bool HasPendingRequests() const;
  bool IsSeriesQueued(int n) const;
  void ApplySettingsWhenLoaded();
  int GetRequestBlockSize(int n) const { return GetBlockSize(n); }
  ChartColor GetSeriesTextColor(int n) const;
  void LinkGadgetSymbols(const std::string& symbol, const std::string& second);

  // ---- comments and marks: the tools part's (chart_view_tools.h), editing chart_comments.h ----
  void ReanchorObjectsIfAny();

  // ---- drawing tools: the tools part does the work (chart_view_tools.h) ----
  void DeleteAllObjects();

  // ---- layout, grid, font and texts ----
  void RebuildTimeAxis();
  int16_t GetHorzGridStyle() const { return m_settings.horzGridStyle; }
  void SetHorzGridStyle(int16_t style) { m_settings.horzGridStyle = std::clamp<int16_t>(style, 0, 2); }
  int16_t GetVertGridStyle() const { return m_settings.vertGridStyle; }
  void SetVertGridStyle(int16_t style) { m_settings.vertGridStyle = std::clamp<int16_t>(style, 0, 2); }
  void DrawWaitingText(CChartDC& dc, const CChartRect& client);
  void DrawNoIntradayText(CChartDC& dc, const CChartRect& client);
  const std::string& GetInstanceName() const { return m_instanceName; }

  // ---- caption and staged settings ----
  std::string GetCaption();
  const std::string& GetCaptionText() const { return m_caption; }
  int32_t GetLanguage() const { return m_language; }
  void SetLanguage(int32_t language) { m_language = std::clamp(language, 1, 3); }
  void ApplyLanguage(int32_t language);
  CChartPendingSettings& PendingSettings() { return m_pending; }
  void ApplyPendingSettings();

  // ---- the data windows (the main frame's table and list): the part in chart_data_table.h ----
  void BuildRenkoPositions(int pane);

  // ---- live bars and quote fields: the live part does the work (chart_live.h) ----
  const std::string& GetBidText() const { return m_bidText; }
  const std::string& GetAskText() const { return m_askText; }

  // ---- what the new-chart set-up fills ----
  bool IsAutoUpdate() const override { return m_settings.autoUpdate != 0; }
  void SetAutoUpdate(bool on, bool moveEnd);
  void SetTabTitle(const std::string& title);
  bool IsSinglePane() const;
  CTimeKey ServerTime() const;
  // The view's settings (chart_view_settings.h).
  CChartViewSettings& Settings() { return m_settings; }
  const CChartViewSettings& Settings() const { return m_settings; }

  // ---- chart templates (16606, 16607): the template commands and the file part do the work ----
  void CheckSettings() { ValidateChartKinds(); }
  // ---- copies into a new view, from another view (chart_copy.cpp, chart_file_face.cpp) ----
  void CopyFrom(CCorvantiViewChart& source);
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

  // The faces of the view's groups of methods (chart_*_face.h) reach the parts.
  friend class CChartInterfacesFace;
  friend class CChartLoadingFace;
  friend class CChartLiveFace;
  friend class CChartInputFace;
  friend class CChartCommandsFace;
  friend class CChartToolsFace;
  friend class CChartPrintingFace;
  friend class CChartFileFace;
  friend class CChartDataTableFace;
  friend class CChartCommentsFace;
  friend class CChartLayoutFace;
  friend class CChartIntradayFace;
  friend class CChartRecordFace;
  friend class CChartDrawingFace;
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
  // What the drawing asks of the view (chart_draw_face.cpp); made after the
  // parts it draws from.
  class CDrawSide;
  static std::unique_ptr<CChartDrawing> NewDrawing(CCorvantiViewChart& view);
  std::unique_ptr<CChartDrawing> m_drawing;
};
