// The chart view's face of its drawing: the view answers what the drawing
// asks of it, and the view's drawing methods go to the drawing part.
#include "chart/chart_drawing.h"
#include "chart/chart_view.h"

// Joins the chart view and its drawing in both directions. CDrawSide turns what the drawing asks
// through IChartDrawView into calls on the view, while the CChartDrawingFace methods pass the
// view's drawing calls on to m_drawing. NewDrawing ties the two together: it bundles the view's
// own parts and fields for the drawing to work on and gives it a CDrawSide to call back through.
// One call can therefore go round: ReloadAll enters the drawing, which comes back through
// CDrawSide to release the view's series and request them again.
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
  // The drawing passes the view's own time axis here, so the argument may be m_timeAxis itself: it
  // must not be cleared or resized before it has been read.
  void ResetPositionMap(const std::vector<CTimeKey>& axis) override { m_view.ResetPositionMap(axis); }
  void DrawTools(CChartDC& dc, int mode) override { m_view.DrawTools(dc, mode); }
  void DrawToolRubberBand(CChartDC& dc) override { m_view.DrawToolRubberBand(dc); }
  void DrawComments(CChartDC& dc) override { m_view.DrawComments(dc); }
  void DrawWaitingText(CChartDC& dc, const CChartRect& client) override { m_view.DrawWaitingText(dc, client); }
  void DrawNoIntradayText(CChartDC& dc, const CChartRect& client) override { m_view.DrawNoIntradayText(dc, client); }
  void SetSelectedObject(const void* object) override { m_view.SetSelectedObject(object); }
  void SetPaneKind(int pane, int16_t kind) override { m_view.SetPaneKind(pane, kind); }
  void RebuildPanes() override { m_view.RebuildPanes(); }
  // The result is handed on for the interface's sake: ResetSpreadLegs, which calls this for the
  // drawing, ignores it.
  bool SetSeriesSymbol(int n, const std::string& symbol) override { return m_view.SetSeriesSymbol(n, symbol); }
  void ReleaseSeries(int n) override { m_view.ReleaseSeries(n); }
  void RequestSeriesData(int n) override { m_view.RequestSeriesData(n); }
  void ClearTimeAxis() override { m_view.ClearTimeAxis(); }
  bool IsCacheEnabled() const override { return m_view.IsCacheEnabled(); }

 private:
  // Not owned. The drawing owns this object through the unique_ptr it receives, so the view has to
  // outlive its drawing.
  CCorvantiViewChart& m_view;
};

// Layout, input, tools, scroller and loader are dereferenced here, so they must exist by now. The
// values follow the member order of CChartDrawChart: exchanging two of one type, such as the bid
// and ask texts, would still compile and would swap them in the title strip.
std::unique_ptr<CChartDrawing> CCorvantiViewChart::NewDrawing(CCorvantiViewChart& view) {
  // Made after every part it reads (the tools last of them).
  const CChartDrawChart chart{*view.m_layout,     *view.m_input,   *view.m_tools,         *view.m_scroller,
                              *view.m_loader,     view.m_settings, view.m_period,         view.m_timeAxis,
                              view.m_positionMap, view.m_symbols,  view.m_hostedInGadget, view.m_twoLineTimeAxis,
                              view.m_bidText,     view.m_askText};
  // The view goes in twice: directly as the IChartElementView, which the drawing borrows, and
  // wrapped in a CDrawSide as the IChartDrawView, which the drawing owns.
  return std::make_unique<CChartDrawing>(chart, view, std::make_unique<CDrawSide>(view));
}

// Needs m_drawing to be set. Nothing here tests for null, so the face's methods may be called only
// once the result of NewDrawing has been stored.
CChartDrawing& CChartDrawingFace::Drawing() { return *View().m_drawing; }

const CChartDrawing& CChartDrawingFace::Drawing() const { return *View().m_drawing; }

// ---- layout ----

int32_t CChartDrawingFace::LayoutChartArea(CChartRect& rect) { return View().m_drawing->LayoutChartArea(rect); }
void CChartDrawingFace::LayoutPanes(const CChartRect& rect, int weight) { View().m_drawing->LayoutPanes(rect, weight); }
void CChartDrawingFace::StoreTimeStripRect() { View().m_drawing->StoreTimeStripRect(); }
// Defined on the view and not on the face, like GetLegendDecimals, FormatTimeKey and GetTitleText.
// They reach m_drawing directly, under the same condition that it is already set.
std::pair<int32_t, int32_t> CCorvantiViewChart::GetPaneBorder(int pane) const { return m_drawing->GetPaneBorder(pane); }
void CChartDrawingFace::RescaleIfNeeded(int rescale) { View().m_drawing->RescaleIfNeeded(rescale); }
void CChartDrawingFace::UpdateScrollBar() { View().m_drawing->UpdateScrollBar(); }

// ---- legends, titles and texts ----

ChartColor CChartDrawingFace::GetLegendColor(int n) const { return View().m_drawing->GetLegendColor(n); }
int CCorvantiViewChart::GetLegendDecimals(int n) const { return m_drawing->GetLegendDecimals(n); }
std::string CCorvantiViewChart::FormatTimeKey(const CTimeKey& key, int32_t periodType, bool withYear) const {
  return m_drawing->FormatTimeKey(key, periodType, withYear);
}
void CChartDrawingFace::DrawChangeArrow(CChartDC& dc, int32_t x, int32_t y, int direction) {
  View().m_drawing->DrawChangeArrow(dc, x, y, direction);
}
// A null time stands for the newest bar of the first series that has bars. The result is false,
// with nothing drawn, when there is no such series.
bool CChartDrawingFace::DrawTitleStrip(CChartDC& dc, const CTimeKey* time) {
  return View().m_drawing->DrawTitleStrip(dc, time);
}
void CChartDrawingFace::DrawPaneLegend(CChartDC& dc, int pane) { View().m_drawing->DrawPaneLegend(dc, pane); }
void CChartDrawingFace::DrawPaneLegendLive(CChartDC& dc, int pane, int32_t bar, int series, uint32_t changeFlags) {
  View().m_drawing->DrawPaneLegendLive(dc, pane, bar, series, changeFlags);
}
std::string CCorvantiViewChart::GetTitleText() const { return m_drawing->GetTitleText(); }
std::string CChartDrawingFace::GetNameAndSymbol() const { return View().m_drawing->GetNameAndSymbol(); }
std::string CChartDrawingFace::GetDateAndPeriodText() const { return View().m_drawing->GetDateAndPeriodText(); }

// ---- marks, labels, newest price, value cursor ----

void CChartDrawingFace::DrawMarks(CChartDC& dc) { View().m_drawing->DrawMarks(dc); }
void CChartDrawingFace::DrawHighLowLabels(CChartDC& dc) { View().m_drawing->DrawHighLowLabels(dc); }
void CChartDrawingFace::DrawLastPriceLine(CChartDC& dc, int erase) { View().m_drawing->DrawLastPriceLine(dc, erase); }
// x and y are also results: x comes back on a bar and y held above the bottom text line, so the
// caller should go on with the changed values.
bool CChartDrawingFace::DrawValueCursor(int32_t& x, int32_t& y, int keep, CChartDC& dc) {
  return View().m_drawing->DrawValueCursor(x, y, keep, dc);
}
bool CChartDrawingFace::DrawValueCursorReadout(int32_t x, int32_t y, CChartDC& dc) {
  return View().m_drawing->DrawValueCursorReadout(x, y, dc);
}
void CChartDrawingFace::DrawSpreadWaiting(CChartDC& dc) { View().m_drawing->DrawSpreadWaiting(dc); }

// ---- fonts, view modes and the live bar ----

void CChartDrawingFace::UpdateChartFont(CChartDC& dc) { View().m_drawing->UpdateChartFont(dc); }
void CChartDrawingFace::IncreaseFont() { View().m_drawing->IncreaseFont(); }
void CChartDrawingFace::DecreaseFont() { View().m_drawing->DecreaseFont(); }
// A saved count below 1 is raised to 1 by the drawing.
void CChartDrawingFace::SetViewModeDefault(int32_t savedBarsOnScreen) {
  View().m_drawing->SetViewModeDefault(savedBarsOnScreen);
}
void CChartDrawingFace::SetViewModeFull() { View().m_drawing->SetViewModeFull(); }
// ---- studies by series and reloading ----

void CChartDrawingFace::MarkSeriesStudies(int n, bool flag) { View().m_drawing->MarkSeriesStudies(n, flag); }
void CChartDrawingFace::RecalcAllStudies(bool flag) { View().m_drawing->RecalcAllStudies(flag); }
void CChartDrawingFace::RemoveSeriesStudies(int n) { View().m_drawing->RemoveSeriesStudies(n); }
void CChartDrawingFace::AlignSpreadSeries(int n) { View().m_drawing->AlignSpreadSeries(n); }
void CChartDrawingFace::ReloadAll() { View().m_drawing->ReloadAll(); }
void CChartDrawingFace::RestartLoading() { View().m_drawing->RestartLoading(); }

// After a false result the regions are empty: either there was nothing to paint or a full redraw
// has been requested instead.
bool CChartDrawingFace::PaintLiveBar(CChartDC& dc, int32_t bar, int series, uint32_t changeFlags, bool barAdded,
                                     std::vector<CChartRect>& regions) {
  return View().m_drawing->PaintLiveBar(dc, bar, series, changeFlags, barAdded, regions);
}
