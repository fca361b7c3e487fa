// Warrant groups of the symbol list file "lssymbols.hkse" and the nine
// warrant filters of a warrant page.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

inline constexpr const char* kSymbolListFileName = "lssymbols.hkse";
// Lines longer than this are skipped whole.
inline constexpr size_t kMaxSymbolListLine = 255;
// A group holds at most this many codes; further lines are ignored.
inline constexpr size_t kMaxWarrantGroupSize = 100000;

inline constexpr const char* kGroupWarrants = "[Derivative Warrants]";
inline constexpr const char* kGroupWarrantsCall = "[Derivative Warrants-Call]";
inline constexpr const char* kGroupWarrantsPut = "[Derivative Warrants-Put]";
inline constexpr const char* kGroupBullCall = "[Callable Bull-Call]";
inline constexpr const char* kGroupBearPut = "[Callable Bear-Put]";

// Group name -> codes, as read (codes of 20 or more bytes are kept as "").
using WarrantGroups = std::map<std::string, std::vector<std::string>>;

// The groups of the file's text.
WarrantGroups ParseWarrantGroups(std::string_view text);
// The groups of "lssymbols.hkse" in the program folder (none when it cannot
// be read).
WarrantGroups LoadWarrantGroupsFile();
WarrantGroups LoadWarrantGroupsFile(const std::filesystem::path& file);

inline constexpr int kWarrantFilterCount = 9;
inline constexpr int kFirstWarrantFilterCommand = 11070;
inline constexpr int kDefaultWarrantFilter = 5;  // calls only

// Filter 0 passes everything; 1..8 the members of their groups (codes and
// symbol compared trimmed); any other value nothing.
bool IsInWarrantFilter(const WarrantGroups& groups, const std::string& symbol, int filter);

// The same test through an index of the groups by code: a warrant page
// filters lists of thousands of symbols.
class CWarrantIndex {
 public:
  CWarrantIndex() = default;
  explicit CWarrantIndex(const WarrantGroups& groups);
  bool IsInFilter(std::string_view symbol, int filter) const;

 private:
  std::unordered_map<std::string, uint8_t> m_groupsOfCode;  // trimmed code -> group bits
};

// The corner label of a filter in the interface language and its colour
// (0x00BBGGRR); the menu text of its command.
std::string WarrantFilterLabel(int filter, int language);
uint32_t WarrantFilterLabelColor(int filter);
std::string WarrantFilterMenuText(int filter, int language);
