// Dated backups of a workspace ("<stem>_backup_YYYYMMDD.wsp" beside it, at
// most ten per workspace), the choice of the backup to restore after a failed
// load, and putting a damaged workspace aside. Paths keep their case: on this
// system another case names another file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace workspace {

inline constexpr size_t kMaxBackups = 10;
// "_backup_YYYYMMDD.wsp"
inline constexpr size_t kBackupSuffixLength = 20;

struct Date {
  int year = 0, month = 0, day = 0;
};
// Today in local time.
Date Today();

// True for a name ending in ".wsp" (any case) whose stem ends in
// "_backup_" (any case) and eight digits forming a valid date.
bool IsBackupName(std::string_view name);
// True for a name longer than 4 characters ending in ".wsp" (any case).
bool HasWorkspaceExtension(std::string_view name);
// The path without its ".wsp".
std::string WorkspaceStem(std::string_view path);
std::string BackupName(std::string_view path, const Date& date);
// The workspace a backup belongs to: its last 20 characters become ".wsp".
std::string BackupOwner(std::string_view backupPath);

// The backups of the workspace, in ascending byte order (oldest first).
std::vector<std::string> ListBackups(std::string_view path);

// Copies through a temporary file and a rename, so a failed copy never
// leaves half a workspace behind.
bool CopyFileAtomic(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error = nullptr);

struct BackupResult {
  enum Kind { kNone, kBackedUp, kRestoredOwner } kind = kNone;
  // kRestoredOwner: the workspace the loaded backup was copied over.
  std::string owner;
  // Backups deleted by the pruning.
  std::vector<std::string> pruned;
};
// After a successful load. A loaded backup (with `hasActiveFrame`) is copied
// over its own workspace and nothing else happens; otherwise today's backup
// is written (replacing today's only with `replaceToday`) and the oldest
// backups beyond ten are deleted.
BackupResult BackupWorkspace(const std::string& path, bool replaceToday, bool hasActiveFrame, const Date& today);

// Copies the backup to restore over the workspace: the newest with `last`
// empty, else the newest older than the one named by `last` (the suffix of
// the backup restored before in this load). False when none is left or the
// copy fails; `last` then stays as it was.
bool RestoreWorkspaceBackup(const std::string& path, std::string& last);

// Renames a workspace that failed to load to "<path>.damaged" (or
// "<path>.N.damaged" when that is taken). The new path, or nullopt when
// there was nothing to rename or the rename failed.
std::optional<std::string> RenameDamaged(const std::string& path);

}  // namespace workspace
