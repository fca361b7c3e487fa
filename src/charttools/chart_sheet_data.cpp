/*
 * Moves values between the property sheet's pages, the chart settings and the chart view. On each
 * page Load or Open fills the members, the page edits them, and Apply writes them back; the view
 * is optional, and calls to it are skipped without one. Colours pass a palette range check and
 * line widths shift between stored 1-4 and list positions 0-3 in both directions. The overlay page
 * also shares its first symbol and the compare flag of a new chart through globals.
 */
#include "charttools/chart_sheet_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "chart/chart_property.h"
#include "platform/trim.h"
#include "settings/app_settings.h"

namespace {

constexpr int32_t kPaletteSize = 28;
constexpr int32_t kWidthPositions = 4;

// Settings value to palette index: 0-27 pass, anything else becomes 23, so a bad stored value
// still names a palette entry.
int32_t PaletteIndex(uint32_t value) {
  return value < static_cast<uint32_t>(kPaletteSize) ? static_cast<int32_t>(value) : 23;
}
// The same fallback on the way back, which also catches a negative index such as -1.
uint32_t StoredIndex(int32_t value) { return static_cast<uint32_t>(value >= 0 && value < kPaletteSize ? value : 23); }
// Stored widths 1-4 become positions 0-3; a stored 0 gives position 0 and a stored 9 gives
// position 3.
int32_t WidthPosition(int32_t stored) { return std::clamp(stored - 1, 0, kWidthPositions - 1); }

// The view's colour scheme 0 keeps its colours in block 1, every other in
// block 0.
size_t BlockOfScheme(int32_t scheme) { return scheme == 0 ? 1 : 0; }

// The settings' colour set of a background mode, as the chart draws it.
size_t SetOfMode(int32_t mode) { return mode == 1 ? kSchemeWhite : kSchemeBlack; }

}  // namespace

std::optional<double> ParsePageNumber(std::string_view text) {
  const std::string_view trimmed = Trim(text);
  if (trimmed.empty()) return std::nullopt;
  double value = 0;
  const char* first = trimmed.data();
  // from_chars accepts a minus but no leading plus, so the plus is stepped over.
  if (*first == '+') ++first;
  const char* last = trimmed.data() + trimmed.size();
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
  // The fixed format stops "1e5" at the "e", so the end check refuses it, as it does "12abc". The
  // finite check refuses "inf" and "nan", which from_chars does parse.
  if (ec != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

// ---- colour and width ----

CChartColorWidthData::CChartColorWidthData(int32_t newChart, CAppSettings* settings)
    : m_newChart(newChart), m_settings(settings) {}

CAppSettings& CChartColorWidthData::Settings() const { return m_settings ? *m_settings : AppSettings(); }

// Worked out anew on each call, so a change of template or scheme between loading and applying
// sends the colours to the other block.
size_t CChartColorWidthData::Block() const {
  if (m_applyTemplate) return BlockOfScheme(m_colourScheme);
  return m_view ? BlockOfScheme(m_view.GetColorScheme()) : 0;
}

void CChartColorWidthData::Load() {
  const CAppSettings& s = Settings();
  // A new chart has no pane to ask yet, so its type comes from the settings; an existing one
  // derives it from the kind of pane 0, counted from kPaneLine.
  if (m_newChart)
    m_chartType = s.m_nChartType;
  else
    m_chartType = m_view ? m_view.GetPaneKind(0) - kPaneLine : 0;
  // Must come before LoadColours, which uses the type as an array index.
  m_chartType = std::clamp(m_chartType, 0, kChartTypeCount - 1);
  m_closingOpening = !m_view || m_view.IsClosingOpening() ? 1 : 0;
  LoadColours();
  m_newPriceLine = s.m_bDrawNewPriceLine;
  m_maxMinLabel = s.m_bDrawMaxMinPriceLabel;
  m_newPriceLabel = s.m_bDrawNewPriceLabel;
  m_upFilled = s.m_bUpFilled;
  m_downFilled = s.m_bDownFilled;
  if (m_view) m_fourStyle = m_view.GetFourStyle();
}

// This page edits symbol 0 alone; the overlay page reaches the other symbols. Block() is applied
// to the two colours, while the width is shared by both blocks.
void CChartColorWidthData::LoadColours() {
  const ChartTypeStyle& style = Settings().m_chartSymbols[0].types[static_cast<size_t>(m_chartType)];
  m_upColour = PaletteIndex(style.dwUpColor[Block()]);
  m_downColour = PaletteIndex(style.dwDownColor[Block()]);
  m_width = WidthPosition(style.nWidth);
}

// Colours and width are read again from the settings, so picks made for the former type and not
// yet applied are replaced.
void CChartColorWidthData::SetChartType(int32_t type) {
  m_chartType = std::clamp(type, 0, kChartTypeCount - 1);
  LoadColours();
}

// Writes the style of the type now selected and leaves the other types' styles alone. The type
// itself is not stored here.
void CChartColorWidthData::Apply() {
  CAppSettings& s = Settings();
  if (m_view) {
    m_view.SetClosingOpening(m_closingOpening != 0);
    m_view.SetFourStyle(m_fourStyle);
  }
  s.m_bUpFilled = m_upFilled;
  s.m_bDownFilled = m_downFilled;
  ChartTypeStyle& style = s.m_chartSymbols[0].types[static_cast<size_t>(m_chartType)];
  style.dwUpColor[Block()] = StoredIndex(m_upColour);
  style.dwDownColor[Block()] = StoredIndex(m_downColour);
  // Back from list position to stored width: position 0 is stored as 1, position 3 as 4.
  style.nWidth = std::clamp(m_width, 0, kWidthPositions - 1) + 1;
  s.m_bDrawNewPriceLine = m_newPriceLine;
  s.m_bDrawMaxMinPriceLabel = m_maxMinLabel;
  s.m_bDrawNewPriceLabel = m_newPriceLabel;
}

// ---- scale and grid ----

CChartScaleGridData::CChartScaleGridData(CAppSettings* settings) : m_settings(settings) {}

CAppSettings& CChartScaleGridData::Settings() const { return m_settings ? *m_settings : AppSettings(); }

size_t CChartScaleGridData::Set() const { return SetOfMode(m_backgroundMode); }

void CChartScaleGridData::Load() {
  const CAppSettings& s = Settings();
  // Read first, because Set() chooses the colour set from it for every set-dependent colour below.
  // Without a view mode 1, the white set, is assumed.
  m_backgroundMode = m_view ? m_view.GetBackgroundMode() : 1;
  for (size_t n = 0; n < m_series.size(); ++n) {
    const ChartSymbolStyle& style = s.m_chartSymbols[n];
    m_series[n].side = m_view ? m_view.GetSeriesScaleSide(static_cast<int>(n)) : static_cast<int16_t>(11);
    // A side outside 10-12 is shown as 11, right.
    if (m_series[n].side < 10 || m_series[n].side > 12) m_series[n].side = 11;
    m_series[n].priceColour = PaletteIndex(style.dwPriceColor[Set()]);
    m_series[n].axisColour = PaletteIndex(style.dwTextColor[Set()]);
  }
  m_rightMargin = m_view ? m_view.GetMaxRightMargin() : s.m_nXMargin;
  m_spacing = s.m_bChartDoubleSpacing ? 1 : 0;
  m_showXGrid = m_view ? m_view.GetHorzGrid() : 0;
  m_showYGrid = m_view ? m_view.GetVertGrid() : 0;
  m_chosen = 0;
  m_bidColour = PaletteIndex(s.m_nChartBidColor);
  m_askColour = PaletteIndex(s.m_nChartAskColor);
  m_gridColour = PaletteIndex(static_cast<uint32_t>(s.m_nChartGridColor[Set()]));
  m_gridWidth = WidthPosition(s.m_nChartGridWidth[Set()]);
  // A negative stored style becomes 0; there is no upper limit here.
  m_gridStyle = std::max(0, s.m_nChartGridStyle[Set()]);
}

// Changes the page's members alone; nothing reaches the settings or the view before Apply. The
// right margin and the spacing keep their values. The background mode decides the grid, axis and
// price colours, so Load must have set it.
void CChartScaleGridData::SetDefaults() {
  const bool white = m_backgroundMode == 1;
  m_showXGrid = 1;
  m_showYGrid = 0;
  m_gridWidth = 0;
  m_gridStyle = 2;
  m_gridColour = white ? 19 : 23;
  m_bidColour = 3;
  m_askColour = 23;
  // Every series takes the default colours and its side, not only the one
  // the lists show, so OK stores what the page shows.
  constexpr std::array<int16_t, 3> kSides = {11, 10, 11};
  for (size_t n = 0; n < m_series.size(); ++n) {
    m_series[n].axisColour = white ? 0 : 23;
    m_series[n].priceColour = white ? 2 : 3;
    m_series[n].side = kSides[n];
  }
  m_chosen = 0;
}

std::string CChartScaleGridData::CheckRightMargin() const {
  if (m_rightMargin >= 1 && m_rightMargin <= 200) return std::string();
  return "Please enter an integer between 1 and 200.";
}

bool CChartScaleGridData::Apply() {
  // Checked before the first write, so a refused margin leaves the settings and the view as they
  // were.
  if (!CheckRightMargin().empty()) return false;
  CAppSettings& s = Settings();
  for (size_t n = 0; n < m_series.size(); ++n) {
    ChartSymbolStyle& style = s.m_chartSymbols[n];
    // The side goes to both places: the settings keep it, and an open chart takes it over at once.
    style.nYScaleStyle = m_series[n].side;
    if (m_view) m_view.SetSeriesScaleSide(static_cast<int>(n), m_series[n].side);
    style.dwTextColor[Set()] = StoredIndex(m_series[n].axisColour);
    style.dwPriceColor[Set()] = StoredIndex(m_series[n].priceColour);
  }
  s.m_nChartBidColor = StoredIndex(m_bidColour);
  s.m_nChartAskColor = StoredIndex(m_askColour);
  s.m_nXMargin = m_rightMargin;
  s.m_bChartDoubleSpacing = m_spacing;
  s.m_nChartGridColor[Set()] = static_cast<int32_t>(StoredIndex(m_gridColour));
  s.m_nChartGridWidth[Set()] = std::clamp(m_gridWidth, 0, kWidthPositions - 1) + 1;
  s.m_nChartGridStyle[Set()] = m_gridStyle;
  s.SaveCustomChart();
  // The redraw comes last so that it shows the grids, sides and margin just set.
  if (m_view) {
    m_view.SetGrids(m_showXGrid, m_showYGrid);
    m_view.UpdateScaleSide(0, 0);
    m_view.SetRightMargin(m_rightMargin);
    m_view.Redraw(1);
  }
  return true;
}

// ---- the overlay symbols ----

CChartSpreadPropData::CChartSpreadPropData(int32_t newChart, CAppSettings* settings)
    : m_newChart(newChart), m_settings(settings) {}

CAppSettings& CChartSpreadPropData::Settings() const { return m_settings ? *m_settings : AppSettings(); }

size_t CChartSpreadPropData::Type() const {
  return g_chartSheetType == 1 ? 1 : 0;  // types from 2 on use the line's colours
}

// Unlike the colour page, no template is considered here: scheme 0 uses block 1, and any other
// scheme or no view uses block 0.
size_t CChartSpreadPropData::Block() const { return m_view && m_view.GetColorScheme() == 0 ? 1 : 0; }

void CChartSpreadPropData::LoadRowStyle(int32_t row) {
  // Rows run from 0 to 2 and index the settings' symbols; other values are pulled to the nearest
  // row.
  const size_t r = static_cast<size_t>(std::clamp(row, 0, 2));
  const ChartTypeStyle& style = Settings().m_chartSymbols[r].types[Type()];
  m_upColour = PaletteIndex(style.dwUpColor[Block()]);
  m_downColour = PaletteIndex(style.dwDownColor[Block()]);
  m_width = WidthPosition(style.nWidth);
}

void CChartSpreadPropData::StoreRowStyle(int32_t row) {
  const size_t r = static_cast<size_t>(std::clamp(row, 0, 2));
  ChartSymbolStyle& symbol = Settings().m_chartSymbols[r];
  ChartTypeStyle& style = symbol.types[Type()];
  style.dwUpColor[Block()] = StoredIndex(m_upColour);
  style.dwDownColor[Block()] = StoredIndex(m_downColour);
  style.nWidth = std::clamp(m_width, 0, kWidthPositions - 1) + 1;
  // The symbol's text colour follows its up colour, so both change together.
  symbol.dwTextColor[Block()] = StoredIndex(m_upColour);
}

// A new chart starts with empty rows even when a view is set.
void CChartSpreadPropData::Open() {
  for (size_t n = 0; n < m_symbols.size(); ++n)
    m_symbols[n] = m_newChart || !m_view ? std::string() : m_view.GetSeriesSymbol(static_cast<int>(n));
  LoadRowStyle(m_currentRow);
}

// Reads the first symbol back from the global that KillActive fills, so a symbol changed elsewhere
// on the sheet shows up in row 0. The style is also read again from the settings.
void CChartSpreadPropData::SetActive() {
  LoadRowStyle(m_currentRow);
  m_symbols[0] = g_chartSheetSymbol;
}

bool CChartSpreadPropData::OnGridRowChanged(int32_t row) {
  // Grid rows 1-3 stand for rows 0-2 here.
  if (row < 1 || row > 3 || row - 1 == m_currentRow) return false;
  // Stored before m_currentRow moves on; the other way round, the edited colours would land on the
  // newly chosen row.
  StoreRowStyle(m_currentRow);
  m_currentRow = row - 1;
  LoadRowStyle(m_currentRow);
  return true;
}

// Gaps close up: rows "a", "" and " b " give "A" and "B", so the third row's symbol comes second
// in the result.
std::vector<std::string> CChartSpreadPropData::CollectSymbols() const {
  std::vector<std::string> out;
  for (const std::string& symbol : m_symbols) {
    std::string code = TrimUpper(symbol);
    if (!code.empty()) out.push_back(std::move(code));
  }
  return out;
}

void CChartSpreadPropData::KillActive() {
  StoreRowStyle(m_currentRow);
  const std::string first = TrimUpper(m_symbols[0]);
  // An empty first row leaves the shared symbol as it was.
  if (!first.empty()) g_chartSheetSymbol = first;
  // Two or more symbols make a comparison. For a new chart the flag waits in the global until
  // Apply reads it; an existing view gets it right away.
  const int32_t compare = CollectSymbols().size() > 1 ? 1 : 0;
  if (m_newChart)
    g_chartSheetCompare = compare;
  else if (m_view)
    m_view.SetCompare(compare);
}

void CChartSpreadPropData::Apply() {
  StoreRowStyle(m_currentRow);
  const std::vector<std::string> symbols = CollectSymbols();
  // The current row's colours are already stored at this point, even when there is no symbol or
  // view to go on with.
  if (symbols.empty() || !m_view) return;
  const int32_t count = static_cast<int32_t>(symbols.size());
  // A new chart has its panes rebuilt directly: each is emptied and given series 0 to count - 1.
  if (m_newChart) {
    for (int pane = 0; pane < kChartPanes; ++pane) {
      m_view.ClearPaneSeries(pane);
      for (int n = 0; n < count; ++n) m_view.AddPaneSeries(pane, n);
    }
  } else {
    // An existing chart gets its main symbol and series count as pending settings rather than by a
    // direct change here.
    CChartPendingSettings& pending = m_view.PendingSettings();
    pending.symbol = symbols[0];
    pending.seriesCount = count;
    if (count > 1) {
      // Several series are kept in a line or relative pane only; any other pending kind becomes a
      // line.
      if (pending.paneKind != kPaneLine && pending.paneKind != kPaneRelative) pending.paneKind = kPaneLine;
      pending.autoUpdate = 0;
    }
  }
  // Goes through all slots, not just the used ones, so that a slot whose symbol was removed is
  // cleared. With two symbols, the slots from 2 on get an empty text.
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    const std::string symbol = n < count ? symbols[static_cast<size_t>(n)] : std::string();
    if (n == 0 && !m_newChart) continue;  // series 0 changes with the pending symbol
    // An unchanged slot is skipped, so it does not set the pending changed flag.
    if (m_view.GetSeriesSymbol(n) == symbol) continue;
    m_view.SetSeriesSymbol(n, symbol);
    // A compared series that changed is loaded again after OK.
    if (!m_newChart) m_view.PendingSettings().changed = 1;
  }
  // For a new chart this is the flag KillActive left, so KillActive has to run before Apply.
  m_view.SetCompare(m_newChart ? g_chartSheetCompare : (count > 1 ? 1 : 0));
}

// ---- point and figure ----

CChartPointFigureData::CChartPointFigureData(CAppSettings* settings) : m_settings(settings) {}

bool CChartPointFigureData::OnlyClose() const {
  if (!m_view) return false;
  const int32_t kind = m_view.GetBarPeriod().GetKind();
  return kind == 17 || kind == 18;
}

void CChartPointFigureData::Load() {
  // The settings' reversal is the fallback; a positive one from the view replaces it further down.
  m_reversal = (m_settings ? *m_settings : AppSettings()).m_nPoint;
  if (!m_view) return;
  m_boxValue = m_view.GetPaneBoxSize(0);
  const int32_t reversal = m_view.GetPaneReversal(0);
  if (reversal > 0) m_reversal = reversal;
  m_suggestedBox = m_view.CalcDefaultBoxSize(0);
  // m_priceField is a list position. The close-only list has one entry, at 0; the full list is
  // open, high, low, close at 0-3.
  m_priceField = OnlyClose() ? 0 : std::clamp(m_view.GetPointFigurePriceField(), 0, 3);
}

void CChartPointFigureData::SetDefaults() {
  m_boxValue = m_suggestedBox;
  // Both values mean the close: position 0 in the close-only list, position 3 in the full one.
  m_priceField = OnlyClose() ? 0 : 3;
  m_reversal = 3;
}

// Besides answering, this repairs m_boxValue, so it belongs before Apply. The negated test also
// catches a NaN. With a suggested box of 2, a box of 25 or 0.1 asks and one of 20 does not;
// without a positive suggestion there is no question.
bool CChartPointFigureData::NeedsQuestion() {
  if (!(m_boxValue > 0)) m_boxValue = 0.1;
  if (!(m_suggestedBox > 0)) return false;
  return m_boxValue > m_suggestedBox * 10 || m_boxValue < m_suggestedBox / 10;
}

void CChartPointFigureData::Apply() {
  if (!m_view) return;
  m_view.SetPaneBoxSize(0, m_boxValue);
  m_view.SetPaneReversal(0, m_reversal);
  // The close-only list's position 0 is turned back into field 3, the close.
  m_view.SetPointFigurePriceField(OnlyClose() ? 3 : m_priceField);
  // Rebuilt after the box, reversal and price field are set, and before the redraw that shows the
  // result.
  m_view.RebuildPositions();
  m_view.Redraw(1);
}

// ---- renko ----

void CChartRencoData::Load() {
  if (m_view) m_brickValue = m_view.GetBrickSize();
}

void CChartRencoData::SetDefaults() {
  // Without a view there is nothing to derive a default from, and the brick keeps its value.
  if (m_view) m_brickValue = m_view.CalcDefaultBrickSize(0);
}

void CChartRencoData::Apply() {
  if (!m_view) return;
  // The same order as for point and figure: the new size, then the rebuilt positions, then the
  // redraw.
  m_view.SetBrickSize(m_brickValue);
  m_view.RebuildPositions();
  m_view.Redraw(1);
}
