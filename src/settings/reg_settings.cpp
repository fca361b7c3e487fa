/*
 * Reads and writes typed values in one section of a registry store, with integers kept as 32-bit
 * values and doubles as text. Open must succeed first; it also selects the section that later
 * calls use. Accepted writes and deletes mark the object dirty, and Flush saves the store only
 * then.
 */
#include "settings/reg_settings.h"

#include "platform/format.h"
#include "platform/registry.h"

CRegSettings::CRegSettings() : m_store(GetRegistry()) {}

CRegSettings::CRegSettings(CRegistryStore& store) : m_store(store) {}

// The result is lost here, so a caller that must know whether the save worked calls Flush itself
// beforehand.
CRegSettings::~CRegSettings() { Flush(); }

bool CRegSettings::IsValidSection(std::string_view section) {
  if (section.empty()) return true;
  if (section.size() > kMaxSectionName) return false;
  // Parts separated by single backslashes, none empty, no control bytes.
  char prev = '\\';
  // prev starts as a backslash, so a leading one counts as an empty part, and the final test
  // refuses a trailing one: "A\B" passes, "\A" and "A\" do not.
  for (char c : section) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and be refused
    // as control bytes.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    if (c == '\\' && prev == '\\') return false;
    prev = c;
  }
  return prev != '\\';
}

int CRegSettings::Open(std::string_view section) {
  // Cleared first, so a refused path leaves the object closed instead of still working on the
  // previous section.
  m_open = false;
  if (!IsValidSection(section)) return 0;
  m_section = std::string(section);
  m_store.CreateSection(m_section);
  m_open = true;
  return 1;
}

bool CRegSettings::Flush() {
  if (!m_dirty) return true;
  m_dirty = false;
  return m_store.Save();
}

int CRegSettings::ReadDWord(std::string_view name, uint32_t* value, uint32_t def) {
  std::optional<uint32_t> v;
  if (m_open) v = m_store.GetDword(m_section, name);
  *value = v.value_or(def);
  return v ? 1 : 0;
}

int CRegSettings::ReadInt(std::string_view name, int32_t* value, int32_t def) {
  uint32_t u = 0;
  // The default goes through unsigned and back unchanged: -1 travels as 0xFFFFFFFF.
  int found = ReadDWord(name, &u, static_cast<uint32_t>(def));
  *value = static_cast<int32_t>(u);
  return found;
}

int CRegSettings::ReadLong(std::string_view name, int32_t* value, int32_t def) { return ReadInt(name, value, def); }

int CRegSettings::ReadShort(std::string_view name, int16_t* value, int16_t def) {
  uint32_t u = 0;
  // Stored value and default take the same way back, so 0xFFFF reads as -1 from either.
  int found = ReadDWord(name, &u, static_cast<uint16_t>(def));
  *value = static_cast<int16_t>(static_cast<uint16_t>(u));
  return found;
}

int CRegSettings::ReadShort(std::string_view name, uint16_t* value, uint16_t def) {
  uint32_t u = 0;
  int found = ReadDWord(name, &u, def);
  *value = static_cast<uint16_t>(u);
  return found;
}

int CRegSettings::ReadString(std::string_view name, std::string* value, std::string_view def) {
  std::optional<std::string> v;
  if (m_open) v = m_store.GetString(m_section, name);
  // The whole stored value (and its NUL) must fit the 1024-byte buffer;
  // the text is what comes before its first NUL.
  if (v && v->size() > kMaxText) v.reset();
  if (v) {
    size_t nul = v->find('\0');
    if (nul != std::string::npos) v->resize(nul);
  }
  if (!v) {
    *value = std::string(def);
    return 0;
  }
  *value = std::move(*v);
  return 1;
}

int CRegSettings::ReadDouble(std::string_view name, double* value, double def) {
  std::string text;
  // Six decimals survive in the default: 0.1234567 comes back as 0.123457.
  int found = ReadString(name, &text, FormatDouble("%f", def));
  *value = AtofC(text);
  return found;
}

int CRegSettings::WriteDWord(std::string_view name, uint32_t value) {
  if (!m_open || !m_store.SetDword(m_section, name, value)) return 0;
  m_dirty = true;
  return 1;
}

int CRegSettings::WriteInt(std::string_view name, int32_t value) {
  return WriteDWord(name, static_cast<uint32_t>(value));
}

int CRegSettings::WriteLong(std::string_view name, int32_t value) { return WriteInt(name, value); }

int CRegSettings::WriteShort(std::string_view name, int16_t value) {
  // Going through uint16_t stops sign extension: -1 is stored as 0x0000FFFF, which ReadDWord would
  // return as 65535.
  return WriteDWord(name, static_cast<uint16_t>(value));
}

int CRegSettings::WriteString(std::string_view name, std::string_view text) {
  // The same limit as in ReadString, so no text is accepted that would later read as missing.
  if (!m_open || text.size() > kMaxText || !m_store.SetString(m_section, name, text)) return 0;
  m_dirty = true;
  return 1;
}

int CRegSettings::WriteDouble(std::string_view name, double value) {
  return WriteString(name, FormatDouble("%f", value));
}

int CRegSettings::DeleteValue(std::string_view name) {
  if (!m_open || !m_store.DeleteValue(m_section, name)) return 0;
  m_dirty = true;
  return 1;
}
