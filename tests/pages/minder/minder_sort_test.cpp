/*
 * Checks how the rows of the page are ordered by a clicked column. SortItems rearranges a list of
 * item pointers and renumbers the rows from 1, or returns false and changes nothing when the
 * column has no sort key.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pages/minder/minder_sort.h"
#include "shell/doc/minder_item.h"

namespace CV_TEST_NS {

using namespace minder;

// The sign may stand apart from its digits, as in "- 2", which a plain number conversion would not
// read. A sign alone counts as 0.
TEST(MinderSort, SignedTexts) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"+ 1.5", 1.5}, {"- 2", -2}, {"-2", -2}, {"+2", 2}, {"3.25", 3.25}, {"", 0}, {"- ", 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(SignedText(c.text), c.value) << c.text;
}

// The items live in owned, which keeps its order; only the pointers in items are sorted.
// References returned by Add stay valid while owned grows, because each item has its own
// allocation.
struct Rows {
  std::vector<std::unique_ptr<CMinderItem>> owned;
  std::vector<CMinderItem*> items;
  CMinderItem& Add(const std::string& symbol) {
    owned.push_back(std::make_unique<CMinderItem>());
    owned.back()->m_strSymbol = symbol;
    // Rows start at 11, 12 and 13, so the 1, 2 and 3 expected later can only come from the sort.
    owned.back()->m_nRow = static_cast<int32_t>(owned.size()) + 10;
    items.push_back(owned.back().get());
    return *owned.back();
  }
  std::string Order() const {
    std::string out;
    for (const CMinderItem* item : items) out += item->m_strSymbol + "@" + std::to_string(item->m_nRow) + " ";
    return out;
  }
};

TEST(MinderSort, KeysByColumn) {
  Rows rows;
  CMinderItem& a = rows.Add("C");
  a.m_strLast = "10.2";
  a.m_strHigh = "10.5";
  a.m_strChange = "- 2";
  a.m_dVolume = 2500000;
  a.m_dLimitLow = 5;
  CMinderItem& b = rows.Add("A");
  b.m_strLast = "9.5";
  b.m_strHigh = "9.8";
  b.m_strChange = "+ 1.5";
  b.m_dVolume = 1500;
  CMinderItem& c = rows.Add("B");
  c.m_strLast = "9.5000001";
  c.m_strHigh = "100";
  c.m_strChange = "0";
  c.m_dVolume = 3000000;
  c.m_dLimitLow = 1;

  // The cases share one list, and their order matters. The descending sort leaves C, B, A; the
  // sort by last price then keeps B before A because their keys count as equal. High values
  // compare as numbers: 9.8, 10.5, 100.
  struct Case {
    int column;
    bool descending;
    const char* order;
  } cases[] = {
      {0, false, "A@1 B@2 C@3 "},
      {0, true, "C@1 B@2 A@3 "},
      // 9.5 and 9.5000001 are equal keys: they keep the order of the last sort.
      {2, false, "B@1 A@2 C@3 "},
      {3, false, "A@1 C@2 B@3 "},
      {6, false, "A@1 C@2 B@3 "},
      {8, true, "A@1 B@2 C@3 "},
      // An unset low limit (-1) comes first.
      {11, false, "A@1 B@2 C@3 "},
  };
  for (const Case& k : cases) {
    ASSERT_TRUE(SortItems(rows.items, k.column, k.descending)) << k.column;
    EXPECT_EQ(rows.Order(), k.order) << "column " << k.column << (k.descending ? " descending" : "");
  }
  // Bid, ask, the bid/ask limits and the remark have no key: nothing moves.
  const std::string before = rows.Order();
  for (int column : {4, 5, 13, 14, 15, 16, 17}) {
    EXPECT_FALSE(HasSortKey(column));
    EXPECT_FALSE(SortItems(rows.items, column, false));
    EXPECT_EQ(rows.Order(), before);
  }
}

}  // namespace CV_TEST_NS
