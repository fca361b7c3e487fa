// The composition root: the one place that builds the terminal from its
// parts. It makes the application object and its services, registers every
// view class and installs every call that runs upward from a lower layer.
// main() and the user-road tests compose the program through it alike.
#pragma once

#include <QtCore/QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCorvantiApp;
class CMainFrame;
class ICorvantiAppHost;
class CProgramParts;
class IViewHost;

struct CProgramOptions {
  // Puts the stored passwords behind the desktop keyring; false leaves the
  // secret store set before (tests set a fake).
  bool desktopKeyring = true;
  // The folder of the single-instance socket; empty: the user's runtime
  // folder.
  QString runtimeFolder;
  bool showSplash = true;
};

class CComposedProgram {
 public:
  ~CComposedProgram();
  CComposedProgram(const CComposedProgram&) = delete;
  CComposedProgram& operator=(const CComposedProgram&) = delete;

  CCorvantiApp& App() { return *m_app; }
  // The main window once InitInstance made it; null before.
  CMainFrame* MainFrame() const;
  // What the program's views ask of it, and a test's answers put over it
  // for the views it made and will make (null: the program's own again).
  IViewHost& ViewHost();
  void OverlayViewHost(IViewHost* overlay);
  // The hooks of every hook table the composed program has that are still
  // empty ("Table::member"), sorted.
  std::vector<std::string> UnsetHooks() const;

 private:
  friend std::unique_ptr<CComposedProgram> ComposeProgram(CProgramOptions options);
  CComposedProgram();

  // What the application asks of the program; it outlives the application.
  std::unique_ptr<ICorvantiAppHost> m_appHost;
  // What was installed, put back as it was when the program goes.
  std::unique_ptr<CProgramParts> m_parts;
  std::unique_ptr<CCorvantiApp> m_app;
};

// Builds the program; the caller runs App().InitInstance() and, at the end,
// App().ExitInstance() before the object goes. One composed program at a
// time.
std::unique_ptr<CComposedProgram> ComposeProgram(CProgramOptions options = {});
