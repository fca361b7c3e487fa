// A chart zoomed out over far more bars than the pane has pixel columns:
// the bars of one column are drawn as the runs of rows each pen sets there
// (the picture of every bar, which the widget tests compare pixel by
// pixel), so the strokes follow the columns, not the bars, and every bar's
// high-low stroke lies in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>

#include "chart/chart_price.h"
#include "history/series/price_bar.h"
#include "price_test_util.h"

namespace CV_TEST_NS {

using namespace pricetest;

constexpr int32_t kBars = 1000000;

// Per pixel column: the smallest and largest y.
using Envelope = std::map<int32_t, std::pair<int32_t, int32_t>>;

void Extend(Envelope& env, int32_t x, int32_t y1, int32_t y2) {
  const int32_t top = std::min(y1, y2);
  const int32_t bottom = std::max(y1, y2);
  auto [it, fresh] = env.try_emplace(x, top, bottom);
  if (!fresh) {
    it->second.first = std::min(it->second.first, top);
    it->second.second = std::max(it->second.second, bottom);
  }
}

class PriceColumnsTest : public PriceTest {
 protected:
  static std::unique_ptr<CPriceSeries>& Shared() {
    static std::unique_ptr<CPriceSeries> series;
    return series;
  }
  static void SetUpTestSuite() {
    // A random walk between 50 and 150 with bars of every direction.
    auto series = std::make_unique<CPriceSeries>();
    series->SetPeriod(CBarPeriod(kPeriodPerTick));
    uint32_t seed = 12345;
    double price = 100;
    for (int32_t i = 0; i < kBars; ++i) {
      seed = seed * 1103515245u + 12345u;
      const double step = (static_cast<int32_t>(seed >> 16 & 0x7FFF) - 16384) / 16384.0;
      const double open = price;
      price = std::clamp(price + step, 50.0, 150.0);
      const double spread = (seed >> 8 & 0xFF) / 128.0;
      series->AddBar(std::make_unique<CPriceBar>(CTimeKey(), open, price, std::max(open, price) + spread,
                                                 std::min(open, price) - spread, 0.0, 0.0, 0.0));
    }
    Shared() = std::move(series);
  }
  static void TearDownTestSuite() { Shared().reset(); }

  void SetUp() override {
    PriceTest::SetUp();
    view.SetSeries(0, std::move(Shared()));
    view.AddPaneSeries(0, 0);
    view.FreePositionMap();
    for (int32_t i = 0; i < kBars; ++i) view.AddPosition(i);
    view.SetVisibleRange(0, kBars - 1);
  }
  void TearDown() override {
    Shared() = view.TakeSeries(0);
    PriceTest::TearDown();
  }
  double Spacing() const { return static_cast<double>(plot.Width()) / kBars; }

  // The envelope of the bars' high-low strokes, from the bars themselves.
  Envelope BarEnvelope(const CChart& element) const {
    Envelope env;
    const CPriceSeries& series = *view.GetSeries(0);
    for (int32_t i = 0; i < kBars; ++i) {
      const CPriceBar* bar = series.PeekBar(i);
      Extend(env, element.BarToX(i), element.ValueToY(bar->GetHigh(), 1), element.ValueToY(bar->GetLow(), 1));
    }
    return env;
  }
};

// The vertical pieces drawn in the pen colours, per column.
Envelope DrawnEnvelope(const RecordingDC& dc, size_t& strokes) {
  Envelope env;
  strokes = 0;
  for (const auto& s : dc.Segments()) {
    if (s.pen.color != Palette(kUp0) && s.pen.color != Palette(kDown0)) continue;
    if (s.a.x != s.b.x) continue;
    ++strokes;
    Extend(env, s.a.x, s.a.y, s.b.y);
  }
  return env;
}

TEST_F(PriceColumnsTest, BarsAndCandlesDrawOneStrokePerColumnAndPen) {
  for (char kind : {'+', ','}) {
    CChart* element = kind == '+' ? static_cast<CChart*>(Make<CChartLineBar>(kind, Spacing(), 0, 200))
                                  : static_cast<CChart*>(Make<CChartCandle>(kind, Spacing(), 0, 200));
    RecordingDC dc;
    element->Draw(dc);
    const size_t columns = static_cast<size_t>(plot.Width()) + 1;
    // One segment array per pen, whatever the bar count.
    EXPECT_EQ(dc.LineCallsWithColor(Palette(kUp0)), 1u) << kind;
    EXPECT_EQ(dc.LineCallsWithColor(Palette(kDown0)), 1u) << kind;
    EXPECT_LE(dc.SegmentsWithColor(Palette(kUp0)).size(), 4 * columns) << kind;
    EXPECT_LE(dc.SegmentsWithColor(Palette(kDown0)).size(), 4 * columns) << kind;
    size_t strokes = 0;
    const Envelope drawn = DrawnEnvelope(dc, strokes);
    EXPECT_LE(strokes, 8 * columns) << kind;
    const Envelope bars = BarEnvelope(*element);
    ASSERT_EQ(drawn.size(), bars.size() + (kind == '+' ? 1 : 0)) << kind;  // bars: open ticks a column left
    for (const auto& [x, span] : bars) {
      EXPECT_LE(drawn.at(x).first, span.first) << kind << " " << x;
      EXPECT_GE(drawn.at(x).second, span.second) << kind << " " << x;
    }
    EXPECT_EQ(PriceRects(dc).size(), 0u) << kind;
  }
}

TEST_F(PriceColumnsTest, HeikinAshiCollapsesToo) {
  auto* ha = Make<CChartHeikinAshi>('/', Spacing(), 0, 200);
  RecordingDC dc;
  ha->Draw(dc);
  const size_t columns = static_cast<size_t>(plot.Width()) + 1;
  size_t strokes = 0;
  const Envelope drawn = DrawnEnvelope(dc, strokes);
  EXPECT_LE(strokes, 4 * columns);
  EXPECT_GE(drawn.size(), columns - 1);
  // Heikin Ashi candles reach at least every real bar's extreme in each column.
  const Envelope real = BarEnvelope(*ha);
  ASSERT_EQ(drawn.size(), real.size());
  for (const auto& [x, span] : real) {
    EXPECT_LE(drawn.at(x).first, span.first) << x;
    EXPECT_GE(drawn.at(x).second, span.second) << x;
  }
}

TEST_F(PriceColumnsTest, TheLineKeepsEachColumnsExtremes) {
  auto* line = Make<CChartLine>(')', Spacing(), 0, 200);
  RecordingDC dc;
  line->Draw(dc);
  const auto polylines = dc.Calls(ERecordedKind::kPolyline);
  ASSERT_EQ(polylines.size(), 1u);
  const std::vector<CChartPoint>& pts = polylines[0]->points;
  const size_t columns = static_cast<size_t>(plot.Width()) + 1;
  EXPECT_LE(pts.size(), 6 * columns);
  Envelope drawn;
  for (const CChartPoint& p : pts) Extend(drawn, p.x, p.y, p.y);
  Envelope expected;
  const CPriceSeries& series = *view.GetSeries(0);
  for (int32_t i = 0; i < kBars; ++i) {
    const int32_t y = line->ValueToY(series.PeekBar(i)->GetClose(), 1);
    Extend(expected, line->BarToX(i), y, y);
  }
  EXPECT_EQ(drawn, expected);
  // It still begins at the first close and ends at the last.
  EXPECT_EQ(pts.front().y, line->ValueToY(series.PeekBar(0)->GetClose(), 1));
  EXPECT_EQ(pts.back().y, line->ValueToY(series.PeekBar(kBars - 1)->GetClose(), 1));
}

}  // namespace CV_TEST_NS
