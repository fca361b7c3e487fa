// The symbol search: instruments of the symbol name files, indexed by code,
// name and the pinyin initials of their Chinese names, and the popup's
// rules (which list a mode shows, what a typed text matches, which code a
// choice gives). Texts are bytes: codes and English names ASCII, Chinese
// names Big5 (GB on a GB system), initials upper-case ASCII.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// One instrument of a name file; every field is bounded as the file's
// fixed-size record is.
struct SymbolSearchEntry {
  static constexpr size_t kCodeSize = 10;
  static constexpr size_t kNameSize = 100;
  static constexpr size_t kNameChineseSize = 100;
  // A zero-terminated field of 98 bytes: 97 letters at most.
  static constexpr size_t kInitialsSize = 97;

  std::string code;
  std::string name;
  std::string nameChinese;
  std::string initials;
};

// The search initials of a GB text: ASCII bytes as they stand, each
// GB2312 hanzi as the upper-case initial of its reading, anything else
// (symbols, punctuation, GBK extensions) nothing. A lead byte cut off at the
// end adds nothing and ends the scan. At most `limit` bytes are produced.
std::string MakeSearchInitials(std::string_view gb, size_t limit = SymbolSearchEntry::kInitialsSize);

// The leading digits of a code as a decimal number, 0 when there are none.
uint64_t SymbolCodeNumber(std::string_view code);

// Whether `needle` occurs in the double-byte text `text` starting on a
// character boundary (so a typed character never matches the trail byte of
// one character and the lead byte of the next). An empty needle matches.
bool ContainsAtCharBoundary(std::string_view text, std::string_view needle);

// The mode of the popup: Hong Kong names (1) or mainland names (0).
enum : int { kSymbolSearchMainland = 0, kSymbolSearchHongKong = 1 };

// The name files a mode reads, in order.
std::vector<std::string> SymbolSearchFiles(int mode);

// The list line of an entry: "%-6s%s  %s" in the Hong Kong mode,
// "%-10s%-12s  %s" in the mainland mode (code, Chinese name, initials).
std::string FormatSymbolSearchLine(const SymbolSearchEntry& entry, int mode);

// One mode's list: its entries in list order with their list lines.
class CSymbolSearchList {
 public:
  // Name files larger than this, or with more entries, are refused.
  static constexpr uintmax_t kMaxFileBytes = 32u << 20;
  static constexpr size_t kMaxEntries = 500000;
  static constexpr size_t kMaxLineLength = 254;

  explicit CSymbolSearchList(int mode) : m_nMode(mode) {}

  int GetMode() const { return m_nMode; }
  bool IsEmpty() const { return m_entries.empty(); }
  size_t GetCount() const { return m_entries.size(); }
  const SymbolSearchEntry& GetEntry(size_t index) const { return m_entries[index]; }
  const std::string& GetLine(size_t index) const { return m_lines[index]; }

  // Appends the entries of one name file (read-only). A missing file adds
  // nothing and counts as read. Returns false for a file that cannot be
  // read (or is no regular file), an oversized file or too many entries;
  // what was read stays.
  // `codePageKind` 2 keeps the Chinese names in GB, else in Big5.
  bool LoadNameFile(const std::filesystem::path& path, int codePageKind);
  // The same over a file's bytes.
  bool LoadNameBytes(std::string_view bytes, int codePageKind);

  // Orders the list by the numeric value of the codes (equal values keep
  // their file order).
  void SortByCode();

  // The indexes of the entries whose code or initials contain `text`, or
  // whose English name (`language` 1) or Chinese name (otherwise)
  // contains it; case-sensitive, in list order. Appends to `out` after
  // clearing it.
  void FindMatches(std::string_view text, int language, std::vector<uint32_t>& out) const;
  // The same among the entries `within` (indexes in list order): the
  // matches of a text typed on from an earlier one are among its matches.
  void FilterMatches(std::string_view text, int language, const std::vector<uint32_t>& within,
                     std::vector<uint32_t>& out) const;

  void Clear();

 private:
  bool AddLine(std::string_view line, int codePageKind);

  int m_nMode;
  std::vector<SymbolSearchEntry> m_entries;
  std::vector<std::string> m_lines;
  std::unordered_set<std::string> m_upperCodes;  // Hong Kong mode: codes seen
  bool m_bSkipSection = false;
};

// The popup's state without a window: both lists, the mode shown, the
// lines matching the typed text and the selected line.
class CSymbolSearchModel {
 public:
  // Longest text taken from the entry field, in bytes.
  static constexpr size_t kMaxTextBytes = 99;

  explicit CSymbolSearchModel(std::filesystem::path folder = {}) : m_folder(std::move(folder)) {}

  // The folder the name files are read from.
  void SetFolder(std::filesystem::path folder) { m_folder = std::move(folder); }
  void SetCodePageKind(int kind) { m_nCodePageKind = kind; }
  int GetCodePageKind() const { return m_nCodePageKind; }

  // Makes the mode's list current, reading its files (then sorting) when
  // it is empty. Returns the name files that failed to read, in order.
  std::vector<std::string> Show(int mode);
  int GetMode() const { return m_nMode; }
  const CSymbolSearchList& GetCurrentList() const { return *m_pCurrentList; }
  CSymbolSearchList& GetList(int mode) { return mode == kSymbolSearchHongKong ? m_hongKongList : m_mainlandList; }

  // What the window does after a change of the entry field.
  enum class EEditAction { kNone, kRefilled, kChoose };
  // A change of the entry field (already upper-cased): an empty text
  // changes nothing; a text ending in a line feed asks for a choice;
  // otherwise the matches are refilled and the first is selected.
  EEditAction OnEditChange(std::string_view text, int language);
  // Empties the matches (a new show).
  void ClearMatches();

  const std::vector<uint32_t>& GetMatches() const { return m_matches; }
  const std::string& GetMatchLine(size_t row) const { return m_pCurrentList->GetLine(m_matches[row]); }
  const SymbolSearchEntry& GetMatchEntry(size_t row) const { return m_pCurrentList->GetEntry(m_matches[row]); }
  // The selected row, -1 for none.
  int GetSelection() const { return m_nSelection; }
  void SetSelection(int row);
  // Moves the selection by `delta` rows, stopping at the ends; false (the
  // key is not consumed) when there are no lines.
  bool MoveSelection(int delta);

  // The code of the selected line; none without a selection.
  std::optional<std::string> GetChosenCode() const;
  // The mainland popup hides when the focus leaves it and after a choice;
  // the Hong Kong popup stays.
  bool HidesOnChoice() const { return m_nMode == kSymbolSearchMainland; }
  bool HidesOnFocusLoss() const { return m_nMode == kSymbolSearchMainland; }

 private:
  std::filesystem::path m_folder;
  int m_nCodePageKind = 0;
  CSymbolSearchList m_mainlandList{kSymbolSearchMainland};
  CSymbolSearchList m_hongKongList{kSymbolSearchHongKong};
  CSymbolSearchList* m_pCurrentList = &m_hongKongList;
  int m_nMode = kSymbolSearchHongKong;
  std::vector<uint32_t> m_matches;
  int m_nSelection = -1;
  // What the matches were found for, so a text typed on only narrows them.
  std::string m_lastText;
  int m_nLastLanguage = 0;
  std::vector<uint32_t> m_scratch;
};

// Which mode a character typed into a page view opens the popup in, or -1:
// a chart view (`isChart`) whose tab holds "mainland.fpg" opens mode 0; a
// full page (`isFullPage`) with the pinyin input option on, in a tab that
// holds "hkexs.fpg", "hkexw.fpg" or "warrant.tab", opens mode 1. Page names
// are compared without regard to case.
int SymbolSearchModeForKey(bool isChart, bool isFullPage, bool pinYinInput, const std::vector<std::string>& tabPages);

// Where the popup goes, in screen pixels, given the main frame's client
// area: 200 by 180 with its left edge 202 left of the client area's right
// edge and its top 215 above its bottom edge.
struct CSymbolSearchPlace {
  int x = 0;
  int y = 0;
  int width = 200;
  int height = 180;
};
CSymbolSearchPlace SymbolSearchPlace(int clientLeft, int clientTop, int clientWidth, int clientHeight);

// The controls' places inside a client area of `width` by `height`.
struct CSymbolSearchLayout {
  struct Rect {
    int x, y, width, height;
  };
  Rect list;
  Rect edit;
  Rect closeButton;
};
CSymbolSearchLayout SymbolSearchLayout(int mode, int width, int height);
