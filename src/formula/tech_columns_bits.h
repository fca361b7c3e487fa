// Comparisons, AND and OR over a block of bars as bits: bit i of word i / 64
// is the block's bar i. Each gives exactly 0 or 1, so a tree of them made in
// the bits and written out once gives the values the operators' loops give,
// without a column of 0s and 1s written and read back per operator.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tech_bits {

// A side of a comparison: the bar's own values (`p[i]`, `mask` all ones), or
// one number at every bar (`p` holding it four times, `mask` 0).
struct CSide {
  const double* p = nullptr;
  size_t mask = ~size_t{0};
};

// a > b, a >= b, a = b (a < b and a <= b swap the sides), or a != 0, as AND
// and OR read a side (NaN is not 0); b is not read then. A NaN side fails
// the others, as the operators give it.
enum class ETest : uint8_t { kAbove, kAtLeast, kEqual, kNonZero };

// The words that hold `len` bars' bits.
constexpr size_t Words(size_t len) { return (len + 63) / 64; }

// The test at each of `len` bars into `bits` (the bits past `len` in the last
// word are 0).
void Compare(ETest test, const CSide& a, const CSide& b, size_t len, uint64_t* bits, bool wide);
// CROSS(x, y) at the `len` bars from b0 of the two columns: x below y at the
// bar before and above it at the bar; none at the run's first bar.
void Cross(const double* x, const double* y, size_t b0, size_t len, uint64_t* bits, bool wide);
// The bits as the values 1 and 0, the no-value mark where `flags` (if not
// null) is raised.
void ToValues(const uint64_t* bits, const uint8_t* flags, size_t len, double* out, bool wide);
// The bits as bytes 1 and 0, 0 where `flags` is raised (a mark's conditions).
void ToConditions(const uint64_t* bits, const uint8_t* flags, size_t len, uint8_t* out);

}  // namespace tech_bits
