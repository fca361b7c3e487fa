// The text form of the connection-entry files ("kvrprof.ini", "kvrmodem.ini",
// "kvrdial.ini", "kvrnet.ini"): lines ended by CR LF. A reader takes lines up
// to each LF and strips exactly one CR standing right before it (a script
// line may end in a carriage return of its own, which then survives); nothing
// is trimmed. A last line without a line end is kept as it stands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CEntryTextFile {
 public:
  // Files larger than this are refused by the list loader.
  static constexpr size_t kMaxFileBytes = 4u << 20;

  // A file being written (empty).
  CEntryTextFile() = default;
  // A file being read over these bytes.
  explicit CEntryTextFile(std::string bytes) : m_strBytes(std::move(bytes)), m_bReading(true) {}

  bool IsReading() const { return m_bReading; }

  // Reading: the next line without its line end; false at the end.
  bool ReadLine(std::string& line);
  // Writing: the line and CR LF. A line feed inside the text could not be
  // read back as part of this line: it is written as the escape "\n" (which a
  // script sends as the same byte).
  void WriteLine(std::string_view line);

  // Writing: what has been written; reading: the whole file.
  const std::string& GetBytes() const { return m_strBytes; }

 private:
  std::string m_strBytes;
  size_t m_nPos = 0;
  bool m_bReading = false;
};
