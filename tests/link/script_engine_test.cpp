// The script engine on a memory port: the built-in TCP/IP login byte for
// byte, waits and their time-outs counted in ticks, the modem answer,
// jumps, conditions, and a loop that never waits.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "link/connect/dial_script.h"
#include "link/connect/named_entry_list.h"
#include "link/connect/script_engine.h"
#include "link/memory_port.h"

namespace CV_TEST_NS {

// Makes FindEntry public, so that tests can look at the time-out of a state.
class TestEngine : public CScriptEngine {
 public:
  using CScriptEngine::CScriptEngine;
  using CStateMachine::FindEntry;
};

// A script of the given lines run on a memory port with a 100 ms tick.
struct ScriptRun {
  // The engine gets pointers to the port and script members, so a ScriptRun must stay where it was
  // built. Changes a test makes to the script before Start are seen by the engine.
  explicit ScriptRun(std::initializer_list<const char*> lines) {
    for (const char* line : lines) script.AddAction(std::string_view(line));
    engine = std::make_unique<TestEngine>(&port, &script, 100);
  }
  explicit ScriptRun(const CDialScript& s) : script(s) { engine = std::make_unique<TestEngine>(&port, &script, 100); }
  // Ticks until the status is no longer running, at most `max` times;
  // returns the number of ticks.
  int TickUntilDone(int max) {
    // Counts from 1. The status is looked at after a tick, so a script that Start already finished
    // still costs one; -1 means it was still running after `max` ticks.
    for (int i = 1; i <= max; ++i) {
      engine->Tick();
      if (engine->GetStatus() != CScriptEngine::kRunning) return i;
    }
    return -1;
  }
  std::string State() const { return engine->GetStateName(engine->GetState()); }

  // The port and the script are declared before the engine, so they are destroyed after it and its
  // pointers hold for its whole life.
  CMemoryPort port;
  CDialScript script;
  std::unique_ptr<TestEngine> engine;
};

// Returns a copy, so the script outlives the list. The name must be one that LoadDefaults adds,
// because the result of the search is dereferenced unchecked.
CDialScript BuiltIn(CScriptList& list, const char* name) {
  list.LoadDefaults();
  return *list.FindByName(name);
}

TEST(ScriptEngine, BuiltInTcpLoginAnswersThePromptByteForByte) {
  CLoginScriptList logins;
  ScriptRun r(BuiltIn(logins, "TCP/IP login to Larkspire"));
  r.engine->Start();
  EXPECT_EQ(r.State(), "Wait for Data");
  EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kRunning);
  r.engine->Tick();
  EXPECT_EQ(r.port.outbox, "");

  r.port.inbox = "\r\nSELECT:";
  r.engine->Tick();
  EXPECT_EQ(r.port.outbox, "LSTP\r");  // exactly: no line feed, no blank
  EXPECT_EQ(r.State(), "Wait for Data");
  // The engine now stands at the second wait, three actions after the first.
  EXPECT_EQ(r.engine->GetActionIndex(), 3);

  r.port.inbox = "\r\nSubscriber: ";
  r.engine->Tick();
  EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kDone);
  EXPECT_EQ(r.State(), "Script Done");
  EXPECT_EQ(r.port.outbox, "LSTP\r");
  // What followed the prompt stays in the port for the next reader.
  char rest[8] = {};
  // The match ends with the last letter of the prompt and the engine reads no further, so the
  // colon and the blank are still there.
  EXPECT_EQ(r.port.Read(rest, sizeof rest, 1), 2);
  EXPECT_EQ(std::string(rest, 2), ": ");
}

TEST(ScriptEngine, SubscriberPromptFirstContinuesAfterTheSecondWait) {
  CLoginScriptList logins;
  ScriptRun r(BuiltIn(logins, "TCP/IP login to Larkspire"));
  r.engine->Start();
  // The first wait also watches for the text of the second one. Seeing it, the script goes on
  // behind the second wait and the answer is not sent.
  r.port.inbox = "subscriber";  // compared without regard to case
  r.engine->Tick();
  EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kDone);
  EXPECT_EQ(r.port.outbox, "");
}

TEST(ScriptEngine, NoPromptTimesOutOnTheThirtiethTickAndAborts) {
  CLoginScriptList logins;
  ScriptRun r(BuiltIn(logins, "TCP/IP login to Larkspire"));
  r.engine->Start();
  // The wait puts its own time-out into the table entry of the state: 3000 ms at 100 ms a tick are
  // the 30 ticks below.
  EXPECT_EQ(r.engine->FindEntry(CScriptEngine::kWaitForData)->m_nTimeout, 3000);
  r.port.inbox = "SELECT";  // not complete
  EXPECT_EQ(r.TickUntilDone(100), 30);
  EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kAborted);
  EXPECT_EQ(r.State(), "Script Aborted");
  // The entry is back at its default, so the time of one script does not leak into the next wait.
  EXPECT_EQ(r.engine->FindEntry(CScriptEngine::kWaitForData)->m_nTimeout, CScriptEngine::kDefaultWaitMs);
  EXPECT_EQ(r.port.outbox, "");
}

TEST(ScriptEngine, WaitTimeOutJumpsToItsLabel) {
  ScriptRun r({"WAITFOR OK 500 failed", "ONLINE fine", "LABEL failed", "SENDDATA F\\r", "ABORT Failed 2"});
  r.engine->Start();
  // 500 ms are five ticks. The jump skips ONLINE, and the send and the abort behind the label run
  // within the fifth tick.
  EXPECT_EQ(r.TickUntilDone(100), 5);
  EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kAborted);
  EXPECT_EQ(r.port.outbox, "F\r");
}

TEST(ScriptEngine, WaitWithoutAKnownLabelAborts) {
  ScriptRun r({"WAITFOR OK 200 nowhere", "ONLINE fine"});
  r.engine->Start();
  EXPECT_EQ(r.TickUntilDone(100), 2);
  // With no label to go to, the script stops instead of falling through to ONLINE.
  EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kAborted);
}

TEST(ScriptEngine, ABrokenMatchIsNotRetriedFromTheBreakingByte) {
  {
    ScriptRun r({"WAITFOR SELECT: 0 x", "ONLINE ok"});
    r.engine->Start();
    // S, E and L match, then the second S breaks the match and is not tried as a new start. The
    // remaining "ELECT:" has no S to begin with, so the wait goes on.
    r.port.inbox = "SELSELECT:";
    r.engine->Tick();
    EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kRunning);
    EXPECT_EQ(r.State(), "Wait for Data");
  }
  {
    ScriptRun r({"WAITFOR SELECT: 0 x", "ONLINE ok"});
    r.engine->Start();
    r.port.inbox = "xSELECT:";
    r.engine->Tick();
    EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kDone);
  }
  {
    // Bytes arriving over several ticks keep their match position.
    ScriptRun r({"WAITFOR SELECT: 0 x", "ONLINE ok"});
    // The time-out of 0 does not end the wait while the pieces come in.
    r.engine->Start();
    for (const char* piece : {"SE", "LE", "CT", ":"}) {
      EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kRunning);
      r.port.inbox = piece;
      r.engine->Tick();
    }
    EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kDone);
  }
}

TEST(ScriptEngine, SecondWaitTextOnlyForAWaitForThreeActionsOn) {
  {
    ScriptRun r({"WAITFOR A 1000 l", "SENDDATA 1", "SENDDATA 2", "WAITFOR B 1000 l", "SENDDATA after", "ONLINE ok",
                 "LABEL l", "ABORT x 0"});
    r.engine->Start();
    r.port.inbox = "B";
    // The second wait is at index 3, so its text B is accepted at once; the script continues at
    // index 4 and sends neither 1 nor 2.
    r.engine->Tick();
    EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kDone);
    EXPECT_EQ(r.port.outbox, "after");
  }
  {
    // Two on, and among the last three actions: no second text.
    ScriptRun r({"WAITFOR A 1000 l", "SENDDATA 1", "WAITFOR B 1000 l", "LABEL l", "ABORT x 0"});
    r.engine->Start();
    r.port.inbox = "B";
    r.engine->Tick();
    EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kRunning);
    EXPECT_EQ(r.engine->GetActionIndex(), 0);
  }
}

TEST(ScriptEngine, EndsOfAScript) {
  {
    ScriptRun r({});
    r.engine->Start();
    // An empty script aborts, while one that runs off its end after an action counts as done.
    EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kAborted);
  }
  {
    ScriptRun r({"SENDDATA last"});
    r.engine->Start();
    EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kDone);
    EXPECT_EQ(r.port.outbox, "last");
  }
  {
    ScriptRun r({"ABORT Busy 3", "ONLINE never"});
    r.engine->Start();
    EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kAborted);
  }
  {
    // Unknown keywords and empty lines do nothing.
    ScriptRun r({"", "NONSENSE here", "ONLINE ok"});
    r.engine->Start();
    EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kDone);
  }
}

TEST(ScriptEngine, DelayIsCountedInTicks) {
  ScriptRun r({"SENDDATA a", "DELAY 2000", "SENDDATA b", "ONLINE ok"});
  r.engine->Start();
  EXPECT_EQ(r.State(), "Delay");
  // The first text goes out within Start, which runs actions until one has to wait.
  EXPECT_EQ(r.port.outbox, "a");
  EXPECT_EQ(r.TickUntilDone(100), 20);
  EXPECT_EQ(r.port.outbox, "ab");
  EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kDone);
  EXPECT_EQ(r.engine->FindEntry(CScriptEngine::kDelay)->m_nTimeout, CScriptEngine::kDefaultWaitMs);
}

TEST(ScriptEngine, DelayOfNoTimeGoesStraightOn) {
  // No time to wait means that the delay state is not entered, so the script is done before the
  // first tick.
  for (const char* delay : {"DELAY 0", "DELAY -10"}) {
    ScriptRun r({delay, "ONLINE ok"});
    r.engine->Start();
    EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kDone) << delay;
  }
}

TEST(ScriptEngine, VariablesAndEscapesAreSentAsTheirBytes) {
  // Index 2 is a usable variable; 12 and -1 are not, and using them does nothing. In sent text
  // \065 is decimal, giving 'A', a doubled backslash gives one, \s gives a blank, and a single
  // backslash at the end is sent as it is.
  ScriptRun r({"VARIABLEDEFINE 2 hello\\r", "SENDVARIABLE 2", "SENDVARIABLE 12", "VARIABLEDEFINE 12 x",
               "SENDVARIABLE -1", "SENDDATA \\065\\\\\\s", "SENDDATA end\\", "ONLINE ok"});
  r.engine->Start();
  EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kDone);
  EXPECT_EQ(r.port.outbox, "hello\rA\\ end\\");
  // The variable keeps its escapes as typed; they are converted when it is sent.
  EXPECT_EQ(r.script.GetVariable(2), "hello\\r");
}

// Keeps the outgoing bytes as the monitor is shown them.
class RecordingMonitor : public CPortMonitor {
 public:
  void ShowBytes(const uint8_t* data, int32_t length, int incoming) override {
    if (!incoming) shown.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  }
  std::string shown;
};

TEST(ScriptEngine, APasswordVariableIsHiddenFromTheLineMonitor) {
  ScriptRun r({"SENDDATA user\\r", "SENDVARIABLE 0", "ONLINE ok"});
  r.script.SetVariable(0, "pw\\r");
  r.script.SetPassword(0, true);
  RecordingMonitor monitor;
  r.port.SetMonitor(&monitor);
  r.engine->Start();
  EXPECT_EQ(r.port.outbox, "user\rpw\r");
  // Three stars, one for each byte sent: the escape in the variable is two characters but goes out
  // as one carriage return.
  EXPECT_EQ(monitor.shown, "user\r***");
}

TEST(ScriptEngine, GotoJumpsToItsLabelAndIgnoresAnUnknownOne) {
  // An unknown label lets the script go on with the next action. "Skip" finds "skip", so labels
  // are compared without regard to case.
  ScriptRun r({"GOTO nowhere", "GOTO Skip", "SENDDATA bad", "LABEL skip", "SENDDATA good", "ONLINE ok"});
  r.engine->Start();
  EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kDone);
  EXPECT_EQ(r.port.outbox, "good");
}

// A condition that holds jumps to its label, and any other goes on to the ABORT behind it. A word
// that is neither of the two does not jump, even with a carrier.
TEST(ScriptEngine, ConditionFollowsTheCarrier) {
  struct Case {
    const char* word;
    int connected;
    int status;
  };
  const Case cases[] = {
      {"CARRIER", 1, CScriptEngine::kDone},   {"CARRIER", 0, CScriptEngine::kAborted},
      {"nocarrier", 0, CScriptEngine::kDone}, {"NOCARRIER", 1, CScriptEngine::kAborted},
      {"OTHER", 1, CScriptEngine::kAborted},
  };
  for (const Case& c : cases) {
    const std::string condition = std::string("CONDITION ") + c.word + " 0 jump";
    ScriptRun r({condition.c_str(), "ABORT NotTaken 0", "LABEL jump", "ONLINE ok"});
    // Has to be set before Start, which already runs the condition.
    r.port.connected = c.connected;
    r.engine->Start();
    EXPECT_EQ(r.engine->GetStatus(), c.status) << c.word << " " << c.connected;
  }
}

// The built-in async dial script up to its modem wait: ATDT, the number, a
// carriage return, then 2000 ms.
struct DialRun : ScriptRun {
  DialRun() : ScriptRun(BuiltInDial()) {
    // Without this the carrier would end the modem wait before a test could send an answer.
    port.connected = 0;
    script.SetVariable(0, "5551234");
    engine->Start();
    EXPECT_EQ(port.outbox, "ATDT5551234\r");
    // Echo and noise before the wait are thrown away when it starts.
    port.inbox = "ATDT5551234\r\r\nCONNECT\r";
    // Twenty ticks of 100 ms use up the 2000 ms delay, and -1 says that the script is still
    // running, now in the modem wait.
    EXPECT_EQ(TickUntilDone(20), -1);
    EXPECT_EQ(State(), "Wait for HayesConnection");
  }
  // Static, because it supplies the argument for the base class before the object exists.
  static CDialScript BuiltInDial() {
    CDialScriptList dials;
    return BuiltIn(dials, "Async dial-up to Larkspire");
  }
};

TEST(ScriptEngine, HayesConnectAnswerGoesOn) {
  DialRun r;
  // A tick without new input: still running means that the CONNECT received during the delay was
  // really thrown away.
  r.engine->Tick();
  EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kRunning);
  r.port.inbox = "\r\nCONNECT 33600\r\n";
  r.engine->Tick();
  EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kDone);
}

TEST(ScriptEngine, HayesBusyJumpsToTheConnectionLabel) {
  DialRun r;
  // BUSY is a known refusal, so the jump comes at once and not after the time-out.
  r.port.inbox = "\r\nBUSY\r\n";
  r.engine->Tick();
  EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kAborted);  // "ABORT All numbers failed"
  EXPECT_EQ(r.engine->GetActionIndex(), 7);
}

TEST(ScriptEngine, HayesCarrierBeforeAnyAnswerEndsTheWait) {
  DialRun r;
  // No text arrives at all; the carrier by itself counts as connected.
  r.port.connected = 1;
  r.engine->Tick();
  EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kDone);
}

TEST(ScriptEngine, HayesUnknownAnswerWaitsForTheTimeOut) {
  DialRun r;
  // RING is neither a connection nor a refusal, so the wait neither ends nor starts over.
  r.port.inbox = "\r\nRING\r\n";
  // 60000 ms at 100 ms a tick; the time-out goes to the label.
  EXPECT_EQ(r.TickUntilDone(1000), 600);
  EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kAborted);
}

TEST(ScriptEngine, ALoopThatNeverWaitsYieldsEveryTick) {
  ScriptRun r({"LABEL loop", "SENDDATA x", "GOTO loop"});
  r.engine->Start();  // returns: the loop is cut at the action budget
  EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kRunning);
  EXPECT_EQ(r.State(), "Run action");
  const size_t first = r.port.outbox.size();
  EXPECT_GT(first, 0u);
  // Each byte costs at least one action, so the output of one call cannot exceed the budget.
  EXPECT_LE(first, static_cast<size_t>(CScriptEngine::kActionBudget));
  for (int i = 0; i < 50; ++i) r.engine->Tick();
  // It goes on across ticks, at most a budget of actions each time, and
  // never stops the machine.
  EXPECT_GT(r.port.outbox.size(), first * 40);
  // Start and the 50 ticks make 51 runs of at most one budget each.
  EXPECT_LE(r.port.outbox.size(), static_cast<size_t>(51 * CScriptEngine::kActionBudget));
  EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kRunning);
  EXPECT_GE(r.engine->GetState(), 0);

  // A loop of jumps only, without any output, does the same.
  ScriptRun bare({"LABEL a", "GOTO a"});
  bare.engine->Start();
  for (int i = 0; i < 10; ++i) bare.engine->Tick();
  EXPECT_EQ(bare.State(), "Run action");
}

TEST(ScriptEngine, ReinitialiseReturnsToIdleAndStartRunsAgain) {
  ScriptRun r({"SENDDATA a", "ONLINE ok"});
  r.engine->Start();
  EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kDone);
  // Passes straight through to Idle and sets the script back to its first action, which is what
  // allows a second Start.
  r.engine->SetState(CScriptEngine::kReinitialise);
  EXPECT_EQ(r.State(), "Idle");
  EXPECT_EQ(r.engine->GetActionIndex(), 0);
  r.engine->Start();
  // The outbox was not cleared, so the second run adds its own "a" to the first.
  EXPECT_EQ(r.port.outbox, "aa");
  EXPECT_EQ(r.engine->GetStatus(), CScriptEngine::kDone);
}

}  // namespace CV_TEST_NS
