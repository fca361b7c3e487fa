// Diagnostic log "cvlog.txt" in the program folder. Each call appends one
// line "<%Y/%m/%d %H:%M:%S> : <text>" and a line end (a text that ends with
// its own is thus followed by an empty line); a file that has grown past 10000
// bytes starts afresh before the line is written. Safe to call from any
// thread. The text is written as it stands (never used as a format), cut to
// 2047 bytes, with passwords and authorisation headers masked.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

class CLogFile {
 public:
  static constexpr long kRestartSize = 10000;
  static constexpr size_t kMaxMessage = 2047;

  // The one log; the first call creates "cvlog.txt" (restarting a file
  // past the size limit), so the file exists even before the first line.
  static CLogFile* GetInstance();
  // Whether the file could be opened when the log was made.
  bool IsOpen() const { return m_bOpen; }

 private:
  CLogFile();
  bool m_bOpen = false;
};

void WriteLog(const std::string& text);

// The text with the values of passwords ("password", "passwd", "pwd"
// followed by '=' or ':') and of "Authorization:" / "Proxy-Authorization:"
// header lines replaced by "****" (names matched in either case).
std::string MaskSecrets(std::string_view text);

// Tests: while a hook is set, each finished line (with its time stamp and
// line end) goes to the hook instead of the file. An empty function restores
// the file.
void SetLogHook(std::function<void(const std::string& line)> hook);

// Names a span of work: when enabled and at least one millisecond passed,
// the destructor logs " TIMER --- <name>:  <ms> ms" and an empty line.
class CScopedTimer {
 public:
  CScopedTimer(std::string name, int enabled);
  ~CScopedTimer();
  CScopedTimer(const CScopedTimer&) = delete;
  CScopedTimer& operator=(const CScopedTimer&) = delete;

  bool IsEnabled() const { return m_bEnabled != 0; }

 private:
  std::string m_name;
  int m_bEnabled;
  std::chrono::steady_clock::time_point m_start;
};

// Tests: the clock the scoped timers read (an empty function restores the
// steady clock).
void SetScopedTimerClock(std::function<std::chrono::steady_clock::time_point()> clock);
