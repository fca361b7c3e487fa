/*
 * Holds the decisions a tabbed frame makes about its tabs, apart from any window. Tab colours and
 * recently shown trees live in small lists that the caller must keep in step with the real tabs.
 * The colours travel through the workspace archive behind the holdings and a tag. The remaining
 * functions are lookups without lasting state: they classify pane trees and view classes, turn
 * file names into tab names and back, and map menu commands to predefined pages.
 */
#include "shell/frame/frame_tabs.h"

#include <algorithm>
#include <array>

#include "platform/strings.h"
#include "platform/trim.h"
#include "shell/frame/page_kinds.h"
#include "shell/holdings/holding_table.h"
#include "shell/view/view_client.h"

namespace {

// Nesting bound of the walks below: the trees come from files.
constexpr int kMaxTreeWalk = 64;

// Follows pane 0 downwards for as long as each tree has exactly one pane, and returns the
// innermost tree, whose pane is not a further tree. A split at any level, an empty tree or more
// than 64 levels gives null, and then `pane` is left unset.
const CViewPaneTree* SingleLeafParent(const CViewPaneTree& tree, int& pane) {
  const CViewPaneTree* node = &tree;
  for (int depth = 0; depth < kMaxTreeWalk; ++depth) {
    if (node->GetPaneCount() != 1) return nullptr;
    const CViewPaneTree* nested = node->GetPaneTree(0);
    if (nested == nullptr) {
      pane = 0;
      return node;
    }
    node = nested;
  }
  return nullptr;
}

}  // namespace

// ---- tab colours ----

void CTabColorList::Insert(int index, uint32_t color) {
  // A negative index inserts at the front. The clamp to the size keeps the iterator valid for an
  // index past the end.
  const size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), m_colors.size());
  m_colors.insert(m_colors.begin() + static_cast<std::ptrdiff_t>(at), color);
}

bool CTabColorList::Remove(int index) {
  if (index < 0 || static_cast<size_t>(index) >= m_colors.size()) return false;
  m_colors.erase(m_colors.begin() + index);
  return true;
}

bool CTabColorList::Move(int from, int to) {
  const int size = static_cast<int>(m_colors.size());
  if (from < 0 || from >= size || to < 0 || to >= size) return false;
  const uint32_t color = m_colors[static_cast<size_t>(from)];
  // `to` is the position in the finished list, so it needs no correction after the erase. With A B
  // C D, a move from 0 to 2 leaves B C D and then inserts at 2, giving B C A D. The largest `to`
  // equals the size after the erase, which is a valid place to append.
  m_colors.erase(m_colors.begin() + from);
  m_colors.insert(m_colors.begin() + to, color);
  return true;
}

bool CTabColorList::Set(int index, uint32_t color) {
  if (index < 0 || static_cast<size_t>(index) >= m_colors.size()) return false;
  m_colors[static_cast<size_t>(index)] = color;
  return true;
}

uint32_t CTabColorList::Get(int index, uint32_t fallback) const {
  if (index < 0 || static_cast<size_t>(index) >= m_colors.size()) return fallback;
  return m_colors[static_cast<size_t>(index)];
}

// ---- the frame's block ----

const CGuid& TabColorsTag() {
  static const CGuid tag =
      CGuid::FromFields(0x6F7F522C, 0xD510, 0x4724, {0xB5, 0x3A, 0xF2, 0x91, 0x15, 0xEC, 0xD1, 0x46});
  return tag;
}

void WriteColorArray(CArchive& ar, const std::vector<uint32_t>& colors) {
  ar.WriteCount(static_cast<uint32_t>(colors.size()));
  for (uint32_t color : colors) ar.WriteDword(color);
}

std::vector<uint32_t> ReadColorArray(CArchive& ar) {
  // The 4 is the byte size of one colour, by which the count is checked against the bytes left.
  // This has to come before the reserve, which would otherwise trust a count from a damaged file.
  const uint32_t count = ar.ReadCount(4);
  std::vector<uint32_t> colors;
  colors.reserve(count);
  for (uint32_t i = 0; i < count; ++i) colors.push_back(ar.ReadDword());
  return colors;
}

bool SerializeFrameBlock(CArchive& ar, CHoldingTable& holdings, std::vector<uint32_t>& colors) {
  if (ar.IsStoring()) {
    holdings.Serialize(ar);
    ar.WriteGuid(TabColorsTag());
    WriteColorArray(ar, colors);
    return true;
  }
  // The holdings are replaced before the tag is looked at, so a false return still means new
  // holdings with the old colours. The order of reading must match the storing branch above.
  holdings.Clear(true);
  holdings.Serialize(ar);
  if (!ar.ReadGuidTag(TabColorsTag())) return false;
  colors = ReadColorArray(ar);
  return true;
}

// ---- recent tabs ----

const void* CRecentTabList::Touch(const void* tree, bool remove) {
  // Trees are compared by address and not owned. A caller that destroys a tree should take it out
  // first, or the list keeps a dead address.
  auto it = std::find(m_trees.begin(), m_trees.end(), tree);
  if (remove) {
    if (it != m_trees.end()) m_trees.erase(it);
    return nullptr;
  }
  // Showing a listed tree again does not renew its place, so the order is that of first entry.
  // With A B C listed, touching A changes nothing; touching D then drops A, returns it and leaves
  // B C D.
  if (tree == nullptr || it != m_trees.end()) return nullptr;
  m_trees.push_back(tree);
  if (m_trees.size() <= kKeep) return nullptr;
  const void* oldest = m_trees.front();
  m_trees.erase(m_trees.begin());
  return oldest;
}

bool CRecentTabList::Contains(const void* tree) const {
  return std::find(m_trees.begin(), m_trees.end(), tree) != m_trees.end();
}

bool KeepsDataWhenHidden(std::string_view className) {
  return className == "CCorvantiViewHeadLine" || className == "CCorvantiViewIntraDay" ||
         className == "CCorvantiViewChart" || className == "CCorvantiViewMinder";
}

// ---- placeholder and page classes ----

void RegisterFrameStrings() {
  // Texts stand in the order English, Big5, GB. Some literals are broken before a letter such as e
  // or f because a hex escape takes in every hex digit that follows it; joining the pieces would
  // change the bytes.
  static const CResString kTexts[] = {
      {IDS_PLACEHOLDER_TAB, "EMPTY", "(\xB5L)", "(\xCE\xDE)"},
      {IDS_REPLACE_PANE_QUESTION,
       "Warning : Current Window already have contents! Click YES Replace current window or Click NO create new.",
       "\xC4\xB5\xA7i:\xB7\xED\xAB"
       "e\xB5\xA1\xA4"
       "f\xA4w\xA6\xB3\xA4\xBA\xAE"
       "e! Yes \xB4\xC0\xB4\xAB\xB7\xED\xAB"
       "e\xB5\xA1\xA4"
       "f\xA4\xBA\xAE"
       "e, No \xB3\xD0\xAB\xD8\xB7s\xB5\xA1\xA4"
       "f.",
       "\xBE\xAF\xB8\xE6:\xB5\xB1\xC7\xB0\xB4\xB0\xBF\xDA\xD2\xD1\xD3\xD0\xC4\xDA\xC8\xDD! Yes "
       "\xCC\xE6\xBB\xBB\xB5\xB1\xC7\xB0\xB4\xB0\xBF\xDA\xC4\xDA\xC8\xDD, No "
       "\xB4\xB4\xBD\xA8\xD0\xC2\xB4\xB0\xBF\xDA."},
  };
  RegisterStrings(kTexts);
}

bool IsSinglePaneTree(const CViewPaneTree& tree) {
  int pane = 0;
  const CViewPaneTree* parent = SingleLeafParent(tree, pane);
  return parent != nullptr && parent->GetPaneView(pane) != nullptr;
}

bool IsPlaceholderTree(const CViewPaneTree& tree) {
  int pane = 0;
  const CViewPaneTree* parent = SingleLeafParent(tree, pane);
  // The match is on the exact class name. Views of derived classes have longer names and so do not
  // count as placeholders.
  return parent != nullptr && parent->GetPaneView(pane) != nullptr && parent->GetPaneClassName(pane) == kBaseViewClass;
}

bool IsPageClassName(std::string_view className) {
  // This set differs from the caption table in page_captions.cpp: CCorvantiViewNews is listed here
  // but has no caption there, while the browser, filter and minder views are the other way round.
  // A new view class has to be considered for both.
  static constexpr std::array<std::string_view, 13> kPages = {
      "CCorvantiViewMonitor", "CCorvantiViewFullpage", "CCorvantiViewForex",     "CCorvantiViewChart",
      "CCorvantiViewMessage", "CCorvantiViewHeadLine", "CCorvantiViewText",      "CCorvantiViewIntraDay",
      "CCorvantiViewOption",  "CCorvantiViewTrade",    "CCorvantiViewPortfolio", "CCorvantiViewChartViewer",
      "CCorvantiViewNews"};
  return std::find(kPages.begin(), kPages.end(), className) != kPages.end();
}

// ---- tab files ----

bool IsWarrantTabFile(std::string_view fileName) { return EqualNoCase(PageFileTabName(fileName), "Warrant.tab"); }

std::string TabNameForFile(std::string_view path, int language) {
  if (IsWarrantTabFile(path)) {
    switch (language) {
      case 2: return "\xBB{\xAA\xD1\xC3\xD2";
      case 3: return "\xC8\xCF\xB9\xC9\xD6\xA4";
      default: return "WT";
    }
  }
  const std::string base = PageFileTabName(path);
  // Cuts at the first dot, so "a.b.tab" becomes "a". Without a dot, find gives npos and the whole
  // name stays.
  return base.substr(0, base.find('.'));
}

std::string DefaultTabFileName(std::string_view tabName) {
  std::string name;
  for (char c : tabName) {
    // The unsigned value matters where char is signed: bytes from 0x80 up would be negative there,
    // fall below 0x20 and be replaced.
    const auto u = static_cast<unsigned char>(c);
    // Only what a file name cannot hold; Big5 and GB bytes pass.
    name += (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
             c == '|' || u < 0x20)
                ? '_'
                : c;
  }
  // An empty name becomes "tab.tab", so a proposal has a base name in front of the extension.
  if (name.empty() || name == "." || name == "..") name = "tab";
  return name + ".tab";
}

// ---- predefined pages ----

const CPredefinedPage* FindPredefinedPage(int command) {
  static const CPredefinedPage kPages[] = {
      {33470, CPredefinedPage::kPageFile, "hkexs.fpg", "Show the fullpage for HongKong Stock\nHongKong Stock"},
      {33471, CPredefinedPage::kTabFile, "china.tab", "Show the fullpage for China Stock\nChina Stock"},
      {33472, CPredefinedPage::kPageFile, "snse01.fpg", "Show the fullpage for Singapore Stock\nSingapore Stock"},
      {33473, CPredefinedPage::kPageFile, "klse01.fpg", "Show the fullpage for Malaysia Stock\nMalaysia Stock"},
      {33474, CPredefinedPage::kViewClass, "CCorvantiViewFuture", "Show the fullpage for Futures\nFutures"},
      {33475, CPredefinedPage::kPageFile, "lme0.fpg", "Show the fullpage for London Metal\nLondon Metal"},
      {33476, CPredefinedPage::kPageFile, "hkjc01.fpg", "Show the fullpage for Hongkong Jockey\nHongkong Jockey"},
      {33477, CPredefinedPage::kPageFile, "mjc01.fpg", "Show the fullpage for Macau Jockey\nMacau Jockey"},
  };
  // The result points into a static table, so it stays valid and must not be freed. The target's
  // meaning depends on the action: a file name for two of them, a class name for kViewClass.
  for (const CPredefinedPage& page : kPages)
    if (page.command == command) return &page;
  return nullptr;
}
