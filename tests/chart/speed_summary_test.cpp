// The block summary of a series' bars: the extremes it gives over any range
// are those of a scan of every bar, and it never serves bars that changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "chart/chart_bar_summary.h"
#include "chart/chart_column_line.h"
#include "chart/chart_price.h"
#include "chart/chart_view.h"
#include "chart_test_util.h"
#include "history/series/price_bar.h"
#include "history/series/price_series.h"
#include "price_test_util.h"

namespace CV_TEST_NS {

using charttest::BarSpec;
using charttest::ERecordedKind;
using charttest::MakeSeries;
using charttest::RecordingDC;

std::unique_ptr<CPriceSeries> RandomSeries(std::mt19937& rng, int32_t count, bool withNaN) {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(kPeriod1Minute));
  std::uniform_real_distribution<double> price(-50.0, 150.0);
  std::uniform_int_distribution<int> pick(0, 99);
  CTimeKey t(2021, 3, 1, 9, 0, 0);
  for (int32_t i = 0; i < count; ++i) {
    double v[4] = {price(rng), price(rng), price(rng), price(rng)};
    // Repeated values and the odd missing price.
    for (double& x : v) {
      if (pick(rng) < 10) x = std::round(x / 50) * 50;
      if (withNaN && pick(rng) == 0) x = NAN;
    }
    series->AddBar(std::make_unique<CPriceBar>(t, v[0], v[3], v[1], v[2], 0.0, 0.0, 0.0, 0.0, 0.0));
    t.AddSeconds(60);
  }
  return series;
}

// The same double, NaN matching NaN.
bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

double ScanHighest(const CPriceSeries& s, CBarSummary::EField f, int32_t a, int32_t b) {
  switch (f) {
    case CBarSummary::kOpen: return s.GetHighestOpen(a, b);
    case CBarSummary::kHigh: return s.GetHighestHigh(a, b);
    case CBarSummary::kLow: return s.GetHighestLow(a, b);
    default: return s.GetHighestClose(a, b);
  }
}

double ScanLowest(const CPriceSeries& s, CBarSummary::EField f, int32_t a, int32_t b) {
  switch (f) {
    case CBarSummary::kOpen: return s.GetLowestOpen(a, b);
    case CBarSummary::kHigh: return s.GetLowestHigh(a, b);
    case CBarSummary::kLow: return s.GetLowestLow(a, b);
    default: return s.GetLowestClose(a, b);
  }
}

TEST(SpeedSummaryTest, GivesTheExtremesOfAFullScanOnRandomData) {
  std::mt19937 rng(20260101);
  for (const bool withNaN : {false, true}) {
    for (const int32_t count : {0, 1, 63, 64, 65, 129, 4097, 5000, 9000}) {
      auto series = RandomSeries(rng, count, withNaN);
      CBarSummary summary;
      summary.Sync(*series);
      std::uniform_int_distribution<int32_t> at(-3, count + 3);
      for (int trial = 0; trial < 400; ++trial) {
        int32_t a = at(rng);
        int32_t b = at(rng);
        if (trial % 4 == 0) b = -1;  // to the last bar
        for (int f = 0; f < 4; ++f) {
          const auto field = static_cast<CBarSummary::EField>(f);
          ASSERT_TRUE(Same(summary.Highest(*series, field, a, b), ScanHighest(*series, field, a, b)))
              << count << " " << a << ".." << b << " field " << f;
          ASSERT_TRUE(Same(summary.Lowest(*series, field, a, b), ScanLowest(*series, field, a, b)))
              << count << " " << a << ".." << b << " field " << f;
        }
        const int32_t last = b < 0 || b >= count ? count - 1 : b;
        const int32_t from = std::max(a, 0);
        for (int f = 0; from <= last && f < 4; ++f) {
          // One pass for both extremes, refused when a price is missing.
          const auto field = static_cast<CBarSummary::EField>(f);
          bool missing = false;
          for (int32_t i = from; i <= last; ++i) {
            const CPriceBar& bar = *series->PeekBar(i);
            const double v[4] = {bar.GetOpen(), bar.GetHigh(), bar.GetLow(), bar.GetClose()};
            missing = missing || std::isnan(v[f]);
          }
          double high = 0;
          double low = 0;
          ASSERT_EQ(summary.Range(*series, field, from, last, high, low), !missing);
          if (!missing) {
            EXPECT_EQ(high, ScanHighest(*series, field, from, last));
            EXPECT_EQ(low, ScanLowest(*series, field, from, last));
          }
        }
        bool nan = false;
        for (int32_t i = std::max(a, 0); i <= last; ++i) {
          const CPriceBar& bar = *series->PeekBar(i);
          nan = nan || std::isnan(bar.GetOpen()) || std::isnan(bar.GetHigh()) || std::isnan(bar.GetLow()) ||
                std::isnan(bar.GetClose());
        }
        ASSERT_EQ(summary.HasNaN(*series, a, b), nan) << count << " " << a << ".." << b;
      }
    }
  }
}

TEST(SpeedSummaryTest, EveryChangeOfTheBarListIsSeen) {
  std::mt19937 rng(7);
  auto series = RandomSeries(rng, 1000, false);
  CBarSummary summary;
  summary.Sync(*series);
  const auto check = [&](const char* what) {
    summary.Sync(*series);
    for (int f = 0; f < 4; ++f) {
      const auto field = static_cast<CBarSummary::EField>(f);
      EXPECT_EQ(summary.Highest(*series, field, 0, -1), ScanHighest(*series, field, 0, -1)) << what;
      EXPECT_EQ(summary.Lowest(*series, field, 0, -1), ScanLowest(*series, field, 0, -1)) << what;
    }
  };
  // Same count, different bars: removed at the head, one put back.
  series->RemoveFirstBar();
  series->AddBarAtHead(
      std::make_unique<CPriceBar>(CTimeKey(2000, 1, 1, 0, 0, 0), 1e6, 1e6, 1e6, -1e6, 0.0, 0.0, 0.0, 0.0, 0.0));
  check("head replaced");
  series->RemoveBarAt(0);
  series->InsertBarAfter(
      400, std::make_unique<CPriceBar>(CTimeKey(2000, 1, 1, 0, 0, 0), 5e5, 5e5, 5e5, -5e5, 0.0, 0.0, 0.0, 0.0, 0.0));
  check("moved into the middle");
  // An old bar rewritten in place by code that says so.
  series->PeekBar(10)->SetHigh(2e6);
  series->MarkBarsChanged();
  check("rewritten in place");
  // The newest bar's live updates need no word: it is never summarised.
  series->PeekBar(999)->SetLow(-3e6);
  check("newest bar updated");
}

using SpeedViewTest = pricetest::PriceTest;

TEST_F(SpeedViewTest, AnOldBarRewrittenByAPeriodRebuildIsSeenByTheNextValueRange) {
  // Monthly bars over 40 years; the yearly rebuild writes the years over
  // the first months in place.
  std::vector<BarSpec> months;
  for (int m = 0; m < 480; ++m) {
    const double v = 100 + (m % 12);
    months.push_back({CTimeKey(1980 + m / 12, m % 12 + 1, 28, 0, 0, 0), v, v + 1, v + 5, v - 5, 1, 0, 1, 0});
  }
  view.SetBarPeriod(CBarPeriod(kPeriodMonthly));
  view.SetSeries(0, MakeSeries(kPeriodMonthly, months));
  view.SetPaneKind(0, kPaneKindLine);
  view.AddPaneSeries(0, 0);
  view.FreePositionMap();
  for (int32_t i = 0; i < 480; ++i) view.AddPosition(i);
  view.SetVisibleRange(0, 479);
  auto* pane = Make<CChartLineBar>(kPaneLineBar, 1);
  pane->SetScale(kChartMinReset, kChartMaxReset);
  pane->CalcValueRange();
  EXPECT_EQ(pane->GetMaxValue(1), 116.0);

  // An old month's high changes unannounced; the rebuild that follows
  // rewrites the bars in place and must be seen.
  CPriceSeries& series = *view.GetSeries(0);
  series.PeekBar(5)->SetHigh(900.0);
  view.SetBarPeriod(CBarPeriod(kPeriodYearly));
  view.m_reloadInProgress = 1;
  view.BuildPeriodBars(0, 0);
  ASSERT_EQ(series.GetBarCount(), 40);
  view.SetVisibleRange(0, series.GetBarCount() - 1);
  pane->SetScale(kChartMinReset, kChartMaxReset);
  pane->CalcValueRange();
  EXPECT_EQ(pane->GetMaxValue(1), 900.0);
}

TEST_F(SpeedViewTest, AnOldBarMarkedChangedIsSeenByTheNextValueRange) {
  std::vector<BarSpec> bars;
  for (int i = 0; i < 3000; ++i) {
    const double v = 100 + (i * 37 % 101) / 10.0;
    bars.push_back({CTimeKey(), v, v, v + 1, v - 1});
  }
  Load(0, bars);
  auto* pane = Make<CChartLine>(kPaneLine, 1);
  pane->SetScale(kChartMinReset, kChartMaxReset);
  pane->CalcValueRange();
  CPriceSeries& series = *view.GetSeries(0);
  EXPECT_EQ(pane->GetMaxValue(1), series.GetHighestClose(0, -1));
  // Same count, an old close raised in place.
  series.PeekBar(100)->SetClose(10000.0);
  series.MarkBarsChanged();
  pane->SetScale(kChartMinReset, kChartMaxReset);
  pane->CalcValueRange();
  EXPECT_EQ(pane->GetMaxValue(1), 10000.0);
}

// The line's points as every bar in turn gives them to the column
// reduction (whose pixels are the every-point line's, see the widget tests).
std::vector<CChartPoint> EveryBarLine(const CChart& line, const CPriceSeries& series) {
  const CChartRect plot = line.GetPlotRect();
  CColumnPolyline out(plot.top, plot.bottom);
  for (int32_t i = 0; i < series.GetBarCount(); ++i)
    out.Add(line.BarToX(i), line.ValueToY(series.PeekBar(i)->GetClose(), 1));
  out.Flush();
  return out.Points();
}

TEST_F(SpeedViewTest, AZoomedOutLineDrawsThePointsOfEveryBarEvenWithMissingCloses) {
  std::vector<BarSpec> bars;
  uint32_t seed = 4321;
  double price = 100;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245u + 12345u;
    price = std::clamp(price + (static_cast<int32_t>(seed >> 16 & 0x7FFF) - 16384) / 8192.0, 20.0, 180.0);
    // A missing close now and then, inside a block and at column edges alike.
    const double close = (seed >> 4) % 997 == 0 ? NAN : price;
    bars.push_back({CTimeKey(), price, close, price + 1, price - 1});
  }
  Load(0, bars);
  for (const double spacing : {0.04, 0.3, 0.999}) {
    auto* line = Make<CChartLine>(')', spacing, 0, 200);
    RecordingDC dc;
    line->Draw(dc);
    const auto polylines = dc.Calls(ERecordedKind::kPolyline);
    ASSERT_EQ(polylines.size(), 1u) << spacing;
    EXPECT_EQ(polylines[0]->points, EveryBarLine(*line, *view.GetSeries(0))) << spacing;
  }
}

}  // namespace CV_TEST_NS
