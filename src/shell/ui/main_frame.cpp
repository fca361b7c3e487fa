/*
 * Builds the terminal's main window and joins it to the connection logic, which holds the link's
 * state and calls back into the frame to change buttons, timers and windows. Input reaches the
 * logic by two routes: a regular pump timer, and a socket notifier that reacts as soon as the link
 * is readable. The pump also keeps the notifier on the right descriptor. Floating windows, news
 * and full pages are passed on to the services object. Construction order matters, because the
 * menus and the clock use bars and panes made earlier.
 */
#include "shell/ui/main_frame.h"

#include <QtCore/QSocketNotifier>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>

#include "link/ui/connection_log_window.h"
#include "link/ui/connection_status_window.h"
#include "link/ui/new_program_dialog.h"
#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/frame/page_commands.h"
#include "shell/ui/app.h"
#include "shell/ui/bars/bar_glyphs.h"
#include "shell/ui/bars/command_ui.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "shell/ui/bars/image_menu.h"
#include "shell/ui/bars/message_dlg.h"
#include "shell/ui/bars/tool_tip_wnd.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/popup/open_file_wnd.h"
#include "shell/ui/quick/quick_nodes.h"
#include "shell/ui/splash/splash_wnd.h"

namespace {

// The class library's window commands (cascade, tile).
constexpr int kCmdWindowCascade = 57650;
constexpr int kCmdWindowTile = 57651;
// The class library's exit command, and the tip of the day.
constexpr int kCmdAppExit = 57665;
constexpr int kCmdTipOfTheDay = 10495;

// A menu item that runs `slot` of `receiver` and carries a command id, so
// that it shows the command's texts.
template <typename Receiver, typename Slot>
QAction* AddMenuAction(QMenu* menu, const QString& text, int command, Receiver* receiver, Slot slot) {
  // The command id is stored on the action as a property, so that code which looks at menu items
  // or buttons can tell which command each one stands for.
  QAction* action = menu->addAction(text, receiver, slot);
  action->setProperty(CCVToolBar::kCommandProperty, command);
  ApplyCommandTexts(*action, command, CommandPlace::kMenu);
  return action;
}

// The buttons of the rebar's tool bars (0: a separator).
const std::vector<int> kWorkspaceButtons = {10641, 10642, 10643, 0, 10644, 10646};
const std::vector<int> kViewButtons = {10806, 10807, 33150, 0,     57607, 57609, 10805, 11101, 0,
                                       10654, 10656, 10655, 10657, 10658, 10659, 0,     10660};
const std::vector<int> kPlotToolsButtons = {10978, 10979, 10980, 10981, 10982, 10983, 10984, 10985,
                                            10986, 10992, 10987, 10988, 10989, 10990, 10991, 10993,
                                            10994, 10995, 10996, 33879, 33880, 33881, 11000, 11001};
const std::vector<int> kFunctionButtons = {10529, 10530, 10531, 10532, 10533, 10534, 10543, 10535,
                                           10536, 10539, 0,     10541, 10537, 10544, 10545};
const std::vector<int> kMonitorButtons = {11055, 11056, 11062, 11057, 11066, 11067};
const std::vector<int> kFullpageButtons = {33470, 33471, 33472, 33473, 33474, 33475, 33476, 33477};
const std::vector<int> kChartButtons = {10962, 10963, 10964, 10966, 10967, 10968, 10969, 10970, 10971};
const std::vector<int> kTabButtons = {10650, 10651, 10652, 10653};
const std::vector<int> kSplitButtons = {33190, 33191, 33192, 33193, 33194, 33195, 33196, 33197, 33198};

// The command that shows or hides each band.
constexpr std::array<int, CMainFrame::kBandCount> kBandCommands = {33160, 33161, 33162, 33168, 33164,
                                                                   33166, 33165, 33167, 33163};

constexpr int kFavouritesCommand = 33126;

// The services of a frame made without any: it holds nothing.
CNullMainFrameServices g_noServices;

}  // namespace

// Frames made this way share one services object with static lifetime, so the reference they keep
// stays valid for as long as they live.
CMainFrame::CMainFrame(QWidget* parent) : CMainFrame(g_noServices, parent) {}

CMainFrame::CMainFrame(IMainFrameServices& services, QWidget* parent) : QMainWindow(parent), m_services(services) {
  setObjectName(QStringLiteral("CMainFrame"));
  setWindowTitle(QStringLiteral("Corvanti"));
  // The two chart options live in members while the frame exists; the destructor writes them back
  // to the settings and saves them.
  m_bHideChartScrollBars = AppSettings().m_bChartHideScrollBar;
  m_bDualMonitor = AppSettings().m_bChartMultiMonitor;
  m_pImageMenu = std::make_unique<CImageMenu>();
  // The logic gets the frame as its view while the bars do not exist yet, which is why callbacks
  // such as SetQuickBarButton allow for a missing bar.
  m_pLogic = std::make_unique<CMainFrameLogic>(static_cast<CMainFrameView&>(*this));

  m_pMdiArea = new QMdiArea(this);
  m_pMdiArea->setViewMode(QMdiArea::SubWindowView);
  setCentralWidget(m_pMdiArea);

  CreateToolBars();
  CreateStatusBar();
  CreateTickerBar();
  m_pToolTip = new CToolTipWnd(this);
  // Hidden until a command shows it; it goes with the frame.
  m_pWorkspaceList = new CWorkspaceListWnd(this, &m_services.PopupHost());
  m_pOpenFile = new COpenFileWnd(this, &m_services.PopupHost());
  // Must follow the creation of all the bars: it hands the band bars to the image menu and then
  // sets the titles of the split, favourites and ticker bars as well, through pointers it does not
  // check.
  CreateMenu();
  WireCommands();
  CSplashWnd::ShowSplashScreen(this);
  StartTimers();
  WireServices();
  // Fills the date and time panes at once; otherwise they would stay empty until the clock timer
  // first fires.
  UpdateStatusClock();
}

// Teardown runs from the outside in: services are unwired and timers stopped before the logic
// shuts down, so no tick can call into it afterwards. The logic may still call the frame during
// its shutdown, so this has to happen here, before the members are destroyed.
CMainFrame::~CMainFrame() {
  UnwireServices();
  // Whatever attempt or connection is left ends while the window is whole.
  for (auto& [id, timer] : m_timers) timer->stop();
  m_pLogic->Shutdown();
  AppSettings().m_bChartHideScrollBar = m_bHideChartScrollBars;
  AppSettings().m_bChartMultiMonitor = m_bDualMonitor;
  AppSettings().SaveCustomChart();
  // These windows are held by guarded pointers, which turn null when a window has already closed,
  // and deleting null does nothing. The server message boxes have no parent, so nothing else would
  // end those still open.
  delete m_pLogWindow;
  delete m_pLineTrace.data();
  for (const QPointer<QDialog>& box : m_serverMessages) delete box.data();
}

// ---- creation ----

void CMainFrame::CreateToolBars() {
  m_pFavouritesBar = new CCVToolBar(kFavouritesBarId, QStringLiteral("Favourites"), this);
  m_pFavouritesBar->SetButtons({kFavouritesCommand});
  // The top area is left out, so this bar cannot be docked among the bands.
  m_pFavouritesBar->setAllowedAreas(Qt::LeftToolBarArea | Qt::RightToolBarArea | Qt::BottomToolBarArea);
  addToolBar(Qt::LeftToolBarArea, m_pFavouritesBar);
  m_pFavouritesBar->setVisible(m_bFavouritesBarShown);

  // The Quick bar fills its own slot in the band array. It has to be made before ArrangeBands,
  // which walks all the slots.
  CreateQuickBar();
  m_bandBars[kBandWorkspace] = CreateToolBar(kWorkspaceButtons, kWorkspaceBarId, QStringLiteral("Workspace"));
  m_bandBars[kBandView] = CreateToolBar(kViewButtons, kViewBarId, QStringLiteral("View"));
  m_bandBars[kBandPlotTools] = CreateToolBar(kPlotToolsButtons, kPlotToolsBarId, QStringLiteral("Plot Tools"));
  m_bandBars[kBandFunction] = CreateToolBar(kFunctionButtons, kFunctionBarId, QStringLiteral("Function"));
  m_bandBars[kBandMonitor] = CreateToolBar(kMonitorButtons, kMonitorBarId, QStringLiteral("Monitor"));
  m_bandBars[kBandFullpage] = CreateToolBar(kFullpageButtons, kFullpageBarId, QStringLiteral("Fullpage"));
  m_bandBars[kBandChart] = CreateToolBar(kChartButtons, kChartBarId, QStringLiteral("Chart"));
  m_bandBars[kBandTab] = CreateToolBar(kTabButtons, kTabBarId, QStringLiteral("Tab"));
  // The split layouts' bar shares the Function bar's id; it is never a band.
  m_pSplitBar = CreateToolBar(kSplitButtons, kFunctionBarId, QStringLiteral("Split"));
  ArrangeBands();
  // Placed in the top area directly instead of through the rebar, and hidden until something shows
  // it.
  addToolBar(Qt::TopToolBarArea, m_pSplitBar);
  m_pSplitBar->hide();
}

// The connect button must remain the first action of this bar: SetQuickBarButton and ApplyBarTexts
// find it by position 0, not by its command. Anything new belongs after it.
void CMainFrame::CreateQuickBar() {
  m_pQuickBar = new CCVToolBar(kQuickBarId, QStringLiteral("Quick"), this);
  QAction* connectButton = m_pQuickBar->addAction(ConnectGlyph(false), QString());
  connectButton->setProperty(CCVToolBar::kCommandProperty, CMainFrameLogic::kCmdConnect);
  ApplyCommandTexts(*connectButton, CMainFrameLogic::kCmdConnect, CommandPlace::kToolBar);
  // The image number is the button's record of its state. SetQuickBarButton compares against it to
  // skip needless updates, and QuickBarImage reads it back.
  connectButton->setProperty(CCVToolBar::kImageProperty, CMainFrameLogic::kImageOffline);
  connect(connectButton, &QAction::triggered, this, &CMainFrame::OnQuickConnect);
  // An empty fixed-width widget serves as the space between the connect button and the symbol box.
  auto* gap = new QWidget(m_pQuickBar);
  gap->setFixedWidth(12);
  m_pQuickBar->addWidget(gap);
  m_pSymbolCombo = new QComboBox(m_pQuickBar);
  m_pSymbolCombo->setObjectName(QStringLiteral("combo%1").arg(kSymbolComboId));
  m_pSymbolCombo->setEditable(true);
  m_pSymbolCombo->setFixedWidth(75);
  m_pQuickBar->addWidget(m_pSymbolCombo);
  m_bandBars[kBandQuick] = m_pQuickBar;
  connect(m_pQuickBar, &CCVToolBar::rightClicked, this, &CMainFrame::toolBarRightClicked);
}

// Makes and wires a bar but does not place it; the caller must give it to the rebar or to a tool
// bar area.
CCVToolBar* CMainFrame::CreateToolBar(const std::vector<int>& buttons, int controlId, const QString& title) {
  auto* bar = new CCVToolBar(controlId, title, this);
  bar->SetButtons(buttons);
  connect(bar, &CCVToolBar::rightClicked, this, &CMainFrame::toolBarRightClicked);
  return bar;
}

// Slots are added in index order, so the numbering of the bands is also their order on screen.
// Each slot must already hold its bar.
void CMainFrame::ArrangeBands() {
  // Quick, Workspace, View and Plot Tools in the first row; Function,
  // Monitor, Fullpage, Chart and Tab in the second.
  for (int band = 0; band < kBandCount; ++band) m_rebar.AddBand(m_bandBars[band], band == kBandFunction);
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("statusBar59393"));
  const char* indicators[] = {"CAP", "NUM", "SCRL"};
  // The indicators take slots 1 to 3: CAP at i = 0 goes to slot 1 and SCRL at i = 2 to slot 3.
  // Slot 0 gets no label here, and Pane gives null for it.
  for (int i = 0; i < 3; ++i) {
    auto* pane = new QLabel(QString::fromLatin1(indicators[i]), bar);
    pane->setFrameShape(QFrame::Panel);
    pane->setFrameShadow(QFrame::Sunken);
    // The keyboard's lock states are not shown on this platform.
    pane->setEnabled(false);
    bar->addPermanentWidget(pane);
    m_panes[static_cast<size_t>(i + 1)] = pane;
  }
  for (int index : {kDatePane, kTimePane}) {
    auto* pane = new QLabel(bar);
    // The object name is built from the pane's control id, not from its slot, so moving a pane to
    // another slot leaves its name as it was.
    pane->setObjectName(QStringLiteral("pane%1").arg(index == kDatePane ? kDatePaneId : kTimePaneId));
    pane->setFrameShape(QFrame::Panel);
    pane->setFrameShadow(QFrame::Sunken);
    bar->addPermanentWidget(pane);
    m_panes[static_cast<size_t>(index)] = pane;
  }
}

void CMainFrame::CreateTickerBar() {
  m_pTickerBar = new QToolBar(QStringLiteral("Ticker"), this);
  m_pTickerBar->setObjectName(QStringLiteral("tickerBar59401"));
  // Fixed in place, unlike a tool bar with Qt's defaults, which the user can drag to another edge.
  m_pTickerBar->setMovable(false);
  addToolBar(Qt::BottomToolBarArea, m_pTickerBar);
  m_pTickerBar->setVisible(m_bTickerBarShown);
}

// Builds the whole menu bar, and only then connects the menus, prepares the images and applies the
// texts. Those last steps work on what exists at that moment, so a new menu or item should be
// added before them.
void CMainFrame::CreateMenu() {
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu(MenuTitleText(cmdtext::kMenuFile));
  AddCommand(file, QStringLiteral("&Connect"), CMainFrameLogic::kCmdConnect);
  AddCommand(file, QStringLiteral("Connect to network"), framecmd::kConnect);
  AddCommand(file, QStringLiteral("Disconnect from network"), framecmd::kDisconnect);
  file->addSeparator();
  AddCommand(file, QStringLiteral("New workspace"), framecmd::kNewWorkspace);
  // A new chart page in the active tab, set up through its New Chart sheet.
  AddMenuAction(file, QStringLiteral("New &Chart"), ID_NEW_CHART, this, [this] {
    // Without an active child window the command does nothing.
    if (CCorvantiFrame* child = ActiveChildFrame()) child->NewChart();
  });
  AddCommand(file, QStringLiteral("Open..."), framecmd::kOpen);
  AddCommand(file, QStringLiteral("Save Current WorkSpace"), framecmd::kSaveWorkspace);
  AddCommand(file, QStringLiteral("Save Current WorkSpace As..."), framecmd::kSaveWorkspaceAs);
  AddCommand(file, QStringLiteral("Mail Picture..."), framecmd::kMailPicture);
  file->addSeparator();
  // Exit goes through close(), so it takes the same path as the window's close button and
  // closeEvent still gets to end the floating windows.
  AddMenuAction(file, QStringLiteral("E&xit"), kCmdAppExit, this, [this] { close(); });

  QMenu* view = bar->addMenu(MenuTitleText(cmdtext::kMenuView));
  QMenu* toolBars = view->addMenu(MenuTitleText(cmdtext::kMenuToolBar));
  // Menu order: Connect, Workspace, View, Tab, Function, Fullpage, Monitor,
  // Chart, Plot Tools.
  const char* names[] = {"Connect",  "Workspace", "View",  "Tab",       "Function",
                         "Fullpage", "Monitor",   "Chart", "Plot Tools"};
  // Entry i runs command kShowToolbarFirst + i, and the last id is included. The names therefore
  // have to keep the order of the command ids, which differs from the order of the bands: Tab
  // stands at 3 here and gets the first id plus 3. The id range must not outgrow the list of
  // names.
  for (int i = 0; i <= framecmd::kShowToolbarLast - framecmd::kShowToolbarFirst; ++i)
    AddCommand(toolBars, QString::fromLatin1(names[i]), framecmd::kShowToolbarFirst + i);
  toolBars->addSeparator();
  AddCommand(toolBars, QStringLiteral("Auto Arrange"), framecmd::kAutoArrange);
  AddCommand(toolBars, QStringLiteral("Lock Toolbar"), framecmd::kLockToolbar);
  AddCommand(view, QStringLiteral("My Favorites"), framecmd::kMyFavorites);
  AddCommand(view, QStringLiteral("Ticker Bar"), framecmd::kTickerBar);
  AddCommand(view, QStringLiteral("Status Page"), framecmd::kStatusPage);
  AddCommand(view, QStringLiteral("&Status Bar"), framecmd::kStatusBar);
  AddCommand(view, QStringLiteral("Line Trace"), framecmd::kLineTrace);
  view->addSeparator();
  AddCommand(view, QStringLiteral("Full Screen On/Off"), framecmd::kFullScreen);
  AddCommand(view, QStringLiteral("Hide Chart ScrollBar"), framecmd::kHideChartScrollBar);
  AddCommand(view, QStringLiteral("Dual Monitor Expand"), framecmd::kDualMonitor);

  QMenu* tools = bar->addMenu(MenuTitleText(cmdtext::kMenuTools));
  AddCommand(tools, QStringLiteral("Connection Setting"), framecmd::kConnectionSetting);
  AddCommand(tools, QStringLiteral("Ticker Symbols."), framecmd::kTickerSymbols);
  AddCommand(tools, QStringLiteral("Export Data Setting"), framecmd::kExportSetting);
  AddCommand(tools, QStringLiteral("Exp&ort Fullpage Setting"), framecmd::kExportMenuItem2);
  AddCommand(tools, QStringLiteral("Gateway Service"), framecmd::kGateway);
  AddCommand(tools, QStringLiteral("Update Property"), framecmd::kUpdateProperty);

  // Commands of the pages and workspaces join these menus with their issues.
  m_pWindowMenu = bar->addMenu(MenuTitleText(cmdtext::kMenuWindow));
  // The window commands carry their command ids: the floating windows'
  // entries follow the last of them.
  AddMenuAction(m_pWindowMenu, QStringLiteral("&Cascade"), kCmdWindowCascade, m_pMdiArea, &QMdiArea::cascadeSubWindows);
  // Tile and Cascade act on the MDI area directly, without passing through the frame's command
  // handling.
  AddMenuAction(m_pWindowMenu, QStringLiteral("&Tile"), kCmdWindowTile, m_pMdiArea, &QMdiArea::tileSubWindows);

  QMenu* help = bar->addMenu(MenuTitleText(cmdtext::kMenuHelp));
  AddCommand(help, QStringLiteral("Using Help"), framecmd::kUsingHelp);
  AddMenuAction(help, QStringLiteral("&Tip of the Day..."), kCmdTipOfTheDay, this, [] {
    // The tip belongs to the application object, so a frame running without one ignores the item.
    if (CCorvantiApp* app = CCorvantiApp::Instance()) app->OnTipOfTheDay();
  });
  // The about item runs under the class library's about command.
  AddCommand(help, QStringLiteral("&About Corvanti..."), framecmd::kAboutBox);

  // The search goes down through submenus, so the ToolBar menu inside View is connected too. Each
  // menu refreshes the state of the commands just before it opens. A menu added after this loop
  // would not get that refresh.
  for (QMenu* menu : bar->findChildren<QMenu*>())
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUi);

  std::vector<CCVToolBar*> bars(m_bandBars.begin(), m_bandBars.end());
  // Just the band bars are passed along with the menu bar; the split, favourites and ticker bars
  // are not among them.
  m_pImageMenu->Prepare(*bar, bars);
  // The bars speak the menus' language.
  ApplyBarTexts();
}

void CMainFrame::ApplyBarTexts() {
  // A bar is named as its entry of the ToolBar menu (the window's own
  // context menu lists the bars by these names).
  for (int band = 0; band < kBandCount; ++band) {
    m_bandBars[static_cast<size_t>(band)]->ApplyLanguage();
    m_bandBars[static_cast<size_t>(band)]->setWindowTitle(CommandName(kBandCommands[static_cast<size_t>(band)]));
  }
  m_pSplitBar->ApplyLanguage();
  m_pSplitBar->setWindowTitle(MenuTitleName(cmdtext::kMenuSplitWindow));
  m_pFavouritesBar->ApplyLanguage();
  m_pFavouritesBar->setWindowTitle(CommandName(framecmd::kMyFavorites));
  m_pTickerBar->setWindowTitle(CommandName(framecmd::kTickerBar));
  // The text follows the button's state: with the online image a click disconnects, so the
  // disconnect command's texts are used, and the connect texts otherwise. Applying the texts of
  // the connect command alone would mislabel the button during a connection.
  if (QAction* connectButton = m_pQuickBar->actions().value(0))
    ApplyCommandTexts(
        *connectButton,
        QuickBarImage() == CMainFrameLogic::kImageOnline ? framecmd::kDisconnect : CMainFrameLogic::kCmdConnect,
        CommandPlace::kToolBar);
}

// Makes one timer per id and keeps it in a map, where Timer and the keep-alive methods look it up.
// The clock tick is handled by the frame itself; the other ids go to the logic.
void CMainFrame::StartTimers() {
  const std::pair<int, int> timers[] = {{CMainFrameLogic::kTimerPump, CMainFrameLogic::kPumpMs},
                                        {CMainFrameLogic::kTimerMarquee, CMainFrameLogic::kMarqueeMs},
                                        {CMainFrameLogic::kTimerKeepAlive, CMainFrameLogic::kKeepAliveMs},
                                        {CMainFrameLogic::kTimerStatusClock, CMainFrameLogic::kStatusClockMs}};
  for (const auto& [id, ms] : timers) {
    auto* timer = new QTimer(this);
    timer->setInterval(ms);
    m_timers[id] = timer;
    if (id == CMainFrameLogic::kTimerStatusClock)
      connect(timer, &QTimer::timeout, this, &CMainFrame::UpdateStatusClock);
    else
      connect(timer, &QTimer::timeout, this, [this, id = id] {
        // A pump step can open, replace or close the link, so the notifier is matched to the
        // current descriptor right after it.
        m_pLogic->OnTimer(id);
        if (id == CMainFrameLogic::kTimerPump) WatchLinkInput();
      });
    // The keep-alive runs only from a connect to a disconnect.
    if (id != CMainFrameLogic::kTimerKeepAlive) timer->start();
  }
}

// Brings the notifier in line with the logic's descriptor. A negative handle means there is
// nothing to watch and drops it. The same descriptor only switches it on again, which also ends a
// pause left by OnLinkReadable. A different one, say 15 where 12 was watched, gets a new notifier
// in place of the old.
void CMainFrame::WatchLinkInput() {
  const int fd = m_pLogic->GetLinkInputHandle();
  if (fd < 0) {
    m_pLinkInput.reset();
    return;
  }
  if (m_pLinkInput && m_pLinkInput->socket() == fd) {
    m_pLinkInput->setEnabled(true);
    return;
  }
  // The notifier has no parent; the unique pointer alone owns it, and replacing it ends the watch
  // on the former descriptor.
  m_pLinkInput = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  connect(m_pLinkInput.get(), &QSocketNotifier::activated, this, &CMainFrame::OnLinkReadable);
}

// Takes in link input as it arrives instead of waiting for the next pump tick.
void CMainFrame::OnLinkReadable() {
  if (!m_pLinkInput) return;
  // Off while the input is taken in: a step may run the event loop.
  m_pLinkInput->setEnabled(false);
  // If the event loop runs inside this call, a pump tick or a disconnect may remove or replace the
  // notifier, so pointer and descriptor are both tested again afterwards. When the logic reports
  // that the input was not taken in, the notifier stays off until the next pump tick; switched on
  // at once, it would fire again and again for the same unread data.
  const bool takenIn = m_pLogic->OnLinkInput();
  if (takenIn && m_pLinkInput && m_pLinkInput->socket() == m_pLogic->GetLinkInputHandle())
    m_pLinkInput->setEnabled(true);
}

// ---- what the application asks ----

void CMainFrame::Connect() { m_pLogic->Connect(); }
// The notifier goes first, so that it does not watch a descriptor the logic may be closing.
void CMainFrame::Disconnect() {
  m_pLinkInput.reset();
  m_pLogic->Disconnect();
}
void CMainFrame::SetConnected(bool connected) { m_pLogic->SetConnected(connected); }

void CMainFrame::AddMarqueeNewsById(int kind, int stringId) { AddMarqueeNews(kind, stringId); }

// A minimized window is restored before it is raised, since raising alone would leave it
// minimized. A window that is not minimized keeps its size, maximized or not.
void CMainFrame::OnActivateInstance() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Floating windows are closed before the base class handles the event, while the frame is still
  // open.
  m_services.CloseAllFloatWnds();
  QMainWindow::closeEvent(event);
}

// ---- the panes ----

QLabel* CMainFrame::Pane(int index) const {
  return index >= 1 && index < static_cast<int>(m_panes.size()) ? m_panes[static_cast<size_t>(index)] : nullptr;
}

// The id must belong to one of the timers made by StartTimers; at() throws std::out_of_range for
// an unknown one.
QTimer& CMainFrame::Timer(int id) { return *m_timers.at(id); }

ConnectionLogWindow* CMainFrame::LogWindow() const { return m_pLogWindow.data(); }

void CMainFrame::UpdateStatusClock() {
  // The pairs below hold pointers into this object, so it has to stay alive until the loop has
  // finished.
  const CMainFrameLogic::PaneTexts texts = m_pLogic->UpdatePaneTexts();
  const std::pair<int, const std::string*> panes[] = {{kDatePane, &texts.date}, {kTimePane, &texts.time}};
  for (const auto& [index, text] : panes) {
    QLabel* pane = m_panes[static_cast<size_t>(index)];
    pane->setEnabled(true);
    pane->setText(QString::fromLatin1(text->data(), static_cast<qsizetype>(text->size())));
  }
}

// Gives -1 when no button is found under the connect command, so callers can tell a missing button
// from an image number.
int CMainFrame::QuickBarImage() const {
  QAction* a = m_pQuickBar->FindCommand(CMainFrameLogic::kCmdConnect);
  return a ? a->property(CCVToolBar::kImageProperty).toInt() : -1;
}

// ---- the tooltip ----

void CMainFrame::ShowToolTip(const QPoint& at, const std::string& text, bool bold) {
  m_pToolTip->ShowText(at, text, bold);
}

void CMainFrame::HideToolTip() {
  if (m_pToolTip) m_pToolTip->Hide();
}

// ---- what the logic asks ----

void CMainFrame::StartKeepAliveTimer() { m_timers.at(CMainFrameLogic::kTimerKeepAlive)->start(); }

// Accepts a missing timer without complaint, whereas StartKeepAliveTimer throws if the timers have
// not been made.
void CMainFrame::StopKeepAliveTimer() {
  if (auto it = m_timers.find(CMainFrameLogic::kTimerKeepAlive); it != m_timers.end()) it->second->stop();
}

void CMainFrame::ShowConnectionLog(CConnectionLogWnd& log) {
  // At most one log window exists: an earlier one is destroyed before the new one is made. If it
  // has already gone, the guarded pointer is null and the delete does nothing.
  delete m_pLogWindow;
  m_pLogWindow = new ConnectionLogWindow(log, this);
}

void CMainFrame::CloseConnectionLog() { delete m_pLogWindow; }

void CMainFrame::AddMarqueeNews(int kind, int stringId) { m_services.AddMarqueeNews(kind, stringId); }

void CMainFrame::AddMarqueeText(int kind, const std::string& text) { m_services.AddMarqueeText(kind, text); }

// The message goes to the document of the active child window. False tells the caller that there
// was no such window or document and the text was not posted.
bool CMainFrame::AddSystemMessage(char kind, const std::string& text) {
  CCorvantiFrame* child = ActiveChildFrame();
  CCorvantiDoc* doc = child ? child->GetDocument() : nullptr;
  if (!doc) return false;
  doc->PostSystemMessage(kind, text);
  return true;
}

void CMainFrame::ShowServerMessage(const std::string& text) {
  // Boxes closed since the last message have deleted themselves and left null pointers; they are
  // removed here so that the list does not grow with each message.
  std::erase_if(m_serverMessages, [](const QPointer<QDialog>& box) { return box.isNull(); });
  auto* box = new CMessageDlg;
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->SetText(text);
  m_serverMessages.emplace_back(box);
  // Shown without waiting, so the link goes on being served while the box is open, and several
  // messages can be on screen together.
  box->show();
}

void CMainFrame::ShowNewProgramPrompt(const std::string& localName, uint32_t size) {
  // It shows itself and goes when it closes.
  new CNewProgramDialog(localName, size, this);
}

void CMainFrame::StepMarquee() { m_services.StepMarquee(); }

void CMainFrame::ClearMarquee() { m_services.ClearMarquee(); }

void CMainFrame::SetQuickBarButton(int command, int image) {
  QAction* a = m_pQuickBar ? m_pQuickBar->actions().value(0) : nullptr;
  if (a == nullptr) return;
  // Nothing is redone when both image and command are unchanged, so repeated calls with the same
  // state cost little. If either differs, both are stored and the icon and texts are renewed.
  if (a->property(CCVToolBar::kImageProperty).toInt() == image &&
      a->property(CCVToolBar::kCommandProperty).toInt() == command)
    return;
  a->setProperty(CCVToolBar::kCommandProperty, command);
  a->setProperty(CCVToolBar::kImageProperty, image);
  // Icon and texts depend on the image alone; the command is only recorded on the button.
  const bool online = image == CMainFrameLogic::kImageOnline;
  a->setIcon(ConnectGlyph(online));
  // Online a click disconnects: the button says so.
  ApplyCommandTexts(*a, online ? framecmd::kDisconnect : CMainFrameLogic::kCmdConnect, CommandPlace::kToolBar);
}

void CMainFrame::RefreshConnectionStatus() {
  // The status window may not be open, and then there is nothing to refresh.
  if (ConnectionStatusWindow* window = ConnectionStatusWindow::Instance()) window->Refresh();
}

void CMainFrame::PumpExportLink() { m_services.PumpExportLink(); }

// The services receive the frame along with the file, because they are not tied to one particular
// frame.
bool CMainFrame::OpenFullPage(const std::filesystem::path& file) { return m_services.OpenFullPage(*this, file); }
