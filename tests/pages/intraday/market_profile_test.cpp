// The market profile: trading days and their slots, rows and the automatic
// interval, letters and marks, live transactions and the display switches.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "history/ticks/tick_list.h"
#include "pages/intraday/market_profile.h"
#include "platform/files.h"
#include "store/common/run_state.h"
#include "store/reference/timetable.h"
#include "store/symbols/symbol_record.h"
#include "support/local_time.h"

namespace CV_TEST_NS {

using testsupport::LocalTime;

class RecordingProfileView : public IMarketProfileView {
 public:
  bool HasWindow() const override { return true; }
  int TextWidth(const std::string& text) const override { return 8 * static_cast<int>(text.size()); }
  void PostIntervalNotice(double interval) override { intervals.push_back(interval); }
  void PostGroupedNotice(int grouped) override { groupedNotices.push_back(grouped); }
  void UpdateScrollBars() override { ++scrollUpdates; }
  void Repaint(bool) override { ++repaints; }
  void ResetVerticalScroll() override { ++scrollResets; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }

  std::vector<double> intervals;
  std::vector<int> groupedNotices;
  std::vector<std::string> messages;
  int scrollUpdates = 0;
  int repaints = 0;
  int scrollResets = 0;
};

struct Trade {
  double price;
  double volume;
  std::time_t time;
  char suffix = ' ';
};

std::unique_ptr<CTickList> TickList(const std::vector<Trade>& trades) {
  auto list = std::make_unique<CTickList>("00700");
  for (const Trade& t : trades) list->AddTail(std::make_unique<CTickRecord>(t.price, t.volume, t.time, t.suffix, 'B'));
  return list;
}

// `count` trades one minute apart from 10:00 of the day, at the given prices in turn.
std::vector<Trade> Session(int y, int mo, int d, const std::vector<double>& prices, int count, double volume = 100) {
  std::vector<Trade> out;
  for (int i = 0; i < count; ++i)
    out.push_back({prices[static_cast<size_t>(i) % prices.size()], volume, LocalTime(y, mo, d, 10, 0, 0) + 60 * i});
  return out;
}

std::vector<double> Ladder(double from, double step, int n) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(std::round((from + step * i) * 1000) / 1000);
  return out;
}

const CProfileCell* CellAt(const std::vector<CProfileCell>& cells, double price) {
  for (const CProfileCell& c : cells)
    if (std::fabs(c.price - price) < 1e-9) return &c;
  return nullptr;
}

TEST(MarketProfileInterval, AutomaticIntervalTable) {
  struct Case {
    double range;
    int decimals;
    double interval;
  } cases[] = {
      {1.0, 3, 0.04},      // step 0.04: mantissa 4
      {1.0, 1, 0.1},       // 0.04 has more decimals than the prices: raised to the next tenth
      {0.625, 2, 0.03},    // 0.025 raised to the next hundredth
      {2500, 0, 80},       // mantissa 10 has no candidate of its own: 8
      {272.5, 0, 8},       // step 10.9 is kept as the mantissa
      {25, 2, 1.25},       // step 1: the first candidate
      {10.5, 2, 0.4},      // step 0.42
      {60, 0, 2.5},        // step 2.4
      {150, 0, 6.25},      // step 6
      {500000, 0, 20000},  // step 20000: mantissa 2, exponent -4
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CMarketProfile::AutomaticInterval(c.range, c.decimals), c.interval, 1e-12)
        << c.range << " " << c.decimals;

  const std::pair<double, int> decimals[] = {{1.234, 3}, {1.5, 1},       {2.0, 0}, {0.00001, 5},
                                             {-3.25, 2}, {7.1000001, 1}, {0.04, 2}};
  for (const auto& [x, n] : decimals) EXPECT_EQ(CMarketProfile::CountDecimals(x), n) << x;
}

TEST(MarketProfile, FewerThan25PricesAreTheirOwnRowsFrom25AnIntervalIsChosen) {
  // 24 prices: each its own row, decimals the largest present.
  {
    RecordingProfileView view;
    CMarketProfile profile(&view);
    ASSERT_TRUE(profile.Init("00700", 1, 0, 0));
    std::vector<double> prices = Ladder(10.0, 0.05, 23);
    prices.push_back(11.125);
    profile.AddTicks(TickList(Session(2025, 3, 14, prices, 24)).get(), 0);
    EXPECT_EQ(profile.Rows(), profile.Prices());
    EXPECT_EQ(profile.Rows().size(), 24u);
    EXPECT_EQ(profile.Decimals(), 3);
    EXPECT_EQ(view.intervals, std::vector<double>{0});
    EXPECT_EQ(view.groupedNotices, (std::vector<int>{0, 1}));
    EXPECT_EQ(profile.Grouped(), 1);
  }
  // 30 prices over a range of 1.0, mostly with three decimals: interval 0.04,
  // and every price lies in the row at or just above it.
  for (int n : {25, 30}) {
    RecordingProfileView view;
    CMarketProfile profile(&view);
    profile.Init("00700", 1, 0, 0);
    std::vector<double> prices = Ladder(1.0, 1.0 / (n - 1), n);
    profile.AddTicks(TickList(Session(2025, 3, 14, prices, n)).get(), 0);
    ASSERT_EQ(view.intervals.size(), 1u) << n;
    const double interval = view.intervals[0];
    EXPECT_NEAR(interval, 0.04, 1e-12) << n;
    ASSERT_FALSE(profile.Rows().empty());
    EXPECT_GE(profile.Rows().back(), prices.back() - 1e-9);
    EXPECT_LT(profile.Rows().front() - interval, prices.front());
    for (double p : prices) {
      const int row = profile.FindRow(p);
      ASSERT_GE(row, 0) << p;
      const double r = profile.Rows()[static_cast<size_t>(row)];
      EXPECT_GE(r, p - 9e-6) << p;
      EXPECT_LT(r - interval, p) << p;
    }
  }
}

TEST(MarketProfile, UserIntervalMustGiveFourToHundredRows) {
  RecordingProfileView view;
  CMarketProfile profile(&view);
  profile.Init("00700", 1, 0, 0);
  // Nothing to group yet: no message, nothing changes.
  profile.SetUserInterval(1000);
  EXPECT_TRUE(view.messages.empty());
  EXPECT_TRUE(view.intervals.empty());

  // Prices 100 to 200: a range of 100.
  profile.AddTicks(TickList(Session(2025, 3, 14, Ladder(100, 1, 101), 101)).get(), 0);
  profile.SetUserInterval(10);
  EXPECT_DOUBLE_EQ(profile.UserInterval(), 10);
  EXPECT_EQ(profile.Rows().size(), 11u);
  EXPECT_EQ(profile.FindRow(110), 1);     // on a row: that row
  EXPECT_EQ(profile.FindRow(110.01), 2);  // just above: the next row up
  EXPECT_EQ(profile.FindRow(99.5), -1);
  EXPECT_EQ(profile.FindRow(200.5), -1);

  for (double refused : {26.0, 0.99, 0.0}) {
    view.messages.clear();
    profile.SetUserInterval(refused);
    ASSERT_EQ(view.messages.size(), 1u) << refused;
    EXPECT_EQ(view.messages[0], "The Price Step valid range is [1 to 25].");
    EXPECT_DOUBLE_EQ(profile.UserInterval(), 10) << refused;
  }
  for (double accepted : {25.0, 1.0}) {
    view.messages.clear();
    profile.SetUserInterval(accepted);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_DOUBLE_EQ(profile.UserInterval(), accepted);
    EXPECT_DOUBLE_EQ(view.intervals.back(), accepted);
  }
  // Prices on multiples of the interval sit on their own rows, the lowest included.
  profile.SetUserInterval(7);
  ASSERT_FALSE(profile.Rows().empty());
  EXPECT_NEAR(profile.Rows().front(), 105, 1e-9);  // 100 lies in (98, 105]
  EXPECT_NEAR(profile.Rows().back(), 203, 1e-9);
  {
    // 3.80 / 0.02 divides to a hair below 190: 3.80 still has its own row.
    CMarketProfile cents(nullptr);
    cents.Init("00005", 1, 0, 0);
    cents.AddTicks(TickList(Session(2025, 3, 14, Ladder(3.80, 0.01, 41), 41)).get(), 0);
    ASSERT_EQ(cents.Rows().size(), 21u);
    EXPECT_NEAR(cents.Rows().front(), 3.80, 1e-9);
    EXPECT_NEAR(cents.Rows().back(), 4.20, 1e-9);
    EXPECT_EQ(cents.FindRow(3.80), 0);
    EXPECT_EQ(cents.FindRow(3.81), 1);
  }
  profile.ResetInterval();
  EXPECT_DOUBLE_EQ(profile.UserInterval(), 0);
  EXPECT_NEAR(view.intervals.back(), 4, 1e-12);  // automatic: range 100, step 4
}

TEST(MarketProfile, EmptyProfileHasNoRowsAndPostsNothing) {
  RecordingProfileView view;
  CMarketProfile profile(&view);
  profile.Init("00700", 3, 0, 0);
  // Every transaction is marked: nothing is accepted.
  profile.AddTicks(TickList({{10, 100, LocalTime(2025, 3, 14, 10, 0, 0), 'D'}}).get(), 0);
  EXPECT_TRUE(profile.Rows().empty());
  EXPECT_TRUE(view.intervals.empty());
  EXPECT_EQ(view.groupedNotices, std::vector<int>{0});
  profile.AddLiveTick(10, 100, LocalTime(2025, 3, 14, 10, 1, 0), "10:01");
  EXPECT_TRUE(profile.Days()[2].ticks.empty());

  // A day count outside 1-32 leaves the profile as it was.
  EXPECT_FALSE(profile.Init("00005", 0, 0, 0));
  EXPECT_FALSE(profile.Init("00005", 33, 0, 0));
  EXPECT_EQ(profile.Symbol(), "00700");
  EXPECT_EQ(profile.DayCount(), 3);
}

TEST(MarketProfile, DaysTakeSlotsInTheOrderMetAndExtraDaysAreDropped) {
  std::vector<Trade> trades = Session(2025, 3, 12, {10.0, 10.1}, 4);
  for (const Trade& t : Session(2025, 3, 13, {10.2, 10.3}, 4)) trades.push_back(t);
  for (const Trade& t : Session(2025, 3, 14, {10.4}, 2)) trades.push_back(t);

  RecordingProfileView view;
  CMarketProfile two(&view);
  two.SetMetrics({80, 16, 18, 100});
  two.Init("00700", 2, 0, 0);
  two.AddTicks(TickList(trades).get(), 0);
  ASSERT_EQ(two.Days().size(), 2u);
  EXPECT_EQ(two.Days()[0].key, 20250312u);
  EXPECT_EQ(two.Days()[1].key, 20250313u);
  EXPECT_EQ(two.Days()[1].ticks.size(), 4u);
  EXPECT_DOUBLE_EQ(two.Days()[0].volume, 400);
  // The third day has no slot, but its price is still a price of the profile.
  EXPECT_EQ(two.Prices().size(), 5u);
  // "*ABCD*" is 48 pixels: both columns keep the minimum width.
  EXPECT_EQ(two.ContentWidth(), 80 + 9 + 2 * (100 + 9));
  EXPECT_EQ(two.DetailHeight(), 6 * 18);

  // One day: every transaction goes to the first day's column.
  CMarketProfile one(nullptr);
  one.Init("00700", 1, 0, 0);
  one.AddTicks(TickList(trades).get(), 0);
  ASSERT_EQ(one.Days().size(), 1u);
  EXPECT_EQ(one.Days()[0].key, 20250312u);
  EXPECT_EQ(one.Days()[0].ticks.size(), 10u);
  EXPECT_EQ(one.Days()[0].priceCells.size(), 5u);

  // A second list of a day already held merges into its slot by time.
  two.AddTicks(TickList({{10.05, 50, LocalTime(2025, 3, 12, 9, 59, 0)}}).get(), 0);
  ASSERT_EQ(two.Days()[0].ticks.size(), 5u);
  EXPECT_DOUBLE_EQ(two.Days()[0].ticks.front().price, 10.05);
  EXPECT_EQ(two.Days()[0].priceCells.size(), 3u);

  // Reset: the same request again from the start.
  two.AddTicks(TickList(Session(2025, 3, 13, {10.2}, 1)).get(), 1);
  EXPECT_EQ(two.Days()[0].key, 20250313u);
  EXPECT_EQ(two.Days()[1].key, 0u);
  EXPECT_EQ(two.Prices(), std::vector<double>{10.2});
}

TEST(MarketProfile, LettersMarksAndScaleOfADay) {
  const std::pair<int, std::pair<const char*, const char*>> letters[] = {
      {0, {"A", ""}},  {25, {"Z", ""}}, {26, {"a", ""}},  {51, {"z", ""}}, {52, {"", "A"}},
      {77, {"", "Z"}}, {78, {"", "a"}}, {103, {"", "z"}}, {104, {"", ""}}, {-1, {"", ""}},
  };
  for (const auto& [k, texts] : letters) {
    CProfileCell cell;
    AddLetter(cell, k);
    AddLetter(cell, k);  // once only
    EXPECT_STREQ(cell.letters.data(), texts.first) << k;
    EXPECT_STREQ(cell.lateLetters.data(), texts.second) << k;
  }
  CProfileCell full;
  for (int k = 0; k < 104; ++k) AddLetter(full, k);
  EXPECT_EQ(std::string(full.letters.data()).size(), 52u);
  EXPECT_EQ(std::string(full.lateLetters.data()).size(), 52u);

  // 30-minute brackets from the day's first trade at 09:30.
  CMarketProfile profile(nullptr);
  profile.Init("00700", 1, 0, 0);
  EXPECT_EQ(profile.SetBracketMinutes(30), 1);
  EXPECT_EQ(profile.SetBracketMinutes(30), 0);
  auto at = [](int h, int m, int s) { return LocalTime(2025, 3, 14, h, m, s); };
  profile.AddTicks(TickList({{10.0, 100, at(9, 30, 0)},
                             {10.0, 100, at(9, 59, 59)},
                             {10.1, 100, at(10, 0, 0)},
                             {10.0, 100, at(10, 30, 0)},
                             {10.1, 600, at(16, 0, 0)},  // bracket 13
                             {10.2, 100, at(12, 0, 0)}})
                       .get(),
                   0);
  const CProfileDay& day = profile.Days()[0];
  const CProfileCell* low = CellAt(day.rowCells, 10.0);
  const CProfileCell* mid = CellAt(day.rowCells, 10.1);
  const CProfileCell* high = CellAt(day.rowCells, 10.2);
  ASSERT_TRUE(low && mid && high);
  EXPECT_STREQ(low->letters.data(), "AC");
  EXPECT_EQ(low->flags, CProfileCell::kOpen);
  EXPECT_STREQ(mid->letters.data(), "BN");
  EXPECT_EQ(mid->flags, CProfileCell::kClose);  // the last trade in time
  EXPECT_STREQ(high->letters.data(), "F");
  EXPECT_DOUBLE_EQ(day.volume, 1100);
  // The largest level holds 700 of 1100: its bar spans 80 % of the column.
  EXPECT_DOUBLE_EQ(day.scale, 0.8 / (700.0 / 1100.0));
  EXPECT_EQ(mid->MarkedText(), "*BN*");

  // A day of one trade marks only the open; a single level keeps scale 1.
  CMarketProfile single(nullptr);
  single.Init("00700", 1, 0, 0);
  single.AddTicks(TickList({{5.0, 100, at(10, 0, 0)}}).get(), 0);
  ASSERT_EQ(single.Days()[0].rowCells.size(), 1u);
  EXPECT_EQ(single.Days()[0].rowCells[0].flags, CProfileCell::kOpen);
  EXPECT_DOUBLE_EQ(single.Days()[0].scale, 1.0);
}

TEST(MarketProfile, DetailDisplayRebuildsItsCellsAndTheSwitchesRepaint) {
  RecordingProfileView view;
  CMarketProfile profile(&view);
  profile.Init("00700", 1, 0, 0);
  profile.AddTicks(TickList(Session(2025, 3, 14, {10.0, 10.1, 10.2}, 6)).get(), 0);
  const CProfileDay& day = profile.Days()[0];
  ASSERT_EQ(day.priceCells.size(), 3u);
  EXPECT_DOUBLE_EQ(day.priceCells[0].volume, 0);  // prices only after the download

  profile.SetGrouped(0);
  EXPECT_EQ(profile.Grouped(), 0);
  EXPECT_DOUBLE_EQ(day.priceCells[0].volume, 200);
  EXPECT_EQ(day.priceCells[0].flags, CProfileCell::kOpen);
  EXPECT_EQ(day.priceCells[2].flags, CProfileCell::kClose);
  EXPECT_STREQ(day.priceCells[0].letters.data(), "A");
  EXPECT_EQ(day.detailWidth, 8 * 3);

  int repaints = view.repaints;
  profile.SetGrouped(1);
  EXPECT_EQ(profile.Grouped(), 1);
  EXPECT_GT(view.repaints, repaints);

  repaints = view.repaints;
  for (int ignored : {0, 4, 3, -1}) profile.SetDisplayMode(ignored);
  EXPECT_EQ(view.repaints, repaints);
  EXPECT_EQ(profile.DisplayMode(), 3);
  profile.SetDisplayMode(1);
  EXPECT_EQ(profile.DisplayMode(), 1);
  EXPECT_EQ(view.repaints, repaints + 1);
}

TEST(MarketProfile, LiveTradesJoinTheirDayAndRegroupWhenTheyLeaveTheRows) {
  RecordingProfileView view;
  CMarketProfile profile(&view);
  profile.Init("00700", 2, 0, 0);
  std::vector<Trade> trades = Session(2025, 3, 13, {10.0, 10.1}, 2);
  for (const Trade& t : Session(2025, 3, 14, {10.0, 10.1, 10.2}, 3)) trades.push_back(t);
  profile.AddTicks(TickList(trades).get(), 0);
  ASSERT_EQ(profile.Rows().size(), 3u);
  const CProfileDay& today = profile.Days()[1];

  // Marked, nearly free and text-less trades are ignored.
  profile.AddLiveTick(10.1, 100, LocalTime(2025, 3, 14, 11, 0, 0), "11:00D");
  profile.AddLiveTick(0.000001, 100, LocalTime(2025, 3, 14, 11, 0, 0), "11:00");
  EXPECT_EQ(today.ticks.size(), 3u);

  // At a held price: the level grows (a volume of 0 counts as 1) and takes the close.
  const int repaints = view.repaints;
  profile.AddLiveTick(10.0, 0, LocalTime(2025, 3, 14, 10, 31, 0), "10:31 ");
  ASSERT_EQ(today.ticks.size(), 4u);
  EXPECT_DOUBLE_EQ(CellAt(today.rowCells, 10.0)->volume, 101);
  EXPECT_EQ(CellAt(today.rowCells, 10.0)->flags, CProfileCell::kOpen | CProfileCell::kClose);
  EXPECT_EQ(CellAt(today.rowCells, 10.2)->flags, 0u);
  EXPECT_STREQ(CellAt(today.rowCells, 10.0)->letters.data(), "AC");
  EXPECT_DOUBLE_EQ(today.volume, 301);
  EXPECT_EQ(view.repaints, repaints + 1);

  // A day without a slot goes to the last slot.
  profile.AddLiveTick(10.1, 50, LocalTime(2025, 3, 17, 10, 0, 0), "10:00");
  EXPECT_EQ(today.ticks.size(), 5u);

  // Above the highest row: the rows are made again and hold the new price.
  view.intervals.clear();
  profile.AddLiveTick(10.5, 10, LocalTime(2025, 3, 14, 10, 40, 0), "10:40");
  EXPECT_EQ(profile.Rows().back(), 10.5);
  EXPECT_EQ(view.intervals, std::vector<double>{0});
  ASSERT_NE(CellAt(profile.Days()[1].rowCells, 10.5), nullptr);
  EXPECT_EQ(CellAt(profile.Days()[1].rowCells, 10.5)->flags, CProfileCell::kClose);

  // In the Detail display the price cells follow the live trades.
  profile.SetGrouped(0);
  profile.AddLiveTick(10.2, 70, LocalTime(2025, 3, 14, 10, 45, 0), "10:45");
  EXPECT_DOUBLE_EQ(CellAt(profile.Days()[1].priceCells, 10.2)->volume, 170);
  EXPECT_EQ(CellAt(profile.Days()[1].priceCells, 10.2)->flags, CProfileCell::kClose);
}

TEST(MarketProfile, ALiveTradeThatMakesThe25thPriceGroupsByAnInterval) {
  RecordingProfileView view;
  CMarketProfile profile(&view);
  profile.Init("00700", 1, 0, 0);
  profile.AddTicks(TickList(Session(2025, 3, 14, Ladder(10, 0.01, 24), 24)).get(), 0);
  ASSERT_EQ(profile.Rows().size(), 24u);
  view.intervals.clear();
  // The 25th price lies above the rows: a regroup, but still one row a price.
  profile.AddLiveTick(10.5, 10, LocalTime(2025, 3, 14, 11, 0, 0), "11:00");
  ASSERT_EQ(profile.Prices().size(), 25u);
  ASSERT_EQ(view.intervals.size(), 1u);
  // Range 0.5: step 0.02, rows 10.00 to 10.50.
  EXPECT_NEAR(view.intervals[0], 0.02, 1e-12);
  ASSERT_EQ(profile.Rows().size(), 26u);
  EXPECT_NEAR(profile.Rows().back(), 10.5, 1e-9);
  EXPECT_EQ(profile.FindRow(10.5), 25);
}

class MarketProfileTimetable : public ::testing::Test {
 protected:
  void SetUp() override {
    const int32_t clockYear = GetServerClock().userTime.year;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    year = clockYear >= 1900 ? clockYear : tm.tm_year + 1900;
    // The second Tuesday of March: the Monday before it is made a holiday.
    tuesday = 8;
    while (Weekday(tuesday) != 2) ++tuesday;
    const std::string monday = "03" + std::string(tuesday - 1 < 10 ? "0" : "") + std::to_string(tuesday - 1);
    {
      std::ofstream out(GetProgramFolder() / "timetable.conf", std::ios::binary | std::ios::trunc);
      out << "[Sessions]\r\n3=0930-1200,1300-1600\r\n1=1715-0300\r\n40=1715-0300\r\n\r\n"
             "[Holidays]\r\n1="
          << monday << "\r\n40=" << monday << "\r\n\r\n[DayStart]\r\n1=-480\r\n\r\n[Weekend]\r\n\r\n[ExtraDays]\r\n";
    }
    ASSERT_TRUE(timetable.Load());
    SetTimetable(&timetable);
    SetSymbolDirectory(&directory);
    for (const auto& [code, market] : {std::pair<const char*, uint16_t>{"HSIF", 1}, {"NIGHT", 40}})
      directory.StoreRecord(std::make_unique<CSymbolRecord>(code, code, "", code, "", "", market, "", ' ', ' ', "", 1));
  }
  void TearDown() override {
    SetSymbolDirectory(nullptr);
    SetTimetable(nullptr);
  }
  int Weekday(int marchDay) const {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = marchDay;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    mktime(&tm);
    return tm.tm_wday;
  }
  uint32_t Key(int marchDay) const { return static_cast<uint32_t>(year * 10000 + 300 + marchDay); }
  std::time_t March(int day, int h, int m) const { return LocalTime(year, 3, day, h, m, 0); }

  int year = 0;
  int tuesday = 0;
  CTimetable timetable;
  CSymbolDirectory directory;
};

TEST_F(MarketProfileTimetable, TradingDayKeyStepsOverClosedDays) {
  struct Case {
    const char* symbol;
    uint32_t market;
    int day, hour;
    int keyDay;  // March day of the key, relative to the Tuesday
  } cases[] = {
      // Night market, shift 0: before the 17:15 start a trade belongs to the
      // day before, and the walk steps over Monday's holiday and the weekend.
      {"NIGHT", 40, 0, 10, -4},
      {"NIGHT", 40, 0, 18, 0},
      // Shift below 0: after the start a trade belongs to the next day; from
      // Friday the walk steps over the weekend and the holiday to Tuesday.
      {"HSIF", 1, -4, 18, 0},
      {"HSIF", 1, -4, 10, -4},
      // A market the rule does not name, and a day market: the calendar date.
      {"HSIF", 3, 0, 10, 0},
      {"NIGHT", 2, -1, 23, -1},
  };
  for (const Case& c : cases) {
    const std::time_t t = March(tuesday + c.day, c.hour, 0);
    EXPECT_EQ(CMarketProfile::TradingDayKey(c.symbol, t, c.market), Key(tuesday + c.keyDay))
        << c.symbol << " " << c.day << " " << c.hour;
  }

  // The profile keys a downloaded list of the night market the same way.
  CMarketProfile profile(nullptr);
  profile.Init("NIGHT", 2, 0, 0);
  profile.AddTicks(TickList({{20, 1, March(tuesday, 10, 0)}, {21, 1, March(tuesday, 18, 0)}}).get(), 0);
  EXPECT_EQ(profile.Days()[0].key, Key(tuesday - 4));
  EXPECT_EQ(profile.Days()[1].key, Key(tuesday));
}

TEST(ScopedLock, ReleasesOnEveryWayOutAndLetsTheOwnerEnterAgain) {
  CCriticalSection section;
  try {
    CScopedLock outer(&section);
    CScopedLock inner(&section);  // the same thread enters again
    throw std::runtime_error("leaves the scope");
  } catch (const std::runtime_error&) {
  }
  bool free = false;
  std::thread([&] {
    free = section.TryLock();
    if (free) section.Unlock();
  }).join();
  EXPECT_TRUE(free);
}

}  // namespace CV_TEST_NS
