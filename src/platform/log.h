// Diagnostic log "cvlog.txt" in the program folder. Each call appends one
// line "<%Y/%m/%d %H:%M:%S> : <text>"; the file starts afresh once it has
// grown past 10000 bytes. Safe to call from any thread.
#pragma once

#include <chrono>
#include <functional>
#include <string>

void WriteLog(const std::string& text);

// Tests: while a hook is set, each finished line (with its time stamp and
// line end) goes to the hook instead of the file. An empty function restores
// the file.
void SetLogHook(std::function<void(const std::string& line)> hook);

// Names a span of work: the destructor logs " TIMER --- <name>:  <ms> ms".
class CScopedTimer {
 public:
  CScopedTimer(std::string name, int value);
  ~CScopedTimer();
  CScopedTimer(const CScopedTimer&) = delete;
  CScopedTimer& operator=(const CScopedTimer&) = delete;

  int GetValue() const { return m_value; }

 private:
  std::string m_name;
  int m_value;
  std::chrono::steady_clock::time_point m_start;
};
