/*
 * Reads groups of warrant codes from a symbol list and answers whether a symbol passes one of nine
 * filters. The text is parsed into a map of group name to codes, which CWarrantIndex inverts into
 * one bit mask per code, so a filter needs a single look-up and a mask test. The table kFilters
 * supplies groups, label, colour and menu text alike. The index keeps its own copy of the codes
 * and must be rebuilt when the groups change.
 */
#include "pages/monitor/monitor_warrants.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/trim.h"

namespace {

// The file is a list of codes and names: a few megabytes at most.
constexpr size_t kMaxFileBytes = 16u << 20;
constexpr size_t kMaxCodeLength = 20;

// The position here is the group's bit in the index: kGroupWarrantsCall is 1 << 1 = 2 and
// kGroupBullCall is 1 << 3 = 8. The masks are uint8_t, so at most eight names fit.
constexpr const char* kKnownGroups[] = {kGroupWarrants, kGroupWarrantsCall, kGroupWarrantsPut, kGroupBullCall,
                                        kGroupBearPut};

struct FilterText {
  const char* menu[3];   // English, Traditional (Big5), Simplified (GB)
  const char* label[3];  // the corner label
  uint32_t color;        // 0x00BBGGRR
  const char* groups[2];
};

constexpr uint32_t kWarrantTextBlack = 0;
constexpr uint32_t kCallRed = 136;         // RGB(136, 0, 0)
constexpr uint32_t kPutBlue = 255u << 16;  // RGB(0, 0, 255)

// Indexed by filter number, so the order of the entries is fixed: kDefaultWarrantFilter, for one,
// counts on "Show Call" standing at index 5.
const FilterText kFilters[kWarrantFilterCount] = {
    {{"Show All", "\xC5\xE3\xA5\xDC\xA5\xFE\xB3\xA1", "\xCF\xD4\xCA\xBE\xC8\xAB\xB2\xBF"},
     {"All", "\xA5\xFE\xB3\xA1", "\xC8\xAB\xB2\xBF"},
     kWarrantTextBlack,
     {nullptr, nullptr}},
    {{"Show Call+Put", "\xC5\xE3\xA5\xDC\xBB\x7B\xC1\xCA+\xBB\x7B\xAA\x66",
      "\xCF\xD4\xCA\xBE\xC8\xCF\xB9\xBA+\xC8\xCF\xB9\xC1"},
     {"Call+Put", "\xBB\x7B\xC1\xCA+\xBB\x7B\xAA\x66", "\xC8\xCF\xB9\xBA+\xC8\xCF\xB9\xC1"},
     kWarrantTextBlack,
     {kGroupWarrantsCall, kGroupWarrantsPut}},
    {{"Show Bull+Bear", "\xC5\xE3\xA5\xDC\xA4\xFB\xC3\xD2+\xBA\xB5\xC3\xD2",
      "\xCF\xD4\xCA\xBE\xC5\xA3\xD6\xA4+\xD0\xDC\xD6\xA4"},
     {"Bull+Bear", "\xA4\xFB\xC3\xD2+\xBA\xB5\xC3\xD2", "\xC5\xA3\xD6\xA4+\xD0\xDC\xD6\xA4"},
     kWarrantTextBlack,
     {kGroupBullCall, kGroupBearPut}},
    {{"Show Call+Bull", "\xC5\xE3\xA5\xDC\xBB\x7B\xC1\xCA+\xA4\xFB\xC3\xD2",
      "\xCF\xD4\xCA\xBE\xC8\xCF\xB9\xBA+\xC5\xA3\xD6\xA4"},
     {"Call+Bull", "\xBB\x7B\xC1\xCA+\xA4\xFB\xC3\xD2", "\xC8\xCF\xB9\xBA+\xC5\xA3\xD6\xA4"},
     kCallRed,
     {kGroupWarrantsCall, kGroupBullCall}},
    {{"Show Put+Bear", "\xC5\xE3\xA5\xDC\xBB\x7B\xAA\x66+\xBA\xB5\xC3\xD2",
      "\xCF\xD4\xCA\xBE\xC8\xCF\xB9\xC1+\xD0\xDC\xD6\xA4"},
     {"Put+Bear", "\xBB\x7B\xAA\x66+\xBA\xB5\xC3\xD2", "\xC8\xCF\xB9\xC1+\xD0\xDC\xD6\xA4"},
     kPutBlue,
     {kGroupWarrantsPut, kGroupBearPut}},
    {{"Show Call", "\xC5\xE3\xA5\xDC\xBB\x7B\xC1\xCA", "\xCF\xD4\xCA\xBE\xC8\xCF\xB9\xBA"},
     {"Call", "\xBB\x7B\xC1\xCA", "\xC8\xCF\xB9\xBA"},
     kCallRed,
     {kGroupWarrantsCall, nullptr}},
    {{"Show Put", "\xC5\xE3\xA5\xDC\xBB\x7B\xAA\x66", "\xCF\xD4\xCA\xBE\xC8\xCF\xB9\xC1"},
     {"Put", "\xBB\x7B\xAA\x66", "\xC8\xCF\xB9\xC1"},
     kPutBlue,
     {kGroupWarrantsPut, nullptr}},
    {{"Show Bull", "\xC5\xE3\xA5\xDC\xA4\xFB\xC3\xD2", "\xCF\xD4\xCA\xBE\xC5\xA3\xD6\xA4"},
     {"Bull", "\xA4\xFB\xC3\xD2", "\xC5\xA3\xD6\xA4"},
     kCallRed,
     {kGroupBullCall, nullptr}},
    {{"Show Bear", "\xC5\xE3\xA5\xDC\xBA\xB5\xC3\xD2", "\xCF\xD4\xCA\xBE\xD0\xDC\xD6\xA4"},
     {"Bear", "\xBA\xB5\xC3\xD2", "\xD0\xDC\xD6\xA4"},
     kPutBlue,
     {kGroupBearPut, nullptr}},
};

// Any language other than 2 or 3 falls back to English, so the result always fits the three-entry
// text arrays.
int LanguageIndex(int language) { return language == 2 ? 1 : language == 3 ? 2 : 0; }

// Blanks and line feeds at both ends, as the file's lines are cleaned.
std::string_view TrimLine(std::string_view line) {
  auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
  size_t b = 0, e = line.size();
  while (b < e && blank(line[b])) ++b;
  while (e > b && blank(line[e - 1])) --e;
  return line.substr(b, e - b);
}

}  // namespace

WarrantGroups ParseWarrantGroups(std::string_view text) {
  WarrantGroups groups;
  std::vector<std::string>* current = nullptr;
  CLineReader reader(text, kMaxSymbolListLine);
  std::string raw;
  for (CLineReader::Status s; (s = reader.Next(raw)) != CLineReader::kEnd;) {
    // An over-long line is no code of ours; it is skipped whole rather
    // than read in pieces that could look like codes.
    if (s == CLineReader::kTooLong) continue;
    // A view into raw, good only until the next line is read into that buffer.
    const std::string_view line = TrimLine(raw);
    if (!line.empty() && line[0] == '[') {
      // An unknown header leaves no current group, so the lines under it are dropped rather than
      // added to the group before.
      current = nullptr;
      for (const char* name : kKnownGroups) {
        if (line == name) {
          current = &groups[name];
          // A header met again starts its group afresh: the last section of a name wins.
          current->clear();
        }
      }
      continue;
    }
    if (!current || line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    if (current->size() >= kMaxWarrantGroupSize) continue;
    const std::string_view code = line.substr(0, eq);
    // The length counts blanks standing before the "=": 19 bytes are kept, 20 are not.
    current->emplace_back(code.size() < kMaxCodeLength ? std::string(code) : std::string());
  }
  return groups;
}

WarrantGroups LoadWarrantGroupsFile(const std::filesystem::path& file) {
  const std::optional<std::string> bytes = ReadFileBounded(file, kMaxFileBytes);
  // An unread file gives an empty map, under which filter 0 still passes everything and filters 1
  // to 8 pass nothing.
  return bytes ? ParseWarrantGroups(*bytes) : WarrantGroups{};
}

WarrantGroups LoadWarrantGroupsFile() {
  const std::optional<std::filesystem::path> file = ProgramFile(kSymbolListFileName);
  return file ? LoadWarrantGroupsFile(*file) : WarrantGroups{};
}

namespace {

uint8_t GroupBit(const char* name) {
  for (size_t i = 0; i < std::size(kKnownGroups); ++i) {
    if (std::string_view(kKnownGroups[i]) == name) return static_cast<uint8_t>(1u << i);
  }
  // A group with an unknown name thus adds its codes with no bit, and no filter from 1 to 8
  // matches them through it.
  return 0;
}

}  // namespace

CWarrantIndex::CWarrantIndex(const WarrantGroups& groups) {
  for (const auto& [name, codes] : groups) {
    const uint8_t bit = GroupBit(name.c_str());
    // A code listed in several groups collects their bits, such as 2 | 8 = 10. The trimming must
    // match that in IsInFilter, or padded symbols would miss.
    for (const std::string& code : codes) m_groupsOfCode[std::string(Trim(code))] |= bit;
  }
}

bool CWarrantIndex::IsInFilter(std::string_view symbol, int filter) const {
  if (filter == 0) return true;
  if (filter < 0 || filter >= kWarrantFilterCount) return false;
  uint8_t wanted = 0;
  for (const char* name : kFilters[filter].groups) {
    if (name) wanted |= GroupBit(name);
  }
  // Page symbols come blank-padded and file codes may carry blanks before
  // the "=": both are compared trimmed.
  const auto it = m_groupsOfCode.find(std::string(Trim(symbol)));
  // One shared bit is enough: filter 3 wants 2 | 8 = 10, so a code with mask 3 passes through bit
  // 2 and one with mask 4 does not.
  return it != m_groupsOfCode.end() && (it->second & wanted) != 0;
}

bool IsInWarrantFilter(const WarrantGroups& groups, const std::string& symbol, int filter) {
  // Builds the whole index for one answer; to test many symbols, keep a CWarrantIndex.
  return CWarrantIndex(groups).IsInFilter(symbol, filter);
}

std::string WarrantFilterLabel(int filter, int language) {
  if (filter < 0 || filter >= kWarrantFilterCount) return {};
  return kFilters[filter].label[LanguageIndex(language)];
}

uint32_t WarrantFilterLabelColor(int filter) {
  // An unknown filter gets black here, whereas its label and menu text come back empty.
  return filter >= 0 && filter < kWarrantFilterCount ? kFilters[filter].color : kWarrantTextBlack;
}

std::string WarrantFilterMenuText(int filter, int language) {
  if (filter < 0 || filter >= kWarrantFilterCount) return {};
  return kFilters[filter].menu[LanguageIndex(language)];
}
