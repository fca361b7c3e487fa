// The main frame's logic: what each tick of its timers does, connecting and
// disconnecting, the lost-line test with its reconnect, the retry of a
// failed attempt, the pending full page and the status bar's date and time.
// The window (CMainFrame) owns one, runs its Qt timers into OnTimer and
// shows what the logic asks of it through CMainFrameView.
//
// It is also the link's shell while it exists: the session's marquee
// notices, the keep-alive timer and the connection log window reach the
// frame through it.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "link/client/client_shell.h"

class CConnectionController;
class CConnectionLogWnd;

// What the logic asks of its window. Defaults do nothing, so a test (or a
// window that lacks a part) overrides only what it shows.
class CMainFrameView {
 public:
  virtual ~CMainFrameView() = default;
  // Timer 800 (the 20-second keep-alive).
  virtual void StartKeepAliveTimer() {}
  virtual void StopKeepAliveTimer() {}
  // A new connection log to show; the log is about to be deleted (the window
  // showing it must go first).
  virtual void ShowConnectionLog(CConnectionLogWnd& log) { (void)log; }
  virtual void CloseConnectionLog() {}
  // The marquee's connection notices.
  virtual void AddMarqueeNews(int kind, int stringId) {
    (void)kind;
    (void)stringId;
  }
  virtual void ClearMarquee() {}
  virtual void StepMarquee() {}
  // The quick bar's button 0: its command and image.
  virtual void SetQuickBarButton(int command, int image) {
    (void)command;
    (void)image;
  }
  virtual void UpdateTitle() {}
  virtual void RebuildMenu() {}
  // The connection status window, when it is open.
  virtual void RefreshConnectionStatus() {}
  // The end of a sounding speaker tone.
  virtual void StopSpeakerTone() {}
  // The export link's pump, when the link is open.
  virtual void PumpExportLink() {}
  // Opens a full page file in the active child frame; false when there is no
  // active frame or the file cannot be read (the page is then dropped).
  virtual bool OpenFullPage(const std::filesystem::path& file) {
    (void)file;
    return false;
  }
  virtual void HideToolTip() {}
  // Server texts and notices: a text for the marquee, a system message for
  // the active document (false: no active document), a notice box, and the
  // offer of a newer program.
  virtual void AddMarqueeText(int kind, const std::string& text) {
    (void)kind;
    (void)text;
  }
  virtual bool AddSystemMessage(char kind, const std::string& text) {
    (void)kind;
    (void)text;
    return false;
  }
  virtual void ShowServerMessage(const std::string& text) { (void)text; }
  virtual void ShowNewProgramPrompt(const std::string& localName, uint32_t size) {
    (void)localName;
    (void)size;
  }
  // While the ticker bar shows, delayed-market lines stay out of the
  // connection log.
  virtual bool IsTickerBarShown() const { return false; }
};

class CMainFrameLogic : public CLinkShell {
 public:
  enum : int {
    kTimerPump = 0,           // 100 ms
    kTimerMarquee = 700,      // 20 ms
    kTimerKeepAlive = 800,    // 20 s, while connecting and connected
    kTimerStatusClock = 4096  // 1 s
  };
  static constexpr int kPumpMs = 100;
  // Rounds of one OnLinkInput.
  static constexpr int kLinkInputRounds = 4;
  static constexpr int kMarqueeMs = 20;
  static constexpr int kKeepAliveMs = 20000;
  static constexpr int kStatusClockMs = 1000;
  // A failed attempt is retried once more than this many seconds passed
  // since the last retry.
  static constexpr std::time_t kRetrySeconds = 20;
  static constexpr std::time_t kToolTipSeconds = 4;
  // Quick-bar button 0.
  static constexpr int kCmdConnect = 10640;
  static constexpr int kImageOffline = 0;
  static constexpr int kImageOnline = 19;
  static constexpr int kIdsStartingConnection = 11202;
  static constexpr int kIdsConnectionLost = 11225;

  using ControllerFactory = std::function<std::unique_ptr<CConnectionController>()>;

  // Installs itself as the link's shell (until it goes).
  explicit CMainFrameLogic(CMainFrameView& view);
  ~CMainFrameLogic() override;
  CMainFrameLogic(const CMainFrameLogic&) = delete;
  CMainFrameLogic& operator=(const CMainFrameLogic&) = delete;

  // One tick of timer `id`: 0 pumps, 700 steps the marquee, 800 sends the
  // keep-alive; any other id does nothing here.
  void OnTimer(int id);
  // The link's input descriptor to watch between ticks, or -1 (none: the
  // pump's tick reads it).
  int GetLinkInputHandle() const;
  // The link's descriptor turned readable: what waits for the server takes
  // the input now rather than at the next tick (a login's answers, replies
  // to requests), in the order the tick would. True when it was all taken
  // in, so the descriptor may be watched again; false leaves it to the tick.
  bool OnLinkInput();
  void Connect();
  // Ends the attempt or connection, whatever exists, and deletes its
  // objects; the program is offline afterwards.
  void Disconnect();
  void SetConnected(bool connected) { connected ? Connect() : Disconnect(); }
  // The end of the frame: disconnects when anything of a connection is left.
  void Shutdown();

  // The status bar's panes: the moment shown (while offline the server time
  // record is kept running from the computer's clock) and its texts.
  struct PaneTexts {
    std::string date;
    std::string time;
  };
  PaneTexts UpdatePaneTexts();

  // A full page (by its symbol code) to open on a later tick.
  void SetPendingFullPage(const std::string& code);
  bool HasPendingFullPage() const { return m_bPendingFullPage; }

  // Set by the session when the server reports a double login or refuses
  // access: a lost line is then not reconnected.
  void SetDoubleLogin(bool on) override { m_bDoubleLogin = on; }
  void SetAccessRefused(bool on) override { m_bAccessRefused = on; }
  // The delayed markets already noted (market -> delay text); emptied by
  // Disconnect.
  std::map<std::string, std::string>& ServerTexts() { return m_serverTexts; }

  CConnectionController* GetController() const { return m_pController.get(); }
  CConnectionLogWnd* GetConnectionLog() const { return m_pLog.get(); }
  bool IsKeepAliveRunning() const { return m_bKeepAlive; }
  int GetQuickBarImage() const { return m_nQuickBarImage; }
  bool IsOnline() const;

  // Tests: the controller a Connect makes, the calendar clock and the tick
  // count.
  void SetControllerFactory(ControllerFactory factory) { m_makeController = std::move(factory); }
  void SetClock(std::function<std::time_t()> now) { m_now = std::move(now); }
  void SetTickSource(std::function<uint32_t()> tick) { m_tick = std::move(tick); }

  // ---- CLinkShell ----
  void ClearMarquee() override;
  void AddMarqueeNewsById(int kind, int stringId) override;
  void UpdateTitle() override;
  void RebuildMenu() override;
  void StopKeepAliveTimer() override;
  void RefreshConnectionStatus() override;
  void ShowConnectionLogLine(const std::string& line) override;
  void DestroyConnectionLog() override;
  // The system text the login reports.
  std::string GetOSVersionText() override;
  void AddMarqueeNews(int kind, const std::string& text) override;
  // A market is noted once per connection; its line goes to the connection
  // log (made when there is none) unless the ticker bar shows.
  void NoteDelayedMarket(const std::string& market, const std::string& delay) override;
  bool AddSystemMessage(char kind, const std::string& text) override;
  void ShowServerMessage(const std::string& text) override;
  void ShowNewProgramPrompt(const std::string& localName, uint32_t size) override;

 private:
  void OnPumpTimer();
  void OpenPendingFullPage();
  // One step of the attempt: a tick, or input between ticks.
  void StepController(bool input = false);
  void OnAttemptFailed();
  void TestLostLine();
  void UpdateQuickBarButton();
  void SetQuickBarImage(int image);
  void StartKeepAlive();
  // A new log replaces any old one and is shown.
  CConnectionLogWnd& NewLog(bool initialising);
  void DeleteLog();
  void DeleteController();

  CMainFrameView& m_view;
  std::unique_ptr<CConnectionController> m_pController;
  std::unique_ptr<CConnectionLogWnd> m_pLog;
  ControllerFactory m_makeController;
  std::function<std::time_t()> m_now;
  std::function<uint32_t()> m_tick;
  bool m_bKeepAlive = false;
  bool m_bPumping = false;  // a pump step or an input step is running
  bool m_bDoubleLogin = false;
  bool m_bAccessRefused = false;
  bool m_bFailedBefore = false;
  std::time_t m_tLastReconnect = 0;
  std::time_t m_tToolTipHide = 0;
  int m_nQuickBarImage = kImageOffline;
  std::string m_strPendingFullPage;
  bool m_bPendingFullPage = false;
  std::map<std::string, std::string> m_serverTexts;
};
