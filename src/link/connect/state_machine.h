// A small engine of numbered, named states with optional time-outs, stepped
// from a periodic timer. The connection controller and the script engine
// derive from it, add their states in their constructors and override the
// four hooks. Everything runs on the user-interface thread; a hook must not
// delete the machine it runs in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CStateEntry {
 public:
  CStateEntry(int32_t id, std::string name, int32_t timeoutMs, int32_t nextState)
      : m_nId(id), m_strName(std::move(name)), m_nTimeout(timeoutMs), m_nNextState(nextState) {}
  virtual ~CStateEntry() = default;

  int32_t m_nId;
  std::string m_strName;
  // Loaded into the remaining time on entry; -1 or 0 means none.
  int32_t m_nTimeout;
  // Where the default time-out handler goes.
  int32_t m_nNextState;
};

class CStateMachine {
 public:
  // The name of an id that has no entry.
  static constexpr const char* kUnknownState = "Unknown State";

  // State 0 is current without its enter hook having run; no time-out runs.
  explicit CStateMachine(int32_t tickMs);
  virtual ~CStateMachine();
  CStateMachine(const CStateMachine&) = delete;
  CStateMachine& operator=(const CStateMachine&) = delete;

  // Stores the entry at the index equal to its id (skipped ids hold none).
  // A negative id is refused. Returns 0.
  int AddState(int32_t id, const std::string& name, int32_t timeoutMs, int32_t nextState);
  std::string GetStateName(int32_t id) const;
  int32_t GetState() const { return m_nState; }
  int32_t GetRemainingTime() const { return m_nRemaining; }
  int32_t GetTickLength() const { return m_nTickMs; }

  // Advances time by one tick: a running time-out that expires calls
  // OnStateTimeout and enters its result (also the current state again);
  // otherwise PollState runs and a different result is entered. Returns 0.
  int Tick();
  // Looks at the current state again between ticks (input arrived), time
  // standing still: PollState runs and a different result is entered; no
  // time-out runs. Returns 0.
  int Poll();
  // Leaves the current state for `id` through CheckTransition and
  // EnterState, following redirects; returns the state current afterwards.
  int32_t SetState(int32_t id);
  // Changes the time-out of a state's entry (negative id: the current one);
  // a running time-out of the current state moves by the difference.
  // Returns the entry, or null when the state has none.
  CStateEntry* SetStateTimeout(int32_t timeoutMs, int32_t id);

 protected:
  // Hooks. The base EnterState makes `state` current and loads its
  // time-out; a derived EnterState that wants to stay calls it with the same
  // arguments, and returning another id redirects.
  virtual int32_t EnterState(int32_t state, int32_t previous);
  virtual int32_t CheckTransition(int32_t previous, int32_t requested);
  virtual int32_t PollState(int32_t state);
  virtual int32_t OnStateTimeout(int32_t state);

  CStateEntry* FindEntry(int32_t id) const;

 private:
  std::vector<std::unique_ptr<CStateEntry>> m_entries;
  int32_t m_nState = 0;
  int32_t m_nRemaining = -1;
  int32_t m_nTickMs;
};
