/*
 * Reads "code=English,Chinese" lines into two maps and looks names up by code and language. Each
 * accepted line adds its key to both maps, so the two hold the same codes and either one can
 * supply the count. A file is parsed into temporary maps and merged only after a complete read,
 * which keeps a failed read from leaving half a file behind. The first name of a code stays, so
 * the order in which files are loaded decides between duplicates.
 */
#include "store/symbols/symbol_names.h"

#include "platform/files.h"
#include "platform/log.h"
#include "store/reference/ref_text.h"

namespace {
// Symbol lists run to tens of thousands of lines; these bounds only stop a
// runaway or hostile file.
constexpr size_t kMaxNameFileBytes = 32u << 20;
constexpr size_t kMaxNameLineBytes = 4096;
constexpr size_t kMaxNameLines = 1000000;
}  // namespace

// The result of Load is ignored: when the default file cannot be read the list simply starts out
// empty.
CSymbolNameList::CSymbolNameList() { Load(); }

CSymbolNameList::~CSymbolNameList() { RemoveAll(); }

// Loading does not overwrite names, so the maps must be emptied first if a reload is to change
// them.
void CSymbolNameList::RemoveAll() {
  m_english.clear();
  m_chinese.clear();
}

bool CSymbolNameList::Load() { return LoadFile(kDefaultFile); }

bool CSymbolNameList::LoadFile(const std::string& fileName) {
  const std::optional<std::filesystem::path> path = ProgramFile(fileName);
  if (!path) {
    WriteLog("Symbol name file refused: bad name \"" + fileName + "\"");
    return false;
  }
  reftext::LineFile file;
  const reftext::ReadResult result =
      reftext::ReadLines(*path, kMaxNameFileBytes, kMaxNameLineBytes, kMaxNameLines, file);
  reftext::ReportFile(fileName, result, file.skippedLines);
  if (result != reftext::ReadResult::kOk) return false;
  // Parsed aside and merged only once the whole file was read.
  std::map<std::string, std::string, std::less<>> english, chinese;
  for (const std::string& line : file.lines) AddLine(line, english, chinese);
  m_english.merge(english);  // keys already present keep their first name
  m_chinese.merge(chinese);
  return true;
}

// "A1=Foo, Bar,x" stores Foo as the English and Bar as the Chinese name and drops the rest.
// Without a comma both maps get the same text. Only the first '=' splits, so a later one stays in
// the name.
bool CSymbolNameList::AddLine(std::string_view raw, std::map<std::string, std::string, std::less<>>& english,
                              std::map<std::string, std::string, std::less<>>& chinese) {
  const std::string_view line = reftext::Trim(raw);
  if (line.empty() || line[0] == '#' || line[0] == '[') return false;
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  // The key stands as written, blanks before '=' included.
  const std::string_view key = line.substr(0, eq);
  const std::string_view rest = reftext::TrimLeft(line.substr(eq + 1));
  std::string_view englishName = rest;
  std::string_view chineseName = rest;
  const size_t comma = rest.find(',');
  if (comma != std::string_view::npos) {
    englishName = rest.substr(0, comma);
    chineseName = reftext::TrimLeft(rest.substr(comma + 1));
    const size_t second = chineseName.find(',');
    if (second != std::string_view::npos) chineseName = chineseName.substr(0, second);
  }
  english.try_emplace(std::string(key), englishName);
  chinese.try_emplace(std::string(key), chineseName);
  return true;
}

// Returns a copy, which outlives RemoveAll.
std::string CSymbolNameList::GetName(std::string_view code, char language) const {
  const std::string_view key = reftext::Trim(code);
  if (key.empty()) return {};
  const auto& map = (language == 'C' || language == 'c') ? m_chinese : m_english;
  const auto it = map.find(key);
  return it == map.end() ? std::string() : it->second;
}
