#include "shell/doc/workspace_loader.h"

#include <exception>
#include <optional>

#include "platform/files.h"
#include "platform/trim.h"
#include "shell/doc/workspace_format.h"

namespace {

// Three lines, one per language (English, Simplified, Traditional), as
// messages shown before any language is chosen are.
constexpr const char* kEmptyName =
    "ERROR: workspace file name is empty!\n"
    "\xb4\xed\xce\xf3\xa3\xba\xb9\xa4\xd7\xf7\xbc\xe4\xce\xc4\xbc\xfe\xc3\xfb\xce\xaa\xbf\xd5\xa3\xa1\n"
    "\xbf\xf9\xbb\x7e\xa1\x47\xa4\x75\xa7\x40\xb6\xa1\xa4\xe5\xa5\xf3\xa6\x57\xac\xb0\xaa\xc5\xa1\x49";
constexpr const char* kTooLongName =
    "ERROR: workspace file name is too long!\n"
    "\xb4\xed\xce\xf3\xa3\xba\xb9\xa4\xd7\xf7\xbc\xe4\xce\xc4\xbc\xfe\xc3\xfb\xcc\xab\xb3\xa4\xa3\xa1\n"
    "\xbf\xf9\xbb\x7e\xa1\x47\xa4\x75\xa7\x40\xb6\xa1\xa4\xe5\xa5\xf3\xa6\x57\xa4\xd3\xaa\xf8\xa1\x49";

}  // namespace

std::string CWorkspaceLoader::ResolvePath(const std::string& name) const {
  return workspace::ResolveInFolder(m_programFolder, name);
}

bool CWorkspaceLoader::LoadWorkspace(const std::string& name) {
  m_report = {};
  std::string last;  // suffix of the backup restored last in this load
  const std::string trimmed(Trim(name));
  if (trimmed.empty()) {
    m_target.ShowMessage(kEmptyName);
    return false;
  }
  if (trimmed.size() > workspace::kMaxWorkspaceName) {
    m_target.ShowMessage(kTooLongName);
    m_target.ShowMessage(trimmed);
    return false;
  }
  const std::string path = ResolvePath(trimmed);

  // Each pass loads the file at `path`; a failed pass puts a backup there and
  // goes round again, one day further back each time.
  for (;;) {
    ++m_report.attempts;
    ReadStatus status{};
    std::optional<std::string> bytes = ReadFileBounded(path, workspace::kMaxFileSize, &status);
    bool failed = !bytes.has_value();
    bool newDocument = false;
    CWorkspaceReadOutcome outcome;
    workspace::TrailerCheck check;
    if (bytes) {
      check = workspace::CheckTrailer(*bytes);
      failed = check.crcChecked && !check.crcMatches;
    }
    if (!failed || !bytes) {
      newDocument = m_target.NewDocument();
      if (!newDocument) failed = true;
    }
    if (!failed && bytes) {
      std::string body = std::move(*bytes);
      if (check.crcChecked) body.resize(body.size() - 4);  // the trailer is no data
      try {
        CArchive ar(std::move(body));
        if (check.tagged) ar.Skip(16);
        outcome = m_target.ReadWorkspace(ar);
      } catch (const std::exception&) {
        failed = true;
      }
      m_target.SetWorkspacePath(path);
    }
    m_target.NotifyLoaded(!failed);

    if (!failed) {
      m_report.loaded = true;
      m_report.outcome = outcome;
      if (outcome.kind != CWorkspaceReadOutcome::kComplete) {
        // Part of the file could not be read: it stays as it is, and neither a
        // save nor a backup may replace it on that account.
        m_target.ProtectFile(path);
        if (outcome.kind == CWorkspaceReadOutcome::kMissingViewClass)
          m_target.ShowMessage("The workspace " + path + " holds a page of a kind this program cannot show (" +
                               outcome.detail +
                               "). The tabs before it were opened; the file is left unchanged and will be saved "
                               "under a new name.");
        else
          m_target.ShowMessage("The workspace " + path +
                               " holds embedded items, which cannot be read on Linux. The file is left unchanged.");
        return true;
      }
      if (last.empty()) {
        const workspace::BackupResult backup =
            workspace::BackupWorkspace(path, true, m_target.HasActiveFrame(), m_today);
        if (backup.kind == workspace::BackupResult::kRestoredOwner) m_target.SetWorkspacePath(backup.owner);
      }
      return true;
    }

    // A failed load. The user's own file (not a backup copied here in this
    // load) is put aside before any backup takes its place.
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (exists && last.empty()) {
      if (workspace::ListBackups(path).empty() && !bytes) return true;  // unreadable, nothing to restore
      const std::optional<std::string> aside = workspace::RenameDamaged(path);
      if (!aside) {
        m_target.ShowMessage("The workspace " + path +
                             " could not be read and could not be put aside; no backup was restored over it.");
        if (!newDocument) m_target.NewDocument();
        return true;
      }
      m_report.damagedCopy = *aside;
      m_target.ShowMessage("The workspace " + path + " is damaged. It was kept as " + *aside + ".");
    }
    if (!workspace::RestoreWorkspaceBackup(path, last)) {
      // Nothing (older) to fall back on: the frame stays as the load left it.
      if (!newDocument) m_target.NewDocument();
      return true;
    }
    m_report.restoredFrom = last;
    m_target.ShowMessage("The workspace " + path + " was restored from its backup " + workspace::WorkspaceStem(path) +
                         last + ".");
    if (newDocument) m_target.DiscardDocument();
  }
}
