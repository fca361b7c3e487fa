// CCorvantiViewMonitor: the monitor page in a tab, split pane or full-page
// gadget. The widget owns the page's data side (CMonitorPage) and its grid
// window (CMonitorGrid), hands the data side the view's subscriptions and
// the user (prompt service, frame, quick bar), and forwards notifications,
// commands and its two timers to it: timer 1 (every second while online)
// paints deferred updates, moves a warrant page's subscription window and
// clears the last update's mark; timer 2 (every 20 s) reopens a lost TCP
// export link.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pages/monitor/detail_ticks.h"
#include "pages/monitor/monitor_menu.h"
#include "pages/monitor/monitor_page.h"
#include "pages/monitor/monitor_print.h"
#include "pages/monitor/monitor_source.h"
#include "pages/monitor/ui/monitor_grid_actions.h"
#include "settings/grid_color_set.h"
#include "shell/ui/view/corvanti_view.h"

class CEventTrackerDlg;
class CMonitorGrid;

class CCorvantiViewMonitor : public CCorvantiView,
                             public CGridStyleTarget,
                             private IMonitorPageHost,
                             private IMonitorGridActions {
  Q_OBJECT

 public:
  static constexpr const char* kClassName = "CCorvantiViewMonitor";
  static constexpr int16_t kPageKind = 1664;
  static constexpr int kTimerData = 1;
  static constexpr int kTimerExport = 2;
  static constexpr int kDataTimerMs = 1000;
  static constexpr int kExportTimerMs = 20000;
  static constexpr int kMinFontSize = 5;
  static constexpr int kMaxFontSize = 23;
  // Narrower windows are not yet laid out when the grid is set up.
  static constexpr int kMinSetUpWidth = 200;
  // Commands of the page.
  enum : int {
    kCmdProperty = 11101,
    kCmdExportData = 11063,
    kCmdEventTracker = 33701,
  };

  class IHost;
  // `host` (null: the null host) outlives the page.
  explicit CCorvantiViewMonitor(QWidget* parent = nullptr, IHost* host = nullptr);
  ~CCorvantiViewMonitor() override;

  const char* GetRunTimeClassName() const override { return kClassName; }
  std::string GetViewKey() const override { return m_viewKey; }
  std::string GetSymbol() const override { return m_detailSymbol; }

  CMonitorPage& Page() { return *m_page; }
  CMonitorGrid& Grid() { return *m_grid; }

  // ---- what other parts of the program ask of the page ----
  // Fills rows from `symbols` (from `first` on) after the last used row;
  // returns how many it took (the rest does not fit the row limit).
  size_t LoadSymbolList(const std::vector<std::string>& symbols, size_t first = 0);
  int GetRowCount() const { return m_page->GetRowCount(); }
  // The quick bar's symbol into the current row.
  void SetCurrentRowSymbol(const std::string& symbol);
  // Whether the page feeds the export link (its tab then keeps its data
  // when it is hidden).
  bool IsExportOn() override;
  // Export Data (11063): switches the page's feed of the export link.
  void ToggleExport();
  // The symbols of the rows after and before the one last opened in a
  // chart (the linked chart's next and previous symbol).
  std::string NextRowSymbol() { return m_page->NextRowSymbol(); }
  std::string PreviousRowSymbol() { return m_page->PreviousRowSymbol(); }
  // Opens row `row`'s symbol: in the full page that set a warrant page's
  // filter, else in the chart `target`, the linked chart or a chart of the
  // frame.
  void OpenRowSymbol(int row, CCorvantiView* target = nullptr);
  // The chart this page last opened a row in (null: none), and forgetting it.
  CCorvantiView* GetLinkedChart() const { return m_linkedChart; }
  void SetLinkedChart(CCorvantiView* chart) { m_linkedChart = chart; }
  // Property (11101): the page's colour sheet.
  void OnProperty();
  // Ctrl+Alt+click on data cell (row, col): asks for a new value and sends
  // it to the quote server.
  void EditServerData(int row, int col);
  // Event Tracker (33701): the page's tracker, made on first use, shown.
  void OnEventTracker();
  // The page's tracker (null: none yet).
  CEventTrackerDlg* GetEventTracker() const { return m_pEventTracker; }
  // Selects the first row showing `symbol` (any case).
  void GoToSymbol(const std::string& symbol);
  // The page record after the base view's block (monitor_view_file.cpp).
  void Serialize(CArchive& ar) override;

  // ---- view operations ----
  const CLinkedViews* SetLinkedViews(const CLinkedViews& views) override;
  void ApplyLanguage() override;
  void SetViewModeDefault() override;
  void SetViewModeFull() override;
  void IncreaseFont() override;
  void DecreaseFont() override;
  bool HasOwnFont() const override { return true; }
  bool OnViewCommand(int commandId) override;
  // The page's commands on the bars follow its menu: off where the menu
  // greys them (no current row to add at or delete, a futures page...).
  bool IsViewCommandEnabled(int commandId) const override {
    return !IsPageCommandServed(commandId) || IsPageCommandEnabled(commandId);
  }
  void ApplyGridStyle() override { ApplyColors(); }
  void ApplyColors();

  // ---- data notifications ----
  void OnOnline() override;
  void OnOffline() override;
  void OnAfterOnline() override;
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                    const std::string& value) override;
  void OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) override;
  // The intraday detail sheet's data: tick replies, the per-tick history
  // and its live bars.
  void OnSymbolNotice(CTickList* list) override;
  void OnHistoryData(uint16_t tag1, uint16_t tag2, CPriceSeries* series) override;
  void OnHistoryBars(uint16_t tag1, uint16_t tag2, CPriceBar* bar, int32_t a, int32_t b) override;
  // The detail sheet's side of the page (its hooks reach the sheet).
  CMonitorDetailTicks& Detail() { return m_detail; }
  // The symbol of the current row ("" when it has none).
  std::string CurrentRowSymbol() const;

  // ---- the page's menu and commands (monitor_view_menu.cpp) ----
  // What the pages' commands ask of the program: the windows of other parts
  // that some commands open (a command the host does not offer shows
  // disabled), and the printer.
  class IHost {
   public:
    virtual ~IHost() = default;
    // Copy To New Float Window (11166): the page copied into a floating window.
    virtual bool OffersFloatWindow() = 0;
    virtual void CopyToFloatWindow(CCorvantiViewMonitor& page) = 0;
    // Intraday Data (33423): the detail sheet of the current row's symbol.
    virtual bool OffersIntradayData() = 0;
    virtual void OpenIntradayData(CCorvantiViewMonitor& page) = 0;
    // Print: sets the printer up; false when cancelled.
    virtual bool ChoosePrinter(QWidget* parent, QPrinter& printer) = 0;
    // Print Preview: shows the pages `paint` puts on the printer.
    virtual void Preview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter&)>& paint) = 0;
    // The connection: up or under way (a row then needs no question), and
    // starting it once the user agreed.
    virtual bool IsConnectedOrConnecting() = 0;
    virtual void Connect() = 0;
  };
  // No other windows; the desktop's print and preview dialogs; no
  // connection (the user is asked, and nothing connects).
  class CNullHost : public IHost {
   public:
    bool OffersFloatWindow() override { return false; }
    void CopyToFloatWindow(CCorvantiViewMonitor&) override {}
    bool OffersIntradayData() override { return false; }
    void OpenIntradayData(CCorvantiViewMonitor&) override {}
    bool ChoosePrinter(QWidget* parent, QPrinter& printer) override;
    void Preview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter&)>& paint) override;
    bool IsConnectedOrConnecting() override { return false; }
    void Connect() override {}
  };
  // The host the page was made with.
  IHost& GetHost() const;
  // The right button went down on grid row `row` (0 the header row, -1 no
  // row): the page's menu at the point.
  void ShowPageMenu(int row, const QPoint& globalPos);
  // The menu as it would show now (tests read it as data).
  std::vector<CMonitorMenuEntry> BuildPageMenu(int row) const;
  virtual CMonitorCommandState CommandState() const;
  // Whether the page has a handler for the command (an item without one is
  // shown disabled) and whether it is enabled now.
  bool IsPageCommandServed(int command) const;
  bool IsPageCommandEnabled(int command) const;
  bool OnPageCommand(int command);
  void OnDeleteSelectedRows();
  void OnRowColumnCommand(int command);
  void OnSortCommand(int command);
  void SortByColumn(int col, int order);
  void OnViewChart();
  void OnCopyToNewTab();
  // Takes the source page's columns, rows, sizes, limits and colours.
  void CopyFrom(CCorvantiViewMonitor& source);
  void OnGotoRelatedChart();
  void OnGetDdeLink();
  void OnAddRows();
  // Change Columns (11064): the column chooser, then the new columns.
  void ChangeColumns();

  // ---- printing (monitor_print.cpp) ----
  void OnBeginPrinting(QPainter& painter, const QRect& pageRect);
  // False when the page lies beyond the last page: printing stops.
  bool OnPrepareDC(int page) const;
  void OnPrint(QPainter& painter, const QRect& pageRect, int page) override;
  void OnEndPrinting();
  const CMonitorPrintLayout& PrintLayout() const { return m_printLayout; }
  // Every page the printer's range asks for; false when the printer could
  // not be used (the user is told).
  bool PrintPages(QPrinter& printer);
  void OnFilePrint();
  void OnFilePrintPreview();

  // The grid set up at the view's size (the first show does it).
  void EnsureGrid();
  QTimer& DataTimer() { return m_dataTimer; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The grid set-up's steps, which a page kind of its own replaces: the
  // columns of a new page, and the grid of `size` pixels.
  virtual void LoadColumnTemplate();
  virtual void InitGrid(const QSize& size);
  // The part of the view the full view mode fits the grid into.
  virtual QSize ViewModeArea() const { return size(); }
  bool IsLoadedFromFile() const { return m_loadedFromFile; }
  IMonitorItemSource& ItemSource() { return m_source; }
  IMonitorPageHost& PageHost() { return *this; }

 private:
  // IMonitorPageHost
  void ShowError(const std::string& text) override;
  bool OfferConnect(const std::string& question) override;
  void PostNotice(const std::string& text) override;
  void PlayAlertSound(bool updateSound) override;
  void SetSymbolText(const std::string& symbol) override;
  void ExportItem(int row, uint16_t field, const std::string& value, const std::string& symbol) override;
  std::string FormatShortDate(int day, int month, int year) override;
  bool HasEventTracker() const override { return m_pEventTracker != nullptr; }
  void TrackRowValue(int row, uint16_t field, double value) override;
  // The tracker as a page file or the command makes it (hidden).
  CEventTrackerDlg* MakeEventTracker();

  // IMonitorGridActions
  bool ServerEdit(int row, int col) override;
  void RowClicked(int row) override;
  bool ButtonReleased(int row) override;
  bool RightPressed(int row, const QPoint& globalPos) override;

  void WireGrid();
  void ApplyFontToCells();
  void OnExportTimer();

  CMonitorGrid* m_grid = nullptr;
  IHost* m_host;
  CMonitorViewItemSource m_source;
  std::unique_ptr<CMonitorPage> m_page;
  QTimer m_dataTimer;
  QTimer m_exportTimer;
  std::string m_viewKey;
  std::string m_detailSymbol;
  QPointer<CCorvantiView> m_linkedChart;
  float m_scaleX = 1.0f;
  float m_scaleY = 1.0f;
  CEventTrackerDlg* m_pEventTracker = nullptr;  // a child of the page
  // Read from a page file: the columns are the file's, not the template's.
  bool m_loadedFromFile = false;
  CMonitorPrintLayout m_printLayout;
  CMonitorDetailTicks m_detail;
};
