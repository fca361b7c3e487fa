// The tips of the "Tip of the Day" dialog: "tips.txt" in the program folder,
// one tip a line; lines beginning with a tab, a blank, a line end or ';' are
// skipped. The read position, the file's time stamp and whether the tips
// show at start-up are kept in the profile section "Tip".
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

class CRegistryStore;

class CTipFile {
 public:
  enum class EState {
    kNoFile,     // "tips.txt" does not exist
    kReadError,  // it cannot be read, or the stored position is unusable
    kOk
  };
  static constexpr const char* kFileName = "tips.txt";
  static constexpr const char* kSection = "Corvanti32\\Tip";
  // A tip line is shown up to this many bytes; the rest of a longer line
  // is skipped with it.
  static constexpr size_t kMaxLine = 1000;
  static constexpr size_t kMaxFileBytes = 4u << 20;

  // `profile` holds the section kSection and must outlive this object.
  explicit CTipFile(CRegistryStore& profile);
  ~CTipFile();
  CTipFile(const CTipFile&) = delete;
  CTipFile& operator=(const CTipFile&) = delete;

  // Reads "StartUp", "FilePos" and "TimeStamp", then the file, and the first
  // tip from the stored position. A file whose time stamp differs from the
  // stored one starts from its beginning.
  EState Open(const std::filesystem::path& file);
  EState GetState() const { return m_state; }
  // The next tip, going back to the start at the end of the file. False
  // when the file holds no tip at all (the tip is then empty).
  bool NextTip();
  const std::string& GetTip() const { return m_strTip; }  // bytes of the file

  bool GetShowAtStartup() const { return m_bShowAtStartup; }
  // Writes "StartUp" (1 when the tips are not to be shown).
  void SetShowAtStartup(bool show);
  // Writes the read position to "FilePos" and saves the profile; later
  // calls do nothing.
  void Close();

  size_t GetPosition() const { return m_nPos; }

  // The file's creation time (its change time where the file system keeps
  // none) in the 24-character form "Wed Jun 30 21:49:08 1993", local time;
  // empty when it cannot be read.
  static std::string FileTimeStamp(const std::filesystem::path& file);

 private:
  CRegistryStore& m_profile;
  EState m_state = EState::kNoFile;
  bool m_bOpen = false;
  bool m_bShowAtStartup = true;
  std::string m_data;
  size_t m_nPos = 0;
  std::string m_strTip;
};
