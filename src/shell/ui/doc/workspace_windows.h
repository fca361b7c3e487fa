// The windows' side of loading and saving workspaces: a new document and
// child frame in the main window's document area for each load, the
// half-built frame closed after a failed read, messages through the prompt
// service, and saving every child frame's workspace at exit.
#pragma once

#include <QtCore/QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/doc/workspace_loader.h"

class CCorvantiDoc;
class CCorvantiFrame;
class IFramePageHost;
class QMdiArea;

class CWorkspaceWindows : public CWorkspaceLoadTarget {
 public:
  // Frames go into `area` (null: top-level windows, as in tests) and ask
  // `pages` for the program's parts (null: the null host).
  explicit CWorkspaceWindows(QMdiArea* area, IFramePageHost* pages = nullptr);

  bool NewDocument() override;
  CWorkspaceReadOutcome ReadWorkspace(CArchive& ar) override;
  void SetWorkspacePath(const std::string& path) override;
  void ProtectFile(const std::string& path) override;
  void DiscardDocument() override;
  bool HasActiveFrame() const override;
  void ShowMessage(const std::string& text) override;

  // The frame made by the last NewDocument (null once it closed).
  CCorvantiFrame* GetFrame() const;
  CCorvantiDoc* GetDocument() const { return m_pDocument; }

  // Every open document; a document goes shortly after its frame closed.
  static std::vector<CCorvantiDoc*> OpenDocuments();
  // Deletes every document whose frame is gone (also run after each close).
  static void CollectClosedDocuments();

 private:
  QMdiArea* m_pArea;
  IFramePageHost* m_pPages;
  CCorvantiDoc* m_pDocument = nullptr;
};

// Loads a workspace (a bare name lies in the program folder) into a new
// child frame; false only for an empty or too long name.
bool LoadWorkspaceWindows(QMdiArea* area, IFramePageHost* pages, const std::string& name);
// Saves the workspace of every open document under its frame's path; the
// path of the last one saved, or "" when none was.
std::string SaveAllWorkspaces();
