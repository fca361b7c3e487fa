// What the chart-type, study and period choosers ask of the chart they were
// opened for: the command of the picked row.
#pragma once

class IChartListCommands {
 public:
  // 10811 on: the chart type of the list's row.
  virtual void ApplyChartTypeFromList(int command) = 0;
  // A study command; refused on per change and per tick for most studies.
  virtual void ApplyStudyFromList(int command) = 0;
  // 10200-10222: the period of the command's type.
  virtual void OnPeriodCommand(int id) = 0;

 protected:
  ~IChartListCommands() = default;
};
