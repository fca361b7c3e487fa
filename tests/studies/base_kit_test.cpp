// The study test kit proved on a small study of its own: a moving sum of
// closes, computed in one go and bar by bar, and two faulty versions that
// the live check must catch.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/archive.h"
#include "studies/framework/study.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

// The sum of the last `period` closes at every bar from the period-th on.
class MovingSum : public CStudy {
 public:
  MovingSum() : MovingSum(nullptr, nullptr) {}
  MovingSum(CChart* chart, CPriceSeries* series, uint16_t period = 3) : CStudy(chart, series, 0), m_period(period) {
    m_type = 501;
    m_lineCount = 1;
  }
  uint16_t GetPeriod(int) const override { return m_period; }

  void SetStudyData() override {
    ClearValues();
    if (!m_pSeries) return;
    for (int32_t i = 0; i < m_pSeries->GetBarCount(); ++i) Push(m_pSeries->PeekBar(i)->GetClose(), i);
  }
  void AddBar(const CPriceBar& bar, int32_t position) override { Push(bar.GetClose(), position); }
  void UpdateLastBar() override {
    if (!m_pSeries || m_window.empty() || m_pSeries->GetBarCount() == 0) return;
    const int32_t last = m_pSeries->GetBarCount() - 1;
    m_window.back() = m_pSeries->PeekBar(last)->GetClose();
    CStudyValueArray& line = Values(0);
    if (!line.empty() && line.back().bar == last) line.back().value = Sum();
  }
  // Straight segments between the points, on the pane's maps.
  void DrawLine(CChartDC& dc, int line) override {
    const CStudyValueArray& values = GetValues(line);
    for (size_t i = 1; i < values.size(); ++i)
      dc.DrawLine(m_pChart->BarToX(values[i - 1].bar), m_pChart->ValueToY(values[i - 1].value, 1),
                  m_pChart->BarToX(values[i].bar), m_pChart->ValueToY(values[i].value, 1));
  }
  void Serialize(CArchive& ar) override {
    CStudy::Serialize(ar);
    if (ar.IsStoring())
      ar.WriteWord(m_period);
    else
      m_period = ar.ReadWord();
  }

 protected:
  void Push(double close, int32_t position) {
    m_window.push_back(close);
    if (m_window.size() > m_period) m_window.erase(m_window.begin());
    if (m_window.size() == m_period) Values(0).push_back({position, Sum()});
  }
  double Sum() const {
    double sum = 0;
    for (double v : m_window) sum += v;
    return sum;
  }
  uint16_t m_period;
};

// Forgets the tick's change of the newest bar.
class StaleOnTicks : public MovingSum {
 public:
  using MovingSum::MovingSum;
  void UpdateLastBar() override {}
};

// Puts new points one bar too far to the right.
class OffByOne : public MovingSum {
 public:
  using MovingSum::MovingSum;
  void AddBar(const CPriceBar& bar, int32_t position) override { MovingSum::AddBar(bar, position + 1); }
};

const std::vector<studykit::Row>& Rows() {
  static const std::vector<studykit::Row> rows = {
      {10, 12, 9, 11, 100}, {11, 13, 10, 12, 200}, {12, 12, 8, 9, 300},   {9, 10, 7, 8, 400},
      {8, 11, 8, 10, 500},  {10, 14, 10, 13, 600}, {13, 13, 11, 12, 700}, {12, 15, 12, 14, 800},
  };
  return rows;
}

template <class T>
bool RunLiveCheck(bool ticks, int32_t firstBars = 1) {
  auto bars = studykit::MakeSeries(Rows());
  studykit::LiveCheckOptions options;
  options.ticks = ticks;
  options.firstBars = firstBars;
  return studykit::ExpectLiveEqualsRecompute([](CPriceSeries& series) { return std::make_unique<T>(nullptr, &series); },
                                             *bars, options);
}

// Started with a full window, so the first stale tick shows at once.
void CheckStaleOnTicks() { EXPECT_FALSE(RunLiveCheck<StaleOnTicks>(true, 3)); }
// Started from one bar, the stale tick of bar 1 shows when bar 2 comes.
void CheckStaleOnTicksLater() { EXPECT_FALSE(RunLiveCheck<StaleOnTicks>(true)); }
void CheckOffByOne() { EXPECT_FALSE(RunLiveCheck<OffByOne>(false)); }

TEST(StudyKitSeries, RowsBecomeBarsOnePeriodApart) {
  auto daily = studykit::MakeSeries(Rows());
  ASSERT_EQ(daily->GetBarCount(), 8);
  EXPECT_EQ(daily->GetPeriod().GetType(), kPeriodDaily);
  const CPriceBar& third = *daily->PeekBar(2);
  EXPECT_EQ(third.GetOpen(), 12);
  EXPECT_EQ(third.GetHigh(), 12);
  EXPECT_EQ(third.GetLow(), 8);
  EXPECT_EQ(third.GetClose(), 9);
  EXPECT_EQ(third.GetVolume(), 300);
  EXPECT_LT(daily->PeekBar(0)->GetTime(), daily->PeekBar(1)->GetTime());

  auto minutes = studykit::MakeCloseSeries({5, 6, 7}, kPeriod1Minute);
  ASSERT_EQ(minutes->GetBarCount(), 3);
  EXPECT_EQ(minutes->PeekBar(2)->GetClose(), 7);
  EXPECT_EQ(minutes->PeekBar(2)->GetHigh(), 7);
  EXPECT_LT(minutes->PeekBar(1)->GetTime(), minutes->PeekBar(2)->GetTime());

  auto firstTwo = studykit::CopyFirstBars(*daily, 2);
  EXPECT_EQ(firstTwo->GetBarCount(), 2);
  EXPECT_EQ(firstTwo->PeekBar(1)->GetClose(), 12);
}

TEST(StudyKitChart, LinearMapsAndTheRecordingPainter) {
  studykit::StudyChart chart(studykit::MakeSeries(Rows()));
  MovingSum& sum = chart.Attach(std::make_unique<MovingSum>());
  EXPECT_EQ(sum.GetView(), &chart.view);
  EXPECT_EQ(sum.GetSeries(), chart.Series());
  ASSERT_EQ(chart.view.GetPaneStudies(0).size(), 1u);

  EXPECT_EQ(chart.X(0), 10);
  EXPECT_EQ(chart.X(3), 40);
  EXPECT_EQ(chart.Y(0), 400);
  EXPECT_EQ(chart.Y(32), 368);

  sum.EnsureStudyData();
  ASSERT_EQ(sum.GetValues(0).size(), 6u);
  sum.Draw(chart.dc);
  ASSERT_EQ(chart.dc.calls.size(), 5u);
  // From (bar 2, 11+12+9) to (bar 3, 12+9+8).
  const auto& first = chart.dc.calls[0];
  EXPECT_EQ(first.kind, charttest::ERecordedKind::kLine);
  EXPECT_EQ(first.points[0], (CChartPoint{30, 400 - 32}));
  EXPECT_EQ(first.points[1], (CChartPoint{40, 400 - 29}));

  // Scrolling moves the bars left by the spacing.
  chart.view.SetVisibleRange(2, 7);
  EXPECT_EQ(chart.X(2), 10);
}

TEST(StudyKitArchive, RoundTripCarriesTheDerivedParameter) {
  MovingSum sum(nullptr, nullptr, 5);
  sum.SetDisplacement(2, 10.0);
  auto copy = studykit::RoundTrip(sum);
  EXPECT_EQ(copy->GetPeriod(0), 5);
  EXPECT_EQ(copy->GetDisplacement(), 2);
  EXPECT_DOUBLE_EQ(copy->GetMultiplier(), 1.1);
}

TEST(StudyKitLive, ASoundStudyPassesWithAndWithoutTicks) {
  EXPECT_TRUE(RunLiveCheck<MovingSum>(true));
  EXPECT_TRUE(RunLiveCheck<MovingSum>(false));
  // Starting from no bars at all.
  auto bars = studykit::MakeSeries(Rows());
  studykit::LiveCheckOptions fromEmpty;
  fromEmpty.firstBars = 0;
  EXPECT_TRUE(studykit::ExpectLiveEqualsRecompute(
      [](CPriceSeries& series) { return std::make_unique<MovingSum>(nullptr, &series); }, *bars, fromEmpty));
}

TEST(StudyKitLive, FaultyIncrementalStudiesAreCaught) {
  EXPECT_NONFATAL_FAILURE(CheckStaleOnTicks(), "differ from a full recompute after UpdateLastBar of bar 3");
  EXPECT_NONFATAL_FAILURE(CheckStaleOnTicksLater(), "after AddBar of bar 2 (3 bars): line 0 point 0: live (bar 2, 34)");
  EXPECT_NONFATAL_FAILURE(CheckOffByOne(), "differ from a full recompute after AddBar of bar 2");
  // Without ticks the stale study is never asked to update and passes.
  EXPECT_TRUE(RunLiveCheck<StaleOnTicks>(false));
}

}  // namespace CV_TEST_NS
