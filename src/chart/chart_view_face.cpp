// The chart view's face of its drawing tools, comments and marks, its
// data export and its
// printing: each call goes to the part that does the work
// (chart_view_tools.cpp, chart_export.cpp, chart_print.cpp), which reaches
// the rest of the view through the adapters below.
#include "chart/chart_commands.h"
#include "chart/chart_element.h"
#include "chart/chart_export_host.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_loader.h"
#include "chart/chart_view_tools.h"

class CCorvantiViewChart::CToolSite final : public IChartToolSite {
 public:
  explicit CToolSite(CCorvantiViewChart& view) : m_view(view) {}
  bool GetToolPaneAt(CChartPoint point, int16_t& pane) const override {
    return !m_view.GetTimeAxis().empty() && m_view.GetPaneAt(point, pane);
  }
  void ShowSelection(int flag) override { m_view.ShowSelection(flag); }
  void Redraw(int rescale) override { m_view.Redraw(rescale); }
  void AfterDrawingTools(CChartDC& dc, int mode) override { m_view.DrawHost().AfterDrawingTools(dc, mode); }
  IChartCommandHost& CommandHost() override { return m_view.CommandHost(); }
  void SayCommand(int id, const std::string& why) override { m_view.m_commands->SayCommand(id, why); }
  std::array<CChartPoint, 7> MarkPolygon(const CChartMark& mark) const override {
    return CCorvantiViewChart::MarkPolygon(mark);
  }

 private:
  CCorvantiViewChart& m_view;
};

std::vector<CChartMark>& CCorvantiViewChart::GetMarks() { return m_tools->marks; }

int CCorvantiViewChart::GetSelectedMark() const { return m_tools->selectedMark; }

void CCorvantiViewChart::SetSelectedMark(int index) { m_tools->selectedMark = index; }

// The program's maker of the tool classes; without one no family arms.
void CCorvantiViewChart::SetToolMaker(const CChartToolMaker* maker) { m_tools->drawing.maker = maker; }

CChartToolArrays& CCorvantiViewChart::GetDrawingTools() { return m_tools->drawing; }

bool CCorvantiViewChart::ArmDrawingTool(int family, int kind) { return m_tools->ArmDrawingTool(family, kind); }

int32_t CCorvantiViewChart::SnapToBarSlot(int pane, int32_t x) const { return m_tools->SnapToBarSlot(pane, x); }

int CCorvantiViewChart::HitTestTools(CChartPoint point, const void** object) { return m_tools->HitTest(point, object); }

bool CCorvantiViewChart::ToolButtonDown(CChartPoint point) { return m_tools->ButtonDown(point); }

bool CCorvantiViewChart::ToolMouseMove(CChartPoint point) { return m_tools->MouseMove(point); }

bool CCorvantiViewChart::ToolButtonUp(CChartPoint point) { return m_tools->ButtonUp(point); }

CChartTool* CCorvantiViewChart::FindTool(const void* object) { return m_tools->Find(object); }

bool CCorvantiViewChart::DeleteSelectedTool() { return m_tools->DeleteSelected(); }

void CCorvantiViewChart::RemovePaneTools(int n) { m_tools->RemovePane(n); }

void CCorvantiViewChart::DeleteAllTools() { m_tools->DeleteAll(); }

bool CCorvantiViewChart::HasDrawingTools() const { return m_tools->HasTools(); }

void CCorvantiViewChart::ReanchorTools() { m_tools->Reanchor(); }

void CCorvantiViewChart::DrawTools(CChartDC& dc, int mode) { m_tools->Draw(dc, mode); }

void CCorvantiViewChart::DrawToolRubberBand(CChartDC& dc) { m_tools->DrawRubberBand(dc); }

int CCorvantiViewChart::HitTestMark(CChartPoint point) const { return m_tools->HitTestMark(point); }

int CCorvantiViewChart::HitTestComment(CChartPoint point) const { return m_tools->HitTestComment(point); }

void CCorvantiViewChart::DeleteSelectedMark() { m_tools->DeleteSelectedMark(); }

void CCorvantiViewChart::DeleteAllMarks() { m_tools->DeleteAllMarks(); }

void CCorvantiViewChart::DeleteSelectedComment() { m_tools->DeleteSelectedComment(); }

void CCorvantiViewChart::DeleteAllComments() { m_tools->DeleteAllComments(); }

const std::vector<CChartComment>& CCorvantiViewChart::GetComments() const { return m_tools->comments; }

std::vector<CChartComment>& CCorvantiViewChart::GetComments() { return m_tools->comments; }

int CCorvantiViewChart::GetSelectedComment() const { return m_tools->selectedComment; }

void CCorvantiViewChart::ReanchorObjects() { m_tools->ReanchorObjects(); }

// ---- the data export ----

class CCorvantiViewChart::CExportSource final : public IChartExportSource {
 public:
  explicit CExportSource(CCorvantiViewChart& view) : m_view(view) {}
  CPriceSeries* GetSeries(int n) const override { return m_view.GetSeries(n); }
  const std::string& GetSeriesSymbol(int n) const override { return m_view.GetSeriesSymbol(n); }
  const std::string& GetSeriesName(int n, int language) const override { return m_view.GetSeriesName(n, language); }
  int32_t GetLanguage() const override { return m_view.GetLanguage(); }
  CBarPeriod GetBarPeriod() const override { return m_view.GetBarPeriod(); }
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

int CCorvantiViewChart::ExportText(const std::string& path, const std::string& extension, int n) {
  return m_exporter->ExportText(path, extension, n);
}

int CCorvantiViewChart::ExportDataFile(const std::string& path, int n) { return m_exporter->ExportDataFile(path, n); }

int CCorvantiViewChart::ExportTsText(const std::string& path, int n, int mode) {
  return m_exporter->ExportTsText(path, n, mode);
}

void CCorvantiViewChart::OnExportData() { m_exporter->OnExportData(); }

bool CCorvantiViewChart::OnUpdateExportData() const { return m_exporter->OnUpdateExportData(); }

void CCorvantiViewChart::SetExportHost(IChartExportHost* host) { m_exporter->SetHost(host); }

IChartExportHost& CCorvantiViewChart::ExportHost() const { return m_exporter->Host(); }

// ---- printing ----

class CCorvantiViewChart::CPrintSite final : public IChartPrintSite {
 public:
  explicit CPrintSite(CCorvantiViewChart& view) : m_view(view) {}
  CPriceSeries* GetSeries(int n) const override { return m_view.GetSeries(n); }
  const std::string& GetSeriesSymbol(int n) const override { return m_view.GetSeriesSymbol(n); }
  CBarPeriod GetBarPeriod() const override { return m_view.GetBarPeriod(); }
  bool IsDataTableShown() const override { return m_view.Settings().dataTableShown != 0; }
  void Redraw(int rescale) override { m_view.Redraw(rescale); }
  CChartRect GetScreenRect() const override { return m_view.m_layout->drawRect; }
  void SetPrintScale(double x, double y) override { m_view.SetPrintScale(x, y); }
  CChartFont& DrawFont() override { return m_view.m_layout->drawFont; }
  ChartColor GetTextColor() const override { return m_view.GetTextColor(); }
  bool HasTimeAxis() const override { return !m_view.GetTimeAxis().empty(); }
  bool PrintPane(CChartDC& dc, int pane) override {
    CChart* chart = m_view.GetPaneChart(pane);
    const CChartRect& rect = m_view.m_layout->paneRects[pane];
    if (!chart || m_view.GetPaneKind(pane) == kPaneKindEmpty || rect.Height() <= kChartPrintMinPaneHeight ||
        rect.Width() <= 2 * m_view.GetAxisWidth(1))
      return false;
    m_view.DrawPaneContents(dc, pane, *chart);
    return true;
  }
  void PrintObjects(CChartDC& dc) override {
    m_view.DrawTools(dc, 0);
    m_view.DrawComments(dc);
    m_view.DrawMarks(dc);
  }

 private:
  CCorvantiViewChart& m_view;
};

int CCorvantiViewChart::GetPrintRowCount() const { return m_printer->GetPrintRowCount(); }

void CCorvantiViewChart::OnBeginPrinting(CChartDC& dc, CChartPrintInfo& info) { m_printer->OnBeginPrinting(dc, info); }

void CCorvantiViewChart::OnPrint(CChartDC& dc, CChartPrintInfo& info) { m_printer->OnPrint(dc, info); }

bool CCorvantiViewChart::PrintChart(CChartDC& dc, const CChartPrintInfo& info) {
  return m_printer->PrintChart(dc, info);
}

void CCorvantiViewChart::PrintDataRows(CChartDC& dc, const CChartPrintInfo& info) {
  m_printer->PrintDataRows(dc, info);
}

CChartPrintState& CCorvantiViewChart::GetPrintState() { return m_printer->State(); }

CCorvantiViewChart::CPartSites CCorvantiViewChart::NewPartSites(CCorvantiViewChart& view) {
  CPartSites sites;
  sites.tools = std::make_unique<CToolSite>(view);
  sites.exporting = std::make_unique<CExportSource>(view);
  sites.printing = std::make_unique<CPrintSite>(view);
  return sites;
}
