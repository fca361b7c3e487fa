#include <gtest/gtest.h>

#include "monitor_fakes.h"
#include "pages/monitor/monitor_warrants.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

// "lssymbols.hkse" as the exchange's list carries it: codes and names in
// other sections, the five warrant headers, an unknown header, comments, a
// line without "=", blanks around lines and an over-long line.
const std::string kSymbolList =
    "[Stocks]\r\n"
    "00005=HSBC\r\n"
    "[Derivative Warrants]\r\n"
    "10001=ALL WARRANT\r\n"
    "  [Derivative Warrants-Call]  \r\n"
    "ABCDE=CALL ONE\r\n"
    "#ABCDF=COMMENTED OUT\r\n"
    "NOEQUALSIGN\r\n"
    "  10002 =CALL TWO  \r\n"
    "123456789012345678901=TOO LONG A CODE\r\n"
    "10003=" +
    std::string(300, 'N') +
    "\r\n"
    "10004=CALL AFTER THE LONG LINE\r\n"
    "[Derivative Warrants-Put]\r\n"
    "20001=PUT ONE\r\n"
    "[Unknown Section]\r\n"
    "99999=NOT A WARRANT\r\n"
    "[Callable Bull-Call]\n"
    "30001=BULL ONE\n"
    "[Callable Bear-Put]\n"
    "40001=BEAR ONE";

TEST(MonitorWarrantGroups, ReadsTheFiveGroupsOfTheFile) {
  const WarrantGroups groups = ParseWarrantGroups(kSymbolList);
  ASSERT_EQ(groups.size(), 5u);
  EXPECT_EQ(groups.at(kGroupWarrants), (std::vector<std::string>{"10001"}));
  // The over-long line is skipped whole; the code of 21 bytes is kept
  // empty; blanks before "=" stay part of the code.
  EXPECT_EQ(groups.at(kGroupWarrantsCall), (std::vector<std::string>{"ABCDE", "10002 ", "", "10004"}));
  EXPECT_EQ(groups.at(kGroupWarrantsPut), (std::vector<std::string>{"20001"}));
  EXPECT_EQ(groups.at(kGroupBullCall), (std::vector<std::string>{"30001"}));
  EXPECT_EQ(groups.at(kGroupBearPut), (std::vector<std::string>{"40001"}));
}

TEST(MonitorWarrantGroups, FiltersPassTheirGroupsComparedTrimmed) {
  const WarrantGroups groups = ParseWarrantGroups(kSymbolList);
  struct Case {
    const char* symbol;
    int filter;
    bool passes;
  };
  const Case cases[] = {
      {"99999", 0, true},  {"ABCDE", 5, true},   {"10002     ", 5, true}, {"abcde", 5, false}, {"ABCDE", 6, false},
      {"20001", 1, true},  {"30001", 1, false},  {"30001", 2, true},      {"40001", 2, true},  {"30001", 3, true},
      {"20001", 3, false}, {"40001", 4, true},   {"30001", 7, true},      {"40001", 8, true},  {"99999", 1, false},
      {"ABCDE", 9, false}, {"ABCDE", -1, false}, {"", 5, true},  // the group's empty entry of the too-long code
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsInWarrantFilter(groups, c.symbol, c.filter), c.passes) << c.symbol << " " << c.filter;
  // Without the file every filter but "Show All" shows nothing.
  EXPECT_FALSE(IsInWarrantFilter({}, "ABCDE", 5));
  EXPECT_TRUE(IsInWarrantFilter({}, "ABCDE", 0));
}

TEST(MonitorWarrantGroups, TheFileComesFromTheProgramFolder) {
  testsupport::TempHome home;
  EXPECT_TRUE(LoadWarrantGroupsFile().empty());
  testsupport::Put(home.Path() / "lssymbols.hkse", kSymbolList);
  EXPECT_EQ(LoadWarrantGroupsFile().size(), 5u);
  EXPECT_EQ(WarrantFilterLabel(5, 1), "Call");
  EXPECT_EQ(WarrantFilterLabel(6, 2), "\xBB\x7B\xAA\x66");
  EXPECT_EQ(WarrantFilterMenuText(2, 3), "\xCF\xD4\xCA\xBE\xC5\xA3\xD6\xA4+\xD0\xDC\xD6\xA4");
  EXPECT_EQ(WarrantFilterLabelColor(5), MonitorRgb(136, 0, 0));
  EXPECT_EQ(WarrantFilterLabelColor(8), MonitorRgb(0, 0, 255));
}

// A warrant page shows the calls of its list until the user picks another
// filter; "Show All" shows the whole list in the given order.
TEST(MonitorWarrantPage, FiltersTheListItWasGiven) {
  CTestPage t({133, 213}, 5, nullptr, true);
  t.page->SetWarrantGroups(ParseWarrantGroups(kSymbolList));
  std::deque<std::string> list = {"20001", "ABCDE", "30001", "10004", "99999"};
  t.page->LoadSymbolList(list);
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(t.grid.GetRowCount(), 2);
  EXPECT_EQ(t.Cell(1, 0), "ABCDE");
  EXPECT_EQ(t.Cell(2, 0), "10004");
  EXPECT_EQ(t.Cell(0, 0), "Call");
  EXPECT_EQ(t.page->GetWarrantSymbols().size(), 5u);
  EXPECT_EQ(t.grid.Look(1, 1).control, EGridControl::Static);  // read-only cells

  const size_t requests = t.source.requests.size();
  t.page->OnWarrantFilterCommand(11075);  // the current filter: only the label
  EXPECT_EQ(t.source.requests.size(), requests);
  t.page->OnWarrantFilterCommand(11070);
  ASSERT_EQ(t.grid.GetRowCount(), 5);
  for (int r = 1; r <= 5; ++r)
    EXPECT_EQ(t.Cell(r, 0), (std::vector<std::string>{"20001", "ABCDE", "30001", "10004", "99999"}[r - 1]));
  EXPECT_EQ(t.Cell(0, 0), "All");
  t.page->OnWarrantFilterCommand(11078);
  ASSERT_EQ(t.grid.GetRowCount(), 0);
}

}  // namespace CV_TEST_NS
