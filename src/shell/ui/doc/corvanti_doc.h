// The document of a child frame: its file is the workspace (the main frame's
// layout, the frame's own block, and the tabs with their splitter trees of
// views), written with a CRC-32 trailer and read back with backups to fall
// back on.
#pragma once

#include <QtCore/QPointer>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "shell/doc/workspace_loader.h"

class CArchive;
class CCorvantiFrame;
class CCorvantiView;
class CCorvantiViewMessage;
class CMainFrame;
class CSplitExWnd;
class CViewClassRegistry;
class IFrameDocumentOps;

// The document's side of every child frame: its save and the tab files'
// splitter trees (a frame without a document still reads its file).
IFrameDocumentOps& WorkspaceDocumentOps();

class CCorvantiDoc {
 public:
  // Answers to the replace question of SaveWorkspaceTo.
  enum EReplaceAnswer { kReplaceYes, kReplaceNo, kReplaceCancel };

  // The windows the document opens to save.
  class IDialogs {
   public:
    virtual ~IDialogs() = default;
    // The save dialog ("Work Spaces(.wsp)", starting in `folder`); "" when
    // cancelled.
    virtual std::string ChooseSaveName(const std::string& folder) = 0;
    // Yes / No / Cancel on "file exists, replace it?".
    virtual EReplaceAnswer AskReplace(const std::string& text) = 0;
  };
  // The desktop's: the save dialog through the prompt service, the replace
  // question in a message box.
  class CDesktopDialogs : public IDialogs {
   public:
    std::string ChooseSaveName(const std::string& folder) override;
    EReplaceAnswer AskReplace(const std::string& text) override;
  };
  // Every document opens the same dialogs, replaced by tests. Borrowed; null
  // puts the desktop's back. Returns the ones installed before (null: the
  // desktop's).
  static IDialogs* SetDialogs(IDialogs* dialogs);
  static IDialogs& Dialogs();

  CCorvantiDoc();
  virtual ~CCorvantiDoc();
  CCorvantiDoc(const CCorvantiDoc&) = delete;
  CCorvantiDoc& operator=(const CCorvantiDoc&) = delete;

  // Storing: the whole workspace body (no trailer). Loading: the embedded
  // items only; ReadWorkspace reads the rest.
  virtual void Serialize(CArchive& ar);
  // Reads the body from the embedded items on. Archive errors throw
  // CArchiveException; a page of a class that cannot be made, or embedded
  // items, end the read early and show in GetReadOutcome().
  virtual void ReadWorkspace(CArchive& ar);
  const CWorkspaceReadOutcome& GetReadOutcome() const { return m_readOutcome; }
  void WriteSplitterTree(CSplitExWnd* splitter, CArchive& ar);
  // False when a pane named a class that cannot be made (the class is in
  // GetReadOutcome()); archive errors throw.
  bool ReadSplitterTree(CSplitExWnd* splitter, CArchive& ar, CCorvantiFrame* frame);
  // The view class a file names, or false for a name outside the known set.
  static bool GetViewClass(const std::string& className);
  CCorvantiView* FindViewByKey(const std::string& key) const;

  // Each returns true when the workspace was written. A failure is shown to
  // the user and leaves the old file as it was.
  bool SaveWorkspace(std::string& path, bool askName);
  bool SaveWorkspaceTo(std::string path);
  bool SaveWorkspaceAs(std::string path);
  // The whole file as it would be written: body and CRC trailer.
  std::string BuildWorkspaceFile();

  // A file this document could not read wholly: it is never written over,
  // saving asks for another name.
  void ProtectFile(const std::string& path) { m_strProtectedPath = path; }
  const std::string& GetProtectedFile() const { return m_strProtectedPath; }

  void AddMessageView(CCorvantiViewMessage* view);
  void RemoveMessageView(CCorvantiViewMessage* view);
  void PostSystemMessage(char kind, const std::string& text);
  void OnFileClose();

  void SetFrame(CCorvantiFrame* frame);
  CCorvantiFrame* GetFrame() const;
  bool IsModified() const { return m_bModified; }
  void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
  const std::string& GetTitle() const { return m_strTitle; }
  void SetTitle(const std::string& title) { m_strTitle = title; }
  // Tests read with a registry of their own; null uses the program's.
  void SetViewRegistry(const CViewClassRegistry* registry) { m_pRegistry = registry; }
  // The registry new documents read with (null: the program's).
  static void SetDefaultViewRegistry(const CViewClassRegistry* registry);

 private:
  // The path made absolute in the program folder; the case is kept.
  static std::string Resolve(const std::string& path);
  std::string AskSaveName();
  bool WriteWorkspace(const std::string& path);
  void SerializeMainFrame(CArchive& ar);
  void ReadCurrencyMap(CArchive& ar);

  QPointer<CCorvantiFrame> m_pFrame;
  std::vector<CCorvantiViewMessage*> m_messageViews;
  std::map<std::string, QPointer<CCorvantiView>> m_viewMap;
  bool m_bModified = false;
  std::string m_strTitle;
  std::string m_strProtectedPath;
  CWorkspaceReadOutcome m_readOutcome;
  const CViewClassRegistry* m_pRegistry = nullptr;
};
