// Chart data export: text layouts, the own data file's bytes, the choice of
// writer by extension and the failure paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "chart/chart_export.h"
#include "chart/chart_view.h"
#include "history/series/price_bar.h"
#include "history/series/price_series.h"
#include "support/chart_host_fake.h"
#include "support/chart_part_fakes.h"

namespace fs = std::filesystem;

namespace CV_TEST_NS {

// Exports a chart's price series to text and data files and compares the results with text or
// bytes written out by hand. The fixture gives its tests a folder of their own and a view joined
// to fake hosts, whose callbacks keep two kinds of report apart: refusals for lack of data go to
// messages, failed writes to errors. A test fills series slot 0, calls an export method or the
// menu command, then reads the file back in binary, so CRLF endings stay visible. The data file
// builder, the file filter and the access flags are also tested without writing a file.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Turns pairs of hex digits into raw bytes. Other characters are skipped, so fixtures may be
// spaced freely: "0200 CD" gives the three bytes 02, 00 and CD. A single digit left at the end is
// dropped. Zero bytes are kept, because the result is appended to byte by byte and never passes
// through a C string.
std::string Hex(std::string_view hex) {
  std::string out;
  int nibbles = 0, v = 0;
  for (char c : hex) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      continue;
    v = v * 16 + d;
    if (++nibbles == 2) {
      out += static_cast<char>(v);
      nibbles = v = 0;
    }
  }
  return out;
}

// Two bars: the first has a leap second and own amounts that differ from
// the running totals, so a writer that takes the wrong field shows.
std::unique_ptr<CPriceSeries> TwoBars(int32_t type) {
  auto s = std::make_unique<CPriceSeries>();
  s->SetSymbol("ABC");
  s->SetPeriod(CBarPeriod(type, 0));
  // The prices go in as open, close, high, low, while the files list open, high, low, close. After
  // them come the running volume and turnover (9000 and 99000), then the bar's own (1500 and
  // 16500.7) and the open interest. The exported volume must therefore be 1500, not 9000.
  s->AddBar(std::make_unique<CPriceBar>(CTimeKey(2009, 3, 5, 9, 30, 60), 10.5, 11.0, 11.25, 10.125, 9000.0, 99000.0,
                                        1500.0, 16500.7, 321.0));
  s->AddBar(std::make_unique<CPriceBar>(CTimeKey(2024, 12, 31, 23, 5, 7), 1.23456, 2.5, 3.0, 0.00004, 9100.0, 99100.0,
                                        100.4, 2.5, 0.0));
  return s;
}

class ExportDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders. The folder is removed before it is created because several tests count its entries,
    // and a leftover from an aborted run with the same id would spoil the count.
    dir = fs::temp_directory_path() / ("cv_export_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    hosts.Attach(view);
    hosts.showMessage = [this](int, const std::string& text) { messages.push_back(text); };
    exportHost.errorBox = [this](const std::string& text) { errors.push_back(text); };
  }
  void TearDown() override { fs::remove_all(dir); }

  // Gives the period to both the view and the series and replaces slot 0, so a test may call it
  // again in a loop and start each round from fresh bars.
  void UsePeriod(int32_t type) {
    view.SetBarPeriod(CBarPeriod(type, 0));
    view.SetSeries(0, TwoBars(type));
    view.SetSeriesName(0, 1, "Alpha Corp");
  }

  fs::path dir;
  // Declared before exportHost, which is constructed with it. Members are destroyed in reverse
  // order, so the view also outlives that host.
  CCorvantiViewChart view;
  testsupport::ChartHostFake hosts;
  testsupport::ChartExportHostFake exportHost{view};
  std::vector<std::string> messages;
  std::vector<std::string> errors;
};

// Checks that the layout depends on both the extension and the period. For per tick and per change
// charts csv and ft leave out open, high and low, but mts keeps them for every period tried here.
// The extensions come in mixed case because the choice of layout must ignore case.
TEST_F(ExportDataTest, TextLayoutsForBarAndTickPeriods) {
  struct Case {
    int32_t type;
    const char* ext;
    std::string expected;
  };
  // Prices have four decimals, amounts none: 1.23456 becomes 1.2346, 0.00004 becomes 0.0000 and
  // 16500.7 becomes 16501. The turnover of 2.5 becomes 2 because an exact tie goes to the even
  // number. Second 60 of the first bar is written as 59.
  const std::vector<Case> cases = {
      {kPeriodDaily, "csv",
       "ABC: Alpha Corp(Daily Chart)\n"
       "Date,Time,Open,High,Low,Close,Volume,Turnover,OpenInterest\n"
       "2009-03-05,09:30:59,10.5000,11.2500,10.1250,11.0000,1500,16501,321\n"
       "2024-12-31,23:05:07,1.2346,3.0000,0.0000,2.5000,100,2,0\n"},
      {kPeriodPerTick, "CSV",
       "ABC: Alpha Corp(Per Tick Chart)\n"
       "Date,Time,Close,Volume,Turnover,OpenInterest\n"
       "2009-03-05,09:30:59,11.0000,1500,16501,321\n"
       "2024-12-31,23:05:07,2.5000,100,2,0\n"},
      {kPeriodDaily, "mts",
       "090305,093059,10.5000,11.2500,10.1250,11.0000,1500,321\n"
       "241231,230507,1.2346,3.0000,0.0000,2.5000,100,0\n"},
      {kPeriodPerTick, "Mts",
       "090305,093059,10.5000,11.2500,10.1250,11.0000,1500,321\n"
       "241231,230507,1.2346,3.0000,0.0000,2.5000,100,0\n"},
      {kPeriodDaily, "ft",
       "03/05/2009,09:30:59,10.5000,11.2500,10.1250,11.0000,1500\r\n"
       "12/31/2024,23:05:07,1.2346,3.0000,0.0000,2.5000,100\r\n"},
      {kPeriodPerChange, "FT",
       "03/05/2009,09:30:59,11.0000,1500\r\n"
       "12/31/2024,23:05:07,2.5000,100\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ext) + " type " + std::to_string(c.type));
    UsePeriod(c.type);
    const fs::path path = dir / (std::string("out.") + c.ext);
    ASSERT_EQ(view.ExportText(path.string(), c.ext, 0), 1);
    EXPECT_EQ(ReadAll(path), c.expected);
  }
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(errors.empty());
}

// The last argument picks the form: 0 writes day, month and year run together with close and
// volume, 1 writes the dashed date with the full set of prices and the open interest. Both are
// asked of the same daily series, so the form follows the argument here and not the period.
TEST_F(ExportDataTest, TsTextModes) {
  UsePeriod(kPeriodDaily);
  const fs::path p0 = dir / "a.ts", p1 = dir / "b.ts";
  ASSERT_EQ(view.ExportTsText(p0.string(), 0, 0), 1);
  ASSERT_EQ(view.ExportTsText(p1.string(), 0, 1), 1);
  EXPECT_EQ(ReadAll(p0),
            "Date,Time,C,V\n"
            "05032009,093059,11.0000,1500\n"
            "31122024,230507,2.5000,100\n");
  EXPECT_EQ(ReadAll(p1),
            "Date,Time,Open,High,Low,Close,Volume,OpenInt\n"
            "2009-03-05,09:30:59,10.5000,11.2500,10.1250,11.0000,1500,321\n"
            "2024-12-31,23:05:07,1.2346,3.0000,0.0000,2.5000,100,0\n");
}

// One bar in each TS form, from fixtures written out by hand: the day,
// month and year run together in the short form, a leap second is 59, and
// a key without a time of day writes 00:00:00 rather than negative parts.
TEST_F(ExportDataTest, TsTextOfSingleBars) {
  struct Case {
    CTimeKey time;
    // This is the order of the output columns. The bar's constructor wants close directly after
    // open, so the loop below has to reorder the values when it builds the bar.
    double open, high, low, close, volume, interest;
    const char* full;
    const char* shortForm;
  };
  // The second bar sits on rounding edges: 0.00006 rounds up to 0.0001, a volume of 0.4 to 0 and
  // an interest of 7.6 to 8. The third shows that a volume of 1e9 is written out in digits,
  // without an exponent.
  const Case cases[] = {
      {CTimeKey(2023, 3, 14, 9, 30, 0), 10, 10.5, 9.8, 10.2, 12000, 0,
       "2023-03-14,09:30:00,10.0000,10.5000,9.8000,10.2000,12000,0\n", "14032023,093000,10.2000,12000\n"},
      {CTimeKey(2023, 3, 14, 16, 8, 60), 1, 1, 1, 0.00006, 0.4, 7.6,
       "2023-03-14,16:08:59,1.0000,1.0000,1.0000,0.0001,0,8\n", "14032023,160859,0.0001,0\n"},
      {CTimeKey(1999, 12, 31), 5, 6, 4, 5.5, 1e9, 123456,
       "1999-12-31,00:00:00,5.0000,6.0000,4.0000,5.5000,1000000000,123456\n", "31121999,000000,5.5000,1000000000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full);
    auto s = std::make_unique<CPriceSeries>();
    CPriceBar bar(c.time, c.open, c.close, c.high, c.low, c.volume, 0, c.interest);
    s->AddBar(std::make_unique<CPriceBar>(bar));
    view.SetSeries(0, std::move(s));
    // The same two paths are used in every round, so an export must replace the older content. The
    // second bar's lines are shorter than the first's, and a file that was overwritten without
    // being cut would show the old tail.
    const fs::path full = dir / "full.ts", shortPath = dir / "short.ts";
    ASSERT_EQ(view.ExportTsText(full.string(), 0, 1), 1);
    ASSERT_EQ(view.ExportTsText(shortPath.string(), 0, 0), 1);
    EXPECT_EQ(ReadAll(full), std::string("Date,Time,Open,High,Low,Close,Volume,OpenInt\n") + c.full);
    EXPECT_EQ(ReadAll(shortPath), std::string("Date,Time,C,V\n") + c.shortForm);
  }
  EXPECT_TRUE(messages.empty());
}

// Only the asked series is written; a missing one or a failed write says
// so, writes nothing and leaves an older file whole.
TEST_F(ExportDataTest, TsTextFailuresWriteNothing) {
  UsePeriod(kPeriodDaily);
  const fs::path kept = dir / "kept.ts";
  // The stream is a temporary that closes at the end of this statement, so the old text is on disk
  // before the first export runs.
  std::ofstream(kept, std::ios::binary) << "older";
  EXPECT_EQ(view.ExportTsText(kept.string(), 1, 1), 0);
  EXPECT_EQ(view.ExportTsText(kept.string(), 7, 0), 0);
  EXPECT_EQ(messages, std::vector<std::string>(2, "No Data to write."));
  EXPECT_EQ(ReadAll(kept), "older");
  // The inner folder keeps the target from being empty, so it can be neither overwritten as a file
  // nor removed as an empty folder.
  fs::create_directories(dir / "taken.ts" / "inner");
  EXPECT_EQ(view.ExportTsText((dir / "taken.ts").string(), 0, 1), 0);
  EXPECT_EQ(view.ExportTsText((dir / "nofolder" / "x.ts").string(), 0, 0), 0);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("taken.ts"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(dir / "taken.ts" / "inner"));
  // The two entries are kept.ts and taken.ts. A temporary file left behind by a failed write would
  // make it three.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

// No series name is set, so the title has nothing between the colon and the bracket. The weekly
// period is given to the view alone, and the title must still name it.
TEST_F(ExportDataTest, OneBarCsvHasTitleCaptionAndOneLine) {
  view.SetBarPeriod(CBarPeriod(kPeriodWeekly, 0));
  auto s = std::make_unique<CPriceSeries>();
  s->SetSymbol("X1");
  s->AddBar(std::make_unique<CPriceBar>(CTimeKey(2020, 1, 2, 0, 0, 0), 1.0, 2.0, 3.0, 0.5, 7.0, 8.0, 9.0));
  view.SetSeries(0, std::move(s));
  const fs::path p = dir / "one.csv";
  ASSERT_EQ(view.ExportText(p.string(), "csv", 0), 1);
  EXPECT_EQ(ReadAll(p),
            "X1: (Weekly Chart)\n"
            "Date,Time,Open,High,Low,Close,Volume,Turnover,OpenInterest\n"
            "2020-01-02,00:00:00,1.0000,3.0000,0.5000,2.0000,7,8,9\n");
}

// Numbers in files never take the user's decimal comma.
TEST_F(ExportDataTest, NumbersIgnoreTheLocale) {
  const char* locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"};
  const char* set = nullptr;
  for (const char* l : locales) {
    // A failed setlocale returns null and leaves the locale as it was, so the loop can try the
    // next spelling and the skip below needs no reset.
    if ((set = std::setlocale(LC_ALL, l))) break;
  }
  if (!set) GTEST_SKIP() << "no locale with a decimal comma installed";
  UsePeriod(kPeriodDaily);
  const fs::path p = dir / "l.mts";
  const int written = view.ExportText(p.string(), "mts", 0);
  // The locale belongs to the whole process. It is put back before the first assertion, since a
  // failed ASSERT returns at once and would leave the decimal comma to later tests.
  std::setlocale(LC_ALL, "C");
  ASSERT_EQ(written, 1);
  // The first 34 characters reach into the low price and so cover three decimal points. With a
  // comma the open would read 10,5000 and look like two columns.
  EXPECT_EQ(ReadAll(p).substr(0, 34), "090305,093059,10.5000,11.2500,10.1");
}

// The own data file, byte by byte from its documented layout.
std::string DataFileFixture(bool interestFlag) {
  // Numbers are stored with the low byte first: the year 2024 is 0x7E8 and appears as E8070000.
  // Texts have one length byte in front and no terminator, as in 02 followed by AB.
  std::string f;
  f += Hex("0000");                                      // reserved word
  f += Hex("0200 CDE7D6B3 B31B BB4F 87CC41BBFF82BBA7");  // daily: kind 2, tag
  f += Hex("00000000");                                  // period count
  f += Hex("02") + "AB";                                 // symbol
  f += Hex("01000000");                                  // one bar
  f += Hex("02000000");                                  // decimals
  f += Hex("05") + "1/100";                              // tick size text
  f += Hex("01000000 00000000");                         // volume yes, turnover no
  // The one field that varies between the two fixtures. The interest values inside the bar stay in
  // the file even when this flag is 0.
  f += interestFlag ? Hex("01000000") : Hex("00000000");
  f += Hex("E8070000 01000000 02000000 00000000 00000000 00000000");  // 2024-01-02 00:00:00
  f += Hex("E8070000 03000000 05000000 17000000 3B000000 3B000000");  // 2024-03-05 23:59:59
  // bar: open 1, close 2, high 2, low 0.5, cum volume 4, cum turnover 0,
  // volume 2, turnover 0, cum interest 0.5, tag, interest 0.5, time
  f += Hex("000000000000F03F 0000000000000040 0000000000000040 000000000000E03F");
  f += Hex("0000000000001040 0000000000000000 0000000000000040 0000000000000000");
  f += Hex("000000000000E03F");
  f += Hex("A1638E45 9B69 DF4E 86CD5676BA96E66A");
  f += Hex("000000000000E03F");
  f += Hex("E8070000 03000000 05000000 0A000000 00000000 00000000");
  f += Hex("01000000 2C010000 01000000");  // background mode, bar count, request flag
  return f;
}

// Prices and amounts are exact in binary (0.5, 1, 2, 4), so the doubles can be compared byte for
// byte. The third symbol flag is always on, which leaves the period as the sole reason for a
// cleared interest flag.
std::unique_ptr<CPriceSeries> DataFileSeries(int32_t type) {
  auto s = std::make_unique<CPriceSeries>();
  s->SetSymbol("AB");
  s->SetPeriod(CBarPeriod(type, 0));
  s->SetDecimals(2);
  s->SetTickSize("1/100");
  s->SetSymbolFlags(1, 0, 1);
  s->AddBar(std::make_unique<CPriceBar>(CTimeKey(2024, 3, 5, 10, 0, 0), 1.0, 2.0, 2.0, 0.5, 4.0, 0.0, 2.0, 0.0, 0.5));
  return s;
}

TEST_F(ExportDataTest, OwnDataFileBytes) {
  view.SetBarPeriod(CBarPeriod(kPeriodDaily, 0));
  view.SetSeries(0, DataFileSeries(kPeriodDaily));
  // The file's two leading times come from this range, not from the bar, whose own time of 10:00
  // on 5 March stands at the end of its record.
  view.Settings().rangeStart = CTimeKey(2024, 1, 2, 0, 0, 0);
  view.GetEndTime() = CTimeKey(2024, 3, 5, 23, 59, 59);
  const fs::path p = dir / "x.cvf";
  ASSERT_EQ(view.ExportDataFile(p.string(), 0), 1);
  EXPECT_EQ(ReadAll(p), DataFileFixture(true));
}

// Open interest counts only for daily and longer series.
TEST_F(ExportDataTest, OwnDataFileInterestFlagNeedsDailyOrLonger) {
  // Fields not set here keep their defaults. Those must give the same closing values as a fresh
  // view does, because this test and the one above share a fixture.
  CExportViewState state;
  state.period = CBarPeriod(kPeriodDaily, 0);
  state.rangeStart = CTimeKey(2024, 1, 2, 0, 0, 0);
  state.rangeEnd = CTimeKey(2024, 3, 5, 23, 59, 59);
  EXPECT_EQ(FormatExportDataFile(*DataFileSeries(kPeriodDaily), state), DataFileFixture(true));
  // The state still says daily, so the period in the header is unchanged. The flag alone differs,
  // which shows that it follows the period of the series.
  EXPECT_EQ(FormatExportDataFile(*DataFileSeries(kPeriodHourly), state), DataFileFixture(false));
}

TEST_F(ExportDataTest, CommandChoosesWriterByExtension) {
  UsePeriod(kPeriodDaily);
  // The trailing blanks must survive in the csv title but be cut from the file name offered to the
  // user.
  view.GetSeries(0)->SetSymbol("ABC   ");
  std::string offered, preset;
  std::optional<std::string> answer;
  // Stands in for the file dialog. It records what the command offered and returns the current
  // answer, where an empty optional means the user cancelled.
  exportHost.chooseFile = [&](const std::string& filter, const std::string& name) {
    offered = filter;
    preset = name;
    return answer;
  };
  struct Case {
    const char* name;
    const char* starts;
  };
  const std::string dataFileStart = Hex("0000 0200");
  const std::vector<Case> cases = {
      {"DATA.CSV", "ABC   : Alpha Corp(Daily Chart)\n"},
      {"a.Ft", "03/05/2009,"},
      {"b.mts", "090305,"},
      {"c.TS", "Date,Time,Open,High,Low,Close,Volume,OpenInt\n"},
      {"data.txt", dataFileStart.c_str()},
      {"noext", dataFileStart.c_str()},
      {"d.cvf", dataFileStart.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer = (dir / c.name).string();
    view.OnExportData();
    const std::string got = ReadAll(dir / c.name);
    EXPECT_EQ(got.substr(0, std::string(c.starts).size()), c.starts);
  }
  EXPECT_EQ(offered,
            "CSV Files (*.csv)|*.csv|MTS Files (*.mts)|*.mts|Corvanti Files (*.cvf)|*.cvf|TS Files (*.ts)|*.ts|"
            "Fibonacci Trader(*.ft)|*.ft|All Files (*.*)|*.*|| ");

  EXPECT_EQ(preset, "ABC");

  // A tick chart's TS text takes the short mode.
  UsePeriod(kPeriodPerTick);
  answer = (dir / "t.ts").string();
  view.OnExportData();
  EXPECT_EQ(ReadAll(dir / "t.ts").substr(0, 14), "Date,Time,C,V\n");

  // Cancelling writes nothing.
  const size_t before = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
  answer.reset();
  view.OnExportData();
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), static_cast<long>(before));
}

// A series without bars and a slot without a series are refused alike, with one message per call
// and before a file is created.
TEST_F(ExportDataTest, NoBarsWritesNothing) {
  view.SetSeries(0, std::make_unique<CPriceSeries>());
  const fs::path csv = dir / "e.csv", ts = dir / "e.ts", cvf = dir / "e.cvf";
  EXPECT_EQ(view.ExportText(csv.string(), "csv", 0), 0);
  EXPECT_EQ(view.ExportTsText(ts.string(), 0, 1), 0);
  EXPECT_EQ(view.ExportDataFile(cvf.string(), 0), 0);
  EXPECT_EQ(view.ExportText(csv.string(), "csv", 2), 0);  // no series in slot 2
  EXPECT_EQ(messages, std::vector<std::string>(4, "No Data to write."));
  EXPECT_TRUE(fs::is_empty(dir));
}

// A file that cannot be written says so and leaves neither a partial file
// nor a damaged older one.
TEST_F(ExportDataTest, FailedWriteReportsAndLeavesNoPartialFile) {
  UsePeriod(kPeriodDaily);
  const fs::path missing = dir / "nofolder" / "x.csv";
  EXPECT_EQ(view.ExportText(missing.string(), "csv", 0), 0);
  EXPECT_EQ(view.ExportDataFile((dir / "nofolder" / "x.cvf").string(), 0), 0);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("x.csv"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(dir));

  // A folder in the way of the file: the write fails, the folder survives
  // and no temporary file is left beside it.
  fs::create_directories(dir / "taken.csv" / "inner");
  EXPECT_EQ(view.ExportText((dir / "taken.csv").string(), "csv", 0), 0);
  EXPECT_EQ(errors.size(), 3u);
  EXPECT_TRUE(fs::is_directory(dir / "taken.csv" / "inner"));
  // The one entry is the folder taken.csv, since the two earlier failures left nothing behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(ExportDialogFilter, EntriesAndTypedNames) {
  const std::vector<CDialogFilter> f = ParseDialogFilter(kExportFilterText);
  ASSERT_EQ(f.size(), 6u);
  EXPECT_EQ(f[0].description, "CSV Files (*.csv)");
  EXPECT_EQ(f[0].pattern, "*.csv");
  EXPECT_EQ(f[4].description, "Fibonacci Trader(*.ft)");
  EXPECT_EQ(f[5].pattern, "*.*");
  EXPECT_TRUE(ParseDialogFilter("").empty());
  EXPECT_EQ(ParseDialogFilter("A|*.a|B").size(), 1u);  // a cut-off entry is dropped

  EXPECT_EQ(WithFilterExtension("/t/abc", "*.csv"), "/t/abc.csv");
  EXPECT_EQ(WithFilterExtension("/t/abc.mts", "*.csv"), "/t/abc.mts");
  // The all-files pattern names no extension, so a typed name without one is left alone.
  EXPECT_EQ(WithFilterExtension("/t/abc", "*.*"), "/t/abc");
  EXPECT_EQ(WithFilterExtension("/t.d/abc", "*.ft"), "/t.d/abc.ft");  // a dot in the folder is no extension
  EXPECT_EQ(WithFilterExtension("", "*.csv"), "");
}

TEST(ExportAccess, FourthFlagGrantsExport) {
  CCorvantiViewChart view;
  testsupport::ChartExportHostFake exportHost(view);
  EXPECT_FALSE(view.OnUpdateExportData());  // no login text yet
  // The fourth character has to be exactly 1. Thus 0001 grants export, 001 is too short, 11101111
  // has a 0 in that place, and 0002 fails although its fourth character is not 0.
  const struct {
    const char* flags;
    bool on;
  } cases[] = {{"00010000", true}, {"0001", true}, {"001", false}, {"", false}, {"11101111", false}, {"0002", false}};
  for (const auto& c : cases) {
    exportHost.accessFlags = [&] { return std::string(c.flags); };
    EXPECT_EQ(view.OnUpdateExportData(), c.on) << c.flags;
  }
}

}  // namespace CV_TEST_NS
