/*
 * Checks how typed text and a mask give two symbols, one to act on and one to display.
 * ApplyActionMask stores its result in the entry and ExtractMaskedSymbol is then given the same
 * entry, so the table test calls them in that order. The table covers gadgets and page objects,
 * whose rules differ, with and without a futures month, a roll or a master symbol. Separate tests
 * cover blank input, objects without text and number parsing.
 */
#include <gtest/gtest.h>

#include "pages/fullpage/action_symbols.h"

namespace CV_TEST_NS {

struct MaskCase {
  const char* name;
  EEntryForm form;
  const char* mask;
  const char* value;
  bool autoFuture;
  // 1 rolls the month for gadgets and objects alike; 2 does not roll it for objects.
  int hide;
  bool roll;
  const char* master;  // null: no master
  const char* action;  // expected action symbol
  const char* shown;   // expected display symbol (null: not checked)
};

// Server date (gadgets) and local date (objects) of the cases: March 2025.
constexpr CFuturesDate kDate{3, 2025};

class ActionMaskTable : public ::testing::TestWithParam<MaskCase> {};

TEST_P(ActionMaskTable, WorksOutTheActionAndDisplaySymbols) {
  const MaskCase& c = GetParam();
  CSymbolEntry entry;
  entry.mask = c.mask;
  entry.value = c.value;
  entry.autoFuture = c.autoFuture;
  entry.hideSymbol = c.hide;
  entry.retries = 3;
  const std::string master = c.master ? c.master : "";
  // A null pointer says there is no master; the local string outlives both calls that take its
  // address.
  const std::string* masterPtr = c.master ? &master : nullptr;
  EXPECT_EQ(ApplyActionMask(c.form, entry, "", c.roll, masterPtr, kDate), c.action);
  EXPECT_EQ(entry.actionSymbol, c.action);
  if (c.shown) {
    EXPECT_EQ(ExtractMaskedSymbol(c.form, entry, masterPtr), c.shown);
  }
}

constexpr auto G = EEntryForm::kGadget;
constexpr auto O = EEntryForm::kObject;

// H, J, M, Z and F are the month codes of March, April, June, December and January, followed by
// the year's last digit. So a roll takes ABCH5 to ABCJ5, and ABCZ9 to ABCF0, where the year digit
// wraps from 9 to 0. An ending already in the text stays when nothing rolls, as in ABCM5. The form
// decides short texts: H5 alone is a month code to a gadget, but an object makes it H5H5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActionMaskTable,
    ::testing::Values(
        MaskCase{"star", G, "*", "0005", false, 0, false, nullptr, "0005", "0005"},
        MaskCase{"starObject", O, "*", "0005", false, 0, false, nullptr, "0005", "0005"},
        MaskCase{"numberSignsPastTheEnd", G, "HK#####", "1", false, 0, false, nullptr, "HK1", "1"},
        MaskCase{"atSignTakesDigitsOnly", G, "@.HK", "5A", false, 0, false, nullptr, "5.HK", nullptr},
        MaskCase{"caretSkips", G, "^*", "X700", false, 0, false, nullptr, "700", nullptr},
        MaskCase{"barTakesFirstWordUpper", G, "|.X", "abc def", false, 0, false, nullptr, "ABC.X", nullptr},
        MaskCase{"barIsPlainForObjects", O, "|*", "ab", false, 0, false, nullptr, "|AB", nullptr},
        MaskCase{"lowerMadeUpper", G, "*", "hsi", false, 0, false, nullptr, "HSI", "HSI"},
        MaskCase{"futuresAppendsServerMonth", G, "*", "ABC", true, 0, false, nullptr, "ABCH5", "ABC"},
        MaskCase{"rollOverYearEnd", G, "*", "ABCZ9", true, 0, true, nullptr, "ABCF0", nullptr},
        MaskCase{"rollWithinYear", G, "*", "ABCH5", true, 0, true, nullptr, "ABCJ5", nullptr},
        MaskCase{"hiddenGadgetRolls", G, "*", "ABCH5", true, 1, false, nullptr, "ABCJ5", nullptr},
        MaskCase{"ownEndingKept", G, "*", "ABCM5", true, 0, false, nullptr, "ABCM5", "ABC"},
        MaskCase{"pointKeepsEndingAndAppends", G, "*", ".ABCM5", true, 0, false, nullptr, ".ABCM5H5", nullptr},
        MaskCase{"gadgetTakesTwoCharsAsMonthCode", G, "*", "H5", true, 0, false, nullptr, "H5", nullptr},
        MaskCase{"objectAppendsToTwoChars", O, "*", "H5", true, 0, false, nullptr, "H5H5", nullptr},
        MaskCase{"objectRollsOnlyForHideOne", O, "*", "ABCH5", true, 2, false, nullptr, "ABCH5", nullptr},
        MaskCase{"objectHideOneRolls", O, "*", "ABCH5", true, 1, false, nullptr, "ABCJ5", nullptr},
        MaskCase{"objectPointHasNoRule", O, "*", ".ABCM5", true, 0, false, nullptr, ".ABCM5", nullptr},
        MaskCase{"slaveTakesMaster", G, "*", "", false, 0, false, "0700", "0700", ""},
        MaskCase{"slaveSuffixAfterMaster", G, "*.W", "x", false, 0, false, "0700", "0700.W", ""}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

// Blank text gives no code to hang a month on, so the stored OLDM5 is returned and kept, not
// replaced by a bare H5.
TEST(ActionSymbols, BlankFuturesCodeKeepsTheStoredSymbol) {
  CSymbolEntry entry;
  entry.mask = "*";
  entry.value = "   ";
  entry.autoFuture = true;
  entry.actionSymbol = "OLDM5";
  EXPECT_EQ(ApplyActionMask(EEntryForm::kGadget, entry, "", false, nullptr, kDate), "OLDM5");
  EXPECT_EQ(entry.actionSymbol, "OLDM5");
}

// With no text, the object's stored symbol becomes its value. A plain call sets the retry count
// back to 0; a roll leaves it at 2.
TEST(ActionSymbols, ObjectWithoutTextTakesItsActionSymbolAsText) {
  CSymbolEntry entry;
  entry.actionSymbol = "0005";
  entry.retries = 2;
  EXPECT_EQ(ApplyActionMask(EEntryForm::kObject, entry, "", false, nullptr, kDate), "0005");
  EXPECT_EQ(entry.value, "0005");
  EXPECT_EQ(entry.retries, 0);
  entry.retries = 2;
  ApplyActionMask(EEntryForm::kObject, entry, "", true, nullptr, kDate);
  EXPECT_EQ(entry.retries, 2) << "a roll keeps counting";
}

// Leading blanks are skipped and parsing stops at the first non-digit after the number, so " 42
// 12" gives 42. With no digits the result is 0.
TEST(ActionSymbols, IntegerTextsAreClampedToInt) {
  EXPECT_EQ(ParseInteger(" 42 12"), 42);
  EXPECT_EQ(ParseInteger("-7x"), -7);
  EXPECT_EQ(ParseInteger("abc"), 0);
  EXPECT_EQ(ParseInteger(std::string(400, '9')), 2147483647) << "too long a number is no wrap-around";
}

}  // namespace CV_TEST_NS
