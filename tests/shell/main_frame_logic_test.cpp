// The main frame's timers and connection pump, without a window: what each
// tick does, the lost line, the retry of a failed attempt, a cancel, the
// end of an attempt at disconnect and the pending full page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link/client/data_managers.h"
#include "link/client/quote_client.h"
#include "link/client/run_time.h"
#include "link/connect/connection_controller.h"
#include "link/connect/connection_log.h"
#include "link/memory_port.h"
#include "link/session/link_framer.h"
#include "platform/files.h"
#include "settings/app_settings.h"
#include "shell/frame_logic.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

// Writes each call down as text, in order, so that tests can check what the frame logic asked for,
// how often and what came last. Opened files go to a list of their own and do not show up in
// `calls`.
class RecordingView : public CMainFrameView {
 public:
  void StartKeepAliveTimer() override { calls.push_back("start 800"); }
  void StopKeepAliveTimer() override { calls.push_back("stop 800"); }
  void ShowConnectionLog(CConnectionLogWnd&) override { calls.push_back("show log"); }
  void CloseConnectionLog() override { calls.push_back("close log"); }
  void AddMarqueeNews(int kind, int id) override {
    calls.push_back("marquee " + std::to_string(kind) + " " + std::to_string(id));
  }
  void StepMarquee() override { calls.push_back("marquee step"); }
  void SetQuickBarButton(int command, int image) override {
    calls.push_back("button " + std::to_string(command) + " " + std::to_string(image));
  }
  bool OpenFullPage(const std::filesystem::path& file) override {
    opened.push_back(file);
    return true;
  }
  // Counts exact matches of the whole text, numbers included.
  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }
  std::vector<std::string> calls;
  std::vector<std::filesystem::path> opened;
};

// Notes each connection state broadcast to the watchers. It writes to the fixture's vector by
// reference, so tests can read and clear the states while the watcher list owns the watcher.
class StateWatcher : public CNullWatcher {
 public:
  StateWatcher(int32_t id, std::vector<int>& states) : CNullWatcher(id), m_states(states) {}
  int OnConnectState(int state) override {
    m_states.push_back(state);
    return 0;
  }

 private:
  std::vector<int>& m_states;
};

// A controller whose states the test chooses: "Initialised" stays until the
// script says otherwise, and "Go Idle" (also a cancel) ends in "Idle".
class ScriptedController : public CConnectionController {
 public:
  explicit ScriptedController(std::shared_ptr<int32_t> next) : CConnectionController(100), m_next(std::move(next)) {}

 protected:
  // Other states go straight to CStateMachine, past CConnectionController's own handling, so that
  // entering a state does none of the real connection work.
  int32_t EnterState(int32_t state, int32_t previous) override {
    if (state == kGoIdle) return kIdle;
    return CStateMachine::EnterState(state, previous);
  }
  // A negative value keeps the current state; any other value is the state to move to at the next
  // poll. The pointer is shared, so a script also holds for controllers made later by a retry.
  int32_t PollState(int32_t state) override { return *m_next < 0 ? state : *m_next; }

 private:
  std::shared_ptr<int32_t> m_next;
};

// Runs the frame logic with a recording view, a settable clock and scripted controllers. No
// window, network or waiting is involved: a test changes `now`, `next` or the port and then calls
// OnTimer.
class MainFrameLogicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The values are in the order of the fields of `saved`. These settings are global and would
    // otherwise leak into other tests.
    saved = {AppSettings().m_bAutoReconnect, AppSettings().m_nGMT, AppSettings().m_strConnectionStatus};
    runTime = std::make_unique<CLinkRunTime>();
    SetWatcherList(&watchers);
    watchers.Add(std::make_unique<StateWatcher>(watchers.NextClientId(), states));
    logic = std::make_unique<CMainFrameLogic>(view);
    // The logic reads `now` through the lambda at each call, so a test passes time by adding to
    // it.
    logic->SetClock([this] { return now; });
    // `made` counts the connection attempts, as each one asks the factory for a new controller.
    logic->SetControllerFactory([this] {
      ++made;
      return std::make_unique<ScriptedController>(next);
    });
  }
  void TearDown() override {
    // The logic goes first: its destructor ends an attempt in progress, and for that it still
    // needs the run time's services, the watchers and the view.
    logic.reset();
    runTime.reset();
    // The list is a member of this fixture, so the global pointer to it must not outlive the test.
    SetWatcherList(nullptr);
    AppSettings().m_bAutoReconnect = saved.autoReconnect;
    AppSettings().m_nGMT = saved.gmt;
    AppSettings().m_strConnectionStatus = saved.status;
  }

  // A logged-in connection on a memory port.
  void GoOnline() {
    // Built from the bottom up, since the framer takes the port and the client takes the framer.
    // The services own all three, and a second call replaces them.
    CDataServices& s = runTime->Services();
    auto p = std::make_unique<CMemoryPort>(1 << 16);
    port = p.get();
    port->connected = 1;
    s.port.Reset(std::move(p));
    auto f = std::make_unique<CZipLinkFramer>(port);
    CZipLinkFramer* framer = f.get();
    s.framer.Reset(std::move(f));
    s.client.Reset(std::make_unique<CQuoteClient>(framer));
    s.SetReady(true);
  }

  struct {
    int32_t autoReconnect;
    int32_t gmt;
    std::string status;
  } saved;
  RecordingView view;
  CWatcherList watchers;
  std::vector<int> states;
  std::unique_ptr<CLinkRunTime> runTime;
  std::unique_ptr<CMainFrameLogic> logic;
  std::shared_ptr<int32_t> next = std::make_shared<int32_t>(-1);
  int made = 0;
  std::time_t now = 1'800'000'000;
  // Not owned. It is good only until the services drop or replace the port, so do not use it after
  // a disconnect.
  CMemoryPort* port = nullptr;
};

TEST_F(MainFrameLogicTest, TheOtherTimersDoOnlyTheirOwnWork) {
  GoOnline();
  logic->OnTimer(CMainFrameLogic::kTimerMarquee);
  EXPECT_EQ(view.calls, std::vector<std::string>{"marquee step"});
  view.calls.clear();

  // The keep-alive goes out with the next flush; nothing else happens.
  GetQuoteClient()->Flush();
  // Emptied first, so that whatever the next flush writes can only come from the keep-alive tick.
  port->outbox.clear();
  logic->OnTimer(CMainFrameLogic::kTimerKeepAlive);
  EXPECT_TRUE(view.calls.empty());
  GetQuoteClient()->Flush();
  EXPECT_FALSE(port->outbox.empty());

  // The status clock's tick and unknown ids do nothing in the frame.
  port->outbox.clear();
  for (int id : {static_cast<int>(CMainFrameLogic::kTimerStatusClock), 1, 4097}) logic->OnTimer(id);
  GetQuoteClient()->Flush();
  EXPECT_TRUE(port->outbox.empty());
  EXPECT_TRUE(view.calls.empty());
  EXPECT_EQ(logic->GetController(), nullptr);
  EXPECT_TRUE(logic->IsOnline());

  // Without a session the keep-alive tick is harmless.
  logic->Disconnect();
  logic->OnTimer(CMainFrameLogic::kTimerKeepAlive);
}

TEST_F(MainFrameLogicTest, APumpTickWhileOnlineShowsTheOnlineButton) {
  // The recorded text holds the button's command, 10640, and its image: 19 when online, 0 when
  // offline.
  GoOnline();
  logic->OnTimer(CMainFrameLogic::kTimerPump);
  EXPECT_EQ(logic->GetQuickBarImage(), CMainFrameLogic::kImageOnline);
  EXPECT_EQ(view.Count("button 10640 19"), 1);
  EXPECT_TRUE(logic->IsOnline());
}

TEST_F(MainFrameLogicTest, ALostLineWithAutoReconnectReconnectsOnTheSameTick) {
  AppSettings().m_bAutoReconnect = 1;
  GoOnline();
  // The line is cut only at the port. The logic has to find that out by itself on its next pump
  // tick.
  port->connected = 0;
  logic->OnTimer(CMainFrameLogic::kTimerPump);

  ASSERT_NE(logic->GetController(), nullptr);
  EXPECT_EQ(made, 1);
  // The script's -1 holds the new controller in its first state, which shows that the tick started
  // an attempt and did not finish it.
  EXPECT_EQ(logic->GetController()->GetState(), CConnectionController::kInitialised);
  EXPECT_TRUE(logic->IsKeepAliveRunning());
  EXPECT_FALSE(logic->IsOnline());
  // The connect's own log, not the lost-line notice.
  ASSERT_NE(logic->GetConnectionLog(), nullptr);
  EXPECT_NE(logic->GetConnectionLog()->GetText().find("Starting connection"), std::string::npos);
  EXPECT_EQ(logic->GetConnectionLog()->GetText().find("Connection Lost."), std::string::npos);
  // The loss is told once: one offline broadcast, one marquee notice.
  EXPECT_EQ(states, std::vector<int>{kStateOffline});
  EXPECT_EQ(view.Count("marquee 69 11225"), 1);
  EXPECT_EQ(GetLinkPort(), nullptr);
  EXPECT_EQ(logic->GetQuickBarImage(), CMainFrameLogic::kImageOffline);
}

TEST_F(MainFrameLogicTest, ALostLineIsNotReconnectedAfterARefusalOrWithoutAutoReconnect) {
  struct Case {
    const char* what;
    int autoReconnect;
    bool doubleLogin;
    bool refused;
  };
  // The cases share one logic object, so both flags are set in each round and the recordings are
  // cleared. In the last two, auto-reconnect is on and only the flag holds the attempt back.
  for (const Case& c : {Case{"auto-reconnect off", 0, false, false}, Case{"double login", 1, true, false},
                        Case{"access refused", 1, false, true}}) {
    SCOPED_TRACE(c.what);
    AppSettings().m_bAutoReconnect = c.autoReconnect;
    logic->SetDoubleLogin(c.doubleLogin);
    logic->SetAccessRefused(c.refused);
    states.clear();
    view.calls.clear();
    GoOnline();
    port->connected = 0;
    logic->OnTimer(CMainFrameLogic::kTimerPump);
    EXPECT_EQ(logic->GetController(), nullptr);
    EXPECT_FALSE(logic->IsKeepAliveRunning());
    ASSERT_NE(logic->GetConnectionLog(), nullptr);
    // The log tells the two outcomes apart: here the lost-line notice stays, whereas a reconnect
    // replaces it with the log of the new attempt.
    const std::string& text = logic->GetConnectionLog()->GetText();
    EXPECT_NE(text.find("Connection Lost."), std::string::npos);
    EXPECT_EQ(text.find("Initializing"), std::string::npos);
    EXPECT_EQ(states, std::vector<int>{kStateOffline});
    EXPECT_EQ(view.Count("marquee 69 11225"), 1);
    // Nothing more happens on the next ticks.
    logic->OnTimer(CMainFrameLogic::kTimerPump);
    EXPECT_EQ(view.Count("marquee 69 11225"), 1);
  }
  // Checked after the loop, as the count runs over all three cases.
  EXPECT_EQ(made, 0);
}

TEST_F(MainFrameLogicTest, AFailedAttemptIsRetriedOnlyAfterMoreThanTwentySeconds) {
  AppSettings().m_bAutoReconnect = 1;
  logic->Connect();
  ASSERT_EQ(made, 1);
  EXPECT_TRUE(logic->IsKeepAliveRunning());
  *next = CConnectionController::kIdle;
  logic->OnTimer(CMainFrameLogic::kTimerPump);  // the first failure starts the wait
  EXPECT_EQ(AppSettings().m_strConnectionStatus, "Idle");
  EXPECT_EQ(logic->GetQuickBarImage(), CMainFrameLogic::kImageOffline);
  // The failed controller is kept while the retry is pending; without a retry it is dropped, as
  // the test after this one shows.
  ASSERT_NE(logic->GetController(), nullptr);

  now += 20;
  logic->OnTimer(CMainFrameLogic::kTimerPump);
  EXPECT_EQ(made, 1) << "exactly 20 s is not yet more than 20 s";

  now += 1;
  *next = -1;
  logic->OnTimer(CMainFrameLogic::kTimerPump);
  EXPECT_EQ(made, 2);
  ASSERT_NE(logic->GetController(), nullptr);
  EXPECT_EQ(logic->GetController()->GetState(), CConnectionController::kInitialised);
  EXPECT_TRUE(logic->IsKeepAliveRunning());

  // The next failure waits from this retry on.
  *next = CConnectionController::kIdle;
  // The wait counts from the retry and not from this failure. With the retry at second 21, the
  // failure is seen at 36, the tick at 41 is exactly 20 seconds after the retry and does nothing,
  // and the one at 42 makes the third attempt.
  now += 15;
  logic->OnTimer(CMainFrameLogic::kTimerPump);
  now += 5;
  logic->OnTimer(CMainFrameLogic::kTimerPump);
  EXPECT_EQ(made, 2);
  now += 1;
  logic->OnTimer(CMainFrameLogic::kTimerPump);
  EXPECT_EQ(made, 3);
}

TEST_F(MainFrameLogicTest, ACancelledOrUnretriedFailureStopsTheKeepAliveAndStaysOffline) {
  // A cancel must win even with auto-reconnect on, so that round has it on, and its controller
  // would otherwise just stay in its first state. The other round fails by itself with
  // auto-reconnect off.
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "auto-reconnect off");
    AppSettings().m_bAutoReconnect = cancel ? 1 : 0;
    made = 0;
    *next = cancel ? -1 : CConnectionController::kIdle;
    logic->Connect();
    ASSERT_NE(logic->GetConnectionLog(), nullptr);
    // The cancel is only noted in the log; the pump tick that follows acts on it.
    if (cancel) logic->GetConnectionLog()->Cancel();
    logic->OnTimer(CMainFrameLogic::kTimerPump);
    EXPECT_EQ(logic->GetController(), nullptr);
    EXPECT_FALSE(logic->IsKeepAliveRunning());
    EXPECT_EQ(view.calls.back(), "stop 800");
    EXPECT_FALSE(logic->IsOnline());
    // Well past the 20 seconds after which a failure would be retried, so a retry still pending
    // would show up in `made`.
    now += 60;
    logic->OnTimer(CMainFrameLogic::kTimerPump);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(logic->GetController(), nullptr);
  }
}

TEST_F(MainFrameLogicTest, LoggedInDropsTheControllerAndItsLog) {
  logic->Connect();
  *next = CConnectionController::kReady;
  logic->OnTimer(CMainFrameLogic::kTimerPump);
  EXPECT_EQ(logic->GetController(), nullptr);
  EXPECT_EQ(logic->GetConnectionLog(), nullptr);
  EXPECT_EQ(view.calls.back(), "close log");
  EXPECT_EQ(AppSettings().m_strConnectionStatus, "Ready");
  // The session goes on without the controller and still needs its keep-alive.
  EXPECT_TRUE(logic->IsKeepAliveRunning());
}

TEST_F(MainFrameLogicTest, DisconnectEndsAnAttemptInProgress) {
  logic->Connect();
  ASSERT_NE(logic->GetController(), nullptr);
  // Stands in for the port that a real attempt would have opened, as the scripted controller opens
  // none. Disconnect has to remove it as well.
  runTime->Services().port.Reset(std::make_unique<CMemoryPort>());
  logic->Disconnect();
  EXPECT_EQ(logic->GetController(), nullptr);
  EXPECT_EQ(logic->GetConnectionLog(), nullptr);
  EXPECT_EQ(GetLinkPort(), nullptr);
  EXPECT_FALSE(logic->IsKeepAliveRunning());
  EXPECT_EQ(view.Count("marquee 69 11225"), 1);
  EXPECT_EQ(view.calls.back(), "button 10640 0");
  // Later ticks find nothing to step.
  logic->OnTimer(CMainFrameLogic::kTimerPump);
  EXPECT_EQ(made, 1);

  // The frame going away mid-attempt ends the attempt too.
  logic->Connect();
  runTime->Services().port.Reset(std::make_unique<CMemoryPort>());
  // The view is a member of the fixture and outlives the logic, so the calls made by the
  // destructor are recorded too.
  logic.reset();
  EXPECT_EQ(GetLinkPort(), nullptr);
  EXPECT_EQ(view.calls.back(), "button 10640 0");
}

TEST_F(MainFrameLogicTest, ThePendingFullPageOpensOnlyABareNameInTheProgramFolder) {
  testsupport::TempHome home("cvframe");
  CDataServices::CManagers& managers = runTime->Services().Managers();
  managers.symbolDirectory.Reset(std::make_unique<CSymbolDirectory>());
  // The alias is what names the page's file; the code only finds the record.
  auto store = [](const std::string& code, const std::string& alias) {
    GetSymbolDirectory()->StoreRecord(
        std::make_unique<CSymbolRecord>(code, "", "", "Page", "", "", 1, "", 'P', ' ', alias, 1));
  };
  store("FP1", "market.fp");
  store("FP2", "../outside.fp");
  store("FP3", "");

  logic->SetPendingFullPage("FP9");  // no record yet: it waits
  logic->OnTimer(CMainFrameLogic::kTimerPump);
  EXPECT_TRUE(logic->HasPendingFullPage());
  EXPECT_TRUE(view.opened.empty());

  // A request whose record exists is used up on the next tick whether or not its file is opened,
  // so a refused name is not tried again on each tick.
  for (const char* code : {"FP1", "FP2", "FP3"}) {
    logic->SetPendingFullPage(code);
    logic->OnTimer(CMainFrameLogic::kTimerPump);
    EXPECT_FALSE(logic->HasPendingFullPage()) << code;
  }
  // Only "market.fp" opens. The name that climbs out of the folder and the empty one are dropped
  // without a call to the view.
  ASSERT_EQ(view.opened.size(), 1u);
  EXPECT_EQ(view.opened[0], GetProgramFolder() / "market.fp");
}

TEST_F(MainFrameLogicTest, PaneTextsFollowTheServerClockOnlineAndTheComputerOffline) {
  AppSettings().m_nGMT = -330;
  now = 1797350400;  // 2026-12-15 16:00:00 UTC
  // Offline, the call also writes the computer's time into the shared server clock: 16:00 UTC
  // there, and 21:30 in the panes after the 330 minutes are added.
  CMainFrameLogic::PaneTexts offline = logic->UpdatePaneTexts();
  EXPECT_EQ(offline.date, "15 Dec 26 ");
  EXPECT_EQ(offline.time, "09:30:00PM ");
  EXPECT_EQ(GetServerClock().serverTime, CTimeKey(2026, 12, 15, 16, 0, 0));

  GoOnline();
  uint32_t tick = 5000;
  logic->SetTickSource([&tick] { return tick; });
  CServerClock& clock = runTime->ServerClock();
  clock.userTime = CTimeKey(2027, 1, 2, 11, 59, 59);
  // 5000 - 3500 = 1500 ms since receipt adds one whole second, which takes 11:59:59 to noon. The
  // date in 2027 shows that the computer's clock is not used.
  clock.receiptTick = 3500;
  CMainFrameLogic::PaneTexts online = logic->UpdatePaneTexts();
  EXPECT_EQ(online.date, "02 Jan 27 ");
  EXPECT_EQ(online.time, "12:00:00PM ");
  // Online the record is the server's: the panes never write it.
  EXPECT_EQ(clock.userTime, CTimeKey(2027, 1, 2, 11, 59, 59));
}

}  // namespace CV_TEST_NS
