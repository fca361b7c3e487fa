// Per-user folders and safe file access.
//
// The program folder holds reference files, pages, workspaces, the history
// cache and the log: $CORVANTI_HOME when set, else $XDG_DATA_HOME/corvanti
// (~/.local/share/corvanti). Settings live in $CORVANTI_HOME too when it is
// set, else in $XDG_CONFIG_HOME/corvanti (~/.config/corvanti). Nothing here
// depends on the current directory.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Both folders are created on demand, for the user alone (mode 0700). A
// failure to create is not fatal: the path is still returned and the later
// file operation reports it.
std::filesystem::path GetProgramFolder();
std::filesystem::path GetSettingsFolder();

// A file name that came from the server or a file, resolved inside
// `folder`. Rejected (nullopt): empty names, "." and "..", names holding
// '/', '\\', ':' (drive forms), NUL or other control characters.
std::optional<std::filesystem::path> ResolveBareName(const std::filesystem::path& folder, std::string_view name);
// The same inside the program folder.
std::optional<std::filesystem::path> ProgramFile(std::string_view name);

// Writes `bytes` to a temporary file in the same folder, flushes it to disk
// and renames it over `path`. On any failure the old file is left as it was,
// the temporary file is removed, false is returned and `error` (when given)
// says why. A new file gets `newFileMode`; an existing file keeps its mode
// unless `forceMode` is set, when the file always ends with `newFileMode`
// (set on the temporary file before it replaces the old one).
// Without `durable` the file still replaces the old one whole, but is not
// flushed to disk first: for files rewritten every few seconds, where a
// crash may lose the last copy but never leaves a half-written one.
bool AtomicWriteFile(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr,
                     mode_t newFileMode = 0644, bool forceMode = false, bool durable = true);

// Whether `fileName` is the name of an AtomicWriteFile temporary file:
// ".<name>.tmp" and six letters or digits.
bool IsAtomicWriteLeftover(std::string_view fileName);
// Removes the temporary files that saves ended before their rename left in
// `folder` (not below it): regular files of this user whose name passes
// IsAtomicWriteLeftover and that were last changed more than `minAgeSeconds`
// before `now` (a younger one may belong to a save still running). Returns
// the names removed.
std::vector<std::string> RemoveAtomicWriteLeftovers(const std::filesystem::path& folder, std::time_t now,
                                                    int minAgeSeconds = 60);

enum class ReadStatus { kOk, kNotFound, kTooLarge, kError };
// Reads a whole regular file of at most `maxBytes`. nullopt when missing,
// unreadable or larger; `status` (when given) tells which and `error` (when
// given) says why. Only regular files are read: a named pipe, device or
// folder is refused (kError) without waiting for a writer. Symbolic links
// are followed; the check is made on the file that was opened.
std::optional<std::string> ReadFileBounded(const std::filesystem::path& path, size_t maxBytes,
                                           ReadStatus* status = nullptr, std::string* error = nullptr);

// A regular file of at most `maxBytes` opened for reading in pieces, with
// the checks ReadFileBounded makes: for a reader that works through a large
// file without holding all of it.
class CBoundedFile {
 public:
  CBoundedFile() = default;
  ~CBoundedFile();
  CBoundedFile(const CBoundedFile&) = delete;
  CBoundedFile& operator=(const CBoundedFile&) = delete;
  // False when missing, unreadable or larger; `status` and `error` as for
  // ReadFileBounded.
  bool Open(const std::filesystem::path& path, size_t maxBytes, ReadStatus* status = nullptr,
            std::string* error = nullptr);
  // The size when it was opened (the file may change while it is read).
  size_t Size() const { return m_size; }
  // Up to n bytes at the read position: 0 at the end, -1 on a failure.
  ssize_t Read(char* out, size_t n);
  void Close();

 private:
  int m_fd = -1;
  size_t m_size = 0;
};

// Renames a corrupt file aside (never deletes it): "<name>.bad-YYYYMMDD-HHMMSS"
// with a number added when that exists. Returns the new path.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path);

// Line reader over bytes: accepts LF and CRLF line ends, keeps a last line
// that has no line end, and bounds line length. A line longer than the
// maximum is reported as kTooLong once (its bytes are skipped up to the next
// line end), never split into several records.
class CLineReader {
 public:
  enum Status { kLine, kTooLong, kEnd };

  // Reads from a buffer that must outlive the reader.
  CLineReader(std::string_view data, size_t maxLineLength);

  // Next line without its line end. On kTooLong `line` holds the first
  // maxLineLength bytes of the line, for messages.
  Status Next(std::string& line);
  // 1-based number of the line last returned.
  size_t GetLineNumber() const { return m_lineNumber; }

 private:
  std::string_view m_data;
  size_t m_pos = 0;
  size_t m_max;
  size_t m_lineNumber = 0;
};
