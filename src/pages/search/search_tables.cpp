/*
 * Loads a tree of markets, sectors and symbols from reference texts and answers lookups, searches
 * and sorts over it. The menu text creates markets and sectors, and symbol texts add only to
 * sectors that exist, so the menu has to be loaded first, as LoadFromFolder does. The tree owns
 * its nodes; result lists and the code index hold plain pointers that end with the node they point
 * to. Loading marks the index stale and the next code lookup or count rebuilds it. The sort
 * direction is one flag shared by the whole process.
 */
#include "pages/search/search_tables.h"

#include <algorithm>
#include <system_error>

#include "platform/digits.h"
#include "platform/files.h"
#include "platform/textconv.h"
#include "platform/trim.h"

namespace {

// Codes that both start with a digit compare by number first, so "9" comes before "10", which byte
// order would reverse. Equal numbers fall through to the bytes: "0005" and "5" stay distinct, with
// "0005" first. Only identical codes tie, which puts duplicates side by side for SortAndUnique.
bool CodeLess(const std::string& a, const std::string& b) {
  if (!a.empty() && !b.empty() && IsDigit(a[0]) && IsDigit(b[0])) {
    const uint64_t va = LeadingDecimalValue(a), vb = LeadingDecimalValue(b);
    if (va != vb) return va < vb;
  }
  // std::string compares its bytes as unsigned char.
  return a < b;
}

// Calls `line` with every trimmed line that is neither empty nor a comment.
template <class F>
void ForEachLine(std::string_view text, F line) {
  CLineReader reader(text, kMaxReferenceLine);
  std::string raw;
  for (CLineReader::Status s; (s = reader.Next(raw)) != CLineReader::kEnd;) {
    // An overlong line is dropped whole and reading goes on with the next one.
    if (s == CLineReader::kTooLong) continue;
    // The view points into raw, which the next read reuses, so a callback must copy what it keeps.
    const std::string_view t = Trim(raw);
    if (t.empty() || t.front() == '#') continue;
    line(t);
  }
}

void DoubleNames(CSearchData& node) {
  node.m_strEnglishName = DoubleAmpersands(node.m_strEnglishName);
  node.m_strChineseName = DoubleAmpersands(node.m_strChineseName);
}

}  // namespace

// Searches the keyed children only; holiday entries sit in m_listChildren and are not found here.
// The node stays owned by this one.
CSearchData* CSearchData::Child(const std::string& key) const {
  auto it = m_mapChildren.find(key);
  return it == m_mapChildren.end() ? nullptr : it->second.get();
}

// Lowers ASCII letters in text that may hold double-byte characters. A trail byte can have the
// value of a letter, and changing it would make another character: the bytes A4 41 42 become A4 41
// 62. A lead byte at the very end just ends the loop.
std::string LowerBytes(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c >= 0x81) {
      ++i;  // the trail byte of a double-byte character stays
    } else if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

// Qt menu and button texts take a single "&" as a shortcut mark and show "&&" as one, so "A&B"
// becomes "A&&B". A second pass would double again, so it must run once per name.
std::string DoubleAmpersands(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out.push_back(c);
    if (c == '&') out.push_back('&');
  }
  return out;
}

// The key becomes the tail of a file name in LoadFromFolder. Path separators, colons, spaces and
// control characters are refused, as are keys above 64 bytes; bytes from 0x80 up pass.
bool IsSafeMarketKey(std::string_view key) {
  if (key.empty() || key == "." || key == ".." || key.size() > 64) return false;
  for (char c : key) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x21 || u == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

std::optional<std::string> ReadReferenceFile(const std::filesystem::path& folder, std::string_view name) {
  const auto exact = ResolveBareName(folder, name);
  if (!exact) return std::nullopt;
  ReadStatus status = ReadStatus::kOk;
  if (auto text = ReadFileBounded(*exact, kMaxReferenceFileBytes, &status)) return text;
  // Only a missing file leads to the walk below. A file that exists but fails to read gives no
  // result, instead of a namesake in another letter case.
  if (status != ReadStatus::kNotFound) return std::nullopt;
  // The same name in another letter case; the folder is walked a bounded
  // number of entries.
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  // Failing to open the folder or to step on sets ec and ends the walk without an exception. The
  // first matching entry decides the result, even if reading it fails.
  for (size_t seen = 0; !ec && it != end && seen < 100000; it.increment(ec), ++seen) {
    const std::string leaf = it->path().filename().string();
    if (EqualNoCase(leaf, name)) return ReadFileBounded(it->path(), kMaxReferenceFileBytes);
  }
  return std::nullopt;
}

CSearchData* CSearchTables::FindMarket(const std::string& key) const {
  auto it = m_mapMarkets.find(key);
  return it == m_mapMarkets.end() ? nullptr : it->second.get();
}

// Lines under [main] declare markets; a later [key] section adds children to the market with that
// key, so [main] has to come first. Items of an undeclared market are dropped. Holiday mode swaps
// the order of the two names and collects children in a list instead of a map.
void CSearchTables::LoadMenuFile(std::string_view text) {
  m_bIndexed = false;
  bool inMain = false;
  std::string section;
  ForEachLine(text, [&](std::string_view t) {
    if (EqualNoCase(t, "[main]")) {
      inMain = true;
      return;
    }
    if (t.front() == '[') {
      inMain = false;
      const size_t close = t.find(']', 1);
      if (close != std::string_view::npos) {
        section.assign(t.substr(1, close - 1));
        return;
      }
      // Without "]" the line is an item of the current section.
    }
    const size_t eq = t.find('=');
    if (inMain) {
      // The cap counts listed keys, repeats included. The section of a new market beyond it finds
      // no parent, so its items are dropped too.
      if (eq == std::string_view::npos || m_arrMarketKeys.size() >= kMaxMarkets) return;
      auto node = std::make_unique<CSearchData>();
      node->m_strKey.assign(t.substr(0, eq));
      const std::string_view rest = t.substr(eq + 1);
      // Only the first comma splits. "K1=One,Two" gives One and Two, and "K1=One" uses One for
      // both names.
      const size_t comma = rest.find(',');
      std::string first(rest.substr(0, comma)), second;
      if (comma == std::string_view::npos)
        second = first;
      else
        second.assign(rest.substr(comma + 1));
      node->m_strEnglishName = m_bHoliday ? second : first;
      node->m_strChineseName = m_bHoliday ? first : second;
      DoubleNames(*node);
      m_arrMarketKeys.push_back(node->m_strKey);
      std::string key = node->m_strKey;
      // A repeated key replaces the earlier node together with its children, while m_arrMarketKeys
      // then lists the key twice.
      m_mapMarkets[key] = std::move(node);
      return;
    }
    CSearchData* parent = FindMarket(section);
    if (!parent) return;
    auto node = std::make_unique<CSearchData>();
    if (eq == std::string_view::npos) {
      node->m_strEnglishName.assign(t);
      node->m_strChineseName.assign(t);
      DoubleNames(*node);
      // In holiday mode each entry adds one key and one node, so m_arrChildKeys and m_listChildren
      // stay parallel. Otherwise the line names a sector stored under the market's own key, which
      // a symbol section of that name can then fill.
      if (m_bHoliday) {
        parent->m_arrChildKeys.emplace_back(t);
        parent->m_listChildren.push_back(std::move(node));
      } else {
        parent->m_arrChildKeys.push_back(section);
        parent->m_mapChildren[section] = std::move(node);
      }
      return;
    }
    const std::string_view key = t.substr(0, eq);
    if (key.empty()) return;
    const std::string_view rest = t.substr(eq + 1);
    parent->m_arrChildKeys.emplace_back(key);
    node->m_strKey.assign(key);
    const size_t comma = rest.find(',');
    if (m_bHoliday) {
      if (comma != std::string_view::npos) {
        node->m_strChineseName.assign(rest.substr(0, comma));
        node->m_strEnglishName.assign(rest.substr(comma + 1));
      }
      DoubleNames(*node);
      parent->m_listChildren.push_back(std::move(node));
      return;
    }
    if (comma != std::string_view::npos) {
      node->m_strEnglishName.assign(rest.substr(0, comma));
      // With "S1=Banks,Yin,12" the commas are at 5 and 9 of the rest, giving Banks, Yin and the
      // page name 12. Further commas stay in the page name.
      const size_t comma2 = rest.find(',', comma + 1);
      if (comma2 != std::string_view::npos) {
        node->m_strChineseName.assign(rest.substr(comma + 1, comma2 - comma - 1));
        node->m_strPageName.assign(rest.substr(comma2 + 1));
      }
    }
    DoubleNames(*node);
    parent->m_mapChildren[node->m_strKey] = std::move(node);
  });
}

// The sector belongs to the caller and outlives the call: lines ahead of the first section header
// go to the sector named last in the previous text, provided this market has a child with that
// key.
void CSearchTables::LoadSymbolFile(const std::string& marketKey, std::string_view text, std::string& sector) {
  m_bIndexed = false;
  CSearchData* market = FindMarket(marketKey);
  if (!market) return;
  ForEachLine(text, [&](std::string_view t) {
    if (t.front() == '[') {
      const size_t close = t.find(']', 1);
      if (close != std::string_view::npos) {
        sector.assign(t.substr(1, close - 1));
        return;
      }
    }
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos) return;
    CSearchData* sectorNode = market->Child(sector);
    if (!sectorNode) return;
    std::string code(t.substr(0, eq));
    if (code.empty() || sectorNode->m_mapChildren.count(code)) return;  // the first line for a code wins
    std::string_view rest = TrimLeft(t.substr(eq + 1));
    std::string parts[3];
    int count = 0;
    // Splits into at most three fields, and the third keeps its commas: "Alpha, Beta, 12,34" gives
    // "Alpha", "Beta" and "12,34".
    while (count < 3) {
      const size_t comma = count < 2 ? rest.find(',') : std::string_view::npos;
      parts[count++].assign(rest.substr(0, comma));
      if (comma == std::string_view::npos) break;
      rest = TrimLeft(rest.substr(comma + 1));
    }
    auto node = std::make_unique<CSearchData>();
    node->m_strKey = code;
    node->m_strEnglishName = DoubleAmpersands(parts[0]);
    // A single field serves as both names. A symbol without its own page name takes that of its
    // sector.
    node->m_strChineseName = DoubleAmpersands(count == 1 ? parts[0] : parts[1]);
    node->m_strPageName = count == 3 && !parts[2].empty() ? parts[2] : sectorNode->m_strPageName;
    // Lowered once at load, so a search does not have to repeat it for each symbol.
    node->m_strKeyLower = LowerBytes(Trim(node->m_strKey));
    node->m_strEnglishLower = LowerBytes(Trim(node->m_strEnglishName));
    // The key list keeps the file order. It must be filled first, as the next line moves code
    // away.
    sectorNode->m_arrChildKeys.push_back(code);
    sectorNode->m_mapChildren.emplace(std::move(code), std::move(node));
  });
}

void CSearchTables::LoadFromFolder(const std::filesystem::path& folder) {
  if (m_bHoliday) {
    if (auto text = ReadReferenceFile(folder, "Holidays.list")) LoadMenuFile(*text);
    return;
  }
  if (auto text = ReadReferenceFile(folder, "LSSymbols.Menu")) LoadMenuFile(*text);
  std::string sector;
  std::vector<std::string> done;
  // Looping over the member is fine because LoadSymbolFile changes sector nodes and leaves
  // m_arrMarketKeys alone. A key listed twice is loaded once, through done.
  for (const std::string& key : m_arrMarketKeys) {
    // A key that would not make a bare file name names no file of ours.
    if (!IsSafeMarketKey(key) || std::find(done.begin(), done.end(), key) != done.end()) continue;
    done.push_back(key);
    if (auto text = ReadReferenceFile(folder, "LSSymbols." + key)) LoadSymbolFile(key, *text, sector);
  }
}

// Walks the tree in menu and file order, and emplace keeps the first entry, so a code found in
// several sectors resolves to the earliest. Const callers reach this and write the index, so a
// first lookup needs the same exclusive access as loading.
void CSearchTables::IndexSymbols() const {
  m_codeIndex.clear();
  for (const std::string& marketKey : m_arrMarketKeys) {
    const CSearchData* market = FindMarket(marketKey);
    if (!market) continue;
    for (const std::string& sectorKey : market->m_arrChildKeys) {
      const CSearchData* sector = market->Child(sectorKey);
      if (!sector) continue;
      for (const std::string& code : sector->m_arrChildKeys)
        if (const CSearchData* symbol = sector->Child(code))
          m_codeIndex.emplace(std::string(Trim(symbol->m_strKey)), symbol);
    }
  }
  m_bIndexed = true;
}

// The index uses trimmed keys, but code is taken as given: surrounding spaces or another letter
// case find nothing.
const CSearchData* CSearchTables::FindSymbolByCode(std::string_view code) const {
  if (m_bHoliday) return nullptr;
  if (!m_bIndexed) IndexSymbols();
  auto it = m_codeIndex.find(std::string(code));
  return it == m_codeIndex.end() ? nullptr : it->second;
}

// Counts distinct trimmed codes, so a symbol listed in two sectors counts once.
size_t CSearchTables::SymbolCount() const {
  if (!m_bIndexed) IndexSymbols();
  return m_codeIndex.size();
}

// SortResults flips the flag and SortAndUnique reads it, so a new search across a market keeps the
// direction last chosen.
bool& SearchSortFlag() {
  static bool ascending = true;
  return ascending;
}

// Descending swaps the arguments instead of negating the result; equal codes then give false both
// ways, as std::sort requires.
bool CompareSymbolCodes(const CSearchData* a, const CSearchData* b, bool ascending) {
  return ascending ? CodeLess(a->m_strKey, b->m_strKey) : CodeLess(b->m_strKey, a->m_strKey);
}

bool CompareSymbolNames(const CSearchData* a, const CSearchData* b, bool ascending, int language) {
  const auto name = [language](const CSearchData* n) {
    if (language == 1) return n->m_strEnglishName;
    return language == 3 ? Big5ToGB(n->m_strChineseName) : n->m_strChineseName;
  };
  const std::string x = name(a), y = name(b);
  return ascending ? x < y : y < x;
}

// The same code in two sectors is two nodes with equal keys. Sorting makes them neighbours and one
// is kept; the sort is not stable, so which one is not fixed.
void SortAndUnique(CSearchResults& results) {
  const bool ascending = SearchSortFlag();
  std::sort(results.begin(), results.end(),
            [ascending](const CSearchData* a, const CSearchData* b) { return CompareSymbolCodes(a, b, ascending); });
  results.erase(std::unique(results.begin(), results.end(),
                            [](const CSearchData* a, const CSearchData* b) { return a->m_strKey == b->m_strKey; }),
                results.end());
}

void SortResults(CSearchResults& results, int column, int language) {
  bool& flag = SearchSortFlag();
  // The two columns read the flag in opposite ways. From its initial true, a first call sets it to
  // false: column 0 then sorts descending, while column 1 sorts ascending.
  flag = !flag;
  if (column == 0) {
    std::sort(results.begin(), results.end(),
              [up = flag](const CSearchData* a, const CSearchData* b) { return CompareSymbolCodes(a, b, up); });
  } else if (column == 1) {
    // Names by their text once each, not once a comparison.
    std::vector<std::pair<std::string, const CSearchData*>> keyed;
    keyed.reserve(results.size());
    for (const CSearchData* n : results)
      keyed.emplace_back(language == 1   ? n->m_strEnglishName
                         : language == 3 ? Big5ToGB(n->m_strChineseName)
                                         : n->m_strChineseName,
                         n);
    const bool up = !flag;
    // Stable, so symbols with equal names keep the order they came in.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [up](const auto& a, const auto& b) { return up ? a.first < b.first : b.first < a.first; });
    for (size_t i = 0; i < keyed.size(); ++i) results[i] = keyed[i].second;
  }
}

// Appends in file order without clearing out, which lets callers gather several sectors in one
// list.
void AppendSectorSymbols(const CSearchData& sector, CSearchResults& out) {
  for (const std::string& code : sector.m_arrChildKeys)
    if (const CSearchData* symbol = sector.Child(code)) out.push_back(symbol);
}

namespace {

// A key listed twice is visited twice; both users that walk a market remove the repeats with
// SortAndUnique.
template <class F>
void ForEachSector(const CSearchData& market, F f) {
  for (const std::string& key : market.m_arrChildKeys)
    if (key.size() && market.Child(key)) f(*market.Child(key));
}

}  // namespace

CSearchResults AllMarketSymbols(const CSearchData& market) {
  CSearchResults out;
  ForEachSector(market, [&](const CSearchData& sector) { AppendSectorSymbols(sector, out); });
  SortAndUnique(out);
  return out;
}

// Expects q trimmed and lowered, as SearchSymbols passes it. An empty q matches any symbol in the
// four modes, since it is found in and begins every text.
bool SymbolMatches(const CSearchData& symbol, std::string_view q, ESearchBy by, const CSearchOptions& options) {
  const auto contains = [q](std::string_view s) { return s.find(q) != std::string_view::npos; };
  const auto begins = [q](std::string_view s) { return s.substr(0, q.size()) == q; };
  // Kept in a local because chinese may be a view of it until the function returns.
  const std::string gb = options.toGB ? Big5ToGB(symbol.m_strChineseName) : std::string();
  const std::string_view chinese = options.toGB ? std::string_view(gb) : std::string_view(symbol.m_strChineseName);
  switch (by) {
    case ESearchBy::kFuzzy:
      return contains(symbol.m_strKeyLower) || contains(symbol.m_strEnglishLower) || contains(chinese);
    // Despite its name this is a prefix test: "70" finds "700" and "7001". The whole-name mode
    // below works the same way.
    case ESearchBy::kWholeSymbol: return begins(symbol.m_strKeyLower);
    case ESearchBy::kWholeName: return begins(symbol.m_strEnglishLower) || begins(LowerBytes(Trim(chinese)));
    case ESearchBy::kPartOfName: return contains(symbol.m_strEnglishLower) || contains(LowerBytes(Trim(chinese)));
  }
  return false;
}

// With a sector the hits stay in file order; without one the whole market is searched and the hits
// are sorted and freed of repeated codes.
CSearchResults SearchSymbols(const CSearchData& market, const CSearchData* sector, std::string_view query, ESearchBy by,
                             const CSearchOptions& options) {
  const std::string q = LowerBytes(Trim(query));
  CSearchResults candidates, out;
  if (sector) {
    AppendSectorSymbols(*sector, candidates);
  } else {
    ForEachSector(market, [&](const CSearchData& s) { AppendSectorSymbols(s, candidates); });
  }
  for (const CSearchData* symbol : candidates)
    if (SymbolMatches(*symbol, q, by, options)) out.push_back(symbol);
  if (!sector) SortAndUnique(out);
  return out;
}

// True as soon as one Chinese name differs from its English one and holds a byte from 0x80 up. A
// symbol loaded with a single name has both alike and does not count.
bool HasChineseNames(const CSearchResults& results) {
  for (const CSearchData* n : results) {
    if (n->m_strEnglishName == n->m_strChineseName) continue;
    for (char c : n->m_strChineseName)
      if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// The trimmed name must be the year and nothing else: 2024 finds " 2024 " but not "2024 Q1".
// Returns the first such row, or -1.
int FindYearRow(const CSearchResults& rows, int year, int language) {
  const std::string wanted = std::to_string(year);
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string& text = language == 1 ? rows[i]->m_strEnglishName : rows[i]->m_strChineseName;
    if (Trim(text) == wanted) return static_cast<int>(i);
  }
  return -1;
}

std::string MonitorLimitQuestion() {
  const std::string n = std::to_string(kMaxMonitorKeys);
  return "The selected items should not exceed  " + n + "!\nClick YES to continue to process first " + n +
         "\nitems,or click NO to cancel operation!";
}
