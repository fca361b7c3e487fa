// Page files: one view saved on its own. The file is the view's 16-bit page
// kind followed by its whole archive (base block and the page's own data);
// a portfolio page has no kind word and begins with its archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the save commands do for one view class.
struct CPageFileKind {
  const char* className;
  int filterIndex;        // 1-based entry of the page file filter list
  const char* extension;  // the default extension, without the dot
  bool saveView;          // Save View / Save write it
  bool saveAsView;        // Save As View writes it
};

// The kind of a view class, or null for classes the commands ignore.
const CPageFileKind* FindPageFileKind(std::string_view className);
// Whether the file begins with the page kind word (all but portfolios).
bool PageFileHasKindWord(std::string_view className);
// The file's bytes.
std::string BuildPageFile(int16_t pageKind, std::string_view className, std::string_view viewArchive);

// The extension of the n-th (1-based) entry of a '|'-separated filter text
// such as "Chart Files (*.cht)|*.cht|...": the four characters in front of
// its ")" with the dot, ".cht". Empty when there is no such entry.
std::string FilterExtension(std::string_view filter, int index);

// The name after the last '/' (or '\\'), extension included.
std::string PageFileTitle(std::string_view path);
// Whether saving under this extension names the view's tab after the file
// (charts keep their tab's name).
bool RenamesTabOnSave(std::string_view extension);

// Where the name of a page file came from.
enum class EPageName {
  kChosen,      // the user chose it in a file dialog (or put it on a list so)
  kNamedByFile  // a page, a workspace or a list file named it
};
// Where a page path points. A bare name is inside `programFolder`. An
// absolute path is kept as given only when the user chose it; one that a
// file names counts only with its file name, inside `programFolder`, so a
// file can never steer a save elsewhere. Anything else (relative paths with
// folders, "..", control characters) is refused.
std::optional<std::filesystem::path> ResolvePagePath(const std::filesystem::path& programFolder, std::string_view path,
                                                     EPageName source);

// Writes a page file atomically (temporary file and rename); on failure the
// old file stays as it was and `error` says why.
bool WritePageFile(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// Deletes each file; returns those that could not be removed, in order.
std::vector<std::string> DeleteFiles(const std::vector<std::string>& paths);
