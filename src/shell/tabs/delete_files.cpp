/*
 * Turns the dialog's filter text into file types, reduces a chosen path to a bare name, and
 * deletes files by such names. BareNameInFolder and DeleteProgramFiles both put names through
 * ResolveBareName, so the deletion does not depend on its caller having checked them. Failures are
 * reported as values: an empty optional, or an outcome for each name.
 */
#include "shell/tabs/delete_files.h"

#include <algorithm>
#include <system_error>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> SplitPatterns(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  // The bound is inclusive, so a text ending in ';' gives one last empty piece, which is dropped
  // like other blank ones: "*.a; *.b;" yields two patterns.
  while (start <= text.size()) {
    const size_t end = std::min(text.find(';', start), text.size());
    std::string_view piece = text.substr(start, end - start);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    if (!piece.empty()) out.emplace_back(piece);
    start = end + 1;
  }
  return out;
}

}  // namespace

std::vector<CFileFilterEntry> ParseFileFilter(std::string_view filter) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (start < filter.size()) {
    const size_t end = std::min(filter.find('|', start), filter.size());
    if (end == start) break;  // the empty field that ends the list
    fields.push_back(filter.substr(start, end - start));
    start = end + 1;
  }
  std::vector<CFileFilterEntry> entries;
  // Fields pair up by position, description first; an entry whose patterns are all blank is left
  // out.
  for (size_t i = 0; i + 1 < fields.size(); i += 2) {
    CFileFilterEntry entry{std::string(fields[i]), SplitPatterns(fields[i + 1])};
    if (!entry.patterns.empty()) entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<std::string> BareNameInFolder(const fs::path& folder, const fs::path& chosen) {
  std::error_code ec;
  // Both sides are made canonical before they are compared, so a different spelling of the folder,
  // through ".." or a link, still matches.
  const fs::path base = fs::weakly_canonical(folder, ec);
  if (ec) return std::nullopt;
  // The entry itself is not resolved: a link in the folder is the link.
  const fs::path parent = fs::weakly_canonical(chosen.parent_path(), ec);
  if (ec || parent != base) return std::nullopt;
  const std::string name = chosen.filename().string();
  if (!ResolveBareName(folder, name)) return std::nullopt;
  return name;
}

std::vector<CDeleteResult> DeleteProgramFiles(const fs::path& folder, const std::vector<std::string>& names) {
  std::vector<CDeleteResult> results;
  results.reserve(names.size());
  for (const std::string& name : names) {
    // One result per name, in the order given. A name listed twice is reported as deleted, then as
    // missing.
    CDeleteResult& result = results.emplace_back();
    result.name = name;
    const std::optional<fs::path> path = ResolveBareName(folder, name);
    if (!path) {
      result.outcome = EDeleteOutcome::kBadName;
      continue;
    }
    std::error_code ec;
    // The link itself is examined, so a link whose target is gone can still be deleted.
    const fs::file_status status = fs::symlink_status(*path, ec);
    if (ec || status.type() == fs::file_type::not_found) {
      result.outcome = EDeleteOutcome::kMissing;
      continue;
    }
    // Needed because fs::remove would also delete an empty folder.
    if (status.type() != fs::file_type::regular && status.type() != fs::file_type::symlink) {
      result.outcome = EDeleteOutcome::kNotAFile;
      continue;
    }
    // A file marked read-only is one the user protected; the folder's rights
    // alone would let it go.
    constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if (status.type() == fs::file_type::regular && (status.permissions() & kWrite) == fs::perms::none) {
      result.outcome = EDeleteOutcome::kReadOnly;
      continue;
    }
    // remove returns false without an error when the file vanished after the check above; that
    // counts as missing, not as a failure.
    if (!fs::remove(*path, ec) || ec) {
      result.outcome = ec ? EDeleteOutcome::kFailed : EDeleteOutcome::kMissing;
      result.error = ec.message();
      continue;
    }
    result.outcome = EDeleteOutcome::kDeleted;
  }
  return results;
}
