/*
 * Reads a bounded text file whole into memory and hands out one line of it at a time, remembering
 * in the profile where to go on next time. Open loads the settings and the file, settles the read
 * position and fetches the first tip; NextTip moves that position on and wraps at the end. Close
 * writes the position back, and both the destructor and a new Open go through it.
 */
#include "shell/tip_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "platform/files.h"
#include "platform/registry.h"

CTipFile::CTipFile(CRegistryStore& profile) : m_profile(profile) {}

CTipFile::~CTipFile() { Close(); }

// The names come from fixed English tables, so the locale does not alter the stamp, but a change
// of time zone does and makes the tips start again.
std::string CTipFile::FileTimeStamp(const std::filesystem::path& file) {
  time_t seconds = 0;
  struct statx sx {};
  if (::statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME | STATX_CTIME, &sx) == 0) {
    seconds = (sx.stx_mask & STATX_BTIME) ? static_cast<time_t>(sx.stx_btime.tv_sec)
                                          : static_cast<time_t>(sx.stx_ctime.tv_sec);
  } else {
    return {};
  }
  std::tm tm{};
  if (!::localtime_r(&seconds, &tm)) return {};
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (tm.tm_wday < 0 || tm.tm_wday > 6 || tm.tm_mon < 0 || tm.tm_mon > 11) return {};
  char buf[64];
  // "%2d" pads a one-digit day with a blank, which keeps the length at 24 characters.
  std::snprintf(buf, sizeof buf, "%s %s %2d %02d:%02d:%02d %d", kDays[tm.tm_wday], kMonths[tm.tm_mon], tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
  std::string text = buf;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text;
}

CTipFile::EState CTipFile::Open(const std::filesystem::path& file) {
  // Must come before "FilePos" is read: it stores the position of a file still open, which the
  // read below then picks up.
  Close();
  m_bShowAtStartup = m_profile.GetDword(kSection, "StartUp", 0) == 0;
  const uint32_t storedPos = m_profile.GetDword(kSection, "FilePos", 0);
  m_strTip.clear();
  ReadStatus status = ReadStatus::kOk;
  auto data = ReadFileBounded(file, kMaxFileBytes, &status);
  if (!data) {
    m_state = status == ReadStatus::kNotFound ? EState::kNoFile : EState::kReadError;
    return m_state;
  }
  m_data = std::move(*data);
  m_bOpen = true;
  m_nPos = storedPos;
  const std::string stamp = FileTimeStamp(file);
  // Compared for equality only, so a file replaced by an older one also starts from the top.
  if (stamp != m_profile.GetString(kSection, "TimeStamp", "")) {
    m_profile.SetString(kSection, "TimeStamp", stamp);
    m_nPos = 0;
  }
  // A position past the end reads nothing and starts again from the top;
  // one inside a line (not left by us) would show a tip's tail, so it is
  // moved to the start of the next line.
  if (m_nPos > m_data.size()) m_nPos = m_data.size();
  // A position just after a line end is kept: in "ab\ncd\n" 3 stays, while 4 moves on to 6, the
  // end.
  if (m_nPos > 0 && m_data[m_nPos - 1] != '\n') {
    const size_t next = m_data.find('\n', m_nPos);
    m_nPos = next == std::string::npos ? m_data.size() : next + 1;
  }
  m_state = EState::kOk;
  NextTip();
  return m_state;
}

bool CTipFile::NextTip() {
  m_strTip.clear();
  if (!m_bOpen) return false;
  const size_t start = m_nPos;
  bool wrapped = false;
  for (;;) {
    if (m_nPos >= m_data.size()) {
      // A file of comments only would otherwise be read round and round.
      if (wrapped || start == 0) return false;
      wrapped = true;
      m_nPos = 0;
    }
    // After the wrap only the part before the starting point is left to search.
    if (wrapped && m_nPos >= start) return false;
    const size_t lineEnd = m_data.find('\n', m_nPos);
    const size_t next = lineEnd == std::string::npos ? m_data.size() : lineEnd + 1;
    std::string_view line(m_data.data() + m_nPos, next - m_nPos);
    // Moved past the whole line before it is judged or cut, so skipped lines and cut tails are not
    // read again.
    m_nPos = next;
    const char first = line.front();
    if (first == '\t' || first == '\n' || first == '\r' || first == ' ' || first == ';') continue;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.size() > kMaxLine) line = line.substr(0, kMaxLine);
    m_strTip.assign(line);
    return true;
  }
}

void CTipFile::SetShowAtStartup(bool show) {
  m_bShowAtStartup = show;
  m_profile.SetDword(kSection, "StartUp", show ? 0 : 1);
  m_profile.Save();
}

void CTipFile::Close() {
  // After a failed Open nothing is written, so the stored position survives a missing file.
  if (!m_bOpen) return;
  m_bOpen = false;
  m_profile.SetDword(kSection, "FilePos", static_cast<uint32_t>(m_nPos));
  m_profile.Save();
}
