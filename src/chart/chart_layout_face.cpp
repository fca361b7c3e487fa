// The chart view's face of its panes and layout: the view answers what the
// coordinates and the panes part ask of it, and its accessors, coordinate,
// pane and bar-position methods go to the layout, the panes part and the
// positions part.
#include "chart/chart_layout_face.h"
#include "chart/chart_bar_positions.h"
#include "chart/chart_element.h"
#include "chart/chart_panes.h"
#include "chart/chart_signal.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_loader.h"

namespace {

// The layout owns this adapter and asks it for what it does not keep itself, such as the scroll
// position, the bar counts and the slots' symbols. Each answer is read from the view when asked,
// so nothing here can go stale, but the view must outlive the layout that holds it.
class CViewCoordsSource final : public IChartCoordsSource {
 public:
  explicit CViewCoordsSource(const CCorvantiViewChart& view) : m_view(view) {}
  int32_t FirstVisibleBar() const override { return m_view.GetFirstVisibleBar(); }
  int32_t PositionCount() const override { return m_view.GetPositionCount(); }
  // -1 stands for no main series at all, while 0 is a series that is there but has no bars; XToBar
  // passes the same pair of meanings.
  int32_t MainBarCount() const override {
    const CPriceSeries* main = m_view.GetSeries(0);
    return main ? main->GetBarCount() : -1;
  }
  bool SlotHasSymbol(int n) const override { return !m_view.GetSeriesSymbol(n).empty(); }
  std::optional<int> FirstStudyScaleSide(int pane) const override { return m_view.Ops().FirstStudyScaleSide(pane); }

 private:
  const CCorvantiViewChart& m_view;
};

}  // namespace

// Building the source stores the reference to the view and reads nothing from it, so the view's
// other parts need not exist for that step. MakeChartPanes is different: it needs the layout made
// here.
std::unique_ptr<CChartViewLayout> MakeChartViewLayout(CCorvantiViewChart& view) {
  return std::make_unique<CChartViewLayout>(std::make_unique<CViewCoordsSource>(view));
}

const IChartCoords& CChartLayoutFace::Coords() const { return *View().m_layout; }

// ---- the panes' coordinates ----

CChart* CChartInterfacesFace::GetPaneChart(int pane) const { return View().m_layout->GetPaneChart(pane); }
int CChartInterfacesFace::GetPaneCount() const { return View().m_layout->GetPaneCount(); }
int16_t CChartInterfacesFace::GetSeriesScaleSide(int n) const { return View().m_layout->GetSeriesScaleSide(n); }
void CChartLayoutFace::SetSeriesScaleSide(int n, int16_t code) { View().m_layout->SetSeriesScaleSide(n, code); }
bool CChartLayoutFace::SetBarSpacing(double spacing) { return View().m_layout->SetBarSpacing(spacing); }
bool CChartInterfacesFace::GetPaneScaleSide(int pane, int16_t& side) const {
  return View().m_layout->GetPaneScaleSide(pane, side);
}
// The first visible bar is the view's, not the layout's, so it is passed in with each call; a
// scroll changes the x of the same position without any change to the layout.
bool CChartInterfacesFace::BarToX(int pane, int32_t position, int32_t& x) const {
  return View().m_layout->BarToXFrom(View().m_firstVisible, pane, position, x);
}

// The pair holds two addresses, not a snapshot: code that keeps it while placing many bars sees a
// later change of m_firstVisible. It must not be used after the view or its layout is gone.
CChartBarXSource CChartInterfacesFace::BarXSource() const { return {View().m_layout.get(), &View().m_firstVisible}; }
// The reverse of BarToX needs more than the first visible bar: the main series' bar count, with -1
// for no main series, and the number of positions go along as well.
bool CChartInterfacesFace::XToBar(int32_t x, int32_t& position) const {
  const CPriceSeries* main = GetSeries(0);
  return View().m_layout->XToBarFrom(View().m_firstVisible, main ? main->GetBarCount() : -1, GetPositionCount(), x,
                                     position);
}
bool CChartInterfacesFace::ValueToY(int pane, double value, int32_t& y) const {
  return View().m_layout->ValueToY(pane, value, y);
}
bool CChartInterfacesFace::YToValue(int32_t y, int pane, double& value) const {
  return View().m_layout->YToValue(y, pane, value);
}
bool CChartInterfacesFace::ValueToHeight(int pane, double difference, int32_t& height) const {
  return View().m_layout->ValueToHeight(pane, difference, height);
}
int CChartInterfacesFace::GetPaneAt(CChartPoint point, int16_t& pane) const {
  return View().m_layout->GetPaneAt(point, pane);
}
bool CChartInterfacesFace::HitScaleArea(CChartPoint point, int16_t& pane) const {
  return View().m_layout->HitScaleArea(point, pane);
}
CChartRect CChartInterfacesFace::GetPaneRect(int pane) const { return View().m_layout->GetPaneRect(pane); }
CChartRect CChartInterfacesFace::GetPanePlotRect(int pane) const { return View().m_layout->GetPanePlotRect(pane); }
CChartRect CChartInterfacesFace::ScaleRect(const CChartRect& rect) const { return View().m_layout->ScaleRect(rect); }
int16_t CChartInterfacesFace::GetScaleSide() const { return View().m_layout->GetScaleSide(); }
int16_t CChartInterfacesFace::GetPaneSideCode(int pane) const { return View().m_layout->GetPaneSideCode(pane); }
int16_t CChartInterfacesFace::GetPaneStudyScaleSide(int pane) const {
  return View().m_layout->GetPaneStudyScaleSide(pane);
}

// ---- accessors ----

// Sizes must be positive and finite: anything else is refused (false)
// and the old size stays.
double CChartInterfacesFace::GetBrickSize() const { return View().m_layout->brickSize; }

// 0 open, 1 high, 2 low, 3 close; a value outside 0-5 stores 3.
int32_t CChartInterfacesFace::GetPointFigurePriceField() const { return View().m_layout->pointFigureField; }

void CChartLayoutFace::SetPointFigurePriceField(int32_t field) {
  View().m_layout->pointFigureField = (field < 0 || field > 5) ? 3 : field;
}

double CChartInterfacesFace::GetBarSpacing() const { return View().m_layout->GetBarSpacing(); }

// Const although it writes: the layout hangs on a pointer, so a caller with a const view can still
// move the first bar. The assigned value comes back to the caller.
int32_t CChartInterfacesFace::SetFirstBarX(int32_t x) { return View().m_layout->firstBarX = x; }

int32_t CChartLayoutFace::GetFirstBarX() const { return View().m_layout->firstBarX; }

int32_t CChartInterfacesFace::GetTextHeight() const { return View().m_layout->textHeight; }

// Keeps the height at 1 or more: 0 and -4 both store 1, so code that divides by the text height or
// steps by it does not meet a zero from here.
void CChartLayoutFace::SetTextHeight(int32_t height) { View().m_layout->textHeight = std::max(1, height); }

// Side 0 has its own width and any other value reads the second one, so an odd side code cannot
// index past the two entries.
int32_t CChartInterfacesFace::GetAxisWidth(int side) const {
  return side == 0 ? View().m_layout->axisWidth[0] : View().m_layout->axisWidth[1];
}

void CChartLayoutFace::SetAxisWidth(int side, int32_t width) {
  View().m_layout->axisWidth[side == 0 ? 0 : 1] = std::max(0, width);
}

int CChartInterfacesFace::GetAxisEntryCount() const { return static_cast<int>(View().m_layout->axisEntries.size()); }

// This is the layout's own list, not a copy: a live bar raises the last entry's count in place and
// a rebuild may replace the elements, so do not keep references into it across either.
const std::vector<CChartAxisEntry>& CChartLayoutFace::GetAxisEntries() const { return View().m_layout->axisEntries; }

const CChartRect& CChartInterfacesFace::GetTimeAxisRect() const { return View().m_layout->timeAxisRect; }

void CChartLayoutFace::SetTimeAxisRect(const CChartRect& rect) { View().m_layout->timeAxisRect = rect; }

void CChartLayoutFace::SetViewScaleSide(int16_t code) { View().m_layout->viewScaleSide = code; }

void CChartLayoutFace::SetPrintScale(double x, double y) {
  View().m_layout->printScaleX = x;
  View().m_layout->printScaleY = y;
}

// Raises a flag and repaints nothing itself; the rescale waits until the layout's flag is next
// read, and raising it twice before that asks for no more than once.
void CChartLayoutFace::SetRescalePending() { View().m_layout->rescaleFlag = 1; }

const CChartRect& CChartLayoutFace::GetChartArea() const { return View().m_layout->chartArea; }

// The range check comes before the array is read, so pane -1 or kChartPanes gives a ratio of 0
// instead of a read outside the array.
float CChartLayoutFace::GetPaneHeightRatio(int pane) const {
  return pane >= 0 && pane < kChartPanes ? View().m_layout->paneRatios[pane] : 0.0F;
}

void CChartLayoutFace::SetLayoutHeld(bool held) { View().m_layout->layoutHeld = held ? 1 : 0; }

void CChartLayoutFace::RequestRelayout() { View().m_layout->relayout = 1; }

const CChartFont& CChartLayoutFace::GetDrawFont() const { return View().m_layout->drawFont; }

uint16_t CChartLayoutFace::GetFontSize() const { return View().m_layout->fontSize; }

void CChartLayoutFace::SetLegendClose(double close, int direction) {
  View().m_layout->legendClose = close;
  View().m_layout->legendDirection = direction;
}

int CChartLayoutFace::GetLegendDirection() const { return View().m_layout->legendDirection; }

double CChartLayoutFace::GetLastPriceDrawn() const { return View().m_layout->lastPriceDrawn; }

// Bar slots on screen, the empty margin included (kChartAllBars: all).
int32_t CChartLayoutFace::GetBarsOnScreen() const { return View().m_layout->barsOnScreen; }

int32_t CChartInterfacesFace::GetRightMargin() const { return View().m_layout->rightMargin; }

int32_t CChartLayoutFace::GetMaxRightMargin() const { return View().m_layout->maxRightMargin; }

const CChartLogFont& CChartLayoutFace::GetChartFont() const { return View().m_layout->logFont; }

const CChartFont& CChartInterfacesFace::GetChartFontObject() const { return View().m_layout->font; }

// Two grid colours are kept, one for each background mode, and the mode at the time of the call
// picks between them. Switching the background therefore brings back the other colour without
// setting it again.
ChartColor CChartLayoutFace::GetGridColor() const {
  return View().m_layout->gridColor[View().m_backgroundMode ? 1 : 0];
}

// Changes the colour of the current background mode and leaves the other one alone, so a caller
// that also switches the mode must do that first when the colour is meant for the new mode.
void CChartLayoutFace::SetGridColor(ChartColor colour) {
  View().m_layout->gridColor[View().m_backgroundMode ? 1 : 0] = colour;
}

// Answers a usable object even before a host is set, so callers need no null check. The null host
// is one static object shared by the views that have no host, and so must not carry anything
// belonging to a single view.
IChartDrawHost& CChartLayoutFace::DrawHost() const {
  static CNullChartDrawHost none;
  return View().m_layout->drawHost ? *View().m_layout->drawHost : none;
}

IChartSpreadView& CChartInterfacesFace::SpreadView() const {
  static CNullChartSpreadView none;
  return View().m_layout->spreadView ? *View().m_layout->spreadView : none;
}

// What the picture asks of the program and of the spread formula; unset:
// the null answers.
void CChartLayoutFace::SetDrawHost(IChartDrawHost* host) { View().m_layout->drawHost = host; }

// Just the address is kept, so the object must stay alive until another one or null is set here;
// null brings back the null answers.
void CChartLayoutFace::SetSpreadView(IChartSpreadView* spread) { View().m_layout->spreadView = spread; }

// ---- the panes part ----

class CChartPanesSide final : public IChartPanesView {
 public:
  explicit CChartPanesSide(CCorvantiViewChart& view) : m_view(view) {}
  std::unique_ptr<CChart> MakeElement(int code, CPriceSeries* const series[kChartSeriesSlots],
                                      CChartStudyList* studies) override {
    return MakePaneElement(&m_view, code, series, studies);
  }
  const IChartStudyMaker* StudyMaker() const override { return m_view.m_studyMaker; }
  bool IsQuiet() const override { return m_view.IsQuiet(); }
  bool SlotHasSymbol(int n) const override { return !m_view.m_symbols[n].empty(); }
  void StopReceivingDisplay() override { m_view.m_loader->receivingDisplay = 0; }
  // The selection is a bare pointer to an element. Clearing it just when it names this element
  // keeps a selection in another pane, and leaves no pointer behind if the element is then
  // deleted.
  void ForgetSelected(const CChart* element) override {
    if (m_view.m_input->selected == element) m_view.m_input->selected = nullptr;
  }
  void ForgetBorderDrag() override { m_view.m_input->border = CChartBorderDrag{}; }
  void AttachSignals(CChart& element, CPriceSeries* series) override {
    for (const auto& signal : element.GetSignals())
      if (signal) signal->Attach(series, &m_view);
  }
  void RemovePaneTools(int pane) override { m_view.RemovePaneTools(pane); }
  void RecalcAllStudies() override { m_view.RecalcAllStudies(true); }
  void RebuildPositionsAndFonts() override {
    m_view.Ops().RebuildPositions();
    m_view.Surface().RemakeFonts();
  }
  void Redraw(int rescale) override { m_view.Redraw(rescale); }

 private:
  CCorvantiViewChart& m_view;
};

// The layout must exist already, since it is dereferenced here. The panes part is given the view's
// own layout and series slots, and the side supplies the rest, such as the selection, the tools
// and the studies.
std::unique_ptr<CChartPanes> MakeChartPanes(CCorvantiViewChart& view) {
  return std::make_unique<CChartPanes>(*view.m_layout, view.m_series, std::make_unique<CChartPanesSide>(view));
}

int CChartInterfacesFace::CreatePaneChart(int pane, int16_t code) {
  return View().m_panes->CreatePaneChart(pane, code);
}
void CChartLayoutFace::SetPaneChart(int pane, std::unique_ptr<CChart> chart) {
  View().m_panes->SetPaneChart(pane, std::move(chart));
}
void CChartInterfacesFace::DeletePaneChart(int pane) { View().m_panes->DeletePaneChart(pane); }
void CChartLayoutFace::DeleteAllPaneCharts() { View().m_panes->DeleteAllPaneCharts(); }
void CChartLayoutFace::AttachPaneStudies(int pane, CChart* chart) { View().m_panes->AttachPaneStudies(pane, chart); }
void CChartLayoutFace::RebuildPanes() { View().m_panes->RebuildPanes(); }
void CChartLayoutFace::ValidateChartKinds() { View().m_panes->ValidateChartKinds(); }
bool CChartInterfacesFace::HasBothScaleStudy(int pane) const { return View().m_panes->HasBothScaleStudy(pane); }
void CChartInterfacesFace::UpdateScaleSide(int widen, int shrink) { View().m_panes->UpdateScaleSide(widen, shrink); }
// Goes through the panes part rather than into the layout's field, unlike the plain setters above.
// The result is that part's answer and need not equal n, so go on with the returned value.
int32_t CChartLayoutFace::SetRightMargin(int32_t n) { return View().m_panes->SetRightMargin(n); }
void CChartLayoutFace::ResetVisibleLimit() { View().m_panes->ResetVisibleLimit(); }
bool CChartInterfacesFace::PaneHasSeries(int pane, int n) const { return View().m_panes->PaneHasSeries(pane, n); }
void CChartInterfacesFace::CollapsePane(int n) { View().m_panes->CollapsePane(n); }
void CChartInterfacesFace::RemovePane(int n) { View().m_panes->RemovePane(n); }

// ---- the positions part ----

CTimeKey CChartInterfacesFace::GetBarTime(int32_t position) const { return View().m_positions->GetBarTime(position); }
int32_t CChartInterfacesFace::FindBar(int n, const CTimeKey& key) const { return View().m_positions->FindBar(n, key); }
int32_t CChartInterfacesFace::FindNearestBar(int n, const CTimeKey& key) const {
  return View().m_positions->FindNearestBar(n, key);
}
double CChartInterfacesFace::GetBarValue(int n, int code, int32_t position) const {
  return View().m_positions->GetBarValue(n, code, position);
}
void CChartInterfacesFace::FreePositionMap() { View().m_positions->FreePositionMap(); }
void CChartInterfacesFace::AddPosition(int32_t index) { View().m_positions->AddPosition(index); }
void CChartLayoutFace::BuildAxisEntries() { View().m_positions->BuildAxisEntries(); }
int32_t CChartInterfacesFace::GetAxisEntryOffset(int i) { return View().m_positions->GetAxisEntryOffset(i); }
void CChartInterfacesFace::GetAxisLabelText(int i, std::string& text1, std::string& text2) const {
  View().m_positions->GetAxisLabelText(i, text1, text2);
}
