/*
 * Steps a set of states from periodic ticks. Tick first counts down the time-out loaded when the
 * state was entered; on expiry OnStateTimeout picks the next state, otherwise Poll asks PollState.
 * Both results go through SetState, which runs CheckTransition and EnterState until the enter hook
 * stops redirecting. A negative state stops the machine: Tick and Poll then do nothing until
 * SetState is called again.
 */
#include "link/connect/state_machine.h"

#include "platform/log.h"

namespace {
// Enter hooks that keep redirecting to each other would otherwise spin on
// the user-interface thread for ever: past this many redirects within one
// SetState the machine stops.
constexpr int kMaxRedirects = 1000;
}  // namespace

CStateMachine::CStateMachine(int32_t tickMs) : m_nTickMs(tickMs) {}

CStateMachine::~CStateMachine() = default;

int CStateMachine::AddState(int32_t id, const std::string& name, int32_t timeoutMs, int32_t nextState) {
  if (id < 0) return 0;
  if (static_cast<size_t>(id) >= m_entries.size()) m_entries.resize(static_cast<size_t>(id) + 1);
  m_entries[static_cast<size_t>(id)] = std::make_unique<CStateEntry>(id, name, timeoutMs, nextState);
  return 0;
}

CStateEntry* CStateMachine::FindEntry(int32_t id) const {
  if (id < 0 || static_cast<size_t>(id) >= m_entries.size()) return nullptr;
  return m_entries[static_cast<size_t>(id)].get();
}

std::string CStateMachine::GetStateName(int32_t id) const {
  const CStateEntry* entry = FindEntry(id);
  return entry ? entry->m_strName : std::string(kUnknownState);
}

int CStateMachine::Tick() {
  if (m_nState < 0) return 0;
  // A time-out of 250 with ticks of 100 leaves 150, 50, then -50, so it expires on the third tick;
  // that tick does not poll.
  if (m_nRemaining > 0) {
    m_nRemaining -= m_nTickMs;
    if (m_nRemaining <= 0) {
      SetState(OnStateTimeout(m_nState));
      return 0;
    }
  }
  return Poll();
}

int CStateMachine::Poll() {
  if (m_nState < 0) return 0;
  const int32_t next = PollState(m_nState);
  if (next != m_nState) SetState(next);
  return 0;
}

int32_t CStateMachine::SetState(int32_t id) {
  for (int redirects = 0;; ++redirects) {
    // Read again on each pass, so after a redirect the hooks see the redirecting state as the
    // previous one.
    const int32_t previous = m_nState;
    m_nState = CheckTransition(previous, id);
    const int32_t entered = EnterState(m_nState, previous);
    if (entered == m_nState) break;
    if (redirects >= kMaxRedirects) {
      WriteLog("State machine: endless redirect between states; stopped");
      m_nState = -1;
      m_nRemaining = -1;
      break;
    }
    id = entered;
  }
  return m_nState;
}

CStateEntry* CStateMachine::SetStateTimeout(int32_t timeoutMs, int32_t id) {
  if (id < 0) id = m_nState;
  CStateEntry* entry = FindEntry(id);
  if (!entry) return nullptr;
  // With 28000 left of 30000, a new time-out of 40000 leaves 38000: time already spent still
  // counts.
  if (id == m_nState && m_nRemaining >= 0) m_nRemaining += timeoutMs - entry->m_nTimeout;
  entry->m_nTimeout = timeoutMs;
  return entry;
}

int32_t CStateMachine::EnterState(int32_t state, int32_t /*previous*/) {
  m_nState = state;
  const CStateEntry* entry = FindEntry(state);
  m_nRemaining = entry ? entry->m_nTimeout : -1;
  return state;
}

int32_t CStateMachine::CheckTransition(int32_t /*previous*/, int32_t requested) {
  m_nState = requested;
  return requested;
}

int32_t CStateMachine::PollState(int32_t state) { return state; }

int32_t CStateMachine::OnStateTimeout(int32_t state) {
  // A state without an entry yields -1, which stops the machine.
  const CStateEntry* entry = FindEntry(state);
  return entry ? entry->m_nNextState : -1;
}
