// One section of the settings store, opened, read or written value by
// value, and closed when the object goes. Reads fall back to the caller's
// default and say whether the value was found (1) or the default was taken
// (0); writes return 1 when the value was accepted. Closing writes the store
// to disk when anything changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CRegistryStore;

class CRegSettings {
 public:
  // Texts longer than this read as missing and are refused by WriteString.
  static constexpr size_t kMaxText = 1023;
  // Longest section path Open accepts.
  static constexpr size_t kMaxSectionName = 255;

  CRegSettings();  // works on the program's store
  explicit CRegSettings(CRegistryStore& store);
  virtual ~CRegSettings();
  CRegSettings(const CRegSettings&) = delete;
  CRegSettings& operator=(const CRegSettings&) = delete;

  // Opens (creating when absent) the section; "" is the root. A path with
  // an empty part, a control byte or more than kMaxSectionName bytes is
  // refused (0): reads then give their defaults and writes return 0.
  int Open(std::string_view section);
  static bool IsValidSection(std::string_view section);
  bool IsOpen() const { return m_open; }
  // Writes the store now when anything changed; false when the file could
  // not be written (the old file stays).
  bool Flush();

  int ReadDWord(std::string_view name, uint32_t* value, uint32_t def);
  int ReadInt(std::string_view name, int32_t* value, int32_t def);
  int ReadLong(std::string_view name, int32_t* value, int32_t def);
  // 16 bits: the low half of the stored 32-bit value.
  int ReadShort(std::string_view name, int16_t* value, int16_t def);
  int ReadShort(std::string_view name, uint16_t* value, uint16_t def);
  int ReadString(std::string_view name, std::string* value, std::string_view def);
  // A missing value gives the default through its "%f" text; a stored text
  // gives its leading number, 0.0 when it has none.
  int ReadDouble(std::string_view name, double* value, double def);

  int WriteDWord(std::string_view name, uint32_t value);
  int WriteInt(std::string_view name, int32_t value);
  int WriteLong(std::string_view name, int32_t value);
  int WriteShort(std::string_view name, int16_t value);
  int WriteString(std::string_view name, std::string_view text);
  int WriteDouble(std::string_view name, double value);

  // Not part of the key's values: removes one (used for stale copies).
  int DeleteValue(std::string_view name);

 private:
  CRegistryStore& m_store;
  std::string m_section;
  bool m_open = false;
  bool m_dirty = false;
};
