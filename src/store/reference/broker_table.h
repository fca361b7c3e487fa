// Broker numbers of quote texts turned into broker names, in Chinese (Big5,
// from "broker_c.txt") or English (from "broker_e.txt"); both files lie in
// the program folder. Loaded when made and again after the file update
// installs either file; a reload merges: numbers no longer listed keep the
// names they had.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class CBrokerTable {
 public:
  static constexpr const char* kChineseFile = "broker_c.txt";
  static constexpr const char* kEnglishFile = "broker_e.txt";
  static constexpr size_t kChineseWidth = 8;
  static constexpr size_t kEnglishWidth = 19;

  // Empty maps, then Load().
  CBrokerTable();
  ~CBrokerTable();
  CBrokerTable(const CBrokerTable&) = delete;
  CBrokerTable& operator=(const CBrokerTable&) = delete;

  // Reads both files; a file that cannot be read leaves its map as it was.
  void Load();

  // The entries of one number word ("1234", or "1230/5" for 1230 to 1235):
  // to the Chinese map for flag 1, else to the English map.
  void AddEntry(std::string_view numberText, const std::string& name, int chineseFlag);

  // Fixed-width text for a number: language flag 0 English (19 characters
  // for a known name, the number and 19 blanks otherwise), any other value
  // Chinese (8 bytes either way). Names are cut on character boundaries.
  std::string GetBrokerText(uint16_t number, int languageFlag) const;

  size_t GetCount(int chineseFlag) const { return chineseFlag == 1 ? m_chinese.size() : m_english.size(); }

 private:
  using Map = std::unordered_map<uint16_t, std::string>;
  // Returns false when the word names no usable number.
  static bool AddEntryTo(Map& map, std::string_view numberText, const std::string& name);
  void LoadFile(const char* fileName, bool chinese);

  Map m_chinese;
  Map m_english;
};
