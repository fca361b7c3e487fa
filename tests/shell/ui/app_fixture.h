// The application object under test: a temporary program folder, a fake
// main window that records what the application asks of it, and the hooks
// of later work left empty.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/install/install_steps.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "settings/app_settings.h"
#include "settings/ui/connect_prompt_dialog.h"
#include "shell/ui/app.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "shell/ui/main_frame_host.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace apptest {

class FakeHost : public CMainFrameHost {
 public:
  FakeHost() {
    window.setWindowTitle(QStringLiteral("Corvanti"));
    menu = window.menuBar()->addMenu(QStringLiteral("&Window"));
    const std::pair<int, const char*> commands[] = {
        {57648, "&New Window"}, {57650, "&Cascade"}, {57651, "&Tile"}, {57649, "&Arrange Icons"}};
    for (const auto& [id, text] : commands)
      menu->addAction(QString::fromLatin1(text))->setProperty(CCVToolBar::kCommandProperty, id);
    window.setCentralWidget(new QLabel(QStringLiteral("main window stand-in")));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
  }
  QMainWindow* Window() override { return &window; }
  void Connect() override { ++connects; }
  void Disconnect() override { ++disconnects; }
  void AddMarqueeNewsById(int kind, int stringId) override { news.emplace_back(kind, stringId); }
  void OnActivateInstance() override { ++activations; }
  QMenu* GetWindowMenu() override { return menu; }
  void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }

  // The texts of the Window menu, in order.
  std::vector<std::string> MenuTexts() const {
    std::vector<std::string> texts;
    for (QAction* a : menu->actions()) texts.push_back(a->text().toStdString());
    return texts;
  }

  QMainWindow window;
  QMenu* menu = nullptr;
  int connects = 0;
  int disconnects = 0;
  int activations = 0;
  std::vector<std::pair<int, int>> news;
  std::vector<std::string> statusTexts;
};

// The application's steps as a test gives them; each left empty does
// nothing and succeeds, and without a maker there is no main window.
struct AppHooks {
  std::function<void()> installSecretStore;
  std::function<void()> loadFormulaLibrary;
  std::function<void()> saveFormulaLibrary;
  std::function<bool(const std::string& name)> loadWorkspace;
  std::function<std::string()> saveWorkspaces;
};

// The program-wide objects are installed as the composed program does.
class FakeAppHost : public CProgramInstallSteps {
 public:
  using Maker = std::function<std::unique_ptr<CMainFrameHost>()>;
  FakeAppHost(Maker maker, AppHooks hooks) : m_maker(std::move(maker)), m_hooks(std::move(hooks)) {}
  std::unique_ptr<CMainFrameHost> MakeMainFrame(CCorvantiApp&) override { return m_maker ? m_maker() : nullptr; }
  void InstallSecretStore() override {
    if (m_hooks.installSecretStore) m_hooks.installSecretStore();
  }
  void LoadFormulaLibrary() override {
    if (m_hooks.loadFormulaLibrary) m_hooks.loadFormulaLibrary();
  }
  void SaveFormulaLibrary() override {
    if (m_hooks.saveFormulaLibrary) m_hooks.saveFormulaLibrary();
  }
  bool LoadWorkspace(CCorvantiApp&, const std::string& name) override {
    return !m_hooks.loadWorkspace || m_hooks.loadWorkspace(name);
  }
  std::string SaveWorkspaces() override { return m_hooks.saveWorkspaces ? m_hooks.saveWorkspaces() : std::string(); }

 private:
  Maker m_maker;
  AppHooks m_hooks;
};

class AppTest : public ::testing::Test {
 protected:
  // Also called again by tests that run several start-ups in one body.
  void SetUp() override {
    // The old folder goes first: its destructor puts back the
    // CORVANTI_HOME it found, which must not undo the new one.
    apps.clear();
    m_home.reset();
    m_home = std::make_unique<testsupport::TempHome>("cvapp");
    AppSettings().SetRegistryStore(nullptr);
    // Values an earlier test may have loaded, which a load keeps when the
    // new settings lack them.
    AppSettings().m_bChartMultiMonitor = 0;
    AppSettings().m_bSaveWorkspace = 1;
    AppSettings().m_strWorkspace = "corvanti.wsp";
    ReloadRegistry();
    Prompts().questions.clear();
    Prompts().messages.clear();
    Prompts().answerYes = false;
    // The connect question is answered by the recorder, as every question.
    CConnectPromptDialog::SetRunner([](CConnectPromptDialog& dialog) {
      return Prompts().AskYesNo(&dialog, dialog.windowTitle(), dialog.Message()) ? CConnectPromptDialog::kIdOk
                                                                                 : CConnectPromptDialog::kIdCancel;
    });
  }
  void TearDown() override {
    CConnectPromptDialog::SetRunner(nullptr);
    apps.clear();
    appHosts.clear();
    if (m_home) ReloadRegistry();
    m_home.reset();
  }

  // No hook: the desktop keyring is left alone.
  static AppHooks QuietHooks() { return {}; }
  // The steps for an application made by the test itself; they live as
  // long as the test.
  ICorvantiAppHost& HostFor(FakeAppHost::Maker maker, AppHooks hooks = {}) {
    appHosts.push_back(std::make_unique<FakeAppHost>(std::move(maker), std::move(hooks)));
    return *appHosts.back();
  }
  static testsupport::RecordingPrompts& Prompts() { return testsupport::RecordingPrompts::Current(); }
  const std::filesystem::path& Home() const { return m_home->Path(); }

  // An application whose main window is a FakeHost (kept in `hosts`).
  CCorvantiApp& MakeApp(AppHooks hooks = {}) {
    auto app = std::make_unique<CCorvantiApp>(HostFor(
        [this] {
          auto host = std::make_unique<FakeHost>();
          hosts.push_back(host.get());
          return host;
        },
        std::move(hooks)));
    app->SetRuntimeFolder(QString::fromStdString(Home().string()));
    EXPECT_EQ(GetProgramFolder(), Home()) << "the test would reach the user's own files";
    apps.push_back(std::move(app));
    return *apps.back();
  }
  FakeHost& Host() { return *hosts.back(); }

  // Values of the settings store, written before the application starts.
  static void SetGeneral(const char* name, uint32_t value) { GetRegistry().SetDword("General", name, value); }
  static void SetGeneral(const char* name, const char* text) { GetRegistry().SetString("General", name, text); }
  static void SaveSettings() { ASSERT_TRUE(GetRegistry().Save()); }
  std::string SettingsFile() const { return testsupport::Slurp(Home() / "settings.reg"); }

  // Runs the event loop until `done` or `limitMs` have passed.
  static bool Until(const std::function<bool()>& done, int limitMs = 2000) {
    return testsupport::RunEventsUntil(done, limitMs);
  }
  static void DeleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  std::vector<std::unique_ptr<FakeAppHost>> appHosts;  // outlive the applications
  std::vector<std::unique_ptr<CCorvantiApp>> apps;
  std::vector<FakeHost*> hosts;

 private:
  std::unique_ptr<testsupport::TempHome> m_home;
};

}  // namespace apptest
