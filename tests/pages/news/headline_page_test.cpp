/*
 * Drives a headline page without a window or a server. A fake host answers the page's questions
 * from plain fields and records its requests, while tests hand records in through Deliver or
 * OnNewsUpdate and then read the row texts and the recorded calls. The text given with a batch
 * steers the page: "FINISH" ends the all-news request, and replies to a search carry the "SN_"
 * prefix. The later tests load page files from bytes, including damaged ones, and the last one
 * checks the free functions that cut and page printed text.
 */
#include <gtest/gtest.h>

#include "history/core/civil_days.h"
#include "pages/news/headline_page.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "support/hex.h"

namespace CV_TEST_NS {

using testsupport::Hex;

// The page's window and services, recording what the page asks.
struct FakeHeadlineHost : IHeadlineHost {
  bool online = true;
  bool hosted = false;
  bool locked = false;
  // At() counts from this same date, so the two must change together. Otherwise ordinary records
  // would belong to another day than the page.
  CTimeKey today{2025, 3, 14};
  // Short texts that Called() looks up whole. Searches, stories and buttons go to their own lists,
  // and row notices leave no trace.
  std::vector<std::string> calls;
  struct Search {
    std::string text;
    char scope, match, letter;
    int32_t from, to;
    int16_t limit;
  };
  std::vector<Search> searches;
  std::vector<std::string> stories;
  std::map<uint16_t, std::string> groupNames;
  std::vector<std::pair<uint16_t, bool>> buttons;

  bool IsOnline() const override { return online; }
  bool IsHosted() const override { return hosted; }
  bool IsSymbolLocked() const override { return locked; }
  CTimeKey Today() const override { return today; }
  // Only the day of the month is kept, so a request for 14 March reads "all 14".
  void RequestAllNews(int32_t, const CTimeKey& day) override { calls.push_back("all " + std::to_string(day.GetDay())); }
  void RequestSearch(const std::string& text, char scope, char match, char letter, int32_t from, int32_t to,
                     int16_t limit) override {
    searches.push_back({text, scope, match, letter, from, to, limit});
  }
  void RequestStory(const CNewsRecord& r) override { calls.push_back("story " + r.GetKey()); }
  void StartLive() override { calls.push_back("live on"); }
  void StopLive() override { calls.push_back("live off"); }
  void ForgetPages(const CTimeKey&) override { calls.push_back("forget"); }
  void RowsReset() override {}
  void RowInserted(int) override {}
  void BarShowControls() override { calls.push_back("controls"); }
  // Looks only at the group number. Once a button is added this answers true, which lets the page
  // avoid a second button for the same group.
  bool BarHasGroupButton(uint16_t group, char) const override {
    for (auto& b : buttons)
      if (b.first == group) return true;
    return false;
  }
  bool BarAddGroupButton(char, const std::string&, const std::string&, uint16_t group, bool enabled) override {
    buttons.emplace_back(group, enabled);
    return true;
  }
  // The pointer leads into the map and holds while the entry stays. Null means the group has no
  // name.
  const std::string* GroupName(uint16_t group, bool) const override {
    auto it = groupNames.find(group);
    return it == groupNames.end() ? nullptr : &it->second;
  }
  void ShowStory(char, const std::string& title, const std::string& text) override {
    stories.push_back(title + "|" + text);
  }
  void TellOfflineStory() override { calls.push_back("offline story"); }
  void TellWrongFile() override { calls.push_back("wrong file"); }
  void PlayAlert() override { calls.push_back("alert"); }
  void SearchDialogReply(const CNewsList*, const std::string& text) override { calls.push_back("dialog " + text); }

  // Finds the text anywhere in the list and says nothing about order or repeats. Tests that need a
  // fresh answer clear the list first.
  bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

// 10:00 exchange time on 2025-03-14 plus `minutes`.
int32_t At(int minutes) {
  // The exchange runs at UTC+8, so 10:00 there is 02:00 UTC, which is the two hours added here.
  return static_cast<int32_t>(civil::DaysFromCivil(2025, 3, 14) * 86400 + (10 - 8) * 3600 + minutes * 60);
}

// The defaults make an ordinary headline in group 1 that has a story. Flag 'X' makes one without.
std::unique_ptr<CNewsRecord> Rec(int32_t time, std::string headline, uint16_t group = 1, std::string related = "",
                                 char flag = 'N') {
  auto r = std::make_unique<CNewsRecord>();
  r->m_nTime = time;
  r->m_strHeadline = std::move(headline);
  r->m_nGroup = group;
  r->m_cLanguage = 'E';
  r->m_cFlag = flag;
  r->SetRelatedCodes(related);
  r->SetSourceText("QSNEWS");
  return r;
}

class HeadlinePageTest : public ::testing::Test {
 protected:
  // The language settings are global, so they are set again before each page is made.
  // OnAfterOnline already asks for the day's news, so a test starts with that request recorded and
  // the page loading.
  void SetUp() override {
    AppSettings().m_nNewsLanguage = 1;
    AppSettings().m_nLanguage = 1;
    page = std::make_unique<CHeadlinePage>(host);
    page->OnAfterOnline();
  }
  // The list and what it still owns die when this returns, so the page must have taken over or
  // copied what it shows. The default text stands for a batch with more to follow.
  void Deliver(std::vector<std::unique_ptr<CNewsRecord>> records, const std::string& text = "BATCH") {
    CNewsList list;
    for (auto& r : records) list.AddTail(std::move(r));
    page->OnRecordList(&list, text);
  }
  std::vector<std::string> Rows() const { return page->GetRowTexts(); }

  // Declared before the page, so it is destroyed after the page that calls it.
  FakeHeadlineHost host;
  std::unique_ptr<CHeadlinePage> page;
};

// Takes any number of records because an initializer list can't hold move-only pointers. The fold
// pushes from left to right, which keeps the arrival order that the tests on equal times depend
// on.
template <typename... R>
std::vector<std::unique_ptr<CNewsRecord>> Batch(R... records) {
  std::vector<std::unique_ptr<CNewsRecord>> out;
  (out.push_back(std::move(records)), ...);
  return out;
}

TEST_F(HeadlinePageTest, BatchesStandNewestFirstSkipTradesAndTheFinalOneStartsLiveHeadlines) {
  EXPECT_TRUE(host.Called("all 14"));
  EXPECT_TRUE(page->IsLoading());
  Deliver(Batch(Rec(At(0), "first"), Rec(At(5), "trade", CNewsRecord::kTradeGroup), Rec(At(5), "second")));
  // Equal times in all-news mode: the later arrival stands above.
  Deliver(Batch(Rec(At(5), "same time, later"), Rec(At(1), "older late")), "FINISH");
  // By minute the rows are 5, 5, 1 and 0. The trade at minute 5 is left out, and a late but older
  // record is sorted into its place instead of going on top.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"same time, later", "second", "older late", "first"}));
  EXPECT_FALSE(page->IsLoading());
  EXPECT_TRUE(host.Called("live on"));
  EXPECT_TRUE(host.Called("controls"));
}

TEST_F(HeadlinePageTest, AFinalBatchOfTradesOnlyStillEndsTheRequestButAPastDayWatchesNothing) {
  // The host's today is 14 March, so this makes it a past day. The request must still end, but
  // live headlines are not started.
  page->SetPageDate(CTimeKey(2025, 3, 10));
  Deliver(Batch(Rec(At(0) - 4 * 86400, "t", CNewsRecord::kTradeGroup)), "FINISH");
  EXPECT_EQ(page->GetRowCount(), 0);
  EXPECT_FALSE(page->IsLoading());
  EXPECT_FALSE(host.Called("live on"));
}

TEST_F(HeadlinePageTest, KeywordRules) {
  Deliver(Batch(Rec(At(0), "Bank A and B results"), Rec(At(1), "A B C together"), Rec(At(2), "only a here"),
                Rec(At(3), "abc shares"), Rec(At(4), "Related story", 1, "00005")),
          "FINISH");
  const struct {
    const char* keywords;
    std::vector<std::string> rows;
  } cases[] = {
      // A minus keyword alone accepts nothing.
      {"-abc", {"No news be found"}},
      // Both A and B, never C; matching ignores case.
      {"a+b -c", {"Bank A and B results"}},
      {"BANK", {"Bank A and B results"}},
      {"shares only", {"No news be found"}},
      // A related code passes whatever the words say.
      {"00005", {"Related story"}},
  };
  // The cases run on one page, so each search must go through all the delivered records again and
  // not just the rows left by the case before. When nothing matches, one row with a notice stands
  // in the list, so it is not empty.
  for (const auto& c : cases) {
    page->ShowHeadlines(c.keywords);
    EXPECT_EQ(Rows(), c.rows) << c.keywords;
    EXPECT_EQ(page->GetFilterMode(), 1);
  }
  // Words come back as capitals, and a word without a sign counts as a plus. For a repeated word
  // the later sign holds, so "-x x" requires X.
  EXPECT_EQ(CHeadlinePage::ParseKeywords("a+b -c"), (std::map<std::string, char>{{"A", '+'}, {"B", '+'}, {"C", '-'}}));
  EXPECT_EQ(CHeadlinePage::ParseKeywords("-x x"), (std::map<std::string, char>{{"X", '+'}}));
}

TEST_F(HeadlinePageTest, AnEmptyKeywordTextOrCodeModeChangesNothing) {
  Deliver(Batch(Rec(At(0), "one")), "FINISH");
  page->ShowHeadlines("");
  EXPECT_EQ(page->GetFilterMode(), 0);
  page->SetRelatedSymbol(true, "00005");
  // While the page shows a related code, a keyword search is ignored and the search text stays the
  // code.
  page->ShowHeadlines("one");
  EXPECT_EQ(page->GetSearchText(), "00005");
}

TEST_F(HeadlinePageTest, FilterModeKeepsEqualTimesInArrivalOrder) {
  Deliver(Batch(Rec(At(0), "x old")), "FINISH");
  page->ShowHeadlines("x");
  // Both records have minute 5 and the first to arrive stays above, the reverse of all-news mode.
  // The record without an x is filtered out as it arrives.
  Deliver(Batch(Rec(At(5), "x first"), Rec(At(5), "x second"), Rec(At(1), "no")));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"x first", "x second", "x old"}));
}

TEST_F(HeadlinePageTest, RelatedSymbolSearchAsksAYearOfTenAndDropsStaleBatches) {
  page->SetRelatedSymbol(true, "00700");
  ASSERT_EQ(host.searches.size(), 1u);
  // A reference into the vector, usable only while no further search is recorded.
  const auto& s = host.searches[0];
  EXPECT_EQ(s.scope, 'S');
  EXPECT_EQ(s.match, 'E');
  EXPECT_EQ(s.letter, 'E');
  EXPECT_EQ(s.limit, 10);
  EXPECT_EQ(s.to - s.from, 365 * 86400);
  // At(0) is 10:00, so ten hours less is midnight. The range therefore ends where the page date
  // begins.
  EXPECT_EQ(s.to, At(0) - 10 * 3600);  // 00:00 of the page date at UTC+8
  // Stands for a late answer to an earlier code. It has no 00700 among its related codes, so
  // nothing is shown.
  Deliver(Batch(Rec(At(0), "of another code", 1, "00005")), "SN_BATCH");
  EXPECT_EQ(page->GetRowCount(), 0);
  // The related codes form a list with commas, and it is enough that one of them is the code asked
  // for.
  Deliver(Batch(Rec(At(0), "tencent", 1, "00005,00700"), Rec(At(1), "later", 1, "00700")), "SN_FINISH");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"later", "tencent"}));
  // An empty code empties the page and asks nothing.
  page->SetRelatedSymbol(true, "");
  EXPECT_EQ(page->GetRowCount(), 0);
  EXPECT_EQ(host.searches.size(), 1u);
  // Outside filter mode a search reply is the dialog's.
  page->ResetToAllNews(false);
  Deliver(Batch(Rec(At(0), "dialog's", 1, "x")), "SN_FINISH");
  EXPECT_TRUE(host.Called("dialog SN_FINISH"));
}

TEST_F(HeadlinePageTest, LiveHeadlines) {
  Deliver(Batch(Rec(At(0), "first")), "FINISH");
  page->SetAlarm(true);
  // The record is freed at the end of this statement, so the page has to copy what it keeps. A
  // headline of blanks adds no row, and neither does a trade.
  page->OnNewsUpdate(Rec(At(1), "   ").get());
  page->OnNewsUpdate(Rec(At(1), "trade", CNewsRecord::kTradeGroup).get());
  EXPECT_EQ(page->GetRowCount(), 1);
  page->OnNewsUpdate(Rec(At(2), "flash").get());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"flash", "first"}));
  EXPECT_TRUE(host.Called("alert"));
  // A later day moves the page date.
  page->OnNewsUpdate(Rec(At(0) + 86400, "tomorrow").get());
  EXPECT_EQ(page->GetPageDate(), CTimeKey(2025, 3, 15));
  // In a related-symbol search only a whole related code goes in.
  page->SetRelatedSymbol(true, "00005");
  // "000050" contains "00005", so a plain text search would wrongly let it in.
  page->OnNewsUpdate(Rec(At(3), "partial", 1, "000050").get());
  page->OnNewsUpdate(Rec(At(4), "whole", 1, "00700,00005").get());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"whole"}));
  // A null record resets the page.
  page->OnGroupButton(2, false);
  page->OnNewsUpdate(nullptr);
  EXPECT_EQ(page->GetRowCount(), 0);
  EXPECT_TRUE(page->GetHiddenGroups().empty());
}

TEST_F(HeadlinePageTest, GroupButtonsHideAndShowAndNamedGroupsGetAButton) {
  host.groupNames[1] = "Local,Local news";
  Deliver(Batch(Rec(At(0), "one", 1), Rec(At(1), "two", 2), Rec(At(2), "one again", 1)), "FINISH");
  // Group 1 comes twice and gets one button. Group 2 has no name and gets none.
  EXPECT_EQ(host.buttons, (std::vector<std::pair<uint16_t, bool>>{{1, true}}));
  page->OnGroupButton(1, false);
  // Hiding a group twice must not list it twice, or a single show would leave it hidden.
  page->OnGroupButton(1, false);
  EXPECT_EQ(page->GetHiddenGroups(), std::vector<uint16_t>{1});
  EXPECT_EQ(Rows(), std::vector<std::string>{"two"});
  page->OnGroupButton(1, true);
  EXPECT_TRUE(page->GetHiddenGroups().empty());
  // Hidden records stay with the page, so showing the group brings them back without a new
  // request.
  EXPECT_EQ(page->GetRowCount(), 3);
}

TEST_F(HeadlinePageTest, ItemTextsDoubleOnlyTheFirstAmpersand) {
  EXPECT_EQ(CHeadlinePage::ItemText("a&b&c"), "a&&b&c");
  // Row texts are read after the doubling, so any expected row with an ampersand needs it too.
  Deliver(Batch(Rec(At(0), "M&A news")), "FINISH");
  EXPECT_EQ(page->GetRowText(0), "M&&A news");
}

TEST_F(HeadlinePageTest, FontSizeStaysWithinFiveToTwentyThree) {
  // Ten steps are more than enough from the starting size of 17, since 23 is six away. At a limit
  // the step returns false and the size stays.
  for (int i = 0; i < 10; ++i) page->IncreaseFont();
  EXPECT_EQ(page->GetFontSize(), 23);
  EXPECT_FALSE(page->IncreaseFont());
  for (int i = 0; i < 30; ++i) page->DecreaseFont();
  EXPECT_EQ(page->GetFontSize(), 5);
  EXPECT_FALSE(page->DecreaseFont());
}

TEST_F(HeadlinePageTest, StoriesComeFromTheRecordTheCacheOrNotOffline) {
  Deliver(Batch(Rec(At(0), "no story", 1, "", 'X'), Rec(At(1), "with story")), "FINISH");
  // Newest stands first, so the record from minute 0 is in row 1. Nothing is asked for it, and no
  // request is left pending.
  page->OpenRowStory(1);  // flag 'X': no story
  EXPECT_TRUE(host.stories.empty());
  EXPECT_EQ(page->GetPendingStoryCount(), 0u);
  page->OpenRowStory(0);
  const std::string key = page->GetRowRecord(0)->GetKey();
  EXPECT_TRUE(host.Called("story " + key));
  // A text is shown only if its key was asked for. This one was not, so it is dropped.
  page->OnNewsText("not asked", "ignored");
  EXPECT_TRUE(host.stories.empty());
  page->OnNewsText(key, "The text.");
  EXPECT_EQ(host.stories, std::vector<std::string>{"with story|The text."});
  // The record keeps its story: opening it again asks nobody, even offline.
  host.online = false;
  // Cleared so that the next checks see only what happens while offline.
  host.calls.clear();
  page->OpenRowStory(0);
  EXPECT_EQ(host.stories.size(), 2u);
  EXPECT_FALSE(host.Called("offline story"));
  // The new record goes to row 0 and has no text yet. Offline it can't be fetched, so the user is
  // told.
  page->OnNewsUpdate(Rec(At(2), "fresh").get());
  page->OpenRowStory(0);
  EXPECT_TRUE(host.Called("offline story"));
}

// The page block as written by hand: kind 1670, version, tags A-D with
// font size 12, bar hidden, hidden groups 2 and 3, alarm on, one record
// and the search text "00005".
const char* const kPageFile =
    "86 06 00 00  07 00 00 00"
    "eb d0 a4 47 15 5a dd 4d 94 95 32 a1 1b 62 b2 12  0c 00"
    "dc 63 42 1a 5a 28 71 41 9b 9e 02 14 b1 7a 31 3a  00 00 00 00"
    "ce bc d1 a7 d2 ef 84 4a 84 50 8f 92 9c d2 4b 73  02 00 00 00 02 00 03 00"
    "01 00 00 00"
    "01 00 00 00"
    "45 4e 01 00 00 e8 d3 67 02 51 53 03 48 65 79 00 00 00 00 05 30 30 30 30 35"
    "57 f8 55 d2 ec 93 33 43 91 46 fa c5 c2 3b 07 cc  05 30 30 30 30 35";

TEST_F(HeadlinePageTest, PageFileWithEverySection) {
  CArchive ar(Hex(kPageFile));
  page->Serialize(ar);
  // Every section must be read to its last byte. A section of the wrong length would shift all
  // that follow.
  EXPECT_TRUE(ar.AtEnd());
  EXPECT_EQ(page->GetFontSize(), 12);
  EXPECT_FALSE(page->IsBarShown());
  EXPECT_EQ(page->GetHiddenGroups(), (std::vector<uint16_t>{2, 3}));
  EXPECT_TRUE(page->IsAlarmOn());
  ASSERT_EQ(page->GetDisplayList().GetCount(), 1);
  const CNewsRecord* r = page->GetDisplayList().GetAt(0);
  EXPECT_EQ(r->m_strHeadline, "Hey");
  EXPECT_EQ(r->m_nTime, 0x67d3e800);
  EXPECT_EQ(r->GetRelatedCodes(), "00005");
  EXPECT_EQ(page->GetSearchText(), "00005");
  EXPECT_TRUE(host.searches.empty());  // not symbol-locked

  // What the page writes reads back the same.
  CArchive out;
  page->Serialize(out);
  // The first eight bytes, the kind and the version, are left out. Everything after them must
  // match byte for byte, including the order of the sections.
  EXPECT_EQ(out.GetBuffer().substr(8), Hex(kPageFile).substr(8));
}

TEST_F(HeadlinePageTest, PageFileWithoutSectionsKeepsDefaultsAndALockedPageSearches) {
  // Set before loading, because the page starts its search while it reads the file. In the test
  // above the same section loads without a search, as the page there is not locked.
  host.locked = true;
  // Kind, version 1, no tags A-C, record count 0, tag D with "00700".
  CArchive ar(
      Hex("86 06 00 00 01 00 00 00  00 00 00 00"
          "57 f8 55 d2 ec 93 33 43 91 46 fa c5 c2 3b 07 cc  05 30 30 37 30 30"));
  page->Serialize(ar);
  // A missing section leaves the value the page was made with.
  EXPECT_EQ(page->GetFontSize(), 17);
  EXPECT_TRUE(page->IsBarShown());
  EXPECT_TRUE(page->GetHiddenGroups().empty());
  ASSERT_EQ(host.searches.size(), 1u);
  EXPECT_EQ(host.searches[0].text, "00700");
  EXPECT_EQ(page->GetCodeMode(), 1);
}

TEST_F(HeadlinePageTest, PageFileOfAnotherKindOrWithAHostileCountChangesNothing) {
  // Kind 1669 followed by a valid tag A section: the section is never read.
  CArchive other(Hex("85 06 00 00 01 00 00 00 eb d0 a4 47 15 5a dd 4d 94 95 32 a1 1b 62 b2 12 0c 00"));
  // The kind is checked before any section. The size of 12 in the section must not arrive, so the
  // page still has 17 below.
  EXPECT_THROW(page->Serialize(other), CArchiveException);
  EXPECT_TRUE(host.Called("wrong file"));
  EXPECT_EQ(page->GetFontSize(), 17);
  // A group count far past the data.
  CArchive hostile(Hex("86 06 00 00 01 00 00 00 ce bc d1 a7 d2 ef 84 4a 84 50 8f 92 9c d2 4b 73 ff ff ff 7f 01 00"));
  EXPECT_THROW(page->Serialize(hostile), CArchiveException);
  // One group does follow the count, and it must not be left behind when the load fails.
  EXPECT_TRUE(page->GetHiddenGroups().empty());
  // Font sizes out of range are brought into 5-23.
  CArchive big(Hex("86 06 00 00 01 00 00 00 eb d0 a4 47 15 5a dd 4d 94 95 32 a1 1b 62 b2 12 63 00 00 00 00 00"));
  page->Serialize(big);
  // The stored size is 0x63, or 99, and is lowered to 23. The same page can still load a file
  // after the two failures.
  EXPECT_EQ(page->GetFontSize(), 23);
}

TEST(HeadlinePrintTest, LinesAreCutAtCharacterBoundariesAndPaged) {
  // "ab" then two Big5 characters: a width of 3 never splits one.
  const std::string big5 = "ab\xa4\xa4\xa4\xe5";
  // Width counts bytes. After "ab" a two-byte character would make 4, so the line ends early, and
  // the next two characters can't share a line for the same reason. An empty line stays a line of
  // its own.
  EXPECT_EQ(CutPrintLines({big5, "", "abcdefg"}, 3),
            (std::vector<std::string>{"ab", "\xa4\xa4", "\xa4\xe5", "", "abc", "def", "g"}));
  // A lead byte cut off at the end stands alone.
  EXPECT_EQ(CutPrintLines({"abc\xa4"}, 2), (std::vector<std::string>{"ab", "c\xa4"}));
  // A text that ends with a line break gives one more, empty line.
  EXPECT_EQ(SplitStoryLines("one\r\ntwo\r\n"), (std::vector<std::string>{"one", "two", ""}));
  int first = 0, last = 0;
  // Five lines at two to a page: page 3 starts after (3 - 1) * 2 = 4 lines and would end at 6, but
  // stops at 5. Pages count from 1, and the last line is not part of the range.
  PrintPageRange(5, 2, 3, first, last);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(last, 5);
  // No lines still make one page, whose range is empty, as the last check shows. Five lines round
  // up to three pages.
  EXPECT_EQ(PrintPageCount(0, 2), 1);
  EXPECT_EQ(PrintPageCount(5, 2), 3);
  PrintPageRange(0, 2, 1, first, last);
  EXPECT_EQ(first, last);
}

}  // namespace CV_TEST_NS
