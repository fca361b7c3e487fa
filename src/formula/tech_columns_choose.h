// IF and IFN over a block of bars with their condition's comparison made in
// the same loop: no column of 0s and 1s between the two, no column filled
// with a number, and a negated side read with its sign turned.
#pragma once

#include <cstddef>
#include <cstdint>

// One value a bar of the loop: the bar's own (`p[i]`, `mask` all ones), or
// one number at every bar (`p` holding it four times, `mask` 0). `sign`
// turns the value's sign (a negation).
struct CTechChoiceSide {
  const double* p = nullptr;
  size_t mask = ~size_t{0};
  uint64_t sign = 0;
};

// What the condition asks of its two sides a and b: a > b, a >= b or a = b
// (a < b and a <= b swap the sides; a plain condition c is c > 0).
enum class ETechTest : uint8_t { kAbove, kAtLeast, kEqual };

// out[i] = x where the test holds, else y; 0 where `zero` (if not null) is
// raised. The sides of the test take no sign. With `near`, it is set when
// some out[i] is within the no-value mark's reach (|out[i] - mark| < 1e-6).
void TechChooseBy(ETechTest test, const CTechChoiceSide& a, const CTechChoiceSide& b, const CTechChoiceSide& x,
                  const CTechChoiceSide& y, const uint8_t* zero, double* out, size_t len, bool wide,
                  bool* near = nullptr);

// ---- an IF made in the loop of the exact sum from the first bar that
// takes it: no column of its values written and read back.

// One IF: test(a, b) ? x : y.
struct CTechSummedChoice {
  ETechTest test = ETechTest::kAbove;
  CTechChoiceSide a, b, x, y;
};

// out[i] = (0.0 + v[i]) + (`sum` and the values before bar i), divided by
// `divisor` with `divide`, and outFlags[i] = 0, for the IF's values v over
// `len` bars, on the wide route only. Taken only when every value is whole
// below 2^52 and `magnitude` plus their magnitudes stays below 2^53 (every
// sum exact: the serial sum's bits); gives whether it was, and then `sum`
// and `magnitude` go on past the bars.
bool TechExactSumOfChoice(const CTechSummedChoice& c, double* out, uint8_t* outFlags, size_t len, double& sum,
                          double& magnitude, double divisor, bool divide);
