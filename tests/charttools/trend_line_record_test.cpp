// The line tool's record as hand-written bytes: the fixed part, the tagged
// sections an older file may lack, the optional fill and draw-value
// sections, damaged records, and a copied tool pasted at another point
// (also the Raff and Gann tools).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "charttools/cv_line.h"
#include "charttools/trend_line.h"
#include "platform/archive.h"
#include "tool_fixture.h"

namespace CV_TEST_NS {

using toolstest::Hex;

// Rectangle (kind 6): prices 140 and 100, P1 (100, 50), P2 (200, 150),
// pane 0, 2023-03-11 and 2023-03-21, bars 10 and 20.
const char* const kRectangleFixed =
    "00000000 0600 0000000000806140 0000000000005940 0000000000000000"
    " 64000000 32000000 C8000000 96000000 0000"
    " E7070000 03000000 0B000000 00000000 00000000 00000000"
    " E7070000 03000000 15000000 00000000 00000000 00000000"
    " 00000000 0A000000 14000000";
// Horizontal line (kind 4) at 12.5, pane 1, from 2023-03-11 (bar 10).
const char* const kHorizontalFixed =
    "00000000 0400 0000000000002940 0000000000000000 0000000000000000"
    " 00000000 00000000 00000000 00000000 0100"
    " E7070000 03000000 0B000000 00000000 00000000 00000000"
    " FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF"
    " 00000000 0A000000 00000000";
// Triangle (kind 7) with extend right stored on: 140 at bar 10, 100 at bar
// 15 (the middle), 120 at bar 20; reserved fields 0.5 and 7.
const char* const kTriangleFixed =
    "01000000 0700 0000000000806140 0000000000005940 000000000000E03F"
    " 64000000 32000000 96000000 96000000 0000"
    " E7070000 03000000 0B000000 00000000 00000000 00000000"
    " E7070000 03000000 15000000 00000000 00000000 00000000"
    " 07000000 0A000000 14000000";

// Width 2, colour 5, style 2.
const char* const kStyleSection = " 27F9B711ADFC9D458765D8B652DC20C0 02000000 0500 0200";
const char* const kHiddenSection = " 78821228C49B3349B5F8D66CB5613213 00000000";
// P3 (0, 0), price 3 0, middle bar 0, no middle key.
const char* const kNoThirdSection =
    " 749E5FD18C673C47B2015D1C9CAD8228 00000000 00000000 0000000000000000 00000000"
    " FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF";
// P3 (300, 80), price 3 120, middle bar 15 at 2023-03-16.
const char* const kTriangleThirdSection =
    " 749E5FD18C673C47B2015D1C9CAD8228 2C010000 50000000 0000000000005E40 0F000000"
    " E7070000 03000000 10000000 00000000 00000000 00000000";
// Filled, fill colour 12.
const char* const kFillSection = " AAFE7457B739CF46ACC20CF91D7C1B0B 01000000 0C00";
// The option text: 0x1F, "20200813", 0x1F, "1".
const char* const kDrawValueSection = " CEAA5563D6780A4E8633E2021AD3E226 0B 1F 3230323030383133 1F 31";

std::string Join(std::initializer_list<const char*> parts) {
  std::string text;
  for (const char* p : parts) text += p;
  return Hex(text.c_str());
}

struct RecordFixture : toolstest::ToolFixture {
  CTrendLine Loaded(const std::string& bytes, bool* ok = nullptr, size_t* used = nullptr) {
    CTrendLine line(&view);
    CArchive in(bytes);
    const bool read = line.Load(in);
    if (ok) *ok = read;
    if (used) *used = in.GetPosition();
    return line;
  }
  static std::string Stored(const CTrendLine& line) {
    CArchive out;
    line.Store(out);
    return out.GetBuffer();
  }
};

TEST_F(RecordFixture, RecordsReadFromHandWrittenBytesAndWrittenBackAlike) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t size;
    std::function<void(const CTrendLine&)> check;
  };
  const std::vector<Case> cases = {
      {"filled rectangle", Join({kRectangleFixed, kStyleSection, kHiddenSection, kNoThirdSection, kFillSection}), 234,
       [](const CTrendLine& t) {
         EXPECT_EQ(t.GetKind(), 6);
         EXPECT_DOUBLE_EQ(t.Price(0), 140);
         EXPECT_DOUBLE_EQ(t.Price(1), 100);
         EXPECT_EQ(t.P(0), (CChartPoint{100, 50}));
         EXPECT_EQ(t.P(1), (CChartPoint{200, 150}));
         EXPECT_EQ(t.FirstBar(), 10);
         EXPECT_EQ(t.LastBar(), 20);
         EXPECT_EQ(t.LastKey(), CTimeKey(2023, 3, 21, 0, 0, 0));
         EXPECT_EQ(t.GetWidth(), 2);
         EXPECT_EQ(t.GetColorIndex(), 5);
         EXPECT_EQ(t.GetStyleIndex(), 2);
         EXPECT_TRUE(t.GetFill());
         EXPECT_EQ(t.GetFillColorIndex(), 12);
         EXPECT_FALSE(t.GetDrawValue());
         EXPECT_FALSE(t.GetExtendRight());
       }},
      {"horizontal line with its value drawn",
       Join({kHorizontalFixed, kStyleSection, kHiddenSection, kNoThirdSection, kDrawValueSection}), 240,
       [](const CTrendLine& t) {
         EXPECT_EQ(t.GetKind(), 4);
         EXPECT_EQ(t.GetChartIndex(), 1);
         EXPECT_DOUBLE_EQ(t.Price(0), 12.5);
         EXPECT_TRUE(t.GetDrawValue());
         EXPECT_FALSE(t.GetFill());
       }},
      {"triangle without the optional sections",
       Join({kTriangleFixed, kStyleSection, kHiddenSection, kTriangleThirdSection}), 212,
       [](const CTrendLine& t) {
         EXPECT_EQ(t.GetKind(), 7);
         EXPECT_TRUE(t.IsTriangleComplete());
         EXPECT_TRUE(t.GetExtendRight());
         EXPECT_EQ(t.MiddleBar(), 15);
         EXPECT_EQ(t.MiddleKey(), CTimeKey(2023, 3, 16, 0, 0, 0));
         EXPECT_DOUBLE_EQ(t.Price(2), 120);
         EXPECT_EQ(t.P(2), (CChartPoint{300, 80}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.bytes.size(), c.size);
    bool ok = false;
    size_t used = 0;
    const CTrendLine line = Loaded(c.bytes, &ok, &used);
    ASSERT_TRUE(ok);
    EXPECT_EQ(used, c.size);
    c.check(line);
    EXPECT_EQ(Stored(line), c.bytes);
  }
}

// A record of an older file ends after the fixed part: its sections keep
// what a new tool holds and the tags read ahead are handed back, so the
// next record of the file reads from its own first byte.
TEST_F(RecordFixture, OlderRecordsLoadWithDefaultsAndLeaveTheNextRecordInPlace) {
  const std::string next = Join({kRectangleFixed, kStyleSection, kHiddenSection, kNoThirdSection, kFillSection});
  CArchive in(Hex(kTriangleFixed) + next);
  CTrendLine old(&view);
  ASSERT_TRUE(old.Load(in));
  EXPECT_EQ(in.GetPosition(), 108u);
  EXPECT_EQ(old.GetColorIndex(), 23);
  EXPECT_EQ(old.GetStyleIndex(), 0);
  EXPECT_EQ(old.GetWidth(), 1);
  EXPECT_FALSE(old.IsHidden());
  EXPECT_EQ(old.P(2), (CChartPoint{0, 0}));
  EXPECT_DOUBLE_EQ(old.Price(2), 0);
  EXPECT_EQ(old.MiddleBar(), 0);
  EXPECT_TRUE(old.IsTriangleComplete());
  CTrendLine rectangle(&view);
  ASSERT_TRUE(rectangle.Load(in));
  EXPECT_EQ(rectangle.GetKind(), 6);
  EXPECT_EQ(rectangle.GetFillColorIndex(), 12);
  EXPECT_TRUE(in.AtEnd());

  // Without the fill section the draw-value tag is handed back to the next
  // reader and still found.
  bool ok = false;
  const CTrendLine level =
      Loaded(Join({kHorizontalFixed, kStyleSection, kHiddenSection, kNoThirdSection, kDrawValueSection}), &ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(level.GetDrawValue());
  EXPECT_FALSE(level.GetFill());
}

TEST_F(RecordFixture, TheDrawValueFlagComesFromTheOptionTextsEleventhCharacter) {
  const std::string base = Join({kHorizontalFixed, kStyleSection, kHiddenSection, kNoThirdSection});
  const std::string tag = Hex("CEAA5563D6780A4E8633E2021AD3E226");
  struct Case {
    std::string text;
    bool flag;
  };
  const std::vector<Case> cases = {
      {"\x1F"
       "20200813\x1F"
       "1",
       true},
      {"\x1F"
       "20200813\x1F"
       "0",
       false},
      {"\x1F"
       "20200813\x1F",
       false},
      {"\x1F"
       "20200813\x1F"
       "12",
       false},
      {"\x1F"
       "20200813\x1F"
       "1;",
       true},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool ok = false;
    const CTrendLine line = Loaded(base + tag + static_cast<char>(c.text.size()) + c.text, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(line.GetDrawValue(), c.flag);
  }
}

TEST_F(RecordFixture, DamagedRecordsAreRefusedAndTheToolKeepsNothingOfThem) {
  const std::string good = Join({kTriangleFixed, kStyleSection, kHiddenSection, kTriangleThirdSection});
  auto with = [&](size_t at, const char* hex) {
    std::string bytes = good;
    const std::string patch = Hex(hex);
    bytes.replace(at, patch.size(), patch);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"cut in the fixed part", good.substr(0, 60)},
      {"cut inside the style section", good.substr(0, 108 + 16 + 2)},
      {"cut inside the third point", good.substr(0, 211)},
      {"kind 0", with(4, "0000")},
      {"kind 9", with(4, "0900")},
      {"pane 6", with(46, "0600")},
      {"pane -1", with(46, "FFFF")},
      {"price 1 not a number", with(6, "000000000000F87F")},
      {"price 2 infinite", with(14, "000000000000F07F")},
      {"price 3 infinite", with(108 + 24 + 20 + 24, "000000000000F0FF")},
      {"a month of 13", with(52, "0D000000")},
      {"an empty record", std::string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTrendLine line(&view);
    line.SetKind(4);
    ASSERT_TRUE(line.SetPrice(0, 99));
    CArchive in(c.bytes);
    EXPECT_FALSE(line.Load(in));
    EXPECT_EQ(line.GetKind(), 4);
    EXPECT_DOUBLE_EQ(line.Price(0), 99);
    EXPECT_EQ(line.GetColorIndex(), 23);
  }
}

TEST_F(RecordFixture, ColoursOutsideThePaletteAreRepairedAndWrittenBackRepaired) {
  // Colour 30 and fill colour 40.
  const std::string bytes = Join({kRectangleFixed, " 27F9B711ADFC9D458765D8B652DC20C0 02000000 1E00 0200",
                                  kHiddenSection, kNoThirdSection, " AAFE7457B739CF46ACC20CF91D7C1B0B 01000000 2800"});
  bool ok = false;
  const CTrendLine line = Loaded(bytes, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(line.GetColorIndex(), 23);
  EXPECT_EQ(line.GetFillColorIndex(), 23);
  const std::string stored = Stored(line);
  EXPECT_EQ(stored.substr(108 + 20, 2), Hex("1700"));
  EXPECT_EQ(stored.substr(stored.size() - 2), Hex("1700"));
}

// A trend line copied and pasted: the pasted tool holds the copied one's
// fields, then moves so that its first point lies at the paste point.
TEST_F(RecordFixture, APastedToolKeepsItsShapeAndLandsOnThePastePoint) {
  Make(1, {X(10), Y(140)}, {X(20), Y(100)});
  ASSERT_EQ(Lines().size(), 1u);
  const CTrendLine& copied = dynamic_cast<CTrendLine&>(*Lines()[0]);
  EXPECT_EQ(copied.GetClipboardFormat(), "TrendLine");
  CArchive clip;
  copied.Store(clip);
  CTrendLine pasted(&view);
  CArchive in(clip.GetBuffer());
  ASSERT_TRUE(pasted.Load(in));
  EXPECT_EQ(pasted.FirstBar(), 10);
  EXPECT_EQ(pasted.LastBar(), 20);
  EXPECT_DOUBLE_EQ(pasted.Price(0), copied.Price(0));
  ASSERT_TRUE(pasted.PasteAt({X(25), Y(120)}));
  EXPECT_EQ(pasted.FirstBar(), 25);
  EXPECT_EQ(pasted.LastBar(), 35);
  EXPECT_EQ(pasted.FirstKey(), view.GetBarTime(25));
  EXPECT_NEAR(pasted.Price(0) - pasted.Price(1), copied.Price(0) - copied.Price(1), 0.5);
}

// Raff: bars 10-30; Gann grid: bars 5-9, prices 110 and 112, box 4 (the
// records of the Raff and Gann tests).
TEST_F(RecordFixture, RaffAndGannToolsPastedAtAPointMoveThereAndAFlatGridIsRefused) {
  const std::string raffRecord =
      Hex("04000000 0000 0A000000 1E000000 0000000000205940 000000000000D03F 02000000 01000000 05000000"
          " E7070000 03000000 0B000000 00000000 00000000 00000000"
          " E7070000 03000000 1F000000 00000000 00000000 00000000"
          " 000000000000F83F 01000000");
  CRaffLine raff(&view);
  EXPECT_EQ(raff.GetClipboardFormat(), "RaffLine");
  CArchive raffIn(raffRecord);
  ASSERT_TRUE(raff.Load(raffIn));
  ASSERT_TRUE(raff.PasteAt({X(15), Y(120)}));
  EXPECT_EQ(raff.Bar(0), 15);
  EXPECT_EQ(raff.Bar(1), 35);
  EXPECT_EQ(raff.Key(0), view.GetBarTime(15));
  // Refitted over the new bars: closes 115-135 rise by 1 a bar.
  EXPECT_NEAR(raff.GetSlope(), 1.0, 1e-9);

  std::string gridRecord =
      Hex("03000000 0000 05000000 09000000 0000000000805B40 0000000000005C40 00000000 02000000 17000000"
          " E7070000 03000000 06000000 00000000 00000000 00000000"
          " E7070000 03000000 0A000000 00000000 00000000 00000000"
          " 04000000");
  CGannLine grid(&view, 3);
  EXPECT_EQ(grid.GetClipboardFormat(), "GannLine");
  CArchive gridIn(gridRecord);
  ASSERT_TRUE(grid.Load(gridIn));
  ASSERT_TRUE(grid.PasteAt({X(20), Y(120)}));
  EXPECT_EQ(grid.Bar(0), 20);
  EXPECT_EQ(grid.Bar(1), 24);
  EXPECT_EQ(grid.Key(1), view.GetBarTime(24));
  EXPECT_NEAR(grid.Price(0), 120, 0.2);
  EXPECT_NEAR(grid.Price(1) - grid.Price(0), 2, 0.4);

  // Price 2 equal to price 1: the box is flat and the paste is refused.
  gridRecord.replace(22, 8, gridRecord.substr(14, 8));
  CGannLine flat(&view, 3);
  CArchive flatIn(gridRecord);
  ASSERT_TRUE(flat.Load(flatIn));
  EXPECT_FALSE(flat.PasteAt({X(20), Y(120)}));
}

}  // namespace CV_TEST_NS
