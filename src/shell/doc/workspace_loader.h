// Loading a workspace at start-up or from the workspace list: the name
// checks, the CRC check of a tagged file, reading into a new document, and on
// failure putting the damaged file aside and stepping back through the dated
// backups one day at a time. The windows (new document, reading, closing the
// half-built frame, messages) are behind CWorkspaceLoadTarget.
#pragma once

#include <filesystem>
#include <string>

#include "platform/archive.h"
#include "shell/doc/workspace_backups.h"

// How far a read got when it did not throw.
struct CWorkspaceReadOutcome {
  enum Kind {
    kComplete,
    // A page names a view class this build does not have: the tabs before it
    // were read, the rest of the file could not be.
    kMissingViewClass,
    // The file holds embedded items, which cannot be read here.
    kEmbeddedItems,
  } kind = kComplete;
  std::string detail;  // the missing class name
};

class CWorkspaceLoadTarget {
 public:
  virtual ~CWorkspaceLoadTarget() = default;
  // A new document with its child frame and placeholder view.
  virtual bool NewDocument() = 0;
  // Reads the body (from the embedded items on) into the new document.
  // Throws CArchiveException (or another std::exception) on a failed read.
  virtual CWorkspaceReadOutcome ReadWorkspace(CArchive& ar) = 0;
  // The new document's frame takes the path as its workspace path.
  virtual void SetWorkspacePath(const std::string& path) = 0;
  // A file that could not be read wholly must never be saved over: saving
  // the document asks for a new name.
  virtual void ProtectFile(const std::string& path) = 0;
  // Closes the half-built frame without saving.
  virtual void DiscardDocument() = 0;
  virtual bool HasActiveFrame() const = 0;
  // A message for the user (OK button).
  virtual void ShowMessage(const std::string& text) = 0;
  // Other programs watching the loads: after each load, ok or not.
  virtual void NotifyLoaded(bool) {}
};

class CWorkspaceLoader {
 public:
  CWorkspaceLoader(CWorkspaceLoadTarget& target, std::filesystem::path programFolder)
      : m_target(target), m_programFolder(std::move(programFolder)) {}

  // Tests fix the date of the backups.
  void SetToday(const workspace::Date& today) { m_today = today; }

  // False only for an empty or too long name; true in every other case, also
  // when nothing could be read.
  bool LoadWorkspace(const std::string& name);

  // A relative name lies in the program folder; the case is kept.
  std::string ResolvePath(const std::string& name) const;

  // What the last load did, for the caller and tests.
  struct Report {
    int attempts = 0;
    bool loaded = false;
    std::string restoredFrom;  // suffix of the last backup restored
    std::string damagedCopy;   // where a damaged file was put aside
    CWorkspaceReadOutcome outcome;
  };
  const Report& GetReport() const { return m_report; }

 private:
  CWorkspaceLoadTarget& m_target;
  std::filesystem::path m_programFolder;
  workspace::Date m_today = workspace::Today();
  Report m_report;
};
