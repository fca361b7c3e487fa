// The logic behind the delete-files command: the file types the dialog
// offers, and the deletion of the chosen page files, which never reaches
// outside the program folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One entry of a filter text "Chart Files (*.cht)|*.cht|...|All Files(*.*)|*.*||":
// the text shown and its patterns (split at ';').
struct CFileFilterEntry {
  std::string description;
  std::vector<std::string> patterns;
};
// Pairs up to the first empty field (the "||" end); a description without
// its pattern field is dropped.
std::vector<CFileFilterEntry> ParseFileFilter(std::string_view filter);

// The bare name of `chosen` when it names an entry directly inside
// `folder`; nullopt for anything elsewhere (a sub-folder, another folder).
std::optional<std::string> BareNameInFolder(const std::filesystem::path& folder, const std::filesystem::path& chosen);

enum class EDeleteOutcome {
  kDeleted,
  kBadName,   // not a bare file name: separators, "..", absolute
  kMissing,   // no such file
  kNotAFile,  // a folder or a device: never removed here
  kReadOnly,  // the user took away every write permission: kept
  kFailed,    // the system refused
};
struct CDeleteResult {
  std::string name;
  EDeleteOutcome outcome = EDeleteOutcome::kFailed;
  std::string error;  // why the system refused (kFailed)
};
// Deletes each bare name of `folder` in turn; one failure does not stop the
// others. A symbolic link is removed itself, never what it points at.
std::vector<CDeleteResult> DeleteProgramFiles(const std::filesystem::path& folder,
                                              const std::vector<std::string>& names);
