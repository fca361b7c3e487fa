// The parameter pages' values without a window: how each page reads its
// default string in new-study mode, what Apply writes to the caller and
// into the string, the variants by name id, and the field checks that run
// when a page is left.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "settings/app_settings.h"
#include "studies/framework/param_multi.h"
#include "studies/framework/param_period.h"
#include "studies/framework/param_std.h"
#include "studies/framework/study.h"

namespace CV_TEST_NS {

// Finds the stored parameter string for `stem` and returns a reference to it, so callers can both
// seed it and read it back. EXPECT_NE does not stop the test, so an unknown stem still has to
// return something: the static `none` stands in for the null pointer. That fallback is shared by
// all calls, so text written to it after one miss is still there at the next.
std::string& Slot(CAppSettings& settings, const char* stem) {
  std::string* slot = FindStudyParamString(settings, stem);
  EXPECT_NE(slot, nullptr) << stem;
  static std::string none;
  return slot ? *slot : none;
}

// New-study mode: `text` as the stored string, read, applied unchanged;
// the string Apply writes back.
template <class D>
std::string RoundTrip(int nameId, const char* stem, const std::string& text) {
  // The page gets no study and no SetParameters call, so the settings string is its only source
  // and its only target. The result is returned by value because `settings` ends with this
  // function.
  CAppSettings settings;
  Slot(settings, stem) = text;
  D data(nullptr, nameId, true);
  data.LoadValues(settings);
  data.ApplyValues(settings);
  return Slot(settings, stem);
}

// ---------------------------------------------------------------------------
// Shared helpers

TEST(ParamCheck, RefusesTextOutOfRangeOrNotANumber) {
  // Each row gives a typed text, the rule to check it against, and the outcome. `value` counts
  // only in rows whose message is empty; in refused rows the 0 is a filler that is never compared.
  const struct {
    const char* text;
    CParamCheck check;
    const char* message;  // "" accepted
    double value;
  } cases[] = {
      {"0", SignedCheck16(true, 1, 30000), "Please enter an integer between 1 and 30000.", 0},
      {"30001", SignedCheck16(true, 1, 30000), "Please enter an integer between 1 and 30000.", 0},
      {" 14 ", SignedCheck16(true, 1, 30000), "", 14},
      {"abc", SignedCheck16(true, 1, 30000), "Please enter an integer.", 0},
      {"", SignedCheck16(), "Please enter an integer.", 0},
      {"40000", SignedCheck16(), "Please enter an integer.", 0},  // past a 16-bit field
      {"-5", UnsignedCheck(), "Please enter a positive integer.", 0},
      {"1.5", UnsignedCheck(true, 1, 10000), "Please enter a positive integer.", 0},
      {"401", UnsignedCheck(true, 1, 400), "Please enter an integer between 1 and 400.", 0},
      {"400", UnsignedCheck(true, 1, 400), "", 400},
      {"-10000", SignedCheck(true, -10000, 10000), "", -10000},
      {"-10001", SignedCheck(true, -10000, 10000), "Please enter an integer between -10000 and 10000.", 0},
      {"2.5", DoubleCheck(), "", 2.5},
      {"2,5", DoubleCheck(), "Please enter a number.", 0},
      {"0", DoubleCheck(true, 0.00001, 9000000), "Please enter a number between 0.00001 and 9000000.", 0},
      {"0.00001", DoubleCheck(true, 0.00001, 9000000), "", 0.00001},
  };
  for (const auto& c : cases) {
    // Starts at -1, which no accepted row expects, so a check that accepts the text but forgets to
    // store the number fails the comparison below.
    double value = -1;
    EXPECT_EQ(CheckParamText(c.text, c.check, &value), c.message) << '"' << c.text << '"';
    // An empty message means the text was accepted, and only then is the parsed number compared: "
    // 14 " must give 14 despite the blanks around it.
    if (!*c.message) {
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
  }
}

// Formats under a German numeric locale where one is installed. The last argument of
// AppendParamDouble is the number of decimals: 0.025 with 2 gives "0.03", 3.5 with 5 gives
// "3.50000", and -1 falls back to six, so 1.0 gives "1.000000". Each call also appends the comma
// that ends its value.
TEST(ParamFormat, DoublesKeepAPointWhateverTheLocale) {
  // A comma for a decimal point would split one value into two.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied into a string because a later setlocale call may overwrite or invalidate the buffer
  // that `old` points to.
  const std::string saved = old ? old : "C";
  // Tries two spellings of the locale name. If both calls return null the locale stays as it was
  // and the expectation must still hold, so the flag only picks the wording of the failure
  // message.
  const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE");
  std::string text;
  AppendParamDouble(text, 2.0, 2);
  AppendParamDouble(text, 0.025, 2);
  AppendParamDouble(text, 3.5, 5);
  AppendParamDouble(text, 1.0, -1);
  AppendParamInt(text, -12);
  // The locale is process-wide, so it is put back before the check; otherwise later tests would
  // format and parse numbers with a comma.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(text, "2.00,0.03,3.50000,1.000000,-12,") << (german ? "under de_DE" : "in the C locale");
}

// Two limits apply when a value is read: what the target type can hold, and the optional range
// passed in. 99999 read into an int16_t stops at 32767 with no range given, while -5 with the
// range 1 to 10000 becomes 1.
TEST(ParamRead, ValuesAreClampedIntoTheFieldAndItsRange) {
  const std::vector<std::string> values = {"99999", "-5", "x", "70000"};
  int16_t small = 7;
  ReadParamInt(values, 0, small);
  EXPECT_EQ(small, 32767);
  uint32_t period = 7;
  ReadParamInt(values, 1, period, 1, 10000);
  EXPECT_EQ(period, 1u);
  ReadParamInt(values, 2, period, 1, 10000);  // atoi of "x" is 0
  EXPECT_EQ(period, 1u);
  ReadParamInt(values, 9, period, 1, 10000);  // past the end: unchanged
  EXPECT_EQ(period, 1u);
  // StoreParam saturates instead of wrapping. A plain conversion of 70000 to uint16_t would give
  // 4464; the caller must get 65535.
  uint16_t target = 1;
  StoreParam(&target, 70000u);
  EXPECT_EQ(target, 65535);
  int16_t signedTarget = 0;
  StoreParam(&signedTarget, -70000);
  EXPECT_EQ(signedTarget, -32768);
  // The type is spelled out because it cannot be deduced from a bare nullptr.
  StoreParam<int16_t>(nullptr, 5);  // a null target is skipped
}

// ---------------------------------------------------------------------------
// The generic page

struct StdCase {
  int nameId;
  const char* stem;
  const char* text;
  // Expected members after LoadValues. A value the string does not supply keeps what the page was
  // constructed with: 0 for the period, 6 for the second value and 0 for the flag.
  int period, second, use;
};

// The name id decides both which string is read and how many of its values count. "14,99," under
// 11582 gives 14 and leaves the second value at 6, while "15,4," under 11645 gives 15 and 4.
// Clamping touches only values that were really read: "abc," has its comma and is raised from 0 to
// 1, but "14" has none, so the period stays at 0, outside the range.
TEST(StdParaPage, NewStudyReadsTheStringOfItsNameId) {
  const StdCase cases[] = {
      {11569, "MOM", "9,6,1,", 9, 6, 1},     {11569, "MOM", "9,6,1", 9, 6, 1},  // the flag is read without a comma
      {11569, "MOM", "12,5,0", 12, 5, 0},    {11569, "MOM", "9,", 9, 6, 0},     // the rest keeps its initial values
      {11569, "MOM", "9,6", 9, 6, 0},     // a second value without a comma is not read
      {11658, "WMS", "12,", 12, 6, 0},    // the built-in string has the period only
      {11645, "WMS", "15,4,", 15, 4, 0},  // V3GoI shares it
      {11652, "ST", "10,3,", 10, 3, 0},      {11582, "ATR", "14,99,", 14, 6, 0},  // ATR has no second value
      {11582, "ATR", "", 0, 6, 0},           {11582, "ATR", ",14,", 0, 6, 0},     // nothing before the first comma
      {11582, "ATR", "14", 0, 6, 0},                                              // no comma at all
      {11582, "ATR", "abc,", 1, 6, 0},                                            // atoi reads 0, raised into 1-30000
      {11582, "ATR", "99999,", 30000, 6, 0}, {11609, "VR", "21,", 21, 6, 0},
  };
  for (const StdCase& c : cases) {
    // New settings for each row, since several rows share a stem and must not see each other's
    // text.
    CAppSettings settings;
    Slot(settings, c.stem) = c.text;
    CStdParaData data(nullptr, c.nameId, true);
    data.LoadValues(settings);
    EXPECT_EQ(data.m_period, c.period) << c.nameId << " \"" << c.text << '"';
    EXPECT_EQ(data.m_second, c.second) << c.nameId << " \"" << c.text << '"';
    EXPECT_EQ(data.m_use, c.use) << c.nameId << " \"" << c.text << '"';
  }
}

// The caller's variables and the stored string follow different rules. The variables receive all
// three members whatever the variant, while the string holds only the variant's own values: for
// 11582 with 20, 9 and 1 the caller gets all three numbers but the string is just "20,".
TEST(StdParaPage, ApplyWritesTheCallerAndTheStringOfItsNameId) {
  const struct {
    int nameId;
    const char* stem;
    int period, second, use;
    const char* text;
  } cases[] = {
      {11569, "MOM", 12, 5, 0, "12,5,0"},  // no trailing comma
      {11658, "WMS", 12, 6, 1, "12,6,"},  {11645, "WMS", 20, 3, 0, "20,3,"}, {11652, "ST", 10, 3, 0, "10,3,"},
      {11582, "ATR", 20, 9, 1, "20,"},    {11646, "4ATR", 30, 9, 1, "30,"},  {11607, "SI", 7, 6, 0, "7,"},
  };
  for (const auto& c : cases) {
    CAppSettings settings;
    uint16_t period = 0, second = 0;
    // Starts at -1 because several rows expect 0; starting from 0 would hide a write that never
    // happened.
    int32_t third = -1;
    CStdParaData data(nullptr, c.nameId, false);
    // Must come before ApplyValues, as the page writes through these pointers. The members are
    // then set directly, in place of a user editing the fields.
    data.SetParameters(&period, &second, &third);
    data.m_period = static_cast<int16_t>(c.period);
    data.m_second = static_cast<int16_t>(c.second);
    data.m_use = c.use;
    data.ApplyValues(settings);
    EXPECT_EQ(Slot(settings, c.stem), c.text) << c.nameId;
    EXPECT_EQ(period, c.period);
    EXPECT_EQ(second, c.second);
    EXPECT_EQ(third, c.use);
  }
}

// The writer leaves no comma after the flag, and the reader accepts the flag with or without one.
// So "9,6,1," loses its last comma on the first trip, and the shorter form then stays stable.
TEST(StdParaPage, MomentumStringReadsBackAsWritten) {
  EXPECT_EQ(RoundTrip<CStdParaData>(11569, "MOM", "12,5,0"), "12,5,0");
  EXPECT_EQ(RoundTrip<CStdParaData>(11569, "MOM", "9,6,1,"), "9,6,1");
}

// Both pages write to the same settings and the same `period` variable, which ends at 30. The two
// strings are checked only after both writes, so a shared slot would show up as one value
// overwriting the other.
TEST(StdParaPage, AtrAndFourAtrKeepTheirOwnStrings) {
  CAppSettings settings;
  uint16_t period = 0;
  CStdParaData atr(nullptr, 11582, false);
  atr.SetParameters(&period);
  atr.m_period = 20;
  atr.ApplyValues(settings);
  CStdParaData fourAtr(nullptr, 11646, false);
  fourAtr.SetParameters(&period);
  fourAtr.m_period = 30;
  fourAtr.ApplyValues(settings);
  EXPECT_EQ(Slot(settings, "ATR"), "20,");
  EXPECT_EQ(Slot(settings, "4ATR"), "30,");

  // These pages have no target pointers, so 30 and 20 can only have come from the two strings.
  CStdParaData nextFour(nullptr, 11646, true);
  nextFour.LoadValues(settings);
  CStdParaData nextAtr(nullptr, 11582, true);
  nextAtr.LoadValues(settings);
  EXPECT_EQ(nextFour.m_period, 30);
  EXPECT_EQ(nextAtr.m_period, 20);
}

TEST(StdParaPage, UnlistedNameIdStoresNoStringButStillWritesThePeriod) {
  CAppSettings settings;
  // An untouched default copy, compared with the whole set of stored strings so that a write under
  // any stem is noticed, not just one under an expected name.
  const CAppSettings before;
  uint16_t period = 0;
  CStdParaData data(nullptr, 11562, false);  // a study the generic page does not list
  data.SetParameters(&period);
  data.m_period = 17;
  data.ApplyValues(settings);
  EXPECT_EQ(period, 17);
  EXPECT_EQ(settings.m_strStudyParams, before.m_strStudyParams);
  EXPECT_STREQ(data.DefaultStem(), "");
}

// A command id lies 731 below its name id: 10838 becomes 11569. HasUse shows that the variant is
// chosen from the converted id, and 11582, already a name id, has to pass through unchanged.
TEST(StdParaPage, InsertCommandIdsTurnIntoNameIds) {
  CStdParaData fromCommand(nullptr, 11569 - 731, true);
  EXPECT_EQ(fromCommand.m_nameId, 11569);
  EXPECT_TRUE(fromCommand.HasUse());
  CStdParaData named(nullptr, 11582, true);
  EXPECT_EQ(named.m_nameId, 11582);
}

// With `false` as the last constructor argument LoadValues copies from the caller's variables
// instead of the string. All three pointers are given to each of the first three pages, yet each
// takes only what its variant uses: ATR ignores the 4 and keeps 6.
TEST(StdParaPage, StudyModeCopiesOnlyTheValuesItsVariantHas) {
  uint16_t period = 25, second = 4;
  int32_t third = 7;
  CAppSettings settings;

  CStdParaData momentum(nullptr, 11569, false);
  momentum.SetParameters(&period, &second, &third);
  momentum.LoadValues(settings);
  EXPECT_EQ(momentum.m_period, 25);
  EXPECT_EQ(momentum.m_second, 4);
  // The flag is reduced to 0 or 1 on loading, so the caller's 7 arrives as 1.
  EXPECT_EQ(momentum.m_use, 1);

  CStdParaData williams(nullptr, 11658, false);
  williams.SetParameters(&period, &second, &third);
  williams.LoadValues(settings);
  EXPECT_EQ(williams.m_second, 4);
  EXPECT_EQ(williams.m_use, 0);

  CStdParaData atr(nullptr, 11582, false);
  atr.SetParameters(&period, &second, &third);
  atr.LoadValues(settings);
  EXPECT_EQ(atr.m_period, 25);
  EXPECT_EQ(atr.m_second, 6);

  // Loading and applying must both skip the second and third pointers when they are absent; the
  // second value then stays at its initial 6.
  CStdParaData bare(nullptr, 11569, false);  // optional pointers absent
  bare.SetParameters(&period);
  bare.LoadValues(settings);
  bare.ApplyValues(settings);
  EXPECT_EQ(bare.m_second, 6);
}

// The Defaults button asks the study; a study fills the fields it knows.
class MomentumStudy : public CStudy {
 public:
  // The cast is unchecked, so this study may only be asked by a CStdParaData page. Any other page
  // type here would be undefined behaviour.
  void FillDefaultParams(CStudyParamData& page) override {
    auto& values = static_cast<CStdParaData&>(page);
    values.m_period = 10;
    values.m_second = 6;
    values.m_use = 1;
    ++asked;
  }
  // Counts the calls, so the test can tell values filled in by the study from values the page
  // already had.
  int asked = 0;
};

TEST(StdParaPage, DefaultsComeFromTheStudyAndNeedOne) {
  MomentumStudy study;
  CStdParaData data(&study, 11569, false);
  data.FillFromStudy();
  EXPECT_EQ(study.asked, 1);
  EXPECT_EQ(data.m_period, 10);
  EXPECT_EQ(data.m_use, 1);
  // Without a study FillFromStudy leaves the members alone, so the period stays at its initial 0.
  CStdParaData none(nullptr, 11569, true);
  none.FillFromStudy();
  EXPECT_EQ(none.m_period, 0);
}

// ---------------------------------------------------------------------------
// Period and price pages: the string each name id reads and writes back.

struct TripCase {
  // One trip through RoundTrip: `stored` is put in the slot of `stem`, and `written` is what
  // ApplyValues must leave there. They differ wherever reading clamps or fills in a value, or
  // writing reformats it.
  int nameId;
  const char* stem;
  const char* stored;
  const char* written;
};

// Runs each row through a new page of type D and new settings, so rows are independent and may
// repeat a stem. D needs the constructor taking study, name id and new-study flag.
template <class D>
void ExpectRoundTrips(const std::vector<TripCase>& cases) {
  for (const TripCase& c : cases)
    EXPECT_EQ(RoundTrip<D>(c.nameId, c.stem, c.stored), c.written) << c.nameId << " \"" << c.stored << '"';
}

TEST(PeriodPages, BuiltInStringsReadAndWriteBack) {
  CAppSettings builtIn;
  // Returns a pointer into `builtIn`, valid only while that object lives and its string is
  // unchanged. RoundTrip works on settings of its own, so the rows cannot disturb it.
  auto stored = [&](const char* stem) { return Slot(builtIn, stem).c_str(); };
  ExpectRoundTrips<CStdBOLBParaData>({{11629, "BOLB", stored("BOLB"), "21,2.00,"},
                                      {11655, "AO", stored("AO"), "25,"},
                                      {11656, "Jax", stored("Jax"), "30,"},
                                      {11657, "Adr", stored("Adr"), "5,"}});
  // Numbers are normalised on the way out: the typed "3.0" comes back as "3.00", while the
  // negative third value -7 is kept as it is.
  ExpectRoundTrips<CStdBOLLParaData>({{11572, "BOLL", stored("BOLL"), "21,2.00,0,0,3,"},
                                      {11644, "ENV", stored("ENV"), "25,3.00,0,0,3,"},
                                      {11650, "BBW", stored("BBW"), "21,2.00,0,0,3,"},
                                      {11644, "ENV", "25,3.0,-7,1,2,", "25,3.00,-7,1,2,"}});
  ExpectRoundTrips<CStdPARParaData>({{11571, "PAR", stored("PAR"), "14,0.20,0.02,"}});
  // The price is held to the page's range when it is read, so a stored 9 comes back as 3.
  ExpectRoundTrips<CStdPRICEParaData>({{11586, "NVI", stored("NVI"), "3,"},
                                       {11587, "PVI", "1,", "1,"},
                                       {11588, "PVT", "2", "0,"},  // no comma reads as 0
                                       {11588, "PVT", "9,", "3,"}});
  ExpectRoundTrips<CStdSDParaData>({{11590, "SD", stored("SD"), "5,3,1,"}});
  // One page class serves five name ids, and the id sets how many values are written: one for
  // 11634, two for 11591 and 11631, three for 11638 and 11639.
  ExpectRoundTrips<CStdVHFParaData>({{11591, "VHF", stored("VHF"), "28,3,"},
                                     {11631, "DON", stored("DON"), "10,1,"},
                                     {11634, "IMI", stored("IMI"), "7,"},
                                     {11638, "TSI", stored("TSI"), "10,3,5,"},
                                     {11639, "VIDYA", stored("VIDYA"), "9,3,5,"}});
  ExpectRoundTrips<CStdVOLParaData>({{11600, "VOL", stored("VOL"), "10,10,"}});
  ExpectRoundTrips<CStdZzParaData>(
      {{11620, "ZZ", stored("ZZ"), "3,5.00000,0,"}, {11620, "ZZ", "4,2.5,", "4,2.50000,-1,"}});  // no method chosen
  ExpectRoundTrips<CStdVDParaData>({{11625, "VD", stored("VD"), "1,"}, {11625, "VD", "", "0,"}});
  // The second row passes name id 0 and still reaches the HPI string. Its text has no smoothing
  // value, so the initial 10 is written after the 250.
  ExpectRoundTrips<CStdHPIParaData>({{11627, "HPI", stored("HPI"), "100,10,"}, {0, "HPI", "250,", "250,10,"}});
  ExpectRoundTrips<CStdKCParaData>(
      {{11622, "KC", stored("KC"), "10,2,5,1.000000,10,0,"}, {11628, "FI", stored("FI"), "13,2,"}});
}

// The caller gets the exact 0.025, but the string keeps two decimals and stores 0.03. A new study
// started from that string therefore begins with 0.03.
TEST(PeriodPages, ParabolicStepIsRoundedInTheStringOnly) {
  CAppSettings settings;
  uint16_t period = 0;
  double maximum = 0, step = 0;
  CStdPARParaData data(nullptr, 11571, false);
  data.SetParameters(&period, &maximum, &step);
  data.m_period = 14;
  data.m_maximum = 0.2;
  data.m_step = 0.025;
  data.ApplyValues(settings);
  EXPECT_DOUBLE_EQ(step, 0.025);
  EXPECT_EQ(Slot(settings, "PAR"), "14,0.20,0.03,");
}

// A price of -1 stands for no choice. The caller's variable then keeps its 2, but the string does
// record the -1.
TEST(PeriodPages, PriceIsWrittenToTheCallerOnlyWhenChosen) {
  CAppSettings settings;
  int32_t price = 2;
  CStdPRICEParaData volume(nullptr, 11586, false);
  volume.SetParameters(&price);
  volume.m_price = -1;
  volume.ApplyValues(settings);
  EXPECT_EQ(price, 2);
  EXPECT_EQ(Slot(settings, "NVI"), "-1,");

  double amount = 0;
  int16_t method = 5;
  CStdZzParaData zigzag(nullptr, 11620, false);
  zigzag.SetParameters(&price, &amount, &method);
  zigzag.m_price = -1;
  zigzag.m_reversalAmount = 4;
  zigzag.ApplyValues(settings);
  EXPECT_EQ(price, 2);
  // Unlike the price, the method is written even when it is -1, replacing the caller's 5.
  EXPECT_EQ(method, -1);
  EXPECT_DOUBLE_EQ(amount, 4);
}

// This page copies the caller's shift inside SetParameters, so no LoadValues call is needed before
// the value can be read. ApplyValues writes back to the caller alone.
TEST(PeriodPages, PivotPointPageTouchesNoString) {
  CAppSettings settings;
  const CAppSettings before;
  int32_t shift = -40;
  CStdCDPParaData data;
  data.SetParameters(&shift);
  EXPECT_EQ(data.m_shift, -40) << "copied at once";
  data.m_shift = 12;
  data.ApplyValues(settings);
  EXPECT_EQ(shift, 12);
  EXPECT_FALSE(data.SavesChartSection());
  EXPECT_EQ(settings.m_strStudyParams, before.m_strStudyParams);
}

// The three pages share one settings object, so their order matters: the second must leave "3,"
// untouched before the third replaces it.
TEST(PeriodPages, WeightedAveragePriceStartsFromItsOwnValues) {
  CAppSettings settings;
  CStdWAPParaData fresh(nullptr, 11630, true);
  fresh.LoadValues(settings);  // built-in "3,"
  EXPECT_EQ(fresh.m_price, 3);
  // The built-in string holds only the price, so the period of 30 and the flag of 0 are the page's
  // initial values.
  EXPECT_EQ(fresh.m_period, 30u);
  EXPECT_EQ(fresh.m_use, 0);

  CStdWAPParaData noPrice(nullptr, 11630, false);
  noPrice.LoadValues(settings);
  EXPECT_EQ(noPrice.m_price, 3);
  noPrice.m_period = 44;
  noPrice.ApplyValues(settings);
  EXPECT_EQ(Slot(settings, "WAP"), "3,") << "nothing stored without the caller's price";

  // With the price pointer present all three values are stored, so the string grows from "3," to
  // "1,44,1,".
  int16_t price = 1, period = 20, use = 1;
  CStdWAPParaData study(nullptr, 11630, false);
  study.SetParameters(&price, &period, &use);
  study.LoadValues(settings);
  study.m_period = 44;
  study.ApplyValues(settings);
  EXPECT_EQ(period, 44);
  EXPECT_EQ(Slot(settings, "WAP"), "1,44,1,");
}

// FillOwnDefaults needs no study and depends on the variant: 11622 resets price and deviation as
// well, while 11628 must leave a price set beforehand alone.
TEST(PeriodPages, KeltnerOwnDefaultsAndOptionalTargets) {
  CStdKCParaData kc(nullptr, 11622, true);
  kc.FillOwnDefaults();
  EXPECT_EQ(kc.m_period, 10u);
  EXPECT_EQ(kc.m_method, 2);
  EXPECT_EQ(kc.m_price, 5);
  EXPECT_DOUBLE_EQ(kc.m_deviation, 1.0);
  CStdKCParaData fi(nullptr, 11628, true);
  fi.m_price = 1;
  fi.FillOwnDefaults();
  EXPECT_EQ(fi.m_period, 13u);
  EXPECT_EQ(fi.m_price, 1) << "Force Index has no price";

  CAppSettings settings;
  int16_t period = 0, method = 0;
  CStdKCParaData forceIndex(nullptr, 11628, false);
  // Only the first two targets are given. The page keeps its initial price of 3, and the string
  // holds just the edited period and the method of 0 copied from the caller.
  forceIndex.SetParameters(&period, &method, nullptr, nullptr, nullptr, nullptr);
  forceIndex.LoadValues(settings);
  EXPECT_EQ(forceIndex.m_price, 3) << "absent pointers keep the initial values";
  forceIndex.m_period = 21;
  forceIndex.ApplyValues(settings);
  EXPECT_EQ(period, 21);
  EXPECT_EQ(Slot(settings, "FI"), "21,0,");
}

// With one pointer missing neither is kept: the caller's 300 is ignored and the member stays at
// 100. A full pair is copied at once, without LoadValues. Name id 0 is replaced by 11627.
TEST(PeriodPages, HerrickTakesItsTargetsOnlyAsAPair) {
  int32_t cent = 300, smoothing = 20;
  CStdHPIParaData half(nullptr, 0, false);
  half.SetParameters(&cent, nullptr);
  EXPECT_EQ(half.m_oneCentMove, 100);
  EXPECT_EQ(half.m_pOneCentMove, nullptr);
  CStdHPIParaData both(nullptr, 0, false);
  both.SetParameters(&cent, &smoothing);
  EXPECT_EQ(both.m_oneCentMove, 300);
  EXPECT_EQ(both.m_smoothing, 20);
  EXPECT_EQ(both.m_nameId, 11627);
}

TEST(PeriodPages, ChandeStringLastsForTheRunOnly) {
  CAppSettings settings;
  // A reference, so the check after ApplyValues sees the new text without another lookup.
  std::string& run = Slot(settings, "CMO");
  run = "20,3,";
  CStdVHFParaData data(nullptr, 11643, true);
  data.LoadValues(settings);
  EXPECT_EQ(data.m_period, 20u);
  data.m_period = 33;
  data.ApplyValues(settings);
  EXPECT_EQ(run, "33,3,");
  // Searches every stored string to show that the new text has not ended up among those in
  // `m_strStudyParams`.
  for (const std::string& kept : settings.m_strStudyParams) EXPECT_NE(kept, "33,3,");
  // The text is not held in `m_strStudyParams`, so it is cleared by hand rather than left for a
  // later test to find.
  run.clear();
}

// ---------------------------------------------------------------------------
// Multi-period pages

TEST(MultiPages, BuiltInStringsReadAndWriteBack) {
  CAppSettings builtIn;
  auto stored = [&](const char* stem) { return Slot(builtIn, stem).c_str(); };
  // The name id sets the length here too: 11648 writes five values, the others three.
  ExpectRoundTrips<CStdMACDParaData>({{11568, "MACD", stored("MACD"), "12,26,12,"},
                                      {11608, "VMACD", stored("VMACD"), "12,26,12,"},
                                      {11648, "SMI", stored("SMI"), "9,3,3,6,0,"},
                                      {11648, "SMI", "9,3,3,8,1,", "9,3,3,8,1,"},
                                      {11651, "PPO", stored("PPO"), "12,26,9,"}});
  ExpectRoundTrips<CStdPOSCParaData>({{11581, "POSC", stored("POSC"), "10,30,0,0,"}});
  ExpectRoundTrips<CStdROCParaData>({{11589, "PROC", stored("PROC"), "12,0,0,6,1,"},
                                     {11595, "PCNT", stored("PCNT"), "12,0,0,"},
                                     {11601, "VROC", stored("VROC"), "12,0,0,"}});
  ExpectRoundTrips<CStdSTOParaData>({{11565, "FSTO", stored("FSTO"), "9,3,3,0,"},
                                     {11566, "STO", "5,3,14,2,", "5,3,14,2,"},
                                     {11567, "2STO", stored("2STO"), "9,3,3,0,"}});
  ExpectRoundTrips<CStdTRIXParaData>({{11570, "DMI", stored("DMI"), "14,14,"},
                                      {11570, "DMI", "", "14,14,"},
                                      {11575, "TRIX", stored("TRIX"), "12,9,"},
                                      {11580, "MOBV", stored("MOBV"), "10,14,"},
                                      {11617, "BWAO", stored("BWAO"), "5,34,"},
                                      {11618, "BWAC", stored("BWAC"), "5,34,"},
                                      {11632, "MACDH", stored("MACDH"), "12,26,9,"},
                                      {11635, "UOS", stored("UOS"), "7,14,28,"},
                                      {11640, "DMA", stored("DMA"), "10,60,10,"},
                                      {11654, "CPK", stored("CPK"), "14,11,10,"},
                                      {11654, "CPK", "", "14,11,10,"},
                                      {11575, "TRIX", "", "2,2,"}});
  // The RSI page writes three values for 11564, two for 11637 and one for 11624.
  ExpectRoundTrips<CStdRSIParaData>({{11564, "RSI", stored("RSI"), "9,6,0,"},
                                     {11564, "RSI", "14,9,2,", "14,9,2,"},
                                     {11624, "Spread", stored("Spread"), "12,"},
                                     {11637, "RI", stored("RI"), "5,3,"}});
  ExpectRoundTrips<CStdIKHParaData>({{11621, "IKH", stored("IKH"), "9,26,52,26,26,"}});
  // The second row shows that name id 0 still selects the WSS string, and that signed values as
  // far out as -10000 and 10000 survive the trip.
  ExpectRoundTrips<CStdWSSParaData>({{11616, "WSS", stored("WSS"), "13,8,5,8,5,3,4,"},
                                     {0, "WSS", "21,13,8,-10000,10000,0,5,", "21,13,8,-10000,10000,0,5,"}});
  ExpectRoundTrips<CStdTSI2ParaData>({{11642, "TSI2", stored("TSI2"), "3,5,21,1,3,1,"}});
}

// The only number in this string is the moving average's period, so "20," must land in
// `m_maPeriod` and leave `m_period` at 12.
TEST(MultiPages, SpreadReadsItsMovingAverageAndFixesThePeriod) {
  CAppSettings settings;
  Slot(settings, "Spread") = "20,";
  CStdRSIParaData data(nullptr, 11624, true);
  data.LoadValues(settings);
  EXPECT_EQ(data.m_maPeriod, 20u);
  EXPECT_EQ(data.m_period, 12u);
}

TEST(MultiPages, OptionalTargetsAreSkippedAndFlagsWrittenAsZeroOrOne) {
  CAppSettings settings;
  uint16_t p1 = 0, p2 = 0, smoothing = 0, maPeriod = 0;
  int32_t use = -1;
  CStdMACDParaData smi(nullptr, 11648, false);
  smi.SetParameters(&p1, &p2, &smoothing, &maPeriod, &use);
  smi.m_period1 = 9;
  smi.m_period2 = 3;
  smi.m_smoothing = 3;
  smi.m_maPeriod = 8;
  // Any non-zero flag is reduced to 1, both in the caller's variable and in the string.
  smi.m_use = 5;
  smi.ApplyValues(settings);
  EXPECT_EQ(use, 1);
  EXPECT_EQ(maPeriod, 8);
  EXPECT_EQ(Slot(settings, "SMI"), "9,3,3,8,1,");
  CStdMACDParaData next(nullptr, 11648, true);
  next.LoadValues(settings);
  EXPECT_EQ(next.m_maPeriod, 8);
  EXPECT_EQ(next.m_use, 1);

  CStdMACDParaData macd(nullptr, 11568, false);
  macd.SetParameters(&p1, &p2);
  macd.m_period1 = 12;
  macd.m_period2 = 26;
  macd.m_smoothing = 9;
  macd.ApplyValues(settings);  // no smoothing, average or flag pointer
  // Still the 3 written by the first page: the second was given no smoothing pointer, so its 9
  // reaches only the string.
  EXPECT_EQ(smoothing, 3);
  EXPECT_EQ(Slot(settings, "MACD"), "12,26,9,");
}

// The minimum of 2 is enforced when the values are applied, so members set directly to 0 and 1 are
// also raised, in the caller's variables and in the string alike.
TEST(MultiPages, DmiPeriodsBelowTwoAreRaised) {
  CAppSettings settings;
  uint16_t p1 = 0, p2 = 0, p3 = 99;
  CStdTRIXParaData dmi(nullptr, 11570, false);
  dmi.SetParameters(&p1, &p2, &p3);
  dmi.m_period1 = 0;
  dmi.m_period2 = 1;
  dmi.ApplyValues(settings);
  EXPECT_EQ(p1, 2);
  EXPECT_EQ(p2, 2);
  EXPECT_EQ(Slot(settings, "DMI"), "2,2,");
}

// Bad numbers are pulled into each field's own range, so limits differ within one string: 999
// becomes 400 for the first value, while 70000 in the second is cut only to 65535, the most 16
// bits can hold.
TEST(MultiPages, DamagedStringsStayInsideTheRanges) {
  CAppSettings settings;
  Slot(settings, "IKH") = "999,70000,-3,,x,";
  CStdIKHParaData ikh(nullptr, 11621, true);
  ikh.LoadValues(settings);
  EXPECT_EQ(ikh.m_tenkan, 400u);
  EXPECT_EQ(ikh.m_kijun, 65535u);
  EXPECT_EQ(ikh.m_chikou, 0u);
  // Both ends are exercised: 0 is raised to 1 and -4 to 0, 500 is lowered to 252, and the two
  // methods, 9 and 7, both come down to 1.
  Slot(settings, "TSI2") = "0,500,21,9,-4,7,";
  CStdTSI2ParaData tsi(nullptr, 11642, true);
  tsi.LoadValues(settings);
  EXPECT_EQ(tsi.m_rocPeriod, 1u);
  EXPECT_EQ(tsi.m_maPeriod, 252u);
  EXPECT_EQ(tsi.m_method, 1);
  EXPECT_EQ(tsi.m_price, 0);
  EXPECT_EQ(tsi.m_maMethod, 1);
}

}  // namespace CV_TEST_NS
