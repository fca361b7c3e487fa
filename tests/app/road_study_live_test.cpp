// A moving average inserted with a period longer than the chart's series:
// the insert sheet takes the period, the line stays empty, and as live bars
// arrive from the server the line starts at the bar where the period is
// first full and follows every new bar with the mean of its newest closes.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "history/series/price_series.h"
#include "road_fixture.h"
#include "settings/ui/settings_sheet.h"
#include "studies/framework/study.h"
#include "studies/framework/study_commands.h"
#include "studies/framework/ui/param_ma.h"

namespace CV_TEST_NS {

class StudyLiveRoadTest : public roadtest::ProgramTest {
 protected:
  // The insert sheet of the study menu's command `command`, its first period
  // typed as `period`, confirmed with OK; the study made, or null.
  CStudy* InsertWithPeriod(CChartViewWnd* wnd, int command, int period) {
    const std::vector<std::pair<int, std::string>> studies = GetStudyMenuCommands();
    const auto entry = std::find_if(studies.begin(), studies.end(), [&](const auto& s) { return s.first == command; });
    if (entry == studies.end()) return nullptr;
    int typed = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      auto* sheet = qobject_cast<CSettingsSheet*>(dialog);
      auto* page = dialog->findChild<CStdMAParaPage*>();
      if (!sheet || !page) {
        dialog->reject();
        return;
      }
      // As a user types it: the edit gets the text, then OK applies the
      // sheet's pages.
      page->PeriodEdit(0)->setText(QString::number(period));
      ++typed;
      sheet->Ok();
    });
    timer.start(20);
    CCorvantiViewChart& chart = wnd->GetChart();
    const size_t before = chart.GetPaneStudies(0).size();
    if (!ChooseFromContextMenu(wnd, QString::fromStdString(entry->second))) return nullptr;
    if (!Until([&] { return chart.GetPaneStudies(0).size() == before + 1; })) return nullptr;
    timer.stop();
    if (typed != 1) return nullptr;
    return dynamic_cast<CStudy*>(chart.GetPaneStudies(0).back().get());
  }

  // Whether the study's first line ends at the series' newest bar with the
  // mean of the newest `period` closes there (weighted 1 .. n from the
  // oldest when `weighted`); what differs, when not.
  static ::testing::AssertionResult LineAtNewestBar(const CCorvantiViewChart& chart, const CStudy& study, int period,
                                                    bool weighted) {
    const CPriceSeries* series = chart.GetSeries(0);
    if (!series || series->GetBarCount() < period) return ::testing::AssertionFailure() << "too few bars";
    const int32_t newest = series->GetBarCount() - 1;
    const CStudyValueArray& line = study.GetValues(0);
    if (line.empty()) return ::testing::AssertionFailure() << "an empty line, " << newest + 1 << " bars";
    if (line.back().bar != newest)
      return ::testing::AssertionFailure()
             << "the line ends at bar " << line.back().bar << ", the newest is " << newest;
    double sum = 0, weights = 0;
    for (int32_t j = 0; j < period; ++j) {
      const double w = weighted ? j + 1.0 : 1.0;
      sum += w * series->PeekBar(newest - period + 1 + j)->GetClose();
      weights += w;
    }
    const double mean = sum / weights;
    if (std::fabs(line.back().value - mean) > 1e-9 * std::fmax(1.0, std::fabs(mean)))
      return ::testing::AssertionFailure() << "the newest value is " << line.back().value << ", the closes give "
                                           << mean << " (newest close " << series->PeekBar(newest)->GetClose() << ")";
    return ::testing::AssertionSuccess();
  }

  void TradesReachTheLines(const QString& menu, int32_t type, const char* picture);
};

TEST_F(StudyLiveRoadTest, AnAverageLongerThanTheSeriesStartsWhenLiveBarsFillItsPeriod) {
  ASSERT_NO_FATAL_FAILURE(StartServer("2025-03-14T10:30:00", {"--tick-ms", "20"}));
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  CChartViewWnd* wnd = NewChartFromFileMenu(QStringLiteral("00005"), 5);
  ASSERT_NE(wnd, nullptr);
  ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("Per Tick Chart")));
  CCorvantiViewChart& chart = wnd->GetChart();
  ASSERT_TRUE(Until(
      [&] {
        return chart.GetBarPeriod().GetType() == kPeriodPerTick && chart.GetSeries(0) &&
               chart.GetSeries(0)->GetBarCount() > 20 && !chart.HasPendingRequests();
      },
      20000));
  const int32_t held = chart.GetSeries(0)->GetBarCount();

  // The simple and the weighted average, each a few bars longer than the
  // series.
  struct Case {
    const char* name;
    int command;
    int period;
    bool weighted;
  };
  const Case cases[] = {{"SMA", 10830, held + 3, false}, {"WMA", 10831, held + 6, true}};
  std::vector<CStudy*> made;
  for (const Case& k : cases) {
    CStudy* study = InsertWithPeriod(wnd, k.command, k.period);
    ASSERT_NE(study, nullptr) << k.name;
    EXPECT_EQ(study->GetCommandId(), k.command) << k.name;
    EXPECT_EQ(study->GetPeriod(1), k.period)
        << k.name << ": periods " << study->GetPeriod(2) << " " << study->GetPeriod(3) << " " << study->GetPeriod(4);
    made.push_back(study);
  }
  for (size_t c = 0; c < made.size(); ++c) {
    // Still too few bars (a live bar may have come meanwhile: never enough).
    if (chart.GetSeries(0)->GetBarCount() < cases[c].period) {
      EXPECT_TRUE(made[c]->GetValues(0).empty()) << cases[c].name;
    }
  }

  // Live trades add bars until both periods are full and a few more.
  const int32_t wanted = held + 10;
  ASSERT_TRUE(Until([&] { return chart.GetSeries(0)->GetBarCount() >= wanted; }, 60000))
      << chart.GetSeries(0)->GetBarCount() << " bars";
  // The feed goes quiet (the close, a halted symbol): the lines still reach
  // the newest bar, once what was on its way has arrived.
  server.Pause();
  const auto linesAtNewest = [&] {
    const int32_t newest = chart.GetSeries(0)->GetBarCount() - 1;
    for (CStudy* study : made) {
      const CStudyValueArray& line = study->GetValues(0);
      if (line.empty() || line.back().bar != newest) return false;
    }
    return true;
  };
  ASSERT_TRUE(Until(linesAtNewest, 10000));
  const CPriceSeries& series = *chart.GetSeries(0);
  const int32_t bars = series.GetBarCount();
  testsupport::GrabToPng(*wnd, "road_study_live_long_average");
  for (size_t c = 0; c < made.size(); ++c) {
    const Case& k = cases[c];
    SCOPED_TRACE(k.name);
    const CStudyValueArray& line = made[c]->GetValues(0);
    ASSERT_FALSE(line.empty()) << "the line never started";
    EXPECT_EQ(line.front().bar, k.period - 1);
    EXPECT_EQ(line.back().bar, bars - 1);
    EXPECT_EQ(line.size(), static_cast<size_t>(bars - k.period + 1));
    // The first point and the newest: the mean of the period's closes up to
    // their bar, weighted 1 .. n from the oldest when the average is.
    for (const int32_t bar : {line.front().bar, line.back().bar}) {
      double sum = 0, weights = 0;
      for (int32_t j = 0; j < k.period; ++j) {
        const double w = k.weighted ? j + 1.0 : 1.0;
        sum += w * series.PeekBar(bar - k.period + 1 + j)->GetClose();
        weights += w;
      }
      const double value = bar == line.front().bar ? line.front().value : line.back().value;
      EXPECT_NEAR(value, sum / weights, 1e-9 * std::fmax(1.0, std::fabs(sum / weights))) << "bar " << bar;
    }
  }
}

// On a still market the test's own trades are the only updates: after each
// the feed is quiet, and the lines must show the newest bar as it stands,
// whichever road its update took. On a per-tick chart each trade is a new
// bar; on a minute chart it updates the forming minute in place, which the
// window paints alone unless the trade moves the value scale (a new high or
// low), when it redraws the whole picture instead.
void StudyLiveRoadTest::TradesReachTheLines(const QString& menu, int32_t type, const char* picture) {
  const std::string trades = (home->Path() / "trades.txt").string();
  { std::ofstream(trades) << ""; }
  // No market delay: a trade's time is the chart's newest minute. A slow
  // line: the history replies overtake the live bars' subscriptions.
  ASSERT_NO_FATAL_FAILURE(StartServer("2025-03-14T10:30:00",
                                      {"--tick-ms", "0", "--trades", trades, "--delay", "", "--item-delay-ms", "400"}));
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  CChartViewWnd* wnd = NewChartFromFileMenu(QStringLiteral("00005"), 5);
  ASSERT_NE(wnd, nullptr);
  ASSERT_TRUE(ChooseFromContextMenu(wnd, menu));
  CCorvantiViewChart& chart = wnd->GetChart();
  ASSERT_TRUE(Until(
      [&] {
        return chart.GetBarPeriod().GetType() == type && chart.GetSeries(0) && chart.GetSeries(0)->GetBarCount() > 20 &&
               !chart.HasPendingRequests();
      },
      20000));
  struct Line {
    const char* name;
    int command;
    int period;
    bool weighted;
    CStudy* study;
  };
  Line lines[] = {{"SMA", 10830, 5, false, nullptr}, {"WMA", 10831, 7, true, nullptr}};
  for (Line& l : lines) {
    l.study = InsertWithPeriod(wnd, l.command, l.period);
    ASSERT_NE(l.study, nullptr) << l.name;
  }
  ASSERT_TRUE(Until([] { return LiveBarFieldsAnswered("00005"); }, 20000))
      << "the live bars' subscriptions were never answered";
  wnd->EnsurePicture();

  const CPriceSeries& series = *chart.GetSeries(0);
  const auto newest = [&] { return series.PeekBar(series.GetBarCount() - 1); };
  // The range of every bar's prices (a per-tick bar has its close only).
  double high = newest()->GetClose(), low = high;
  for (int32_t i = 0; i < series.GetBarCount(); ++i) {
    const CPriceBar& bar = *series.PeekBar(i);
    high = std::max({high, bar.GetHigh(), bar.GetClose()});
    low = std::min(low, bar.GetClose());
    if (bar.GetLow() > 0) low = std::min(low, bar.GetLow());
  }
  const auto cents = [](double price) { return static_cast<double>(static_cast<int64_t>(price * 100 + 0.5)) / 100; };
  struct Trade {
    const char* name;
    double price;
  };
  // Inside the range first: the window's own partial paint of the newest
  // bar; then beyond either end of the scale.
  const Trade made[] = {
      {"inside the range", cents(low + (high - low) * 0.4)},
      {"a new high", cents(high * 1.2)},
      {"a new low", cents(low * 0.8)},
  };
  for (const Trade& t : made) {
    SCOPED_TRACE(t.name);
    char text[64];
    std::snprintf(text, sizeof text, "00005 %.2f\n", t.price);
    { std::ofstream(trades, std::ios::app) << text; }
    ASSERT_TRUE(Until([&] { return std::fabs(newest()->GetClose() - t.price) < 1e-6; }, 20000))
        << "the trade at " << t.price << " did not reach the newest bar; its close is " << newest()->GetClose()
        << "\nthe server's log ends:\n"
        << ServerLogTail();
    for (const Line& l : lines)
      EXPECT_TRUE(Until([&] { return static_cast<bool>(LineAtNewestBar(chart, *l.study, l.period, l.weighted)); }))
          << l.name << ": " << LineAtNewestBar(chart, *l.study, l.period, l.weighted).message();
  }
  // The picture once the window has painted the last trade.
  EXPECT_TRUE(Until([&] { return !chart.IsLiveBarPending(); }));
  testsupport::GrabToPng(*wnd, picture);
}

TEST_F(StudyLiveRoadTest, EachTradeOfAPerTickChartReachesTheLinesWhenTheFeedIsQuiet) {
  TradesReachTheLines(QStringLiteral("Per Tick Chart"), kPeriodPerTick, "road_study_live_trades_tick");
}

TEST_F(StudyLiveRoadTest, ATradeInTheFormingMinuteReachesTheLinesWhenTheFeedIsQuiet) {
  TradesReachTheLines(QStringLiteral("1 Minute Chart"), kPeriod1Minute, "road_study_live_trades_minute");
}

}  // namespace CV_TEST_NS
