// The arithmetic of one held position: its value at a price, the fees of
// opening and closing it, the result at an exit price and the exit price
// that reaches a wanted result. The frame's holdings table and the
// portfolio page both compute with it.
#pragma once

#include <cstdint>

struct CHoldingTerms {
  int64_t quantity = 0;
  bool isShort = false;
  // A position with a code counts even before it has a quantity or a price.
  bool hasCode = false;
  double openPrice = 0.0;
  double currentPrice = 0.0;  // 0 or less: unknown, the figures stay
  double exitPrice = 0.0;     // entered exit (target) price, 0 for none
  double exitAmount = 0.0;    // entered exit (target) amount, 0 for none
  double minCommission = 0.0;
  double commissionRate = 0.0;  // a fraction of the value
  int32_t commissionMode = 0;   // 0 rate with minimum, 1 per unit, else none
  double perThousandFee = 0.0;  // charged per started thousand of the value
  double percentFee = 0.0;
  double fixedFee = 0.0;  // opening only
  double multiplier = 1.0;
  double priceFactor = 1.0;       // negative: the value is quantity / price
  bool fractionalPrice = false;   // prices carry fractions in units of the factor
  bool fractionalResult = false;  // the exit price for a result is fractional
};

// What a computation gives. The exit result is also read: with no exit
// price it is the wanted result the exit price is found for.
struct CHoldingFigures {
  double exitForResult = 0.0;  // the exit price that reaches the result
  double exitResult = 0.0;     // the result at the exit price (or the wanted one)
  double costTotal = 0.0;
  double counterValue = 0.0;
  double profit = 0.0;
  double profitPercent = 0.0;
};

// The value at price p; fractional prices count the digits after the point
// in units of the factor.
double HoldingValueAt(const CHoldingTerms& t, double p);
double HoldingCommission(const CHoldingTerms& t, double value);
double HoldingPerThousandFee(const CHoldingTerms& t, double value);
double HoldingPercentFee(const CHoldingTerms& t, double value);
double HoldingOpeningFees(const CHoldingTerms& t, double value);
double HoldingClosingFees(const CHoldingTerms& t, double value);

// Recomputes the figures in place and returns the profit. A result that
// cannot be shown (a zero divisor, an overflow) counts as nothing rather
// than poisoning the totals.
double ComputeHolding(const CHoldingTerms& t, CHoldingFigures& f);
