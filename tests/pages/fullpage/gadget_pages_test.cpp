/*
 * Table-driven checks of what gadget pages do with typed input. Row lists and integers go in as
 * text and come out as an optional result, so refused text stays distinct from an empty list or a
 * zero. A further test writes a field through a member pointer, to one object or to a list of
 * them, and the last maps a field number by interface language.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pages/fullpage/gadget_pages.h"
#include "pages/fullpage/page_objects.h"

namespace CV_TEST_NS {

using Rows = std::vector<std::string>;

// A reversed range comes out ascending (7-5 gives 5, 6, 7), while the comma-separated parts keep
// their typed order, so 5,1-2 is not sorted.
TEST(GadgetPagesTest, ListRowsFromTheirText) {
  const struct {
    const char* rowText;
    std::optional<Rows> rows;
  } cases[] = {
      {"1-3,5", Rows{"+1", "+2", "+3", "+5"}},
      {"3-1", Rows{"+1", "+2", "+3"}},
      {"7-5", Rows{"+5", "+6", "+7"}},
      {"8", Rows{"+8"}},
      {"", Rows{}},
      {"   ", Rows{}},
      {" 2 , 4-5 ", Rows{"+2", "+4", "+5"}},
      {"5,1-2", Rows{"+5", "+1", "+2"}},
      {"65535", Rows{"+65535"}},
      // Past 16 bits, or rows without end, are refused whole.
      {"65536", std::nullopt},
      {"1-999999999", std::nullopt},
      {"0-1000", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildListRows(c.rowText), c.rows) << c.rowText;
  // 1-1000 fills the limit exactly, whereas 0-1000 above is one row too long. The assert ends the
  // test before an empty optional would be dereferenced.
  ASSERT_TRUE(BuildListRows("1-1000").has_value());
  EXPECT_EQ(BuildListRows("1-1000")->size(), kMaxListRows);
}

TEST(GadgetPagesTest, IntegerFieldsAreCheckedWithTheirMessages) {
  const struct {
    const char* text;
    long low, high;
    std::optional<long> value;
    const char* message;
  } cases[] = {
      {"3", 0, 10, 3, ""},
      {" 10 ", 0, 10, 10, ""},
      {"11", 0, 10, std::nullopt, "Please enter an integer between 0 and 10."},
      {"-1", 0, 10, std::nullopt, "Please enter an integer between 0 and 10."},
      {"49", 50, 20000, std::nullopt, "Please enter an integer between 50 and 20000."},
      {"1x", 0, 10, std::nullopt, "Please enter an integer."},
      {"", 0, 10, std::nullopt, "Please enter an integer."},
  };
  for (const auto& c : cases) {
    const CGadgetIntCheck check = CheckGadgetInt(c.text, c.low, c.high);
    EXPECT_EQ(check.value, c.value) << c.text;
    EXPECT_EQ(check.message, c.message) << c.text;
  }
  EXPECT_EQ(CheckGadgetUnsigned("300").value, 300);
  EXPECT_EQ(CheckGadgetUnsigned("-3").message, "Please enter a positive integer.");
}

TEST(GadgetPagesTest, MultiModeWritesAFieldOnlyWhenItDiffersFromThePrimary) {
  CGadgetStaticObj a, b, primary;
  a.m_name = "a";
  b.m_name = "b";
  primary.m_name = "Price";
  a.m_borderWidth = 4;
  std::vector<CGadgetObj*> list{&a, &b, &primary};
  // Left as the primary had it: nothing is written.
  EXPECT_FALSE(ApplyGadgetField<CGadgetObj>(primary, &list, &CGadgetObj::m_name, std::string("Price")));
  // The name of a differs from the primary's, yet it survives: the new value is compared with the
  // primary, not with the list members.
  EXPECT_EQ(a.m_name, "a");
  // Only letter case differs where case does not count.
  EXPECT_FALSE(ApplyGadgetField<CGadgetObj>(primary, &list, &CGadgetObj::m_name, std::string("PRICE"), true));
  EXPECT_EQ(primary.m_name, "Price");
  // Changed: written to every object of the list.
  EXPECT_TRUE(ApplyGadgetField<CGadgetObj>(primary, &list, &CGadgetObj::m_borderWidth, int32_t{7}));
  // The primary is in the list too, so this loop covers it.
  for (auto* o : list) EXPECT_EQ(o->m_borderWidth, 7);
  // Single mode: the primary alone.
  EXPECT_TRUE(ApplyGadgetField<CGadgetObj>(primary, nullptr, &CGadgetObj::m_name, std::string("Other")));
  EXPECT_EQ(primary.m_name, "Other");
  EXPECT_EQ(a.m_name, "a");
}

TEST(GadgetPagesTest, Field118IsStoredAs119InTheChineseInterfaces) {
  EXPECT_EQ(StoredLogicalField(118, 1), 118);
  EXPECT_EQ(StoredLogicalField(118, 2), 119);
  EXPECT_EQ(StoredLogicalField(118, 3), 119);
  EXPECT_EQ(StoredLogicalField(117, 3), 117);
}

}  // namespace CV_TEST_NS
