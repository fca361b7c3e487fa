#include "link/connect/script_engine.h"

#include <algorithm>

#include "link/connect/dial_script.h"
#include "link/connect/text_splitter.h"
#include "link/ports/comm_port.h"
#include "platform/log.h"

namespace {

// Bytes one poll of a wait takes from the port before it yields to the next
// tick, so a peer that floods the line cannot hold the user-interface thread.
constexpr int kMaxBytesPerPoll = 65536;
// Blocks of 256 bytes read and discarded before a modem wait or after a dial.
constexpr int kMaxDiscardBlocks = 4096;
// The longest modem answer kept while waiting for its two carriage returns.
constexpr size_t kMaxModemAnswer = 4096;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

CScriptEngine::CScriptEngine(CCommPort* port, CDialScript* script, int32_t tickMs)
    : CStateMachine(tickMs), m_pPort(port), m_pScript(script) {
  AddState(kIdle, "Idle", -1, kIdle);
  AddState(kStartingScript, "Starting Script", -1, kIdle);
  AddState(kDelay, "Delay", kDefaultWaitMs, kDelayTimeout);
  AddState(kWaitForData, "Wait for Data", kDefaultWaitMs, kDataTimeout);
  AddState(kWaitForHayesConnection, "Wait for HayesConnection", kDefaultWaitMs, kDataTimeout);
  AddState(kDelayTimeout, "Delay timeout", -1, kIdle);
  AddState(kDataTimeout, "Data timeout", -1, kIdle);
  AddState(kNextAction, "Next action", -1, kIdle);
  AddState(kRunAction, "Run action", -1, kIdle);
  AddState(kScriptAborted, "Script Aborted", -1, kIdle);
  AddState(kScriptDone, "Script Done", -1, kIdle);
  AddState(kReinitialise, "Re-initialise", -1, kIdle);
}

void CScriptEngine::Start() {
  m_nBudget = kActionBudget;
  SetState(kStartingScript);
}

int CScriptEngine::GetStatus() const {
  switch (GetState()) {
    case kScriptAborted: return kAborted;
    case kScriptDone: return kDone;
    default: return kRunning;
  }
}

const CScriptAction* CScriptEngine::CurrentAction() const {
  return m_pScript ? m_pScript->GetAction(m_nActionIndex) : nullptr;
}

int32_t CScriptEngine::EnterState(int32_t state, int32_t previous) {
  switch (state) {
    case kIdle:
      m_nActionIndex = 0;
      m_nMatchPos = 0;
      break;
    case kStartingScript:
      m_nActionIndex = 0;
      m_nMatchPos = 0;
      return kRunAction;
    case kDelay: {
      const CScriptAction* a = CurrentAction();
      if (!a) return kScriptAborted;
      SetStateTimeout(a->GetNumber2(), kDelay);
      break;
    }
    case kWaitForData: {
      const CScriptAction* a = CurrentAction();
      if (!a) return kScriptAborted;
      m_nMatchPos = 0;
      m_strWaitText = a->GetText();
      SetStateTimeout(a->GetNumber2(), kWaitForData);
      // A WAITFOR three actions on is watched for as well, so a peer that
      // skips the first prompt still lets the script go on after the second.
      m_nSecondIndex = m_nActionIndex + 3;
      m_strSecondWaitText.clear();
      const CScriptAction* second = m_pScript->GetAction(m_nSecondIndex);
      if (second && second->GetKind() == kScriptWaitFor) {
        m_nSecondMatchPos = 0;
        m_strSecondWaitText = second->GetText();
      }
      break;
    }
    case kWaitForHayesConnection: {
      const CScriptAction* a = CurrentAction();
      if (!a) return kScriptAborted;
      SetStateTimeout(a->GetNumber2(), kWaitForHayesConnection);
      m_nMatchPos = 0;
      m_strWaitText.clear();
      DiscardInput();
      break;
    }
    case kDelayTimeout: return kNextAction;
    case kDataTimeout: {
      const CScriptAction* a = CurrentAction();
      if (!a) return kScriptAborted;
      const int target = m_pScript->FindLabel(a->GetLabel());
      if (target < 0) return kScriptAborted;
      m_nActionIndex = target;
      return kRunAction;
    }
    case kNextAction: ++m_nActionIndex; return CurrentAction() ? kRunAction : kScriptDone;
    case kRunAction:
      if (m_nBudget > 0) return RunAction();
      // Out of actions for this step: stay here and run the action on the
      // next tick (PollState).
      if (!m_bBudgetLogged) {
        m_bBudgetLogged = true;
        WriteLog("Script \"" + (m_pScript ? m_pScript->GetName() : std::string()) +
                 "\": " + std::to_string(kActionBudget) + " actions without a wait; going on at the next tick");
      }
      break;
    case kReinitialise: return kIdle;
    default: break;
  }
  return CStateMachine::EnterState(state, previous);
}

int32_t CScriptEngine::RunAction() {
  --m_nBudget;
  const CScriptAction* a = CurrentAction();
  if (!a) return kScriptAborted;
  switch (a->GetKind()) {
    case kScriptVariableDefine:
      if (a->GetNumber1() >= 0 && a->GetNumber1() < CDialScript::kVariableCount)
        m_pScript->SetVariable(a->GetNumber1(), a->GetText());
      return kNextAction;
    case kScriptSendData: SendText(a->GetText()); return kNextAction;
    case kScriptSendVariable:
      if (a->GetNumber1() >= 0 && a->GetNumber1() < CDialScript::kVariableCount)
        SendText(m_pScript->GetVariable(a->GetNumber1()), m_pScript->IsPassword(a->GetNumber1()));
      return kNextAction;
    case kScriptWaitFor: return kWaitForData;
    case kScriptHayesConnection: return kWaitForHayesConnection;
    case kScriptHayesDial:
      SendText("ATDT");
      SendText(a->GetText());
      SendText("\r");
      DiscardInput();
      return kNextAction;
    case kScriptOnline: return kScriptDone;
    case kScriptAbort: return kScriptAborted;
    case kScriptDelay:
      // A delay of no time goes straight on rather than waiting for ever.
      return a->GetNumber2() > 0 ? kDelay : kNextAction;
    case kScriptLabel: return kNextAction;
    case kScriptGoto: JumpTo(a->GetLabel()); return kNextAction;
    case kScriptCondition: {
      const bool carrier = m_pPort && m_pPort->IsConnected();
      if ((EqualNoCase(a->GetText(), "CARRIER") && carrier) || (EqualNoCase(a->GetText(), "NOCARRIER") && !carrier))
        JumpTo(a->GetLabel());
      return kNextAction;
    }
    default: return kNextAction;
  }
}

void CScriptEngine::JumpTo(const std::string& label) {
  const int target = m_pScript->FindLabel(label);
  if (target >= 0) m_nActionIndex = target - 1;
}

int32_t CScriptEngine::PollState(int32_t state) {
  m_nBudget = kActionBudget;
  switch (state) {
    case kWaitForData: return PollWaitForData();
    case kWaitForHayesConnection: return PollWaitForHayesConnection();
    case kRunAction: return RunAction();  // held over from the last step
    default: return state;
  }
}

int32_t CScriptEngine::PollWaitForData() {
  if (m_strWaitText.empty() || m_nMatchPos >= m_strWaitText.size()) return kNextAction;
  if (!m_strSecondWaitText.empty() && m_nSecondMatchPos >= m_strSecondWaitText.size()) {
    m_nActionIndex = m_nSecondIndex;
    return kNextAction;
  }
  if (!m_pPort) return kWaitForData;
  char byte = 0;
  for (int n = 0; n < kMaxBytesPerPoll && m_pPort->Read(&byte, 1, 1) == 1; ++n) {
    const char b = Upper(byte);
    // A byte that breaks a match is not tried again as the start of one.
    m_nMatchPos = b == Upper(m_strWaitText[m_nMatchPos]) ? m_nMatchPos + 1 : 0;
    if (m_nMatchPos >= m_strWaitText.size()) return kNextAction;
    if (!m_strSecondWaitText.empty()) {
      m_nSecondMatchPos = b == Upper(m_strSecondWaitText[m_nSecondMatchPos]) ? m_nSecondMatchPos + 1 : 0;
      if (m_nSecondMatchPos >= m_strSecondWaitText.size()) {
        m_nActionIndex = m_nSecondIndex;
        return kNextAction;
      }
    }
  }
  return kWaitForData;
}

int32_t CScriptEngine::PollWaitForHayesConnection() {
  if (!m_pPort) return kWaitForHayesConnection;
  if (m_pPort->IsConnected()) return kNextAction;
  char byte = 0;
  while (m_nMatchPos < 2 && m_pPort->Read(&byte, 1, 1) == 1) {
    if (byte == '\r') ++m_nMatchPos;
    if (m_strWaitText.size() < kMaxModemAnswer) m_strWaitText += byte;
  }
  if (m_nMatchPos == 2) {
    const auto has = [&](const char* word) { return m_strWaitText.find(word) != std::string::npos; };
    if (has("CONNECT")) return kNextAction;
    if (has("BUSY") || has("NO CARRIER") || has("NO DIALTONE") || has("ERROR")) return kDataTimeout;
    // An answer of no known word: only the carrier or the time-out decide.
    m_nMatchPos = 3;
  }
  return kWaitForHayesConnection;
}

int32_t CScriptEngine::OnStateTimeout(int32_t state) {
  m_nBudget = kActionBudget;
  if (state == kDelay || state == kWaitForData || state == kWaitForHayesConnection)
    SetStateTimeout(kDefaultWaitMs, state);
  return CStateMachine::OnStateTimeout(state);
}

void CScriptEngine::SendText(const std::string& text, bool secret) {
  if (!m_pPort) return;
  const std::string bytes = DecodeScriptEscapes(text);
  if (bytes.empty()) return;
  if (secret) m_pPort->MaskNextOutput(static_cast<int32_t>(bytes.size()));
  for (char c : bytes) {
    // A full send ring is emptied to the device once before the byte is
    // given up.
    if (m_pPort->Write(&c, 1) == 0) {
      m_pPort->Flush();
      m_pPort->Write(&c, 1);
    }
  }
  m_pPort->Flush();
}

void CScriptEngine::DiscardInput() {
  if (!m_pPort) return;
  char buffer[256];
  for (int i = 0; i < kMaxDiscardBlocks && m_pPort->Read(buffer, sizeof buffer, 1) > 0; ++i) {
  }
}
