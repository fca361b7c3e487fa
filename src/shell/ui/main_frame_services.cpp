// The main frame's commands of the connection and the program's settings,
// the update handlers of every command, the symbol search popup, the alert
// sounds, the language reload and the quick bar's symbol entry (its host is
// the composition's).
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryFile>
#include <QtGui/QAction>
#include <QtGui/QDesktopServices>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include "link/client/access_port_manager.h"
#include "link/client/data_managers.h"
#include "link/connect/connection_log.h"
#include "link/connect/line_trace.h"
#include "link/datalink/line_monitor.h"
#include "link/ports/comm_port.h"
#include "link/ui/connection_log_window.h"
#include "link/ui/connection_status_window.h"
#include "link/ui/line_trace_window.h"
#include "link/ui/proxy_setting_page.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "settings/general_page_data.h"
#include "settings/ui/general_page.h"
#include "settings/ui/settings_sheet.h"
#include "shell/export/export_link.h"
#include "shell/frame_commands.h"
#include "shell/text_helpers.h"
#include "shell/ui/app.h"
#include "shell/ui/bars/command_ui.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "shell/ui/bars/image_menu.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/links/export_data_dlg.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/popup/open_file_wnd.h"
#include "shell/ui/quick/quick_bar.h"
#include "shell/ui/quick/quick_nodes.h"
#include "shell/ui/search/symbol_search_wnd.h"
#include "shell/ui/settings/network_page_widget.h"
#include "shell/ui/splash/about_dlg.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/corvanti_view.h"
#include "store/symbols/symbol_record.h"

namespace {

// A page of the settings sheet over one of the pages that are plain
// widgets (network, proxy): the sheet's buttons reach the page's own.
template <class Page>
class CWidgetSettingsPage : public CSettingsPage {
 public:
  explicit CWidgetSettingsPage(Page* page) : m_pPage(page) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    // These pages keep no modified flag the sheet can see: any edit of
    // theirs enables the sheet's Apply.
    for (auto* edit : page->template findChildren<QLineEdit*>())
      connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    for (auto* box : page->template findChildren<QCheckBox*>())
      connect(box, &QCheckBox::clicked, this, [this] { SetModified(); });
    for (auto* combo : page->template findChildren<QComboBox*>())
      connect(combo, qOverload<int>(&QComboBox::activated), this, [this] { SetModified(); });
  }
  QString Caption() const override { return m_pPage->Caption(); }
  bool Apply() override { return m_pPage->Apply(); }
  void Cancel() override { m_pPage->Cancel(); }
  Page* Inner() const { return m_pPage; }

 private:
  Page* m_pPage;
};

CCommPort* OpenPort() {
  CDataServices* services = GetDataServices();
  CCommPort* port = services ? services->port.Get() : nullptr;
  return port != nullptr && port->IsConnected() ? port : nullptr;
}

CAccessPortManager* AccessPortManager() {
  CDataServices* services = GetDataServices();
  CDataServices::CManagers* managers = services ? services->FindManagers() : nullptr;
  return managers ? managers->accessPortManager.Get() : nullptr;
}

constexpr int kNoticeToneHz = 880;
constexpr int kNoticeToneMs = 120;

}  // namespace

CMainFrame* ProgramMainFrame() {
  CCorvantiApp* app = CCorvantiApp::Instance();
  CMainFrameHost* host = app ? app->GetMainFrame() : nullptr;
  return host ? qobject_cast<CMainFrame*>(host->Window()) : nullptr;
}

// ---- without the program's parts ----

int CNullMainFrameServices::RunDialog(QDialog& dialog) { return dialog.exec(); }
IPopupHost& CNullMainFrameServices::PopupHost() { return NullPopupHost(); }
void CNullMainFrameServices::Beep(int, int) { QApplication::beep(); }
bool CNullMainFrameServices::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

// ---- what the views ask ----

void CMainFrame::ViewServices::SetStatusText(const QString& text) { m_frame.SetStatusText(UiBytes(text)); }
void CMainFrame::ViewServices::SetStatusTextById(int stringId) { m_frame.SetStatusText(LoadResString(stringId)); }
void CMainFrame::ViewServices::AddMarqueeNews(int kind, const std::string& text, int) {
  m_frame.AddMarqueeText(kind, text);
}
// The frame has one alert sound for every kind.
void CMainFrame::ViewServices::PlayAlertSound(int) { m_frame.PlayAlertSound(); }
// The tooltip takes the frame's client coordinates; full pages show their
// tips in bold.
void CMainFrame::ViewServices::ShowToolTip(const QPoint& globalPos, const QString& text, bool fullPage) {
  m_frame.ShowToolTip(m_frame.mapFromGlobal(globalPos), UiBytes(text), fullPage);
}
void CMainFrame::ViewServices::HideToolTip() { m_frame.HideToolTip(); }
// The views' typed characters open the symbol search, and a click into a
// view hides the popups.
void CMainFrame::ViewServices::ShowSymbolEntry(int mode, const QString& text) { m_frame.ShowSymbolSearch(mode, text); }
void CMainFrame::ViewServices::HideSymbolEntry() { m_frame.HideSymbolSearch(); }
void CMainFrame::ViewServices::HidePopups(bool alsoLists) { m_frame.HidePopups(alsoLists); }

// ---- what the child frames ask of the program ----

COpenFileWnd* CMainFrame::OpenFilePopup() const { return m_pOpenFile.data(); }

QWidget* CMainFrame::PageHostOfFrame::OpenFilePopup() { return m_frame.m_pOpenFile.data(); }
QWidget* CMainFrame::PageHostOfFrame::WorkspaceList() {
  if (!m_frame.m_pWorkspaceList) return nullptr;
  m_frame.m_pWorkspaceList->FillWorkspaces();
  return m_frame.m_pWorkspaceList;
}
bool CMainFrame::PageHostOfFrame::FillOpenFilePopup(const std::string& extension, const std::string& className,
                                                    int captionId) {
  return m_frame.m_pOpenFile && m_frame.m_pOpenFile->ShowPageFiles(extension, className, captionId);
}
void CMainFrame::PageHostOfFrame::EnterQuickBarSymbol(const std::string& symbol) { m_frame.EnterQuickBarText(symbol); }
void CMainFrame::PageHostOfFrame::SetQuickBarSymbol(const std::string& symbol) { m_frame.SetQuickBarSymbol(symbol); }
void CMainFrame::PageHostOfFrame::AddLoadingChart(CCorvantiView* chart) { m_frame.AddLoadingChart(chart); }
// The page commands ask to connect only when no connection is up or under
// way.
bool CMainFrame::PageHostOfFrame::IsConnected() {
  return m_frame.Logic().IsOnline() || m_frame.Logic().GetController() != nullptr;
}
void CMainFrame::PageHostOfFrame::Connect() { m_frame.Connect(); }
void CMainFrame::PageHostOfFrame::ForgetDialogFolders() {
  ::ForgetDialogFolders(QFile::decodeName(GetProgramFolder().string().c_str()));
}
void CMainFrame::PageHostOfFrame::ActiveViewChanged() {
  // Only while the frame is whole: views are activated while it is built
  // and torn down too.
  if (m_frame.m_bCommandUiWired) m_frame.UpdateCommandUi();
}
QString CMainFrame::PageHostOfFrame::ChooseOpenFile(QWidget* parent, const QString& title, const QString& filters,
                                                    const QString& folder, const QString& defaultSuffix) {
  return AskOpenFile(parent, title, filters, folder, defaultSuffix);
}
bool CMainFrame::PageHostOfFrame::OpenUrl(const QUrl& url) { return m_frame.m_services.OpenUrl(url); }
int CMainFrame::PageHostOfFrame::PrintPicture(QWidget* parent, const QImage& picture) {
  return m_frame.m_services.PrintPicture(parent, picture);
}
IPageViewOps& CMainFrame::PageHostOfFrame::PageViews() { return m_frame.m_services.PageViews(); }

// A language chosen on the General page re-texts the title, menus and bars
// at once, not at the next start.
void CMainFrame::GeneralPageHostOfFrame::ApplyLanguage(int language) {
  SetUiLanguage(language);
  m_frame.ApplyLanguage();
}
bool CMainFrame::GeneralPageHostOfFrame::IsNewsReady() { return m_frame.m_services.IsNewsReady(); }
void CMainFrame::GeneralPageHostOfFrame::DropNewsList() { m_frame.m_services.DropNewsList(); }
void CMainFrame::GeneralPageHostOfFrame::ApplyLanguageToViews() { m_frame.ApplyLanguageToViews(); }

// ---- wiring ----

void CMainFrame::WireServices() {
  framecmd::RegisterCommandStrings();
  // Every band's buttons (and the split layouts' bar's) run their commands;
  // what the frame does not know belongs to the active child frame. A
  // command that nothing handles says so instead of doing nothing. The
  // quick bar's button has its own.
  std::vector<QToolBar*> bars(m_bandBars.begin() + kBandWorkspace, m_bandBars.end());
  bars.push_back(m_pSplitBar);
  for (QToolBar* bar : bars) {
    connect(bar, &QToolBar::actionTriggered, this, [this](QAction* action) {
      const QVariant command = action->property(CCVToolBar::kCommandProperty);
      if (!command.isValid() || OnCommand(command.toInt())) return;
      CCorvantiFrame* child = ActiveChildFrame();
      if (child && child->OnCommand(command.toInt())) return;
      QString name = action->toolTip().isEmpty() ? action->text() : action->toolTip();
      name.remove(QLatin1Char('&'));
      SetStatusText(UiBytes(name) + ": not available in this version");
    });
  }
  // The update handlers also run on the pump: the bars' buttons show the
  // state without a menu being opened.
  connect(&Timer(CMainFrameLogic::kTimerPump), &QTimer::timeout, this, &CMainFrame::UpdateCommandUi);

  m_pViewServices = std::make_unique<ViewServices>(*this);
  m_pQuickTree = std::make_unique<CQuickWindowTree>();
  UpdateTitle();
  m_bCommandUiWired = true;
}

void CMainFrame::InstallQuickBar(std::unique_ptr<IQuickBarHost> host) {
  delete m_pQuickBarLogic;
  m_pQuickBarLogic = new CQuickBar(m_pQuickBar, m_pSymbolCombo, std::move(host), this);
}

void CMainFrame::UnwireServices() {
  m_bCommandUiWired = false;
  if (m_pViewServices && GetViewFrameServices() == m_pViewServices.get()) SetViewFrameServices(nullptr);
  delete m_pSymbolSearch;
  m_pSymbolSearch = nullptr;
}

QAction* CMainFrame::AddCommand(QMenu* menu, const QString& text, int command) {
  QAction* action = menu->addAction(text);
  action->setProperty(CCVToolBar::kCommandProperty, command);
  // The table's texts in the interface language replace the English one.
  ApplyCommandTexts(*action, command, CommandPlace::kMenu);
  connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
  return action;
}

int CMainFrame::RunDialog(QDialog& dialog) { return m_services.RunDialog(dialog); }

// ---- update handlers ----

void CMainFrame::UpdateCommandUi() {
  framecmd::CFrameUiState state;
  state.hasController = m_pLogic->GetController() != nullptr;
  state.portOpen = OpenPort() != nullptr;
  state.loggedIn = m_pLogic->IsOnline();
  state.exportRight = AppSettings().HasExportRight();
  state.accessPortManager = AccessPortManager() != nullptr;
  state.favouritesBarVisible = m_pFavouritesBar->isVisible();
  state.statusPageOpen = ConnectionStatusWindow::Instance() != nullptr;
  state.lineTraceOpen = !m_pLineTrace.isNull();
  state.tickerBarVisible = m_pTickerBar->isVisible();
  state.statusBarVisible = !statusBar()->isHidden();
  state.fullScreen = m_bFullScreen;
  state.barsLocked = m_rebar.AreBandsLocked();
  state.bandsArranged = AreBandsArranged();
  state.hideChartScrollBars = m_bHideChartScrollBars != 0;
  state.dualMonitor = m_bDualMonitor != 0;
  for (int band = 0; band < kBandCount; ++band) {
    CCVToolBar* bar = m_rebar.GetBand(band);
    state.bandVisible[band] = bar != nullptr && bar->isVisible();
  }
  state.floatWndExists = [](int command) {
    CCorvantiApp* app = CCorvantiApp::Instance();
    return app != nullptr && app->GetFloatWnd(command) != nullptr;
  };
  const bool exportItems = framecmd::ShowsExportItems(state.loggedIn, state.exportRight);

  std::vector<QAction*> actions;
  for (QMenu* menu : menuBar()->findChildren<QMenu*>())
    for (QAction* a : menu->actions()) actions.push_back(a);
  size_t routedFrom = actions.size();  // the bars whose buttons reach the workspace (not the quick bar)
  for (int band = 0; band < kBandCount; ++band) {
    if (band == kBandWorkspace) routedFrom = actions.size();
    if (CCVToolBar* bar = m_rebar.GetBand(band))
      for (QAction* a : bar->actions()) actions.push_back(a);
  }
  for (QAction* a : m_pSplitBar->actions()) actions.push_back(a);
  CCorvantiFrame* child = ActiveChildFrame();
  for (size_t i = 0; i < actions.size(); ++i) {
    QAction* a = actions[i];
    const QVariant property = a->property(CCVToolBar::kCommandProperty);
    if (!property.isValid()) continue;
    const int command = property.toInt();
    if (command == framecmd::kExportSetting || command == framecmd::kExportMenuItem2) a->setVisible(exportItems);
    // The full page's export setting: only with a full page in front.
    if (command == framecmd::kExportMenuItem2) a->setEnabled(exportItems && IsFullPageActive());
    const framecmd::CCommandState cmd = framecmd::QueryCommandState(command, state);
    if (!cmd.handled) {
      // A bar's button the frame leaves to the workspace is on while the
      // active page can carry it out (zoom, fonts, rows...); without a
      // workspace it stays on and says it is not available.
      if (i >= routedFrom) a->setEnabled(child == nullptr || child->IsCommandEnabled(command));
      continue;
    }
    const QSignalBlocker block(a);
    a->setEnabled(cmd.enabled);
    if (cmd.checkable) {
      a->setCheckable(true);
      a->setChecked(cmd.checked);
    }
  }
}

bool CMainFrame::AreBandsArranged() const {
  // Auto Arrange docks the bands at the top: those before the Function band
  // in the first row, the rest in the next, each row in band order and
  // packed from the left. A gap of a few pixels is the layout's spacing.
  constexpr int kSpacing = 8;
  int rowTop[2] = {-1, -1};
  const CCVToolBar* previous = nullptr;
  for (int band = 0; band < kBandCount; ++band) {
    const CCVToolBar* bar = m_rebar.GetBand(band);
    if (bar == nullptr || bar->isHidden()) continue;
    if (bar->isFloating() || toolBarArea(bar) != Qt::TopToolBarArea) return false;
    const int row = band < kBandFunction ? 0 : 1;
    const QRect place = bar->geometry();
    const bool startsRow = rowTop[row] < 0;
    if (startsRow) {
      if (row == 1 && rowTop[0] >= 0 && place.top() <= rowTop[0]) return false;
      rowTop[row] = place.top();
      if (place.left() > kSpacing) return false;
    } else if (place.top() != rowTop[row] || place.left() <= previous->geometry().left() ||
               place.left() > previous->geometry().right() + kSpacing) {
      return false;
    }
    previous = bar;
  }
  return true;
}

// ---- connection ----

void CMainFrame::OnQuickConnect() {
  switch (framecmd::QuickConnectAction(m_pLogic->GetController() != nullptr, OpenPort() != nullptr)) {
    case framecmd::QuickConnect::kDisconnect: Disconnect(); return;
    case framecmd::QuickConnect::kConnect:
      m_pLogic->SetAccessRefused(false);
      m_pLogic->SetDoubleLogin(false);
      Connect();
      break;
    case framecmd::QuickConnect::kNothing: break;
  }
  if (CConnectionLogWnd* log = m_pLogic->GetConnectionLog()) {
    log->AddLine(LoadResString(framecmd::kIdsInitializing));
    if (ConnectionLogWindow* window = LogWindow()) {
      window->show();
      window->raise();
    }
  }
}

void CMainFrame::OnConnectionSettings() {
  CAppSettings& settings = AppSettings();
  settings.LoadGeneral();
  {
    CSettingsSheet sheet(ResText(framecmd::kIdsProperty), this);
    sheet.setObjectName(QStringLiteral("ConnectionSettings"));
    sheet.AddPage(new CGeneralPage(settings, nullptr, &m_generalPageHost));
    sheet.AddPage(new CWidgetSettingsPage<NetworkPage>(new NetworkPage(settings)));
    sheet.AddPage(new CWidgetSettingsPage<ProxySettingPage>(new ProxySettingPage(settings)));
    RunDialog(sheet);
  }
  // Whatever the sheet's result, the section is written back.
  settings.SaveGeneral();
}

void CMainFrame::OnAbout() {
  CCorvantiApp* app = CCorvantiApp::Instance();
  CAboutDlg about(this, 0, app ? app->GetSystemDescription() : std::string());
  RunDialog(about);
}

// ---- services of other parts ----

void CMainFrame::OnTickerSymbols() {
  const bool loggedIn = m_pLogic->IsOnline();
  if (!m_services.HasMarqueeSymbolDlg()) {
    SetStatusText("The ticker symbol list is not available");
    return;
  }
  if (loggedIn) m_services.MarqueeUnsubscribe();
  m_services.RunMarqueeSymbolDlg(this);
  m_services.MarqueeClearNews();
  if (m_pLogic->IsOnline()) m_services.MarqueeSubscribe();
}

void CMainFrame::OnExportSetting() {
  CAppSettings& settings = AppSettings();
  const uint32_t oldMethod = settings.m_nExportMethod;
  CExportDataDlg dialog(this);
  if (RunDialog(dialog) != QDialog::Accepted) return;
  CCorvantiApp* app = CCorvantiApp::Instance();
  CExportLink* link = app != nullptr ? app->GetExportLink() : nullptr;
  const bool spreadsheetOpen = m_services.IsSpreadsheetLinkOpen();
  const framecmd::CExportSwitch change = framecmd::ExportMethodSwitch(
      oldMethod, settings.m_nExportMethod, link != nullptr && link->IsExportOpen(), spreadsheetOpen);
  if (change.closeExport && link) link->CloseExportLink();
  if (change.closeSpreadsheet) m_services.CloseSpreadsheetLinks();
  if (change.openExport && link) link->OpenExportLink();
}

void CMainFrame::OnGateway() {
  CAccessPortManager* manager = AccessPortManager();
  if (!manager) return;
  if (!m_services.ShowGatewayDialog(this, *manager)) SetStatusText("The gateway service settings are not available");
}

void CMainFrame::OnStatusPage() {
  if (ConnectionStatusWindow* window = ConnectionStatusWindow::Toggle(this)) window->show();
}

void CMainFrame::OnLineTrace() {
  if (!m_pLineTrace) {
    m_pLineTrace = new LineTraceWindow(StartLineTrace(), CLineMonitor::kLayer1, this);
    m_pLineTrace->setAttribute(Qt::WA_DeleteOnClose);
    // Nothing is traced once nobody looks.
    connect(m_pLineTrace.data(), &QObject::destroyed, this, [] { StopLineTrace(); });
  }
  m_pLineTrace->show();
  m_pLineTrace->raise();
}

// ---- symbol search ----

void CMainFrame::ShowSymbolSearch(int mode, const QString& typed) {
  // Made on first use, over the document area's bottom right corner; the
  // chosen code goes to this window's active child frame.
  const bool made = m_pSymbolSearch == nullptr;
  ShowSymbolSearchPopup(m_pSymbolSearch, this, m_pMdiArea, mode, typed);
  if (made && m_pSymbolSearch)
    m_pSymbolSearch->SetEnterSymbolHook([this](const std::string& code) {
      if (CCorvantiFrame* child = ActiveChildFrame()) child->EnterSymbol(code);
    });
}

void CMainFrame::HideSymbolSearch() {
  if (m_pSymbolSearch) m_pSymbolSearch->hide();
}

void CMainFrame::HidePopups(bool alsoLists) {
  if (m_pOpenFile) m_pOpenFile->hide();
  if (alsoLists && m_pWorkspaceList) m_pWorkspaceList->hide();
}

// ---- sounds ----

void CMainFrame::PlayAlertSound() {
  const CAppSettings& settings = AppSettings();
  const framecmd::CBeep beep = framecmd::BeepFromSettings(settings.m_nFrequency, settings.m_nInterval);
  // The tone of the settings, as a sound of our own; the desktop's beep
  // where nothing plays it.
  if (!m_services.PlayWave(framecmd::MakeToneWave(beep.frequency, beep.milliseconds)))
    m_services.Beep(beep.frequency, beep.milliseconds);
}

void CMainFrame::PlayAlertSoundIf(bool onlyWithAlarm) {
  if (framecmd::ShouldPlayAlert(onlyWithAlarm, AppSettings().m_bAlarm != 0)) PlayAlertSound();
}

void CMainFrame::PlayNoticeSound() {
  if (!m_services.PlayWave(framecmd::MakeToneWave(kNoticeToneHz, kNoticeToneMs)))
    m_services.Beep(kNoticeToneHz, kNoticeToneMs);
}

void PlayNoticeSound() {
  if (CMainFrame* frame = ProgramMainFrame())
    frame->PlayNoticeSound();
  else
    QApplication::beep();
}

// ---- title, menus and language ----

void CMainFrame::UpdateTitle() {
  const CAppSettings& settings = AppSettings();
  std::string title = framecmd::TitleText(settings.m_nLanguage, settings.m_strShortEnglish, settings.m_strShortBig5,
                                          settings.m_strShortGB);
  if (title.empty()) title = "Corvanti";
  setWindowTitle(UiText(title));
}

void CMainFrame::ReloadMenu() {
  menuBar()->clear();
  for (QMenu* menu : menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete menu;
  m_pWindowMenu = nullptr;
  // A new image menu: the old one was prepared for the menus just gone.
  m_pImageMenu = std::make_unique<CImageMenu>();
  CreateMenu();
  if (CCorvantiApp* app = CCorvantiApp::Instance()) app->RebuildFloatWndMenu();
  UpdateCommandUi();
}

void CMainFrame::ApplyLanguage() {
  UpdateTitle();
  ReloadMenu();
  if (CCorvantiFrame* child = ActiveChildFrame()) {
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(child, &change);
  }
}

void CMainFrame::ApplyLanguageToViews() {
  CCorvantiFrame* child = ActiveChildFrame();
  if (!child) return;
  for (CCorvantiView* view : child->findChildren<CCorvantiView*>())
    if (!view->IsHosted()) view->ApplyLanguage();
}

void CMainFrame::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    UpdateTitle();
    ReloadMenu();
  }
  QMainWindow::changeEvent(event);
}

// ---- charts waiting for data ----

int CMainFrame::AddLoadingChart(CCorvantiView* chart) {
  if (!chart || !m_pLogic->IsOnline()) return 0;
  if (const int position = m_loadingCharts.Position(chart)) return position;
  BeginReceiving(chart);
  m_loadingCharts.Add(chart);
  return m_services.RequestChartData(*this, chart);
}

void CMainFrame::RemoveLoadingChart(CCorvantiView* chart) {
  m_loadingCharts.Remove(chart);
  EndReceiving(chart);
}

// ---- the quick bar ----

void CMainFrame::SetQuickBarSymbol(const std::string& symbol) {
  if (m_pQuickBarLogic) m_pQuickBarLogic->SetSymbol(symbol);
}

void CMainFrame::EnterQuickBarText(const std::string& text) {
  if (!m_pSymbolCombo || !m_pQuickBarLogic) return;
  m_pSymbolCombo->setEditText(UiText(text));
  // As if typed and confirmed: the bar's own Enter handling runs.
  QWidget* target = m_pSymbolCombo->lineEdit() ? static_cast<QWidget*>(m_pSymbolCombo->lineEdit()) : m_pSymbolCombo;
  QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
}

bool CMainFrame::SendSymbolToView(const std::string& symbol, CCorvantiView* source) {
  if (!m_pQuickBarLogic) return false;
  return m_pQuickBarLogic->SendSymbolToView(symbol, m_pQuickTree->NodeFor(source));
}
