// The study block of chart files, read from hand-written bytes: the current
// layout, the older one without the style tag, blocks that end early or
// skip tagged parts, damaged counts and alert items; and the study copy that
// goes through the block.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/archive.h"
#include "studies/framework/study.h"
#include "studies/kit/study_kit.h"
#include "support/hex.h"

namespace CV_TEST_NS {

using testsupport::Hex;

// Opens the window values to the tests: the using line makes the reader callable, and Window()
// allows them to be filled before a load.
class BlockStudy : public CStudy {
 public:
  using CStudy::GetWindow;
  std::vector<double>& Window() { return m_window; }
};

// A study that writes one parameter of its own after the base block.
class ParamStudy : public CStudy {
 public:
  // CopyStudy refuses studies of different types, so source and target both need this number to be
  // copied.
  ParamStudy() { m_type = 501; }
  // The base block must come first in both directions, because the derived data follow it directly
  // without a tag or length. The period takes two bytes: 1C 00 is read as 28.
  void Serialize(CArchive& ar) override {
    CStudy::Serialize(ar);
    if (ar.IsStoring())
      ar.WriteWord(period);
    else
      period = ar.ReadWord();
  }
  std::vector<double>& Window() { return m_window; }
  uint16_t period = 14;
};

// ---- the pieces of a block, as a writer of the format lays them out ----

// Scale side 10, series index 1, price field 2.
const char* const kHead = "0A 00  01 00  02 00 00 00";
// Each tag is 16 bytes and announces the part behind it: the 22-byte styles, the popup switch, the
// alert items and the sound switch. A reader that does not find the tag it expects puts the bytes
// back, which is how parts can be left out.
const char* const kTagS1 = "56 FF 17 0B 7E 7A A9 4A BA 64 42 0A 39 00 FD 21";
const char* const kTagS2 = "4F A4 C6 B2 BB CD 50 49 A8 3E E2 EC BA E6 99 74";
const char* const kTagS3 = "3C 9A 20 B6 5A B0 43 43 81 43 01 7B 9E 2C D8 DB";
const char* const kTagS4 = "8F 4A F0 B3 E5 CE 06 4A 90 EE FF 76 F3 81 44 D6";
// Five 22-byte records: line type, width, colour, second colour, flags and
// two reserved words. Record 0: bars (8), width 300, colour 27, second
// colour 5, flags 12; record 2: colour and second colour -1, all flags,
// reserved words that are not 0.
const char* const kStyles =
    "08 00 2C 01 1B 00  05 00 00 00  0C 00 00 00  00 00 00 00  00 00 00 00"
    "01 00 02 00 1A 00  17 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
    "05 00 01 00 FF FF  FF FF FF FF  FF FF FF FF  11 22 33 44  55 66 77 88"
    "00 00 01 00 02 00  17 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
    "00 00 01 00 02 00  17 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00";
// The same styles in the older 6-byte records.
const char* const kOldStyles =
    "08 00 2C 01 1B 00  01 00 02 00 1A 00  05 00 01 00 FF FF  00 00 01 00 02 00  00 00 01 00 02 00";
// Marker 766; window {1.5, -2.25}; command 10830; displacement -3;
// multiplier 1.1; horizontal lines {50, colour 23, width 1, pen 2} and
// {-20, colour -1, width 3, pen 5}.
const char* const kMiddle =
    "FE 02"
    "02 00 00 00  00 00 00 00 00 00 F8 3F  00 00 00 00 00 00 02 C0"
    "4E 2A 00 00  FD FF FF FF  9A 99 99 99 99 99 F1 3F"
    "02 00 00 00"
    "00 00 00 00 00 00 49 40  17 00 01 00 02 00"
    "00 00 00 00 00 00 34 C0  FF FF 03 00 05 00";
// The switches are stored in four bytes, low byte first, though they hold just 0 or 1.
const char* const kPopupOn = "01 00 00 00";
// Mode 1, line 0, crosses 70 downwards.
const char* const kItemValue =
    "01 00 00 00  00 00 00 00  02 00 00 00  00 00 00 00 00 80 51 40  FF FF FF FF"
    "00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00";
// Mode 0, line 1 crosses line 2 downwards inside the band 10-20.
const char* const kItemLine =
    "00 00 00 00  01 00 00 00  03 00 00 00  00 00 00 00 00 00 00 00  02 00 00 00"
    "00 00 00 00 00 00 24 40  00 00 00 00 00 00 34 40";
// Mode 2 and condition 4: neither can be checked.
const char* const kItemBadMode =
    "02 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00 00 00 00 00  FF FF FF FF"
    "00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00";
const char* const kItemBadCondition =
    "01 00 00 00  00 00 00 00  04 00 00 00  00 00 00 00 00 00 F0 3F  FF FF FF FF"
    "00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00";
const char* const kSoundOn = "01 00 00 00";

// Takes hex text and returns raw bytes. The added blank keeps the last pair of one part apart from
// the first pair of the next. Since the result is already raw, more data are appended with + and
// Hex, not by passing it through Join again.
std::string Join(std::initializer_list<const char*> parts) {
  std::string hex;
  for (const char* p : parts) hex += std::string(p) + " ";
  return Hex(hex);
}

// The order is fixed: head, tagged styles, middle, then popup, alerts and sound. The count of 2
// stands between the alert tag and the items, which have no tags of their own and follow each
// other at 40 bytes each.
std::string CurrentBlock() {
  return Join({kHead, kTagS1, kStyles, kMiddle, kTagS2, kPopupOn, kTagS3, "02 00 00 00", kItemValue, kItemLine, kTagS4,
               kSoundOn});
}

// The expected values of kMiddle, shared because both style layouts are followed by the same
// bytes.
void ExpectMiddleFields(const BlockStudy& s) {
  EXPECT_EQ(s.GetFileMarker(), 766);
  EXPECT_EQ(s.GetWindow(), (std::vector<double>{1.5, -2.25}));
  EXPECT_EQ(s.GetCommandId(), 10830);
  EXPECT_EQ(s.GetDisplacement(), -3);
  EXPECT_DOUBLE_EQ(s.GetMultiplier(), 1.1);
  // Guards the indexing below. A failing ASSERT leaves only this helper, so the calling test still
  // runs on.
  ASSERT_EQ(s.GetHorizonLines().size(), 2u);
  const CHorizonLine& a = s.GetHorizonLines()[0];
  EXPECT_EQ(a.value, 50.0);
  EXPECT_EQ(a.color, 23);
  EXPECT_EQ(a.width, 1);
  EXPECT_EQ(a.penStyle, 2);
  const CHorizonLine& b = s.GetHorizonLines()[1];
  EXPECT_EQ(b.value, -20.0);
  EXPECT_EQ(b.color, -1);
  EXPECT_EQ(b.width, 3);
  EXPECT_EQ(b.penStyle, 5);
}

// Checks the styles in either layout. The older records hold just line type, width and colour, so
// without the second part each style must show second colour 23 and no flags.
void ExpectStyleFields(const BlockStudy& s, bool withSecond) {
  EXPECT_EQ(s.GetStyle(0).lineType, 8);
  EXPECT_EQ(s.GetStyle(0).width, 300);
  EXPECT_EQ(s.GetStyle(0).color, 27);
  EXPECT_EQ(s.GetStyle(1).lineType, 1);
  EXPECT_EQ(s.GetStyle(1).color, 26);
  EXPECT_EQ(s.GetStyle(2).lineType, 5);
  EXPECT_EQ(s.GetStyle(2).color, -1) << "sign-extended from 16 bits";
  EXPECT_EQ(s.GetStyle(4).color, 2);
  if (withSecond) {
    EXPECT_EQ(s.GetStyle(0).color2, 5);
    EXPECT_EQ(s.GetStyle(0).barFlags, 12u);
    EXPECT_EQ(s.GetStyle(2).color2, -1);
    EXPECT_EQ(s.GetStyle(2).barFlags, 0xFFFFFFFFu);
  } else {
    for (int n = 0; n < 5; ++n) {
      EXPECT_EQ(s.GetStyle(n).color2, 23) << n;
      EXPECT_EQ(s.GetStyle(n).barFlags, 0u) << n;
    }
  }
}

// LoadBlock returns the number of bytes left unread. The two extra bytes behind the block must
// therefore come back as 2: the base reads its own part and does not run on into the derived data.
TEST(StudyBlock, CurrentLayoutLoadsEveryField) {
  BlockStudy s;
  // Cleared first, so that the flag seen after the load must have been set by the load itself.
  s.SetNeedRecalc(false);
  const std::string derived = Hex("DE AD");
  EXPECT_EQ(studykit::LoadBlock(s, CurrentBlock() + derived), derived.size()) << "the derived part is left to read";
  EXPECT_TRUE(s.NeedsRecalc());
  EXPECT_EQ(s.GetScaleSide(), 10);
  EXPECT_EQ(s.GetSeriesIndex(), 1);
  EXPECT_EQ(s.GetPriceField(), 2);
  ExpectStyleFields(s, true);
  ExpectMiddleFields(s);
  EXPECT_TRUE(s.GetPopupNotice());
  EXPECT_TRUE(s.GetSoundAlarm());
  ASSERT_EQ(s.GetMinderItems().size(), 2u);
  const CStudyMinderItem& v = *s.GetMinderItems()[0];
  EXPECT_EQ(v.m_mode, 1);
  EXPECT_EQ(v.m_condition, 2);
  EXPECT_EQ(v.m_value, 70.0);
  const CStudyMinderItem& l = *s.GetMinderItems()[1];
  EXPECT_EQ(l.m_mode, 0);
  EXPECT_EQ(l.m_line, 1);
  EXPECT_EQ(l.m_condition, 3);
  EXPECT_EQ(l.m_otherLine, 2);
  EXPECT_EQ(l.m_bandFrom, 10.0);
  EXPECT_EQ(l.m_bandTo, 20.0);
}

// Compares the written bytes with the hand-written ones, so a field that is moved, resized or left
// out in the writer shows up even if the reader were changed in the same way.
TEST(StudyBlock, WriterLaysOutTheSameBytes) {
  BlockStudy s;
  studykit::LoadBlock(s, CurrentBlock());
  // The reserved words of the style records are written as 0.
  std::string expected = CurrentBlock();
  const std::string reserved = Hex("11 22 33 44 55 66 77 88");
  // Only the third style record carries these eight bytes. They are replaced by zeros of the same
  // length, so everything behind them stays in place.
  const size_t at = expected.find(reserved);
  ASSERT_NE(at, std::string::npos);
  expected.replace(at, reserved.size(), std::string(8, '\0'));
  EXPECT_EQ(studykit::StoreBlock(s), expected);

  // And a study read back from it has the same fields.
  auto copy = studykit::RoundTrip(s);
  EXPECT_EQ(copy->GetScaleSide(), 10);
  EXPECT_EQ(copy->GetSeriesIndex(), 1);
  EXPECT_EQ(copy->GetPriceField(), 2);
  ExpectStyleFields(*copy, true);
  ExpectMiddleFields(*copy);
  EXPECT_EQ(copy->GetMinderItems().size(), 2u);
  EXPECT_TRUE(copy->GetPopupNotice());
  EXPECT_TRUE(copy->GetSoundAlarm());
}

// Here styles stand where the first tag would be. The 16 bytes read for the tag do not match, go
// back, and are read again as the start of five 6-byte records, 30 bytes in all. The parts behind
// the styles are the same in both layouts.
TEST(StudyBlock, OldLayoutWithoutTheStyleTag) {
  BlockStudy s;
  const std::string block =
      Join({kHead, kOldStyles, kMiddle, kTagS2, kPopupOn, kTagS3, "00 00 00 00", kTagS4, kSoundOn});
  EXPECT_EQ(studykit::LoadBlock(s, block), 0u);
  ExpectStyleFields(s, false);
  ExpectMiddleFields(s);
  EXPECT_TRUE(s.GetPopupNotice());
  EXPECT_TRUE(s.GetSoundAlarm());
}

// Each tagged part is looked for on its own, so one can be absent while later ones are still
// found. The count of bytes left proves that a failed look gives back what it read: the four bytes
// of derived data, and the three bytes that begin like the popup tag but stop short.
TEST(StudyBlock, TaggedPartsThatAreMissingKeepTheirDefaults) {
  const struct {
    const char* name;
    std::string tail;  // after field 13
    bool popup, sound;
    size_t items, left;
  } cases[] = {
      {"ends after the horizontal lines", "", false, false, 0, 0},
      {"no popup part", Join({kTagS3, "01 00 00 00", kItemValue, kTagS4, kSoundOn}), false, true, 1, 0},
      {"no alert part", Join({kTagS2, kPopupOn, kTagS4, kSoundOn}), true, true, 0, 0},
      // The derived study's own data follow where the sound part would be.
      {"no sound part", Join({kTagS2, kPopupOn, kTagS3, "00 00 00 00", "07 00 09 00"}), true, false, 0, 4},
      // Fewer than 16 bytes where a tag should be are put back too.
      {"short tail", Hex("4F A4 C6"), false, false, 0, 3},
  };
  for (const auto& c : cases) {
    BlockStudy s;
    const std::string block = Join({kHead, kTagS1, kStyles, kMiddle}) + c.tail;
    EXPECT_EQ(studykit::LoadBlock(s, block), c.left) << c.name;
    ExpectMiddleFields(s);
    EXPECT_EQ(s.GetPopupNotice(), c.popup) << c.name;
    EXPECT_EQ(s.GetSoundAlarm(), c.sound) << c.name;
    EXPECT_EQ(s.GetMinderItems().size(), c.items) << c.name;
  }
}

// The side and the series are corrected separately while loading, and the load goes on without an
// error. Side 9 lies just below the first valid side, and FF FF is read as a signed 16-bit number,
// -1.
TEST(StudyBlock, ASideOrSeriesTheChartDoesNotHaveFallsBackToRightAndFirst) {
  const struct {
    const char* head;
    int side;
    int series;
  } cases[] = {
      {"0C 00  02 00  02 00 00 00", 12, 2},  // both in range stay
      {"63 00  07 00  02 00 00 00", 11, 0},  // side 99, series 7
      {"09 00  FF FF  02 00 00 00", 11, 0},  // side 9, series -1
  };
  for (const auto& c : cases) {
    BlockStudy s;
    CArchive ar(Join({c.head, kTagS1, kStyles, kMiddle}));
    // Read straight through an archive; the block ends after the horizontal lines, which is
    // allowed.
    s.Serialize(ar);
    EXPECT_EQ(s.GetScaleSide(), c.side) << c.head;
    EXPECT_EQ(s.GetSeriesIndex(), c.series) << c.head;
  }
}

// The two bad items stand between good ones. Each must still be read to its full 40 bytes before
// it is dropped, or the next item and the sound tag would be read from the wrong place. What
// remains keeps its order, so the line item moves from position 3 to 1.
TEST(StudyBlock, AlertItemsThatCannotBeCheckedAreDropped) {
  BlockStudy s;
  const std::string block = Join({kHead, kTagS1, kStyles, kMiddle, kTagS2, kPopupOn, kTagS3, "04 00 00 00", kItemValue,
                                  kItemBadMode, kItemBadCondition, kItemLine, kTagS4, kSoundOn});
  EXPECT_EQ(studykit::LoadBlock(s, block), 0u);
  ASSERT_EQ(s.GetMinderItems().size(), 2u);
  EXPECT_EQ(s.GetMinderItems()[0]->m_value, 70.0);
  EXPECT_EQ(s.GetMinderItems()[1]->m_otherLine, 2);
  EXPECT_TRUE(s.GetSoundAlarm()) << "reading went on after the dropped items";
}

// A count is checked against the bytes that are left before anything is read for it. FF FF FF 7F
// asks for 2147483647 window values where 8 bytes remain, and a count of 2 needs 16 bytes where
// only 10 follow, so that is a bad count and not an end of file. The styles have no count: five
// records need 110 bytes, and running out after 50 is reported as the end of the file.
TEST(StudyBlock, CountsTheDataCannotHoldAreRefusedAndChangeNothing) {
  // Together with rest this is a middle part with no horizontal lines, which lets the alert cases
  // reach the alert tag. The horizontal line case writes the fields out again to end with a count
  // of its own.
  const std::string windowPart = "FE 02  02 00 00 00  00 00 00 00 00 00 F8 3F  00 00 00 00 00 00 02 C0";
  const std::string rest =
      "4E 2A 00 00  FD FF FF FF  9A 99 99 99 99 99 F1 3F"
      "00 00 00 00";
  const struct {
    const char* name;
    std::string block;
    CArchiveException::Cause cause;
  } cases[] = {
      {"huge window count", Join({kHead, kTagS1, kStyles, "FE 02  FF FF FF 7F  00 00 00 00 00 00 F8 3F"}),
       CArchiveException::kBadCount},
      {"negative window count", Join({kHead, kTagS1, kStyles, "FE 02  FF FF FF FF"}), CArchiveException::kBadCount},
      {"horizontal lines past the end",
       Join({kHead, kTagS1, kStyles}) + Hex(windowPart) +
           Hex("4E 2A 00 00  FD FF FF FF  9A 99 99 99 99 99 F1 3F  03 00 00 00  00 00 00 00 00 00 49 40 17 00 01 00 02 "
               "00"),
       CArchiveException::kBadCount},
      {"alert items past the end",
       Join({kHead, kTagS1, kStyles}) + Hex(windowPart) + Hex(rest) + Join({kTagS2, kPopupOn, kTagS3, "00 00 00 40"}) +
           Hex(kItemValue),
       CArchiveException::kBadCount},
      {"ends inside the window", Join({kHead, kTagS1, kStyles, "FE 02  02 00 00 00  00 00 00 00 00 00 F8 3F  00 00"}),
       CArchiveException::kBadCount},
      {"ends inside an alert item",
       Join({kHead, kTagS1, kStyles}) + Hex(windowPart) + Hex(rest) + Join({kTagS2, kPopupOn, kTagS3, "01 00 00 00"}) +
           Hex(kItemValue).substr(0, 30),
       CArchiveException::kBadCount},
      {"ends inside the styles", Join({kHead, kTagS1}) + Hex(kStyles).substr(0, 50), CArchiveException::kEndOfFile},
  };
  for (const auto& c : cases) {
    BlockStudy s;
    // Not empty to start with, so the checks below can tell an untouched study from one that was
    // cleared before the error.
    s.Window() = {9.0};
    s.MinderItems().push_back(std::make_unique<CStudyMinderItem>());
    try {
      studykit::LoadBlock(s, c.block);
      // Reached only if the load came back without throwing, which counts as a failure for each of
      // these blocks.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.GetCause(), c.cause) << c.name << ": " << e.what();
    }
    // These are the values of a new study. The block's head and first style would have given 10,
    // 2, 27 and 8, so fields read before the error must not have reached the study.
    EXPECT_EQ(s.GetScaleSide(), 11) << c.name;
    EXPECT_EQ(s.GetPriceField(), -1) << c.name;
    EXPECT_EQ(s.GetStyle(0).color, 2) << c.name;
    EXPECT_EQ(s.GetStyle(0).lineType, 0) << c.name;
    EXPECT_EQ(s.GetWindow(), (std::vector<double>{9.0})) << c.name;
    EXPECT_EQ(s.GetMinderItems().size(), 1u) << c.name;
    EXPECT_TRUE(s.GetHorizonLines().empty()) << c.name;
  }
}

// The copy is made by writing the source and reading it into the target, so it also carries what
// the derived Serialize adds, here the period 28.
TEST(StudyCopy, CopiesTheBlockAndTheDerivedParameters) {
  ParamStudy from;
  // Nothing is left over this time, because the derived Serialize reads the two bytes behind the
  // block.
  ASSERT_EQ(studykit::LoadBlock(from, CurrentBlock() + Hex("1C 00")), 0u);
  EXPECT_EQ(from.period, 28);

  auto series = studykit::MakeCloseSeries({1, 2, 3});
  ParamStudy to;
  // The block holds a series index but no pointer, so the target's own series must survive the
  // copy.
  to.SetSeries(series.get());
  // Old contents that must go: if the copy appended instead of replacing, there would be four
  // window values and three items.
  to.Window() = {4.0, 5.0};
  to.MinderItems().push_back(std::make_unique<CStudyMinderItem>());
  ASSERT_TRUE(CopyStudy(from, to));
  EXPECT_EQ(to.period, 28);
  EXPECT_EQ(to.GetSeries(), series.get()) << "the copy keeps its own series";
  EXPECT_EQ(to.GetScaleSide(), 10);
  EXPECT_EQ(to.GetStyle(0).width, 300);
  EXPECT_EQ(to.GetStyle(2).barFlags, 0xFFFFFFFFu);
  EXPECT_EQ(to.GetWindow(), from.GetWindow());
  ASSERT_EQ(to.GetMinderItems().size(), 2u) << "the copy has the items of the source, no more";
  EXPECT_EQ(to.GetMinderItems()[1]->m_otherLine, 2);
  EXPECT_EQ(to.GetHorizonLines().size(), 2u);
  EXPECT_TRUE(to.NeedsRecalc());

  // Another type, or the study itself, is not a copy.
  BlockStudy other;
  EXPECT_FALSE(CopyStudy(from, other));
  EXPECT_FALSE(CopyStudy(from, from));
  // The refused copy has not touched the target, which still has the side of a new study and not
  // the 10 of the source.
  EXPECT_EQ(other.GetScaleSide(), 11);
}

}  // namespace CV_TEST_NS
