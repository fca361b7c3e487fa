// Drawing tools on a chart. chart_tools: a full redraw over 20,000 visible
// bars with 500 tools of every kind built, beside the same chart without
// tools; the goal is under 16 ms, and what the tools add under 5 ms (both
// redraws timed in turn in one run, the difference and the ratio printed).
// What the tools add is measured four ways: drawn afresh (a live update
// of the newest bar moved the scale, so the tools' pixels kept from the
// last redraw do not serve), after a tool was selected or deselected (the
// kept pixels serve everywhere but round that tool), after a live update
// of the newest bar that moves no scale (everywhere but round that bar),
// and with nothing changed. tools_reanchor: re-anchoring 500 tools and 1,000
// comments and marks after a reload of 100,000 bars; the goal is under
// 5 ms.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

#include "bench_gui_main.h"
#include "chart/chart_drawing.h"
#include "chart/chart_scroller.h"
#include "chart/chart_view.h"
#include "chart/chart_view_tools.h"
#include "chart/ui/chart_painter_dc.h"
#include "chart_bench_bars.h"
#include "charttools/chart_tool_maker.h"
#include "charttools/cv_line.h"
#include "charttools/fibonacci.h"
#include "charttools/trend_line.h"
#include "settings/app_settings.h"

namespace {

void Load(CCorvantiViewChart& chart, int count, int skip) {
  chart.ClearTimeAxis();
  chart.SetSeries(0, MakeMinuteBars(count, skip));
  chart.AddSeriesToTimeAxis(0);
}

std::unique_ptr<CCorvantiViewChart> MakeChart(int count) {
  auto chart = std::make_unique<CCorvantiViewChart>();
  chart->SetBarPeriod(CBarPeriod(kPeriod1Minute));
  Load(*chart, count, 0);
  chart->AddPaneSeries(0, 0);
  chart->CreatePaneChart(0, static_cast<int16_t>(kPaneCandle));
  chart->SetVisibleRange(0, count - 1);
  chart->SetRightMargin(0);
  chart->Scroller().SetBarsOnScreen(kChartAllBars);
  chart->SetToolMaker(&DrawingToolMaker());
  return chart;
}

// A placed Fibonacci tool of a kind over the bars, with the default levels.
std::unique_ptr<CFibonacci> MakeFibonacci(CCorvantiViewChart& chart, int kind, int32_t first, int32_t last, double low,
                                          double high) {
  auto tool = std::make_unique<CFibonacci>(&chart);
  tool->Init(&chart, kind, 0);
  const CAppSettings& s = AppSettings();
  if (kind == 4) tool->SetLevels(s.m_dArcRatios.data(), 3);
  if (kind == 5) tool->SetLevels(s.m_dFanRatios.data(), 3);
  if (kind != 4 && kind != 5) tool->SetLevels(s.m_dRetracementRatios.data(), 9);
  tool->SetAnchor(0, first, chart.GetBarTime(first), low);
  tool->SetAnchor(1, (first + last) / 2, chart.GetBarTime((first + last) / 2), high);
  tool->SetAnchor(2, last, chart.GetBarTime(last), low + 1);
  tool->SetStep(2);
  return tool;
}

// `count` tools spread over the bars, the line kinds, the Fibonacci kinds
// and the Gann and Raff kinds in turn.
void AddTools(CCorvantiViewChart& chart, int count, int bars) {
  CChartToolArrays& tools = chart.GetDrawingTools();
  for (int i = 0; i < count; ++i) {
    const int32_t first = (i * 37) % (bars - 200);
    const int32_t last = first + 20 + i % 150;
    const double low = 95 + i % 10;
    const double high = low + 3;
    if (i % 18 >= 8 && i % 18 < 14) {
      tools.fibonacci[0].push_back(MakeFibonacci(chart, i % 18 - 7, first, last, low, high));
    } else if (i % 18 < 8) {
      auto line = std::make_unique<CTrendLine>(&chart);
      line->SetKind(i % 18 + 1);
      line->SetChartIndex(0);
      line->SetAnchor(0, first, chart.GetBarTime(first), low);
      line->SetAnchor(1, (first + last) / 2, chart.GetBarTime((first + last) / 2), high);
      line->SetAnchor(2, last, chart.GetBarTime(last), low + 1);
      line->SetComplete();
      tools.trendLines[0].push_back(std::move(line));
    } else {
      const int kind = i % 18 - 13;
      std::unique_ptr<CCVLine> tool;
      if (kind == 4)
        tool = std::make_unique<CRaffLine>(&chart);
      else
        tool = std::make_unique<CGannLine>(&chart, kind);
      tool->Init(0, first);
      tool->SetAnchors(first, kind == 4 ? last : first + 30, low, kind == 4 ? 0 : low + 0.5);
      if (auto* raff = dynamic_cast<CRaffLine*>(tool.get())) raff->Fit();
      if (auto* gann = dynamic_cast<CGannLine*>(tool.get())) gann->SetBox(30);
      tools.cvLines[0].push_back(std::move(tool));
    }
  }
}

#ifdef CV_BENCH_REDRAW
// A chart of 20,000 bars with `tools` tools, its font measured, and the
// picture it is drawn into.
struct CToolChart {
  // A right margin of `margin` bars leaves room after the newest bar.
  explicit CToolChart(int tools, int margin = 0) : chart(MakeChart(20000)), image(1600, 1000, QImage::Format_RGB32) {
    AddTools(*chart, tools, 20000);
    chart->SetRightMargin(margin);
    QPainter painter(&image);
    CChartPainterDC dc(painter);
    chart->UpdateChartFont(dc);
  }
  void Redraw() {
    QPainter painter(&image);
    CChartPainterDC dc(painter, false, &texts);
    chart->Drawing().DrawChart(dc, {0, 0, image.width(), image.height()}, 1);
    dc.Flush();
    putBack += dc.GetPutBackCount();
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  // Selects the first tool, or none (a chart without tools selects none).
  // It lies below the prices shown: its marks and most of its line are
  // clipped away, so its drawing changes where nothing shows.
  void Select(bool on) {
    const CChartToolList& lines = chart->GetDrawingTools().trendLines[0];
    chart->SetSelectedObject(on && !lines.empty() ? lines.front().get() : nullptr);
  }
  // A live update of the newest bar: it reaches over most of the prices
  // shown, and its close moves from above its open to below, so its
  // candle changes colour; the scale stays.
  void MoveLiveBar(bool up) {
    CPriceBar& bar = NewestBar();
    bar.SetHigh(99.9);
    bar.SetLow(98.6);
    bar.SetOpen(99.25);
    bar.SetClose(up ? 99.7 : 98.8);
  }
  // A live update of the newest bar to a new high each time, a little
  // above every other bar: the price scale moves and every tool with it.
  void RaiseLiveBar(bool up) {
    CPriceSeries* series = chart->GetSeries(0);
    if (top == 0)
      for (int i = 0; i + 1 < series->GetBarCount(); ++i) top = std::max(top, series->GetBarAt(i)->GetHigh());
    CPriceBar& bar = NewestBar();
    bar.SetHigh(top + (up ? 0.6 : 0.3));
    bar.SetClose(top + (up ? 0.5 : 0.2));
  }
  double top = 0;  // the highest high but the newest bar's
  CPriceBar& NewestBar() {
    CPriceSeries* series = chart->GetSeries(0);
    return *series->GetBarAt(series->GetBarCount() - 1);
  }
  std::unique_ptr<CCorvantiViewChart> chart;
  QImage image;
  CChartKeptTexts texts;  // as the chart window keeps them for its picture
  int putBack = 0;        // redraws that put the tools' pixels back
};

void Redraw(benchmark::State& state, int tools) {
  CToolChart chart(tools);
  for (auto _ : state) chart.Redraw();
  state.SetItemsProcessed(state.iterations() * (tools + 1));
  state.counters["tools"] = tools;
}

void BM_Redraw20000BarsWithoutTools(benchmark::State& state) { Redraw(state, 0); }
BENCHMARK(BM_Redraw20000BarsWithoutTools)->Unit(benchmark::kMillisecond);

void BM_Redraw20000BarsWith500Tools(benchmark::State& state) { Redraw(state, 500); }
BENCHMARK(BM_Redraw20000BarsWith500Tools)->Unit(benchmark::kMillisecond);

// What changes between one redraw and the next.
enum class EChange { kScale, kSelection, kLiveBar, kNothing };

// Both redraws in turn, each timed: what 500 tools add to the redraw, in
// milliseconds (tools_added_ms) and as a ratio (with / without).
void ToolsAdded(benchmark::State& state, EChange change) {
  // The newest bar must show inside the plot to change the picture.
  const int margin = change == EChange::kLiveBar || change == EChange::kScale ? 100 : 0;
  CToolChart bare(0, margin);
  CToolChart tooled(500, margin);
  bare.Redraw();
  tooled.Redraw();
  tooled.putBack = 0;
  double without = 0;
  double with = 0;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    for (CToolChart* chart : {&bare, &tooled}) {
      if (change == EChange::kSelection) chart->Select(flip);
      if (change == EChange::kLiveBar) chart->MoveLiveBar(flip);
      if (change == EChange::kScale) chart->RaiseLiveBar(flip);
    }
    const auto t0 = std::chrono::steady_clock::now();
    bare.Redraw();
    const auto t1 = std::chrono::steady_clock::now();
    tooled.Redraw();
    const auto t2 = std::chrono::steady_clock::now();
    without += std::chrono::duration<double, std::milli>(t1 - t0).count();
    with += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * 500);
  state.counters["without_ms"] = without / n;
  state.counters["with_ms"] = with / n;
  state.counters["tools_added_ms"] = (with - without) / n;
  state.counters["ratio"] = without > 0 ? with / without : 0;
  // 0 where every redraw drew the tools afresh, 1 where each put them back.
  state.counters["put_back"] = static_cast<double>(tooled.putBack) / n;
}

void BM_500ToolsAddedToARedrawOf20000Bars_DrawnAfreshAfterALiveBarThatMovesTheScale(benchmark::State& state) {
  ToolsAdded(state, EChange::kScale);
}
BENCHMARK(BM_500ToolsAddedToARedrawOf20000Bars_DrawnAfreshAfterALiveBarThatMovesTheScale)
    ->Unit(benchmark::kMillisecond);

void BM_500ToolsAddedToARedrawOf20000Bars_AfterASelection(benchmark::State& state) {
  ToolsAdded(state, EChange::kSelection);
}
BENCHMARK(BM_500ToolsAddedToARedrawOf20000Bars_AfterASelection)->Unit(benchmark::kMillisecond);

void BM_500ToolsAddedToARedrawOf20000Bars_AfterALiveBarThatMovesNoScale(benchmark::State& state) {
  ToolsAdded(state, EChange::kLiveBar);
}
BENCHMARK(BM_500ToolsAddedToARedrawOf20000Bars_AfterALiveBarThatMovesNoScale)->Unit(benchmark::kMillisecond);

void BM_500ToolsAddedToARedrawOf20000Bars_NothingChanged(benchmark::State& state) {
  ToolsAdded(state, EChange::kNothing);
}
BENCHMARK(BM_500ToolsAddedToARedrawOf20000Bars_NothingChanged)->Unit(benchmark::kMillisecond);
#else
void BM_Reanchor500ToolsAnd1000CommentsAndMarks(benchmark::State& state) {
  constexpr int kBars = 100000;
  auto chart = MakeChart(kBars);
  AddTools(*chart, 500, kBars);
  for (int i = 0; i < 500; ++i) {
    CChartComment comment;
    comment.bar = (i * 131) % kBars;
    comment.time = chart->GetBarTime(comment.bar);
    chart->GetComments().push_back(comment);
    CChartMark mark;
    mark.bar = (i * 173) % kBars;
    mark.time = chart->GetBarTime(mark.bar);
    chart->GetMarks().push_back(mark);
  }
  int skip = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each reload starts the data some minutes later or earlier.
    skip = skip == 0 ? 50 : 0;
    Load(*chart, kBars, skip);
    state.ResumeTiming();
    chart->ReanchorObjects();
  }
  state.SetItemsProcessed(state.iterations() * 1500);
}
BENCHMARK(BM_Reanchor500ToolsAnd1000CommentsAndMarks)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) { return RunGuiBenchmarks(argc, argv); }
