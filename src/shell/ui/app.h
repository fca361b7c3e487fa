// The application object: runs the start-up and shut-down of the terminal,
// keeps the single-instance guard, the floating-window table with its
// entries in the Window menu, and the program-wide objects that have no
// other home. One per process; everything here runs on the user-interface
// thread.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/ui/connection_log_window.h"
#include "settings/app_settings.h"
#include "shell/app_float_table.h"
#include "shell/text_helpers.h"
#include "shell/ui/alerts/alert_center_wnd.h"
#include "shell/ui/main_frame_host.h"

class CConnectionLogWnd;
class CExportLink;
class CFloatWnd;
class CLanguageFollower;
class CMonitorDBItemTable;
class CPromptService;
class CUnattendedPrompts;
class CSingleInstance;
class QMainWindow;

class CCorvantiApp;

// What an install step put in place for the application's life; as it goes
// it withdraws what it installed (what was there before stays).
class CInstalledPart {
 public:
  virtual ~CInstalledPart() = default;
};

// What the application asks of the program it starts: the main window and
// the steps that belong to windows and files of other parts.
class ICorvantiAppHost {
 public:
  virtual ~ICorvantiAppHost() = default;
  // The main window; null ends the start-up.
  virtual std::unique_ptr<CMainFrameHost> MakeMainFrame(CCorvantiApp& app) = 0;
  // The program-wide objects of the lower layers, one step per subsystem,
  // each taken where the start-up first needs it. What a step returns lives
  // as long as the application (null: nothing to withdraw).
  // The font names the pages ask for, mapped to installed families.
  virtual void InstallFonts() = 0;
  // The store's: the watcher list and the trading timetable.
  virtual std::unique_ptr<CInstalledPart> InstallStore() = 0;
  // The link's: the run-time of the connections and the server list's web
  // fetch; they go after the main window.
  virtual std::unique_ptr<CInstalledPart> InstallLink() = 0;
  // Puts the desktop keyring behind the stored passwords.
  virtual void InstallSecretStore() = 0;
  virtual void LoadFormulaLibrary() = 0;
  // Writes the formula library back at exit (after it was loaded).
  virtual void SaveFormulaLibrary() = 0;
  // Loads the first workspace (a bare name in the program folder); false
  // ends the start-up.
  virtual bool LoadWorkspace(CCorvantiApp& app, const std::string& name) = 0;
  // Saves the workspace of every child frame at exit; returns the path of
  // the last one saved ("" when none was).
  virtual std::string SaveWorkspaces() = 0;
};

// No main window and nothing installed; every other step does nothing and
// succeeds.
class CNullCorvantiAppHost : public ICorvantiAppHost {
 public:
  std::unique_ptr<CMainFrameHost> MakeMainFrame(CCorvantiApp&) override { return nullptr; }
  void InstallFonts() override {}
  std::unique_ptr<CInstalledPart> InstallStore() override { return nullptr; }
  std::unique_ptr<CInstalledPart> InstallLink() override { return nullptr; }
  void InstallSecretStore() override {}
  void LoadFormulaLibrary() override {}
  void SaveFormulaLibrary() override {}
  bool LoadWorkspace(CCorvantiApp&, const std::string&) override { return true; }
  std::string SaveWorkspaces() override { return {}; }
};

class CCorvantiApp : public QObject, private ISettingsSaveReport {
  Q_OBJECT

 public:
  enum class EStart { kNotStarted, kStarted, kOtherInstance, kFailed };

  // `host` outlives the application.
  explicit CCorvantiApp(ICorvantiAppHost& host);
  ~CCorvantiApp() override;
  CCorvantiApp(const CCorvantiApp&) = delete;
  CCorvantiApp& operator=(const CCorvantiApp&) = delete;

  // The one application object (null when there is none).
  static CCorvantiApp* Instance();

  // Tests: the runtime folder of the single-instance socket (default:
  // $XDG_RUNTIME_DIR), used only when private to the user.
  void SetRuntimeFolder(QString folder) { m_runtimeFolder = std::move(folder); }

  // Start-up: false when the program must end (another instance runs, or
  // the main window or the first workspace could not be made).
  bool InitInstance();
  // Shut-down; the program's exit status.
  int ExitInstance();
  // Saves the workspaces and the General settings, unless "Save Workspace"
  // is off. Called when the main window closes.
  bool SaveAllModified();

  EStart GetStartResult() const { return m_eStart; }
  CMainFrameHost* GetMainFrame() const { return m_pMainFrame.get(); }
  const std::filesystem::path& GetProgramFolder() const { return m_programFolder; }
  bool IsStarted() const { return m_bStarted; }
  // The code page the windows show (GetSystemCodePageKind).
  static int GetCodePageKind();
  const QFont& GetUiFont() const { return m_uiFont; }
  // The program's fixed-width font of the system code page
  // (GetFixedFontSpec), `heightDelta` pixels higher.
  static QFont GetFixedFont(int heightDelta = 0);
  CMonitorDBItemTable* GetFieldTable() const { return m_pFieldTable.get(); }
  // What start-up had to report (renamed files, refused names), in order.
  const std::vector<std::string>& GetStartNotes() const { return m_startNotes; }

  // ---- floating windows ----
  uint16_t AddFloatWnd(CFloatWnd* wnd);
  void RemoveFloatWnd(CFloatWnd* wnd);
  CFloatWnd* GetFloatWnd(int id) const;
  // Closes every registered window; walks a copy of the table, as each
  // close takes its window out of it.
  void CloseAllFloatWnds();
  void RemoveFloatWndMenu();
  void RebuildFloatWndMenu();

  // Texts between Traditional (Big5) and Simplified (GB) Chinese, through
  // the program's conversion tables.
  static std::string Big5ToGB(std::string_view text);
  static std::string GBToBig5(std::string_view text);
  const std::string& GetSystemDescription() const { return m_strSystemDescription; }
  const CNewsGroupNames& GetNewsGroupNames() const { return m_newsGroupNames; }
  // Reads the news groups' names from `fileName` of the program folder (at
  // the start, and again when the network sends a new copy).
  bool LoadNewsGroupNames(const std::string& fileName);
  // Tests and embedded starts: no splash picture.
  void SetShowSplash(bool show) { m_bShowSplash = show; }
  // The Help commands.
  void OnAppAbout();
  void OnTipOfTheDay();
  // A termination signal (a logout, a kill): ends as File > Exit does (the
  // main window closes, which saves), then leaves the running event loop
  // even when other windows stay open. Nobody is there to answer: from here
  // to the end nothing is asked or shown, and what would have been (a save
  // that failed, with its reason) goes to the log.
  void EndBySignal(int signal);
  // A signal asked the program to end (the event loop is not to start).
  bool IsEndRequested() const { return m_bEndRequested; }

  // ---- the export feed: callers use the link itself ----
  // Made by InitInstance (null before).
  CExportLink* GetExportLink() const { return m_pExportLink.get(); }
  // The alert centre; made hidden over the main window by InitInstance.
  CAlertCenterWnd* GetAlertCenter() const { return m_pAlertCenter.data(); }

  // Spreads the main window over the whole desktop (every screen, less the
  // primary screen's panels).
  void PlaceOnMonitor();
  // Shows the main window where the last run left it; false (nothing shown)
  // when no usable place was kept.
  static bool RestoreMainWindowGeometry(QMainWindow& window);

  // ---- workspaces (the document's file) ----
  // Loads a workspace into a new child frame of the main window; false only
  // for an empty or too long name.
  bool LoadWorkspace(const std::string& name);
  static void BackupWorkspace(const std::string& path, bool replaceToday);
  static bool RestoreWorkspaceBackup(const std::string& path, std::string& last);
  static bool IsBackupName(const std::string& name);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class ExportHost;  // what the export link asks of the program
  bool AskToConnect();
  // Shows the export feed's failure log (null: removes the window).
  void ShowExportMessage(CConnectionLogWnd* log);
  void Note(const std::string& text);
  void RemoveSaveLeftovers();
  // A settings save failed: the status bar says why.
  void OnSettingsNotSaved(const std::string& reason) override;
  void ActivateFloatWnd(int id);
  QString FloatHeaderText() const;

  ICorvantiAppHost& m_host;
  EStart m_eStart = EStart::kNotStarted;
  std::filesystem::path m_programFolder;
  QString m_runtimeFolder;
  QFont m_uiFont;
  bool m_bStarted = false;
  bool m_bShowSplash = true;
  std::string m_strSystemDescription;
  CNewsGroupNames m_newsGroupNames;
  bool m_bSettingsLoaded = false;
  bool m_bFormulaLoaded = false;
  bool m_bExited = false;
  bool m_bEndRequested = false;
  // While the terminal ends by a signal: the prompts in place, and the ones
  // they stand in for (put back when the application goes).
  std::unique_ptr<CUnattendedPrompts> m_pUnattended;
  CPromptService* m_pAttendedPrompts = nullptr;
  int m_nClockSubscription = 0;
  std::unique_ptr<CLanguageFollower> m_pLanguageFollower;  // a new language reaches every window
  std::vector<std::string> m_startNotes;
  std::unique_ptr<CSingleInstance> m_pInstance;
  std::unique_ptr<CInstalledPart> m_pStoreParts;
  std::unique_ptr<CInstalledPart> m_pLinkParts;
  std::unique_ptr<CMonitorDBItemTable> m_pFieldTable;
  std::unique_ptr<CMainFrameHost> m_pMainFrame;
  CFloatWndTable m_floatTable;
  std::unique_ptr<CExportLink> m_pExportLink;
  QPointer<ConnectionLogWindow> m_pExportMessageWnd;
  // Parented to the main window, which deletes it.
  QPointer<CAlertCenterWnd> m_pAlertCenter;
};

// Installs the table of font names the program asks for and the installed
// families that stand in for them (once per process).
void InstallFontSubstitutions();
