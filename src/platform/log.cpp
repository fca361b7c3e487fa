#include "platform/log.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/files.h"

namespace {

constexpr long kRestartSize = 10000;

std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}

std::function<void(const std::string&)>& Hook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace

void SetLogHook(std::function<void(const std::string&)> hook) {
  std::lock_guard<std::mutex> lock(LogMutex());
  Hook() = std::move(hook);
}

void WriteLog(const std::string& text) {
  std::string line = TimeStamp() + " : " + text;
  // Texts usually carry their own line end; one is added where missing so
  // that entries never run together.
  if (line.empty() || line.back() != '\n') line.push_back('\n');

  std::lock_guard<std::mutex> lock(LogMutex());
  if (Hook()) {
    Hook()(line);
    return;
  }
  const std::filesystem::path path = GetProgramFolder() / "cvlog.txt";
  const char* mode = "ab";
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && st.st_size > kRestartSize) mode = "wb";
  std::FILE* f = std::fopen(path.c_str(), mode);
  if (!f) return;  // logging never fails the caller
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
}

CScopedTimer::CScopedTimer(std::string name, int value)
    : m_name(std::move(name)), m_value(value), m_start(std::chrono::steady_clock::now()) {}

CScopedTimer::~CScopedTimer() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
  char buf[64];
  std::snprintf(buf, sizeof buf, ":  %d ms\n", static_cast<int>(ms));
  WriteLog(" TIMER --- " + m_name + buf);
}
