/*
 * Writes time-stamped lines to a log file that is opened and closed again for each message, or
 * hands them to a hook instead. WriteLog masks and shortens the text first, then takes the mutex
 * and picks one of the two targets; it needs no CLogFile instance. The same mutex guards the hook,
 * the timer clock and the creation of the instance. It is not recursive, so code that runs with it
 * held, the hook included, must not log or call a setter. Scoped timers report through WriteLog as
 * well.
 */
#include "platform/log.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/files.h"

namespace {

// A function-local static is built on first use, so logging from another file's static initialiser
// finds a ready mutex.
std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}

std::function<void(const std::string&)>& Hook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

std::function<std::chrono::steady_clock::time_point()>& TimerClock() {
  static std::function<std::chrono::steady_clock::time_point()> clock;
  return clock;
}

std::chrono::steady_clock::time_point TimerNow() {
  std::function<std::chrono::steady_clock::time_point()> clock;
  {
    std::lock_guard<std::mutex> lock(LogMutex());
    clock = TimerClock();
  }
  // Runs after the lock is released, on a copy, so a replaced clock may itself log without
  // deadlock.
  return clock ? clock() : std::chrono::steady_clock::now();
}

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
  return buf;
}

// Opens the log for appending, restarting a file past the size limit.
// Called with the log mutex held.
std::FILE* OpenLog() {
  const std::filesystem::path path = GetProgramFolder() / "cvlog.txt";
  const char* mode = "ab";
  struct stat st {};
  // "wb" empties the file, so the old content is dropped, not kept under another name.
  if (::stat(path.c_str(), &st) == 0 && st.st_size > CLogFile::kRestartSize) mode = "wb";
  return std::fopen(path.c_str(), mode);
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `word` must be lower case, as only `text` is folded. `at` may not exceed text.size(), or the
// subtraction wraps.
bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (Lower(text[at + i]) != word[i]) return false;
  return true;
}

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

CLogFile::CLogFile() {
  std::FILE* f = OpenLog();
  m_bOpen = f != nullptr;
  if (f) std::fclose(f);
}

CLogFile* CLogFile::GetInstance() {
  // Held for the constructor too, which calls OpenLog and must not lock again.
  std::lock_guard<std::mutex> lock(LogMutex());
  static CLogFile* instance = new CLogFile();  // lives to the end of the program
  return instance;
}

// Copies the text and replaces the values after known names by "****": "pwd = abc;x" becomes "pwd
// = ****;x". The name, separator and spaces stay.
std::string MaskSecrets(std::string_view text) {
  static constexpr std::string_view kHeaders[] = {"proxy-authorization:", "authorization:"};
  static constexpr std::string_view kKeys[] = {"password", "passwd", "pwd"};
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // '-' is a word character, so no match starts inside "proxy-authorization:"; that header has
    // its own entry.
    const bool wordStart = i == 0 || !IsWordChar(text[i - 1]);
    size_t valueStart = std::string_view::npos;
    bool wholeLine = false;
    if (wordStart) {
      for (std::string_view h : kHeaders)
        if (StartsWithNoCase(text, i, h)) {
          valueStart = i + h.size();
          wholeLine = true;
          break;
        }
      if (valueStart == std::string_view::npos)
        for (std::string_view k : kKeys)
          if (StartsWithNoCase(text, i, k)) {
            size_t j = i + k.size();
            while (j < text.size() && text[j] == ' ') ++j;
            if (j < text.size() && (text[j] == '=' || text[j] == ':')) valueStart = j + 1;
            break;
          }
    }
    if (valueStart == std::string_view::npos) {
      out.push_back(text[i++]);
      continue;
    }
    out.append(text.substr(i, valueStart - i));
    size_t j = valueStart;
    while (j < text.size() && text[j] == ' ') out.push_back(text[j++]);
    size_t end = j;
    // A header value may contain spaces, such as a scheme and its credentials, so it runs to the
    // line end.
    if (wholeLine) {
      while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    } else {
      while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r' && text[end] != '\n' &&
             text[end] != '&' && text[end] != ';' && text[end] != ',')
        ++end;
    }
    if (end > j) out.append("****");
    // `end` lies beyond the old `i`, so the loop advances even when the value is empty.
    i = end;
  }
  return out;
}

void SetLogHook(std::function<void(const std::string&)> hook) {
  std::lock_guard<std::mutex> lock(LogMutex());
  Hook() = std::move(hook);
}

void WriteLog(const std::string& text) {
  std::string message = MaskSecrets(text);
  if (message.size() > CLogFile::kMaxMessage) message.resize(CLogFile::kMaxMessage);
  // A line end follows every message, also one that ends with its own (the
  // timer's): that one is then followed by an empty line.
  const std::string line = TimeStamp() + " : " + message + "\n";

  std::lock_guard<std::mutex> lock(LogMutex());
  if (Hook()) {
    Hook()(line);
    return;
  }
  std::FILE* f = OpenLog();
  if (!f) return;  // logging never fails the caller
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
}

void SetScopedTimerClock(std::function<std::chrono::steady_clock::time_point()> clock) {
  std::lock_guard<std::mutex> lock(LogMutex());
  TimerClock() = std::move(clock);
}

CScopedTimer::CScopedTimer(std::string name, int enabled) : m_name(std::move(name)), m_bEnabled(enabled) {
  if (m_bEnabled) m_start = TimerNow();  // a disabled timer costs nothing
}

CScopedTimer::~CScopedTimer() {
  if (!m_bEnabled) return;
  // duration_cast truncates: 0.9 ms becomes 0 and writes no line, 1.9 ms is logged as 1.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(TimerNow() - m_start).count();
  if (ms == 0) return;  // nothing worth a line
  char buf[64];
  std::snprintf(buf, sizeof buf, ":  %lld ms\n", static_cast<long long>(ms));
  WriteLog(" TIMER --- " + m_name + buf);
}
