/*
 * Takes the link from idle to ready as a state machine: load the scripts and profile, make the
 * port, connect directly or through a proxy, run the scripts, then wait for the server's welcome.
 * EnterState does the work of arriving in a state and may name another to go on to; PollState on
 * the tick and OnInput in between look for progress. Port, framer and client live in the shared
 * data services, while the script lists and the engine belong to the controller. Failures end in
 * kGoIdle, which drops everything so that the next attempt starts afresh, or in kBlocked.
 */
#include "link/connect/connection_controller.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "link/client/data_managers.h"
#include "link/client/quote_client.h"
#include "link/connect/connection_log.h"
#include "link/connect/line_trace.h"
#include "link/connect/named_entry_list.h"
#include "link/connect/port_factory.h"
#include "link/connect/script_engine.h"
#include "link/ports/sock_port.h"
#include "link/session/link_framer.h"
#include "platform/strings.h"
#include "settings/app_settings.h"

namespace {

using C = CConnectionController;

// Index, 0 to 2, of the saved server the next attempt begins with. It is shared by the whole
// process and outlives a controller; EnterIdle also reads it to tell whether a round of servers is
// finished.
int g_nServerRotation = 0;

constexpr uint8_t kWelcomeClass = 121;  // "HHI"
// Five bytes stand before the compressed body and two after it: a frame of 20 bytes holds 13
// compressed bytes, at offsets 5 to 17.
constexpr int kLinkFrameOverhead = 7;
constexpr int kLinkFrameBodyOffset = 5;
// Bytes "AWAIT HHI" discards before the framer takes the port: what a
// script left behind, bounded so a flooding peer cannot hold the tick.
constexpr int32_t kMaxDiscard = 1 << 20;

std::string English(int id) {
  switch (id) {
    case C::kIdsInitializing: return "Initializing...";
    case C::kIdsInitializingModem: return "Initializing Modem...";
    case C::kIdsLoadingScripts: return "Loading the Scripts...";
    case C::kIdsDialing: return "Dialing to network...";
    case C::kIdsLoggingOn: return "Logging on to network...";
    case C::kIdsLinkEstablishing: return "Link is establishing...";
    case C::kIdsAwaitWelcome: return "Await HHI welcome message";
    case C::kIdsConnectionFailure: return "Connection failure";
    case C::kIdsLoadModemFailed: return "Load modem script failed";
    case C::kIdsLoadDialFailed: return "Load dail script failed";
    case C::kIdsLoadNetworkFailed: return "Load network script failed";
    case C::kIdsLoadProfileFailed: return "Load profile script failed";
    case C::kIdsLinkEstablishFailed: return "Link establish failed";
    case C::kIdsOpenPortFailed: return "Open port failed";
    case C::kIdsRetryIn20Seconds: return "Connection failure, retry in 20 seconds";
    case C::kIdsConnectionSuccessful: return "Connection Sucessful.";
    case C::kIdsConnectionLost: return "Connection Lost.";
    case C::kIdsIncorrectUser: return "Incorrect User or password.";
    case C::kIdsLoginFailed: return "Login failed, maybe wrong account or password.";
    case C::kIdsAccountExpired: return "Account is expired.";
    case C::kIdsAccountStopped: return "Account is currently stopped.";
    case C::kIdsAccountSuspended: return "Account is currently suspended.";
    default: return std::string();
  }
}

// The string table's own wording wins over the English fallback. An id known to neither gives an
// empty text.
std::string Text(int id) { return HasResString(id) ? LoadResString(id) : English(id); }

bool SameNoCase(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string TrimLeft(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return text.substr(i);
}

// A profile's ring size: its decimal text, kept within what a port may
// reasonably hold (a damaged profile must not ask for gigabytes).
int32_t RingSize(const std::string& text) {
  // Digits are no longer added once the value has passed the maximum, so a long run of them ends
  // at the clamp instead of growing on. A text without digits counts as 0 and goes through the
  // same clamp.
  long value = 0;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value <= C::kMaxRingSize)
    value = value * 10 + (text[i++] - '0');
  return static_cast<int32_t>(std::clamp<long>(value, C::kMinRingSize, C::kMaxRingSize));
}

// A bad host is shown without its control bytes.
std::string Printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    // A line end comes out as \x0A, so it cannot break the log line. Bytes from 0x80 up are kept
    // as they are.
    if (c < 0x20 || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

}  // namespace

// Three bytes make 24 bits, written as four characters of six bits each: "a:b" gives "YTpi". A
// remainder of one or two bytes is filled up with '=': "a:" gives "YTo=".
std::string EncodeBase64(const std::string& text) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((text.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because the size is unsigned: size - 2 would wrap round for an empty
  // or one-byte text.
  for (; i + 2 < text.size(); i += 3) {
    const uint32_t v = static_cast<uint8_t>(text[i]) << 16 | static_cast<uint8_t>(text[i + 1]) << 8 |
                       static_cast<uint8_t>(text[i + 2]);
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += kAlphabet[v >> 6 & 63];
    out += kAlphabet[v & 63];
  }
  if (i + 1 == text.size()) {
    const uint32_t v = static_cast<uint8_t>(text[i]) << 16;
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += "==";
  } else if (i + 2 == text.size()) {
    const uint32_t v = static_cast<uint8_t>(text[i]) << 16 | static_cast<uint8_t>(text[i + 1]) << 8;
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += kAlphabet[v >> 6 & 63];
    out += '=';
  }
  // Up to 765 bytes of input stay below this limit: 255 groups of three give 1020 characters.
  if (out.size() > 1023) out.resize(1023);
  return out;
}

int CConnectionController::GetServerRotation() { return g_nServerRotation; }
// Anything outside 0 to 2 becomes 0. EnterGoingOnLine uses the value as an array index and works
// out the third server from it, so the range must hold.
void CConnectionController::SetServerRotation(int index) { g_nServerRotation = index >= 0 && index <= 2 ? index : 0; }

// The entry's own port is dropped and 443 is asked for: "host:8000" gives "CONNECT host:443". An
// empty result means the entry is unusable, which StartNextAttempt uses as its test. The
// credentials go in as they are and must already be in Base64.
std::string CConnectionController::BuildProxyRequest(const std::string& entry, const std::string& credentials) {
  const std::string host = entry.substr(0, entry.find(':'));
  if (host.empty()) return std::string();
  // The host goes into the request line and a header: a blank, a control
  // byte or a line end would let a setting write headers of its own.
  for (unsigned char c : host)
    if (c <= 0x20 || c == 0x7f) return std::string();
  std::string request = "CONNECT " + host + ":443 HTTP/1.0\r\nHost: " + host +
                        "\r\nContent-Length: 0\r\nProxy-Connection: Keep-Alive\r\n";
  if (!credentials.empty()) request += "Proxy-Authorization: Basic " + credentials + "\r\n";
  request += "Pragma: no-cache\r\n\r\n";
  return request;
}

CConnectionController::CConnectionController(int32_t tickMs) : CStateMachine(tickMs) {
  AddState(kIdle, "Idle", -1, -1);
  AddState(kBlocked, "Blocked", -1, -1);
  AddState(kInitialised, "Initialised", -1, -1);
  AddState(kGoingOnLine, "Going On-Line", -1, -1);
  AddState(kHayesInit, "HAYES init", -1, -1);
  AddState(kHayesDialing, "HAYES dialing", -1, -1);
  AddState(kNetworkConnection, "Network Connection", 60000, kGoIdle);
  // kSABMFailed logs the failed link and then leads to kGoIdle by itself, so the states that name
  // it get that line in the log.
  AddState(kInitSABM, "Init SABM", 30000, kSABMFailed);
  AddState(kSABMFailed, "SABM Failed", -1, -1);
  AddState(kAwaitHHI, "AWAIT HHI", 30000, kSABMFailed);
  AddState(kGoReady, "Go Ready", 30000, kSABMFailed);
  AddState(kReady, "Ready", -1, -1);
  AddState(kGoIdle, "Go Idle", -1, -1);
}

// The engine refers to a script of a list: it goes first.
CConnectionController::~CConnectionController() {
  m_pEngine.reset();
  m_pModemList.reset();
  m_pDialList.reset();
  m_pLoginList.reset();
  m_pProfileList.reset();
}

// Cancelling wins over the current state's own step. kIdle and kGoIdle are left out, or a
// cancelled controller would be sent to idle again on every tick.
int32_t CConnectionController::OnTimer() {
  if (m_pLog != nullptr && m_pLog->IsCancelled() && GetState() != kIdle && GetState() != kGoIdle)
    return SetState(kGoIdle);
  Tick();
  return GetState();
}

// Moves on when input is there, without the time counting of PollState. Each round reads the state
// anew, since entering one may lead straight to another, and kInputSteps bounds the rounds. Idle,
// blocked and ready are left to the tick.
int32_t CConnectionController::OnInput() {
  if (m_pLog != nullptr && m_pLog->IsCancelled()) return GetState();  // the tick goes idle
  // A step that leads to another waiting state looks at that one too: the
  // server's answers to the login come one after another.
  for (int steps = 0; steps < kInputSteps; ++steps) {
    const int32_t state = GetState();
    CCommPort* port = GetLinkPort();
    int32_t next = state;
    switch (state) {
      case kGoingOnLine:
        // The connect settling; the proxy's rounds count time.
        if (m_nOnlineStep != OnlineStep::kConnecting) return state;
        next = PollGoingOnLine();
        break;
      case kHayesInit:
      case kHayesDialing:
      case kNetworkConnection: {
        if (!m_pEngine) return state;
        m_pEngine->Poll();
        // The successors here must agree with those PollState gives to PollScript, or a script
        // would lead elsewhere depending on whether input or the tick saw it finish.
        const int32_t done = state == kHayesInit      ? kHayesDialing
                             : state == kHayesDialing ? kNetworkConnection
                                                      : kInitSABM;
        next = ScriptOutcome(done);
        break;
      }
      case kInitSABM:
        if (port == nullptr || !port->IsConnected()) return state;  // the tick reports it
        next = kAwaitHHI;
        break;
      case kAwaitHHI: next = PollAwaitHHI(); break;
      case kGoReady:
        if (port == nullptr || !port->IsConnected()) return state;
        next = kReady;
        break;
      default: return state;
    }
    if (next == state) return state;
    SetState(next);
  }
  return GetState();
}

void CConnectionController::Log(const std::string& line) {
  if (m_pLog != nullptr) m_pLog->AddLine(line);
}

void CConnectionController::LogId(int id, const std::string& tail) { Log(Text(id) + tail); }

// The client is built on the framer and the framer on the port, so they go in the reverse order.
// Without data services there is nothing to delete.
void CConnectionController::DeleteLinkObjects() {
  CDataServices* services = GetDataServices();
  if (services == nullptr) return;
  services->client.Reset();
  services->framer.Reset();
  if (CCommPort* port = services->port.Get()) port->Close();
  services->port.Reset();
}

// The trace is attached before the slot publishes the port. Without data services the port is
// destroyed on return.
void CConnectionController::PlacePort(std::unique_ptr<CCommPort> port) {
  if (port) AttachLineTrace(*port);
  if (CDataServices* services = GetDataServices()) services->port.Reset(std::move(port));
}

// The enter functions return `state` to stay or another state to go on to. Only a state that is
// stayed in reaches the base class, so a new enter function must return its own state when it has
// to wait.
int32_t CConnectionController::EnterState(int32_t state, int32_t previous) {
  int32_t next = state;
  switch (state) {
    case kIdle: next = EnterIdle(); break;
    case kInitialised: next = EnterInitialised(); break;
    case kGoingOnLine: next = EnterGoingOnLine(); break;
    case kHayesInit:
      LogId(kIdsInitializingModem);
      RunScript(m_pModemScript);
      break;
    case kHayesDialing:
      LogId(kIdsDialing, AppSettings().m_strDialList[0]);
      RunScript(m_pDialScript);
      break;
    case kNetworkConnection: next = EnterNetworkConnection(); break;
    case kInitSABM: next = EnterInitSABM(); break;
    case kSABMFailed:
      LogId(kIdsLinkEstablishFailed);
      next = kGoIdle;
      break;
    case kAwaitHHI: next = EnterAwaitHHI(); break;
    case kGoReady: LogId(kIdsConnectionSuccessful); break;
    case kGoIdle: next = EnterGoIdle(); break;
    default: break;
  }
  // Leaving "Going On-Line" ends its attempt.
  if (next != kGoingOnLine) m_nOnlineStep = OnlineStep::kNone;
  if (next != state) return next;
  return CStateMachine::EnterState(state, previous);
}

// The modem, dial and login lists are loaded only when absent. EnterGoIdle drops them, so changed
// settings take effect with the next attempt after it. The script pointers point into these lists
// and are valid only as long as the lists are.
int32_t CConnectionController::EnterInitialised() {
  CAppSettings& settings = AppSettings();
  LogId(kIdsLoadingScripts);
  if (!m_pModemList) {
    m_pModemList = std::make_unique<CModemScriptList>();
    m_pModemList->LoadDefaults();
    m_pModemScript = m_pModemList->FindByName(settings.m_strModemScript);
    if (m_pModemScript == nullptr) {
      LogId(kIdsLoadModemFailed);
      return kGoIdle;
    }
    if (!settings.m_strModemInit.empty()) m_pModemScript->SetVariable(0, settings.m_strModemInit);
  }
  if (!m_pDialList) {
    m_pDialList = std::make_unique<CDialScriptList>();
    m_pDialList->LoadDefaults();
    m_pDialScript = m_pDialList->FindByName(settings.m_strDialScript);
    if (m_pDialScript == nullptr) {
      LogId(kIdsLoadDialFailed);
      return kGoIdle;
    }
    // Empty entries are skipped and the rest move up: with only entries 0 and 2 filled, they
    // become variables 0 and 1.
    int slot = 0;
    for (int i = 0; i < CAppSettings::kStoredSlots; ++i)
      if (!settings.m_strDialList[i].empty()) m_pDialScript->SetVariable(slot++, settings.m_strDialList[i]);
  }
  if (!m_pLoginList) {
    m_pLoginList = std::make_unique<CLoginScriptList>();
    m_pLoginList->LoadDefaults();
    m_pLoginScript = m_pLoginList->FindByName(settings.m_strLoginScript);
    if (m_pLoginScript == nullptr) {
      LogId(kIdsLoadNetworkFailed);
      return kGoIdle;
    }
    m_pLoginScript->SetVariable(0, settings.m_strNetVariable);
  }
  // The pointer is cleared first because it points into the list about to be replaced. The profile
  // list is always rebuilt, since EnterIdle may have loaded it for an earlier profile setting.
  m_pProfile = nullptr;
  m_pProfileList = std::make_unique<CProfileList>();
  m_pProfileList->LoadDefaults();
  m_pProfile = m_pProfileList->FindByName(settings.m_strProfileName);
  if (m_pProfile == nullptr) {
    LogId(kIdsLoadProfileFailed);
    return kGoIdle;
  }
  // A list kept from an earlier entry skips its lookup above, so the script pointers are checked
  // here once more.
  if (!m_pModemScript || !m_pDialScript || !m_pLoginScript) {
    Log("===> All Failed!");
    return kGoIdle;
  }

  LogId(kIdsInitializing);
  // A port (and what sits on it) left from before goes first: a framer or
  // client must never outlive its port.
  DeleteLinkObjects();
  const std::string& type = m_pProfile->m_strPortType;
  std::unique_ptr<CCommPort> port = CreatePortByType(type, RingSize(m_pProfile->m_strPortTransmitBuffer),
                                                     RingSize(m_pProfile->m_strPortReceiveBuffer));
  if (!port) {
    Log("m_port NOT create!");
    return kGoIdle;
  }
  if (SameNoCase(type, "Async") || SameNoCase(type, "INT14")) {
    // The COM number comes from the settings for "Async" and from the profile for "INT14". Port 1
    // at speed 9600 opens "COM1:9600,N,8,1".
    const std::string com = SameNoCase(type, "Async") ? std::to_string(settings.m_nPort) : m_pProfile->m_strPortNumber;
    const int opened = port->Open("COM" + com + ":" + std::to_string(settings.m_nSpeed) + ",N,8,1");
    // Only the COM port's open is looked at.
    if (!opened && SameNoCase(type, "Async")) {
      LogId(kIdsOpenPortFailed);
      PlacePort(std::move(port));
      return kBlocked;
    }
  } else {
    // No server is named yet; StartNextAttempt passes the address to Connect.
    port->Open(std::string());
  }
  // The port must be in its slot before the next state, as EnterGoingOnLine is blocked without
  // one.
  PlacePort(std::move(port));
  return kGoingOnLine;
}

int32_t CConnectionController::EnterGoingOnLine() {
  CAppSettings& settings = AppSettings();
  if (GetLinkPort() == nullptr) return kBlocked;
  // "Direct" must match exactly, while the profile's fields below are compared without regard to
  // case. Both ways skip the server list.
  if (settings.m_strProfileName == "Direct") return kNetworkConnection;
  if (SameNoCase(m_pProfile->m_strModemType, "Hayes") && SameNoCase(m_pProfile->m_strSessionEnabled, "True"))
    return kHayesInit;

  const int first = g_nServerRotation;
  const int second = first + 1 > 2 ? 0 : first + 1;
  // The three indexes add up to 3, so the third is what the other two leave: a rotation of 2 gives
  // the order 2, 0, 1.
  const int third = 3 - first - second;
  const int order[3] = {first, second, third};
  std::string entries[3];
  for (int i = 0; i < 3; ++i) {
    entries[i] = TrimLeft(settings.m_strConnList[order[i]]);
    // The dial script's first three variables now hold the servers in the order they are tried, in
    // place of any dial entries set before.
    m_pDialScript->SetVariable(i, entries[i]);
  }
  // The next attempt starts one server further on.
  if (!entries[1].empty())
    g_nServerRotation = order[1];
  else if (!entries[2].empty())
    g_nServerRotation = order[2];
  else
    g_nServerRotation = order[0];

  m_nAttempt = 0;
  return StartNextAttempt();
}

// Begins connecting to the next usable server and returns at once; PollGoingOnLine sees how it
// ends and comes back here on failure. The counter moves on before the entry is tried, so no entry
// is tried twice in one pass. The port must exist, which both callers check.
int32_t CConnectionController::StartNextAttempt() {
  CAppSettings& settings = AppSettings();
  CCommPort* port = GetLinkPort();
  m_nOnlineStep = OnlineStep::kNone;
  while (m_nAttempt < 3) {
    const int index = m_nAttempt++;
    const std::string& entry = m_pDialScript->GetVariable(index);
    // White space alone names no server.
    if (TrimLeft(entry).empty()) continue;
    m_nCurrentEntry = index;
    if (!settings.m_bUseProxy) {
      port->Connect(entry);
    } else {
      // Built without credentials only to see whether the entry names a usable host; the real
      // request is made once the proxy is connected.
      if (BuildProxyRequest(entry, std::string()).empty()) {
        Log("Server address refused: " + Printable(entry));
        continue;
      }
      // An earlier entry may have left the port connected to the proxy with a refused tunnel, so
      // it is closed before connecting again.
      port->Close();
      port->Connect(settings.m_strProxyAddress + ":" + std::to_string(settings.m_dwProxyPort));
    }
    m_nOnlineStep = OnlineStep::kConnecting;
    return kGoingOnLine;
  }
  Log(port->GetStatusText());
  return kGoIdle;
}

int32_t CConnectionController::PollGoingOnLine() {
  CAppSettings& settings = AppSettings();
  CCommPort* port = GetLinkPort();
  if (port == nullptr) return kBlocked;
  const std::string entry = m_nCurrentEntry >= 0 ? m_pDialScript->GetVariable(m_nCurrentEntry) : std::string();
  switch (m_nOnlineStep) {
    case OnlineStep::kConnecting: {
      // True means the connect is still under way. Only after that does IsConnected tell success
      // from failure.
      if (port->PollConnect()) return kGoingOnLine;
      if (!port->IsConnected()) return StartNextAttempt();
      if (!settings.m_bUseProxy) {
        m_strConnectedAddress = entry;
        return kNetworkConnection;
      }
      // The password only ever leaves in its Base64 form.
      const std::string credentials =
          settings.m_bProxyNeedAuth ? EncodeBase64(settings.m_strProxyUserName + ":" + settings.m_strProxyPassword)
                                    : std::string();
      const std::string request = BuildProxyRequest(entry, credentials);
      port->Write(request.data(), static_cast<int32_t>(request.size()));
      port->Flush();
      // The waiting starts when the request goes out, so the time spent connecting does not count
      // against the proxy's answer.
      m_nProxyWaited = 0;
      m_nProxyNextRound = kProxyRoundMs;
      m_nOnlineStep = OnlineStep::kProxyAnswer;
      return kGoingOnLine;
    }
    case OnlineStep::kProxyAnswer: {
      // One read per round, as many rounds as allowed: the tunnel's status
      // line and the server's first prompt arrive in the same round.
      m_nProxyWaited += GetTickLength();
      if (m_nProxyWaited < m_nProxyNextRound) return kGoingOnLine;
      // The next round is set from the last due time, not from the time waited, so a late tick
      // does not push back all later rounds.
      m_nProxyNextRound += kProxyRoundMs;
      // One byte more than is read, all zero, so the answer ends as a C string even when the
      // buffer is full.
      char answer[kWelcomeBufferSize + 1] = {};
      const int32_t n = port->Read(answer, kWelcomeBufferSize, 0);
      if (n > 0) return OnProxyAnswer(std::string(answer));
      if (m_nProxyWaited >= kProxyRoundMs * kProxyRounds) return StartNextAttempt();
      return kGoingOnLine;
    }
    case OnlineStep::kNone: break;
  }
  return kGoingOnLine;
}

// "SELECT" is the prompt the login script answers; "Subscriber" means the server already asks for
// what EnterAwaitHHI sends, so the script is skipped. An answer with neither, such as a proxy's
// error page, moves on to the next server.
int32_t CConnectionController::OnProxyAnswer(const std::string& answer) {
  m_strConnectedAddress = AppSettings().m_strProxyAddress;
  if (answer.find("SELECT") != std::string::npos) return kNetworkConnection;
  if (answer.find("Subscriber") != std::string::npos) return kAwaitHHI;
  return StartNextAttempt();
}

// The engine works with the port and a script it does not own, so it must be reset before the
// script lists or the port are dropped.
void CConnectionController::RunScript(CDialScript* script) {
  m_pEngine = std::make_unique<CScriptEngine>(GetLinkPort(), script, GetTickLength());
  m_pEngine->Start();
}

// A profile whose network login is not enabled runs no script and goes on to the link at once.
int32_t CConnectionController::EnterNetworkConnection() {
  LogId(kIdsLoggingOn, m_strConnectedAddress);
  m_pEngine.reset();
  if (!SameNoCase(m_pProfile->m_strNetworkEnable, "True")) return kInitSABM;
  RunScript(m_pLoginScript);
  return kNetworkConnection;
}

int32_t CConnectionController::EnterInitSABM() {
  LogId(kIdsLinkEstablishing);
  m_pEngine.reset();
  CCommPort* port = GetLinkPort();
  if (port == nullptr) return kBlocked;
  if (!port->IsConnected()) return kGoIdle;
  if (AppSettings().m_bAutoConnect) AppSettings().m_bAutoReconnect = 1;
  return kInitSABM;
}

int32_t CConnectionController::EnterAwaitHHI() {
  LogId(kIdsAwaitWelcome);
  CCommPort* port = GetLinkPort();
  if (port == nullptr) return kBlocked;
  char scrap[256];
  for (int32_t dropped = 0; dropped < kMaxDiscard;) {
    // With 1 as the last argument the bytes are taken out of the port; PollAwaitHHI passes 0 and
    // leaves them there for the framer.
    const int32_t n = port->Read(scrap, sizeof scrap, 1);
    if (n <= 0) break;
    dropped += n;
  }
  // The name is tested as well as the type, so a derived class that reports another name keeps its
  // own buffer sizes.
  if (auto* sock = dynamic_cast<CKVRSockPort*>(port); sock && port->GetClassName() == "CKVRSockPort")
    sock->SetBufferSizes(kSocketBufferSize, kSocketBufferSize);
  CDataServices* services = GetDataServices();
  if (services == nullptr) return kGoIdle;
  // A framer or client left from before never sits on this port twice.
  services->client.Reset();
  services->framer.Reset();
  auto* framer = new CZipLinkFramer(port);
  services->framer.Reset(std::unique_ptr<CLinkFramer>(framer));
  auto* client = new CQuoteClient(framer);
  services->client.Reset(std::unique_ptr<CQuoteClient>(client));
  // Forgotten for each new wait, so a text equal to the last connection's is logged again.
  m_strLastServerText.clear();
  // Sent only when framer and client are in place, since the server's answer may follow at once.
  client->AppendText(AppSettings().m_strNetVariable);
  client->Flush();
  return kAwaitHHI;
}

// The engine goes first and the borrowed pointers are cleared before their lists are deleted. It
// ends in kIdle with the idle time at 0, from where PollState counts towards the next attempt.
int32_t CConnectionController::EnterGoIdle() {
  m_pEngine.reset();
  m_pModemScript = m_pDialScript = m_pLoginScript = nullptr;
  m_pProfile = nullptr;
  m_pModemList.reset();
  m_pDialList.reset();
  m_pLoginList.reset();
  m_pProfileList.reset();
  DeleteLinkObjects();
  m_nIdleTime = 0;
  return kIdle;
}

int32_t CConnectionController::EnterIdle() {
  CAppSettings& settings = AppSettings();
  // EnterGoIdle dropped the profile, but PollState needs its link-open setting to decide on a new
  // attempt. If no profile has the name, the pointer stays null and idle is not left that way.
  if (!m_pProfileList) {
    m_pProfileList = std::make_unique<CProfileList>();
    m_pProfileList->LoadDefaults();
    m_pProfile = m_pProfileList->FindByName(settings.m_strProfileName);
  }
  if (m_pLog != nullptr) {
    if (settings.m_bAutoConnect && !m_pLog->IsCancelled()) {
      // A rotation other than 0 means servers are left in this round, so the next attempt starts
      // without waiting. With three servers it goes 0, 1, 2 and back to 0, and only then does the
      // retry wait.
      if (g_nServerRotation != 0) return kInitialised;
      LogId(kIdsRetryIn20Seconds);
    } else {
      LogId(kIdsConnectionFailure);
    }
  }
  return kIdle;
}

int32_t CConnectionController::PollScript(int32_t done) {
  if (!m_pEngine) return kGoIdle;
  m_pEngine->Tick();
  return ScriptOutcome(done);
}

// A script still running gives the current state, which callers take as no change. The engine must
// exist.
int32_t CConnectionController::ScriptOutcome(int32_t done) const {
  switch (m_pEngine->GetStatus()) {
    case CScriptEngine::kDone: return done;
    case CScriptEngine::kAborted: return kGoIdle;
    default: return GetState();
  }
}

int32_t CConnectionController::PollState(int32_t state) {
  CCommPort* port = GetLinkPort();
  switch (state) {
    case kIdle:
      m_nIdleTime += GetTickLength();
      // Only a profile whose link is "Always" open starts by itself, once it has been idle long
      // enough; otherwise idle lasts until something else changes the state.
      if (m_pProfile != nullptr && SameNoCase(m_pProfile->m_strLinkOpen, "Always") && m_nIdleTime >= kLinkOpenIdleMs)
        return kInitialised;
      return state;
    case kGoingOnLine: return PollGoingOnLine();
    case kHayesInit: return PollScript(kHayesDialing);
    case kHayesDialing: return PollScript(kNetworkConnection);
    case kNetworkConnection: return PollScript(kInitSABM);
    case kInitSABM: return port != nullptr && port->IsConnected() ? kAwaitHHI : kGoIdle;
    case kAwaitHHI: return PollAwaitHHI();
    case kGoReady:
    case kReady:
      if (port != nullptr && port->IsConnected()) return kReady;
      LogId(kIdsConnectionLost);
      return kGoIdle;
    default: return state;
  }
}

// A CKVRSockPort is looked into directly, without taking the bytes out, so the framer still gets
// the welcome frame. With other ports the first message the client holds counts as the welcome.
int32_t CConnectionController::PollAwaitHHI() {
  CCommPort* port = GetLinkPort();
  if (port == nullptr) return kBlocked;
  if (port->GetClassName() != "CKVRSockPort") {
    CQuoteClient* client = GetQuoteClient();
    // Asked before the connection, so a message that came in just before the line dropped still
    // counts. A drop without one is reported as a wrong user or password.
    if (client != nullptr && client->HasMessage()) return kGoReady;
    if (port->IsConnected()) return kAwaitHHI;
    LogId(kIdsIncorrectUser);
    return kGoIdle;
  }
  uint8_t bytes[kWelcomeBufferSize + 1] = {};
  const int32_t n = port->Read(bytes, kWelcomeBufferSize, 0);
  if (n <= 0) return kAwaitHHI;
  // Both ends must match for the bytes to be read as a frame; otherwise they are plain server
  // text.
  if (bytes[0] == kFrameStart && bytes[n - 1] == kFrameEnd) {
    // The length is stored low byte first and counts the whole frame: the bytes 0x14 0x01 mean
    // 276. It is checked against the overhead and the bytes read before the body is unpacked, so
    // the size passed on is never negative or past the data.
    const int32_t frameLength = bytes[1] | bytes[2] << 8;
    uint8_t record[kWelcomeBufferSize + 1] = {};
    // Holds the room on the way in and the unpacked size on the way out. The record has one zero
    // byte more, which ends it as a C string below.
    uLongf recordLength = kWelcomeBufferSize;
    if (frameLength < kLinkFrameOverhead || frameLength > n ||
        ::uncompress(record, &recordLength, bytes + kLinkFrameBodyOffset,
                     static_cast<uLong>(frameLength - kLinkFrameOverhead)) != Z_OK) {
      Log("Data corrupt.");
      return kBlocked;
    }
    if (recordLength > 0 && record[0] == kWelcomeClass) return kGoReady;
    return ExamineServerText(std::string(reinterpret_cast<const char*>(record)));
  }
  return ExamineServerText(std::string(reinterpret_cast<const char*>(bytes)));
}

// The words in the table must be lower case, as they are looked up in the lowered text, and the
// first match wins. A refusal goes to kBlocked rather than kGoIdle: PollState has no step out of
// it, so a refused account is not tried again by the idle timer.
int32_t CConnectionController::ExamineServerText(const std::string& text) {
  const std::string lower = Lower(text);
  static constexpr struct {
    const char* words;
    int id;
  } kRefusals[] = {
      {"login failed", kIdsLoginFailed},
      {"invalid password", kIdsLoginFailed},
      {"account is expired", kIdsAccountExpired},
      {"account is currently stopped", kIdsAccountStopped},
      {"account is currently suspended", kIdsAccountSuspended},
  };
  for (const auto& refusal : kRefusals) {
    if (lower.find(refusal.words) != std::string::npos) {
      LogId(refusal.id);
      return kBlocked;
    }
  }
  // The bytes stay in the port until the whole frame is there: the same
  // text comes back on every poll and is logged once.
  if (lower != m_strLastServerText) {
    m_strLastServerText = lower;
    Log(lower);
  }
  return kAwaitHHI;
}
