// A chart view with one pane element whose value range the test sets, a
// study and a trade signal that record what the element asks of them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/chart_element.h"
#include "chart/chart_signal.h"
#include "chart/chart_view.h"
#include "chart_test_util.h"
#include "recording_dc.h"
#include "support/chart_host_fake.h"

namespace elemtest {

// An element whose data span a fixed range per side.
class RangeChart : public CChart {
 public:
  using CChart::CChart;
  bool hasRange[2] = {false, false};
  double lo[2] = {0, 0};
  double hi[2] = {0, 0};
  bool bothSides = false;
  bool drawStudiesInDraw = false;
  int drawCount = 0;
  int rangeCalls = 0;

  void CalcValueRange() override {
    ++rangeCalls;
    for (int s = 0; s < 2; ++s) {
      if (!hasRange[s]) continue;
      SetMaxValue(s, hi[s]);
      SetMinValue(s, lo[s]);
    }
  }
  bool HasBothSidesItem() const override { return bothSides; }
  void Draw(CChartDC& dc) override {
    ++drawCount;
    CChart::Draw(dc);
    if (drawStudiesInDraw) DrawStudies(dc);
  }
  // A scale as a label pass would leave it: the span from the plot top to
  // the plot bottom less the margin.
  void SetScale(int side, double min, double max, int32_t plotTop, int32_t margin) {
    m_plotTop = plotTop;
    m_bottomMargin = margin;
    SetMaxValue(side, max);
    SetMinValue(side, min);
    m_valuePerPixel[side] = (max - min) / static_cast<double>(m_plotBottom - margin - plotTop);
    m_labelStep[side] = (max - min) / 4;
  }
};

class RecordingStudy : public CChartStudy {
 public:
  RecordingStudy(CChart* chart, CPriceSeries* series, int type, std::vector<std::string>* log, std::string name)
      : CChartStudy(chart, series, 0), m_log(log), m_name(std::move(name)) {
    m_type = static_cast<uint16_t>(type);
    m_needRecalc = 0;
  }
  double widenTo[2] = {0, 0};  // max, min on the study's side
  bool widen = false;
  int side = 1;
  int nameId = 10607;
  int flagParam = 0;
  bool lastPointsOk = true;
  bool hits = false;
  int computed = 0;
  void SetDisplacementForTest(int32_t d) { m_displacement = d; }

  int GetNameId() const override { return nameId; }
  int GetFlagParam() const override { return flagParam; }
  void SetStudyData() override {
    ++computed;
    Log("compute");
  }
  void UpdateLastBar() override { Log("update"); }
  void CalcMinMax() override {
    Log("minmax");
    if (!widen || !m_pChart) return;
    if (widenTo[0] > m_pChart->GetMaxValue(side)) m_pChart->SetMaxValue(side, widenTo[0]);
    if (widenTo[1] < m_pChart->GetMinValue(side)) m_pChart->SetMinValue(side, widenTo[1]);
  }
  void Draw(CChartDC&) override { Log("draw"); }
  bool DrawLastPoints(CChartDC&) override {
    Log("points");
    return lastPointsOk;
  }
  void DrawLastSegments(CChartDC&) override { Log("segments"); }
  bool HitTest(CChartPoint, int32_t) override { return hits; }

 private:
  void Log(const char* what) {
    if (m_log) m_log->push_back(m_name + ":" + what);
  }
  std::vector<std::string>* m_log;
  std::string m_name;
};

class RecordingSignal : public CTradeSignal {
 public:
  RecordingSignal(int kind, std::vector<std::string>* log, int* deleted = nullptr)
      : m_kind(kind), m_log(log), m_deleted(deleted) {}
  ~RecordingSignal() override {
    if (m_deleted) ++*m_deleted;
  }
  bool displayed = true;
  bool hits = false;
  int drawState = 0;
  ChartColor drawColour = 0;
  int GetSystemKind() const override { return m_kind; }
  bool IsDisplayed() const override { return displayed; }
  void Compute() override { m_log->push_back("compute"); }
  void Refresh(int32_t bar, const CPriceBar*, const std::string& symbol) override {
    m_log->push_back("refresh " + std::to_string(bar) + " " + symbol);
  }
  void UpdateLast() override { m_log->push_back("last"); }
  bool HitTest(CChartPoint, int32_t, int32_t, int32_t, int32_t) override { return hits; }
  void Draw(CChartDC&, int32_t bar, int32_t, int32_t, int32_t, double close, int& state, ChartColor& colour) override {
    m_log->push_back("draw " + std::to_string(bar) + " " + std::to_string(static_cast<int>(close)));
    if (drawState) {
      state = drawState;
      colour = drawColour;
    }
  }

 private:
  int m_kind;
  std::vector<std::string>* m_log;
  int* m_deleted;
};

// Pane 0 of a view 600 x 412 (the plot 400 high under a 12-pixel text
// line), the right scale 70 wide and the left 50, holding one RangeChart.
struct ElementFixture : ::testing::Test {
  CCorvantiViewChart view;
  testsupport::ChartHostFake hosts;
  RangeChart* chart = nullptr;
  charttest::RecordingDC dc;
  int redraws = 0;
  int lastRescale = -1;

  void SetUp() override {
    view.SetTextHeight(12);
    view.SetAxisWidth(0, 50);
    view.SetAxisWidth(1, 70);
    view.SetPaneRect(0, {0, 0, 600, 412});
    view.SetTimeAxisRect({0, 412, 600, 440});
    view.SetBarSpacing(8.0);
    hosts.Attach(view);
    hosts.redraw = [this](int rescale) {
      ++redraws;
      lastRescale = rescale;
    };
  }

  // Makes pane 0's element of `kind` with the view's series.
  RangeChart& MakeChart(char kind, int pane = 0) {
    view.SetPaneKind(pane, kind);
    CPriceSeries* series[3] = {view.GetSeries(0), view.GetSeries(1), view.GetSeries(2)};
    auto element = std::make_unique<RangeChart>(&view, series, &view.GetPaneStudies(pane));
    element->SetPaneIndex(pane);
    RangeChart* raw = element.get();
    view.SetPaneChart(pane, std::move(element));
    if (pane == 0) chart = raw;
    return *raw;
  }

  // A daily series in slot n on the right scale, shown in pane 0.
  void AddSeries(int n, int bars = 30, double base = 100) {
    std::vector<charttest::BarSpec> specs;
    CTimeKey day(2023, 3, 1, 0, 0, 0);
    for (int i = 0; i < bars; ++i) {
      const double c = base + i;
      specs.push_back({day, c, c, c + 1, c - 1});
      day.AddDay();
    }
    view.SetSeries(n, charttest::MakeSeries(kPeriodDaily, specs));
    view.AddPaneSeries(0, n);
  }
};

}  // namespace elemtest
