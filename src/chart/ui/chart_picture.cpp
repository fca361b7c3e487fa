/*
 * Draws a chart view as stacked panes of bars, with a title above, a time strip below and value
 * labels at the right. LayoutChartPanes has to run first: it stores the pane rectangles and
 * visible range in the view, and PaintChartPicture reads them back. Each pane finds the value
 * range of its visible bars, folds bars that share a pixel column into one stroke, then draws
 * frame, grid, labels and strokes. With a cache, and positions that match the bars of series 0,
 * densely packed bars are read from block summaries instead of one by one.
 */
#include "chart/ui/chart_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "chart/chart_format.h"
#include "chart/chart_view.h"

// The count and the two end times stand in for a comparison of all bars, so a change inside an
// older bar goes unnoticed until Invalidate clears m_series and forces a full build.
void CChartBarSummary::Update(const CPriceSeries& series) {
  const int32_t count = series.GetBarCount();
  if (count == 0) {
    m_series = &series;
    m_count = 0;
    m_high.clear();
    m_low.clear();
    m_volume.clear();
    return;
  }
  const CTimeKey first = series.PeekBar(0)->GetTime();
  const CTimeKey last = series.PeekBar(count - 1)->GetTime();
  if (m_series == &series && m_count == count && m_first == first && m_last == last) {
    // With 40 bars this is block 39 / 16 = 2, which covers bars 32..39; blocks 0 and 1 keep their
    // values.
    Build(series, (count - 1) / kBlock);
    return;
  }
  m_series = &series;
  m_count = count;
  m_first = first;
  m_last = last;
  Build(series, 0);
}

void CChartBarSummary::Build(const CPriceSeries& series, int32_t fromBlock) {
  // Rounds up so that a partly filled last block gets an entry: 40 bars give 55 / 16 = 3 blocks.
  // Resizing keeps the entries before fromBlock, which a partial rebuild relies on.
  const int32_t blocks = (m_count + kBlock - 1) / kBlock;
  m_high.resize(static_cast<size_t>(blocks));
  m_low.resize(static_cast<size_t>(blocks));
  m_volume.resize(static_cast<size_t>(blocks));
  for (int32_t b = fromBlock; b < blocks; ++b) {
    double high = -std::numeric_limits<double>::max(), low = std::numeric_limits<double>::max(), volume = 0;
    const int32_t end = std::min(m_count, (b + 1) * kBlock);
    for (int32_t i = b * kBlock; i < end; ++i) {
      const CPriceBar* bar = series.PeekBar(i);
      high = std::max(high, bar->GetHigh());
      low = std::min(low, bar->GetLow());
      volume = std::max(volume, bar->GetVolume());
    }
    m_high[static_cast<size_t>(b)] = high;
    m_low[static_cast<size_t>(b)] = low;
    m_volume[static_cast<size_t>(b)] = volume;
  }
}

void CChartBarSummary::Range(const CPriceSeries& series, int32_t a, int32_t b, bool volume, double& high,
                             double& low) const {
  high = -std::numeric_limits<double>::max();
  low = volume ? 0.0 : std::numeric_limits<double>::max();
  auto one = [&](int32_t i) {
    const CPriceBar* bar = series.PeekBar(i);
    if (volume) {
      high = std::max(high, bar->GetVolume());
    } else {
      high = std::max(high, bar->GetHigh());
      low = std::min(low, bar->GetLow());
    }
  };
  int32_t i = a;
  for (; i <= b && i % kBlock != 0; ++i) one(i);
  // A block is used only if its last bar is within b, so a partly filled newest block is always
  // read bar by bar.
  for (; i + kBlock - 1 <= b; i += kBlock) {
    const size_t block = static_cast<size_t>(i / kBlock);
    if (volume) {
      high = std::max(high, m_volume[block]);
    } else {
      high = std::max(high, m_high[block]);
      low = std::min(low, m_low[block]);
    }
  }
  for (; i <= b; ++i) one(i);
}

namespace {

constexpr ChartColor kUpColor = ChartRgb(0, 150, 0);
constexpr ChartColor kDownColor = ChartRgb(210, 0, 0);
constexpr ChartColor kVolumeColor = ChartRgb(40, 90, 200);
constexpr ChartColor kGridColor = ChartRgb(160, 160, 160);
constexpr int kPaneGap = 5;

bool PaneShown(const CCorvantiViewChart& view, int pane) {
  const char kind = view.GetPaneKind(pane);
  if (kind == kPaneKindEmpty) return false;
  return view.GetPaneChart(pane) != nullptr || !view.GetPaneSeries(pane).empty();
}

// The series bar shown at a display position, null when the series has none.
const CPriceBar* BarAt(const CCorvantiViewChart& view, int n, int32_t position) {
  const CPriceSeries* series = view.GetSeries(n);
  const auto& map = view.GetPositionMap();
  if (!series || position < 0 || position >= static_cast<int32_t>(map.size())) return nullptr;
  const int32_t index = map[static_cast<size_t>(position)];
  // For series 0 the map holds bar indexes directly. For the other series it holds an index into
  // the time axis, and the bar is then looked up by that time, so series with different bars line
  // up.
  if (n == 0) return index >= 0 && index < series->GetBarCount() ? series->PeekBar(index) : nullptr;
  const auto& axis = view.GetTimeAxis();
  if (index < 0 || index >= static_cast<int32_t>(axis.size())) return nullptr;
  const int32_t bar = view.FindBar(n, axis[static_cast<size_t>(index)]);
  return bar >= 0 && bar < series->GetBarCount() ? series->PeekBar(bar) : nullptr;
}

struct ValueMap {
  double min = 0;
  double max = 1;
  int32_t top = 0;
  int32_t bottom = 1;
  int32_t Y(double v) const {
    // Pixel rows grow downwards, so min lands on bottom and max on top. With min 10, max 20, top
    // 104 and bottom 304, the value 15 gives 304 - 0.5 * 200 = 204.
    const double y = bottom - (v - min) / (max - min) * (bottom - top);
    // Equal min and max divide by zero. The result is caught here, and the clamp below keeps the
    // conversion to an integer within range.
    if (!std::isfinite(y)) return bottom;
    return static_cast<int32_t>(std::clamp(y, -1e6, 1e6));
  }
};

CChartRect PlotRect(const CChartRect& pane) {
  return {pane.left + 2, pane.top + 2, pane.right - kChartValueAxisWidth, pane.bottom - 2};
}

std::string Label(double value, bool volume) { return volume ? FormatThousands(value) : FormatSignificant(value, 6); }

// The pixel column of a position's bar.
int32_t ColumnOf(int32_t plotLeft, int32_t first, double spacing, int64_t position) {
  // Half a spacing puts the stroke in the middle of the bar's slot. With plotLeft 12, first 100
  // and spacing 0.25, position 110 gives 12 + 2.5 + 0.125 = 14.625, so column 14.
  const double x = plotLeft + static_cast<double>(position - first) * spacing + spacing / 2;
  return static_cast<int32_t>(std::clamp(x, -1e6, 1e6));
}

// The bars that fall in one pixel column, drawn as one stroke.
struct Column {
  int32_t x;
  double high, low, open, close;
};

// `direct`: series 0's summary when its bars are the positions one to one.
void PaintPane(CCorvantiViewChart& view, CChartDC& dc, int pane, int32_t from, int32_t to,
               const CChartBarSummary* direct) {
  const CChartRect rect = view.GetPaneRect(pane);
  const CChartRect plot = PlotRect(rect);
  if (plot.IsEmpty()) return;
  const bool volume = view.GetPaneKind(pane) == kPaneKindVolume || view.GetPaneKind(pane) == kPaneKindTurnover;
  const std::vector<int>& series = view.GetPaneSeries(pane);
  const double spacing = view.GetBarSpacing();
  const int32_t first = view.GetFirstVisibleBar();
  const int32_t last = view.GetLastVisibleBar();

  // One pass: the value range over every visible bar (the labels need it
  // whatever the clip) and the columns of the bars in from..to, so a
  // redraw costs one walk over the bars and then work in proportion to the
  // width.
  ValueMap map{std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), plot.top + 4, plot.bottom - 4};
  std::vector<std::vector<Column>> columns(series.size());
  for (size_t s = 0; s < series.size(); ++s) {
    std::vector<Column>& out = columns[s];
    out.reserve(static_cast<size_t>(std::min<int64_t>(to - from + 1, plot.Width() + 2)));
    const CPriceSeries* main = view.GetSeries(0);
    // Summaries pay only when several bars share a column, hence spacing < 1. The bounds check
    // matters because Range and PeekBar are given positions as bar indexes, without the checks in
    // BarAt.
    if (direct && series[s] == 0 && spacing < 1 && main && first >= 0 && last < main->GetBarCount() && first <= last) {
      // Many bars to a column: each column from the block summaries.
      double high = 0, low = 0;
      direct->Range(*main, first, last, volume, high, low);
      map.min = std::min(map.min, low);
      map.max = std::max(map.max, high);
      // The first position of column c, exactly as ColumnOf places them.
      auto startOf = [&](int64_t c) {
        // Solves ColumnOf for the position, then steps to correct floating-point rounding. With
        // plot.left 12, first 100 and spacing 0.25, column 14 gives ceil(1.875 / 0.25) = 8, so
        // position 108; position 107 still falls in column 13.
        int64_t p =
            first + static_cast<int64_t>(std::ceil((static_cast<double>(c) - plot.left - spacing / 2) / spacing));
        while (p > first && ColumnOf(plot.left, first, spacing, p - 1) >= c) --p;
        while (p <= last && ColumnOf(plot.left, first, spacing, p) < c) ++p;
        return p;
      };
      const int64_t firstColumn = ColumnOf(plot.left, first, spacing, from);
      const int64_t lastColumn = ColumnOf(plot.left, first, spacing, to);
      int64_t start = startOf(firstColumn);
      for (int64_t c = firstColumn; c <= lastColumn; ++c) {
        // The start of the next column also ends this one, so neighbouring columns neither share a
        // bar nor leave one out.
        const int64_t next = startOf(c + 1);
        const int32_t a = static_cast<int32_t>(std::max<int64_t>(from, start));
        const int32_t b = static_cast<int32_t>(std::min<int64_t>(to, next - 1));
        start = next;
        if (a > b) continue;
        direct->Range(*main, a, b, volume, high, low);
        // A stroke opens with its first bar and closes with its last, as the merging in the
        // bar-by-bar loop does.
        out.push_back({static_cast<int32_t>(c), high, low, main->PeekBar(a)->GetOpen(), main->PeekBar(b)->GetClose()});
      }
      continue;
    }
    for (int32_t p = first; p <= last; ++p) {
      const CPriceBar* bar = BarAt(view, series[s], p);
      if (!bar) continue;
      const double high = volume ? bar->GetVolume() : bar->GetHigh();
      const double low = volume ? 0.0 : bar->GetLow();
      map.min = std::min(map.min, low);
      map.max = std::max(map.max, high);
      // Bars outside the clip have already counted towards the range. Skipping them earlier would
      // give a partial redraw a different scale from the picture around it.
      if (p < from || p > to) continue;
      const int32_t x = ColumnOf(plot.left, first, spacing, p);
      // Positions ascend, so a column can only repeat the one just added and comparing with the
      // last entry is enough. The open of its first bar is kept.
      if (!out.empty() && out.back().x == x) {
        Column& c = out.back();
        c.high = std::max(c.high, high);
        c.low = std::min(c.low, low);
        c.close = bar->GetClose();
      } else {
        out.push_back({x, high, low, bar->GetOpen(), bar->GetClose()});
      }
    }
  }
  const bool haveRange = map.max >= map.min && std::isfinite(map.max) && std::isfinite(map.min);
  if (!haveRange) {
    map.min = 0;
    map.max = 1;
  }
  // A flat range would leave Y without a scale. If every value is 20, the range becomes 19.5..20.5
  // and the bars sit at mid height.
  if (map.max - map.min < 1e-12) {
    map.max += 0.5;
    map.min -= 0.5;
  }

  // Frame, grid and value labels.
  dc.SetPen(view.GetTextColor());
  dc.SetNullBrush();
  dc.Rectangle({plot.left - 1, plot.top - 1, plot.right + 1, plot.bottom + 1});
  // Aims at one grid line per 40 pixels, after taking off the two insets of 4. A plot 208 high
  // gives 5 steps and so 6 lines, the loop including both ends.
  const int steps = std::max(1, (plot.Height() - 8) / 40);
  std::vector<CChartPoint> grid;
  dc.SetTextColor(view.GetTextColor());
  dc.SetTextAlign(kTextLeft | kTextTop);
  for (int i = 0; i <= steps; ++i) {
    const double value = map.min + (map.max - map.min) * i / steps;
    const int32_t y = map.Y(value);
    grid.push_back({plot.left, y});
    grid.push_back({plot.right, y});
    dc.TextOut(plot.right + 4, y - view.GetTextHeight() / 2 - 2, Label(value, volume));
  }
  // Style 2 draws no lines, style 1 dotted ones and other values solid ones. The value labels are
  // drawn in each case.
  if (view.m_horzGrid && view.m_horzGridStyle != 2) {
    dc.SetPen(kGridColor, 1, view.m_horzGridStyle == 1 ? EChartPenStyle::kDot : EChartPenStyle::kSolid);
    dc.DrawSegments(grid.data(), grid.size());
  }
  // A pane without values keeps its frame and its 0..1 labels. Leaving before Save keeps Save and
  // Restore paired.
  if (!haveRange) return;

  // Two arrays (up, down) per pane, each handed over in one call.
  dc.Save();
  dc.ClipRect(plot);
  std::vector<CChartPoint> up, down;
  // Open and close ticks need room beside the stroke, so below a spacing of 3 only the high-low
  // line is drawn. At spacing 10 a tick is 3 pixels long.
  const bool ticks = spacing >= 3 && !volume;
  const int32_t tick = std::max<int32_t>(1, static_cast<int32_t>(spacing / 3));
  for (const std::vector<Column>& list : columns) {
    up.reserve(up.size() + list.size() * (ticks ? 6 : 2));
    for (const Column& c : list) {
      // An unchanged bar counts as up. Volume panes use one colour for both arrays, so the split
      // does not show there.
      auto& out = c.close >= c.open ? up : down;
      if (volume) {
        out.insert(out.end(), {{c.x, map.Y(0)}, {c.x, map.Y(c.high)}});
      } else if (ticks) {
        // Three segments of two points each: the high-low line, the open tick to the left and the
        // close tick to the right. The extra pixel below the low keeps a bar with equal high and
        // low from having no length.
        out.insert(out.end(), {{c.x, map.Y(c.high)},
                               {c.x, map.Y(c.low) + 1},
                               {c.x - tick, map.Y(c.open)},
                               {c.x, map.Y(c.open)},
                               {c.x, map.Y(c.close)},
                               {c.x + tick + 1, map.Y(c.close)}});
      } else {
        out.insert(out.end(), {{c.x, map.Y(c.high)}, {c.x, map.Y(c.low) + 1}});
      }
    }
  }
  dc.SetPen(volume ? kVolumeColor : kUpColor);
  dc.DrawSegments(up.data(), up.size());
  dc.SetPen(volume ? kVolumeColor : kDownColor);
  dc.DrawSegments(down.data(), down.size());
  dc.Restore();
}

void PaintTimeStrip(CCorvantiViewChart& view, CChartDC& dc) {
  const CChartRect strip = view.GetTimeAxisRect();
  if (strip.IsEmpty() || view.GetPositionCount() == 0) return;
  const double spacing = view.GetBarSpacing();
  const int32_t first = view.GetFirstVisibleBar();
  const int32_t last = view.GetLastVisibleBar();
  // Number of positions between two labels so that they stand at least 110 pixels apart: spacing 8
  // gives ceil(13.75) = 14 positions, or 112 pixels. The lower bound on spacing avoids division by
  // zero.
  const int32_t every = std::max<int32_t>(1, static_cast<int32_t>(std::ceil(110.0 / std::max(spacing, 1e-6))));
  dc.SetTextColor(view.GetTextColor());
  dc.SetTextAlign(kTextLeft | kTextTop);
  dc.SetPen(view.GetTextColor());
  const int32_t left = strip.left + 2;
  std::vector<CChartPoint> ticks;
  for (int32_t p = first; p <= last; p += every) {
    const int32_t x = static_cast<int32_t>(left + (p - first) * spacing + spacing / 2);
    // Stops while 80 pixels remain for the text before the value axis begins.
    if (x > strip.right - kChartValueAxisWidth - 80) break;
    ticks.insert(ticks.end(), {{x, strip.top}, {x, strip.top + 4}});
    dc.TextOut(x + 2, strip.top + 3, FormatBarTime(view.GetBarTime(p), view.GetBarPeriod().GetType(), true));
  }
  // The tick marks after the texts, in one array.
  dc.DrawSegments(ticks.data(), ticks.size());
}

void PaintTitle(CCorvantiViewChart& view, CChartDC& dc, const CChartRect& client) {
  dc.SetTextColor(view.GetTextColor());
  dc.SetTextAlign(kTextLeft | kTextTop);
  std::string title = view.GetSeriesSymbol(0);
  if (const CPriceSeries* s = view.GetSeries(0); s && s->GetBarCount() > 0) {
    if (title.empty()) title = s->GetSymbol();
    title += view.GetPeriodCaption(1);
    // This is the close of the series' newest bar, even when the view is scrolled back to older
    // ones.
    title += "  Close " + FormatSignificant(s->PeekBar(s->GetBarCount() - 1)->GetClose(), 6);
  }
  dc.TextOut(client.left + 4, client.top + 2, title);
}

}  // namespace

void LayoutChartPanes(CCorvantiViewChart& view, const CChartRect& client) {
  std::vector<int> panes;
  for (int pane = 0; pane < kChartPanes; ++pane) {
    if (PaneShown(view, pane))
      panes.push_back(pane);
    else
      view.SetPaneRect(pane, {});
  }
  const CChartRect area{client.left, client.top + kChartTitleHeight, client.right,
                        client.bottom - kChartTimeStripHeight};
  view.SetTimeAxisRect({client.left, area.bottom, client.right, client.bottom});
  if (!panes.empty() && !area.IsEmpty()) {
    // The first (price) pane takes three shares, every other pane one.
    const int shares = 3 + static_cast<int>(panes.size()) - 1;
    const int32_t usable = area.Height() - kPaneGap * static_cast<int32_t>(panes.size() - 1);
    int32_t top = area.top;
    for (size_t i = 0; i < panes.size(); ++i) {
      // The last pane takes what is left, including the rounding remainder. For three panes in a
      // height of 413, usable is 403 and the heights are 241, 80 and 82, with two gaps of 5.
      const int32_t height = i + 1 == panes.size() ? area.bottom - top : usable * (i == 0 ? 3 : 1) / shares;
      view.SetPaneRect(panes[i], {area.left, top, area.right, top + height});
      top += height + kPaneGap;
    }
  }
  const int32_t plotLeft = client.left + 2;
  // The width taken off here matches PlotRect, so the visible bars fit the area they are drawn in.
  view.CalcVisibleRange(std::max(1, client.Width() - 2 - kChartValueAxisWidth));
  view.SetFirstBarX(static_cast<int32_t>(plotLeft + view.GetBarSpacing() / 2));
}

void PaintChartPicture(CCorvantiViewChart& view, CChartDC& dc, const CChartRect& client, const CChartRect* clip,
                       CChartPictureCache* cache) {
  // Series 0 drawn from block summaries when its bars are the positions.
  const CChartBarSummary* direct = nullptr;
  if (const CPriceSeries* main = view.GetSeries(0); cache && main) {
    const auto& positions = view.GetPositionMap();
    bool identity = static_cast<int32_t>(positions.size()) == main->GetBarCount();
    // Equal size alone is not enough: each position must map to the bar of the same index, because
    // the summaries are addressed by position.
    for (size_t i = 0; identity && i < positions.size(); ++i) identity = positions[i] == static_cast<int32_t>(i);
    if (identity) {
      cache->series[0].Update(*main);
      direct = &cache->series[0];
    }
  }
  dc.Save();
  const CChartRect area = clip ? *clip : client;
  if (clip) dc.ClipRect(*clip);
  dc.FillRect(area, view.GetBackColor());
  dc.SetFont(CChartFont{13, 0, false, "Arial"});
  dc.SetTransparentText();
  int32_t from = view.GetFirstVisibleBar();
  int32_t to = view.GetLastVisibleBar();
  if (clip && view.GetBarSpacing() > 0) {
    // Only the positions whose columns reach the clip.
    const double spacing = view.GetBarSpacing();
    const int32_t plotLeft = client.left + 2;
    // One extra position on each side covers the half-slot offset and ticks that reach into the
    // clip from a neighbouring bar. A clip starting 60 pixels into the plot at spacing 10 begins
    // at the sixth visible position, offset 5.
    from = std::max(from, view.GetFirstVisibleBar() + static_cast<int32_t>((clip->left - plotLeft) / spacing) - 1);
    to = std::min(to, view.GetFirstVisibleBar() + static_cast<int32_t>((clip->right - plotLeft) / spacing) + 1);
  }
  for (int pane = 0; pane < kChartPanes; ++pane)
    if (PaneShown(view, pane)) PaintPane(view, dc, pane, from, to, direct);
  PaintTimeStrip(view, dc);
  PaintTitle(view, dc, client);
  dc.Restore();
}

CChartRect GetNewestBarRect(const CCorvantiViewChart& view, const CChartRect& client) {
  const int32_t last = view.GetLastVisibleBar();
  if (view.GetPositionCount() == 0 || last < 0) return {};
  const double spacing = view.GetBarSpacing();
  // This is the left edge of the bar's slot, not its centre as in ColumnOf, so the slot and its
  // ticks fall inside the rectangle.
  const int32_t x = static_cast<int32_t>(client.left + 2 + (last - view.GetFirstVisibleBar()) * spacing);
  const int32_t width = static_cast<int32_t>(std::ceil(spacing)) + 4;
  // The value labels of the axis change with the newest price too.
  return {x - 2, client.top, std::max(x - 2 + width, client.right), client.bottom};
}
