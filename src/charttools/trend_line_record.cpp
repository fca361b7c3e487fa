// The line tool's record, in the chart file and on the clipboard, and the
// style changes its pages make: a fixed part, then sections that each open
// with a 16-byte tag so that files written before a section existed still
// load and the optional sections can be left out.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "charttools/tool_geometry.h"
#include "charttools/trend_line.h"
#include "platform/archive.h"
#include "settings/app_settings.h"

namespace {

const CGuid kStyleTag = CGuid::FromFields(0x11B7F927, 0xFCAD, 0x459D, {0x87, 0x65, 0xD8, 0xB6, 0x52, 0xDC, 0x20, 0xC0});
const CGuid kHiddenTag =
    CGuid::FromFields(0x28128278, 0x9BC4, 0x4933, {0xB5, 0xF8, 0xD6, 0x6C, 0xB5, 0x61, 0x32, 0x13});
const CGuid kThirdPointTag =
    CGuid::FromFields(0xD15F9E74, 0x678C, 0x473C, {0xB2, 0x01, 0x5D, 0x1C, 0x9C, 0xAD, 0x82, 0x28});
const CGuid kFillTag = CGuid::FromFields(0x5774FEAA, 0x39B7, 0x46CF, {0xAC, 0xC2, 0x0C, 0xF9, 0x1D, 0x7C, 0x1B, 0x0B});
const CGuid kDrawValueTag =
    CGuid::FromFields(0x6355AACE, 0x78D6, 0x4E0A, {0x86, 0x33, 0xE2, 0x02, 0x1A, 0xD3, 0xE2, 0x26});

// The option text of the draw-value section: a version stamp between two
// 0x1F characters, then the flag.
constexpr int kOptionStamp = 20200813;

// The palette has 28 colours; anything else is drawn and kept as 23.
int32_t PaletteIndex(int32_t index) { return index >= 0 && index < 28 ? index : 23; }

// The decimal number at the start of the text, as the C library reads it.
long LeadingNumber(const std::string& text) {
  char* end = nullptr;
  return std::strtol(text.c_str(), &end, 10);
}

}  // namespace

bool CTrendLine::SetPrice(int i, double price) {
  if (i < 0 || i > 2 || !charttools::IsUsable(price)) return false;
  m_price[static_cast<size_t>(i)] = price;
  return true;
}

void CTrendLine::SetStyle(int32_t color, int32_t width, int32_t style, bool fill, int32_t fillColor) {
  m_color = PaletteIndex(color);
  m_width = std::clamp(width, 1, 8);
  m_style = style >= 0 && style <= 8 ? style : 0;
  const bool fillable = m_kind >= 5 && m_kind <= 7;
  if (fillable) {
    m_fill = fill ? 1 : 0;
    m_fillColor = PaletteIndex(fillColor);
  }
  CAppSettings& s = AppSettings();
  // Kinds 1 and 2 share the trend line's defaults.
  static constexpr std::array<int, 9> kStyleOfKind = {kToolTrend,     kToolTrend,      kToolTrend,
                                                      kToolVertical,  kToolHorizontal, kToolEllipse,
                                                      kToolRectangle, kToolTriangle,   kToolPitchfork};
  DrawingToolStyle& stored = s.m_drawingTools[static_cast<size_t>(kStyleOfKind[static_cast<size_t>(m_kind)])];
  stored.dwColor = static_cast<uint32_t>(m_color);
  stored.nWidth = m_width;
  stored.nStyle = m_style;
  if (fillable) {
    const int shape = m_kind == 5 ? kShapeEllipse : m_kind == 6 ? kShapeRectangle : kShapeTriangle;
    s.m_shapeFills[static_cast<size_t>(shape)].bFill = static_cast<uint32_t>(m_fill);
    s.m_shapeFills[static_cast<size_t>(shape)].dwColor = static_cast<uint32_t>(m_fillColor);
  }
  s.SaveDrawingToolStyles();
}

void CTrendLine::SetExtendRight(bool on) {
  m_extendRight = on ? 1 : 0;
  CAppSettings& s = AppSettings();
  s.m_bExtendTrend = m_extendRight;
  s.SaveDrawingToolStyles();
}

void CTrendLine::Store(CArchive& ar) const {
  ar.WriteInt(m_extendRight);
  ar.WriteWord(static_cast<uint16_t>(m_kind));
  ar.WriteDouble(m_price[0]);
  ar.WriteDouble(m_price[1]);
  ar.WriteDouble(m_reservedValue);
  for (int i = 0; i < 2; ++i) {
    ar.WriteInt(m_pt[static_cast<size_t>(i)].x);
    ar.WriteInt(m_pt[static_cast<size_t>(i)].y);
  }
  ar.WriteShort(m_pane);
  CTimeKey first = m_firstKey;
  CTimeKey last = m_lastKey;
  first.Serialize(ar);
  last.Serialize(ar);
  ar.WriteInt(m_reservedInt);
  ar.WriteInt(m_firstBar);
  ar.WriteInt(m_lastBar);

  ar.WriteGuid(kStyleTag);
  ar.WriteInt(m_width);
  ar.WriteShort(static_cast<int16_t>(m_color));
  ar.WriteShort(static_cast<int16_t>(m_style));

  ar.WriteGuid(kHiddenTag);
  ar.WriteInt(m_hidden);

  ar.WriteGuid(kThirdPointTag);
  ar.WriteInt(m_pt[2].x);
  ar.WriteInt(m_pt[2].y);
  ar.WriteDouble(m_price[2]);
  ar.WriteInt(m_middleBar);
  CTimeKey middle = m_middleKey;
  middle.Serialize(ar);

  if (m_fill) {
    ar.WriteGuid(kFillTag);
    ar.WriteInt(m_fill);
    ar.WriteShort(static_cast<int16_t>(m_fillColor));
  }
  if (m_drawValue) {
    char option[32];
    std::snprintf(option, sizeof option, "%c%08d%c%d", 0x1F, kOptionStamp, 0x1F, 1);
    ar.WriteGuid(kDrawValueTag);
    ar.WriteString(option);
  }
}

bool CTrendLine::Load(CArchive& ar) {
  // Read into a copy: a record that does not read leaves this tool as it was.
  CTrendLine t(*this);
  try {
    t.m_extendRight = ar.ReadInt() != 0 ? 1 : 0;
    const int kind = ar.ReadWord();
    t.m_price[0] = ar.ReadDouble();
    t.m_price[1] = ar.ReadDouble();
    t.m_reservedValue = ar.ReadDouble();
    for (int i = 0; i < 2; ++i) {
      t.m_pt[static_cast<size_t>(i)].x = ar.ReadInt();
      t.m_pt[static_cast<size_t>(i)].y = ar.ReadInt();
    }
    const int16_t pane = ar.ReadShort();
    t.m_firstKey.Serialize(ar);
    t.m_lastKey.Serialize(ar);
    t.m_reservedInt = ar.ReadInt();
    t.m_firstBar = ar.ReadInt();
    t.m_lastBar = ar.ReadInt();
    if (kind < 1 || kind > 8 || pane < 0 || pane > 5) return false;
    t.m_kind = kind;
    t.m_pane = pane;

    // Sections an older file lacks keep what a new tool holds.
    t.m_width = 1;
    t.m_color = 23;
    t.m_style = 0;
    if (ar.ReadGuidTag(kStyleTag)) {
      t.m_width = ar.ReadInt();
      t.m_color = ar.ReadShort();
      t.m_style = ar.ReadShort();
    }
    t.m_hidden = 0;
    if (ar.ReadGuidTag(kHiddenTag)) t.m_hidden = ar.ReadInt() != 0 ? 1 : 0;
    t.m_pt[2] = {};
    t.m_price[2] = 0;
    t.m_middleBar = 0;
    if (ar.ReadGuidTag(kThirdPointTag)) {
      t.m_pt[2].x = ar.ReadInt();
      t.m_pt[2].y = ar.ReadInt();
      t.m_price[2] = ar.ReadDouble();
      t.m_middleBar = ar.ReadInt();
      t.m_middleKey.Serialize(ar);
    }
    // A loaded three-point figure is always complete.
    t.m_triangleComplete = kind == 7 ? 1 : 0;
    t.m_pitchforkComplete = kind == 8 ? 1 : 0;
    t.m_fill = 0;
    t.m_fillColor = 23;
    if (ar.ReadGuidTag(kFillTag)) {
      t.m_fill = ar.ReadInt() != 0 ? 1 : 0;
      t.m_fillColor = ar.ReadShort();
    }
    t.m_drawValue = 0;
    if (ar.ReadGuidTag(kDrawValueTag)) {
      const std::string option = ar.ReadString();
      if (option.size() > 10 && LeadingNumber(option.substr(10)) == 1) t.m_drawValue = 1;
    }
  } catch (const CArchiveException&) {
    return false;
  }
  for (double price : t.m_price)
    if (!charttools::IsUsable(price)) return false;
  // Values outside the palette, the pen styles or the widths a page offers
  // are repaired rather than refused, so one odd tool does not lose a file.
  t.m_color = PaletteIndex(t.m_color);
  t.m_fillColor = PaletteIndex(t.m_fillColor);
  if (t.m_style < 0 || t.m_style > 8) t.m_style = 0;
  t.m_width = std::clamp(t.m_width, 1, 8);
  t.m_region.Clear();
  t.m_handleRegions = {};
  t.m_handlesSet = false;
  t.m_hitHandle = -1;
  t.m_movePending = false;
  t.m_dragging = false;
  t.m_clicks = -1;
  *this = std::move(t);
  return true;
}
