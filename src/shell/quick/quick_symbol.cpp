/*
 * Turns text typed in the quick bar into codes the shell can act on. Lookups clean the text first,
 * then compare it with racing code tables that are built on first use and kept for the run. The
 * symbol for an empty page gets the same cleaning before its market prefix and padding. The
 * history stands apart and stores symbols as they are given.
 */
#include "shell/quick/quick_symbol.h"

#include <algorithm>

#include "platform/trim.h"
#include "shell/text_helpers.h"

namespace {

// "MR1W" becomes "R1W", but "MMR1W" keeps its second M and so matches no code.
std::string_view StripOneM(std::string_view text) {
  if (!text.empty() && text.front() == 'M') text.remove_prefix(1);
  return text;
}

}  // namespace

std::string NormaliseQuickText(std::string_view text) {
  std::string out(Trim(text));
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

const std::vector<std::string>& WinPlaceCodes() {
  static const std::vector<std::string> codes = [] {
    std::vector<std::string> v;
    for (char kind : {'W', 'P'}) {
      for (int race = 1; race <= 12; ++race) v.push_back("R" + std::to_string(race) + kind);
    }
    return v;
  }();
  return codes;
}

const std::vector<std::string>& QuinellaCodes() {
  static const std::vector<std::string> codes = [] {
    std::vector<std::string> v;
    // The horse runs fastest, 14 to a race. IsQuinellaCode works the horse out from the index, so
    // a change of order or count must be made there too.
    for (int race = 1; race <= 6; ++race) {
      for (int horse = 1; horse <= 14; ++horse) v.push_back("R" + std::to_string(race) + "Q" + std::to_string(horse));
    }
    return v;
  }();
  return codes;
}

bool IsWinPlaceCode(std::string_view text) {
  // A named string, since the view below points into it and would dangle over a temporary.
  const std::string norm = NormaliseQuickText(text);
  const std::string_view code = StripOneM(norm);
  const auto& table = WinPlaceCodes();
  return std::find(table.begin(), table.end(), code) != table.end();
}

bool IsQuinellaCode(std::string_view text, int& horse) {
  horse = -1;
  const std::string norm = NormaliseQuickText(text);
  const std::string_view code = StripOneM(norm);
  const auto& table = QuinellaCodes();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i] == code) {
      // "R2Q3" sits at index 14 + 2 = 16, and 16 % 14 + 1 gives horse 3.
      horse = static_cast<int>(i % 14) + 1;
      return true;
    }
  }
  return false;
}

std::string RacingSeriesName(std::string_view code, int horse) {
  return std::string(code) + "." + std::to_string(horse);
}

std::vector<int> RacingHorses(bool quinella, int codeHorse) {
  std::vector<int> horses;
  for (int n = 1; n <= 14; ++n) {
    if (quinella && n == codeHorse) continue;
    horses.push_back(n);
  }
  return horses;
}

const char* MarketPrefix(int marketType) {
  switch (marketType) {
    case 1: return "SI";
    case 2: return "KL";
    case 3: return "SZ";
    case 4: return "S";
    default: return "H";
  }
}

std::string EmptyViewSymbol(std::string_view symbol, int marketType) {
  std::string code = NormaliseQuickText(symbol);
  if (code.empty()) return {};
  // Only a prefix at the start marks the market: "H" inside "0HK1" or
  // "S" inside "ABCS" is part of the code, not a market.
  const std::string_view prefix = MarketPrefix(marketType);
  // For market 3, "600" becomes "SZ600", while "sz600" was upper-cased above and gets no second
  // prefix.
  if (!std::string_view(code).starts_with(prefix)) code = std::string(prefix) + code;
  return PadSymbol(code);
}

void CQuickHistory::SetSymbol(const std::string& symbol) {
  if (symbol.empty()) return;
  Remove(symbol);
  m_entries.insert(m_entries.begin(), symbol);
  // Remove took out an equal entry, so the insert leaves at most one too many, and the oldest
  // goes.
  if (m_entries.size() > kQuickHistorySize) m_entries.resize(kQuickHistorySize);
}

bool CQuickHistory::Remove(const std::string& symbol) {
  auto it = std::find(m_entries.begin(), m_entries.end(), symbol);
  if (it == m_entries.end()) return false;
  m_entries.erase(it);
  return true;
}
