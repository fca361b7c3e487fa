// The tables of the symbol and holiday pages, read from the reference files
// the session downloads at login: markets (or regions) with their sectors
// and symbols (or holiday rows), and the searches and orders of the symbol
// page. Texts are bytes as the files hold them (Big5 names).
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Caption ids of the pages; a page's id is also its mode.
inline constexpr int kSymbolPageCaption = 33498;
inline constexpr int kHolidayPageCaption = 33499;
inline constexpr int kStockFilterPageCaption = 33456;

// One node of a loaded reference file: a market, sector, region, symbol or
// holiday row. A node owns its children.
class CSearchData {
 public:
  std::string m_strKey;
  std::string m_strChineseName;
  std::string m_strEnglishName;
  std::string m_strPageName;
  std::unordered_map<std::string, std::unique_ptr<CSearchData>> m_mapChildren;
  std::vector<std::string> m_arrChildKeys;
  std::vector<std::unique_ptr<CSearchData>> m_listChildren;

  CSearchData* Child(const std::string& key) const;
  // The key and the English name trimmed and lower-cased, kept for the
  // searches (made when the symbol is read).
  std::string m_strKeyLower;
  std::string m_strEnglishLower;
};

// ASCII letters lower-cased; the bytes of double-byte characters (a lead
// byte of 0x81 or above and the byte after it) are left as they are, so a
// Big5 trail byte that looks like a capital is never changed.
std::string LowerBytes(std::string_view text);
// Every "&" doubled, as menus and combos show a plain ampersand.
std::string DoubleAmpersands(std::string_view text);

// Reference files are read whole up to this size; longer lines are skipped.
inline constexpr size_t kMaxReferenceFileBytes = 16u << 20;
inline constexpr size_t kMaxReferenceLine = 4096;
// At most this many markets are taken from a menu.
inline constexpr size_t kMaxMarkets = 256;

// A market key that makes a bare file name after "LSSymbols.": printable,
// no separators, not "." or "..".
bool IsSafeMarketKey(std::string_view key);

// Reads `name` from `folder` by explicit path; when no file has that exact
// name, the first one whose name differs only in letter case (the session
// stores downloads under the server's spelling). nullopt when none can be
// read or it is larger than the bound.
std::optional<std::string> ReadReferenceFile(const std::filesystem::path& folder, std::string_view name);

class CSearchTables {
 public:
  // Holiday mode reads "Holidays.list"; symbol mode the menu and the
  // market files.
  explicit CSearchTables(bool holidayMode) : m_bHoliday(holidayMode) {}

  // Menu file grammar (both modes) and the market's symbol file.
  void LoadMenuFile(std::string_view text);
  // `sector` carries from one market's file to the next.
  void LoadSymbolFile(const std::string& marketKey, std::string_view text, std::string& sector);
  // Reads the files of the mode from the folder; missing files load nothing.
  void LoadFromFolder(const std::filesystem::path& folder);

  bool IsHolidayMode() const { return m_bHoliday; }
  const std::vector<std::string>& MarketKeys() const { return m_arrMarketKeys; }
  CSearchData* FindMarket(const std::string& key) const;
  // The first symbol in market and sector order whose trimmed key equals
  // `code` exactly; null when none.
  const CSearchData* FindSymbolByCode(std::string_view code) const;
  size_t SymbolCount() const;

 private:
  void IndexSymbols() const;

  bool m_bHoliday;
  std::vector<std::string> m_arrMarketKeys;
  std::unordered_map<std::string, std::unique_ptr<CSearchData>> m_mapMarkets;
  mutable std::unordered_map<std::string, const CSearchData*> m_codeIndex;
  mutable bool m_bIndexed = false;
};

// ---- the symbol page's orders and searches ----

// The shared direction of the search pages' sorts (starts set: codes
// ascending, names descending).
bool& SearchSortFlag();

// Strict weak orderings: two keys beginning with a decimal digit by their
// numbers ("00005" before "700"), a tie by bytes; anything else by
// unsigned bytes. `ascending` false reverses.
bool CompareSymbolCodes(const CSearchData* a, const CSearchData* b, bool ascending);
// Names by unsigned bytes: English for language 1, else Chinese (made GB
// for language 3 when `toGB` is given).
bool CompareSymbolNames(const CSearchData* a, const CSearchData* b, bool ascending, int language);

using CSearchResults = std::vector<const CSearchData*>;

// Sorts by code in the shared direction and keeps the first of each run of
// identical keys.
void SortAndUnique(CSearchResults& results);
// Header click: flips the shared flag, then sorts by code (column 0) or
// name (column 1); other columns only flip the flag.
void SortResults(CSearchResults& results, int column, int language);

enum class ESearchBy { kFuzzy = 0, kWholeSymbol = 1, kWholeName = 2, kPartOfName = 3 };

// How Chinese names take part in a search: `toGB` converts them from Big5
// first (a GB system).
struct CSearchOptions {
  bool toGB = false;
};

// The symbols of one sector in the order the sector's table yields them.
void AppendSectorSymbols(const CSearchData& sector, CSearchResults& out);
// Every symbol of every sector of the market, sorted and made unique.
CSearchResults AllMarketSymbols(const CSearchData& market);
// The symbols of `sector` (null: all the market's, sorted and unique) that
// match the query (trimmed; must not be empty).
CSearchResults SearchSymbols(const CSearchData& market, const CSearchData* sector, std::string_view query, ESearchBy by,
                             const CSearchOptions& options = {});
bool SymbolMatches(const CSearchData& symbol, std::string_view loweredQuery, ESearchBy by,
                   const CSearchOptions& options);

// Whether the market has a symbol whose Chinese name differs from its
// English one and holds a byte of 0x80 or above (the list then shows a
// Chinese column).
bool HasChineseNames(const CSearchResults& results);

// Holiday rows: the index of the first row whose column-1 text equals the
// year; -1 when none.
int FindYearRow(const CSearchResults& rows, int year, int language);

// "Add to Monitor": at most this many keys go to one monitor.
inline constexpr size_t kMaxMonitorKeys = 9999;
// The keys to hand to the monitor: all of them, or after a Yes to
// `askContinue` the first kMaxMonitorKeys; empty for No.
template <class Ask>
std::vector<std::string> TakeMonitorKeys(std::vector<std::string> keys, Ask askContinue) {
  if (keys.size() > kMaxMonitorKeys) {
    if (!askContinue()) return {};
    keys.resize(kMaxMonitorKeys);
  }
  return keys;
}
// The question asked above.
std::string MonitorLimitQuestion();
