/*
 * Holds typed settings in memory, grouped in sections, and converts them to and from a line-based
 * text file. Parse and Serialise are the two halves of the format and have to change together.
 * Both map levels are keyed by lower-case names, while the entries keep the spelling to show and
 * write. Setters end in Put and typed getters in Find, under the store's mutex, and changes reach
 * the disk only through Save. GetRegistry hands out one store for the process and loads it on
 * first use.
 */
#include "platform/registry.h"

#include <cstdio>
#include <set>

#include "platform/files.h"
#include "platform/hex_text.h"
#include "platform/log.h"

namespace {

// The first line of a file must equal this, or Parse rejects the whole text; changing it makes
// existing files count as damaged.
constexpr std::string_view kHeader = "CORVANTI-REGISTRY 1";
// An escaped byte takes three characters ("%0A"), so the largest value may need three times its
// size; the rest leaves room for the type, the name and '='.
constexpr size_t kMaxLine = 3 * CRegistryStore::kMaxValueBytes + 4096;

// Makes the map keys. The length stays the same, which GetSubsectionNames relies on when it cuts a
// stored name at an offset measured on the key.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Escapes bytes that would break the line form: control bytes, '%', the
// `special` characters, and blanks at either end.
std::string Escape(std::string_view text, std::string_view special) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Inner blanks stay readable: " a b " becomes "%20a b%20".
    const bool edgeBlank = c == ' ' && (i == 0 || i + 1 == text.size());
    if (c < 0x20 || c == 0x7F || c == '%' || edgeBlank ||
        special.find(static_cast<char>(c)) != std::string_view::npos) {
      char buf[4];
      // '%', two digits and the terminator fill buf exactly. `c` is unsigned, so a byte above 127
      // cannot print as a longer, sign-extended number.
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must be there: in "a%4" the '%' is at 1, and 1 + 2 reaches the size 3, so the
    // text is refused. `out` may then hold a part and must not be used.
    if (i + 2 >= text.size()) return false;
    int hi = HexDigitValue(text[i + 1]), lo = HexDigitValue(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return true;
}

bool ParseDword(std::string_view text, uint32_t& out) {
  // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum; larger ten-digit
  // numbers are caught after the loop.
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > 0xFFFFFFFFull) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

CRegistryStore::CRegistryStore(std::filesystem::path file) : m_path(std::move(file)) {}

// Switches to another file without reading it and drops unsaved changes; Load has to follow to get
// the contents.
void CRegistryStore::Attach(std::filesystem::path file) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_path = std::move(file);
  m_sections.clear();
  m_modified = false;
  m_unreadable = false;
  m_message.clear();
}

bool CRegistryStore::IsModified() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_modified;
}

std::string CRegistryStore::GetLastMessage() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_message;
}

// Returns the number of lines it could not use, or -1 when the header is wrong and nothing was
// read. It fills `out` and leaves the store alone, so the caller decides whether to keep a partial
// result.
int CRegistryStore::Parse(const std::string& data, std::map<std::string, Section>& out) const {
  CLineReader reader(data, kMaxLine);
  std::string line;
  if (reader.Next(line) != CLineReader::kLine) return -1;
  if (!line.empty() && static_cast<unsigned char>(line[0]) == 0xEF && line.rfind("\xEF\xBB\xBF", 0) == 0)
    line.erase(0, 3);  // a byte-order mark added by an editor
  if (line != kHeader) return -1;
  int bad = 0;
  Section* current = nullptr;
  for (;;) {
    CLineReader::Status st = reader.Next(line);
    if (st == CLineReader::kEnd) break;
    if (st == CLineReader::kTooLong) {
      ++bad;
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      std::string name;
      if (line.back() != ']' || !Unescape(std::string_view(line).substr(1, line.size() - 2), name)) {
        ++bad;
        // With no current section, the values that follow count as bad instead of landing in the
        // section before.
        current = nullptr;
        continue;
      }
      // A section that appears twice is merged under its first spelling. Entries of a std::map
      // stay in place when others are added, so `current` remains valid.
      Section& s = out[Lower(name)];
      if (s.name.empty()) s.name = name;
      current = &s;
      continue;
    }
    // "<type> <name>=<value>"
    const size_t eq = line.find('=');
    // In "D x=5" the name starts at 2 and eq is 3; a smaller eq means an empty name. An '=' inside
    // a name is written as "%3D", so the first one found is the separator.
    if (!current || line.size() < 3 || line[1] != ' ' || eq == std::string::npos || eq < 3) {
      ++bad;
      continue;
    }
    Value v;
    std::string_view rawValue = std::string_view(line).substr(eq + 1);
    bool ok = Unescape(std::string_view(line).substr(2, eq - 2), v.name) && !v.name.empty();
    switch (line[0]) {
      case 'D':
        v.type = ValueType::kDword;
        ok = ok && ParseDword(rawValue, v.dword);
        break;
      case 'S':
        v.type = ValueType::kString;
        ok = ok && Unescape(rawValue, v.bytes) && v.bytes.size() <= kMaxValueBytes;
        break;
      case 'B':
        v.type = ValueType::kBinary;
        ok = ok && FromHex(rawValue, v.bytes) && v.bytes.size() <= kMaxValueBytes;
        break;
      default: ok = false;
    }
    if (!ok) {
      ++bad;
      continue;
    }
    // The later of two equal names wins. std::move is only a cast here: Lower reads v.name before
    // the assignment moves it away.
    current->values[Lower(v.name)] = std::move(v);
  }
  return bad;
}

CRegistryStore::LoadResult CRegistryStore::Load() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_sections.clear();
  m_modified = false;
  m_unreadable = false;
  m_message.clear();

  ReadStatus status = ReadStatus::kOk;
  std::optional<std::string> data = ReadFileBounded(m_path, kMaxFileBytes, &status);
  if (status == ReadStatus::kNotFound) return LoadResult::kMissing;
  if (status == ReadStatus::kError) {
    // Makes Save refuse until the next Load or Attach, since the file may hold good settings that
    // just could not be reached.
    m_unreadable = true;
    m_message = "Settings file " + m_path.string() + " could not be read; defaults are used and it is not overwritten.";
    WriteLog(m_message);
    return LoadResult::kUnreadable;
  }

  std::map<std::string, Section> parsed;
  // -1 stands for a wrong header as well as for no data; in both cases nothing is recovered.
  int bad = data ? Parse(*data, parsed) : -1;
  if (bad == 0) {
    m_sections = std::move(parsed);
    return LoadResult::kOk;
  }
  // Damaged (or too large): keep what could be read, move the file aside.
  size_t recovered = 0;
  if (bad > 0) {
    for (auto& [key, s] : parsed) recovered += s.values.size();
    m_sections = std::move(parsed);
  }
  // Once the damaged file is out of the way, Save can write a new one without destroying the
  // original.
  std::optional<std::filesystem::path> aside = MoveAside(m_path);
  m_message = "Settings file " + m_path.string() + " is damaged";
  if (aside) {
    m_message += "; it was moved aside to " + aside->string();
  } else {
    // It stays where it is; do not replace it with what little was read.
    m_unreadable = true;
    m_message += " and could not be moved aside; it will not be overwritten";
  }
  m_message += "; " + std::to_string(recovered) + " values were recovered, defaults are used for the rest.";
  // Recovered values are in memory only after the move, so they count as unsaved; with none there
  // is nothing new to write.
  m_modified = recovered > 0;
  WriteLog(m_message);
  return LoadResult::kCorrupt;
}

// The caller holds m_mutex. Output follows the map order, by lower-case name, so equal contents
// and spellings give equal text whatever the order of the calls that set them.
std::string CRegistryStore::Serialise() const {
  std::string out(kHeader);
  out += '\n';
  for (const auto& [key, s] : m_sections) {
    out += '[' + Escape(s.name, "[]") + "]\n";
    for (const auto& [vkey, v] : s.values) {
      const std::string name = Escape(v.name, "=");
      switch (v.type) {
        case ValueType::kDword: out += "D " + name + '=' + std::to_string(v.dword) + '\n'; break;
        case ValueType::kString: out += "S " + name + '=' + Escape(v.bytes, "") + '\n'; break;
        case ValueType::kBinary: out += "B " + name + '=' + ToHex(v.bytes) + '\n'; break;
      }
    }
  }
  return out;
}

int CRegistryStore::LoadText(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_sections.clear();
  m_modified = false;
  m_message.clear();
  std::map<std::string, Section> parsed;
  const int bad = Parse(text, parsed);
  // Good lines are kept even when others were bad; with a wrong header the store stays empty.
  if (bad >= 0) m_sections = std::move(parsed);
  return bad;
}

std::string CRegistryStore::SaveText() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return Serialise();
}

bool CRegistryStore::Save(std::string* error) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_unreadable) {
    m_message = "Settings not saved: " + m_path.string() + " could not be read and is kept as it is.";
    if (error) *error = m_message;
    return false;
  }
  std::error_code ec;
  if (m_path.has_parent_path()) std::filesystem::create_directories(m_path.parent_path(), ec);
  std::string why;
  // Owner-only, also when an older file was readable by others: the
  // settings hold account names and addresses.
  if (!AtomicWriteFile(m_path, Serialise(), &why, 0600, true)) {
    m_message = "Settings not saved to " + m_path.string() + ": " + why;
    if (error) *error = m_message;
    WriteLog(m_message);
    return false;
  }
  // Cleared only after a successful write, so a failed save still shows as modified.
  m_modified = false;
  return true;
}

// The caller must hold m_mutex, and the pointer is good only while it does, which is why the
// getters copy before they return. find is used rather than [], so a lookup creates no empty
// section.
const CRegistryStore::Value* CRegistryStore::Find(std::string_view section, std::string_view name) const {
  auto s = m_sections.find(Lower(section));
  if (s == m_sections.end()) return nullptr;
  auto v = s->second.values.find(Lower(name));
  return v == s->second.values.end() ? nullptr : &v->second;
}

bool CRegistryStore::Put(std::string_view section, std::string_view name, Value v) {
  // Tested before the map is touched, so a refused value leaves no empty section behind.
  if (name.empty() || v.bytes.size() > kMaxValueBytes) return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  Section& s = m_sections[Lower(section)];
  if (s.name.empty()) s.name = std::string(section);
  auto it = s.values.find(Lower(name));
  // The first spelling stays: setting "PORT" after "Port" replaces the value, and its type if that
  // differs, but keeps the name "Port".
  v.name = it != s.values.end() ? it->second.name : std::string(name);
  s.values[Lower(name)] = std::move(v);
  // Set even when the new value equals the old one.
  m_modified = true;
  return true;
}

bool CRegistryStore::HasValue(std::string_view section, std::string_view name) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return Find(section, name) != nullptr;
}

std::optional<CRegistryStore::ValueType> CRegistryStore::GetType(std::string_view section,
                                                                 std::string_view name) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const Value* v = Find(section, name);
  if (!v) return std::nullopt;
  return v->type;
}

std::optional<uint32_t> CRegistryStore::GetDword(std::string_view section, std::string_view name) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const Value* v = Find(section, name);
  // There is no conversion between types: a number stored as a string gives nothing here, just
  // like a missing value.
  if (!v || v->type != ValueType::kDword) return std::nullopt;
  return v->dword;
}

std::optional<std::string> CRegistryStore::GetString(std::string_view section, std::string_view name) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const Value* v = Find(section, name);
  if (!v || v->type != ValueType::kString) return std::nullopt;
  return v->bytes;
}

std::optional<std::string> CRegistryStore::GetBinary(std::string_view section, std::string_view name) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const Value* v = Find(section, name);
  if (!v || v->type != ValueType::kBinary) return std::nullopt;
  return v->bytes;
}

uint32_t CRegistryStore::GetDword(std::string_view section, std::string_view name, uint32_t def) const {
  // The default therefore also covers a value of another type.
  return GetDword(section, name).value_or(def);
}

std::string CRegistryStore::GetString(std::string_view section, std::string_view name, std::string_view def) const {
  std::optional<std::string> v = GetString(section, name);
  return v ? *v : std::string(def);
}

bool CRegistryStore::SetDword(std::string_view section, std::string_view name, uint32_t value) {
  Value v;
  v.type = ValueType::kDword;
  v.dword = value;
  return Put(section, name, std::move(v));
}

bool CRegistryStore::SetString(std::string_view section, std::string_view name, std::string_view value) {
  Value v;
  v.type = ValueType::kString;
  v.bytes = std::string(value);
  return Put(section, name, std::move(v));
}

bool CRegistryStore::SetBinary(std::string_view section, std::string_view name, std::string_view bytes) {
  Value v;
  v.type = ValueType::kBinary;
  v.bytes = std::string(bytes);
  return Put(section, name, std::move(v));
}

bool CRegistryStore::DeleteValue(std::string_view section, std::string_view name) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto s = m_sections.find(Lower(section));
  if (s == m_sections.end()) return false;
  // The section stays, even when this was its last value.
  if (s->second.values.erase(Lower(name)) == 0) return false;
  m_modified = true;
  return true;
}

bool CRegistryStore::DeleteSection(std::string_view section) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const std::string key = Lower(section);
  // The backslash limits the match to real subsections: deleting "Net" removes "Net\A" but not
  // "Network". An empty name gives an empty prefix, which removes everything.
  const std::string prefix = key.empty() ? std::string() : key + "\\";
  bool removed = false;
  for (auto it = m_sections.begin(); it != m_sections.end();) {
    if (it->first == key || (prefix.empty() ? true : it->first.rfind(prefix, 0) == 0)) {
      // erase returns the next entry; the erased iterator must not be advanced.
      it = m_sections.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  if (removed) m_modified = true;
  return removed;
}

void CRegistryStore::CreateSection(std::string_view section) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Section& s = m_sections[Lower(section)];
  // An existing section is left unmodified. The unnamed one never passes this test, so creating it
  // does not mark the store as modified.
  if (s.name.empty() && !section.empty()) {
    s.name = std::string(section);
    m_modified = true;
  }
}

bool CRegistryStore::HasSection(std::string_view section) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_sections.count(Lower(section)) != 0;
}

std::vector<std::string> CRegistryStore::GetSectionNames() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<std::string> out;
  for (const auto& [key, s] : m_sections) out.push_back(s.name);
  return out;
}

std::vector<std::string> CRegistryStore::GetValueNames(std::string_view section) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<std::string> out;
  auto s = m_sections.find(Lower(section));
  if (s == m_sections.end()) return out;
  for (const auto& [key, v] : s->second.values) out.push_back(v.name);
  return out;
}

std::vector<std::string> CRegistryStore::GetSubsectionNames(std::string_view parent) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // An empty parent asks for the top level, where names have no leading backslash to skip.
  const std::string prefix = parent.empty() ? std::string() : Lower(parent) + "\\";
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& [key, s] : m_sections) {
    if (key.empty() || key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) continue;
    std::string rest = s.name.substr(prefix.size());
    size_t slash = rest.find('\\');
    if (slash != std::string::npos) rest.erase(slash);
    // Parent "Net" with "Net\Proxy\A" and "Net\Proxy\B" gives "Proxy" once, even if "Net\Proxy"
    // has no section of its own. Letter case is ignored for the comparison, and the first spelling
    // met is returned.
    if (!rest.empty() && seen.insert(Lower(rest)).second) out.push_back(rest);
  }
  return out;
}

namespace {
// Guards the flag and the loading. It is separate from the store's own mutex, which Attach and
// Load lock themselves.
std::mutex g_registryMutex;
bool g_registryLoaded = false;
}  // namespace

CRegistryStore& GetRegistry() {
  static CRegistryStore store{std::filesystem::path()};
  std::lock_guard<std::mutex> lock(g_registryMutex);
  if (!g_registryLoaded) {
    store.Attach(GetSettingsFolder() / "settings.reg");
    // The result is not needed: after any failure the store is still usable and callers fall back
    // to their defaults.
    store.Load();
    g_registryLoaded = true;
  }
  return store;
}

void ReloadRegistry() {
  {
    // Released before GetRegistry is called, which locks the same mutex and would otherwise block
    // for good.
    std::lock_guard<std::mutex> lock(g_registryMutex);
    g_registryLoaded = false;
  }
  // Loads into the same object, so references handed out earlier stay valid, but changes not yet
  // saved are lost.
  GetRegistry();
}
