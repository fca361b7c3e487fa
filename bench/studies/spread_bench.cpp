// Butterfly, Spread and Volume Distribute.
#include <map>
#include <memory>
#include <string_view>

#include "chart/chart_dc.h"
#include "chart/chart_element.h"
#include "chart/chart_view.h"
#include "studies/indicators/study_btf.h"
#include "studies/indicators/study_spd.h"
#include "studies/indicators/study_vd.h"
#include "study_bench.h"

namespace {

// Sets up views for studies that need more than a bare series and times them. Butterfly and Spread
// get a chart element whose view holds copies of the walk, and Volume Distribute gets one whose
// closes are spread over fixed price rows. Each view is built once per size and kept in a static
// map, so building it stays out of the timed loops. Bars are copied throughout, which leaves the
// shared walk unchanged.
std::unique_ptr<CPriceSeries> CopySeries(const CPriceSeries& from) {
  auto copy = std::make_unique<CPriceSeries>();
  copy->SetPeriod(from.GetPeriod());
  for (int32_t i = 0; i < from.GetBarCount(); ++i) copy->AddBar(std::make_unique<CPriceBar>(*from.PeekBar(i)));
  return copy;
}

// A view whose compare series 1 and 2 are copies of the walk, with one
// pane element for the studies to reach them through.
struct CompareView {
  explicit CompareView(const CPriceSeries& walk) {
    view.SetSeries(0, CopySeries(walk));
    view.SetSeries(1, CopySeries(walk));
    view.SetSeries(2, CopySeries(walk));
    // Taken from the view, which owns the copies by now. The series must be set before this line.
    CPriceSeries* slots[3] = {view.GetSeries(0), view.GetSeries(1), view.GetSeries(2)};
    auto element = std::make_unique<CChart>(&view, slots, &view.GetPaneStudies(0));
    // The raw pointer is saved before the element is moved into the view, which owns it from then
    // on.
    chart = element.get();
    view.SetPaneChart(0, std::move(element));
  }
  CCorvantiViewChart view;
  CChart* chart = nullptr;
};

CompareView& CompareViewOf(int64_t bars) {
  static std::map<int64_t, std::unique_ptr<CompareView>> made;
  auto& slot = made[bars];
  // Held by pointer, so the view keeps the address its chart element was given.
  if (!slot) slot = std::make_unique<CompareView>(study_bench::Series(bars));
  return *slot;
}

void Butterfly(benchmark::State& state) {
  // Looked up before RunStudy starts. The lambda captures only the pointer, which stays good
  // because the view is never removed from the map.
  CChart* chart = CompareViewOf(state.range(0)).chart;
  study_bench::RunStudy(state, [chart](CPriceSeries& s) { return std::make_unique<CStudyBTF>(chart, &s, 0); });
}
STUDY_BENCH(Butterfly);

void Spread(benchmark::State& state) {
  CChart* chart = CompareViewOf(state.range(0)).chart;
  study_bench::RunStudy(
      state, [chart](CPriceSeries& s) { return std::make_unique<CStudySPD>(chart, &s, 0, 12); }, 2);
}
STUDY_BENCH(Spread);

// ---- Volume Distribute ----

// Draws nothing; counts the filled bars so the drawing is not optimised away.
class CountingDC : public CChartDC {
 public:
  void SetPen(ChartColor, int32_t, EChartPenStyle) override {}
  void SetBrush(ChartColor) override {}
  void SetNullBrush() override {}
  void SetTextColor(ChartColor) override {}
  void SetTextBackground(ChartColor) override {}
  void SetTransparentText() override {}
  void SetTextAlign(int) override {}
  void SetFont(const CChartFont&) override {}
  void Save() override {}
  void Restore() override {}
  void ClipRect(const CChartRect&) override {}
  void DrawLine(int32_t, int32_t, int32_t, int32_t) override {}
  void DrawSegments(const CChartPoint*, size_t) override {}
  void Polyline(const CChartPoint*, size_t) override {}
  void Polygon(const CChartPoint*, size_t) override {}
  void Rectangle(const CChartRect&) override {}
  // The only call that leaves a trace. The count grows over all passes and is never reset.
  void FillRect(const CChartRect&, ChartColor) override { ++filled; }
  void TextOut(int32_t, int32_t, std::string_view) override {}
  CChartSize GetTextExtent(std::string_view) override { return {}; }
  int64_t filled = 0;
};

constexpr int kPriceRows = 1000;

// Every bar visible; the closes fall on 1,000 price rows 0.05 apart.
struct ProfileView {
  explicit ProfileView(int64_t bars) {
    const CPriceSeries& walk = study_bench::Series(bars);
    auto series = std::make_unique<CPriceSeries>();
    series->SetPeriod(walk.GetPeriod());
    for (int32_t i = 0; i < walk.GetBarCount(); ++i) {
      auto bar = std::make_unique<CPriceBar>(*walk.PeekBar(i));
      // Mixes volume and index into a row from 0 to 999, the same on every run. A volume of 1,234
      // at bar 5 gives 9,772,051, so row 51 and a close of 52.55. The multiplication is done in 64
      // bits so that large volumes do not overflow.
      const double row = static_cast<double>((static_cast<int64_t>(bar->GetVolume()) * 7919 + i) % kPriceRows);
      // Closes run from 50.00 to 99.95. The other prices of the bar stay as copied.
      bar->SetClose(50.0 + row * 0.05);
      series->AddBar(std::move(bar));
    }
    view.SetSeries(0, std::move(series));
    view.AddPaneSeries(0, 0);
    view.SetPaneRect(0, {0, 0, 1600, 900});
    view.AddSeriesToTimeAxis(0);
    // The range takes bar indexes with the last one included, hence the minus one.
    view.SetVisibleRange(0, static_cast<int32_t>(bars) - 1);
    // The local pointer was emptied by the move above, so the series is fetched from the view. The
    // two compare slots stay null.
    CPriceSeries* slots[3] = {view.GetSeries(0), nullptr, nullptr};
    auto element = std::make_unique<CChart>(&view, slots, &view.GetPaneStudies(0));
    chart = element.get();
    view.SetPaneChart(0, std::move(element));
  }
  CCorvantiViewChart view;
  CChart* chart = nullptr;
};

ProfileView& ProfileViewOf(int64_t bars) {
  static std::map<int64_t, std::unique_ptr<ProfileView>> made;
  auto& slot = made[bars];
  if (!slot) slot = std::make_unique<ProfileView>(bars);
  return *slot;
}

// The table over the visible bars.
void VolumeDistribute(benchmark::State& state) {
  ProfileView& profile = ProfileViewOf(state.range(0));
  // One study serves all passes, so its construction is not timed.
  CStudyVD study(profile.chart, profile.view.GetSeries(0), 0, CStudyVD::kPlacementRight);
  for (auto _ : state) {
    study.SetStudyData();
    benchmark::DoNotOptimize(study.GetLargestVolume());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // Read after the loop, from the table the last pass left.
  state.counters["levels"] = static_cast<double>(study.GetTable().size());
}
STUDY_BENCH(VolumeDistribute);

// The table and its drawing, as a live bar costs.
void VolumeDistributeDraw(benchmark::State& state) {
  ProfileView& profile = ProfileViewOf(state.range(0));
  CStudyVD study(profile.chart, profile.view.GetSeries(0), 0, CStudyVD::kPlacementRight);
  CountingDC dc;
  for (auto _ : state) {
    // The table is rebuilt before each drawing, so a pass covers both steps. Subtracting the
    // VolumeDistribute row gives roughly the drawing alone.
    study.SetStudyData();
    study.Draw(dc);
  }
  benchmark::DoNotOptimize(dc.filled);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["levels"] = static_cast<double>(study.GetTable().size());
}
STUDY_BENCH(VolumeDistributeDraw);

}  // namespace
