// Runs one dial or login script on a port: sends data, waits for texts from
// the other side or for a modem's connect answer, delays, jumps to labels
// and ends with success or abort. The owner ticks it at its own period and
// reads its status; the engine owns neither the port nor the script.
#pragma once

#include <cstdint>
#include <string>

#include "link/connect/state_machine.h"

class CCommPort;
class CDialScript;
class CScriptAction;

class CScriptEngine : public CStateMachine {
 public:
  enum State : int32_t {
    kIdle = 0,
    kStartingScript = 1,
    kDelay = 2,
    kWaitForData = 3,
    kWaitForHayesConnection = 4,
    kDelayTimeout = 5,
    kDataTimeout = 6,
    kNextAction = 7,
    kRunAction = 8,
    kScriptAborted = 9,
    kScriptDone = 10,
    kReinitialise = 11,
  };
  enum Status : int { kRunning = 0, kAborted = 1, kDone = 2 };

  // Time-out of the waiting states when no action has set one.
  static constexpr int32_t kDefaultWaitMs = 30000;
  // Actions run within one step (a Start or a Tick) before the engine
  // yields to the next tick: a script that jumps in a circle without
  // waiting goes on across ticks and never blocks its caller.
  static constexpr int kActionBudget = 100;

  // Adds the twelve states; the engine stands in "Idle".
  CScriptEngine(CCommPort* port, CDialScript* script, int32_t tickMs);

  // Runs the script from its first action up to its first waiting action.
  void Start();
  // 1 in "Script Aborted", 2 in "Script Done", 0 otherwise.
  int GetStatus() const;

  int GetActionIndex() const { return m_nActionIndex; }

 protected:
  int32_t EnterState(int32_t state, int32_t previous) override;
  int32_t PollState(int32_t state) override;
  int32_t OnStateTimeout(int32_t state) override;

 private:
  const CScriptAction* CurrentAction() const;
  // Runs the current action; returns the state to go to.
  int32_t RunAction();
  int32_t PollWaitForData();
  int32_t PollWaitForHayesConnection();
  // Decodes the escapes and writes the bytes, then flushes; `secret` hides
  // them from a line monitor.
  void SendText(const std::string& text, bool secret = false);
  // Reads and discards what the port holds (bounded).
  void DiscardInput();
  // Jumps as GOTO does: the action index becomes the label's index minus 1.
  void JumpTo(const std::string& label);

  CCommPort* m_pPort;
  CDialScript* m_pScript;
  int m_nActionIndex = 0;
  int m_nSecondIndex = 0;
  size_t m_nMatchPos = 0;
  size_t m_nSecondMatchPos = 0;
  std::string m_strWaitText;
  std::string m_strSecondWaitText;
  int m_nBudget = kActionBudget;
  bool m_bBudgetLogged = false;
};
