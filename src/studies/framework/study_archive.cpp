// The study block of the chart file (and of chart templates). Derived
// studies let this block go first and write their parameters after it.
//
// Layout (little-endian): scale side (u16), series index (i16), price field
// (i32); tag S1 then five style records of 22 bytes: line type, width and
// colour index (16 bits each), second colour (i32), bar flags (u32) and two
// reserved words (written 0) -- without S1 the records are the older 6 bytes
// (line type, width, colour index); file marker (i16); window count (i32) and
// its doubles; command id (i32); displacement (i32); multiplier (double);
// horizontal line count (i32) and lines of 14 bytes (value, colour, width,
// pen style); tag S2 and the popup flag (i32); tag S3, the alert item count
// (i32) and 40-byte items; tag S4 and the sound flag (i32).
//
// A tag that is not found (another tag, other data or the end) is pushed
// back and its part keeps the constructor's values, so older files load.
// The block comes from shared files: every count is checked against the
// bytes left before anything is kept.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/archive.h"
#include "studies/framework/study.h"

namespace {

const CGuid& StyleTag() {
  static const CGuid tag =
      CGuid::FromFields(0x0B17FF56, 0x7A7E, 0x4AA9, {0xBA, 0x64, 0x42, 0x0A, 0x39, 0x00, 0xFD, 0x21});
  return tag;
}
const CGuid& PopupTag() {
  static const CGuid tag =
      CGuid::FromFields(0xB2C6A44F, 0xCDBB, 0x4950, {0xA8, 0x3E, 0xE2, 0xEC, 0xBA, 0xE6, 0x99, 0x74});
  return tag;
}
const CGuid& MinderTag() {
  static const CGuid tag =
      CGuid::FromFields(0xB6209A3C, 0xB05A, 0x4343, {0x81, 0x43, 0x01, 0x7B, 0x9E, 0x2C, 0xD8, 0xDB});
  return tag;
}
const CGuid& SoundTag() {
  static const CGuid tag =
      CGuid::FromFields(0xB3F04A8F, 0xCEE5, 0x4A06, {0x90, 0xEE, 0xFF, 0x76, 0xF3, 0x81, 0x44, 0xD6});
  return tag;
}

constexpr int kStoredStyles = 5;
constexpr size_t kHorizonLineSize = 14;
constexpr size_t kMinderItemSize = 40;

// A signed 32-bit count of records of `size` bytes; a negative count or one
// the data left cannot hold is damage.
size_t ReadBoundedCount(CArchive& ar, size_t size, const char* what) {
  const int32_t count = ar.ReadInt();
  if (count < 0 || static_cast<uint64_t>(count) * size > ar.GetRemaining())
    throw CArchiveException(CArchiveException::kBadCount, std::string("study block: bad ") + what + " count");
  return static_cast<size_t>(count);
}

}  // namespace

void CStudy::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteWord(static_cast<uint16_t>(m_scaleSide));
    ar.WriteShort(m_seriesIndex);
    ar.WriteInt(m_priceField);
    ar.WriteGuid(StyleTag());
    for (int n = 0; n < kStoredStyles; ++n) {
      const CStudyLineStyle& style = GetStyle(n);
      ar.WriteWord(static_cast<uint16_t>(style.lineType));
      ar.WriteWord(static_cast<uint16_t>(style.width));
      ar.WriteWord(static_cast<uint16_t>(style.color));
      ar.WriteInt(style.color2);
      ar.WriteDword(style.barFlags);
      ar.WriteDword(0);
      ar.WriteDword(0);
    }
    ar.WriteShort(m_fileMarker);
    ar.WriteInt(static_cast<int32_t>(m_window.size()));
    for (double v : m_window) ar.WriteDouble(v);
    ar.WriteInt(m_commandId);
    ar.WriteInt(m_displacement);
    ar.WriteDouble(m_multiplier);
    ar.WriteInt(static_cast<int32_t>(m_horizonLines.size()));
    for (const CHorizonLine& line : m_horizonLines) {
      ar.WriteDouble(line.value);
      ar.WriteWord(static_cast<uint16_t>(line.color));
      ar.WriteWord(static_cast<uint16_t>(line.width));
      ar.WriteWord(static_cast<uint16_t>(line.penStyle));
    }
    ar.WriteGuid(PopupTag());
    ar.WriteInt(m_popupNotice);
    ar.WriteGuid(MinderTag());
    ar.WriteInt(static_cast<int32_t>(m_minderItems.size()));
    for (const auto& item : m_minderItems) item->Serialize(ar);
    ar.WriteGuid(SoundTag());
    ar.WriteInt(m_soundAlarm);
    return;
  }

  m_needRecalc = 1;
  // Everything is read into locals first: a block that turns out damaged
  // half-way throws and leaves the study as it was.
  const int16_t scaleSide = static_cast<int16_t>(ar.ReadWord());
  const int16_t seriesIndex = ar.ReadShort();
  const int32_t priceField = ar.ReadInt();

  std::array<CStudyLineStyle, kStoredStyles> styles{};
  for (int n = 0; n < kStoredStyles; ++n) styles[static_cast<size_t>(n)] = GetStyle(n);
  if (ar.ReadGuidTag(StyleTag())) {
    for (CStudyLineStyle& style : styles) {
      style.lineType = ar.ReadShort();
      style.width = ar.ReadShort();
      style.color = ar.ReadShort();
      style.color2 = ar.ReadInt();
      style.barFlags = ar.ReadDword();
      ar.ReadDword();
      ar.ReadDword();
    }
  } else {
    for (CStudyLineStyle& style : styles) {
      style.lineType = ar.ReadShort();
      style.width = ar.ReadShort();
      style.color = ar.ReadShort();
    }
  }

  const int16_t fileMarker = ar.ReadShort();
  const size_t windowCount = ReadBoundedCount(ar, sizeof(double), "window");
  std::vector<double> window;
  window.reserve(windowCount);
  for (size_t i = 0; i < windowCount; ++i) window.push_back(ar.ReadDouble());
  const int32_t commandId = ar.ReadInt();
  const int32_t displacement = ar.ReadInt();
  const double multiplier = ar.ReadDouble();

  const size_t lineCount = ReadBoundedCount(ar, kHorizonLineSize, "horizontal line");
  std::vector<CHorizonLine> lines(lineCount);
  for (CHorizonLine& line : lines) {
    line.value = ar.ReadDouble();
    line.color = ar.ReadShort();
    line.width = ar.ReadShort();
    line.penStyle = ar.ReadShort();
  }

  int32_t popupNotice = m_popupNotice;
  if (ar.ReadGuidTag(PopupTag())) popupNotice = ar.ReadInt();

  CStudyMinderList items;
  if (ar.ReadGuidTag(MinderTag())) {
    const size_t itemCount = ReadBoundedCount(ar, kMinderItemSize, "alert item");
    for (size_t i = 0; i < itemCount; ++i) {
      auto item = std::make_unique<CStudyMinderItem>();
      item->Serialize(ar);
      // Only items the alert check can act on are kept.
      if (item->IsValid()) items.push_back(std::move(item));
    }
  }

  int32_t soundAlarm = m_soundAlarm;
  if (ar.ReadGuidTag(SoundTag())) soundAlarm = ar.ReadInt();

  // A side or series the chart does not have would leave the study on no
  // scale or no series: the right scale and the first series instead.
  m_scaleSide = scaleSide >= 10 && scaleSide <= 12 ? scaleSide : 11;
  m_seriesIndex = seriesIndex >= 0 && seriesIndex <= 2 ? seriesIndex : 0;
  m_priceField = priceField;
  for (int n = 0; n < kStoredStyles; ++n) Style(n) = styles[static_cast<size_t>(n)];
  m_fileMarker = fileMarker;
  m_window.insert(m_window.end(), window.begin(), window.end());
  m_commandId = commandId;
  m_displacement = displacement;
  m_multiplier = multiplier;
  m_horizonLines = std::move(lines);
  m_popupNotice = popupNotice;
  for (auto& item : items) m_minderItems.push_back(std::move(item));
  m_soundAlarm = soundAlarm;
}

bool CopyStudy(const CStudy& from, CStudy& to) {
  if (&from == &to || from.GetType() != to.GetType()) return false;
  CArchive out;
  // Storing reads the study only; Serialize is one operation for both
  // directions, hence the cast.
  const_cast<CStudy&>(from).Serialize(out);
  CArchive in(out.TakeBuffer());
  // Reading appends the window and the alert items: start the copy from
  // none so it ends with exactly those of `from`.
  to.ClearValues();
  to.MinderItems().clear();
  try {
    to.Serialize(in);
  } catch (const CArchiveException&) {
    return false;
  }
  return true;
}
