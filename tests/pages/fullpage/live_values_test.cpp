#include <gtest/gtest.h>

#include <clocale>

#include "pages/fullpage/live_values.h"

namespace CV_TEST_NS {

CLiveValue LiveUpdate(uint16_t tag1, const std::string& value, int kind = 2) {
  return CLiveValue{tag1, 0, "00005     ", 133, kind, value};
}

// The throttle on a fake clock: each step sets the clock, offers a value
// (or runs the one-second flush) and says what must come out.
TEST(FullPageUpdateQueueTest, ThrottleShowsDefersAndFlushesByTheClock) {
  uint32_t now = 10000;
  struct Step {
    uint32_t at;
    const char* offer;  // null: the timer's flush
    bool shownAtOnce;
    std::vector<std::string> flushed;
  };
  const Step steps[] = {
      {10000, "1", true, {}},         {10100, "2", false, {}},  // 100 ms after the last shown: kept back
      {10200, "3", false, {}},                                  // replaces the kept-back value
      {11000, nullptr, false, {}},                              // 800 ms since arrival, not more: still waits
      {11001, nullptr, false, {"3"}},                           // more than 800 ms: handed on, once
      {11002, nullptr, false, {}},    {11400, "5", true, {}},
      {11800, "6", true, {}},                                   // exactly 400 ms after the last shown: shown
      {11900, "7", false, {}},        {11900, "8", false, {}},  // the same millisecond is no gap either
  };
  CFullPageUpdateQueue queue([&] { return now; });
  for (const Step& step : steps) {
    now = step.at;
    if (step.offer != nullptr) {
      EXPECT_EQ(queue.Admit(LiveUpdate(1, step.offer)), step.shownAtOnce) << step.at << " " << step.offer;
      continue;
    }
    std::vector<std::string> values;
    for (const CLiveValue& v : queue.TakeDue()) values.push_back(v.value);
    EXPECT_EQ(values, step.flushed) << "flush at " << step.at;
  }
}

TEST(FullPageUpdateQueueTest, KeysKindsResetAndWrapKeepValuesApart) {
  uint32_t now = 5000;
  CFullPageUpdateQueue queue([&] { return now; });
  // Only updates (kind 2) are throttled; the value pushed on attach is not.
  EXPECT_TRUE(queue.Admit(LiveUpdate(1, "a")));
  now += 50;
  EXPECT_TRUE(queue.Admit(LiveUpdate(1, "b", 0)));
  EXPECT_FALSE(queue.Admit(LiveUpdate(1, "c")));
  // Another item (tag1) and the same item with another tag2 have their own times.
  EXPECT_TRUE(queue.Admit(LiveUpdate(2, "x")));
  CLiveValue history = LiveUpdate(1, "h");
  history.tag2 = 2;
  EXPECT_TRUE(queue.Admit(history));
  EXPECT_EQ(queue.DeferredCount(), 1u);

  // A newer value applied directly drops the older kept-back one.
  now += 400;
  EXPECT_TRUE(queue.Admit(LiveUpdate(1, "d")));
  now += 2000;
  EXPECT_TRUE(queue.TakeDue().empty());
  EXPECT_EQ(queue.DeferredCount(), 0u);

  // A record asks for a reset: the next value finds both maps empty.
  now += 10;
  EXPECT_TRUE(queue.Admit(LiveUpdate(3, "p")));
  now += 10;
  EXPECT_FALSE(queue.Admit(LiveUpdate(3, "q")));
  queue.RequestReset();
  EXPECT_TRUE(queue.TakeDue().empty());
  EXPECT_EQ(queue.DeferredCount(), 0u);
  EXPECT_TRUE(queue.Admit(LiveUpdate(3, "r")));

  // The tick count wrapped: a kept-back value is due at once.
  now = 0xFFFFFF00u;
  EXPECT_TRUE(queue.Admit(LiveUpdate(4, "w1")));
  now += 10;
  EXPECT_FALSE(queue.Admit(LiveUpdate(4, "w2")));
  now = 5;
  const auto due = queue.TakeDue();
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].value, "w2");
  EXPECT_EQ(due[0].key, "00005     ") << "the whole key is kept, however long";
}

TEST(FullPageSumsTest, SumsAddIn64BitsWithoutCommasAndCountTextsAsZero) {
  EXPECT_EQ(SumShownValues({"1,200", "300", "5"}), 1505);
  EXPECT_EQ(SumShownValues({"2,000,000,000", "2,000,000,000", "N/A", ""}), 4000000000LL);
  EXPECT_EQ(SumShownValues({" -12", "+2", "7.9"}), -3);
}

TEST(FullPageRacingKeyTest, SymbolNumbersGiveMeetingRaceAndHorse) {
  struct Case {
    long number;
    const char* key;
  };
  const Case cases[] = {
      {1, nullptr}, {198, nullptr}, {2, "JC01D0101"}, {199, "JC02D0101"}, {17, "JC01D0202"}, {0, nullptr},
  };
  for (const Case& c : cases) {
    const auto key = RacingKeyOf(c.number);
    if (c.key == nullptr)
      EXPECT_FALSE(key.has_value()) << c.number;
    else
      EXPECT_EQ(key.value_or("none"), c.key) << c.number;
  }
  EXPECT_EQ(RaceItemCode(3, 15), "JC03D0201");
}

TEST(FullPageHistoryTest, ListsKeepTheirLengthStopOnRequestAndPageBack) {
  CValueHistory history;
  const std::string key = CValueHistory::KeyOf("JC01D0101", 7);
  EXPECT_EQ(key, "JC01D0101  7");
  EXPECT_EQ(CValueHistory::IndexOf(key), 7);
  EXPECT_EQ(CValueHistory::PageNumberOf(key), 1);

  // Live values reach only a list a history reply made.
  history.Append(key, "1.0", 10);
  EXPECT_EQ(history.Find(key), nullptr);
  history.Fill(key, {1.25, 22.75, -3.0}, 10);
  ASSERT_NE(history.Find(key), nullptr);
  const std::vector<std::string> filled = {"       1.2", "      22.8", "      -3.0", "", "", "", "", "", "", ""};
  EXPECT_EQ(*history.Find(key), filled) << "closes as %10.1f, the rest empty";
  for (int i = 0; i < 11; ++i) history.Append(key, std::to_string(i), 10);
  const std::vector<std::string> last10 = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  EXPECT_EQ(*history.Find(key), last10);

  // Page Up nine times reaches the oldest entry; a tenth press moves nothing.
  int offset = 0;
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(StepHistoryOffset(offset, 10, true));
  EXPECT_EQ(*HistoryEntryAt(last10, offset), "1");
  EXPECT_FALSE(StepHistoryOffset(offset, 10, true));
  EXPECT_EQ(offset, 9);
  EXPECT_TRUE(StepHistoryOffset(offset, 10, false));
  EXPECT_EQ(*HistoryEntryAt(last10, offset), "2");
  offset = 0;
  EXPECT_FALSE(StepHistoryOffset(offset, 10, false));

  // A stopped list stays stopped, even when a reply comes.
  history.Stop(key);
  EXPECT_TRUE(history.IsNull(key));
  history.Fill(key, {1.0}, 10);
  EXPECT_EQ(history.Find(key), nullptr);

  // A count from a file is bounded before a list is sized.
  const std::string big = CValueHistory::KeyOf("00005", 1);
  history.Fill(big, {}, 2000000000L);
  EXPECT_EQ(history.Find(big)->size(), CValueHistory::kMaxEntries);
  history.Fill(big, {}, -5);
  EXPECT_TRUE(history.Find(big)->empty());
}

TEST(FullPageHistoryTest, ClosesAreFormattedTheSameUnderACommaLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale here";
  EXPECT_EQ(FormatHistoryClose(1234.56), "    1234.6");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace CV_TEST_NS
