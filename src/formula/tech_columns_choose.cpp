// The choice and its comparison in one loop (see tech_columns_choose.h). A
// pure selection: every value is one of the sides' to the bit, so both
// routes give the same bits as a comparison's column and a choose. And the
// names a column run makes where the next statement's choice reads them.
#include "formula/tech_columns_choose.h"
#include "formula/tech_columns_sums.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formula/tech_program.h"
#include "formula/tech_records.h"
#include "platform/simd.h"

namespace {

// Flips the sign bit through the integer form, so 0 leaves the value as it is and a lone top bit
// negates it, zeros and NaN included, as the wide loops' xor does.
inline double Turn(double v, uint64_t sign) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof v);
  bits ^= sign;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// All three tests are false when either side is NaN, so such a bar takes the "else" value, the
// same as with the ordered comparisons in WideHolds.
template <ETechTest kTest>
inline bool Holds(double a, double b) {
  if constexpr (kTest == ETechTest::kAbove) return a > b;
  if constexpr (kTest == ETechTest::kAtLeast) return a >= b;
  return a == b;
}

// The bars from `i` on, one at a time.
template <ETechTest kTest>
inline void ChooseTail(size_t i, const CTechChoiceSide& a, const CTechChoiceSide& b, const CTechChoiceSide& x,
                       const CTechChoiceSide& y, const uint8_t* zero, double* out, size_t len, bool* near) {
  bool mark = false;
  for (; i < len; ++i) {
    // The mask picks the index without a branch: at bar 5 an all-ones mask reads p[5], a mask of 0
    // reads p[0], the repeated number.
    const double yes = Turn(x.p[i & x.mask], x.sign), no = Turn(y.p[i & y.mask], y.sign);
    const double v = Holds<kTest>(a.p[i & a.mask], b.p[i & b.mask]) ? yes : no;
    out[i] = zero && zero[i] ? 0.0 : v;
    // The test is on what was written, so a bar zeroed by its flag is judged as 0.0 and not by the
    // value it hid.
    mark |= std::fabs(out[i] - kTechNoValue) < 1e-6;
  }
  // Or-ed in, since the wide loop may already have set it for the bars before the tail.
  if (near) *near |= mark;
}

template <ETechTest kTest>
void NarrowChooseBy(const CTechChoiceSide& a, const CTechChoiceSide& b, const CTechChoiceSide& x,
                    const CTechChoiceSide& y, const uint8_t* zero, double* out, size_t len, bool* near) {
  ChooseTail<kTest>(0, a, b, x, y, zero, out, len, near);
}

#if defined(CV_SIMD_AVX2)
template <ETechTest kTest>
CV_WIDE_FUNCTION inline __m256d WideHolds(__m256d a, __m256d b) {
  if constexpr (kTest == ETechTest::kAbove) return _mm256_cmp_pd(a, b, _CMP_GT_OQ);
  if constexpr (kTest == ETechTest::kAtLeast) return _mm256_cmp_pd(a, b, _CMP_GE_OQ);
  return _mm256_cmp_pd(a, b, _CMP_EQ_OQ);
}

// Four bars a step, then ChooseTail for the rest: with 10 bars the loop makes 0 to 7 and the tail
// 8 and 9. The flag and mark work is settled at compile time, so a call that needs neither pays
// nothing in the loop.
template <ETechTest kTest, bool kZero, bool kNear>
CV_WIDE_FUNCTION void WideChooseBy(const CTechChoiceSide& a, const CTechChoiceSide& b, const CTechChoiceSide& x,
                                   const CTechChoiceSide& y, const uint8_t* zero, double* out, size_t len, bool* near) {
  const double *pa = a.p, *pb = b.p, *px = x.p, *py = y.p;
  const size_t ma = a.mask, mb = b.mask, mx = x.mask, my = y.mask;
  const __m256d sx = _mm256_castsi256_pd(_mm256_set1_epi64x(static_cast<long long>(x.sign)));
  const __m256d sy = _mm256_castsi256_pd(_mm256_set1_epi64x(static_cast<long long>(y.sign)));
  const __m256d none = _mm256_set1_pd(kTechNoValue), reach = _mm256_set1_pd(1e-6), sign = _mm256_set1_pd(-0.0);
  __m256d mark = _mm256_setzero_pd();
  size_t i = 0;
  for (; i + 4 <= len; i += 4) {
    // The same bars of the next block, so that columns read from memory
    // arrive while the operations after this choice make this block.
    if ((i & 4) == 0) {
      // Eight doubles fill a 64-byte cache line, so one hint every other step is enough. A
      // prefetch past the end of a column does not fault, and a repeated number needs none.
      if (ma) _mm_prefetch(reinterpret_cast<const char*>(pa + i + len), _MM_HINT_T0);
      if (mx) _mm_prefetch(reinterpret_cast<const char*>(px + i + len), _MM_HINT_T0);
      if (my && py != px) _mm_prefetch(reinterpret_cast<const char*>(py + i + len), _MM_HINT_T0);
    }
    // With a mask of 0 this loads p[0] to p[3] at every step, which is why a side that is one
    // number has to hold it four times.
    const __m256d holds = WideHolds<kTest>(_mm256_loadu_pd(pa + (i & ma)), _mm256_loadu_pd(pb + (i & mb)));
    const __m256d yes = _mm256_xor_pd(_mm256_loadu_pd(px + (i & mx)), sx);
    const __m256d no = _mm256_xor_pd(_mm256_loadu_pd(py + (i & my)), sy);
    __m256d v = _mm256_blendv_pd(no, yes, holds);
    if constexpr (kZero) {
      // Four flag bytes are widened to four 64-bit lanes and compared with zero: a clear flag
      // gives all ones and keeps the value, any other byte gives zeros and so +0.0, as in the
      // tail.
      int32_t four = 0;
      std::memcpy(&four, zero + i, sizeof four);
      const __m256i z = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(four));
      v = _mm256_and_pd(v, _mm256_castsi256_pd(_mm256_cmpeq_epi64(z, _mm256_setzero_si256())));
    }
    _mm256_storeu_pd(out + i, v);
    if constexpr (kNear)
      mark = _mm256_or_pd(mark, _mm256_cmp_pd(_mm256_andnot_pd(sign, _mm256_sub_pd(v, none)), reach, _CMP_LT_OQ));
  }
  // kNear is set only where `near` is not null, so the pointer can be written here without another
  // test.
  if (kNear && _mm256_movemask_pd(mark)) *near = true;
  ChooseTail<kTest>(i, a, b, x, y, zero, out, len, near);
}

// The IF's values at bars i to i + 3.
template <ETechTest kTest>
CV_WIDE_FUNCTION inline __m256d WideChosen(const CTechChoiceSide& a, const CTechChoiceSide& b, const CTechChoiceSide& x,
                                           const CTechChoiceSide& y, __m256d sx, __m256d sy, size_t i) {
  const __m256d holds = WideHolds<kTest>(_mm256_loadu_pd(a.p + (i & a.mask)), _mm256_loadu_pd(b.p + (i & b.mask)));
  const __m256d yes = _mm256_xor_pd(_mm256_loadu_pd(x.p + (i & x.mask)), sx);
  const __m256d no = _mm256_xor_pd(_mm256_loadu_pd(y.p + (i & y.mask)), sy);
  return _mm256_blendv_pd(no, yes, holds);
}

// Chooses eight bars at a time straight into the running sum. A false return may leave `out` and
// `outFlags` partly written, but `sum` and `magnitude` are as the caller gave them.
template <ETechTest kTest>
CV_WIDE_FUNCTION bool WideSumOfChoice(const CTechSummedChoice& c, double* out, uint8_t* outFlags, size_t len,
                                      double& sum, double& magnitude, double divisor, bool divide) {
  // Held here, where the stores to `out` cannot touch them.
  const CTechChoiceSide a = c.a, b = c.b, x = c.x, y = c.y;
  const __m256d sx = _mm256_castsi256_pd(_mm256_set1_epi64x(static_cast<long long>(x.sign)));
  const __m256d sy = _mm256_castsi256_pd(_mm256_set1_epi64x(static_cast<long long>(y.sign)));
  CTechWideExactSums sums(sum, divisor, divide);
  size_t i = 0;
  for (; i + 8 <= len; i += 8) {
    // The same bars of the next block, as the choices' loop reads them.
    if (a.mask) _mm_prefetch(reinterpret_cast<const char*>(a.p + i + len), _MM_HINT_T0);
    if (x.mask) _mm_prefetch(reinterpret_cast<const char*>(x.p + i + len), _MM_HINT_T0);
    if (y.mask && y.p != x.p) _mm_prefetch(reinterpret_cast<const char*>(y.p + i + len), _MM_HINT_T0);
    sums.Step(WideChosen<kTest>(a, b, x, y, sx, sy, i), WideChosen<kTest>(a, b, x, y, sx, sy, i + 4), out + i,
              outFlags + i);
  }
  // Worked on as copies, so that giving up here or in the tail leaves the caller's totals
  // untouched. The tail needs them to stand just past the last whole block.
  double s = sum, total = magnitude;
  if (!sums.Taken(s, total)) return false;
  // The last bars one at a time, on the serial sum's own test.
  for (; i < len; ++i) {
    const double yes = Turn(x.p[i & x.mask], x.sign), no = Turn(y.p[i & y.mask], y.sign);
    const double v = Holds<kTest>(a.p[i & a.mask], b.p[i & b.mask]) ? yes : no, m = std::fabs(v);
    // Written as negated "less than" tests so that NaN fails too. A value such as 0.5 differs from
    // its truncation and ends the attempt, as does a total of magnitudes that reaches the limit.
    if (!(m < kTechExactSums / 2) || m != std::trunc(m) || !(total + m < kTechExactSums)) return false;
    // The bar's own value is part of its result: with s = 3, v = 1 and a divisor of 2, r is 4 and
    // out[i] is 2. Adding 0.0 first turns a -0.0 into +0.0.
    const double r = (0.0 + v) + s;
    out[i] = divide ? r / divisor : r;
    outFlags[i] = 0;
    // The undivided value goes on to the next bar; carrying the quotient would divide earlier bars
    // again.
    s += v;
    total += m;
  }
  sum = s;
  magnitude = total;
  return true;
}
#endif

// Turns whether `near` is given into a template argument, once a call instead of once a step.
template <ETechTest kTest, bool kZero>
void WideChooseByNear(const CTechChoiceSide& a, const CTechChoiceSide& b, const CTechChoiceSide& x,
                      const CTechChoiceSide& y, const uint8_t* zero, double* out, size_t len, bool* near) {
#if defined(CV_SIMD_AVX2)
  if (near)
    WideChooseBy<kTest, kZero, true>(a, b, x, y, zero, out, len, near);
  else
    WideChooseBy<kTest, kZero, false>(a, b, x, y, zero, out, len, near);
#endif
}

// Picks the route for a test already fixed at compile time. Without the wide build `wide` has no
// effect and the one-bar loop makes everything.
template <ETechTest kTest>
void ChooseBy(const CTechChoiceSide& a, const CTechChoiceSide& b, const CTechChoiceSide& x, const CTechChoiceSide& y,
              const uint8_t* zero, double* out, size_t len, bool wide, bool* near) {
#if defined(CV_SIMD_AVX2)
  if (wide) {
    if (zero)
      WideChooseByNear<kTest, true>(a, b, x, y, zero, out, len, near);
    else
      WideChooseByNear<kTest, false>(a, b, x, y, zero, out, len, near);
    return;
  }
#else
  (void)wide;
#endif
  NarrowChooseBy<kTest>(a, b, x, y, zero, out, len, near);
}

}  // namespace

// Turns the test into a template argument so that the loops hold no switch. `near` is only ever
// raised here, so the caller clears it before the first block it wants judged.
void TechChooseBy(ETechTest test, const CTechChoiceSide& a, const CTechChoiceSide& b, const CTechChoiceSide& x,
                  const CTechChoiceSide& y, const uint8_t* zero, double* out, size_t len, bool wide, bool* near) {
  switch (test) {
    case ETechTest::kAbove: ChooseBy<ETechTest::kAbove>(a, b, x, y, zero, out, len, wide, near); break;
    case ETechTest::kAtLeast: ChooseBy<ETechTest::kAtLeast>(a, b, x, y, zero, out, len, wide, near); break;
    case ETechTest::kEqual: ChooseBy<ETechTest::kEqual>(a, b, x, y, zero, out, len, wide, near); break;
  }
}

// The route is not checked here: the caller must know the wider registers are there. On false,
// which is also the answer in a build without them, the caller has to make the sum another way and
// overwrite `out` and `outFlags`.
bool TechExactSumOfChoice(const CTechSummedChoice& c, double* out, uint8_t* outFlags, size_t len, double& sum,
                          double& magnitude, double divisor, bool divide) {
#if defined(CV_SIMD_AVX2)
  switch (c.test) {
    case ETechTest::kAbove:
      return WideSumOfChoice<ETechTest::kAbove>(c, out, outFlags, len, sum, magnitude, divisor, divide);
    case ETechTest::kAtLeast:
      return WideSumOfChoice<ETechTest::kAtLeast>(c, out, outFlags, len, sum, magnitude, divisor, divide);
    case ETechTest::kEqual:
      return WideSumOfChoice<ETechTest::kEqual>(c, out, outFlags, len, sum, magnitude, divisor, divide);
  }
#else
  (void)c, (void)out, (void)outFlags, (void)len, (void)sum, (void)magnitude, (void)divisor, (void)divide;
#endif
  return false;
}

// ---- names made where they are read ----

bool CTechProgram::InlineTree(int32_t n, size_t& back) const {
  // Tells whether the tree can be made a block at a time without reading another name, and raises
  // `back` to the furthest shift found: REF(CLOSE,3)-REF(CLOSE,1) gives 3. `back` may have been
  // raised even when the answer is false, so it counts only with true.
  const CNode& node = m_nodes[static_cast<size_t>(n)];
  if (node.op == ENode::kNumber || node.op == ENode::kPrice) return true;
  if (node.op == ENode::kVariable) return false;
  if (node.op == ENode::kCall) {
    // Asked before BlockCall, because a shifted reference is taken whole, without walking its
    // arguments. One that shifts anything but a price field is refused.
    if (size_t reach = 0; ShiftedRef(n, reach)) {
      if (m_nodes[static_cast<size_t>(node.arg[0])].op != ENode::kPrice) return false;
      back = std::max(back, reach);
      return true;
    }
    if (!BlockCall(n)) return false;
  }
  for (int32_t a = 0; a < node.argc; ++a)
    if (!InlineTree(node.arg[a], back)) return false;
  return true;
}

// Looks for a choice that has the name itself as its second or third argument, down through
// operators, negations and nested choices. IF(C>O,V1,0) counts; IF(V1>0,1,0) and IF(C>O,V1+1,0) do
// not, since there the name is in the condition or inside an operator.
bool CTechProgram::ReadAsSide(int32_t n, int32_t var) const {
  const CNode& node = m_nodes[static_cast<size_t>(n)];
  const bool choice = BlockCall(n);
  if (node.op != ENode::kBinary && node.op != ENode::kNegate && !choice) return false;
  if (choice)
    for (int32_t a = 1; a < 3; ++a)
      if (const CNode& x = m_nodes[static_cast<size_t>(node.arg[a])]; x.op == ENode::kVariable && x.var == var)
        return true;
  for (int32_t a = 0; a < node.argc; ++a)
    if (ReadAsSide(node.arg[a], var)) return true;
  return false;
}

// Marks the statements whose name can be made inside the statement right after it. SIZE_MAX stays
// for all others, so a `back` of 0 still means the name qualifies.
void CTechProgram::FindInlineNames(std::vector<size_t>& backOf) {
  backOf.assign(m_statements.size(), SIZE_MAX);
  m_inlineVar.assign(m_varNames.size(), -1);
  m_deferredNames.clear();
  m_bInlineStray = false;
  // Live steps read the name's series, which only AttachBars can make then.
  if (!m_pResult) return;
  // Reads are counted over the whole program, not just the next statement, so that a reader
  // further on is noticed.
  std::vector<int32_t> reads(m_varNames.size(), 0);
  for (const CNode& n : m_nodes)
    if (n.op == ENode::kVariable) ++reads[static_cast<size_t>(n.var)];
  // Works on neighbouring pairs, so the last statement never qualifies; writing a + 1 on the left
  // keeps an empty list from wrapping round.
  for (size_t a = 0; a + 1 < m_statements.size(); ++a) {
    const CStatement& name = m_statements[a];
    const CStatement& next = m_statements[a + 1];
    // With exactly one read in the program, and that read found in the next statement below, no
    // other statement can miss the column that is not made in its usual place.
    if (name.kind != kTechStmtVariable || name.root < 0 || name.var < 0 || name.clears ||
        reads[static_cast<size_t>(name.var)] != 1)
      continue;
    // The next statement must itself be worked out from a tree that FromFirst accepts, since the
    // search below goes into the first argument of its root.
    if (next.root < 0 || next.var < 0 || (next.kind != kTechStmtLine && next.kind != kTechStmtVariable) ||
        !FromFirst(next.root))
      continue;
    const CNode& root = m_nodes[static_cast<size_t>(name.root)];
    size_t back = 0;
    // The root has to be an operator, a negation or a choice: a bare number, price or shifted
    // price passes InlineTree but is not taken here.
    if ((root.op != ENode::kBinary && root.op != ENode::kNegate && !BlockCall(name.root)) ||
        !InlineTree(name.root, back))
      continue;
    // Under the walk's IF, the name's values where its flags are raised are
    // 0 whatever they are: only those where it has a value count.
    if (!ReadAsSide(m_nodes[static_cast<size_t>(next.root)].arg[0], name.var)) continue;
    backOf[a] = back;
  }
}

// Makes one name's whole column in its own room and records what later readers ask of it: the
// column, whether it is plain, and the flags of the last two bars. There must be at least one bar,
// as the last flag is read without a test.
void CTechProgram::NameByColumns(size_t index) {
  const CStatement& st = m_statements[index];
  const auto var = static_cast<size_t>(st.var);
  const size_t count = m_nColumnBars;
  const CBuffer room = NameRoom(var);
  bool stray = false;
  bool* const marks = m_pStrayMarks;
  // Stray marks met while making this name are gathered in the local flag, and the outer pointer
  // is put back straight after, as it must not outlive this call's `stray`.
  m_pStrayMarks = &stray;
  const CColumn c = Col(st.root, nullptr, nullptr, room, st.clears);
  m_pStrayMarks = marks;
  // Col may hand back flags kept elsewhere, so they are copied into the name's room, which the
  // recorded column points at.
  if (c.f != room.f) std::memcpy(room.f, c.f, count);
  m_varColumn[var] = CColumn{room.v, room.f};
  // Stray marks matter only to a reader, so a name that nothing reads is plain whatever was found.
  m_varPlain[var] = !m_varRead[var] || !stray;
  m_noValueBefore[var] = count >= 2 ? room.f[count - 2] : 0;
  SetNoValue(st.var, room.f[count - 1]);
}

// Makes the put-off names as full columns after all, by setting up for a moment the fields, pool
// and zeros that column making reads. `bars` must hold at least m_nColumnBars entries.
void CTechProgram::MakeDeferredNames(const std::vector<CTechBar*>& bars) {
  if (m_deferredNames.empty() || !m_pOwner || !m_pOwner->m_pColumnPool) return;
  const size_t count = m_nColumnBars;
  // The price fields as the bars hold them.
  static constexpr double CTechBar::*kFields[] = {&CTechBar::close, &CTechBar::open,   &CTechBar::high,
                                                  &CTechBar::low,   &CTechBar::volume, &CTechBar::turnover};
  std::vector<double> columns[std::size(kFields)];
  const double* fields[std::size(kFields)] = {};
  for (size_t f = 0; f < std::size(kFields); ++f) {
    // Bit f + 1 stands for price code f + 1, whose column is found at m_pFields[code - 1]: the
    // high is entry 2, code 3 and mask 8. The order of kFields therefore has to follow the codes.
    // Fields without their bit stay null and are not copied.
    if (!(m_priceFields & (uint32_t{1} << (f + 1)))) continue;
    columns[f].resize(count);
    for (size_t j = 0; j < count; ++j) columns[f][j] = bars[j]->*kFields[f];
    fields[f] = columns[f].data();
  }
  m_pFields = fields;
  m_pPool = m_pOwner->m_pColumnPool.get();
  // Grown before its address is taken, since a resize can move the storage.
  if (m_pPool->zeros.size() < count) m_pPool->zeros.resize(count);
  m_pZeros = m_pPool->zeros.data();
  // Temporaries and kept calls start afresh, so that no column left from earlier work is taken for
  // one made from these fields.
  m_nTemp = 0;
  m_nTempFlags = 0;
  std::fill(m_slotColumn.begin(), m_slotColumn.end(), CColumn{});
  for (const size_t index : m_deferredNames) NameByColumns(index);
  m_deferredNames.clear();
  // `fields` and `columns` end with this call, so the members must not go on pointing at them.
  m_pFields = nullptr;
  m_pPool = nullptr;
  m_pZeros = nullptr;
}
