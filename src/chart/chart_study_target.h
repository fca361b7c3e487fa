// What the chart-type and insert-study commands (and the formula library's
// "Custom Study" items) ask of the chart they run on: its panes' elements,
// kinds and study lists, series 0, the study factory, the pane a command
// targets and the data list the window refills. The chart view implements
// it, so the commands and their sheets never see the view itself.
#pragma once

#include <cstdint>

#include "chart/chart_study.h"

class CChart;
class CPriceSeries;
class IChartStudyMaker;
class IChartSurface;
class IChartToolView;

class IChartStudyTarget {
 public:
  virtual CPriceSeries* GetSeries(int n) const = 0;
  virtual CChart* GetPaneChart(int pane) const = 0;
  // Builds the pane's element for a kind code.
  virtual int CreatePaneChart(int pane, int16_t code) = 0;
  virtual void DeletePaneChart(int pane) = 0;
  virtual void SetPaneKind(int pane, int16_t kind) = 0;
  virtual CChartStudyList& GetPaneStudies(int pane) = 0;
  // The pane a chart-type or study command acts on.
  virtual int16_t GetTargetPane(int command) const = 0;
  // A pane made for a study that came to nothing must not stay selected.
  virtual const void* GetSelectedObject() const = 0;
  virtual void SetSelectedObject(const void* object) = 0;
  virtual void UpdateScaleSide(int widen, int shrink) = 0;
  // 1 recomputes the axis entries and the value scales, 0 only repaints.
  virtual void Redraw(int rescale) = 0;
  // The window that shows the chart (its data list is refilled after a
  // chart type or study changed).
  virtual IChartSurface& Surface() const = 0;
  // Null: no study is made.
  virtual const IChartStudyMaker* GetStudyMaker() const = 0;
  // The volume-family chart types (10818-10822); false for any other
  // command or when no pane is free.
  virtual bool RunVolumeChartType(int command) = 0;
  // What a new study's alert notices name as their owner.
  virtual void* NoticeOwner() = 0;
  // The placement page reads the panes through it.
  virtual IChartToolView& ToolView() = 0;

 protected:
  ~IChartStudyTarget() = default;
};
