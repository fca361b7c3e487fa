/*
 * Checks the rules that turn an incoming value into an alert, and the texts written for it. A
 * value text is read as a number and compared with the item's limits for that field. A hit carries
 * a caption id and the limit reached, which the hit line and the notice then spell out. A limit of
 * -1 means unset, which leaves 0 free as a limit of its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "pages/minder/minder_rules.h"
#include "shell/doc/minder_item.h"

namespace CV_TEST_NS {

using namespace minder;

// The limits stay at their unset default, so a case can raise only through the limits it sets
// itself.
CMinderItem Item0005() {
  CMinderItem item;
  item.m_strSymbol = "0005";
  return item;
}

TEST(MinderRules, LimitsRaiseByTheTable) {
  // Limits are inclusive: 10 reaches a high limit of 10, and 9.99 a low limit of 9.99. With high
  // 10 and low 20, a price of 15 meets both, and the high limit is the one reported. Volumes are
  // scaled before the comparison: 1.2M is 1200000 and passes 1000000, while 1.5K is 1500 and stays
  // under 2000.
  struct Case {
    const char* what;
    // A pointer to member lets a case name the limit it sets; nullptr leaves the slot unused and
    // must be tested before use.
    double CMinderItem::*limit1;
    double value1;
    double CMinderItem::*limit2;
    double value2;
    int field;
    const char* text;
    int captionId;  // 0: no hit
    double limit;
  } cases[] = {
      {"equal to the high limit", &CMinderItem::m_dLimitHigh, 10, nullptr, 0, kFieldLast, "10", kIdsLimitHigh, 10},
      {"under the high limit", &CMinderItem::m_dLimitHigh, 10, nullptr, 0, kFieldLast, "9.99", 0, 0},
      {"low limit reached", &CMinderItem::m_dLimitHigh, 10, &CMinderItem::m_dLimitLow, 9.99, kFieldLast, "9.99",
       kIdsLimitLow, 9.99},
      {"high limit 0 is set", &CMinderItem::m_dLimitHigh, 0, nullptr, 0, kFieldLast, "0.5", kIdsLimitHigh, 0},
      {"a price of 0 never raises", &CMinderItem::m_dLimitHigh, 0, nullptr, 0, kFieldLast, "0", 0, 0},
      {"low limit 0 never raises", &CMinderItem::m_dLimitLow, 0, nullptr, 0, kFieldLast, "0.00001", 0, 0},
      {"unset limits", nullptr, 0, nullptr, 0, kFieldLast, "50", 0, 0},
      {"low above high: between raises the upper", &CMinderItem::m_dLimitHigh, 10, &CMinderItem::m_dLimitLow, 20,
       kFieldLast, "15", kIdsLimitHigh, 10},
      {"low above high: above both raises the upper", &CMinderItem::m_dLimitHigh, 10, &CMinderItem::m_dLimitLow, 20,
       kFieldLast, "25", kIdsLimitHigh, 10},
      {"bid with a plus sign", &CMinderItem::m_dMaxBid, 5, nullptr, 0, kFieldBid, "+5.5", kIdsLimitMaxBid, 5},
      {"bid with a dollar sign", &CMinderItem::m_dMinBid, 5, nullptr, 0, kFieldBid, "$4.5", kIdsLimitMinBid, 5},
      {"a minus sign is kept: -5 is below the min ask", &CMinderItem::m_dMinAsk, 1, &CMinderItem::m_dMaxAsk, 4,
       kFieldAsk, "-5", kIdsLimitMinAsk, 1},
      {"a minus sign is kept: -5 is not above the max ask", &CMinderItem::m_dMaxAsk, 4, nullptr, 0, kFieldAsk, "-5", 0,
       0},
      {"volume in millions", &CMinderItem::m_dVolumeLimit, 1000000, nullptr, 0, kFieldVolume, "1.2M", kIdsLimitTVol,
       1000000},
      {"volume in thousands under", &CMinderItem::m_dVolumeLimit, 2000, nullptr, 0, kFieldVolume, "1.5K", 0, 0},
      {"volume unset", nullptr, 0, nullptr, 0, kFieldVolume, "9M", 0, 0},
      {"the high field never raises", &CMinderItem::m_dLimitHigh, 1, nullptr, 0, kFieldHigh, "50", 0, 0},
      {"empty value", &CMinderItem::m_dLimitHigh, 1, nullptr, 0, kFieldLast, "", 0, 0},
  };
  for (const Case& c : cases) {
    CMinderItem item = Item0005();
    if (c.limit1) item.*c.limit1 = c.value1;
    if (c.limit2) item.*c.limit2 = c.value2;
    const auto hit = TestAlert(item, c.field, c.text);
    if (c.captionId == 0) {
      EXPECT_FALSE(hit.has_value()) << c.what;
      // Moves on before the hit is read, since an empty optional must not be dereferenced.
      continue;
    }
    ASSERT_TRUE(hit.has_value()) << c.what;
    EXPECT_EQ(hit->captionId, c.captionId) << c.what;
    EXPECT_DOUBLE_EQ(hit->limit, c.limit) << c.what;
  }
}

TEST(MinderRules, HitLineAndNoticeOfTheWorkedExample) {
  CMinderItem item = Item0005();
  item.m_dLimitHigh = 85.5;
  item.m_strLast = "86.00";
  const std::string time = "2025-03-14 10:30:00";
  // Symbol and value are padded to 20 characters each and the caption with its limit to 30, so the
  // time starts at column 70.
  EXPECT_EQ(BuildHitLine(item, kFieldLast, "86.00", "Limit High", 85.5, time),
            "0005                86.00               Limit High(85.5)              2025-03-14 10:30:00");
  EXPECT_EQ(BuildNoticeText("Limit High", "0005", 85.5, "86.00"), "Limit High:0005 (85.5) 86.00");

  // The volume's value part carries the last price.
  EXPECT_EQ(BuildHitLine(item, kFieldVolume, "2.5M", "Limit TVol", 2000000, time),
            "0005                86.00/2.5M          Limit TVol(2000000)           2025-03-14 10:30:00");
  // The notice shortens the limit to 2e+06, while the hit line above writes 2000000 in full.
  EXPECT_EQ(BuildNoticeText("Limit TVol", "0005", 2000000, "2.5M"), "Limit TVol:0005 (2e+06) 2.5M");
  // Without a last price the slash goes too, and the volume stands alone.
  item.m_strLast.clear();
  EXPECT_EQ(BuildHitLine(item, kFieldVolume, "2.5M", "Limit TVol", 2000000, "t"),
            "0005                2.5M                Limit TVol(2000000)           t");

  // Symbols of 20 characters or more and long captions get no padding.
  item.m_strSymbol = "ABCDEFGHIJKLMNOPQRSTU";
  // Overlong parts are neither cut nor separated: 21, 21 and 36 characters run straight into each
  // other.
  EXPECT_EQ(BuildHitLine(item, kFieldLast, "12345678901234567890X", "Limit Max Ask And A Very Long One", 7, "t"),
            "ABCDEFGHIJKLMNOPQRSTU12345678901234567890XLimit Max Ask And A Very Long One(7)t");
}

TEST(MinderRules, LimitTextsAndValueTexts) {
  // Trailing zeros are dropped, and neither large nor small limits switch to an exponent.
  EXPECT_EQ(FormatLimit(85.5), "85.5");
  EXPECT_EQ(FormatLimit(2000000), "2000000");
  EXPECT_EQ(FormatLimit(0), "0");
  EXPECT_EQ(FormatLimit(0.0001), "0.0001");

  // The two parsers differ in the suffix: a grid cell reads 1.5K as 1500, the dialog text as 1.5.
  // Both turn blank text into -1, the unset limit, but keep a typed 0 as 0.
  struct Case {
    const char* text;
    double cell;
    double dialog;
  } cases[] = {
      {"1.5K", 1500, 1.5}, {"12", 12, 12}, {" 2M \n", 2000000, 2}, {"", -1, -1}, {"0", 0, 0}, {"\n", -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ParseLimitCell(c.text), c.cell) << c.text;
    EXPECT_DOUBLE_EQ(ParseLimitText(c.text), c.dialog) << c.text;
  }

  EXPECT_DOUBLE_EQ(ReadPriceText("-5"), -5);
  EXPECT_DOUBLE_EQ(ReadPriceText("+5"), 5);
  EXPECT_DOUBLE_EQ(ReadPriceText("$5.25"), 5.25);
  // Text that is no number reads as 0, a price that never raises an alert.
  EXPECT_DOUBLE_EQ(ReadPriceText("N/A"), 0);

  CMinderItem item;
  StoreValue(item, 3, "2.5M");
  EXPECT_EQ(item.m_strVolume, "2.5M");
  EXPECT_DOUBLE_EQ(item.m_dVolume, 2500000);
  // An empty text resets the number as well; otherwise the earlier 2500000 would remain.
  StoreValue(item, 3, "");
  EXPECT_DOUBLE_EQ(item.m_dVolume, 0);
  StoreValue(item, 9, "+1.2%");
  EXPECT_EQ(item.m_strChangePercent, "+1.2%");
  // The two mappings must undo each other for columns 1 to 9, so a new column has to be added to
  // both.
  for (int column = 1; column <= 9; ++column) EXPECT_EQ(ColumnOfField(FieldOfColumn(column)), column);
  // A field without a column of its own gives 0, which lies outside that range.
  EXPECT_EQ(ColumnOfField(131), 0);
}

}  // namespace CV_TEST_NS
