// The timed state machine: time-outs counted in ticks, polling, redirects
// from enter hooks, forced states and time-out changes while one runs.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "link/connect/state_machine.h"

namespace CV_TEST_NS {

// Records every hook call; states 1..4 are added, 1 with a 30000 ms
// time-out that goes to 2, 3 without a time-out.
class CRecordingMachine : public CStateMachine {
 public:
  CRecordingMachine() : CStateMachine(100) {
    AddState(0, "Zero", -1, 0);
    AddState(1, "Waiting", 30000, 2);
    AddState(2, "Timed out", -1, 0);
    AddState(3, "Polled", 0, 0);
    AddState(6, "Far", 250, 6);
  }
  std::vector<std::string> calls;
  int32_t pollAnswer = -2;               // -2: stay
  std::map<int32_t, int32_t> redirects;  // enter hook: from -> to
  int32_t timeoutAnswer = -2;            // -2: base behaviour

 protected:
  int32_t EnterState(int32_t state, int32_t previous) override {
    calls.push_back("enter " + std::to_string(state) + " from " + std::to_string(previous));
    if (auto it = redirects.find(state); it != redirects.end()) return it->second;
    return CStateMachine::EnterState(state, previous);
  }
  int32_t PollState(int32_t state) override {
    calls.push_back("poll " + std::to_string(state));
    return pollAnswer == -2 ? state : pollAnswer;
  }
  int32_t OnStateTimeout(int32_t state) override {
    calls.push_back("timeout " + std::to_string(state));
    return timeoutAnswer == -2 ? CStateMachine::OnStateTimeout(state) : timeoutAnswer;
  }
};

TEST(StateMachine, FreshMachineStandsInStateZeroWithoutEnteringIt) {
  CRecordingMachine m;
  EXPECT_EQ(m.GetState(), 0);
  EXPECT_EQ(m.GetRemainingTime(), -1);
  EXPECT_TRUE(m.calls.empty());
  EXPECT_EQ(m.GetStateName(1), "Waiting");
  // Ids never added, skipped over, beyond the end or negative have no entry.
  for (int32_t id : {4, 5, 7, 100, -1}) EXPECT_EQ(m.GetStateName(id), "Unknown State") << id;
}

TEST(StateMachine, TimeoutFiresOnTheTickThatUsesItUp) {
  CRecordingMachine m;
  m.SetState(1);
  for (int i = 1; i < 300; ++i) {
    m.Tick();
    ASSERT_EQ(m.GetState(), 1) << "tick " << i;
  }
  m.calls.clear();
  m.Tick();  // the 300th tick after entering
  EXPECT_EQ(m.GetState(), 2);
  EXPECT_EQ(m.calls, (std::vector<std::string>{"timeout 1", "enter 2 from 1"}));
  // Not a multiple of the tick: 250 ms fires on the third tick.
  m.SetState(6);
  m.Tick();
  m.Tick();
  EXPECT_EQ(m.GetRemainingTime(), 50);
  m.calls.clear();
  m.Tick();
  EXPECT_EQ(m.calls.front(), "timeout 6");
}

TEST(StateMachine, StatesWithoutTimeoutArePolledOnEveryTick) {
  CRecordingMachine m;
  for (int32_t state : {2, 3}) {  // time-out -1 and 0
    m.SetState(state);
    m.calls.clear();
    for (int i = 0; i < 1000; ++i) m.Tick();
    EXPECT_EQ(m.GetState(), state);
    EXPECT_EQ(m.calls.size(), 1000u);
    EXPECT_EQ(m.calls.back(), "poll " + std::to_string(state));
  }
  // A poll that answers another state enters it; the same state causes no entry.
  m.pollAnswer = 1;
  m.calls.clear();
  m.Tick();
  EXPECT_EQ(m.GetState(), 1);
  EXPECT_EQ(m.calls, (std::vector<std::string>{"poll 3", "enter 1 from 3"}));
}

TEST(StateMachine, TimeoutThatAnswersTheSameStateEntersItAgainWithTheFullTime) {
  CRecordingMachine m;
  m.timeoutAnswer = 6;
  m.SetState(6);
  m.Tick();
  m.Tick();
  m.calls.clear();
  m.Tick();
  EXPECT_EQ(m.calls, (std::vector<std::string>{"timeout 6", "enter 6 from 6"}));
  EXPECT_EQ(m.GetRemainingTime(), 250);
}

TEST(StateMachine, EnterHookRedirectsWithinOneSetState) {
  CRecordingMachine m;
  m.redirects = {{1, 3}};
  EXPECT_EQ(m.SetState(1), 3);
  EXPECT_EQ(m.calls, (std::vector<std::string>{"enter 1 from 0", "enter 3 from 1"}));
  EXPECT_EQ(m.GetRemainingTime(), 0);
}

TEST(StateMachine, EndlessRedirectStopsTheMachineInsteadOfHanging) {
  CRecordingMachine m;
  m.redirects = {{1, 3}, {3, 1}};
  EXPECT_EQ(m.SetState(1), -1);
  m.calls.clear();
  m.Tick();
  EXPECT_TRUE(m.calls.empty());
}

TEST(StateMachine, NegativeStateStopsUntilSetAgain) {
  CRecordingMachine m;
  m.SetState(1);
  m.SetState(-1);
  EXPECT_EQ(m.GetState(), -1);
  EXPECT_EQ(m.GetRemainingTime(), -1);
  m.calls.clear();
  for (int i = 0; i < 500; ++i) m.Tick();
  EXPECT_TRUE(m.calls.empty());
  EXPECT_EQ(m.SetState(3), 3);
  // A state without entry times out to -1 through the base handler.
  m.timeoutAnswer = -2;
  m.SetState(6);
  m.SetStateTimeout(100, 6);
  m.Tick();
  EXPECT_EQ(m.GetState(), 6);  // its next state is itself
}

TEST(StateMachine, ChangedTimeoutMovesTheRunningTimeByTheDifference) {
  CRecordingMachine m;
  m.SetState(1);
  for (int i = 0; i < 100; ++i) m.Tick();
  EXPECT_EQ(m.GetRemainingTime(), 20000);
  ASSERT_NE(m.SetStateTimeout(25000, -1), nullptr);
  EXPECT_EQ(m.GetRemainingTime(), 15000);
  EXPECT_EQ(m.SetStateTimeout(1000, 4), nullptr);  // no entry
  // Another state's time-out changes without touching the running time.
  m.SetStateTimeout(7000, 2);
  EXPECT_EQ(m.GetRemainingTime(), 15000);
  // Shortened below what has run: the time is used up, so the state is
  // polled from now on and never times out.
  m.SetStateTimeout(5000, -1);
  EXPECT_EQ(m.GetRemainingTime(), -5000);
  m.calls.clear();
  m.Tick();
  EXPECT_EQ(m.calls, (std::vector<std::string>{"poll 1"}));
  // Entering again loads the changed time-out.
  m.SetState(1);
  EXPECT_EQ(m.GetRemainingTime(), 5000);
}

}  // namespace CV_TEST_NS
