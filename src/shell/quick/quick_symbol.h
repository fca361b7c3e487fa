// Texts of the quick bar: what a typed entry becomes, the racing codes the
// bar treats apart, the market prefix an empty page adds, and the history
// of entries of the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Trimmed on both sides and upper-cased (ASCII only: the bytes of a
// double-byte name are left alone).
std::string NormaliseQuickText(std::string_view text);

// The win/place codes "R1W".."R12W", "R1P".."R12P" and the quinella codes
// "R<n>Q<m>" for races 1..6 and horses 1..14, in table order.
const std::vector<std::string>& WinPlaceCodes();
const std::vector<std::string>& QuinellaCodes();

// The text is normalised and one leading "M" dropped before the lookup.
bool IsWinPlaceCode(std::string_view text);
// Sets `horse` to the code's horse (1..14) on a match, else to -1.
bool IsQuinellaCode(std::string_view text, int& horse);

// The odds series of one horse: the code as typed, a full stop, the horse.
std::string RacingSeriesName(std::string_view code, int horse);

// Horses charted by a racing layout, in pane order: 1..14 for win/place,
// 1..14 without the code's own horse for quinella.
std::vector<int> RacingHorses(bool quinella, int codeHorse);

// The prefix of the "Market Type" setting: 1 "SI", 2 "KL", 3 "SZ", 4 "S",
// anything else "H".
const char* MarketPrefix(int marketType);

// What an empty page opens for a typed symbol: normalised, the market
// prefix put in front unless the text already starts with it, then padded
// as the symbol keys are. Empty for an empty or blank text.
std::string EmptyViewSymbol(std::string_view symbol, int marketType);

// The symbols entered during the run, most recent first. Only the first
// kQuickHistorySize entries count; one pushed beyond them is dropped.
class CQuickHistory {
 public:
  static constexpr int kQuickHistorySize = 30;

  // Nothing for an empty symbol; an equal entry (case-sensitive) moves to
  // the head instead of being listed twice.
  void SetSymbol(const std::string& symbol);
  // Removes the first equal entry (a symbol the server does not know).
  bool Remove(const std::string& symbol);
  const std::vector<std::string>& Entries() const { return m_entries; }

 private:
  std::vector<std::string> m_entries;
};
