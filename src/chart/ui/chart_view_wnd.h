// The chart page: the window of a CCorvantiViewChart. It owns the model,
// is its data side, keeps a cached picture of the static chart (the model
// draws it) that is drawn again only when the model asks, and paints the
// model's overlay (cross-hair, newest-price line) over it. Keys, focus and
// the view's timers are handed to the model.
#pragma once

#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_dc.h"
#include "chart/chart_record_commands.h"
#include "shell/ui/quick/quick_chart_view.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/gadget_hosted_view.h"

class CChartCommentEditUi;
class CChartKeptTexts;
class CChartViewWnd;
class CPriceBar;
class IChartHost;
class IChartLiveHost;
class IChartLoadHost;
class IChartRecordHost;
class IChartTemplateHost;
class IChartSurface;
class IChartExportHost;
class IChartListCommands;
class IChartStudyTarget;
class CChartIntraday;
class IChartPaneEditor;
class IChartToolView;
class CChartFormulaLibrary;
class IChartCommandHost;
class IChartPrintUi;
class IChartPrintView;
class IChartSetup;
class CChartToolClipboard;
class IChartStudyMaker;
class CCorvantiViewChart;
class CViewClassRegistry;
class QMenu;
struct CChartMenu;

// One item of the chart menu's study list: its command and caption.
struct CChartMenuItem {
  int command = 0;
  std::string caption;
};

// The commands a chart window leaves to the program; true when handled.
class IChartWindowCommands {
 public:
  virtual ~IChartWindowCommands() = default;
  virtual bool RunWindowCommand(CChartViewWnd& wnd, int commandId) = 0;
};

// Where a chart window's live bars and in-place updates go after its model
// took them.
class IChartBarForward {
 public:
  virtual ~IChartBarForward() = default;
  virtual void HistoryBars(uint16_t slot, uint16_t tag, CPriceBar* bars, int32_t count, int32_t flags) = 0;
  virtual void CacheDone(uint16_t slot, uint16_t tag, CPriceBar* bar) = 0;
};
// Nowhere further: the chart model takes every live bar and in-place update
// itself and no other part reads them yet.
class CNullChartBarForward : public IChartBarForward {
 public:
  void HistoryBars(uint16_t, uint16_t, CPriceBar*, int32_t, int32_t) override {}
  void CacheDone(uint16_t, uint16_t, CPriceBar*) override {}
};

class CChartViewWnd : public CCorvantiView, public CGadgetHostedView, public IQuickChartView {
  Q_OBJECT

 public:
  explicit CChartViewWnd(QWidget* parent = nullptr);
  ~CChartViewWnd() override;

  const char* GetRunTimeClassName() const override { return "CCorvantiViewChart"; }
  CCorvantiViewChart& GetChart() { return *m_chart; }
  const CCorvantiViewChart& GetChart() const { return *m_chart; }
  // The commands the chart-type, study and period choosers give the chart.
  IChartListCommands& ListCommands();
  // What the chart-type and insert-study commands run on.
  IChartStudyTarget& StudyTarget();
  // What the sheets that edit the panes and the chart's objects read of it.
  IChartPaneEditor& PaneEditor();
  IChartToolView& ToolView();
  // The intraday sheet's side of the chart (Intraday Data).
  CChartIntraday& Intraday();
  // What the program sets up, loads and copies of the chart.
  IChartSetup& Setup();
  // What printing reads and runs of the chart.
  IChartPrintView& PrintView();
  // The drawing tool bar's tool of the family (false: none arms).
  bool ArmDrawingTool(int family, int kind);
  // The formula library the chart's menus list and insert from; not owned.
  void SetFormulaLibrary(CChartFormulaLibrary* formulas);

  // Zoom commands of the base view act on the time axis.
  void ZoomIn() override;
  void ZoomOut() override;
  // Retransmission (10660) reloads every series from the server.
  void ResetDisplay() override;
  // Font Size (10658/10659) steps the chart font.
  void ApplyLanguage() override;
  void IncreaseFont() override;
  void DecreaseFont() override;
  bool CanZoom() const override { return true; }
  bool HasOwnFont() const override { return true; }
  bool CanRetransmit() const override { return true; }
  // The chart-type and insert-study commands go to the handler the study
  // windows install (the chart does not know the studies).
  bool OnViewCommand(int commandId) override;
  // Inside a full page's view object: set up once, then follow its symbols.
  void SetupAsGadget() override;
  void ShowGadgetSymbols(const std::string& main, const std::string& second) override;
  // The quick bar's racing layouts set the chart up and re-point it.
  std::string GetSeriesSymbol(int n) const override;
  void SetSeriesSymbol(int n, const std::string& symbol, int quiet) override;
  void AddPaneSeries(int pane, int n) override;
  void SetBarPeriod(const CBarPeriod& period) override;
  void SetPaneKind(int pane, int16_t kind) override;
  void SetAutoUpdate(bool on, bool moveEnd) override;
  void SetBarCount(int count) override;
  void InitialUpdate() override;
  void LinkSymbol(int n, const std::string& symbol, int quiet) override;
  void Redraw(int rescale) override;
  // The chart page's block of workspace and page files: the chart's own
  // block, which carries the base view's settings too.
  void Serialize(CArchive& ar) override;
  // The data table and data list commands.
  static constexpr int kCmdDataTable = 10823;
  static constexpr int kCmdDataList = 10970;
  // The related monitor page's next and previous row symbol, and the page.
  static constexpr int kCmdMonitorNextSymbol = 33834;
  static constexpr int kCmdMonitorPreviousSymbol = 33835;
  static constexpr int kCmdMonitorGotoPage = 33836;
  // The program's handler of the commands the window leaves (chart types,
  // studies, the property sheet), handed over by whoever makes the window;
  // null: none. It outlives the window.
  void SetCommandHandler(IChartWindowCommands* handler) { m_commandHandler = handler; }
  IChartWindowCommands* GetCommandHandler() const { return m_commandHandler; }
  // The maker of the studies the chart's study-kind panes stand for, handed
  // over by whoever makes the window (null: a placeholder of the kind).
  void SetStudyMaker(const IChartStudyMaker* maker);

  // The cached picture as last drawn (tests look at it).
  const QImage& GetPicture() const { return m_picture; }
  // How often the whole picture and a newest-bar region were drawn.
  int GetPictureRenderCount() const { return m_pictureRenders; }
  int GetLiveBarPaintCount() const { return m_liveBarPaints; }
  // Draws the picture now if the model asked for it (the next paint would).
  void EnsurePicture();
  bool IsViewTimerRunning(int id) const;

  // ---- history and quote notifications, handed on to the model ----
  void OnHistoryData(uint16_t slot, uint16_t tag, CPriceSeries* series) override;
  void OnHistoryBars(uint16_t slot, uint16_t tag, CPriceBar* bars, int32_t count, int32_t flags) override;
  void OnCacheData(uint16_t slot, uint16_t tag, CPriceSeries* series) override;
  void OnCacheDone(uint16_t slot, uint16_t tag, CPriceBar* bar) override;
  void OnItemRecord(uint16_t slot, uint16_t tag, CSymbolRecord* record) override;
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                    const std::string& value) override;
  // The intraday sheet's tick lists (its per-tick series come as history).
  void OnSymbolNotice(CTickList* ticks) override;
  void OnOnline() override;
  void OnOffline() override;
  void OnAfterOnline() override;
  void OnServerTime() override;
  // The view's timers (the loading side's 750 among them) run here, so the
  // model answers them before the base view.
  void StartViewTimer(int id, int ms) override;
  void StopViewTimer(int id) override;

  // Live bars and in-place updates go to the model first, then here (the
  // recorded-bars side); unset: nowhere further.
  void SetBarForward(IChartBarForward* forward) { m_forward = forward; }

  // ---- the Record menu ----
  // The bar the user right-clicked last (the mouse side sets it).
  void SetBarHighlight(const CChartBarHighlightRef& highlight) { m_highlight = highlight; }
  const CChartBarHighlightRef& GetBarHighlight() const { return m_highlight; }
  // What the record commands ask: the window's own (CChartWndRecordHost:
  // prompts, login, highlight) until the program hands over its own with
  // the record page.
  void SetRecordHost(std::unique_ptr<IChartRecordHost> host);
  IChartRecordHost& RecordHost() const { return *m_recordHost; }
  // The program's side of the chart (messages, status line, loading list,
  // clock, document), handed over once by the composition; until then the
  // window's own shows messages over the window and answers nothing else.
  void SetChartHost(std::unique_ptr<IChartHost> host);
  // What the chart's loading asks of the program: the window's own
  // (CChartWndLoadHost, chart_wnd_hosts.h) until the program hands over its own.
  void SetLoadHost(std::unique_ptr<IChartLoadHost> host);
  // What its live updates ask: the window's own (CChartWndLiveHost) until
  // the program hands over its own.
  void SetLiveHost(std::unique_ptr<IChartLiveHost> host);
  // What its template commands ask of the user; none until the program
  // hands one over.
  void SetTemplateHost(std::unique_ptr<IChartTemplateHost> host);
  // The program's answers to the chart's commands, handed over once by the
  // composition; until then (and with null) the window answers its own.
  void SetCommandHost(std::unique_ptr<IChartCommandHost> host);
  IChartCommandHost& OwnCommands() const { return *m_ownCommands; }
  bool IsRecordCommandEnabled(int commandId) const;
  bool IsRecordCommandChecked(int commandId) const;

  // ---- the context menus (a right click on the chart) ----
  // The studies the chart menu's Study pop-up offers, handed over by
  // whoever knows the study classes (the chart does not).
  void SetStudyMenu(std::vector<CChartMenuItem> items);
  // Whether a menu command has a handler in this program; the items of
  // those without one are shown disabled.
  bool IsMenuCommandServed(int command) const;
  // The menu widget of a menu the model chose; the chosen command runs as
  // the view's own, else as the main window's.
  void FillContextMenu(QMenu& menu, const CChartMenu& chartMenu) const;
  void ShowChartContextMenu(const CChartMenu& chartMenu, const QPoint& globalPos);
  // The print dialogs; unset: the desktop's, and the picture is printed
  // without asking.
  void SetPrintUi(IChartPrintUi* ui) { m_printUi = ui; }
  IChartPrintUi& PrintUi() const;
  // The in-place comment editor (tests type into it).
  CChartCommentEditUi& CommentEditor() { return *m_commentEdit; }

 protected:
  // A chart command as the view's own menus run it.
  bool RunChartCommand(int commandId);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void RequestRedraw(int rescale);
  void RenderPicture();
  // The right-clicked bar, over the picture.
  void PaintBarHighlight(QPainter& painter) const;
  void PaintLiveBar(int slot);
  void StartChartTimer(int id, int ms);
  void StopChartTimer(int id);
  CChartRect ClientRect() const;
  void InstallMenuHooks();
  // The desktop clipboard the tools copy to and paste from.
  static CChartToolClipboard& DesktopToolClipboard();
  // The point of a mouse event, held inside the rectangle the model
  // confines the cursor to (the cursor itself cannot be confined).
  CChartPoint MousePoint(const QMouseEvent* event) const;
  // The cursor, the mouse grab and the tooltip as the model now wants them.
  void SyncInteraction();
  // From a left button-down to its button-up the chart is its frame's
  // status-bar owner: a chart waiting for a symbol, which the monitor row
  // the button comes up on gives it.
  void SetStatusBarOwner(bool waiting);
  // A button-up over another window that picks rows for a waiting chart
  // goes to that window.
  void ForwardReleaseOutside(const QMouseEvent& event);
  void PaintDragOverlay(QPainter& painter) const;
  bool OnRecordCommand(int commandId);

  std::unique_ptr<CCorvantiViewChart> m_chart;
  std::unique_ptr<CChartCommentEditUi> m_commentEdit;
  class CSurface;
  std::unique_ptr<IChartSurface> m_surface;
  class CSetup;
  std::unique_ptr<CSetup> m_setup;
  class CPrintView;
  std::unique_ptr<CPrintView> m_printView;
  std::unique_ptr<IChartHost> m_host;
  std::unique_ptr<IChartLoadHost> m_loadHost;
  std::unique_ptr<IChartLiveHost> m_liveHost;
  std::unique_ptr<IChartTemplateHost> m_templateHost;
  std::unique_ptr<IChartExportHost> m_exportDialogs;
  std::unique_ptr<IChartCommandHost> m_ownCommands;
  std::unique_ptr<IChartCommandHost> m_commands;
  IChartPrintUi* m_printUi = nullptr;
  IChartBarForward* m_forward = nullptr;
  IChartWindowCommands* m_commandHandler = nullptr;
  QImage m_picture;
  // The labels laid out on the picture, for the next redraw of it.
  std::unique_ptr<CChartKeptTexts> m_keptTexts;
  bool m_pictureStale = true;
  bool m_fontMeasured = false;
  bool m_rescale = true;
  int m_pictureRenders = 0;
  int m_liveBarPaints = 0;
  std::map<int, QTimer*> m_chartTimers;
  std::unique_ptr<IChartRecordHost> m_recordHost;
  CChartBarHighlightRef m_highlight;
  bool m_grabbed = false;
  std::string m_tipShown;
};

// Puts the chart page in the registry of view classes (made by class name;
// a workspace save leaves it out). Safe to call more than once.
void RegisterChartViewClass(CViewClassRegistry& registry);
