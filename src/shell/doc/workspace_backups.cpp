/*
 * Keeps dated copies of a workspace file beside it and brings them back. The date sits in the file
 * name, so names alone tell which file is a backup, whose it is and how old it is. Backing up
 * copies the file and then prunes the oldest copies; restoring steps from the newest copy to older
 * ones, with the caller holding the position between calls. Copies go through one helper that
 * reads the source completely before it writes.
 */
#include "shell/doc/workspace_backups.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "history/core/timekey.h"
#include "platform/digits.h"
#include "platform/files.h"
#include "platform/trim.h"
#include "shell/doc/workspace_format.h"

namespace fs = std::filesystem;

namespace workspace {
namespace {

// Only ASCII letters change, so the result does not depend on the locale and UTF-8 bytes pass
// through.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualNoCase(text.substr(text.size() - suffix.size()), suffix);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned, bytes above 0x7F sort after ASCII whether or not char is signed.
    const unsigned char x = static_cast<unsigned char>(Lower(a[i]));
    const unsigned char y = static_cast<unsigned char>(Lower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool ValidDate(int y, int m, int d) { return y > 0 && d > 0 && d <= CTimeKey::DaysInMonth(y, m); }

// The number the digits spell, or -1 when any is not a digit.
int Digits(std::string_view s) {
  int64_t v = 0;
  return ReadDecimalDigits(s, v) ? static_cast<int>(v) : -1;
}

}  // namespace

Date Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// The length test refuses a bare ".wsp", which has no stem.
bool HasWorkspaceExtension(std::string_view name) { return name.size() > 4 && EndsWithNoCase(name, ".wsp"); }

bool IsBackupName(std::string_view name) {
  if (!HasWorkspaceExtension(name)) return false;
  const std::string_view rest = name.substr(0, name.size() - 4);
  // The tail is 16 characters: 8 of "_backup_" and 8 digits. "a_backup_20240131.wsp" leaves 17
  // before the extension and passes; without the "a" it leaves 16 and fails, as no owner's name
  // remains.
  if (rest.size() <= 16) return false;
  const std::string_view tail = rest.substr(rest.size() - 16);
  if (!StartsWithNoCase(tail, "_backup_")) return false;
  const int y = Digits(tail.substr(8, 4)), m = Digits(tail.substr(12, 2)), d = Digits(tail.substr(14, 2));
  return ValidDate(y, m, d);
}

std::string WorkspaceStem(std::string_view path) {
  if (HasWorkspaceExtension(path)) path.remove_suffix(4);
  return std::string(path);
}

std::string BackupName(std::string_view path, const Date& date) {
  char suffix[40];
  std::snprintf(suffix, sizeof suffix, "_backup_%04d%02d%02d.wsp", date.year, date.month, date.day);
  return WorkspaceStem(path) + suffix;
}

// The extension is put back in lower case, whatever case the backup's name used.
std::string BackupOwner(std::string_view backupPath) {
  if (backupPath.size() <= kBackupSuffixLength) return std::string(backupPath);
  return std::string(backupPath.substr(0, backupPath.size() - kBackupSuffixLength)) + ".wsp";
}

std::vector<std::string> ListBackups(std::string_view path) {
  std::vector<std::string> found;
  const std::string stem = WorkspaceStem(path);
  const fs::path stemPath(stem);
  fs::path folder = stemPath.parent_path();
  const std::string base = stemPath.filename().string();
  if (base.empty()) return found;
  std::error_code ec;
  // An empty folder is scanned as ".", but the results are joined to the empty folder and so stay
  // relative like the given path.
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The exact length keeps out backups of longer names: for base "a", "a_x_backup_20240131.wsp"
    // starts alike but is too long.
    if (name.size() != base.size() + kBackupSuffixLength || name.compare(0, base.size(), base) != 0) continue;
    if (!IsBackupName(name)) continue;
    // A separate error code lets one unreadable entry be skipped without ending the loop.
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    found.push_back((folder / name).string());
  }
  // Year, month and day are zero-padded, so for names in the same letter case text order is date
  // order, oldest first. Pruning and restoring rely on this.
  std::sort(found.begin(), found.end());
  return found;
}

bool CopyFileAtomic(const fs::path& from, const fs::path& to, std::string* error) {
  ReadStatus status{};
  const std::optional<std::string> bytes = ReadFileBounded(from, kMaxFileSize, &status, error);
  // When the read fails, the target has not been touched.
  if (!bytes) return false;
  return AtomicWriteFile(to, *bytes, error);
}

BackupResult BackupWorkspace(const std::string& path, bool replaceToday, bool hasActiveFrame, const Date& today) {
  BackupResult result;
  if (!HasWorkspaceExtension(path)) return result;
  if (IsBackupName(path)) {
    // A backup was opened: once it loaded it takes its workspace's place.
    if (path.size() > kBackupSuffixLength && hasActiveFrame) {
      const std::string owner = BackupOwner(path);
      if (CopyFileAtomic(path, owner)) {
        result.kind = BackupResult::kRestoredOwner;
        result.owner = owner;
      }
    }
    return result;
  }
  const std::string name = BackupName(path, today);
  std::error_code ec;
  const bool exists = fs::exists(name, ec);
  // An existing copy of today stays unless replaceToday is set. Pruning below runs either way,
  // even after a failed copy.
  if (!exists || replaceToday) {
    if (CopyFileAtomic(path, name)) result.kind = BackupResult::kBackedUp;
  }
  std::vector<std::string> backups = ListBackups(path);
  // The index advances even when a removal fails, so the loop ends. With kMaxBackups + 2 files it
  // tries the two oldest.
  for (size_t i = 0; backups.size() - i > kMaxBackups; ++i) {
    std::error_code removeError;
    if (fs::remove(backups[i], removeError)) result.pruned.push_back(backups[i]);
  }
  return result;
}

// An empty `last` picks the newest backup; otherwise the newest one sorting below `last` is taken,
// so repeated calls walk back in time. When none is older, the result is false and `last` stays.
bool RestoreWorkspaceBackup(const std::string& path, std::string& last) {
  if (!HasWorkspaceExtension(path)) return false;
  const std::vector<std::string> backups = ListBackups(path);
  if (backups.empty()) return false;
  std::string chosen;
  if (last.empty()) {
    chosen = backups.back();
  } else {
    const std::string limit = WorkspaceStem(path) + last;
    for (auto it = backups.rbegin(); it != backups.rend(); ++it) {
      if (CompareNoCase(*it, limit) < 0) {
        chosen = *it;
        break;
      }
    }
    if (chosen.empty()) return false;
  }
  if (chosen.size() <= kBackupSuffixLength) return false;
  if (!CopyFileAtomic(chosen, path)) return false;
  // Updated only after the copy succeeded, so a failed call can be repeated for the same backup.
  last = chosen.substr(chosen.size() - kBackupSuffixLength);
  return true;
}

std::optional<std::string> RenameDamaged(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  std::string target = path + ".damaged";
  // The names tried are "w.wsp.damaged", "w.wsp.2.damaged" and so on up to 999.
  for (int n = 2; fs::exists(target, ec) && n < 1000; ++n) target = path + "." + std::to_string(n) + ".damaged";
  // Needed because the loop can also end with every name taken, and a rename could replace an
  // existing file.
  if (fs::exists(target, ec)) return std::nullopt;
  fs::rename(path, target, ec);
  if (ec) return std::nullopt;
  return target;
}

}  // namespace workspace
