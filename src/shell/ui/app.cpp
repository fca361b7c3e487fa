#include "shell/ui/app.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <algorithm>
#include <ctime>

#include "link/client/clock_settings.h"
#include "link/ui/connection_log_window.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/textconv.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "settings/reg_settings.h"
#include "settings/ui/connect_prompt_dialog.h"
#include "settings/ui/language_follower.h"
#include "shell/app_files.h"
#include "shell/app_fonts.h"
#include "shell/app_strings.h"
#include "shell/export/export_link.h"
#include "shell/frame/page_captions.h"
#include "shell/system_description.h"
#include "shell/text_helpers.h"
#include "shell/ui/alerts/alert_center_wnd.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "shell/ui/float_wnd.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/single_instance.h"
#include "shell/ui/splash/about_dlg.h"
#include "shell/ui/splash/splash_wnd.h"
#include "shell/ui/splash/tip_dlg.h"
#include "shell/ui/window_place.h"
#include "store/common/exchange_clock.h"
#include "store/fields/field_names.h"

namespace {

CCorvantiApp* g_pApp = nullptr;

// Where the main window's place and size are kept between runs.
constexpr const char* kWindowSection = "Corvanti32\\Settings";
constexpr const char* kWindowGeometry = "Main Window";

// The Window menu as the menu rules see it: each action carries its command
// id as the tool bars' command property; separators count as 0.
class CQtMenuModel : public CMenuModel {
 public:
  CQtMenuModel(QMenu* menu, std::function<void(int)> onTriggered)
      : m_menu(menu), m_onTriggered(std::move(onTriggered)) {}
  int Count() const override { return static_cast<int>(m_menu->actions().size()); }
  int IdAt(int pos) const override {
    const QAction* a = m_menu->actions().value(pos);
    return !a || a->isSeparator() ? 0 : a->property(CCVToolBar::kCommandProperty).toInt();
  }
  void InsertAt(int pos, int id, const std::string& text) override {
    // '&' in a title is shown as itself, not as a mnemonic.
    QString label = UiText(text);
    label.replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto* action = new QAction(label, m_menu);
    action->setProperty(CCVToolBar::kCommandProperty, id);
    if (id == CFloatWndTable::kHeaderId)
      action->setEnabled(false);
    else
      QObject::connect(action, &QAction::triggered, m_menu, [fn = m_onTriggered, id] { fn(id); });
    m_menu->insertAction(m_menu->actions().value(pos, nullptr), action);
  }
  void RemoveById(int id) override {
    for (QAction* a : m_menu->actions()) {
      if (a->isSeparator() || a->property(CCVToolBar::kCommandProperty).toInt() != id) continue;
      m_menu->removeAction(a);
      if (a->parent() == m_menu) delete a;
    }
  }

 private:
  QMenu* m_menu;
  std::function<void(int)> m_onTriggered;
};

}  // namespace

void InstallFontSubstitutions() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const FontSubstitution& s : FontSubstitutionTable()) {
    QStringList families;
    for (const std::string& f : s.families) families << QString::fromStdString(f);
    QFont::insertSubstitutions(QString::fromUtf8(s.requested), families);
  }
}

CCorvantiApp::CCorvantiApp(ICorvantiAppHost& host) : m_host(host), m_strSystemDescription(::GetSystemDescription()) {
  // The face the windows ask for; the substitution table maps it to an
  // installed family. A cell height of 16 pixels is about 13 for the letters.
  m_uiFont = QFont(QStringLiteral("Microsoft Sans Serif"));
  m_uiFont.setPixelSize(13);
  m_uiFont.setStyleHint(QFont::SansSerif);
  if (!g_pApp) g_pApp = this;
}

CCorvantiApp::~CCorvantiApp() {
  if (!m_bExited && m_eStart == EStart::kStarted) ExitInstance();
  // The link closes itself as it goes.
  delete m_pExportMessageWnd.data();
  m_pExportLink.reset();
  if (m_pAlertCenter && !m_pAlertCenter->parent()) delete m_pAlertCenter.data();
  if (m_pMainFrame && m_pMainFrame->Window()) m_pMainFrame->Window()->removeEventFilter(this);
  // Saves made as the main window goes are told in the log only.
  if (AppSettings().GetSaveReport() == this) AppSettings().SetSaveReport(nullptr);
  m_pMainFrame.reset();
  // A connection still up ends before the watcher list goes.
  m_pLinkParts.reset();
  if (m_nClockSubscription) AppSettings().Unsubscribe(m_nClockSubscription);
  m_pLanguageFollower.reset();
  m_pStoreParts.reset();
  if (m_pUnattended && &GetPromptService() == m_pUnattended.get()) SetPromptService(m_pAttendedPrompts);
  if (g_pApp == this) {
    g_pApp = nullptr;
    SetSystemCodePageKind(0);
  }
}

CCorvantiApp* CCorvantiApp::Instance() { return g_pApp; }

int CCorvantiApp::GetCodePageKind() { return GetSystemCodePageKind(); }

QFont CCorvantiApp::GetFixedFont(int heightDelta) {
  const CFixedFontSpec fixed = GetFixedFontSpec(GetSystemCodePageKind());
  QFont font(QString::fromStdString(fixed.face));
  font.setPixelSize(std::max(1, fixed.height + heightDelta));
  font.setWeight(QFont::Weight(fixed.weight));
  return font;
}

void CCorvantiApp::Note(const std::string& text) {
  WriteLog(text);
  m_startNotes.push_back(text);
}

// The export link's failure log shows in this program's window; the rest
// is the null host's.
class CCorvantiApp::ExportHost : public CNullExportLinkHost {
 public:
  explicit ExportHost(CCorvantiApp& app) : m_app(app) {}
  void MessageChanged(CConnectionLogWnd* log) override { m_app.ShowExportMessage(log); }

 private:
  CCorvantiApp& m_app;
};

bool CCorvantiApp::InitInstance() {
  m_eStart = EStart::kFailed;
  m_programFolder = ::GetProgramFolder();

  // One terminal per user and program folder; a second start brings the
  // first to the front and ends.
  QString noSocketFolder;
  m_pInstance = std::make_unique<CSingleInstance>(
      CSingleInstance::SocketPathFor(m_programFolder, m_runtimeFolder, &noSocketFolder));
  if (!noSocketFolder.isEmpty()) Note(noSocketFolder.toStdString());
  switch (m_pInstance->Start()) {
    case CSingleInstance::EStart::kOtherRunning:
      m_pInstance.reset();
      m_eStart = EStart::kOtherInstance;
      return false;
    case CSingleInstance::EStart::kUnavailable:
      Note("No single-instance socket (" + m_pInstance->GetError().toStdString() + "); starting anyway.");
      break;
    case CSingleInstance::EStart::kFirst: break;
  }
  connect(m_pInstance.get(), &CSingleInstance::activateRequested, this, [this] {
    if (m_pMainFrame) m_pMainFrame->OnActivateInstance();
  });

  // Saves that ended before their rename left temporary files behind; the
  // one running terminal clears them (a younger one may be a save under way).
  RemoveSaveLeftovers();

  // The windows show each interface language in its own code page,
  // whatever the desktop's locale: names from the network (Big5) become GB
  // for the Simplified interface, as on a GB system.
  SetSystemCodePageKind(kFollowLanguage);
  RegisterAppStrings();
  // The page captions name the page lists too, before any tab is made.
  RegisterPageStrings();
  m_host.InstallFonts();

  const TemplateCheckResult tpl = CheckChartTemplate(m_programFolder);
  if (!tpl.message.empty()) Note(tpl.message);

  // Settings, in this order: the study key check runs before any section.
  m_host.InstallSecretStore();
  CAppSettings& settings = AppSettings();
  settings.CleanStudyKey();
  settings.LoadGeneral();
  settings.LoadChart();
  settings.LoadCommentShape();
  settings.LoadMarks();
  settings.LoadStudyStyles();
  settings.LoadCustomChart();
  settings.LoadFullpage();
  settings.LoadProxy();
  m_bSettingsLoaded = true;
  if (!settings.m_strSecretStatus.empty()) Note(settings.m_strSecretStatus);
  m_nClockSubscription = FollowClockSettings(settings);
  m_pLanguageFollower = std::make_unique<CLanguageFollower>(settings);
  SetUiLanguage(settings.m_nLanguage);

  m_host.LoadFormulaLibrary();
  m_bFormulaLoaded = true;
  m_pStoreParts = m_host.InstallStore();

  // The main window shows the splash as it is made.
  CSplashWnd::EnableSplashScreen(m_bShowSplash);

  // The server clock, the news cache and each connection's data services.
  m_pLinkParts = m_host.InstallLink();

  m_pMainFrame = m_host.MakeMainFrame(*this);
  if (!m_pMainFrame || !m_pMainFrame->Window()) {
    Note("The main window could not be made.");
    m_pMainFrame.reset();
    return false;
  }
  m_pMainFrame->Window()->installEventFilter(this);
  // From here a failed settings save is told in the main window.
  settings.SetSaveReport(this);

  // The export feed and the alert centre live as long as the main window.
  RegisterExportStrings();
  m_pExportLink = std::make_unique<CExportLink>(m_programFolder, std::make_unique<ExportHost>(*this));
  m_pAlertCenter = new CAlertCenterWnd();
  m_pAlertCenter->Create(m_pMainFrame->Window());

  const WorkspaceChoice workspace = ChooseWorkspace(settings.m_strWorkspace);
  if (workspace.replaceSetting) settings.m_strWorkspace = workspace.name;
  if (!workspace.problem.empty()) Note(workspace.problem);
  m_pFieldTable = std::make_unique<CMonitorDBItemTable>();
  if (!m_host.LoadWorkspace(*this, workspace.name)) {
    Note("Workspace " + workspace.name + " could not be loaded.");
    return false;
  }

  m_bStarted = true;
  RemoveArchiveLeftovers(m_programFolder);

  QMainWindow* window = m_pMainFrame->Window();
  if (settings.m_bChartMultiMonitor) {
    window->showNormal();
    PlaceOnMonitor();
  } else if (!RestoreMainWindowGeometry(*window)) {
    // The first start: the screen's available area, also where the desktop
    // does not maximise a window that is not yet shown.
    if (QScreen* screen = QGuiApplication::primaryScreen()) window->setGeometry(screen->availableGeometry());
    window->showMaximized();
  }

  if (AskToConnect()) m_pMainFrame->Connect();

  m_pMainFrame->AddMarqueeNewsById(kWelcomeNewsKind, IDS_WELCOME);
  LoadNewsGroupNames("newsgroupname.txt");
  m_eStart = EStart::kStarted;
  return true;
}

bool CCorvantiApp::LoadNewsGroupNames(const std::string& fileName) {
  // A copy that cannot be read leaves the names already shown.
  CNewsGroupNames names;
  if (names.Load(m_programFolder / fileName)) {
    m_newsGroupNames = std::move(names);
    return true;
  }
  WriteLog("News group names not loaded from " + fileName + ".");
  return false;
}

void CCorvantiApp::OnSettingsNotSaved(const std::string& reason) {
  if (m_pMainFrame) m_pMainFrame->SetStatusText(reason);
}

void CCorvantiApp::RemoveSaveLeftovers() {
  const std::time_t now = std::time(nullptr);
  std::vector<std::filesystem::path> folders = {m_programFolder};
  if (const std::filesystem::path settings = ::GetSettingsFolder(); settings != m_programFolder)
    folders.push_back(settings);
  for (const std::filesystem::path& folder : folders)
    for (const std::string& name : RemoveAtomicWriteLeftovers(folder, now))
      WriteLog("Left by an interrupted save, removed: " + (folder / name).string());
}

void CCorvantiApp::ShowExportMessage(CConnectionLogWnd* log) {
  // The window shows the log it was given, so it goes before its log does.
  delete m_pExportMessageWnd.data();
  if (!log) return;
  QWidget* parent = m_pMainFrame ? m_pMainFrame->Window() : nullptr;
  m_pExportMessageWnd = new ConnectionLogWindow(*log, parent);
  m_pExportMessageWnd->setAttribute(Qt::WA_DeleteOnClose);
}

bool CCorvantiApp::AskToConnect() {
  QWidget* parent = m_pMainFrame ? m_pMainFrame->Window() : nullptr;
  return CConnectPromptDialog::Ask(parent, IDS_CONNECT_PROMPT);
}

int CCorvantiApp::ExitInstance() {
  if (m_bExited) return 0;
  m_bExited = true;
  // A start that ended before the settings were read must not write the
  // defaults over the user's settings.
  if (m_bSettingsLoaded) AppSettings().SaveFullpage();
  // Only a library that was read is written back: an early failed start
  // must not replace the user's file with an empty one.
  if (m_bFormulaLoaded) m_host.SaveFormulaLibrary();
  if (m_bStarted) {
    // The files are named by the exchange's days.
    for (const std::string& name : DeleteOldLargeTradeFiles(m_programFolder, ExchangeNowTime()))
      WriteLog("Old large-trade file deleted: " + name);
  }
  m_pInstance.reset();
  return 0;
}

bool CCorvantiApp::SaveAllModified() {
  CAppSettings& settings = AppSettings();
  if (!m_bSettingsLoaded || settings.m_bSaveWorkspace == 0) return true;
  // Written with the General section below.
  if (QMainWindow* window = m_pMainFrame ? m_pMainFrame->Window() : nullptr) {
    const QByteArray place = SaveWindowPlace(*window);
    GetRegistry().SetBinary(kWindowSection, kWindowGeometry,
                            std::string(place.constData(), static_cast<size_t>(place.size())));
  }
  if (const std::string last = m_host.SaveWorkspaces(); !last.empty()) settings.m_strWorkspace = last;
  return settings.SaveGeneral();
}

bool CCorvantiApp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && m_pMainFrame && watched == m_pMainFrame->Window()) {
    CloseAllFloatWnds();
    SaveAllModified();
  }
  return QObject::eventFilter(watched, event);
}

bool CCorvantiApp::RestoreMainWindowGeometry(QMainWindow& window) {
  const std::optional<std::string> saved = GetRegistry().GetBinary(kWindowSection, kWindowGeometry);
  if (!saved || saved->empty()) return false;
  const QByteArray bytes(saved->data(), static_cast<qsizetype>(saved->size()));
  // Earlier runs kept the toolkit's own record; it still reads.
  if (!RestoreWindowPlace(window, bytes) && !window.restoreGeometry(bytes)) return false;
  window.show();
  return true;
}

// ---- floating windows ----

QString CCorvantiApp::FloatHeaderText() const { return ResText(IDS_FLOAT_WINDOWS); }

uint16_t CCorvantiApp::AddFloatWnd(CFloatWnd* wnd) {
  const uint16_t id = m_floatTable.Add(wnd);
  if (!id) return 0;
  // The menu work runs after the table's lock is released.
  if (QMenu* menu = m_pMainFrame ? m_pMainFrame->GetWindowMenu() : nullptr) {
    CQtMenuModel model(menu, [this](int cmd) { ActivateFloatWnd(cmd); });
    if (const int pos = FloatMenuInsertPosition(&model, id))
      AddFloatMenuEntry(model, pos, id, UiBytes(wnd->GetTitle()), UiBytes(FloatHeaderText()));
  }
  return id;
}

void CCorvantiApp::RemoveFloatWnd(CFloatWnd* wnd) {
  const std::vector<uint16_t> ids = m_floatTable.Remove(wnd);
  if (ids.empty()) return;
  if (QMenu* menu = m_pMainFrame ? m_pMainFrame->GetWindowMenu() : nullptr) {
    CQtMenuModel model(menu, {});
    for (uint16_t id : ids) RemoveFloatMenuEntry(model, id);
  }
}

CFloatWnd* CCorvantiApp::GetFloatWnd(int id) const { return static_cast<CFloatWnd*>(m_floatTable.Get(id)); }

void CCorvantiApp::CloseAllFloatWnds() {
  std::vector<QPointer<CFloatWnd>> windows;
  for (const auto& [id, wnd] : m_floatTable.Snapshot()) windows.emplace_back(static_cast<CFloatWnd*>(wnd));
  // No lock is held here: each close takes its window out of the table.
  for (const QPointer<CFloatWnd>& w : windows)
    if (w && !w->IsClosing()) w->close();
}

void CCorvantiApp::RemoveFloatWndMenu() {
  if (QMenu* menu = m_pMainFrame ? m_pMainFrame->GetWindowMenu() : nullptr) {
    CQtMenuModel model(menu, {});
    ::RemoveFloatWndMenu(model);
  }
}

void CCorvantiApp::RebuildFloatWndMenu() {
  QMenu* menu = m_pMainFrame ? m_pMainFrame->GetWindowMenu() : nullptr;
  if (!menu) return;
  CQtMenuModel model(menu, [this](int cmd) { ActivateFloatWnd(cmd); });
  ::RebuildFloatWndMenu(
      model, m_floatTable.Snapshot(), [](void* wnd) { return UiBytes(static_cast<CFloatWnd*>(wnd)->GetTitle()); },
      UiBytes(FloatHeaderText()));
}

void CCorvantiApp::ActivateFloatWnd(int id) {
  if (CFloatWnd* wnd = GetFloatWnd(id)) {
    if (wnd->isMinimized()) wnd->showNormal();
    wnd->show();
    wnd->raise();
    wnd->activateWindow();
  }
}

void CCorvantiApp::PlaceOnMonitor() {
  QMainWindow* window = m_pMainFrame ? m_pMainFrame->Window() : nullptr;
  QScreen* primary = QGuiApplication::primaryScreen();
  if (!window || !primary) return;
  const QRect desktop = primary->virtualGeometry();
  const QRect screen = primary->geometry();
  const QRect work = primary->availableGeometry();
  // The whole desktop less what the primary screen's panels take.
  const QRect area(desktop.left() + (work.left() - screen.left()), desktop.top() + (work.top() - screen.top()),
                   desktop.width() - (screen.width() - work.width()),
                   desktop.height() - (screen.height() - work.height()));
  window->setGeometry(area);
  window->show();
}

std::string CCorvantiApp::Big5ToGB(std::string_view text) { return ::Big5ToGB(text); }
std::string CCorvantiApp::GBToBig5(std::string_view text) { return ::GBToBig5(text); }

void CCorvantiApp::OnAppAbout() {
  QWidget* parent = m_pMainFrame ? m_pMainFrame->Window() : nullptr;
  CAboutDlg about(parent, 0, m_strSystemDescription);
  about.exec();
}

void CCorvantiApp::EndBySignal(int signal) {
  WriteLog("Signal " + std::to_string(signal) + " received: the terminal ends.");
  m_bEndRequested = true;
  if (!m_pUnattended) {
    m_pUnattended = std::make_unique<CUnattendedPrompts>();
    m_pAttendedPrompts = SetPromptService(m_pUnattended.get());
    // A window that asks by itself, not through the prompts, is closed as
    // if cancelled as soon as it shows (the timer runs in its modal loop).
    auto* closer = new QTimer(this);
    connect(closer, &QTimer::timeout, this, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        WriteLog("Closed unanswered as the terminal ends: " + UiBytes(modal->windowTitle()));
        modal->close();
      }
    });
    closer->start(50);
  }
  // A question still open (the connect question of the start-up) goes as
  // if cancelled, so the road to the exit is free.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isModal() && widget->isVisible()) widget->close();
  if (m_pMainFrame && m_pMainFrame->Window()) m_pMainFrame->Window()->close();
  // Leaves the program's event loop when it runs; before it runs, the
  // start-up sees IsEndRequested and does not enter it. Outside any loop
  // nothing is asked of the application object.
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::quit();
}

void CCorvantiApp::OnTipOfTheDay() {
  QWidget* parent = m_pMainFrame ? m_pMainFrame->Window() : nullptr;
  CTipDlg tip(parent, nullptr, m_programFolder / "tips.txt");
  tip.exec();
}
