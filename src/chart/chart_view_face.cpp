// The chart view's face of its drawing tools, comments and marks, its
// data export and its
// printing: each call goes to the part that does the work
// (chart_view_tools.cpp, chart_export.cpp, chart_print.cpp), which reaches
// the rest of the view through the adapters below.
#include "chart/chart_commands.h"
#include "chart/chart_drawing.h"
#include "chart/chart_element.h"
#include "chart/chart_export_host.h"
#include "chart/chart_printing_face.h"
#include "chart/chart_tools_face.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_loader.h"
#include "chart/chart_view_tools.h"

// Connects the chart view to its tools, export and printing parts in both directions. A request
// enters through a face method, runs in the part the view owns and returns that part's result
// unchanged; meanwhile the part asks the view for panes, series, settings or a redraw through its
// adapter. Marks, comments, their selections and the drawing tools live in the tools part, while
// the adapters hold nothing but a reference to the view. The parts must exist before a face method
// is called, since no part pointer is checked here.
class CCorvantiViewChart::CToolSite final : public IChartToolSite {
 public:
  explicit CToolSite(CCorvantiViewChart& view) : m_view(view) {}
  // With an empty time axis the test stops before GetPaneAt, so the answer is false and pane keeps
  // whatever the caller had in it.
  bool GetToolPaneAt(CChartPoint point, int16_t& pane) const override {
    return !m_view.GetTimeAxis().empty() && m_view.GetPaneAt(point, pane);
  }
  void ShowSelection(int flag) override { m_view.ShowSelection(flag); }
  void Redraw(int rescale) override { m_view.Redraw(rescale); }
  void AfterDrawingTools(CChartDC& dc, int mode) override { m_view.DrawHost().AfterDrawingTools(dc, mode); }
  IChartCommandHost& CommandHost() override { return m_view.CommandHost(); }
  // m_commands is declared after the tools part, so it is destroyed first; this may be called only
  // while the commands part exists.
  void SayCommand(int id, const std::string& why) override { m_view.m_commands->SayCommand(id, why); }
  // The seven points are worked out from the mark alone through a static function, so no drawing
  // part has to exist yet.
  std::array<CChartPoint, 7> MarkPolygon(const CChartMark& mark) const override {
    return CChartDrawing::MarkPolygon(mark);
  }

 private:
  CCorvantiViewChart& m_view;
};

// Hands out the tools part's own vector: edits take effect at once, but selectedMark is a separate
// index and does not follow insertions or removals made through this reference.
std::vector<CChartMark>& CChartToolsFace::GetMarks() { return View().m_tools->marks; }

int CChartToolsFace::GetSelectedMark() const { return View().m_tools->selectedMark; }

// Stores the index as given, with no range check and no redraw; both are left to the caller.
void CChartToolsFace::SetSelectedMark(int index) { View().m_tools->selectedMark = index; }

// The program's maker of the tool classes; without one no family arms.
void CChartToolsFace::SetToolMaker(const CChartToolMaker* maker) { View().m_tools->drawing.maker = maker; }

// The same object whose maker SetToolMaker sets, returned by reference, so changes made through it
// reach the tools part directly.
CChartToolArrays& CChartInterfacesFace::GetDrawingTools() { return View().m_tools->drawing; }

bool CChartToolsFace::ArmDrawingTool(int family, int kind) { return View().m_tools->ArmDrawingTool(family, kind); }

int32_t CChartToolsFace::SnapToBarSlot(int pane, int32_t x) const { return View().m_tools->SnapToBarSlot(pane, x); }

// The result comes back as an untyped pointer through object; FindTool is the call that takes an
// untyped pointer and gives a CChartTool.
int CChartToolsFace::HitTestTools(CChartPoint point, const void** object) {
  return View().m_tools->HitTest(point, object);
}

bool CChartToolsFace::ToolButtonDown(CChartPoint point) { return View().m_tools->ButtonDown(point); }

bool CChartToolsFace::ToolMouseMove(CChartPoint point) { return View().m_tools->MouseMove(point); }

bool CChartToolsFace::ToolButtonUp(CChartPoint point) { return View().m_tools->ButtonUp(point); }

CChartTool* CChartToolsFace::FindTool(const void* object) { return View().m_tools->Find(object); }

bool CChartToolsFace::DeleteSelectedTool() { return View().m_tools->DeleteSelected(); }

void CChartToolsFace::RemovePaneTools(int n) { View().m_tools->RemovePane(n); }

void CChartToolsFace::DeleteAllTools() { View().m_tools->DeleteAll(); }

bool CChartToolsFace::HasDrawingTools() const { return View().m_tools->HasTools(); }

void CChartToolsFace::ReanchorTools() { View().m_tools->Reanchor(); }

void CChartToolsFace::DrawTools(CChartDC& dc, int mode) { View().m_tools->Draw(dc, mode); }

void CChartToolsFace::DrawToolRubberBand(CChartDC& dc) { View().m_tools->DrawRubberBand(dc); }

int CChartToolsFace::HitTestMark(CChartPoint point) const { return View().m_tools->HitTestMark(point); }

int CChartToolsFace::HitTestComment(CChartPoint point) const { return View().m_tools->HitTestComment(point); }

void CChartToolsFace::DeleteSelectedMark() { View().m_tools->DeleteSelectedMark(); }

void CChartToolsFace::DeleteAllMarks() { View().m_tools->DeleteAllMarks(); }

void CChartToolsFace::DeleteSelectedComment() { View().m_tools->DeleteSelectedComment(); }

void CChartToolsFace::DeleteAllComments() { View().m_tools->DeleteAllComments(); }

const std::vector<CChartComment>& CChartToolsFace::GetComments() const { return View().m_tools->comments; }

std::vector<CChartComment>& CChartToolsFace::GetComments() { return View().m_tools->comments; }

int CChartToolsFace::GetSelectedComment() const { return View().m_tools->selectedComment; }

void CChartToolsFace::ReanchorObjects() { View().m_tools->ReanchorObjects(); }

// ---- the data export ----

class CCorvantiViewChart::CExportSource final : public IChartExportSource {
 public:
  explicit CExportSource(CCorvantiViewChart& view) : m_view(view) {}
  CPriceSeries* GetSeries(int n) const override { return m_view.GetSeries(n); }
  const std::string& GetSeriesSymbol(int n) const override { return m_view.GetSeriesSymbol(n); }
  const std::string& GetSeriesName(int n, int language) const override { return m_view.GetSeriesName(n, language); }
  int32_t GetLanguage() const override { return m_view.GetLanguage(); }
  CBarPeriod GetBarPeriod() const override { return m_view.GetBarPeriod(); }
  // Gathers a snapshot by value from three places: the period from the view's data, the range from
  // its settings, and the bar count and request flag from the loader. Later changes to the view do
  // not reach a state already handed out.
  CExportViewState GetExportViewState() const override {
    CExportViewState state;
    state.period = m_view.m_period;
    state.rangeStart = m_view.Settings().rangeStart;
    state.rangeEnd = m_view.Settings().rangeEnd;
    state.backgroundMode = m_view.GetBackgroundMode();
    state.barCount = m_view.m_loader->requestCount;
    state.requestFlag = m_view.m_loader->requestFlagValue;
    return state;
  }
  void ShowExportMessage(const std::string& text) override { m_view.Host().ShowMessage(0, text); }

 private:
  CCorvantiViewChart& m_view;
};

int CChartPrintingFace::ExportText(const std::string& path, const std::string& extension, int n) {
  return View().m_exporter->ExportText(path, extension, n);
}

int CChartPrintingFace::ExportDataFile(const std::string& path, int n) {
  return View().m_exporter->ExportDataFile(path, n);
}

int CChartPrintingFace::ExportTsText(const std::string& path, int n, int mode) {
  return View().m_exporter->ExportTsText(path, n, mode);
}

void CChartPrintingFace::OnExportData() { View().m_exporter->OnExportData(); }

bool CChartPrintingFace::OnUpdateExportData() const { return View().m_exporter->OnUpdateExportData(); }

// This host is kept by the exporter and is separate from the view's own host, which
// ShowExportMessage uses for its notices.
void CChartPrintingFace::SetExportHost(IChartExportHost* host) { View().m_exporter->SetHost(host); }

IChartExportHost& CChartPrintingFace::ExportHost() const { return View().m_exporter->Host(); }

// ---- printing ----

class CCorvantiViewChart::CPrintSite final : public IChartPrintSite {
 public:
  explicit CPrintSite(CCorvantiViewChart& view) : m_view(view) {}
  CPriceSeries* GetSeries(int n) const override { return m_view.GetSeries(n); }
  const std::string& GetSeriesSymbol(int n) const override { return m_view.GetSeriesSymbol(n); }
  CBarPeriod GetBarPeriod() const override { return m_view.GetBarPeriod(); }
  bool IsDataTableShown() const override { return m_view.Settings().dataTableShown != 0; }
  void Redraw(int rescale) override { m_view.Redraw(rescale); }
  // Returned by value, so a rectangle the caller keeps does not follow later changes to the
  // layout; DrawFont below returns a reference, and changes through it alter the layout's own
  // font.
  CChartRect GetScreenRect() const override { return m_view.m_layout->drawRect; }
  void SetPrintScale(double x, double y) override { m_view.SetPrintScale(x, y); }
  CChartFont& DrawFont() override { return m_view.m_layout->drawFont; }
  ChartColor GetTextColor() const override { return m_view.GetTextColor(); }
  bool HasTimeAxis() const override { return !m_view.GetTimeAxis().empty(); }
  // Returns true only when the pane was drawn; a refused pane leaves dc untouched.
  bool PrintPane(CChartDC& dc, int pane) override {
    CChart* chart = m_view.GetPaneChart(pane);
    // Indexed before the chart is tested for null, so pane must be a valid index into paneRects
    // even when it has no chart.
    const CChartRect& rect = m_view.m_layout->paneRects[pane];
    // Both size limits are exclusive: a pane exactly kChartPrintMinPaneHeight high is refused, and
    // with an axis width of 60 a pane 120 wide is refused while one 121 wide is drawn. The null
    // test comes first and guards the dereference in the drawing call.
    if (!chart || m_view.GetPaneKind(pane) == kPaneKindEmpty || rect.Height() <= kChartPrintMinPaneHeight ||
        rect.Width() <= 2 * m_view.GetAxisWidth(1))
      return false;
    m_view.Drawing().DrawPaneContents(dc, pane, *chart);
    return true;
  }
  // The order sets the overlap: comments go over the tools, and marks go over both.
  void PrintObjects(CChartDC& dc) override {
    m_view.DrawTools(dc, 0);
    m_view.DrawComments(dc);
    m_view.DrawMarks(dc);
  }

 private:
  CCorvantiViewChart& m_view;
};

int CChartPrintingFace::GetPrintRowCount() const { return View().m_printer->GetPrintRowCount(); }

void CChartPrintingFace::OnBeginPrinting(CChartDC& dc, CChartPrintInfo& info) {
  View().m_printer->OnBeginPrinting(dc, info);
}

// Takes info as mutable, so the printer can change it for the caller, as in OnBeginPrinting;
// PrintChart and PrintDataRows only read theirs.
void CChartPrintingFace::OnPrint(CChartDC& dc, CChartPrintInfo& info) { View().m_printer->OnPrint(dc, info); }

bool CChartPrintingFace::PrintChart(CChartDC& dc, const CChartPrintInfo& info) {
  return View().m_printer->PrintChart(dc, info);
}

void CChartPrintingFace::PrintDataRows(CChartDC& dc, const CChartPrintInfo& info) {
  View().m_printer->PrintDataRows(dc, info);
}

CChartPrintState& CChartPrintingFace::GetPrintState() { return View().m_printer->State(); }

// The adapter constructors just bind the reference and call nothing on the view, so this can run
// while the view is still being constructed. The view keeps the result in m_sites, declared before
// the printer, exporter and tools parts, so the adapters are destroyed after them.
CCorvantiViewChart::CPartSites CCorvantiViewChart::NewPartSites(CCorvantiViewChart& view) {
  CPartSites sites;
  sites.tools = std::make_unique<CToolSite>(view);
  sites.exporting = std::make_unique<CExportSource>(view);
  sites.printing = std::make_unique<CPrintSite>(view);
  return sites;
}
