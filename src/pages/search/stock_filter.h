// The stock filter: its market tree from the symbol menu, the ticks that
// choose markets and sectors, the list of conditions on quote fields with
// its ".ssf" file, the query texts sent to the server and the order of the
// codes it answers with. Texts are bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CMonitorDBItemTable;

// One market or sector of the tree; a market owns its sectors (by index in
// file order).
struct CFilterTreeEntry {
  std::string m_strKey;
  std::string m_strChineseName;
  std::string m_strEnglishName;
  std::vector<std::unique_ptr<CFilterTreeEntry>> m_mapChildrenByIndex;
};
using CFilterMarkets = std::vector<std::unique_ptr<CFilterTreeEntry>>;

// The menu file read by the filter's own grammar ("[Main]" with its case).
CFilterMarkets LoadFilterMenu(std::string_view text);

// Which markets and sectors are ticked.
class CFilterTicks {
 public:
  explicit CFilterTicks(const CFilterMarkets& markets);
  // A click on a check box: the item takes the opposite state; a market's
  // sectors follow it; unticking a sector unticks its market, ticking one
  // ticks the market when all its sectors are ticked. `sector` -1 is the
  // market itself.
  void Toggle(size_t market, int sector);
  bool IsTicked(size_t market, int sector) const;

 private:
  std::vector<char> m_markets;
  std::vector<std::vector<char>> m_sectors;
};

// A key that may stand in the market text: printable, without "*", ",",
// "[" or "]" (they would split the request).
bool IsSafeFilterKey(std::string_view key);
// A condition text that may be sent: printable ASCII without "*".
bool IsSafeConditionText(std::string_view text);

// Ticked markets by their key, ticked sectors of unticked markets as
// "KEY[SECTOR]", joined by ","; nullopt when a key that would be sent is
// not safe.
std::optional<std::string> BuildMarketText(const CFilterMarkets& markets, const CFilterTicks& ticks);

// What the controls hold when a condition is added or changed.
struct CConditionInput {
  int logicIndex = 0;  // 0 AND ("&"), any other OR ("|")
  std::string logicText;
  std::optional<uint16_t> itemCode;
  std::string itemName;
  std::string compare;
  std::string valueText;
  std::optional<uint16_t> valueCode;  // a field chosen as the value
};

class CFilterConditions {
 public:
  // The shown lines and the condition texts, one each, in the same order.
  std::vector<std::string> m_lines;
  std::vector<std::string> m_conditions;

  // False (nothing changes) when the value text is empty.
  bool Add(const CConditionInput& input);
  bool Modify(size_t index, const CConditionInput& input);
  void Remove(size_t index);
  // The concatenated condition text (the ".ssf" line and the query's
  // condition part).
  std::string ConditionText() const;
  // Replaces the list with a ".ssf" line; stops at the first token that is
  // empty, 100 bytes or longer, or not a condition. `fieldName` names a code;
  // `orText` is the second logic item.
  void Load(std::string_view line, const std::function<std::string(uint16_t)>& fieldName, const std::string& orText);
};

// A condition value as the user types it ("2M", "1.5K") written as %g.
std::string ConditionNumber(std::string_view valueText);

// ".ssf" files: the first line of at most kMaxFilterFileRead bytes, without
// its line end; nullopt when the file cannot be read.
inline constexpr size_t kMaxFilterFileRead = 1023;
std::optional<std::string> ReadFilterFile(const std::filesystem::path& path, std::string* error = nullptr);
// Written through a temporary file and a rename.
bool SaveFilterFile(const std::filesystem::path& path, const CFilterConditions& conditions,
                    std::string* error = nullptr);

// The query: nullopt (refused) when either part is empty or not safe to
// send; otherwise both parts cut to their limits (255 and 1024).
struct CFilterQuery {
  std::string market;
  std::string condition;
};
std::optional<CFilterQuery> MakeFilterQuery(const std::optional<std::string>& market, const std::string& condition);

// The answer's codes, empty fields dropped.
std::vector<std::string> SplitAnswerCodes(std::string_view answer);
// Two codes beginning with digits by their numbers, otherwise without case;
// ties by bytes (a strict weak ordering).
bool CompareResultCodes(const std::string& a, const std::string& b);

// A field the condition combos offer.
struct CFilterField {
  uint16_t code = 0;
  std::string name;
};
// The fields of the two combos: the built-in list without the positions that
// make no condition, then the file list; names in `language`.
std::vector<CFilterField> FilterFieldChoices(const CMonitorDBItemTable& table, int language);
