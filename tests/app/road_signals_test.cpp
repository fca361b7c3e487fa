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
#include "store/fields/field_set.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"

namespace CV_TEST_NS {

constexpr int kCmdObjectProperty = 33447;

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
// on) announces the breakout through its notice window.
TEST_F(SignalRoadTest, ALiveTradeReachesTheNewestBarAndItsBreakoutIsAnnounced) {
  const std::string trades = (home->Path() / "trades.txt").string();
  { std::ofstream(trades) << ""; }
  // A still market: only the test's one trade moves the price, so the bar
  // is published by the live bars' timer, not by a second update. Without
  // a market delay the trade's time is the chart's newest minute. A slow
  // line: the history replies overtake the live bars' subscriptions.
  CChartViewWnd* wnd = OpenMinuteChart({"--tick-ms", "0", "--trades", trades, "--delay", "", "--item-delay-ms", "400"});
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  auto price = [&chart] { return chart.GetPaneChart(0); };
  ASSERT_NE(price(), nullptr);
  ASSERT_TRUE(chart.IsAutoUpdate());
  // Loaded whole, so the system sees every bar.
  ASSERT_TRUE(Until([&] { return !chart.HasPendingRequests(); }, 20000));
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
  const CPriceSeries& series = *chart.GetSeries(0);
  const int32_t bars = series.GetBarCount();
  ASSERT_GT(bars, 2);
  const double high = std::max(series.PeekBar(bars - 1)->GetHigh(), series.PeekBar(bars - 2)->GetHigh());
  char line[64];
  const double target = static_cast<double>(static_cast<int64_t>(high * 1.2 * 100)) / 100;
  std::snprintf(line, sizeof line, "00005 %.2f\n", target);
  ASSERT_TRUE(Until([] { return LiveBarFieldsAnswered("00005"); }, 20000))
      << "the live bars' subscriptions were never answered";
  { std::ofstream(trades, std::ios::app) << line; }

  const auto newest = [&chart] {
    const CPriceSeries* s = chart.GetSeries(0);
    return s && s->GetBarCount() > 0 ? s->PeekBar(s->GetBarCount() - 1) : nullptr;
  };
  ASSERT_TRUE(Until([&] { return newest() && std::fabs(newest()->GetClose() - target) < 1e-6; }, 20000))
      << "the trade at " << target << " did not reach the newest bar; its close is "
      << (newest() ? newest()->GetClose() : -1.0) << ", bars " << chart.GetSeries(0)->GetBarCount() << " (were " << bars
      << ")\nthe server's log ends:\n"
      << ServerLogTail();
  EXPECT_GE(newest()->GetHigh(), target);
  ASSERT_TRUE(Until([&] { return f1->GetNotice() && f1->GetNotice()->GetShownCount() > 0; }, 5000))
      << "no breakout notice";
  EXPECT_EQ(f1->GetSignals().back(), kSignalBuy);
  EXPECT_NE(f1->GetNotice()->GetMessage().find("Buy Signal"), std::string::npos) << f1->GetNotice()->GetMessage();
  chart.Redraw(1);
  testsupport::GrabToPng(Frame(), "road_signal_live_breakout");
}

}  // namespace CV_TEST_NS
