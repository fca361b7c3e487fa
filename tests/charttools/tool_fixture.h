// A chart view of daily candles for the drawing tool tests, with the
// program's tool maker and helpers that drive the view's mouse handlers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/chart_drawing.h"
#include "chart/chart_test_util.h"
#include "chart/chart_tool.h"
#include "chart/chart_view.h"
#include "chart/chart_view_tools.h"
#include "chart/elem_fixture.h"
#include "chart/panes_test_util.h"
#include "chart/recording_dc.h"
#include "charttools/chart_tool_maker.h"
#include "settings/app_settings.h"
#include "support/chart_host_fake.h"
#include "support/hex.h"

namespace toolstest {

using charttest::RecordingDC;
using elemtest::RangeChart;

using testsupport::Hex;

struct SettingsGuard {
  CAppSettings saved = AppSettings();
  ~SettingsGuard() { AppSettings() = saved; }
};

// Daily bars from 2023-03-01 (`skip` days on): close 100 + i, high one above, low one below.
inline std::unique_ptr<CPriceSeries> Bars(int count, int skip = 0) {
  std::vector<charttest::BarSpec> specs;
  CTimeKey day(2023, 3, 1, 0, 0, 0);
  for (int i = 0; i < skip; ++i) day.AddDay();
  for (int i = skip; i < skip + count; ++i) {
    const double c = 100 + i;
    specs.push_back({day, c - 0.5, c, c + 1, c - 1, 0, 1000.0, 0, 0});
    day.AddDay();
  }
  return charttest::MakeSeries(kPeriodDaily, specs);
}

// A candle chart in a 600 x 400 picture, values 90-150.
struct ToolChart {
  panestest::RecordingSource source;
  CCorvantiViewChart view;
  testsupport::ChartHostFake hosts;
  RecordingDC dc;
  const CChartRect client{0, 0, 600, 400};

  void Build(std::unique_ptr<CPriceSeries> bars) {
    hosts.Attach(view);
    hosts.redraw = [](int) {};
    view.SetDataSource(&source);
    view.UpdateChartFont(dc);
    view.SetToolMaker(&DrawingToolMaker());
    Load(std::move(bars));
    view.SetPaneKind(0, kPaneCandle);
    CPriceSeries* series[3] = {view.GetSeries(0), nullptr, nullptr};
    auto element = std::make_unique<RangeChart>(&view, series, &view.GetPaneStudies(0));
    element->SetPaneIndex(0);
    for (int s = 0; s < 2; ++s) {
      element->hasRange[s] = true;
      element->lo[s] = 90;
      element->hi[s] = 150;
    }
    view.SetPaneChart(0, std::move(element));
    view.AddPaneSeries(0, 0);
    Draw();
  }
  void Load(std::unique_ptr<CPriceSeries> series) {
    view.ClearTimeAxis();
    view.SetSeries(0, std::move(series));
    view.AddSeriesToTimeAxis(0);
  }
  void Draw() {
    dc.calls.clear();
    ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));
  }
  int32_t X(int32_t bar) const {
    int32_t x = 0;
    view.BarToX(0, bar, x);
    return x;
  }
  int32_t Y(double value) const {
    int32_t y = 0;
    view.ValueToY(0, value, y);
    return y;
  }
};

// A chart of 40 bars to place tools on.
struct ToolFixture : ::testing::Test, ToolChart {
  SettingsGuard guard;

  void SetUp() override { Build(Bars(40)); }

  CChartToolList& Lines() { return view.GetDrawingTools().trendLines[0]; }

  // Arms a kind of a family and drags it out from a to b.
  void Make(int kind, CChartPoint a, CChartPoint b, int family = kToolFamilyLines) {
    ASSERT_TRUE(view.ArmDrawingTool(family, kind));
    view.OnLButtonDown(0, a);
    view.OnMouseMove(0, {(a.x + b.x) / 2, (a.y + b.y) / 2});
    view.OnMouseMove(0, b);
    view.OnLButtonUp(0, b);
  }
  void Click(CChartPoint p) {
    view.OnLButtonDown(0, p);
    view.OnLButtonUp(0, p);
  }
  void Drag(CChartPoint a, CChartPoint b) {
    view.OnLButtonDown(0, a);
    view.OnMouseMove(0, {(a.x + b.x) / 2, (a.y + b.y) / 2});
    view.OnMouseMove(0, b);
    view.OnLButtonUp(0, b);
  }
};

}  // namespace toolstest
