// What the sheets that add, remove and move the chart's panes and studies
// ask of the chart: the panes' elements, kinds and study lists, and the
// steps of taking a pane away or making one again.
#pragma once

#include <cstdint>

#include "chart/chart_study.h"

class CChart;

class IChartPaneEditor {
 public:
  virtual int16_t GetPaneKind(int pane) const = 0;
  virtual CChart* GetPaneChart(int pane) const = 0;
  virtual CChartStudyList& GetPaneStudies(int pane) = 0;
  // Builds the pane's element for a kind code.
  virtual int CreatePaneChart(int pane, int16_t code) = 0;
  virtual void DeletePaneChart(int pane) = 0;
  // Pane n's height goes to the panes above it.
  virtual void CollapsePane(int n) = 0;
  // The panes below n move up one slot with their elements, kinds and studies.
  virtual void RemovePane(int n) = 0;
  virtual void SetRelayout(bool on) = 0;
  virtual void UpdateScaleSide(int widen, int shrink) = 0;
  // The data list follows the changed studies (while it shows this chart).
  virtual void UpdateDataList() = 0;
  // 1 recomputes the axis entries and the value scales, 0 only repaints.
  virtual void Redraw(int rescale) = 0;
  // The highlighted object; a study taken away must not stay selected.
  virtual const void* GetSelectedObject() const = 0;
  virtual void SetSelectedObject(const void* object) = 0;

 protected:
  ~IChartPaneEditor() = default;
};
