// The chart's make-up as a template, and a template applied to it. A
// template comes from a file the user may have been given, so it is read
// whole into a staging record first: a short or damaged template changes
// nothing. The commands and the files are the template commands' part.
#include "chart/chart_template.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_element.h"
#include "chart/chart_file.h"
#include "chart/chart_signal.h"
#include "chart/chart_view_layout.h"
#include "platform/archive.h"
#include "settings/app_settings.h"

namespace {

// Turns the chart's state and the application's style settings into one byte string and back.
// BuildTemplate and ReadTemplate share one field order, so a field added, dropped or resized in
// one must change in the other. Bytes go through ReadTemplate into a CChartTemplateRecord, and
// ApplyTemplateRecord then writes that record to m_state, the settings and the view. Both
// directions choose the settings' colour set by the view's background mode.
const CGuid kTagB = CGuid::FromFields(0xF3D1C18D, 0xC89E, 0x4C11, {0x80, 0xD9, 0x18, 0xC0, 0x2C, 0x7B, 0x90, 0x5C});
const CGuid kTagA = CGuid::FromFields(0x73442A65, 0xCF5D, 0x4033, {0xB9, 0x16, 0x99, 0x3F, 0x04, 0x39, 0x98, 0x35});
const CGuid kTagC = CGuid::FromFields(0x8A7CB432, 0x4473, 0x4D98, {0x92, 0xF7, 0x4C, 0x79, 0x66, 0x7F, 0x89, 0x53});

// ReadTemplate refuses a chart type outside 0 to 6, because ApplyTemplateRecord uses it unchecked
// as an index into each symbol's type styles.
constexpr int kChartTypes = 7;

[[noreturn]] void Damaged(const std::string& what) {
  throw CArchiveException(CArchiveException::kGeneric, "chart template: " + what);
}

// The scheme's index into the settings' white (0) and black (1) sets; the
// chart-type colours and the text colours take the other set.
size_t SchemeSet(int32_t scheme) { return scheme == 0 ? kSchemeWhite : kSchemeBlack; }
size_t OtherSet(int32_t scheme) { return scheme == 0 ? kSchemeBlack : kSchemeWhite; }

// Accepts two runs of consecutive kinds and the empty pane. A new kind numbered outside these runs
// must be added here, or ReadTemplate refuses each template that holds it.
bool IsPaneKind(int kind) {
  return (kind >= kPanePlain && kind <= kPaneHeikinAshi) || (kind >= kPaneVolumeBars && kind <= kPaneInterest) ||
         kind == kPaneEmpty;
}

// On these periods ApplyTemplateRecord turns candle and Heikin-Ashi panes into line panes.
bool IsTickPeriod(int32_t type) { return type == kPeriodPerChange || type == kPeriodPerTick; }

}  // namespace

// Staging copy of a template. The initial values matter where a tag is absent: count, scheme and
// barCount then keep them, and the has-flags tell the apply step to leave the chart's own values.
// It owns the studies and signals it has read, so they are freed with it if reading throws.
struct CChartTemplateRecord {
  int32_t chartType = 0;
  bool hasB = false;
  int32_t count = 0;
  int32_t scheme = 1;
  uint16_t seriesCount = 0;
  uint32_t backColor = 0;
  struct TypeStyle {
    uint32_t up = 0, down = 0;
    int32_t width = 0;
  };
  // Only the first seriesCount entries of the per-series arrays are filled; the apply loops stop
  // at the same count, so the chart's further series keep their looks.
  std::array<TypeStyle, kChartSeriesSlots> typeStyles{};
  struct SeriesLook {
    uint32_t color1 = 0, color0 = 0;
    uint16_t pen = 1, side = 11;
  };
  std::array<SeriesLook, kChartSeriesSlots> series{};
  uint32_t grid1 = 0, grid0 = 0;
  int32_t stored = 250;
  uint16_t horzStyle = 1, vertStyle = 2, viewSide = 11;
  int32_t viewMode = 1;
  uint16_t fontSize = 15;
  uint16_t stored16 = 0;
  std::array<int16_t, kChartPanes> paneKinds{};
  CChartPaneStudies studies;
  bool hasA = false;
  CChartSignalList signals;
  int32_t gridColor = 0, gridStyle = 0;
  uint16_t gridWidth = 1;
  std::array<std::array<uint32_t, 2>, kChartSeriesSlots> textPrice{};
  int32_t margin = 5, upFilled = 0, downFilled = 1, showX = 1, showY = 0;
  bool hasC = false;
  int32_t barCount = 300;
};

namespace {

// Reads strictly front to back and throws at the first value it can't accept. It touches nothing
// but the record, which is what lets a caller drop a half-read template.
void ReadTemplate(CArchive& ar, CChartTemplateRecord& r) {
  if (ar.ReadDword() != kTemplateMagic) Damaged("This file is not a template!");
  r.chartType = ar.ReadInt();
  if (r.chartType < 0 || r.chartType >= kChartTypes) Damaged("chart type " + std::to_string(r.chartType));
  ar.ReadInt();  // the period kind is the general page's
  r.hasB = ar.ReadGuidTag(kTagB);
  if (r.hasB) {
    r.count = ar.ReadInt();
    // Any nonzero scheme becomes 1, so later code meets only 0 and 1.
    r.scheme = ar.ReadInt() != 0 ? 1 : 0;
  }
  r.seriesCount = ar.ReadWord();
  // The count comes from the file and bounds the loops over fixed arrays below: 3 passes, 4 throws
  // before an entry past the end is written.
  if (r.seriesCount > kChartSeriesSlots) Damaged("series count " + std::to_string(r.seriesCount));
  r.backColor = ar.ReadDword();
  for (uint16_t n = 0; n < r.seriesCount; ++n) {
    auto& t = r.typeStyles[n];
    t.up = ar.ReadDword();
    t.down = ar.ReadDword();
    t.width = ar.ReadInt();
  }
  for (uint16_t n = 0; n < r.seriesCount; ++n) {
    auto& s = r.series[n];
    s.color1 = ar.ReadDword();
    s.color0 = ar.ReadDword();
    s.pen = ar.ReadWord();
    s.side = ar.ReadWord();
  }
  r.grid1 = ar.ReadDword();
  r.grid0 = ar.ReadDword();
  r.stored = ar.ReadInt();
  r.horzStyle = ar.ReadWord();
  r.vertStyle = ar.ReadWord();
  r.viewSide = ar.ReadWord();
  r.viewMode = ar.ReadInt();
  r.fontSize = ar.ReadWord();
  r.stored16 = ar.ReadWord();
  for (int16_t& kind : r.paneKinds) {
    // The writer stored the signed kind as an unsigned word; the cast back restores it before the
    // check.
    kind = static_cast<int16_t>(ar.ReadWord());
    if (!IsPaneKind(kind)) Damaged("pane kind " + std::to_string(kind));
  }
  ReadPaneStudies(ar, r.studies);
  r.hasA = ar.ReadGuidTag(kTagA);
  if (r.hasA) ReadSignals(ar, r.signals);
  r.gridColor = ar.ReadInt();
  r.gridWidth = ar.ReadWord();
  r.gridStyle = ar.ReadInt();
  for (uint16_t n = 0; n < r.seriesCount; ++n) {
    r.textPrice[n][0] = ar.ReadDword();
    r.textPrice[n][1] = ar.ReadDword();
  }
  r.margin = ar.ReadInt();
  r.upFilled = ar.ReadInt();
  r.downFilled = ar.ReadInt();
  r.showX = ar.ReadInt();
  r.showY = ar.ReadInt();
  r.hasC = ar.ReadGuidTag(kTagC);
  if (r.hasC) r.barCount = ar.ReadInt();
}

}  // namespace

std::string CChartFile::BuildTemplate() {
  const CAppSettings& s = AppSettings();
  const int32_t scheme = m_view->GetBackgroundMode();
  const int16_t priceKind = m_state.layout.paneKinds[0];
  // The chart type is the price pane's distance from kPaneLine, when that is 0 to 4: a kind of
  // kPaneLine + 3 gives 3. Any other kind is saved as type 0.
  const int32_t k = priceKind - kPaneLine >= 0 && priceKind - kPaneLine <= 4 ? priceKind - kPaneLine : 0;
  CArchive ar;
  ar.WriteDword(kTemplateMagic);
  ar.WriteInt(k);
  ar.WriteInt(CBarPeriod::KindOfType(m_state.period.GetType()));
  ar.WriteGuid(kTagB);
  ar.WriteInt(m_state.period.GetCount());
  ar.WriteInt(scheme);
  ar.WriteWord(kChartSeriesSlots);
  ar.WriteDword(s.m_nChartBackColor[SchemeSet(scheme)]);
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    const ChartTypeStyle& t = s.m_chartSymbols[static_cast<size_t>(n)].types[static_cast<size_t>(k)];
    ar.WriteDword(t.dwUpColor[OtherSet(scheme)]);
    ar.WriteDword(t.dwDownColor[OtherSet(scheme)]);
    // Widths are stored one lower than in the settings: 3 is written as 2, and applying adds the 1
    // again.
    ar.WriteInt(t.nWidth - 1);
  }
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    ar.WriteDword(m_state.seriesColors[1][n]);
    ar.WriteDword(m_state.seriesColors[0][n]);
    ar.WriteWord(static_cast<uint16_t>(m_state.penWidths[n]));
    ar.WriteWord(static_cast<uint16_t>(m_state.layout.seriesScaleSides[n]));
  }
  ar.WriteDword(m_state.layout.gridColor[1]);
  ar.WriteDword(m_state.layout.gridColor[0]);
  ar.WriteInt(m_state.settings.storedSetting);
  ar.WriteWord(static_cast<uint16_t>(m_state.settings.horzGridStyle));
  ar.WriteWord(static_cast<uint16_t>(m_state.settings.vertGridStyle));
  ar.WriteWord(static_cast<uint16_t>(m_state.layout.viewScaleSide));
  ar.WriteInt(m_state.settings.templateViewMode);
  ar.WriteWord(m_state.layout.fontSize);
  ar.WriteWord(static_cast<uint16_t>(m_state.settings.reservedWord2));
  for (int16_t kind : m_state.layout.paneKinds) ar.WriteWord(static_cast<uint16_t>(kind));
  StorePaneStudies(ar, m_state.layout.paneStudies);
  ar.WriteGuid(kTagA);
  StoreSignals(ar, m_state.layout.paneCharts[0].get());
  ar.WriteInt(s.m_nChartGridColor[SchemeSet(scheme)]);
  ar.WriteWord(static_cast<uint16_t>(s.m_nChartGridWidth[SchemeSet(scheme)]));
  ar.WriteInt(s.m_nChartGridStyle[SchemeSet(scheme)]);
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    const ChartSymbolStyle& style = s.m_chartSymbols[static_cast<size_t>(n)];
    ar.WriteDword(style.dwTextColor[OtherSet(scheme)]);
    ar.WriteDword(style.dwPriceColor[OtherSet(scheme)]);
  }
  ar.WriteInt(s.m_nXMargin);
  ar.WriteInt(s.m_bUpFilled);
  ar.WriteInt(s.m_bDownFilled);
  ar.WriteInt(m_state.settings.horzGrid);
  ar.WriteInt(m_state.settings.vertGrid);
  ar.WriteGuid(kTagC);
  ar.WriteInt(m_state.requestCount);
  return ar.TakeBuffer();
}

// Reading must finish before the apply step starts, since that step has no way back once it has
// begun to overwrite the chart.
void CChartFile::ApplyTemplateBytes(const std::string& bytes, bool chosen) {
  CChartTemplateRecord record;
  CArchive ar(bytes);
  ReadTemplate(ar, record);
  ApplyTemplateRecord(record, chosen);
}

// Takes the record by non-const reference because its studies are moved out, so a record can be
// applied once only. With chosen false, the chart keeps its period, scheme and price pane kind.
void CChartFile::ApplyTemplateRecord(CChartTemplateRecord& r, bool chosen) {
  CAppSettings& s = AppSettings();
  // A changed period waits in this copy: on a 5-minute chart with a template count of 15,
  // m_state.period stays at 5 until the comparison at the end decides how to switch.
  CBarPeriod period = m_state.period;
  if (chosen && r.hasB) {
    // Only the counted periods take the template's count.
    if ((m_state.period.GetType() == kPeriodXMinutes || m_state.period.GetType() == kPeriodTickPeriod) && r.count > 0)
      period = CBarPeriod(m_state.period.GetType(), r.count);
    // The mode has to be set before it is read back below, because that value selects the colour
    // set for the settings written from here on.
    m_view->SetBackgroundMode(r.scheme);
    m_state.settings.colorScheme = r.scheme;
  }
  const int32_t scheme = m_view->GetBackgroundMode();
  s.m_nChartBackColor[SchemeSet(scheme)] = r.backColor;
  for (uint16_t n = 0; n < r.seriesCount; ++n) {
    ChartTypeStyle& t = s.m_chartSymbols[n].types[static_cast<size_t>(r.chartType)];
    t.dwUpColor[OtherSet(scheme)] = r.typeStyles[n].up;
    t.dwDownColor[OtherSet(scheme)] = r.typeStyles[n].down;
    t.nWidth = r.typeStyles[n].width + 1;
    m_state.seriesColors[1][n] = r.series[n].color1;
    m_state.seriesColors[0][n] = r.series[n].color0;
    m_state.penWidths[n] = static_cast<int16_t>(r.series[n].pen);
    m_state.layout.seriesScaleSides[n] = static_cast<int16_t>(r.series[n].side);
  }
  m_state.layout.gridColor[1] = r.grid1;
  m_state.layout.gridColor[0] = r.grid0;
  m_state.settings.storedSetting = r.stored;
  // The word turns signed before the clamp, so 7 becomes 2 and 65535, read as -1, becomes 0.
  m_state.settings.horzGridStyle = std::clamp<int16_t>(static_cast<int16_t>(r.horzStyle), 0, 2);
  m_state.settings.vertGridStyle = std::clamp<int16_t>(static_cast<int16_t>(r.vertStyle), 0, 2);
  // A side outside 10 to 12 leaves the chart's present side in place.
  if (r.viewSide >= 10 && r.viewSide <= 12) m_state.layout.viewScaleSide = static_cast<int16_t>(r.viewSide);
  m_state.settings.templateViewMode = r.viewMode != 0 ? 1 : 0;
  if (r.fontSize > 0) m_state.layout.fontSize = r.fontSize;
  m_state.settings.reservedWord2 = static_cast<int16_t>(r.stored16);

  // Remembered before the template's kinds overwrite it, for the default template's sake.
  const int16_t priceKind = m_state.layout.paneKinds[0];
  // Studies hold a bare pointer to their pane's element, so they go before the elements do.
  for (CChartStudyList& list : m_state.layout.paneStudies) list.clear();
  m_view->DeleteAllPaneCharts();
  m_state.layout.paneKinds = r.paneKinds;
  // The present period serves here although a new one may be pending, since only its count can
  // differ, not its type.
  const bool tickChart = IsTickPeriod(m_state.period.GetType());
  for (int16_t& kind : m_state.layout.paneKinds)
    if (tickChart && (kind == kPaneCandle || kind == kPaneHeikinAshi)) kind = kPaneLine;
  // The default template never changes the price chart type.
  if (!chosen) m_state.layout.paneKinds[0] = priceKind;
  // Checked again because the price kind put back just above did not pass through the loop.
  if (tickChart && (m_state.layout.paneKinds[0] == kPaneCandle || m_state.layout.paneKinds[0] == kPaneHeikinAshi))
    m_state.layout.paneKinds[0] = kPaneLine;
  m_view->ValidateChartKinds();
  for (int p = 0; p < kChartPanes; ++p)
    for (auto& study : r.studies[static_cast<size_t>(p)])
      m_state.layout.paneStudies[static_cast<size_t>(p)].push_back(std::move(study));
  // Comes after the studies are in their lists and before the signals, which need the price pane's
  // element in place of the deleted one.
  m_view->RebuildPanes();
  AttachSignals(m_state.layout.paneCharts[0].get(), r.signals, m_view->GetSeries(0), m_view->SignalOwner());
  s.m_nChartGridColor[SchemeSet(scheme)] = r.gridColor;
  s.m_nChartGridWidth[SchemeSet(scheme)] = r.gridWidth;
  s.m_nChartGridStyle[SchemeSet(scheme)] = r.gridStyle;
  for (uint16_t n = 0; n < r.seriesCount; ++n) {
    s.m_chartSymbols[n].dwTextColor[OtherSet(scheme)] = r.textPrice[n][0];
    s.m_chartSymbols[n].dwPriceColor[OtherSet(scheme)] = r.textPrice[n][1];
  }
  s.m_nXMargin = r.margin;
  // The margin is both a setting and a value of the view, so both are given it.
  m_view->SetRightMargin(r.margin);
  s.m_bUpFilled = r.upFilled;
  s.m_bDownFilled = r.downFilled;
  m_state.settings.horzGrid = r.showX;
  m_state.settings.vertGrid = r.showY;
  // A missing or non-positive count keeps the chart's own request count.
  if (r.hasC && r.barCount > 0) m_state.requestCount = r.barCount;

  const bool online = m_view->IsOnline();
  // An online chart with a new period hands it to the reload, which is told the period while
  // m_state still holds the old one. Otherwise the period is stored directly.
  if (chosen && !period.IsEqual(m_state.period) && online) {
    m_view->ReloadWithPeriod(period);
  } else {
    if (chosen && !period.IsEqual(m_state.period)) m_state.period = period;
    // This second rebuild follows the grid, colour, margin and fill values written after the first
    // one.
    m_view->RebuildPanes();
  }
}
