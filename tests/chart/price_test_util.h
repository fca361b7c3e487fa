// The price element tests' fixture: a chart view with series in pane 0,
// settings colours that nothing else draws with, and elements whose value
// scale and first bar x are fixed, so every expectation follows the
// element's own maps whatever the frame and labels do.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "chart/chart_price.h"
#include "chart/chart_view.h"
#include "chart_test_util.h"
#include "recording_dc.h"
#include "settings/app_settings.h"
#include "shell/controls/color_palette.h"
#include "support/chart_host_fake.h"

namespace pricetest {

using charttest::BarSpec;
using charttest::ERecordedKind;
using charttest::RecordedCall;
using charttest::RecordingDC;

// Palette indexes of the test pens, and their colours.
constexpr int kUp0 = 3, kDown0 = 12, kUp1 = 18, kDown1 = 16;
inline ChartColor Palette(int index) { return ColorFromIndex(index); }

template <class T>
class Probe : public T {
 public:
  using T::T;
  using T::ValueToY;
  using T::YToValue;
  CChartValueScale scales[2];
  int32_t firstX = 10;
  int32_t GetFirstBarX() const override { return firstX; }
  bool ValueToY(double value, int side, int32_t& y) const override {
    return scales[side == 1 ? 1 : 0].ValueToY(value, y);
  }
  bool YToValue(int32_t y, int side, double& value) const override {
    return scales[side == 1 ? 1 : 0].YToValue(y, value);
  }
  // Plot rectangle, bar spacing and both value scales.
  void Layout(const CChartRect& plot, double spacing, double min, double max) {
    this->m_plotLeft = plot.left;
    this->m_plotTop = plot.top;
    this->m_plotRight = plot.right;
    this->m_plotBottom = plot.bottom;
    this->m_barSpacing = spacing;
    this->CalcTickWidth();
    SetScale(min, max);
    firstX = plot.left + static_cast<int32_t>(spacing / 2);
  }
  void SetScale(double min, double max) {
    for (int side = 0; side < 2; ++side) {
      scales[side].Set(min, max, this->m_plotTop, this->m_plotBottom);
      this->SetMaxValue(side, max);
      this->SetMinValue(side, min);
    }
  }
  void SetSpacing(double spacing) {
    this->m_barSpacing = spacing;
    this->CalcTickWidth();
  }
};

class PriceTest : public ::testing::Test {
 protected:
  CCorvantiViewChart view;
  testsupport::ChartHostFake hosts;
  std::array<ChartSymbolStyle, kChartSymbols> savedSymbols{};
  int32_t savedUpFilled = 0;
  int32_t savedDownFilled = 0;
  int32_t savedUpVolumeFilled = 0;
  int32_t savedDownVolumeFilled = 0;
  int redraws = 0;
  int lastRedraw = -1;
  // The plot the tests draw into.
  CChartRect plot{5, 20, 805, 420};

  void SetUp() override {
    CAppSettings& s = AppSettings();
    savedSymbols = s.m_chartSymbols;
    savedUpFilled = s.m_bUpFilled;
    savedDownFilled = s.m_bDownFilled;
    savedUpVolumeFilled = s.m_bUpVolumeFilled;
    savedDownVolumeFilled = s.m_bDownVolumeFilled;
    for (int sym = 0; sym < kChartSymbols; ++sym) {
      for (ChartTypeStyle& t : s.m_chartSymbols[sym].types) {
        t.dwUpColor = {static_cast<uint32_t>(sym == 0 ? kUp0 : kUp1), static_cast<uint32_t>(sym == 0 ? kUp0 : kUp1)};
        t.dwDownColor = {static_cast<uint32_t>(sym == 0 ? kDown0 : kDown1),
                         static_cast<uint32_t>(sym == 0 ? kDown0 : kDown1)};
        t.nWidth = 1;
      }
    }
    s.m_bUpFilled = 0;
    s.m_bDownFilled = 1;
    hosts.Attach(view);
    hosts.redraw = [this](int rescale) {
      ++redraws;
      lastRedraw = rescale;
    };
    view.SetPaneRect(0, {0, 0, 875, 420});
    view.SetAutoUpdate(false, false);
  }
  void TearDown() override {
    CAppSettings& s = AppSettings();
    s.m_chartSymbols = savedSymbols;
    s.m_bUpFilled = savedUpFilled;
    s.m_bDownFilled = savedDownFilled;
    s.m_bUpVolumeFilled = savedUpVolumeFilled;
    s.m_bDownVolumeFilled = savedDownVolumeFilled;
  }

  // Slot n gets the bars (every bar a day later) and is listed for pane 0;
  // slot 0 also gives the positions, all visible.
  void Load(int n, const std::vector<BarSpec>& specs, int32_t periodType = kPeriodDaily) {
    std::vector<BarSpec> bars = specs;
    CTimeKey day(2024, 1, 2);
    for (BarSpec& b : bars) {
      b.time = day;
      day.AddDay();
    }
    if (n == 0) view.SetBarPeriod(CBarPeriod(periodType));
    view.SetSeries(n, charttest::MakeSeries(periodType, bars));
    // Only a line pane lists several series; the element under test is
    // made afterwards, whatever pane 0 holds by default.
    view.SetPaneKind(0, kPaneKindLine);
    view.AddPaneSeries(0, n);
    if (n == 0) {
      view.FreePositionMap();
      for (size_t i = 0; i < bars.size(); ++i) view.AddPosition(static_cast<int32_t>(i));
      view.SetVisibleRange(0, static_cast<int32_t>(bars.size()) - 1);
    }
  }

  template <class T>
  Probe<T>* Make(char kind, double spacing = 10, double min = 0, double max = 100) {
    CPriceSeries* series[3] = {view.GetSeries(0), view.GetSeries(1), view.GetSeries(2)};
    auto element = std::make_unique<Probe<T>>(&view, series, &view.GetPaneStudies(0));
    element->SetPaneIndex(0);
    Probe<T>* raw = element.get();
    view.SetPaneKind(0, kind);
    view.SetBarSpacing(spacing);
    view.SetPaneChart(0, std::move(element));
    raw->Layout(plot, spacing, min, max);
    return raw;
  }
};

// Bars from (open, close, high, low) rows.
inline std::vector<BarSpec> Bars(std::initializer_list<std::array<double, 4>> rows) {
  std::vector<BarSpec> out;
  for (const auto& r : rows) out.push_back({CTimeKey(), r[0], r[1], r[2], r[3]});
  return out;
}

inline std::vector<BarSpec> Closes(std::initializer_list<double> closes) {
  std::vector<BarSpec> out;
  for (double c : closes) out.push_back({CTimeKey(), c, c, c, c});
  return out;
}

// Every rectangle drawn with a pen of this colour.
inline std::vector<const RecordedCall*> RectsWithColor(const RecordingDC& dc, ChartColor color) {
  std::vector<const RecordedCall*> out;
  for (const RecordedCall* c : dc.Calls(ERecordedKind::kRectangle))
    if (c->state.pen.color == color) out.push_back(c);
  return out;
}

// Rectangles drawn with one of the test pens (not the frame's or the grid's).
inline std::vector<const RecordedCall*> PriceRects(const RecordingDC& dc) {
  std::vector<const RecordedCall*> out;
  for (int index : {kUp0, kDown0, kUp1, kDown1})
    for (const RecordedCall* c : RectsWithColor(dc, Palette(index))) out.push_back(c);
  return out;
}

}  // namespace pricetest
