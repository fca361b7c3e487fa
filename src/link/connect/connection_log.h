// The connection log: every step of a connection attempt as a time-stamped
// line, and whether the user cancelled the attempt. This is the model of the
// small window that appears while connecting; the window (link/ui) shows the
// text and turns its Cancel button into Cancel(). The controller writes to
// it only while it exists.
#pragma once

#include <ctime>
#include <functional>
#include <string>

class CConnectionLogWnd {
 public:
  // With `initialising` set the log starts with "Initializing..." (string
  // 33728 in the current language), else empty.
  explicit CConnectionLogWnd(bool initialising);

  // Appends "\r\n%H:%M:%S  " of the local time and the text; an empty text
  // adds nothing, not even a time stamp.
  void AddLine(const std::string& text);
  bool IsCancelled() const { return m_bCancelled; }
  // The user pressed Cancel: the main frame forces the attempt idle on its
  // next tick.
  void Cancel();

  // The whole log as bytes (string-table texts in the interface language).
  const std::string& GetText() const { return m_strLog; }
  // Called after every change; the window refreshes from GetText.
  void SetChangedCallback(std::function<void()> changed) { m_changed = std::move(changed); }
  // Tests fix the clock.
  void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

 private:
  std::string m_strLog;
  bool m_bCancelled = false;
  std::function<void()> m_changed;
  std::function<std::time_t()> m_clock;
};
