// Alert items as the default texts and the chart file hold them, and the
// reading of default parameter strings.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "settings/app_settings.h"
#include "settings/chart_settings.h"
#include "studies/framework/study_minder.h"
#include "studies/framework/study_params.h"

namespace CV_TEST_NS {

// Switches LC_NUMERIC to a locale with a decimal comma for its lifetime;
// `active` is false when none is installed.
class CommaLocale {
 public:
  // Tries the names in turn and keeps the first the system knows. setlocale returns null and
  // changes nothing for an unknown name, so with none installed the locale stays as it was.
  CommaLocale() {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string of its own, because a later setlocale call may overwrite the text the
    // returned pointer leads to.
    m_saved = old ? old : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "ru_RU.UTF-8"})
      if (std::setlocale(LC_NUMERIC, name)) {
        active = true;
        break;
      }
  }
  // Runs on a skipped test too, since GTEST_SKIP returns from the test body; later tests get the
  // earlier locale back.
  ~CommaLocale() { std::setlocale(LC_NUMERIC, m_saved.c_str()); }
  bool active = false;

 private:
  std::string m_saved;
};

// Sets all seven fields, so an expected item never leans on the defaults under test.
CStudyMinderItem Item(int32_t mode, int32_t line, int32_t condition, double value, int32_t other, double from,
                      double to) {
  CStudyMinderItem item;
  item.m_mode = mode;
  item.m_line = line;
  item.m_condition = condition;
  item.m_value = value;
  item.m_otherLine = other;
  item.m_bandFrom = from;
  item.m_bandTo = to;
  return item;
}

// Compares doubles exactly. The label names the failing case, as the line number alone does not
// inside a loop.
void ExpectItem(const CStudyMinderItem& got, const CStudyMinderItem& want, const std::string& label) {
  EXPECT_EQ(got.m_mode, want.m_mode) << label;
  EXPECT_EQ(got.m_line, want.m_line) << label;
  EXPECT_EQ(got.m_condition, want.m_condition) << label;
  EXPECT_EQ(got.m_value, want.m_value) << label;
  EXPECT_EQ(got.m_otherLine, want.m_otherLine) << label;
  EXPECT_EQ(got.m_bandFrom, want.m_bandFrom) << label;
  EXPECT_EQ(got.m_bandTo, want.m_bandTo) << label;
}

TEST(StudyMinderItem, NewItemsAndValidity) {
  const CStudyMinderItem fresh;
  ExpectItem(fresh, Item(1, 0, 0, 0.0, -1, 0.0, 0.0), "new");
  EXPECT_TRUE(fresh.IsValid());
  // Mode must be 0 or 1 and condition 0 to 3. The cases sit on both sides of each limit: 1/3
  // passes, 1/4 and 2/0 do not.
  const struct {
    int32_t mode, condition;
    bool valid;
  } cases[] = {{0, 0, true},   {1, 3, true},  {0, 2, true},   {2, 0, false},
               {-1, 1, false}, {1, 4, false}, {0, -1, false}, {1, 1000, false}};
  for (const auto& c : cases)
    EXPECT_EQ(Item(c.mode, 0, c.condition, 0, 0, 0, 0).IsValid(), c.valid) << c.mode << "/" << c.condition;

  CStudyMinderItem item;
  item.SetLineCross(2, CStudyMinderItem::kLineDown, 4, 1.0, 2.0);
  ExpectItem(item, Item(0, 2, 3, 0.0, 4, 1.0, 2.0), "line cross");
  item.SetValueCross(1, CStudyMinderItem::kValueUp, 30.0, 0.0, 0.0);
  ExpectItem(item, Item(1, 1, 0, 30.0, 4, 0.0, 0.0), "value cross keeps the other line");
}

// One end is enough and its sign does not matter. The limit lies between 0.000001, which still
// counts as zero, and 0.00002, which does not.
TEST(StudyMinderItem, BandIsSetWhenAnEndIsAwayFromZero) {
  const struct {
    double from, to;
    bool band;
  } cases[] = {{0, 0, false}, {0.000001, -0.000001, false}, {0, 10, true}, {-5, 0, true}, {0.00002, 0, true}};
  for (const auto& c : cases) EXPECT_EQ(Item(1, 0, 0, 0, 0, c.from, c.to).HasBand(), c.band) << c.from << " " << c.to;
}

// The fields are mode, line and condition, then the other line in mode 0 or the value otherwise,
// then the two band ends. A field counts only when a comma closes it: "1,2" sets mode 1 but leaves
// line at 0. A closed field without a number reads as 0, so "x,y,z," gives mode 0 and not the
// default 1.
TEST(StudyMinderItem, ParseReadsOnlyCommaTerminatedFields) {
  const struct {
    const char* text;
    CStudyMinderItem want;
  } cases[] = {
      {"1,2,0,35.5,10,20,", Item(1, 2, 0, 35.5, -1, 10, 20)},
      {"0,1,3,2,0.5,1.5,", Item(0, 1, 3, 0.0, 2, 0.5, 1.5)},
      {"1,2,0,35.5", Item(1, 2, 0, 0.0, -1, 0, 0)},  // the value has no comma
      {"1,2", Item(1, 0, 0, 0.0, -1, 0, 0)},
      {"", Item(1, 0, 0, 0.0, -1, 0, 0)},
      {"x,y,z,", Item(0, 0, 0, 0.0, -1, 0, 0)},
      {" 1, 3 ,2,-7.25e1,", Item(1, 3, 2, -72.5, -1, 0, 0)},
      {"5,0,9,1,", Item(5, 0, 9, 1.0, -1, 0, 0)},  // read as it is, not checked
  };
  for (const auto& c : cases) {
    // A fresh item for each case, so a field the text leaves out shows its default, such as other
    // line -1, and not a value from the case before.
    CStudyMinderItem item;
    item.Parse(c.text);
    ExpectItem(item, c.want, c.text);
  }
}

TEST(StudyMinderItem, FormatWritesSixDecimalsAndParsesBack) {
  const struct {
    CStudyMinderItem item;
    const char* text;
  } cases[] = {
      {Item(1, 0, 2, 70.0, -1, 0, 0), "1,0,2,70.000000,0.000000,0.000000,"},
      {Item(0, 1, 3, 99.0, 2, 10, -20.5), "0,1,3,2,10.000000,-20.500000,"},
      {Item(1, 0, 0, -0.5, 3, 0, 0), "1,0,0,-0.500000,0.000000,0.000000,"},
      {Item(1, 0, 0, 1e20, 0, 0, 0), "1,0,0,100000000000000000000.000000,0.000000,0.000000,"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.item.Format(), c.text);
    CStudyMinderItem back;
    back.Parse(c.item.Format());
    // Texts are compared, not items, because the unwritten field does not come back.
    EXPECT_EQ(back.Format(), c.text);
  }
  // A value too long for a fixed buffer is written whole and reads back.
  for (double value : {1e300, -std::numeric_limits<double>::max()}) {
    const std::string huge = Item(1, 0, 0, value, 0, 0, 0).Format();
    // 6 characters for "1,0,0,", the value as to_string prints it with six decimals, its comma,
    // and twice the 9 of "0.000000,". For 1e300 that is 6 + 308 + 1 + 18 = 333.
    EXPECT_EQ(huge.size(), 6 + std::to_string(value).size() + 1 + 2 * 9) << value;
    CStudyMinderItem back;
    back.Parse(huge);
    // Exact equality holds because doubles of this size are whole numbers, so six decimals drop
    // nothing.
    EXPECT_EQ(back.m_value, value);
    EXPECT_EQ(back.m_bandTo, 0.0);
  }
}

TEST(StudyMinderItem, FormatIgnoresTheLocale) {
  CommaLocale comma;
  if (!comma.active) GTEST_SKIP() << "no locale with a decimal comma installed";
  // A decimal comma here would split 70.25 into two fields when the text is read again.
  EXPECT_EQ(Item(1, 0, 2, 70.25, -1, 0, 0).Format(), "1,0,2,70.250000,0.000000,0.000000,");
}

TEST(StudyMinderText, PiecesBeforeEachHash) {
  const std::string two = "1,0,0,5.000000,0.000000,0.000000,#0,1,3,2,0.000000,0.000000,#";
  const struct {
    std::string text;
    size_t items;
  } cases[] = {
      {two, 2},
      {"#" + two, 0},  // a leading "#" means no items
      {"", 0},
      {"1,0,0,5.000000,0.000000,0.000000,", 0},  // no "#": not an item
      {"1,0,0,5.000000,0.000000,0.000000,#0,1,3,2,", 1},
      {"7,0,9,1,#", 1},  // kept without a validity test
  };
  // Only a piece closed by "#" becomes an item, and an empty first piece ends the reading even
  // with two good items behind it.
  for (const auto& c : cases) {
    CStudyMinderList list;
    ParseMinderText(c.text, list);
    EXPECT_EQ(list.size(), c.items) << c.text;
  }

  CStudyMinderList list;
  ParseMinderText(two, list);
  ASSERT_EQ(list.size(), 2u);
  ExpectItem(*list[0], Item(1, 0, 0, 5.0, -1, 0, 0), "first");
  ExpectItem(*list[1], Item(0, 1, 3, 0.0, 2, 0, 0), "second");
  EXPECT_EQ(FormatMinderText(list), two);

  CStudyMinderList copy;
  copy.push_back(std::make_unique<CStudyMinderItem>());
  // Copying appends: the one item already there stays first, so the size is 1 + 2 and copy[1]
  // comes from list[0].
  CopyMinderItems(list, copy);
  ASSERT_EQ(copy.size(), 3u);
  list[0]->m_value = 99.0;
  EXPECT_EQ(copy[1]->m_value, 5.0) << "copies, not shared items";
}

TEST(StudyParamText, SplitKeepsCommaTerminatedValues) {
  using V = std::vector<std::string>;
  // A value needs its closing comma, so "12,26,9" loses the 9 unless the second argument asks for
  // the unclosed rest. An empty text gives no value either way.
  EXPECT_EQ(SplitParamValues("12,26,9,"), (V{"12", "26", "9"}));
  EXPECT_EQ(SplitParamValues("12,26,9"), (V{"12", "26"}));
  EXPECT_EQ(SplitParamValues("12,26,9", true), (V{"12", "26", "9"}));
  EXPECT_EQ(SplitParamValues(",,"), (V{"", ""}));
  EXPECT_EQ(SplitParamValues(""), V{});
  EXPECT_EQ(SplitParamValues("", true), V{});
  EXPECT_EQ(SplitParamValues("a"), V{});
}

TEST(StudyParamText, IntegersReadAsTheDefaultStringsExpect) {
  // Reads leading blanks, one sign and then digits up to the first other character. A sign must
  // touch its digits, so "- 3" is 0, and numbers beyond 32 bits are held to the nearest limit.
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"12", 12},
      {"  -7x", -7},
      {"+5", 5},
      {"\t42", 42},
      {"abc", 0},
      {"", 0},
      {"- 3", 0},
      {"3.9", 3},
      {"00017", 17},
      {"99999999999", INT32_MAX},
      {"-99999999999", INT32_MIN},
      {"-2147483648", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(ParamToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(StudyParamText, RealsReadInTheCForm) {
  const double inf = std::numeric_limits<double>::infinity();
  // The longest leading part that forms a number counts, so "1e" falls back to 1. Size is judged
  // on the whole number: thirty digits with e-400 are about 1.2e-371, still below the smallest
  // double.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"1.5", 1.5},
      {" -2.25e2", -225.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e", 1.0},
      {"1e+", 1.0},
      {"abc", 0.0},
      {"", 0.0},
      {"+3.5", 3.5},
      {"1,5", 1.0},
      {"1.5abc", 1.5},
      {"-", 0.0},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0.0},  // too small is zero, as strtod gives
      {"-1e-400", 0.0},
      {"0.00001e-320", 0.0},
      {"123456789012345678901234567890e-400", 0.0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParamToDouble(c.text), c.value) << '"' << c.text << '"';
  // -0.0 equals 0.0, so the table cannot see the sign; it is tested here.
  EXPECT_TRUE(std::signbit(ParamToDouble("-1e-400")));
}

TEST(StudyParamText, RealsIgnoreTheLocale) {
  CommaLocale comma;
  if (!comma.active) GTEST_SKIP() << "no locale with a decimal comma installed";
  // A reader that followed the locale would stop at the point and give 1, and would read "2,5" as
  // 2.5.
  EXPECT_EQ(ParamToDouble("1.5"), 1.5);
  EXPECT_EQ(ParamToDouble("2,5"), 2.0);
}

TEST(StudyParamText, DefaultStringsByStem) {
  CAppSettings settings;
  std::string* mom = FindStudyParamString(settings, "MOM");
  ASSERT_NE(mom, nullptr);
  // The result points into the settings themselves, so a change made through it changes the stored
  // default.
  EXPECT_EQ(mom, &settings.m_strStudyParams[kParamMOM]);
  std::string* cmo = FindStudyParamString(settings, "CMO");
  ASSERT_NE(cmo, nullptr);
  EXPECT_EQ(FindStudyParamString(settings, "CMO"), cmo) << "one string for the run";
  EXPECT_EQ(FindStudyParamString(settings, "XYZ"), nullptr);
  // The whole stem must match; a part of "MOM" finds nothing.
  EXPECT_EQ(FindStudyParamString(settings, "MO"), nullptr);
  EXPECT_EQ(FindStudyParamString(settings, ""), nullptr);

  EXPECT_EQ(CStudyParamData::NormaliseNameId(11561), 11561);
  EXPECT_EQ(CStudyParamData::NormaliseNameId(11658), 11658);
  EXPECT_EQ(CStudyParamData::NormaliseNameId(10830), 11561);
}

}  // namespace CV_TEST_NS
