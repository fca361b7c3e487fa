// Private-profile files ("*.ini"): "[section]" lines and "key=value" lines.
// Section and key names compare without regard to ASCII case; blanks around
// names and values are ignored; a value in matching quotes loses them; lines
// starting with ';' and lines without '=' are kept but never match. Both LF
// and CRLF are read; a write keeps the file's own line ends (CRLF for a new
// file), keeps every other line as it was, and replaces the file atomically.
//
// A relative file name is taken inside the program folder.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CProfileFile {
 public:
  static constexpr size_t kMaxFileBytes = 4u << 20;

  CProfileFile() = default;
  // Loads the file; a missing file gives an empty profile (true). False when
  // the file is unreadable or too large (the profile is then empty and Save
  // refuses, so the file is never replaced by less).
  bool Load(const std::filesystem::path& path);
  bool Save(std::string* error = nullptr);
  const std::filesystem::path& GetPath() const { return m_path; }

  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  std::string GetString(std::string_view section, std::string_view key, std::string_view def) const;
  // Decimal (optionally signed) or "0x" hexadecimal leading number; a value
  // without one gives 0; a missing key gives `def`.
  int GetInt(std::string_view section, std::string_view key, int def) const;

  void SetString(std::string_view section, std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view section, std::string_view key);
  bool DeleteSection(std::string_view section);

  std::vector<std::string> GetSectionNames() const;
  std::vector<std::string> GetKeyNames(std::string_view section) const;
  // "key=value" lines of a section, as stored.
  std::vector<std::pair<std::string, std::string>> GetSection(std::string_view section) const;

 private:
  // Index of the "[section]" line, or -1.
  int FindSection(std::string_view section) const;
  // Index of the key's line inside the section starting at `sectionLine`.
  int FindKey(int sectionLine, std::string_view key) const;
  int SectionEnd(int sectionLine) const;  // first line after the section

  std::filesystem::path m_path;
  std::vector<std::string> m_lines;
  std::string m_eol = "\r\n";
  bool m_finalEol = true;
  bool m_loadFailed = false;
};

std::filesystem::path ResolveProfilePath(const std::filesystem::path& file);

// The platform's calls. Each reads the file afresh; writes are atomic.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    const std::filesystem::path& file);
int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, const std::filesystem::path& file);
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::filesystem::path& file);
bool DeletePrivateProfileKey(std::string_view section, std::string_view key, const std::filesystem::path& file);
bool DeletePrivateProfileSection(std::string_view section, const std::filesystem::path& file);
std::vector<std::string> GetPrivateProfileSectionNames(const std::filesystem::path& file);
std::vector<std::string> GetPrivateProfileKeyNames(std::string_view section, const std::filesystem::path& file);
