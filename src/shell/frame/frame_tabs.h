// Rules of the child frame's tabs that need no window: the colour kept per
// tab, the short list of recently shown tabs that keep their views' data,
// what counts as a placeholder tab, the page classes, the names of tab files
// and the tabs they become, the predefined exchange pages, and the colour
// array of the frame's block in the workspace file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archive.h"

class CHoldingTable;
class CViewPaneTree;

// ---- tab colours ----

// One colour per tab, at the tab's index: every change to the tabs makes the
// same change here, so a colour always travels with its tab.
class CTabColorList {
 public:
  size_t Size() const { return m_colors.size(); }
  const std::vector<uint32_t>& Colors() const { return m_colors; }
  // Inserts at `index`; an index past the end appends.
  void Insert(int index, uint32_t color);
  // False for an index outside the list (nothing changes).
  bool Remove(int index);
  // The entry at `from` goes to `to` (the others close up), as a tab strip
  // moves a tab. False (nothing changes) for an index outside the list.
  bool Move(int from, int to);
  bool Set(int index, uint32_t color);
  // The entry, or `fallback` when the list is shorter.
  uint32_t Get(int index, uint32_t fallback) const;
  void Assign(std::vector<uint32_t> colors) { m_colors = std::move(colors); }

 private:
  std::vector<uint32_t> m_colors;
};

// ---- the frame's block of the workspace file ----

// The tag before the tab colours: {6F7F522C-D510-4724-B53A-F29115ECD146}.
const CGuid& TabColorsTag();
// The class library's array of 32-bit values: a count (16 bits, or 0xFFFF
// and 32 bits), then the values.
void WriteColorArray(CArchive& ar, const std::vector<uint32_t>& colors);
// Bounded by the bytes left: a count the data cannot hold throws
// CArchiveException before anything is allocated.
std::vector<uint32_t> ReadColorArray(CArchive& ar);
// The whole block: the holdings, the tag, the colours. Loading empties the
// holdings and reads them; the colours are read only after their tag, else
// the bytes are pushed back and `colors` is left as it was. Returns whether
// the colours were read (always true when storing).
bool SerializeFrameBlock(CArchive& ar, CHoldingTable& holdings, std::vector<uint32_t>& colors);

// ---- recently shown tabs ----

// The trees of the last three tabs shown, oldest first. Only they keep the
// data of all their views; a tree pushed out is handed back to be released.
class CRecentTabList {
 public:
  static constexpr size_t kKeep = 3;

  // remove: takes the tree out. Otherwise a listed tree stays where it is
  // and a new one is appended; when that makes more than kKeep, the oldest
  // is dropped and returned (null when nothing was dropped).
  const void* Touch(const void* tree, bool remove);
  bool Contains(const void* tree) const;
  const std::vector<const void*>& Trees() const { return m_trees; }
  void Clear() { m_trees.clear(); }

 private:
  std::vector<const void*> m_trees;
};

// Views that keep their subscriptions when their tab drops out of the recent
// list: headline, intraday, chart and minder views (and monitors that feed an
// export link, which the caller checks).
bool KeepsDataWhenHidden(std::string_view className);

// ---- placeholder and page classes ----

// The class of an empty pane.
inline constexpr std::string_view kBaseViewClass = "CCorvantiView";
inline constexpr std::string_view kSplitterClass = "CSplitExWnd";
// The placeholder tab's name (string 16585: "EMPTY" in English).
inline constexpr int IDS_PLACEHOLDER_TAB = 16585;
// "Warning : Current Window already have contents! ..."
inline constexpr int IDS_REPLACE_PANE_QUESTION = 34203;
// The texts above in the three languages (idempotent).
void RegisterFrameStrings();

// A tree of one pane, recursively, down to one view.
bool IsSinglePaneTree(const CViewPaneTree& tree);
// A placeholder tab is recognised by what it holds, not by its name: one
// pane, recursively, holding an empty base view. A tab the user named like
// the placeholder but filled is never one.
bool IsPlaceholderTree(const CViewPaneTree& tree);
// The thirteen classes a page command may place.
bool IsPageClassName(std::string_view className);

// ---- tab files ----

// "Warrant.tab" in any case: the linked warrant layout.
bool IsWarrantTabFile(std::string_view fileName);
// The name of the tab a tab file becomes: the warrant layout's own name in
// the interface language (`language` 1 English, 2 Traditional, 3 Simplified
// Chinese), any other file its base name up to the first '.'.
std::string TabNameForFile(std::string_view path, int language);
// The file name proposed when a tab is saved: its name (characters that
// cannot stand in a file name replaced) followed by ".tab".
std::string DefaultTabFileName(std::string_view tabName);

// ---- predefined exchange pages ----

struct CPredefinedPage {
  enum EAction { kPageFile, kTabFile, kViewClass };
  int command;
  EAction action;
  const char* target;   // page or tab file (program folder) or view class
  const char* toolTip;  // "description\nshort name"
};
inline constexpr int kFirstPredefinedPage = 33470;
inline constexpr int kLastPredefinedPage = 33477;
// Null for a command outside 33470-33477.
const CPredefinedPage* FindPredefinedPage(int command);

// ---- command ids of the frame's own handlers ----
enum : int {
  ID_PREV_TAB = 20004,
  ID_NEXT_TAB = 20005,
  ID_NEXT_PANE = 33832,
  ID_PREV_PANE = 33833,
  ID_TAB_ADD = 10650,
  ID_TAB_LOAD = 10651,
  ID_TAB_SAVE = 10652,
  ID_TAB_DELETE = 10653,
  ID_TABMENU_DELETE = 43800,
  ID_TABMENU_INSERT = 43801,
  ID_TABMENU_RENAME = 43802,
};
