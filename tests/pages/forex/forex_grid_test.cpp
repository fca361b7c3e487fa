/*
 * Checks the cross rate grid from the rate text up to whole tables under random updates. The grid
 * keeps a bid and an ask per currency in units per US dollar, and each cell divides the row
 * currency's price by the column currency's. Prices enter through OnRateUpdate, cells are computed
 * when they are read, and a fake host records the subscriptions the grid asks for. Slot 0 of the
 * currency and price lists belongs to the header, so a list index is also a grid row and column.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "pages/forex/currency_table.h"
#include "pages/forex/forex_grid.h"

namespace CV_TEST_NS {

struct CFakeForexHost : IForexGridHost {
  bool connected = true;
  // Codes missing from this list, such as BTHB, make the grid request the symbol record instead of
  // subscribing to its rates.
  std::vector<std::string> complete = {"DEM", "JPY", "GBP", "CHF", "AUD", "NZD", "CAD", "EUR", "HKD"};
  // Calls are kept as text in the order they arrive, so a test can compare both the arguments and
  // the sequence.
  std::vector<std::string> calls;
  bool IsConnected() const override { return connected; }
  void SubscribeRate(const std::string& symbol, int fieldId, int tag1) override {
    calls.push_back("sub " + symbol + " " + std::to_string(fieldId) + " " + std::to_string(tag1));
  }
  void UnsubscribeRate(const std::string& symbol, int fieldId, int tag1) override {
    calls.push_back("unsub " + symbol + " " + std::to_string(fieldId) + " " + std::to_string(tag1));
  }
  void RequestSymbolRecord(const std::string& code, int tag1) override {
    calls.push_back("request " + code + " " + std::to_string(tag1));
  }
  bool HasCompleteSymbol(const std::string& code) const override {
    for (const auto& c : complete)
      if (c == code) return true;
    return false;
  }
};

struct CForexGridFixture : ::testing::Test {
  // The grid is constructed with references to the cells and the host, so both must be declared
  // before it.
  CGridCore cells;
  CFakeForexHost host;
  CForexGrid grid{cells, host};
  void SetUp() override { grid.SetupHeaders(ForexDefaultColors()); }
  int RowOf(const std::string& code) const {
    const auto& list = grid.Currencies();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == code) return static_cast<int>(i);
    return -1;
  }
};

TEST(ForexRateText, FormatsByMagnitudeAndShowsSmallRatesPer100) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {7.8, " 7.8000"}, {0.0091, " 0.9100"},  {123.456, " 123.46"},      {12.3456, " 12.346"},
      {0.1, " 0.1000"}, {99.9999, "100.000"}, {1234567.0, "1234567.00"}, {0.0, " 0.0000"},
  };
  // The number of decimals is chosen before rounding: 99.9999 is below 100, gets three decimals
  // and becomes "100.000". Below 0.1 the value is multiplied by 100, so 0.0091 reads 0.9100.
  // Shorter texts are padded on the left to seven characters.
  for (const Case& c : cases) EXPECT_EQ(FormatRate(c.value), c.text) << c.value;
}

// The text is the C library's "%7.2f", "%7.3f" or "%7.4f" (of the value
// times 100 below 0.1) to the last digit: over rates of every magnitude,
// halves that round to even, values a hair either side of a half, and
// values past the range the quick rounding takes.
TEST(ForexRateText, IsThePrintfTextToTheLastDigit) {
  auto printed = [](double x) {
    // The largest value, 1e300, prints 301 digits before the point, which the buffer has to hold.
    char text[512];
    if (x >= 100)
      std::snprintf(text, sizeof text, "%7.2f", x);
    else if (x >= 10)
      std::snprintf(text, sizeof text, "%7.3f", x);
    else if (x >= 0.1)
      std::snprintf(text, sizeof text, "%7.4f", x);
    else
      std::snprintf(text, sizeof text, "%7.4f", x * 100);
    return std::string(text);
  };
  // Negative values fall under the last branch whatever their size, so -1.5 is printed as
  // -150.0000.
  std::vector<double> values = {0.125,   2.675,     1.00005,   0.00005, 10.0005,  100.005, 0.10005,   9.99995,
                                99.9995, 999.995,   0.0999995, 1e7,     99999999, 1e8,     123456789, 1e15,
                                1e300,   0.0000001, 1e-300,    0.5,     7.80005,  -1.5,    -0.00001};
  for (const double tie : {2.675, 1.00005, 0.00005, 10.0005, 100.005, 7.80005})
    for (int ulps = -3; ulps <= 3; ++ulps) {
      double v = tie;
      // Each call moves to the neighbouring double, the smallest possible step away from the tie.
      for (int i = 0; i < std::abs(ulps); ++i) v = std::nextafter(v, ulps < 0 ? 0.0 : 1e9);
      values.push_back(v);
    }
  std::mt19937_64 random(5);
  // Drawing the exponent instead of the value gives each power of ten from 1e-6 to 1e9 an equal
  // share; drawing the value would leave hardly any small rates.
  std::uniform_real_distribution<double> exponent(-6, 9);
  for (int i = 0; i < 20000; ++i) values.push_back(std::pow(10.0, exponent(random)));
  // Prices of four decimals divided as cross rates are.
  std::uniform_int_distribution<int> price(1, 2000000);
  for (int i = 0; i < 20000; ++i) values.push_back(price(random) / 10000.0 / (price(random) / 10000.0));
  for (const double v : values) ASSERT_EQ(FormatRate(v), printed(v)) << std::hexfloat << v;
}

TEST(CurrencyTable, MapsCodesToTableIndexes) {
  struct Case {
    const char* code;
    int index;
  } cases[] = {{"USD", 0},  {"DEM", 1}, {"EUR", 41},  {"VND", 42}, {"BTHB", 40}, {"THB", 40}, {"BRM", 26},
               {"RTG", 26}, {"RP", 32}, {"NONE", -1}, {"usd", -1}, {"", -1},     {"XYZ", -1}};
  // Lookup is case sensitive, and two codes may share an index, as THB and BTHB do at 40. "NONE"
  // gives -1 although the table has an item of that name at 43.
  for (const Case& c : cases) EXPECT_EQ(CodeToFlagIndex(c.code), c.index) << c.code;
  const CCurrencyTable& table = GetCurrencyTable();
  EXPECT_EQ(table.Item(43).code, "NONE");
  EXPECT_EQ(table.Item(43).bitmapId, 743);
  EXPECT_EQ(table.Item(9).id, 10);
  EXPECT_EQ(FlagLabelOfBitmap(709), "HKD");
  EXPECT_EQ(FlagLabelOfBitmap(748), "NONE");
  EXPECT_EQ(FlagLabelOfBitmap(761), "");
}

TEST(CurrencyTable, SplitsAFlagCellIntoPictureAndBand) {
  EXPECT_EQ(FlagBandsOf(30).pictureHeight, 15);
  EXPECT_EQ(FlagBandsOf(30).bandHeight, 15);
  // The band is half of a 30 high cell but only 40 of a 100 high one; the picture takes the
  // remainder.
  EXPECT_EQ(FlagBandsOf(100).bandHeight, 40);
  EXPECT_EQ(FlagBandsOf(100).pictureHeight, 60);
}

TEST_F(CForexGridFixture, DefaultPageListsNineCurrenciesInBothHeaders) {
  const std::vector<std::string> expected = {"USD", "DEM", "JPY", "GBP", "CHF", "AUD", "NZD", "CAD", "EUR"};
  ASSERT_EQ(cells.RowCount(), 9);
  ASSERT_EQ(cells.ColCount(), 9);
  for (int i = 1; i <= 9; ++i) {
    EXPECT_EQ(cells.Value(0, i), expected[static_cast<size_t>(i - 1)]);
    EXPECT_EQ(cells.Value(i, 0), expected[static_cast<size_t>(i - 1)]);
    EXPECT_EQ(cells.Look(0, i).control, EGridControl::Picture);
    EXPECT_EQ(cells.Look(i, 0).picture, CodeToFlagIndex(expected[static_cast<size_t>(i - 1)]));
  }
  // USD is the unit of all stored prices, so its bid and ask are 1 without any update.
  EXPECT_EQ(grid.DollarBids()[1], 1.0);
  EXPECT_EQ(grid.DollarAsks()[1], 1.0);
}

TEST_F(CForexGridFixture, CrossRatesUseBidOverAskAndInvertSterlingStyleQuotes) {
  // Swap CAD for HKD: while offline the choice keeps the old prices.
  host.connected = false;
  grid.OnCurrencyChosen("HKD", 8, 0);
  const int hkd = RowOf("HKD");
  ASSERT_EQ(hkd, 8);
  grid.OnRateUpdate(hkd, CForexGrid::kBidField, "7.8");
  grid.OnRateUpdate(hkd, CForexGrid::kAskField, "7.84");
  EXPECT_EQ(cells.Value(hkd, 1), "7.8000\n7.8400");  // HKD per USD
  // A cell's first line is the row's bid over the column's ask, its second the row's ask over the
  // column's bid. Here that is 1 / 7.84 = 0.1276 and 1 / 7.8 = 0.1282.
  EXPECT_EQ(cells.Value(1, hkd), "0.1276\n0.1282");  // USD per HKD
  EXPECT_EQ(cells.Value(hkd, hkd), "");
  EXPECT_EQ(grid.HighlightIndex(), hkd);
  EXPECT_EQ(cells.Look(hkd, 3).textColor, (CGridColor{255, 0, 0}));

  const int gbp = RowOf("GBP");
  grid.OnRateUpdate(gbp, CForexGrid::kBidField, "1.25");
  // GBP is quoted as dollars per pound, so the price is inverted, and inverting swaps the sides: a
  // bid of 1.25 is stored as an ask of 1 / 1.25 = 0.8.
  EXPECT_DOUBLE_EQ(grid.DollarAsks()[static_cast<size_t>(gbp)], 0.8);
  grid.OnRateUpdate(gbp, CForexGrid::kAskField, "1.25");
  EXPECT_EQ(cells.Value(gbp, 1), "0.8000\n0.8000");
  // With both GBP prices at 0.8, the lines are 7.8 / 0.8 = 9.75 and 7.84 / 0.8 = 9.8.
  EXPECT_EQ(cells.Value(hkd, gbp), "9.7500\n9.8000");
  // The old highlight goes back to the normal text colour.
  EXPECT_EQ(cells.Look(hkd, 2).textColor, (CGridColor{0, 0, 0}));
  EXPECT_EQ(grid.HighlightIndex(), gbp);
}

// Under a stream of prices each updated currency's row and column are
// reported once, at once, and computed when the cells are next read (a view
// repainting, a copy): the reader gets the cross rates of the latest
// prices, and nothing is left waiting after it.
TEST_F(CForexGridFixture, AStreamOfPricesIsReportedOnceAndComputedWhenRead) {
  struct CRecorder : IGridCoreListener {
    // Inside this struct the name hides the fixture's cells and holds the reported ranges.
    std::vector<CGridRange> cells;
    void OnGridCellsChanged(const CGridRange& r) override { cells.push_back(r); }
    void OnGridLayoutChanged() override {}
    void OnGridSizesChanged() override {}
  } recorder;
  host.connected = false;
  const int dem = RowOf("DEM"), jpy = RowOf("JPY"), last = cells.RowCount();
  cells.SetListener(&recorder);
  for (int i = 1; i <= 50; ++i) {
    grid.OnRateUpdate(dem, CForexGrid::kBidField, std::to_string(1.5 + i * 0.01));
    grid.OnRateUpdate(dem, CForexGrid::kAskField, std::to_string(1.51 + i * 0.01));
    grid.OnRateUpdate(jpy, CForexGrid::kBidField, std::to_string(100 + i));
  }
  // The loop makes 150 updates but leaves four reports, a row and a column for each currency;
  // later updates add none while the first are still unread.
  EXPECT_EQ(recorder.cells, (std::vector<CGridRange>{
                                {dem, 1, dem, last}, {1, dem, last, dem}, {jpy, 1, jpy, last}, {1, jpy, last, jpy}}));
  EXPECT_EQ(grid.HighlightIndex(), jpy);
  recorder.cells.clear();
  // The last pass has i = 50, giving a bid of 1.5 + 0.5 = 2.0 and an ask of 2.01, both divided by
  // the dollar's 1.
  EXPECT_EQ(cells.Value(dem, 1), "2.0000\n2.0100");
  EXPECT_EQ(cells.Look(jpy, 2).textColor, (CGridColor{255, 0, 0}));
  EXPECT_EQ(cells.Look(dem, 1).textColor, (CGridColor{0, 0, 0}));
  // The computed cells and the highlight, reported as they are filled.
  EXPECT_FALSE(recorder.cells.empty());
  recorder.cells.clear();
  EXPECT_EQ(cells.CopyText({dem, 1, dem, 1}), "2.0000\n2.0100\n");
  // Nothing is pending after the reads above, so copying computes nothing and reports nothing.
  EXPECT_TRUE(recorder.cells.empty());
  // The ask alone of JPY arrives later: its row and column are reported again.
  grid.OnRateUpdate(jpy, CForexGrid::kAskField, "151");
  EXPECT_EQ(recorder.cells.size(), 2u);
  // JPY still has its bid of 150 from the loop: 150 / 2.01 = 74.627 and 151 / 2.0 = 75.500.
  EXPECT_EQ(cells.Value(jpy, dem), "74.627\n75.500");
  // The recorder is local to this test while the cells live on in the fixture, so it is detached
  // before it goes out of scope.
  cells.SetListener(nullptr);
}

TEST_F(CForexGridFixture, IgnoresUpdatesThatCannotBeRates) {
  const std::string corner = cells.Value(0, 0), header = cells.Value(0, 2);
  // Text that gives zero, no number or no finite number is dropped without touching the stored
  // price or the highlight.
  for (const char* value : {"", "0", "abc", "nan", "inf"}) grid.OnRateUpdate(2, CForexGrid::kBidField, value);
  grid.OnRateUpdate(0, CForexGrid::kBidField, "1.5");  // the header row
  // Nine currencies occupy rows 1 to 9, so 10 is the first row past the end.
  grid.OnRateUpdate(10, CForexGrid::kBidField, "1.5");
  grid.OnRateUpdate(-1, CForexGrid::kBidField, "1.5");
  EXPECT_EQ(grid.DollarBids()[2], 0.0);
  EXPECT_EQ(cells.Value(0, 0), corner);
  EXPECT_EQ(cells.Value(0, 2), header);
  EXPECT_EQ(grid.HighlightIndex(), 0);
  // One price alone leaves the cells empty.
  grid.OnRateUpdate(2, CForexGrid::kBidField, "1.5");
  EXPECT_EQ(cells.Value(2, 1), "");
}

TEST_F(CForexGridFixture, ChoosingACurrencySwapsItsSubscriptions) {
  grid.OnCurrencyChosen("JPY", 0, 3);  // already shown
  EXPECT_TRUE(host.calls.empty());
  grid.OnCurrencyChosen("THB", 0, 3);
  // Unsubscribing uses the code padded to ten characters. The old currency is released before the
  // new one is requested, under the same tag 3, which is its row.
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"unsub JPY        129 3", "unsub JPY        130 3", "request BTHB 3"}));
  EXPECT_EQ(grid.Currencies()[3], "BTHB");
  EXPECT_EQ(cells.Look(3, 0).picture, 40);
  // The list holds BTHB, but the header shows the code as it was picked.
  EXPECT_EQ(cells.Value(0, 3), "THB");
  host.calls.clear();
  // Picked again: the picked code is compared before it becomes BTHB.
  grid.OnCurrencyChosen("THB", 3, 0);
  EXPECT_EQ(host.calls.size(), 3u);
  host.calls.clear();
  grid.OnCurrencyChosen("USD", 3, 0);
  EXPECT_EQ(grid.DollarBids()[3], 1.0);
  EXPECT_EQ(cells.Value(3, 2), "");  // DEM has no price yet
}

TEST_F(CForexGridFixture, AddsAndRemovesCurrenciesAndResubscribesMovedOnes) {
  grid.InsertCurrency(8);  // before CAD
  EXPECT_EQ(cells.RowCount(), 10);
  EXPECT_EQ(cells.ColCount(), 10);
  EXPECT_EQ(grid.Currencies()[8], "USD");
  EXPECT_EQ(grid.Currencies()[9], "CAD");
  EXPECT_EQ(grid.Currencies().size(), 11u);
  EXPECT_EQ(grid.DollarBids().size(), 11u);
  EXPECT_EQ(cells.Look(8, 0).picture, CCurrencyTable::kNewCurrencyIndex);
  // The tag is the row number, so CAD and EUR, moved from 8 and 9 to 9 and 10, need new
  // subscriptions. All old tags are released first: tag 9 belongs to EUR before the move and to
  // CAD after it.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"unsub CAD        129 8", "unsub CAD        130 8",
                                                  "unsub EUR        129 9", "unsub EUR        130 9", "sub CAD 129 9",
                                                  "sub CAD 130 9", "sub EUR 129 10", "sub EUR 130 10"}));
  host.calls.clear();
  grid.RemoveCurrency(8);
  EXPECT_EQ(grid.Currencies()[8], "CAD");
  EXPECT_EQ(cells.RowCount(), 9);
  EXPECT_EQ(cells.Value(0, 8), "CAD");
  EXPECT_EQ(grid.FlagOfRow(8), CodeToFlagIndex("CAD"));

  host.connected = false;
  // Row 0 is the header and cannot be removed, so the count stays at nine.
  grid.RemoveCurrency(0);
  EXPECT_EQ(cells.RowCount(), 9);
  while (cells.RowCount() > 2) grid.RemoveCurrency(1);
  // Two currencies are the minimum, and a removal at that size is ignored.
  grid.RemoveCurrency(1);
  EXPECT_EQ(cells.RowCount(), 2);
  while (cells.RowCount() <= CForexGrid::kMaxRows) grid.InsertCurrency(1);
  EXPECT_EQ(cells.RowCount(), 21);
  // An insertion is accepted while the count is at most kMaxRows and refused above it, so the
  // table stops at 21 rows, one more than the constant.
  grid.InsertCurrency(1);
  EXPECT_EQ(cells.RowCount(), 21);
  EXPECT_EQ(grid.Currencies().size(), 22u);
}

// A table of live prices: after any run of updates every cross cell holds
// what a recomputation of the whole table from the stored prices gives, and
// only the last updated currency's row and column carry the highlight, also
// when the colours were reset between two updates of the same currency.
TEST_F(CForexGridFixture, LiveUpdatesLeaveWhatAFullRecomputationGives) {
  const std::vector<std::string> codes = {"NONE", "USD", "DEM", "JPY", "GBP", "CHF", "AUD", "NZD",
                                          "CAD",  "EUR", "HKD", "SIN", "TWD", "KOR", "RMB", "BTHB",
                                          "PHI",  "IND", "MEX", "DKR", "NKR", "SKR"};
  const size_t n = codes.size();
  std::vector<double> bids(n, 0.0), asks(n, 0.0);
  bids[1] = asks[1] = 1.0;
  grid.SetCurrencies(codes, bids, asks);
  grid.SetupHeaders(ForexDefaultColors());
  host.connected = false;
  const int rows = static_cast<int>(n) - 1;

  auto line = [](double dividend, double divisor) -> std::string {
    // A price of zero means that none has arrived, so no division is made with it.
    if (dividend <= 0 || divisor <= 0) return CForexGrid::kMissingRate;
    std::string text = FormatRate(dividend / divisor);
    text.erase(0, text.find_first_not_of(' '));
    return text;
  };
  auto expected = [&](int r, int c) -> std::string {
    const size_t i = static_cast<size_t>(r), j = static_cast<size_t>(c);
    const std::string line1 = line(bids[i], asks[j]), line2 = line(asks[i], bids[j]);
    // One missing line empties the whole cell. Equal asks empty it as well, even between two
    // different currencies.
    if (line1 == CForexGrid::kMissingRate || line2 == CForexGrid::kMissingRate || asks[i] == asks[j]) return {};
    return line1 + "\n" + line2;
  };
  int lastUpdated = 0;
  // An ASSERT inside a lambda leaves only the lambda, so the loop below asks HasFatalFailure
  // before it goes on.
  auto check = [&](int step) {
    ASSERT_EQ(grid.DollarBids(), bids) << step;
    ASSERT_EQ(grid.DollarAsks(), asks) << step;
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= rows; ++c) {
        if (r != c) {
          ASSERT_EQ(cells.Value(r, c), expected(r, c)) << step << " cell " << r << "," << c;
        }
        const bool marked = lastUpdated != 0 && (r == lastUpdated || c == lastUpdated);
        // The colour is checked on the diagonal too, where the rate comparison is skipped.
        ASSERT_EQ(cells.Look(r, c).textColor, marked ? (CGridColor{255, 0, 0}) : (CGridColor{0, 0, 0}))
            << step << " cell " << r << "," << c;
      }
  };

  std::mt19937 random(7);
  std::uniform_int_distribution<int> rowOf(1, rows), fieldOf(0, 5), magnitude(-3, 3), digits(1000, 9999);
  std::uniform_int_distribution<int> oddity(0, 40);
  for (int step = 1; step <= 4000; ++step) {
    // Now and then the same currency twice in a row, across a colour reset.
    const int row = step % 97 == 1 && lastUpdated != 0 ? lastUpdated : rowOf(random);
    if (step % 97 == 1 && lastUpdated != 0) {
      grid.OnCurrencyChosen(grid.Currencies()[static_cast<size_t>(row)], row, 0);  // the shown one: colours only
      lastUpdated = 0;
    }
    const int f = fieldOf(random);
    // Of six equally likely draws three are bids, two are asks, and one is a field that is
    // neither.
    const int field = f < 3 ? CForexGrid::kBidField : f < 5 ? CForexGrid::kAskField : 131;
    // Four digits with the point anywhere from 0.001234 to 1234: every
    // width of rate text.
    std::string value = std::to_string(digits(random));
    const int decimals = magnitude(random) + 3;
    if (decimals > 0) {
      // Pads with zeros so that a digit remains before the point. "1234" with 6 decimals gets 6 +
      // 1 - 4 = 3 zeros, becoming "0001234" and then "0.001234"; with 3 decimals it needs none and
      // becomes "1.234".
      value.insert(0, static_cast<size_t>(std::max(0, decimals + 1 - static_cast<int>(value.size()))), '0');
      value.insert(value.size() - static_cast<size_t>(decimals), ".");
    }
    switch (oddity(random)) {
      case 0: value = ""; break;
      case 1: value = "0"; break;
      case 2: value = "abc"; break;
      default: break;
    }
    grid.OnRateUpdate(row, field, value);
    const double p = LeadingRate(value);
    if (!value.empty() && p != 0) {
      const size_t b = static_cast<size_t>(row);
      const bool inverse = CForexGrid::IsQuotedInversely(codes[b]);
      // The stored prices are compared for exact equality, so the model must calculate the inverse
      // as the same single division, 1 / p.
      if (field == CForexGrid::kBidField) (inverse ? asks[b] : bids[b]) = inverse ? 1 / p : p;
      if (field == CForexGrid::kAskField) (inverse ? bids[b] : asks[b]) = inverse ? 1 / p : p;
      // Any usable value moves the highlight, even one for field 131, which changes no price.
      lastUpdated = row;
    }
    // Reading the cells computes them, so checking only now and then lets updates of several
    // currencies pile up unread.
    if (step % 250 == 0 || step % 97 == 1) check(step);
    if (HasFatalFailure()) return;
  }
  check(0);
}

TEST(ForexZoom, ScalesFromA43By32Cell) {
  EXPECT_EQ(CForexGrid::ZoomFor(43, 32), 100);
  // The smaller of the two ratios decides and is cut to a whole percent: 76 / 43 is about 1.77, 38
  // / 32 is 1.1875, giving 118.
  EXPECT_EQ(CForexGrid::ZoomFor(76, 38), 118);
  EXPECT_EQ(CForexGrid::ZoomFor(86, 32), 100);
  // The key is upper case and filled with spaces to ten characters, the form seen in the
  // unsubscribe calls.
  EXPECT_EQ(CForexGrid::MakeSymbolKey("dem"), "DEM       ");
}

}  // namespace CV_TEST_NS
