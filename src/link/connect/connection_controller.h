// Takes the program from no connection to a session logged in to a quote
// server: builds the port the selected profile names, runs the modem, dial
// and login scripts where the profile asks for them, connects to the
// configured servers in turn (directly or through an HTTPS proxy tunnel),
// puts the link framer and the quote client on the port, sends the login
// text and waits for the server's welcome.
//
// Stepped by the main frame's 100 ms timer and never waits inside a step:
// a server connect, the proxy's answer and every script wait are states (or
// sub-steps of a state) that later ticks poll, each with its own bound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "link/connect/state_machine.h"

class CCommPort;
class CConnectionLogWnd;
class CConnectionProfile;
class CDialScript;
class CDialScriptList;
class CLoginScriptList;
class CModemScriptList;
class CProfileList;
class CScriptEngine;

// The Base64 form (standard alphabet, "=" padding) of a text, cut to 1023
// characters; the proxy's Basic authorisation.
std::string EncodeBase64(const std::string& text);

class CConnectionController : public CStateMachine {
 public:
  enum State : int32_t {
    kIdle = 0,
    kBlocked = 1,
    kInitialised = 2,
    kGoingOnLine = 3,
    kHayesInit = 4,
    kHayesDialing = 5,
    kNetworkConnection = 6,
    kInitSABM = 7,
    kSABMFailed = 8,
    kAwaitHHI = 9,
    kGoReady = 10,
    kReady = 11,
    kGoIdle = 12,
  };

  // Log texts of the string table (English fallback).
  enum : int {
    kIdsInitializing = 11203,
    kIdsInitializingModem = 11204,
    kIdsLoadingScripts = 11205,
    kIdsDialing = 11206,
    kIdsLoggingOn = 11207,
    kIdsLinkEstablishing = 11208,
    kIdsAwaitWelcome = 11209,
    kIdsConnectionFailure = 11210,
    kIdsLoadModemFailed = 11211,
    kIdsLoadDialFailed = 11212,
    kIdsLoadNetworkFailed = 11213,
    kIdsLoadProfileFailed = 11214,
    kIdsLinkEstablishFailed = 11215,
    kIdsOpenPortFailed = 11216,
    kIdsRetryIn20Seconds = 11217,
    kIdsConnectionSuccessful = 11224,
    kIdsConnectionLost = 11225,
    kIdsIncorrectUser = 33720,
    kIdsLoginFailed = 33750,
    kIdsAccountExpired = 33751,
    kIdsAccountStopped = 33752,
    kIdsAccountSuspended = 33753,
  };

  // Idle time at construction; "Idle" opens the link by itself once this
  // much has passed when the profile's LinkOpen is "Always".
  static constexpr int32_t kInitialIdleMs = 10000;
  static constexpr int32_t kLinkOpenIdleMs = 15000;
  // The proxy's answer is read once per round, at most this many rounds.
  static constexpr int32_t kProxyRoundMs = 1000;
  static constexpr int kProxyRounds = 10;
  // What the welcome check reads and inflates.
  static constexpr int32_t kWelcomeBufferSize = 1024;
  // Send and receive buffers of a socket that carries the link.
  static constexpr int32_t kSocketBufferSize = 0x20000;
  // Ring sizes a profile may ask for.
  static constexpr int32_t kMinRingSize = 4096;
  static constexpr int32_t kMaxRingSize = 4 << 20;
  // States one input may take the controller through.
  static constexpr int kInputSteps = 8;

  // Adds the thirteen states; stands in "Idle" without having entered it.
  explicit CConnectionController(int32_t tickMs);
  ~CConnectionController() override;

  // The main frame's timer step: a cancelled log forces "Go Idle" (from any
  // state but "Idle"), else one Tick. Returns the state afterwards.
  int32_t OnTimer();
  // Input arrived between ticks: a state that waits for the server (the
  // connect settling, a script's wait, the login's welcome, the link coming
  // up) looks again at once, time standing still; the states that count
  // time wait for the tick. Returns the state afterwards.
  int32_t OnInput();

  // The connection log window while it exists (borrowed; null: no lines).
  void SetLogWindow(CConnectionLogWnd* log) { m_pLog = log; }
  CConnectionLogWnd* GetLogWindow() const { return m_pLog; }

  const std::string& GetConnectedAddress() const { return m_strConnectedAddress; }
  int32_t GetIdleTime() const { return m_nIdleTime; }
  CScriptEngine* GetScriptEngine() const { return m_pEngine.get(); }
  CConnectionProfile* GetProfile() const { return m_pProfile; }
  CDialScript* GetDialScript() const { return m_pDialScript; }
  CDialScript* GetLoginScript() const { return m_pLoginScript; }

  // The server rotation index (0, 1 or 2), kept for the whole run.
  static int GetServerRotation();
  static void SetServerRotation(int index);

  // The CONNECT request of the proxy tunnel for a server entry (the host
  // is the entry up to its first ':'); empty when the host is not a plain
  // host name (empty, or holding blanks or control bytes that would break
  // the request).
  static std::string BuildProxyRequest(const std::string& entry, const std::string& credentials);

 protected:
  int32_t EnterState(int32_t state, int32_t previous) override;
  int32_t PollState(int32_t state) override;

 private:
  enum class OnlineStep { kNone, kConnecting, kProxyAnswer };

  void Log(const std::string& line);
  void LogId(int id, const std::string& tail = std::string());

  int32_t EnterInitialised();
  int32_t EnterGoingOnLine();
  int32_t EnterNetworkConnection();
  int32_t EnterInitSABM();
  int32_t EnterAwaitHHI();
  int32_t EnterGoIdle();
  int32_t EnterIdle();
  // Runs `script` on the port in a new engine; the state stays.
  void RunScript(CDialScript* script);
  int32_t PollScript(int32_t done);
  // Where a running script leaves the controller: `done` once it is done.
  int32_t ScriptOutcome(int32_t done) const;

  // "Going On-Line": starts the attempt at the next non-empty server entry
  // from m_nAttempt on; the next state ("Go Idle" when none is left) or
  // kGoingOnLine while an attempt runs.
  int32_t StartNextAttempt();
  int32_t PollGoingOnLine();
  int32_t OnProxyAnswer(const std::string& answer);
  int32_t PollAwaitHHI();
  int32_t ExamineServerText(const std::string& text);

  // Deletes the quote client, the framer and the port of the global
  // pointers, in that order.
  static void DeleteLinkObjects();
  // Hands the port to the connection's data services, which own it.
  static void PlacePort(std::unique_ptr<CCommPort> port);

  CConnectionLogWnd* m_pLog = nullptr;
  int32_t m_nIdleTime = kInitialIdleMs;
  std::unique_ptr<CScriptEngine> m_pEngine;
  std::unique_ptr<CModemScriptList> m_pModemList;
  std::unique_ptr<CDialScriptList> m_pDialList;
  std::unique_ptr<CLoginScriptList> m_pLoginList;
  std::unique_ptr<CProfileList> m_pProfileList;
  CDialScript* m_pModemScript = nullptr;
  CDialScript* m_pDialScript = nullptr;
  CDialScript* m_pLoginScript = nullptr;
  CConnectionProfile* m_pProfile = nullptr;
  std::string m_strConnectedAddress;

  // Sub-steps of "Going On-Line".
  OnlineStep m_nOnlineStep = OnlineStep::kNone;
  int m_nAttempt = 0;             // the next server variable (0-2) to try
  int m_nCurrentEntry = -1;       // the one being tried
  int32_t m_nProxyWaited = 0;     // ms since the request went out
  int32_t m_nProxyNextRound = 0;  // when the next read is due
  // The last server text logged in "AWAIT HHI" (the same text is logged once).
  std::string m_strLastServerText;
};
