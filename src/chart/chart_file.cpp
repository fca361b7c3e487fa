// The chart page's block of a workspace or page file: settings, series with
// their bars, panes, drawing tools, studies, comments, marks, trade signals
// and the spread formula.
//
// Chart files are passed between users, so the block is untrusted: every
// count is checked against the bytes left, kinds, sides and series indices
// are checked, and the whole block is read into a staging record before
// the view changes, so a cut or damaged file loads nothing. Fields added
// later sit behind version numbers or section tags; a missing tag leaves
// its fields at the view's values, so older files still load.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/chart_element.h"
#include "chart/chart_file.h"
#include "chart/chart_live.h"
#include "chart/chart_signal.h"
#include "chart/chart_tool.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_tools.h"
#include "platform/archive.h"
#include "platform/textconv.h"
#include "settings/app_settings.h"

namespace {

constexpr int32_t kFileKind = 1656;
// The version Store writes and the highest Read accepts. The last visible bar is in the file from
// version 6, the Gann and Raff tools from 7 and the series count from 8, so a version 5 file has
// none of these.
constexpr int32_t kFileVersion = 8;

CGuid Tag(uint32_t d1, uint16_t d2, uint16_t d3, std::array<uint8_t, 8> d4) {
  return CGuid::FromFields(d1, d2, d3, d4);
}
// The tag values are part of the file format. ReadGuidTag both tests for a tag and steps over it,
// and a tag that is not there must leave the position alone, because the same bytes are then read
// as the next field or tag. A changed value would make existing files lose that section and be
// misread from there on.
const CGuid kRenkoTag = Tag(0x05413EE0, 0x643F, 0x4CF3, {0x85, 0x93, 0x92, 0xF6, 0x9A, 0x42, 0xA7, 0x0C});
const CGuid kAlarmTag = Tag(0x98FD72C2, 0xF536, 0x4430, {0xB6, 0x09, 0xB7, 0x34, 0x66, 0x0E, 0x0B, 0x21});
const CGuid kCommentTag = Tag(0x8C1C7908, 0x9872, 0x400C, {0x9B, 0x52, 0xBC, 0x5E, 0x1C, 0xD8, 0xF7, 0x77});
const CGuid kMarkWordTag = Tag(0xA07793DB, 0x4412, 0x4ECA, {0x8F, 0x52, 0xFC, 0x59, 0x87, 0xFB, 0xF2, 0x7E});
const CGuid kCommentLookTag = Tag(0xE3064D2A, 0xFE27, 0x4D15, {0x8A, 0xF5, 0x70, 0x23, 0xDC, 0xED, 0x7A, 0xDA});
const CGuid kIntradayTag = Tag(0x73442A65, 0xCF5D, 0x4033, {0xB9, 0x16, 0x99, 0x3F, 0x04, 0x39, 0x98, 0x35});
const CGuid kRenderTag = Tag(0x5EB4C585, 0xD85D, 0x411C, {0x9A, 0x25, 0xC5, 0xC8, 0x3D, 0xA1, 0x53, 0x91});
const CGuid kLayoutTag = Tag(0x56FE2F32, 0x8E34, 0x4BBC, {0xA9, 0x35, 0x32, 0x2C, 0x5D, 0xFC, 0x0E, 0xBE});
const CGuid kSignalTag = Tag(0x68D0B62C, 0x920F, 0x4E38, {0x8C, 0x09, 0x09, 0x65, 0x84, 0x71, 0xC2, 0xFA});
const CGuid kQuietTag = Tag(0xCB2EB5D6, 0xC420, 0x4F7F, {0x9C, 0xDA, 0x0B, 0x9C, 0x02, 0x69, 0x09, 0xA8});
const CGuid kRatioTag = Tag(0x7A6FC7C7, 0xF4DF, 0x4183, {0x83, 0xE7, 0xC9, 0x3F, 0x37, 0xDA, 0x8A, 0x19});
const CGuid kLockTag = Tag(0x6B257D87, 0x650A, 0x4249, {0x8D, 0xDF, 0x87, 0x3B, 0x3A, 0x70, 0x87, 0xCA});
const CGuid kFourStyleTag = Tag(0x7432EB7B, 0x974B, 0x454F, {0xB7, 0x0C, 0x48, 0xFF, 0x52, 0x10, 0x3E, 0xDA});
const CGuid kMarkTag = Tag(0xB934D475, 0xF03B, 0x4E31, {0x9B, 0x13, 0x51, 0xAD, 0xC3, 0x25, 0x68, 0xD3});
const CGuid kMarginTag = Tag(0x9BCE95FA, 0x151C, 0x46C7, {0x87, 0xC9, 0x48, 0x82, 0x47, 0x8E, 0xF7, 0x85});
const CGuid kSessionTag = Tag(0x2C44FA47, 0x2930, 0x49F5, {0x9C, 0x91, 0x40, 0xA4, 0xA0, 0x95, 0x0B, 0x10});
const CGuid kSeriesTag = Tag(0x984B6C41, 0xF1AF, 0x42CD, {0xAC, 0x12, 0x2D, 0x2C, 0x10, 0x6E, 0x8B, 0xAE});

// Smallest records, for bounding counts by the bytes left.
constexpr size_t kMinBar = 9 * 8 + 6 * 4;
// A comment without the optional mark word and look: bar 4, value 8, rectangle 16, at least 1 byte
// for the text, time key 24, together 53. Counting the optional parts would refuse valid older
// files.
constexpr size_t kMinComment = 4 + 8 + 16 + 1 + 6 * 4;
// Eight integers, the value, the time key, then two colour indexes and the spare words: 32 + 8 +
// 24 + 24 = 88 bytes.
constexpr size_t kMarkSize = 8 * 4 + 8 + 6 * 4 + 6 * 4;
constexpr int32_t kMaxCommentBytes = 4095;

// Uses the archive's own exception type, so a failed check and a failed read reach the caller the
// same way.
[[noreturn]] void Damaged(const std::string& what) {
  throw CArchiveException(CArchiveException::kGeneric, "chart file: " + what);
}

// A count of records of at least `size` bytes that the data left can hold.
size_t Bounded(CArchive& ar, int64_t count, size_t size, const char* what) {
  // The sign is tested first, since the cast would turn -1 into a huge number. The 64-bit product
  // cannot overflow for the 32-bit counts and small sizes used here. With 1000 bytes left and 96
  // per bar, 10 bars pass (960) and 11 do not (1056). Callers may reserve or loop on the result,
  // as it is limited by the data itself.
  if (count < 0 || static_cast<uint64_t>(count) * size > ar.GetRemaining())
    throw CArchiveException(CArchiveException::kBadCount, std::string("chart file: bad ") + what + " count");
  return static_cast<size_t>(count);
}

bool IsPaneKind(int16_t kind) {
  return (kind >= kPanePlain && kind <= kPaneHeikinAshi) || (kind >= kPaneVolumeBars && kind <= kPaneInterest) ||
         kind == kPaneEmpty;
}

void ReadRect(CArchive& ar, CChartRect& r) {
  r.left = ar.ReadInt();
  r.top = ar.ReadInt();
  r.right = ar.ReadInt();
  r.bottom = ar.ReadInt();
}
void WriteRect(CArchive& ar, const CChartRect& r) {
  ar.WriteInt(r.left);
  ar.WriteInt(r.top);
  ar.WriteInt(r.right);
  ar.WriteInt(r.bottom);
}

void ReadLogFont(CArchive& ar, LogFont& f) {
  // Filled apart and copied at the end, so a read that throws leaves f as it was.
  LogFont in;
  in.lfHeight = ar.ReadInt();
  in.lfWidth = ar.ReadInt();
  in.lfEscapement = ar.ReadInt();
  in.lfOrientation = ar.ReadInt();
  in.lfWeight = ar.ReadInt();
  in.lfItalic = ar.ReadByte();
  in.lfUnderline = ar.ReadByte();
  in.lfStrikeOut = ar.ReadByte();
  in.lfCharSet = ar.ReadByte();
  in.lfOutPrecision = ar.ReadByte();
  in.lfClipPrecision = ar.ReadByte();
  in.lfQuality = ar.ReadByte();
  in.lfPitchAndFamily = ar.ReadByte();
  ar.Read(in.lfFaceName, LogFont::kFaceSize);
  // The face name always ends within its field.
  in.lfFaceName[LogFont::kFaceSize - 1] = '\0';
  f = in;
}
void WriteLogFont(CArchive& ar, const LogFont& f) {
  ar.WriteInt(f.lfHeight);
  ar.WriteInt(f.lfWidth);
  ar.WriteInt(f.lfEscapement);
  ar.WriteInt(f.lfOrientation);
  ar.WriteInt(f.lfWeight);
  for (uint8_t b : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                    f.lfQuality, f.lfPitchAndFamily})
    ar.WriteByte(b);
  ar.Write(f.lfFaceName, LogFont::kFaceSize);
}

CTimeKey ReadKey(CArchive& ar) {
  CTimeKey key;
  key.Serialize(ar);
  return key;
}
// Serialize works in both directions and so is not const. The cast holds only while ar is storing;
// with a loading archive the key would be overwritten.
void WriteKey(CArchive& ar, const CTimeKey& key) { const_cast<CTimeKey&>(key).Serialize(ar); }

// The longest start of `text` of at most `limit` bytes that ends on a
// whole UTF-8 character.
std::string CutUtf8(std::string text, size_t limit) {
  if (text.size() <= limit) return text;
  // text[end] exists, since the text is longer than limit. Continuation bytes (binary 10xxxxxx)
  // are stepped over backwards until end stands on the first byte of a character. Limit 4 with
  // "abc" and a two-byte letter at 3 and 4: byte 4 is a continuation, so end becomes 3 and "abc"
  // remains.
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// A comment text of an older file, in the interface language's code page.
std::string CommentTextFromCodePage(const std::string& bytes) {
  // Cut before the conversion to bound its work, and again after it, because the text can grow:
  // one Windows-1252 byte can become two or three UTF-8 bytes.
  const std::string head = bytes.substr(0, static_cast<size_t>(kMaxCommentBytes));
  std::string utf8;
  // The file does not record its code page, so the language set now decides: 2 Traditional
  // Chinese, 3 Simplified Chinese, anything else Western.
  switch (AppSettings().m_nLanguage) {
    case 2: utf8 = ToUtf8FromBig5(head); break;
    case 3: utf8 = ToUtf8FromGB(head); break;
    default: utf8 = ToUtf8FromWindows1252(head); break;
  }
  return CutUtf8(std::move(utf8), static_cast<size_t>(kMaxCommentBytes));
}

}  // namespace

// The tool writes into an archive of its own, so one that throws halfway leaves no bytes in the
// chart file, and record stays unchanged.
bool StoreToolRecord(const CChartTool& tool, std::string& record) {
  CArchive ar;
  try {
    tool.Store(ar);
  } catch (const CArchiveException&) {
    return false;
  }
  record = ar.TakeBuffer();
  return true;
}

void StorePaneStudies(CArchive& ar, const CChartPaneStudies& panes) {
  const CChartObjectArchive* objects = InstalledChartObjectArchive();
  for (const CChartStudyList& list : panes) {
    int32_t count = 0;
    // Counts exactly the studies the loop below writes; the two conditions must stay in step or
    // the reader loses its place. Without an installed object archive each pane stores 0.
    for (const auto& study : list) count += study && objects ? 1 : 0;
    ar.WriteInt(count);
    for (const auto& study : list) {
      if (!study || !objects) continue;
      ar.WriteWord(static_cast<uint16_t>(study->GetType()));
      objects->StoreStudy(*study, ar);
    }
  }
}

void ReadPaneStudies(CArchive& ar, CChartPaneStudies& panes) {
  for (CChartStudyList& list : panes) {
    // The count is read before Bounded runs, so the bytes left no longer include it. The 2 is the
    // type word each study has at least.
    const size_t count = Bounded(ar, ar.ReadInt(), 2, "study");
    for (size_t i = 0; i < count; ++i) {
      const int type = ar.ReadWord();
      const CChartObjectArchive* objects = InstalledChartObjectArchive();
      std::unique_ptr<CChartStudy> study = objects ? objects->LoadStudy(type, ar) : nullptr;
      // A record carries no length, so a study that cannot be built cannot be skipped either and
      // the whole load fails.
      if (!study) Damaged("study type " + std::to_string(type) + " cannot be read here");
      list.push_back(std::move(study));
    }
  }
}

void StoreSignals(CArchive& ar, const CChart* priceChart) {
  // Collected first because the count precedes the records. A missing price chart or signals
  // without a record just lower it, down to 0.
  std::vector<CTradeSignal*> signals;
  if (priceChart)
    for (const auto& signal : priceChart->GetSignals())
      if (signal && signal->HasRecord()) signals.push_back(signal.get());
  ar.WriteInt(static_cast<int32_t>(signals.size()));
  for (CTradeSignal* signal : signals) {
    ar.WriteWord(static_cast<uint16_t>(signal->GetSystemKind()));
    signal->Serialize(ar);
  }
}

void ReadSignals(CArchive& ar, CChartSignalList& signals) {
  const size_t count = Bounded(ar, ar.ReadInt(), 2, "trade signal");
  for (size_t i = 0; i < count; ++i) {
    const int kind = ar.ReadShort();
    // Another kind has no record to read.
    if (kind != 0 && kind != 1) continue;
    const CChartObjectArchive* objects = InstalledChartObjectArchive();
    std::unique_ptr<CTradeSignal> signal = objects ? objects->MakeSignal(kind) : nullptr;
    // As with studies, the record's length is unknown without its class, so the load stops here.
    if (!signal) Damaged("trade signals of kind " + std::to_string(kind) + " cannot be read here");
    // A cut or damaged block throws: the file fails its load.
    signal->Serialize(ar);
    signals.push_back(std::move(signal));
  }
}

void AttachSignals(CChart* priceChart, CChartSignalList& signals, CPriceSeries* series, IChartElementView* view) {
  if (!priceChart) return;
  for (auto& signal : signals) {
    signal->Attach(series, view);
    priceChart->AttachSignal(std::move(signal));
  }
  signals.clear();
  // Asks the chart, not the list, so signals it already had are refreshed too.
  if (priceChart->GetSignalCount() > 0) priceChart->RefreshSignals(0, nullptr, nullptr);
}

// ---- the staging record ----

struct CChartFileSeries {
  std::array<std::string, 3> names;
  std::string symbol;
  int16_t penWidth = 1;
  int16_t side = 11;
  ChartColor colorScheme1 = 0;
  ChartColor colorScheme0 = 0;
};

// One series' bars as stored. A block without bars ends after its count, so its codes, decimals
// and flags keep these defaults and are not used.
struct CChartFileBlock {
  bool tagged = false;
  int32_t hideFlat = 0;
  std::string displayCode;
  int32_t market = 0;
  int32_t decimals = 0;
  std::string tickText;
  std::array<int32_t, 3> flags{};
  // Made once here and handed to the series as they are.
  std::vector<std::unique_ptr<CPriceBar>> bars;
};

// Everything Read takes from the file, held until the block proves whole. The values here stand
// for fields that a file may lack, unless Serialize first puts in the view's own. The record owns
// tools, studies, signals and bars, so a load that throws destroys them with it.
struct CChartFileRecord {
  int32_t version = kFileVersion;
  std::string caption;
  // The view's settings the file carries; the colour scheme as stored (the
  // background mode).
  CChartViewSettings settings;
  CBarPeriod period;
  int32_t dataBarsShown = 0;
  int32_t barsOnScreen = 0;
  int32_t rightMargin = 0;
  int32_t lastVisible = -1;
  std::array<CChartFileSeries, kChartSeriesSlots> series;
  std::array<std::vector<int>, kChartPanes> paneSeries;
  std::array<double, kChartPanes> boxSizes{};
  std::array<int32_t, kChartPanes> reversals{};
  std::array<int16_t, kChartPanes> paneKinds{};
  double userBoxSize = -1;
  int32_t pointFigureField = 3;
  double brickSize = -1;
  double userBrickSize = -1;
  std::array<CChartToolList, kChartPanes> trendLines;
  std::array<CChartToolList, kChartPanes> fibonacci;
  std::array<CChartToolList, kChartPanes> cvLines;
  CChartPaneStudies studies;
  uint16_t fontSize = 15;
  int32_t newBarAlarm = 0;
  std::vector<CChartFileBlock> blocks;
  int32_t colorScheme = 1;
  int32_t requestCount = 300;
  int32_t requestFlag = 1;
  int32_t manualLayout = 0;
  std::array<CChartRect, kChartPanes> paneRects{};
  std::vector<CChartComment> comments;
  uint16_t nextNumber = 1;
  std::array<float, kChartPanes> paneRatios{};
  CChartSignalList signals;
  int32_t quiet = 0;
  std::vector<CChartMark> marks;
  int32_t maxRightMargin = 5;
};

namespace {

// Reads the block into `r`, which starts with the view's values; the tools
// made are the maker's, owned by `owner`.
class CChartFileReader {
 public:
  CChartFileReader(CArchive& ar, const CChartToolMaker* maker, IChartToolView& owner, CChartFileRecord& r)
      : m_ar(ar), m_maker(maker), m_owner(owner), m_r(r) {}

  // The mirror of Store: both must change together, field by field. A new field needs a version
  // test or a tag, since nothing else tells the reader that it is there.
  void Read() {
    CArchive& ar = m_ar;
    ar.ReadInt();  // the kind number is not checked
    m_r.version = ar.ReadInt();
    // A newer version is refused too, as its added fields could not be located.
    if (m_r.version < 1 || m_r.version > kFileVersion) Damaged("unknown version " + std::to_string(m_r.version));
    m_r.caption = ar.ReadString();
    m_r.settings.horzGrid = ar.ReadInt();
    m_r.settings.vertGrid = ar.ReadInt();
    // The loop reads as many words as the array has, so its length is part of the format.
    for (int16_t& w : m_r.settings.reservedStyles) w = ar.ReadShort();
    m_r.settings.reservedWord = ar.ReadShort();
    m_r.period.Serialize(ar);
    m_r.dataBarsShown = ar.ReadInt();
    m_r.barsOnScreen = ar.ReadInt();
    m_r.rightMargin = ar.ReadInt();
    if (m_r.version > 5) m_r.lastVisible = ar.ReadInt();
    // Up to version 7 a file has two series and no count. Slots beyond the count keep the view's
    // values.
    int seriesCount = 2;
    if (m_r.version > 7) {
      seriesCount = ar.ReadShort();
      if (seriesCount < 1 || seriesCount > kChartSeriesSlots) Damaged("bad series count");
    }
    for (int n = 0; n < seriesCount; ++n)
      ReadSeries(m_r.series[static_cast<size_t>(n)], m_r.settings.seriesNameTexts[static_cast<size_t>(n)]);
    for (int p = 0; p < kChartPanes; ++p) {
      const size_t count = Bounded(ar, ar.ReadInt(), 2, "pane series");
      for (size_t i = 0; i < count; ++i) {
        const int16_t index = ar.ReadShort();
        if (index < 0 || index >= kChartSeriesSlots) Damaged("bad series index in a pane");
        m_r.paneSeries[static_cast<size_t>(p)].push_back(index);
      }
    }
    for (int p = 0; p < kChartPanes; ++p) {
      m_r.boxSizes[static_cast<size_t>(p)] = ar.ReadDouble();
      m_r.reversals[static_cast<size_t>(p)] = ar.ReadInt();
      m_r.paneKinds[static_cast<size_t>(p)] = ar.ReadShort();
    }
    m_r.userBoxSize = ar.ReadDouble();
    m_r.pointFigureField = ar.ReadInt();
    // The tag does double duty: it brings the brick sizes and tells which numbering the pane kinds
    // just read use. Without it kPanePointFigure + 1 becomes kPanePointFigure + 5, while kinds up
    // to kPanePointFigure stay. CheckKinds has to wait for this, since it knows only the present
    // numbers.
    if (ar.ReadGuidTag(kRenkoTag)) {
      m_r.brickSize = ar.ReadDouble();
      m_r.userBrickSize = ar.ReadDouble();
    } else {
      // Older files numbered the volume, turnover and interest kinds four lower.
      for (int16_t& kind : m_r.paneKinds)
        if (kind > kPanePointFigure) kind = static_cast<int16_t>(kind + 4);
    }
    CheckKinds();
    ReadTools();
    ReadPaneStudies(ar, m_r.studies);
    m_r.settings.storedSetting = ar.ReadInt();
    m_r.settings.dataTableShown = ar.ReadInt();
    m_r.settings.autoUpdate = ar.ReadInt();
    m_r.fontSize = ar.ReadWord();
    m_r.settings.reservedWord2 = ar.ReadShort();
    if (ar.ReadGuidTag(kAlarmTag)) m_r.newBarAlarm = ar.ReadInt();
    // The start alone is stored; the range's end stays the view's.
    m_r.settings.rangeStart = ReadKey(ar);
    ReadBlocks();
    // Kept as stored, not cut to 0 or 1, because Apply passes the full value to the view's
    // background mode first.
    m_r.settings.colorScheme = ar.ReadShort();
    m_r.requestCount = ar.ReadInt();
    m_r.requestFlag = ar.ReadInt();
    m_r.manualLayout = ar.ReadInt();
    for (CChartRect& rect : m_r.paneRects) ReadRect(ar, rect);
    ReadComments();
    ReadSections();
  }

 private:
  void ReadSeries(CChartFileSeries& s, std::string& nameText) {
    CArchive& ar = m_ar;
    for (std::string& name : s.names) name = ar.ReadString();
    // Normalized before the check, so what is checked is also what is kept. An empty symbol is
    // allowed and means an unused slot.
    s.symbol = TrimUpper(ar.ReadString());
    if (!s.symbol.empty() && !IsUsableChartSymbol(s.symbol)) Damaged("unusable symbol");
    s.penWidth = ar.ReadShort();
    s.side = ar.ReadShort();
    s.colorScheme1 = ar.ReadDword();
    s.colorScheme0 = ar.ReadDword();
    nameText = ar.ReadString();
  }

  void CheckKinds() {
    // A side out of range is mended, not refused: slot 1 gets 10, the others 11. Comparing
    // addresses tells the loop which slot it has.
    for (auto& s : m_r.series)
      if (s.side < 10 || s.side > 12) s.side = &s == &m_r.series[1] ? 10 : 11;
    // Pane 0 falls back to candles; an unknown kind in another pane fails the load.
    if (m_r.paneKinds[0] < kPaneLine || m_r.paneKinds[0] > kPaneHeikinAshi) m_r.paneKinds[0] = kPaneCandle;
    for (int16_t kind : m_r.paneKinds)
      if (!IsPaneKind(kind)) Damaged("unknown pane kind " + std::to_string(kind));
  }

  std::unique_ptr<CChartTool> MakeTool(int family, int kind, int pane) {
    std::unique_ptr<CChartTool> tool;
    // Without a maker, or for a kind it does not make, tool stays null and the load stops: the
    // record has no length by which to skip it.
    if (m_maker && m_maker->Makes(family, kind))
      tool = m_maker->Make(m_owner, family, kind, static_cast<int16_t>(pane));
    if (!tool) Damaged("a drawing tool of family " + std::to_string(family) + " cannot be read here");
    if (!tool->Load(m_ar)) Damaged("damaged drawing tool");
    // Set after Load so that the pane whose list holds the tool has the last word.
    tool->SetChartIndex(static_cast<int16_t>(pane));
    return tool;
  }

  void ReadTools() {
    CArchive& ar = m_ar;
    for (int p = 0; p < kChartPanes; ++p) {
      // Tool counts are 16 bits wide, unlike the study and bar counts. The least size of a record
      // is not known here, so the bound is one byte each.
      const size_t count = Bounded(ar, ar.ReadShort(), 1, "trend line");
      for (size_t i = 0; i < count; ++i)
        m_r.trendLines[static_cast<size_t>(p)].push_back(MakeTool(kToolFamilyLines, 1, p));
    }
    for (int p = 0; p < kChartPanes; ++p) {
      const size_t count = Bounded(ar, ar.ReadShort(), 1, "Fibonacci tool");
      for (size_t i = 0; i < count; ++i)
        m_r.fibonacci[static_cast<size_t>(p)].push_back(MakeTool(kToolFamilyFibonacci, 1, p));
    }
    // Nothing is stored for these before version 7, and the next bytes belong to the studies.
    if (m_r.version < 7) return;
    for (int p = 0; p < kChartPanes; ++p) {
      // Four bytes for the kind that stands before each record.
      const size_t count = Bounded(ar, ar.ReadShort(), 4, "Gann and Raff tool");
      for (size_t i = 0; i < count; ++i) {
        const int32_t kind = ar.ReadInt();
        // Another kind has no record to read.
        if (kind < 1 || kind > 4) continue;
        m_r.cvLines[static_cast<size_t>(p)].push_back(MakeTool(kToolFamilyCVLines, kind, p));
      }
    }
  }

  void ReadBlocks() {
    CArchive& ar = m_ar;
    const int32_t count = ar.ReadInt();
    // Apply gives block j to series slot j, so there can be no more blocks than slots.
    if (count < 0 || count > kChartSeriesSlots) Damaged("bad series block count");
    for (int32_t j = 0; j < count; ++j) {
      CChartFileBlock block;
      block.tagged = ar.ReadGuidTag(kSeriesTag);
      if (block.tagged) block.hideFlat = ar.ReadInt() != 0 ? 1 : 0;
      const size_t bars = Bounded(ar, ar.ReadInt(), kMinBar, "bar");
      // Store ends a block without bars right after the count, so nothing more may be read for it.
      if (bars > 0) {
        block.displayCode = ar.ReadString();
        block.market = ar.ReadInt();
        block.decimals = ar.ReadInt();
        block.tickText = ar.ReadString();
        for (int32_t& flag : block.flags) flag = ar.ReadInt();
        block.bars.reserve(bars);
        for (size_t i = 0; i < bars; ++i) {
          block.bars.push_back(std::make_unique<CPriceBar>());
          block.bars.back()->Serialize(ar);
        }
      }
      m_r.blocks.push_back(std::move(block));
    }
  }

  void ReadComments() {
    CArchive& ar = m_ar;
    // The tag says the texts are UTF-8. The count follows with or without it.
    const bool utf8 = ar.ReadGuidTag(kCommentTag);
    const size_t count = Bounded(ar, ar.ReadInt(), kMinComment, "comment");
    // Store writes the mark word and look tags only when there are comments, so the reader must
    // leave before testing for them.
    if (count == 0) {
      m_r.nextNumber = 1;
      return;
    }
    const bool hasMarkWord = ar.ReadGuidTag(kMarkWordTag);
    const bool hasLook = ar.ReadGuidTag(kCommentLookTag);
    // Records without their look take the settings'; the mark word is 0.
    CChartComment look = CommentFromDefaults(AppSettings());
    look.markWord = 0;
    int16_t next = 0;
    for (size_t i = 0; i < count; ++i) {
      CChartComment c = look;
      c.bar = ar.ReadInt();
      c.value = ar.ReadDouble();
      ReadRect(ar, c.rect);
      const std::string text = ar.ReadString();
      c.text = utf8 ? CleanCommentText(text) : CommentTextFromCodePage(text);
      c.markWord = hasMarkWord ? ar.ReadDword() : 0;
      c.time = ReadKey(ar);
      if (hasLook) {
        c.anchorToData = ar.ReadInt();
        ReadLogFont(ar, c.font);
        c.textColor = ar.ReadDword();
        c.frameColorIndex = ar.ReadInt();
        c.frameStyle = ar.ReadInt();
        c.frameWidth = ar.ReadInt();
        c.fillColorIndex = ar.ReadInt();
      }
      // The low 16 bits of the mark word hold the number. The highest one counts, not the amount:
      // comments numbered 3 and 7 make the next number 8.
      if (c.IsNumbered()) next = std::max(next, static_cast<int16_t>(c.markWord & 0xFFFF));
      m_r.comments.push_back(std::move(c));
    }
    m_r.nextNumber = static_cast<uint16_t>(next + 1);
  }

  // Each tag is tested once, in the order in which Store writes the sections. A section in another
  // place would be taken for absent and its bytes misread by what follows, so a new one must have
  // the same place on both sides.
  void ReadSections() {
    CArchive& ar = m_ar;
    if (ar.ReadGuidTag(kIntradayTag)) m_r.settings.intraday = ar.ReadInt();
    if (ar.ReadGuidTag(kRenderTag))
      m_r.settings.renderMode = ar.ReadInt() != 0 ? kChartRenderClosingOpening : kChartRenderClosingClosing;
    if (ar.ReadGuidTag(kLayoutTag)) {
      for (float& ratio : m_r.paneRatios) {
        ratio = ar.ReadFloat();
        // isfinite is needed besides the sign test, as NaN compares false with 0 and would pass.
        if (!std::isfinite(ratio) || ratio < 0) Damaged("bad pane height ratio");
      }
      m_r.settings.viewText = ar.ReadString();
      // The key follows only for the value 1, the same test Store makes, so both agree on whether
      // a string is there.
      m_r.settings.linked = ar.ReadInt() == 1 ? 1 : 0;
      if (m_r.settings.linked) m_r.settings.linkedKey = ar.ReadString();
    }
    if (ar.ReadGuidTag(kSignalTag)) ReadSignals(ar, m_r.signals);
    // A missing tag sets 0 here and does not keep the view's value.
    m_r.quiet = ar.ReadGuidTag(kQuietTag) ? ar.ReadInt() : 0;
    if (ar.ReadGuidTag(kRatioTag)) {
      m_r.settings.widthRatio = ar.ReadDouble();
      m_r.settings.heightRatio = ar.ReadDouble();
    }
    if (ar.ReadGuidTag(kLockTag)) m_r.settings.symbolLocked = ar.ReadInt();
    if (ar.ReadGuidTag(kFourStyleTag)) m_r.settings.fourStyle = ar.ReadInt();
    if (ar.ReadGuidTag(kMarkTag)) {
      const size_t count = Bounded(ar, ar.ReadInt(), kMarkSize, "mark");
      for (size_t i = 0; i < count; ++i) m_r.marks.push_back(ReadMark());
    }
    // A stored 0 becomes 1 and 500 becomes 200.
    if (ar.ReadGuidTag(kMarginTag)) m_r.maxRightMargin = std::clamp(ar.ReadInt(), 1, 200);
    if (ar.ReadGuidTag(kSessionTag)) m_r.settings.fullyBySession = ar.ReadInt();
  }

  CChartMark ReadMark() {
    CArchive& ar = m_ar;
    CChartMark m;
    m.point.x = ar.ReadInt();
    m.point.y = ar.ReadInt();
    m.arrowLength = ar.ReadInt();
    m.arrowHeight = ar.ReadInt();
    m.arrowWidth = ar.ReadInt();
    m.kind = ar.ReadInt();
    if (m.kind != 1 && m.kind != 2) Damaged("unknown mark kind " + std::to_string(m.kind));
    m.anchored = ar.ReadInt() != 0;
    m.bar = ar.ReadInt();
    m.value = ar.ReadDouble();
    m.time = ReadKey(ar);
    m.borderIndex = ar.ReadInt();
    m.fillIndex = ar.ReadInt();
    for (int32_t& w : m.spare) w = ar.ReadInt();
    m.ApplyColorIndexes();
    return m;
  }

  CArchive& m_ar;
  const CChartToolMaker* m_maker;
  IChartToolView& m_owner;
  CChartFileRecord& m_r;
};

}  // namespace

CChartFile::CChartFile(const CChartFileState& state, std::unique_ptr<IChartFileView> view)
    : m_state(state), m_view(std::move(view)) {}

CChartFile::~CChartFile() = default;

uint16_t CChartFile::GetNextCommentNumber() const { return m_state.tools.nextNumber; }

// Returns the pointer by reference, so the same call reads it and installs an archive by
// assignment. It starts null, which the study and signal code tests before use. As a static inside
// the function it is ready whenever the first caller comes, even during static initialization.
const CChartObjectArchive*& InstalledChartObjectArchive() {
  static const CChartObjectArchive* archive = nullptr;
  return archive;
}

// Loading runs in four steps: the record is filled with the view's values, the reader overwrites
// what the file holds, the spread formula reads its part, and Apply moves the record into the
// view. An exception from the reader or the formula skips Apply.
void CChartFile::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    Store(ar);
    return;
  }
  CChartFileRecord record;
  // Fields a file leaves out keep the view's values, but for the link: a
  // file without its layout section has none.
  record.settings = m_state.settings;
  record.settings.linked = 0;
  record.settings.linkedKey.clear();
  record.lastVisible = m_state.lastVisible;
  // Files before version 8 fill two slots, so the others need the view's values to survive Apply,
  // which writes all slots.
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    CChartFileSeries& s = record.series[static_cast<size_t>(n)];
    for (int l = 0; l < 3; ++l) s.names[static_cast<size_t>(l)] = m_state.names[n][static_cast<size_t>(l)];
    s.symbol = m_state.symbols[n];
    s.penWidth = m_state.penWidths[n];
    s.side = m_state.layout.seriesScaleSides[n];
    s.colorScheme1 = m_state.seriesColors[1][n];
    s.colorScheme0 = m_state.seriesColors[0][n];
  }
  record.brickSize = m_state.layout.brickSize;
  record.userBrickSize = m_state.layout.userBrickSize;
  record.newBarAlarm = m_state.live.newBarAlarm;
  record.paneRatios = m_state.layout.paneRatios;
  record.maxRightMargin = m_state.layout.maxRightMargin;
  // Tools are created for their owner here already but belong to the record until Apply moves
  // them.
  CChartFileReader(ar, m_state.tools.drawing.maker, m_view->ToolOwner(), record).Read();
  // The formula takes its block only once it is whole; nothing else of
  // the view has changed yet.
  if (m_state.live.spread) m_state.live.spread->Serialize(ar);
  Apply(record);
}

// Moves the record into the view. Pane series, tools, studies, comments and marks are appended to
// the lists, so what the view holds already stays in front. The order matters: symbols, period and
// settings are set before the bar series are built from them, and the panes are rebuilt before
// signals are attached.
void CChartFile::Apply(CChartFileRecord& r) {
  m_fileVersion = r.version;
  m_state.caption = r.caption;
  m_state.settings = r.settings;
  m_state.period = r.period;
  m_state.layout.dataBarsShown = r.dataBarsShown;
  m_state.layout.barsOnScreen = r.barsOnScreen;
  m_state.layout.requestedBarsOnScreen = r.barsOnScreen;
  m_state.layout.rightMargin = r.rightMargin;
  m_state.lastVisible = r.lastVisible;
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    const CChartFileSeries& s = r.series[static_cast<size_t>(n)];
    for (int l = 0; l < 3; ++l) m_state.names[n][static_cast<size_t>(l)] = s.names[static_cast<size_t>(l)];
    m_state.symbols[n] = s.symbol;
    m_state.penWidths[n] = s.penWidth;
    m_state.layout.seriesScaleSides[n] = s.side;
    m_state.seriesColors[1][n] = s.colorScheme1;
    m_state.seriesColors[0][n] = s.colorScheme0;
  }
  // Derived, not taken from the file: a symbol in slot 1 means a comparison, whatever the copied
  // settings say.
  m_state.settings.compare = m_state.symbols[1].empty() ? 0 : 1;
  for (int p = 0; p < kChartPanes; ++p) {
    const auto pane = static_cast<size_t>(p);
    for (int index : r.paneSeries[pane]) m_state.layout.paneSeries[pane].push_back(index);
    m_state.layout.boxSizes[pane] = r.boxSizes[pane];
    m_state.layout.reversals[pane] = r.reversals[pane];
    m_state.layout.paneKinds[pane] = r.paneKinds[pane];
  }
  m_state.layout.userBoxSize = r.userBoxSize;
  m_state.layout.pointFigureField = r.pointFigureField;
  m_state.layout.brickSize = r.brickSize;
  m_state.layout.userBrickSize = r.userBrickSize;
  CChartToolArrays& tools = m_state.tools.drawing;
  for (int p = 0; p < kChartPanes; ++p) {
    const auto pane = static_cast<size_t>(p);
    for (auto& tool : r.trendLines[pane]) tools.trendLines[pane].push_back(std::move(tool));
    for (auto& tool : r.fibonacci[pane]) tools.fibonacci[pane].push_back(std::move(tool));
    for (auto& tool : r.cvLines[pane]) tools.cvLines[pane].push_back(std::move(tool));
    for (auto& study : r.studies[pane]) m_state.layout.paneStudies[pane].push_back(std::move(study));
  }
  m_state.layout.fontSize = r.fontSize;
  m_state.layout.logFont.height = r.fontSize;
  m_state.layout.logFont.width = 0;
  m_state.live.newBarAlarm = r.newBarAlarm;
  for (size_t j = 0; j < r.blocks.size(); ++j) {
    CChartFileBlock& block = r.blocks[j];
    const int n = static_cast<int>(j);
    // One setting for the whole view, so the last tagged block decides. It runs before the test
    // for bars, since an empty block carries the flag too.
    if (block.tagged) m_state.settings.flatBarMode = block.hideFlat;
    if (block.bars.empty()) continue;
    auto series =
        std::make_unique<CPriceSeries>(m_state.symbols[n], m_state.period, m_state.settings.rangeStart,
                                       m_state.settings.rangeEnd, m_state.settings.autoUpdate, m_view->SeriesOwner());
    // The code comes from the display code; the stored market and display
    // code win over what the symbol directory says.
    series->SetCode(TrimUpper(block.displayCode));
    series->SetDisplayCode(block.displayCode);
    series->SetMarketId(block.market);
    series->SetDecimals(block.decimals);
    series->SetTickSize(block.tickText);
    series->SetSymbolFlags(block.flags[0], block.flags[1], block.flags[2]);
    for (auto& bar : block.bars) series->AddBar(std::move(bar));
    // An untagged block follows the view's setting.
    if (block.tagged ? block.hideFlat != 0 : m_state.settings.flatBarMode > 0) series->HideFlatBars(1);
    // Each series with bars overwrites the value, so the last one's closing price remains.
    if (const CPriceBar* last = series->PeekBar(series->GetBarCount() - 1))
      m_state.layout.lastPriceDrawn = last->GetClose();
    // Shown offline until the next load replaces the bars in full.
    m_view->TakeFileSeries(n, std::move(series));
  }
  // Read after the series were handed to the view. An empty axis leaves the key as it was.
  if (!m_state.timeAxis.empty()) m_state.lastVisibleKey = m_state.timeAxis.back();
  // The view gets the stored mode in full, the state just 0 or 1: a stored 2 passes 2 on and sets
  // colorScheme to 1.
  m_view->SetBackgroundMode(r.settings.colorScheme);
  m_state.settings.colorScheme = r.settings.colorScheme ? 1 : 0;
  m_state.requestCount = r.requestCount;
  m_state.requestFlag = r.requestFlag;
  m_state.layout.layoutHeld = r.manualLayout;
  m_state.layout.paneRects = r.paneRects;
  for (CChartComment& c : r.comments) m_state.tools.comments.push_back(std::move(c));
  m_state.tools.nextNumber = r.nextNumber;
  m_state.layout.paneRatios = r.paneRatios;
  m_state.quiet = r.quiet;
  for (CChartMark& m : r.marks) m_state.tools.marks.push_back(m);
  m_state.layout.maxRightMargin = r.maxRightMargin;
  // The loaded studies are computed at their first use (the first paint
  // asks for them), not here: a connected chart reloads its bars anyway.
  m_state.layout.studiesDeferred = true;
  m_view->RebuildPanes();
  // Takes paneCharts[0] and series 0 only now, as both may have been replaced by the rebuild and
  // by TakeFileSeries.
  AttachSignals(m_state.layout.paneCharts[0].get(), r.signals, m_view->GetSeries(0), m_view->SignalOwner());
  m_view->FinishFileLoad();
}

// Always writes the present version with all tags, in the order in which CChartFileReader::Read
// takes the fields.
void CChartFile::Store(CArchive& ar) {
  ar.WriteInt(kFileKind);
  ar.WriteInt(kFileVersion);
  ar.WriteString(m_state.caption);
  ar.WriteInt(m_state.settings.horzGrid);
  ar.WriteInt(m_state.settings.vertGrid);
  for (int16_t w : m_state.settings.reservedStyles) ar.WriteShort(w);
  ar.WriteShort(m_state.settings.reservedWord);
  m_state.period.Serialize(ar);
  ar.WriteInt(m_state.layout.dataBarsShown);
  ar.WriteInt(m_state.layout.barsOnScreen);
  ar.WriteInt(m_state.layout.rightMargin);
  ar.WriteInt(m_state.lastVisible);
  // All slots are written, empty ones too, so the slot number needs no field.
  ar.WriteShort(kChartSeriesSlots);
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    for (const std::string& name : m_state.names[n]) ar.WriteString(name);
    ar.WriteString(m_state.symbols[n]);
    ar.WriteShort(m_state.penWidths[n]);
    ar.WriteShort(m_state.layout.seriesScaleSides[n]);
    ar.WriteDword(m_state.seriesColors[1][n]);
    ar.WriteDword(m_state.seriesColors[0][n]);
    ar.WriteString(m_state.settings.seriesNameTexts[n]);
  }
  for (const auto& list : m_state.layout.paneSeries) {
    ar.WriteInt(static_cast<int32_t>(list.size()));
    for (int index : list) ar.WriteShort(static_cast<int16_t>(index));
  }
  for (int p = 0; p < kChartPanes; ++p) {
    const auto pane = static_cast<size_t>(p);
    ar.WriteDouble(m_state.layout.boxSizes[pane]);
    ar.WriteInt(m_state.layout.reversals[pane]);
    ar.WriteShort(m_state.layout.paneKinds[pane]);
  }
  ar.WriteDouble(m_state.layout.userBoxSize);
  ar.WriteInt(m_state.layout.pointFigureField);
  // Must follow the pane kinds even if no brick size is in use: without it the reader would shift
  // the kinds above kPanePointFigure by four.
  ar.WriteGuid(kRenkoTag);
  ar.WriteDouble(m_state.layout.brickSize);
  ar.WriteDouble(m_state.layout.userBrickSize);
  // A tool family without a record is left out rather than written half.
  auto records = [](const CChartToolList& list) {
    // Pairs each tool with its finished bytes, because the count comes first and depends on how
    // many tools could be stored. The tool pointer is borrowed from the list; the Gann and Raff
    // loop needs it for the kind.
    std::vector<std::pair<const CChartTool*, std::string>> out;
    for (const auto& tool : list) {
      std::string record;
      if (tool && StoreToolRecord(*tool, record)) out.emplace_back(tool.get(), std::move(record));
    }
    return out;
  };
  const CChartToolArrays& tools = m_state.tools.drawing;
  // These two families store no kind; ReadTools makes kind 1 for both.
  for (const auto* family : {&tools.trendLines, &tools.fibonacci}) {
    for (const CChartToolList& list : *family) {
      const auto kept = records(list);
      ar.WriteShort(static_cast<int16_t>(kept.size()));
      for (const auto& [tool, record] : kept) ar.Write(record);
    }
  }
  for (const CChartToolList& list : tools.cvLines) {
    const auto kept = records(list);
    ar.WriteShort(static_cast<int16_t>(kept.size()));
    for (const auto& [tool, record] : kept) {
      ar.WriteInt(tool->GetKind());
      ar.Write(record);
    }
  }
  StorePaneStudies(ar, m_state.layout.paneStudies);
  ar.WriteInt(m_state.settings.storedSetting);
  ar.WriteInt(m_state.settings.dataTableShown);
  ar.WriteInt(m_state.settings.autoUpdate);
  ar.WriteWord(m_state.layout.fontSize);
  ar.WriteShort(m_state.settings.reservedWord2);
  ar.WriteGuid(kAlarmTag);
  ar.WriteInt(m_state.live.newBarAlarm);
  WriteKey(ar, m_state.settings.rangeStart);
  // Every slot up to the last one with bars gets a block, an empty slot a
  // block without bars, so block j is always series j.
  int32_t blocks = 0;
  for (int n = 0; n < kChartSeriesSlots; ++n)
    if (m_view->GetSeries(n) && m_view->GetSeries(n)->GetBarCount() > 0) blocks = n + 1;
  // The bars are nearly all of the file: room for them and for what follows
  // them at once, since a regrow copies the whole file into fresh pages.
  // Room never written costs no memory.
  size_t barBytes = 0;
  for (int n = 0; n < blocks; ++n)
    if (const CPriceSeries* s = m_view->GetSeries(n))
      barBytes += static_cast<size_t>(s->GetBarCount()) * CPriceBar::kStoredBytes;
  // With 10,000,000 bytes of bars this reserves 12,500,000 + 1,048,576 = 13,548,576 bytes.
  ar.Reserve(barBytes + barBytes / 4 + (size_t{1} << 20));
  ar.WriteInt(blocks);
  for (int n = 0; n < blocks; ++n) {
    CPriceSeries* s = m_view->GetSeries(n);
    ar.WriteGuid(kSeriesTag);
    // Remembered because the bars are shown in full for writing and the old state is restored
    // after them.
    const int32_t hidden = s ? s->AreFlatBarsHidden() : 0;
    ar.WriteInt(hidden);
    if (!s || s->GetBarCount() == 0) {
      ar.WriteInt(0);
      continue;
    }
    // Every bar is stored, the flat ones too.
    if (hidden) s->HideFlatBars(0);
    // Taken after the flat bars are back, since the loop below and the reader both go by this
    // number.
    ar.WriteInt(s->GetBarCount());
    ar.WriteString(s->GetDisplayCode());
    ar.WriteInt(s->GetMarketId());
    ar.WriteInt(s->GetDecimals());
    ar.WriteString(s->GetTickSizeText());
    // For types above kPeriodDaily the three flags are stored as 0, even if the series has the
    // data; its bars are written all the same.
    const bool longPeriod = s->GetPeriod().GetType() <= kPeriodDaily;
    ar.WriteInt(longPeriod && s->HasVolume() ? 1 : 0);
    ar.WriteInt(longPeriod && s->HasTurnover() ? 1 : 0);
    ar.WriteInt(longPeriod && s->HasInterest() ? 1 : 0);
    for (int32_t i = 0; i < s->GetBarCount(); ++i) s->PeekBar(i)->Serialize(ar);
    if (hidden) s->HideFlatBars(1);
  }
  ar.WriteShort(static_cast<int16_t>(m_view->GetBackgroundMode()));
  ar.WriteInt(m_state.requestCount);
  ar.WriteInt(m_state.requestFlag);
  ar.WriteInt(m_state.layout.layoutHeld);
  for (const CChartRect& rect : m_state.layout.paneRects) WriteRect(ar, rect);
  // Written even without comments: it stands before the count and marks the texts as UTF-8.
  ar.WriteGuid(kCommentTag);
  const auto& comments = m_state.tools.comments;
  ar.WriteInt(static_cast<int32_t>(comments.size()));
  if (!comments.empty()) {
    ar.WriteGuid(kMarkWordTag);
    ar.WriteGuid(kCommentLookTag);
    for (const CChartComment& c : comments) {
      ar.WriteInt(c.bar);
      ar.WriteDouble(c.value);
      WriteRect(ar, c.rect);
      ar.WriteString(c.text);
      ar.WriteDword(c.markWord);
      WriteKey(ar, c.time);
      ar.WriteInt(c.anchorToData);
      WriteLogFont(ar, c.font);
      ar.WriteDword(c.textColor);
      ar.WriteInt(c.frameColorIndex);
      ar.WriteInt(c.frameStyle);
      ar.WriteInt(c.frameWidth);
      ar.WriteInt(c.fillColorIndex);
    }
  }
  ar.WriteGuid(kIntradayTag);
  ar.WriteInt(m_state.settings.intraday);
  ar.WriteGuid(kRenderTag);
  ar.WriteInt(m_state.settings.renderMode == kChartRenderClosingOpening ? 1 : 0);
  ar.WriteGuid(kLayoutTag);
  for (float ratio : m_state.layout.paneRatios) ar.WriteFloat(ratio);
  ar.WriteString(m_state.settings.viewText);
  ar.WriteInt(m_state.settings.linked);
  if (m_state.settings.linked == 1) ar.WriteString(m_state.settings.linkedKey);
  ar.WriteGuid(kSignalTag);
  StoreSignals(ar, m_state.layout.paneCharts[0].get());
  ar.WriteGuid(kQuietTag);
  ar.WriteInt(m_state.quiet);
  ar.WriteGuid(kRatioTag);
  ar.WriteDouble(m_state.settings.widthRatio);
  ar.WriteDouble(m_state.settings.heightRatio);
  ar.WriteGuid(kLockTag);
  ar.WriteInt(m_state.settings.symbolLocked);
  ar.WriteGuid(kFourStyleTag);
  ar.WriteInt(m_state.settings.fourStyle);
  ar.WriteGuid(kMarkTag);
  const auto& marks = m_state.tools.marks;
  ar.WriteInt(static_cast<int32_t>(marks.size()));
  for (const CChartMark& m : marks) {
    // The eight integers in the order ReadMark takes them. The casts give the list a single type,
    // which the loop over a braced list needs.
    for (int32_t w : {m.point.x, m.point.y, m.arrowLength, m.arrowHeight, m.arrowWidth, static_cast<int32_t>(m.kind),
                      static_cast<int32_t>(m.anchored ? 1 : 0), m.bar})
      ar.WriteInt(w);
    ar.WriteDouble(m.value);
    WriteKey(ar, m.time);
    ar.WriteInt(m.borderIndex);
    ar.WriteInt(m.fillIndex);
    for (int32_t w : m.spare) ar.WriteInt(w);
  }
  ar.WriteGuid(kMarginTag);
  ar.WriteInt(m_state.layout.maxRightMargin);
  ar.WriteGuid(kSessionTag);
  ar.WriteInt(m_state.settings.fullyBySession);
  // Comes after the last section, where Serialize reads it back once Read is done. It has no tag,
  // so its bytes are taken only if the reading side has a formula object too.
  if (m_state.live.spread) m_state.live.spread->Serialize(ar);
}
