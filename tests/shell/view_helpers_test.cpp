// The base view's helpers that need no window: quantity texts, the time
// difference, the border plan and pane rectangle, and the input decisions.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

#include "platform/strings.h"
#include "shell/view/quantity_text.h"
#include "shell/view/view_border.h"
#include "shell/view/view_input.h"
#include "shell/view/view_strings.h"

namespace CV_TEST_NS {

// K multiplies by 1,000 and M by 1,000,000 in either case, with outer blanks ignored. The result
// is rounded to a whole number only after scaling, so 1.25K keeps its decimals and gives 1250
// while a plain 1.25 gives 1. Values outside 64 bits stop at the nearest limit instead of
// wrapping, and text that is no number gives 0.
TEST(ViewQuantity, ParseQuantityTable) {
  struct Case {
    const char* text;
    int64_t value;
  } cases[] = {
      {"1500", 1500},
      {"1.5K", 1500},
      {" 2m ", 2000000},
      {"2M", 2000000},
      {"1.25", 1},  // one decimal fewer than shown: a quantity has none
      {"1.99", 2},
      {"1.25K", 1250},
      {"0.5M", 500000},
      {".5K", 0},        // a point in front reads as an integer: 0
      {"-1.5K", -1500},  // mirrors 1.5K
      {"1.", 1},         // a point at the end keeps the number
      {"", 0},
      {"abc", 0},
      {"3000000000", 3000000000LL},  // beyond 32 bits
      {"99999999999999999999K", std::numeric_limits<int64_t>::max()},
      {"-99999999999999999999", std::numeric_limits<int64_t>::min()},
      {"9999999999999.9M", std::numeric_limits<int64_t>::max()},
  };
  // The quotes in the failure text make blank and empty inputs visible.
  for (const auto& c : cases) EXPECT_EQ(ParseQuantity(c.text), c.value) << '"' << c.text << '"';
}

// Takes the same suffixes but keeps the fraction, so -3.5 stays -3.5. Unreadable text gives 0.0,
// which a caller cannot tell from a real zero.
TEST(ViewQuantity, ParseNumberTable) {
  EXPECT_DOUBLE_EQ(ParseNumber(" 1.25k "), 1250.0);
  EXPECT_DOUBLE_EQ(ParseNumber("2.5M"), 2500000.0);
  EXPECT_DOUBLE_EQ(ParseNumber("-3.5"), -3.5);
  EXPECT_DOUBLE_EQ(ParseNumber("x"), 0.0);
}

// The size without the sign picks the unit, then at most two decimals are kept and trailing zeros
// dropped: 12345678 / 1,000,000 = 12.345678, shown as 12.35M. The smallest int64_t has its own row
// because its positive counterpart does not fit the type, so it cannot simply be negated.
TEST(ViewQuantity, FormatQuantityTable) {
  struct Case {
    int64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {-999, "-999"},
      {1000, "1K"},
      {1234, "1.23K"},
      {-1234, "-1.23K"},
      {1500, "1.5K"},
      {1000000, "1M"},
      {1500000, "1.5M"},
      {-2500000, "-2.5M"},
      {12345678, "12.35M"},
      {std::numeric_limits<int64_t>::min(), "-9223372036854.78M"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatQuantity(c.value), c.text) << c.value;
}

TEST(ViewQuantity, FormatAndParseAgreeOnRoundValues) {
  // Only values that need no more than two decimals in their unit survive the round trip. 1234
  // would not: it is shown as 1.23K, which reads back as 1230.
  for (int64_t v : {1000LL, 1500LL, 25000LL, 1500000LL, 3000000000LL})
    EXPECT_EQ(ParseQuantity(FormatQuantity(v)), v) << v;
}

TEST(ViewQuantity, SystemTimeDiff) {
  // The day is the fourth field; the third stays 0 in these times.
  CSystemTime a{2024, 2, 0, 28, 23, 59, 59, 500};
  CSystemTime b{2024, 2, 0, 29, 0, 0, 0, 0};  // leap day
  // The result is the second time minus the first in units of 100 nanoseconds: 500 ms * 10,000 =
  // 5,000,000.
  EXPECT_EQ(SystemTimeDiff(a, b), 5000000);   // half a second
  EXPECT_EQ(SystemTimeDiff(b, a), -5000000);
  CSystemTime epoch{1601, 1, 0, 1, 0, 0, 0, 0};
  CSystemTime y1970{1970, 1, 0, 1, 0, 0, 0, 0};
  // 134,774 days * 86,400 seconds * 10,000,000 units.
  EXPECT_EQ(SystemTimeDiff(epoch, y1970), 116444736000000000LL);
  // A time that is not a real date gives 0 rather than a difference from
  // whatever it would have turned into.
  CSystemTime bad{2023, 2, 0, 29, 0, 0, 0, 0};
  EXPECT_FALSE(IsValidSystemTime(bad));
  EXPECT_EQ(SystemTimeDiff(a, bad), 0);
  // The month is out of range here, and the bad time comes first, so both positions are covered.
  // The fields left out are zero.
  EXPECT_EQ(SystemTimeDiff(CSystemTime{2024, 13, 0, 1}, a), 0);
}

// ---- border ----

std::set<std::tuple<int, int, int, int>> Strips(const CViewBorderPlan& plan) {
  // A set makes the comparison independent of the order in which the plan lists its strips.
  std::set<std::tuple<int, int, int, int>> out;
  for (const auto& r : plan.strips) out.insert({r.x, r.y, r.width, r.height});
  return out;
}

TEST(ViewBorder, PlanTable) {
  using C = EViewBorderColour;
  // For a 100 x 50 view the far strips start at 50 - 1 = 49 and 100 - 1 = 99. The side strips run
  // the full height, so they overlap the top and bottom ones at the corners.
  const std::set<std::tuple<int, int, int, int>> frame1{{0, 0, 100, 1}, {0, 49, 100, 1}, {0, 0, 1, 50}, {99, 0, 1, 50}};
  const std::set<std::tuple<int, int, int, int>> topBottom1{{0, 0, 100, 1}, {0, 49, 100, 1}};
  // The same frame three pixels thick: 50 - 3 = 47 and 100 - 3 = 97.
  const std::set<std::tuple<int, int, int, int>> host3{{0, 0, 100, 3}, {0, 47, 100, 3}, {0, 0, 3, 50}, {97, 0, 3, 50}};
  const std::set<std::tuple<int, int, int, int>> hostTopBottom3{{0, 0, 100, 3}, {0, 47, 100, 3}};
  const std::set<std::tuple<int, int, int, int>> none;
  struct Case {
    const char* name;
    // Filled by position: width, height, hosted, host border width, option view, single pane,
    // active, one-view tab. Swapped flags would still compile, so check the order when adding a
    // field.
    CViewBorderState state;
    // kBack still has strips, since an inactive pane must paint over its old frame, whereas kNone
    // has none. Hosting is decided first: the hosted rows give kHost even with the single-pane or
    // active flag set.
    C colour;
    std::set<std::tuple<int, int, int, int>> strips;
  } cases[] = {
      {"active split pane", {100, 50, false, 0, false, false, true, false}, C::kRed, frame1},
      {"inactive split pane erases", {100, 50, false, 0, false, false, false, false}, C::kBack, frame1},
      {"active in a one-view tab", {100, 50, false, 0, false, false, true, true}, C::kNone, none},
      {"single pane", {100, 50, false, 0, false, true, true, false}, C::kNone, none},
      {"option view, no sides", {100, 50, false, 0, true, false, true, false}, C::kRed, topBottom1},
      {"hosted", {100, 50, true, 3, false, true, false, false}, C::kHost, host3},
      {"hosted option view", {100, 50, true, 3, true, false, true, false}, C::kHost, hostTopBottom3},
      {"hosted, no border width", {100, 50, true, 0, false, false, false, false}, C::kNone, none},
      {"no size yet", {0, 0, false, 0, false, false, true, false}, C::kNone, none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CViewBorderPlan plan = PlanViewBorder(c.state);
    EXPECT_EQ(plan.colour, c.colour);
    EXPECT_EQ(Strips(plan), c.strips);
  }
}

TEST(ViewBorder, HostBorderWiderThanTheViewStaysInside) {
  // With a border of 10 in a 4 x 2 view, an unlimited bottom strip would start at 2 - 10 = -8, so
  // the thickness has to be cut to the view.
  const CViewBorderPlan plan = PlanViewBorder({4, 2, true, 10, false, false, false, false});
  for (const auto& r : plan.strips) {
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.x + r.width, 4);
    EXPECT_LE(r.y + r.height, 2);
  }
}

TEST(ViewBorder, PaneRectTable) {
  // A true third argument leaves out the one-pixel frame, so the pane fills the view.
  EXPECT_EQ(ViewPaneRect(100, 50, true, false), (CViewRect{0, 0, 100, 50}));
  EXPECT_EQ(ViewPaneRect(100, 50, false, false), (CViewRect{1, 1, 98, 48}));
  // The fourth argument takes two more pixels on the left only: x = 1 + 2 = 3 and width = 100 - 2
  // - 2 = 96.
  EXPECT_EQ(ViewPaneRect(100, 50, false, true), (CViewRect{3, 1, 96, 48}));
  EXPECT_EQ(ViewPaneRect(100, 50, true, true), (CViewRect{2, 0, 98, 50}));
  // The width would be 1 - 4 = -3 here. Sizes stop at 0 while the origin stays where the frame
  // puts it.
  EXPECT_EQ(ViewPaneRect(1, 1, false, true), (CViewRect{3, 1, 0, 0}));
}

// ---- input ----

TEST(ViewInput, BackgroundRequestSymbol) {
  // A number of up to four digits loses its leading zeros, gets an H in front and is padded with
  // blanks to ten characters.
  EXPECT_EQ(BackgroundRequestSymbol("5"), "H5        ");
  EXPECT_EQ(BackgroundRequestSymbol("0005"), "H5        ");
  EXPECT_EQ(BackgroundRequestSymbol("9999"), "H9999     ");
  // Five digits or letters pass through unchanged, without padding.
  EXPECT_EQ(BackgroundRequestSymbol("10000"), "10000");
  EXPECT_EQ(BackgroundRequestSymbol("HSBC"), "HSBC");
}

TEST(ViewInput, CompanyProfileUrl) {
  // The leading K is a marker and is dropped; the zeros after it stay.
  EXPECT_EQ(CompanyProfileUrl("https://example.test/profile?code=", "K0005"), "https://example.test/profile?code=0005");
  // The symbol is data: it cannot add parameters or break out of the address.
  EXPECT_EQ(CompanyProfileUrl("https://example.test/p?c=", "KA&b=1 x"), "https://example.test/p?c=A%26b%3D1%20x");
  // Without the K there is no address. The empty result also answers a base that is empty or uses
  // the file or javascript scheme.
  EXPECT_EQ(CompanyProfileUrl("https://example.test/p?c=", "0005"), "");
  EXPECT_EQ(CompanyProfileUrl("file:///etc/passwd?", "K1"), "");
  EXPECT_EQ(CompanyProfileUrl("javascript:alert(1)//", "K1"), "");
  EXPECT_EQ(CompanyProfileUrl("", "K1"), "");
}

TEST(ViewInput, BackgroundPollArrivesOrTimesOut) {
  CBackgroundTextPoll poll;
  std::string text;
  EXPECT_EQ(poll.Step("", &text), CBackgroundTextPoll::kIdle);
  // The number is how many calls of Step may pass before the poll gives up.
  poll.Start("H5        ", 3);
  EXPECT_EQ(poll.Step("", &text), CBackgroundTextPoll::kWaiting);
  // Another symbol's text, and one that is only the symbol, are not ours.
  EXPECT_EQ(poll.Step("H6        Other company", &text), CBackgroundTextPoll::kWaiting);
  // This is the third of three steps, so a reply without text ends the wait. Afterwards the poll
  // is idle and ignores even a matching reply.
  EXPECT_EQ(poll.Step("H5        ", &text), CBackgroundTextPoll::kTimedOut);
  EXPECT_FALSE(poll.IsActive());
  EXPECT_EQ(poll.Step("H5        late", &text), CBackgroundTextPoll::kIdle);

  // The same object can be started again after a timeout. On arrival the ten-character symbol
  // field is cut off and only the text is handed out.
  poll.Start("H5        ", 3);
  EXPECT_EQ(poll.Step("H5        The company.", &text), CBackgroundTextPoll::kArrived);
  EXPECT_EQ(text, "The company.");
  EXPECT_FALSE(poll.IsActive());
  // A short symbol matches the blank-padded reply.
  poll.Start("HSBC", 2);
  EXPECT_EQ(poll.Step("HSBC      Bank", &text), CBackgroundTextPoll::kArrived);
  EXPECT_EQ(text, "Bank");
}

TEST(ViewInput, DdeLinkText) {
  // Trailing blanks are trimmed from both names before they are quoted. value_or turns a missing
  // link into an ordinary mismatch.
  EXPECT_EQ(FormatDdeLink("HSBC  ", "Last ", 3, 4).value_or("none"), "=Corvanti|'HSBC'!'Last@3:4'");
  EXPECT_FALSE(FormatDdeLink("", "Last", 1, 1));
  EXPECT_FALSE(FormatDdeLink("HSBC", "", 1, 1));
  // Blanks alone are empty after trimming, so they give no link either.
  EXPECT_FALSE(FormatDdeLink("   ", "Last", 1, 1));
}

TEST(ViewInput, SymbolEntryModeForChar) {
  // Builds a page lookup from a list of names. The inner lambda holds its own copy of the set,
  // because the parameter is gone once the outer one returns.
  auto holds = [](std::set<std::string> pages) { return [pages](const char* page) { return pages.count(page) > 0; }; };
  // 0 is a real mode, distinct from nullopt for no mode, so callers must test whether a value is
  // present and not whether it is zero.
  EXPECT_EQ(SymbolEntryModeForChar("CCorvantiViewChart", false, holds({"mainland.fpg"})), 0);
  EXPECT_EQ(SymbolEntryModeForChar("CCorvantiViewChart", true, holds({"hkexs.fpg"})), std::nullopt);
  EXPECT_EQ(SymbolEntryModeForChar("CCorvantiViewFullpage", true, holds({"warrant.tab"})), 1);
  EXPECT_EQ(SymbolEntryModeForChar("CCorvantiViewFullpage", false, holds({"hkexw.fpg"})), std::nullopt);
  // This view class gets no mode even though a page that gave the chart one is present.
  EXPECT_EQ(SymbolEntryModeForChar("CCorvantiViewMonitor", true, holds({"mainland.fpg", "hkexs.fpg"})), std::nullopt);
}

TEST(ViewInput, ScrollSwitchAndSplitRename) {
  // Both arguments count: 12040 scrolls only with the flag set, and 12038 does not scroll even
  // then.
  EXPECT_TRUE(UsesScrolling(true, 12040));
  EXPECT_FALSE(UsesScrolling(true, 12038));
  EXPECT_FALSE(UsesScrolling(false, 12040));
  // The titles must be registered before the loop looks them up.
  RegisterViewStrings();
  // The empty tab's title in any language, so a workspace saved in another
  // language still counts as an empty tab.
  for (int language = 1; language <= 3; ++language)
    EXPECT_TRUE(RenamesTabToSplit(LoadResString(IDS_TAB_TITLE_EMPTY, language), true)) << language;
  EXPECT_FALSE(RenamesTabToSplit("EMPTY", false));
  // The flag alone is not enough: a title that is not the empty tab's is kept.
  EXPECT_FALSE(RenamesTabToSplit("My page", true));
}

}  // namespace CV_TEST_NS
