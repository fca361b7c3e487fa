// The document of a child frame: its file is the workspace (the main frame's
// layout, the frame's own block, and the tabs with their splitter trees of
// views), written with a CRC-32 trailer and read back with backups to fall
// back on.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CArchive;
class CCorvantiFrame;
class CCorvantiView;
class CCorvantiViewMessage;
class CSplitExWnd;

class CCorvantiDoc {
 public:
  CCorvantiDoc();
  virtual ~CCorvantiDoc();
  CCorvantiDoc(const CCorvantiDoc&) = delete;
  CCorvantiDoc& operator=(const CCorvantiDoc&) = delete;

  // Storing: the whole workspace body (no trailer). Loading: the embedded
  // items only; ReadWorkspace reads the rest.
  virtual void Serialize(CArchive& ar);
  virtual void ReadWorkspace(CArchive& ar);
  void WriteSplitterTree(CSplitExWnd* splitter, CArchive& ar);
  void ReadSplitterTree(CSplitExWnd* splitter, CArchive& ar, CCorvantiFrame* frame);
  // The view class a file names, or false for a name outside the known set.
  static bool GetViewClass(const std::string& className);
  CCorvantiView* FindViewByKey(const std::string& key) const;

  void SaveWorkspace(std::string& path, bool askName);
  void SaveWorkspaceTo(std::string path);
  void SaveWorkspaceAs(std::string path);

  void AddMessageView(CCorvantiViewMessage* view);
  void RemoveMessageView(CCorvantiViewMessage* view);
  void PostSystemMessage(char kind, const std::string& text);
  void OnFileClose();

  void SetFrame(CCorvantiFrame* frame) { m_pFrame = frame; }
  CCorvantiFrame* GetFrame() const { return m_pFrame; }
  bool IsModified() const { return m_bModified; }
  void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
  const std::string& GetTitle() const { return m_strTitle; }
  void SetTitle(const std::string& title) { m_strTitle = title; }

 private:
  CCorvantiFrame* m_pFrame = nullptr;
  std::vector<CCorvantiViewMessage*> m_messageViews;
  std::map<std::string, CCorvantiView*> m_viewMap;
  bool m_bModified = false;
  std::string m_strTitle;
};
