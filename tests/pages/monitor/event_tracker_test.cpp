/*
 * Checks how watched events are raised, made, named and stored. Field values go one at a time
 * through OnFieldValue, which remembers for each event and symbol whether the condition already
 * holds and returns those that have just turned true. MakeTrackerEvent turns a kind, a period and
 * a text into an event, or into a message when a needed column is absent, and the template
 * functions write and read a list of events as a profile. The tracker needs the run-time state and
 * the grid's cells in place first, because a raised line takes its time and texts from them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "monitor_fakes.h"
#include "pages/monitor/event_tracker.h"
#include "platform/format.h"
#include "store/common/run_state.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

// Two rows with every column the events read: name, last, high, low,
// change, volume.
struct TrackerPage : CTestPage {
  // The fields become grid columns 1 to 6 in this order, so the last trade, 133, is in column 2.
  TrackerPage() : CTestPage({142, 133, 144, 145, 139, 190}, 2) {
    // A raised line shows this clock's time, 10:15:00.
    state.serverClock.userTime = CTimeKey(2025, 3, 4, 10, 15, 0);
    InstallRunTimeState(&state);
    // Rows count from 1, so the first entry is an unused place for row 0.
    page->SetRowSymbols({"", "5", "11"});
    const char* cells[2][6] = {{"HSBC", "60.5", "61", "59", "+1.2", "1K"}, {"HANG SENG", "30", "31", "29", "0", "0"}};
    for (int r = 1; r <= 2; ++r)
      for (int c = 1; c <= 6; ++c) grid.SetValue(r, c, cells[r - 1][c - 1]);
  }
  // The installed pointer leads to a member of this object. The destructor's body runs before the
  // members are destroyed, so the pointer is gone before the state is.
  ~TrackerPage() { InstallRunTimeState(nullptr); }
  CRunTimeState state;
};

// Gives texts such as "5 Price Up 3%" in the order raised, so a step can be compared with a plain
// list.
std::vector<std::string> Names(const std::vector<CEventTracker::Raised>& raised) {
  std::vector<std::string> out;
  for (const auto& r : raised) out.push_back(r.symbol + " " + r.eventName);
  return out;
}

TEST(EventTracker, AnEventIsRaisedOnceEachTimeItsConditionTurnsTrue) {
  TrackerPage t;
  CEventTracker tracker;
  // The parts are kind, value, colour, full name and short name; raised lines report the full
  // name.
  tracker.Events() = {{2, 3, 5, "Price Up 3%", "Price Up"},
                      {3, 4, 23, "Price Down 4%", "Price Down"},
                      {6, 5000, 0, "Bulk Trade 5000", "Bulk Trade"}};
  using V = std::vector<std::string>;
  struct Step {
    int row;
    uint16_t field;
    double value;
    V raised;
  };
  // All steps share one tracker, so their order matters: 3.5 is silent because 3.0 was raised
  // before it, and 2.0 has to come between for 3.0 to be raised again. Reaching the limit exactly
  // is enough, as 3.0, -4.0 and 5000 show.
  const Step steps[] = {
      {1, 139, 2.99, {}},
      {1, 139, 3.0, {"5 Price Up 3%"}},
      {1, 139, 3.5, {}},                  // still above: not again
      {2, 139, 3.2, {"11 Price Up 3%"}},  // another symbol has its own state
      {1, 139, 2.0, {}},
      {1, 139, 3.0, {"5 Price Up 3%"}},  // fell below and rose again
      {1, 139, -3.9, {}},
      {1, 139, -4.0, {"5 Price Down 4%"}},
      {1, 133, 99, {}},  // the change events read only the change
      {1, 190, 4999, {}},
      {1, 190, 5000, {"5 Bulk Trade 5000"}},
  };
  for (const Step& s : steps)
    EXPECT_EQ(Names(tracker.OnFieldValue(*t.page, s.row, s.field, s.value)), s.raised) << s.field << " " << s.value;
}

TEST(EventTracker, ARaisedLineCarriesTheRowAndTheEventsColour) {
  TrackerPage t;
  CEventTracker tracker;
  tracker.Events() = {{0, 0, 99, "New High - Day", "High"}, {4, 1, 5, "Price Retracement 1% from High", "x"}};
  // The last trade reaches the day's high 61; a retracement needs more than
  // 1% below it.
  auto raised = tracker.OnFieldValue(*t.page, 1, 133, 61);
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].time, "10:15:00");
  EXPECT_EQ(raised[0].symbol, "5");
  EXPECT_EQ(raised[0].name, "HSBC");
  EXPECT_EQ(raised[0].lastTrade, "60.5");  // the cell's value
  int red = 23;
  EXPECT_EQ(raised[0].color, ColorFromIndex(red));
  EXPECT_EQ(tracker.Events()[0].color, 23);  // an index outside the palette becomes red
  // 1% below the high of 61 is 60.39, so 60.3 is far enough down. It is also below the high, so
  // the first event stays silent.
  raised = tracker.OnFieldValue(*t.page, 1, 133, 60.3);
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].eventName, "Price Retracement 1% from High");
}

TEST(EventSetting, AnAddNeedsItsColumnsAndNamesTheEvent) {
  struct Case {
    int kind, period;
    const char* text;
    std::vector<uint16_t> columns;
    const char* message;  // null: added
    const char* name;
    double value;
  };
  // For kinds 0 and 1 the period picks the column needed and becomes the event's value, so period
  // 3 with field 322 gives 3. For the other kinds the value is read from the text.
  const Case cases[] = {
      {0, 0, "", {144, 133}, nullptr, "New High - Day", 0},
      {0, 0, "", {146, 133}, nullptr, "New High - Day", 0},  // the high/low pair serves the day
      {0, 0, "", {133}, "Please add column with the High", nullptr, 0},
      {0, 1, "", {144, 133}, "Please add column with the Week High", nullptr, 0},
      {0, 0, "", {144}, "Please add column with the L.Trade!", nullptr, 0},
      {0, 3, "", {322, 133}, nullptr, "New High - 52 Week", 3},
      {1, 2, "", {269, 133}, nullptr, "New Low - Month", 2},
      {1, 0, "", {133}, "Please add column with the Low", nullptr, 0},
      {2, 0, "3", {139}, nullptr, "Price Up 3%", 3},
      {2, 0, "0", {139}, "", nullptr, 0},  // nothing, and no message
      {2, 0, "3", {133}, "Please add column with the +/-%!", nullptr, 0},
      {3, 0, "0", {139}, nullptr, "Price Down 0%", 0},
      {4, 0, "3", {133, 146}, nullptr, "Price Retracement 3% from High", 3},
      {4, 0, "3", {144}, "Please add column with the L.Trade!", nullptr, 0},
      {5, 0, "2", {133}, "Please add column with the Low", nullptr, 0},
      {5, 0, "2", {133, 145}, nullptr, "Price Recovery 2% from Low", 2},
      {6, 0, "5000", {190}, nullptr, "Bulk Trade 5000", 5000},
      {6, 0, "5000", {133}, "Please add column with the Traded Volume !", nullptr, 0},
  };
  for (const Case& c : cases) {
    // 7 is the colour, which must reach the event unchanged, and the final 1 selects the English
    // texts.
    const TrackerEventAdd made = MakeTrackerEvent(c.kind, c.period, c.text, 7, c.columns, 1);
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.text);
    // The pointer is tested, not the text, because a refusal can have an empty message, as kind 2
    // with "0" does.
    if (c.message) {
      EXPECT_FALSE(made.event);
      EXPECT_EQ(made.message, c.message);
      continue;
    }
    ASSERT_TRUE(made.event);
    EXPECT_EQ(made.event->name, c.name);
    EXPECT_EQ(made.event->value, c.value);
    EXPECT_EQ(made.event->color, 7);
  }
  // The Chinese interface: the period goes before the message's last
  // character, and into the name.
  const TrackerEventAdd week = MakeTrackerEvent(0, 1, "", 5, {133}, 2);
  // Byte escapes keep the comparison independent of the encoding this source is saved in.
  EXPECT_EQ(week.message, "\xbd\xd0\xbc\x57\xa5\x5b\xa6\x43 - \xa9\x50\xb0\xaa");
  const TrackerEventAdd day = MakeTrackerEvent(1, 0, "", 5, {145, 133}, 2);
  ASSERT_TRUE(day.event);
  EXPECT_EQ(day.event->name, "\xb7\x73\xa7\x43 - \xa4\xe9");
}

TEST(EventSetting, TreeTextsFollowTheKind) {
  // The middle part depends on the kind: 2 is a period and reads Month, a bulk trade's 5000 stays
  // a bare number, and a price change gets a percent sign.
  EXPECT_EQ(TrackerEventText({0, 2, 5, "", "High"}, 1), "High - Month - " + ColorNameFromIndex(5));
  EXPECT_EQ(TrackerEventText({6, 5000, 0, "", "Bulk Trade"}, 1), "Bulk Trade - 5000 - " + ColorNameFromIndex(0));
  EXPECT_EQ(TrackerEventText({2, 2.5, 23, "", "Price Up"}, 1), "Price Up - 2.5% - " + ColorNameFromIndex(23));
}

std::string ReadAll(const std::filesystem::path& file) {
  // Binary mode, so that the CR LF line ends can be checked as written.
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const std::filesystem::path& file, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the file is complete before a test
  // loads it; any earlier content is replaced.
  std::ofstream(file, std::ios::binary) << text;
}

TEST(EventTemplate, IsWrittenAsAProfileWithExactValues) {
  testsupport::TempHome home;
  const auto file = home.Path() / "my.et";
  WriteAll(file, "[Event9]\r\nType=1\r\n");  // what was there goes
  const std::vector<CTrackerEvent> events = {{6, 1234567, 0, "Bulk Trade 1234567", "Bulk Trade"},
                                             {2, 0.1, 5, "Price Up 0.1%", "Price Up"}};
  ASSERT_TRUE(SaveEventTemplate(file, events));
  // Name holds the short name and Desc the full one, the reverse of their order in the event. A
  // blank line separates the sections, with none after the last.
  EXPECT_EQ(ReadAll(file),
            "[Main]\r\nCount=2\r\n\r\n"
            "[Event1]\r\nType=6\r\nValue=1234567\r\nColor=0\r\nName=Bulk Trade\r\nDesc=Bulk Trade 1234567\r\n\r\n"
            "[Event2]\r\nType=2\r\nValue=0.1\r\nColor=5\r\nName=Price Up\r\nDesc=Price Up 0.1%\r\n");
  std::vector<CTrackerEvent> read;
  ASSERT_TRUE(LoadEventTemplate(file, read));
  EXPECT_EQ(read, events);
  // The text must read back as the very same number. Six significant digits would not do:
  // 123456789 would return as 123457000.
  for (double v : {1e6, 123456789.0, 1.0 / 3, 2.5e-7}) EXPECT_EQ(AtofC(EventValueText(v)), v) << v;
}

TEST(EventTemplate, UnusableDefinitionsAreRefused) {
  testsupport::TempHome home;
  const auto file = home.Path() / "old.et";
  WriteAll(file,
           "[main]\ncount=5\n"
           "[Event1]\nType=0\nValue=1\nColor=5\nName=High\nDesc=New High - Week\n"
           "[Event2]\nType=7\nValue=1\n"  // no such kind
           "[Event3]\nType=1\nValue=4\n"  // no such period
           "[Event4]\nType=3\nValue=1e+06\nColor=23\nName=Price Down\nDesc=Price Down 1000000%\n");
  // The entry already in the list has to be gone after the load, which replaces the list instead
  // of adding to it.
  std::vector<CTrackerEvent> read = {{2, 3, 5, "old", "old"}};
  int refused = 0;
  ASSERT_TRUE(LoadEventTemplate(file, read, &refused));
  EXPECT_EQ(read, (std::vector<CTrackerEvent>{{0, 1, 5, "New High - Week", "High"},
                                              {3, 1e6, 23, "Price Down 1000000%", "Price Down"},
                                              {0, 0, 0, "", ""}}));  // Event5 is absent: every key defaults
  // Event2 and Event3 are the two refused; the others keep their order.
  EXPECT_EQ(refused, 2);

  // Count missing (or 0): the list empties.
  WriteAll(file, "[Event1]\nType=2\n");
  ASSERT_TRUE(LoadEventTemplate(file, read));
  EXPECT_TRUE(read.empty());
  // A count beyond what a tracker keeps is cut there.
  WriteAll(file, "[Main]\nCount=2000000000\n");
  ASSERT_TRUE(LoadEventTemplate(file, read, &refused));
  EXPECT_EQ(read.size(), static_cast<size_t>(CEventTracker::kMaxEvents));
  // The entries cut off count as refused. The count is below the largest 32-bit int, 2147483647,
  // so it is still read as a number and the subtraction cannot overflow.
  EXPECT_EQ(refused, 2000000000 - CEventTracker::kMaxEvents);
}

}  // namespace CV_TEST_NS
