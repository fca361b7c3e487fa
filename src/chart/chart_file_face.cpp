// The view's side of its file part and of the template commands: what they
// ask of the view, and the view's file and template methods, which forward
// to them.
#include "chart/chart_file.h"
#include "chart/chart_live.h"
#include "chart/chart_template_commands.h"
#include "chart/chart_view.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_loader.h"

class CCorvantiViewChart::CFileSite final : public IChartFileView {
 public:
  explicit CFileSite(CCorvantiViewChart& view) : m_view(view) {}
  CPriceSeries* GetSeries(int n) const override { return m_view.GetSeries(n); }
  void TakeFileSeries(int n, std::unique_ptr<CPriceSeries> series) override {
    m_view.SetSeries(n, std::move(series));
    m_view.SetSeriesStale(n, true);
    m_view.BuildAxisFromSeries(n);
  }
  void* SeriesOwner() override { return &m_view; }
  IChartToolView& ToolOwner() override { return m_view; }
  CCorvantiViewChart* SignalOwner() override { return &m_view; }
  int32_t GetBackgroundMode() const override { return m_view.GetBackgroundMode(); }
  void SetBackgroundMode(int32_t mode) override { m_view.SetBackgroundMode(mode); }
  void DeleteAllPaneCharts() override { m_view.DeleteAllPaneCharts(); }
  void ValidateChartKinds() override { m_view.ValidateChartKinds(); }
  void RebuildPanes() override { m_view.RebuildPanes(); }
  void FinishFileLoad() override {
    m_view.ResetPositionMap(m_view.m_timeAxis);
    m_view.Redraw(1);
  }
  void SetRightMargin(int32_t n) override { m_view.SetRightMargin(n); }
  bool IsOnline() const override { return m_view.TemplateHost().IsOnline(); }
  void ReloadWithPeriod(const CBarPeriod& period) override {
    m_view.SetBarPeriod(period);
    m_view.ReleaseSeries(0);
    m_view.ClearTimeAxis();
    m_view.LoadHost().AddLoadingChart();
  }

 private:
  CCorvantiViewChart& m_view;
};

std::unique_ptr<CChartFile> CCorvantiViewChart::NewFile(CCorvantiViewChart& view) {
  const CChartFileState state{view.m_settings, *view.m_layout,      *view.m_tools,           view.Live(),
                              view.m_names,    view.m_symbols,      view.m_penWidths,        view.m_seriesColors,
                              view.m_period,   view.m_caption,      view.m_lastVisible,      view.m_lastVisibleKey,
                              view.m_timeAxis, view.m_requestCount, view.m_requestFlagValue, view.m_quiet};
  return std::make_unique<CChartFile>(state, std::make_unique<CFileSite>(view));
}

void CCorvantiViewChart::Serialize(CArchive& ar) { m_file->Serialize(ar); }

int32_t CCorvantiViewChart::GetFileVersion() const { return m_file->GetFileVersion(); }

uint16_t CCorvantiViewChart::GetNextCommentNumber() const { return m_file->GetNextCommentNumber(); }

const CChartObjectArchive*& CCorvantiViewChart::ObjectArchive() { return InstalledChartObjectArchive(); }

std::string CCorvantiViewChart::BuildTemplate() { return m_file->BuildTemplate(); }

void CCorvantiViewChart::ApplyTemplateBytes(const std::string& bytes, bool chosen) {
  m_file->ApplyTemplateBytes(bytes, chosen);
}

// The chart as its template commands see it.
class CChartTemplateSide final : public IChartTemplateChart {
 public:
  explicit CChartTemplateSide(CCorvantiViewChart& view) : m_view(view) {}
  bool HasPriceChart() const override { return m_view.GetPaneChart(0) != nullptr; }
  std::string BuildTemplate() override { return m_view.BuildTemplate(); }
  void ApplyTemplateBytes(const std::string& bytes, bool chosen) override { m_view.ApplyTemplateBytes(bytes, chosen); }
  void RefuseCommand(int id, const std::string& why) override { m_view.SayCommand(id, why); }

 private:
  CCorvantiViewChart& m_view;
};

std::unique_ptr<CChartTemplateCommands> MakeChartTemplateCommands(CCorvantiViewChart& view) {
  return std::make_unique<CChartTemplateCommands>(std::make_unique<CChartTemplateSide>(view));
}

void CCorvantiViewChart::SetTemplateHost(IChartTemplateHost* host) { m_templates->SetHost(host); }

IChartTemplateHost& CCorvantiViewChart::TemplateHost() const { return m_templates->Host(); }

void CCorvantiViewChart::ApplyTemplate(const std::string& path) { m_templates->ApplyTemplate(path); }

void CCorvantiViewChart::OnSaveTemplate() { m_templates->OnSaveTemplate(); }

void CCorvantiViewChart::OnApplyTemplate() { m_templates->OnApplyTemplate(); }
