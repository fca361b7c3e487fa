// The alert centre's notices: taken only once the window exists, newest
// first, cut to their fields, and the jump by view id.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/alerts/alert_list.h"

namespace CV_TEST_NS {

TEST(AlertList, NoticesBeforeTheWindowExistsAreDropped) {
  CAlertList list;
  // Add returns the number of notices held afterwards, so a dropped notice shows as 0 and the
  // first one kept as 1.
  EXPECT_EQ(list.Add("0005.HK", "RSI", "above 70", 1), 0);
  EXPECT_EQ(list.GetCount(), 0);
  list.SetAccepting(true);
  EXPECT_EQ(list.Add("0005.HK", "RSI", "above 70", 1), 1);
}

TEST(AlertList, NewestFirstWithTimeAndColumns) {
  CAlertList list;
  list.SetAccepting(true);
  std::time_t now = 3723;  // 01:02:03 UTC, 09:02:03 in Hong Kong
  // The clock captures now by reference, so adding to now moves the time of the next notice
  // without waiting.
  list.SetClock([&now] { return now; });
  list.Add("0001.HK", "MA cross", "first", 11);
  now += 60;
  list.Add("0002.HK", "RSI", "second", 12);
  now += 60;
  // Null texts are accepted and shown as empty cells. This is the third notice, so the count
  // returned is 3.
  EXPECT_EQ(list.Add("0003.HK", nullptr, nullptr, 13), 3);

  // Row 0 is the latest notice, two minutes after the first, so 09:02:03 becomes 09:04:03. The
  // first notice has moved down to row 2.
  EXPECT_EQ(list.GetCellText(0, 0), "09:04:03");
  EXPECT_EQ(list.GetCellText(0, 1), "0003.HK");
  EXPECT_EQ(list.GetCellText(0, 2), "");
  EXPECT_EQ(list.GetCellText(0, 3), "");
  EXPECT_EQ(list.GetCellText(1, 3), "second");
  EXPECT_EQ(list.GetCellText(2, 0), "09:02:03");
  EXPECT_EQ(list.GetCellText(2, 2), "MA cross");
  CAlertEntry entry;
  ASSERT_TRUE(list.GetEntry(2, entry));
  EXPECT_EQ(entry.viewId, 11u);
  // The rows run from 0 to 2, so these are the nearest values outside on either side.
  for (int bad : {-1, 3}) {
    EXPECT_FALSE(list.GetEntry(bad, entry));
    EXPECT_EQ(list.GetCellText(bad, 1), "");
  }
  // The four columns are 0 to 3, and a column past them gives an empty text.
  EXPECT_EQ(list.GetCellText(0, 4), "");
}

TEST(AlertList, TextsAreCutToTheirFieldsWithoutSplittingACharacter) {
  CAlertList list;
  list.SetAccepting(true);
  const std::string symbol(40, 'S');
  const std::string description = std::string(62, 'd') + "\xA4\xA4";  // a Big5 pair at bytes 62-63
  const std::string content(300, 'c');
  list.Add(symbol.c_str(), description.c_str(), content.c_str(), 1);
  EXPECT_EQ(list.GetCellText(0, 1), std::string(31, 'S'));
  // At most 63 bytes fit beside the end mark. The pair would need bytes 62 and 63, one too many,
  // so both of its bytes are left out and 62 remain.
  EXPECT_EQ(list.GetCellText(0, 2), std::string(62, 'd'));
  EXPECT_EQ(list.GetCellText(0, 3), std::string(127, 'c'));

  struct Case {
    std::string text;
    // The field size counts the ending zero, so a size of 4 leaves room for three bytes and a size
    // of 0 leaves room for none.
    size_t size;
    std::string expected;
  };
  const Case cases[] = {
      {"abc", 4, "abc"},
      {"abcd", 4, "abc"},
      {"ab\xA4\xA4", 4, "ab"},         // the pair would need byte 4
      {"a\xA4\xA4z", 4, "a\xA4\xA4"},  // the pair fits
      {std::string("ab\0cd", 5), 8, "ab"},
      {"abc", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CutAlertText(c.text, c.size), c.expected) << c.text;
}

TEST(AlertList, JumpGoesByViewIdAndAClosedViewIsACleanMiss) {
  CAlertList list;
  list.SetAccepting(true);
  const uint64_t chart = NextAlertViewId();
  const uint64_t closed = NextAlertViewId();
  EXPECT_NE(chart, closed);
  // Id 0 marks a notice without a view, so no view may ever be given it.
  EXPECT_NE(chart, 0u);
  list.Add("0005.HK", "RSI", "above 70", chart);
  list.Add("0700.HK", "MACD", "cross", closed);
  list.Add("0001.HK", "KDJ", "no view", 0);

  std::set<uint64_t> live{chart};
  std::vector<uint64_t> asked;
  const auto activate = [&](uint64_t id) {
    asked.push_back(id);
    return live.count(id) != 0;
  };
  // Newest first puts the chart's notice, added before the others, in row 2.
  EXPECT_EQ(list.Jump(2, activate), CAlertList::EJump::kJumped);
  EXPECT_EQ(list.Jump(1, activate), CAlertList::EJump::kViewGone);
  EXPECT_EQ(list.Jump(0, activate), CAlertList::EJump::kViewGone);  // id 0 asks nobody
  EXPECT_EQ(list.Jump(3, activate), CAlertList::EJump::kNoEntry);
  EXPECT_EQ(asked, (std::vector<uint64_t>{chart, closed}));
  // Even for a live view, a missing callback counts as a view that cannot be reached and must not
  // be called.
  EXPECT_EQ(list.Jump(2, nullptr), CAlertList::EJump::kViewGone);
}

TEST(AlertList, NoticesFromSeveralThreadsAreAllKept) {
  CAlertList list;
  list.SetAccepting(true);
  std::vector<std::thread> studies;
  for (int t = 0; t < 4; ++t)
    studies.emplace_back([&list, t] {
      // The text is a temporary that lives until Add returns, so this relies on the list keeping
      // its own copy.
      for (int i = 0; i < 250; ++i) list.Add("S", "D", std::to_string(t * 1000 + i).c_str(), 1);
    });
  for (std::thread& study : studies) study.join();
  // Four threads adding 250 notices each make 1000. The count is read after every thread has been
  // joined, so no Add is still running.
  EXPECT_EQ(list.GetCount(), 1000);
}

}  // namespace CV_TEST_NS
