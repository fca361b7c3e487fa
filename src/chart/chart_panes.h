// The chart's panes: building, installing and deleting each pane's
// element from its kind code, keeping the pane studies on their element
// and series, the view's scale side and right margin, and removing an
// inner pane. The pane state itself (kinds, elements, studies, rectangles)
// is the layout's, which draws and measures with it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "chart/chart_study.h"
#include "chart/chart_view_types.h"

class CChart;
class CChartViewLayout;
class CPriceSeries;
class IChartStudyMaker;

// What the panes ask of the view: making elements (they draw through the
// view), the selection and border drag they must forget, and the rebuild
// work that lives in other parts.
class IChartPanesView {
 public:
  virtual std::unique_ptr<CChart> MakeElement(int code, CPriceSeries* const series[kChartSeriesSlots],
                                              CChartStudyList* studies) = 0;
  virtual const IChartStudyMaker* StudyMaker() const = 0;
  virtual bool IsQuiet() const = 0;
  virtual bool SlotHasSymbol(int n) const = 0;
  // A new element ends the waiting text of a load.
  virtual void StopReceivingDisplay() = 0;
  virtual void ForgetSelected(const CChart* element) = 0;
  virtual void ForgetBorderDrag() = 0;
  virtual void AttachSignals(CChart& element, CPriceSeries* series) = 0;
  virtual void RemovePaneTools(int pane) = 0;
  virtual void RecalcAllStudies() = 0;
  virtual void RebuildPositionsAndFonts() = 0;
  virtual void Redraw(int rescale) = 0;

  // The panes part that asks it owns it.
  virtual ~IChartPanesView() = default;
};

class CChartPanes {
 public:
  CChartPanes(CChartViewLayout& layout, const std::array<std::unique_ptr<CPriceSeries>, kChartSeriesSlots>& series,
              std::unique_ptr<IChartPanesView> view)
      : m_layout(layout), m_series(series), m_view(std::move(view)) {}
  CChartPanes(const CChartPanes&) = delete;
  CChartPanes& operator=(const CChartPanes&) = delete;

  // ---- elements ----
  int CreatePaneChart(int pane, int16_t code);
  void SetPaneChart(int pane, std::unique_ptr<CChart> chart);
  void DeletePaneChart(int pane);
  void DeleteAllPaneCharts();
  void AttachPaneStudies(int pane, CChart* chart);
  // A series slot changed: its elements, studies and signals follow it.
  void FollowSeries(int n);
  void RebuildPanes();

  // ---- kinds, scale sides and margins ----
  void ValidateChartKinds();
  bool HasBothScaleStudy(int pane) const;
  void UpdateScaleSide(int widen, int shrink);
  int32_t SetRightMargin(int32_t n);
  void ResetVisibleLimit();
  bool PaneHasSeries(int pane, int n) const;

  // ---- removing panes ----
  void CollapsePane(int n);
  void RemovePane(int n);

 private:
  CPriceSeries* Series(int n) const { return n >= 0 && n < kChartSeriesSlots ? m_series[n].get() : nullptr; }

  CChartViewLayout& m_layout;
  const std::array<std::unique_ptr<CPriceSeries>, kChartSeriesSlots>& m_series;
  std::unique_ptr<IChartPanesView> m_view;
};
