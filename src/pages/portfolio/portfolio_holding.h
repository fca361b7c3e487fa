// One trade of the portfolio page and the figures it is valued with: cost,
// market value, profit and the target price or amount. The arithmetic is
// the holdings table's (shell/holdings/holding_math.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/holdings/holding_math.h"

struct CPortfolioHolding {
  std::string m_strSymbol;
  double m_dOpenPrice = 0.0;
  double m_dMinCharge = 0.0;
  double m_dChargeRate = 0.0;  // a fraction
  double m_dChargeRatePercent = 0.0;
  double m_dStampDuty = 0.0;  // per started thousand
  double m_dLevy = 0.0;       // percent
  double m_dDeposit = 0.0;
  double m_dTargetPrice = 0.0;  // shown: entered or computed
  int32_t m_nQuantity = 0;
  int32_t m_nSide = 0;           // 0 buy, 1 sell
  double m_dTargetAmount = 0.0;  // shown: entered or computed
  double m_dCurrentPrice = 0.0;
  double m_dProfit = 0.0;
  int32_t m_nReserved = 0;
  double m_dExchangeRate = 0.0;
  double m_dRatio = 0.0;
  uint16_t m_nPriceField = 0;  // 129 bid, 130 ask, 133 last
  double m_dCost = 0.0;
  double m_dMarketValue = 0.0;
  double m_dProfitPercent = 0.0;
  std::string m_strRemark;
  std::string m_strName;
  std::string m_strExchangeRate;
  double m_dEnteredTargetPrice = 0.0;
  double m_dEnteredTargetAmount = 0.0;
  int32_t m_nCommodity = 0;
  std::string m_strRatio;
  std::string m_strItemCode;  // empty while not bound to a live price

  void Assign(const CPortfolioHolding& other) { *this = other; }
};

using CPortfolioHoldings = std::vector<std::unique_ptr<CPortfolioHolding>>;

enum : uint16_t { kPortfolioBidField = 129, kPortfolioAskField = 130, kPortfolioLastField = 133 };

// The arithmetic's view of a holding.
CHoldingTerms HoldingTerms(const CPortfolioHolding& h);
double GetOpenValue(const CPortfolioHolding* h);
double GetMarketValue(const CPortfolioHolding* h);
double GetOpenCharges(double value, const CPortfolioHolding& h);
double GetCloseCharges(double value, const CPortfolioHolding& h);
double GetLevy(double value, const CPortfolioHolding& h);
double GetStampDuty(double value, const CPortfolioHolding& h);
// Target, cost, market value, profit and percent in place; the profit (0
// for no holding).
double RecalcHolding(CPortfolioHolding* h);

// The leading decimal number of a text, read without the locale; 0 when
// there is none or it is not finite.
double LeadingNumber(std::string_view text);
// A dialog's number field: the whole trimmed text is one finite number.
bool ParseFieldNumber(std::string_view text, double& out);
// The ratio and exchange rate from their texts ("1/X" -1, "1/32" 32, 0 -> 1).
double RatioFromText(std::string_view text);
double ExchangeRateFromText(std::string_view text);

// What the trade dialog collects.
struct CTradeEntry {
  std::string symbol;
  int32_t tradeType = 0;
  double openPrice = 0.0;
  int64_t quantity = 0;
  double targetPrice = 0.0;
  int64_t targetAmount = 0;
  std::string exchangeRate;
  std::string ratio;
  double chargeRate = 0.0;  // percent
  double minCharge = 0.0;
  bool commodity = false;
  double levy = 0.0;
  double deposit = 0.0;
  double stampDuty = 0.0;
  std::string remark;
};
// The dialog's values for a new trade and for an existing one.
CTradeEntry NewTradeEntry();
CTradeEntry TradeEntryOf(const CPortfolioHolding& h);
// Trims and upper-cases a symbol as the page keeps it.
std::string NormalizeHoldingSymbol(std::string_view text);
// Takes confirmed dialog values; false (nothing changed) for an empty
// symbol. A quantity outside 32 bits is clamped to them.
bool ApplyTradeEntry(const CTradeEntry& entry, CPortfolioHolding& h);

// FindPriceSource: whether another holding (not `excluded`) has the price
// field and item code; `price` the current price of the last such one above
// 0, else 0.
bool FindPriceSource(const CPortfolioHoldings& holdings, const std::string& itemCode, uint16_t priceField,
                     double& price, const CPortfolioHolding* excluded);

// Sorts by a column of the grid (0..12); descending puts the greater first.
void SortHoldings(CPortfolioHoldings& holdings, int column, bool descending);
