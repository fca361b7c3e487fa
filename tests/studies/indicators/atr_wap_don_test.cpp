// The Weighted Average Price and the Donchian Channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_don.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_wap.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// A series whose symbol trades volume.
std::unique_ptr<CPriceSeries> WithVolume(std::unique_ptr<CPriceSeries> series) {
  series->SetSymbolFlags(1, 1, 0);
  return series;
}

// Closes with the given volumes (open, high and low around the close).
std::unique_ptr<CPriceSeries> VolumeBars(const std::vector<std::pair<double, double>>& closeVolume) {
  std::vector<Row> rows;
  for (auto [close, volume] : closeVolume) rows.push_back({close - 1, close + 2, close - 2, close, volume, 0});
  return WithVolume(MakeSeries(rows));
}

// Varied bars: a random-looking walk, runs without volume, and lows of 0
// now and then (as a damaged feed sends them).
std::unique_ptr<CPriceSeries> VariedBars(int count) {
  std::vector<Row> rows;
  double close = 20.0;
  for (int i = 0; i < count; ++i) {
    const double open = close;
    close = std::fmax(1.0, open + ((i * 31) % 9 - 4) * 0.6);
    const double low = i % 13 == 6 ? 0.0 : std::fmin(open, close) - (i % 4) * 0.3;
    const double volume = (i / 5) % 4 == 2 ? 0.0 : 100.0 + (i * 17) % 50;
    rows.push_back({open, std::fmax(open, close) + (i % 3) * 0.5, low, close, volume, 0});
  }
  return WithVolume(MakeSeries(rows));
}

// ---- Weighted Average Price ----

TEST(StudyWAP, CumulativeAverageWeightsEachBarByItsVolume) {
  struct Case {
    std::vector<std::pair<double, double>> bars;
    std::vector<CStudyValue> expected;
  };
  const Case cases[] = {
      // 10 x 100, 12 x 300, 11 x 0 (no weight), 20 x 100.
      {{{10, 100}, {12, 300}, {11, 0}, {20, 100}},
       {{0, 10.0}, {1, 4600.0 / 400}, {2, 4600.0 / 400}, {3, 6600.0 / 500}}},
      // Nothing traded yet: the first point waits for volume.
      {{{10, 0}, {12, 0}, {14, 50}, {16, 150}}, {{2, 14.0}, {3, (700.0 + 2400) / 200}}},
      {{{10, 0}}, {}},
  };
  for (const Case& c : cases) {
    auto series = VolumeBars(c.bars);
    auto wap = Bound<CStudyWAP>(*series, 3, 30, 0);
    wap->SetStudyData();
    ExpectLineNear(wap->GetValues(0), c.expected, 1e-12, "cumulative");
  }
}

TEST(StudyWAP, MovingWindowOfThePeriod) {
  auto series = VolumeBars({{10, 100}, {12, 300}, {11, 100}, {13, 0}});
  auto wap = Bound<CStudyWAP>(*series, 3, 2, 1);
  wap->SetStudyData();
  ExpectLineNear(wap->GetValues(0), {{1, 4600.0 / 400}, {2, 4700.0 / 400}, {3, 11.0}}, 1e-12, "period 2");
  // Period 30 over 29 bars: no point.
  std::vector<std::pair<double, double>> many(29, {10.0, 100.0});
  auto short29 = VolumeBars(many);
  auto w30 = Bound<CStudyWAP>(*short29, 3, 30, 1);
  w30->SetStudyData();
  EXPECT_TRUE(w30->GetValues(0).empty());
  // A moving flag with a period of 1 or less is the cumulative mode.
  auto one = Bound<CStudyWAP>(*series, 3, 1, 1);
  one->SetStudyData();
  EXPECT_EQ(one->GetValues(0).size(), 4u);
  EXPECT_DOUBLE_EQ(one->GetValues(0).back().value, (1000.0 + 3600 + 1100) / 500);
}

TEST(StudyWAP, PriceSelectors) {
  auto series = WithVolume(MakeSeries({{10, 16, 4, 13, 100, 0}}));
  const std::pair<int32_t, double> cases[] = {
      {0, 10.0}, {1, 16.0}, {2, 4.0}, {3, 13.0}, {4, 10.0}, {5, 33 * 0.3333333333333333}, {6, 0.0}, {-1, 0.0}};
  for (auto [selector, price] : cases) {
    auto wap = Bound<CStudyWAP>(*series, selector, 30, 0);
    EXPECT_DOUBLE_EQ(wap->GetPrice(*series->PeekBar(0)), price) << selector;
    // The full computation weighs the same price.
    wap->SetStudyData();
    ASSERT_EQ(wap->GetValues(0).size(), 1u) << selector;
    EXPECT_DOUBLE_EQ(wap->GetValues(0)[0].value, price) << selector;
  }
}

TEST(StudyWAP, NothingWithoutTheVolumeAttribute) {
  auto series = MakeSeries({{9, 11, 8, 10, 100, 0}, {10, 12, 9, 11, 200, 0}});
  StudyChart chart(std::move(series));
  auto& wap = chart.Attach(std::make_unique<CStudyWAP>(nullptr, nullptr, 0, 3, 30, 0));
  wap.SetStudyData();
  EXPECT_TRUE(wap.GetValues(0).empty());
  wap.AddBar(*chart.Series()->PeekBar(0), 2);
  EXPECT_TRUE(wap.GetValues(0).empty());
  wap.Draw(chart.dc);
  EXPECT_TRUE(chart.dc.calls.empty());
  // With the attribute the line is drawn.
  chart.Series()->SetSymbolFlags(1, 0, 0);
  wap.SetStudyData();
  ASSERT_EQ(wap.GetValues(0).size(), 2u);
  wap.Draw(chart.dc);
  EXPECT_FALSE(chart.dc.calls.empty());
}

TEST(StudyWAP, LiveStepsEqualAFullRecompute) {
  auto bars = VariedBars(80);
  struct Mode {
    int32_t period, moving;
  };
  for (const Mode mode : {Mode{30, 0}, Mode{5, 1}, Mode{1, 1}}) {
    auto full = Bound<CStudyWAP>(*bars, 5, mode.period, mode.moving);
    full->SetStudyData();
    ASSERT_GT(full->GetValues(0).size(), 40u) << "the bars must give points to compare";
    for (int32_t first : {0, 1, 4, 5, 17}) {
      EXPECT_TRUE(ExpectLiveEqualsRecompute(
          [mode](CPriceSeries& s) {
            // The copies the check grows start without the symbol's flags.
            s.SetSymbolFlags(1, 1, 0);
            return std::unique_ptr<CStudy>(Bound<CStudyWAP>(s, 5, mode.period, mode.moving));
          },
          *bars, LiveFrom(first)))
          << "period " << mode.period << " moving " << mode.moving << " from " << first << " bars";
    }
  }
}

TEST(StudyWAP, TheNewestBarsShareIsReplacedByTicks) {
  auto series = VolumeBars({{10, 100}, {20, 100}});
  auto wap = Bound<CStudyWAP>(*series, 3, 30, 0);
  wap->SetStudyData();
  EXPECT_DOUBLE_EQ(wap->GetValues(0).back().value, 15.0);
  // More volume at 20 on the newest bar: its share grows, bar 0's stays.
  series->GetLastBar()->SetVolume(300);
  wap->UpdateLastBar();
  EXPECT_DOUBLE_EQ(wap->GetValues(0).back().value, (1000.0 + 6000) / 400);
  // A new bar first adds the completed bar (20 x 300) to the sums.
  CPriceBar next(*series->GetLastBar());
  next.SetClose(30);
  next.SetVolume(400);
  wap->AddBar(next, 2);
  EXPECT_DOUBLE_EQ(wap->GetValues(0).back().value, (7000.0 + 12000) / 800);
}

TEST(StudyWAP, ArchiveBlockBeginsWithItsTag) {
  auto series = VolumeBars({{10, 100}});
  auto wap = Bound<CStudyWAP>(*series, 5, 45, 1);
  auto copy = RoundTrip(*wap);
  EXPECT_EQ(copy->GetPriceSelector(), 5);
  EXPECT_EQ(copy->GetWindowPeriod(), 45);
  EXPECT_EQ(copy->GetMovingFlag(), 1);

  // Tag, price selector 1, period 12, moving flag 1, then the study block.
  const std::string block = StoreBlock(*wap);
  const unsigned char head[] = {0x06, 0xAE, 0x65, 0xD5, 0x1E, 0x5B, 0x75, 0x40, 0x9A, 0xBE, 0x94, 0xB5, 0x8A, 0xFB,
                                0x94, 0x08, 1,    0,    0,    0,    12,   0,    0,    0,    1,    0,    0,    0};
  ASSERT_GT(block.size(), sizeof head);
  EXPECT_EQ(block.substr(0, 16), std::string(reinterpret_cast<const char*>(head), 16));
  const std::string studyBlock = block.substr(sizeof head);
  CStudyWAP loaded;
  EXPECT_EQ(LoadBlock(loaded, std::string(reinterpret_cast<const char*>(head), sizeof head) + studyBlock), 0u);
  EXPECT_EQ(loaded.GetPriceSelector(), 1);
  EXPECT_EQ(loaded.GetWindowPeriod(), 12);
  EXPECT_EQ(loaded.GetMovingFlag(), 1);
  EXPECT_EQ(loaded.GetTitle(), "WAP(H)(12)");

  // A block written before the tag existed: close, cumulative, period 30.
  CStudyWAP older;
  EXPECT_EQ(LoadBlock(older, studyBlock), 0u);
  EXPECT_EQ(older.GetPriceSelector(), 3);
  EXPECT_EQ(older.GetWindowPeriod(), 30);
  EXPECT_EQ(older.GetMovingFlag(), 0);
  EXPECT_EQ(older.GetTitle(), "WAP(C)");
  // The tag and too few fields: damage, not a crash.
  EXPECT_THROW(LoadBlock(older, std::string(reinterpret_cast<const char*>(head), 22)), CArchiveException);
}

TEST(StudyWAP, DamagedMovingPeriodComputesNothing) {
  std::vector<std::pair<double, double>> bars(40, {10.0, 100.0});
  auto series = VolumeBars(bars);
  auto wap = Bound<CStudyWAP>(*series, 3, 2000000000, 1);
  wap->SetStudyData();
  EXPECT_TRUE(wap->GetValues(0).empty());
  wap->AddBar(*series->PeekBar(0), 40);
  wap->UpdateLastBar();
  EXPECT_TRUE(wap->GetValues(0).empty());
}

TEST(StudyWAP, PageAndDefaults) {
  auto series = VolumeBars({{10, 100}});
  auto wap = Bound<CStudyWAP>(*series, 1, 12, 1);
  EXPECT_EQ(wap->GetPeriod(1), 12);
  EXPECT_EQ(wap->GetPeriod2(1), 1);
  auto page = wap->CreateParamData();
  auto* data = dynamic_cast<CStdWAPParaData*>(page.get());
  ASSERT_NE(data, nullptr);
  wap->FillDefaultParams(*data);
  EXPECT_EQ(data->m_price, 3);
  EXPECT_EQ(data->m_period, 30u);
  EXPECT_EQ(data->m_use, 0);

  auto made = MakeStudy(569, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetPeriod(1), 30);
  EXPECT_EQ(made->GetPeriod2(1), 3);
  EXPECT_EQ(static_cast<CStudyWAP&>(*made).GetMovingFlag(), 0);
}

// ---- Donchian Channels ----

TEST(StudyDON, ChannelIsTheFoldOfEachWindow) {
  // Each window folded bar by bar from -1: a value of 0 or below is always
  // replaced by the next one; with positive prices the window's extremes.
  auto series = VariedBars(200);
  for (int32_t price : {1, 2, 3, 4, 0}) {
    auto don = Bound<CStudyDON>(*series, 10);
    don->SetPriceField(price);
    don->SetStudyData();
    ASSERT_EQ(don->GetValues(0).size(), 191u);
    int zeroWindows = 0;
    for (size_t k = 0; k < don->GetValues(0).size(); ++k) {
      const int32_t end = don->GetValues(0)[k].bar;
      double hh = -1.0, ll = -1.0, plainLow = 1e300;
      for (int j = end - 9; j <= end; ++j) {
        const CPriceBar& b = *series->PeekBar(j);
        const double typical = (b.GetClose() + b.GetLow() + b.GetHigh()) * 0.3333333333333333;
        const double h = price == 1 || price == 2 ? b.GetHigh()
                         : price == 3             ? b.GetClose()
                         : price == 4             ? typical
                                                  : b.GetOpen();
        const double l = price == 1 || price == 2 ? b.GetLow() : h;
        if (hh <= 0 || h > hh) hh = h;
        if (ll <= 0 || l < ll) ll = l;
        plainLow = std::min(plainLow, l);
      }
      if (plainLow <= 0) ++zeroWindows;
      EXPECT_EQ(don->GetValues(0)[k].value, hh) << "price " << price << " bar " << end;
      EXPECT_EQ(don->GetValues(2)[k].value, ll) << "price " << price << " bar " << end;
      EXPECT_EQ(don->GetValues(1)[k].value, (hh + ll) * 0.5) << "price " << price << " bar " << end;
    }
    // The lows of 0 the bars hold are in some windows of the low price.
    if (price == 1) {
      EXPECT_GT(zeroWindows, 20);
    }
  }
}

TEST(StudyDON, ALowOfZeroIsOverwrittenByTheNextBar) {
  // Period 3 on highs and lows. Lows 5, 0, 6, 7, 0: the 0 of bar 1 gives
  // way to bar 2's 6; the 0 of bar 4 is the window's last and stays.
  auto series = MakeSeries({{8, 10, 5, 9}, {9, 11, 0, 10}, {8, 9, 6, 8}, {10, 12, 7, 11}, {9, 8, 0, 5}});
  auto don = Bound<CStudyDON>(*series, 3);
  don->SetPriceField(1);
  don->SetStudyData();
  ExpectLineNear(don->GetValues(0), {{2, 11}, {3, 12}, {4, 12}}, 1e-12, "upper");
  ExpectLineNear(don->GetValues(2), {{2, 6}, {3, 6}, {4, 0}}, 1e-12, "lower");
  ExpectLineNear(don->GetValues(1), {{2, 8.5}, {3, 9}, {4, 6}}, 1e-12, "middle");
  // A price field outside the list reads 0.0 everywhere.
  don->SetPriceField(7);
  don->SetStudyData();
  ExpectLineNear(don->GetValues(0), {{2, 0}, {3, 0}, {4, 0}}, 1e-12, "upper of nothing");
  ExpectLineNear(don->GetValues(2), {{2, 0}, {3, 0}, {4, 0}}, 1e-12, "lower of nothing");
}

TEST(StudyDON, TickSeriesAndDamagedPeriodsGiveNothing) {
  for (int32_t type : {kPeriodPerChange, kPeriodPerTick}) {
    StudyChart chart(MakeCloseSeries({1, 2, 3, 4, 5}, type));
    auto& don = chart.Attach(std::make_unique<CStudyDON>(nullptr, nullptr, 0, 2));
    don.SetStudyData();
    EXPECT_TRUE(don.GetValues(0).empty());
    don.Draw(chart.dc);
    EXPECT_TRUE(chart.dc.calls.empty());
  }
  auto series = MakeCloseSeries({1, 2, 3, 4, 5});
  for (uint16_t period : {0, 1, 10001}) {
    auto don = Bound<CStudyDON>(*series, period);
    don->SetPriceField(1);
    don->SetStudyData();
    don->AddBar(*series->PeekBar(0), 5);
    EXPECT_TRUE(don->GetValues(0).empty()) << period;
  }
}

TEST(StudyDON, LiveStepsEqualAFullRecompute) {
  auto bars = VariedBars(70);
  for (int32_t price : {1, 3}) {
    for (int32_t first : {1, 9, 10, 30}) {
      EXPECT_TRUE(ExpectLiveEqualsRecompute(
          [price](CPriceSeries& s) {
            auto don = Bound<CStudyDON>(s, 10);
            don->SetPriceField(price);
            return std::unique_ptr<CStudy>(std::move(don));
          },
          *bars, LiveFrom(first)))
          << "price " << price << " from " << first << " bars";
    }
  }
}

TEST(StudyDON, LegendArchiveAndPage) {
  StudyChart chart(MakeSeries({{10, 12, 8, 11}, {11, 13, 9, 12}}));
  auto& don = chart.Attach(std::make_unique<CStudyDON>(nullptr, nullptr, 0, 2));
  don.SetPriceField(1);
  don.SetStudyData();
  int32_t x = 0;
  don.DrawLegend(chart.dc, 0, false, x, 0);
  const std::vector<std::string> texts = chart.dc.Texts();
  // Upper 13, middle 10.5, lower 8: two, two and one integer digits.
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "Donchain(2)  13.0000  ");
  EXPECT_EQ(texts[1], "  10.5000  ");
  EXPECT_EQ(texts[2], "  8.00000  ");
  EXPECT_EQ(texts[3], "     ");
  don.BuildLineNames();
  EXPECT_EQ(don.GetLineName(0), "DON(Upper)");
  EXPECT_EQ(don.GetLineName(2), "DON(Lower)");

  // The study block, then the period as a 16-bit word.
  std::string block = StoreBlock(don);
  EXPECT_EQ(block.substr(block.size() - 2), std::string("\x02\x00", 2));
  block.replace(block.size() - 2, 2, std::string("\x14\x00", 2));
  CStudyDON loaded;
  EXPECT_EQ(LoadBlock(loaded, block), 0u);
  EXPECT_EQ(loaded.GetPeriod(1), 20);
  EXPECT_EQ(loaded.GetPriceField(), 1);
  EXPECT_EQ(RoundTrip(don)->GetPeriod(1), 2);

  auto page = don.CreateParamData();
  auto* vhf = dynamic_cast<CStdVHFParaData*>(page.get());
  ASSERT_NE(vhf, nullptr);
  don.FillDefaultParams(*vhf);
  EXPECT_EQ(vhf->m_period, 10u);
  EXPECT_EQ(vhf->m_price, 1);

  auto made = MakeStudy(570, 0, nullptr, chart.Series(), true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetPeriod(1), 10);
  EXPECT_EQ(made->GetPriceField(), 1);
}
}  // namespace CV_TEST_NS
