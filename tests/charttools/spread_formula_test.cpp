// The spread formula: its language (postfix, values, messages), its block
// of the chart file, its evaluation of history and live legs and its
// rebuild of a chart's history.
#include "charttools/spread_formula.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "charttools/spread_test_util.h"
#include "platform/archive.h"
#include "platform/strings.h"
#include "support/hex.h"

namespace CV_TEST_NS {

using spreadtest::LegBar;
using spreadtest::LegSeries;

// Postfix with the separator shown as a space.
std::string Shown(std::string postfix) {
  // Works on its own copy. Each token is ended by a separator, which is why the expected texts end
  // in a space; a space inside a symbol looks the same here.
  for (char& c : postfix)
    if (c == CSpreadFormula::kSeparator) c = ' ';
  return postfix;
}

// Open, high, low and close are all the same, so a test using this bar gets one value whichever
// price kind it asks for.
CPriceBar Closes(double v) { return CPriceBar(CTimeKey(2024, 1, 2), v, v, v, v, 0, 0, 0); }

struct LanguageCase {
  const char* formula;
  const char* postfix;  // with spaces for separators; null: not checked
  // Read only when the message is 0. Symbols take the legs in order of first appearance, so the
  // first is worth 10, the second 4 and the third 1.
  double value;         // with the legs' closes 10, 4 and 1
  int message;          // 0: "Formula OK." from Check
};

TEST(SpreadLanguage, FormulasGivePostfixValuesAndMessages) {
  // In the first row hsic1 is 10, hsi is 4 and '6030' is 1, so (10 - 4) * 2 + 1 = 13. Symbols are
  // put in lower case, and quoted ones keep their quotes in the postfix. The token _ is the unary
  // minus, which binds tighter than *: "2*-3" becomes 2 3 _ * and gives -6. A unary plus leaves no
  // token, as "5++3" shows.
  const LanguageCase cases[] = {
      {"(HSIC1-HSI) * 2 + '6030'", "hsic1 hsi - 2 * '6030' + ", 13, 0},
      {"2--3", "2 3 _ - ", 5, 0},
      {"5++3", "5 3 + ", 8, 0},
      {"-2*3", "2 _ 3 * ", -6, 0},
      {"2*-3", "2 3 _ * ", -6, 0},
      {"-(a+b)", "a b + _ ", -14, 0},
      {"a/(b-b)", nullptr, 0, 0},  // division by zero gives 0
      {"a / 0", nullptr, 0, 0},
      {"1.5 * a", "1.5 a * ", 15, 0},
      {"\tA\t+ b  ", "a b + ", 14, 0},
      {"hsi x + 1", "hsi x 1 + ", 11, 0},  // a symbol holds inner spaces
      {"a - a", "a a - ", 0, 0},           // the second a is leg 1, read as the first
      {"()", nullptr, 0, IDS_SPREAD_NOTHING_IN_BRACKETS},
      {"(a+)", nullptr, 0, IDS_SPREAD_MISSING_OPERAND},
      {"(a-)", nullptr, 0, IDS_SPREAD_MISSING_OPERAND},
      {"a)", nullptr, 0, IDS_SPREAD_MISSING_LEFT},
      {"(a", nullptr, 0, IDS_SPREAD_MISSING_RIGHT},
      {".5", nullptr, 0, IDS_SPREAD_INVALID_CHAR},
      {"1.2.3", nullptr, 0, IDS_SPREAD_TOO_MANY_DOTS},
      {"", nullptr, 0, IDS_SPREAD_EMPTY},
      {"   ", nullptr, 0, IDS_SPREAD_EMPTY},
      {"a+b+c+d", nullptr, 0, IDS_SPREAD_TOO_MANY_SYMBOLS},
      {"'a'+'b'+'c'+'d'", nullptr, 0, IDS_SPREAD_TOO_MANY_SYMBOLS},
      {"'abc", nullptr, 0, IDS_SPREAD_QUOTED_SYMBOL},
      {"2 a", nullptr, 0, IDS_SPREAD_MISSING_OPERATOR},  // found when tested
      {"'a''b'", nullptr, 0, IDS_SPREAD_MISSING_OPERATOR},
      {"a +", nullptr, 0, IDS_SPREAD_MISSING_OPERAND},
      {"''+1", "1 ", 1, 0},  // an empty quoted symbol is dropped
  };
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(c.formula);
    // A new object for each row, because legs named by one formula stay with the object and would
    // carry over into the next.
    CSpreadFormula f;
    std::string error;
    const std::string postfix = f.ToPostfix(c.formula, error, CSpreadFormula::kSeparator);
    if (c.postfix) {
      EXPECT_EQ(Shown(postfix), c.postfix);
    }
    // The message is taken from Check and not from ToPostfix, because some errors, such as the
    // missing operator in "2 a", come to light only when the finished postfix is tried out.
    const std::string check = f.Check(c.formula);
    if (c.message == 0) {
      EXPECT_EQ(check, "Formula OK.");
      const CPriceBar l0 = Closes(10), l1 = Closes(4), l2 = Closes(1);
      EXPECT_DOUBLE_EQ(f.EvaluatePostfix(postfix, CSpreadFormula::kSeparator, {&l0, &l1, &l2}, 3), c.value);
    } else {
      // Tests that the text begins with the message. The rest is left open, since a message may be
      // followed by details such as the invalid character.
      EXPECT_EQ(check.rfind(LoadResString(c.message), 0), 0u) << check;
    }
  }
}

TEST(SpreadLanguage, SymbolAndNumberLengthsAndTheInvalidCharacterText) {
  CSpreadFormula f;
  // Twenty characters is the longest symbol allowed, and the quotes are not counted. The same
  // symbol with one more character fails in both forms, with a different message for the quoted
  // one.
  const std::string s20(20, 'q');
  EXPECT_EQ(f.Check(s20 + "+1"), "Formula OK.");
  EXPECT_EQ(f.GetSymbol(0), s20);
  EXPECT_EQ(f.Check(s20 + "q+1"), "Symbol too long.");
  EXPECT_EQ(f.Check("'" + s20 + "'+1"), "Formula OK.");
  EXPECT_EQ(f.Check("'" + s20 + "q'+1"), "Symbol too long or missing single quote mark.");
  // A 1 and fifty zeros make 51 digits, the longest number accepted; the 52nd digit is refused.
  const std::string n51 = "1" + std::string(50, '0');
  EXPECT_EQ(f.Check(n51 + "+a"), "Formula OK.");
  EXPECT_EQ(f.Check(n51 + "0+a"), "Number too long.");
  // The message ends with the offending character in brackets, followed by the formula from that
  // character on.
  EXPECT_EQ(f.Check("a+#1"), "Invalid character in formula.=> [#] #1");
  // A symbol that starts with a digit is a number unless quoted.
  f.Check("'6030'");
  EXPECT_EQ(f.GetSymbol(0), "6030");
  EXPECT_EQ(f.GetSymbolCount(), 1);
}

TEST(SpreadLanguage, LegsFollowTheSymbolsAndUnknownTokensEvaluateAsTheySay) {
  CSpreadFormula f;
  std::string error;
  f.ToPostfix("a+b+c", error, CSpreadFormula::kSeparator);
  // A formula with one symbol writes leg 0 only, so b and c from the formula before it remain as
  // legs 1 and 2.
  f.ToPostfix("'X'", error, CSpreadFormula::kSeparator);
  // The later legs keep their symbols.
  EXPECT_EQ(f.GetSymbol(0), "x");
  EXPECT_EQ(f.GetSymbol(1), "b");
  EXPECT_EQ(f.GetSymbol(2), "c");
  // The lookup ignores quotes and case. An empty symbol finds no leg, even between quotes.
  EXPECT_EQ(f.FindLeg("'B'"), 1);
  EXPECT_EQ(f.FindLeg("''"), -1);
  const CPriceBar l0 = Closes(10), l1 = Closes(4), l2 = Closes(1);
  const std::string sep(1, CSpreadFormula::kSeparator);
  // A symbol that names no leg is 0.
  EXPECT_DOUBLE_EQ(
      f.EvaluatePostfix("'zz'" + sep + "b" + sep + "+" + sep, CSpreadFormula::kSeparator, {&l0, &l1, &l2}, 3), 4);
  // A token counts only once a separator ends it. This 7 has none, so the result is 0.
  EXPECT_DOUBLE_EQ(f.EvaluatePostfix("7", CSpreadFormula::kSeparator, {&l0, &l1, &l2}, 3), 0);
  // Unhandled tokens are reported and passed over; the leading number of
  // a token counts.
  EXPECT_DOUBLE_EQ(f.TestPostfix("#" + sep + "+2.5x" + sep, error, CSpreadFormula::kSeparator), 2.5);
  // The message about # remains although evaluation went on and gave 2.5, so a usable value does
  // not mean that there was no error.
  EXPECT_EQ(error, "Unhandled operand. [#]");
  EXPECT_DOUBLE_EQ(f.TestPostfix("", error, CSpreadFormula::kSeparator), 0);
  EXPECT_EQ(error, "Reverse polish notation expression is empty.");
  // A missing operand stops and leaves the one value there was.
  EXPECT_DOUBLE_EQ(f.TestPostfix("3" + sep + "*" + sep + "4" + sep, error, CSpreadFormula::kSeparator), 3);
  // When * is reached only the 3 is there. Evaluation stops at once, the 4 is not used, and the 3
  // is returned.
  EXPECT_EQ(error, "Missing operand.");
  EXPECT_EQ(CSpreadFormula::GetPrecedence('_'), 3);
  EXPECT_EQ(CSpreadFormula::GetArity('('), 999999);
  // Prices by kind; a null bar and another kind give 0.
  const CPriceBar bar = LegBar(0, 0);
  EXPECT_DOUBLE_EQ(CSpreadFormula::GetLegPrice(0, {&bar, nullptr, nullptr}, 1), 103);
  EXPECT_DOUBLE_EQ(CSpreadFormula::GetLegPrice(1, {&bar, nullptr, nullptr}, 1), 0);
  EXPECT_DOUBLE_EQ(CSpreadFormula::GetLegPrice(0, {&bar, nullptr, nullptr}, 4), 0);
}

TEST(SpreadLanguage, MessagesComeInTheInterfaceLanguage) {
  CSpreadFormula f;
  SetUiLanguage(2);
  const std::string big5 = f.Check("(a");
  SetUiLanguage(3);
  const std::string gb = f.Check("(a");
  // The language belongs to the whole process, not to the formula. It is set back before the
  // results are compared, since the last check here and the other tests expect English texts.
  SetUiLanguage(1);
  // Written as byte escapes so that the comparison does not depend on the encoding of the source
  // file.
  EXPECT_EQ(big5, "\xAF\xCA\xA4\xD6\xA5\x6B\xAC\x41\xB8\xB9\xA1\x43");
  EXPECT_EQ(gb, "\xC8\xB1\xC9\xD9\xD3\xD2\xC0\xA8\xBA\xC5\xA1\xA3");
  EXPECT_EQ(f.Check("(a"), "Missing right parenthesis.");
}

// ---- the block of the chart file ----

// Written by hand: tag, four zero words, n = 3, decimals 3, chart type 2,
// spare 2, built 1, name "Sp", formula "a-b", legs "a", "b", "".
const char* const kBlockHex =
    "C056A2A9 5350 EA4A 96C2F8603EBFE424"
    "00000000 00000000 00000000 00000000"
    "03000000 03000000 02000000 02000000 01000000"
    "02 5370"
    "03 612D62"
    "01 61  01 62  00";

TEST(SpreadBlock, ReadsAndWritesTheHandWrittenBlock) {
  const std::string bytes = testsupport::Hex(kBlockHex);
  CArchive in(bytes);
  CSpreadFormula f;
  f.Serialize(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(f.GetDecimals(), 3);
  EXPECT_EQ(f.GetChartType(), 2);
  // The kind is 41 plus the chart type, so type 2 gives 43.
  EXPECT_EQ(f.GetChartKind(), 43);
  EXPECT_TRUE(f.IsBuilt());
  EXPECT_EQ(f.GetName(), "Sp");
  EXPECT_EQ(f.GetFormula(), "a-b");
  EXPECT_EQ(f.GetSymbol(0), "a");
  EXPECT_EQ(f.GetSymbol(1), "b");
  // The block lists three legs, but the third is empty and is not counted.
  EXPECT_EQ(f.GetSymbolCount(), 2);

  CArchive out;
  f.Serialize(out);
  // What was read is written back byte for byte, so the zero and spare words must come out with
  // the same values too.
  EXPECT_EQ(out.GetBuffer(), bytes);
}

TEST(SpreadBlock, AWrongTagLeavesObjectAndStreamAsTheyWere) {
  std::string bytes = testsupport::Hex(kBlockHex);
  // One changed byte of the tag is enough for the block not to be recognised.
  bytes[3] = '\x00';
  CArchive in(bytes + "tail");
  CSpreadFormula f;
  f.SetName("Kept");
  f.SetFormula("x*2");
  f.SetDecimals(4);
  f.Serialize(in);
  // The position goes back to the start, so the caller can go on to read the same bytes as
  // something else.
  EXPECT_EQ(in.GetPosition(), 0u);
  EXPECT_EQ(f.GetName(), "Kept");
  EXPECT_EQ(f.GetFormula(), "x*2");
  EXPECT_EQ(f.GetDecimals(), 4);

  // A short stream is no block either.
  CArchive shortIn(bytes.substr(0, 10));
  // Ten bytes do not even hold the 16-byte tag. This too is no error: nothing is thrown and the
  // stream is put back.
  f.Serialize(shortIn);
  EXPECT_EQ(shortIn.GetPosition(), 0u);
}

TEST(SpreadBlock, ExtraSymbolsAreDroppedAndABadCountIsRefusedWithoutChange) {
  // n = 4: the fourth symbol is read and discarded.
  const std::string four = testsupport::Hex(
      "C056A2A95350EA4A96C2F8603EBFE424 00000000000000000000000000000000"
      "04000000 02000000 00000000 02000000 00000000 00 00 0161 0162 0163 0164");
  CArchive in(four);
  CSpreadFormula f;
  f.Serialize(in);
  // Being at the end shows that the fourth symbol was consumed. If it were skipped without
  // reading, whatever follows the block would be read from the wrong place.
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(f.GetSymbol(2), "c");
  EXPECT_EQ(f.GetSymbolCount(), 3);

  const std::string hostile = testsupport::Hex(
      "C056A2A95350EA4A96C2F8603EBFE424 00000000000000000000000000000000"
      "FFFFFF7F 02000000 00000000 02000000 00000000 00 00");
  CArchive bad(hostile);
  CSpreadFormula g;
  g.SetFormula("kept");
  // The count bytes FFFFFF7F are 2147483647 in little-endian order. The block's own formula is
  // empty, so finding "kept" afterwards shows that the exception comes before the formula is
  // replaced.
  EXPECT_THROW(g.Serialize(bad), CArchiveException);
  EXPECT_EQ(g.GetFormula(), "kept");
}

// ---- evaluation ----

TEST(SpreadEvaluate, AMissingLegPriceGivesNoResultEvenWhenTheLegIsUnused) {
  CSpreadFormula f;
  f.SetFormula("a*2");
  f.Check("a*2");
  f.SetSymbol(1, "B");  // a leg the formula does not use
  f.SetLegBar(0, Closes(5));
  // Leg 1 has a symbol but no bar. A named leg without a price blocks the whole result, whether or
  // not the formula mentions it.
  EXPECT_EQ(f.Evaluate(), nullptr);
  f.SetLegBar(1, Closes(1));
  const CPriceBar* r = f.Evaluate();
  ASSERT_NE(r, nullptr);
  EXPECT_DOUBLE_EQ(r->GetClose(), 10);
  EXPECT_EQ(f.GetLegBar(3), nullptr);

  // Values are not reordered: high may lie below low.
  CSpreadFormula d;
  d.SetFormula("0-a");
  d.SetLegBar(0, LegBar(0, 0));
  r = d.Evaluate();
  ASSERT_NE(r, nullptr);
  // Each price is evaluated by itself: 0 - 103 = -103 for the high and 0 - 98 = -98 for the low.
  EXPECT_DOUBLE_EQ(r->GetHigh(), -103);
  EXPECT_DOUBLE_EQ(r->GetLow(), -98);

  // A formula that does not parse gives nothing; an overflow is no price.
  d.SetFormula("(a");
  EXPECT_EQ(d.Evaluate(), nullptr);
  // Seven factors of 1e50 make 1e350, above the largest double of about 1.8e308; six would still
  // fit. They are separate factors because one number may have at most 51 digits.
  d.SetFormula("a*1" + std::string(50, '0') + "*1" + std::string(50, '0') + "*1" + std::string(50, '0') + "*1" +
               std::string(50, '0') + "*1" + std::string(50, '0') + "*1" + std::string(50, '0') + "*1" +
               std::string(50, '0'));
  EXPECT_EQ(d.Evaluate(), nullptr);
}

TEST(SpreadEvaluate, LiveBarsTakeTheHistoryPricesTheyLack) {
  CSpreadFormula f;
  f.SetFormula("a-b");
  f.SetLegBar(0, LegBar(0, 0));  // 100 103 98 101
  f.SetLegBar(1, LegBar(1, 0));  // 200 203 198 201
  CPriceBar live = Closes(150);
  // An open of 0 counts as missing just as kMissing does, so open and high come from the history
  // bar, while low and close keep the live 150.
  live.SetOpen(0);
  live.SetHigh(CSpreadFormula::kMissing);
  f.SetLiveLegBar(0, live);
  // Leg 1 has no live bar yet: its history bar stands in.
  const CPriceBar* r = f.EvaluateLive();
  ASSERT_NE(r, nullptr);
  EXPECT_DOUBLE_EQ(r->GetOpen(), 100 - 200);
  EXPECT_DOUBLE_EQ(r->GetHigh(), 103 - 203);
  // The live close 150 is set against leg b's history close 201, which gives -51.
  EXPECT_DOUBLE_EQ(r->GetClose(), 150 - 201);
  // Both getters return the same bar, so whatever is written to one is seen through the other.
  EXPECT_EQ(&f.GetLiveBar(), &f.GetWorkBar());

  CSpreadFormula none;
  none.SetFormula("a-b");
  none.SetLiveLegBar(0, live);
  // Leg a has a live bar here, but leg b has neither a live nor a history bar to stand in, so
  // there is no result.
  EXPECT_EQ(none.EvaluateLive(), nullptr);
}

TEST(SpreadObject, FormulaNameDecimalsAndTheBuiltFlag) {
  CSpreadFormula f;
  EXPECT_FALSE(f.HasFormula());
  EXPECT_EQ(f.GetDecimals(), 2);
  f.SetChartType(7);
  // Type 7 gives the same kind as 41 plus type 0 would, whereas type 3 below gives 41 + 3 = 44.
  EXPECT_EQ(f.GetChartKind(), 41);
  f.SetChartType(3);
  EXPECT_EQ(f.GetChartKind(), 44);
  f.SetFormula("a-b");
  f.SetResultReady(true);
  f.SetFormula("  A-B ");  // the same text: the spread stays built
  EXPECT_TRUE(f.IsBuilt());
  // The stored text is trimmed and in lower case, which is why the second spelling compares equal
  // and the built flag survives.
  EXPECT_EQ(f.GetFormula(), "a-b");
  f.SetFormula("a+b");
  EXPECT_FALSE(f.IsBuilt());
  f.SetSymbol(1, " 'Hs i' ");
  // Outer blanks and quotes are removed and the case is lowered, but the space inside the symbol
  // stays.
  EXPECT_EQ(f.GetSymbol(1), "hs i");
  EXPECT_EQ(f.GetSymbol(5), "");
  EXPECT_FALSE(f.IsBuildBusy());
}

// ---- the history build ----

struct Legs {
  std::unique_ptr<CPriceSeries> s0, s1, s2;
  // The pointers are borrowed from this struct, and a missing leg is null. The array is a
  // temporary, so data() taken from it is valid only until the end of the full expression, which
  // covers a BuildHistory call made in it.
  std::array<CPriceSeries*, 3> Slots() { return {s0.get(), s1.get(), s2.get()}; }
};

TEST(SpreadBuild, LegsPairFromTheNewestAndTheShortestLegEndsTheSpread) {
  // The lengths differ on purpose. Leg 1, with 250 bars, is the shortest and sets how far back the
  // spread goes.
  Legs legs{LegSeries(0, 400), LegSeries(1, 250), LegSeries(2, 300)};
  CSpreadFormula f;
  f.SetFormula("(A-B)*2+'C'");
  f.Check(f.GetFormula());
  EXPECT_EQ(f.BuildHistory(legs.Slots().data(), 3), CSpreadFormula::EBuild::kBuilt);
  EXPECT_TRUE(f.IsBuilt());
  const int last = 100000;
  for (int k = 0; k < 400; ++k) {
    // PeekBar counts from the oldest bar, so 399 - k walks back from the newest. LegBar numbers
    // run the other way round from 100000, the newest, which makes i the number of the same bar.
    const CPriceBar& b = *legs.s0->PeekBar(399 - k);
    const int i = last - k;
    if (k < 250) {
      // (100 + i - (200 + i)) * 2 + 300 + i on the open, +1 on the close.
      EXPECT_DOUBLE_EQ(b.GetOpen(), 100.0 + i) << k;
      EXPECT_DOUBLE_EQ(b.GetClose(), 101.0 + i) << k;
      EXPECT_DOUBLE_EQ(b.GetHigh(), 103.0 + i) << k;
    } else {
      // Beyond the shortest leg there is nothing to combine, so the older 150 bars keep leg 0's
      // own prices and the series holds both sorts.
      const CPriceBar original = LegBar(0, i);
      EXPECT_DOUBLE_EQ(b.GetOpen(), original.GetOpen()) << k;
      EXPECT_DOUBLE_EQ(b.GetClose(), original.GetClose()) << k;
    }
  }
  // Built: a second build does nothing.
  EXPECT_EQ(f.BuildHistory(legs.Slots().data(), 3), CSpreadFormula::EBuild::kNotStarted);
}

TEST(SpreadBuild, SevenBarsStartNothingAndFortyNineAreNotBuilt) {
  CSpreadFormula f;
  f.SetFormula("a*2");
  Legs seven{LegSeries(0, 7), nullptr, nullptr};
  // Not started means that nothing was written: the check below finds the newest close unchanged.
  EXPECT_EQ(f.BuildHistory(seven.Slots().data(), 3), CSpreadFormula::EBuild::kNotStarted);
  EXPECT_DOUBLE_EQ(seven.s0->PeekBar(6)->GetClose(), LegBar(0, 100000).GetClose());

  Legs few{LegSeries(0, 49), nullptr, nullptr};
  EXPECT_EQ(f.BuildHistory(few.Slots().data(), 3), CSpreadFormula::EBuild::kTooFew);
  EXPECT_FALSE(f.IsBuilt());
  // Too few bars still rewrites the series. The oldest close was 101 + 99952 = 100053 and is now
  // 200106, so leg 0 needs its own prices again before another build over it.
  EXPECT_DOUBLE_EQ(few.s0->PeekBar(0)->GetClose(), 2 * LegBar(0, 100000 - 48).GetClose());

  Legs fifty{LegSeries(0, 50), nullptr, nullptr};
  // Fifty bars is the smallest number that counts as built. The same object is used again, so a
  // result of too few does not bar a later attempt.
  EXPECT_EQ(f.BuildHistory(fifty.Slots().data(), 3), CSpreadFormula::EBuild::kBuilt);
  EXPECT_TRUE(f.IsBuilt());

  // Fewer than three slots, or a leg whose series is missing.
  CSpreadFormula g;
  g.SetFormula("a-b");
  Legs one{LegSeries(0, 60), nullptr, nullptr};
  // The slot count is checked before the legs are: two slots start nothing, while three slots with
  // a null series for b give the error of their own. Neither touches leg 0.
  EXPECT_EQ(g.BuildHistory(one.Slots().data(), 2), CSpreadFormula::EBuild::kNotStarted);
  EXPECT_EQ(g.BuildHistory(one.Slots().data(), 3), CSpreadFormula::EBuild::kNoLegSeries);
  EXPECT_DOUBLE_EQ(one.s0->PeekBar(59)->GetClose(), LegBar(0, 100000).GetClose());
}

TEST(SpreadBuild, AParseErrorIsReportedInTheResultAndTheLegsStay) {
  CSpreadFormula f;
  // Names the legs x and y beforehand, so the checks below can tell that the failed parse did not
  // replace them with a and b.
  f.Check("x+y");
  f.SetFormula("a+(b");
  Legs legs{LegSeries(0, 60), LegSeries(1, 60), nullptr};
  EXPECT_EQ(f.BuildHistory(legs.Slots().data(), 3), CSpreadFormula::EBuild::kParseError);
  EXPECT_EQ(f.GetBuildError(), "Missing right parenthesis.");
  EXPECT_EQ(f.GetSymbol(0), "x");
  EXPECT_EQ(f.GetSymbol(1), "y");
  EXPECT_DOUBLE_EQ(legs.s0->PeekBar(59)->GetClose(), LegBar(0, 100000).GetClose());
}

TEST(SpreadBuild, AWorkerBuildsWhileTheInterfaceThreadEvaluatesAndEditsTheText) {
  CSpreadFormula f;
  f.SetFormula("a-b");
  f.Check("a-b");
  // Both legs get a bar before the worker starts, so Evaluate has prices for either text and null
  // in the loop would be a real failure.
  f.SetLegBar(0, LegBar(0, 1));
  f.SetLegBar(1, LegBar(1, 1));
  Legs legs{LegSeries(0, 5000), LegSeries(1, 5000), nullptr};
  CSpreadFormula::EBuild outcome = CSpreadFormula::EBuild::kNotStarted;
  // Only the worker writes the outcome, and it is read only after join, so it needs no lock.
  std::thread worker([&] { outcome = f.BuildHistory(legs.Slots().data(), 3); });
  for (int i = 0; i < 200; ++i) {
    f.SetFormula(i % 2 ? "a-b" : "b-a");
    ASSERT_NE(f.Evaluate(), nullptr);
    // The answer depends on timing, so the call is made only to run alongside the build.
    static_cast<void>(f.IsBuildBusy());
  }
  worker.join();
  // The text changes while the build runs, so the exact outcome is left open. Both texts parse,
  // and a parse error would mean that the worker had read a half-changed one.
  EXPECT_NE(outcome, CSpreadFormula::EBuild::kParseError);
  EXPECT_FALSE(f.IsBuildBusy());
  // The loop ends with i = 199, an odd number, so the last text set is "a-b", whose first symbol
  // is a.
  EXPECT_EQ(f.GetSymbol(0), "a");
}

}  // namespace CV_TEST_NS
