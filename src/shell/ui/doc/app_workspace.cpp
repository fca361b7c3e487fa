// The application's workspace operations: loading into the main window's
// document area, and the dated backups.
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

#include "shell/doc/workspace_backups.h"
#include "shell/ui/app.h"
#include "shell/ui/doc/workspace_windows.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/main_frame.h"

bool CCorvantiApp::LoadWorkspace(const std::string& name) {
  // With no main frame of this type both pointers go on as null, and the loader's answer is
  // returned either way.
  auto* frame = dynamic_cast<CMainFrame*>(GetMainFrame());
  return LoadWorkspaceWindows(frame ? frame->MdiArea() : nullptr, frame ? &frame->PageHost() : nullptr, name);
}

void CCorvantiApp::BackupWorkspace(const std::string& path, bool replaceToday) {
  // The list serves only to tell the backup whether a document is open; the documents themselves
  // are not passed on.
  const std::vector<CCorvantiDoc*> open = CWorkspaceWindows::OpenDocuments();
  const workspace::BackupResult result =
      workspace::BackupWorkspace(path, replaceToday, !open.empty(), workspace::Today());
  // A loaded backup took its workspace's place: the active frame saves there.
  if (result.kind == workspace::BackupResult::kRestoredOwner) {
    auto* main = Instance() ? dynamic_cast<CMainFrame*>(Instance()->GetMainFrame()) : nullptr;
    QMdiSubWindow* active = main ? main->MdiArea()->activeSubWindow() : nullptr;
    // Only the active sub-window gets the new path, and only if it holds a CCorvantiFrame. With no
    // such window the backup result stands, but no frame is pointed at the owner's path.
    if (auto* frame = active ? qobject_cast<CCorvantiFrame*>(active->widget()) : nullptr)
      frame->SetWorkspacePath(result.owner);
  }
}

bool CCorvantiApp::RestoreWorkspaceBackup(const std::string& path, std::string& last) {
  return workspace::RestoreWorkspaceBackup(path, last);
}

bool CCorvantiApp::IsBackupName(const std::string& name) { return workspace::IsBackupName(name); }
