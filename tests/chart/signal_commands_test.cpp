// The trade-signal commands of the chart: a system is made, given its
// defaults and its dialog, and on OK put on the price pane; one swing
// system to a chart; the selected system is deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_element.h"
#include "chart/chart_signal.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "history/core/timekey.h"
#include "support/chart_host_fake.h"
#include "support/chart_part_fakes.h"

namespace CV_TEST_NS {

// The tests show how these ids map to the kind passed to the factory: this one asks for kind 0,
// the swing command for kind 1.
constexpr int kCmdF1 = 10930;
constexpr int kCmdSwing = 10931;
constexpr int kCmdDeleteSelected = 11000;

// A system that notes what the view does with it.
class NotedSystem : public CTradeSignal {
 public:
  NotedSystem(int kind, std::vector<std::string>* log) : m_kind(kind), m_log(log) {}
  // Logging destruction shows when the owner lets go of a system. The log must therefore outlive
  // every system that points to it.
  ~NotedSystem() override { m_log->push_back("deleted"); }
  int GetSystemKind() const override { return m_kind; }
  void LoadDefaultParams() override { m_log->push_back("defaults"); }
  void SaveDefaultParams() override { m_log->push_back("saved"); }
  // GetView tells a compute made before the system is bound to a chart from one made after, so the
  // log captures the order of binding and computing.
  void Compute() override { m_log->push_back(GetView() ? "compute attached" : "compute"); }

 private:
  int m_kind;
  std::vector<std::string>* m_log;
};

// Registers itself on construction and clears the registration on destruction, so keep one
// instance alive at a time: destroying a second would also unregister the first.
class AnsweringWindows : public CTradeSignalWindows {
 public:
  AnsweringWindows() { SetTradeSignalWindows(this); }
  ~AnsweringWindows() override { SetTradeSignalWindows(nullptr); }
  std::unique_ptr<CTradeSignalNotice> MakeNotice() override { return std::make_unique<CTradeSignalNotice>(); }
  void PlayAlert() override {}
  // Answers at once with `ok`, standing in for the user's OK or Cancel, and leaves the system's
  // parameters untouched.
  bool RunParamsDialog(CTradeSignal&) override {
    ++dialogs;
    return ok;
  }
  bool ok = true;
  int dialogs = 0;
};

// Members are destroyed in reverse order of declaration, so the order below matters: `commands`
// and `hosts` go before the view, and the view before the log and the windows.
struct SignalCommandsTest : ::testing::Test {
  SignalCommandsTest() {
    hosts.Attach(view);
    // A fixed time keeps the tests independent of the real clock.
    hosts.serverTime = [] { return CTimeKey(2026, 3, 2, 10, 0, 0); };
    hosts.setStatusText = [this](int id, const std::string& text) { said.push_back(std::to_string(id) + " " + text); };
    commands.makeTradeSignal = [this](int kind) -> std::unique_ptr<CTradeSignal> {
      // Noted when the system is requested, so a system that is later cancelled still counts in
      // `made`.
      made.push_back(kind);
      return std::make_unique<NotedSystem>(kind, &log);
    };
    view.SetPaneKind(0, kPaneCandle);
    view.AddPaneSeries(0, 0);
    view.CreatePaneChart(0, kPaneCandle);
  }
  // Dereferences without a check, so it relies on the constructor having created the chart of pane
  // 0.
  CChart& Price() { return *view.GetPaneChart(0); }

  // The log outlives the view, whose element deletes the systems.
  AnsweringWindows windows;
  std::vector<int> made;
  std::vector<std::string> log;
  std::vector<std::string> said;
  CCorvantiViewChart view;
  testsupport::ChartHostFake hosts;
  testsupport::ChartCommandHostFake commands{view};
};

// The command returns true even when the dialog is cancelled. The system made for it is then
// destroyed without being computed or saved.
TEST_F(SignalCommandsTest, OkAddsTheSystemAndCancelLeavesTheChartAlone) {
  windows.ok = false;
  EXPECT_TRUE(view.OnChartCommand(kCmdF1));
  EXPECT_EQ(Price().GetSignalCount(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"defaults", "deleted"}));

  windows.ok = true;
  // Drops the entries of the cancelled run, so the next check sees only the accepted one.
  log.clear();
  view.OnChartCommand(kCmdF1);
  ASSERT_EQ(Price().GetSignalCount(), 1);
  // Defaults, the dialog's recompute (still unbound) and save, then bound
  // to the chart and computed there.
  EXPECT_EQ(log, (std::vector<std::string>{"defaults", "compute", "saved", "compute attached"}));
  // Any number of breakout systems.
  view.OnChartCommand(kCmdF1);
  EXPECT_EQ(Price().GetSignalCount(), 2);
  // Three requests for two systems on the chart: the first 0 belongs to the cancelled dialog.
  EXPECT_EQ(made, (std::vector<int>{0, 0, 0}));
}

// The second swing command is refused before the factory is called: `made` still holds a single 1,
// the count stays at 1, and a status message gives the reason.
TEST_F(SignalCommandsTest, OneSwingSystemToAChart) {
  EXPECT_TRUE(view.IsChartCommandEnabled(kCmdSwing));
  view.OnChartCommand(kCmdSwing);
  ASSERT_TRUE(Price().HasSwingSignal());
  EXPECT_FALSE(view.IsChartCommandEnabled(kCmdSwing));
  // The limit applies to swing systems only, so the other command stays enabled.
  EXPECT_TRUE(view.IsChartCommandEnabled(kCmdF1));
  view.OnChartCommand(kCmdSwing);
  EXPECT_EQ(Price().GetSignalCount(), 1);
  EXPECT_EQ(made, std::vector<int>{1});
  EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const std::string& text) {
    return text.find("a swing system already") != std::string::npos;
  })) << ::testing::PrintToString(said);

  // Without prices there is nothing to put a system on: it is said.
  CCorvantiViewChart bare;
  std::vector<std::string> bareSaid;
  testsupport::ChartHostFake bareHosts(bare);
  bareHosts.setStatusText = [&](int, const std::string& text) { bareSaid.push_back(text); };
  testsupport::ChartCommandHostFake bareCommands(bare);
  // The copied callback still captures this fixture, so anything it made for `bare` would be noted
  // in the fixture's `made` and `log`.
  bareCommands.makeTradeSignal = commands.makeTradeSignal;
  // The command is enabled even without prices; the refusal comes only when it runs, as a status
  // text.
  EXPECT_TRUE(bare.IsChartCommandEnabled(kCmdSwing));
  bare.OnChartCommand(kCmdSwing);
  EXPECT_TRUE(std::any_of(bareSaid.begin(), bareSaid.end(), [](const std::string& text) {
    return text.find("shows no prices") != std::string::npos;
  })) << ::testing::PrintToString(bareSaid);
}

// With two systems on the chart, deletion must remove the selected one and leave the other. The
// single "deleted" entry proves that exactly one was destroyed.
TEST_F(SignalCommandsTest, TheSelectedSystemIsDeleted) {
  view.OnChartCommand(kCmdF1);
  view.OnChartCommand(kCmdSwing);
  ASSERT_EQ(Price().GetSignalCount(), 2);
  // A non-owning pointer that dangles once the delete command has run, so it is not used after
  // that.
  CTradeSignal* swing = Price().GetSwingSignal();
  view.SetSelectedObject(swing);
  log.clear();
  view.OnChartCommand(kCmdDeleteSelected);
  EXPECT_EQ(Price().GetSignalCount(), 1);
  EXPECT_FALSE(Price().HasSwingSignal());
  // The selection must be cleared along with the system, or the view would keep a pointer to a
  // destroyed object.
  EXPECT_EQ(view.GetSelectedObject(), nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"deleted"});
  // Deleting the swing system frees its place, so another can be added.
  EXPECT_TRUE(view.IsChartCommandEnabled(kCmdSwing));
}

}  // namespace CV_TEST_NS
