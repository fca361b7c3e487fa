// The data side of the currency board (CCurrencyDlg): which codes get a
// row and with which flag, the buy/sell differences kept per code in the
// workspace ("buy|sell"), the rate texts and the font counter.
#pragma once

#include <map>
#include <string>
#include <vector>

// The flag-table index a board code shows, -1 for none: its first three
// characters, "RM.." (not RMB) read as RTG, "RP.." as RP, CNY as RMB.
int BoardFlagIndex(const std::string& code);

struct CBoardRow {
  int source = 0;  // index into the codes handed over
  int flag = -1;
  std::string code;
};

// The rows of a filling: codes in order, without the base code, repeats or
// codes without a flag.
std::vector<CBoardRow> BoardRows(const std::string& baseCode, const std::vector<std::string>& codes);

// The buy and sell difference of a code ("buy|sell", each a leading
// decimal number); both 0 without an entry or a '|'.
struct CBoardDifference {
  double buy = 0;
  double sell = 0;
};
CBoardDifference BoardDifferenceOf(const std::map<std::string, std::string>& differences, const std::string& code);
// The two typed texts of a stored entry ({"", ""} without one).
std::pair<std::string, std::string> BoardDifferenceTexts(const std::map<std::string, std::string>& differences,
                                                         const std::string& code);
std::string JoinBoardDifference(const std::string& buy, const std::string& sell);

// The board's bold font size: the counter, where 0 means the grid's
// default size; it never goes below 1 once stepped.
class CBoardFontCounter {
 public:
  int Value() const { return m_value; }
  void Increase() { ++m_value; }
  void Decrease() { m_value = m_value > 1 ? m_value - 1 : 1; }
  // Point size to draw with.
  double PointSize(double defaultSize) const { return m_value == 0 ? defaultSize : m_value; }

 private:
  int m_value = 0;
};
CBoardFontCounter& BoardFontCounter();

// Row heights of the board: row 0 is 50 pixels, the data rows share the
// rest; with no data row nothing is shared.
int BoardRowHeight(int clientHeight, int rows);
