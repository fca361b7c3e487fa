// The child frame's rules without windows: tab colours, the frame's block of
// the workspace file (hand-written bytes), the recent-tab list, placeholder
// recognition, tab-file names and the predefined pages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/archive.h"
#include "shell/frame/frame_tabs.h"
#include "shell/holdings/holding_table.h"
#include "shell/view/view_client.h"
#include "support/hex.h"

namespace CV_TEST_NS {

using testsupport::Hex;

// An empty holdings table: no rows, then its two note tags.
const char* const kEmptyHoldings =
    "00 00 00 00"
    " 1F 34 4B 01 31 23 6E 44 A9 EC FA 58 B7 B8 D7 AB"
    " 26 5D D5 9E 68 B9 CB 44 9E 73 F4 C9 9E CB 63 C3";
// Sixteen bytes that announce the colour array. A block in which they do not follow the holdings
// makes SerializeFrameBlock return false and leave the caller's colours alone.
const char* const kColorTag = " 2C 52 7F 6F 10 D5 24 47 B5 3A F2 91 15 EC D1 46";

TEST(FrameTabColors, EveryChangeKeepsTheColourAtItsTabsIndex) {
  CTabColorList list;
  list.Insert(0, 0xA);
  list.Insert(5, 0xB);   // past the end: appended
  list.Insert(1, 0xC);   // between
  list.Insert(-3, 0xD);  // before the first
  // The list grows as A, then A B, then A C B, then D A C B: an index outside the list is pulled
  // to the nearer end instead of being refused.
  EXPECT_EQ(list.Colors(), (std::vector<uint32_t>{0xD, 0xA, 0xC, 0xB}));

  // A tab dragged right lands after its target, one dragged left before it.
  ASSERT_TRUE(list.Move(0, 2));
  // The second argument of Move is the tab's final index. Taking 0xD out leaves A, C, B, and
  // putting it back at 2 gives A, C, D, B, so it lands after 0xC, which had been at index 2.
  EXPECT_EQ(list.Colors(), (std::vector<uint32_t>{0xA, 0xC, 0xD, 0xB}));
  ASSERT_TRUE(list.Move(3, 0));
  EXPECT_EQ(list.Colors(), (std::vector<uint32_t>{0xB, 0xA, 0xC, 0xD}));

  ASSERT_TRUE(list.Remove(1));
  EXPECT_EQ(list.Colors(), (std::vector<uint32_t>{0xB, 0xC, 0xD}));

  // Out-of-range requests change nothing.
  EXPECT_FALSE(list.Remove(3));
  EXPECT_FALSE(list.Remove(-1));
  // Index 3 equals the size here. Insert would append at such an index, but Move needs an existing
  // position at both ends.
  EXPECT_FALSE(list.Move(0, 3));
  EXPECT_FALSE(list.Set(7, 1));
  EXPECT_EQ(list.Colors(), (std::vector<uint32_t>{0xB, 0xC, 0xD}));
  // Index 2 is the last one with a colour, so the fallback passed as second argument is ignored;
  // index 3 has none and gets it.
  EXPECT_EQ(list.Get(2, 0x99), 0xDu);
  EXPECT_EQ(list.Get(3, 0x99), 0x99u);
}

TEST(FrameArchiveBlock, StoresHoldingsTagAndColoursByteForByte) {
  CHoldingTable holdings;
  std::vector<uint32_t> colors{0x000000FF, 0x00C0C0C0};
  // An archive made without bytes stores and one made from bytes loads, so the same
  // SerializeFrameBlock call serves both directions.
  CArchive ar;
  EXPECT_TRUE(SerializeFrameBlock(ar, holdings, colors));
  // The count is a 16-bit word and each colour 32 bits, low byte first: 2 becomes 02 00 and
  // 0x00C0C0C0 becomes C0 C0 C0 00.
  EXPECT_EQ(ar.GetBuffer(), Hex(std::string(kEmptyHoldings) + kColorTag + " 02 00  FF 00 00 00  C0 C0 C0 00"));
}

TEST(FrameArchiveBlock, ReadsTheColoursAfterTheirTag) {
  // Three colours, then the tab count of the next section.
  CArchive ar(
      Hex(std::string(kEmptyHoldings) + kColorTag + " 03 00  01 00 00 00  02 00 00 00  03 00 00 00" + " 07 00 00 00"));
  CHoldingTable holdings;
  // Starts with a colour of its own to show that loading replaces the vector and does not append
  // to it.
  std::vector<uint32_t> colors{0x55};
  ASSERT_TRUE(SerializeFrameBlock(ar, holdings, colors));
  EXPECT_EQ(colors, (std::vector<uint32_t>{1, 2, 3}));
  // Reading must stop right after the third colour. One byte more or less and the next section's
  // tab count would not come out as 7.
  EXPECT_EQ(ar.ReadInt(), 7);
}

TEST(FrameArchiveBlock, OlderBlockWithoutTheTagPushesTheBytesBack) {
  // The next section (a tab count of 3) follows the holdings directly.
  CArchive ar(Hex(std::string(kEmptyHoldings) + " 03 00 00 00  04 00 45 4D 50 54"));
  // Only ten bytes follow the holdings, fewer than the tag's sixteen, so looking for the tag must
  // cope with a short read without throwing.
  CHoldingTable holdings;
  std::vector<uint32_t> colors{0x11, 0x22};
  EXPECT_FALSE(SerializeFrameBlock(ar, holdings, colors));
  EXPECT_EQ(colors, (std::vector<uint32_t>{0x11, 0x22}));
  // The bytes looked at for the tag are back in the archive, so the next section still reads its
  // count from its first byte.
  EXPECT_EQ(ar.ReadInt(), 3);

  // A block that ends right after the holdings counts as untagged too.
  CArchive shortAr(Hex(kEmptyHoldings));
  EXPECT_FALSE(SerializeFrameBlock(shortAr, holdings, colors));
  EXPECT_EQ(colors.size(), 2u);
}

TEST(FrameArchiveBlock, ColourCounts) {
  // The long count form: 0xFFFF, then 32 bits.
  CArchive longForm(Hex("FF FF 02 00 00 00  0A 00 00 00  0B 00 00 00"));
  EXPECT_EQ(ReadColorArray(longForm), (std::vector<uint32_t>{0xA, 0xB}));

  // A count the data cannot hold is refused before anything is made, and
  // the colours in hand stay.
  CArchive hostile(Hex(std::string(kEmptyHoldings) + kColorTag + " FF FF FF FF FF 7F  01 00 00 00"));
  CHoldingTable holdings;
  std::vector<uint32_t> colors{0x42};
  // The count reads 0x7FFFFFFF while four bytes follow, enough for one colour. The throw has to
  // come before the caller's vector is assigned.
  EXPECT_THROW(SerializeFrameBlock(hostile, holdings, colors), CArchiveException);
  EXPECT_EQ(colors, (std::vector<uint32_t>{0x42}));

  // The short count form promises two colours, eight bytes, and only four are there.
  CArchive truncated(Hex("02 00  01 00 00 00"));
  EXPECT_THROW(ReadColorArray(truncated), CArchiveException);
}

TEST(FrameRecentTabs, KeepsTheLastThreeAndHandsBackTheOldest) {
  // Only the addresses matter: the list holds the trees as plain pointers and hands them back
  // without looking inside.
  int trees[5] = {};
  // Touch returns the tree that lost its place, or null when none did. Its second argument is true
  // when the tab is being removed.
  CRecentTabList list;
  EXPECT_EQ(list.Touch(&trees[0], false), nullptr);
  EXPECT_EQ(list.Touch(&trees[1], false), nullptr);
  EXPECT_EQ(list.Touch(&trees[2], false), nullptr);
  // Shown again: stays where it is, nothing released.
  EXPECT_EQ(list.Touch(&trees[0], false), nullptr);
  // The order is that of first showing. Touching tree 0 again does not make it newer, which is why
  // it is the one the fourth tab pushes out.
  EXPECT_EQ(list.Trees(), (std::vector<const void*>{&trees[0], &trees[1], &trees[2]}));
  // A fourth tab pushes out the oldest.
  EXPECT_EQ(list.Touch(&trees[3], false), &trees[0]);
  EXPECT_EQ(list.Trees(), (std::vector<const void*>{&trees[1], &trees[2], &trees[3]}));
  // A removed tab frees its place without releasing anyone.
  EXPECT_EQ(list.Touch(&trees[2], true), nullptr);
  EXPECT_EQ(list.Touch(&trees[4], false), nullptr);
  EXPECT_FALSE(list.Contains(&trees[2]));
  EXPECT_EQ(list.Touch(nullptr, false), nullptr);
  // Removing tree 2 left 1 and 3, tree 4 took the third place, and the null tab added nothing.
  EXPECT_EQ(list.Trees().size(), 3u);
}

TEST(FrameRecentTabs, ViewsThatKeepTheirData) {
  for (const char* kept :
       {"CCorvantiViewHeadLine", "CCorvantiViewIntraDay", "CCorvantiViewChart", "CCorvantiViewMinder"})
    EXPECT_TRUE(KeepsDataWhenHidden(kept)) << kept;
  // The class name must match whole and in case: CCorvantiViewChartViewer begins with a kept name
  // and ccorvantiviewchart differs only in case, yet neither counts.
  for (const char* reset : {"CCorvantiViewMonitor", "CCorvantiView", "CCorvantiViewChartViewer", "ccorvantiviewchart"})
    EXPECT_FALSE(KeepsDataWhenHidden(reset)) << reset;
}

// A tree described by hand: panes are either nested trees or views by class.
class FakeTree : public CViewPaneTree {
 public:
  struct Pane {
    std::string className;
    std::unique_ptr<FakeTree> nested;
    // Not owned, unlike nested: the view must outlive the tree. It is null for a nested pane.
    CViewDataClient* view = nullptr;
  };
  std::vector<Pane> panes;

  // Returns the tree itself so that several panes can be added in one statement.
  FakeTree& View(const std::string& className, CViewDataClient* view) {
    panes.push_back({className, nullptr, view});
    return *this;
  }
  FakeTree& Nested(std::unique_ptr<FakeTree> tree) {
    panes.push_back({"CSplitExWnd", std::move(tree), nullptr});
    return *this;
  }
  int GetPaneCount() const override { return static_cast<int>(panes.size()); }
  // The index is not checked, so callers must stay below GetPaneCount.
  std::string GetPaneClassName(int pane) const override { return panes[static_cast<size_t>(pane)].className; }
  const CViewPaneTree* GetPaneTree(int pane) const override { return panes[static_cast<size_t>(pane)].nested.get(); }
  CViewDataClient* GetPaneView(int pane) const override { return panes[static_cast<size_t>(pane)].view; }
};

TEST(FramePlaceholder, RecognisedByWhatTheTabHoldsNotByItsName) {
  // The two clients only supply non-null view pointers for the panes.
  CViewDataClient a, b;
  FakeTree empty;
  empty.View("CCorvantiView", &a);
  EXPECT_TRUE(IsPlaceholderTree(empty));
  EXPECT_TRUE(IsSinglePaneTree(empty));

  FakeTree chart;
  chart.View("CCorvantiViewChart", &a);
  EXPECT_FALSE(IsPlaceholderTree(chart));
  EXPECT_TRUE(IsSinglePaneTree(chart));

  auto inner = std::make_unique<FakeTree>();
  inner->View("CCorvantiView", &a);
  FakeTree nested;
  nested.Nested(std::move(inner));
  // Nesting is looked through: the one outer pane is a splitter, and the single pane inside it is
  // an empty view.
  EXPECT_TRUE(IsPlaceholderTree(nested));

  FakeTree split;
  split.View("CCorvantiView", &a).View("CCorvantiView", &b);
  // Both panes have the placeholder's class, but two of them make a layout that is not a
  // placeholder.
  EXPECT_FALSE(IsPlaceholderTree(split));
  EXPECT_FALSE(IsSinglePaneTree(split));

  FakeTree noView;
  // The class name alone is not enough; a pane without a view object fails both checks.
  noView.View("CCorvantiView", nullptr);
  EXPECT_FALSE(IsPlaceholderTree(noView));
  EXPECT_FALSE(IsSinglePaneTree(noView));
}

TEST(FramePlaceholder, PageClasses) {
  for (const char* page : {"CCorvantiViewMonitor", "CCorvantiViewFullpage", "CCorvantiViewChartViewer",
                           "CCorvantiViewNews", "CCorvantiViewPortfolio"})
    EXPECT_TRUE(IsPageClassName(page)) << page;
  // A class that a predefined command opens need not be a page class: CCorvantiViewFuture, the
  // target of command 33474, is refused here.
  for (const char* other : {"CCorvantiView", "CCorvantiViewFuture", "CCorvantiViewMinder", "CSplitExWnd", ""})
    EXPECT_FALSE(IsPageClassName(other)) << other;
}

TEST(FrameTabFiles, TabNamesFromFileNames) {
  struct Case {
    const char* path;
    int language;
    std::string name;
  };
  // The name is what stands between the directory and the first dot, so a.b.tab gives a. The
  // warrant name is looked up by the whole file name without regard to case, so Warrant.tab.bak
  // keeps its plain name.
  const Case cases[] = {
      {"china.tab", 1, "china"},
      {"/home/u/pages/2X2.tab", 1, "2X2"},
      {"a.b.tab", 1, "a"},
      {"noext", 1, "noext"},
      {"Warrant.tab", 1, "WT"},
      {"/x/WARRANT.TAB", 1, "WT"},
      {"warrant.tab", 2, "\xBB{\xAA\xD1\xC3\xD2"},
      {"warrant.tab", 3, "\xC8\xCF\xB9\xC9\xD6\xA4"},
      {"Warrant.tab.bak", 1, "Warrant"},
  };
  for (const Case& c : cases) EXPECT_EQ(TabNameForFile(c.path, c.language), c.name) << c.path;
}

TEST(FrameTabFiles, ProposedFileNames) {
  EXPECT_EQ(DefaultTabFileName("2X2"), "2X2.tab");
  // Each path separator or colon becomes an underscore, so a tab's title cannot lead into another
  // directory.
  EXPECT_EQ(DefaultTabFileName("a/b\\c:d"), "a_b_c_d.tab");
  // A name made only of dots falls back to tab, just as an empty one does.
  EXPECT_EQ(DefaultTabFileName(".."), "tab.tab");
  EXPECT_EQ(DefaultTabFileName(""), "tab.tab");
  EXPECT_EQ(DefaultTabFileName("(\xB5L)"), "(\xB5L).tab");
}

TEST(FramePredefinedPages, CommandsAndWhatTheyOpen) {
  // The action says how the target is to be read: as a page file, a tab file or the class name of
  // a view.
  const CPredefinedPage* hk = FindPredefinedPage(33470);
  ASSERT_NE(hk, nullptr);
  EXPECT_EQ(hk->action, CPredefinedPage::kPageFile);
  EXPECT_STREQ(hk->target, "hkexs.fpg");
  const CPredefinedPage* china = FindPredefinedPage(33471);
  ASSERT_NE(china, nullptr);
  EXPECT_EQ(china->action, CPredefinedPage::kTabFile);
  EXPECT_STREQ(china->target, "china.tab");
  const CPredefinedPage* futures = FindPredefinedPage(33474);
  ASSERT_NE(futures, nullptr);
  EXPECT_EQ(futures->action, CPredefinedPage::kViewClass);
  EXPECT_STREQ(futures->target, "CCorvantiViewFuture");
  EXPECT_STREQ(FindPredefinedPage(33477)->target, "mjc01.fpg");
  // The ids on either side of 33470 to 33477 belong to no page and give null.
  EXPECT_EQ(FindPredefinedPage(33469), nullptr);
  EXPECT_EQ(FindPredefinedPage(33478), nullptr);
}

}  // namespace CV_TEST_NS
