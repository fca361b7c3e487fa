// The portfolio page's texts: string ids, the number form of its cells, the
// totals and the CSV export.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pages/portfolio/portfolio_holding.h"

enum EPortfolioText {
  kIdsPortfolioCaptions = 3001,
  kIdsBuy = 3002,
  kIdsSell = 3003,
  kIdsTotalTradeProfit = 3004,
  kIdsTotalCost = 4060,
  kIdsTotalMarketValue = 4061,
  kIdsTotalProfit = 4062,
  kIdsTotalProfitRatio = 4063,
  kIdsItemNotYours = 10360,
  kIdsItemNotFound = 10361,
  kIdsItemNotAvailable = 10362,
  kIdsAddTrade = 16564,
  kIdsModifyTrade = 16565,
  kIdsRemoveTrade = 16566,
};

void RegisterPortfolioStrings();
std::string PortfolioText(int id);

constexpr int kPortfolioColumns = 13;
// The 13 captions of the interface language.
std::vector<std::string> PortfolioCaptions();

// "%g" below a magnitude of 1,000,000, else the quantity form of the whole part.
std::string FormatPortfolioNumber(double value);
// "%.13g", the numeric form of the price cells.
std::string FormatPortfolioPrice(double value);
// The text of a holding's cell (columns 0 to 12).
std::string PortfolioCellText(const CPortfolioHolding& h, int column);
// The record-failure text of a reply status with the code.
std::string PortfolioItemFailureText(int status, const std::string& code);

struct CPortfolioTotals {
  double cost = 0.0;
  double marketValue = 0.0;
  double profit = 0.0;
};
CPortfolioTotals SumHoldings(const CPortfolioHoldings& holdings);
// "Total Trade Profit($): %.3f".
std::string PortfolioStatusText(double totalProfit);
// The line under the grid; the ratio only when the cost is above 0.0001.
std::string PortfolioTotalsLine(const CPortfolioTotals& totals);
// "Remove trade %s at row %d?".
std::string RemoveTradeQuestion(const std::string& symbol, int row);

// The CSV bytes of a table of cell texts: each cell followed by ",", each
// row ended by a line feed.
std::string BuildPortfolioCsv(const std::vector<std::vector<std::string>>& rows);
// Whether a chosen name may take the export (its extension is "csv", any case).
bool IsCsvName(const std::filesystem::path& path);
