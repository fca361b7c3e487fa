/*
 * Lists page and workspace files, reads page titles and groups out of file headers, and turns the
 * user's choice into an action. For the tree, BuildPageTree takes the names from
 * ListFilesOfExtension, reads each header through ReadPageHeader and ParsePageHeader, and gathers
 * complete pages into groups. The Choose functions for lines and tree items only return what is to
 * be done, while ChooseWorkspace drives the main window through IWorkspaceHost. No state is kept
 * between calls.
 */
#include "shell/popup/open_file_logic.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <system_error>

#include "platform/archive.h"
#include "shell/doc/workspace_backups.h"

namespace fs = std::filesystem;

namespace popup {
namespace {

// A page header sits at the start of the file; a full page is small, so a
// bounded read covers every header we accept.
constexpr size_t kMaxHeaderBytes = 1 << 20;
// The binary parser rejects a longer line as damage; the text parser merely cuts it here.
constexpr size_t kMaxTextLine = 255;
constexpr uint16_t kBinaryPageMark = 12040;

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts are needed since tolower is undefined for negative char values.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string Trim(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t b = 0, e = text.size();
  while (b < e && isBlank(text[b])) ++b;
  while (e > b && isBlank(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

// Line breaks inside a title or caption become one blank.
std::string CleanText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Only the pair CR LF is replaced, so "a\r\nb" becomes "a b"; a lone CR or LF inside the text
  // stays, and Trim removes those at the ends.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += ' ';
      ++i;
    } else {
      out += text[i];
    }
  }
  return Trim(out);
}

// Reads a leading unsigned number after blanks; npos when there is none.
size_t ReadNumber(std::string_view line, size_t& pos, unsigned long& value) {
  while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
  const size_t start = pos;
  value = 0;
  // Nine digits at most, so the value fits even a 32-bit unsigned long. Further digits stay unread
  // at pos.
  while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos])) && pos - start < 9)
    value = value * 10 + static_cast<unsigned long>(line[pos++] - '0');
  return pos == start ? std::string_view::npos : pos;
}

std::string_view NextWord(std::string_view line, size_t& pos) {
  while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
  const size_t start = pos;
  while (pos < line.size() && !std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
  return line.substr(start, pos - start);
}

// An object page's header: the page kind and the body version, then lines
// ended by a line feed (texts without a length): the marker, the English
// title, market and description, then the Chinese ones.
PageHeader ParseBinaryHeader(std::string_view bytes, int language) {
  constexpr size_t kHeaderStart = 6;  // the page kind word and the version
  if (bytes.size() < kHeaderStart) return {};
  std::string_view rest = bytes.substr(kHeaderStart);
  std::vector<std::string> lines;
  const size_t wanted = language == 1 ? 4 : 7;
  while (lines.size() < wanted) {
    // The line feed is searched from the start of what is left, so end is also the line's length,
    // a trailing CR included.
    const size_t end = rest.find('\n');
    // A line that never ends, or one longer than any header line, is damage.
    if (end == std::string_view::npos || end > kMaxTextLine) return {};
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    rest.remove_prefix(end + 1);
  }
  const size_t first = language == 1 ? 1 : 4;
  PageHeader header;
  header.title = CleanText(lines[first]);
  header.groupKey = CleanText(lines[first + 1]);
  header.groupCaption = CleanText(lines[first + 2]);
  return header;
}

// Finds the title and group lines by their leading number, in either order; the first valid line
// of each sort wins. In English "99 5 Gold" gives the title "Gold", the 5 being read and dropped,
// and "88 HK Hong Kong" gives the key "HK" and the caption "Hong Kong". Other languages look for
// 1099 and 1088 instead.
PageHeader ParseTextHeader(std::string_view bytes, int language) {
  const unsigned long titleMark = language == 1 ? 99 : 1099;
  const unsigned long groupMark = language == 1 ? 88 : 1088;
  PageHeader header;
  bool haveTitle = false, haveGroup = false;
  size_t start = 0;
  while (start < bytes.size() && !(haveTitle && haveGroup)) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, std::min(end - start, kMaxTextLine));
    // Steps past the whole line, not the cut one, so the tail of an overlong line is never taken
    // for a line of its own.
    start = end + 1;
    size_t pos = 0;
    unsigned long mark = 0;
    if (ReadNumber(line, pos, mark) == std::string_view::npos) continue;
    if (mark == titleMark && !haveTitle) {
      unsigned long second = 0;
      // A title line without its second number does not count, and a later one may still supply
      // the title.
      if (ReadNumber(line, pos, second) == std::string_view::npos) continue;
      haveTitle = true;
      header.title = CleanText(line.substr(pos));
    } else if (mark == groupMark && !haveGroup) {
      const std::string_view key = NextWord(line, pos);
      if (key.empty()) continue;
      haveGroup = true;
      header.groupKey = std::string(key);
      header.groupCaption = CleanText(line.substr(pos));
    }
  }
  return header;
}

}  // namespace

std::vector<std::string> ListFilesOfExtension(const fs::path& folder, std::string_view extension) {
  std::vector<std::string> names;
  const std::string suffix = "." + std::string(extension);
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // The type check has its own error code: an entry that cannot be examined is skipped, while an
    // error in ec ends the listing with the names found so far.
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    std::string name = it->path().filename().string();
    // The strict size test leaves out a file named just ".fpg", which has no name before the
    // suffix.
    if (name.size() > suffix.size() && EndsWithNoCase(name, suffix)) names.push_back(std::move(name));
  }
  // Directory order is unspecified; sorting makes the lists, and the order of groups in the page
  // tree, repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ListPageFiles(const fs::path& folder, std::string_view extension) {
  std::vector<std::string> names = ListFilesOfExtension(folder, extension);
  // The kind is compared exactly, so "CHT" would add no "prn" files although file extensions match
  // in any case. The second list is appended, not merged, so "a.prn" comes after "z.cht".
  if (extension == "cht") {
    std::vector<std::string> prints = ListFilesOfExtension(folder, "prn");
    names.insert(names.end(), prints.begin(), prints.end());
  }
  return names;
}

PageHeader ParsePageHeader(std::string_view bytes, int language) {
  // The mark is stored low byte first: 12040 is 0x2F08, so such a file begins with the bytes 08
  // 2F. The shift is done by hand to give the same result on any byte order.
  if (bytes.size() >= 2 &&
      static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) | (static_cast<uint8_t>(bytes[1]) << 8)) == kBinaryPageMark)
    return ParseBinaryHeader(bytes, language);
  return ParseTextHeader(bytes, language);
}

PageHeader ReadPageHeader(const fs::path& path, int language) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string bytes(kMaxHeaderBytes, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Most files are shorter than the buffer, and the read then sets the stream's fail state. gcount
  // still tells what arrived, and the resize keeps the unused zero bytes from the parser.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return ParsePageHeader(bytes, language);
}

std::string ExpandedGroupKey(std::string_view groupFilter, int marketType) {
  if (!groupFilter.empty()) return std::string(groupFilter);
  switch (marketType) {
    case 1: return "SI";
    case 2: return "KL";
    case 3: return "SZ";
    case 4: return "SH";
    default: return "HK";
  }
}

PageTree BuildPageTree(const fs::path& folder, std::string_view groupFilter, int language, int marketType,
                       const std::function<std::string(std::string_view)>& convert) {
  PageTree tree;
  for (const std::string& name : ListFilesOfExtension(folder, "fpg")) {
    // Counted before any filter, so a caller can tell an empty folder from one whose pages were
    // all left out.
    ++tree.filesFound;
    PageHeader header = ReadPageHeader(folder / name, language);
    // The key is compared as read from the file; convert is never applied to it, so matching does
    // not depend on the conversion.
    if (!groupFilter.empty() && !EqualNoCase(header.groupKey, groupFilter)) continue;
    if (convert) {
      header.title = convert(header.title);
      header.groupCaption = convert(header.groupCaption);
    }
    // Tested after the conversion, so a page whose title or caption converts to nothing is left
    // out as well.
    if (!header.Complete()) continue;
    auto group = std::find_if(tree.groups.begin(), tree.groups.end(),
                              [&](const PageGroup& g) { return EqualNoCase(g.key, header.groupKey); });
    if (group == tree.groups.end()) {
      // The first page of a group in name order sets the key's spelling and the caption; a later
      // page with the key "hk" joins "HK", and its own caption is ignored.
      tree.groups.push_back(PageGroup{header.groupKey, header.groupCaption, {}});
      // push_back may move the vector's storage, so the iterator is taken anew.
      group = tree.groups.end() - 1;
    }
    group->pages.push_back(PageTreeItem{header.title + " (" + name + ")", name});
  }
  const std::string expand = ExpandedGroupKey(groupFilter, marketType);
  for (size_t i = 0; i < tree.groups.size(); ++i) {
    if (EqualNoCase(tree.groups[i].key, expand)) {
      tree.expandGroup = static_cast<int>(i);
      break;
    }
  }
  return tree;
}

PopupChoice ChooseListLine(int index, bool hasNewLine, const std::string& fileName, const std::string& viewClass) {
  PopupChoice choice;
  // Without a "New" line, index 0 is an ordinary file line. A line without a file name counts as a
  // request for a new page.
  if (index < 0 || (hasNewLine && index == 0) || fileName.empty()) {
    // The "New" line, or no line at all: a new page of the kind.
    if (viewClass.empty()) return choice;
    choice.action = EPopupChoice::kNewPage;
    choice.className = viewClass;
    return choice;
  }
  choice.action = EPopupChoice::kOpenFile;
  choice.fileName = fileName;
  return choice;
}

PopupChoice ChooseTreeItem(const std::string& text, const std::string& fileName, bool doubleClick) {
  PopupChoice choice;
  if (text.empty()) return choice;
  // Tested before the file name, because the trade entry must work without one. A single click on
  // it falls through and, with no file name, does nothing.
  if (doubleClick && EqualNoCase(text, kTradeTitle)) {
    choice.action = EPopupChoice::kShowTrade;
    choice.className = kTradeClass;
    return choice;
  }
  if (fileName.empty()) return choice;  // a group node
  choice.action = EPopupChoice::kOpenFile;
  choice.fileName = fileName;
  return choice;
}

// A measured 150 by 500 gives 180 by 400 for a list and 180 by 180 for a tree, whose height
// ignores the measurement.
PopupSize ComputePopupSize(int measuredWidth, int measuredHeight, bool treeMode) {
  PopupSize size;
  size.width = std::max(measuredWidth, 180);
  size.height = treeMode ? 180 : std::clamp(measuredHeight, 180, 400);
  return size;
}

std::vector<std::string> ListWorkspaceFiles(const fs::path& folder) { return ListFilesOfExtension(folder, "wsp"); }

namespace {

// Fills each "%s" in turn; a filled-in text is never searched again.
std::string FormatTexts(const char* pattern, std::initializer_list<std::string> values) {
  std::string text(pattern);
  size_t from = 0;
  for (const std::string& value : values) {
    const size_t at = text.find("%s", from);
    // Surplus values are dropped, and a "%s" without a value stays in the text.
    if (at == std::string::npos) break;
    text.replace(at, 2, value);
    from = at + value.size();
  }
  return text;
}

// A frame may report its workspace by bare name or by full path, so both are tried, case included.
// An empty path means an unnamed workspace and matches nothing.
bool SameWorkspace(const std::string& framePath, const std::string& name, const std::string& fullPath) {
  return !framePath.empty() && (framePath == name || framePath == fullPath);
}

}  // namespace

// The order of the steps matters: frames already showing the workspace are looked for before any
// question is asked, so choosing an open one neither prompts nor loads. Backups get their own
// warning next, and only then comes the general question about closing.
EWorkspaceOutcome ChooseWorkspace(IWorkspaceHost& host, const std::string& name, const fs::path& folder) {
  if (name.empty()) return EWorkspaceOutcome::kNothing;
  const std::string fullPath = (folder / name).string();
  if (!host.HasActiveFrame()) {
    return host.LoadWorkspace(name) ? EWorkspaceOutcome::kLoaded : EWorkspaceOutcome::kNothing;
  }
  const std::string active = host.ActiveWorkspacePath();
  if (SameWorkspace(active, name, fullPath)) return EWorkspaceOutcome::kAlreadyActive;
  const std::vector<std::string> others = host.OtherWorkspacePaths();
  for (size_t i = 0; i < others.size(); ++i) {
    if (SameWorkspace(others[i], name, fullPath)) {
      // The index refers to the list just fetched, so nothing may reorder the frames between the
      // two calls.
      host.ActivateOther(i);
      return EWorkspaceOutcome::kActivated;
    }
  }
  if (workspace::IsBackupName(name) && name.size() > workspace::kBackupSuffixLength) {
    const std::string owner = workspace::BackupOwner(name);
    const std::string question =
        FormatTexts(kBackupQuestion1, {name}) + "\n" + FormatTexts(kBackupQuestion2, {owner, name});
    if (!host.AskOkCancel(question)) return EWorkspaceOutcome::kCancelled;
    // With the backup's owner in the active frame, the confirmed warning is enough: the frame is
    // closed without the close question and the backup loaded. Otherwise the steps below apply.
    if (SameWorkspace(active, owner, (folder / owner).string())) {
      host.CloseActiveFrame();
      return host.LoadWorkspace(name) ? EWorkspaceOutcome::kLoaded : EWorkspaceOutcome::kNothing;
    }
  }
  // Answering no keeps the active frame, and the chosen workspace is loaded all the same.
  if (host.AskYesNo(kCloseQuestion)) {
    // Only an unnamed workspace raises the save question. A refusal has to clear the flag before
    // the frame closes, since it governs what closing does.
    if (active.empty() && !host.AskYesNo(kSaveQuestion)) host.ClearActiveSaveOnClose();
    host.CloseActiveFrame();
  }
  return host.LoadWorkspace(name) ? EWorkspaceOutcome::kLoaded : EWorkspaceOutcome::kNothing;
}

}  // namespace popup
