// Per-user settings store standing in for the registry: sections (a path
// such as "General" or "Chart\SpreadFormula"; "" is the root) holding named
// DWORD, text and binary values. Section and value names compare without
// regard to ASCII case and keep the spelling they were first written with.
//
// Persisted to one file ("settings.reg" in the settings folder) in a
// line-based, locale-independent text form; saves are atomic. A damaged file
// is moved aside and reported, and whatever could be read from it is kept;
// a file that could not be read at all is never overwritten.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CRegistryStore {
 public:
  enum class LoadResult { kOk, kMissing, kCorrupt, kUnreadable };
  enum class ValueType { kDword, kString, kBinary };

  // Bounds of the file and of single values.
  static constexpr size_t kMaxFileBytes = 16u << 20;
  static constexpr size_t kMaxValueBytes = 256u << 10;

  explicit CRegistryStore(std::filesystem::path file);

  const std::filesystem::path& GetPath() const { return m_path; }
  // Empties the store and points it at another file (nothing is read).
  void Attach(std::filesystem::path file);

  // Replaces the contents with the file's. kMissing leaves the store empty.
  LoadResult Load();
  // Writes the whole store atomically; false (old file kept) on failure.
  bool Save(std::string* error = nullptr);
  // The same two without a file: LoadText replaces the contents with what a
  // text of the file's form holds and returns the number of lines it could
  // not read (-1, the store left empty, when the text is not of that form);
  // SaveText gives what Save would write.
  int LoadText(const std::string& text);
  std::string SaveText() const;
  bool IsModified() const;
  // Text of the last load or save problem (empty when there was none).
  std::string GetLastMessage() const;

  bool HasValue(std::string_view section, std::string_view name) const;
  std::optional<ValueType> GetType(std::string_view section, std::string_view name) const;
  // A value of another type reads as missing.
  std::optional<uint32_t> GetDword(std::string_view section, std::string_view name) const;
  std::optional<std::string> GetString(std::string_view section, std::string_view name) const;
  std::optional<std::string> GetBinary(std::string_view section, std::string_view name) const;
  uint32_t GetDword(std::string_view section, std::string_view name, uint32_t def) const;
  std::string GetString(std::string_view section, std::string_view name, std::string_view def) const;

  // Values longer than kMaxValueBytes are refused (false, nothing stored).
  bool SetDword(std::string_view section, std::string_view name, uint32_t value);
  bool SetString(std::string_view section, std::string_view name, std::string_view value);
  bool SetBinary(std::string_view section, std::string_view name, std::string_view bytes);

  bool DeleteValue(std::string_view section, std::string_view name);
  // Removes the section and every section below it ("A" removes "A\B").
  bool DeleteSection(std::string_view section);
  // Creates an empty section (as opening a registry key does).
  void CreateSection(std::string_view section);
  bool HasSection(std::string_view section) const;

  std::vector<std::string> GetSectionNames() const;
  std::vector<std::string> GetValueNames(std::string_view section) const;
  // Direct children of `parent`: for "Chart" the names "SpreadFormula", ...
  std::vector<std::string> GetSubsectionNames(std::string_view parent) const;

 private:
  struct Value {
    std::string name;  // spelling as first written
    ValueType type = ValueType::kString;
    uint32_t dword = 0;
    std::string bytes;
  };
  struct Section {
    std::string name;
    std::map<std::string, Value> values;  // key: lower-case name
  };

  const Value* Find(std::string_view section, std::string_view name) const;
  bool Put(std::string_view section, std::string_view name, Value v);
  std::string Serialise() const;
  // Parses `data`; returns the number of bad lines (-1: not our format).
  int Parse(const std::string& data, std::map<std::string, Section>& out) const;

  std::filesystem::path m_path;
  mutable std::mutex m_mutex;
  std::map<std::string, Section> m_sections;  // key: lower-case section
  bool m_modified = false;
  bool m_unreadable = false;  // the file exists but could not be read
  std::string m_message;
};

// The program's store ("settings.reg" in the settings folder), loaded on
// first use.
CRegistryStore& GetRegistry();
// Forgets the program's store so the next GetRegistry() resolves the
// settings folder again and reloads (tests that change CORVANTI_HOME).
void ReloadRegistry();
