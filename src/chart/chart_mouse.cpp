// The mouse-and-keys part and the mouse: selecting, the border and scale
// drags, the zoom rectangle, placing and dragging marks, the value cursor
// and the hover read-outs. Feedback during a drag goes to the overlay the window
// paints over its cached picture; a finished action repaints.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/chart_comment_editor.h"
#include "chart/chart_element.h"
#include "chart/chart_format.h"
#include "chart/chart_scroller.h"
#include "chart/chart_tool.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_tools.h"
#include "history/series/price_bar.h"
#include "history/series/price_series.h"
#include "platform/strings.h"
#include "settings/app_settings.h"

namespace {

// Turns mouse presses, moves and releases into chart gestures. OnLButtonDown decides which gesture
// starts and records its origin, OnMouseMove updates the feedback from that origin, and
// OnLButtonUp commits the result to the layout, the mark or the scale. The drawing tools are
// offered the events first and can take them whole. The gestures share the placing flag, the
// confine rectangle, the cursor and the selected pointer, so each one must reset what it set. With
// no button down, moves drive the border hover, the tip and the value cursor.
constexpr int kMsgNotEnoughSelected = 10510;
constexpr int kCaptionTime = 33360;
constexpr int kCaptionOpen = 16577;
constexpr int kCaptionClose = 16578;
constexpr int kCaptionHigh = 16579;
constexpr int kCaptionLow = 16580;
constexpr int kCaptionChange = 16660;
constexpr int kCaptionChangeRatio = 16661;

void RegisterMouseStrings() {
  // The static initialiser runs once, on the first call, so callers can call this freely before
  // each LoadResString.
  static const bool done = [] {
    static const CResString kTexts[] = {
        {kMsgNotEnoughSelected, "There is not enough item selected to display.", nullptr, nullptr},
        {kCaptionTime, "Time", nullptr, nullptr},
        {kCaptionOpen, "Open", nullptr, nullptr},
        {kCaptionClose, "Close", nullptr, nullptr},
        {kCaptionHigh, "High", nullptr, nullptr},
        {kCaptionLow, "Low", nullptr, nullptr},
        {kCaptionChange, "+/- $", nullptr, nullptr},
        {kCaptionChangeRatio, "+/- %", nullptr, nullptr},
    };
    RegisterMissingStrings(kTexts);
    return true;
  }();
  (void)done;
}

// "%.6f" without trailing zeros and point.
std::string StripZeros(std::string text) {
  // Without a point the zeros are significant: "100" must not shrink to "1", while "100.000000"
  // becomes "100" and "12.500000" becomes "12.5".
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string PriceText(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6f", value);
  return StripZeros(buffer);
}

}  // namespace

// The layout and the scroller are held by reference and must outlive this object; the view is
// owned.
CChartViewInput::CChartViewInput(CChartViewLayout& layout, CChartScroller& scroller,
                                 std::unique_ptr<IChartInputView> view)
    : m_layout(layout), m_scroller(scroller), m_view(std::move(view)) {}

CChartViewInput::~CChartViewInput() = default;

IChartCommandHost& CChartViewInput::CommandHost() const {
  static CNullChartCommandHost none;
  return commandHost ? *commandHost : none;
}

// ---- look-ups ----

bool CChartViewInput::GetTimeAtX(int32_t x, CTimeKey& key) const {
  int32_t position = 0;
  if (!m_layout.XToBar(x, position)) {
    // A point that falls on no bar hands back a key of all -1 along with false, so the caller's
    // key is never left unset.
    key = CTimeKey(-1, -1, -1, -1, -1, -1);
    return false;
  }
  key = m_view->GetBarTime(position);
  return true;
}

int CChartViewInput::HitTestObjects(CChartPoint point, const void** object) {
  CChartViewTools& tools = m_view->Tools();
  // Cleared before any early return, so a miss cannot leave the caller with an old object.
  if (object) *object = nullptr;
  if (!m_view->HasTimeAxis()) return kHitNothing;
  int16_t pane = 0;
  if (!m_layout.GetPaneAt(point, pane)) return kHitNothing;
  lastHitPane = pane;
  // Tools are asked before the pane's chart, so a tool lying over an element, study or signal
  // takes the hit.
  if (const int tool = tools.HitTest(point, object)) return tool;
  CChart* chart = m_layout.GetPaneChart(pane);
  int32_t bar = 0;
  m_layout.XToBar(point.x, bar);
  CChartHit hit;
  const int code = chart->HitTest(point, bar, hit);
  if (object) {
    // An element is represented by its whole chart; that is why OnLButtonDblClk can compare the
    // selection with the panes' charts.
    if (code == kHitElement) *object = chart;
    if (code == kHitStudy) *object = hit.study;
    if (code == kHitSignal) *object = hit.signal;
  }
  return code;
}

// Flag 0 lets the selection go and repaints, any other value only repaints; with nothing selected
// neither happens.
void CChartViewInput::ShowSelection(int flag) {
  if (!selected) return;
  // The element, study or signal draws its own marks while it is the
  // selected object; erasing lets it go.
  if (!flag) selected = nullptr;
  m_view->Redraw(0);
}

// ---- the border drag line ----

void CChartViewInput::DrawBorderDragLine(CChartDC& dc, int32_t y) {
  CChartDragOverlay& o = dragOverlay;
  const CChartRect pane0 = m_layout.GetPaneRect(0);
  o.borderLine = true;
  o.borderY = y;
  o.borderX1 = pane0.left;
  // The line stops where the scale strip at the right of pane 0 begins.
  o.borderX2 = pane0.right - m_layout.axisWidth[1];
  dc.SetPen(ChartRgb(128, 128, 128), 2, EChartPenStyle::kSolid);
  dc.DrawLine(o.borderX1, y, o.borderX2, y);
}

// ---- zoom selection ----

int CChartViewInput::BeginZoomSelect(CChartPoint point) {
  CChartZoomSelect& z = zoom;
  if (!z.armed || !m_view->HasTimeAxis()) return 0;
  // With the zoom armed, this flag marks the drag as running; TrackZoomSelect and EndZoomSelect do
  // nothing without it.
  placing = 1;
  z.startX = z.currentX = point.x;
  z.startY = z.currentY = point.y;
  confined = true;
  confine = m_layout.drawRect;
  dragOverlay.zoomBox = true;
  dragOverlay.zoomRect = {point.x, point.y, point.x, point.y};
  return 1;
}

int CChartViewInput::TrackZoomSelect(CChartPoint point) {
  CChartZoomSelect& z = zoom;
  if (!z.armed || !placing) return 0;
  z.currentX = point.x;
  z.currentY = point.y;
  dragOverlay.zoomBox = true;
  // The box is put in order for drawing only. The start and current points stay as dragged, and
  // EndZoomSelect sorts them itself.
  dragOverlay.zoomRect = {std::min(z.startX, z.currentX), std::min(z.startY, z.currentY),
                          std::max(z.startX, z.currentX), std::max(z.startY, z.currentY)};
  return 1;
}

int CChartViewInput::EndZoomSelect() {
  CChartZoomSelect& z = zoom;
  if (!z.armed || !placing) return 0;
  confined = false;
  dragOverlay.zoomBox = false;
  // Right to left gives the same range as left to right.
  if (z.currentX < z.startX) {
    // The y pair is swapped too, so each point stays whole, though only the x values choose the
    // range.
    std::swap(z.startX, z.currentX);
    std::swap(z.startY, z.currentY);
  }
  const int32_t positions = m_view->GetPositionCount();
  int32_t first = 0;
  int32_t last = 0;
  m_layout.XToBar(z.startX, first);
  m_layout.XToBar(z.currentX, last);
  // Ends outside the series are pulled to its first and last bar. An empty series gives last = -1
  // and a count of 0, so nothing is zoomed.
  if (first < 0 || first >= positions) first = 0;
  if (last < 0 || last >= positions) {
    last = positions - 1;
  } else {
    // A selection that ends inside the series shows no empty margin.
    m_layout.rightMargin = 0;
  }
  placing = 0;
  const int32_t n = last - first + 1;
  // Six bars are the least that can fill the window. With 200 bars, a drag from bar 150 to 180
  // gives n = 31: the margin is 0, 31 bars are on screen, and the view is detached because 180 is
  // not the last bar, 199. Two to five bars bring the message, and a single bar counts as a plain
  // click.
  if (n >= 6) {
    m_layout.barsOnScreen = m_layout.rightMargin + n;
    m_layout.requestedBarsOnScreen = m_layout.barsOnScreen;
    m_layout.allShown = n >= positions;
    m_layout.detached = last != positions - 1;
    // The range and the bar count must be in place before the scroller recalculates from the
    // layout.
    m_view->SetVisibleRange(first, last);
    m_scroller.CalcVisibleRange(m_layout.plotWidth);
    m_view->Redraw(1);
    return 1;
  }
  if (n >= 2) {
    RegisterMouseStrings();
    m_view->ShowMessage(kMsgNotEnoughSelected, LoadResString(kMsgNotEnoughSelected));
    m_view->Redraw(0);
  }
  return 0;
}

// ---- bar highlight ----

int CChartViewInput::HighlightBarAt(CChartPoint point) {
  if (!m_view->HasTimeAxis()) return 0;
  CChartBarHighlight& h = highlight;
  // Needed stays set until a rectangle has been made, so a point with no pane, series or value
  // leaves the request open.
  if (!h.valid) h.needed = true;
  h.valid = false;
  int pane = -1;
  for (int i = 0; i < kChartPanes; ++i) {
    if (m_layout.paneKinds[i] != kPaneKindEmpty && m_layout.GetPaneChart(i) &&
        m_layout.GetPaneRect(i).Contains(point)) {
      pane = i;
      break;
    }
  }
  if (pane < 0) return 1;
  lastHitPane = static_cast<int16_t>(pane);
  int series = -1;
  // The first filled series slot supplies the value, whichever pane the point is in.
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    if (m_view->GetSeries(n)) {
      series = n;
      break;
    }
  }
  if (series < 0) return 1;
  int32_t bar = 0;
  m_layout.XToBar(point.x, bar);
  h.bar = bar;
  const int kind = m_layout.paneKinds[pane];
  int32_t y1 = 0;
  int32_t y2 = 0;
  bool made = false;
  // This test relies on the price kinds lying side by side in the enumeration, from line to
  // candle.
  if (kind >= kPaneLine && kind <= kPaneCandle) {
    made = m_layout.ValueToY(pane, m_view->GetBarValue(series, kChartFieldClose, bar), y1);
    // In a price pane the box runs from the close to 6 pixels below the pointer; in the volume and
    // turnover panes it covers the bar from its value down to the zero line.
    y2 = point.y + 6;
  } else if (kind == kPaneVolumeBars || kind == kPaneTurnoverBars) {
    const int code = kind == kPaneVolumeBars ? kChartFieldVolume : kChartFieldTurnover;
    made = m_layout.ValueToY(pane, m_view->GetBarValue(series, code, bar), y1) && m_layout.ValueToY(pane, 0.0, y2);
  }
  if (!made) return 1;
  const int32_t spacing = static_cast<int32_t>(m_layout.GetBarSpacing());
  // The box is centred on the pointer and not on the bar: at x = 100 with a spacing of 8 it spans
  // 92 to 108.
  h.rect = {point.x - spacing, std::min(y1, y2), point.x + spacing, std::max(y1, y2)};
  h.series = series;
  h.valid = true;
  h.needed = false;
  return 1;
}

void CChartViewInput::ClearBarHighlight() {
  highlight.valid = false;
  highlight.series = -1;
}

// ---- value cursor ----

void CChartViewInput::ToggleValueCursor() {
  CChartValueCursor& c = valueCursor;
  c.on = !c.on;
  if (c.on) {
    c.held = false;
    c.drawn = false;
    // The position starts at zero, so whoever turns the cursor on has to supply the point, as
    // OnLButtonDblClk does.
    c.x = c.y = 0;
  } else {
    c.held = false;
    cursorOverlay.visible = false;
    m_view->Redraw(0);
  }
}

// ---- marks ----

void CChartViewInput::PlaceMark(int kind, CChartPoint point) {
  CChartViewTools& tools = m_view->Tools();
  const CAppSettings& s = AppSettings();
  CChartMark mark;
  mark.kind = kind;
  mark.point = point;
  m_layout.XToBar(point.x, mark.bar);
  // The value is read on pane 0's scale, the same one OnLButtonUp uses after a drag.
  m_layout.YToValue(point.y, 0, mark.value);
  mark.time = m_view->GetBarTime(mark.bar);
  mark.anchored = s.m_bMarkAnchor != 0;
  // Kind 1 takes the settings for up marks; any other kind takes those for down marks.
  const bool up = kind == 1;
  mark.arrowLength = up ? s.m_nMarkUpArrowLong : s.m_nMarkDownArrowLong;
  mark.arrowHeight = up ? s.m_nMarkUpArrowHeight : s.m_nMarkDownArrowHeight;
  mark.arrowWidth = up ? s.m_nMarkUpArrowWidth : s.m_nMarkDownArrowWidth;
  mark.borderIndex = static_cast<int32_t>(up ? s.m_nMarkUpBorderColor : s.m_nMarkDownBorderColor);
  mark.fillIndex = static_cast<int32_t>(up ? s.m_nMarkUpFillColor : s.m_nMarkDownFillColor);
  // Must follow both index assignments, since it works from them.
  mark.ApplyColorIndexes();
  tools.marks.push_back(mark);
}

// ---- button down ----

void CChartViewInput::OnLButtonDown(CChartPoint point) {
  CChartViewTools& tools = m_view->Tools();
  // Until the release the incremental repaint leaves the panes alone.
  paneBusy = true;
  std::vector<CChartMark>& marks = tools.marks;
  // While a mark is waiting to be placed the tools are not asked, so a tool under the pointer
  // cannot swallow the click.
  if (markMode == 0 && tools.ButtonDown(point)) return;
  // The index is kept for the moves, the release and a double click. They test its range again,
  // because the list may have changed in between.
  markUnderClick = tools.HitTestMark(point);
  tools.selectedMark = markUnderClick;
  if (markMode == 1 || markMode == 2) {
    PlaceMark(markMode, point);
    // The mode serves one click; the next press is an ordinary one again.
    markMode = 0;
    m_view->Redraw(0);
    return;
  }
  if (markUnderClick >= 0 && markUnderClick < static_cast<int>(marks.size())) {
    markDrag.active = true;
    markDrag.down = point;
    // Moves and release work from this origin plus the total distance, so rounding or skipped
    // moves cannot add up.
    markDrag.origin = marks[static_cast<size_t>(markUnderClick)].point;
  }
  // The comment editor and a numbered comment take the click whole.
  if (m_view->OnCommentButtonDown(point)) return;

  m_view->Redraw(0);
  // A held cursor stays put, as OnMouseMove skips it while the flag is set.
  if (valueCursor.on) valueCursor.held = true;
  // The hover state comes from the last OnMouseMove, so the press itself does not search for a
  // border.
  if (border.hover && IsChartPane(border.pane)) {
    border.active = true;
    m_layout.layoutHeld = 1;
    cursorBeforeDrag = cursor;
    cursor = EChartCursor::kSize;
    border.start = border.current = point;
    const int i = border.pane;
    const CChartRect above = m_layout.GetPaneRect(i);
    // The pointer is confined so that both panes beside the border keep some height. With pane 0
    // at 0 to 300 and the next at 300 to 400, it may move between 35 and 370.
    CChartRect clip{above.left, above.top + (i == 0 ? 35 : 30), above.right, above.bottom};
    for (int below = i + 1; below < kChartPanes; ++below) {
      const CChartRect r = m_layout.GetPaneRect(below);
      if (r.IsEmpty()) continue;
      clip.bottom = r.bottom - 30;
      // Only the nearest non-empty pane below gives up or gains height, so its bottom alone sets
      // the limit.
      break;
    }
    // When the panes are too low to leave any room, a strip 31 pixels high above the lower limit
    // keeps the rectangle from being empty or inverted.
    if (clip.top >= clip.bottom) clip.top = clip.bottom - 31;
    if (!clip.IsEmpty()) {
      confined = true;
      confine = clip;
    }
    dragOverlay.borderLine = true;
    dragOverlay.borderY = point.y;
    dragOverlay.borderX1 = m_layout.GetPaneRect(0).left;
    dragOverlay.borderX2 = m_layout.GetPaneRect(0).right - m_layout.axisWidth[1];
    border.lineDrawn = true;
  }
  // A border drag rules out the scale and the objects, so one press cannot start two of these
  // gestures.
  if (m_view->HasTimeAxis() && !border.active) {
    int16_t pane = 0;
    if (!zoom.armed && m_layout.HitScaleArea(point, pane)) {
      scaleOrigin = scaleLast = point;
      CChart* chart = m_layout.GetPaneChart(pane);
      CChartRect clip;
      if (chart && chart->BeginAxisDrag(point, scaleOrigin, &clip)) {
        // Set only if the chart accepted the drag; moves and release recognise a scale drag by
        // this pane number.
        scaleDragPane = pane;
        if (!clip.IsEmpty()) {
          confined = true;
          confine = clip;
        }
      }
    } else if (!zoom.armed) {
      const void* object = nullptr;
      const int code = HitTestObjects(point, &object);
      if (code == kHitNothing) {
        ShowSelection(0);
      } else {
        cursor = EChartCursor::kMove;
        // The old selection is let go before the new pointer is stored, because ShowSelection(0)
        // clears whatever is selected at that time.
        ShowSelection(0);
        selected = object;
        ShowSelection(1);
        // Here the flag only keeps the hover tip quiet until the release; EndZoomSelect ignores it
        // because the zoom is not armed.
        placing = 1;
      }
    }
  }
  // Does nothing unless the zoom is armed, in which case the scale and object branches above were
  // skipped.
  BeginZoomSelect(point);
  statusOwner = true;
}

// ---- mouse move ----

void CChartViewInput::OnMouseMove(CChartPoint point) {
  CChartViewTools& tools = m_view->Tools();
  if (!m_view->HasTimeAxis() || m_view->IsReceivingDisplay()) return;
  if (tools.MouseMove(point)) return;
  std::vector<CChartMark>& marks = tools.marks;
  if (markDrag.active && markUnderClick >= 0 && markUnderClick < static_cast<int>(marks.size())) {
    CChartMark& mark = marks[static_cast<size_t>(markUnderClick)];
    mark.dragging = true;
    // With the origin at (50, 80), the press at (52, 83) and the pointer at (60, 90), the mark
    // goes to (58, 87) and keeps its grip under the pointer. Its bar, value and time wait for the
    // release.
    mark.point = {markDrag.origin.x + point.x - markDrag.down.x, markDrag.origin.y + point.y - markDrag.down.y};
    m_view->Redraw(0);
  }
  if (tools.commentDrag) {
    const CChartRect& r = tools.commentStart;
    const int32_t dx = point.x - tools.commentDown.x;
    const int32_t dy = point.y - tools.commentDown.y;
    tools.commentMoved = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    m_view->Redraw(0);
  }
  if (m_view->IsDataListShown()) m_view->UpdateValueReadout(point);

  if (border.active) {
    cursor = EChartCursor::kSize;
    if (IsChartPane(border.pane)) {
      dragOverlay.borderLine = true;
      // Only the line in the overlay follows the pointer; the pane rectangles change on release.
      dragOverlay.borderY = point.y;
      border.current = point;
    }
  } else {
    border.hover = false;
    border.pane = -1;
    for (int i = kChartPanes - 1; i >= 0; --i) {
      if (!m_layout.GetPaneChart(i)) continue;
      const std::pair<int32_t, int32_t> b = m_layout.GetPaneBorder(i);
      // A border of (0, 0) stands for none.
      if (b.first == 0 && b.second == 0) continue;
      // The pair holds the border's right end and its height on screen. The pointer must be left
      // of that end and at most one pixel above or below.
      if (b.first <= point.x || std::abs(b.second - point.y) >= 2) continue;
      bool below = false;
      // The lowest pane's bottom edge is no handle, since there is no pane below to trade height
      // with.
      for (int j = i + 1; j < kChartPanes && !below; ++j) below = m_layout.GetPaneChart(j) != nullptr;
      if (!below) continue;
      border.hover = true;
      border.pane = i;
      break;
    }
    int16_t pane = 0;
    // This resets the cursor on each move; UpdateHoverTip may change it to the move shape
    // afterwards, so the order matters.
    cursor = (border.hover || m_layout.HitScaleArea(point, pane)) ? EChartCursor::kSize : EChartCursor::kArrow;
  }

  // Placing without an armed zoom means an object was pressed, and neither guides nor tips are
  // wanted then.
  if (!placing || zoom.armed) {
    if (IsChartPane(scaleDragPane)) {
      if (CChart* chart = m_layout.GetPaneChart(scaleDragPane)) {
        dragOverlay.scaleGuides.clear();
        chart->GetAxisDragGuides(point, scaleOrigin, dragOverlay.scaleGuides);
        // Kept because EndAxisDrag is given the last tracked point as well as the release point.
        scaleLast = point;
      }
    } else if (!border.active) {
      UpdateHoverTip(point);
    }
  }
  TrackZoomSelect(point);
  if (valueCursor.on && !valueCursor.held) {
    valueCursor.x = point.x;
    valueCursor.y = point.y;
    m_layout.XToBar(point.x, valueCursor.position);
    m_view->RefreshCursor();
  }
  // Runs last so that a size or move cursor chosen above wins over the busy one; the release turns
  // busy back into an arrow.
  if (statusOwner && cursor == EChartCursor::kArrow) cursor = EChartCursor::kBusy;
}

void CChartViewInput::UpdateHoverTip(CChartPoint point) {
  CChartViewTools& tools = m_view->Tools();
  // Emptied first, so each early return below leaves no tip standing from the previous move.
  hoverTip = CChartHoverTip{};
  const void* object = nullptr;
  const int code = HitTestObjects(point, &object);
  // Relies on the codes' order: everything from the element upward can be picked.
  if (code >= kHitElement) cursor = EChartCursor::kMove;
  if (code == kHitElement && !valueCursor.on) {
    const CPriceSeries* series = m_view->GetSeries(0);
    int32_t bar = 0;
    m_layout.XToBar(point.x, bar);
    if (!series) return;
    RegisterMouseStrings();
    auto price = [&](int field) {
      double value = m_view->GetBarValue(0, field, bar);
      series->SnapToTick(value);
      return PriceText(value);
    };
    double change = m_view->GetBarValue(0, kChartFieldChange, bar);
    double size = std::fabs(change);
    // The size is snapped without its sign and the sign put back after, so a fall rounds exactly
    // as a rise of the same size.
    series->SnapToTick(size);
    change = change < 0 ? -size : size;
    char changeText[64];
    std::snprintf(changeText, sizeof changeText, "%+.6f", change);
    const double ratio = m_view->GetBarValue(0, kChartFieldChangeRatio, bar) * 100.0;
    char ratioText[64];
    // The plus is added by hand, since a negative number prints its own minus: 0.0125 gives
    // "+1.25%" and -0.0125 gives "-1.25%".
    std::snprintf(ratioText, sizeof ratioText, "%s%.2f%%\n", ratio >= 0 ? "+" : "", ratio);
    std::string text = m_view->GetSymbol() + "\n";
    text += LoadResString(kCaptionTime) + ":" + m_view->FormatBarTime(m_view->GetBarTime(bar)) + "\n";
    text += LoadResString(kCaptionOpen) + ":" + price(kChartFieldOpen) + "\n";
    text += LoadResString(kCaptionHigh) + ":" + price(kChartFieldHigh) + "\n";
    text += LoadResString(kCaptionLow) + ":" + price(kChartFieldLow) + "\n";
    text += LoadResString(kCaptionClose) + ":" + price(kChartFieldClose) + "\n";
    text += LoadResString(kCaptionChange) + ":" + StripZeros(changeText) + "\n";
    text += LoadResString(kCaptionChangeRatio) + ":" + ratioText;
    hoverTip = {true, text, point};
    return;
  }
  if (code >= kHitTrendLine && code <= kHitCVLine) {
    const CChartTool* tool = tools.Find(object);
    const std::string text = tool ? tool->GetDescription() : std::string();
    if (!text.empty()) hoverTip = {true, text, point};
    return;
  }
  // From here on the point is on empty ground or outside the panes, which is where the time axis
  // and the numbered comments are looked for.
  if (code != kHitNothing) return;
  if (m_layout.timeAxisRect.Contains(point)) {
    CTimeKey key;
    if (GetTimeAtX(point.x, key)) hoverTip = {true, m_view->FormatBarTime(key), point};
    return;
  }
  // A numbered comment tells the date of its bar.
  std::string tip = m_view->NumberedCommentTip(point);
  if (!tip.empty()) hoverTip = {true, std::move(tip), point};
}

// ---- the price offered to a new comment ----

bool CChartViewInput::PrepareValueLabel(CChartPoint point, int32_t& y) {
  int32_t position = 0;
  m_layout.XToBar(point.x, position);
  // Right of the last bar the last one is used. With no bars the position becomes -1 and the loop
  // finds no bar.
  position = std::min(position, m_view->GetPositionCount() - 1);
  const bool ticks = m_view->IsTickPeriod();
  // 1: the label goes above the price, 2: below.
  int placement = 0;
  double price = 0;
  auto yOf = [this](double value) {
    int32_t py = 0;
    // A value that cannot be placed gets a y far off the screen, so the 3-pixel tests fail; half
    // the minimum leaves room to subtract without overflow.
    return m_layout.ValueToY(0, value, py) ? py : INT32_MIN / 2;
  };
  // Only the series of pane 0 count, and the first with a price within 3 pixels of the pointer
  // decides.
  for (int n : m_layout.paneSeries[0]) {
    const CPriceSeries* series = m_view->GetSeries(n);
    const CPriceBar* bar = series && position >= 0 ? series->PeekBar(position) : nullptr;
    if (!bar) continue;
    if (ticks) {
      double close = bar->GetClose();
      series->SnapToTick(close);
      const int32_t d = yOf(close) - point.y;
      if (d < -3 || d > 3) continue;
      // Above a rise from the bar on the left, below otherwise.
      int32_t left = 0;
      m_layout.XToBar(point.x - 2, left);
      const CPriceBar* l = left >= 0 ? series->PeekBar(left) : nullptr;
      const double leftClose = l ? l->GetClose() : 0;
      // An unchanged close gives a difference of 0 and so goes below. With no bar on the left the
      // comparison is with 0, and a positive close counts as a rise.
      placement = close - leftClose >= 0.00001 ? 1 : 2;
      price = close;
      break;
    }
    double high = bar->GetHigh();
    double low = bar->GetLow();
    series->SnapToTick(high);
    series->SnapToTick(low);
    const int32_t dh = std::abs(yOf(high) - point.y);
    const int32_t dl = std::abs(yOf(low) - point.y);
    if (dh > 3 && dl > 3) continue;
    // The nearer end of the bar wins, and a tie goes to the low.
    if (dl > dh) {
      placement = 1;
      price = high;
    } else {
      placement = 2;
      price = low;
    }
    break;
  }
  if (placement == 0) return false;
  CChartCommentEditor* editor = m_view->Tools().editor;
  if (editor) {
    // The text must be set and fitted before the height is read below, since the label's position
    // depends on it.
    editor->SetText(PriceText(price));
    editor->FitToText();
    editor->SelectAll();
  }
  const int32_t height = editor ? editor->GetRect().Height() : 0;
  // For a click at y = 300 and an editor 20 pixels high, the label starts at 278 above the price
  // or at 302 below it.
  y = placement == 1 ? point.y - height - 2 : point.y + 2;
  return true;
}

// ---- button up ----

void CChartViewInput::OnLButtonUp(CChartPoint point) {
  CChartViewTools& tools = m_view->Tools();
  // Cleared before the tools are asked, so the panes are freed even when a tool takes the release.
  paneBusy = false;
  if (tools.ButtonUp(point)) return;
  std::vector<CChartMark>& marks = tools.marks;
  if (markDrag.active) {
    markDrag.active = false;
    if (markUnderClick >= 0 && markUnderClick < static_cast<int>(marks.size())) {
      CChartMark& mark = marks[static_cast<size_t>(markUnderClick)];
      mark.dragging = false;
      mark.point = {markDrag.origin.x + point.x - markDrag.down.x, markDrag.origin.y + point.y - markDrag.down.y};
      // The mark's bar, value and time are derived again from the final point, and the bar has to
      // come before the time that is read from it.
      m_layout.XToBar(mark.point.x, mark.bar);
      m_layout.YToValue(mark.point.y, 0, mark.value);
      mark.time = m_view->GetBarTime(mark.bar);
      m_view->Redraw(0);
    }
  }
  if (tools.commentDrag) m_view->EndCommentDrag();
  if (border.active) {
    border.active = false;
    cursor = cursorBeforeDrag;
    const int i = border.pane;
    if (IsChartPane(i)) {
      const int32_t dy = point.y - border.start.y;
      // At least 1, so a collapsed chart area cannot cause a division by zero.
      const float area = static_cast<float>(std::max(1, m_layout.chartArea.Height()));
      CChartRect& above = m_layout.paneRects[static_cast<size_t>(i)];
      above.bottom += dy;
      m_layout.paneRatios[static_cast<size_t>(i)] = static_cast<float>(above.Height()) / area;
      for (int below = i + 1; below < kChartPanes; ++below) {
        CChartRect& r = m_layout.paneRects[static_cast<size_t>(below)];
        if (r.IsEmpty()) continue;
        // What one pane gains the other loses. In an area 500 high, panes of 300 and 200 dragged
        // down by 20 become 320 and 180, with ratios 0.64 and 0.36.
        r.top += dy;
        m_layout.paneRatios[static_cast<size_t>(below)] = static_cast<float>(r.Height()) / area;
        break;
      }
    }
    dragOverlay.borderLine = false;
    border.lineDrawn = false;
    border.start = border.current = {};
    confined = false;
    m_view->Redraw(1);
  }
  if (placing) {
    EndZoomSelect();
    // EndZoomSelect returns early when the zoom is not armed, so the flag set by an object press
    // is cleared here.
    placing = 0;
  } else if (IsChartPane(scaleDragPane)) {
    if (CChart* chart = m_layout.GetPaneChart(scaleDragPane)) chart->EndAxisDrag(scaleLast, point, scaleOrigin);
    // A number that is no chart pane, so later moves do not take the drag as still running.
    scaleDragPane = -999;
    dragOverlay.scaleGuides.clear();
    confined = false;
  }
  if (valueCursor.on && valueCursor.held) m_view->RefreshCursor();
  if (selected) cursor = EChartCursor::kMove;
  statusOwner = false;
  if (cursor == EChartCursor::kBusy) cursor = EChartCursor::kArrow;
}

// ---- double click ----

void CChartViewInput::OnLButtonDblClk(CChartPoint point) {
  CChartViewTools& tools = m_view->Tools();
  int16_t pane = 0;
  // The scale area is left out before anything else, so a double click there neither edits nor
  // toggles the cursor.
  if (m_layout.HitScaleArea(point, pane)) return;
  if (tools.commentUnderClick >= 0 && tools.commentUnderClick < static_cast<int>(tools.comments.size())) {
    tools.selectedComment = tools.commentUnderClick;
    m_view->EditComment();
    return;
  }
  // Uses the index found by the press that came before; a comment under the click has priority
  // over a mark.
  if (markUnderClick >= 0 && markUnderClick < static_cast<int>(tools.marks.size())) {
    tools.selectedMark = markUnderClick;
    m_view->EditMark();
    return;
  }
  if (!m_view->HasTimeAxis()) return;
  // A drawing tool has no property sheet of its own yet.
  if (tools.Find(selected)) return;
  if (selected) {
    // The selected pointer has no type, so it is identified by comparison: first with the panes'
    // charts, then with their studies, and what remains is treated as a signal.
    for (int i = 0; i < kChartPanes; ++i) {
      CChart* chart = m_layout.GetPaneChart(i);
      if (chart != selected) continue;
      if (m_layout.paneKinds[i] >= kPaneVolumeBars) return;
      if (CommandHost().Serves(EChartCommandCall::kPropertySheet)) CommandHost().RunPropertySheet();
      return;
    }
    for (int i = 0; i < kChartPanes; ++i) {
      for (const std::unique_ptr<CChartStudy>& study : m_layout.paneStudies[static_cast<size_t>(i)]) {
        if (study.get() != selected) continue;
        if (CommandHost().Serves(EChartCommandCall::kStudyProperties)) CommandHost().EditStudyProperties(study.get());
        // Runs whether or not the host offers a study sheet, so changed properties show in the
        // repaint that follows.
        study->Recalculate();
        m_view->Redraw(1);
        return;
      }
    }
    if (CommandHost().Serves(EChartCommandCall::kSignalProperties)) CommandHost().EditSignalProperties(selected);
    m_view->Redraw(0);
    return;
  }
  ToggleValueCursor();
  if (valueCursor.on) {
    // ToggleValueCursor has just zeroed the position, so the clicked point is filled in before the
    // first refresh.
    valueCursor.x = point.x;
    valueCursor.y = point.y;
    m_layout.XToBar(point.x, valueCursor.position);
    m_view->RefreshCursor();
  }
}
