// The trade-signal systems on a loopback chart: the breakout system added
// from the chart menu through its dialog (Cancel adds nothing); the swing
// system colours the bars, is offered once, and its dialog opens again for
// the selected system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSpinBox>

#include "chart/chart_element.h"
#include "chart/chart_signal.h"
#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "charttools/f1_trader_system.h"
#include "charttools/swing_trader_system.h"
#include "charttools/ui/trade_signal_dlgs.h"
#include "road_fixture.h"
#include "settings/ui/settings_sheet.h"
#include "store/fields/field_set.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"
#include "studies/framework/study.h"
#include "studies/framework/study_commands.h"
#include "studies/framework/ui/param_ma.h"

namespace CV_TEST_NS {

constexpr int kCmdObjectProperty = 33447;
// The chart menu's simple moving average and its study type.
constexpr int kSimpleAverageCommand = 10830;
constexpr int kSimpleAverageType = 501;

class SignalRoadTest : public roadtest::ProgramTest {
 protected:
  // A one-minute chart of 00005 on a market that steps every 20 ms (or as
  // `server` says).
  CChartViewWnd* OpenMinuteChart(const std::vector<std::string>& server = {"--tick-ms", "20"}) {
    StartServer("2025-03-14T10:30:00", server);
    Start(true);
    if (!WaitOnline()) return nullptr;
    CChartViewWnd* wnd = NewChartFromFileMenu(QStringLiteral("00005"), 5);
    if (!wnd) return nullptr;
    if (!ChooseFromContextMenu(wnd, QStringLiteral("1 Minute Chart"))) return nullptr;
    CCorvantiViewChart& chart = wnd->GetChart();
    if (!Until(
            [&] {
              return chart.GetBarPeriod().GetType() == kPeriod1Minute && chart.GetSeries(0) &&
                     chart.GetSeries(0)->GetBarCount() > 20;
            },
            20000))
      return nullptr;
    return wnd;
  }

  // A one-minute chart on a still market: only the trades appended to
  // `trades` move the price, so a changed bar is published by the live
  // bars' timer, not by a second update. Without a market delay a trade's
  // time is the chart's newest minute. A slow line: the history replies
  // overtake the live bars' subscriptions. Loaded whole, so the studies and
  // systems see every bar.
  CChartViewWnd* OpenStillMinuteChart(const std::string& trades) {
    { std::ofstream(trades) << ""; }
    CChartViewWnd* wnd =
        OpenMinuteChart({"--tick-ms", "0", "--trades", trades, "--delay", "", "--item-delay-ms", "400"});
    if (!wnd || !wnd->GetChart().IsAutoUpdate() || !wnd->GetChart().GetPaneChart(0)) return nullptr;
    if (!Until([wnd] { return !wnd->GetChart().HasPendingRequests(); }, 20000)) return nullptr;
    return wnd;
  }

  static const CPriceBar* Newest(CCorvantiViewChart& chart) {
    const CPriceSeries* s = chart.GetSeries(0);
    return s && s->GetBarCount() > 0 ? s->PeekBar(s->GetBarCount() - 1) : nullptr;
  }

  // In the market's session the live bars open the forming minute at its
  // start with the last close: a trade then changes that bar in place.
  bool FormingMinuteOpened(CCorvantiViewChart& chart) {
    return Until([&chart] { return Newest(chart) && Newest(chart)->GetLiveState() == 1; }, 20000);
  }

  // A trade of 00005 well above the two newest bars' highs, once the live
  // bars' subscriptions are answered; its price (0 when it was not made).
  double TradeAboveTheNewestHighs(CCorvantiViewChart& chart, const std::string& trades) {
    const CPriceSeries& series = *chart.GetSeries(0);
    const int32_t bars = series.GetBarCount();
    if (bars < 2) return 0;
    const double high = std::max(series.PeekBar(bars - 1)->GetHigh(), series.PeekBar(bars - 2)->GetHigh());
    const double target = static_cast<double>(static_cast<int64_t>(high * 1.2 * 100)) / 100;
    if (!Until([] { return LiveBarFieldsAnswered("00005"); }, 20000)) {
      ADD_FAILURE() << "the live bars' subscriptions were never answered";
      return 0;
    }
    char line[64];
    std::snprintf(line, sizeof line, "00005 %.2f\n", target);
    { std::ofstream(trades, std::ios::app) << line; }
    return target;
  }

  // While it lives, the dialog of type D that opens is set by `fill` and
  // closed with OK (or cancelled).
  template <class D>
  class AnswerDialog {
   public:
    AnswerDialog(std::function<void(D&)> fill, bool ok = true) {
      QObject::connect(&m_timer, &QTimer::timeout, [this, fill, ok] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog) return;
        ++shown;
        if (fill) fill(*dialog);
        if (ok)
          dialog->accept();
        else
          dialog->reject();
      });
      m_timer.start(20);
    }
    int shown = 0;

   private:
    QTimer m_timer;
  };
};

TEST_F(SignalRoadTest, TheBreakoutSystemIsAddedFromTheChartMenuThroughItsDialog) {
  CChartViewWnd* wnd = OpenMinuteChart();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  // Live bars may rebuild the panes: the price element is asked for anew.
  auto price = [&chart] { return chart.GetPaneChart(0); };
  ASSERT_NE(price(), nullptr);

  // Cancelled: nothing is added.
  {
    AnswerDialog<CF1TraderDlg> cancel({}, false);
    ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("V-1 Edazaz Erirer")));
    EXPECT_EQ(cancel.shown, 1);
  }
  EXPECT_EQ(price()->GetSignalCount(), 0);

  // One-bar windows and the notice window on, as a user sets them.
  AnswerDialog<CF1TraderDlg> answer([](CF1TraderDlg& dialog) {
    dialog.BuyPeriodEdit()->setText(QStringLiteral("1"));
    dialog.SellPeriodEdit()->setText(QStringLiteral("1"));
    dialog.PopupBox()->setChecked(true);
    dialog.SoundBox()->setChecked(true);
  });
  ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("V-1 Edazaz Erirer")));
  ASSERT_EQ(answer.shown, 1);
  ASSERT_EQ(price()->GetSignalCount(), 1);
  auto* f1 = dynamic_cast<CF1TraderSystem*>(price()->GetSignal(0));
  ASSERT_NE(f1, nullptr);
  EXPECT_EQ(f1->m_buyPeriod, 1);
  EXPECT_EQ(f1->GetSignals().size(), static_cast<size_t>(chart.GetSeries(0)->GetBarCount()));
  EXPECT_EQ(f1->m_popupNotice, 1);
  const std::vector<int32_t>& codes = f1->GetSignals();
  EXPECT_GT(std::count_if(codes.begin(), codes.end(), [](int32_t code) { return code != 0; }), 0);

  // Its arrows are drawn with the chart (look at the picture).
  chart.Redraw(1);
  testsupport::GrabToPng(Frame(), "road_signal_breakout");
}

TEST_F(SignalRoadTest, TheSwingSystemColoursTheBarsAndItsDialogOpensAgain) {
  CChartViewWnd* wnd = OpenMinuteChart();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  // Live bars may rebuild the panes: the price element is asked for anew.
  auto price = [&chart] { return chart.GetPaneChart(0); };
  ASSERT_NE(price(), nullptr);
  {
    AnswerDialog<CSwingTraderDlg> answer([](CSwingTraderDlg& dialog) { dialog.PeriodSpin()->setValue(5); });
    ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("Swing Trader System")));
    ASSERT_EQ(answer.shown, 1);
  }
  auto* swing = dynamic_cast<CSwingTraderSystem*>(price()->GetSwingSignal());
  ASSERT_NE(swing, nullptr);
  EXPECT_EQ(swing->m_maPeriod, 5);
  const std::vector<int32_t>& codes = swing->GetSignals();
  EXPECT_EQ(codes.size(), static_cast<size_t>(chart.GetSeries(0)->GetBarCount()));
  EXPECT_TRUE(std::count(codes.begin(), codes.end(), 1) > 0 && std::count(codes.begin(), codes.end(), 2) > 0);
  testsupport::GrabToPng(Frame(), "road_signal_swing");

  // Offered once: the menu item is disabled now.
  const std::vector<QString> items = ContextMenuItems(wnd, QPoint(wnd->width() / 2, wnd->height() / 2));
  EXPECT_NE(std::find(items.begin(), items.end(), QStringLiteral("Swing Trader System (off)")), items.end());

  // The selected system's property command opens its dialog again.
  chart.SetSelectedObject(swing);
  AnswerDialog<CSwingTraderDlg> again([](CSwingTraderDlg& dialog) { dialog.OffsetSpin()->setValue(0); });
  wnd->OnCommand(kCmdObjectProperty);
  EXPECT_EQ(again.shown, 1);
  EXPECT_EQ(swing->m_offset, 0);
}

// A trade the quote server makes reaches the one-minute chart's newest bar
// as it forms, and the breakout system (windows of one bar, notice window
// on) announces the breakout through its notice window. The trade is a new
// high, so the window repaints whole instead of the newest bar alone.
TEST_F(SignalRoadTest, ALiveTradeReachesTheNewestBarAndItsBreakoutIsAnnounced) {
  const std::string trades = (home->Path() / "trades.txt").string();
  CChartViewWnd* wnd = OpenStillMinuteChart(trades);
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  auto price = [&chart] { return chart.GetPaneChart(0); };
  {
    AnswerDialog<CF1TraderDlg> answer([](CF1TraderDlg& dialog) {
      dialog.BuyPeriodEdit()->setText(QStringLiteral("1"));
      dialog.SellPeriodEdit()->setText(QStringLiteral("1"));
      dialog.PopupBox()->setChecked(true);
    });
    ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("V-1 Edazaz Erirer")));
    ASSERT_EQ(answer.shown, 1);
  }
  ASSERT_EQ(price()->GetSignalCount(), 1);
  auto* f1 = dynamic_cast<CF1TraderSystem*>(price()->GetSignal(0));
  ASSERT_NE(f1, nullptr);
  ASSERT_TRUE(FormingMinuteOpened(chart)) << "the live bars opened no forming minute";
  const int32_t bars = chart.GetSeries(0)->GetBarCount();
  const double target = TradeAboveTheNewestHighs(chart, trades);
  ASSERT_GT(target, 0);

  ASSERT_TRUE(Until([&] { return Newest(chart) && std::fabs(Newest(chart)->GetClose() - target) < 1e-6; }, 20000))
      << "the trade at " << target << " did not reach the newest bar; its close is "
      << (Newest(chart) ? Newest(chart)->GetClose() : -1.0) << ", bars " << chart.GetSeries(0)->GetBarCount()
      << " (were " << bars << ")\nthe server's log ends:\n"
      << ServerLogTail();
  EXPECT_EQ(chart.GetSeries(0)->GetBarCount(), bars) << "the trade opened a bar of its own";
  EXPECT_GE(Newest(chart)->GetHigh(), target);
  ASSERT_TRUE(Until([&] { return f1->GetNotice() && f1->GetNotice()->GetShownCount() > 0; }, 5000))
      << "no breakout notice";
  EXPECT_EQ(f1->GetSignals().back(), kSignalBuy);
  EXPECT_NE(f1->GetNotice()->GetMessage().find("Buy Signal"), std::string::npos) << f1->GetNotice()->GetMessage();
  chart.Redraw(1);
  testsupport::GrabToPng(Frame(), "road_signal_live_breakout");
}

// A moving average over the prices follows the forming minute's new high
// at once: its newest value is the mean of the closes it covers, the trade
// included, not the value from before the trade.
TEST_F(SignalRoadTest, TheMovingAveragesNewestValueFollowsALiveNewHigh) {
  const std::string trades = (home->Path() / "trades.txt").string();
  CChartViewWnd* wnd = OpenStillMinuteChart(trades);
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  QString average;
  for (const auto& [command, name] : GetStudyMenuCommands())
    if (command == kSimpleAverageCommand) average = QString::fromStdString(name);
  ASSERT_FALSE(average.isEmpty());
  // Five bars on the first line, as a user enters them in the sheet.
  {
    AnswerSheets sheet([](CSettingsSheet& opened) {
      if (auto* page = opened.findChild<CStdMAParaPage*>()) page->PeriodEdit(0)->setText(QStringLiteral("5"));
      Press(opened, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(ChooseFromContextMenu(wnd, average));
    ASSERT_EQ(sheet.shown, 1);
  }
  ASSERT_TRUE(Until([&] { return !chart.GetPaneStudies(0).empty(); }));
  auto* sma = dynamic_cast<CStudy*>(chart.GetPaneStudies(0).back().get());
  ASSERT_NE(sma, nullptr);
  ASSERT_EQ(sma->GetType(), kSimpleAverageType);
  // The first line's period (the periods count from 1).
  const int32_t period = sma->GetPeriod(1);
  ASSERT_EQ(period, 5);
  ASSERT_TRUE(FormingMinuteOpened(chart)) << "the live bars opened no forming minute";
  const double target = TradeAboveTheNewestHighs(chart, trades);
  ASSERT_GT(target, 0);
  ASSERT_TRUE(Until([&] { return Newest(chart) && std::fabs(Newest(chart)->GetClose() - target) < 1e-6; }, 20000));

  // The mean of the newest `period` closes, as the series holds them now.
  const auto expected = [&chart, period] {
    const CPriceSeries& s = *chart.GetSeries(0);
    double sum = 0;
    for (int32_t i = s.GetBarCount() - period; i < s.GetBarCount(); ++i) sum += s.PeekBar(i)->GetClose();
    return sum / period;
  };
  const auto newestValue = [sma] { return sma->GetValues(0).empty() ? 0.0 : sma->GetValues(0).back().value; };
  EXPECT_TRUE(Until([&] { return std::fabs(newestValue() - expected()) < 1e-6; }, 5000))
      << "the average's newest value " << newestValue() << ", the closes' mean " << expected();
  EXPECT_EQ(sma->GetValues(0).back().bar, chart.GetSeries(0)->GetBarCount() - 1);
}

}  // namespace CV_TEST_NS
