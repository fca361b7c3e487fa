/*
 * Adds reads on top of CRegSettings for checked numbers, bytes and values with a second name, and
 * closes a save with a status text.
 */
#include "settings/section_io.h"

#include "platform/format.h"
#include "platform/registry.h"
#include "settings/reg_settings.h"

namespace section_io {

int ReadNumber(CRegSettings& reg, std::string_view name, double* value, double def) {
  std::string text;
  const int found = reg.ReadString(name, &text, FormatDouble("%f", def));
  // Unlike ReadDouble, text that does not parse gives def, though the result is still 1 because a
  // value was found.
  double v = 0.0;
  *value = ParseDouble(text, v) ? v : def;
  return found;
}

int ReadByte(CRegSettings& reg, std::string_view name, uint8_t* value, uint8_t def) {
  uint16_t v = 0;
  // Only the low byte is kept: a stored 300 reads as 44.
  const int found = reg.ReadShort(name, &v, def);
  *value = static_cast<uint8_t>(v);
  return found;
}

int ReadStringEither(CRegSettings& reg, std::string_view name, std::string_view oldName, std::string* value,
                     std::string def) {
  // A value under name wins; with both missing, def remains.
  if (reg.ReadString(name, value, def)) return 1;
  return reg.ReadString(oldName, value, def);
}

int ReadLongEither(CRegSettings& reg, std::string_view name, std::string_view oldName, int32_t* value, int32_t def) {
  if (reg.ReadLong(name, value, def)) return 1;
  return reg.ReadLong(oldName, value, def);
}

bool FinishSave(CRegSettings& reg, CRegistryStore& store, std::string& status) {
  status.clear();
  if (reg.Flush()) return true;
  // store must be the one reg writes to, or the message belongs to another save.
  status = store.GetLastMessage();
  return false;
}

}  // namespace section_io
