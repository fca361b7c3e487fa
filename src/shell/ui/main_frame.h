// The main window: the document area (MDI children), the quick bar and the
// tool bars in the rebar, the status bar with the date and time panes, the
// hidden ticker bar, the frame's tooltip, and the timers that drive the
// connection. What the timers do lives in CMainFrameLogic; this window runs
// them and shows what the logic asks for.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMainWindow>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link/ui/line_trace_window.h"
#include "settings/general_page_data.h"
#include "shell/frame_commands.h"
#include "shell/frame_logic.h"
#include "shell/ui/bars/chevron_rebar.h"
#include "shell/ui/frame/frame_page_host.h"
#include "shell/ui/main_frame_host.h"
#include "shell/ui/main_frame_services.h"
#include "shell/ui/view/corvanti_view.h"

class CAccessPortManager;
class CArchive;
class CQuickBar;
class IQuickBarHost;
class CCorvantiView;
class CQuickWindowTree;
class CSymbolSearchWnd;
class CWorkspaceListWnd;
class COpenFileWnd;
class CCorvantiFrame;
class CMailScreenshot;
class QDialog;
class QUrl;
class CCVToolBar;
class CImageMenu;
class CToolTipWnd;
class ConnectionLogWindow;
class QComboBox;
class QSocketNotifier;
class QLabel;
class QMdiArea;
class QToolBar;

class CMainFrame : public QMainWindow, public CMainFrameHost, private CMainFrameView {
  Q_OBJECT

 public:
  // Control ids of the bars and panes.
  enum : int {
    kQuickBarId = 122,
    kWorkspaceBarId = 123,
    kTabBarId = 124,
    kViewBarId = 125,
    kFunctionBarId = 126,
    kMonitorBarId = 127,
    kChartBarId = 128,
    kPlotToolsBarId = 129,
    kFullpageBarId = 130,
    kFavouritesBarId = 7501,
    kSymbolComboId = 10504,
    kDatePaneId = 107,
    kTimePaneId = 108,
    kTickerPaneId = 563,
  };
  // Rebar bands in order: the quick bar, then the eight tool bars.
  enum Band : int {
    kBandQuick = 0,
    kBandWorkspace,
    kBandView,
    kBandPlotTools,
    kBandFunction,
    kBandMonitor,
    kBandFullpage,
    kBandChart,
    kBandTab,
    kBandCount
  };
  // Status bar panes: the message area, CAP, NUM, SCRL, the date, the time.
  static constexpr int kDatePane = 4;
  static constexpr int kTimePane = 5;

  // Without services the frame has none of the program's parts (tests).
  explicit CMainFrame(QWidget* parent = nullptr);
  // `services` outlives the frame.
  explicit CMainFrame(IMainFrameServices& services, QWidget* parent = nullptr);
  ~CMainFrame() override;

  // ---- CMainFrameHost ----
  QMainWindow* Window() override { return this; }
  void Connect() override;
  void Disconnect() override;
  void AddMarqueeNewsById(int kind, int stringId) override;
  void OnActivateInstance() override;
  QMenu* GetWindowMenu() override { return m_pWindowMenu; }

  void SetConnected(bool connected);

  // The frame's tooltip.
  void ShowToolTip(const QPoint& at, const std::string& text, bool bold);
  void HideToolTip() override;

  CMainFrameLogic& Logic() { return *m_pLogic; }
  QMdiArea* MdiArea() const { return m_pMdiArea; }
  CCVToolBar* QuickBar() const { return m_pQuickBar; }
  QComboBox* SymbolCombo() const { return m_pSymbolCombo; }
  CCVToolBar* Band(int band) const { return m_rebar.GetBand(band); }
  CCVToolBar* FavouritesBar() const { return m_pFavouritesBar; }
  CCVToolBar* SplitBar() const { return m_pSplitBar; }
  CChevronReBar& ReBar() { return m_rebar; }
  CImageMenu& ImageMenu() { return *m_pImageMenu; }
  CToolTipWnd* ToolTip() const { return m_pToolTip; }
  QToolBar* TickerBar() const { return m_pTickerBar; }
  QLabel* Pane(int index) const;
  QTimer& Timer(int id);
  ConnectionLogWindow* LogWindow() const;
  // The quick bar's button 0 image (0 offline, 19 online).
  int QuickBarImage() const;

  // Timer 4096: the date and time panes.
  void UpdateStatusClock();

  // ---- the frame's block of the workspace file ----
  // Storing writes the bars' state, the favourites and the band
  // arrangement; loading applies them (band records with an unknown id are
  // left out). Archive errors throw and leave the bars as they were.
  void Serialize(CArchive& ar);
  const std::vector<std::string>& GetFavourites() const { return m_favourites; }
  void SetFavourites(std::vector<std::string> paths) { m_favourites = std::move(paths); }
  const std::string& GetLastSearch() const { return m_strLastSearch; }
  void SetLastSearch(std::string text) { m_strLastSearch = std::move(text); }
  // The band ids in the rebar's order.
  const std::vector<int>& GetBandOrder() const { return m_bandOrder; }

  // ---- commands and services (main_frame_commands.cpp) ----
  // Connects the bars' buttons and right clicks to the commands below.
  void WireCommands();
  // Runs one of the frame's own commands; false when the id is not one.
  bool OnCommand(int command);
  // The child frame of the active (or, when the window is not active, the
  // current) document window; null when none.
  CCorvantiFrame* ActiveChildFrame() const;
  // "Mail Picture...": the picture of the active child's active view.
  void OnMailScreenshotCommand();
  CMailScreenshot* MailScreenshot();
  // "Update Property": edits the favourites; `run` shows the sheet (tests).
  void OnUpdateViewPages(const std::function<int(QDialog&)>& run = nullptr);
  void OnFavouriteCommand(int command);
  void RebuildFavouritesBar();
  void RefreshFavouritesBar();
  void OnShowToolbar(int command);
  void OnFullScreen();
  bool IsFullScreen() const { return m_bFullScreen; }
  // Help, announcement and news: their configured web addresses, opened
  // through the frame's services. An address that is not plain http(s) is
  // refused.
  struct WebAddresses {
    std::string help;
    std::string announcement;
    std::string news;
  };
  void SetWebAddresses(WebAddresses addresses) { m_webAddresses = std::move(addresses); }
  void OnHelpCommand();
  void OnAnnouncementCommand();
  void OnNewsInBrowserCommand();
  // Pane 0 of the status bar.
  void SetStatusText(const std::string& text) override;
  // A text notice for the quote marquee (a page's message).
  void AddMarqueeNotice(int kind, const std::string& text) { AddMarqueeText(kind, text); }
  // A right click on a tool bar's button (the Fullpage bar opens the market
  // pages in the services' open-file popup); when full pages are not
  // registered or the popup is not there, the status bar says so.
  void OnOpenInfoPage(int controlId, int index);
  // The receiving display's views (the status bar shows progress while any).
  void BeginReceiving(const void* view);
  void EndReceiving(const void* view);
  bool IsReceiving() const;
  void AddProgressRange(int32_t n);
  // One step of the receiving display's progress bar (it starts over when
  // full).
  void StepProgress();
  // Saves the active child's workspace (asking for a name with `askName`);
  // the saved path becomes the child's workspace path and the title.
  bool SaveActiveWorkspace(bool askName);
  // The workspace list popup, filled with the program folder's workspaces
  // and shown where it was placed last.
  CWorkspaceListWnd* WorkspaceList() const { return m_pWorkspaceList; }
  void ShowWorkspaceList();
  // The Open File popup the page commands fill.
  COpenFileWnd* OpenFilePopup() const;
  // What the child frames of this window ask of the program: its popups,
  // quick bar, loading charts and connection, and the services' printing
  // and page views.
  IFramePageHost& PageHost() { return m_pageHost; }
  // What the General settings page this window opens asks of the program.
  IGeneralPageHost& GeneralPageHost() { return m_generalPageHost; }
  // "New workspace": a new document beside the open one, or in its place
  // when the user lets it close. The open workspace closes only once the new
  // one stands and, with "Save Workspace" on, once it was saved.
  void OnNewWorkspace();
  bool GetHideChartScrollBars() const { return m_bHideChartScrollBars != 0; }
  int32_t GetSerializeMark() const { return m_bSerializeMark; }
  void SetSerializeMark(int32_t mark) { m_bSerializeMark = mark; }

  // ---- commands and services, second part (main_frame_services.cpp) ----
  IMainFrameServices& Services() { return m_services; }
  // Sets the enable and check state of every command of the menus and bars.
  void UpdateCommandUi();
  void OnQuickConnect();
  void OnConnectionSettings();
  void OnAbout();
  void OnTickerSymbols();
  void OnExportSetting();
  // Whether the active child frame's active view is a full page (its
  // export setting, 33259, is enabled only then).
  bool IsFullPageActive() const;
  // Whether every shown band is where Auto Arrange puts it.
  bool AreBandsArranged() const;
  void OnGateway();
  void OnStatusPage();
  // The line trace window over the connection's raw bytes; the trace runs
  // while the window is open.
  void OnLineTrace();
  LineTraceWindow* GetLineTraceWindow() const { return m_pLineTrace.data(); }
  void ShowSymbolSearch(int mode, const QString& typed);
  void HideSymbolSearch();
  // Hides the open-file popup and, with `alsoLists`, the workspace list.
  void HidePopups(bool alsoLists);
  CSymbolSearchWnd* SymbolSearch() const { return m_pSymbolSearch; }
  void PlayAlertSound();
  void PlayAlertSoundIf(bool onlyWithAlarm);
  void PlayNoticeSound();
  void UpdateTitle() override;
  void ReloadMenu();
  void ApplyLanguage();
  // Every view of the active workspace that no full page hosts.
  void ApplyLanguageToViews();
  // The quick bar: shows a symbol, or enters it as if typed.
  CQuickBar* GetQuickBar() const { return m_pQuickBarLogic; }
  // The quick bar's logic over its band and combo box, asking `host`. The
  // host asks this frame, so the composition hands it over once the frame
  // is made; until then the bar takes no symbols.
  void InstallQuickBar(std::unique_ptr<IQuickBarHost> host);
  // What the views ask of this window. The composition installs it for the
  // views (SetViewFrameServices); the frame withdraws it as it goes.
  CViewFrameServices& ViewFrameServices() { return *m_pViewServices; }
  void SetQuickBarSymbol(const std::string& symbol);
  void EnterQuickBarText(const std::string& text);
  // Charts waiting for history data: 0 when not logged in, the chart's
  // place when it is already waiting, else the result of its request.
  int AddLoadingChart(CCorvantiView* chart);
  void RemoveLoadingChart(CCorvantiView* chart);
  void CancelLoadingChart(CCorvantiView* chart) { RemoveLoadingChart(chart); }
  const framecmd::CLoadingCharts& LoadingCharts() const { return m_loadingCharts; }
  // A page view passes its own symbol to the locked views of its tab.
  bool SendSymbolToView(const std::string& symbol, CCorvantiView* source);
  CQuickWindowTree& QuickTree() { return *m_pQuickTree; }

 signals:
  // A tool bar was right-clicked on button `index` (-1: no button).
  void toolBarRightClicked(int controlId, int index);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // ---- CMainFrameView ----
  void StartKeepAliveTimer() override;
  void StopKeepAliveTimer() override;
  void ShowConnectionLog(CConnectionLogWnd& log) override;
  void CloseConnectionLog() override;
  void AddMarqueeNews(int kind, int stringId) override;
  void StepMarquee() override;
  void ClearMarquee() override;
  void SetQuickBarButton(int command, int image) override;
  void RefreshConnectionStatus() override;
  void PumpExportLink() override;
  bool OpenFullPage(const std::filesystem::path& file) override;
  void AddMarqueeText(int kind, const std::string& text) override;
  bool AddSystemMessage(char kind, const std::string& text) override;
  void ShowServerMessage(const std::string& text) override;
  void ShowNewProgramPrompt(const std::string& localName, uint32_t size) override;
  bool IsTickerBarShown() const override { return m_bTickerBarShown; }

  void CreateMenu();
  // The bars' titles and buttons in the interface language.
  void ApplyBarTexts();
  void WireServices();
  void UnwireServices();
  QAction* AddCommand(QMenu* menu, const QString& text, int command);
  int RunDialog(QDialog& dialog);
  void RebuildMenu() override { ReloadMenu(); }
  void CreateToolBars();
  void CreateQuickBar();
  CCVToolBar* CreateToolBar(const std::vector<int>& buttons, int controlId, const QString& title);
  void ArrangeBands();
  void CreateStatusBar();
  void CreateTickerBar();
  void StartTimers();
  // Watches the link's input descriptor between the pump's ticks, so an
  // answer of the server is taken in when it arrives.
  void WatchLinkInput();
  void OnLinkReadable();

  std::unique_ptr<CMainFrameLogic> m_pLogic;
  CChevronReBar m_rebar{*this};
  std::unique_ptr<CImageMenu> m_pImageMenu;
  QMdiArea* m_pMdiArea = nullptr;
  CCVToolBar* m_pQuickBar = nullptr;
  QComboBox* m_pSymbolCombo = nullptr;
  std::array<CCVToolBar*, kBandCount> m_bandBars{};
  CCVToolBar* m_pSplitBar = nullptr;
  CCVToolBar* m_pFavouritesBar = nullptr;
  QToolBar* m_pTickerBar = nullptr;
  std::array<QLabel*, 6> m_panes{};
  CToolTipWnd* m_pToolTip = nullptr;
  QMenu* m_pWindowMenu = nullptr;
  QPointer<ConnectionLogWindow> m_pLogWindow;
  QPointer<LineTraceWindow> m_pLineTrace;
  std::map<int, QTimer*> m_timers;
  std::unique_ptr<QSocketNotifier> m_pLinkInput;

  // Copies of the "Custom Chart" settings, written back at the end.
  int32_t m_bHideChartScrollBars = 0;
  int32_t m_bDualMonitor = 0;
  bool m_bTickerBarShown = false;
  bool m_bFavouritesBarShown = false;

  // The workspace block's own values.
  std::vector<std::string> m_favourites;
  std::string m_strLastSearch;
  std::vector<int> m_bandOrder{0, 1, 2, 3, 4, 5, 6, 7, 8};

  // The server's notice boxes still open: they have no parent, so they go
  // with the frame.
  std::vector<QPointer<QDialog>> m_serverMessages;

  // Commands and services.
  CMailScreenshot* m_pMailScreenshot = nullptr;
  WebAddresses m_webAddresses;
  CWorkspaceListWnd* m_pWorkspaceList = nullptr;
  QPointer<COpenFileWnd> m_pOpenFile;
  framecmd::CReceivingState m_receiving;
  class QProgressBar* m_pProgress = nullptr;
  int32_t m_bSerializeMark = 0;
  bool m_bFullScreen = false;
  QByteArray m_savedGeometry;
  std::vector<QWidget*> m_hiddenForFullScreen;

  // Second part of the commands.
  IMainFrameServices& m_services;
  CSymbolSearchWnd* m_pSymbolSearch = nullptr;
  CQuickBar* m_pQuickBarLogic = nullptr;
  std::unique_ptr<CQuickWindowTree> m_pQuickTree;
  // What the views ask of the main window (status texts, marquee, sounds,
  // the tooltip, the symbol search and the pop-ups).
  class ViewServices : public CViewFrameServices {
   public:
    explicit ViewServices(CMainFrame& frame) : m_frame(frame) {}
    void SetStatusText(const QString& text) override;
    void SetStatusTextById(int stringId) override;
    void AddMarqueeNews(int kind, const std::string& text, int extra) override;
    void PlayAlertSound(int sound) override;
    void ShowToolTip(const QPoint& globalPos, const QString& text, bool fullPage) override;
    void HideToolTip() override;
    void ShowSymbolEntry(int mode, const QString& text) override;
    void HideSymbolEntry() override;
    void HidePopups(bool alsoLists) override;

   private:
    CMainFrame& m_frame;
  };
  std::unique_ptr<ViewServices> m_pViewServices;
  bool m_bCommandUiWired = false;  // from WireServices to UnwireServices
  class PageHostOfFrame final : public IFramePageHost {
   public:
    explicit PageHostOfFrame(CMainFrame& frame) : m_frame(frame) {}
    QWidget* OpenFilePopup() override;
    QWidget* WorkspaceList() override;
    bool FillOpenFilePopup(const std::string& extension, const std::string& className, int captionId) override;
    void EnterQuickBarSymbol(const std::string& symbol) override;
    void SetQuickBarSymbol(const std::string& symbol) override;
    void AddLoadingChart(CCorvantiView* chart) override;
    bool IsConnected() override;
    void Connect() override;
    void ForgetDialogFolders() override;
    void ActiveViewChanged() override;
    QString ChooseOpenFile(QWidget* parent, const QString& title, const QString& filters, const QString& folder,
                           const QString& defaultSuffix) override;
    bool OpenUrl(const QUrl& url) override;
    int PrintPicture(QWidget* parent, const QImage& picture) override;
    IPageViewOps& PageViews() override;

   private:
    CMainFrame& m_frame;
  };
  PageHostOfFrame m_pageHost{*this};
  class GeneralPageHostOfFrame final : public IGeneralPageHost {
   public:
    explicit GeneralPageHostOfFrame(CMainFrame& frame) : m_frame(frame) {}
    void ApplyLanguage(int language) override;
    bool IsNewsReady() override;
    void DropNewsList() override;
    void ApplyLanguageToViews() override;

   private:
    CMainFrame& m_frame;
  };
  GeneralPageHostOfFrame m_generalPageHost{*this};
  framecmd::CLoadingCharts m_loadingCharts;  // the page hooks to the quick bar are ours
};

// The main window of the running program (null before it is made, after it
// went, or in a run without one).
CMainFrame* ProgramMainFrame();
// The notice sound of the chart views: the main window's, when there is one.
void PlayNoticeSound();
