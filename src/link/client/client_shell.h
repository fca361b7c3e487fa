// What the quote client asks of the application shell and the market pages:
// the main frame's marquee, caption, menu and timers, the connection log and
// status windows, and the stock filter page. The shell (and the page) plug
// in an implementation; without one these calls do nothing, which is what
// tests and a shell-less run want.
#pragma once

#include <cstdint>
#include <string>

class CLinkShell {
 public:
  virtual ~CLinkShell() = default;

  // The marquee entry kind of connection notices.
  static constexpr int kConnectionNoticeKind = 69;

  // Main frame: the marquee.
  virtual void ClearMarquee() {}
  // Loads string `stringId` in the interface language and adds it to the
  // marquee as an entry of `kind` (kConnectionNoticeKind for connection
  // notices).
  virtual void AddMarqueeNewsById(int kind, int stringId) {
    (void)kind;
    (void)stringId;
  }
  // Main frame: caption from the interface language; the main menu rebuilt
  // (the export-data commands only with the export right).
  virtual void UpdateTitle() {}
  virtual void RebuildMenu() {}
  // Main frame: stops the 20-second keep-alive timer (800).
  virtual void StopKeepAliveTimer() {}
  // Connection status window: shows the settings' run-time texts when open.
  virtual void RefreshConnectionStatus() {}
  // Connection log window: an existing one is destroyed, a new one (flag 0,
  // an empty log) shows `line`.
  virtual void ShowConnectionLogLine(const std::string& line) { (void)line; }
  // Destroys the connection log window when there is one.
  virtual void DestroyConnectionLog() {}
  // The operating-system text of the client identification.
  virtual std::string GetOSVersionText();

  // ---- server texts and notices ----
  // Main frame: adds a text to the marquee as an entry of `kind`.
  virtual void AddMarqueeNews(int kind, const std::string& text) {
    (void)kind;
    (void)text;
  }
  // Main frame: notes that a market's data come late (market -> delay text).
  virtual void NoteDelayedMarket(const std::string& market, const std::string& delay) {
    (void)market;
    (void)delay;
  }
  // The active child frame's document adds a system message; false when no
  // child frame with a document is active.
  virtual bool AddSystemMessage(char kind, const std::string& text) {
    (void)kind;
    (void)text;
    return false;
  }
  // A modeless message box, no parent, showing a server notice as plain text.
  virtual void ShowServerMessage(const std::string& text) { (void)text; }
  // Main frame flags that stop the automatic reconnect after a lost line.
  virtual void SetDoubleLogin(bool on) { (void)on; }
  virtual void SetAccessRefused(bool on) { (void)on; }
  // The new-program prompt for a newer main program of `size` bytes; the
  // answer comes back through CQuoteClient::AnswerNewProgram.
  virtual void ShowNewProgramPrompt(const std::string& localName, uint32_t size) {
    (void)localName;
    (void)size;
  }
};

// The stock filter page while it is open.
class CStockSearchHook {
 public:
  virtual ~CStockSearchHook() = default;
  // Shows a stock filter answer: last 1 on the last part, error 1 for a
  // refusal (the page then shows its own error text).
  virtual void OnSearchResult(const std::string& result, int last, int error) = 0;
};

// Borrowed pointers; null when there is no shell / the page is closed. With
// no shell set, GetLinkShell returns a shell that does nothing.
CLinkShell& GetLinkShell();
void SetLinkShell(CLinkShell* shell);
CStockSearchHook* GetStockSearchHook();
void SetStockSearchHook(CStockSearchHook* hook);
