// The chart view's face of its panes and layout: the view answers what the
// coordinates and the panes part ask of it, and its accessors, coordinate,
// pane and bar-position methods go to the layout, the panes part and the
// positions part.
#include "chart/chart_bar_positions.h"
#include "chart/chart_element.h"
#include "chart/chart_panes.h"
#include "chart/chart_signal.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_loader.h"

namespace {

class CViewCoordsSource final : public IChartCoordsSource {
 public:
  explicit CViewCoordsSource(const CCorvantiViewChart& view) : m_view(view) {}
  int32_t FirstVisibleBar() const override { return m_view.GetFirstVisibleBar(); }
  int32_t PositionCount() const override { return m_view.GetPositionCount(); }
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

std::unique_ptr<CChartViewLayout> MakeChartViewLayout(CCorvantiViewChart& view) {
  return std::make_unique<CChartViewLayout>(std::make_unique<CViewCoordsSource>(view));
}

const IChartCoords& CCorvantiViewChart::Coords() const { return *m_layout; }

// ---- the panes' coordinates ----

CChart* CCorvantiViewChart::GetPaneChart(int pane) const { return m_layout->GetPaneChart(pane); }
int CCorvantiViewChart::GetPaneCount() const { return m_layout->GetPaneCount(); }
int16_t CCorvantiViewChart::GetSeriesScaleSide(int n) const { return m_layout->GetSeriesScaleSide(n); }
void CCorvantiViewChart::SetSeriesScaleSide(int n, int16_t code) { m_layout->SetSeriesScaleSide(n, code); }
bool CCorvantiViewChart::SetBarSpacing(double spacing) { return m_layout->SetBarSpacing(spacing); }
bool CCorvantiViewChart::GetPaneScaleSide(int pane, int16_t& side) const {
  return m_layout->GetPaneScaleSide(pane, side);
}
bool CCorvantiViewChart::BarToX(int pane, int32_t position, int32_t& x) const {
  return m_layout->BarToXFrom(m_firstVisible, pane, position, x);
}

CChartBarXSource CCorvantiViewChart::BarXSource() const { return {m_layout.get(), &m_firstVisible}; }
bool CCorvantiViewChart::XToBar(int32_t x, int32_t& position) const {
  const CPriceSeries* main = GetSeries(0);
  return m_layout->XToBarFrom(m_firstVisible, main ? main->GetBarCount() : -1, GetPositionCount(), x, position);
}
bool CCorvantiViewChart::ValueToY(int pane, double value, int32_t& y) const {
  return m_layout->ValueToY(pane, value, y);
}
bool CCorvantiViewChart::YToValue(int32_t y, int pane, double& value) const {
  return m_layout->YToValue(y, pane, value);
}
bool CCorvantiViewChart::ValueToHeight(int pane, double difference, int32_t& height) const {
  return m_layout->ValueToHeight(pane, difference, height);
}
int CCorvantiViewChart::GetPaneAt(CChartPoint point, int16_t& pane) const { return m_layout->GetPaneAt(point, pane); }
bool CCorvantiViewChart::HitScaleArea(CChartPoint point, int16_t& pane) const {
  return m_layout->HitScaleArea(point, pane);
}
CChartRect CCorvantiViewChart::GetPaneRect(int pane) const { return m_layout->GetPaneRect(pane); }
CChartRect CCorvantiViewChart::GetPanePlotRect(int pane) const { return m_layout->GetPanePlotRect(pane); }
CChartRect CCorvantiViewChart::ScaleRect(const CChartRect& rect) const { return m_layout->ScaleRect(rect); }
int16_t CCorvantiViewChart::GetScaleSide() const { return m_layout->GetScaleSide(); }
int16_t CCorvantiViewChart::GetPaneSideCode(int pane) const { return m_layout->GetPaneSideCode(pane); }
int16_t CCorvantiViewChart::GetPaneStudyScaleSide(int pane) const { return m_layout->GetPaneStudyScaleSide(pane); }

// ---- accessors ----

// Sizes must be positive and finite: anything else is refused (false)
// and the old size stays.
double CCorvantiViewChart::GetBrickSize() const { return m_layout->brickSize; }

// 0 open, 1 high, 2 low, 3 close; a value outside 0-5 stores 3.
int32_t CCorvantiViewChart::GetPointFigurePriceField() const { return m_layout->pointFigureField; }

void CCorvantiViewChart::SetPointFigurePriceField(int32_t field) {
  m_layout->pointFigureField = (field < 0 || field > 5) ? 3 : field;
}

double CCorvantiViewChart::GetBarSpacing() const { return m_layout->GetBarSpacing(); }

int32_t CCorvantiViewChart::SetFirstBarX(int32_t x) { return m_layout->firstBarX = x; }

int32_t CCorvantiViewChart::GetFirstBarX() const { return m_layout->firstBarX; }

int32_t CCorvantiViewChart::GetTextHeight() const { return m_layout->textHeight; }

void CCorvantiViewChart::SetTextHeight(int32_t height) { m_layout->textHeight = std::max(1, height); }

int32_t CCorvantiViewChart::GetAxisWidth(int side) const {
  return side == 0 ? m_layout->axisWidth[0] : m_layout->axisWidth[1];
}

void CCorvantiViewChart::SetAxisWidth(int side, int32_t width) {
  m_layout->axisWidth[side == 0 ? 0 : 1] = std::max(0, width);
}

int CCorvantiViewChart::GetAxisEntryCount() const { return static_cast<int>(m_layout->axisEntries.size()); }

const std::vector<CChartAxisEntry>& CCorvantiViewChart::GetAxisEntries() const { return m_layout->axisEntries; }

const CChartRect& CCorvantiViewChart::GetTimeAxisRect() const { return m_layout->timeAxisRect; }

void CCorvantiViewChart::SetTimeAxisRect(const CChartRect& rect) { m_layout->timeAxisRect = rect; }

void CCorvantiViewChart::SetViewScaleSide(int16_t code) { m_layout->viewScaleSide = code; }

void CCorvantiViewChart::SetPrintScale(double x, double y) {
  m_layout->printScaleX = x;
  m_layout->printScaleY = y;
}

void CCorvantiViewChart::SetRescalePending() { m_layout->rescaleFlag = 1; }

const CChartRect& CCorvantiViewChart::GetChartArea() const { return m_layout->chartArea; }

float CCorvantiViewChart::GetPaneHeightRatio(int pane) const {
  return pane >= 0 && pane < kChartPanes ? m_layout->paneRatios[pane] : 0.0F;
}

void CCorvantiViewChart::SetLayoutHeld(bool held) { m_layout->layoutHeld = held ? 1 : 0; }

void CCorvantiViewChart::RequestRelayout() { m_layout->relayout = 1; }

const CChartFont& CCorvantiViewChart::GetDrawFont() const { return m_layout->drawFont; }

uint16_t CCorvantiViewChart::GetFontSize() const { return m_layout->fontSize; }

void CCorvantiViewChart::SetLegendClose(double close, int direction) {
  m_layout->legendClose = close;
  m_layout->legendDirection = direction;
}

int CCorvantiViewChart::GetLegendDirection() const { return m_layout->legendDirection; }

double CCorvantiViewChart::GetLastPriceDrawn() const { return m_layout->lastPriceDrawn; }

// Bar slots on screen, the empty margin included (kChartAllBars: all).
int32_t CCorvantiViewChart::GetBarsOnScreen() const { return m_layout->barsOnScreen; }

int32_t CCorvantiViewChart::GetRightMargin() const { return m_layout->rightMargin; }

int32_t CCorvantiViewChart::GetMaxRightMargin() const { return m_layout->maxRightMargin; }

const CChartLogFont& CCorvantiViewChart::GetChartFont() const { return m_layout->logFont; }

const CChartFont& CCorvantiViewChart::GetChartFontObject() const { return m_layout->font; }

ChartColor CCorvantiViewChart::GetGridColor() const { return m_layout->gridColor[m_backgroundMode ? 1 : 0]; }

void CCorvantiViewChart::SetGridColor(ChartColor colour) { m_layout->gridColor[m_backgroundMode ? 1 : 0] = colour; }

IChartDrawHost& CCorvantiViewChart::DrawHost() const {
  static CNullChartDrawHost none;
  return m_layout->drawHost ? *m_layout->drawHost : none;
}

IChartSpreadView& CCorvantiViewChart::SpreadView() const {
  static CNullChartSpreadView none;
  return m_layout->spreadView ? *m_layout->spreadView : none;
}

// What the picture asks of the program and of the spread formula; unset:
// the null answers.
void CCorvantiViewChart::SetDrawHost(IChartDrawHost* host) { m_layout->drawHost = host; }

void CCorvantiViewChart::SetSpreadView(IChartSpreadView* spread) { m_layout->spreadView = spread; }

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

std::unique_ptr<CChartPanes> MakeChartPanes(CCorvantiViewChart& view) {
  return std::make_unique<CChartPanes>(*view.m_layout, view.m_series, std::make_unique<CChartPanesSide>(view));
}

int CCorvantiViewChart::CreatePaneChart(int pane, int16_t code) { return m_panes->CreatePaneChart(pane, code); }
void CCorvantiViewChart::SetPaneChart(int pane, std::unique_ptr<CChart> chart) {
  m_panes->SetPaneChart(pane, std::move(chart));
}
void CCorvantiViewChart::DeletePaneChart(int pane) { m_panes->DeletePaneChart(pane); }
void CCorvantiViewChart::DeleteAllPaneCharts() { m_panes->DeleteAllPaneCharts(); }
void CCorvantiViewChart::AttachPaneStudies(int pane, CChart* chart) { m_panes->AttachPaneStudies(pane, chart); }
void CCorvantiViewChart::RebuildPanes() { m_panes->RebuildPanes(); }
void CCorvantiViewChart::ValidateChartKinds() { m_panes->ValidateChartKinds(); }
bool CCorvantiViewChart::HasBothScaleStudy(int pane) const { return m_panes->HasBothScaleStudy(pane); }
void CCorvantiViewChart::UpdateScaleSide(int widen, int shrink) { m_panes->UpdateScaleSide(widen, shrink); }
int32_t CCorvantiViewChart::SetRightMargin(int32_t n) { return m_panes->SetRightMargin(n); }
void CCorvantiViewChart::ResetVisibleLimit() { m_panes->ResetVisibleLimit(); }
bool CCorvantiViewChart::PaneHasSeries(int pane, int n) const { return m_panes->PaneHasSeries(pane, n); }
void CCorvantiViewChart::CollapsePane(int n) { m_panes->CollapsePane(n); }
void CCorvantiViewChart::RemovePane(int n) { m_panes->RemovePane(n); }

// ---- the positions part ----

CTimeKey CCorvantiViewChart::GetBarTime(int32_t position) const { return m_positions->GetBarTime(position); }
int32_t CCorvantiViewChart::FindBar(int n, const CTimeKey& key) const { return m_positions->FindBar(n, key); }
int32_t CCorvantiViewChart::FindNearestBar(int n, const CTimeKey& key) const {
  return m_positions->FindNearestBar(n, key);
}
double CCorvantiViewChart::GetBarValue(int n, int code, int32_t position) const {
  return m_positions->GetBarValue(n, code, position);
}
void CCorvantiViewChart::FreePositionMap() { m_positions->FreePositionMap(); }
void CCorvantiViewChart::AddPosition(int32_t index) { m_positions->AddPosition(index); }
void CCorvantiViewChart::BuildAxisEntries() { m_positions->BuildAxisEntries(); }
int32_t CCorvantiViewChart::GetAxisEntryOffset(int i) { return m_positions->GetAxisEntryOffset(i); }
void CCorvantiViewChart::GetAxisLabelText(int i, std::string& text1, std::string& text2) const {
  m_positions->GetAxisLabelText(i, text1, text2);
}
