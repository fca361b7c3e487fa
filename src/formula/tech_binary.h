// The operators of the compiled statements, one bar at a time or, with the
// operator fixed, in a loop over a column.
#pragma once

#include <cstdint>

#include "formula/tech_interpreter.h"

// Works out one binary operator on two doubles, with truth as 1.0 or 0.0 and any nonzero operand,
// NaN included, taken as true. The operator is a template argument, so a loop over a column makes
// no choice per bar. WithTechBinary picks the operator once from a run-time code and hands it to
// the caller's loop, while the overload taking a code goes the same way for a single pair.
template <int32_t Op>
inline double TechBinary(double l, double r) {
  if constexpr (Op == kTokOr) return (l != 0.0 || r != 0.0) ? 1.0 : 0.0;
  if constexpr (Op == kTokAnd) return (l != 0.0 && r != 0.0) ? 1.0 : 0.0;
  if constexpr (Op == kTokGreater) return l > r ? 1.0 : 0.0;
  if constexpr (Op == kTokLess) return l < r ? 1.0 : 0.0;
  if constexpr (Op == kTokGreaterEqual) return l >= r ? 1.0 : 0.0;
  if constexpr (Op == kTokLessEqual) return l <= r ? 1.0 : 0.0;
  // Exact, with no tolerance: 0.1 + 0.2 against 0.3 gives 0.
  if constexpr (Op == kTokEqual) return l == r ? 1.0 : 0.0;
  if constexpr (Op == kTokPlus) return l + r;
  if constexpr (Op == kTokMinus) return l - r;
  if constexpr (Op == kTokMul) return l * r;
  // A divisor within 1e-6 of zero gives 0.
  if constexpr (Op == kTokDiv) return (r > -1e-6 && r < 1e-6) ? 0.0 : l / r;
  return 0.0;
}

// Calls `fn` with TechBinary of operator `op` as a function object.
template <class Fn>
inline void WithTechBinary(int32_t op, Fn&& fn) {
  switch (op) {
    case kTokOr: fn([](double l, double r) { return TechBinary<kTokOr>(l, r); }); break;
    case kTokAnd: fn([](double l, double r) { return TechBinary<kTokAnd>(l, r); }); break;
    case kTokGreater: fn([](double l, double r) { return TechBinary<kTokGreater>(l, r); }); break;
    case kTokLess: fn([](double l, double r) { return TechBinary<kTokLess>(l, r); }); break;
    case kTokGreaterEqual: fn([](double l, double r) { return TechBinary<kTokGreaterEqual>(l, r); }); break;
    case kTokLessEqual: fn([](double l, double r) { return TechBinary<kTokLessEqual>(l, r); }); break;
    case kTokEqual: fn([](double l, double r) { return TechBinary<kTokEqual>(l, r); }); break;
    case kTokPlus: fn([](double l, double r) { return TechBinary<kTokPlus>(l, r); }); break;
    case kTokMinus: fn([](double l, double r) { return TechBinary<kTokMinus>(l, r); }); break;
    case kTokMul: fn([](double l, double r) { return TechBinary<kTokMul>(l, r); }); break;
    // Every code without a case of its own divides, so a new operator needs its case here as well
    // as its branch in the template.
    default: fn([](double l, double r) { return TechBinary<kTokDiv>(l, r); }); break;
  }
}

inline double TechBinary(int32_t op, double l, double r) {
  double v = 0.0;
  // A generic lambda, because each operator arrives as a different type.
  WithTechBinary(op, [&](auto f) { v = f(l, r); });
  return v;
}
