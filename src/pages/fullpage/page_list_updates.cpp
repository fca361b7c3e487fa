/*
 * Works out which page files in a folder are out of date. The constructor calls Read, which fills
 * m_pages from the list file; PagesToFetch then walks that map, has ReadPageDescription open each
 * page file for its version, and lets IsNewerListed compare the two numbers. SetFolder changes
 * only the path, so until Read runs again the old entries are checked against the new folder.
 */
#include "pages/fullpage/page_list_updates.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "pages/fullpage/action_symbols.h"
#include "platform/files.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The first two blank-separated words of a line.
bool TwoWords(const std::string& line, std::string& first, std::string& second) {
  std::istringstream in(line);
  return static_cast<bool>(in >> first >> second);
}

}  // namespace

CPageListUpdates::CPageListUpdates(std::filesystem::path folder) : m_folder(std::move(folder)) { Read(); }

bool CPageListUpdates::Read() {
  const auto bytes = ReadFileBounded(m_folder / kFileName, kMaxFileBytes);
  if (!bytes) return false;
  m_pages.clear();
  CLineReader reader(*bytes, kMaxLine);
  std::string line, name, number;
  for (CLineReader::Status status; (status = reader.Next(line)) != CLineReader::kEnd;) {
    if (status != CLineReader::kLine || !TwoWords(line, name, number)) continue;
    if (name.size() > kMaxWord || number.size() > kMaxWord) continue;
    // Keyed in lower case, so a later line replaces an earlier one whatever its case: "Abc 5" then
    // "ABC 3" leaves one entry, ABC with 3.
    m_pages[Lower(name)] = CListedPage{name, number};
  }
  return true;
}

bool CPageListUpdates::IsNewerListed(const std::string& pageName, int version) const {
  if (pageName.empty()) return false;
  const auto found = m_pages.find(Lower(pageName));
  if (found == m_pages.end() || found->second.number.empty()) return false;
  return version < ParseInteger(found->second.number);
}

std::string CPageListUpdates::ReadPageDescription(const std::filesystem::path& path, int& version, int language) {
  version = 0;
  const auto bytes = ReadFileBounded(path, kMaxFileBytes);
  if (!bytes) return std::string(1, '\x02');
  CLineReader reader(*bytes, kMaxLine);
  std::string line;
  if (reader.Next(line) != CLineReader::kLine) return {};
  const bool english = line.rfind("!@#$&*FullPage", 0) == 0;
  const bool both = line.rfind("!@#$^*FullPage", 0) == 0;
  if (!english && !both) return {};
  const int wanted = english || language == 1 ? 99 : 1099;
  for (CLineReader::Status status; (status = reader.Next(line)) != CLineReader::kEnd;) {
    // Shorter lines (with their line end) carry no record.
    if (status != CLineReader::kLine || line.size() + 1 < 10) continue;
    const int number = ParseInteger(line);
    if (number != 99 && number != 1099) continue;
    if (english && number != 99) continue;
    const size_t versionAt = number == 99 ? 3 : 5;
    const size_t textAt = number == 99 ? 12 : 14;
    // A record "99 12345678 Title" has its version at 3 and its text at 12. The minimum matters
    // because substr throws when the start lies past the end, and a line of 9 characters gets this
    // far.
    version = ParseInteger(std::string_view(line).substr(std::min(versionAt, line.size())));
    // The version read from a record in the other language stays set, so it is reported even when
    // the wanted record never turns up.
    if (number != wanted) continue;
    // The record's line end becomes a blank.
    return line.substr(std::min(textAt, line.size())) + " ";
  }
  return {};
}

std::vector<std::string> CPageListUpdates::PagesToFetch(int language) const {
  std::vector<std::string> out;
  for (const auto& [key, listed] : m_pages) {
    const std::string& name = listed.name;
    // Only bare page names: the list never steers a request outside the folder.
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name.front() == '.') continue;
    int version = 0;
    const std::string description = ReadPageDescription(m_folder / name, version, language);
    // A file that opens but has no known first line gives an empty text and version 0, so it is
    // not fetched.
    const bool missing = description == std::string(1, '\x02');
    // A page without a revision of its own (an object page) is fetched
    // when missing; its loader asks again when it is opened.
    if (missing || (version > 0 && IsNewerListed(name, version))) out.push_back(name);
  }
  return out;
}

CPageListUpdates& PageListUpdates() {
  // Built on the first call, which also reads the list; later changes to the file show only after
  // another Read.
  static CPageListUpdates list(GetProgramFolder());
  return list;
}
