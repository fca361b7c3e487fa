#include "formula/tech_columns_chain.h"

#include <cmath>
#include <cstring>

#include "formula/tech_interpreter.h"
#include "platform/simd.h"

bool TechChainOperator(int32_t code) {
  return code == kTokPlus || code == kTokMinus || code == kTokMul || code == kTokDiv;
}

#if !defined(CV_SIMD_AVX2)
size_t RunTechChain(CTechChain&, size_t from, size_t) { return from; }
#else

namespace {

// The four bars of a step's half and the four of the other half.
struct CChainPair {
  __m256d lo, hi;
};

// The operators' guarded division: a divisor within 1e-6 of zero gives +0.
CV_WIDE_FUNCTION inline __m256d ChainDivide(__m256d x, __m256d y) {
  const __m256d zero = _mm256_and_pd(_mm256_cmp_pd(y, _mm256_set1_pd(-1e-6), _CMP_GT_OQ),
                                     _mm256_cmp_pd(y, _mm256_set1_pd(1e-6), _CMP_LT_OQ));
  return _mm256_andnot_pd(zero, _mm256_div_pd(x, y));
}

// Operator `code` on both halves: the operators' own operation on each bar.
CV_WIDE_FUNCTION inline CChainPair ChainApply(int32_t code, CChainPair l, CChainPair r) {
  switch (code) {
    case kTokPlus: return CChainPair{_mm256_add_pd(l.lo, r.lo), _mm256_add_pd(l.hi, r.hi)};
    case kTokMinus: return CChainPair{_mm256_sub_pd(l.lo, r.lo), _mm256_sub_pd(l.hi, r.hi)};
    case kTokMul: return CChainPair{_mm256_mul_pd(l.lo, r.lo), _mm256_mul_pd(l.hi, r.hi)};
    default: return CChainPair{ChainDivide(l.lo, r.lo), ChainDivide(l.hi, r.hi)};
  }
}

// The lowest of the values made: only a value below -999999 can be within
// the no-value mark's reach (|value - mark| < 1e-6); a NaN leaves it.
CV_WIDE_FUNCTION inline __m256d ChainLowest(__m256d low, CChainPair v) {
  return _mm256_min_pd(v.hi, _mm256_min_pd(v.lo, low));
}

// A recurrence's inputs at four bars: ((c3 x[-3] + c2 x[-2]) + c1 x[-1]) + c0 x.
CV_WIDE_FUNCTION inline __m256d ChainInputs(const __m256d* k, __m256d x3, __m256d x2, __m256d x1, __m256d x0) {
  return _mm256_add_pd(
      _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(k[3], x3), _mm256_mul_pd(k[2], x2)), _mm256_mul_pd(k[1], x1)),
      _mm256_mul_pd(k[0], x0));
}

// A step of eight bars from the four values before it (`p`, then the step's
// last four) and the inputs of both halves.
CV_WIDE_FUNCTION inline CChainPair ChainStep(const __m256d* k, __m256d& p, __m256d s, __m256d t) {
  const __m256d v = _mm256_add_pd(_mm256_mul_pd(k[4], p), s);
  const __m256d w = _mm256_add_pd(_mm256_mul_pd(k[5], p), _mm256_add_pd(_mm256_mul_pd(k[4], s), t));
  p = w;
  return CChainPair{v, w};
}

// A column's values at a step's bars and the three before each: x[j + i]
// in x[i] (i from -3 to 7) as the two halves read them.
struct CChainInputs {
  __m256d x0, x1, x2, x3, u0, u1, u2, u3;
};

CV_WIDE_FUNCTION inline CChainInputs ChainLoad(const double* xs) {
  return CChainInputs{_mm256_loadu_pd(xs),     _mm256_loadu_pd(xs - 1), _mm256_loadu_pd(xs - 2),
                      _mm256_loadu_pd(xs - 3), _mm256_loadu_pd(xs + 4), _mm256_loadu_pd(xs + 3),
                      _mm256_loadu_pd(xs + 2), _mm256_loadu_pd(xs + 1)};
}

CV_WIDE_FUNCTION inline CChainPair ChainStep(const __m256d* k, __m256d& p, const CChainInputs& in) {
  return ChainStep(k, p, ChainInputs(k, in.x3, in.x2, in.x1, in.x0), ChainInputs(k, in.u3, in.u2, in.u1, in.u0));
}

// The values one, two and three bars before each of the four in `cur`,
// from the four before them (`prev`), without a store read back.
CV_WIDE_FUNCTION inline void ChainShifted(__m256d prev, __m256d cur, __m256d& s1, __m256d& s2, __m256d& s3) {
  s2 = _mm256_permute2f128_pd(prev, cur, 0x21);
  s1 = _mm256_shuffle_pd(s2, cur, 5);
  s3 = _mm256_shuffle_pd(prev, s2, 5);
}

CV_WIDE_FUNCTION inline CChainPair ChainPick(const CTechChainTree::COperand& o, CChainPair d, CChainPair e) {
  switch (o.kind) {
    case CTechChainTree::EOperand::kCombined: return d;
    case CTechChainTree::EOperand::kOver: return e;
    default: {
      const __m256d n = _mm256_set1_pd(o.number);
      return CChainPair{n, n};
    }
  }
}

CV_WIDE_FUNCTION inline CChainPair ChainTree(const CTechChainTree& t, CChainPair d, CChainPair e) {
  const CChainPair x = ChainPick(t.x, d, e), y = ChainPick(t.y, d, e);
  if (!t.op2) return ChainApply(t.op, x, y);
  const CChainPair z = ChainPick(t.z, d, e);
  if (t.right) return ChainApply(t.op2, x, ChainApply(t.op, y, z));
  return ChainApply(t.op2, ChainApply(t.op, x, y), z);
}

CV_WIDE_FUNCTION inline uint64_t ChainFlags(const uint8_t* f, size_t j) {
  uint64_t w = 0;
  std::memcpy(&w, f + j, 8);
  return w;
}

// One tree's step: its values stored, their lowest and flags taken in.
CV_WIDE_FUNCTION inline void ChainTreeStep(const CTechChainTree& t, size_t j, CChainPair d, CChainPair e, __m256d& low,
                                           uint64_t& raised) {
  const CChainPair m = ChainTree(t, d, e);
  _mm256_storeu_pd(t.out + j, m.lo);
  _mm256_storeu_pd(t.out + j + 4, m.hi);
  low = ChainLowest(low, m);
  raised |= ChainFlags(t.flags, j);
}

constexpr size_t kChainAhead = 128;

template <bool kOneInput>
CV_WIDE_FUNCTION size_t ChainSteps(CTechChain& ch, size_t j, size_t to) {
  __m256d ka[6], kb[6], kc[6];
  for (size_t i = 0; i < 6; ++i) {
    ka[i] = _mm256_set1_pd(ch.a.c[i]);
    kb[i] = _mm256_set1_pd(ch.b.c[i]);
    kc[i] = _mm256_set1_pd(ch.hasOver ? ch.c.c[i] : 0.0);
  }
  // Copies the stores cannot be taken to change, so that nothing is read
  // again at every step.
  const double* const xa = ch.xa;
  const double* const xb = ch.xb;
  double* const combined = ch.combined;
  double* const over = ch.over;
  const uint8_t* const flags = ch.flags;
  const int32_t combine = ch.combine;
  const bool hasOver = ch.hasOver;
  const size_t trees = ch.treeCount;
  const CTechChainTree t0 = ch.trees[0], t1 = ch.trees[1];
  __m256d pa = _mm256_loadu_pd(ch.a.last + 4), pb = _mm256_loadu_pd(ch.b.last + 4);
  __m256d pc = _mm256_loadu_pd(ch.c.last + 4);
  __m256d pd = _mm256_loadu_pd(combined + j - 4);
  __m256d low = _mm256_set1_pd(HUGE_VAL);
  CChainPair ya{}, yb{}, yc{};
  uint64_t raised = 0;
  for (; j + 8 <= to; j += 8) {
    // The columns written, a stretch ahead asked for first: on a long run
    // the stores would otherwise wait on memory.
    __builtin_prefetch(combined + j + kChainAhead, 1, 3);
    if (hasOver) __builtin_prefetch(over + j + kChainAhead, 1, 3);
    if (trees > 0) __builtin_prefetch(t0.out + j + kChainAhead, 1, 3);
    if (trees > 1) __builtin_prefetch(t1.out + j + kChainAhead, 1, 3);
    const CChainInputs in = ChainLoad(xa + j);
    ya = ChainStep(ka, pa, in);
    yb = ChainStep(kb, pb, kOneInput ? in : ChainLoad(xb + j));
    low = ChainLowest(ChainLowest(low, ya), yb);
    const CChainPair d = ChainApply(combine, ya, yb);
    _mm256_storeu_pd(combined + j, d.lo);
    _mm256_storeu_pd(combined + j + 4, d.hi);
    low = ChainLowest(low, d);
    raised |= ChainFlags(flags, j);
    if (hasOver) {
      __m256d s1, s2, s3, r1, r2, r3;
      ChainShifted(pd, d.lo, s1, s2, s3);
      ChainShifted(d.lo, d.hi, r1, r2, r3);
      yc = ChainStep(kc, pc, ChainInputs(kc, s3, s2, s1, d.lo), ChainInputs(kc, r3, r2, r1, d.hi));
      _mm256_storeu_pd(over + j, yc.lo);
      _mm256_storeu_pd(over + j + 4, yc.hi);
      low = ChainLowest(low, yc);
    }
    pd = d.hi;
    if (trees > 0) ChainTreeStep(t0, j, d, yc, low, raised);
    if (trees > 1) ChainTreeStep(t1, j, d, yc, low, raised);
  }
  _mm256_storeu_pd(ch.a.last, ya.lo);
  _mm256_storeu_pd(ch.a.last + 4, ya.hi);
  _mm256_storeu_pd(ch.b.last, yb.lo);
  _mm256_storeu_pd(ch.b.last + 4, yb.hi);
  _mm256_storeu_pd(ch.c.last, yc.lo);
  _mm256_storeu_pd(ch.c.last + 4, yc.hi);
  const __m256d reach = _mm256_cmp_pd(low, _mm256_set1_pd(-999999.0), _CMP_LT_OQ);
  ch.raised |= raised != 0 || _mm256_movemask_pd(reach) != 0;
  return j;
}

}  // namespace

size_t RunTechChain(CTechChain& chain, size_t from, size_t to) {
  if (from + 8 > to) return from;
  return chain.xa == chain.xb ? ChainSteps<true>(chain, from, to) : ChainSteps<false>(chain, from, to);
}
#endif
