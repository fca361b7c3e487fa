/*
 * Chooses the rows of the board and handles the stored difference texts. BoardRows runs the codes
 * in order through BoardFlagIndex, which maps board spellings to table codes before the lookup.
 * Differences go from a map entry to two texts and then, through LeadingRate, to two numbers.
 */
#include "pages/forex/currency_board.h"

#include <algorithm>

#include "pages/forex/currency_table.h"
#include "pages/forex/forex_grid.h"

int BoardFlagIndex(const std::string& code) {
  std::string key = code.substr(0, 3);
  // RMB has its own table entry, so it must escape the RM rule; "RMBX" is cut to "RMB" and escapes
  // too.
  if (key.rfind("RM", 0) == 0 && key != "RMB") key = "RTG";
  if (key.rfind("RP", 0) == 0) key = "RP";
  if (key == "CNY") key = "RMB";
  return CodeToFlagIndex(key);
}

std::vector<CBoardRow> BoardRows(const std::string& baseCode, const std::vector<std::string>& codes) {
  std::vector<CBoardRow> rows;
  for (size_t i = 0; i < codes.size(); ++i) {
    const std::string& code = codes[i];
    if (code == baseCode) continue;
    if (std::any_of(rows.begin(), rows.end(), [&](const CBoardRow& r) { return r.code == code; })) continue;
    const int flag = BoardFlagIndex(code);
    if (flag < 0) continue;
    // The source index counts skipped codes: USD, GBP, GBP, EUR with base USD gives rows with
    // sources 1 and 3.
    rows.push_back({static_cast<int>(i), flag, code});
  }
  return rows;
}

std::pair<std::string, std::string> BoardDifferenceTexts(const std::map<std::string, std::string>& differences,
                                                         const std::string& code) {
  const auto it = differences.find(code);
  if (it == differences.end()) return {};
  const size_t bar = it->second.find('|');
  if (bar == std::string::npos) return {};
  // The split is at the first '|'; a later one stays in the sell text.
  return {it->second.substr(0, bar), it->second.substr(bar + 1)};
}

CBoardDifference BoardDifferenceOf(const std::map<std::string, std::string>& differences, const std::string& code) {
  const auto [buy, sell] = BoardDifferenceTexts(differences, code);
  return {LeadingRate(buy), LeadingRate(sell)};
}

std::string JoinBoardDifference(const std::string& buy, const std::string& sell) { return buy + "|" + sell; }

CBoardFontCounter& BoardFontCounter() {
  static CBoardFontCounter counter;
  return counter;
}

int BoardRowHeight(int clientHeight, int rows) {
  if (rows <= 0) return 0;
  // Integer division drops the remainder: height 455 with 8 rows gives 405 / 8 = 50.
  return std::max(0, clientHeight - 50) / rows;
}
