// The system message view's rows: the 100-row limit, the archive layout
// against hand-written bytes, and the kinds recognised in every language.
#include <gtest/gtest.h>

#include <string>

#include "platform/archive.h"
#include "platform/strings.h"
#include "shell/view/system_message_list.h"
#include "shell/view/view_strings.h"
#include "support/hex.h"

namespace CV_TEST_NS {

using testsupport::Hex;

// The interface language is shared by the whole process, and one test switches it. Resetting it on
// both sides keeps that from leaking into other tests, also when a fatal assertion ends a test
// early.
class ViewMessageList : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterViewStrings();
    SetUiLanguage(1);
  }
  void TearDown() override { SetUiLanguage(1); }
};

TEST_F(ViewMessageList, NewestOnTopAndAtMostAHundredRows) {
  CSystemMessageList list;
  // Fills the list exactly to its limit. AddMessage puts each row on top, so the last one added
  // comes first.
  for (int i = 0; i < 100; ++i) list.AddMessage('M', "m" + std::to_string(i), 0);
  // Must be fatal, since front() and back() on an empty list are undefined.
  ASSERT_EQ(list.GetCount(), 100u);
  EXPECT_EQ(list.GetRows().front().message, "m99");
  EXPECT_EQ(list.GetRows().back().message, "m0");
  list.AddMessage('A', "m100", 0);
  EXPECT_EQ(list.GetCount(), 100u);
  EXPECT_EQ(list.GetRows().front().message, "m100");
  EXPECT_EQ(list.GetRows().front().kind, 'A');
  EXPECT_EQ(list.GetRows().back().message, "m1");  // the oldest is gone
}

TEST_F(ViewMessageList, KindsCaptionsAndImages) {
  EXPECT_EQ(CSystemMessageList::Caption('M'), "Announcement");
  // The blank at the end belongs to the caption and is stored with it, which is why its length
  // byte below is 0D (13).
  EXPECT_EQ(CSystemMessageList::Caption('A'), "System Alert ");
  EXPECT_EQ(CSystemMessageList::Caption('X'), "Information");
  EXPECT_EQ(CSystemMessageList::ImageIndex('M'), 0);
  EXPECT_EQ(CSystemMessageList::ImageIndex('A'), 1);
  EXPECT_EQ(CSystemMessageList::ImageIndex('I'), 2);
  EXPECT_EQ(CSystemMessageList::ImageIndex('?'), 2);
  CSystemMessageList list;
  // An unknown kind is turned into 'I' when the row is added, not just when it is shown.
  list.AddMessage('z', "x", 0);
  EXPECT_EQ(list.GetRows().front().kind, 'I');
}

TEST_F(ViewMessageList, TimeTextIsEnglishWhateverTheLocale) {
  // The time is formatted in the local zone, so the zone is fixed first; tzset makes the C library
  // read it again.
  setenv("TZ", "Asia/Hong_Kong", 1);
  tzset();
  // 2026-03-05 01:02:03 UTC is 09:02:03 in Hong Kong.
  EXPECT_EQ(CSystemMessageList::FormatTime(1772672523), "09:02:03 Mar 05, 26");
}

// A four-byte count, low byte first, then caption, message and time for each row, each behind a
// length byte: 0C is 12 for "Market opens". The kind letter itself is not stored. Adjacent
// literals join without a blank, so Hex must accept pairs that touch.
const char* const kStored =
    // count 2
    "02 00 00 00"
    // "Announcement", "Market opens", "09:30:00 Mar 05, 26"
    "0C 41 6E 6E 6F 75 6E 63 65 6D 65 6E 74"
    "0C 4D 61 72 6B 65 74 20 6F 70 65 6E 73"
    "13 30 39 3A 33 30 3A 30 30 20 4D 61 72 20 30 35 2C 20 32 36"
    // "System Alert ", "Lag", "t"
    "0D 53 79 73 74 65 6D 20 41 6C 65 72 74 20"
    "03 4C 61 67"
    "01 74";

TEST_F(ViewMessageList, ArchiveLayout) {
  CSystemMessageList list;
  // AppendMessage adds at the end and takes the time as finished text, so the rows are stored in
  // the order of these calls.
  list.AppendMessage('M', "Market opens", "09:30:00 Mar 05, 26");
  list.AppendMessage('A', "Lag", "t");
  CArchive out;
  list.Serialize(out);
  EXPECT_EQ(out.GetBuffer(), Hex(kStored));

  // An archive built from bytes reads, while a default one writes; Serialize follows that
  // direction. The extra 7F shows where reading stopped.
  CArchive in(Hex(kStored) + "\x7F");
  CSystemMessageList read;
  read.Serialize(in);
  ASSERT_EQ(read.GetCount(), 2u);
  EXPECT_EQ(read.GetRows()[0].kind, 'M');
  EXPECT_EQ(read.GetRows()[0].message, "Market opens");
  EXPECT_EQ(read.GetRows()[0].time, "09:30:00 Mar 05, 26");
  EXPECT_EQ(read.GetRows()[1].kind, 'A');
  EXPECT_EQ(in.ReadByte(), 0x7F);  // nothing beyond the rows was taken
}

TEST_F(ViewMessageList, CaptionsOfAnotherLanguageKeepTheirKind) {
  // Saved with the Traditional Chinese interface, loaded with the English
  // one (and the other way round): the kinds survive and the captions
  // written next time are the current language's.
  SetUiLanguage(2);
  CSystemMessageList chinese;
  chinese.AppendMessage('M', "a", "t");
  chinese.AppendMessage('A', "b", "t");
  chinese.AppendMessage('I', "c", "t");
  CArchive out;
  chinese.Serialize(out);
  // Only the caption reaches the archive, so loading has to work out the kind from text in a
  // language that is no longer the current one.
  EXPECT_NE(out.GetBuffer().find(LoadResString(IDS_MESSAGE_ANNOUNCEMENT, 2)), std::string::npos);

  SetUiLanguage(1);
  CArchive in(out.TakeBuffer());
  CSystemMessageList english;
  english.Serialize(in);
  ASSERT_EQ(english.GetCount(), 3u);
  EXPECT_EQ(english.GetRows()[0].kind, 'M');
  EXPECT_EQ(english.GetRows()[1].kind, 'A');
  EXPECT_EQ(english.GetRows()[2].kind, 'I');
  for (int language = 1; language <= 3; ++language) {
    EXPECT_EQ(CSystemMessageList::KindFromCaption(LoadResString(IDS_MESSAGE_SYSTEM_ALERT, language)), 'A');
    EXPECT_EQ(CSystemMessageList::KindFromCaption(LoadResString(IDS_MESSAGE_ANNOUNCEMENT, language)), 'M');
  }
  // The caption is also recognised without its final blank.
  EXPECT_EQ(CSystemMessageList::KindFromCaption("System Alert"), 'A');
  EXPECT_EQ(CSystemMessageList::KindFromCaption("Something else"), 'I');
}

TEST_F(ViewMessageList, HostileOrShortDataLeavesTheRows) {
  CSystemMessageList list;
  // This row must outlive each failed load, so Serialize may replace the rows only after all the
  // new ones have been read.
  list.AppendMessage('M', "keep", "t");
  // The first count is 4,294,967,295 with three bytes behind it. The second case holds "A" and
  // "B", then a length of 1 with no byte to follow.
  const std::string cases[] = {
      Hex("FF FF FF FF 00 00 00"),        // a count far beyond the data
      Hex("02 00 00 00 01 41 01 42 01"),  // the first row cut short
      Hex("01 00"),                       // the count itself cut short
  };
  for (const auto& bytes : cases) {
    CArchive in(bytes);
    // The list is reused for the next case, so damage from one failure would show there too.
    EXPECT_THROW(list.Serialize(in), CArchiveException);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetRows()[0].message, "keep");
  }
}

TEST_F(ViewMessageList, LoadingMoreThanAHundredRowsKeepsAHundred) {
  CArchive out;
  // The count is written by hand because a list itself holds no more than 100 rows.
  out.WriteDword(150);
  for (int i = 0; i < 150; ++i) {
    out.WriteString("Information");
    out.WriteString("m" + std::to_string(i));
    out.WriteString("t");
  }
  CArchive in(out.TakeBuffer());
  CSystemMessageList list;
  list.Serialize(in);
  EXPECT_EQ(list.GetCount(), 100u);
  // Loading keeps the stored order, so the first 100 rows stay and m100 to m149 are dropped.
  EXPECT_EQ(list.GetRows().front().message, "m0");
  // The dropped rows must still be read, or whatever follows in the archive would be read from the
  // middle of a row.
  EXPECT_TRUE(in.AtEnd());
}

}  // namespace CV_TEST_NS
