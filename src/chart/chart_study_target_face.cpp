// The study commands' target over the chart view: the view's own pane
// methods, and what the commands ask beyond them (the volume chart types,
// the owner of a new study's notices, the panes for the placement page).
#include "chart/chart_study_target.h"
#include "chart/chart_view.h"
#include "chart/chart_volume.h"

class CCorvantiViewChart::CStudyTargetSide final : public IChartStudyTarget {
 public:
  explicit CStudyTargetSide(CCorvantiViewChart& view) : m_view(view) {}
  CPriceSeries* GetSeries(int n) const override { return m_view.GetSeries(n); }
  CChart* GetPaneChart(int pane) const override { return m_view.GetPaneChart(pane); }
  int CreatePaneChart(int pane, int16_t code) override { return m_view.CreatePaneChart(pane, code); }
  void DeletePaneChart(int pane) override { m_view.DeletePaneChart(pane); }
  void SetPaneKind(int pane, int16_t kind) override { m_view.SetPaneKind(pane, kind); }
  CChartStudyList& GetPaneStudies(int pane) override { return m_view.GetPaneStudies(pane); }
  int16_t GetTargetPane(int command) const override { return m_view.GetTargetPane(command); }
  const void* GetSelectedObject() const override { return m_view.GetSelectedObject(); }
  void SetSelectedObject(const void* object) override { m_view.SetSelectedObject(object); }
  void UpdateScaleSide(int widen, int shrink) override { m_view.UpdateScaleSide(widen, shrink); }
  void Redraw(int rescale) override { m_view.Redraw(rescale); }
  IChartSurface& Surface() const override { return m_view.Surface(); }
  const IChartStudyMaker* GetStudyMaker() const override { return m_view.GetStudyMaker(); }
  bool RunVolumeChartType(int command) override { return RunVolumeChartTypeCommand(m_view, command); }
  // Alerts know the chart by the view itself.
  void* NoticeOwner() override { return &m_view; }
  IChartToolView& ToolView() override { return m_view; }

 private:
  CCorvantiViewChart& m_view;
};

void CCorvantiViewChart::CSideDelete::operator()(CStudyTargetSide* side) const { delete side; }

IChartStudyTarget& CCorvantiViewChart::StudyTarget() {
  if (!m_studyTarget) m_studyTarget.reset(new CStudyTargetSide(*this));
  return *m_studyTarget;
}
