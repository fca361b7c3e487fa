/*
 * Converts holdings between the trade dialog, the shared holding arithmetic and the sorted grid.
 * ApplyTradeEntry takes dialog values in and TradeEntryOf gives them back; RecalcHolding derives
 * target, cost, market value and profit from the inputs HoldingTerms picks out. Target price and
 * amount exist twice: the entered pair is input, the shown pair is overwritten by a recalculation.
 * ApplyTradeEntry leaves cost, market value and profit as they were, so RecalcHolding has to
 * follow it before these are shown or sorted.
 */
#include "pages/portfolio/portfolio_holding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/trim.h"

CHoldingTerms HoldingTerms(const CPortfolioHolding& h) {
  CHoldingTerms t;
  t.quantity = h.m_nQuantity;
  t.isShort = h.m_nSide != 0;
  t.hasCode = !h.m_strSymbol.empty();
  t.openPrice = h.m_dOpenPrice;
  t.currentPrice = h.m_dCurrentPrice;
  // The entered pair, not the shown one: a target computed by RecalcHolding would otherwise come
  // back as an input on the next call.
  t.exitPrice = h.m_dEnteredTargetPrice;
  t.exitAmount = h.m_dEnteredTargetAmount;
  t.minCommission = h.m_dMinCharge;
  t.commissionRate = h.m_dChargeRate;
  // 0 a rate with its minimum, 1 a charge per unit (commodities).
  t.commissionMode = h.m_nCommodity;
  t.perThousandFee = h.m_dStampDuty;
  t.percentFee = h.m_dLevy;
  t.fixedFee = h.m_dDeposit;
  t.multiplier = h.m_dExchangeRate;
  t.priceFactor = h.m_dRatio;
  // Asked of the text because the number cannot tell: "32" and "1/32" both give a ratio of 32, but
  // only the second is a fraction.
  const bool slashed = h.m_strRatio.find('/') != std::string::npos;
  t.fractionalPrice = slashed;
  t.fractionalResult = slashed;
  return t;
}

// No holding is worth 0. The terms are built anew on each call, so an edited holding needs no
// refresh before this.
double GetOpenValue(const CPortfolioHolding* h) { return h ? HoldingValueAt(HoldingTerms(*h), h->m_dOpenPrice) : 0.0; }
double GetMarketValue(const CPortfolioHolding* h) {
  return h ? HoldingValueAt(HoldingTerms(*h), h->m_dCurrentPrice) : 0.0;
}
double GetOpenCharges(double value, const CPortfolioHolding& h) { return HoldingOpeningFees(HoldingTerms(h), value); }
double GetCloseCharges(double value, const CPortfolioHolding& h) { return HoldingClosingFees(HoldingTerms(h), value); }
double GetLevy(double value, const CPortfolioHolding& h) { return HoldingPercentFee(HoldingTerms(h), value); }
double GetStampDuty(double value, const CPortfolioHolding& h) { return HoldingPerThousandFee(HoldingTerms(h), value); }

double RecalcHolding(CPortfolioHolding* h) {
  if (h == nullptr) return 0.0;
  // Filled by position, so the order must follow the members of CHoldingFigures. Starting from the
  // present figures means that one the computation does not set keeps its value when copied back.
  CHoldingFigures f{h->m_dTargetPrice, h->m_dTargetAmount, h->m_dCost,
                    h->m_dMarketValue, h->m_dProfit,       h->m_dProfitPercent};
  ComputeHolding(HoldingTerms(*h), f);
  h->m_dTargetPrice = f.exitForResult;
  h->m_dTargetAmount = f.exitResult;
  h->m_dCost = f.costTotal;
  h->m_dMarketValue = f.counterValue;
  h->m_dProfit = f.profit;
  h->m_dProfitPercent = f.profitPercent;
  return h->m_dProfit;
}

namespace {

// The end of the longest decimal number at the start of `text` (sign,
// digits, one point, an exponent only when digits follow it).
size_t DecimalPrefix(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  // A sign or a point alone is no number: "-." gives 0, while "5." and ".5" both give 2.
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // The exponent is tried with an index of its own, so "12e+" falls back to 2 while "12e+3"
    // gives 5.
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const size_t start = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    if (j > start) i = j;
  }
  return i;
}

bool ReadDecimal(std::string_view text, double& out) {
  // from_chars does not accept a leading plus. A second sign cannot follow it here, as
  // DecimalPrefix has already refused such a text.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The text must be used up to its end, and `out` is written only on success. A value too large
  // for a double, such as 1e999, fails here.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

// "12.5 x" gives 12.5. A result of 0 stands both for a written zero and for no number;
// ParseFieldNumber tells the two apart.
double LeadingNumber(std::string_view text) {
  text = TrimLeft(text);
  double v = 0.0;
  return ReadDecimal(text.substr(0, DecimalPrefix(text)), v) ? v : 0.0;
}

bool ParseFieldNumber(std::string_view text, double& out) {
  text = Trim(text);
  // "12abc" is refused because its number ends after 2 of 5 characters; LeadingNumber would take
  // it as 12.
  if (text.empty() || DecimalPrefix(text) != text.size()) return false;
  return ReadDecimal(text, out);
}

double RatioFromText(std::string_view text) {
  double ratio;
  // With a slash only the part behind it counts: "3/8" gives 8. The inverse form must match "1/X"
  // exactly; "1/x" has no number behind the slash and ends as 1.
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos)
    ratio = LeadingNumber(text);
  else if (text == "1/X")
    ratio = -1.0;  // inversely quoted: the value is quantity / price
  else
    ratio = LeadingNumber(text.substr(slash + 1));
  return ratio == 0.0 ? 1.0 : ratio;
}

double ExchangeRateFromText(std::string_view text) {
  const double rate = LeadingNumber(text);
  return rate == 0.0 ? 1.0 : rate;
}

CTradeEntry NewTradeEntry() {
  CTradeEntry e;
  e.tradeType = 0;
  e.exchangeRate = "1.0";
  e.ratio = "1";
  return e;
}

// Takes the entered target rather than the shown one, so confirming the dialog unchanged does not
// turn a computed target into an entered one.
CTradeEntry TradeEntryOf(const CPortfolioHolding& h) {
  CTradeEntry e;
  e.symbol = h.m_strSymbol;
  e.tradeType = h.m_nSide;
  e.openPrice = h.m_dOpenPrice;
  e.minCharge = h.m_dMinCharge;
  e.chargeRate = h.m_dChargeRatePercent;
  e.stampDuty = h.m_dStampDuty;
  e.levy = h.m_dLevy;
  e.deposit = h.m_dDeposit;
  e.exchangeRate = h.m_strExchangeRate;
  e.ratio = h.m_strRatio;
  e.quantity = h.m_nQuantity;
  e.targetPrice = h.m_dEnteredTargetPrice;
  // A whole number in the dialog; a value past 64 bits cannot come from it.
  const double amount = std::trunc(h.m_dEnteredTargetAmount);
  // The limit lies just below the largest 64-bit integer, about 9.22e18; converting a larger value
  // or a NaN is undefined, so these give 0. An amount of 1234.9 gives 1234.
  e.targetAmount = std::isfinite(amount) && std::fabs(amount) < 9.2e18 ? static_cast<int64_t>(amount) : 0;
  e.commodity = h.m_nCommodity != 0;
  e.remark = h.m_strRemark;
  return e;
}

std::string NormalizeHoldingSymbol(std::string_view text) {
  // Only the letters a to z change; other bytes stay as they are, whatever the locale.
  std::string s(Trim(text));
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool ApplyTradeEntry(const CTradeEntry& entry, CPortfolioHolding& h) {
  const std::string symbol = NormalizeHoldingSymbol(entry.symbol);
  // Must stay ahead of the first assignment, so that a refused entry leaves the holding whole.
  if (symbol.empty()) return false;
  h.m_strSymbol = symbol;
  h.m_dOpenPrice = entry.openPrice;
  h.m_dMinCharge = entry.minCharge;
  h.m_dChargeRatePercent = entry.chargeRate;
  // The dialog's percent and the fraction used for computing are both kept: 0.25 is stored as 0.25
  // and 0.0025.
  h.m_dChargeRate = entry.chargeRate * 0.01;
  h.m_dStampDuty = entry.stampDuty;
  h.m_dLevy = entry.levy;
  h.m_dDeposit = entry.deposit;
  // Clamped while still 64 bits wide: 3000000000 becomes 2147483647 instead of wrapping to a
  // negative quantity.
  h.m_nQuantity = static_cast<int32_t>(
      std::clamp<int64_t>(entry.quantity, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  h.m_nSide = entry.tradeType;
  // FindPriceSource matches on this field, so changing the trade's side also changes which
  // holdings it can share a price with.
  h.m_nPriceField = entry.tradeType == 1 ? kPortfolioAskField : kPortfolioLastField;
  h.m_dTargetPrice = h.m_dEnteredTargetPrice = entry.targetPrice;
  h.m_dTargetAmount = h.m_dEnteredTargetAmount = static_cast<double>(entry.targetAmount);
  h.m_nCommodity = entry.commodity ? 1 : 0;
  h.m_strRemark = entry.remark;
  h.m_strExchangeRate = entry.exchangeRate;
  h.m_strRatio = entry.ratio;
  // The texts are kept beside their numbers because the dialog shows them again as typed.
  h.m_dExchangeRate = ExchangeRateFromText(entry.exchangeRate);
  h.m_dRatio = RatioFromText(entry.ratio);
  return true;
}

bool FindPriceSource(const CPortfolioHoldings& holdings, const std::string& itemCode, uint16_t priceField,
                     double& price, const CPortfolioHolding* excluded) {
  bool found = false;
  price = 0.0;
  for (const auto& h : holdings) {
    if (!h || h.get() == excluded || h->m_nPriceField != priceField || h->m_strItemCode != itemCode) continue;
    // Set before the price is looked at: true with a price of 0 means a match exists but has no
    // price above 0.
    found = true;
    if (h->m_dCurrentPrice > 0) price = h->m_dCurrentPrice;
  }
  return found;
}

namespace {

// -1, 0 or 1. Doubles within 1e-6 of each other are equal.
int CompareNumbers(double a, double b) {
  if (std::fabs(a - b) <= 1e-6) return 0;
  return a < b ? -1 : 1;
}

int CompareBytes(const std::string& a, const std::string& b) {
  // Compares byte values, so the order does not depend on the locale.
  const int c = std::strcmp(a.c_str(), b.c_str());
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareByColumn(const CPortfolioHolding& a, const CPortfolioHolding& b, int column) {
  // The numbers are the grid's columns and must agree with PortfolioCellText, or a click on one
  // column would sort by another.
  switch (column) {
    case 0: return CompareBytes(a.m_strSymbol, b.m_strSymbol);
    case 1: return CompareBytes(a.m_strName, b.m_strName);
    case 2: return (a.m_nSide > b.m_nSide) - (a.m_nSide < b.m_nSide);
    // Two comparisons instead of a subtraction, which would overflow for quantities such as
    // 2000000000 and -2000000000.
    case 3: return (a.m_nQuantity > b.m_nQuantity) - (a.m_nQuantity < b.m_nQuantity);
    case 4: return CompareNumbers(a.m_dOpenPrice, b.m_dOpenPrice);
    case 5: return CompareNumbers(a.m_dTargetAmount, b.m_dTargetAmount);
    case 6: return CompareNumbers(a.m_dTargetPrice, b.m_dTargetPrice);
    case 7: return CompareNumbers(a.m_dCurrentPrice, b.m_dCurrentPrice);
    case 8: return CompareNumbers(a.m_dCost, b.m_dCost);
    case 9: return CompareNumbers(a.m_dMarketValue, b.m_dMarketValue);
    case 10: return CompareNumbers(a.m_dProfit, b.m_dProfit);
    case 11: return CompareNumbers(a.m_dProfitPercent, b.m_dProfitPercent);
    case 12: return CompareBytes(a.m_strRemark, b.m_strRemark);
    default: return 0;
  }
}

}  // namespace

void SortHoldings(CPortfolioHoldings& holdings, int column, bool descending) {
  if (column < 0 || column > 12) return;
  // Equal within the tolerance is not transitive: a merge sort stays inside
  // its range whatever the comparisons give.
  std::stable_sort(holdings.begin(), holdings.end(), [&](const auto& a, const auto& b) {
    // Empty slots go to the end in both directions; two of them count as equal.
    if (!a || !b) return static_cast<bool>(a) && !b;
    const int c = CompareByColumn(*a, *b, column);
    // Equal rows give false either way and so keep their former order, also when descending.
    return descending ? c > 0 : c < 0;
  });
}
