// The chart view's face of its drawing: the view answers what the drawing
// asks of it, and the view's drawing methods go to the drawing part.
#include "chart/chart_drawing.h"
#include "chart/chart_view.h"

class CCorvantiViewChart::CDrawSide final : public IChartDrawView {
 public:
  explicit CDrawSide(CCorvantiViewChart& view) : m_view(view) {}

  IChartDrawHost& DrawHost() const override { return m_view.DrawHost(); }
  IChartSpreadView& SpreadView() const override { return m_view.SpreadView(); }
  CChartDataSource& DataSource() const override { return m_view.DataSource(); }
  IChartSurface& Surface() const override { return m_view.Surface(); }
  const std::string& SeriesName(int n, int language) const override { return m_view.GetSeriesName(n, language); }
  std::string PeriodCaption(int32_t language) const override { return m_view.GetPeriodCaption(language); }
  void SetTextHeight(int32_t height) override { m_view.SetTextHeight(height); }
  void SetAxisWidth(int side, int32_t width) override { m_view.SetAxisWidth(side, width); }
  void BuildAxisEntries() override { m_view.BuildAxisEntries(); }
  void CalcVisibleRange(int32_t plotWidth) override { m_view.CalcVisibleRange(plotWidth); }
  void ResetPositionMap(const std::vector<CTimeKey>& axis) override { m_view.ResetPositionMap(axis); }
  void DrawTools(CChartDC& dc, int mode) override { m_view.DrawTools(dc, mode); }
  void DrawToolRubberBand(CChartDC& dc) override { m_view.DrawToolRubberBand(dc); }
  void DrawComments(CChartDC& dc) override { m_view.DrawComments(dc); }
  void DrawWaitingText(CChartDC& dc, const CChartRect& client) override { m_view.DrawWaitingText(dc, client); }
  void DrawNoIntradayText(CChartDC& dc, const CChartRect& client) override { m_view.DrawNoIntradayText(dc, client); }
  void SetSelectedObject(const void* object) override { m_view.SetSelectedObject(object); }
  void SetPaneKind(int pane, int16_t kind) override { m_view.SetPaneKind(pane, kind); }
  void RebuildPanes() override { m_view.RebuildPanes(); }
  bool SetSeriesSymbol(int n, const std::string& symbol) override { return m_view.SetSeriesSymbol(n, symbol); }
  void ReleaseSeries(int n) override { m_view.ReleaseSeries(n); }
  void RequestSeriesData(int n) override { m_view.RequestSeriesData(n); }
  void ClearTimeAxis() override { m_view.ClearTimeAxis(); }
  bool IsCacheEnabled() const override { return m_view.IsCacheEnabled(); }

 private:
  CCorvantiViewChart& m_view;
};

std::unique_ptr<CChartDrawing> CCorvantiViewChart::NewDrawing(CCorvantiViewChart& view) {
  // Made after every part it reads (the tools last of them).
  const CChartDrawChart chart{*view.m_layout,     *view.m_input,   *view.m_tools,         *view.m_scroller,
                              *view.m_loader,     view.m_settings, view.m_period,         view.m_timeAxis,
                              view.m_positionMap, view.m_symbols,  view.m_hostedInGadget, view.m_twoLineTimeAxis,
                              view.m_bidText,     view.m_askText};
  return std::make_unique<CChartDrawing>(chart, view, std::make_unique<CDrawSide>(view));
}

CChartDrawing& CCorvantiViewChart::Drawing() { return *m_drawing; }

const CChartDrawing& CCorvantiViewChart::Drawing() const { return *m_drawing; }

// ---- layout ----

int32_t CCorvantiViewChart::LayoutChartArea(CChartRect& rect) { return m_drawing->LayoutChartArea(rect); }
void CCorvantiViewChart::LayoutPanes(const CChartRect& rect, int weight) { m_drawing->LayoutPanes(rect, weight); }
void CCorvantiViewChart::StoreTimeStripRect() { m_drawing->StoreTimeStripRect(); }
std::pair<int32_t, int32_t> CCorvantiViewChart::GetPaneBorder(int pane) const { return m_drawing->GetPaneBorder(pane); }
void CCorvantiViewChart::RescaleIfNeeded(int rescale) { m_drawing->RescaleIfNeeded(rescale); }
void CCorvantiViewChart::UpdateScrollBar() { m_drawing->UpdateScrollBar(); }

// ---- legends, titles and texts ----

ChartColor CCorvantiViewChart::GetLegendColor(int n) const { return m_drawing->GetLegendColor(n); }
int CCorvantiViewChart::GetLegendDecimals(int n) const { return m_drawing->GetLegendDecimals(n); }
std::string CCorvantiViewChart::FormatTimeKey(const CTimeKey& key, int32_t periodType, bool withYear) const {
  return m_drawing->FormatTimeKey(key, periodType, withYear);
}
void CCorvantiViewChart::DrawChangeArrow(CChartDC& dc, int32_t x, int32_t y, int direction) {
  m_drawing->DrawChangeArrow(dc, x, y, direction);
}
bool CCorvantiViewChart::DrawTitleStrip(CChartDC& dc, const CTimeKey* time) {
  return m_drawing->DrawTitleStrip(dc, time);
}
void CCorvantiViewChart::DrawPaneLegend(CChartDC& dc, int pane) { m_drawing->DrawPaneLegend(dc, pane); }
void CCorvantiViewChart::DrawPaneLegendLive(CChartDC& dc, int pane, int32_t bar, int series, uint32_t changeFlags) {
  m_drawing->DrawPaneLegendLive(dc, pane, bar, series, changeFlags);
}
std::string CCorvantiViewChart::GetTitleText() const { return m_drawing->GetTitleText(); }
std::string CCorvantiViewChart::GetNameAndSymbol() const { return m_drawing->GetNameAndSymbol(); }
std::string CCorvantiViewChart::GetDateAndPeriodText() const { return m_drawing->GetDateAndPeriodText(); }

// ---- marks, labels, newest price, value cursor ----

void CCorvantiViewChart::DrawMarks(CChartDC& dc) { m_drawing->DrawMarks(dc); }
void CCorvantiViewChart::DrawHighLowLabels(CChartDC& dc) { m_drawing->DrawHighLowLabels(dc); }
void CCorvantiViewChart::DrawLastPriceLine(CChartDC& dc, int erase) { m_drawing->DrawLastPriceLine(dc, erase); }
bool CCorvantiViewChart::DrawValueCursor(int32_t& x, int32_t& y, int keep, CChartDC& dc) {
  return m_drawing->DrawValueCursor(x, y, keep, dc);
}
bool CCorvantiViewChart::DrawValueCursorReadout(int32_t x, int32_t y, CChartDC& dc) {
  return m_drawing->DrawValueCursorReadout(x, y, dc);
}
void CCorvantiViewChart::DrawSpreadWaiting(CChartDC& dc) { m_drawing->DrawSpreadWaiting(dc); }

// ---- fonts, view modes and the live bar ----

void CCorvantiViewChart::UpdateChartFont(CChartDC& dc) { m_drawing->UpdateChartFont(dc); }
void CCorvantiViewChart::IncreaseFont() { m_drawing->IncreaseFont(); }
void CCorvantiViewChart::DecreaseFont() { m_drawing->DecreaseFont(); }
void CCorvantiViewChart::SetViewModeDefault(int32_t savedBarsOnScreen) {
  m_drawing->SetViewModeDefault(savedBarsOnScreen);
}
void CCorvantiViewChart::SetViewModeFull() { m_drawing->SetViewModeFull(); }
// ---- studies by series and reloading ----

void CCorvantiViewChart::MarkSeriesStudies(int n, bool flag) { m_drawing->MarkSeriesStudies(n, flag); }
void CCorvantiViewChart::RecalcAllStudies(bool flag) { m_drawing->RecalcAllStudies(flag); }
void CCorvantiViewChart::RemoveSeriesStudies(int n) { m_drawing->RemoveSeriesStudies(n); }
void CCorvantiViewChart::AlignSpreadSeries(int n) { m_drawing->AlignSpreadSeries(n); }
void CCorvantiViewChart::ReloadAll() { m_drawing->ReloadAll(); }
void CCorvantiViewChart::RestartLoading() { m_drawing->RestartLoading(); }

bool CCorvantiViewChart::PaintLiveBar(CChartDC& dc, int32_t bar, int series, uint32_t changeFlags, bool barAdded,
                                      std::vector<CChartRect>& regions) {
  return m_drawing->PaintLiveBar(dc, bar, series, changeFlags, barAdded, regions);
}
