// What a chart's spread formula asks of the chart it computes: the legs'
// series, the live side with the spread worker, the window's timers, the
// evaluation, and the places that make the formula, its source and its
// picture the view's. A handle over the chart view; its view side is
// chart_spread_face.cpp, so the spread compiles without the view.
#pragma once

class CCorvantiViewChart;
class CChartSpreadFormula;
class CPriceSeries;
class IChartSpreadSource;
class IChartSpreadView;
class IChartSurface;
struct CChartLiveState;

class CChartSpreadSide {
 public:
  explicit CChartSpreadSide(CCorvantiViewChart& view) : m_view(view) {}

  // The view's spread timers (911 starts the evaluation, 963 takes it).
  static constexpr int kTimerSpreadStart = 911;
  static constexpr int kTimerSpreadDone = 963;

  // Each not owned; the formula outlives the view or is taken away first.
  void SetSpreadFormula(CChartSpreadFormula* formula);
  void SetSpreadSource(IChartSpreadSource* source);
  void SetSpreadView(IChartSpreadView* spread);

  CPriceSeries* GetSeries(int n) const;
  CChartLiveState& Live() const;
  IChartSurface& Surface() const;
  // Starts the evaluation when the legs hold enough bars (true: started).
  bool StartSpreadEvaluation();

 private:
  CCorvantiViewChart& m_view;
};
