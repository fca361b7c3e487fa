// Fuzz target: the field name file ("MonitorDBItem.cfg") of arbitrary bytes
// is loaded into the monitor table, and every entry is read back by index,
// by code and by name in the three languages.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "settings/app_settings.h"
#include "store/fields/field_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietHome();
  const std::string_view text = fuzz::AsText(data, size);
  fuzz::WriteFile(fuzz::Home() / CMonitorDBItemTable::kFileName, text);
  CMonitorDBItemTable table;  // the built-in list, then the file
  const auto& items = table.GetItemList(1);
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  FUZZ_CHECK(items.size() <= lines);
  for (int language : {1, 2, 3}) {
    AppSettings().m_nLanguage = language;
    for (size_t i = 0; i <= items.size(); ++i) {
      uint16_t code = 0;
      std::string name;
      const int found = table.GetItemAt(i, 1, code, name);
      FUZZ_CHECK(found == (i < items.size() ? 1 : 0));
      if (!found) continue;
      FUZZ_CHECK(code == items[i].code);
      table.GetItemName(code);
      // The first entry with this name has it too (asked of the first
      // entries only: each answer scans the list).
      if (i >= 64) continue;
      const uint16_t byName = table.FindCodeByName(name, 1);
      for (size_t j = 0; j < items.size(); ++j) {
        if (items[j].GetName(language) == name) {
          FUZZ_CHECK(byName == items[j].code);
          break;
        }
      }
    }
  }
  AppSettings().m_nLanguage = 1;
  return 0;
}
