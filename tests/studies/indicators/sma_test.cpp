// The simple moving average and the base part the indicators share.
#include <gtest/gtest.h>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_sma.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

std::unique_ptr<CStudySMA> MakeSma(CPriceSeries& series, uint16_t p1, uint16_t p2, uint16_t mask) {
  auto study = std::make_unique<CStudySMA>(nullptr, &series, 0, p1, p2, 0, 0, 0, mask);
  study->SetSeries(&series);
  return study;
}

// Closes rise by 1 from 10, so the mean of any run is the midpoint of its ends. For example, bars
// 0 to 49 hold 10 to 59 and average 34.5.
std::vector<double> Ramp(int count) {
  std::vector<double> v;
  for (int i = 0; i < count; ++i) v.push_back(10.0 + i);
  return v;
}

TEST(StudySMA, FirstPointIsThePlainMeanAndLinesStartAtTheirPeriod) {
  struct Case {
    std::vector<double> closes;
    uint16_t period;
    std::vector<CStudyValue> expected;
  };
  // A line of period n over m closes has m - n + 1 points, the first at bar n - 1. Period 2 over
  // five closes gives four points, from bar 1 to bar 4.
  const Case cases[] = {
      {{7.5}, 1, {{0, 7.5}}},
      {{1, 2, 3}, 3, {{2, 2.0}}},
      {{1, 2, 3, 4, 5}, 2, {{1, 1.5}, {2, 2.5}, {3, 3.5}, {4, 4.5}}},
      {{4, 4, 4, 4}, 2, {{1, 4.0}, {2, 4.0}, {3, 4.0}}},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    auto sma = MakeSma(*series, c.period, 0, 0x0007);
    sma->SetStudyData();
    const CStudyValueArray& line = sma->GetValues(0);
    // This has to be an ASSERT: the loop below indexes the expected points by the line's own size
    // and would run past them if the line were longer.
    ASSERT_EQ(line.size(), c.expected.size()) << "period " << c.period;
    for (size_t i = 0; i < line.size(); ++i) {
      EXPECT_EQ(line[i].bar, c.expected[i].bar);
      EXPECT_DOUBLE_EQ(line[i].value, c.expected[i].value);
    }
    // Pending 0 means that no line is waiting for more bars. The window holds exactly one period
    // of prices after a full run.
    EXPECT_EQ(sma->GetPendingPeriod(), 0);
    EXPECT_EQ(sma->GetWindow().size(), c.period);
  }
}

TEST(StudySMA, ALineLongerThanTheSeriesStopsTheLoopAndIsPending) {
  auto series = MakeCloseSeries(Ramp(30));
  // Periods 10 and 50: line 0 computed, line 1 pending until the bar that
  // makes 50 arrives; that bar rebuilds both lines, its own point included.
  auto a = MakeSma(*series, 10, 50, 0x003F);
  a->SetStudyData();
  // With 30 bars and period 10 the points sit at bars 9 to 29, which makes 21.
  EXPECT_EQ(a->GetValues(0).size(), 21u);
  EXPECT_EQ(a->GetValues(0).front().bar, 9);
  EXPECT_TRUE(a->GetValues(1).empty());
  EXPECT_EQ(a->GetPendingPeriod(), 50);
  auto longer = MakeCloseSeries(Ramp(50));
  // The grown series stops at 49 bars, one short of period 50, so the bar passed to AddBar at
  // position 49 is the one that completes it. SetSeries must come first, because the rebuild
  // inside AddBar covers bars the 30-bar series never had.
  auto grown = CopyFirstBars(*longer, 49);
  a->SetSeries(grown.get());
  a->AddBar(*longer->PeekBar(49), 49);
  EXPECT_EQ(a->GetPendingPeriod(), 0);
  ASSERT_EQ(a->GetValues(1).size(), 1u);
  EXPECT_EQ(a->GetValues(1)[0].bar, 49);
  EXPECT_DOUBLE_EQ(a->GetValues(1)[0].value, 34.5);
  EXPECT_EQ(a->GetValues(0).back().bar, 49);
  // Periods 50 and 10: the first line stops the loop, nothing is computed.
  auto b = MakeSma(*series, 50, 10, 0x003F);
  b->SetStudyData();
  EXPECT_TRUE(b->GetValues(0).empty());
  EXPECT_TRUE(b->GetValues(1).empty());
  EXPECT_TRUE(b->GetWindow().empty());
  // With an empty window a live bar does nothing.
  b->AddBar(*series->PeekBar(29), 30);
  EXPECT_TRUE(b->GetValues(1).empty());
  // Mask 0: no line and no window.
  auto c = MakeSma(*series, 10, 20, 0);
  c->SetStudyData();
  EXPECT_TRUE(c->GetValues(0).empty());
  EXPECT_TRUE(c->GetWindow().empty());
}

TEST(StudySMA, LiveStepsEqualAFullRecompute) {
  // The prices cycle with different lengths (7, 5, 3 and 11), so the fields follow different
  // paths. Seventy bars leave the longest period, 60, with 11 points at bars 59 to 69.
  std::vector<Row> rows;
  for (int i = 0; i < 70; ++i)
    rows.push_back({100.0 + i % 7, 104.0 + i % 5, 97.0 - i % 3, 100.5 + (i * 37 % 11) - 5, 1000.0 + i, 0});
  auto bars = MakeSeries(rows);
  for (int32_t price : {3, 0, 4, 5}) {
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [price](CPriceSeries& s) {
          auto study = std::make_unique<CStudySMA>(nullptr, &s, 0, 3, 10, 20, 50, 60, kLineMaskAll);
          study->SetPriceField(price);
          // The lambda's return type is deduced, so the pointer is converted to the base type
          // here; otherwise it would return a pointer to CStudySMA.
          return std::unique_ptr<CStudy>(std::move(study));
        },
        *bars, LiveFrom(12)))
        << "price field " << price;
  }
}

TEST(StudySMA, PriceFieldsAndTheTickRule) {
  auto series = MakeSeries({{10, 16, 4, 13}});
  const CPriceBar& bar = *series->PeekBar(0);
  EXPECT_EQ(StudyPrice(bar, 0), 10);
  EXPECT_EQ(StudyPrice(bar, 1), 16);
  EXPECT_EQ(StudyPrice(bar, 2), 4);
  EXPECT_EQ(StudyPrice(bar, 3), 13);
  // Field 4 is the middle of high and low, (16 + 4) / 2 = 10. Field 5 is a third of high, low and
  // close together, 16 + 4 + 13 = 33, computed by multiplication, hence the floating-point
  // comparison.
  EXPECT_EQ(StudyPrice(bar, 4), 10);
  EXPECT_DOUBLE_EQ(StudyPrice(bar, 5), 33 * 0.3333333333333333);
  // Field numbers outside 0 to 5, on either side, fall back to the close.
  EXPECT_EQ(StudyPrice(bar, -1), 13);
  EXPECT_EQ(StudyPrice(bar, 9), 13);

  // A real-time series reads the close whatever field was asked.
  auto ticks = MakeSeries({{10, 16, 4, 13}}, CBarPeriod::TypeOfKind(18));
  // With period 1 the line's value is the bar's price itself, so it shows directly which field was
  // read: 13 for the close, about 11 had field 5 been used.
  auto sma = MakeSma(*ticks, 1, 0, 7);
  sma->SetPriceField(5);
  sma->SetStudyData();
  EXPECT_EQ(sma->GetValues(0).front().value, 13);
  // The stored field itself ends up as 3, so the requested 5 is gone and not merely ignored while
  // reading prices.
  EXPECT_EQ(sma->GetPriceField(), 3);
}

TEST(StudySMA, ArchiveBlockAndTheOlderSingleLineForm) {
  auto series = MakeCloseSeries(Ramp(5));
  auto sma = MakeSma(*series, 9, 18, kLineMaskAll);
  sma->SetPeriod(3, 27);
  sma->SetPeriod(4, 50);
  sma->SetPeriod(5, 100);
  // The value is wider than 16 bits on purpose. Only the low word is kept, so 0x12345 comes back
  // as 0x2345.
  sma->SetParamWord(1, 0x12345);
  auto copy = RoundTrip(*sma);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(copy->GetPeriod(i), sma->GetPeriod(i));
  EXPECT_EQ(copy->GetLineMask(), kLineMaskAll);
  EXPECT_EQ(copy->GetPeriod2(1), 0x2345);

  // A mask of 3 in memory is written as 7.
  sma->SetLineMask(3);
  const std::string block = StoreBlock(*sma);
  EXPECT_EQ(sma->GetLineMask(), 7);
  // The moving-average block is the last 20 bytes: the mask at 14-15.
  ASSERT_GE(block.size(), 20u);
  const std::string tail = block.substr(block.size() - 20);
  EXPECT_EQ(static_cast<uint8_t>(tail[14]), 7);
  EXPECT_EQ(static_cast<uint8_t>(tail[15]), 0);

  // A stored mask of 2 shows line 1 alone and ends the block after it.
  std::string older = block.substr(0, block.size() - 20);
  // Eight little-endian 16-bit words: 9, 18 and 27 come first, and the mask is the last word, at
  // bytes 14-15. The block is 16 bytes long instead of 20.
  const unsigned char words[] = {9, 0, 18, 0, 27, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0};
  older.append(reinterpret_cast<const char*>(words), sizeof words);
  CStudySMA loaded;
  // LoadBlock returns the number of bytes left unread, so 0 shows that loading stopped exactly
  // after the mask.
  EXPECT_EQ(LoadBlock(loaded, older), 0u);
  EXPECT_EQ(loaded.GetLineMask(), 0x0038);
  EXPECT_EQ(loaded.GetPeriod(1), 0);
  EXPECT_EQ(loaded.GetPeriod(2), 18);
  EXPECT_EQ(loaded.GetPeriod(3), 0);
  EXPECT_EQ(loaded.GetPeriod(4), 0);
}

TEST(StudySMA, LegendShowsFiveSignificantPlacesAndZeroForAOnePointLine) {
  // The decimals are the places left after the digits before the point: 5 - 4 = 1 for 1234.5678. A
  // leading zero does not count, and six whole digits give 0 rather than a negative number.
  EXPECT_EQ(LegendDecimals(1234.5678, 5), 1);
  EXPECT_EQ(LegendDecimals(0.123456, 5), 5);
  EXPECT_EQ(LegendDecimals(123456.7, 5), 0);

  StudyChart chart(MakeCloseSeries({1234.5678, 1234.5678, 0.5}));
  auto& sma = chart.Attach(std::make_unique<CStudySMA>(nullptr, nullptr, 0, 2, 3, 0, 0, 0, 0x003F));
  sma.SetStudyData();
  int32_t x = 0;
  sma.DrawLegend(chart.dc, 0, false, x, 0);
  const std::string all = AllTexts(chart.dc);
  // Line 0 has two points (the newest, 617.53...), line 1 one point (0).
  EXPECT_NE(all.find("(2) 617.53"), std::string::npos) << all;
  EXPECT_NE(all.find("(3) 0.00000"), std::string::npos) << all;
}

TEST(StudySMA, MinderIndexOfTheTypes) {
  // The second argument is 0 here and matters for type 535 below, where 5, 6 and 12 select three
  // different indexes. Type 592 has no index and gives -1.
  const std::pair<int, int> cases[] = {{501, 0}, {534, 33}, {536, 37}, {552, 53}, {572, 67}, {585, 77}, {592, -1}};
  for (auto [type, index] : cases) EXPECT_EQ(GetMinderTypeIndex(type, 0), index) << type;
  EXPECT_EQ(GetMinderTypeIndex(535, 6), 35);
  EXPECT_EQ(GetMinderTypeIndex(535, 12), 36);
  EXPECT_EQ(GetMinderTypeIndex(535, 5), 34);
}

TEST(StudyFactory, MakesTheStudyOfATypeAndRefusesUnknownOnes) {
  auto series = MakeCloseSeries(Ramp(120));
  auto sma = MakeStudy(501, 0, nullptr, series.get(), true);
  ASSERT_NE(sma, nullptr);
  EXPECT_EQ(sma->GetType(), 501);
  EXPECT_FALSE(sma->GetPopupNotice());
  sma->SetStudyData();
  EXPECT_EQ(sma->GetValues(4).size(), 21u);
  // An unknown type yields a null pointer, so callers must check the result before using it.
  EXPECT_EQ(MakeStudy(500, 0, nullptr, series.get()), nullptr);
  ASSERT_NE(MakeEmptyStudy(501), nullptr);
}
}  // namespace CV_TEST_NS
