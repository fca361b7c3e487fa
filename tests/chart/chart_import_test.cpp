// Bar text import: hand-written ".prn" files through the chart's import, the
// symbol the user picks, the period the file chooses and the lines it skips.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chart/chart_import.h"
#include "chart/chart_view.h"
#include "history/series/price_bar.h"
#include "history/series/price_series.h"
#include "support/chart_host_fake.h"

namespace fs = std::filesystem;

namespace CV_TEST_NS {

// Runs each import through a real file and a real chart view, with the user's side played by
// callbacks. What the chart says lands in messages and status, the symbols it offers land in
// offered, and pick is the answer it gets.
class ChartImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folder.
    dir = fs::temp_directory_path() / ("cv_import_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an aborted run that had the same process id would otherwise bring its old
    // files along.
    fs::remove_all(dir);
    fs::create_directories(dir);
    hosts.Attach(view);
    hosts.showMessage = [this](int, const std::string& text) { messages.push_back(text); };
    hosts.setStatusText = [this](int, const std::string& text) { status = text; };
    hosts.chooseImportSymbol = [this](const std::vector<std::string>& symbols) {
      offered = symbols;
      return pick;
    };
  }
  void TearDown() override { fs::remove_all(dir); }

  // Binary mode keeps the line ends exactly as the test wrote them. The stream is a temporary,
  // closed at the end of its statement, so the file is complete before its path is returned.
  std::string Write(const std::string& text, const std::string& name = "bars.prn") {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  // The answer is set first because the chart asks for the symbol while the import is still
  // running.
  bool Import(const std::string& text, const std::string& symbol) {
    pick = symbol;
    return view.ImportTextData(Write(text));
  }
  // Dereferences the series without a check, so call it, and Close with it, only after an import
  // that succeeded.
  const CPriceSeries& Series() const { return *view.GetSeries(0); }
  double Close(int i) const { return Series().PeekBar(i)->GetClose(); }

  fs::path dir;
  CCorvantiViewChart view;
  testsupport::ChartHostFake hosts;
  std::vector<std::string> messages;
  std::vector<std::string> offered;
  std::string status;
  std::string pick;
};

// Two symbols alternate, one the start of the other's name. ABC's closes have three decimals while
// its opens have two, which lets a test tell the column that sets the decimals.
constexpr const char* kDaily =
    "<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>\r\n"
    "ABC,D,01/02/07,10.50,11.00,10.00,10.750,1000\r\n"
    "AB,D,01/02/07,1.5,2,1,1.75,50\r\n"
    "ABC,D,01/03/07,10.75,12.00,10.50,11.500,2000\r\n"
    "AB,D,01/03/07,1.75,2,1.5,2,60\r\n"
    "ABC,D,01/04/07,11.50,11.75,11.00,11.250,1500\r\n";

TEST_F(ChartImportTest, InterleavedSymbolsEachTakeOnlyTheirOwnLines) {
  ASSERT_TRUE(Import(kDaily, "AB"));
  // Each symbol is offered once, in the order the file first mentions it.
  EXPECT_EQ(offered, (std::vector<std::string>{"ABC", "AB"}));
  // "AB" is a prefix of "ABC" but takes none of its lines.
  ASSERT_EQ(Series().GetBarCount(), 2);
  EXPECT_DOUBLE_EQ(Close(0), 1.75);
  EXPECT_DOUBLE_EQ(Close(1), 2.0);
  EXPECT_EQ(view.GetSeriesSymbol(0), "AB");
  // The date 01/02/07 is 2 January 2007.
  EXPECT_EQ(Series().PeekBar(0)->GetTime(), CTimeKey(2007, 1, 2));

  // The same view imports again: three bars, not five, show that the new series replaces the old
  // one.
  ASSERT_TRUE(Import(kDaily, "ABC"));
  ASSERT_EQ(Series().GetBarCount(), 3);
  const CPriceBar& b = *Series().PeekBar(1);
  EXPECT_DOUBLE_EQ(b.GetOpen(), 10.75);
  EXPECT_DOUBLE_EQ(b.GetHigh(), 12.0);
  EXPECT_DOUBLE_EQ(b.GetLow(), 10.5);
  EXPECT_DOUBLE_EQ(b.GetClose(), 11.5);
  EXPECT_DOUBLE_EQ(b.GetCumVolume(), 2000);
  EXPECT_EQ(view.GetBarPeriod().GetType(), kPeriodDaily);
  // The open "10.50" decides, not the close "10.750", which would have given 3.
  EXPECT_EQ(Series().GetDecimals(), 2);
  EXPECT_EQ(view.GetPaneKind(0), kPaneCandle);
  EXPECT_EQ(view.GetTimeAxis().size(), 3u);
  EXPECT_EQ(status, "3 bars of ABC imported");
}

TEST_F(ChartImportTest, ALaterHeaderOverridesTheColumnsItNames) {
  // The second header swaps open and close; the last header holds for every
  // line, as the columns are applied after the whole file is read.
  const std::string text =
      "<ticker>,<per>,<date>,<open>,<high>,<low>,<close>\n"
      "XYZ,W,03/05/10,1.0,4.0,0.5,2.0\n"
      "<ticker>,<per>,<date>,<close>,<high>,<low>,<open>\n"
      "XYZ,W,03/12/10,3.0,4.0,0.5,2.5\n";
  ASSERT_TRUE(Import(text, "XYZ"));
  ASSERT_EQ(Series().GetBarCount(), 2);
  // The first data line has 1.0 in its fourth column and 2.0 in its seventh. The last header calls
  // these close and open, so even the line above that header is read the other way round.
  EXPECT_DOUBLE_EQ(Series().PeekBar(0)->GetOpen(), 2.0);
  EXPECT_DOUBLE_EQ(Series().PeekBar(0)->GetClose(), 1.0);
  EXPECT_DOUBLE_EQ(Series().PeekBar(1)->GetClose(), 3.0);
  EXPECT_EQ(view.GetBarPeriod().GetType(), kPeriodWeekly);
}

// The first bar is at 09:30:00, so the second time sets the gap: 09:35 is 5 minutes and 13:30 is 4
// hours. A gap without a period of its own becomes a count of single minutes, 10 for 09:40. The
// count takes whole minutes, so 45 seconds give 0. One view serves all cases, and each import has
// to replace the period of the case before.
TEST_F(ChartImportTest, IntradaySpacingChoosesThePeriod) {
  struct Case {
    const char* second;
    int32_t type;
    int32_t count;
  };
  const Case cases[] = {
      {"093500", kPeriod5Minutes, 0}, {"094500", kPeriod15Minutes, 0}, {"100000", kPeriodHalfHourly, 0},
      {"103000", kPeriodHourly, 0},   {"113000", kPeriod2Hours, 0},    {"123000", kPeriod3Hours, 0},
      {"133000", kPeriod4Hours, 0},   {"094000", kPeriod1Minute, 10},  {"093100", kPeriod1Minute, 1},
      {"093045", kPeriod1Minute, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    // Appended a piece at a time: GCC 12 takes a chain of + for writes past
    // the first string's own buffer (a false -Warray-bounds at -O1).
    std::string text = "<ticker>,<per>,<date>,<time>,<open>,<high>,<low>,<close>\n";
    text += "HSI,I,03/14/25,093000,100,101,99,100.5\n";
    text += "HSI,I,03/14/25,";
    text += c.second;
    text += ",100.5,102,100,101\n";
    ASSERT_TRUE(Import(text, "HSI"));
    EXPECT_EQ(view.GetBarPeriod().GetType(), c.type);
    EXPECT_EQ(view.GetBarPeriod().GetCount(), c.count);
    ASSERT_EQ(Series().GetBarCount(), 2);
    EXPECT_EQ(Series().PeekBar(0)->GetTime(), CTimeKey(2025, 3, 14, 9, 30, 0));
  }
}

// A line is measured against the last bar kept: 3 January comes after 5 January and goes, while
// the second line of 8 January overwrites the first, leaving a close of 4 and not 3.
TEST_F(ChartImportTest, UnsortedLinesLoseTheBarsOlderThanTheOneBefore) {
  const std::string text =
      "<ticker>,<per>,<date>,<open>,<high>,<low>,<close>\n"
      "S,D,01/05/07,1,1,1,1\n"
      "S,D,01/03/07,2,2,2,2\n"  // older: dropped
      "S,D,01/08/07,3,3,3,3\n"
      "S,D,01/08/07,4,4,4,4\n"  // same day: refreshes the last bar
      "S,D,01/09/07,5,5,5,5\n";
  ASSERT_TRUE(Import(text, "S"));
  ASSERT_EQ(Series().GetBarCount(), 3);
  EXPECT_DOUBLE_EQ(Close(0), 1);
  EXPECT_DOUBLE_EQ(Close(1), 4);
  EXPECT_DOUBLE_EQ(Close(2), 5);
  // The time axis follows the bars the series kept, in order.
  ASSERT_EQ(view.GetTimeAxis().size(), 3u);
  EXPECT_EQ(view.GetTimeAxis()[1], CTimeKey(2007, 1, 8));
}

TEST_F(ChartImportTest, OneDataLineShowsItsBar) {
  ASSERT_TRUE(Import("<ticker>,<per>,<date>,<open>,<high>,<low>,<close>\nONE,M,06/30/24,5.5,6,5,5.25\n", "ONE"));
  ASSERT_NE(view.GetSeries(0), nullptr);
  ASSERT_EQ(Series().GetBarCount(), 1);
  EXPECT_DOUBLE_EQ(Close(0), 5.25);
  EXPECT_EQ(view.GetBarPeriod().GetType(), kPeriodMonthly);
  EXPECT_EQ(view.GetTimeAxis().size(), 1u);
}

// A header alone counts as no data, and so does a line without a comma. The chart must say so
// before it asks for a symbol, so offered stays empty.
TEST_F(ChartImportTest, AFileWithoutDataLinesSaysSoAndAsksNothing) {
  for (const char* text : {"", "\r\n\r\n", "<ticker>,<per>,<date>,<close>\n", "no comma here\n"}) {
    SCOPED_TRACE(text);
    messages.clear();
    offered.clear();
    EXPECT_FALSE(Import(text, "X"));
    EXPECT_TRUE(offered.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("holds no bar lines"), std::string::npos);
    EXPECT_EQ(view.GetSeries(0), nullptr);
  }
}

TEST_F(ChartImportTest, BadLinesAreSkippedAndCounted) {
  // The digits alone fill the limit, so the columns in front of them push the line over it.
  const std::string longLine = "Q,D,01/10/07," + std::string(kBarTextMaxLine, '1') + "\n";
  const std::string text =
      "<ticker>,<per>,<date>,<open>,<high>,<low>,<close>\n"
      "Q,D,01/02/07,1.0,1,1,1\n"
      "Q,D,13/02/07,2,2,2,2\n"    // month 13
      "Q,D,02/30/07,2,2,2,2\n"    // no 30 February
      "Q,D,1/3/2007,2,2,2,2\n"    // not eight characters
      "Q,D,01/04/07,2,2,2,2x\n"   // not a number
      "Q,D,01/05/07,2,2,nan,2\n"  // not a number here
      "Q,D,01/06/07,2,2,2\n"      // a named column missing
      ",D,01/07/07,2,2,2,2\n" +   // no symbol
      longLine +                  // too long
      "Q,D,01/08/07,3.0,3,3,3\n";
  ASSERT_TRUE(Import(text, "Q"));
  ASSERT_EQ(Series().GetBarCount(), 2);
  EXPECT_DOUBLE_EQ(Close(1), 3);
  // Only the first and last data lines are good. The eight between them are counted as skipped;
  // the header is not.
  EXPECT_EQ(status, "2 bars of Q imported, 8 lines skipped");

  // A symbol whose every line is bad shows nothing and says so.
  messages.clear();
  // Here the file does have a data line, so the message names the symbol instead of saying that
  // the file holds no bar lines.
  EXPECT_FALSE(Import("<date>,<close>\nR,99/99/99,1\n", "R"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("No bar of R"), std::string::npos);
}

// A time is exactly six digits, hours first. The bad ones have hour 24, minute 60, second 60, too
// few digits, colons and a letter.
TEST_F(ChartImportTest, TimesAreCheckedAndReadOnlyWithADate) {
  int32_t h = 0, m = 0, s = 0;
  EXPECT_TRUE(ParseBarTime("235959", h, m, s));
  // Puts the three parts back into one number, so that a single comparison checks them all.
  EXPECT_EQ(h * 10000 + m * 100 + s, 235959);
  for (const char* bad : {"240000", "096000", "093060", "0930", "09:30:00", "09300a"}) {
    EXPECT_FALSE(ParseBarTime(bad, h, m, s)) << bad;
  }
  // Without a date column the time is not read and the key stays unset.
  ASSERT_TRUE(Import("<ticker>,<time>,<close>\nT,093000,1\n", "T"));
  EXPECT_TRUE(Series().PeekBar(0)->GetTime().IsEmpty());
}

TEST_F(ChartImportTest, DecimalsAndPeriodFollowTheColumnsThereAre) {
  // Without "<open>" the decimals come from the close; without "<per>" the
  // period stays as it was; a price without a point has no decimals.
  view.SetBarPeriod(CBarPeriod(kPeriodQuarterly));
  // The first close has four decimals; the second, with one, doesn't lower the count.
  ASSERT_TRUE(Import("<ticker>,<date>,<close>\nC,01/02/07,12.3456\nC,01/03/07,12.5\n", "C"));
  EXPECT_EQ(Series().GetDecimals(), 4);
  EXPECT_EQ(view.GetBarPeriod().GetType(), kPeriodQuarterly);
  // X is no known period letter, so the period stays quarterly, just as it does without the
  // column.
  ASSERT_TRUE(Import("<ticker>,<per>,<date>,<open>,<close>\nC,X,01/02/07,100,101\n", "C"));
  EXPECT_EQ(Series().GetDecimals(), 0);
  EXPECT_EQ(view.GetBarPeriod().GetType(), kPeriodQuarterly);
}

TEST_F(ChartImportTest, NumbersReadTheSameUnderACommaLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the text the returned pointer refers to.
  const std::string saved = old ? old : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.utf8")) GTEST_SKIP() << "no German locale here";
  const bool ok = Import("<ticker>,<date>,<close>\nL,01/02/07,10.25\n", "L");
  // Restored before anything is asserted: a failing ASSERT leaves the function at once and would
  // hand the comma locale to the tests that follow. A number reader that obeyed that locale would
  // stop at the point and give 10.
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_TRUE(ok);
  EXPECT_DOUBLE_EQ(Close(0), 10.25);
}

TEST_F(ChartImportTest, CancelAndUnreadableFilesChangeNothing) {
  // An empty answer stands for a cancelled choice. The symbols were offered, but no message
  // follows, unlike with the missing file and the folder below.
  pick.clear();
  EXPECT_FALSE(view.ImportTextData(Write(kDaily)));
  EXPECT_EQ(offered.size(), 2u);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(view.GetSeries(0), nullptr);

  pick = "ABC";
  EXPECT_FALSE(view.ImportTextData((dir / "missing.prn").string()));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("was not found"), std::string::npos);
  EXPECT_FALSE(view.ImportTextData(dir.string()));  // a folder
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(view.GetSeries(0), nullptr);
}

TEST_F(ChartImportTest, AViewerRefusesPropertyAutoUpdateAndRetransmission) {
  view.SetViewerOnly(true);
  for (int id : {11101, 10966, 10660}) {
    EXPECT_FALSE(view.IsChartCommandEnabled(id)) << id;
    // Cleared for each command so that a text left by the one before can't satisfy the check.
    status.clear();
    // The refused command still returns true; the refusal shows only in the status text.
    EXPECT_TRUE(view.OnChartCommand(id));
    EXPECT_NE(status.find("not available in a chart viewer"), std::string::npos) << id;
  }
  EXPECT_TRUE(view.IsChartCommandEnabled(10811 + 3));
}

}  // namespace CV_TEST_NS
