// The chart page's block of a workspace: a round trip with every kind of
// object, hand-written older files (versions 7 and 5, the old pane kind
// numbers, old comment texts), files that end early, damaged files, and
// the empty series slot before a filled one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_element.h"
#include "chart/chart_file.h"
#include "chart/chart_template.h"
#include "chart/chart_tool.h"
#include "chart/chart_view.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_tools.h"
#include "chart/stub_tool.h"
#include "charttools/chart_tool_maker.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "settings/app_settings.h"
#include "studies/framework/study.h"
#include "studies/indicators/study_factory.h"
#include "tool_fixture.h"

namespace CV_TEST_NS {

// ---- hand-written bytes ----

struct Bytes {
  // The bytes built so far. The writers below append to it and return the builder, so a record can
  // be written as one chain in file order. Values go out low byte first through shifts, whatever
  // the byte order of the machine running the test.
  std::string b;
  Bytes& u8(uint8_t v) {
    b.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& i16(int v) { return u8(static_cast<uint8_t>(v & 0xFF)).u8(static_cast<uint8_t>((v >> 8) & 0xFF)); }
  // Takes a 64-bit value so that negative numbers and unsigned 32-bit values both pass without a
  // cast. Only the low 32 bits are written: -1 becomes four 0xFF bytes.
  Bytes& i32(int64_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& f64(double v) {
    uint64_t bits;
    // Copies the bit pattern instead of converting the number, so the file holds the exact
    // floating-point representation.
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) u8(static_cast<uint8_t>((bits >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return i32(bits);
  }
  // Below 255 bytes one length byte, else 0xFF and a 16-bit length.
  Bytes& str(const std::string& s) {
    // A length of 255 already takes the long form, because the byte 0xFF announces it. A text of
    // 5000 bytes starts with FF 88 13, since 5000 is 0x1388. The long form holds 16 bits, so
    // longer texts than 65535 bytes do not fit.
    if (s.size() < 255)
      u8(static_cast<uint8_t>(s.size()));
    else
      u8(0xFF).i16(static_cast<int>(s.size()));
    b += s;
    return *this;
  }
  // A GUID in memory order: Data1, Data2, Data3 little-endian, then Data4.
  Bytes& tag(uint32_t d1, uint16_t d2, uint16_t d3, std::array<uint8_t, 8> d4) {
    i32(d1).i16(d2).i16(d3);
    for (uint8_t x : d4) u8(x);
    return *this;
  }
  // Six 32-bit numbers: year, month and day, with the time part left at zero.
  Bytes& key(int y, int mo, int d) { return i32(y).i32(mo).i32(d).i32(0).i32(0).i32(0); }
};

// Written after the pane kinds of a newer file. A file without it is read with the old pane kind
// numbers, which one test below depends on.
Bytes& RenkoTag(Bytes& o) {
  return o.tag(0x05413EE0, 0x643F, 0x4CF3, {0x85, 0x93, 0x92, 0xF6, 0x9A, 0x42, 0xA7, 0x0C});
}
// Optional head of a block of bars. ChartFile puts a 32-bit zero behind it before the bar count.
Bytes& SeriesTag(Bytes& o) {
  return o.tag(0x984B6C41, 0xF1AF, 0x42CD, {0xAC, 0x12, 0x2D, 0x2C, 0x10, 0x6E, 0x8B, 0xAE});
}

// The fake drawing tool's record: a marker word and one value.
constexpr int32_t kFakeMarker = 0x7001;

// A tool whose record is a marker and one value.
class FakeTool : public charttest::StubTool {
 public:
  FakeTool(int family, int kind) : StubTool(family, kind) {}
  void Store(CArchive& ar) const override {
    ar.WriteInt(kFakeMarker);
    ar.WriteInt(value);
  }
  bool Load(CArchive& ar) override {
    // The marker shows that the reader stands at the start of this record. If an earlier field
    // were read with the wrong size, the word would not match and the load would fail instead of
    // taking a wrong value.
    if (ar.ReadInt() != kFakeMarker) return false;
    value = ar.ReadInt();
    return true;
  }
  int32_t value = 0;
};

class FakeMaker : public CChartToolMaker {
 public:
  // Accepts kinds 1 to 4 of one family. ChartFile writes a marker and value for exactly these
  // kinds, so both ranges must change together. Kind 9 falls outside and has no record to read.
  bool Makes(int family, int kind) const override { return family == kToolFamilyCVLines && kind >= 1 && kind <= 4; }
  std::unique_ptr<CChartTool> Make(IChartToolView&, int family, int kind, int16_t) const override {
    return std::make_unique<FakeTool>(family, kind);
  }
};

struct Comment {
  std::string text;
  // Written to the file only when the fixture's markWordTag is set. The loader takes the comment's
  // number from it, as the numbering test shows.
  uint32_t markWord = 0;
};

// What a hand-written chart file holds; the defaults make a loadable
// version-8 file with series 0 and 2 and an empty slot 1 between them.
struct Fixture {
  // Selects which fields ChartFile writes: the last visible bar above version 5, the Gann/Raff
  // lists from version 7 and an explicit series count above version 7. Older files have two series
  // and no count.
  int version = 8;
  bool renkoTag = true;
  std::array<int16_t, 6> kinds{44, 50, 56, 56, 56, 56};
  std::array<std::string, 3> symbols{"AAA", "BBB", "CCC"};
  int32_t lastVisible = 77;
  // Gann/Raff entries of pane 0: kind and value (kind 9 has no record).
  std::vector<std::pair<int32_t, int32_t>> cvTools{{9, 0}, {4, 41}, {1, 42}};
  int studyType = 0;  // 0: none; else one study of this type in pane 1
  // Bars per block; -1 is a block without bars.
  std::vector<int> blocks{3, -1, 2};
  bool blockTags = true;
  bool commentTag = true;
  bool markWordTag = true;
  bool lookTag = true;
  std::vector<Comment> comments{{"note", 0}};
  // Where the bytes stop. kBeforeCommentCount ends ahead of the comment tag and count, which the
  // loader needs; kAfterComments ends at the first point from which a short file is still
  // accepted.
  enum { kWhole, kAfterComments, kBeforeCommentCount } end = kWhole;
  std::vector<int32_t> markKinds{1, 2};
  // One trade signal of this kind (7: a kind without a record).
  int signalKind = 7;
};

// Writes the 64 bytes of a plain study, shared by the chart file and the template. Both readers
// must use up exactly this length, otherwise the fields behind the study are read from the wrong
// place.
void BaseStudyBlock(Bytes& o) {
  o.i16(11).i16(0).i32(-1);
  // Five older style records (line type, width, colour), no style tag.
  for (int i = 0; i < 5; ++i) o.i16(0).i16(2).i16(5);
  o.i16(766).i32(0).i32(0).i32(0).f64(1.0).i32(0);
}

// One bar of 96 bytes: four prices around the close, five more values from 100 to 500, and the key
// of that day in March 2024. The close is the second price, not the last.
void Bar(Bytes& o, int day, double close) {
  o.f64(close - 1).f64(close).f64(close + 2).f64(close - 2);
  for (int i = 0; i < 5; ++i) o.f64(100.0 * (i + 1));
  o.key(2024, 3, day);
}

// Writes a whole chart block from the fixture, field by field in the order the loader reads it.
// Most fields have no name or length in the file, so adding, dropping or resizing one shifts
// everything after it. The version and tag switches leave out the fields an older file would lack,
// and the two early returns cut the file at a chosen point.
std::string ChartFile(const Fixture& f) {
  Bytes o;
  o.i32(1656).i32(f.version).str("caption");
  o.i32(1).i32(0);
  for (int w : {23, 1, 2, 19, 1, 2}) o.i16(w);
  o.i16(0);
  o.i16(2).i32(0);  // daily, without the period's own tag
  o.i32(150).i32(160).i32(10);
  if (f.version > 5) o.i32(f.lastVisible);
  // A file up to version 7 has no count here and means two series, so the loop below must write
  // exactly two records for it.
  int seriesCount = 2;
  if (f.version > 7) {
    o.i16(3);
    seriesCount = 3;
  }
  for (int n = 0; n < seriesCount; ++n)
    o.str("Name" + std::to_string(n))
        .str("TC")
        .str("SC")
        .str(f.symbols[n])
        .i16(2)
        .i16(10 + n)
        .i32(0xFF)
        .i32(0xFF00)
        .str("T");
  // A pane's series list is a count followed by slot numbers. Pane 0 shows two series, pane 1
  // shows series 0, and the other four have none.
  o.i32(2).i16(0).i16(1);  // pane 0: series 0 and 1
  o.i32(1).i16(0);
  for (int p = 2; p < 6; ++p) o.i32(0);
  for (int p = 0; p < 6; ++p) o.f64(0.5).i32(3).i16(f.kinds[p]);
  o.f64(-1).i32(3);
  if (f.renkoTag) RenkoTag(o).f64(2.5).f64(-1);
  // Twelve empty lists: two kinds of tool for each of the six panes.
  for (int p = 0; p < 12; ++p) o.i16(0);  // no trend lines, no Fibonacci tools
  if (f.version >= 7) {
    // The count includes entries without a record. A kind outside 1 to 4 is written as its number
    // alone, so the loader must go on to the next entry directly behind it.
    o.i16(static_cast<int>(f.cvTools.size()));
    for (const auto& [kind, value] : f.cvTools) {
      o.i32(kind);
      if (kind >= 1 && kind <= 4) o.i32(kFakeMarker).i32(value);
    }
    for (int p = 1; p < 6; ++p) o.i16(0);
  }
  // Study lists by pane: none in pane 0, at most one in pane 1, and none in the four panes written
  // further down.
  o.i32(0);
  if (f.studyType) {
    o.i32(1).i16(f.studyType);
    BaseStudyBlock(o);
  } else {
    o.i32(0);
  }
  for (int p = 2; p < 6; ++p) o.i32(0);
  o.i32(250).i32(0).i32(0);
  o.i16(12).i16(0);
  o.tag(0x98FD72C2, 0xF536, 0x4430, {0xB6, 0x09, 0xB7, 0x34, 0x66, 0x0E, 0x0B, 0x21}).i32(1);
  o.key(2020, 1, 2);
  o.i32(static_cast<int>(f.blocks.size()));
  for (int bars : f.blocks) {
    // The tag can be left out to imitate blocks that begin directly with their bar count.
    if (f.blockTags) SeriesTag(o).i32(0);
    if (bars < 0) {
      // A block without bars ends after its zero count. The code, market id and tick size that
      // follow in a filled block are not written.
      o.i32(0);
      continue;
    }
    // The market id is the 3 behind the code, and the tick size is stored as the text 1/4, which
    // the loaded series reports as 0.25.
    o.i32(bars).str("CODE").i32(3).i32(2).str("1/4").i32(1).i32(0).i32(1);
    // Days count from 1 and closes from 10, so three bars close at 10, 11 and 12.
    for (int i = 0; i < bars; ++i) Bar(o, i + 1, 10 + i);
  }
  o.i16(1);
  o.i32(300).i32(1).i32(0);
  for (int p = 0; p < 6; ++p) o.i32(p).i32(10 * p).i32(100 + p).i32(10 * p + 9);
  if (f.end == Fixture::kBeforeCommentCount) return o.b;
  if (f.commentTag) o.tag(0x8C1C7908, 0x9872, 0x400C, {0x9B, 0x52, 0xBC, 0x5E, 0x1C, 0xD8, 0xF7, 0x77});
  o.i32(static_cast<int>(f.comments.size()));
  // With no comments the two tags are left out as well, so the loader must not expect them after a
  // count of 0.
  if (!f.comments.empty()) {
    if (f.markWordTag) o.tag(0xA07793DB, 0x4412, 0x4ECA, {0x8F, 0x52, 0xFC, 0x59, 0x87, 0xFB, 0xF2, 0x7E});
    if (f.lookTag) o.tag(0xE3064D2A, 0xFE27, 0x4D15, {0x8A, 0xF5, 0x70, 0x23, 0xDC, 0xED, 0x7A, 0xDA});
    for (const Comment& c : f.comments) {
      o.i32(1).f64(11.5).i32(5).i32(6).i32(70).i32(30).str(c.text);
      // Sits between the text and the time key. Its presence depends on the tag written ahead of
      // the list, so one switch controls both places.
      if (f.markWordTag) o.i32(c.markWord);
      o.key(2024, 3, 2);
      if (f.lookTag) {
        o.i32(0).i32(-20).i32(0).i32(0).i32(0).i32(700);
        for (int i = 0; i < 8; ++i) o.u8(0);
        std::string face("Serif");
        // The font name fills a fixed field of 32 bytes padded with zeros and has no length byte,
        // unlike the other texts. Appending it unpadded would move all that follows.
        face.resize(32, '\0');
        o.b += face;
        o.i32(0x123456).i32(4).i32(1).i32(2).i32(9);
      }
    }
  }
  if (f.end == Fixture::kAfterComments) return o.b;
  // From here on the file is a row of sections led by their own tags. They may be missing
  // altogether, as in a file that ends after the comments.
  o.tag(0x73442A65, 0xCF5D, 0x4033, {0xB9, 0x16, 0x99, 0x3F, 0x04, 0x39, 0x98, 0x35}).i32(1);
  o.tag(0x5EB4C585, 0xD85D, 0x411C, {0x9A, 0x25, 0xC5, 0xC8, 0x3D, 0xA1, 0x53, 0x91}).i32(0);
  o.tag(0x56FE2F32, 0x8E34, 0x4BBC, {0xA9, 0x35, 0x32, 0x2C, 0x5D, 0xFC, 0x0E, 0xBE});
  for (float r : {0.5f, 0.3f, 0.2f, 0.f, 0.f, 0.f}) o.f32(r);
  o.str("view text").i32(1).str("KEY-1");
  // A count of 1, then the kind of the signal. The default kind 7 has no record, so the next tag
  // follows at once.
  o.tag(0x68D0B62C, 0x920F, 0x4E38, {0x8C, 0x09, 0x09, 0x65, 0x84, 0x71, 0xC2, 0xFA}).i32(1).i16(f.signalKind);
  o.tag(0xCB2EB5D6, 0xC420, 0x4F7F, {0x9C, 0xDA, 0x0B, 0x9C, 0x02, 0x69, 0x09, 0xA8}).i32(1);
  o.tag(0x7A6FC7C7, 0xF4DF, 0x4183, {0x83, 0xE7, 0xC9, 0x3F, 0x37, 0xDA, 0x8A, 0x19}).f64(0.5).f64(0.25);
  o.tag(0x6B257D87, 0x650A, 0x4249, {0x8D, 0xDF, 0x87, 0x3B, 0x3A, 0x70, 0x87, 0xCA}).i32(1);
  o.tag(0x7432EB7B, 0x974B, 0x454F, {0xB7, 0x0C, 0x48, 0xFF, 0x52, 0x10, 0x3E, 0xDA}).i32(1);
  o.tag(0xB934D475, 0xF03B, 0x4E31, {0x9B, 0x13, 0x51, 0xAD, 0xC3, 0x25, 0x68, 0xD3});
  o.i32(static_cast<int>(f.markKinds.size()));
  for (int32_t kind : f.markKinds) {
    // The kind is the sixth number of a mark. The last four numbers of the line below it become
    // the spare values, which is why spare[3] reads back as 4.
    o.i32(40).i32(50).i32(12).i32(7).i32(4).i32(kind).i32(1).i32(2).f64(12.25).key(2024, 3, 3);
    o.i32(5).i32(6).i32(1).i32(2).i32(3).i32(4);
  }
  o.tag(0x9BCE95FA, 0x151C, 0x46C7, {0x87, 0xC9, 0x48, 0x82, 0x47, 0x8E, 0xF7, 0x85}).i32(17);
  o.tag(0x2C44FA47, 0x2930, 0x49F5, {0x9C, 0x91, 0x40, 0xA4, 0xA0, 0x95, 0x0B, 0x10}).i32(0);
  return o.b;
}

struct ChartFileTest : ::testing::Test {
  toolstest::SettingsGuard guard;
  FakeMaker maker;

  void SetUp() override { InstallStudyFactory(); }

  // Both makers are set before anything is loaded, since the loader needs them to create tools and
  // studies. A null tool maker is allowed and stands for a program that cannot make any tool.
  std::unique_ptr<CCorvantiViewChart> NewView(const CChartToolMaker* tools) {
    auto view = std::make_unique<CCorvantiViewChart>();
    view->SetToolMaker(tools);
    view->SetStudyMaker(&IndicatorStudyMaker());
    return view;
  }
  // Loads into a new view with the fake tool maker.
  std::unique_ptr<CCorvantiViewChart> Load(const std::string& bytes) {
    auto view = NewView(&maker);
    // An archive built from bytes reads and one built empty writes, so the same Serialize call
    // serves Load here and Store below.
    CArchive ar(bytes);
    view->Serialize(ar);
    return view;
  }
  static std::string Store(CCorvantiViewChart& view) {
    CArchive ar;
    view.Serialize(ar);
    return ar.TakeBuffer();
  }
};

int BarCount(const CCorvantiViewChart& view, int n) {
  const CPriceSeries* s = view.GetSeries(n);
  // Keeps two cases apart: -1 means the slot holds no series, 0 means it holds a series without
  // bars. The copy test relies on the difference.
  return s ? s->GetBarCount() : -1;
}

// ---- hand-written files ----

TEST_F(ChartFileTest, VersionEightFileRestoresEverySection) {
  const auto view = Load(ChartFile(Fixture{}));
  EXPECT_EQ(view->GetFileVersion(), 8);
  EXPECT_EQ(view->GetSeriesSymbol(0), "AAA");
  EXPECT_EQ(view->GetSeriesSymbol(2), "CCC");
  EXPECT_EQ(view->GetSeriesScaleSide(2), 12);
  EXPECT_EQ(view->GetLastVisibleBar(), 77);
  EXPECT_EQ(view->GetPaneKind(0), kPaneCandle);
  EXPECT_EQ(view->GetPaneKind(1), kPaneVolumeBars);
  EXPECT_EQ(view->GetPaneSeries(0), (std::vector<int>{0, 1}));
  // The empty block of slot 1 keeps slot 2's bars in slot 2.
  EXPECT_EQ(BarCount(*view, 0), 3);
  EXPECT_EQ(BarCount(*view, 1), -1);
  EXPECT_EQ(BarCount(*view, 2), 2);
  const CPriceSeries& s0 = *view->GetSeries(0);
  EXPECT_EQ(s0.GetMarketId(), 3);
  EXPECT_DOUBLE_EQ(s0.GetTickSize(), 0.25);
  EXPECT_DOUBLE_EQ(s0.PeekBar(2)->GetClose(), 12.0);
  EXPECT_TRUE(view->IsSeriesStale(0));
  // Series 0 has days 1 to 3 and series 2 has days 1 and 2, so the axis needs no more than three
  // keys.
  EXPECT_EQ(view->GetTimeAxis().size(), 3u);
  // Kind 9 has no record; kinds 4 and 1 read theirs.
  auto& tools = view->GetDrawingTools().cvLines[0];
  // The fixture lists three entries, of which the one without a record makes no tool.
  ASSERT_EQ(tools.size(), 2u);
  EXPECT_EQ(tools[0]->GetKind(), 4);
  EXPECT_EQ(static_cast<FakeTool&>(*tools[1]).value, 42);
  ASSERT_EQ(view->GetComments().size(), 1u);
  const CChartComment& c = view->GetComments()[0];
  EXPECT_EQ(c.text, "note");
  EXPECT_EQ(c.font.FaceName(), "Serif");
  EXPECT_EQ(c.fillColorIndex, 9);
  auto& marks = view->GetMarks();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[1].kind, 2);
  EXPECT_DOUBLE_EQ(marks[1].value, 12.25);
  EXPECT_EQ(marks[1].spare[3], 4);
  EXPECT_TRUE(view->IsQuiet());
  EXPECT_EQ(view->Settings().intraday, 1);
  EXPECT_EQ(view->Settings().renderMode, CCorvantiViewChart::kRenderClosingClosing);
  EXPECT_EQ(view->Settings().viewText, "view text");
  EXPECT_EQ(view->Settings().linkedKey, "KEY-1");
  // The section holds two numbers, 0.5 and 0.25, and the ratio is the second.
  EXPECT_DOUBLE_EQ(view->Settings().heightRatio, 0.25);
  EXPECT_EQ(view->Settings().fourStyle, 1);
  EXPECT_EQ(view->GetMaxRightMargin(), 17);
  EXPECT_EQ(view->Settings().fullyBySession, 0);
  EXPECT_TRUE(view->IsNewBarAlarmOn());
}

TEST_F(ChartFileTest, OlderVersionsReadWhatTheyHold) {
  Fixture v7;
  v7.version = 7;
  // Two blocks match the two series such a file can hold.
  v7.blocks = {2, 1};
  const auto seven = Load(ChartFile(v7));
  // Two series in the series table; series 2 keeps its defaults.
  EXPECT_EQ(seven->GetSeriesSymbol(1), "BBB");
  EXPECT_EQ(seven->GetSeriesSymbol(2), "");
  EXPECT_EQ(seven->Settings().compare, 1);
  EXPECT_EQ(BarCount(*seven, 1), 1);
  EXPECT_EQ(seven->GetDrawingTools().cvLines[0].size(), 2u);

  Fixture v5 = v7;
  v5.version = 5;
  const auto five = Load(ChartFile(v5));
  // Version 5 does not store the last visible bar, so the view reports -1 instead of the fixture's
  // 77. The Gann/Raff lists are missing from the file too, which leaves pane 0 without those
  // tools.
  EXPECT_EQ(five->GetLastVisibleBar(), -1);
  EXPECT_TRUE(five->GetDrawingTools().cvLines[0].empty());
  EXPECT_EQ(BarCount(*five, 0), 2);
}

TEST_F(ChartFileTest, FilesWithoutTheRenkoTagRenumberPaneKinds) {
  Fixture f;
  f.renkoTag = false;
  // In the old numbering, kinds from 46 up stand four lower than today: 46 becomes 50, 48 becomes
  // 52 and 52 becomes 56, while 45 and 40 stay. 47 would become 51, which is not kept as a pane
  // kind, so pane 2 ends as kind 40 with a study added.
  f.kinds = {45, 46, 47, 48, 52, 40};
  const auto view = Load(ChartFile(f));
  // 51, volume by interval, is kept as a study pane holding that study.
  const std::array<int16_t, 6> expected{45, 50, 40, 52, 56, 40};
  for (int p = 0; p < 6; ++p) EXPECT_EQ(view->GetPaneKind(p), expected[static_cast<size_t>(p)]) << "pane " << p;
  ASSERT_EQ(view->GetPaneStudies(2).size(), 1u);
  EXPECT_EQ(view->GetPaneStudies(2)[0]->GetType(), kStudyTypeVolumeInterval);
}

TEST_F(ChartFileTest, OldCommentTextsAreConvertedAndTakeTheCurrentLook) {
  // A recognisable value in the settings. A file without the look tag has no colour of its own, so
  // the loaded comments must show this one.
  AppSettings().m_nCommentFillColor = 21;
  struct Case {
    int language;
    std::string bytes;
    std::string utf8;
  };
  // The language setting selects the code page from which the stored bytes are converted to UTF-8.
  // The two Chinese cases hold different bytes for the same two characters and must give the same
  // result.
  const Case cases[] = {
      {1, "caf\xE9", "caf\xC3\xA9"},                        // Windows-1252
      {2, "\xA4\xA4\xA4\xE5", "\xE4\xB8\xAD\xE6\x96\x87"},  // Big5
      {3, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},  // GBK
      {1, std::string(5000, 'x'), std::string(4095, 'x')},  // cut to fit its buffer
  };
  for (const Case& c : cases) {
    AppSettings().m_nLanguage = c.language;
    Fixture f;
    // Old comments lack all three additions, so the loader must fall back on its defaults: a
    // converted text, a mark word of 0 and the look from the settings.
    f.commentTag = f.markWordTag = f.lookTag = false;
    f.comments = {{c.bytes, 0}};
    const auto view = Load(ChartFile(f));
    ASSERT_EQ(view->GetComments().size(), 1u);
    EXPECT_EQ(view->GetComments()[0].text, c.utf8) << c.language;
    EXPECT_EQ(view->GetComments()[0].markWord, 0u);
    EXPECT_EQ(view->GetComments()[0].fillColorIndex, 21);
  }
}

// The upper half of the mark word says that a comment is numbered and the lower half holds the
// number. The next number is one above the highest: 0x10003 and 0x10007 give 8, although 0x00009
// has the larger lower half. Without numbered comments it is 1.
TEST_F(ChartFileTest, NumberedCommentsSetTheNextNumber) {
  struct Case {
    std::vector<Comment> comments;
    int next;
  };
  const Case cases[] = {
      {{{"a", 0x10003}, {"b", 0x10007}, {"c", 0x00009}}, 8},  // 9 is not numbered
      {{{"a", 0}}, 1},
      {{}, 1},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.comments = c.comments;
    const auto view = Load(ChartFile(f));
    EXPECT_EQ(view->GetComments().size(), c.comments.size());
    EXPECT_EQ(view->GetNextCommentNumber(), c.next);
  }
}

TEST_F(ChartFileTest, AFileEndingAfterTheCommentsLoadsAndOneCutBeforeTheirCountDoesNot) {
  Fixture after;
  after.end = Fixture::kAfterComments;
  auto view = NewView(&maker);
  // Set beforehand to a value that can be recognised later. The cut file does not contain this
  // setting, so it must survive the load.
  view->Settings().fourStyle = 1;
  view->SetSpreadFormula(nullptr);
  {
    CArchive ar(ChartFile(after));
    view->Serialize(ar);
  }
  EXPECT_EQ(view->GetComments().size(), 1u);
  EXPECT_FALSE(view->IsQuiet());
  EXPECT_EQ(view->Settings().fourStyle, 1);  // later sections keep the view's values
  EXPECT_TRUE(view->GetMarks().empty());

  Fixture before;
  before.end = Fixture::kBeforeCommentCount;
  auto fresh = NewView(&maker);
  CArchive ar(ChartFile(before));
  // The loader has to read everything it needs before it changes the view. The series, tools and
  // symbols stand ahead of the cut and were readable, yet the checks below find none of them.
  EXPECT_THROW(fresh->Serialize(ar), CArchiveException);
  // Nothing of the part that was read reached the view.
  EXPECT_EQ(fresh->GetSeries(0), nullptr);
  EXPECT_TRUE(fresh->GetTimeAxis().empty());
  EXPECT_TRUE(fresh->GetDrawingTools().cvLines[0].empty());
  EXPECT_EQ(fresh->GetSeriesSymbol(0), "");
}

TEST_F(ChartFileTest, AnUnknownStudyTypeLoadsABaseStudy) {
  Fixture f;
  // A type the study maker does not know. The loader makes a base study, reported as type 500, and
  // reads the plain study block into it instead of giving up.
  f.studyType = 597;
  const auto view = Load(ChartFile(f));
  ASSERT_EQ(view->GetPaneStudies(1).size(), 1u);
  EXPECT_EQ(view->GetPaneStudies(1)[0]->GetType(), 500);
  // The block after the study was read where it belongs.
  EXPECT_EQ(view->GetComments().size(), 1u);
}

// Takes a loadable fixture and spoils one field per case, so a failure points to the check for
// that field. In all of them the load must throw and leave the new view empty.
TEST_F(ChartFileTest, DamagedFilesFailAndLeaveTheViewAlone) {
  struct Case {
    const char* what;
    Fixture fixture;
  };
  Fixture badKind;
  badKind.kinds[3] = 49;
  Fixture badMark;
  badMark.markKinds = {1, 3};
  Fixture badSymbol;
  badSymbol.symbols[0] = "A B";
  Fixture tooManyBlocks;
  // Four blocks, while a chart has three series slots.
  tooManyBlocks.blocks = {1, 1, 1, 1};
  Fixture unknownTool;
  // The fake maker can create kind 2, so this fixture is damaged only for a view without a tool
  // maker. It is therefore kept out of the table and loaded separately below.
  unknownTool.cvTools = {{2, 5}};
  Fixture signal;
  signal.signalKind = 0;
  const Case cases[] = {
      {"pane kind", badKind},
      {"mark kind", badMark},
      {"symbol", badSymbol},
      {"block count", tooManyBlocks},
      {"signal kind without a class", signal},
  };
  for (const Case& c : cases) {
    auto view = NewView(&maker);
    CArchive ar(ChartFile(c.fixture));
    EXPECT_THROW(view->Serialize(ar), CArchiveException) << c.what;
    EXPECT_EQ(view->GetSeries(0), nullptr) << c.what;
    EXPECT_TRUE(view->GetComments().empty()) << c.what;
  }
  // A tool the program cannot make is damage too, not a silent skip.
  auto noTools = NewView(nullptr);
  CArchive ar(ChartFile(unknownTool));
  // Skipping the tool would leave its marker and value unread, and the fields after it would be
  // read from the wrong place.
  EXPECT_THROW(noTools->Serialize(ar), CArchiveException);
}

TEST_F(ChartFileTest, HugeCountsAreRefusedBeforeAnythingIsMade) {
  // The comment count of a file cut after it: far more than the bytes left.
  Fixture f;
  f.end = Fixture::kBeforeCommentCount;
  std::string bytes = ChartFile(f);
  Bytes tail;
  // The count is 2147483647 with no bytes behind it. The loader must compare it with what is left
  // before reserving memory, and report a bad count and not merely an early end.
  tail.tag(0x8C1C7908, 0x9872, 0x400C, {0x9B, 0x52, 0xBC, 0x5E, 0x1C, 0xD8, 0xF7, 0x77}).i32(0x7FFFFFFF);
  auto view = NewView(&maker);
  CArchive ar(bytes + tail.b);
  // Written out instead of using EXPECT_THROW because the cause inside the exception is checked as
  // well.
  try {
    view->Serialize(ar);
    FAIL() << "loaded";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.GetCause(), CArchiveException::kBadCount);
  }
}

// ---- written by the program ----

struct RoundTripTest : ChartFileTest {
  // Created while the fixture is constructed, which is before SetUp runs. SetUp fills it with two
  // series around an empty slot 1, two studies, two tools, a comment and a mark, and the tests
  // then store or copy it.
  std::unique_ptr<CCorvantiViewChart> source = NewView(&DrawingToolMaker());

  void SetUp() override {
    // The override hides the base version, so it is called by hand. Otherwise the study factory
    // would not be installed before the studies are made below.
    ChartFileTest::SetUp();
    CCorvantiViewChart& v = *source;
    v.SetSeriesSymbol(0, "AAA");
    v.SetSeriesSymbol(2, "CCC");
    v.SetSeries(0, toolstest::Bars(30));
    v.SetSeries(2, toolstest::Bars(12, 5));
    v.GetSeries(0)->SetTickSize("1/8");
    v.AddSeriesToTimeAxis(0);
    v.AddPaneSeries(0, 0);
    v.AddPaneSeries(0, 2);
    v.SetPaneKind(0, kPaneCandle);
    v.SetPaneKind(1, kPaneVolumeBars);
    // The studies are created with the chart of their pane, so the panes are built first. The
    // second call comes after the studies have been added.
    v.RebuildPanes();
    v.GetPaneStudies(0).push_back(MakeStudy(501, 0, v.GetPaneChart(0), v.GetSeries(0)));
    v.GetPaneStudies(1).push_back(MakeStudy(504, 0, v.GetPaneChart(1), v.GetSeries(0)));
    // Computed, as a chart on screen has them (their input window is stored).
    v.RebuildPanes();
    auto gann = DrawingToolMaker().Make(v, kToolFamilyCVLines, 2, 0);
    auto raff = DrawingToolMaker().Make(v, kToolFamilyCVLines, 4, 0);
    v.GetDrawingTools().cvLines[0].push_back(std::move(gann));
    v.GetDrawingTools().cvLines[0].push_back(std::move(raff));
    CChartComment c;
    // Three bytes of one UTF-8 character followed by plain text. The space also ends the last hex
    // escape; a letter c directly behind it would be taken as a further hex digit.
    c.text = "\xE4\xB8\xAD comment";
    // A numbered comment with number 4, so the loaded copy must offer 5 as the next number.
    c.markWord = 0x10004;
    c.time = CTimeKey(2023, 3, 5, 0, 0, 0);
    v.GetComments().push_back(c);
    CChartMark m;
    m.kind = 2;
    m.value = 101.5;
    m.spare = {1, 2, 3, 4};
    v.GetMarks().push_back(m);
    v.Settings().viewText = "layout";
    v.SetNewBarAlarm(true);
  }
};

TEST_F(RoundTripTest, WhatIsWrittenReadsBackToTheSameBlock) {
  const std::string bytes = Store(*source);
  auto copy = NewView(&DrawingToolMaker());
  CArchive ar(bytes);
  copy->Serialize(ar);
  // Reading must end exactly at the last byte. A remainder would mean that the writer stores
  // something the reader does not take.
  EXPECT_TRUE(ar.AtEnd());
  const std::string again = Store(*copy);
  // Bounds both ranges, so blocks of different length are compared without running past the
  // shorter one. The offset goes into the failure message, since printing two binary blocks would
  // not help to find the field.
  const auto differ = std::mismatch(again.begin(), again.end(), bytes.begin(), bytes.end());
  EXPECT_TRUE(again == bytes) << "written again, the block differs from byte " << (differ.first - again.begin())
                              << " of " << bytes.size();
  EXPECT_EQ(BarCount(*copy, 0), 30);
  EXPECT_EQ(BarCount(*copy, 1), -1);
  EXPECT_EQ(BarCount(*copy, 2), 12);
  EXPECT_EQ(copy->GetSeries(2)->PeekBar(0)->GetTime(), source->GetSeries(2)->PeekBar(0)->GetTime());
  EXPECT_EQ(copy->GetPaneStudies(0)[0]->GetType(), 501);
  EXPECT_EQ(copy->GetPaneStudies(1)[0]->GetType(), 504);
  ASSERT_EQ(copy->GetDrawingTools().cvLines[0].size(), 2u);
  EXPECT_EQ(copy->GetDrawingTools().cvLines[0][0]->GetKind(), 2);
  EXPECT_EQ(copy->GetDrawingTools().cvLines[0][1]->GetKind(), 4);
  EXPECT_EQ(copy->GetComments()[0].text, source->GetComments()[0].text);
  EXPECT_EQ(copy->GetNextCommentNumber(), 5);
  EXPECT_EQ(copy->GetMarks()[0].spare, source->GetMarks()[0].spare);
  EXPECT_NE(copy->GetPaneChart(1), nullptr);
}

// Loading must not compute the studies, because their input depends on the scale of the pane. The
// flag is checked before and after CalcScale, which does the computing, and then the values are
// compared one by one with those of the source.
TEST_F(RoundTripTest, LoadedStudiesAreComputedAtTheirFirstUseAsTheSourceHadThem) {
  auto copy = NewView(&DrawingToolMaker());
  CArchive ar(Store(*source));
  copy->Serialize(ar);
  for (int pane : {0, 1}) {
    auto* loaded = dynamic_cast<CStudy*>(copy->GetPaneStudies(pane)[0].get());
    const auto* original = dynamic_cast<const CStudy*>(source->GetPaneStudies(pane)[0].get());
    ASSERT_TRUE(loaded && original) << pane;
    // The load leaves them to the first paint, which sizes the pane's scale.
    EXPECT_TRUE(loaded->NeedsRecalc()) << pane;
    copy->GetPaneChart(pane)->CalcScale();
    EXPECT_FALSE(loaded->NeedsRecalc()) << pane;
    // Guards the comparison below, which would pass without comparing anything if the source had
    // no values.
    ASSERT_FALSE(original->GetValues(0).empty()) << pane;
    ASSERT_EQ(loaded->GetValues(0).size(), original->GetValues(0).size()) << pane;
    for (size_t i = 0; i < original->GetValues(0).size(); ++i) {
      EXPECT_EQ(loaded->GetValues(0)[i].bar, original->GetValues(0)[i].bar) << pane << " " << i;
      EXPECT_EQ(loaded->GetValues(0)[i].value, original->GetValues(0)[i].value) << pane << " " << i;
    }
  }
  // A study that waits still stores the block it was read from.
  auto again = NewView(&DrawingToolMaker());
  CArchive ar2(Store(*source));
  again->Serialize(ar2);
  // Here CalcScale is not called, so the copy stores studies that were not computed yet. The bytes
  // must still equal the source's, so that loading and saving a chart nobody looked at loses
  // nothing.
  EXPECT_EQ(Store(*again), Store(*source));
}

TEST_F(RoundTripTest, EveryCutOfTheFileEitherLoadsWholeOrChangesNothing) {
  const std::string bytes = Store(*source);
  // A step of 7 shares no factor with field sizes of 2, 4 and 8, so the cuts fall at varying
  // places inside the fields. Starting at 0 includes the empty file.
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    auto view = NewView(&DrawingToolMaker());
    CArchive ar(bytes.substr(0, cut));
    try {
      view->Serialize(ar);
    } catch (const CArchiveException&) {
      // A failed load must leave nothing behind. If the load did not throw, the checks after the
      // handler demand the comment and all 30 bars, so a partly loaded view fails in both cases.
      EXPECT_EQ(view->GetSeries(0), nullptr) << cut;
      EXPECT_TRUE(view->GetPaneStudies(0).empty()) << cut;
      EXPECT_TRUE(view->GetDrawingTools().cvLines[0].empty()) << cut;
      continue;
    }
    // Only a file cut after its comments loads.
    EXPECT_EQ(view->GetComments().size(), 1u) << cut;
    EXPECT_EQ(BarCount(*view, 0), 30) << cut;
  }
}

// ---- copies ----

TEST_F(RoundTripTest, AnEditedCopyLeavesItsSourceAlone) {
  auto* source_study = dynamic_cast<CStudy*>(source->GetPaneStudies(0)[0].get());
  ASSERT_NE(source_study, nullptr);
  // Gives the source study an alert, so that the test can show it is not carried over to the copy.
  auto item = std::make_unique<CStudyMinderItem>();
  item->SetValueCross(0, CStudyMinderItem::kValueUp, 105.0, 0, 0);
  source_study->MinderItems().push_back(std::move(item));

  // A series without bars is copied without bars, waiting for its load.
  auto empty = std::make_unique<CPriceSeries>();
  empty->SetPeriod(CBarPeriod(kPeriodDaily));
  source->SetSeries(1, std::move(empty));

  auto copy = NewView(&DrawingToolMaker());
  // A copy takes three calls: the chart with its series, comments and marks, then the drawing
  // tools, then the studies. The copied studies must point to the chart and series of the copy, as
  // checked below, so CopyFrom comes first.
  copy->CopyFrom(*source);
  copy->CopyDrawingTools(*source);
  copy->CopyStudies(*source);
  ASSERT_EQ(BarCount(*copy, 1), 0);
  // One pending load is expected for the copied series, the same as for slot 0, which does have
  // bars.
  EXPECT_EQ(copy->GetSeries(1)->GetPendingCount(), 1);

  EXPECT_EQ(copy->GetSeriesSymbol(2), "CCC");
  ASSERT_EQ(BarCount(*copy, 0), 30);
  EXPECT_NE(copy->GetSeries(0), source->GetSeries(0));
  EXPECT_EQ(copy->GetSeries(0)->GetPendingCount(), 1);
  EXPECT_EQ(copy->GetTimeAxis(), source->GetTimeAxis());
  EXPECT_EQ(copy->GetPaneKind(1), kPaneVolumeBars);
  ASSERT_EQ(copy->GetPaneStudies(0).size(), 1u);
  auto* copied = dynamic_cast<CStudy*>(copy->GetPaneStudies(0)[0].get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetType(), 501);
  EXPECT_EQ(copied->GetPeriod(1), source_study->GetPeriod(1));
  EXPECT_TRUE(copied->GetMinderItems().empty()) << "alerts stay with the source";
  // Compares addresses: a study still tied to the source's chart or series would work on the other
  // view's data and could outlive it.
  EXPECT_EQ(copied->GetChart(), copy->GetPaneChart(0));
  EXPECT_EQ(copied->GetSeries(), copy->GetSeries(0));
  ASSERT_EQ(copy->GetDrawingTools().cvLines[0].size(), 2u);
  EXPECT_NE(copy->GetDrawingTools().cvLines[0][0].get(), source->GetDrawingTools().cvLines[0][0].get());
  EXPECT_EQ(copy->GetComments()[0].text, source->GetComments()[0].text);

  // Edits of the copy do not reach the source.
  copy->GetComments()[0].text = "moved";
  copy->GetMarks()[0].value = 1.0;
  copy->GetSeries(0)->PeekBar(0)->SetClose(1.0);
  copy->GetDrawingTools().cvLines[0].clear();
  EXPECT_EQ(source->GetComments()[0].text, "\xE4\xB8\xAD comment");
  EXPECT_DOUBLE_EQ(source->GetMarks()[0].value, 101.5);
  EXPECT_DOUBLE_EQ(source->GetSeries(0)->PeekBar(0)->GetClose(), 100.0);
  EXPECT_EQ(source->GetDrawingTools().cvLines[0].size(), 2u);
  EXPECT_EQ(source_study->GetMinderItems().size(), 1u);
  // Copying a view into itself changes nothing.
  source->CopyFrom(*source);
  EXPECT_EQ(BarCount(*source, 0), 30);
}

// ---- templates ----

struct TemplateTest : RoundTripTest {
  std::vector<std::string> questions;
  std::vector<std::string> told;
  // The reply to the next question. The host reads it through its reference to the test at the
  // moment it is asked, so a test can change it between two calls.
  bool answer = false;

  // Questions and messages are kept; the program is offline.
  struct Host final : CNullChartTemplateHost {
    explicit Host(TemplateTest& test) : t(test) {}
    bool AskYesNo(const std::string& text) override {
      t.questions.push_back(text);
      return t.answer;
    }
    void Tell(const std::string& text) override { t.told.push_back(text); }
    TemplateTest& t;
  } host{*this};

  // Connects a view to the recording host. Views that are not hooked run without it, as in the
  // tests that only apply template bytes.
  void Hook(CCorvantiViewChart& view) { view.SetTemplateHost(&host); }
};

TEST_F(TemplateTest, ASavedTemplateGivesAnotherChartItsMakeUpButNotItsData) {
  source->SetSeriesLineWidth(0, 3);
  source->SetRequestBarCount(420);
  source->Settings().vertGrid = 1;
  const std::string bytes = source->BuildTemplate();
  // The head as the program folder's reader expects it.
  ASSERT_GE(bytes.size(), 8u);
  // The head is the 32-bit number 0x97ABCDEF, low byte first. The explicit length matters for the
  // next line, where the string would otherwise end at its first zero byte.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xEF\xCD\xAB\x97", 4));
  EXPECT_EQ(bytes.substr(4, 4), std::string("\x03\x00\x00\x00", 4)) << "candles are chart type 3";

  auto other = NewView(&DrawingToolMaker());
  Hook(*other);
  // The receiving chart gets its own symbol, a different number of bars and a line pane, so what
  // the template changes can be told from what it must leave alone.
  other->SetSeriesSymbol(0, "ZZZ");
  other->SetSeries(0, toolstest::Bars(10));
  other->AddSeriesToTimeAxis(0);
  other->SetPaneKind(0, kPaneLine);
  other->RebuildPanes();
  other->ApplyTemplateBytes(bytes, true);
  EXPECT_EQ(other->GetSeriesSymbol(0), "ZZZ");
  EXPECT_EQ(BarCount(*other, 0), 10);
  EXPECT_EQ(other->GetPaneKind(0), kPaneCandle);
  EXPECT_EQ(other->GetPaneKind(1), kPaneVolumeBars);
  EXPECT_EQ(other->GetSeriesLineWidth(0), 3);
  // Sets the same count on a fresh view and compares what both report, so the check does not
  // depend on whether the view stores the number unchanged.
  CCorvantiViewChart probe;
  probe.SetRequestBarCount(420);
  EXPECT_EQ(other->GetRequestBarCount(), probe.GetRequestBarCount());
  EXPECT_EQ(other->Settings().vertGrid, 1);
  ASSERT_EQ(other->GetPaneStudies(0).size(), 1u);
  EXPECT_EQ(other->GetPaneStudies(0)[0]->GetType(), 501);
  EXPECT_EQ(other->GetPaneStudies(1)[0]->GetType(), 504);
  // The study must be bound to a series of the receiving chart, since the template brings no bars.
  EXPECT_NE(other->GetPaneStudies(0)[0]->GetSeries(), nullptr);
}

// A template written by hand: Heikin Ashi saved as chart type 0 (only 0-4
// are kept), scheme 0, two series, a volume pane and one base study (type
// 600), no trade signals, 444 bars.
std::string TemplateFixture(bool withTagC) {
  Bytes o;
  o.i32(0x97abcdef).i32(0).i32(15);
  o.tag(0xF3D1C18D, 0xC89E, 0x4C11, {0x80, 0xD9, 0x18, 0xC0, 0x2C, 0x7B, 0x90, 0x5C}).i32(7).i32(0);
  // The number of series also decides how many entries the next two groups have: two of 12 bytes
  // in each, first the chart type colours and then the series records.
  o.i16(2).i32(11);
  o.i32(1).i32(2).i32(2).i32(4).i32(5).i32(0);  // up, down, width - 1
  o.i32(0xAA).i32(0xBB).i16(3).i16(10).i32(0xCC).i32(0xDD).i16(1).i16(12);
  o.i32(0x111111).i32(0x222222).i32(250).i16(0).i16(1).i16(12).i32(1).i16(13).i16(0);
  // The pane kind 47 is what makes pane 0 Heikin Ashi. The chart type field in the head is 0 and
  // could not express it.
  for (int kind : {47, 50, 56, 56, 56, 56}) o.i16(kind);
  o.i32(0).i32(1).i16(600);
  BaseStudyBlock(o);
  for (int p = 2; p < 6; ++p) o.i32(0);
  o.tag(0x73442A65, 0xCF5D, 0x4033, {0xB9, 0x16, 0x99, 0x3F, 0x04, 0x39, 0x98, 0x35}).i32(0);
  o.i32(9).i16(2).i32(1);
  o.i32(3).i32(4).i32(5).i32(6);  // text and price colours
  o.i32(12).i32(1).i32(0).i32(0).i32(1);
  if (withTagC) o.tag(0x8A7CB432, 0x4473, 0x4D98, {0x92, 0xF7, 0x4C, 0x79, 0x66, 0x7F, 0x89, 0x53}).i32(444);
  return o.b;
}

TEST_F(TemplateTest, AHandWrittenTemplateReachesTheViewAndTheSettings) {
  auto view = NewView(&DrawingToolMaker());
  Hook(*view);
  view->SetRequestBarCount(300);
  view->ApplyTemplateBytes(TemplateFixture(true), true);
  EXPECT_EQ(view->GetBackgroundMode(), 0);
  EXPECT_EQ(view->GetPaneKind(0), kPaneHeikinAshi);
  EXPECT_EQ(view->GetPaneKind(1), kPaneVolumeBars);
  // The series records hold two colours, a width and a scale side. The second one ends in 1 and
  // 12, and the first gives 0xBB as the colour under scheme 0.
  EXPECT_EQ(view->GetSeriesLineWidth(1), 1);
  EXPECT_EQ(view->GetSeriesScaleSide(1), 12);
  EXPECT_EQ(view->GetSeriesColor(0), 0xBBu) << "scheme 0's colour";
  EXPECT_EQ(view->GetHorzGridStyle(), 0);
  EXPECT_EQ(view->GetFontSize(), 13);
  EXPECT_EQ(view->Settings().horzGrid, 0);
  EXPECT_EQ(view->Settings().vertGrid, 1);
  EXPECT_EQ(view->GetMaxRightMargin(), 12);
  ASSERT_EQ(view->GetPaneStudies(1).size(), 1u);
  EXPECT_EQ(view->GetPaneStudies(1)[0]->GetType(), 500);
  const CAppSettings& s = AppSettings();
  EXPECT_EQ(s.m_nChartBackColor[kSchemeWhite], 11u);
  // Chart type 0's colours of the other set; the width stored less one.
  EXPECT_EQ(s.m_chartSymbols[1].types[0].dwUpColor[kSchemeBlack], 4u);
  EXPECT_EQ(s.m_chartSymbols[1].types[0].nWidth, 1);
  EXPECT_EQ(s.m_chartSymbols[0].types[0].nWidth, 3);
  EXPECT_EQ(s.m_nChartGridColor[kSchemeWhite], 9);
  EXPECT_EQ(s.m_chartSymbols[1].dwPriceColor[kSchemeBlack], 6u);
  EXPECT_EQ(s.m_nXMargin, 12);
  CCorvantiViewChart probe;
  probe.SetRequestBarCount(444);
  EXPECT_EQ(view->GetRequestBarCount(), probe.GetRequestBarCount());

  // Without tag C the bar count stays.
  auto older = NewView(&DrawingToolMaker());
  Hook(*older);
  older->SetRequestBarCount(333);
  older->ApplyTemplateBytes(TemplateFixture(false), true);
  probe.SetRequestBarCount(333);
  // The template without tag C must leave the request at the 333 set before, so the probe is given
  // the same number.
  EXPECT_EQ(older->GetRequestBarCount(), probe.GetRequestBarCount());
}

TEST_F(TemplateTest, TheDefaultTemplateKeepsThePriceChartType) {
  const std::string bytes = source->BuildTemplate();
  auto other = NewView(&DrawingToolMaker());
  other->SetPaneKind(0, kPaneLine);
  // The second argument decides whether the price pane's kind is replaced. With false, pane 0
  // stays a line chart while pane 1 still takes the volume bars from the template.
  other->ApplyTemplateBytes(bytes, false);
  EXPECT_EQ(other->GetPaneKind(0), kPaneLine);
  EXPECT_EQ(other->GetPaneKind(1), kPaneVolumeBars);
}

TEST_F(TemplateTest, AShortOrDamagedTemplateChangesNothing) {
  const std::string bytes = source->BuildTemplate();
  const CAppSettings before = AppSettings();
  std::string damaged = bytes;
  // Pane 2's kind (field 20) becomes a kind no pane has.
  const size_t paneKinds = 4 + 4 + 4 + 16 + 4 + 4 + 2 + 4 + 3 * 12 + 3 * 12 + 4 + 4 + 4 + 2 + 2 + 2 + 4 + 2 + 2;
  // A pane kind takes two bytes, so pane 2 starts 4 bytes further, at offset 144, and its low byte
  // is replaced.
  damaged[paneKinds + 4] = 49;
  // Covers a template cut near its end, one cut early at 60 bytes, and one of full length with a
  // wrong value. The first is the hardest case, because almost everything has been read when the
  // error shows.
  const std::string cases[] = {bytes.substr(0, bytes.size() - 30), bytes.substr(0, 60), damaged};
  for (const std::string& file : cases) {
    auto other = NewView(&DrawingToolMaker());
    other->SetPaneKind(0, kPaneLine);
    other->SetSeriesLineWidth(0, 2);
    EXPECT_THROW(other->ApplyTemplateBytes(file, true), CArchiveException) << file.size();
    EXPECT_EQ(other->GetPaneKind(0), kPaneLine);
    EXPECT_EQ(other->GetSeriesLineWidth(0), 2);
    EXPECT_TRUE(other->GetPaneStudies(0).empty());
    // A template also writes to the program's settings, so these must wait until the whole
    // template has been read, just like the changes to the view.
    EXPECT_EQ(AppSettings().m_nXMargin, before.m_nXMargin);
  }
}

TEST_F(TemplateTest, ABadDefaultTemplateIsPutAsideAndABadChosenOneGoesOnlyOnYes) {
  const std::filesystem::path folder = GetProgramFolder();
  const std::filesystem::path def = folder / "default.tpl";
  { std::ofstream(def, std::ios::binary) << "not a template"; }
  auto view = NewView(&DrawingToolMaker());
  Hook(*view);
  view->SetPaneKind(0, kPaneLine);
  // Without a path the default template in the program folder is used. The unreadable one is
  // renamed without a question, and the view keeps its line pane.
  view->ApplyTemplate();
  EXPECT_FALSE(std::filesystem::exists(def));
  int aside = 0;
  // A match at position 0 means that the name begins with this text, so whatever is added after it
  // does not matter. The test requires exactly one such file.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    aside += entry.path().filename().string().rfind("default.tpl.bad", 0) == 0 ? 1 : 0;
  EXPECT_EQ(aside, 1) << "the user's file is kept under another name";
  EXPECT_EQ(view->GetPaneKind(0), kPaneLine);
  EXPECT_TRUE(questions.empty());

  const std::filesystem::path chosen = folder / "mine.tpl";
  { std::ofstream(chosen, std::ios::binary) << "junk"; }
  answer = false;
  // A file the user chose is treated differently: the host is asked first. The answer no leaves
  // the file in place, so the second call meets the same file, asks again and removes it after a
  // yes.
  view->ApplyTemplate(chosen.string());
  EXPECT_TRUE(std::filesystem::exists(chosen));
  answer = true;
  view->ApplyTemplate(chosen.string());
  EXPECT_FALSE(std::filesystem::exists(chosen));
  EXPECT_EQ(questions.size(), 2u);

  // A good default template is applied.
  { std::ofstream(def, std::ios::binary) << source->BuildTemplate(); }
  // The bad file was moved away earlier, so the new default.tpl is read and applied. One bad
  // default does not block later ones.
  view->ApplyTemplate();
  EXPECT_EQ(view->GetPaneKind(1), kPaneVolumeBars);
}

}  // namespace CV_TEST_NS
