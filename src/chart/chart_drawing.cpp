// How the chart view paints itself onto a drawing surface: the layout of the
// title strip, the stacked panes and the time strip, every pane's element,
// studies and legend, the marks and labels, and the overlay data (cross-hair,
// newest-price line) the window paints over the cached picture.
#include "chart/chart_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "chart/chart_data_source.h"
#include "chart/chart_draw_host.h"
#include "chart/chart_element.h"
#include "chart/chart_element_view.h"
#include "chart/chart_format.h"
#include "chart/chart_host.h"
#include "chart/chart_pnf.h"
#include "chart/chart_scroller.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_loader.h"
#include "chart/chart_view_settings.h"
#include "chart/chart_view_tools.h"
#include "history/series/price_bar.h"
#include "history/series/price_series.h"
#include "platform/format.h"
#include "platform/strings.h"
#include "platform/trim.h"
#include "settings/app_settings.h"
#include "shell/controls/color_palette.h"
#include "shell/text_helpers.h"

namespace {

// Paints the chart and keeps the geometry and overlay state that go with the picture. DrawChart
// fixes the layout first, in an order where each step reads the one before (chart area, position
// map, visible range, scroll bar, pane rectangles, scales), and then draws panes, tools, marks and
// labels. The value cursor and newest-price line are only recorded in m_chart.input; DrawOverlay
// strokes them over the finished picture. A live update goes through PaintLiveBar, which touches
// up the last bar or asks for a full redraw. The reloading methods change the series, time axis
// and position map that painting reads, so those three have to be kept in step.
constexpr int kIdsUpdatingStopped = 14356;
constexpr int kIdsWaitingForData = 10309;
// Five ids in a row: kind 50 reads 10566 and kind 54 reads 10570. Kinds 48 and 49 borrow two of
// them through VolumeLegendIndex.
constexpr int kIdsVolumeKindNames = 10566;  // + kind - 50
constexpr int kSpreadStartTimer = 911;
constexpr int32_t kMinFontSize = 5;
constexpr int32_t kMaxFontSize = 23;
constexpr ChartColor kRed = ChartRgb(255, 0, 0);

// The function-local static runs the registration once, at the first call. DrawChart and
// DrawSpreadWaiting both call this before they load a text, since either can be the first to draw.
void RegisterDrawStrings() {
  static const bool done = [] {
    // Static, so that the entries handed over by address stay valid after the lambda has returned.
    static const CResString kTexts[] = {
        {kIdsUpdatingStopped, "Updating Stopped", nullptr, nullptr},
        {kIdsWaitingForData, "Waiting for Data...", nullptr, nullptr},
        {kIdsVolumeKindNames + 0, "Volume(Total)", nullptr, nullptr},
        {kIdsVolumeKindNames + 1, "Volume(Interval)", nullptr, nullptr},
        {kIdsVolumeKindNames + 2, "Turnover(Total)", nullptr, nullptr},
        {kIdsVolumeKindNames + 3, "Turnover(Interval)", nullptr, nullptr},
        {kIdsVolumeKindNames + 4, "Open Interest", nullptr, nullptr},
    };
    // Texts the resources already carry (in all three languages) stay.
    for (const CResString& text : kTexts)
      if (!HasResString(text.id)) RegisterStrings(&text, 1);
    return true;
  }();
  (void)done;
}

int KindCode(int kind) { return kind; }
// Kinds are also character codes: '-' is 45 and '.' is 46, so the point-and-figure and renko panes
// count as price panes here. DrawHighLowLabels relies on that when it tests this range before it
// branches on the two characters.
bool IsPriceKind(int kind) { return KindCode(kind) >= 41 && KindCode(kind) <= 47; }
bool IsVolumeKind(int kind) { return KindCode(kind) >= 48 && KindCode(kind) <= 54; }
// The volume kind's entry in the legend names and values: the volume and
// turnover trends (48, 49) show the amounts of each bar.
int VolumeLegendIndex(int kind) {
  // Kind 48 gives 1, the same entry as kind 51 (51 - 50), and kind 49 gives 3, the same as kind
  // 53. The result indexes tables of five, so the callers test IsVolumeKind first.
  if (KindCode(kind) == 48) return 1;
  if (KindCode(kind) == 49) return 3;
  return KindCode(kind) - 50;
}
// For these periods the legend shows the close without open, high and low, and a live change is
// handled like an added bar, with a full redraw.
bool IsTickBased(int32_t type) { return type == kPeriodPerChange || type == kPeriodPerTick; }

ChartColor PaletteColor(uint32_t index) {
  int i = static_cast<int>(index);
  return ColorFromIndex(i);
}

// Takes its own copy, so the caller's text stays as it was. Only spaces and tabs are cut; a line
// break at the end would stay.
std::string TrimRightCopy(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// A bar's index in its series for a display position: the position map
// entry, held within the series.
int32_t BarIndexAt(const std::vector<int32_t>& map, const CPriceSeries& series, int32_t position) {
  // With the map {0, 1, 3} and a series of three bars, position 2 reads entry 3 and is held to
  // index 2. A position outside the map is taken as the index itself. An empty series gives 0,
  // which is no valid bar, so callers check the bar count before they peek.
  int32_t index = position;
  if (position >= 0 && position < static_cast<int32_t>(map.size())) index = map[static_cast<size_t>(position)];
  return std::clamp(index, 0, std::max(0, series.GetBarCount() - 1));
}

}  // namespace

// The drawing owns only the IChartDrawView. The element view is borrowed and has to outlive the
// drawing.
CChartDrawing::CChartDrawing(const CChartDrawChart& chart, IChartElementView& elements,
                             std::unique_ptr<IChartDrawView> view)
    : m_chart(chart), m_layout(chart.layout), m_elements(elements), m_view(std::move(view)) {}

// An invalid pane gets a static empty list, so that callers may keep the returned reference in
// either case.
const std::vector<int>& CChartDrawing::PaneSeries(int pane) const {
  static const std::vector<int> none;
  return IsChartPane(pane) ? m_layout.paneSeries[pane] : none;
}

int32_t CChartDrawing::TextHeight() const { return m_layout.textHeight; }

// Side 0 is the left axis. Every other value reads the right one, which keeps the index within the
// two entries.
int32_t CChartDrawing::AxisWidth(int side) const { return m_layout.axisWidth[side == 0 ? 0 : 1]; }

// ---- layout ----

int32_t CChartDrawing::LayoutChartArea(CChartRect& rect) {
  rect.top += m_layout.drawFont.height;  // the title strip
  // Stored after the title strip is taken off but before the time labels are: StoreTimeStripRect
  // later takes the strip's bottom from here. The caller's rectangle goes on shrinking and comes
  // back as the room left for the panes.
  m_layout.chartArea = rect;
  const int32_t textHeight = TextHeight();
  // "Double Spacing": the time labels take two lines (time, then date).
  m_chart.twoLineTimeAxis = AppSettings().m_bChartDoubleSpacing ? 1 : 0;
  rect.bottom -= m_chart.twoLineTimeAxis ? 2 * textHeight : textHeight;
  if (m_layout.GetPaneCount() == 1) rect.bottom -= 5;
  // Scale side 10 has its axis on the left, 11 on the right and 12 on both, so 12 gives up two
  // widths. The right width can stand for both because UpdateChartFont sets them alike. In a
  // rectangle from 0 to 800 with axes of 60, side 12 leaves 680. The result is at least 1, so a
  // narrow window yields no zero or negative plot width.
  const int k = m_layout.GetScaleSide() == 12 ? 2 : 1;
  return std::max(1, rect.right - k * AxisWidth(1) - rect.left);
}

void CChartDrawing::LayoutPanes(const CChartRect& rect, int weight) {
  // A held layout keeps its pane rectangles until relayout asks for new ones. The flag is cleared
  // at the end of this method, so one request brings one new layout.
  if (m_layout.layoutHeld && !m_layout.relayout) return;
  if (weight <= 0) return;
  // c counts the shares used up where a pane ends: pane 0 takes three, the others one. With three
  // panes the weight is 5, and a rect.bottom of 500 gives the bottoms 300, 400 and 500. The weight
  // passed in must follow the same count, as in DrawChart, or the last pane misses the bottom
  // edge.
  int c = 1;
  int32_t top = rect.top;
  const int32_t areaHeight = m_layout.chartArea.Height();
  for (int pane = 0; pane < kChartPanes; ++pane) {
    if (!m_layout.GetPaneChart(pane)) continue;
    if (pane == 0) c += 2;
    // Shares count from the strip's bottom edge, so the last pane ends
    // exactly there whatever the rounding of the others.
    const int32_t bottom = static_cast<int32_t>(static_cast<int64_t>(rect.bottom) * c / weight);
    m_layout.paneRects[pane] = {rect.left, top, rect.right, bottom};
    // Measured against chartArea, which still includes the time strip, and without the gap below
    // pane 0. The ratios therefore add up to less than 1.
    m_layout.paneRatios[pane] =
        areaHeight > 0 ? static_cast<float>(bottom - top) / static_cast<float>(areaHeight) : 0.0F;
    top = bottom;
    // The gap under the top pane comes out of the next pane's height, since that pane's bottom is
    // fixed by its share. DrawChart adds the same 5 pixels to the border of pane 0.
    if (pane == 0) top += 5;
    ++c;
  }
  m_layout.relayout = 0;
}

void CChartDrawing::StoreTimeStripRect() {
  CChart* chart0 = m_layout.GetPaneChart(0);
  CChartRect strip;
  if (chart0) {
    strip.left = chart0->GetFirstBarX();
    strip.right = chart0->GetPlotRect().right;
  }
  // Panes are stacked in index order, so the last one with an element is the lowest on the screen,
  // whatever slots are unused in between or after it.
  for (int pane = kChartPanes - 1; pane >= 0; --pane) {
    if (m_layout.GetPaneChart(pane)) {
      strip.top = m_layout.paneRects[pane].bottom;
      break;
    }
  }
  strip.bottom = m_layout.chartArea.bottom - 2;
  m_layout.timeAxisRect = strip;
}

std::pair<int32_t, int32_t> CChartDrawing::GetPaneBorder(int pane) const {
  return IsChartPane(pane) ? m_layout.paneBorders[pane] : std::pair<int32_t, int32_t>{0, 0};
}

void CChartDrawing::RescaleIfNeeded(int rescale) {
  // A repaint without rescaling leaves the panes their scales. DrawChart still calls CalcLayout on
  // the top pane afterwards, because the time strip depends on it.
  if (!rescale) return;
  m_view->BuildAxisEntries();
  for (int pane = 0; pane < kChartPanes; ++pane) {
    if (CChart* chart = m_layout.GetPaneChart(pane)) {
      chart->CalcLayout();
      chart->CalcScale();
    }
  }
}

void CChartDrawing::UpdateScrollBar() {
  const int32_t n = static_cast<int32_t>(m_chart.positionMap.size());
  const bool hidden = m_view->DrawHost().HideScrollBars();
  const bool partial = m_elements.GetFirstVisibleBar() > 0 || m_elements.GetLastVisibleBar() != n - 1;
  // The bar shows only when some mapped bars lie outside the visible range. When it is hidden the
  // method stops below, and max and pos keep their earlier values.
  m_chart.input.scroll.visible = !hidden && !m_chart.input.noScroll && n > 0 && partial;
  if (!m_chart.input.scroll.visible) return;
  const int32_t bars = std::min(m_layout.barsOnScreen, n);
  const int32_t margin = m_layout.rightMargin;
  // For 500 mapped bars, 100 on screen and a margin of 5 the range is 500 + 5 - 100 - 1 = 404. A
  // margin below 2 counts as 2. The sum is made in 64 bits so that a large margin can't overflow
  // it, and the range is raised to at least 1 below.
  const int64_t range = static_cast<int64_t>(n) + std::max(margin, 2) - bars - 1;
  m_chart.input.scroll.max = static_cast<int32_t>(std::max<int64_t>(1, range));
  m_chart.input.scroll.pos = std::min(m_elements.GetFirstVisibleBar(), m_chart.input.scroll.max);
}

// ---- the full picture ----

bool CChartDrawing::DrawChart(CChartDC& dc, const CChartRect& client, int rescale) {
  RegisterDrawStrings();
  // The cursor, the title strip and the waiting text place themselves by this rectangle later, so
  // it is stored even when the client is empty.
  m_layout.drawRect = client;
  if (client.IsEmpty()) return false;
  // A pending rescaleFlag, as IncreaseFont leaves it, counts like the caller's own request. It is
  // cleared at the end of the method; an empty client returns before that, so the request waits
  // for the next paint.
  rescale = (rescale || m_layout.rescaleFlag) ? 1 : 0;

  dc.Save();
  dc.FillRect(client, m_elements.GetBackColor());
  dc.SetTextColor(m_elements.GetTextColor());
  dc.SetTransparentText();
  dc.SetTextAlign(kTextLeft | kTextTop);
  dc.SetFont(m_layout.drawFont);

  const bool loggedIn = m_view->DataSource().IsLoggedIn();
  const bool spreadReady = m_view->SpreadView().SpreadResultReady();
  bool drewPanes = false;
  // Three cases replace the panes: no intraday data, a spread whose result is not ready while
  // logged in, and, further down, an empty time axis. The function then returns false, though
  // comments, marks and the overlay data are still handled. A rescale request passes over the
  // intraday text and tries the panes again.
  if (m_state.noIntradayData && !rescale) {
    m_view->DrawNoIntradayText(dc, client);
  } else if (m_elements.HasSpreadFormula() && loggedIn && !spreadReady) {
    DrawSpreadWaiting(dc);
  } else {
    // The repaint replaces whatever cursor and bar highlight were shown.
    m_chart.input.valueCursor.drawn = false;
    m_chart.input.highlight.shown = false;
    if (m_chart.timeAxis.empty()) {
      m_view->DrawWaitingText(dc, client);
    } else {
      const int weight = m_layout.GetPaneCount() + (m_layout.GetPaneChart(0) ? 2 : 0);
      if (weight > 0) {
        CChartRect area = client;
        const int32_t plotWidth = LayoutChartArea(area);
        // Point-and-figure and renko panes build their own position maps.
        const int kind0 = m_elements.GetPaneKind(0);
        // A different size shows that the axis has grown or shrunk since the map was built. Only
        // sizes are compared, so code that replaces entries without changing their number has to
        // reset the map itself.
        if (kind0 != '-' && kind0 != '.' && m_chart.positionMap.size() != m_chart.timeAxis.size())
          m_view->ResetPositionMap(m_chart.timeAxis);
        if (kind0 == '-' || kind0 == '.') RefreshMovePositions(m_elements);
        // The position map must be final here. UpdateScrollBar, called next, takes its count from
        // the map and its position from the visible range.
        m_view->CalcVisibleRange(plotWidth);
        UpdateScrollBar();
        LayoutPanes(area, weight);
        RescaleIfNeeded(rescale);
        // The top pane writes the time labels as it draws: their strip must
        // be this layout's, not the last picture's (none before the first).
        if (CChart* chart0 = m_layout.GetPaneChart(0)) chart0->CalcLayout();
        StoreTimeStripRect();
        for (int pane = 0; pane < kChartPanes; ++pane) {
          CChart* chart = m_layout.GetPaneChart(pane);
          if (!chart || m_elements.GetPaneKind(pane) == kPaneKindEmpty) {
            // A pane without an element, or of the empty kind, reports the same zero border as an
            // invalid pane number does in GetPaneBorder.
            m_layout.paneBorders[pane] = {0, 0};
            continue;
          }
          DrawPaneContents(dc, pane, *chart);
          const CChartRect plot = chart->GetPlotRect();
          m_layout.paneBorders[pane] = {plot.right, pane == 0 ? plot.bottom + 5 : plot.bottom};
          drewPanes = true;
        }
        m_view->DrawTools(dc, dc.IsPrinting() ? 0 : 1);
        // Read again once the panes are drawn: the marks and the newest-price line below are
        // bounded through PlotStrip, which ends at this strip's top.
        StoreTimeStripRect();
      }
    }
  }

  if (!m_chart.settings.autoUpdate) {
    if (CChart* chart0 = m_layout.GetPaneChart(0)) {
      const std::string text = LoadResString(kIdsUpdatingStopped);
      dc.SetFont(m_layout.drawFont);
      dc.SetTextColor(m_elements.GetTextColor());
      dc.SetTransparentText();
      const CChartSize size = dc.GetTextExtent(text);
      dc.TextOut(chart0->GetPlotRect().right - size.cx, m_layout.GetPaneRect(0).top + 15, text);
    }
  }
  if (m_chart.input.valueCursor.on) {
    // The stored point is worked out again after each full picture, so that the overlay fits the
    // new layout. With keep at 0 the bar is found from x again. The call only records; DrawOverlay
    // draws the lines.
    int32_t x = m_chart.input.valueCursor.x;
    int32_t y = m_chart.input.valueCursor.y;
    DrawValueCursor(x, y, 0, dc);
  }
  m_view->DrawComments(dc);
  m_state.painted = true;
  DrawMarks(dc);
  if (AppSettings().m_bDrawMaxMinPriceLabel) DrawHighLowLabels(dc);
  // Has to follow the layout and scaling, because the line's height is computed from the close
  // with the scale of this picture.
  UpdateLastPriceLine(dc);
  dc.Restore();
  m_layout.rescaleFlag = 0;
  return drewPanes;
}

// Strokes only what UpdateLastPriceLine and DrawValueCursor have recorded. Those two must have run
// for the current layout, or the lines would stand at old positions.
void CChartDrawing::DrawOverlay(CChartDC& dc) {
  dc.Save();
  dc.SetFont(m_layout.drawFont);
  const CChartPriceLineOverlay& line = m_chart.input.priceLine;
  if (line.line) {
    dc.SetPen(line.lineColor, 1, EChartPenStyle::kDot);
    dc.DrawLine(line.x1, line.y, line.x2, line.y);
  }
  if (line.label) {
    dc.SetTextColor(line.labelColor);
    dc.SetTransparentText();
    dc.SetTextAlign(kTextLeft | kTextTop);
    dc.TextOut(line.labelPoint.x, line.labelPoint.y, line.labelText);
  }
  const CChartCursorOverlay& cursor = m_chart.input.cursorOverlay;
  if (m_chart.input.valueCursor.on && cursor.visible) {
    // White on the black background, black on the white one: the lines
    // must show over the data whichever scheme is in force.
    dc.SetPen(m_elements.GetTextColor(), 1, EChartPenStyle::kSolid);
    dc.DrawLine(cursor.area.left, cursor.y, cursor.area.right, cursor.y);
    dc.DrawLine(cursor.x, cursor.area.top, cursor.x, cursor.area.bottom);
    if (!cursor.valueText.empty()) {
      dc.SetTextColor(cursor.textColor);
      dc.SetTextBackground(m_elements.GetBackColor());
      dc.SetTextAlign(kTextRight | kTextTop);
      dc.TextOut(cursor.textRight, cursor.textY, cursor.valueText);
      // Back to left alignment for the readout, whose texts are placed by their left edges.
      dc.SetTextAlign(kTextLeft | kTextTop);
    }
    DrawValueCursorReadout(cursor.x, cursor.y, dc);
  }
  m_view->DrawToolRubberBand(dc);
  dc.Restore();
}

// ---- legends and titles ----

ChartColor CChartDrawing::GetLegendColor(int n) const {
  const CAppSettings& s = AppSettings();
  // A slot number outside the style table takes the nearest entry, so a higher series number
  // shares the last style.
  const int slot = std::clamp(n, 0, kChartSymbols - 1);
  const ChartSymbolStyle& style = s.m_chartSymbols[static_cast<size_t>(slot)];
  return PaletteColor(style.dwPriceColor[m_elements.GetBackgroundMode() ? kSchemeWhite : kSchemeBlack]);
}

int CChartDrawing::GetLegendDecimals(int n) const {
  // The spread's own decimals win and skip the limits below. Otherwise a missing series or a
  // negative count gives 4, and 10 is the ceiling. A market 3 series that reports -1 is first set
  // to 4 and then cut to 3.
  if (m_elements.HasSpreadFormula())
    if (const std::optional<int> decimals = m_view->SpreadView().SpreadDecimals()) return *decimals;
  const CPriceSeries* series = m_elements.GetSeries(n);
  int decimals = series ? series->GetDecimals() : 4;
  if (decimals < 0) decimals = 4;
  // Market 3 quotes to three decimals at most.
  if (decimals > 3 && series && series->GetMarketId() == 3) decimals = 3;
  return std::min(decimals, 10);
}

std::string CChartDrawing::FormatTimeKey(const CTimeKey& key, int32_t periodType, bool withYear) const {
  return FormatBarTime(key, periodType, withYear);
}

std::string CChartDrawing::FormatChangeText(double change, double tickSize, const CPriceSeries* series) {
  (void)tickSize;
  if (!std::isfinite(change)) return "  0";
  // Snapped by its size, the sign kept.
  double size = std::fabs(change);
  if (series) series->SnapToTick(size);
  const double snapped = change < 0 ? -size : size;
  if (snapped == 0) return "  0";
  // Six decimals, then the zeros at the end go: -0.5 becomes "-0.500000" and then "-0.5", and 100
  // becomes "+100." and then "+100". The decimal point stops the loop, so the zeros of a whole
  // number stay. A change too small for six decimals ends as "+0" or "-0" and is shown as a plain
  // 0.
  std::string text = FormatC("  %+.6f", snapped);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text == "  +0" || text == "  -0") return "  0";
  return text;
}

std::string CChartDrawing::FormatChangePercent(double change, const CPriceBar* before) {
  // Without an earlier close, or against a close of 0, there is no ratio.
  if (!before || before->GetClose() == 0 || !std::isfinite(change)) return "  0";
  // Divides by the size of the earlier close, so the sign follows the change even below zero,
  // where a spread may lie. From -4 to -3 the change is +1 and the text reads +25.00%.
  const double percent = change / std::fabs(before->GetClose()) * 100;
  if (!std::isfinite(percent)) return "  0";
  return FormatC("  %+.2f%%", percent);
}

void CChartDrawing::DrawChangeArrow(CChartDC& dc, int32_t x, int32_t y, int direction) {
  // A negative direction draws nothing, 1 points up, and any other value points down.
  if (direction < 0) return;
  // An 8-pixel triangle in the middle of the text line: red up, green down.
  const int32_t mid = y + TextHeight() / 2;
  std::array<CChartPoint, 3> points{};
  if (direction == 1)
    points = {CChartPoint{x + 4, mid - 4}, CChartPoint{x, mid + 3}, CChartPoint{x + 8, mid + 3}};
  else
    points = {CChartPoint{x + 4, mid + 4}, CChartPoint{x, mid - 3}, CChartPoint{x + 8, mid - 3}};
  const ChartColor color = direction == 1 ? kRed : ChartRgb(0, 160, 0);
  dc.Save();
  dc.SetPen(color, 1, EChartPenStyle::kSolid);
  dc.SetBrush(color);
  dc.Polygon(points.data(), points.size());
  dc.Restore();
}

bool CChartDrawing::DrawTitleStrip(CChartDC& dc, const CTimeKey* time) {
  CTimeKey t;
  if (time) {
    t = *time;
  } else {
    bool found = false;
    // Without a given time the first slot that has bars supplies its newest bar, so the title can
    // carry a time while slot 0 is still empty.
    for (int n = 0; n < kChartSeriesSlots && !found; ++n) {
      const CPriceSeries* series = m_elements.GetSeries(n);
      if (series && series->GetBarCount() > 0) {
        t = series->PeekBar(series->GetBarCount() - 1)->GetTime();
        found = true;
      }
    }
    if (!found) return false;
  }
  const CChartRect r = m_layout.drawRect;
  const bool spread = m_elements.HasSpreadFormula();
  std::string text;
  if (spread) {
    const std::string name = m_view->SpreadView().SpreadName();
    const std::string formula = m_view->SpreadView().SpreadText();
    text = name + ": [" + formula + "]  ";
  } else {
    text = SeriesCaption(0);
  }
  // Only the first caption carries the time and period. The texts of the later slots, set at the
  // end of the loop, are the bare series captions.
  const std::string suffix = FormatTimeKey(t, m_chart.period.GetType(), false) + m_view->PeriodCaption(GetUiLanguage());
  text = TrimRightCopy(text + suffix);

  dc.Save();
  dc.SetFont(CreateChartFont(m_layout.drawFont.height));
  const int16_t code = m_layout.GetScaleSide();
  int32_t x = r.left + 1 + (code != 11 ? AxisWidth(0) : 0);
  const std::vector<int>& list = PaneSeries(0);
  // At least one slot, so that the width below is not divided by zero when the pane's list is
  // empty.
  const int n = std::max<int>(1, static_cast<int>(list.size()));
  const int32_t slot = (r.right - (code != 10 ? AxisWidth(1) : 0) - x) / n;
  const bool gadget = m_chart.hostedInGadget != 0;
  const CAppSettings& s = AppSettings();
  for (int i = 0; i < n; ++i) {
    if (m_elements.GetSeries(i)) {
      dc.SetTextColor(GetLegendColor(i));
      dc.SetTextBackground(m_elements.GetBackColor());
      const CChartSize size = dc.GetTextExtent(text);
      dc.Save();
      dc.ClipRect({x, r.top + 1, x + size.cx, r.top + 1 + size.cy});
      dc.TextOut(x, r.top + 1, text);
      dc.Restore();
      if (i == 0 && !gadget && !spread) {
        int32_t tx = x + size.cx;
        if (!m_chart.bidText.empty()) {
          const std::string bid = " B:" + m_chart.bidText;
          dc.SetTextColor(PaletteColor(s.m_nChartBidColor));
          dc.TextOut(tx, r.top + 1, bid);
          tx += dc.GetTextExtent(bid).cx;
        }
        if (!m_chart.askText.empty()) {
          const std::string ask = " A:" + m_chart.askText;
          dc.SetTextColor(PaletteColor(s.m_nChartAskColor));
          dc.TextOut(tx, r.top + 1, ask);
          tx += dc.GetTextExtent(ask).cx;
        }
        // The next title is pushed right when the first one with its bid and ask outgrows its
        // slot. With a slot of 300 and 360 pixels used, x moves by 60 here and by 300 below, so
        // the next title begins right after the prices.
        if (tx - x > slot) x += tx - x - slot;
      }
    }
    text = (i + 1 < kChartSeriesSlots) ? SeriesCaption(i + 1) : std::string();
    x += slot;
  }
  dc.Restore();
  return true;
}

void CChartDrawing::DrawPaneLegend(CChartDC& dc, int pane) { DrawPaneLegendFor(dc, pane, -1, false); }

// The legend is drawn last and outside the saved state, so it lies over the data and is not cut by
// a clip the element has set.
void CChartDrawing::DrawPaneContents(CChartDC& dc, int pane, CChart& chart) {
  dc.Save();
  chart.Draw(dc);
  chart.DrawStudies(dc);
  dc.Restore();  // drops the clip of a manually scaled element
  DrawPaneLegend(dc, pane);
}

void CChartDrawing::DrawPaneLegendFor(CChartDC& dc, int pane, int32_t position, bool readout) {
  // Serves two callers. DrawPaneLegend passes position -1 for the newest bar; the cursor readout
  // passes a display position and sets readout, which leaves out the title strip, the arrow and
  // the stored study rectangles.
  if (m_state.hideLegends || m_chart.timeAxis.empty() || !IsChartPane(pane)) return;
  dc.Save();
  dc.SetFont(m_layout.drawFont);
  dc.SetTextColor(GetLegendColor(0));
  if (pane == 0 && !readout) DrawTitleStrip(dc);
  // In a gadget only the title strip is shown, so the method ends once pane 0 has had the chance
  // to draw it. The saved state has to be restored on this way out too.
  if (m_chart.hostedInGadget) {
    dc.Restore();
    return;
  }
  const CChartRect p = m_layout.GetPaneRect(pane);
  const int16_t code = m_layout.GetScaleSide();
  const int32_t rightAxis = AxisWidth(1);
  int32_t x = p.left + 1 + (code != 11 ? AxisWidth(0) : 0);
  int32_t y = p.top + 1;
  const std::vector<int>& list = PaneSeries(pane);
  const int count = static_cast<int>(list.size());
  const int32_t slot = count > 0 ? (p.right - (code != 10 ? rightAxis : 0) - x) / count : 0;
  const int32_t textHeight = TextHeight();
  const int kind = m_elements.GetPaneKind(pane);
  const int32_t periodType = m_chart.period.GetType();
  if (kind != kPaneKindStudies && kind != kPaneKindEmpty) {
    for (int s : list) {
      if (x > p.right + 2 * rightAxis) break;
      const int32_t startX = x;
      const CPriceSeries* series = m_elements.GetSeries(s);
      if (!series || series->GetBarCount() == 0) {
        x = startX + slot;
        continue;
      }
      const int decimals = GetLegendDecimals(s);
      const int32_t index =
          position < 0 ? series->GetBarCount() - 1 : BarIndexAt(m_chart.positionMap, *series, position);
      const CPriceBar* b = series->PeekBar(index);
      const CPriceBar* a = index > 0 ? series->PeekBar(index - 1) : nullptr;
      // The first bar has no earlier close, so its change is its own close. FormatChangePercent
      // gets the null bar and then shows 0.
      const double change = a ? b->GetClose() - a->GetClose() : b->GetClose();
      const ChartColor color = GetLegendColor(s);
      // SnapToTick changes its argument in place. The lambda takes a copy, so the bar's value is
      // not affected.
      auto snapped = [series](double v) {
        series->SnapToTick(v);
        return v;
      };
      std::string rest;
      if (readout && IsVolumeKind(kind)) {
        const int k = VolumeLegendIndex(kind);
        // In the order of the volume names, because one index picks both. Kind 51 gives 1, which
        // pairs "Volume(Interval)" with GetVolume.
        const double values[5] = {b->GetCumVolume(), b->GetVolume(), b->GetCumTurnover(), b->GetTurnover(),
                                  b->GetCumInterest()};
        rest = LoadResString(kIdsVolumeKindNames + k) + "  " + FormatThousands(values[k]) + std::string(18, ' ');
        dc.SetTextColor(color);
      } else if (IsTickBased(periodType)) {
        std::string text = FormatC("C %.*f", decimals, snapped(b->GetClose()));
        dc.SetTextColor(m_layout.liveHighlight ? kRed : color);
        if (readout) {
          rest = text + FormatChangeText(change, 0, series) + FormatChangePercent(change, a);
        } else {
          dc.SetTextBackground(m_elements.GetBackColor());
          dc.TextOut(x, y, text);
          x += dc.GetTextExtent(text).cx;
          if (count == 1) {
            dc.SetTextColor(m_layout.liveHighlight && b->GetCumVolume() > 0 ? kRed : color);
            text = " V " + FormatThousands(b->GetVolume());
            dc.TextOut(x, y, text);
            x += dc.GetTextExtent(text).cx;
            dc.SetTextColor(m_layout.liveHighlight && b->GetCumTurnover() > 0 ? kRed : color);
            text = " T " + FormatThousands(b->GetTurnover()) + "            ";
            dc.TextOut(x, y, text);
            x += dc.GetTextExtent(text).cx;
          }
          dc.SetTextColor(color);
          rest = FormatChangeText(change, 0, series) + FormatChangePercent(change, a) + std::string(15, ' ');
        }
      } else {
        const std::string ohlc =
            FormatC("O %.*f H %.*f L %.*f C %.*f", decimals, snapped(b->GetOpen()), decimals, snapped(b->GetHigh()),
                    decimals, snapped(b->GetLow()), decimals, snapped(b->GetClose()));
        dc.SetTextColor(color);
        if (readout) {
          dc.SetTransparentText();
        } else {
          dc.SetTextBackground(m_elements.GetBackColor());
        }
        dc.TextOut(x, y, ohlc);
        x += dc.GetTextExtent(ohlc).cx;
        if (!readout) {
          const double close = b->GetClose();
          // The arrow compares with the close this legend last drew, and a difference within
          // 0.00001 keeps the earlier direction. Both values live in the layout, where
          // DrawPaneLegendLive reads the direction. The readout skips this block, so moving the
          // cursor over old bars does not turn the arrow.
          if (close - m_layout.legendClose > 0.00001)
            m_layout.legendDirection = 1;
          else if (close - m_layout.legendClose < -0.00001)
            m_layout.legendDirection = 0;
          DrawChangeArrow(dc, x, y, m_layout.legendDirection);
          m_layout.legendClose = close;
          x += 16;
        }
        if (count == 1) {
          rest += " V " + FormatThousands(b->GetVolume());
          rest += " T " + FormatThousands(b->GetTurnover());
          if (series->HasInterest() && periodType <= kPeriodDaily) rest += " I " + FormatThousands(b->GetCumInterest());
        }
        rest += FormatChangeText(change, 0, series) + FormatChangePercent(change, a) + std::string(15, ' ');
      }
      if (!rest.empty()) {
        dc.Save();
        // Held to the series' own slot, so a long text can't run into the legend of the next
        // series.
        dc.ClipRect({x, y, startX + slot, y + textHeight});
        dc.SetTextColor(color);
        if (readout)
          dc.SetTransparentText();
        else
          dc.SetTextBackground(m_elements.GetBackColor());
        dc.TextOut(x, y, rest);
        dc.Restore();
      }
      x = startX + slot;
    }
  }
  // The study legends stand one line lower, with a fifth of the text height between: a height of
  // 15 moves them down by 18.
  y += textHeight * 6 / 5;
  CChart* chart = m_layout.GetPaneChart(pane);
  CChartStudyList* studies = chart ? chart->GetStudies() : nullptr;
  if (studies) {
    x = p.left + 1 + (code != 11 ? AxisWidth(0) : 0);
    const int32_t h = std::max<int32_t>(1, dc.GetTextExtent("GetTextHeight").cy);
    const CPriceSeries* series0 = m_elements.GetSeries(0);
    const int32_t newest = series0 ? series0->GetBarCount() - 1 : 0;
    for (const auto& study : *studies) {
      if (!study) continue;
      if (x > p.right - 2 * rightAxis) break;
      const int32_t oldX = x;
      // DrawLegend moves x past the text it writes, so oldX to x is the width of this study's
      // legend. That rectangle is stored only for the normal legend; a readout must not replace it
      // with the width of an older bar's text.
      study->DrawLegend(dc, position < 0 ? newest : position, position >= 0, x, y);
      if (!readout) study->SetRect(oldX, y, x, y + h);
    }
  }
  dc.Restore();
}

void CChartDrawing::DrawPaneLegendLive(CChartDC& dc, int pane, int32_t bar, int series, uint32_t changeFlags) {
  // Writes over a legend that is already on the picture, and only in the slot of the changed
  // series. Start, slot width and order of the pieces have to match DrawPaneLegendFor, or the new
  // text would stand beside the old one.
  if (m_state.hideLegends || m_chart.timeAxis.empty() || !IsChartPane(pane)) return;
  const CPriceSeries* target = m_elements.GetSeries(series);
  if (!target || bar < 0 || bar >= target->GetBarCount()) return;
  dc.Save();
  dc.SetFont(m_layout.drawFont);
  const CChartRect p = m_layout.GetPaneRect(pane);
  const int16_t code = m_layout.GetScaleSide();
  int32_t x = p.left + 1 + (code != 11 ? AxisWidth(0) : 0);
  const int32_t y = p.top + 1;
  const std::vector<int>& list = PaneSeries(pane);
  const int count = static_cast<int>(list.size());
  const int32_t slot = count > 0 ? (p.right - (code != 10 ? AxisWidth(1) : 0) - x) / count : 0;
  const int kind = m_elements.GetPaneKind(pane);
  const int32_t periodType = m_chart.period.GetType();
  const int decimals = GetLegendDecimals(series);
  const ChartColor color = GetLegendColor(series);
  const CPriceBar* b = target->PeekBar(bar);
  const CPriceBar* a = bar > 0 ? target->PeekBar(bar - 1) : nullptr;
  const double change = a ? b->GetClose() - a->GetClose() : b->GetClose();
  dc.SetTextBackground(m_elements.GetBackColor());
  // Writes a piece and moves on; red when its field changed.
  auto piece = [&](const std::string& text, bool red) {
    dc.SetTextColor(red ? kRed : color);
    dc.TextOut(x, y, text);
    x += dc.GetTextExtent(text).cx;
  };
  for (int s : list) {
    const int32_t startX = x;
    if (s != series) {
      x = startX + slot;
      continue;
    }
    if (kind != kPaneKindStudies && kind != kPaneKindEmpty) {
      if (IsVolumeKind(kind)) {
        const int k = VolumeLegendIndex(kind);
        // The volume name is already there and does not change, so its width is only skipped. The
        // two spaces belong to the measured text because the full legend writes them too.
        x += dc.GetTextExtent(LoadResString(kIdsVolumeKindNames + k) + "  ").cx;
        bool has = false;
        double value = 0;
        uint32_t flag = 0;
        switch (k) {
          case 0: has = target->HasVolume(), value = b->GetCumVolume(), flag = kChartLiveVolume; break;
          case 1: has = target->HasVolume(), value = b->GetVolume(), flag = kChartLiveVolume; break;
          case 2: has = target->HasTurnover(), value = b->GetCumTurnover(), flag = kChartLiveTurnover; break;
          case 3: has = target->HasTurnover(), value = b->GetTurnover(), flag = kChartLiveTurnover; break;
          default:
            // Index 4, the open interest. As in the full legend, it is shown only for period types
            // up to kPeriodDaily.
            has = target->HasInterest() && periodType <= kPeriodDaily, value = b->GetCumInterest(),
            flag = kChartLiveInterest;
            break;
        }
        if (has) piece(FormatThousands(value), (changeFlags & flag) != 0);
      } else if (IsTickBased(periodType)) {
        double close = b->GetClose();
        target->SnapToTick(close);
        piece(FormatC("C %.*f V %s T %s %s %s           ", decimals, close, FormatThousands(b->GetVolume()).c_str(),
                      FormatThousands(b->GetTurnover()).c_str(), FormatChangeText(change, 0, target).c_str(),
                      FormatChangePercent(change, a).c_str()),
              false);
      } else {
        auto snapped = [target](double v) {
          target->SnapToTick(v);
          return v;
        };
        piece(FormatC("O %.*f", decimals, snapped(b->GetOpen())), (changeFlags & kChartLiveOpen) != 0);
        piece(FormatC(" H %.*f", decimals, snapped(b->GetHigh())), (changeFlags & kChartLiveHigh) != 0);
        piece(FormatC(" L %.*f", decimals, snapped(b->GetLow())), (changeFlags & kChartLiveLow) != 0);
        // The close is red at each live update, whatever the change flags say; open, high and low
        // follow their own flags.
        piece(FormatC(" C %.*f", decimals, snapped(b->GetClose())), true);
        DrawChangeArrow(dc, x, y, m_layout.legendDirection);
        x += 16;
        if (count == 1) {
          piece(" V " + FormatThousands(b->GetVolume()), (changeFlags & kChartLiveVolume) != 0);
          piece(" T " + FormatThousands(b->GetTurnover()), (changeFlags & kChartLiveTurnover) != 0);
          if (target->HasInterest() && periodType <= kPeriodDaily)
            piece(" I " + FormatThousands(b->GetCumInterest()), (changeFlags & kChartLiveInterest) != 0);
        }
        piece(FormatChangeText(change, 0, target), change != 0);
        piece(FormatChangePercent(change, a), a != nullptr);
        // These blanks are drawn on the background colour set above, so they cover the tail of a
        // longer earlier text.
        piece(std::string(15, ' '), false);
      }
    }
    x = startX + slot;
  }
  dc.Restore();
}

// ---- marks, labels, newest price ----

std::array<CChartPoint, 7> CChartDrawing::MarkPolygon(const CChartMark& mark) {
  // For the point (100, 50), length 12, width 4, height 8 and kind 1, h is 6 and stem is 100 - 6 +
  // 4 = 98. The tip is at (100, 50), the head reaches from 94 to 106 at row 56, and the shaft runs
  // from 98 to 102 down to row 64. Kind 2 puts the same rows at 44 and 36.
  const int32_t x = mark.point.x;
  const int32_t y = mark.point.y;
  const int32_t l = mark.arrowLength;
  const int32_t h = l / 2;
  const int32_t stem = x - h + (l - mark.arrowWidth) / 2;
  // Down marks mirror the up mark about the point's row.
  const int32_t d = mark.kind == 2 ? -1 : 1;
  return {CChartPoint{x, y},
          CChartPoint{x - h, y + d * h},
          CChartPoint{stem, y + d * h},
          CChartPoint{stem, y + d * (h + mark.arrowHeight)},
          CChartPoint{stem + mark.arrowWidth, y + d * (h + mark.arrowHeight)},
          CChartPoint{stem + mark.arrowWidth, y + d * h},
          CChartPoint{x + h, y + d * h}};
}

bool CChartDrawing::PlotStrip(CChartRect& strip) const {
  const int16_t code = m_layout.GetScaleSide();
  // The part between the axes, below the first legend line and above the time labels, from the
  // rectangles of the last layout. The result is false when nothing is left, and the callers then
  // do without the strip: marks go unclipped and the price line is not shown.
  strip.left = m_layout.chartArea.left + ((code == 10 || code == 12) ? AxisWidth(0) + 1 : 0);
  strip.right = m_layout.chartArea.right - ((code == 11 || code == 12) ? AxisWidth(1) + 1 : 0);
  strip.top = m_layout.chartArea.top + TextHeight() + 1;
  strip.bottom = m_layout.timeAxisRect.top - 1;
  return !strip.IsEmpty();
}

void CChartDrawing::DrawMarks(CChartDC& dc) {
  if (m_chart.tools.marks.empty()) return;
  dc.Save();
  // Marks never cover the axes: on the screen they are clipped to the plot
  // strip; the printer gets them as they are.
  CChartRect strip;
  if (!dc.IsPrinting() && PlotStrip(strip)) dc.ClipRect(strip);
  for (size_t i = 0; i < m_chart.tools.marks.size(); ++i) {
    CChartMark& mark = m_chart.tools.marks[i];
    if (mark.kind != 1 && mark.kind != 2) continue;
    // An anchored mark is placed from its bar and value at each drawing, so it follows scrolling
    // and scaling. While it is dragged its own point counts. If its value has no place on the
    // scale, it is left out this time and keeps its last point.
    if (mark.anchored && !mark.dragging) {
      if (mark.bar < 0) continue;
      int32_t x = 0;
      int32_t y = 0;
      m_layout.BarToX(0, mark.bar, x);
      if (!m_layout.ValueToY(0, mark.value, y)) continue;
      mark.point = {x, y};
    }
    const std::array<CChartPoint, 7> poly = MarkPolygon(mark);
    if (static_cast<int>(i) == m_chart.tools.selectedMark) {
      // The box is taken from all seven corners, so it fits up and down marks alike. The selection
      // frame is drawn before the arrow and stays behind it.
      CChartRect box{poly[0].x, poly[0].y, poly[0].x, poly[0].y};
      for (const CChartPoint& pt : poly) {
        box.left = std::min(box.left, pt.x);
        box.right = std::max(box.right, pt.x);
        box.top = std::min(box.top, pt.y);
        box.bottom = std::max(box.bottom, pt.y);
      }
      box.Inflate(6, 6);
      dc.SetPen(ChartRgb(0, 0, 255), 1, EChartPenStyle::kSolid);
      dc.SetNullBrush();
      dc.Rectangle(box);
      const ChartColor grey = ChartRgb(127, 127, 127);
      dc.FillRect({box.left, box.top, box.left + 4, box.top + 4}, grey);
      dc.FillRect({box.right - 4, box.top, box.right, box.top + 4}, grey);
      dc.FillRect({box.left, box.bottom - 4, box.left + 4, box.bottom}, grey);
      dc.FillRect({box.right - 4, box.bottom - 4, box.right, box.bottom}, grey);
    }
    if (mark.border == mark.fill)
      dc.SetPen(mark.fill, 1, EChartPenStyle::kNone);
    else
      dc.SetPen(mark.border, 1, EChartPenStyle::kSolid);
    dc.SetBrush(mark.fill);
    dc.Polygon(poly.data(), poly.size());
  }
  dc.Restore();
}

void CChartDrawing::DrawHighLowLabels(CChartDC& dc) {
  const CPriceSeries* series = m_elements.GetSeries(0);
  CChart* chart = m_layout.GetPaneChart(0);
  const int kind = m_elements.GetPaneKind(0);
  if (!series || !chart || !IsPriceKind(kind) || series->GetBarCount() == 0) return;
  double high = -HUGE_VAL;
  double low = HUGE_VAL;
  int32_t highPos = 0;
  int32_t lowPos = 0;
  if (kind == '-' || kind == '.') {
    // Point-and-figure and renko panes supply their own extremes: their
    // positions are columns and bricks, not bars.
    if (!GetMovePaneExtremes(*chart, high, low, highPos, lowPos)) return;
  } else {
    const int32_t first = m_elements.GetSeriesFirstVisibleBar(0);
    const int32_t last = m_elements.GetSeriesLastVisibleBar(0);
    const int32_t count = series->GetBarCount();
    // Both ends must lie inside the series, since the loop peeks at each bar between them. A range
    // that does not fit, such as one left from before bars were removed, shows no labels.
    if (first < 0 || last < 0 || first >= count || last >= count || first > last) return;
    const bool line = kind == kPaneKindLine;
    const bool spread = m_elements.HasSpreadFormula();
    highPos = lowPos = first;
    for (int32_t i = first; i <= last; ++i) {
      const CPriceBar* b = series->PeekBar(i);
      double hi = line ? b->GetClose() : b->GetHigh();
      double lo = line ? b->GetClose() : b->GetLow();
      if (spread && !line) {
        // For a spread all four prices are compared, so an open or close that lies outside the
        // bar's high and low still counts as the extreme.
        hi = std::max({b->GetOpen(), b->GetClose(), b->GetHigh(), b->GetLow()});
        lo = std::min({b->GetOpen(), b->GetClose(), b->GetHigh(), b->GetLow()});
      }
      // Ties keep the earlier bar.
      if (hi > high) high = hi, highPos = i;
      if (lo < low) low = lo, lowPos = i;
    }
  }
  const int side = m_layout.GetSeriesScaleSide(0) == 11 ? 1 : 0;
  const int decimals = GetLegendDecimals(0);
  const ChartColor color = m_elements.GetBackgroundMode() ? kRed : ChartRgb(255, 255, 255);
  dc.Save();
  dc.SetFont(m_layout.drawFont);
  dc.SetTextColor(color);
  dc.SetTransparentText();
  dc.SetTextAlign(kTextLeft | kTextTop);
  auto label = [&](double value, int32_t pos, bool above) {
    const std::string text = FormatC("%.*f", decimals, value);
    const CChartSize size = dc.GetTextExtent(text);
    int32_t x = chart->BarToX(pos) - size.cx / 2;
    // Centred on the bar unless that would begin left of the picture. A text 60 wide at x = 20
    // would start at -10, so it starts at 20 instead.
    if (x < 0) x = chart->BarToX(pos);
    const int32_t y = chart->ValueToY(value, side);
    dc.TextOut(x, above ? y - 1 - size.cy : y, text);
  };
  label(high, highPos, true);
  label(low, lowPos, false);
  dc.Restore();
}

void CChartDrawing::UpdateLastPriceLine(CChartDC& dc) {
  // Whatever was shown before goes: the overlay holds only the newest line,
  // so an old one can never stay behind.
  m_chart.input.priceLine.line = false;
  m_chart.input.priceLine.label = false;
  const bool loggedIn = m_view->DataSource().IsLoggedIn();
  const CPriceSeries* series = m_elements.GetSeries(0);
  CChart* chart = m_layout.GetPaneChart(0);
  // Both flags are already off, so each early return from here on leaves the overlay without a
  // line or label.
  if (!loggedIn || !series || !chart || series->GetBarCount() == 0) return;
  const CAppSettings& s = AppSettings();
  if (!s.m_bDrawNewPriceLine && !s.m_bDrawNewPriceLabel) return;
  CChartRect strip;
  if (!PlotStrip(strip)) return;
  const double close = series->PeekBar(series->GetBarCount() - 1)->GetClose();
  int32_t y = 0;
  if (!m_layout.ValueToY(0, close, y)) return;
  const CChartRect plot = chart->GetPlotRect();
  // A close on or beyond the plot's edge shows neither line nor label, so nothing is drawn into
  // another pane or the title.
  if (y <= plot.top || y >= plot.bottom) return;
  if (s.m_bDrawNewPriceLine) {
    m_chart.input.priceLine.line = true;
    m_chart.input.priceLine.y = y;
    m_chart.input.priceLine.x1 = strip.left;
    m_chart.input.priceLine.x2 = strip.right;
    m_chart.input.priceLine.lineColor = m_elements.GetBackgroundMode() ? kRed : ChartRgb(0, 255, 255);
    m_layout.lastPriceDrawn = close;
  }
  if (s.m_bDrawNewPriceLabel) {
    m_chart.input.priceLine.label = true;
    m_chart.input.priceLine.labelText = FormatC("%.*f", GetLegendDecimals(0), close);
    dc.Save();
    dc.SetFont(m_layout.drawFont);
    const int32_t width = dc.GetTextExtent(m_chart.input.priceLine.labelText).cx;
    dc.Restore();
    // The label stands beside the axis in use: left of the strip for scale side 10, right of it
    // for the others. With strip.left at 61 and a text 40 wide, the left case begins at 61 - 40 -
    // 8 = 13.
    m_chart.input.priceLine.labelPoint = {m_layout.GetScaleSide() == 10 ? strip.left - width - 8 : strip.right + 8,
                                          y - 8};
    m_chart.input.priceLine.labelColor = m_elements.GetBackgroundMode() ? kRed : ChartRgb(255, 255, 255);
  }
}

void CChartDrawing::DrawLastPriceLine(CChartDC& dc, int erase) {
  // Erasing needs no second stroke: the window paints the overlay afresh
  // over the cached picture, so the old line is gone once it is replaced.
  (void)erase;
  UpdateLastPriceLine(dc);
  DrawOverlay(dc);
}

// ---- value cursor ----

bool CChartDrawing::DrawValueCursor(int32_t& x, int32_t& y, int keep, CChartDC& dc) {
  (void)dc;
  // Only records the cursor; the lines come with DrawOverlay. With keep set, x is taken from the
  // bar stored last and the x passed in counts only for the test against the picture. Otherwise x
  // is moved to the nearest bar position the layout gives.
  if (!m_chart.input.valueCursor.on || m_chart.timeAxis.empty()) return false;
  const CChartRect r = m_layout.drawRect;
  if (!r.Contains({x, y})) return false;
  int32_t position = m_chart.input.valueCursor.position;
  if (keep) {
    m_layout.BarToX(0, position, x);
  } else {
    m_layout.XToBar(x, position);
    m_layout.BarToX(0, position, x);
  }
  if (m_layout.GetScaleSide() != 10) {
    const int32_t limit = r.right - AxisWidth(1);
    // Moves a cursor that lies over the right axis back by whole bars. With a limit of 740, a step
    // of 8 and x = 750, two steps bring it to 734. The step is at least 1, because bar spacing
    // below one pixel would otherwise divide by zero. The bar is then read again from the new x.
    const int32_t step = std::max<int32_t>(1, static_cast<int32_t>(m_layout.GetBarSpacing()));
    if (x >= limit) {
      // Whole steps back until left of the axis, without a loop per pixel.
      const int32_t steps = (x - limit) / step + 1;
      x -= steps * step;
      m_layout.XToBar(x, position);
    }
  }
  x = std::max(x, m_layout.firstBarX);
  y = std::min(y, r.bottom - TextHeight() - 1);
  // The corrected values are stored, not those passed in: DrawChart starts from them after the
  // next full picture, and the readout takes its bar from position.
  m_chart.input.valueCursor.position = position;
  m_chart.input.valueCursor.x = x;
  m_chart.input.valueCursor.y = y;
  m_chart.input.valueCursor.drawn = true;

  CChartCursorOverlay& o = m_chart.input.cursorOverlay;
  // Starts from an empty overlay, so that the value of an earlier pane does not stay when the
  // cursor is in a gap or on a pane without a usable scale.
  o = CChartCursorOverlay{};
  o.visible = true;
  o.area = r;
  o.x = x;
  o.y = y;
  for (int pane = 0; pane < kChartPanes; ++pane) {
    if (!m_layout.GetPaneChart(pane) || !m_layout.GetPaneRect(pane).Contains({x, y})) continue;
    double value = 0;
    if (!m_layout.YToValue(y, pane, value)) break;
    const CPriceSeries* series0 = m_elements.GetSeries(0);
    // Only price panes snap to the tick size of series 0. A volume or study value is left as the
    // scale gives it.
    if (series0 && IsPriceKind(m_elements.GetPaneKind(pane))) series0->SnapToTick(value);
    o.valueText = FormatC("%.*f     ", GetLegendDecimals(0), value);
    o.textRight = r.right;
    o.textY = y - 8;
    o.textColor = GetLegendColor(0);
    break;
  }
  return true;
}

bool CChartDrawing::DrawValueCursorReadout(int32_t x, int32_t y, CChartDC& dc) {
  (void)x;
  (void)y;
  if (!m_chart.input.valueCursor.on || m_chart.timeAxis.empty()) return false;
  int32_t position = m_chart.input.valueCursor.position;
  // The cursor can stand in the margin right of the newest bar, where the last visible bar is read
  // instead. The test against 0 comes second, so a negative last bar still ends as position 0.
  if (position > m_elements.GetLastVisibleBar()) position = m_elements.GetLastVisibleBar();
  if (position < 0) position = 0;
  const CTimeKey time = m_elements.GetBarTime(position);
  // The readout covers the legends of the newest bar.
  dc.Save();
  dc.SetFont(m_layout.drawFont);
  const CChartRect title{m_layout.drawRect.left, m_layout.drawRect.top, m_layout.drawRect.right,
                         m_layout.drawRect.top + m_layout.drawFont.height};
  dc.FillRect(title, m_elements.GetBackColor());
  DrawTitleStrip(dc, &time);
  for (int pane = 0; pane < kChartPanes; ++pane) {
    if (!m_layout.GetPaneChart(pane)) continue;
    const CChartRect p = m_layout.GetPaneRect(pane);
    CChartRect legend{p.left, p.top, p.right, p.top + 1 + TextHeight()};
    CChartRect plot = m_layout.GetPaneChart(pane)->GetPlotRect();
    // Only the part of the legend line inside the plot is cleared, so the axis labels beside it
    // stay.
    legend.left = std::max(legend.left, plot.left);
    legend.right = std::min(legend.right, plot.right);
    if (!legend.IsEmpty()) dc.FillRect(legend, m_elements.GetBackColor());
    DrawPaneLegendFor(dc, pane, position, true);
  }
  dc.Restore();
  return true;
}

// ---- waiting pictures ----

void CChartDrawing::DrawSpreadWaiting(CChartDC& dc) {
  // Called here as well because the view can ask for this picture directly, without DrawChart.
  RegisterDrawStrings();
  const CChartRect r = m_layout.drawRect;
  dc.Save();
  dc.SetTextColor(m_elements.GetTextColor());
  dc.SetTextBackground(m_elements.GetBackColor());
  dc.SetFont(m_layout.drawFont);
  dc.SetTextAlign(kTextLeft | kTextTop);
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    const CPriceSeries* series = m_elements.GetSeries(n);
    if (!series) continue;
    dc.TextOut(10, 10 + 20 * n, FormatC("FS-> data%d count = %d", n, series->GetBarCount()));
  }
  // A copy, so the large size is used for this text only and drawFont keeps the chart's own.
  CChartFont big = m_layout.drawFont;
  big.height = 50;
  dc.SetFont(big);
  dc.SetTextAlign(kTextCenter | kTextTop);
  dc.TextOut(r.left + r.Width() / 2, r.top + r.Height() / 3, LoadResString(kIdsWaitingForData));
  dc.Restore();
  m_view->DrawHost().SetStatusTextById(kIdsWaitingForData);
}

// ---- texts for other parts ----

std::string CChartDrawing::SeriesCaption(int n) const {
  return m_view->SeriesName(n, GetUiLanguage()) + "(" + TrimRightCopy(m_elements.GetSeriesSymbol(n)) + ")";
}

std::string CChartDrawing::NewestDateAndPeriod(std::string text) const {
  // Stops at the first slot that holds a series, even one without bars; the text then has the
  // period but no time. DrawTitleStrip differs here: it goes on to the first series with bars.
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    const CPriceSeries* series = m_elements.GetSeries(n);
    if (!series) continue;
    if (series->GetBarCount() > 0)
      text += FormatTimeKey(series->PeekBar(series->GetBarCount() - 1)->GetTime(), m_chart.period.GetType(), false);
    break;
  }
  text = TrimRightCopy(text + m_view->PeriodCaption(GetUiLanguage()));
  AdaptTextToCodePage(text);
  return text;
}

std::string CChartDrawing::GetTitleText() const { return NewestDateAndPeriod(SeriesCaption(0)); }

std::string CChartDrawing::GetNameAndSymbol() const {
  const std::string name = m_view->SeriesName(0, GetUiLanguage());
  std::string text = std::string(Trim(name)) + "(" + std::string(Trim(m_elements.GetSeriesSymbol(0))) + ")";
  AdaptTextToCodePage(text);
  return text;
}

std::string CChartDrawing::GetDateAndPeriodText() const { return NewestDateAndPeriod(std::string()); }

// ---- fonts and view modes ----

CChartFont CChartDrawing::CreateChartFont(int32_t height) {
  // The surface maps the face to an installed family and picks the CJK
  // font for Chinese texts itself.
  CChartFont font;
  font.height = height;
  font.face = "Arial";
  return font;
}

void CChartDrawing::SetFontSize(uint16_t size) {
  // Sizes are held between 5 and 23. This method asks for neither a rescale nor a redraw, unlike
  // IncreaseFont and DecreaseFont, so that is left to the caller.
  m_layout.fontSize = static_cast<uint16_t>(std::clamp<int32_t>(size, kMinFontSize, kMaxFontSize));
  m_layout.drawFont.height = m_layout.fontSize;
  m_view->Surface().RemakeFonts();
}

void CChartDrawing::UpdateChartFont(CChartDC& dc) {
  dc.Save();
  dc.SetFont(m_layout.drawFont);
  const CChartSize size = dc.GetTextExtent("0000000");
  dc.Restore();
  // An extent of 0 leaves the earlier measure in force, so a surface that can't measure does not
  // collapse the layout. Otherwise the axes get the width of seven digits plus 5 pixels: 42
  // measured gives 47.
  if (size.cy > 0) m_view->SetTextHeight(size.cy);
  if (size.cx > 0) {
    m_view->SetAxisWidth(0, size.cx + 5);
    m_view->SetAxisWidth(1, size.cx + 5);
  }
}

void CChartDrawing::IncreaseFont() {
  if (m_layout.fontSize >= kMaxFontSize) return;
  // Steps of 2, cut at the limit: 22 becomes 23, and a further call returns above without a
  // redraw. The rescale flag is needed because text height and axis width change the room for the
  // panes.
  m_layout.fontSize = static_cast<uint16_t>(std::min<int32_t>(m_layout.fontSize + 2, kMaxFontSize));
  m_layout.drawFont.height = m_layout.fontSize;
  // The new size is measured at the next paint (the window's surface).
  m_view->Surface().RemakeFonts();
  m_layout.rescaleFlag = 1;
  m_elements.Redraw(1);
}

void CChartDrawing::DecreaseFont() {
  if (m_layout.fontSize <= kMinFontSize) return;
  m_layout.fontSize = static_cast<uint16_t>(std::max<int32_t>(m_layout.fontSize - 2, kMinFontSize));
  m_layout.drawFont.height = m_layout.fontSize;
  m_view->Surface().RemakeFonts();
  m_layout.rescaleFlag = 1;
  m_elements.Redraw(1);
}

void CChartDrawing::SetViewModeDefault(int32_t savedBarsOnScreen) {
  m_chart.input.noScroll = 0;
  // A saved count of 0 or less becomes 1, so the scroller is not asked to show no bars.
  m_chart.scroller.SetBarsOnScreen(std::max<int32_t>(1, savedBarsOnScreen));
  m_elements.Redraw(1);
}

void CChartDrawing::SetViewModeFull() {
  m_chart.input.noScroll = 0;
  m_state.allBarsShown = 1;
  m_chart.scroller.SetBarsOnScreen(kChartAllBars);
  m_elements.Redraw(1);
}

// ---- studies by series ----

void CChartDrawing::MarkSeriesStudies(int n, bool flag) {
  // Only sets the mark. Nothing is computed here, unlike in RecalcAllStudies, which also fetches
  // the data at once.
  for (CChartStudyList& list : m_layout.paneStudies)
    for (const auto& study : list)
      if (study && study->GetSeriesIndex() == n) study->SetNeedRecalc(flag);
}

void CChartDrawing::RecalcAllStudies(bool flag) {
  // The loop brings the data of the studies up to date right away, so there is nothing left to
  // defer.
  m_layout.studiesDeferred = false;
  for (CChartStudyList& list : m_layout.paneStudies) {
    for (const auto& study : list) {
      if (!study) continue;
      study->SetNeedRecalc(flag);
      study->EnsureStudyData();
    }
  }
}

void CChartDrawing::RemoveSeriesStudies(int n) {
  for (int pane = 0; pane < kChartPanes; ++pane) {
    CChartStudyList& list = m_layout.paneStudies[pane];
    for (auto it = list.begin(); it != list.end();) {
      if (*it && (*it)->GetSeriesIndex() == n) {
        // The selection is compared as a bare pointer, so it has to be dropped before the list
        // lets go of the study; afterwards it could point to an object that is gone.
        if (m_elements.GetSelectedObject() == it->get()) m_view->SetSelectedObject(nullptr);
        it = list.erase(it);
      } else {
        ++it;
      }
    }
    // A study pane that has lost its last study becomes an empty one, which DrawChart then passes
    // over.
    if (m_elements.GetPaneKind(pane) == kPaneKindStudies && list.empty()) m_view->SetPaneKind(pane, kPaneKindEmpty);
  }
}

// ---- reloading ----

// With a spread formula the legs take the formula's symbols again, its
// result is reset and the spread build restarts.
void CChartDrawing::ResetSpreadLegs() {
  if (!m_elements.HasSpreadFormula()) return;
  for (int leg = 0; leg < kChartSeriesSlots; ++leg) {
    const std::string symbol = m_view->SpreadView().SpreadLegSymbol(leg);
    if (!symbol.empty()) m_view->SetSeriesSymbol(leg, symbol);
  }
  // Comes after the symbols are set and before the timer starts, so the delayed build begins with
  // the new legs and without the old result.
  m_view->SpreadView().ResetSpreadResult();
  m_view->SpreadView().StartSpreadTimer(kSpreadStartTimer, 500);
}

void CChartDrawing::AlignSpreadSeries(int n) {
  if (!m_elements.HasSpreadFormula() || n < 0 || n >= kChartSeriesSlots) return;
  // The last leg to arrive does the work.
  for (int leg = n; leg < kChartSeriesSlots; ++leg) {
    if (m_chart.symbols[leg].empty()) continue;
    const CPriceSeries* s = m_elements.GetSeries(leg);
    // A leg that has a symbol but no series yet, or still waits for an answer, ends the attempt
    // with the bars untouched.
    if (!s || s->HasPendingRequest()) return;
  }
  // Legs pair by position from the newest bar. Without bars in the first
  // leg there is nothing to pair: the others keep theirs.
  const CPriceSeries* first = m_elements.GetSeries(0);
  int32_t count = first ? first->GetBarCount() : 0;
  if (count == 0) return;
  for (int leg = 1; leg < kChartSeriesSlots; ++leg) {
    const CPriceSeries* s = m_elements.GetSeries(leg);
    const int32_t bars = s ? s->GetBarCount() : 0;
    // The shortest leg that has bars sets the length. Legs of 120, 100 and 0 bars give 100,
    // because an empty leg is not counted.
    if (bars != 0 && bars <= count) count = bars;
  }
  for (int leg = 0; leg < kChartSeriesSlots; ++leg) {
    CPriceSeries* s = m_elements.GetSeries(leg);
    if (!s) continue;
    // With 100 as the common length a leg of 120 loses its 20 oldest bars. For an empty leg the
    // cut is -100 and the loop does not run. Only leg 0 shortens the time axis, which follows its
    // bars.
    const int32_t cut = s->GetBarCount() - count;
    for (int32_t i = 0; i < cut; ++i) s->RemoveFirstBar();
    if (leg == 0 && cut > 0)
      m_chart.timeAxis.erase(m_chart.timeAxis.begin(),
                             m_chart.timeAxis.begin() +
                                 std::min<std::ptrdiff_t>(cut, static_cast<std::ptrdiff_t>(m_chart.timeAxis.size())));
  }
  if (m_chart.timeAxis.empty()) return;
  // The map is rebuilt only when its last bar no longer matches the axis: after a cut from 120 to
  // 100 the axis ends at index 99. The end of the range then moves to the last time that is left.
  if (static_cast<int32_t>(m_chart.timeAxis.size()) - 1 != m_elements.GetLastMappedBar()) {
    m_view->ResetPositionMap(m_chart.timeAxis);
    m_chart.settings.rangeEnd = m_chart.timeAxis.back();
  }
  // Rebuilt panes are drawn anew.
  m_view->RebuildPanes();
}

void CChartDrawing::ReloadAll() {
  // Axis and series are dropped before the spread legs take their symbols, and requests come last,
  // because only slots that have a symbol by then are requested.
  m_view->ClearTimeAxis();
  for (int n = 0; n < kChartSeriesSlots; ++n) m_view->ReleaseSeries(n);
  ResetSpreadLegs();
  for (int n = 0; n < kChartSeriesSlots; ++n)
    if (!m_elements.GetSeriesSymbol(n).empty()) m_view->RequestSeriesData(n);
}

void CChartDrawing::RestartLoading() {
  // With the cache the whole chart is loaded again. Without it the series keep their bars, and the
  // live feeds and recorders are stopped before the new requests go out.
  if (m_view->IsCacheEnabled()) {
    ReloadAll();
    return;
  }
  ResetSpreadLegs();
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    const std::string& symbol = m_elements.GetSeriesSymbol(n);
    if (symbol.empty()) continue;
    if (CPriceSeries* series = m_elements.GetSeries(n)) {
      m_view->DataSource().StopLiveBars(series, n, symbol);
      // Cleared together with the stopped feed, so the slot no longer carries the mark of a live
      // feed that has ended.
      m_chart.loader.liveStarted[n] = nullptr;
    }
    m_view->DataSource().StopItemRecorder(n, 0, symbol);
    m_view->DataSource().StopItemRecorder(n, 1, symbol);
  }
  if (m_chart.settings.autoUpdate) {
    // The newest bar is always fetched anew: it may be a live one.
    for (int n = 0; n < kChartSeriesSlots; ++n) {
      CPriceSeries* series = m_elements.GetSeries(n);
      if (!series || series->GetBarCount() == 0) continue;
      // A newest bar whose live state is 0 stays. Only one with another state is removed, to be
      // replaced by the requested data.
      if (series->PeekBar(series->GetBarCount() - 1)->GetLiveState() == 0) continue;
      series->RemoveLastBar();
      if (!m_chart.timeAxis.empty()) {
        // The time axis follows slot 0, so only that slot's removed bar takes its time with it.
        // For the others the axis stays as it is and only the map is reset.
        if (n == 0) m_chart.timeAxis.pop_back();
        m_view->ResetPositionMap(m_chart.timeAxis);
      }
    }
  }
  for (int n = 0; n < kChartSeriesSlots; ++n)
    if (!m_elements.GetSeriesSymbol(n).empty()) m_view->RequestSeriesData(n);
}

// ---- live bar ----

CChartRect CChartDrawing::GetLastBarRegion() const {
  CChartRect region;
  const CChart* chart0 = m_layout.GetPaneChart(0);
  if (!chart0 || m_chart.positionMap.empty()) return region;
  const int32_t last = static_cast<int32_t>(m_chart.positionMap.size()) - 1;
  int32_t x = 0;
  // Starts at the bar before the newest, because the line segment that ends at the newest bar
  // begins there. With 100 positions that is position 98; with a single one it is 0.
  m_layout.BarToX(0, std::max(0, last - 1), x);
  region.left = std::max(m_layout.chartArea.left, x);
  region.right = m_layout.chartArea.right;
  region.top = m_layout.chartArea.top;
  region.bottom = m_layout.chartArea.bottom;
  return region;
}

namespace {

// Price panes follow every live change; volume panes only an in-place one.
bool UpdatesLive(const CChart& chart, int kind, bool full) {
  return KindCode(kind) <= 47 || (!full && chart.IsVolumeChart());
}

}  // namespace

void CChartDrawing::UpdateLiveStudies(bool barAdded) {
  // Brings the studies up to date without painting, for the same choice of panes as PaintLiveBar.
  const bool full = IsTickBased(m_chart.period.GetType()) || barAdded;
  m_layout.ComputeDeferredStudies();
  for (int pane = 0; pane < kChartPanes; ++pane)
    if (CChart* chart = m_layout.GetPaneChart(pane); chart && UpdatesLive(*chart, m_elements.GetPaneKind(pane), full))
      chart->UpdateStudiesLastBar();
}

bool CChartDrawing::PaintLiveBar(CChartDC& dc, int32_t bar, int series, uint32_t changeFlags, bool barAdded,
                                 std::vector<CChartRect>& regions) {
  regions.clear();
  const CPriceSeries* target = m_elements.GetSeries(series);
  if (!target || target->GetBarCount() == 0 || m_chart.timeAxis.empty()) return false;
  const bool full = IsTickBased(m_chart.period.GetType()) || barAdded;
  bool repaint = false;
  // Deferred studies have to be computed first, since the steps below update or draw only their
  // last bar.
  m_layout.ComputeDeferredStudies();
  dc.Save();
  dc.SetFont(m_layout.drawFont);
  // On only during this loop. It is reset before Redraw is called, because the normal legends read
  // it too and would turn red.
  m_layout.liveHighlight = 1;
  for (int pane = 0; pane < kChartPanes; ++pane) {
    CChart* chart = m_layout.GetPaneChart(pane);
    if (!chart) continue;
    const bool updates = UpdatesLive(*chart, m_elements.GetPaneKind(pane), full);
    if (full) {
      if (updates) {
        chart->UpdateStudiesLastBar();
        repaint = true;
      }
      continue;
    }
    if (updates) {
      // The order matters: the last segments are drawn before UpdateStudiesLastBar changes the
      // studies' newest values, and the last points after it, from the new values.
      chart->DrawStudiesLastSegments(dc);
      const double high = target->PeekBar(target->GetBarCount() - 1)->GetHigh();
      chart->DrawHighlight(dc, true, high, series);
      chart->UpdateStudiesLastBar();
      chart->DrawStudiesLastPoints(dc);
    }
    if (m_elements.PaneHasSeries(pane, series)) {
      DrawPaneLegendLive(dc, pane, bar, series, changeFlags);
      const CChartRect p = m_layout.GetPaneRect(pane);
      // Just the legend line of a pane that shows this series. The bars themselves are covered by
      // the single strip added at the end.
      regions.push_back({p.left, p.top, p.right, p.top + 1 + TextHeight()});
    }
  }
  m_layout.liveHighlight = 0;
  dc.Restore();
  if (repaint) {
    // The full redraw covers the regions gathered so far, so they are dropped and false tells the
    // caller that there is nothing to copy.
    regions.clear();
    m_elements.Redraw(1);
    return false;
  }
  const CChartRect strip = GetLastBarRegion();
  if (!strip.IsEmpty()) regions.push_back(strip);
  return true;
}
