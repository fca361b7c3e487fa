// The compiled statements run column by column: each node computed for all
// bars at once, with a column of no-value flags beside its values, so that
// the records equal a run bar by bar.
//
// A run bar by bar threads one flag through a statement: raised by a window
// or REF short of bars, or by a name without a value, it stays raised for
// the rest of the statement (only a window of period 0 and DRAWTEXT clear
// it), and a call that ends with it raised is worth 0. Hence a call entered
// with the flag raised is worth 0 and stays flagged, and a call entered
// without it gives what it gives entered without it: a call's values and
// flags "entered without the flag" are computed once, and the flags it is
// entered with decide the rest. The values a window, REF or CROSS reads at
// earlier bars count only when nothing along the walk raised the flag, so
// they are the argument's own values entered without it. The first value
// an SMA or EMA keeps at a bar (the one the next bar builds on) is the one
// of its first evaluation there, which the flags around it can make 0.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <type_traits>

#include "platform/simd.h"

// Two bars to a register everywhere on x86-64; four where the processor has
// the wider registers (the house's route, chosen at run time).
#if defined(CV_SIMD_AVX2)
#define CV_TECH_SSE2 1
#define CV_TECH_AVX2 1
#endif

#include "formula/tech_binary.h"
#include "formula/tech_columns_bits.h"
#include "formula/tech_columns_chain.h"
#include "formula/tech_columns_choose.h"
#include "formula/tech_columns_extremes.h"
#include "formula/tech_columns_sums.h"
#include "formula/tech_formula.h"
#include "formula/tech_function_ids.h"
#include "formula/tech_program.h"

namespace {

constexpr size_t kColumnBlock = 1024;

// What a window does with each value it takes, one bar at a time and two
// bars to a register, with the same operation on every bar.
struct CSumOp {
  static double One(double r, double v) { return r + v; }
#if defined(CV_TECH_SSE2)
  static __m128d Two(__m128d r, __m128d v) { return _mm_add_pd(r, v); }
#endif
};
// The highest (lowest): a value replaces the running one when it is at
// least (at most) as high; a NaN never does.
struct CHighOp {
  static double One(double r, double v) { return r <= v ? v : r; }
#if defined(CV_TECH_SSE2)
  static __m128d Two(__m128d r, __m128d v) {
    const __m128d take = _mm_cmple_pd(r, v);
    return _mm_or_pd(_mm_and_pd(take, v), _mm_andnot_pd(take, r));
  }
#endif
};
struct CLowOp {
  static double One(double r, double v) { return r >= v ? v : r; }
#if defined(CV_TECH_SSE2)
  static __m128d Two(__m128d r, __m128d v) {
    const __m128d take = _mm_cmpge_pd(r, v);
    return _mm_or_pd(_mm_and_pd(take, v), _mm_andnot_pd(take, r));
  }
#endif
};

// The window sums (or extremes) of a block of bars, each taken newest
// first from `init` exactly as a bar's own walk back does, so every result
// is the same to the last bit; the bars of the block are independent, which
// lets the loop run several at once. `divisor`: what each sum is divided by
// (MA), or 0 for none.
template <class Op>
void ProgramWindowBlock(const double* x, size_t period, size_t m, double* acc, double init, double divisor = 0.0) {
  size_t b = 0;
#if defined(CV_TECH_SSE2)
  // Strips of sixteen bars whose running values stay in registers while
  // the window is walked.
  constexpr size_t kPairs = 8;
  constexpr size_t kStrip = kPairs * 2;
  const __m128d start = _mm_set1_pd(init), d = _mm_set1_pd(divisor);
  for (; b + kStrip <= m; b += kStrip) {
    __m128d a[kPairs];
    for (size_t t = 0; t < kPairs; ++t) a[t] = start;
    for (size_t i = 0; i < period; ++i) {
      const double* src = x + b - i;
      for (size_t t = 0; t < kPairs; ++t) a[t] = Op::Two(a[t], _mm_loadu_pd(src + 2 * t));
    }
    if (divisor != 0.0)
      for (size_t t = 0; t < kPairs; ++t) a[t] = _mm_div_pd(a[t], d);
    for (size_t t = 0; t < kPairs; ++t) _mm_storeu_pd(acc + b + 2 * t, a[t]);
  }
#endif
  for (; b < m; ++b) {
    double a = init;
    for (size_t i = 0; i < period; ++i) a = Op::One(a, x[b - i]);
    acc[b] = divisor != 0.0 ? a / divisor : a;
  }
}

// STD over a block of bars from the means of its window's MA (the sum
// newest first over the same values, divided by the same count: the walk's
// own means to the bit), the squared distances newest first.
void ProgramStdFromMean(const double* x, size_t period, size_t m, const double* mean, double* out, double n) {
  size_t b = 0;
#if defined(CV_TECH_SSE2)
  constexpr size_t kPairs = 8;
  constexpr size_t kStrip = kPairs * 2;
  const __m128d count = _mm_set1_pd(n);
  for (; b + kStrip <= m; b += kStrip) {
    __m128d mu[kPairs], acc[kPairs];
    for (size_t t = 0; t < kPairs; ++t) {
      mu[t] = _mm_loadu_pd(mean + b + 2 * t);
      acc[t] = _mm_setzero_pd();
    }
    for (size_t i = 0; i < period; ++i)
      for (size_t t = 0; t < kPairs; ++t) {
        const __m128d d = _mm_sub_pd(_mm_loadu_pd(x + b - i + 2 * t), mu[t]);
        acc[t] = _mm_add_pd(acc[t], _mm_mul_pd(d, d));
      }
    for (size_t t = 0; t < kPairs; ++t) _mm_storeu_pd(out + b + 2 * t, _mm_sqrt_pd(_mm_div_pd(acc[t], count)));
  }
#endif
  for (; b < m; ++b) {
    double acc = 0.0;
    for (size_t i = 0; i < period; ++i) acc += (x[b - i] - mean[b]) * (x[b - i] - mean[b]);
    out[b] = std::sqrt(acc / n);
  }
}

// STD over a block of bars in the walk's own order: the sum newest first
// and the mean (the window's MA, to the bit), then the squared distances
// newest first. `out` holds the means until each bar's own STD replaces
// its mean.
void ProgramStdBlock(const double* x, size_t period, size_t m, double* out, double n) {
  ProgramWindowBlock<CSumOp>(x, period, m, out, 0.0, n);
  ProgramStdFromMean(x, period, m, out, out, n);
}

#if defined(CV_TECH_AVX2)

// STD from its MA's means four bars to a register, eight registers of sums.
CV_WIDE_FUNCTION size_t WideStdFromMean(const double* x, size_t period, size_t m, const double* mean, double* out,
                                        double n) {
  constexpr size_t kRegs = 8;
  constexpr size_t kStrip = kRegs * 4;
  const __m256d count = _mm256_set1_pd(n);
  size_t b = 0;
  for (; b + kStrip <= m; b += kStrip) {
    __m256d mu[kRegs], acc[kRegs];
    for (size_t t = 0; t < kRegs; ++t) {
      mu[t] = _mm256_loadu_pd(mean + b + 4 * t);
      acc[t] = _mm256_setzero_pd();
    }
    for (size_t i = 0; i < period; ++i) {
      const double* src = x + b - i;
      for (size_t t = 0; t < kRegs; ++t) {
        const __m256d e = _mm256_sub_pd(_mm256_loadu_pd(src + 4 * t), mu[t]);
        acc[t] = _mm256_add_pd(acc[t], _mm256_mul_pd(e, e));
      }
    }
    for (size_t t = 0; t < kRegs; ++t) _mm256_storeu_pd(out + b + 4 * t, _mm256_sqrt_pd(_mm256_div_pd(acc[t], count)));
  }
  return b;
}

// The same windows four bars to a register where the processor has the
// wider ones: the same operations in the same order on each bar, so the
// same values to the bit. `kOp` 0 sums (divided by `divisor` unless 0), 3
// is STD over `divisor` values: eight registers of sums keep both adders
// busy; STD needs two sets, so four. 1 and 2 keep the highest and lowest by
// the processor's own maximum and minimum, walking the window oldest first:
// each newer value replaces the running one only where it is strictly
// higher (lower), never where it is NaN or equal, so the oldest of the
// highest values stands, which is what the walk back newest first keeps (an
// older equal value replaces there), to the bit, zeros of either sign
// included.
template <int kOp>
CV_WIDE_FUNCTION size_t WideWindowBlock(const double* x, size_t period, size_t m, double* out, double init,
                                        double divisor) {
  constexpr size_t kRegs = kOp == 3 ? 4 : 8;
  constexpr size_t kStrip = kRegs * 4;
  size_t b = 0;
  const __m256d start = _mm256_set1_pd(init);
  const __m256d d = _mm256_set1_pd(divisor);
  for (; b + kStrip <= m; b += kStrip) {
    __m256d a[kRegs];
    for (size_t t = 0; t < kRegs; ++t) a[t] = start;
    for (size_t i = 0; i < period; ++i) {
      const double* src = x + b - (kOp == 1 || kOp == 2 ? period - 1 - i : i);
      for (size_t t = 0; t < kRegs; ++t) {
        const __m256d v = _mm256_loadu_pd(src + 4 * t);
        if constexpr (kOp == 0 || kOp == 3)
          a[t] = _mm256_add_pd(a[t], v);
        else if constexpr (kOp == 1)
          a[t] = _mm256_max_pd(v, a[t]);
        else
          a[t] = _mm256_min_pd(v, a[t]);
      }
    }
    if constexpr (kOp == 3) {
      __m256d acc[kRegs];
      for (size_t t = 0; t < kRegs; ++t) {
        a[t] = _mm256_div_pd(a[t], d);
        acc[t] = _mm256_setzero_pd();
      }
      for (size_t i = 0; i < period; ++i) {
        const double* src = x + b - i;
        for (size_t t = 0; t < kRegs; ++t) {
          const __m256d e = _mm256_sub_pd(_mm256_loadu_pd(src + 4 * t), a[t]);
          acc[t] = _mm256_add_pd(acc[t], _mm256_mul_pd(e, e));
        }
      }
      for (size_t t = 0; t < kRegs; ++t) a[t] = _mm256_sqrt_pd(_mm256_div_pd(acc[t], d));
    } else if constexpr (kOp == 0) {
      if (divisor != 0.0)
        for (size_t t = 0; t < kRegs; ++t) a[t] = _mm256_div_pd(a[t], d);
    }
    for (size_t t = 0; t < kRegs; ++t) _mm256_storeu_pd(out + b + 4 * t, a[t]);
  }
  return b;
}
#endif

// Whether the wider registers are used where the processor has them.
bool Wide() {
#if defined(CV_TECH_AVX2)
  return WideRoute();
#else
  return false;
#endif
}

#if defined(CV_TECH_AVX2)
// The eight-bar steps of CTechRecurrence four bars to a register, each bar
// with the same operations in the same order; gives where it stopped.
CV_WIDE_FUNCTION size_t WideRecurrence(const double* x, double* y, size_t j, size_t to, const double* c, bool& mark) {
  const __m256d k0 = _mm256_set1_pd(c[0]), k1 = _mm256_set1_pd(c[1]), k2 = _mm256_set1_pd(c[2]);
  const __m256d k3 = _mm256_set1_pd(c[3]), k4 = _mm256_set1_pd(c[4]), k8 = _mm256_set1_pd(c[5]);
  const __m256d none = _mm256_set1_pd(kTechNoValue), reach = _mm256_set1_pd(1e-6);
  const __m256d sign = _mm256_set1_pd(-0.0);
  __m256d near = _mm256_setzero_pd();
  if (j + 8 > to) return j;
  // The four values each step builds on stay in a register: the chain from
  // step to step is a multiply and an add, not a store read back.
  __m256d p = _mm256_loadu_pd(y + j - 4);
  for (; j + 8 <= to; j += 8) {
    __m256d in[2];
    for (size_t h = 0; h < 2; ++h) {
      const double* xs = x + j + 4 * h;
      in[h] = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(k3, _mm256_loadu_pd(xs - 3)),
                                                        _mm256_mul_pd(k2, _mm256_loadu_pd(xs - 2))),
                                          _mm256_mul_pd(k1, _mm256_loadu_pd(xs - 1))),
                            _mm256_mul_pd(k0, _mm256_loadu_pd(xs)));
    }
    const __m256d s = in[0], t = in[1];
    const __m256d v = _mm256_add_pd(_mm256_mul_pd(k4, p), s);
    const __m256d w = _mm256_add_pd(_mm256_mul_pd(k8, p), _mm256_add_pd(_mm256_mul_pd(k4, s), t));
    _mm256_storeu_pd(y + j, v);
    _mm256_storeu_pd(y + j + 4, w);
    p = w;
    const __m256d dv = _mm256_andnot_pd(sign, _mm256_sub_pd(v, none));
    const __m256d dw = _mm256_andnot_pd(sign, _mm256_sub_pd(w, none));
    near = _mm256_or_pd(near, _mm256_or_pd(_mm256_cmp_pd(dv, reach, _CMP_LT_OQ), _mm256_cmp_pd(dw, reach, _CMP_LT_OQ)));
  }
  mark |= _mm256_movemask_pd(near) != 0;
  return j;
}

// The bars of FinishValues whose eight flags are all down, four bars to a
// register; gives where it stopped (at the first eight with a flag).
CV_WIDE_FUNCTION size_t WideCleanValues(const double* x, double* v, const uint8_t* f, size_t j, size_t len,
                                        bool& stray) {
  const __m256d none = _mm256_set1_pd(kTechNoValue), reach = _mm256_set1_pd(1e-6);
  const __m256d sign = _mm256_set1_pd(-0.0);
  __m256d near = _mm256_setzero_pd();
  const bool copy = v != x;
  for (; j + 8 <= len; j += 8) {
    uint64_t w = 0;
    std::memcpy(&w, f + j, 8);
    if (w) break;
    const __m256d lo = _mm256_loadu_pd(x + j), hi = _mm256_loadu_pd(x + j + 4);
    if (copy) {
      _mm256_storeu_pd(v + j, lo);
      _mm256_storeu_pd(v + j + 4, hi);
    }
    const __m256d dl = _mm256_andnot_pd(sign, _mm256_sub_pd(lo, none));
    const __m256d dh = _mm256_andnot_pd(sign, _mm256_sub_pd(hi, none));
    near = _mm256_or_pd(near, _mm256_or_pd(_mm256_cmp_pd(dl, reach, _CMP_LT_OQ), _mm256_cmp_pd(dh, reach, _CMP_LT_OQ)));
  }
  stray |= _mm256_movemask_pd(near) != 0;
  return j;
}
#endif

// An operator's two sides over a block of bars: two columns (`shape` 0),
// a column and a number on the right (1) or on the left (2).
struct COperands {
  const double* l = nullptr;
  const double* r = nullptr;
  double number = 0.0;
  int shape = 0;
};

// Inlined always, so that each caller builds the loops for its registers.
template <class Op>
__attribute__((always_inline)) inline void OperatorLoop(Op op, const COperands& o, double* out, size_t len) {
  const double* l = o.l;
  const double* r = o.r;
  const double n = o.number;
  if (o.shape == 1)
    for (size_t i = 0; i < len; ++i) out[i] = op(l[i], n);
  else if (o.shape == 2)
    for (size_t i = 0; i < len; ++i) out[i] = op(n, r[i]);
  else
    for (size_t i = 0; i < len; ++i) out[i] = op(l[i], r[i]);
}

// The code BlockOperator takes for a negation (of the left side).
constexpr int32_t kNegateOperator = -1;

template <class Fn>
__attribute__((always_inline)) inline void WithOperator(int32_t code, Fn&& fn) {
  if (code == kNegateOperator)
    fn([](double x, double) { return -x; });
  else
    WithTechBinary(code, fn);
}

// The guarded division with both quotients made and the one that counts
// chosen by a mask: the compiler keeps a division it takes for a branch
// out of the registers. A divisor within 1e-6 of zero gives +0.
struct CDivideOp {
  double operator()(double l, double r) const {
    const double q = l / r;
    uint64_t bits = 0;
    std::memcpy(&bits, &q, sizeof q);
    bits &= ((r > -1e-6) & (r < 1e-6)) ? uint64_t{0} : ~uint64_t{0};
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
};

void NarrowOperator(int32_t code, const COperands& o, double* out, size_t len) {
  if (code == kTokDiv) return OperatorLoop(CDivideOp{}, o, out, len);
  WithOperator(code, [&](auto op) { OperatorLoop(op, o, out, len); });
}

#if defined(CV_TECH_AVX2)
// The same loops built for the wider registers: each bar gets the same
// operation, so the same bits.
CV_WIDE_FUNCTION void WideOperator(int32_t code, const COperands& o, double* out, size_t len) {
  if (code == kTokDiv) return OperatorLoop(CDivideOp{}, o, out, len);
  WithOperator(code, [&](auto op) { OperatorLoop(op, o, out, len); });
}
#endif

// Operator `code` over a block of bars into `out` (which may be a side).
void BlockOperator(int32_t code, const COperands& o, double* out, size_t len, bool wide) {
#if defined(CV_TECH_AVX2)
  if (wide) {
    WideOperator(code, o, out, len);
    return;
  }
#else
  (void)wide;
#endif
  NarrowOperator(code, o, out, len);
}

// How many values a window of `count` (not 0) takes: every whole or part of
// it, at least one.
double WindowLength(double count) { return count > 0 ? std::ceil(count) : 1.0; }

// The windows a period of 0 runs from the first bar with a value in a
// column run.
bool RunsFromFirst(int32_t id) {
  return id == kFnSum || id == kFnMa || id == kFnHhv || id == kFnLlv || id == kFnHhvBars || id == kFnLlvBars ||
         id == kFnUpNDay || id == kFnDownNDay || id == kFnStd || id == kFnAveDev || id == kFnWma;
}

inline uint8_t FlagAt(const uint8_t* f, size_t j) { return f ? f[j] : 0; }

// Below 2^53 every whole number and every sum of them is exact, in any order.
constexpr double kExactSums = 9007199254740992.0;

// Eight bars of a sum from the first bar with a value, none of them raised:
// out[j + i] = ((0.0 + x[j + i]) + the sum before it) / `divisor` (1 for a
// plain sum), the sums oldest first. Taken only when the eight values are
// whole and the stretch's magnitude stays below 2^53 (every sum is exact,
// so the order the sums are made in changes no bit); gives whether it was.
inline bool ExactSumStep(const double* x, double* out, double& sum, double& magnitude, double divisor, bool divide) {
  // Whole below 2^52: adding 2^52 and taking it off again leaves the value.
  constexpr double kUnit = kExactSums / 2;
  double mag = 0.0;
#if defined(CV_TECH_SSE2)
  const __m128d unit = _mm_set1_pd(kUnit), sign = _mm_set1_pd(-0.0);
  __m128d ok = _mm_cmpeq_pd(unit, unit), m = _mm_setzero_pd();
  for (size_t i = 0; i < 8; i += 2) {
    const __m128d a = _mm_andnot_pd(sign, _mm_loadu_pd(x + i));
    ok = _mm_and_pd(ok, _mm_and_pd(_mm_cmplt_pd(a, unit), _mm_cmpeq_pd(_mm_sub_pd(_mm_add_pd(a, unit), unit), a)));
    m = _mm_add_pd(m, a);
  }
  if (_mm_movemask_pd(ok) != 3) return false;
  // The magnitude in another order: exact while below 2^53, and at least
  // 2^53 otherwise, which is all the test needs.
  mag = _mm_cvtsd_f64(_mm_add_sd(m, _mm_unpackhi_pd(m, m)));
#else
  for (size_t i = 0; i < 8; ++i) {
    const double a = std::fabs(x[i]);
    if (!(a < kUnit) || (a + kUnit) - kUnit != a) return false;
    mag += a;
  }
#endif
  if (!(magnitude + mag < kExactSums)) return false;
  // The sums within the step apart from the one carried in, in a tree, so
  // that only one addition per step waits for the step before.
  const double p01 = x[0] + x[1], p23 = x[2] + x[3], p45 = x[4] + x[5];
  const double p03 = p01 + p23, p47 = p45 + (x[6] + x[7]);
  const double t[7] = {x[0], p01, p01 + x[2], p03, p03 + x[4], p03 + p45, (p03 + p45) + x[6]};
  const double s = sum;
  out[0] = (0.0 + x[0]) + s;
  for (size_t i = 1; i < 8; ++i) out[i] = (0.0 + x[i]) + (s + t[i - 1]);
  if (divide)
    for (size_t i = 0; i < 8; ++i) out[i] /= divisor;
  sum = s + (p03 + p47);
  magnitude += mag;
  return true;
}

#if defined(CV_TECH_AVX2)
// Whole below 2^52 (`unit`): adding 2^52 and taking it off again leaves
// the magnitude `a`.
CV_WIDE_FUNCTION inline __m256d WideWhole(__m256d a, __m256d unit) {
  return _mm256_and_pd(_mm256_cmp_pd(a, unit, _CMP_LT_OQ),
                       _mm256_cmp_pd(_mm256_sub_pd(_mm256_add_pd(a, unit), unit), a, _CMP_EQ_OQ));
}

CV_WIDE_FUNCTION inline double WideLast(__m256d v) {
  const __m128d h = _mm256_extractf128_pd(v, 1);
  return _mm_cvtsd_f64(_mm_unpackhi_pd(h, h));
}

// The `n` bars from `x` (whole steps of eight) as ExactSumStep makes them,
// taken only if every step would be (the test made once, after); else
// `sum` and `magnitude` are as they were and the bars are to be made again.
CV_WIDE_FUNCTION bool WideExactRun(const double* x, double* out, uint8_t* outFlags, size_t n, double& sum,
                                   double& magnitude, double divisor, bool divide) {
  CTechWideExactSums sums(sum, divisor, divide);
  for (size_t j = 0; j < n; j += 8)
    sums.Step(_mm256_loadu_pd(x + j), _mm256_loadu_pd(x + j + 4), out + j, outFlags + j);
  return sums.Taken(sum, magnitude);
}

// ExactSumStep over as many eight-bar steps of the `m` bars from `x` as take
// it, none of them raised (`f`), four bars to a register: every sum is
// exact, so the order they are made in changes no bit, and a step is taken
// or left on the same test. Gives the bars made, whole steps.
CV_WIDE_FUNCTION size_t WideExactSums(const double* x, const uint8_t* f, double* out, uint8_t* outFlags, size_t m,
                                      double& sum, double& magnitude, double divisor, bool divide) {
  // Stretches of bars not raised, a few blocks' worth at a time, taken
  // whole where they can be; the first that cannot goes step by step.
  constexpr size_t kStretch = 2048;
  size_t j = 0;
  while (j + 8 <= m) {
    const size_t limit = std::min(m - j, kStretch) & ~size_t{7};
    size_t n = 0;
    for (; n + 32 <= limit; n += 32) {
      const __m256i raised = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + j + n));
      if (!_mm256_testz_si256(raised, raised)) break;
    }
    for (uint64_t raised = 0; n < limit; n += 8) {
      std::memcpy(&raised, f + j + n, 8);
      if (raised) break;
    }
    if (n == 0 || !WideExactRun(x + j, out + j, outFlags + j, n, sum, magnitude, divisor, divide)) break;
    j += n;
    if (n < limit) return j;
  }
  constexpr double kUnit = kExactSums / 2;
  const __m256d unit = _mm256_set1_pd(kUnit), sign = _mm256_set1_pd(-0.0), d = _mm256_set1_pd(divisor);
  double s = sum, total = magnitude;
  for (; j + 8 <= m; j += 8) {
    uint64_t raised = 0;
    std::memcpy(&raised, f + j, 8);
    if (raised) break;
    const __m256d lo = _mm256_loadu_pd(x + j), hi = _mm256_loadu_pd(x + j + 4);
    const __m256d al = _mm256_andnot_pd(sign, lo), ah = _mm256_andnot_pd(sign, hi);
    if (_mm256_movemask_pd(_mm256_and_pd(WideWhole(al, unit), WideWhole(ah, unit))) != 15) break;
    // Exact while below 2^53, and at least 2^53 otherwise.
    const __m256d both = _mm256_add_pd(al, ah);
    const __m128d pair = _mm_add_pd(_mm256_castpd256_pd128(both), _mm256_extractf128_pd(both, 1));
    const double mag = _mm_cvtsd_f64(_mm_add_sd(pair, _mm_unpackhi_pd(pair, pair)));
    if (!(total + mag < kExactSums)) break;
    const __m256d pl = TechWidePrefix(lo), ph = TechWidePrefix(hi);
    // Only the step's whole sum waits for the step before.
    const double first = WideLast(pl), mid = s + first;
    __m256d vl = _mm256_add_pd(pl, _mm256_set1_pd(s)), vh = _mm256_add_pd(ph, _mm256_set1_pd(mid));
    if (divide) {
      vl = _mm256_div_pd(vl, d);
      vh = _mm256_div_pd(vh, d);
    }
    _mm256_storeu_pd(out + j, vl);
    _mm256_storeu_pd(out + j + 4, vh);
    std::memset(outFlags + j, 0, 8);
    s += first + WideLast(ph);
    total += mag;
  }
  sum = s;
  magnitude = total;
  return j;
}
#endif

// The values `x` into `v` (which may be `x`) with the mark at the raised
// bars, in one pass while they are in the cache; gives whether a bar not
// raised holds a value within the mark's reach (it then reads as none too).
// Within the reach is |value - mark| < 1e-6, NaN never.
bool FinishValues(const double* x, double* v, const uint8_t* f, size_t len) {
  auto near = [](double y) { return std::fabs(y - kTechNoValue) < 1e-6; };
  bool stray = false;
  size_t j = 0;
  const bool wide = Wide();
  while (j + 8 <= len) {
#if defined(CV_TECH_AVX2)
    if (wide) {
      j = WideCleanValues(x, v, f, j, len, stray);
      if (j + 8 > len) break;
    }
#else
    (void)wide;
#endif
    uint64_t w = 0;
    std::memcpy(&w, f + j, 8);
#if defined(CV_TECH_SSE2)
    if (!w) {
      // Eight bars two to a register; in place, a bar not raised is left
      // untouched (no write back).
      const __m128d none = _mm_set1_pd(kTechNoValue), reach = _mm_set1_pd(1e-6), sign = _mm_set1_pd(-0.0);
      __m128d m = _mm_setzero_pd();
      for (size_t k = j; k < j + 8; k += 2) {
        const __m128d d = _mm_loadu_pd(x + k);
        if (v != x) _mm_storeu_pd(v + k, d);
        m = _mm_or_pd(m, _mm_cmplt_pd(_mm_andnot_pd(sign, _mm_sub_pd(d, none)), reach));
      }
      stray |= _mm_movemask_pd(m) != 0;
      j += 8;
      continue;
    }
#endif
    for (size_t k = j; k < j + 8; ++k) {
      v[k] = f[k] ? kTechNoValue : x[k];
      stray |= !f[k] && near(x[k]);
    }
    j += 8;
  }
  for (; j < len; ++j) {
    v[j] = f[j] ? kTechNoValue : x[j];
    stray |= !f[j] && near(x[j]);
  }
  return stray;
}

}  // namespace

double CTechProgram::AverageStep(bool sma, double x, double n, double m, size_t j, double previous) {
  if (sma) return (j == 0 || IsTechNoValue(previous)) ? x : (previous * (n - m) + x * m) / n;
  const double alpha = 2.0 / (n + 1.0);
  return IsTechNoValue(previous) ? x : (1.0 - alpha) * previous + alpha * x;
}

namespace {

// Whether any of `len` flags is raised, eight a step.
bool AnyRaised(const uint8_t* f, size_t len) {
  uint64_t any = 0;
  size_t j = 0;
  for (; j + 8 <= len; j += 8) {
    uint64_t w = 0;
    std::memcpy(&w, f + j, 8);
    any |= w;
  }
  for (; j < len; ++j) any |= f[j];
  return any != 0;
}

// One past the last bar raised in either column (`b` may be null), found
// from the end 32 bars a step, then eight.
size_t AfterLastRaised(const uint8_t* a, const uint8_t* b, size_t count) {
  size_t j = count;
  while (j >= 32) {
    uint64_t wa[4] = {}, wb[4] = {};
    std::memcpy(wa, a + j - 32, 32);
    if (b) std::memcpy(wb, b + j - 32, 32);
    if ((wa[0] | wa[1] | wa[2] | wa[3]) | (wb[0] | wb[1] | wb[2] | wb[3])) break;
    j -= 32;
  }
  while (j >= 8) {
    uint64_t wa = 0, wb = 0;
    std::memcpy(&wa, a + j - 8, 8);
    if (b) std::memcpy(&wb, b + j - 8, 8);
    if (wa | wb) break;
    j -= 8;
  }
  while (j > 0 && !(a[j - 1] || (b && b[j - 1]))) --j;
  return j;
}

// out[j] = a[j] | b[j] over `n` flags (out may be a or b). The count comes
// by value: a byte store could otherwise be taken to change it, which
// keeps the loop from the registers.
void OrFlags(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t n) {
  if (out == b) std::swap(a, b);
  if (out == a) {
    for (size_t j = 0; j < n; ++j) out[j] = static_cast<uint8_t>(out[j] | b[j]);
    return;
  }
  for (size_t j = 0; j < n; ++j) out[j] = static_cast<uint8_t>(a[j] | b[j]);
}

// out[j] = a[j] | b[j] | c[j] into flags of their own.
void OrFlags(uint8_t* __restrict out, const uint8_t* a, const uint8_t* b, const uint8_t* c, size_t n) {
  for (size_t j = 0; j < n; ++j) out[j] = static_cast<uint8_t>(a[j] | b[j] | c[j]);
}

}  // namespace

// y[j] = a * y[j-1] + b * x[j] from bar `from` on, eight bars a step: the
// four bars of each half from the four before the step and the four newest
// inputs, the second half straight from the same four (by a^8), so that
// the chains of the steps are short and four run side by side. The order
// of operations differs from the average's own, within a few units of the
// last place, which the contraction by a^4 keeps from adding up. It can
// run in pieces: every bar gets the same operations however the bars are
// cut (the steps start at the same bars, and the bars short of a whole step
// before the end are made one at a time), so a run in blocks gives the
// values of one run over all of them. Bar k's value is y[k - base] and its
// input x[k - xbase] (base 0: the whole column).
struct CTechRecurrence {
  static constexpr size_t kStep = 8;
  const double* x = nullptr;
  double* y = nullptr;
  size_t from = 0, next = 0, count = 0, base = 0, xbase = 0;
  double a = 0.0, b = 0.0;
  double c[6] = {};   // b, a b, a^2 b, a^3 b, a^4, a^8
  bool mark = false;  // some value came within the no-value mark's reach

  CTechRecurrence() = default;
  CTechRecurrence(const double* xs, double* ys, size_t start, size_t bars, double ka, double kb)
      : x(xs), y(ys), from(start), next(start), count(bars), a(ka), b(kb) {
    const double a2 = a * a, a3 = a2 * a, a4 = a2 * a2;
    c[0] = b;
    c[1] = a * b;
    c[2] = a2 * b;
    c[3] = a3 * b;
    c[4] = a4;
    c[5] = a4 * a4;
  }
  static bool Near(double v) { return std::fabs(v - kTechNoValue) < 1e-6; }
  double& Y(size_t k) { return y[k - base]; }
  double X(size_t k) const { return x[k - xbase]; }
  double Inputs(size_t k) const { return ((c[3] * X(k - 3) + c[2] * X(k - 2)) + c[1] * X(k - 1)) + c[0] * X(k); }
  // Every bar below `upto` (a few past it, in the eight-bar steps).
  void Upto(size_t upto) {
    size_t j = next;
    for (; j < count && j < from + 4; ++j) {
      Y(j) = a * Y(j - 1) + b * X(j);
      mark |= Near(Y(j));
    }
    const size_t bound = upto <= j ? j : std::min(count, j + (upto - j + kStep - 1) / kStep * kStep);
#if defined(CV_TECH_AVX2)
    if (Wide() && j < bound) j += WideRecurrence(x + (j - xbase), y + (j - base), 0, bound - j, c, mark);
#endif
    for (; j + kStep <= bound; j += kStep) {
      bool m = false;
      for (size_t t = 0; t < 4; ++t) {
        const size_t k = j + t;
        const double s = Inputs(k), u = Inputs(k + 4);
        const double p = Y(k - 4);
        Y(k) = c[4] * p + s;
        Y(k + 4) = c[5] * p + (c[4] * s + u);
        m |= Near(Y(k)) || Near(Y(k + 4));
      }
      mark |= m;
    }
    if (upto >= count || j + kStep > count)
      for (; j < count; ++j) {
        Y(j) = a * Y(j - 1) + b * X(j);
        mark |= Near(Y(j));
      }
    next = j;
  }
};

// MAX or MIN with `n` (no value where `f` is raised), or ABS, of a block's
// values in place.
template <class Get>
static __attribute__((always_inline)) inline void PostLoop(int32_t post, double n, const uint8_t* f, double* out,
                                                           size_t len, Get get) {
  if (post == kFnMax)
    for (size_t i = 0; i < len; ++i) {
      const double v = get(i);
      const double m = v > n ? v : n;
      out[i] = f[i] ? kTechNoValue : m;
    }
  else if (post == kFnMin)
    for (size_t i = 0; i < len; ++i) {
      const double v = get(i);
      const double m = v < n ? v : n;
      out[i] = f[i] ? kTechNoValue : m;
    }
  else
    for (size_t i = 0; i < len; ++i) out[i] = TechMath(kFnAbs, get(i));
}
// Of the values in `out` (`code` 0), or of l - r or l + r made in the same
// loop (the operator the tree ends with).
static __attribute__((always_inline)) inline void PostOf(int32_t post, double n, const uint8_t* f, double* out,
                                                         size_t len, int32_t code, const double* l, const double* r) {
  if (code == kTokMinus)
    PostLoop(post, n, f, out, len, [l, r](size_t i) { return l[i] - r[i]; });
  else if (code == kTokPlus)
    PostLoop(post, n, f, out, len, [l, r](size_t i) { return l[i] + r[i]; });
  else
    PostLoop(post, n, f, out, len, [out](size_t i) { return out[i]; });
}
static void NarrowPost(int32_t post, double n, const uint8_t* f, double* out, size_t len, int32_t code, const double* l,
                       const double* r) {
  PostOf(post, n, f, out, len, code, l, r);
}
#if defined(CV_TECH_AVX2)
CV_WIDE_FUNCTION static void WidePost(int32_t post, double n, const uint8_t* f, double* out, size_t len, int32_t code,
                                      const double* l, const double* r) {
  PostOf(post, n, f, out, len, code, l, r);
}
#endif

// An average's first argument made a stretch of bars at a time where its
// recurrence reads it, never written whole: an operator tree over price
// fields, names read as they stand and numbers, which may end in MAX or MIN
// with a number or in ABS. Each bar gets the operations the operators'
// blocks give it, so the same bits.
struct CTechBlockArgument {
  static constexpr size_t kBlock = 512;
  enum class EItem : uint8_t { kColumn, kShifted, kNumber, kNegate, kBinary };
  struct CItem {
    EItem kind = EItem::kColumn;
    int32_t code = 0;
    const double* column = nullptr;
    double number = 0.0;
    // A name that is a field `back` bars back: the field read shifted (it is
    // in the cache where other leaves read it), the name's own values below
    // (null: the mark).
    size_t back = 0;
    const double* own = nullptr;
  };
  std::vector<CItem> items;        // the tree's nodes, each after its arguments
  size_t depth = 0;                // the most values the walk holds at once
  int32_t post = 0;                // kFnMax, kFnMin, kFnAbs, or 0
  double postNumber = 0.0;         // MAX's or MIN's number
  const uint8_t* flags = nullptr;  // the tree's: MAX and MIN give no value where raised
  size_t count = 0;
  bool wide = false;
  size_t tookColumns = 0;    // scratch columns of the run it holds
  std::vector<double> ring;  // the bars from `base` to `end`
  size_t base = 0, end = 0;
  std::vector<double> whole;  // all of it, where the average needs it after all
  std::vector<double> scratch;

  // Bars j0 to j0 + len (at most a block) into `out`.
  void MakeBlock(size_t j0, size_t len, double* out) {
    // Left unset till pushed: the walk never reads past its top.
    struct CValue {
      const double* v;  // null: the number
      double number;
    };
    CValue stack[16];
    size_t sp = 0;
    // The tree's last operator where it is made with the call after it.
    int32_t fused = 0;
    const double* fl = nullptr;
    const double* fr = nullptr;
    auto room = [&](size_t at) { return scratch.data() + at * kBlock; };
    auto column = [&](CValue& c, size_t at) {
      if (c.v) return c.v;
      double* o = room(at);
      std::fill(o, o + len, c.number);
      return c.v = o;
    };
    for (size_t k = 0; k < items.size(); ++k) {
      const CItem& it = items[k];
      double* o = k + 1 == items.size() ? out : nullptr;
      switch (it.kind) {
        case EItem::kColumn: stack[sp++] = CValue{it.column + j0, 0.0}; break;
        case EItem::kShifted: {
          if (j0 >= it.back) {
            stack[sp] = CValue{it.column + (j0 - it.back), 0.0};
          } else {
            double* o2 = room(sp);
            for (size_t i = 0; i < len; ++i)
              o2[i] = j0 + i >= it.back ? it.column[j0 + i - it.back] : it.own ? it.own[j0 + i] : kTechNoValue;
            stack[sp] = CValue{o2, 0.0};
          }
          ++sp;
          break;
        }
        case EItem::kNumber: stack[sp++] = CValue{nullptr, it.number}; break;
        case EItem::kNegate: {
          CValue& a = stack[sp - 1];
          if (!o) o = room(sp - 1);
          BlockOperator(kNegateOperator, COperands{column(a, sp - 1), nullptr, 0.0, 1}, o, len, wide);
          a = CValue{o, 0.0};
          break;
        }
        case EItem::kBinary: {
          CValue& l = stack[sp - 2];
          CValue& r = stack[sp - 1];
          COperands ops;
          if (!r.v) {
            ops = COperands{column(l, sp - 2), nullptr, r.number, 1};
          } else if (!l.v) {
            ops = COperands{nullptr, r.v, l.number, 2};
          } else {
            ops = COperands{l.v, r.v, 0.0, 0};
          }
          if (o && post && ops.shape == 0 && (it.code == kTokMinus || it.code == kTokPlus)) {
            fused = it.code;
            fl = ops.l;
            fr = ops.r;
          } else {
            if (!o) o = room(sp - 2);
            BlockOperator(it.code, ops, o, len, wide);
          }
          --sp;
          stack[sp - 1] = CValue{o, 0.0};
          break;
        }
      }
    }
    if (!post) return;
#if defined(CV_TECH_AVX2)
    if (wide) {
      WidePost(post, postNumber, flags + j0, out, len, fused, fl, fr);
      return;
    }
#endif
    NarrowPost(post, postNumber, flags + j0, out, len, fused, fl, fr);
  }
  void Make(size_t j0, size_t len, double* out) {
    for (size_t b = 0; b < len; b += kBlock) MakeBlock(j0 + b, std::min(kBlock, len - b), out + b);
  }
  // The ring holding the bars from `keep` (or from where it holds them) to
  // `want` (at most the last).
  void Feed(size_t keep, size_t want) {
    want = std::min(want, count);
    if (want <= end) return;
    keep = std::clamp(keep, base, end);
    std::copy(ring.begin() + static_cast<std::ptrdiff_t>(keep - base),
              ring.begin() + static_cast<std::ptrdiff_t>(end - base), ring.begin());
    base = keep;
    if (ring.size() < want - base) ring.resize(want - base);
    Make(end, want - end, ring.data() + (end - base));
    end = want;
  }
  const double* Whole() {
    if (whole.empty()) {
      whole.resize(count);
      Make(0, count, whole.data());
    }
    return whole.data();
  }
};

struct CTechProgram::CLaterAverage {
  bool active = false;
  CTechRecurrence rec;
  // Its argument made where the recurrence reads it (`arg`), not a column.
  bool streamed = false;
  CTechBlockArgument arg;
  bool sma = false;
  double n = 0.0, m = 0.0;
  double previous = kTechNoValue;  // the kept value before the recurrence
  size_t columns = 0;              // scratch columns its argument holds till done
  // Whether its values may live a block at a time: nothing reads its kept
  // values at an earlier bar than the newest two (no window, REF or CROSS
  // walks back over it), so its column need not be written past a block.
  bool local = false;
  // Entered with the flags of the operators before it only (none from a
  // call around the operators).
  bool plainEntry = false;
  double* kept = nullptr;    // the whole column, while the values are in `ring`
  bool ringed = false;       // finished from the ring: the column holds its newest values only
  std::vector<double> ring;  // a step of values before the block, the block and two steps past it

  // The values up to the end of the block at `b0` (`len` bars). A block
  // well past the recurrence's start runs in the ring, which first takes
  // the values made past the block before and the step before them.
  void Step(size_t b0, size_t len, size_t block) {
    constexpr size_t kStep = CTechRecurrence::kStep;
    if (local && b0 >= rec.from + block && rec.next >= kStep && rec.next < rec.count) {
      const size_t base = rec.next - kStep;
      if (!kept) {
        ring.resize(block + 2 * kStep);
        kept = rec.y;
        std::copy(kept + base, kept + rec.next, ring.begin());
        rec.y = ring.data();
      } else {
        std::copy(ring.begin() + static_cast<std::ptrdiff_t>(base - rec.base),
                  ring.begin() + static_cast<std::ptrdiff_t>(rec.next - rec.base), ring.begin());
      }
      rec.base = base;
    }
    Feed(b0 + len + 2 * kStep);
    rec.Upto(b0 + len);
  }
  // The argument the recurrence reads on to `want` (a few bars past where it
  // is told to stop, in its eight-bar steps).
  void Feed(size_t want) {
    if (!streamed) return;
    arg.Feed(rec.next >= 3 ? rec.next - 3 : 0, want);
    rec.x = arg.ring.data();
    rec.xbase = arg.base;
  }
  // The argument whole, for the recurrence run again from its start.
  void WholeArgument() {
    if (!streamed) return;
    rec.x = arg.Whole();
    rec.xbase = 0;
  }
  // Where the values of the block at `b0` are.
  const double* Values(size_t b0) const { return rec.y + (b0 - rec.base); }
  // Gives whether the values came out in their own order again (the mark
  // was met), so that what read them must read them again. Values kept in
  // the ring go to the column: the newest ones only, or (the mark met) all
  // of them, in their own order.
  bool Finish() {
    Feed(rec.count);
    rec.Upto(rec.count);
    if (kept) {
      if (!rec.mark) std::copy(rec.y, rec.y + (rec.count - rec.base), kept + rec.base);
      rec.y = kept;
      rec.base = 0;
      kept = nullptr;
      ringed = !rec.mark;
    }
    if (!rec.mark) return false;
    WholeArgument();
    double p = previous;
    for (size_t j = rec.from; j < rec.count; ++j) {
      rec.y[j] = AverageStep(sma, rec.x[j], n, m, j, p);
      p = rec.y[j];
    }
    return true;
  }
  // The whole column after all, for blocks read again because another
  // average met the mark: the same steps, so the same values.
  void Whole() {
    if (!ringed) return;
    ringed = false;
    WholeArgument();
    rec.next = rec.from;
    rec.Upto(rec.count);
  }
};

// ---- statements made in the blocks of the one before ----

// The statements that follow an operator statement and read its name: a
// line that is an SMA or EMA of a name of the group (its other arguments
// numbers), or an operator tree over numbers, names of the group and names
// made before. Each takes the lead's blocks as they are finished, as far as
// the names it reads are made, so that its values come from the cache. What
// they make stands where the names they read turn out to hold no value of
// their own within the mark's reach (else their statements run as usual):
// the same values, in the same order, as their own statements give.
struct CTechProgram::CFollowers {
  struct CFollower {
    size_t index = 0;  // the statement
    int32_t var = -1;
    bool average = false;
    double* v = nullptr;  // its values and flags where its statement keeps them
    uint8_t* f = nullptr;
    size_t at = 0;                   // a line's first record of the run
    const uint8_t* flags = nullptr;  // the flags its values have (an average's are its name's)
    std::vector<int32_t> reads;      // the names it reads
    // A window call it reads that the lead makes in its blocks (its key), or -1.
    int32_t window = -1;
    const CNode* windowNode = nullptr;
    size_t done = 0;  // its bars made
    bool valid = true, used = false, stray = false;
    // An average: its steps, the bars it makes one by one from the first,
    // the kept values and the recurrence past them.
    bool sma = false;
    double n = 0.0, m = 0.0, a = 0.0, b = 0.0;
    const CNode* call = nullptr;
    double* kept = nullptr;
    size_t exactTo = 0, firstExactTo = 0;
    double previous = kTechNoValue;
    bool inRecurrence = false;
    CTechRecurrence rec;
  };
  CTechProgram& p;
  size_t lead = 0;
  int32_t leadVar = -1;
  CBuffer leadColumn;
  size_t count = 0;
  size_t leadDone = 0;
  bool flagsMade = false;
  std::vector<CFollower> list;
  std::vector<double> scratch;
  // Windows the lead makes a block at a time that followers read too (BOLL's
  // STD beside both bands): the block's values, from bar `windowFrom`, and
  // the window's argument for their flags.
  struct CSharedWindow {
    int32_t key = -1;
    const double* values = nullptr;
    CColumn x;
  };
  std::vector<CSharedWindow> windows;
  size_t windowFrom = 0;

  explicit CFollowers(CTechProgram& program) : p(program) {}

  CFollower* Find(int32_t var) {
    for (CFollower& fo : list)
      if (fo.var == var) return &fo;
    return nullptr;
  }
  // Name `var` as the followers read it: its values, flags and bars made.
  const double* Values(int32_t var, const uint8_t** flags = nullptr, size_t* done = nullptr) {
    const double* v = nullptr;
    const uint8_t* f = nullptr;
    size_t made = count;
    if (var == leadVar) {
      v = leadColumn.v;
      f = leadColumn.f;
      made = leadDone;
    } else if (const CFollower* fo = Find(var)) {
      v = fo->v;
      f = fo->flags;
      made = fo->done;
    } else {
      v = p.m_varColumn[static_cast<size_t>(var)].v;
      f = p.m_varColumn[static_cast<size_t>(var)].f;
    }
    if (flags) *flags = f;
    if (done) *done = made;
    return v;
  }
  // The reads of window `key` among the followers.
  int32_t WindowUses(int32_t key) const {
    int32_t uses = 0;
    for (const CFollower& fo : list)
      if (fo.window == key) ++uses;
    return uses;
  }
  const CSharedWindow* Window(int32_t key) const {
    for (const CSharedWindow& w : windows)
      if (w.key == key) return &w;
    return nullptr;
  }
  // The lead makes window `key` in its blocks into `values`.
  void Share(int32_t key, const double* values, CColumn x) {
    if (key >= 0 && WindowUses(key) > 0 && !Window(key)) windows.push_back(CSharedWindow{key, values, x});
  }
  // Past the group: a statement after its last follower.
  bool Past(size_t index) const { return list.empty() || index > list.back().index; }
  const CFollower* Room(size_t index) const {
    for (const CFollower& fo : list)
      if (fo.index == index) return &fo;
    return nullptr;
  }

  // The flags of the followers, once the lead's are made (before its first
  // block): an average's are its name's, an operator tree's those of the
  // names it reads, raised together.
  void MakeFlags() {
    flagsMade = true;
    for (CFollower& fo : list) {
      if (fo.average) {
        Values(fo.reads[0], &fo.flags);
        // Past the last raised bar the average's bars build on one another
        // alone: a linear recurrence unless it is too slow or too short.
        const size_t regular = AfterLastRaised(fo.flags, nullptr, count);
        const bool fast = regular + 8 < count && fo.a > 0.0 && fo.a < 0.999 && fo.b > 0.0 && std::isfinite(fo.b);
        fo.firstExactTo = fast ? regular + 1 : count;
        fo.exactTo = fo.firstExactTo;
        continue;
      }
      // Names sharing their flags (an average and its name) count once.
      std::vector<const uint8_t*> seen;
      uint8_t* __restrict out = fo.f;
      // A window's flags entered without the flag, then the names' over them.
      const CSharedWindow* w = fo.window >= 0 ? Window(fo.window) : nullptr;
      if (w) {
        const CColumn args[2] = {w->x, CColumn{nullptr, w->x.f}};
        p.WindowFlags(*fo.windowNode, args, out);
      }
      for (const int32_t var : fo.reads) {
        const uint8_t* f = nullptr;
        Values(var, &f);
        if (std::find(seen.begin(), seen.end(), f) != seen.end()) continue;
        if (seen.empty() && !w) {
          std::memcpy(out, f, count);
        } else {
          OrFlags(out, out, f, count);
        }
        seen.push_back(f);
      }
      fo.flags = fo.f;
    }
  }
  // The lead's bars below `made` are finished.
  void Take(size_t made) {
    leadDone = made;
    if (!flagsMade) MakeFlags();
    for (CFollower& fo : list) Advance(fo);
  }
  // The lead's blocks come again, in their own order.
  void Again() {
    for (CFollower& fo : list) {
      fo.done = 0;
      fo.valid = true;
      fo.stray = false;
      fo.previous = kTechNoValue;
      fo.exactTo = fo.firstExactTo;
      fo.inRecurrence = false;
    }
  }
  // Every bar, the lead's made.
  void End() {
    Take(count);
    // The recurrence that met the mark gives its bars in their own order in
    // its statement: so does every follower that read it.
    for (CFollower& fo : list)
      for (const int32_t var : fo.reads)
        if (const CFollower* source = Find(var); source && !source->valid) fo.valid = false;
  }

  void Advance(CFollower& fo) {
    if (!fo.valid) return;
    size_t upto = count;
    for (const int32_t var : fo.reads) {
      size_t made = count;
      Values(var, nullptr, &made);
      if (const CFollower* source = Find(var); source && !source->valid) fo.valid = false;
      upto = std::min(upto, made);
    }
    // A window of the lead's holds the lead's newest block only.
    if (fo.window >= 0) {
      upto = std::min(upto, leadDone);
      if (upto > fo.done && (!Window(fo.window) || fo.done != windowFrom)) fo.valid = false;
    }
    if (!fo.valid || upto <= fo.done) return;
    if (fo.average)
      AdvanceAverage(fo, upto);
    else
      AdvanceTree(fo, upto);
  }

  void AdvanceAverage(CFollower& fo, size_t upto) {
    const double* x = Values(fo.reads[0]);
    if (!fo.inRecurrence) {
      // The first bars one by one, with the mark where the flag is raised
      // (its statement finishes them so) and 0 kept there.
      const size_t to = std::min(upto, fo.exactTo);
      for (size_t j = fo.done; j < to; ++j) {
        const double v = AverageStep(fo.sma, x[j], fo.n, fo.m, j, fo.previous);
        const bool raised = fo.flags[j] != 0;
        fo.v[j] = raised ? kTechNoValue : v;
        fo.kept[j] = raised ? 0.0 : v;
        fo.previous = fo.kept[j];
      }
      fo.done = std::max(fo.done, to);
      if (fo.done < fo.exactTo || fo.exactTo == count) return;
      // Built on the mark, the next bar starts afresh: no recurrence runs
      // through it.
      if (IsTechNoValue(fo.previous)) {
        fo.exactTo = count;
        AdvanceAverage(fo, upto);
        return;
      }
      fo.rec = CTechRecurrence(x, fo.v, fo.exactTo, count, fo.a, fo.b);
      fo.inRecurrence = true;
    }
    // Whole steps whose inputs are made, none short of the last step before
    // the end (those are made one by one at the end, as in one run).
    CTechRecurrence& rec = fo.rec;
    constexpr size_t kStep = CTechRecurrence::kStep;
    if (upto >= count) {
      rec.Upto(count);
    } else {
      const size_t from = std::max(rec.next, rec.from + 4);
      const size_t limit = std::min(upto, count - std::min(count, kStep));
      if (limit >= from + kStep) rec.Upto(from + (limit - from) / kStep * kStep);
    }
    fo.done = rec.next;
    if (rec.mark) fo.valid = false;
  }

  const double* Eval(int32_t at, size_t level, size_t j0, size_t len, double* out, bool wide) {
    const CNode& node = p.m_nodes[static_cast<size_t>(at)];
    auto room = [&](size_t l) { return scratch.data() + l * kColumnBlock; };
    switch (node.op) {
      case ENode::kNumber: std::fill(out, out + len, node.number); return out;
      case ENode::kVariable: return Values(node.var) + j0;
      case ENode::kCall: return Window(node.key)->values + (j0 - windowFrom);
      case ENode::kNegate: {
        const double* x = Eval(node.arg[0], level + 1, j0, len, room(level + 1), wide);
        BlockOperator(kNegateOperator, COperands{x, nullptr, 0.0, 1}, out, len, wide);
        return out;
      }
      default: break;
    }
    const CNode& left = p.m_nodes[static_cast<size_t>(node.arg[0])];
    const CNode& right = p.m_nodes[static_cast<size_t>(node.arg[1])];
    COperands o;
    if (right.op == ENode::kNumber) {
      o.l = Eval(node.arg[0], level + 1, j0, len, room(level + 1), wide);
      o.number = right.number;
      o.shape = 1;
    } else if (left.op == ENode::kNumber) {
      o.r = Eval(node.arg[1], level + 2, j0, len, room(level + 2), wide);
      o.number = left.number;
      o.shape = 2;
    } else {
      o.l = Eval(node.arg[0], level + 1, j0, len, room(level + 1), wide);
      o.r = Eval(node.arg[1], level + 2, j0, len, room(level + 2), wide);
    }
    BlockOperator(node.code, o, out, len, wide);
    return out;
  }

  void AdvanceTree(CFollower& fo, size_t upto) {
    const bool wide = Wide();
    const int32_t root = p.m_statements[fo.index].root;
    for (size_t j0 = fo.done; j0 < upto;) {
      const size_t len = std::min(kColumnBlock, upto - j0);
      double* out = fo.v + j0;
      const double* v = Eval(root, 0, j0, len, out, wide);
      if (v != out) std::copy(v, v + len, out);
      fo.stray |= FinishValues(out, out, fo.f + j0, len);
      j0 += len;
    }
    fo.done = upto;
  }

  // Whether statement `index` was made here, and stands: then `c` is its
  // column (an average's flags its name's), and what its own run leaves
  // besides is left so.
  bool Made(size_t index, CColumn& c, CCallInto& into, bool& stray) {
    CFollower* fo = nullptr;
    for (CFollower& k : list)
      if (k.index == index) fo = &k;
    if (!fo || !fo->valid) return false;
    for (const int32_t var : fo->reads) {
      if (!p.m_varPlain[static_cast<size_t>(var)]) return false;
      if (const CFollower* source = Find(var); source && !source->used) return false;
    }
    fo->used = true;
    if (fo->average) {
      const CNode& call = *fo->call;
      const auto key = static_cast<size_t>(call.key);
      p.m_keyStored[key] = 1;
      p.m_slotColumn[static_cast<size_t>(p.m_keySlot[key])] = CColumn{fo->v, fo->flags};
      into.used = true;
      // Past the last raised bar the recurrence saw every value.
      if (fo->inRecurrence) into.clean = fo->rec.from;
      c = CColumn{fo->v, fo->flags};
    } else {
      stray = fo->stray;
      c = CColumn{fo->v, fo->f};
    }
    return true;
  }
};

std::unique_ptr<CTechProgram::CFollowers> CTechProgram::Follow(size_t lead, const std::vector<int32_t>& lineOf,
                                                               const std::vector<int32_t>& aliasOf, CBuffer into) {
  const CStatement& first = m_statements[lead];
  if (!m_pResult || lineOf[lead] >= 0 || aliasOf[lead] >= 0 || first.var < 0) return nullptr;
  auto group = std::make_unique<CFollowers>(*this);
  CFollowers& g = *group;
  g.lead = lead;
  g.leadVar = first.var;
  g.leadColumn = into;
  g.count = m_nColumnBars;
  auto inGroup = [&](int32_t var) { return var == g.leadVar || g.Find(var); };
  // The windows kept for several readers that the lead makes in its blocks
  // (as it does where its tree and the followers hold every read), and the
  // reads of each in the lead's tree.
  std::vector<std::pair<int32_t, int32_t>> leadWindows;
  auto blockWindow = [&](int32_t at) {
    const CNode& node = m_nodes[static_cast<size_t>(at)];
    size_t length = 0;
    double period = 0.0;
    return node.op == ENode::kCall && IsTechWindowFunction(node.code) && node.key >= 0 &&
           m_keySlot[static_cast<size_t>(node.key)] >= 0 &&
           !m_slotColumn[static_cast<size_t>(m_keySlot[static_cast<size_t>(node.key)])].v &&
           !m_nodeAverage[static_cast<size_t>(at)] && BlockWindow(node, length, period);
  };
  if (!first.clears) {
    auto find = [&](auto&& self, int32_t at) -> void {
      const CNode& node = m_nodes[static_cast<size_t>(at)];
      if (node.op == ENode::kNegate || node.op == ENode::kBinary || BlockCall(at)) {
        for (int32_t a = 0; a < node.argc; ++a) self(self, node.arg[a]);
        return;
      }
      if (!blockWindow(at)) return;
      auto it =
          std::find_if(leadWindows.begin(), leadWindows.end(), [&](const auto& w) { return w.first == node.key; });
      if (it == leadWindows.end())
        leadWindows.emplace_back(node.key, 1);
      else
        ++it->second;
    };
    find(find, first.root);
  }
  auto leadWindow = [&](int32_t at) {
    return blockWindow(at) && std::any_of(leadWindows.begin(), leadWindows.end(), [&](const auto& w) {
             return w.first == m_nodes[static_cast<size_t>(at)].key;
           });
  };
  size_t depth = 0;
  for (size_t k = lead + 1; k < m_statements.size(); ++k) {
    const CStatement& st = m_statements[k];
    if (st.root < 0) continue;
    if (st.var < 0 || st.clears || lineOf[k] >= 0 || aliasOf[k] >= 0 || inGroup(st.var) ||
        m_varColumn[static_cast<size_t>(st.var)].v)
      break;
    if (st.kind != kTechStmtLine && st.kind != kTechStmtVariable) break;
    const CNode& root = m_nodes[static_cast<size_t>(st.root)];
    CFollowers::CFollower fo;
    fo.index = k;
    fo.var = st.var;
    if (root.op == ENode::kCall) {
      // An average of a name of the group written into its line.
      const bool sma = root.code == kFnSma;
      if (st.kind != kTechStmtLine || !(sma || root.code == kFnEma) || root.argc != (sma ? 3 : 2) ||
          m_keyUses[static_cast<size_t>(root.key)] != 1)
        break;
      const CNode& x = m_nodes[static_cast<size_t>(root.arg[0])];
      if (x.op != ENode::kVariable || !inGroup(x.var)) break;
      bool numbers = true;
      for (int32_t a = 1; a < root.argc; ++a) numbers &= m_nodes[static_cast<size_t>(root.arg[a])].op == ENode::kNumber;
      if (!numbers) break;
      fo.average = true;
      fo.sma = sma;
      fo.call = &root;
      fo.n = m_nodes[static_cast<size_t>(root.arg[1])].number;
      fo.m = sma ? m_nodes[static_cast<size_t>(root.arg[2])].number : 0.0;
      if (sma) {
        fo.a = (fo.n - fo.m) / fo.n;
        fo.b = fo.m / fo.n;
      } else {
        fo.b = 2.0 / (fo.n + 1.0);
        fo.a = 1.0 - fo.b;
      }
      fo.reads.push_back(x.var);
    } else if (root.op == ENode::kBinary || root.op == ENode::kNegate) {
      // Operators over numbers and names, one of the group at least.
      bool ok = true, reads = false;
      size_t deepest = 0;
      auto walk = [&](auto&& self, int32_t at, size_t level) -> void {
        const CNode& node = m_nodes[static_cast<size_t>(at)];
        deepest = std::max(deepest, level);
        if (node.op == ENode::kVariable) {
          const auto var = static_cast<size_t>(node.var);
          if (inGroup(node.var))
            reads = true;
          else if (!m_varColumn[var].v || !m_varPlain[var])
            ok = false;
          if (std::find(fo.reads.begin(), fo.reads.end(), node.var) == fo.reads.end()) fo.reads.push_back(node.var);
        } else if (node.op == ENode::kBinary || node.op == ENode::kNegate) {
          for (int32_t a = 0; a < node.argc; ++a) self(self, node.arg[a], level + 1 + static_cast<size_t>(a));
        } else if (leadWindow(at) && (fo.window < 0 || fo.window == node.key)) {
          // One window of the lead's, read in its blocks.
          fo.window = node.key;
          fo.windowNode = &node;
        } else if (node.op != ENode::kNumber) {
          ok = false;
        }
      };
      walk(walk, st.root, 0);
      // Made block by block with the lead: no follower's values that may
      // lag behind it.
      if (fo.window >= 0)
        for (const int32_t var : fo.reads) ok = ok && !g.Find(var);
      if (!ok || !(reads || fo.window >= 0)) break;
      depth = std::max(depth, deepest);
    } else {
      break;
    }
    g.list.push_back(std::move(fo));
  }
  // A window read past the group stays a column of its own: the group ends
  // before its first follower that reads it.
  for (const auto& window : leadWindows) {
    const int32_t key = window.first;
    if (window.second + g.WindowUses(key) != m_keyLiveUses[static_cast<size_t>(key)]) {
      const auto it =
          std::find_if(g.list.begin(), g.list.end(), [&](const CFollowers::CFollower& fo) { return fo.window == key; });
      g.list.erase(it, g.list.end());
    }
  }
  if (g.list.empty()) return nullptr;
  g.scratch.resize((depth + 1) * kColumnBlock);
  // Their room, as their statements make it.
  const size_t count = m_nColumnBars;
  for (CFollowers::CFollower& fo : g.list) {
    CStatement& st = m_statements[fo.index];
    const auto var = static_cast<size_t>(st.var);
    if (st.kind == kTechStmtLine) {
      if (!st.out) st.out = &m_pResult->GetOutput(st.name, st.kind);
      CTechOutput& out = *st.out;
      fo.at = out.m_values.size();
      out.m_values.resize(fo.at + count);
      out.m_noValue.resize(fo.at + count);
      fo.v = out.m_values.data() + fo.at;
      fo.f = out.m_noValue.data() + fo.at;
    } else {
      const CBuffer room = NameRoom(var);
      fo.v = room.v;
      fo.f = room.f;
    }
    if (fo.average) {
      CTechFormula::CSeries& s = *m_keySeries[static_cast<size_t>(fo.call->key)];
      s.values.resize(count);
      s.present.assign(count, 1);
      fo.kept = s.values.data();
    }
  }
  return group;
}

// ---- which formulas run by columns ----

void CTechProgram::ClassifyColumns() {
  m_nodeAverage.assign(m_nodes.size(), 0);
  // Arguments are added before the node that takes them.
  for (size_t k = 0; k < m_nodes.size(); ++k) {
    const CNode& n = m_nodes[k];
    uint8_t avg = n.op == ENode::kCall && (n.code == kFnSma || n.code == kFnEma);
    for (int32_t a = 0; a < n.argc; ++a) avg |= m_nodeAverage[static_cast<size_t>(n.arg[a])];
    m_nodeAverage[k] = avg;
  }
  std::vector<int32_t>& uses = m_keyUses;
  uses.assign(m_keys.size(), 0);
  for (const CNode& n : m_nodes)
    if (n.op == ENode::kCall && n.key >= 0) ++uses[static_cast<size_t>(n.key)];
  m_keySlot.assign(m_keys.size(), -1);
  int32_t slots = 0;
  for (const CNode& n : m_nodes) {
    if (n.op != ENode::kCall || n.key < 0) continue;
    const auto key = static_cast<size_t>(n.key);
    const bool average = n.code == kFnSma || n.code == kFnEma;
    if (m_keySlot[key] < 0 && (average || uses[key] > 1)) m_keySlot[key] = slots++;
  }
  m_slotColumn.assign(static_cast<size_t>(slots), CColumn{});
  m_varRead.assign(m_varNames.size(), 0);
  for (const CNode& n : m_nodes)
    if (n.op == ENode::kVariable) m_varRead[static_cast<size_t>(n.var)] = 1;
  // A name read at or before its own definition is the interpreter's.
  std::vector<int32_t> definedAt(m_varNames.size(), INT32_MAX);
  for (size_t s = 0; s < m_statements.size(); ++s)
    if (m_statements[s].var >= 0) definedAt[static_cast<size_t>(m_statements[s].var)] = static_cast<int32_t>(s);
  m_bColumns = true;
  for (size_t s = 0; s < m_statements.size() && m_bColumns; ++s) {
    const CStatement& st = m_statements[s];
    if (st.root < 0) continue;
    std::vector<int32_t> stack{st.root};
    while (!stack.empty()) {
      const CNode& n = m_nodes[static_cast<size_t>(stack.back())];
      stack.pop_back();
      if (n.op == ENode::kVariable && definedAt[static_cast<size_t>(n.var)] >= static_cast<int32_t>(s))
        m_bColumns = false;
      for (int32_t a = 0; a < n.argc; ++a) stack.push_back(n.arg[a]);
    }
    if (m_bColumns) m_bColumns = ColumnNode(st.root, false);
  }
  for (CStatement& st : m_statements) {
    std::vector<int32_t> chain;
    if (st.root >= 0) chain.push_back(st.root);
    while (!chain.empty()) {
      const CNode& n = m_nodes[static_cast<size_t>(chain.back())];
      chain.pop_back();
      if (n.op == ENode::kNegate || n.op == ENode::kBinary) {
        for (int32_t a = 0; a < n.argc; ++a) chain.push_back(n.arg[a]);
      } else if (n.op == ENode::kCall && IsTechWindowFunction(n.code)) {
        double period = 0.0;
        if (FixedArg(n.arg[1], period) && CTechWindow(n.code, period).Count() == 0.0) st.clears = true;
      }
    }
  }
  ClassifyShared();
}

bool CTechProgram::SameTree(int32_t a, int32_t b) const {
  if (a == b) return true;
  const CNode& x = m_nodes[static_cast<size_t>(a)];
  const CNode& y = m_nodes[static_cast<size_t>(b)];
  if (x.op != y.op || x.code != y.code || x.argc != y.argc) return false;
  switch (x.op) {
    case ENode::kNumber: return std::memcmp(&x.number, &y.number, sizeof x.number) == 0;
    case ENode::kPrice: return true;
    // A compiled formula defines each name once.
    case ENode::kVariable: return x.var == y.var;
    case ENode::kCall:
      // Averages keep values the flags they are entered with decide, marks
      // make records.
      if (x.code == kFnSma || x.code == kFnEma || x.code == kFnDrawShape || x.code == kFnDrawText) return false;
      break;
    case ENode::kNegate:
    case ENode::kBinary: break;
  }
  for (int32_t k = 0; k < x.argc; ++k)
    if (!SameTree(x.arg[k], y.arg[k])) return false;
  return true;
}

void CTechProgram::ClassifyShared() {
  ShareTrees();
  // STD's mean is its window's MA to the bit: an MA over the same argument
  // and period made before it gives it (its values at raised bars, which
  // may hold the mark, count nowhere: STD's flags are raised there too).
  m_stdMeanVar.assign(m_nodes.size(), -1);
  m_stdMeanKey.assign(m_nodes.size(), -1);
  auto sameMa = [&](int32_t ma, const CNode& std, double period) {
    const CNode& m = m_nodes[static_cast<size_t>(ma)];
    double p = 0.0;
    return m.op == ENode::kCall && m.code == kFnMa && m.argc == 2 && FixedArg(m.arg[1], p) && p == period &&
           SameTree(m.arg[0], std.arg[0]);
  };
  for (size_t k = 0; k < m_nodes.size(); ++k) {
    const CNode& n = m_nodes[k];
    double period = 0.0;
    if (n.op != ENode::kCall || n.code != kFnStd || n.argc != 2 || !FixedArg(n.arg[1], period)) continue;
    for (const CStatement& st : m_statements)
      if (st.var >= 0 && st.root >= 0 && sameMa(st.root, n, period)) m_stdMeanVar[k] = st.var;
    for (size_t j = 0; j < m_nodes.size(); ++j) {
      const CNode& m = m_nodes[j];
      if (m.key >= 0 && m_keySlot[static_cast<size_t>(m.key)] >= 0 && sameMa(static_cast<int32_t>(j), n, period))
        m_stdMeanKey[k] = m.key;
    }
  }
}

void CTechProgram::ShareTrees() {
  // Entered without the flag (as a call's first argument is) a tree gives
  // the same columns wherever it is written; averages inside it keep values
  // the flags around them decide, so those stay apart.
  m_treeSlot.assign(m_nodes.size(), -1);
  std::vector<int32_t> trees;
  for (const CNode& n : m_nodes) {
    if (n.op != ENode::kCall || n.argc < 1 || n.code == kFnDrawShape || n.code == kFnDrawText) continue;
    const CNode& a = m_nodes[static_cast<size_t>(n.arg[0])];
    if ((a.op == ENode::kBinary || a.op == ENode::kNegate) && !m_nodeAverage[static_cast<size_t>(n.arg[0])])
      trees.push_back(n.arg[0]);
  }
  std::sort(trees.begin(), trees.end());
  std::vector<uint8_t> later(m_nodes.size(), 0);
  auto shade = [&](auto&& self, int32_t at) -> void {
    later[static_cast<size_t>(at)] = 1;
    const CNode& n = m_nodes[static_cast<size_t>(at)];
    for (int32_t a = 0; a < n.argc; ++a) self(self, n.arg[a]);
  };
  auto slots = static_cast<int32_t>(m_slotColumn.size());
  for (size_t i = 0; i < trees.size(); ++i)
    for (size_t j = 0; j < i; ++j) {
      if (trees[j] == trees[i] || !SameTree(trees[j], trees[i])) continue;
      int32_t& first = m_treeSlot[static_cast<size_t>(trees[j])];
      if (first < 0) first = slots++;
      m_treeSlot[static_cast<size_t>(trees[i])] = first;
      shade(shade, trees[i]);
      break;
    }
  m_slotColumn.assign(static_cast<size_t>(slots), CColumn{});
  m_keyLiveUses.assign(m_keys.size(), 0);
  for (size_t k = 0; k < m_nodes.size(); ++k)
    if (m_nodes[k].op == ENode::kCall && m_nodes[k].key >= 0 && !later[k])
      ++m_keyLiveUses[static_cast<size_t>(m_nodes[k].key)];
}

const double* CTechProgram::StdMean(int32_t n) const {
  if (m_stdMeanVar.empty()) return nullptr;
  const auto k = static_cast<size_t>(n);
  // Set once the statement (or the kept call) ran in this run.
  if (const int32_t var = m_stdMeanVar[k]; var >= 0 && m_varColumn[static_cast<size_t>(var)].v)
    return m_varColumn[static_cast<size_t>(var)].v;
  if (const int32_t key = m_stdMeanKey[k]; key >= 0)
    return m_slotColumn[static_cast<size_t>(m_keySlot[static_cast<size_t>(key)])].v;
  return nullptr;
}

bool CTechProgram::WindowFinishesInPlace(const CStatement& st) const {
  const CNode& root = m_nodes[static_cast<size_t>(st.root)];
  if (st.clears || root.op != ENode::kCall || !IsTechWindowFunction(root.code)) return false;
  // A window kept for other reads, or one walked from the first bar, is
  // finished apart.
  if (root.key >= 0 && m_keySlot[static_cast<size_t>(root.key)] >= 0) return false;
  double period = 0.0;
  return !FixedArg(root.arg[1], period) || CTechWindow(root.code, period).Count() != 0.0;
}

bool CTechProgram::BlockCall(int32_t n) const {
  const CNode& node = m_nodes[static_cast<size_t>(n)];
  // Kept columns are made once for every reader, and an average below needs
  // the flags the call is entered with: those stay calls of their own.
  return node.op == ENode::kCall && (node.code == kFnIf || node.code == kFnIfn) && node.argc == 3 &&
         (node.key < 0 || m_keySlot[static_cast<size_t>(node.key)] < 0) && !m_nodeAverage[static_cast<size_t>(n)];
}

bool CTechProgram::ShiftedRef(int32_t n, size_t& back) const {
  const CNode& node = m_nodes[static_cast<size_t>(n)];
  if (node.op != ENode::kCall || node.code != kFnRef || node.argc != 2) return false;
  const CNode& x = m_nodes[static_cast<size_t>(node.arg[0])];
  const CNode& p = m_nodes[static_cast<size_t>(node.arg[1])];
  if (p.op != ENode::kNumber || !(p.number > 0) || !(p.number < static_cast<double>(m_nColumnBars))) return false;
  if (x.op != ENode::kPrice && !(x.op == ENode::kVariable && m_varPlain[static_cast<size_t>(x.var)])) return false;
  back = static_cast<size_t>(std::ceil(p.number));
  return true;
}

bool CTechProgram::FromFirst(int32_t n) const {
  const CNode& node = m_nodes[static_cast<size_t>(n)];
  double period = 0.0;
  return node.op == ENode::kCall && IsTechWindowFunction(node.code) && FixedArg(node.arg[1], period) &&
         CTechWindow(node.code, period).Count() == 0.0;
}

bool CTechProgram::FixedArg(int32_t n, double& v) const {
  const CNode& node = m_nodes[static_cast<size_t>(n)];
  if (node.op == ENode::kNumber) {
    v = node.number;
    return true;
  }
  if (node.op != ENode::kNegate || !FixedArg(node.arg[0], v)) return false;
  v = -v;
  return true;
}

bool CTechProgram::ColumnNode(int32_t n, bool inCall) const {
  const CNode& node = m_nodes[static_cast<size_t>(n)];
  if (node.op == ENode::kCall && IsTechWindowFunction(node.code)) {
    double period = 0.0;
    // A walk from the first bar with a value clears the flag: inside a call
    // that breaks the rule a column run builds on.
    if (FixedArg(node.arg[1], period) && CTechWindow(node.code, period).Count() == 0.0 &&
        (inCall || !RunsFromFirst(node.code)))
      return false;
  }
  const bool call = node.op == ENode::kCall;
  for (int32_t a = 0; a < node.argc; ++a)
    if (!ColumnNode(node.arg[a], inCall || call)) return false;
  return true;
}

// ---- columns ----

CTechProgram::CBuffer CTechProgram::TakeColumn() {
  CTechColumnPool& p = *m_pPool;
  if (m_nTemp == p.values.size()) {
    p.values.emplace_back();
    p.flags.emplace_back();
  }
  std::vector<double>& v = p.values[m_nTemp];
  std::vector<uint8_t>& f = p.flags[m_nTemp];
  ++m_nTemp;
  // The room stays from run to run; what it holds is written before it is read.
  if (v.size() < m_nColumnBars) v.resize(m_nColumnBars);
  if (f.size() < m_nColumnBars) f.resize(m_nColumnBars);
  return CBuffer{v.data(), f.data()};
}

uint8_t* CTechProgram::TakeFlags() {
  CTechColumnPool& p = *m_pPool;
  if (m_nTempFlags == p.loneFlags.size()) p.loneFlags.emplace_back();
  std::vector<uint8_t>& f = p.loneFlags[m_nTempFlags++];
  if (f.size() < m_nColumnBars) f.resize(m_nColumnBars);
  return f.data();
}

CTechProgram::CBuffer CTechProgram::NameRoom(size_t var) {
  const size_t count = m_nColumnBars;
  CTechFormula::CSeries& s = *m_varSeries[var];
  s.values.resize(count);
  s.present.assign(count, 1);
  if (m_pPool->varFlags.size() <= var) m_pPool->varFlags.resize(var + 1);
  std::vector<uint8_t>& flags = m_pPool->varFlags[var];
  if (flags.size() < count) flags.resize(count);
  return CBuffer{s.values.data(), flags.data()};
}

void CTechProgram::RunColumns(CTechFormula& owner, const double* const* fields, size_t count, CTechResult* result) {
  m_pOwner = &owner;
  m_pResult = result;
  m_bars.clear();
  m_pFields = fields;
  m_nColumnBars = count;
  m_keySeries.clear();
  for (const std::string& key : m_keys) m_keySeries.push_back(&owner.m_calls[key]);
  m_varSeries.clear();
  for (const std::string& name : m_varNames) m_varSeries.push_back(&owner.m_variables[name]);
  m_noValue.assign(m_varNames.size(), 0);
  m_noValueBefore = m_noValue;
  m_flaggedNames = 0;
  for (CStatement& st : m_statements) {
    st.out = nullptr;
    if (result && st.kind != kTechStmtNew && st.kind != kTechStmtVariable)
      if (const auto o = result->m_byName.find(st.name); o != result->m_byName.end()) st.out = o->second;
  }
  if (count == 0) return;
  if (!owner.m_pColumnPool) owner.m_pColumnPool = std::make_unique<CTechColumnPool>();
  m_pPool = owner.m_pColumnPool.get();
  const size_t slots = m_slotColumn.size();
  if (m_pPool->slotValues.size() < slots) m_pPool->slotValues.resize(slots);
  if (m_pPool->slotFlags.size() < slots) m_pPool->slotFlags.resize(slots);
  // Grown with zeros and never written: nothing to clear from run to run.
  if (m_pPool->zeros.size() < count) m_pPool->zeros.resize(count);
  m_pZeros = m_pPool->zeros.data();
  std::fill(m_slotColumn.begin(), m_slotColumn.end(), CColumn{});
  m_pendingLines.clear();
  m_pendingCalls.clear();
  m_varColumn.assign(m_varNames.size(), CColumn{});
  m_varPlain.assign(m_varNames.size(), 0);
  m_varShifted.assign(m_varNames.size(), CShiftedName{});
  m_putOff.clear();
  m_varCondition.assign(m_varNames.size(), nullptr);
  m_pendingMarks.clear();
  m_keyStored.assign(m_keys.size(), 0);
  m_nTemp = 0;
  m_nTempFlags = 0;
  struct CRelease {
    CTechProgram& p;
    ~CRelease() {
      p.m_pFields = nullptr;
      p.m_pPool = nullptr;
      p.m_pZeros = nullptr;
    }
  } release{*this};
  // A name read only by the next statement that makes a record, a line that
  // is just the name, is written into that line's output: the line then
  // holds its values already (its series is filled from there too when
  // the bars are attached).
  std::vector<int32_t> lineOf(m_statements.size(), -1), aliasOf(m_statements.size(), -1);
  if (result) {
    std::vector<int32_t> reads(m_varNames.size(), 0);
    for (const CNode& n : m_nodes)
      if (n.op == ENode::kVariable) ++reads[static_cast<size_t>(n.var)];
    for (size_t a = 0; a < m_statements.size(); ++a) {
      const CStatement& name = m_statements[a];
      if (name.kind != kTechStmtVariable || name.root < 0 || reads[static_cast<size_t>(name.var)] != 1) continue;
      size_t b = a + 1;
      while (b < m_statements.size() &&
             (m_statements[b].kind == kTechStmtNew || m_statements[b].kind == kTechStmtVariable))
        ++b;
      if (b == m_statements.size()) continue;
      const CStatement& line = m_statements[b];
      if (line.kind != kTechStmtLine || line.out || line.root < 0) continue;
      const CNode& root = m_nodes[static_cast<size_t>(line.root)];
      if (root.op != ENode::kVariable || root.var != name.var) continue;
      lineOf[a] = static_cast<int32_t>(b);
      aliasOf[b] = name.var;
    }
  }
  std::vector<size_t> inlineBack;
  FindInlineNames(inlineBack);
  std::unique_ptr<CFollowers> followers;
  for (size_t index = 0; index < m_statements.size(); ++index) {
    CStatement& st = m_statements[index];
    if (st.root < 0) continue;
    if (const size_t back = inlineBack[index]; back != SIZE_MAX) {
      // Made where the next statement reads it; its flags are those of its
      // REFs, and its series waits for the bars.
      m_inlineVar[static_cast<size_t>(st.var)] = static_cast<int32_t>(index);
      m_deferredNames.push_back(index);
      m_varSeries[static_cast<size_t>(st.var)]->present.clear();
      m_noValueBefore[static_cast<size_t>(st.var)] = count >= 2 && count - 2 < back ? 1 : 0;
      SetNoValue(st.var, count - 1 < back ? 1 : 0);
      continue;
    }
    if (st.kind == kTechStmtText || st.kind == kTechStmtShape) {
      if (result && !st.out) st.out = &result->GetOutput(st.name, st.kind);
      Mark(st, result ? st.out : nullptr);
      continue;
    }
    if (st.var < 0) {
      Col(st.root, nullptr, nullptr, TakeColumn(), st.clears);
      ReleaseColumn();
      continue;
    }
    if (lineOf[index] < 0 && (RunShiftedName(index) || PutOffUnreadAverage(index))) continue;
    // A name a follower group makes in its lead's blocks is left to it.
    if (!(followers && followers->Room(index)) && RunMarkedName(index)) continue;
    const auto var = static_cast<size_t>(st.var);
    const CBuffer buf = TakeColumn();
    // A line's values go into its output (its series is filled from there
    // when the bars are attached), a name's into its series.
    double* v = nullptr;
    uint8_t* f = nullptr;
    // Operators and windows write where they are told and finish their
    // values block by block; other roots are copied and finished in one pass.
    const ENode op = m_nodes[static_cast<size_t>(st.root)].op;
    size_t back = 0;
    const bool fused = op == ENode::kBinary || op == ENode::kNegate || BlockCall(st.root) || FromFirst(st.root) ||
                       ShiftedRef(st.root, back) || WindowFinishesInPlace(st);
    bool stray = false;
    CCallInto callInto;
    auto run = [&](CBuffer into) {
      if (fused) m_pStrayMarks = &stray;
      CColumn c;
      // Made already in the blocks of an operator statement before it, or
      // else run, with the statements that follow made in its blocks.
      if (!followers || !followers->Made(index, c, callInto, stray)) {
        CFollowers* lead = nullptr;
        if ((op == ENode::kBinary || op == ENode::kNegate) && (!followers || followers->Past(index))) {
          followers = Follow(index, lineOf, aliasOf, into);
          lead = followers.get();
        }
        m_pFollowers = lead;
        c = Col(st.root, nullptr, nullptr, into, st.clears);
        m_pFollowers = nullptr;
        if (lead) lead->End();
        if (m_bInlineStray) {
          // The name made in place held the mark where it has a value, which
          // reads as none: it is made as a column after all, and this again.
          m_bInlineStray = false;
          const size_t name = index - 1;
          m_inlineVar[static_cast<size_t>(m_statements[name].var)] = -1;
          std::erase(m_deferredNames, name);
          NameByColumns(name);
          stray = false;
          if (fused) m_pStrayMarks = &stray;
          c = Col(st.root, nullptr, nullptr, into, st.clears);
        }
      }
      m_pStrayMarks = nullptr;
      // An average written in place needs finishing only up to where its
      // recurrence saw every value.
      const size_t finishTo = callInto.used && c.v == v ? std::min(count, callInto.clean) : count;
      if (!fused) stray = FinishValues(c.v, v, c.f, finishTo);
      if (c.f != f) std::memcpy(f, c.f, count);
    };
    // The output grown for the run's records, written from `v` and `f`.
    auto grow = [&](CTechOutput& out) {
      // A follower's room is made with the statement it follows.
      if (const auto* room = followers ? followers->Room(index) : nullptr) {
        v = room->v;
        f = room->f;
        return room->at;
      }
      const size_t at = out.m_values.size();
      out.m_values.resize(at + count);
      out.m_noValue.resize(at + count);
      v = out.m_values.data() + at;
      f = out.m_noValue.data() + at;
      return at;
    };
    if (lineOf[index] >= 0) {
      CStatement& line = m_statements[static_cast<size_t>(lineOf[index])];
      line.out = &result->GetOutput(line.name, line.kind);
      grow(*line.out);
      run(CBuffer{v, fused ? f : buf.f});
      m_pendingLines.emplace_back(st.var, line.name);
    } else if (aliasOf[index] >= 0) {
      const auto name = static_cast<size_t>(aliasOf[index]);
      CTechOutput& out = *st.out;
      v = out.m_values.data() + out.m_values.size() - count;
      f = out.m_noValue.data() + out.m_noValue.size() - count;
      if (!m_varPlain[name]) {
        // Values of the name's own within the mark's reach read as none in
        // the line: the name's values go to its series first.
        CTechFormula::CSeries& s = *m_varSeries[name];
        s.values.assign(v, v + count);
        s.present.assign(count, 1);
        if (m_pPool->varFlags.size() <= name) m_pPool->varFlags.resize(name + 1);
        std::vector<uint8_t>& flags = m_pPool->varFlags[name];
        flags.assign(f, f + count);
        m_varColumn[name] = CColumn{s.values.data(), flags.data()};
        std::erase_if(m_pendingLines, [&](const auto& p) { return p.first == aliasOf[index]; });
        run(CBuffer{v, buf.f});
      }
      m_pendingLines.emplace_back(st.var, st.name);
    } else if (st.kind == kTechStmtLine && result) {
      if (!st.out) st.out = &result->GetOutput(st.name, st.kind);
      const size_t at = grow(*st.out);
      // An average read nowhere else writes into the output itself; its
      // kept values are made from there if live steps follow.
      const CNode& root = m_nodes[static_cast<size_t>(st.root)];
      if (root.op == ENode::kCall && (root.code == kFnSma || root.code == kFnEma) &&
          m_keyUses[static_cast<size_t>(root.key)] == 1) {
        callInto.into = v;
        m_pCallInto = &callInto;
      }
      // Other roots write their values into the output too where they
      // make them (a kept call or a field is copied), and are finished there.
      run(CBuffer{v, fused ? f : buf.f});
      m_pCallInto = nullptr;
      if (callInto.used) m_pendingCalls.push_back({root.key, st.name, at});
      m_pendingLines.emplace_back(st.var, st.name);
    } else {
      const CBuffer room = NameRoom(var);
      v = room.v;
      f = room.f;
      run(CBuffer{v, fused ? f : buf.f});
    }
    // Values of its own within the mark's reach read as none too (only
    // the statements that read the name look).
    const bool plain = !m_varRead[var] || !stray;
    m_varColumn[var] = CColumn{v, f};
    m_varPlain[var] = plain;
    m_noValueBefore[var] = count >= 2 ? f[count - 2] : 0;
    SetNoValue(st.var, f[count - 1]);
    ReleaseColumn();
  }
}

void CTechProgram::AllowWideRegisters(bool allowed) { AllowWideRoute(allowed); }

CTechProgram::CColumn CTechProgram::Col(int32_t n, const uint8_t* fin, const uint8_t* outer, CBuffer buf, bool zero) {
  const CNode& node = m_nodes[static_cast<size_t>(n)];
  const size_t count = m_nColumnBars;
  if (fin == m_pZeros) fin = nullptr;
  // A tree written again is made once, where it is entered without the
  // flag and nothing takes its blocks as they are made.
  if (const int32_t slot = m_treeSlot[static_cast<size_t>(n)];
      slot >= 0 && !fin && !zero && !m_pStrayMarks && !m_pPostCall && !m_pBlockSink && !m_pLater) {
    CColumn& kept = m_slotColumn[static_cast<size_t>(slot)];
    if (!kept.v) {
      std::vector<double>& v = m_pPool->slotValues[static_cast<size_t>(slot)];
      std::vector<uint8_t>& f = m_pPool->slotFlags[static_cast<size_t>(slot)];
      if (v.size() < count) v.resize(count);
      if (f.size() < count) f.resize(count);
      kept = Arithmetic(n, nullptr, outer, CBuffer{v.data(), f.data()}, false);
    }
    return kept;
  }
  const uint8_t* flags = fin ? fin : m_pZeros;
  switch (node.op) {
    case ENode::kNumber: std::fill(buf.v, buf.v + count, node.number); return CColumn{buf.v, flags};
    case ENode::kPrice: return CColumn{m_pFields[node.code - 1], flags};
    case ENode::kVariable: {
      // Its values hold the mark where its statement had no value.
      const CColumn x = NameColumn(node.var);
      if (m_varPlain[static_cast<size_t>(node.var)]) {
        if (!fin) return x;
        OrFlags(buf.f, fin, x.f, count);
        return CColumn{x.v, buf.f};
      }
      for (size_t j = 0; j < count; ++j) {
        const bool none = IsTechNoValue(x.v[j]);
        buf.v[j] = none ? kTechNoValue : x.v[j];
        buf.f[j] = static_cast<uint8_t>(flags[j] | (none ? 1 : 0));
      }
      return CColumn{buf.v, buf.f};
    }
    case ENode::kNegate:
    case ENode::kBinary: return Arithmetic(n, fin, outer, buf, zero);
    case ENode::kCall: break;
  }
  // A statement's root REF is read shifted straight into its output.
  if (size_t back = 0; BlockCall(n) || (m_pStrayMarks && ShiftedRef(n, back)))
    return Arithmetic(n, fin, outer, buf, zero);
  if (FromFirst(n)) return WindowFromFirst(n, fin, buf);
  // What the arguments are entered with, for the averages among them.
  uint8_t* entered = nullptr;
  if (m_nodeAverage[static_cast<size_t>(n)] && (fin || outer)) {
    entered = TakeFlags();
    for (size_t j = 0; j < count; ++j) entered[j] = static_cast<uint8_t>((fin ? fin[j] : 0) | (outer ? outer[j] : 0));
  }
  const CColumn c = CallColumns(n, entered, buf);
  if (entered) ReleaseFlags();
  // Entered with the flag, or ending with it: worth 0.
  const uint8_t* f = c.f;
  if (fin) {
    OrFlags(buf.f, fin, c.f, count);
    f = buf.f;
  }
  if (!zero) return CColumn{c.v, f};
  if (c.v == buf.v) {
    for (size_t j = 0; j < count; ++j)
      if (f[j]) buf.v[j] = 0.0;
  } else {
    for (size_t j = 0; j < count; ++j) buf.v[j] = f[j] ? 0.0 : c.v[j];
  }
  return CColumn{buf.v, f};
}

size_t CTechProgram::RunChain(int32_t n, CLaterAverage& a, CLaterAverage& b, CFollowers* followers, CBuffer buf,
                              bool* finish, size_t next, size_t block) {
  constexpr size_t kStep = CTechRecurrence::kStep;
  const size_t count = m_nColumnBars;
  CTechRecurrence& ra = a.rec;
  CTechRecurrence& rb = b.rec;
  // Both averages past their first blocks, in their rings, at the same step.
  if (!a.kept || !b.kept) return next < count ? 0 : next;
  if (a.streamed || b.streamed || ra.next != rb.next || ra.xbase || rb.xbase || ra.next < next) return next;
  const size_t from = ra.next;
  // The pass ends at the first step at or past the last block's start, the
  // last block made as usual.
  size_t last = (count - 1) / block * block;
  auto end = [&] { return from + (last - std::min(last, from) + kStep - 1) / kStep * kStep; };
  if (end() > count) last -= block;
  if (last < next + block || last <= from) return next;
  const size_t to = end();
  // The lead's values up to the pass, then what follows up to there.
  const int32_t code = m_nodes[static_cast<size_t>(n)].code;
  for (size_t k = next; k < from; ++k) buf.v[k] = TechBinary(code, ra.Y(k), rb.Y(k));
  if (finish) *finish |= FinishValues(buf.v + next, buf.v + next, buf.f + next, from - next);
  if (followers) followers->Take(from);
  CTechChain ch;
  ch.xa = ra.x;
  ch.xb = rb.x;
  ch.a.c = ra.c;
  ch.b.c = rb.c;
  for (size_t k = 0; k < 4; ++k) {
    ch.a.last[4 + k] = ra.Y(from - 4 + k);
    ch.b.last[4 + k] = rb.Y(from - 4 + k);
  }
  ch.combine = code;
  ch.combined = buf.v;
  ch.flags = buf.f;
  // The average of the lead's values, at the pass's step, and operators
  // over the lead and it.
  CFollowers::CFollower* over = nullptr;
  CFollowers::CFollower* fused[2] = {};
  if (followers)
    for (CFollowers::CFollower& fo : followers->list) {
      if (!fo.valid) continue;
      if (fo.average) {
        const CTechRecurrence& rc = fo.rec;
        if (!over && fo.reads[0] == followers->leadVar && fo.inRecurrence && rc.next == from && !rc.base && !rc.xbase &&
            rc.x == buf.v)
          over = &fo;
        continue;
      }
      if (ch.treeCount == std::size(ch.trees) || fo.done != from) continue;
      CTechChainTree& tree = ch.trees[ch.treeCount];
      tree = CTechChainTree{};
      // Operands: the lead's name, the average's, or a number.
      auto operand = [&](int32_t at, CTechChainTree::COperand& o) {
        const CNode& node = m_nodes[static_cast<size_t>(at)];
        if (node.op == ENode::kNumber)
          o = {CTechChainTree::EOperand::kNumber, node.number};
        else if (node.op == ENode::kVariable && node.var == followers->leadVar)
          o = {CTechChainTree::EOperand::kCombined, 0.0};
        else if (node.op == ENode::kVariable && over && node.var == over->var)
          o = {CTechChainTree::EOperand::kOver, 0.0};
        else
          return false;
        return true;
      };
      auto binary = [&](int32_t at) -> const CNode* {
        const CNode& node = m_nodes[static_cast<size_t>(at)];
        return node.op == ENode::kBinary && TechChainOperator(node.code) ? &node : nullptr;
      };
      const CNode* top = binary(m_statements[fo.index].root);
      if (!top) continue;
      bool ok = false;
      if (operand(top->arg[0], tree.x) && operand(top->arg[1], tree.y)) {
        tree.op = top->code;
        ok = true;
      } else if (const CNode* l = binary(top->arg[0])) {
        tree.op = l->code;
        tree.op2 = top->code;
        ok = operand(l->arg[0], tree.x) && operand(l->arg[1], tree.y) && operand(top->arg[1], tree.z);
      } else if (const CNode* r = binary(top->arg[1])) {
        tree.op = r->code;
        tree.op2 = top->code;
        tree.right = true;
        ok = operand(top->arg[0], tree.x) && operand(r->arg[0], tree.y) && operand(r->arg[1], tree.z);
      }
      if (!ok) continue;
      tree.out = fo.v;
      tree.flags = fo.f;
      fused[ch.treeCount++] = &fo;
    }
  if (over) {
    ch.hasOver = true;
    ch.c.c = over->rec.c;
    ch.over = over->rec.y;
    for (size_t k = 0; k < 4; ++k) ch.c.last[4 + k] = over->rec.y[from - 4 + k];
  }
  RunTechChain(ch, from, to);
  // A raised flag or a value within the mark's reach leaves the bars to the
  // blocks, which make them again.
  if (ch.raised) return next;
  auto settle = [&](CTechRecurrence& rec, const CTechChainRecurrence& made) {
    rec.base = to - kStep;
    std::copy(made.last, made.last + kStep, rec.y);
    rec.next = to;
  };
  settle(ra, ch.a);
  settle(rb, ch.b);
  if (over) {
    over->rec.next = to;
    over->done = to;
  }
  for (size_t t = 0; t < ch.treeCount; ++t) fused[t]->done = to;
  if (followers) followers->Take(to);
  return last;
}

// An operator tree: its other nodes first, each as a column, in the order
// a run reads them (each entered with the flags the one before left), then
// the operators over a block of bars at a time, so that the values between
// them stay in the cache.
CTechProgram::CColumn CTechProgram::Arithmetic(int32_t n, const uint8_t* fin, const uint8_t* outer, CBuffer buf,
                                               bool zero) {
  const size_t count = m_nColumnBars;
  // Only the statement's own root finishes its values; the trees below it
  // leave theirs as they are.
  constexpr size_t kBlock = 512;
  bool* const finish = m_pStrayMarks;
  m_pStrayMarks = nullptr;
  const CPostCall* const post = m_pPostCall;
  m_pPostCall = nullptr;
  CBlockSink* const sink = m_pBlockSink;
  m_pBlockSink = nullptr;
  CFollowers* const followers = m_pFollowers;
  m_pFollowers = nullptr;
  uint8_t* const conditions = m_pConditionInto;
  m_pConditionInto = nullptr;
  const std::vector<CMoreRoot>* const more = conditions ? m_pMoreRoots : nullptr;
  m_pMoreRoots = nullptr;
  std::vector<CColumn> leaves;
  std::deque<CLaterAverage> later;
  std::vector<CLaterAverage*> leafAverage;  // per leaf: the average left to the blocks, if it is one
  // A window read nowhere else is made block by block too, from its
  // argument's column, where the operators read it.
  struct CBlockWindow {
    int32_t id = 0;
    const double* x = nullptr;
    size_t length = 0;
    double period = 0.0;
    const double* mean = nullptr;  // STD's, from its MA
    const uint8_t* xf = nullptr;   // its argument's flags
    int32_t key = -1;
    // The same call read earlier in the tree, whose block this one reads.
    const CBlockWindow* same = nullptr;
    std::vector<double> values;  // the block's
  };
  std::deque<CBlockWindow> windows;
  std::vector<CBlockWindow*> leafWindow;
  // A window call kept for more than one reader (its column not made yet)
  // that only this tree reads is made a block at a time too, once: its
  // later leaves read the first one's block.
  std::vector<std::pair<int32_t, int32_t>> treeKeys;  // key, leaves
  auto countKeys = [&](auto&& self, int32_t at) -> void {
    const CNode& node = m_nodes[static_cast<size_t>(at)];
    if (node.op == ENode::kNegate || node.op == ENode::kBinary || BlockCall(at)) {
      for (int32_t a = 0; a < node.argc; ++a) self(self, node.arg[a]);
      return;
    }
    if (node.op == ENode::kVariable && m_inlineVar[static_cast<size_t>(node.var)] >= 0)
      return self(self, m_statements[static_cast<size_t>(m_inlineVar[static_cast<size_t>(node.var)])].root);
    if (node.op != ENode::kCall || node.key < 0 || m_keySlot[static_cast<size_t>(node.key)] < 0) return;
    auto it = std::find_if(treeKeys.begin(), treeKeys.end(), [&](const auto& k) { return k.first == node.key; });
    if (it == treeKeys.end())
      treeKeys.emplace_back(node.key, 1);
    else
      ++it->second;
  };
  if (!zero) countKeys(countKeys, n);
  if (more && !zero)
    for (const CMoreRoot& r : *more) countKeys(countKeys, r.root);
  auto sharedHere = [&](int32_t key) {
    if (key < 0) return false;
    const auto k = static_cast<size_t>(key);
    auto it = std::find_if(treeKeys.begin(), treeKeys.end(), [&](const auto& t) { return t.first == key; });
    // The statements made in this tree's blocks read its block too.
    const int32_t others = followers ? followers->WindowUses(key) : 0;
    return m_keySlot[k] >= 0 && it != treeKeys.end() && it->second + others == m_keyLiveUses[k] &&
           !m_slotColumn[static_cast<size_t>(m_keySlot[k])].v;
  };
  size_t held = 0;  // scratch columns the block windows hold till done
  const uint8_t* flags = fin;
  // No flag is raised from this bar on, so that the blocks past it look
  // for none.
  size_t flagsEnd = fin && fin != m_pZeros ? count : 0;
  size_t depth = 0;
  // Per IF made in the blocks, oldest first: the flags after its arguments,
  // where its value is 0 (with `zero`), or null.
  std::vector<const uint8_t*> choiceZero;
  std::vector<const uint8_t*> leafZero;            // per leaf: where its values are 0, or null
  std::vector<size_t> choiceZeroEnd, leafZeroEnd;  // and their flagsEnd
  // Per leaf: the column a REF reads and how far back, or the two columns
  // a CROSS compares (`x` and `y`), or none.
  struct CShift {
    const double* x = nullptr;
    size_t back = 0;
    bool mark = false;  // a name's REF: the mark short of the reach
    const double* y = nullptr;
  };
  std::vector<CShift> leafShift;
  size_t shifts = 0;                        // lone flag columns the REFs hold till done
  std::vector<const uint8_t*> inlineFlags;  // per name made in place: the flags after it
  // A leaf the blocks make from columns of its own (a REF read shifted, a
  // CROSS), with flags `f`, worth 0 where `zeros` (if set) is raised, and
  // no flag raised from bar `end` on.
  auto madeLeaf = [&](const CShift& shift, const uint8_t* f, const uint8_t* zeros, size_t end) {
    leafShift.push_back(shift);
    leafWindow.push_back(nullptr);
    leafAverage.push_back(nullptr);
    leafZero.push_back(zeros);
    flagsEnd = end;
    leafZeroEnd.push_back(flagsEnd);
    leaves.push_back(CColumn{nullptr, f});
    flags = f;
  };
  auto gather = [&](auto&& self, int32_t at, size_t level) -> void {
    const CNode& node = m_nodes[static_cast<size_t>(at)];
    depth = std::max(depth, level);
    const bool choice = BlockCall(at);
    if (node.op == ENode::kNegate || node.op == ENode::kBinary || choice) {
      for (int32_t a = 0; a < node.argc; ++a) self(self, node.arg[a], level + 1 + static_cast<size_t>(a));
      if (choice) {
        choiceZero.push_back(zero && flags && flags != m_pZeros ? flags : nullptr);
        choiceZeroEnd.push_back(flagsEnd);
      }
      return;
    }
    if (node.op == ENode::kNumber) return;
    if (node.op == ENode::kVariable && m_inlineVar[static_cast<size_t>(node.var)] >= 0) {
      // The name's tree in its place, its flags after it kept for its check.
      self(self, m_statements[static_cast<size_t>(m_inlineVar[static_cast<size_t>(node.var)])].root, level);
      inlineFlags.push_back(flags ? flags : m_pZeros);
      return;
    }
    // A REF of fixed reach of a field or a name is read shifted in the
    // blocks (its argument is read there anyway); its flags are made here.
    if (size_t back = 0; ShiftedRef(at, back)) {
      const CColumn x = Col(node.arg[0], nullptr, nullptr, CBuffer{});
      const uint8_t* before = flags && flags != m_pZeros ? flags : nullptr;
      uint8_t* f = TakeFlags();
      ++shifts;
      std::memset(f, 1, back);
      const uint8_t* xf = x.f;
      if (before && xf == m_pZeros) {
        // Only the flags before it, raised short of flagsEnd at most.
        const size_t end = std::max(flagsEnd, back);
        std::memcpy(f + back, before + back, end - back);
        std::memset(f + end, 0, count - end);
      } else if (before)
        OrFlags(f + back, before + back, xf + back, xf, count - back);
      else if (xf == m_pZeros)
        std::memset(f + back, 0, count - back);
      else
        OrFlags(f + back, xf + back, xf, count - back);
      madeLeaf(CShift{x.v, back}, f, zero ? f : nullptr, xf == m_pZeros ? std::max(flagsEnd, back) : count);
      return;
    }
    // A name that is a field some bars back reads the field shifted, with
    // the flags it is entered with and its own.
    if (size_t back = 0; node.op == ENode::kVariable && ShiftedField(node.var, back)) {
      const CBuffer room = TakeColumn();
      const uint8_t* f = m_varColumn[static_cast<size_t>(node.var)].f;
      if (flags && flags != m_pZeros) {
        OrFlags(room.f, flags, f, count);
        f = room.f;
      }
      madeLeaf(CShift{ShiftedField(node.var, back), back, true}, f, nullptr, count);
      return;
    }
    if (CrossOfColumns(at)) {
      const CColumn x = Col(node.arg[0], nullptr, nullptr, CBuffer{});
      const CColumn y = Col(node.arg[1], nullptr, nullptr, CBuffer{});
      uint8_t* f = TakeFlags();
      ++shifts;
      CrossFlags(x.f, y.f, flags && flags != m_pZeros ? flags : nullptr, f, count);
      madeLeaf(CShift{x.v, 0, false, y.v}, f, zero ? f : nullptr, count);
      return;
    }
    size_t length = 0;
    double period = 0.0;
    if (!zero && IsTechWindowFunction(node.code) && BlockWindow(node, length, period) &&
        (node.key < 0 || m_keySlot[static_cast<size_t>(node.key)] < 0 || sharedHere(node.key)) &&
        !m_nodeAverage[static_cast<size_t>(at)]) {
      const CBlockWindow* same = nullptr;
      for (const CBlockWindow& w : windows)
        if (node.key >= 0 && w.key == node.key && !w.same) same = &w;
      // Its argument and flags as a call entered without the flag makes
      // them; then entered with the flags before it.
      const CColumn x = same ? CColumn{same->x, same->xf} : Col(node.arg[0], nullptr, nullptr, TakeColumn());
      const CColumn args[2] = {x, CColumn{nullptr, x.f}};
      uint8_t* f = TakeColumn().f;
      held += same ? 1 : 2;
      WindowFlags(node, args, f);
      if (flags && flags != m_pZeros) OrFlags(f, flags, f, count);
      CBlockWindow& w = windows.emplace_back();
      w.id = node.code;
      w.x = x.v;
      w.xf = x.f;
      w.key = node.key;
      w.same = same;
      w.length = length;
      w.period = period;
      if (w.id == kFnStd) w.mean = StdMean(at);
      if (!same) w.values.resize(kBlock);
      if (followers && !same) followers->Share(node.key, w.values.data(), x);
      leafWindow.push_back(&w);
      leafAverage.push_back(nullptr);
      leafZero.push_back(nullptr);
      leafZeroEnd.push_back(count);
      leafShift.emplace_back();
      leaves.push_back(CColumn{nullptr, f});
      flagsEnd = count;
      flags = f;
      return;
    }
    // An average read nowhere else may finish in the blocks below, so
    // that its values are still in the cache when the operators read them.
    const bool average = node.op == ENode::kCall && (node.code == kFnSma || node.code == kFnEma);
    if (!zero && average && m_keyUses[static_cast<size_t>(node.key)] == 1) {
      m_pLater = &later.emplace_back();
      m_pLater->plainEntry = !outer || outer == m_pZeros;
    }
    // A call's values worth 0 under its flags are made so in the blocks, not
    // copied whole first.
    const bool zeroed = zero && node.op == ENode::kCall && !FromFirst(at);
    const CColumn c = Col(at, flags, outer, TakeColumn(), zero && !zeroed);
    leafZero.push_back(zeroed && c.f != m_pZeros ? c.f : nullptr);
    flagsEnd = c.f == flags ? flagsEnd : c.f == m_pZeros ? 0 : count;
    leafZeroEnd.push_back(flagsEnd);
    leafShift.emplace_back();
    m_pLater = nullptr;
    if (!later.empty() && !later.back().active) later.pop_back();
    CLaterAverage* avg = average && !later.empty() && later.back().rec.y == c.v ? &later.back() : nullptr;
    // A call kept per bar for a walk back reads its kept values at any bar.
    if (avg) avg->local = node.memo < 0;
    leafAverage.push_back(avg);
    leafWindow.push_back(nullptr);
    leaves.push_back(c);
    flags = c.f;
  };
  gather(gather, n, 0);
  std::memcpy(buf.f, flags ? flags : m_pZeros, count);
  if (more)
    for (const CMoreRoot& r : *more) {
      flags = nullptr;
      flagsEnd = 0;
      gather(gather, r.root, 0);
      std::memcpy(r.flags, flags ? flags : m_pZeros, count);
    }
  const bool wide = Wide();
  // Blocks handed on as they are made (no average waits to be read again)
  // are made past the operators' scratch, not in the column.
  const bool sinkBlocks = sink && later.empty();
  std::vector<double>& blocks = m_pPool->blocks;
  // Past the operators' scratch and the handed-on block: four rooms per IF.
  const size_t roomCount = depth + 2 + 4 * choiceZero.size();
  if (blocks.size() < roomCount * kBlock) blocks.resize(roomCount * kBlock);
  // A comparison, AND or OR at the root that finishes its values, or makes
  // a mark's conditions, is made as bits and written once.
  bool bitsRoot = BitsNode(n) && !post && !sinkBlocks && (conditions || finish);
  if (more)
    for (const CMoreRoot& r : *more) bitsRoot = bitsRoot && BitsNode(r.root);
  constexpr size_t kBitWords = tech_bits::Words(kBlock);
  std::vector<uint64_t> bitRooms((depth + 2) * kBitWords);
  auto block = [&](size_t b0, bool step) {
    const size_t len = std::min(kBlock, count - b0);
    if (step)
      for (CLaterAverage& avg : later) avg.Step(b0, len, kBlock);
    size_t leaf = 0, choice = 0, choiceRoom = 0, inlined = 0;
    int32_t nearAt = -1;  // the IF that looks for values within the mark's reach
    // The root IF offered to the sink: its sides made, not the choice.
    struct CDescribedChoice {
      CTechSummedChoice choice;
      alignas(32) double numbers[4][4];
      const uint8_t* zero = nullptr;
      bool* near = nullptr;
    } offered;
    CDescribedChoice* describe = nullptr;
    // Comparison, AND or OR node `at` over the block as bits, in the bits room
    // of its level; the values it reads are made by `values` (the blocks'
    // own walk), each where that walk makes it.
    auto evalBits = [&](auto&& self, auto&& values, int32_t at, size_t level) -> const uint64_t* {
      const CNode& node = m_nodes[static_cast<size_t>(at)];
      uint64_t* const into = bitRooms.data() + level * kBitWords;
      const size_t words = tech_bits::Words(len);
      if (node.code == kTokAnd || node.code == kTokOr) {
        const uint64_t* side[2] = {};
        for (size_t a = 0; a < 2; ++a) {
          const int32_t arg = node.arg[a];
          const size_t lvl = level + 1 + a;
          if (BitsNode(arg)) {
            side[a] = self(self, values, arg, lvl);
            continue;
          }
          uint64_t* const room = bitRooms.data() + lvl * kBitWords;
          side[a] = room;
          const CNode& x = m_nodes[static_cast<size_t>(arg)];
          if (x.op == ENode::kNumber) {
            std::fill(room, room + words, x.number != 0.0 ? ~uint64_t{0} : 0);
          } else if (x.op == ENode::kCall && x.code == kFnCross && leaf < leafShift.size() && leafShift[leaf].y &&
                     !leafZero[leaf]) {
            // A CROSS of columns, the leaf the walk would make next.
            const CShift& sh = leafShift[leaf++];
            tech_bits::Cross(sh.x, sh.y, b0, len, room, wide);
          } else {
            const double* v = values(values, arg, lvl, blocks.data() + lvl * kBlock);
            tech_bits::Compare(tech_bits::ETest::kNonZero, {v}, {v}, len, room, wide);
          }
        }
        if (node.code == kTokAnd)
          for (size_t w = 0; w < words; ++w) into[w] = side[0][w] & side[1][w];
        else
          for (size_t w = 0; w < words; ++w) into[w] = side[0][w] | side[1][w];
        return into;
      }
      alignas(32) double numbers[2][4];
      tech_bits::CSide sides[2];
      for (size_t a = 0; a < 2; ++a) {
        const int32_t arg = node.arg[a];
        if (const CNode& x = m_nodes[static_cast<size_t>(arg)]; x.op == ENode::kNumber) {
          std::fill(numbers[a], numbers[a] + 4, x.number);
          sides[a] = tech_bits::CSide{numbers[a], 0};
        } else {
          sides[a].p = values(values, arg, level + 1 + a, blocks.data() + (level + 1 + a) * kBlock);
        }
      }
      const int32_t code = node.code;
      if (code == kTokLess || code == kTokLessEqual) std::swap(sides[0], sides[1]);
      const tech_bits::ETest test = code == kTokEqual                         ? tech_bits::ETest::kEqual
                                    : code == kTokGreater || code == kTokLess ? tech_bits::ETest::kAbove
                                                                              : tech_bits::ETest::kAtLeast;
      tech_bits::Compare(test, sides[0], sides[1], len, into, wide);
      return into;
    };
    // Node `at` over the block, into `out`; gives where its values are.
    auto eval = [&](auto&& self, int32_t at, size_t level, double* out) -> const double* {
      const CNode& node = m_nodes[static_cast<size_t>(at)];
      if (node.op == ENode::kNumber) {
        std::fill(out, out + len, node.number);
        return out;
      }
      if (node.op == ENode::kCall && BlockCall(at)) {
        // The condition's comparison is made in the choice's loop; each side
        // is made in a room of its own, as no later side may overwrite it.
        double* const rooms = blocks.data() + (depth + 2 + 4 * choiceRoom++) * kBlock;
        // Described for the sum's loop instead of made here: its sides only.
        CDescribedChoice* const own = describe;
        describe = nullptr;
        alignas(32) double local[4][4];
        double(*numbers)[4] = own ? own->numbers : local;
        auto side = [&](int32_t arg, size_t lvl, size_t s, bool turn) {
          CTechChoiceSide c;
          while (turn && m_nodes[static_cast<size_t>(arg)].op == ENode::kNegate) {
            c.sign ^= uint64_t{1} << 63;
            arg = m_nodes[static_cast<size_t>(arg)].arg[0];
            ++lvl;
          }
          if (const CNode& a = m_nodes[static_cast<size_t>(arg)]; a.op == ENode::kNumber) {
            std::fill(numbers[s], numbers[s] + 4, a.number);
            c.p = numbers[s];
            c.mask = 0;
          } else {
            c.p = self(self, arg, lvl, rooms + s * kBlock);
          }
          return c;
        };
        const CNode& cond = m_nodes[static_cast<size_t>(node.arg[0])];
        const int32_t op = cond.op == ENode::kBinary ? cond.code : 0;
        CTechChoiceSide a, b;
        ETechTest test = ETechTest::kAbove;
        if (op == kTokGreater || op == kTokLess || op == kTokGreaterEqual || op == kTokLessEqual || op == kTokEqual) {
          a = side(cond.arg[0], level + 2, 0, false);
          b = side(cond.arg[1], level + 3, 1, false);
          if (op == kTokLess || op == kTokLessEqual) std::swap(a, b);
          test = op == kTokEqual                       ? ETechTest::kEqual
                 : op == kTokGreater || op == kTokLess ? ETechTest::kAbove
                                                       : ETechTest::kAtLeast;
        } else {
          // A plain condition holds above 0.
          a = side(node.arg[0], level + 1, 0, false);
          std::fill(numbers[1], numbers[1] + 4, 0.0);
          b.p = numbers[1];
          b.mask = 0;
        }
        CTechChoiceSide x = side(node.arg[1], level + 2, 2, true), y = side(node.arg[2], level + 3, 3, true);
        if (node.code == kFnIfn) std::swap(x, y);
        const size_t end = choiceZeroEnd[choice];
        const uint8_t* z = choiceZero[choice++];
        z = z && b0 < end && AnyRaised(z + b0, std::min(len, end - b0)) ? z + b0 : nullptr;
        bool* const near = at == nearAt ? &m_bInlineStray : nullptr;
        if (own) {
          own->choice = CTechSummedChoice{test, a, b, x, y};
          own->zero = z;
          own->near = near;
          return out;
        }
        TechChooseBy(test, a, b, x, y, z, out, len, wide, near);
        return out;
      }
      if (node.op == ENode::kVariable && m_inlineVar[static_cast<size_t>(node.var)] >= 0) {
        // The name's values where its flags are down, as its column holds
        // them (where they are raised, the IF that reads it makes 0); a
        // value of its own within the mark's reach sends the statement back
        // to the name's column.
        const auto var = static_cast<size_t>(node.var);
        const int32_t root = m_statements[static_cast<size_t>(m_inlineVar[var])].root;
        const uint8_t* f = inlineFlags[inlined++] + b0;
        // An IF looks as it chooses, its raised bars made 0 there.
        if (BlockCall(root)) {
          nearAt = root;
          self(self, root, level, out);
          nearAt = -1;
          return out;
        }
        m_bInlineStray |= FinishValues(self(self, root, level, out), out, f, len);
        return out;
      }
      if (node.op != ENode::kNegate && node.op != ENode::kBinary) {
        const size_t k = leaf++;
        if (CBlockWindow* w = leafWindow[k]) {
          if (w->same) return w->same->values.data();
          // Below its first whole window a window is worth 0.
          const size_t below = w->length - 1 > b0 ? std::min(len, w->length - 1 - b0) : 0;
          std::fill(w->values.data(), w->values.data() + below, 0.0);
          if (below < len)
            WindowValues(w->id, w->x, w->length, w->period, b0 + below, len - below, w->values.data() + below, wide,
                         w->mean);
          return w->values.data();
        }
        const CLaterAverage* avg = leafAverage[k];
        const double* x = avg ? avg->Values(b0) : leaves[k].v + b0;
        if (const CShift& sh = leafShift[k]; sh.y) {
          CrossBlock(sh.x, sh.y, b0, len, out, wide);
          x = out;
        } else if (sh.x) {
          if (b0 >= sh.back) {
            x = sh.x + (b0 - sh.back);
          } else {
            // Short of its reach a REF holds its argument's own value (a
            // name that is one, the mark).
            for (size_t i = 0; i < len; ++i)
              out[i] = b0 + i >= sh.back ? sh.x[b0 + i - sh.back] : sh.mark ? kTechNoValue : sh.x[b0 + i];
            x = out;
          }
        }
        if (const uint8_t* z = leafZero[k];
            z && b0 < leafZeroEnd[k] && AnyRaised(z + b0, std::min(len, leafZeroEnd[k] - b0))) {
          for (size_t i = 0; i < len; ++i) out[i] = z[b0 + i] ? 0.0 : x[i];
          return out;
        }
        return x;
      }
      auto scratch = [&](size_t l) { return blocks.data() + l * kBlock; };
      if (node.op == ENode::kNegate) {
        const double* x = self(self, node.arg[0], level + 1, scratch(level + 1));
        BlockOperator(kNegateOperator, COperands{x, nullptr, 0.0, 1}, out, len, wide);
        return out;
      }
      if (node.code == kTokAnd || node.code == kTokOr) {
        tech_bits::ToValues(evalBits(evalBits, self, at, level), nullptr, len, out, wide);
        return out;
      }
      const CNode& left = m_nodes[static_cast<size_t>(node.arg[0])];
      const CNode& right = m_nodes[static_cast<size_t>(node.arg[1])];
      COperands o;
      if (right.op == ENode::kNumber) {
        o.l = self(self, node.arg[0], level + 1, scratch(level + 1));
        o.number = right.number;
        o.shape = 1;
      } else if (left.op == ENode::kNumber) {
        o.r = self(self, node.arg[1], level + 2, scratch(level + 2));
        o.number = left.number;
        o.shape = 2;
      } else {
        o.l = self(self, node.arg[0], level + 1, scratch(level + 1));
        o.r = self(self, node.arg[1], level + 2, scratch(level + 2));
      }
      BlockOperator(node.code, o, out, len, wide);
      return out;
    };
    double* target = sinkBlocks ? blocks.data() + (depth + 1) * kBlock : buf.v + b0;
    if (bitsRoot) {
      // 0 or 1, never within the mark's reach: the mark only where raised.
      const uint64_t* bits = evalBits(evalBits, eval, n, 0);
      if (conditions)
        tech_bits::ToConditions(bits, buf.f + b0, len, conditions + b0);
      else
        tech_bits::ToValues(bits, buf.f + b0, len, target, wide);
      if (more)
        for (const CMoreRoot& r : *more)
          tech_bits::ToConditions(evalBits(evalBits, eval, r.root, 0), r.flags + b0, len, r.conditions + b0);
      if (followers) {
        followers->windowFrom = b0;
        followers->Take(b0 + len);
      }
      return;
    }
    if (sinkBlocks && !post && !finish && wide && BlockCall(n)) {
      // The sink may make the IF in its own loop; else it is made here.
      describe = &offered;
      eval(eval, n, 0, target);
      const CTechSummedChoice& c = offered.choice;
      if (offered.zero || offered.near || !sink->TakeChoice(b0, len, c, b0 < flagsEnd)) {
        TechChooseBy(c.test, c.a, c.b, c.x, c.y, offered.zero, target, len, wide, offered.near);
        sink->Take(b0, len, target);
      }
      return;
    }
    const double* v = eval(eval, n, 0, target);
    if (sinkBlocks && !post && !finish) {
      sink->Take(b0, len, v);
      return;
    }
    if (v != target) std::copy(v, v + len, target);
    if (post) {
      // The call over the block: MAX and MIN give no value where the flag
      // is raised.
      const uint8_t* f = buf.f + b0;
      const double k = post->number;
      if (post->code == kFnMax)
        for (size_t i = 0; i < len; ++i) {
          const double m = target[i] > k ? target[i] : k;
          target[i] = f[i] ? kTechNoValue : m;
        }
      else if (post->code == kFnMin)
        for (size_t i = 0; i < len; ++i) {
          const double m = target[i] < k ? target[i] : k;
          target[i] = f[i] ? kTechNoValue : m;
        }
      else
        for (size_t i = 0; i < len; ++i) target[i] = TechMath(kFnAbs, target[i]);
    }
    if (finish) *finish |= FinishValues(target, target, buf.f + b0, len);
    if (sinkBlocks) sink->Take(b0, len, target);
    if (followers) {
      followers->windowFrom = b0;
      followers->Take(b0 + len);
    }
  };
  // Two averages and the operator between them (a MACD's difference), the
  // operator's own sides and nothing else, run with what follows them in
  // one pass past the first blocks.
  const CNode& root = m_nodes[static_cast<size_t>(n)];
  auto call = [&](int32_t a) { return m_nodes[static_cast<size_t>(root.arg[a])].op == ENode::kCall; };
  bool chain = wide && !post && !sink && !zero && windows.empty() && !shifts && choiceZero.empty() &&
               leaves.size() == 2 && leafAverage[0] && leafAverage[1] && !leafZero[0] && !leafZero[1] &&
               root.op == ENode::kBinary && TechChainOperator(root.code) && call(0) && call(1);
  for (size_t b0 = 0; b0 < count; b0 += kBlock) {
    block(b0, true);
    if (!chain) continue;
    if (const size_t go = RunChain(n, *leafAverage[0], *leafAverage[1], followers, buf, finish, b0 + kBlock, kBlock)) {
      chain = false;
      b0 = go - kBlock;
    }
  }
  // An average that met the mark comes out in its own order: the blocks
  // read it again.
  bool again = false;
  for (CLaterAverage& avg : later) again |= avg.Finish();
  if (again) {
    for (CLaterAverage& avg : later) avg.Whole();
    if (finish) *finish = false;
    if (followers) followers->Again();
    for (size_t b0 = 0; b0 < count; b0 += kBlock) block(b0, false);
  }
  if (sink && !sinkBlocks) sink->Take(0, count, buf.v);
  for (size_t k = 0; k < leaves.size() - windows.size() - shifts + held; ++k) ReleaseColumn();
  for (size_t k = 0; k < shifts; ++k) ReleaseFlags();
  for (const CLaterAverage& avg : later)
    for (size_t k = 0; k < avg.columns; ++k) ReleaseColumn();
  return CColumn{bitsRoot && conditions ? nullptr : buf.v, buf.f};
}

CTechProgram::CColumn CTechProgram::CallColumns(int32_t n, const uint8_t* entered, CBuffer buf) {
  CLaterAverage* later = m_pLater;
  m_pLater = nullptr;
  CCallInto* into = m_pCallInto;
  m_pCallInto = nullptr;
  bool* const finish = m_pStrayMarks;
  m_pStrayMarks = nullptr;
  const CNode& node = m_nodes[static_cast<size_t>(n)];
  const int32_t slot = node.key >= 0 ? m_keySlot[static_cast<size_t>(node.key)] : -1;
  CBuffer out = buf;
  const int32_t id = node.code;
  const bool average = id == kFnSma || id == kFnEma;
  bool streams = false;  // an average whose argument may be made where its recurrence reads it
  if (slot >= 0) {
    const auto s = static_cast<size_t>(slot);
    if (m_slotColumn[s].v) return m_slotColumn[s];
    std::vector<double>& v = m_pPool->slotValues[s];
    std::vector<uint8_t>& f = m_pPool->slotFlags[s];
    if (f.size() < m_nColumnBars) f.resize(m_nColumnBars);
    // An average entered without the flag keeps its values where the next
    // bar reads them: where it ends flagged they are 0, and nothing reads
    // them there.
    const bool bare = !entered || std::none_of(entered, entered + m_nColumnBars, [](uint8_t e) { return e != 0; });
    // Read nowhere else and entered with the flags of the operators before
    // it only, its values where those are raised count nowhere (the
    // operators' result is raised there too): its kept ones serve.
    if (average && (bare || (later && later->plainEntry))) {
      if (bare) entered = nullptr;
      std::vector<double>& kept = m_keySeries[static_cast<size_t>(node.key)]->values;
      kept.resize(m_nColumnBars);
      out = CBuffer{kept.data(), f.data()};
      streams = later != nullptr && !into && std::all_of(node.arg + 1, node.arg + node.argc, [&](int32_t a) {
                  return m_nodes[static_cast<size_t>(a)].op == ENode::kNumber;
                });
      if (into) {
        out.v = into->into;
        into->used = true;
      }
    } else {
      if (v.size() < m_nColumnBars) v.resize(m_nColumnBars);
      out = CBuffer{v.data(), f.data()};
    }
  }
  // MAX or MIN of an operator tree and a number, or ABS of one, written
  // where the call's values go: the operators' blocks end with the call.
  // Its flags are the tree's (a number has the flags it is entered with).
  const auto operators = [&](int32_t a) {
    const ENode op = m_nodes[static_cast<size_t>(node.arg[a])].op;
    return op == ENode::kBinary || op == ENode::kNegate;
  };
  const bool extreme = (id == kFnMax || id == kFnMin) && node.argc == 2 &&
                       m_nodes[static_cast<size_t>(node.arg[1])].op == ENode::kNumber;
  if (slot < 0 && !finish && node.argc >= 1 && operators(0) && (extreme || (id == kFnAbs && node.argc == 1))) {
    const CPostCall call{id, extreme ? m_nodes[static_cast<size_t>(node.arg[1])].number : 0.0};
    m_pPostCall = &call;
    const CColumn c = Col(node.arg[0], nullptr, entered, out);
    m_pPostCall = nullptr;
    return c;
  }
  // Each argument entered with the flags the ones before it left; a number
  // where the function reads a number is not made a column.
  const bool numbers = id != kFnCross;
  CColumn args[3];
  int32_t taken = 0;
  for (int32_t a = 0; a < node.argc; ++a) {
    const uint8_t* fin = a ? args[a - 1].f : nullptr;
    if (a && numbers && m_nodes[static_cast<size_t>(node.arg[a])].op == ENode::kNumber) {
      args[a] = CColumn{nullptr, fin};
      continue;
    }
    if (a == 0 && streams && BlockArgument(node.arg[0], *later)) {
      args[0] = CColumn{nullptr, later->arg.flags};
      continue;
    }
    ++taken;
    // An average's flags are its last argument's: the first one writes
    // them where the average's go, not into room of its own to be copied.
    CBuffer room = TakeColumn();
    if (a == 0 && average && out.f) room.f = out.f;
    args[a] = Col(node.arg[a], fin, entered, room);
  }
  // Flags that stand for the whole run (none raised, or a name's) are shared,
  // not copied.
  const uint8_t* flags = out.f;
  if (average) {
    const uint8_t* last = args[node.argc - 1].f;
    bool lasting = last == m_pZeros;
    for (const CColumn& v : m_varColumn) lasting = lasting || (v.f && v.f == last);
    if (lasting && last != out.f) flags = last;
  }
  if (finish)
    WindowCall(node, args, out, finish);
  else
    CallFrom(node, args, entered, CBuffer{out.v, flags == out.f ? out.f : nullptr}, later,
             into && into->used ? &into->clean : nullptr);
  // A call left to finish later keeps its arguments' columns till then.
  if (later) taken += static_cast<int32_t>(later->arg.tookColumns);
  if (later && later->active)
    later->columns = static_cast<size_t>(taken);
  else
    for (int32_t a = 0; a < taken; ++a) ReleaseColumn();
  if (slot >= 0) m_slotColumn[static_cast<size_t>(slot)] = CColumn{out.v, flags};
  return CColumn{out.v, flags};
}

void CTechProgram::CallFrom(const CNode& node, const CColumn* args, const uint8_t* entered, CBuffer out,
                            CLaterAverage* later, size_t* keptLater) {
  const size_t count = m_nColumnBars;
  const int32_t id = node.code;
  if (IsTechWindowFunction(id)) {
    WindowCall(node, args, out);
    return;
  }
  if (id == kFnSma || id == kFnEma) {
    Average(node, args, entered, out, later, keptLater);
    return;
  }
  const CColumn& a = args[0];
  const CColumn& last = args[node.argc - 1];
  // An argument that is a number has no column.
  double number[3] = {};
  for (int32_t k = 0; k < node.argc; ++k) number[k] = m_nodes[static_cast<size_t>(node.arg[k])].number;
  // `fn` with argument k read at a bar: its column, or the number it is;
  // chosen once, so that the loops have no branch but the selections they
  // make (which then need none either).
  auto with = [&](int32_t k, auto&& fn) {
    if (const double* column = args[k].v)
      fn([column](size_t j) { return column[j]; });
    else
      fn([n = number[k]](size_t) { return n; });
  };
  switch (id) {
    case kFnMax:
    case kFnMin: {
      const uint8_t* bf = args[1].f;
      with(1, [&](auto y) {
        if (id == kFnMax)
          for (size_t j = 0; j < count; ++j) {
            const double p = a.v[j], q = y(j);
            const double m = p > q ? p : q;
            out.v[j] = bf[j] ? kTechNoValue : m;
          }
        else
          for (size_t j = 0; j < count; ++j) {
            const double p = a.v[j], q = y(j);
            const double m = p < q ? p : q;
            out.v[j] = bf[j] ? kTechNoValue : m;
          }
      });
      break;
    }
    case kFnRef: {
      const CColumn& p = args[1];
      const double fixed = m_nodes[static_cast<size_t>(node.arg[1])].number;
      if (!p.v && fixed > 0 && fixed < static_cast<double>(count)) {
        // A fixed reach: the column shifted, flagged below it (the bars j
        // below n are those below its whole or part).
        const auto back = static_cast<size_t>(std::ceil(fixed));
        const double* __restrict x = a.v;
        const uint8_t* __restrict xf = a.f;
        const uint8_t* __restrict pf = p.f;
        double* __restrict v = out.v;
        uint8_t* __restrict f = out.f;
        for (size_t j = 0; j < back; ++j) {
          v[j] = x[j];
          f[j] = 1;
        }
        for (size_t j = back; j < count; ++j) {
          v[j] = x[j - back];
          f[j] = static_cast<uint8_t>(pf[j] | xf[j - back]);
        }
        return;
      }
      for (size_t j = 0; j < count; ++j) {
        const double n = p.v ? p.v[j] : fixed;
        uint8_t f = p.f[j];
        double v = a.v[j];
        if (!(n > 0)) {
          // The argument again at this bar.
        } else if (static_cast<double>(j) < n) {
          f = 1;
        } else {
          const size_t k = j - static_cast<size_t>(std::ceil(n));
          v = a.v[k];
          f = static_cast<uint8_t>(f | a.f[k]);
        }
        out.v[j] = v;
        out.f[j] = f;
      }
      return;
    }
    case kFnIf:
    case kFnIfn:
      with(1, [&](auto yes) {
        with(2, [&](auto no) {
          // IFN is IF with its branches swapped.
          const bool on = id == kFnIf;
          for (size_t j = 0; j < count; ++j) {
            const double p = yes(j), q = no(j);
            out.v[j] = (a.v[j] > 0.0) == on ? p : q;
          }
        });
      });
      break;
    case kFnRange:
      with(1, [&](auto low) {
        with(2, [&](auto high) {
          for (size_t j = 0; j < count; ++j) {
            const double x = a.v[j], p = low(j), q = high(j);
            out.v[j] = ((x > p) & (x < q)) ? 1.0 : 0.0;
          }
        });
      });
      break;
    case kFnCross: {
      // Both arguments one bar back too, entered with the flag as it stands.
      const CColumn& b = args[1];
      out.v[0] = 0.0;
      out.f[0] = b.f[0];
      // Both comparisons at every bar, so that the loop runs in registers.
      const double* __restrict x = a.v;
      const double* __restrict y = b.v;
      double* __restrict v = out.v;
      for (size_t j = 1; j < count; ++j) v[j] = ((x[j - 1] < y[j - 1]) & (x[j] > y[j])) ? 1.0 : 0.0;
      OrFlags(out.f + 1, b.f + 1, b.f, count - 1);
      return;
    }
    default: {
      // The function chosen once for the column, not at every bar.
      auto run = [&](auto fn) {
        for (size_t j = 0; j < count; ++j) out.v[j] = fn(a.v[j]);
      };
      if (id == kFnAbs)
        run([](double x) { return TechMath(kFnAbs, x); });
      else if (id == kFnSqrt)
        run([](double x) { return TechMath(kFnSqrt, x); });
      else
        run([id](double x) { return TechMath(id, x); });
      break;
    }
  }
  std::memcpy(out.f, last.f, count);
}

void CTechProgram::Average(const CNode& node, const CColumn* args, const uint8_t* entered, CBuffer out,
                           CLaterAverage* later, size_t* keptLater) {
  const size_t count = m_nColumnBars;
  const auto key = static_cast<size_t>(node.key);
  CTechFormula::CSeries& s = *m_keySeries[key];
  // The kept values: the first evaluation's at each bar, 0 where it ended
  // with the flag raised.
  const bool first = !m_keyStored[key];
  if (first) {
    s.values.resize(count);
    s.present.assign(count, 1);
    m_keyStored[key] = 1;
  }
  double* kept = s.values.data();
  const bool sma = node.code == kFnSma;
  const CColumn& x = args[0];
  const CColumn& n = args[1];
  const CColumn& last = args[node.argc - 1];
  const double nFixed = m_nodes[static_cast<size_t>(node.arg[1])].number;
  const double mFixed = sma ? m_nodes[static_cast<size_t>(node.arg[2])].number : 0.0;
  const double* mv = sma ? args[2].v : nullptr;
  // An argument made where the recurrence reads it (no column), unless the
  // average wants it whole after all.
  CTechBlockArgument* streamed = later && !x.v ? &later->arg : nullptr;
  const double* xv = x.v;
  auto whole = [&] {
    const CBuffer column = TakeColumn();
    streamed->Make(0, count, column.v);
    ++streamed->tookColumns;
    streamed = nullptr;
    xv = column.v;
  };
  auto step = [&](size_t j, double previous) {
    return AverageStep(sma, xv[j], n.v ? n.v[j] : nFixed, mv ? mv[j] : mFixed, j, previous);
  };
  // The bars after the last one whose kept value the flags made 0 build on
  // one another alone: with a fixed period not too long, they run as a
  // linear recurrence.
  size_t regular = count;
  if (first && !n.v && !mv) regular = last.f == m_pZeros && !entered ? 0 : AfterLastRaised(last.f, entered, count);
  double a = 0.0, b = 0.0;
  if (sma) {
    a = (nFixed - mFixed) / nFixed;
    b = mFixed / nFixed;
  } else {
    b = 2.0 / (nFixed + 1.0);
    a = 1.0 - b;
  }
  // A slow average (a near 1) carries each rounding long: it keeps its own
  // order.
  const bool fast = regular + 8 < count && a > 0.0 && a < 0.999 && b > 0.0 && std::isfinite(b);
  const size_t exactTo = fast ? regular + 1 : count;
  if (streamed && (!fast || exactTo > 2 * kColumnBlock)) whole();
  if (streamed) {
    streamed->Feed(0, exactTo);
    xv = streamed->ring.data();
  }
  double previous = kTechNoValue;
  auto exact = [&](size_t from, size_t to) {
    for (size_t j = from; j < to; ++j) {
      const double v = step(j, previous);
      out.v[j] = v;
      if (first) kept[j] = (last.f[j] || (entered && entered[j])) ? 0.0 : v;
      previous = kept[j];
    }
  };
  exact(0, exactTo);
  // No room: the caller shares the last argument's flags.
  if (out.f && out.f != last.f) std::memcpy(out.f, last.f, count);
  if (!fast) return;
  // Built on the mark, the next bar starts afresh: no recurrence runs
  // through it.
  if (IsTechNoValue(previous)) {
    if (streamed) whole();
    exact(exactTo, count);
    return;
  }
  if (streamed && !(first && out.v == kept)) whole();
  CLaterAverage run;
  run.rec = CTechRecurrence(xv, out.v, exactTo, count, a, b);
  run.sma = sma;
  run.n = nFixed;
  run.m = mFixed;
  run.previous = previous;
  run.active = true;
  if (later && first && out.v == kept) {
    const size_t took = later->arg.tookColumns;
    if (streamed) {
      run.streamed = true;
      run.arg = std::move(later->arg);
    }
    *later = std::move(run);
    later->arg.tookColumns = took;
    return;
  }
  // The mark itself as a value restarts the average: rare, and left to its
  // own order.
  run.Finish();
  if (out.v != kept && !keptLater) std::copy(out.v + exactTo, out.v + count, kept + exactTo);
  // Past the last raised bar, the recurrence saw every value.
  if (keptLater && !run.rec.mark) *keptLater = exactTo;
}

bool CTechProgram::BlockArgument(int32_t n, CLaterAverage& later) {
  CTechBlockArgument& arg = later.arg;
  arg = CTechBlockArgument{};
  const CNode* root = &m_nodes[static_cast<size_t>(n)];
  const auto operators = [&](const CNode& c) { return c.op == ENode::kBinary || c.op == ENode::kNegate; };
  // MAX or MIN with a number, or ABS, of an operator tree, as the
  // operators' blocks end with it. A call kept for other reads is read where
  // one of them made it already; else it is made here again (from columns
  // these blocks read anyway), and by the others where they need it.
  if (root->op == ENode::kCall) {
    if (const int32_t slot = root->key >= 0 ? m_keySlot[static_cast<size_t>(root->key)] : -1;
        slot >= 0 && m_slotColumn[static_cast<size_t>(slot)].v)
      return false;
    const CNode& inner = m_nodes[static_cast<size_t>(root->arg[0])];
    const bool extreme = (root->code == kFnMax || root->code == kFnMin) && root->argc == 2 &&
                         m_nodes[static_cast<size_t>(root->arg[1])].op == ENode::kNumber;
    if (!operators(inner) || !(extreme || (root->code == kFnAbs && root->argc == 1))) return false;
    arg.post = root->code;
    if (extreme) arg.postNumber = m_nodes[static_cast<size_t>(root->arg[1])].number;
    root = &inner;
  }
  if (!operators(*root)) return false;
  // The leaves' flags, each entered with those before it: a name's own
  // (one name at most, so that none are made), those of REFs of fields (the
  // bars short of the longest reach), or none raised.
  const uint8_t* flags = nullptr;
  size_t reach = 0;
  size_t held = 0;
  auto walk = [&](auto&& self, const CNode& node) -> bool {
    CTechBlockArgument::CItem it;
    switch (node.op) {
      case ENode::kNumber:
        it.kind = CTechBlockArgument::EItem::kNumber;
        it.number = node.number;
        break;
      case ENode::kPrice: it.column = m_pFields[node.code - 1]; break;
      case ENode::kVariable: {
        const auto var = static_cast<size_t>(node.var);
        const CColumn& c = m_varColumn[var];
        size_t shift = 0;
        const double* shifted = ShiftedField(node.var, shift);
        if (!m_varPlain[var] || !(c.v || shifted) || (flags && flags != c.f) || reach) return false;
        it.column = c.v;
        flags = c.f;
        if (shifted) {
          // Short of the reach it holds the mark (`own` null).
          it.kind = CTechBlockArgument::EItem::kShifted;
          it.column = shifted;
          it.back = shift;
          break;
        }
        // A name that is REF of a field at a fixed reach holds the field's
        // values shifted where it has values (none of them the mark).
        int32_t definition = -1, definitions = 0;
        for (const CStatement& st : m_statements)
          if (st.var == node.var && st.root >= 0) {
            definition = st.root;
            ++definitions;
          }
        size_t back = 0;
        if (definitions == 1 && ShiftedRef(definition, back)) {
          const CNode& field = m_nodes[static_cast<size_t>(m_nodes[static_cast<size_t>(definition)].arg[0])];
          if (field.op == ENode::kPrice && m_pFields[field.code - 1]) {
            it.kind = CTechBlockArgument::EItem::kShifted;
            it.own = c.v;
            it.back = back;
            it.column = m_pFields[field.code - 1];
          }
        }
        break;
      }
      case ENode::kNegate:
      case ENode::kBinary:
        for (int32_t a = 0; a < node.argc; ++a)
          if (!self(self, m_nodes[static_cast<size_t>(node.arg[a])])) return false;
        it.kind = node.op == ENode::kNegate ? CTechBlockArgument::EItem::kNegate : CTechBlockArgument::EItem::kBinary;
        it.code = node.code;
        break;
      case ENode::kCall: {
        // A REF of a field at a fixed reach holds the field's own value short
        // of it, as the operators' blocks read it.
        size_t back = 0;
        if (flags || !ShiftedRef(static_cast<int32_t>(&node - m_nodes.data()), back)) return false;
        const CNode& field = m_nodes[static_cast<size_t>(node.arg[0])];
        if (field.op != ENode::kPrice) return false;
        it.kind = CTechBlockArgument::EItem::kShifted;
        it.column = it.own = m_pFields[field.code - 1];
        it.back = back;
        reach = std::max(reach, back);
        break;
      }
    }
    if ((it.kind == CTechBlockArgument::EItem::kColumn || it.kind == CTechBlockArgument::EItem::kShifted) && !it.column)
      return false;
    // Values held at once: one more per leaf, one fewer per operator.
    if (it.kind == CTechBlockArgument::EItem::kBinary)
      --held;
    else if (it.kind != CTechBlockArgument::EItem::kNegate)
      arg.depth = std::max(arg.depth, ++held);
    arg.items.push_back(it);
    return arg.depth <= 16;
  };
  if (!walk(walk, *root)) {
    arg = CTechBlockArgument{};
    return false;
  }
  if (reach) {
    // Raised short of the reach: room of the run's, held with the average's.
    uint8_t* f = TakeColumn().f;
    ++arg.tookColumns;
    std::memset(f, 1, reach);
    std::memset(f + reach, 0, m_nColumnBars - reach);
    flags = f;
  }
  arg.flags = flags ? flags : m_pZeros;
  arg.count = m_nColumnBars;
  arg.wide = Wide();
  arg.scratch.resize(arg.depth * CTechBlockArgument::kBlock);
  arg.ring.resize(CTechBlockArgument::kBlock + 4 * CTechRecurrence::kStep);
  return true;
}

bool CTechProgram::BlockWindow(const CNode& node, size_t& length, double& period) const {
  const int32_t id = node.code;
  if (node.op != ENode::kCall || !(id == kFnMa || id == kFnSum || id == kFnHhv || id == kFnLlv || id == kFnStd) ||
      !FixedArg(node.arg[1], period))
    return false;
  const double count = CTechWindow(id, period).Count();
  const double whole = WindowLength(count);
  if (count == 0.0 || whole > static_cast<double>(m_nColumnBars)) return false;
  length = static_cast<size_t>(whole);
  return true;
}

void CTechProgram::WindowValues(int32_t id, const double* x, size_t length, double period, size_t j0, size_t m,
                                double* acc, bool wide, const double* mean) {
  const double* xs = x + j0;
  if (id == kFnStd && mean) {
    mean += j0;
#if defined(CV_TECH_AVX2)
    if (wide) {
      const size_t done = WideStdFromMean(xs, length, m, mean, acc, period);
      xs += done;
      acc += done;
      mean += done;
      m -= done;
    }
#endif
    ProgramStdFromMean(xs, length, m, mean, acc, period);
    return;
  }
#if defined(CV_TECH_AVX2)
  if (wide && (id == kFnHhv || id == kFnLlv)) {
    // Long extremes from the extremes of pairs, the rest as below.
    const size_t paired = TechPairedExtremes(id == kFnHhv, xs, length, m, acc);
    xs += paired;
    acc += paired;
    m -= paired;
  }
  if (wide) {
    const double divisor = id == kFnMa || id == kFnStd ? period : 0.0;
    size_t done = 0;
    // The extremes by the processor's own maximum and minimum.
    if (id == kFnHhv)
      done = WideWindowBlock<1>(xs, length, m, acc, -DBL_MAX, divisor);
    else if (id == kFnLlv)
      done = WideWindowBlock<2>(xs, length, m, acc, DBL_MAX, divisor);
    else if (id == kFnStd)
      done = WideWindowBlock<3>(xs, length, m, acc, 0.0, divisor);
    else
      done = WideWindowBlock<0>(xs, length, m, acc, 0.0, divisor);
    xs += done;
    acc += done;
    m -= done;
  }
#else
  (void)wide;
#endif
  switch (id) {
    case kFnHhv: ProgramWindowBlock<CHighOp>(xs, length, m, acc, -DBL_MAX); break;
    case kFnLlv: ProgramWindowBlock<CLowOp>(xs, length, m, acc, DBL_MAX); break;
    case kFnStd: ProgramStdBlock(xs, length, m, acc, period); break;
    default: ProgramWindowBlock<CSumOp>(xs, length, m, acc, 0.0, id == kFnMa ? period : 0.0); break;
  }
}

void CTechProgram::WindowCall(const CNode& node, const CColumn* args, CBuffer out, bool* finish) {
  const size_t count = m_nColumnBars;
  const CColumn& x = args[0];
  const CColumn& p = args[1];
  double period = 0.0;
  const bool fixed = FixedArg(node.arg[1], period);
  CTechWindow window(node.code, period);
  const double fixedLength = fixed ? WindowLength(window.Count()) : 0.0;
  WindowFlags(node, args, out.f);
  // The values, where they count.
  const int32_t id = node.code;
  size_t length = 0;
  if (BlockWindow(node, length, period)) {
    const size_t from = length - 1;
    std::fill(out.v, out.v + from, 0.0);
    const bool wide = Wide();
    const double* mean = id == kFnStd ? StdMean(static_cast<int32_t>(&node - m_nodes.data())) : nullptr;
    // A statement's own root marks its raised bars block by block too.
    if (finish) *finish |= FinishValues(out.v, out.v, out.f, from);
    for (size_t j0 = from; j0 < count; j0 += kColumnBlock) {
      const size_t block = std::min(kColumnBlock, count - j0);
      WindowValues(id, x.v, length, period, j0, block, out.v + j0, wide, mean);
      if (finish) *finish |= FinishValues(out.v + j0, out.v + j0, out.f + j0, block);
    }
    return;
  }
  for (size_t j = 0; j < count; ++j) {
    if (out.f[j]) {
      out.v[j] = 0.0;
      continue;
    }
    if (!fixed) window = CTechWindow(id, p.v[j]);
    window.Restart();
    const auto length = static_cast<size_t>(fixed ? fixedLength : WindowLength(window.Count()));
    for (size_t i = 0; i < length; ++i) window.Take(x.v[j - i], static_cast<int32_t>(i));
    out.v[j] = window.Result();
  }
  if (finish) *finish |= FinishValues(out.v, out.v, out.f, count);
}

void CTechProgram::WindowFlags(const CNode& node, const CColumn* args, uint8_t* flags) {
  const size_t count = m_nColumnBars;
  const CColumn& x = args[0];
  const CColumn& p = args[1];
  CBuffer out{nullptr, flags};
  double period = 0.0;
  const bool fixed = FixedArg(node.arg[1], period);
  const double fixedLength = fixed ? WindowLength(CTechWindow(node.code, period).Count()) : 0.0;
  // The walk back raises the flag short of bars, or at a bar whose value
  // raised it.
  if (fixed) {
    // Bars below the length, and each flagged value's next length - 1 bars.
    const size_t reach = fixedLength < static_cast<double>(count) ? static_cast<size_t>(fixedLength) : count;
    const size_t below = reach > 0 ? reach - 1 : 0;
    std::memset(out.f, 1, below);
    // Flags never raised (a price field's) are not read.
    if (p.f == m_pZeros)
      std::memset(out.f + below, 0, count - below);
    else
      std::memcpy(out.f + below, p.f + below, count - below);
    if (reach < count || fixedLength <= static_cast<double>(count)) {
      // Past the last raised value and a window after it, nothing changes.
      const size_t raised = x.f == m_pZeros ? 0 : AfterLastRaised(x.f, nullptr, count);
      const size_t upto = raised == 0 ? 0 : std::min(count, raised - 1 + reach);
      size_t lastFlag = SIZE_MAX;
      for (size_t j = 0; j < upto; ++j) {
        if (lastFlag != SIZE_MAX && lastFlag + reach > j) out.f[j] = 1;
        if (x.f[j]) lastFlag = j;
      }
    } else {
      std::memset(out.f, 1, count);
    }
  } else {
    size_t lastFlag = SIZE_MAX;  // the newest bar before j whose value raised it
    for (size_t j = 0; j < count; ++j) {
      const double c = CTechWindow(node.code, p.v[j]).Count();
      if (c == 0.0) throw CRefuseColumns();
      const double length = WindowLength(c);
      const auto reach = static_cast<double>(j + 1);
      const bool shortfall = reach < length;
      const bool raised = lastFlag != SIZE_MAX && static_cast<double>(lastFlag) + length >= reach;
      out.f[j] = static_cast<uint8_t>(p.f[j] | (shortfall || raised ? 1 : 0));
      if (x.f[j]) lastFlag = j;
    }
  }
}

CTechProgram::CColumn CTechProgram::WindowFromFirst(int32_t n, const uint8_t* fin, CBuffer out) {
  const CNode& node = m_nodes[static_cast<size_t>(n)];
  const size_t count = m_nColumnBars;
  const int32_t id = node.code;
  // A statement's own root marks its raised bars as it goes.
  bool* const finish = m_pStrayMarks;
  m_pStrayMarks = nullptr;
  // The argument at this bar, entered with the flags as they stand, and at
  // the bars before, entered without (the walk stops where one raises it).
  // Where the two are the same, an operator tree's values are walked in its
  // blocks, never written whole.
  const bool twice = fin && std::any_of(fin, fin + count, [](uint8_t f) { return f != 0; });
  const CNode& arg = m_nodes[static_cast<size_t>(node.arg[0])];
  const bool inBlocks = !twice && (arg.op == ENode::kBinary || arg.op == ENode::kNegate || BlockCall(node.arg[0]));
  const CBuffer column = TakeColumn();
  CColumn now{nullptr, column.f};
  CColumn before = now;
  // Other sums than exact ones are kept in extended precision.
  constexpr double kExact = kExactSums;
  auto whole = [](double v) { return std::fabs(v) < kExact / 2 && v == std::trunc(v); };
  const bool high = id == kFnHhvBars, up = id == kFnUpNDay;
  const double start = id == kFnHhv ? -DBL_MAX : id == kFnLlv ? DBL_MAX : 0.0;
  double period = 0.0;
  FixedArg(node.arg[1], period);
  // The stretch of bars since the last one whose value raised the flag:
  // its sums, its extreme; the newest of its highest (lowest) values that
  // is a number, and where; whether it rises (falls) bar by bar, and its
  // newest value.
  // For the deviations, which infinities and NaNs the stretch holds; for
  // WMA, its length and the sum of each value times its bars back.
  struct CStretch {
    bool empty = true, exact = true;
    double sum = 0.0, magnitude = 0.0, best = 0.0;
    long double wide = 0.0L;
    bool hasTop = false, steady = true;
    double top = 0.0, newest = 0.0;
    size_t topAt = 0;
    bool hasNan = false, hasUp = false, hasDown = false;
    size_t length = 0;
    long double weighted = 0.0L;
  } stretch;
  stretch.best = start;
  // One loop per kind of walk, each with only its own work per bar, over
  // bars [j0, j1) whose values at this bar are xs[j - j0]; the stretch is
  // held in locals meanwhile, which the writes to the output cannot touch.
  enum EWalk { kSums, kDeviations, kWeighted, kExtremes, kPlaces, kDays };
  [[maybe_unused]] const bool wideSums = Wide();
  // Bars the exact steps made: whole numbers below 2^53 (for an MA, divided
  // by 0: infinite or NaN), so none within the mark's reach, and none
  // raised: nothing there for FinishValues to do.
  size_t checkedFrom = 0, checkedTo = 0;
  auto walk = [&](auto kind, size_t j0, size_t j1, const double* xs) {
    bool empty = stretch.empty, exact = stretch.exact;
    double sum = stretch.sum, magnitude = stretch.magnitude, best = stretch.best;
    long double wide = stretch.wide;
    bool hasTop = stretch.hasTop, steady = stretch.steady;
    double top = stretch.top, newest = stretch.newest;
    size_t topAt = stretch.topAt;
    bool hasNan = stretch.hasNan, hasUp = stretch.hasUp, hasDown = stretch.hasDown;
    size_t length = stretch.length;
    long double weighted = stretch.weighted;
    constexpr EWalk k = decltype(kind)::value;
    constexpr bool extreme = k == kExtremes, bars = k == kPlaces, days = k == kDays;
    constexpr bool deviation = k == kDeviations, weighting = k == kWeighted;
    // A plain sum (or MA) over stretches without a raised bar runs eight
    // exact bars a step where it can.
    constexpr bool plain = k == kSums;
    const bool steps = plain && !twice && (id == kFnSum || id == kFnMa);
    for (size_t j = j0; j < j1; ++j) {
      if constexpr (plain) {
        if (steps && j > 0 && !empty && exact && j + 8 <= j1) {
          size_t made = 0;
#if defined(CV_TECH_AVX2)
          if (wideSums) {
            made = WideExactSums(xs + (j - j0), now.f + j, out.v + j, out.f + j, j1 - j, sum, magnitude, period,
                                 id == kFnMa);
          } else
#endif
          {
            uint64_t raised = 0;
            std::memcpy(&raised, now.f + j, 8);
            if (!raised && ExactSumStep(xs + (j - j0), out.v + j, sum, magnitude, period, id == kFnMa)) {
              std::memset(out.f + j, 0, 8);
              made = 8;
            }
          }
          if (made) {
            if (checkedTo <= checkedFrom) {
              checkedFrom = j;
              checkedTo = j + made;
            } else if (checkedTo == j) {
              checkedTo = j + made;
            }
            // Every sum so far is exact, in extended precision too.
            wide = static_cast<long double>(sum);
            j += made - 1;
            continue;
          }
        }
      }
      const double x = xs[j - j0];
      const bool alone = j == 0 || now.f[j] || empty;
      const uint8_t f = j == 0 ? now.f[0] : 0;
      double v = 0.0;
      if constexpr (bars) {
        // The walk back keeps the newest of equal extremes, never moves to a
        // NaN, and stays on the bar's own NaN.
        const bool older = !alone && hasTop && (high ? top > x : top < x);
        v = older ? static_cast<double>(j - topAt) : 0.0;
      } else if constexpr (days) {
        v = alone || (steady && (up ? x > newest : x < newest)) ? 1.0 : 0.0;
      } else if constexpr (extreme) {
        const double first = id == kFnHhv ? (start <= x ? x : start) : (start >= x ? x : start);
        // The oldest of equal extremes wins, as the walk back leaves it.
        if (alone)
          v = first;
        else
          v = id == kFnHhv ? (x > best ? x : best) : (x < best ? x : best);
      } else {
        if (alone)
          v = 0.0 + x;
        else if (exact && whole(x) && magnitude + std::fabs(x) < kExact)
          v = (0.0 + x) + sum;
        else
          v = static_cast<double>(static_cast<long double>(x) + wide);
        if (id == kFnMa) {
          v = v / period;
        } else if constexpr (deviation) {
          // Over no values the mean is infinite (or NaN): each distance from
          // it is infinite unless a value is NaN or the same infinity.
          const double mean = v / period;
          const bool nan =
              std::isnan(mean) || std::isnan(x) || x == mean || (!alone && (hasNan || (mean > 0 ? hasUp : hasDown)));
          const double spread = (nan ? std::nan("") : HUGE_VAL) / period;
          v = id == kFnStd ? std::sqrt(spread) : spread;
        } else if constexpr (weighting) {
          // The bar's own value weighs 0, each older one minus its bars back.
          const double own = 0.0 + x * period;
          const auto bars = static_cast<long double>(alone ? 1 : length + 1);
          v = static_cast<double>((alone ? static_cast<long double>(own) : static_cast<long double>(own) - weighted)) /
              static_cast<double>(bars * (bars + 1) / 2);
        }
      }
      out.v[j] = f ? 0.0 : v;
      out.f[j] = f;
      // The stretch the next bar walks back over.
      if (before.f[j]) {
        empty = true;
        exact = true;
        sum = magnitude = 0.0;
        wide = 0.0L;
        best = start;
        hasTop = false;
        steady = true;
        hasNan = hasUp = hasDown = false;
        length = 0;
        weighted = 0.0L;
        continue;
      }
      const double y = twice ? before.v[j] : x;
      if constexpr (bars) {
        if (!std::isnan(y) && (!hasTop || (high ? y >= top : y <= top))) {
          top = y;
          topAt = j;
          hasTop = true;
        }
      } else if constexpr (days) {
        if (!empty) steady = steady && (up ? y > newest : y < newest);
        newest = y;
      } else if constexpr (extreme) {
        if (id == kFnHhv ? y > best : y < best) best = y;
      } else {
        sum += y;
        magnitude += std::fabs(y);
        wide += static_cast<long double>(y);
        exact = exact && whole(y);
        if constexpr (deviation) {
          hasNan = hasNan || std::isnan(y);
          hasUp = hasUp || y == HUGE_VAL;
          hasDown = hasDown || y == -HUGE_VAL;
        } else if constexpr (weighting) {
          ++length;
          weighted += wide;
        }
      }
      empty = false;
    }
    stretch = CStretch{empty, exact,  sum,   magnitude, best,  wide,    hasTop, steady,
                       top,   newest, topAt, hasNan,    hasUp, hasDown, length, weighted};
  };
  using W = EWalk;
  auto run = [&](size_t j0, size_t j1, const double* xs) {
    if (id == kFnHhv || id == kFnLlv)
      walk(std::integral_constant<W, kExtremes>(), j0, j1, xs);
    else if (id == kFnHhvBars || id == kFnLlvBars)
      walk(std::integral_constant<W, kPlaces>(), j0, j1, xs);
    else if (id == kFnUpNDay || id == kFnDownNDay)
      walk(std::integral_constant<W, kDays>(), j0, j1, xs);
    else if (id == kFnStd || id == kFnAveDev)
      walk(std::integral_constant<W, kDeviations>(), j0, j1, xs);
    else if (id == kFnWma)
      walk(std::integral_constant<W, kWeighted>(), j0, j1, xs);
    else
      walk(std::integral_constant<W, kSums>(), j0, j1, xs);
    if (finish) {
      const bool made = checkedTo > checkedFrom;
      const bool head = FinishValues(out.v + j0, out.v + j0, out.f + j0, (made ? checkedFrom : j1) - j0);
      const bool tail = made && FinishValues(out.v + checkedTo, out.v + checkedTo, out.f + checkedTo, j1 - checkedTo);
      *finish |= head || tail;
    }
    checkedFrom = checkedTo = 0;
  };
  // A block of an IF's values made in the sum's own loop where every sum
  // there is exact, as the eight-bar steps make them: none is within the
  // mark's reach then, and none raised.
  auto fused = [&](size_t b0, size_t len, const CTechSummedChoice& choice, bool raised) {
    if ((id != kFnSum && id != kFnMa) || !wideSums || b0 == 0 || stretch.empty || !stretch.exact ||
        (raised && AnyRaised(now.f + b0, len)))
      return false;
    double sum = stretch.sum, magnitude = stretch.magnitude;
    if (!TechExactSumOfChoice(choice, out.v + b0, out.f + b0, len, sum, magnitude, period, id == kFnMa)) return false;
    stretch.sum = sum;
    stretch.magnitude = magnitude;
    stretch.wide = static_cast<long double>(sum);
    return true;
  };
  if (inBlocks) {
    struct CWalkSink final : CBlockSink {
      decltype(run)* walker = nullptr;
      decltype(fused)* fuser = nullptr;
      void Take(size_t b0, size_t len, const double* v) override { (*walker)(b0, b0 + len, v); }
      bool TakeChoice(size_t b0, size_t len, const CTechSummedChoice& choice, bool raised) override {
        return (*fuser)(b0, len, choice, raised);
      }
    } sink;
    sink.walker = &run;
    sink.fuser = &fused;
    m_pBlockSink = &sink;
    Col(node.arg[0], fin, nullptr, column, true);
    m_pBlockSink = nullptr;
  } else {
    now = Col(node.arg[0], fin, nullptr, column, true);
    before = now;
    if (twice) before = Col(node.arg[0], nullptr, nullptr, TakeColumn());
    run(0, count, now.v);
  }
  if (twice) ReleaseColumn();
  ReleaseColumn();
  return CColumn{out.v, out.f};
}

void CTechProgram::Mark(const CStatement& st, CTechOutput* out) {
  const size_t count = m_nColumnBars;
  const CNode& root = m_nodes[static_cast<size_t>(st.root)];
  CColumn args[3];
  // A number argument is read as it stands (it has the flags it is
  // entered with), not made a column.
  double number[3] = {};
  int32_t taken = 0;
  // A shape's condition that is a comparison, AND or OR is read as the
  // conditions it is made as (0 where the flag is raised), not as values.
  const uint8_t* condition = nullptr;
  bool madeCondition = false;
  for (int32_t a = 0; a < root.argc; ++a) {
    const uint8_t* fin = a ? args[a - 1].f : nullptr;
    const CNode& arg = m_nodes[static_cast<size_t>(root.arg[a])];
    if (a && arg.op == ENode::kNumber) {
      number[a] = arg.number;
      args[a] = CColumn{nullptr, fin ? fin : m_pZeros};
      continue;
    }
    if (a == 0 && out && st.kind == kTechStmtShape) {
      if (arg.op == ENode::kVariable && m_varCondition[static_cast<size_t>(arg.var)]) {
        condition = m_varCondition[static_cast<size_t>(arg.var)];
        args[0] = CColumn{nullptr, m_varColumn[static_cast<size_t>(arg.var)].f};
        continue;
      }
      if (BitsNode(root.arg[0])) {
        uint8_t* const made = TakeFlags();
        madeCondition = true;
        ++taken;
        m_pConditionInto = made;
        args[0] = Col(root.arg[0], nullptr, nullptr, TakeColumn(), false);
        m_pConditionInto = nullptr;
        if (!args[0].v) condition = made;
        continue;
      }
    }
    ++taken;
    // A shape read from a call entered with the flag raised is the call's
    // 0, as a run bar by bar reads it.
    const bool zero = st.kind == kTechStmtText || (a == 2 && st.kind == kTechStmtShape);
    args[a] = Col(root.arg[a], fin, nullptr, TakeColumn(), zero);
  }
  if (out) {
    const bool shape = st.kind == kTechStmtShape;
    const size_t at = out->m_values.size();
    out->m_values.resize(at + count);
    out->m_noValue.resize(at + count);
    out->m_conditions.resize(at + count);
    if (shape) out->m_shapes.resize(at + count);
    // The records' rooms held here: a byte store could otherwise be taken
    // to move them, which would be read again after each.
    const double* __restrict c = args[0].v;
    double* __restrict values = out->m_values.data() + at;
    uint8_t* __restrict none = out->m_noValue.data() + at;
    uint8_t* __restrict conditions = out->m_conditions.data() + at;
    // `fn` with argument k read at a bar: its column, or the number it is.
    auto with = [&](int32_t k, auto&& fn) {
      if (const double* column = args[k].v)
        fn([column](size_t j) { return column[j]; });
      else
        fn([n = number[k]](size_t) { return n; });
    };
    if (shape) {
      int32_t* __restrict shapes = out->m_shapes.data() + at;
      const uint8_t* __restrict flags = args[2].f;
      with(1, [&](auto p) {
        if (const uint8_t* __restrict made = condition)
          for (size_t j = 0; j < count; ++j) {
            const uint8_t f = flags[j];
            conditions[j] = static_cast<uint8_t>(made[j] & (f == 0));
            values[j] = f ? 0.0 : p(j);
          }
        else
          for (size_t j = 0; j < count; ++j) {
            // Flagged: no mark, and the call is worth 0.
            const uint8_t f = flags[j];
            conditions[j] = (c[j] != 0.0) & (f == 0) & !IsTechNoValue(c[j]);
            values[j] = f ? 0.0 : p(j);
          }
      });
      std::memcpy(none, flags, count);
      if (const double* kind = args[2].v)
        for (size_t j = 0; j < count; ++j) shapes[j] = TechTruncateToInt(kind[j]);
      else
        std::fill(shapes, shapes + count, TechTruncateToInt(number[2]));
    } else {
      // A text mark is a record of its own, made without the flag.
      with(1, [&](auto p) {
        for (size_t j = 0; j < count; ++j) {
          conditions[j] = c[j] != 0.0;
          values[j] = p(j);
        }
      });
      std::memset(none, 0, count);
      out->m_strText = st.text;
    }
  }
  for (int32_t a = 0; a < taken; ++a) ReleaseColumn();
  if (madeCondition) ReleaseFlags();
}
