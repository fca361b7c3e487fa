// The drawing tools of a chart: arming a kind, creating a tool from the
// mouse, selecting and dragging it, drawing every pane's tools, the rubber
// band over the cached picture, re-anchoring after a reload and the
// commands of a selected Fibonacci tool.
#include "chart/chart_view_tools.h"

#include <algorithm>

#include "chart/chart_command_host.h"
#include "chart/chart_draw_list.h"
#include "chart/chart_element.h"
#include "chart/chart_tool.h"
#include "chart/chart_tool_view.h"
#include "chart/chart_view_input.h"
#include "platform/archive.h"

namespace {

bool IsToolPane(int pane) { return pane >= 0 && pane < kChartPanes; }

// Every tool of every pane, newest last within each array.
template <typename F>
void ForEachTool(CChartToolArrays& t, F&& f) {
  for (int pane = 0; pane < kChartPanes; ++pane)
    for (int family : {kToolFamilyLines, kToolFamilyFibonacci, kToolFamilyCVLines})
      for (const std::unique_ptr<CChartTool>& tool : t.ListOf(family, pane)) f(*tool);
}

void Disarm(CChartToolArrays& t) {
  t.armedFamily = 0;
  t.armedKind = 0;
}

constexpr int kCmdFiboParameter = 15200;

bool IsFibonacciCommand(int id) {
  return id == kCmdFiboParameter || id == CChartTool::kOptionExtendRight || id == CChartTool::kOptionAdjustCoordinate;
}

}  // namespace

void CChartTool::Store(CArchive&) const {
  throw CArchiveException(CArchiveException::kBadClass, "this drawing tool has no record");
}

bool CChartTool::Load(CArchive&) { return false; }

bool CChartViewTools::ArmDrawingTool(int family, int kind) {
  CChartToolArrays& t = drawing;
  if (!t.maker || !t.maker->Makes(family, kind)) return false;
  // A figure still collecting its points is dropped for the new kind.
  t.creating.reset();
  t.creatingDown = false;
  t.armedFamily = family;
  t.armedKind = kind;
  m_input.confined = false;
  return true;
}

int32_t CChartViewTools::SnapToBarSlot(int pane, int32_t x) const {
  int32_t bar = 0;
  m_view.XToBar(x, bar);
  int32_t slot = 0;
  m_view.BarToX(pane, bar, slot);
  if (slot < 0) return x;
  if (const CChart* chart = m_view.GetPaneChart(pane)) slot = std::min(slot, chart->GetPlotRect().right);
  return slot;
}

int CChartViewTools::HitTest(CChartPoint point, const void** object) {
  if (object) *object = nullptr;
  int16_t pane = 0;
  if (!m_site.GetToolPaneAt(point, pane)) return 0;
  CChartToolArrays& t = drawing;
  // The newest tool lies on top. A vertical line crosses every pane.
  for (int family : {kToolFamilyCVLines, kToolFamilyFibonacci, kToolFamilyLines}) {
    for (int p = 0; p < kChartPanes; ++p) {
      CChartToolList& list = t.ListOf(family, p);
      for (auto it = list.rbegin(); it != list.rend(); ++it) {
        CChartTool& tool = **it;
        if (tool.IsHidden()) continue;
        const bool crossing = family == kToolFamilyLines && tool.GetKind() == 3;
        if (p != pane && !crossing) continue;
        if (tool.HitTestHandles(point) < 0 && !tool.HitTestRegion(point)) continue;
        if (object) *object = &tool;
        return family == kToolFamilyLines ? kHitTrendLine : family == kToolFamilyFibonacci ? kHitFibonacci : kHitCVLine;
      }
    }
  }
  return 0;
}

bool CChartViewTools::ButtonDown(CChartPoint point) {
  CChartToolArrays& t = drawing;
  CChartViewInput& in = m_input;
  if (t.armedFamily != 0 || t.creating) {
    int16_t pane = 0;
    // An armed click outside the panes places nothing and keeps the kind.
    if (!m_site.GetToolPaneAt(point, pane)) return true;
    if (t.creating && t.creating->GetChartIndex() != pane) return true;
    double value = 0;
    if (!m_view.YToValue(point.y, pane, value)) {
      t.creating.reset();
      Disarm(t);
      return true;
    }
    const CChartPoint snapped{SnapToBarSlot(pane, point.x), point.y};
    m_site.ShowSelection(0);
    if (!t.creating && t.maker) t.creating = t.maker->Make(m_view, t.armedFamily, t.armedKind, pane);
    if (!t.creating || !t.creating->BeginCreate(snapped)) {
      t.creating.reset();
      Disarm(t);
      m_site.Redraw(0);
      return true;
    }
    t.creatingDown = true;
    in.confined = true;
    in.confine = m_view.GetPaneRect(pane);
    in.statusOwner = true;
    return true;
  }
  const void* object = nullptr;
  if (HitTest(point, &object) == 0) return false;
  CChartTool* tool = Find(object);
  if (!tool) return false;
  const bool wasSelected = in.selected == tool;
  if (!wasSelected) {
    m_site.ShowSelection(0);
    in.selected = tool;
    m_site.Redraw(0);
  }
  const int16_t pane = tool->GetChartIndex();
  tool->Press({SnapToBarSlot(pane, point.x), point.y});
  t.pressed = tool;
  in.cursor = EChartCursor::kMove;
  in.statusOwner = true;
  return true;
}

bool CChartViewTools::MouseMove(CChartPoint point) {
  CChartToolArrays& t = drawing;
  if (t.creating) {
    if (t.creatingDown) t.creating->TrackCreate({SnapToBarSlot(t.creating->GetChartIndex(), point.x), point.y});
    return true;
  }
  if (!t.pressed) return false;
  CChartTool& tool = *t.pressed;
  const bool wasDragging = tool.IsDragging();
  if (tool.Track({SnapToBarSlot(tool.GetChartIndex(), point.x), point.y}) && !wasDragging) {
    // The drag starts: the pointer stays in the tool's pane.
    m_input.confined = true;
    m_input.confine = m_view.GetPaneRect(tool.GetChartIndex());
  }
  return true;
}

bool CChartViewTools::ButtonUp(CChartPoint point) {
  CChartToolArrays& t = drawing;
  CChartViewInput& in = m_input;
  if (t.creating && t.creatingDown) {
    t.creatingDown = false;
    in.confined = false;
    in.statusOwner = false;
    const int16_t pane = t.creating->GetChartIndex();
    double value = 0;
    int result = 0;
    if (m_view.GetPaneRect(pane).Contains(point) && m_view.YToValue(point.y, pane, value))
      result = t.creating->EndCreate({SnapToBarSlot(pane, point.x), point.y});
    else
      result = t.creating->GetFamily() == kToolFamilyLines && t.creating->GetKind() >= 7 ? -1 : 0;
    if (result > 0) {
      t.ListOf(t.creating->GetFamily(), pane).push_back(std::move(t.creating));
      Disarm(t);
    } else if (result == 0) {
      t.creating.reset();
      Disarm(t);
    }
    m_site.Redraw(0);
    return true;
  }
  if (t.creating) return true;
  if (!t.pressed) return false;
  CChartTool* tool = t.pressed;
  t.pressed = nullptr;
  in.confined = false;
  in.statusOwner = false;
  if (tool->IsDragging() && !tool->EndMove({SnapToBarSlot(tool->GetChartIndex(), point.x), point.y})) {
    // Only a figure that lost its shape (a flat Gann grid) goes.
    if (tool->GetFamily() == kToolFamilyCVLines) DeleteSelected();
  }
  m_site.Redraw(0);
  return true;
}

CChartTool* CChartViewTools::Find(const void* object) {
  CChartTool* found = nullptr;
  if (object)
    ForEachTool(drawing, [&](CChartTool& tool) {
      if (&tool == object) found = &tool;
    });
  return found;
}

bool CChartViewTools::DeleteSelected() {
  const void* selected = m_input.selected;
  if (!selected) return false;
  CChartToolArrays& t = drawing;
  for (int pane = 0; pane < kChartPanes; ++pane) {
    for (int family : {kToolFamilyLines, kToolFamilyFibonacci, kToolFamilyCVLines}) {
      CChartToolList& list = t.ListOf(family, pane);
      auto it = std::find_if(list.begin(), list.end(), [selected](const auto& tool) { return tool.get() == selected; });
      if (it == list.end()) continue;
      if (t.pressed == it->get()) t.pressed = nullptr;
      m_input.selected = nullptr;
      list.erase(it);
      m_site.Redraw(0);
      return true;
    }
  }
  return false;
}

void CChartViewTools::RemovePane(int n) {
  if (n < 0 || n >= kChartPanes) return;
  CChartToolArrays& t = drawing;
  for (int family : {kToolFamilyLines, kToolFamilyFibonacci, kToolFamilyCVLines}) {
    for (const std::unique_ptr<CChartTool>& tool : t.ListOf(family, n)) {
      if (m_input.selected == tool.get()) m_input.selected = nullptr;
      if (t.pressed == tool.get()) t.pressed = nullptr;
    }
    t.ListOf(family, n).clear();
    // The panes below move up one, their tools with them.
    for (int pane = n; pane + 1 < kChartPanes; ++pane) {
      CChartToolList& to = t.ListOf(family, pane);
      to = std::move(t.ListOf(family, pane + 1));
      t.ListOf(family, pane + 1).clear();
      for (const std::unique_ptr<CChartTool>& tool : to) tool->SetChartIndex(static_cast<int16_t>(pane));
    }
  }
}

void CChartViewTools::DeleteAll() {
  CChartToolArrays& t = drawing;
  bool selectedTool = false;
  ForEachTool(t, [&](CChartTool& tool) { selectedTool = selectedTool || m_input.selected == &tool; });
  if (selectedTool) m_input.selected = nullptr;
  for (int pane = 0; pane < kChartPanes; ++pane) {
    t.trendLines[static_cast<size_t>(pane)].clear();
    t.fibonacci[static_cast<size_t>(pane)].clear();
    t.cvLines[static_cast<size_t>(pane)].clear();
  }
  t.pressed = nullptr;
  t.creating.reset();
  t.creatingDown = false;
}

bool CChartViewTools::HasTools() const {
  const CChartToolArrays& t = drawing;
  for (int pane = 0; pane < kChartPanes; ++pane) {
    const size_t p = static_cast<size_t>(pane);
    if (!t.trendLines[p].empty() || !t.fibonacci[p].empty() || !t.cvLines[p].empty()) return true;
  }
  return false;
}

void CChartViewTools::Reanchor() {
  // The result is not acted on: a tool that lost its time hides itself.
  ForEachTool(drawing, [](CChartTool& tool) { tool.Reanchor(); });
}

void CChartViewTools::Draw(CChartDC& dc, int mode) {
  const auto drawAll = [&](CChartDC& to) {
    ForEachTool(drawing, [&](CChartTool& tool) {
      if (!IsToolPane(tool.GetChartIndex())) return;
      const CChart* chart = m_view.GetPaneChart(tool.GetChartIndex());
      if (!chart) return;
      // A tool stays inside its pane's plot: lines running off it would
      // cross the legend strip, the scales or the pane below.
      to.Save();
      const CChartRect plot = chart->GetPlotRect();
      if (to.IsPrinting())
        to.ClipDeviceRect(m_view.ScaleRect(plot));
      else
        to.ClipRect(plot);
      tool.PlaceAndDraw(to, mode != 0 && m_input.selected == &tool);
      to.Restore();
    });
  };
  if (dc.IsPrinting()) {
    drawAll(dc);  // a page keeps nothing; the screen's pixels stay kept
  } else {
    // Taken down first: a redraw that draws the same tools over a picture
    // changed only in places (a live bar) gets most of their pixels back
    // from the last one.
    CChartDrawList list(dc);
    drawAll(list);
    dc.PlayList(list, m_keptPixels);
  }
  m_site.AfterDrawingTools(dc, mode);
}

void CChartViewTools::DrawRubberBand(CChartDC& dc) {
  CChartToolArrays& t = drawing;
  if (t.creating) t.creating->DrawRubberBand(dc);
  if (t.pressed && t.pressed->IsDragging()) t.pressed->DrawRubberBand(dc);
}

bool CChartViewTools::OnFibonacciCommand(int id) {
  if (!IsFibonacciCommand(id)) return false;
  CChartTool* tool = drawing.FindSelected(m_input.selected, {kToolFamilyFibonacci});
  if (!tool) return false;
  if (id == kCmdFiboParameter) {
    IChartCommandHost& h = m_site.CommandHost();
    // Time zones and latitude projections have no levels page; their line
    // and style pages are still to come.
    const int kind = tool->GetKind();
    if (!h.Serves(EChartCommandCall::kEditFibonacci) || kind == 3 || kind == 6) {
      m_site.SayCommand(id, "not available in this version");
    } else if (h.EditFibonacci(*tool)) {
      m_site.Redraw(1);
    }
    return true;
  }
  if (!tool->ToggleOption(id)) {
    // Time zones, arcs and fans have neither option.
    m_site.SayCommand(id, "not for this kind of Fibonacci tool");
    return true;
  }
  if (id == CChartTool::kOptionAdjustCoordinate && tool->GetOption(id) == 0) {
    // Switched off: the pane's scale follows its data again.
    if (CChart* chart = m_view.GetPaneChart(tool->GetChartIndex())) {
      chart->SetManualScale(false);
      chart->CalcScale();
    }
  }
  m_site.Redraw(id == CChartTool::kOptionAdjustCoordinate ? 1 : 0);
  return true;
}

int CChartViewTools::GetFibonacciCommandCheck(int id) const {
  if (id != CChartTool::kOptionExtendRight && id != CChartTool::kOptionAdjustCoordinate) return -1;
  const CChartTool* tool = drawing.FindSelected(m_input.selected, {kToolFamilyFibonacci});
  return tool ? tool->GetOption(id) : -1;
}
