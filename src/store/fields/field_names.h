// Names of quote fields in the three interface languages: the built-in list
// (the column fields 128..218 that columns and field pickers offer) and the
// file list read from the reference file "MonitorDBItem.cfg" (numbered fields
// the server offers). Chinese texts are bytes: Traditional in Big5,
// Simplified in GB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The quote field id of a column index 0..87, or -1 for an index without one.
int ColumnIndexToFieldId(int columnIndex);

struct CMonitorDBItem {
  uint16_t code = 0;
  std::string englishName;
  std::string simplifiedName;
  std::string traditionalName;
  std::string secondText;            // a further Traditional-Chinese text
  std::string secondTextSimplified;  // the same converted to Simplified
  std::string extraText;             // the line's fifth field, as read

  // 2 Traditional, 3 Simplified, any other value English.
  const std::string& GetName(int language) const;
};

class CMonitorDBItemTable {
 public:
  static constexpr const char* kFileName = "MonitorDBItem.cfg";
  static constexpr size_t kBuiltInCount = 71;

  // Built-in list, then the file.
  CMonitorDBItemTable();
  ~CMonitorDBItemTable();
  CMonitorDBItemTable(const CMonitorDBItemTable&) = delete;
  CMonitorDBItemTable& operator=(const CMonitorDBItemTable&) = delete;

  // Appends the 71 built-in entries; returns 1.
  int LoadBuiltInNames();
  // Reads "MonitorDBItem.cfg" of the program folder into a new file list and
  // puts it in place of the old one; returns 1. When the file cannot be read
  // the old list stays and 0 is returned.
  int Load();

  // The file list for a non-zero flag, the built-in list for 0.
  const std::vector<CMonitorDBItem>& GetItemList(int flag) const { return flag ? m_fileItems : m_builtInItems; }
  // Code and current-language name of entry `index` of the chosen list;
  // 1, or 0 (outputs untouched) when the index is outside the list.
  int GetItemAt(size_t index, int flag, uint16_t& code, std::string& name) const;
  // Current-language name of the first entry with the code: the built-in
  // list for codes below 256, the file list otherwise; empty when none.
  std::string GetItemName(uint16_t code) const;
  // The same in the given language (2 Traditional, 3 Simplified, else English).
  std::string GetItemName(uint16_t code, int language) const;
  // Code of the first entry of the chosen list whose current-language name
  // equals the text byte for byte; 0 when none does.
  uint16_t FindCodeByName(std::string_view text, int flag) const;

 private:
  // Splits one line of the file into an entry; false for a line that names
  // no field (blank, or a code outside 0..65535).
  static bool ParseLine(std::string_view line, CMonitorDBItem& out);
  static int CurrentLanguage();

  std::vector<CMonitorDBItem> m_fileItems;
  std::vector<CMonitorDBItem> m_builtInItems;
};
