/*
 * Works out the money figures of one position from its terms, without any state of its own.
 * ComputeHolding values the position at the opening price, adds the opening fees, then handles the
 * exit side and the current price separately. The exit side runs forwards from a price to a
 * result, or backwards through ExitPriceForResult. Results that are not finite become 0 on the
 * way, so one bad input does not spread into later sums.
 */
#include "shell/holdings/holding_math.h"

#include <algorithm>
#include <cmath>

namespace {

double Finite(double v) { return std::isfinite(v) ? v : 0.0; }
double Divide(double a, double b) { return b == 0.0 ? 0.0 : Finite(a / b); }

// Solves the result formula for the price. For a long position, value * (1 - rate) must equal cost
// + result + opening fees. With quantity 100, cost 1000, opening fees 10, rate 0.01, factor and
// multiplier 1 and a wanted result of 178, the price is 1188 / 99 = 12.
double ExitPriceForResult(const CHoldingTerms& t, double result, double cost, double openingFees) {
  const double q = static_cast<double>(t.quantity);
  const double factor = t.priceFactor;
  const bool fractional = t.fractionalResult;
  if (!(factor < 0 || fractional)) {
    result = Divide(result, factor);
    cost = Divide(cost, factor);
  }
  double exitPrice;
  if (t.commissionRate > 0) {
    // A short position pays the closing commission on top of buying back, so its rate adds to the
    // units instead of reducing them.
    double units = t.isShort ? q * (1 + t.commissionRate) : q * (1 - t.commissionRate);
    if (units <= t.minCommission) units = t.minCommission;
    const double amount = Divide(t.isShort ? cost - result - openingFees : cost + result + openingFees, t.multiplier);
    if (factor < 0)
      exitPrice = Divide(units, amount);
    else if (fractional)
      exitPrice = Divide(amount, units * 0.01);
    else
      exitPrice = Divide(amount, units);
  } else {
    const double perUnit = t.minCommission;
    const double amount =
        Divide(t.isShort ? cost - result - perUnit - openingFees : cost + result + perUnit + openingFees, t.multiplier);
    if (factor < 0)
      exitPrice = Divide(q, amount);
    else if (fractional)
      exitPrice = Divide(amount, static_cast<double>(t.quantity / 100));
    else
      exitPrice = Divide(amount, q);
  }
  // Turns a decimal price back into the quoted form, the reverse of HoldingValueAt: with factor
  // 3.125, 99.5 becomes 99 + 0.5 / 3.125 = 99.16.
  if (factor > 0 && fractional) {
    const double whole = std::trunc(exitPrice);
    exitPrice = whole + Divide(exitPrice - whole, factor);
  }
  return Finite(exitPrice);
}

}  // namespace

double HoldingValueAt(const CHoldingTerms& t, double p) {
  const double q = static_cast<double>(t.quantity);
  if (t.priceFactor < 0) return Divide(q, p) * t.multiplier;
  if (!t.fractionalPrice) return q * p * t.priceFactor * t.multiplier;
  // Only the digits after the point are scaled, and the price counts per hundred of quantity. With
  // factor 3.125, 99.16 means 99.5, so a quantity of 1000 is worth 995 before the multiplier.
  const double whole = std::trunc(p);
  return (whole + t.priceFactor * (p - whole)) * q * 0.01 * t.multiplier;
}

double HoldingCommission(const CHoldingTerms& t, double value) {
  switch (t.commissionMode) {
    case 0:
      // The minimum applies only together with a rate: 10000 at 0.002 gives 20, which a minimum of
      // 25 raises to 25, but a rate of 0 costs nothing.
      if (t.commissionRate > 0) return std::max(value * t.commissionRate, t.minCommission);
      return 0.0;
    case 1: return static_cast<double>(t.quantity) * t.minCommission;
    default: return 0.0;
  }
}

double HoldingPerThousandFee(const CHoldingTerms& t, double value) {
  // A started thousand is charged in full: 2500 counts as 3 and 2000 as 2.
  double thousands = std::trunc(value * 0.001);
  if (value - thousands * 1000.0 > 0) thousands += 1.0;
  return thousands * t.perThousandFee;
}

double HoldingPercentFee(const CHoldingTerms& t, double value) { return t.percentFee * 0.01 * value; }

double HoldingOpeningFees(const CHoldingTerms& t, double value) {
  return HoldingPercentFee(t, value) + HoldingPerThousandFee(t, value) + t.fixedFee + HoldingCommission(t, value);
}

double HoldingClosingFees(const CHoldingTerms& t, double value) {
  return HoldingPercentFee(t, value) + HoldingPerThousandFee(t, value) + HoldingCommission(t, value);
}

double ComputeHolding(const CHoldingTerms& t, CHoldingFigures& f) {
  double cost = 0.0;
  double openingFees = 0.0;
  if (t.hasCode || t.quantity > 0 || t.openPrice > 0) {
    cost = Finite(HoldingValueAt(t, t.openPrice));
    openingFees = Finite(HoldingOpeningFees(t, cost));
  }

  // The exit amount only selects a branch here. Without an exit price, a non-zero amount makes the
  // result already in f.exitResult the target.
  if (t.exitPrice == 0 && t.exitAmount == 0) {
    f.exitForResult = 0.0;
    f.exitResult = 0.0;
  } else if (t.exitPrice > 0) {
    const double exitValue = Finite(HoldingValueAt(t, t.exitPrice));
    const double closing = Finite(HoldingClosingFees(t, exitValue));
    f.exitResult =
        Finite(t.isShort ? cost - exitValue - closing - openingFees : exitValue - closing - cost - openingFees);
  } else {
    f.exitForResult = ExitPriceForResult(t, f.exitResult, cost, openingFees);
  }

  if (t.currentPrice > 0) {
    const double value = Finite(HoldingValueAt(t, t.currentPrice));
    const double closing = Finite(HoldingClosingFees(t, value));
    double profit;
    if (t.isShort) {
      f.costTotal = Finite(value + openingFees + closing);
      f.counterValue = cost;
      profit = cost - closing - value - openingFees;
    } else {
      f.costTotal = Finite(cost + openingFees + closing);
      f.counterValue = value;
      profit = value - closing - cost - openingFees;
    }
    f.profit = Finite(profit);
    const double total = f.costTotal;
    // The percentage relates to the total cost including both sets of fees; a total this close to
    // zero would give a meaningless figure.
    f.profitPercent = (total > -0.000001 && total < 0.000001) ? 0.0 : Finite(f.profit * 100.0 / total);
  }
  return f.profit;
}
