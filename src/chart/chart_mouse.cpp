// The chart view and the mouse: selecting, the border and scale drags, the
// zoom rectangle, placing and dragging marks, the value cursor and the
// hover read-outs. Feedback during a drag goes to the overlay the window
// paints over its cached picture; a finished action repaints.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/chart_comment_editor.h"
#include "chart/chart_element.h"
#include "chart/chart_format.h"
#include "chart/chart_tool.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_tools.h"
#include "platform/strings.h"
#include "settings/app_settings.h"

namespace {

constexpr int kMsgNotEnoughSelected = 10510;
constexpr int kCaptionTime = 33360;
constexpr int kCaptionOpen = 16577;
constexpr int kCaptionClose = 16578;
constexpr int kCaptionHigh = 16579;
constexpr int kCaptionLow = 16580;
constexpr int kCaptionChange = 16660;
constexpr int kCaptionChangeRatio = 16661;

void RegisterMouseStrings() {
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

CChartViewInput& CCorvantiViewChart::Interaction() { return *m_input; }
const CChartViewInput& CCorvantiViewChart::Interaction() const { return *m_input; }
IChartCommandHost& CCorvantiViewChart::CommandHost() const {
  static CNullChartCommandHost none;
  return m_input->commandHost ? *m_input->commandHost : none;
}

void CCorvantiViewChart::SetCommandHost(IChartCommandHost* host) { m_input->commandHost = host; }

// ---- look-ups ----

bool CCorvantiViewChart::GetTimeAtX(int32_t x, CTimeKey& key) const {
  int32_t position = 0;
  if (!XToBar(x, position)) {
    key = CTimeKey(-1, -1, -1, -1, -1, -1);
    return false;
  }
  key = GetBarTime(position);
  return true;
}

int CCorvantiViewChart::HitTestObjects(CChartPoint point, const void** object) {
  if (object) *object = nullptr;
  if (GetTimeAxis().empty()) return kHitNothing;
  int16_t pane = 0;
  if (!GetPaneAt(point, pane)) return kHitNothing;
  m_input->lastHitPane = pane;
  if (const int tool = HitTestTools(point, object)) return tool;
  CChart* chart = GetPaneChart(pane);
  int32_t bar = 0;
  XToBar(point.x, bar);
  CChartHit hit;
  const int code = chart->HitTest(point, bar, hit);
  if (object) {
    if (code == kHitElement) *object = chart;
    if (code == kHitStudy) *object = hit.study;
    if (code == kHitSignal) *object = hit.signal;
  }
  return code;
}

void CCorvantiViewChart::ShowSelection(int flag) {
  if (!m_input->selected) return;
  // The element, study or signal draws its own marks while it is the
  // selected object; erasing lets it go.
  if (!flag) m_input->selected = nullptr;
  Redraw(0);
}

// ---- the border drag line ----

void CCorvantiViewChart::DrawBorderDragLine(CChartDC& dc, int32_t y) {
  CChartDragOverlay& o = m_input->dragOverlay;
  const CChartRect pane0 = GetPaneRect(0);
  o.borderLine = true;
  o.borderY = y;
  o.borderX1 = pane0.left;
  o.borderX2 = pane0.right - GetAxisWidth(1);
  dc.SetPen(ChartRgb(128, 128, 128), 2, EChartPenStyle::kSolid);
  dc.DrawLine(o.borderX1, y, o.borderX2, y);
}

// ---- zoom selection ----

int CCorvantiViewChart::BeginZoomSelect(CChartPoint point) {
  CChartZoomSelect& z = m_input->zoom;
  if (!z.armed || GetTimeAxis().empty()) return 0;
  m_input->placing = 1;
  z.startX = z.currentX = point.x;
  z.startY = z.currentY = point.y;
  m_input->confined = true;
  m_input->confine = m_layout->drawRect;
  m_input->dragOverlay.zoomBox = true;
  m_input->dragOverlay.zoomRect = {point.x, point.y, point.x, point.y};
  return 1;
}

int CCorvantiViewChart::TrackZoomSelect(CChartPoint point) {
  CChartZoomSelect& z = m_input->zoom;
  if (!z.armed || !m_input->placing) return 0;
  z.currentX = point.x;
  z.currentY = point.y;
  m_input->dragOverlay.zoomBox = true;
  m_input->dragOverlay.zoomRect = {std::min(z.startX, z.currentX), std::min(z.startY, z.currentY),
                                   std::max(z.startX, z.currentX), std::max(z.startY, z.currentY)};
  return 1;
}

int CCorvantiViewChart::EndZoomSelect() {
  CChartZoomSelect& z = m_input->zoom;
  if (!z.armed || !m_input->placing) return 0;
  m_input->confined = false;
  m_input->dragOverlay.zoomBox = false;
  // Right to left gives the same range as left to right.
  if (z.currentX < z.startX) {
    std::swap(z.startX, z.currentX);
    std::swap(z.startY, z.currentY);
  }
  const int32_t positions = GetPositionCount();
  int32_t first = 0;
  int32_t last = 0;
  XToBar(z.startX, first);
  XToBar(z.currentX, last);
  if (first < 0 || first >= positions) first = 0;
  if (last < 0 || last >= positions) {
    last = positions - 1;
  } else {
    // A selection that ends inside the series shows no empty margin.
    m_layout->rightMargin = 0;
  }
  m_input->placing = 0;
  const int32_t n = last - first + 1;
  if (n >= 6) {
    m_layout->barsOnScreen = m_layout->rightMargin + n;
    m_layout->requestedBarsOnScreen = m_layout->barsOnScreen;
    m_layout->allShown = n >= positions;
    m_layout->detached = last != positions - 1;
    SetVisibleRange(first, last);
    CalcVisibleRange(m_layout->plotWidth);
    Redraw(1);
    return 1;
  }
  if (n >= 2) {
    RegisterMouseStrings();
    Host().ShowMessage(kMsgNotEnoughSelected, LoadResString(kMsgNotEnoughSelected));
    Redraw(0);
  }
  return 0;
}

// ---- bar highlight ----

int CCorvantiViewChart::HighlightBarAt(CChartPoint point) {
  if (GetTimeAxis().empty()) return 0;
  CChartBarHighlight& h = m_input->highlight;
  if (!h.valid) h.needed = true;
  h.valid = false;
  int pane = -1;
  for (int i = 0; i < kChartPanes; ++i) {
    if (GetPaneKind(i) != kPaneKindEmpty && GetPaneChart(i) && GetPaneRect(i).Contains(point)) {
      pane = i;
      break;
    }
  }
  if (pane < 0) return 1;
  m_input->lastHitPane = static_cast<int16_t>(pane);
  int series = -1;
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    if (GetSeries(n)) {
      series = n;
      break;
    }
  }
  if (series < 0) return 1;
  int32_t bar = 0;
  XToBar(point.x, bar);
  h.bar = bar;
  const int kind = GetPaneKind(pane);
  int32_t y1 = 0;
  int32_t y2 = 0;
  bool made = false;
  if (kind >= kPaneLine && kind <= kPaneCandle) {
    made = ValueToY(pane, GetBarValue(series, kChartFieldClose, bar), y1);
    y2 = point.y + 6;
  } else if (kind == kPaneVolumeBars || kind == kPaneTurnoverBars) {
    const int code = kind == kPaneVolumeBars ? kChartFieldVolume : kChartFieldTurnover;
    made = ValueToY(pane, GetBarValue(series, code, bar), y1) && ValueToY(pane, 0.0, y2);
  }
  if (!made) return 1;
  const int32_t spacing = static_cast<int32_t>(GetBarSpacing());
  h.rect = {point.x - spacing, std::min(y1, y2), point.x + spacing, std::max(y1, y2)};
  h.series = series;
  h.valid = true;
  h.needed = false;
  return 1;
}

void CCorvantiViewChart::ClearBarHighlight() {
  m_input->highlight.valid = false;
  m_input->highlight.series = -1;
}

// ---- value cursor ----

void CCorvantiViewChart::ToggleValueCursor() {
  CChartValueCursor& c = m_input->valueCursor;
  c.on = !c.on;
  if (c.on) {
    c.held = false;
    c.drawn = false;
    c.x = c.y = 0;
  } else {
    c.held = false;
    m_input->cursorOverlay.visible = false;
    Redraw(0);
  }
}

// ---- marks ----

void CCorvantiViewChart::PlaceMark(int kind, CChartPoint point) {
  const CAppSettings& s = AppSettings();
  CChartMark mark;
  mark.kind = kind;
  mark.point = point;
  XToBar(point.x, mark.bar);
  YToValue(point.y, 0, mark.value);
  mark.time = GetBarTime(mark.bar);
  mark.anchored = s.m_bMarkAnchor != 0;
  const bool up = kind == 1;
  mark.arrowLength = up ? s.m_nMarkUpArrowLong : s.m_nMarkDownArrowLong;
  mark.arrowHeight = up ? s.m_nMarkUpArrowHeight : s.m_nMarkDownArrowHeight;
  mark.arrowWidth = up ? s.m_nMarkUpArrowWidth : s.m_nMarkDownArrowWidth;
  mark.borderIndex = static_cast<int32_t>(up ? s.m_nMarkUpBorderColor : s.m_nMarkDownBorderColor);
  mark.fillIndex = static_cast<int32_t>(up ? s.m_nMarkUpFillColor : s.m_nMarkDownFillColor);
  mark.ApplyColorIndexes();
  m_tools->marks.push_back(mark);
}

// ---- button down ----

void CCorvantiViewChart::OnLButtonDown(uint32_t flags, CChartPoint point) {
  (void)flags;
  CChartViewInput& in = *m_input;
  // Until the release the incremental repaint leaves the panes alone.
  in.paneBusy = true;
  std::vector<CChartMark>& marks = m_tools->marks;
  if (in.markMode == 0 && ToolButtonDown(point)) return;
  in.markUnderClick = HitTestMark(point);
  m_tools->selectedMark = in.markUnderClick;
  if (in.markMode == 1 || in.markMode == 2) {
    PlaceMark(in.markMode, point);
    in.markMode = 0;
    Redraw(0);
    return;
  }
  if (in.markUnderClick >= 0 && in.markUnderClick < static_cast<int>(marks.size())) {
    in.markDrag.active = true;
    in.markDrag.down = point;
    in.markDrag.origin = marks[static_cast<size_t>(in.markUnderClick)].point;
  }
  // The comment editor and a numbered comment take the click whole.
  if (OnCommentButtonDown(point)) return;

  Redraw(0);
  if (in.valueCursor.on) in.valueCursor.held = true;
  if (in.border.hover && IsChartPane(in.border.pane)) {
    in.border.active = true;
    m_layout->layoutHeld = 1;
    in.cursorBeforeDrag = in.cursor;
    in.cursor = EChartCursor::kSize;
    in.border.start = in.border.current = point;
    const int i = in.border.pane;
    const CChartRect above = GetPaneRect(i);
    CChartRect clip{above.left, above.top + (i == 0 ? 35 : 30), above.right, above.bottom};
    for (int below = i + 1; below < kChartPanes; ++below) {
      const CChartRect r = GetPaneRect(below);
      if (r.IsEmpty()) continue;
      clip.bottom = r.bottom - 30;
      break;
    }
    if (clip.top >= clip.bottom) clip.top = clip.bottom - 31;
    if (!clip.IsEmpty()) {
      in.confined = true;
      in.confine = clip;
    }
    in.dragOverlay.borderLine = true;
    in.dragOverlay.borderY = point.y;
    in.dragOverlay.borderX1 = GetPaneRect(0).left;
    in.dragOverlay.borderX2 = GetPaneRect(0).right - GetAxisWidth(1);
    in.border.lineDrawn = true;
  }
  if (!GetTimeAxis().empty() && !in.border.active) {
    int16_t pane = 0;
    if (!in.zoom.armed && HitScaleArea(point, pane)) {
      in.scaleOrigin = in.scaleLast = point;
      CChart* chart = GetPaneChart(pane);
      CChartRect clip;
      if (chart && chart->BeginAxisDrag(point, in.scaleOrigin, &clip)) {
        in.scaleDragPane = pane;
        if (!clip.IsEmpty()) {
          in.confined = true;
          in.confine = clip;
        }
      }
    } else if (!in.zoom.armed) {
      const void* object = nullptr;
      const int code = HitTestObjects(point, &object);
      if (code == kHitNothing) {
        ShowSelection(0);
      } else {
        in.cursor = EChartCursor::kMove;
        ShowSelection(0);
        in.selected = object;
        ShowSelection(1);
        in.placing = 1;
      }
    }
  }
  BeginZoomSelect(point);
  in.statusOwner = true;
}

// ---- mouse move ----

void CCorvantiViewChart::OnMouseMove(uint32_t flags, CChartPoint point) {
  (void)flags;
  if (GetTimeAxis().empty() || m_receivingDisplay) return;
  if (ToolMouseMove(point)) return;
  CChartViewInput& in = *m_input;
  std::vector<CChartMark>& marks = m_tools->marks;
  if (in.markDrag.active && in.markUnderClick >= 0 && in.markUnderClick < static_cast<int>(marks.size())) {
    CChartMark& mark = marks[static_cast<size_t>(in.markUnderClick)];
    mark.dragging = true;
    mark.point = {in.markDrag.origin.x + point.x - in.markDrag.down.x,
                  in.markDrag.origin.y + point.y - in.markDrag.down.y};
    Redraw(0);
  }
  if (m_tools->commentDrag) {
    const CChartRect& r = m_tools->commentStart;
    const int32_t dx = point.x - m_tools->commentDown.x;
    const int32_t dy = point.y - m_tools->commentDown.y;
    m_tools->commentMoved = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    Redraw(0);
  }
  if (m_dataListShown) UpdateValueReadout(point);

  if (in.border.active) {
    in.cursor = EChartCursor::kSize;
    if (IsChartPane(in.border.pane)) {
      in.dragOverlay.borderLine = true;
      in.dragOverlay.borderY = point.y;
      in.border.current = point;
    }
  } else {
    in.border.hover = false;
    in.border.pane = -1;
    for (int i = kChartPanes - 1; i >= 0; --i) {
      if (!GetPaneChart(i)) continue;
      const std::pair<int32_t, int32_t> b = GetPaneBorder(i);
      if (b.first == 0 && b.second == 0) continue;
      if (b.first <= point.x || std::abs(b.second - point.y) >= 2) continue;
      bool below = false;
      for (int j = i + 1; j < kChartPanes && !below; ++j) below = GetPaneChart(j) != nullptr;
      if (!below) continue;
      in.border.hover = true;
      in.border.pane = i;
      break;
    }
    int16_t pane = 0;
    in.cursor = (in.border.hover || HitScaleArea(point, pane)) ? EChartCursor::kSize : EChartCursor::kArrow;
  }

  if (!in.placing || in.zoom.armed) {
    if (IsChartPane(in.scaleDragPane)) {
      if (CChart* chart = GetPaneChart(in.scaleDragPane)) {
        in.dragOverlay.scaleGuides.clear();
        chart->GetAxisDragGuides(point, in.scaleOrigin, in.dragOverlay.scaleGuides);
        in.scaleLast = point;
      }
    } else if (!in.border.active) {
      UpdateHoverTip(point);
    }
  }
  TrackZoomSelect(point);
  if (in.valueCursor.on && !in.valueCursor.held) {
    in.valueCursor.x = point.x;
    in.valueCursor.y = point.y;
    XToBar(point.x, in.valueCursor.position);
    Surface().RefreshCursor();
  }
  if (in.statusOwner && in.cursor == EChartCursor::kArrow) in.cursor = EChartCursor::kBusy;
}

void CCorvantiViewChart::UpdateHoverTip(CChartPoint point) {
  CChartViewInput& in = *m_input;
  in.hoverTip = CChartHoverTip{};
  const void* object = nullptr;
  const int code = HitTestObjects(point, &object);
  if (code >= kHitElement) in.cursor = EChartCursor::kMove;
  if (code == kHitElement && !in.valueCursor.on) {
    const CPriceSeries* series = GetSeries(0);
    int32_t bar = 0;
    XToBar(point.x, bar);
    if (!series) return;
    RegisterMouseStrings();
    auto price = [&](int field) {
      double value = GetBarValue(0, field, bar);
      series->SnapToTick(value);
      return PriceText(value);
    };
    double change = GetBarValue(0, kChartFieldChange, bar);
    double size = std::fabs(change);
    series->SnapToTick(size);
    change = change < 0 ? -size : size;
    char changeText[64];
    std::snprintf(changeText, sizeof changeText, "%+.6f", change);
    const double ratio = GetBarValue(0, kChartFieldChangeRatio, bar) * 100.0;
    char ratioText[64];
    std::snprintf(ratioText, sizeof ratioText, "%s%.2f%%\n", ratio >= 0 ? "+" : "", ratio);
    std::string text = GetSymbol() + "\n";
    text += LoadResString(kCaptionTime) + ":" + FormatTimeKey(GetBarTime(bar), m_period.GetType(), true) + "\n";
    text += LoadResString(kCaptionOpen) + ":" + price(kChartFieldOpen) + "\n";
    text += LoadResString(kCaptionHigh) + ":" + price(kChartFieldHigh) + "\n";
    text += LoadResString(kCaptionLow) + ":" + price(kChartFieldLow) + "\n";
    text += LoadResString(kCaptionClose) + ":" + price(kChartFieldClose) + "\n";
    text += LoadResString(kCaptionChange) + ":" + StripZeros(changeText) + "\n";
    text += LoadResString(kCaptionChangeRatio) + ":" + ratioText;
    in.hoverTip = {true, text, point};
    return;
  }
  if (code >= kHitTrendLine && code <= kHitCVLine) {
    const CChartTool* tool = FindTool(object);
    const std::string text = tool ? tool->GetDescription() : std::string();
    if (!text.empty()) in.hoverTip = {true, text, point};
    return;
  }
  if (code != kHitNothing) return;
  if (GetTimeAxisRect().Contains(point)) {
    CTimeKey key;
    if (GetTimeAtX(point.x, key)) in.hoverTip = {true, FormatTimeKey(key, m_period.GetType(), true), point};
    return;
  }
  // A numbered comment tells the date of its bar.
  std::string tip = NumberedCommentTip(point);
  if (!tip.empty()) in.hoverTip = {true, std::move(tip), point};
}

// ---- the price offered to a new comment ----

bool CCorvantiViewChart::PrepareValueLabel(CChartPoint point, uint32_t /*unused*/, int32_t& y) {
  int32_t position = 0;
  XToBar(point.x, position);
  position = std::min(position, GetPositionCount() - 1);
  const bool ticks = m_period.GetKind() == 17 || m_period.GetKind() == 18;
  // 1: the label goes above the price, 2: below.
  int placement = 0;
  double price = 0;
  auto yOf = [this](double value) {
    int32_t py = 0;
    return ValueToY(0, value, py) ? py : INT32_MIN / 2;
  };
  for (int n : GetPaneSeries(0)) {
    const CPriceSeries* series = GetSeries(n);
    const CPriceBar* bar = series && position >= 0 ? series->PeekBar(position) : nullptr;
    if (!bar) continue;
    if (ticks) {
      double close = bar->GetClose();
      series->SnapToTick(close);
      const int32_t d = yOf(close) - point.y;
      if (d < -3 || d > 3) continue;
      // Above a rise from the bar on the left, below otherwise.
      int32_t left = 0;
      XToBar(point.x - 2, left);
      const CPriceBar* l = left >= 0 ? series->PeekBar(left) : nullptr;
      const double leftClose = l ? l->GetClose() : 0;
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
  CChartCommentEditor* editor = m_tools->editor;
  if (editor) {
    editor->SetText(PriceText(price));
    editor->FitToText();
    editor->SelectAll();
  }
  const int32_t height = editor ? editor->GetRect().Height() : 0;
  y = placement == 1 ? point.y - height - 2 : point.y + 2;
  return true;
}

// ---- button up ----

void CCorvantiViewChart::OnLButtonUp(uint32_t flags, CChartPoint point) {
  (void)flags;
  m_input->paneBusy = false;
  if (ToolButtonUp(point)) return;
  CChartViewInput& in = *m_input;
  std::vector<CChartMark>& marks = m_tools->marks;
  if (in.markDrag.active) {
    in.markDrag.active = false;
    if (in.markUnderClick >= 0 && in.markUnderClick < static_cast<int>(marks.size())) {
      CChartMark& mark = marks[static_cast<size_t>(in.markUnderClick)];
      mark.dragging = false;
      mark.point = {in.markDrag.origin.x + point.x - in.markDrag.down.x,
                    in.markDrag.origin.y + point.y - in.markDrag.down.y};
      XToBar(mark.point.x, mark.bar);
      YToValue(mark.point.y, 0, mark.value);
      mark.time = GetBarTime(mark.bar);
      Redraw(0);
    }
  }
  if (m_tools->commentDrag) EndCommentDrag();
  if (in.border.active) {
    in.border.active = false;
    in.cursor = in.cursorBeforeDrag;
    const int i = in.border.pane;
    if (IsChartPane(i)) {
      const int32_t dy = point.y - in.border.start.y;
      const float area = static_cast<float>(std::max(1, m_layout->chartArea.Height()));
      CChartRect& above = m_layout->paneRects[static_cast<size_t>(i)];
      above.bottom += dy;
      m_layout->paneRatios[static_cast<size_t>(i)] = static_cast<float>(above.Height()) / area;
      for (int below = i + 1; below < kChartPanes; ++below) {
        CChartRect& r = m_layout->paneRects[static_cast<size_t>(below)];
        if (r.IsEmpty()) continue;
        r.top += dy;
        m_layout->paneRatios[static_cast<size_t>(below)] = static_cast<float>(r.Height()) / area;
        break;
      }
    }
    in.dragOverlay.borderLine = false;
    in.border.lineDrawn = false;
    in.border.start = in.border.current = {};
    in.confined = false;
    Redraw(1);
  }
  if (in.placing) {
    EndZoomSelect();
    in.placing = 0;
  } else if (IsChartPane(in.scaleDragPane)) {
    if (CChart* chart = GetPaneChart(in.scaleDragPane)) chart->EndAxisDrag(in.scaleLast, point, in.scaleOrigin);
    in.scaleDragPane = -999;
    in.dragOverlay.scaleGuides.clear();
    in.confined = false;
  }
  if (in.valueCursor.on && in.valueCursor.held) Surface().RefreshCursor();
  if (in.selected) in.cursor = EChartCursor::kMove;
  in.statusOwner = false;
  if (in.cursor == EChartCursor::kBusy) in.cursor = EChartCursor::kArrow;
}

// ---- double click ----

void CCorvantiViewChart::OnLButtonDblClk(uint32_t flags, CChartPoint point) {
  (void)flags;
  CChartViewInput& in = *m_input;
  int16_t pane = 0;
  if (HitScaleArea(point, pane)) return;
  if (m_tools->commentUnderClick >= 0 && m_tools->commentUnderClick < static_cast<int>(m_tools->comments.size())) {
    m_tools->selectedComment = m_tools->commentUnderClick;
    EditComment();
    return;
  }
  if (in.markUnderClick >= 0 && in.markUnderClick < static_cast<int>(m_tools->marks.size())) {
    m_tools->selectedMark = in.markUnderClick;
    EditMark();
    return;
  }
  if (GetTimeAxis().empty()) return;
  // A drawing tool has no property sheet of its own yet.
  if (FindTool(in.selected)) return;
  if (in.selected) {
    for (int i = 0; i < kChartPanes; ++i) {
      CChart* chart = GetPaneChart(i);
      if (chart != in.selected) continue;
      if (GetPaneKind(i) >= kPaneVolumeBars) return;
      if (CommandHost().Serves(EChartCommandCall::kPropertySheet)) CommandHost().RunPropertySheet();
      return;
    }
    for (int i = 0; i < kChartPanes; ++i) {
      for (const std::unique_ptr<CChartStudy>& study : m_layout->paneStudies[static_cast<size_t>(i)]) {
        if (study.get() != in.selected) continue;
        if (CommandHost().Serves(EChartCommandCall::kStudyProperties)) CommandHost().EditStudyProperties(study.get());
        study->Recalculate();
        Redraw(1);
        return;
      }
    }
    if (CommandHost().Serves(EChartCommandCall::kSignalProperties)) CommandHost().EditSignalProperties(in.selected);
    Redraw(0);
    return;
  }
  ToggleValueCursor();
  if (in.valueCursor.on) {
    in.valueCursor.x = point.x;
    in.valueCursor.y = point.y;
    XToBar(point.x, in.valueCursor.position);
    Surface().RefreshCursor();
  }
}
