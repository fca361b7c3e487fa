/*
 * Edits an ini file as a list of text lines and finds names by scanning that list, so comments and
 * unparsed lines survive edits made elsewhere. CProfileFile::Load fills the list and notes the
 * line end in use; lookups go from section line to key line through FindSection, SectionEnd and
 * FindKey; edits change the list alone until Save writes it. The free calls run that whole round
 * on a fresh object under one shared mutex. Code that uses the class directly has no such lock and
 * must call Load first, which sets the path for Save.
 */
#include "platform/profile.h"

#include <cstdlib>

#include "platform/files.h"

namespace {

// A carriage return left over from a stray "\r\r\n" counts as a blank: a
// value never holds one (a write turns it into a blank), and a rewrite with
// the file's line end would drop it.
bool IsProfileBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The result is a view into `s` and must not outlive that text; a text of blanks alone comes back
// empty.
std::string_view TrimProfileBlanks(std::string_view s) {
  while (!s.empty() && IsProfileBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsProfileBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Folds A to Z only, byte by byte and without the locale, so bytes of accented letters must match
// exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// "[name]" (blanks allowed around and inside the brackets) -> name.
bool SectionName(std::string_view line, std::string_view& name) {
  line = TrimProfileBlanks(line);
  if (line.size() < 2 || line.front() != '[') return false;
  // The first ']' closes the name and anything after it is ignored: "[ Main ] x" gives "Main".
  // "[]" passes with an empty name.
  size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = TrimProfileBlanks(line.substr(1, close - 1));
  return true;
}

// "key=value" -> key, value (trimmed). Comments and lines without '=' fail.
bool KeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
  std::string_view t = TrimProfileBlanks(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return false;
  // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  key = TrimProfileBlanks(t.substr(0, eq));
  value = TrimProfileBlanks(t.substr(eq + 1));
  return true;
}

std::string Unquote(std::string_view v) {
  // One outer pair is removed, and only when both ends are the same quote. The size test keeps a
  // lone quote, which is its own front and back, as text.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return std::string(v.substr(1, v.size() - 2));
  return std::string(v);
}

std::string OneLine(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  return out;
}

// Names that could not be found again once written.
bool BadName(std::string_view section, std::string_view key) {
  // Trims first because the lookups do too. A ']' would end the section name early, and a key
  // "a=b" would be read back as key "a". The empty tests must stay ahead of key.front(), which
  // needs a character to read.
  section = TrimProfileBlanks(section);
  key = TrimProfileBlanks(key);
  return section.empty() || key.empty() || section.find(']') != std::string_view::npos ||
         key.find('=') != std::string_view::npos || key.front() == ';' || key.front() == '[';
}

// Held by the free calls from load to save, so two threads writing one file cannot both load it
// and then lose one of the changes. It is not recursive: a free call must not call another one
// while holding it.
std::mutex& ProfileMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

std::filesystem::path ResolveProfilePath(const std::filesystem::path& file) {
  if (file.is_absolute()) return file;
  return GetProgramFolder() / file;
}

// All state is reset before reading, so an object can be loaded again and shows nothing of the
// earlier file after a failure.
bool CProfileFile::Load(const std::filesystem::path& path) {
  m_path = path;
  m_lines.clear();
  m_eol = "\r\n";
  m_finalEol = true;
  m_loadFailed = false;
  ReadStatus status;
  std::optional<std::string> data = ReadFileBounded(path, kMaxFileBytes, &status);
  // The defaults set above stand, so a later Save can create the file.
  if (status == ReadStatus::kNotFound) return true;
  if (!data) {
    m_loadFailed = true;
    return false;
  }
  size_t lf = data->find('\n');
  // The first line end decides for the whole file. In "a=1\nb=2" lf is 3 and the byte before it is
  // '1', so LF is chosen; otherwise the CRLF set above stays.
  if (lf != std::string::npos && (lf == 0 || (*data)[lf - 1] != '\r')) m_eol = "\n";
  // Remembered so that a file whose last line had no line end is written back without one.
  m_finalEol = data->empty() || data->back() == '\n';
  CLineReader reader(*data, kMaxFileBytes);
  std::string line;
  while (reader.Next(line) != CLineReader::kEnd) m_lines.push_back(line);
  return true;
}

bool CProfileFile::Save(std::string* error) {
  if (m_loadFailed) {
    if (error) *error = "the file could not be read and is kept as it is";
    return false;
  }
  std::string out;
  for (size_t i = 0; i < m_lines.size(); ++i) {
    out += m_lines[i];
    // Lines before the last always need a separator; the last gets one only when m_finalEol is
    // set.
    if (i + 1 < m_lines.size() || m_finalEol) out += m_eol;
  }
  std::error_code ec;
  // `ec` keeps a failure here from throwing; what the caller learns is the result of the write
  // below.
  if (m_path.has_parent_path()) std::filesystem::create_directories(m_path.parent_path(), ec);
  return AtomicWriteFile(m_path, out, error);
}

int CProfileFile::FindSection(std::string_view section) const {
  section = TrimProfileBlanks(section);
  // The first match wins, so a second section of the same name is not searched for keys.
  for (size_t i = 0; i < m_lines.size(); ++i) {
    std::string_view name;
    if (SectionName(m_lines[i], name) && EqualNoCase(name, section)) return static_cast<int>(i);
  }
  return -1;
}

int CProfileFile::SectionEnd(int sectionLine) const {
  // For the last section the result is m_lines.size(): good as an exclusive bound, but not to be
  // used as an index unchecked.
  size_t i = static_cast<size_t>(sectionLine) + 1;
  std::string_view name;
  while (i < m_lines.size() && !SectionName(m_lines[i], name)) ++i;
  return static_cast<int>(i);
}

int CProfileFile::FindKey(int sectionLine, std::string_view key) const {
  key = TrimProfileBlanks(key);
  const int end = SectionEnd(sectionLine);
  for (int i = sectionLine + 1; i < end; ++i) {
    std::string_view k, v;
    if (KeyValue(m_lines[i], k, v) && EqualNoCase(k, key)) return i;
  }
  return -1;
}

std::optional<std::string> CProfileFile::Get(std::string_view section, std::string_view key) const {
  int s = FindSection(section);
  if (s < 0) return std::nullopt;
  int k = FindKey(s, key);
  if (k < 0) return std::nullopt;
  std::string_view name, value;
  // `value` points into m_lines; Unquote makes the copy that may outlive later edits.
  KeyValue(m_lines[k], name, value);
  return Unquote(value);
}

std::string CProfileFile::GetString(std::string_view section, std::string_view key, std::string_view def) const {
  std::optional<std::string> v = Get(section, key);
  if (v) return *v;
  // As the platform does: trailing blanks of the default are dropped.
  while (!def.empty() && (def.back() == ' ' || def.back() == '\t')) def.remove_suffix(1);
  return std::string(def);
}

int CProfileFile::GetInt(std::string_view section, std::string_view key, int def) const {
  std::optional<std::string> v = Get(section, key);
  if (!v) return def;
  std::string_view t = *v;
  bool negative = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  long long value = 0;
  // "0x" alone is too short for this branch; the decimal loop then stops at 'x' and gives 0. The
  // sign is already off, so "-0x10" gives -16.
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    for (size_t i = 2; i < t.size(); ++i) {
      char c = t[i];
      int d = (c >= '0' && c <= '9')   ? c - '0'
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                       : -1;
      if (d < 0) break;
      // The mask after each digit keeps the value under 2^32, so the next step cannot overflow
      // however long the number is. "0x1FFFFFFFF" loses its top digit and ends as 0xFFFFFFFF, that
      // is -1.
      value = (value * 16 + d) & 0xFFFFFFFFll;
    }
  } else {
    for (char c : t) {
      // The first non-digit ends the number: "12px" gives 12 and "px" gives 0.
      if (c < '0' || c > '9') break;
      value = (value * 10 + (c - '0')) & 0xFFFFFFFFll;
    }
  }
  // 32-bit wrap-around, as the platform's UINT result taken as int.
  uint32_t u = static_cast<uint32_t>(value);
  // Negating as unsigned is defined for the whole range, also for 2147483648, whose negative has
  // no positive int counterpart.
  if (negative) u = 0u - u;
  return static_cast<int>(u);
}

void CProfileFile::SetString(std::string_view sectionIn, std::string_view keyIn, std::string_view valueIn) {
  // A line end inside a name or value would make lines of its own.
  const std::string sectionText = OneLine(TrimProfileBlanks(sectionIn));
  const std::string keyText = OneLine(TrimProfileBlanks(keyIn));
  // Stored without added quotes, while Get trims and unquotes. A caller that needs outer blanks
  // kept has to pass the value in quotes.
  const std::string valueText = OneLine(valueIn);
  std::string_view section = sectionText, key = keyText, value = valueText;
  const std::string line = std::string(key) + "=" + std::string(value);
  int s = FindSection(section);
  if (s < 0) {
    // Sets the new section off with an empty line, unless the file is empty or already ends in a
    // blank one.
    if (!m_lines.empty() && !TrimProfileBlanks(m_lines.back()).empty()) m_lines.emplace_back();
    m_lines.push_back("[" + std::string(section) + "]");
    m_lines.push_back(line);
    m_finalEol = true;
    return;
  }
  int k = FindKey(s, key);
  if (k >= 0) {
    // Keep the key's stored spelling.
    std::string_view oldKey, oldValue;
    KeyValue(m_lines[k], oldKey, oldValue);
    // oldKey points into the very line being replaced; this works because the new text is complete
    // before the assignment.
    m_lines[k] = std::string(oldKey) + "=" + std::string(value);
    return;
  }
  // After the last non-blank line of the section.
  int insert = SectionEnd(s);
  while (insert - 1 > s && TrimProfileBlanks(m_lines[insert - 1]).empty()) --insert;
  // With "[A]", "x=1", "", "[B]" the section ends at 3 and `insert` steps back to 2, so the new
  // key follows "x=1" and the empty line still separates "[B]".
  m_lines.insert(m_lines.begin() + insert, line);
  // A line added at the very end gets a line end even if the file had none there.
  if (insert == static_cast<int>(m_lines.size()) - 1) m_finalEol = true;
}

bool CProfileFile::DeleteKey(std::string_view section, std::string_view key) {
  int s = FindSection(section);
  if (s < 0) return false;
  int k = FindKey(s, key);
  if (k < 0) return false;
  // Removes the first match only; a further line with the same key in this section is then the one
  // that lookups find.
  m_lines.erase(m_lines.begin() + k);
  return true;
}

bool CProfileFile::DeleteSection(std::string_view section) {
  int s = FindSection(section);
  if (s < 0) return false;
  // Takes the heading and everything up to the next section, comments and blank lines included.
  m_lines.erase(m_lines.begin() + s, m_lines.begin() + SectionEnd(s));
  return true;
}

std::vector<std::string> CProfileFile::GetSectionNames() const {
  std::vector<std::string> out;
  for (const auto& l : m_lines) {
    std::string_view name;
    // File order, with a name repeated when the file repeats it.
    if (SectionName(l, name)) out.emplace_back(name);
  }
  return out;
}

std::vector<std::string> CProfileFile::GetKeyNames(std::string_view section) const {
  std::vector<std::string> out;
  for (auto& [k, v] : GetSection(section)) out.push_back(k);
  return out;
}

std::vector<std::pair<std::string, std::string>> CProfileFile::GetSection(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> out;
  int s = FindSection(section);
  if (s < 0) return out;
  const int end = SectionEnd(s);
  for (int i = s + 1; i < end; ++i) {
    std::string_view k, v;
    // Repeated keys are all returned, whereas Get sees the first one only.
    if (KeyValue(m_lines[i], k, v)) out.emplace_back(std::string(k), Unquote(v));
  }
  return out;
}

// ---------------------------------------------------------------- free calls

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    const std::filesystem::path& file) {
  std::lock_guard<std::mutex> lock(ProfileMutex());
  CProfileFile p;
  // The result of Load can be ignored when reading: a failed load leaves an empty profile, so the
  // caller gets its default.
  p.Load(ResolveProfilePath(file));
  return p.GetString(section, key, def);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, const std::filesystem::path& file) {
  std::lock_guard<std::mutex> lock(ProfileMutex());
  CProfileFile p;
  p.Load(ResolveProfilePath(file));
  return p.GetInt(section, key, def);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::filesystem::path& file) {
  // Refused before the file is touched.
  if (BadName(section, key)) return false;
  std::lock_guard<std::mutex> lock(ProfileMutex());
  CProfileFile p;
  // Stopping here matters: the profile is empty after a failed load, and saving it would discard
  // the file's contents.
  if (!p.Load(ResolveProfilePath(file))) return false;
  p.SetString(section, key, value);
  return p.Save();
}

bool DeletePrivateProfileKey(std::string_view section, std::string_view key, const std::filesystem::path& file) {
  std::lock_guard<std::mutex> lock(ProfileMutex());
  CProfileFile p;
  if (!p.Load(ResolveProfilePath(file))) return false;
  // Returning before Save also avoids creating a file that was missing.
  if (!p.DeleteKey(section, key)) return true;  // nothing to delete
  return p.Save();
}

bool DeletePrivateProfileSection(std::string_view section, const std::filesystem::path& file) {
  std::lock_guard<std::mutex> lock(ProfileMutex());
  CProfileFile p;
  if (!p.Load(ResolveProfilePath(file))) return false;
  if (!p.DeleteSection(section)) return true;
  return p.Save();
}

std::vector<std::string> GetPrivateProfileSectionNames(const std::filesystem::path& file) {
  std::lock_guard<std::mutex> lock(ProfileMutex());
  CProfileFile p;
  p.Load(ResolveProfilePath(file));
  return p.GetSectionNames();
}

std::vector<std::string> GetPrivateProfileKeyNames(std::string_view section, const std::filesystem::path& file) {
  std::lock_guard<std::mutex> lock(ProfileMutex());
  CProfileFile p;
  p.Load(ResolveProfilePath(file));
  return p.GetKeyNames(section);
}
