// Column runs: comparisons, AND and OR made as bits in the operators' blocks
// (see tech_columns_bits.h), and the names such a tree makes for a shape
// mark alone, made as the mark's conditions instead of a column of values.
#include "formula/tech_columns_bits.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "formula/tech_formula.h"
#include "formula/tech_function_ids.h"
#include "formula/tech_program.h"
#include "platform/simd.h"

namespace tech_bits {

namespace {

template <ETest kTest>
inline bool Holds(double a, double b) {
  if constexpr (kTest == ETest::kAbove) return a > b;
  if constexpr (kTest == ETest::kAtLeast) return a >= b;
  if constexpr (kTest == ETest::kEqual) return a == b;
  return a != 0.0;
}

// The bars from `i` (a whole word's first) on, one at a time.
template <ETest kTest>
inline void CompareTail(size_t i, const CSide& a, const CSide& b, size_t len, uint64_t* bits) {
  for (; i < len; i += 64) {
    const size_t end = std::min(len, i + 64);
    uint64_t word = 0;
    for (size_t j = i; j < end; ++j)
      word |= static_cast<uint64_t>(Holds<kTest>(a.p[j & a.mask], b.p[j & b.mask])) << (j - i);
    bits[i / 64] = word;
  }
}

#if defined(CV_SIMD_AVX2)
template <ETest kTest>
CV_WIDE_FUNCTION inline __m256d WideHolds(__m256d a, __m256d b) {
  if constexpr (kTest == ETest::kAbove) return _mm256_cmp_pd(a, b, _CMP_GT_OQ);
  if constexpr (kTest == ETest::kAtLeast) return _mm256_cmp_pd(a, b, _CMP_GE_OQ);
  if constexpr (kTest == ETest::kEqual) return _mm256_cmp_pd(a, b, _CMP_EQ_OQ);
  return _mm256_cmp_pd(a, _mm256_setzero_pd(), _CMP_NEQ_UQ);
}

// Whole words four bars to a register, the rest one at a time.
template <ETest kTest>
CV_WIDE_FUNCTION void WideCompare(const CSide& a, const CSide& b, size_t len, uint64_t* bits) {
  const double* pa = a.p;
  const double* pb = b.p;
  const size_t ma = a.mask, mb = b.mask;
  size_t i = 0;
  for (; i + 64 <= len; i += 64) {
    uint64_t word = 0;
    for (size_t g = 0; g < 16; ++g) {
      const size_t j = i + 4 * g;
      const __m256d holds = WideHolds<kTest>(_mm256_loadu_pd(pa + (j & ma)), _mm256_loadu_pd(pb + (j & mb)));
      word |= static_cast<uint64_t>(_mm256_movemask_pd(holds)) << (4 * g);
    }
    bits[i / 64] = word;
  }
  CompareTail<kTest>(i, a, b, len, bits);
}
#endif

template <ETest kTest>
void CompareBy(const CSide& a, const CSide& b, size_t len, uint64_t* bits, bool wide) {
#if defined(CV_SIMD_AVX2)
  if (wide) return WideCompare<kTest>(a, b, len, bits);
#else
  (void)wide;
#endif
  CompareTail<kTest>(0, a, b, len, bits);
}

}  // namespace

void Compare(ETest test, const CSide& a, const CSide& b, size_t len, uint64_t* bits, bool wide) {
  // The side a test of a single value does not read.
  const CSide other = test == ETest::kNonZero ? a : b;
  switch (test) {
    case ETest::kAbove: CompareBy<ETest::kAbove>(a, other, len, bits, wide); break;
    case ETest::kAtLeast: CompareBy<ETest::kAtLeast>(a, other, len, bits, wide); break;
    case ETest::kEqual: CompareBy<ETest::kEqual>(a, other, len, bits, wide); break;
    case ETest::kNonZero: CompareBy<ETest::kNonZero>(a, other, len, bits, wide); break;
  }
}

void Cross(const double* x, const double* y, size_t b0, size_t len, uint64_t* bits, bool wide) {
  // A word at a time: above at the bar, and below at the bar before (y above
  // x there; NaN is neither).
  for (size_t i = 0; i < len; i += 64) {
    const size_t n = std::min<size_t>(64, len - i);
    const size_t j = b0 + i;
    uint64_t above = 0, below = 0;
    Compare(ETest::kAbove, CSide{x + j}, CSide{y + j}, n, &above, wide);
    if (j > 0) {
      Compare(ETest::kAbove, CSide{y + j - 1}, CSide{x + j - 1}, n, &below, wide);
    } else {
      // The run's first bar has none before it: the bars' own, one later.
      Compare(ETest::kAbove, CSide{y}, CSide{x}, n, &below, wide);
      below <<= 1;
    }
    bits[i / 64] = above & below;
  }
}

namespace {

// Bars [i, len) one at a time.
inline void ValuesTail(size_t i, const uint64_t* bits, const uint8_t* flags, size_t len, double* out) {
  for (; i < len; ++i) {
    const double v = (bits[i / 64] >> (i % 64)) & 1 ? 1.0 : 0.0;
    out[i] = flags && flags[i] ? kTechNoValue : v;
  }
}

#if defined(CV_SIMD_AVX2)
CV_WIDE_FUNCTION void WideValues(const uint64_t* bits, const uint8_t* flags, size_t len, double* out) {
  const __m256i lanes = _mm256_set_epi64x(8, 4, 2, 1);
  const __m256d one = _mm256_set1_pd(1.0), none = _mm256_set1_pd(kTechNoValue);
  size_t i = 0;
  for (; i + 4 <= len; i += 4) {
    const auto nibble = static_cast<long long>((bits[i / 64] >> (i % 64)) & 15);
    const __m256i set = _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(nibble), lanes), lanes);
    __m256d v = _mm256_and_pd(_mm256_castsi256_pd(set), one);
    if (flags) {
      int32_t four = 0;
      std::memcpy(&four, flags + i, sizeof four);
      const __m256i raised = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(four));
      v = _mm256_blendv_pd(none, v, _mm256_castsi256_pd(_mm256_cmpeq_epi64(raised, _mm256_setzero_si256())));
    }
    _mm256_storeu_pd(out + i, v);
  }
  ValuesTail(i, bits, flags, len, out);
}
#endif

}  // namespace

void ToValues(const uint64_t* bits, const uint8_t* flags, size_t len, double* out, bool wide) {
#if defined(CV_SIMD_AVX2)
  if (wide) return WideValues(bits, flags, len, out);
#else
  (void)wide;
#endif
  ValuesTail(0, bits, flags, len, out);
}

namespace {

// Each byte's eight bits spread to the low bits of eight bytes.
struct CSpread {
  uint64_t of[256] = {};
  constexpr CSpread() {
    for (uint64_t b = 0; b < 256; ++b)
      for (uint64_t k = 0; k < 8; ++k) of[b] |= ((b >> k) & 1) << (8 * k);
  }
};
constexpr CSpread kSpread;

}  // namespace

// The flags read eight to a word, bar k in its byte k.
static_assert(std::endian::native == std::endian::little);

void ToConditions(const uint64_t* bits, const uint8_t* flags, size_t len, uint8_t* out) {
  // Eight bars a step, with a byte per flag that is 1 where the flag is down
  // (whatever value raised it).
  constexpr uint64_t kLow = 0x0101010101010101ULL, kSeven = 0x7f7f7f7f7f7f7f7fULL;
  size_t i = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t f = 0;
    std::memcpy(&f, flags + i, sizeof f);
    const uint64_t raised = ((((f & kSeven) + kSeven) | f) >> 7) & kLow;
    const uint64_t c = kSpread.of[(bits[i / 64] >> (i % 64)) & 0xff] & ~raised;
    std::memcpy(out + i, &c, sizeof c);
  }
  for (; i < len; ++i) out[i] = static_cast<uint8_t>(((bits[i / 64] >> (i % 64)) & 1) && !flags[i]);
}

}  // namespace tech_bits

bool CTechProgram::BitsNode(int32_t n) const {
  const CNode& node = m_nodes[static_cast<size_t>(n)];
  if (node.op != ENode::kBinary) return false;
  switch (node.code) {
    case kTokAnd:
    case kTokOr:
    case kTokGreater:
    case kTokLess:
    case kTokGreaterEqual:
    case kTokLessEqual:
    case kTokEqual: return true;
    default: return false;
  }
}

size_t CTechProgram::MarkOf(size_t index) const {
  const CStatement& st = m_statements[index];
  if (!m_pResult || st.kind != kTechStmtVariable || st.var < 0 || st.clears || st.root < 0 || !BitsNode(st.root))
    return SIZE_MAX;
  // Read once, as the first argument of a shape mark whose price and shape
  // are numbers: the mark's records then hold the name's values and flags.
  size_t reads = 0;
  for (const CNode& n : m_nodes) reads += n.op == ENode::kVariable && n.var == st.var ? 1 : 0;
  if (reads != 1) return SIZE_MAX;
  for (size_t k = index + 1; k < m_statements.size(); ++k) {
    const CStatement& m = m_statements[k];
    if (m.kind != kTechStmtShape || m.root < 0) continue;
    const CNode& call = m_nodes[static_cast<size_t>(m.root)];
    if (call.argc != 3) continue;
    const CNode& x = m_nodes[static_cast<size_t>(call.arg[0])];
    if (x.op == ENode::kVariable && x.var == st.var) {
      const bool numbers = m_nodes[static_cast<size_t>(call.arg[1])].op == ENode::kNumber &&
                           m_nodes[static_cast<size_t>(call.arg[2])].op == ENode::kNumber;
      return numbers ? k : SIZE_MAX;
    }
  }
  return SIZE_MAX;
}

bool CTechProgram::RunMarkedName(size_t index) {
  const CStatement& st = m_statements[index];
  // Made already, in the blocks of such a name before it.
  if (st.var >= 0 && m_varCondition[static_cast<size_t>(st.var)]) return true;
  const size_t mark = MarkOf(index);
  if (mark == SIZE_MAX) return false;
  const size_t count = m_nColumnBars;
  auto room = [&](std::vector<std::vector<uint8_t>>& columns, size_t var) {
    if (columns.size() <= var) columns.resize(var + 1);
    std::vector<uint8_t>& c = columns[var];
    if (c.size() < count) c.resize(count);
    return c.data();
  };
  // Such names right after it are made with it. Nothing reads any of them
  // but its mark, so none reads another.
  std::vector<size_t> names{index}, marks{mark};
  for (size_t k = index + 1; k < m_statements.size(); ++k) {
    if (m_statements[k].root < 0) continue;
    const size_t other = MarkOf(k);
    if (other == SIZE_MAX) break;
    names.push_back(k);
    marks.push_back(other);
  }
  std::vector<CMoreRoot> more;
  for (size_t k = 1; k < names.size(); ++k) {
    const auto var = static_cast<size_t>(m_statements[names[k]].var);
    more.push_back(
        CMoreRoot{m_statements[names[k]].root, room(m_pPool->varFlags, var), room(m_pPool->conditions, var)});
  }
  const auto var = static_cast<size_t>(st.var);
  uint8_t* const flags = room(m_pPool->varFlags, var);
  uint8_t* const conditions = room(m_pPool->conditions, var);
  // The values' room is never written where the conditions are made.
  const CBuffer values = TakeColumn();
  m_pConditionInto = conditions;
  m_pMoreRoots = more.empty() ? nullptr : &more;
  const CColumn c = Col(st.root, nullptr, nullptr, CBuffer{values.v, flags}, false);
  m_pConditionInto = nullptr;
  m_pMoreRoots = nullptr;
  ReleaseColumn();
  // Not made so after all: the run bar by bar gives the records.
  if (c.v || c.f != flags) throw CRefuseColumns{};
  for (size_t k = 0; k < names.size(); ++k) {
    const int32_t name = m_statements[names[k]].var;
    const auto at = static_cast<size_t>(name);
    const uint8_t* f = k ? more[k - 1].flags : flags;
    m_varColumn[at] = CColumn{nullptr, f};
    m_varCondition[at] = k ? more[k - 1].conditions : conditions;
    m_varPlain[at] = 1;
    m_noValueBefore[at] = count >= 2 ? f[count - 2] : 0;
    SetNoValue(name, f[count - 1]);
    // Its series waits for the bars.
    m_varSeries[at]->present.clear();
    m_pendingMarks.emplace_back(name, marks[k]);
  }
  return true;
}

void CTechProgram::AttachMarkedNames() {
  const size_t count = m_nColumnBars;
  for (const auto& pending : m_pendingMarks) {
    const CTechOutput* out = m_pResult ? m_pResult->FindOutput(m_statements[pending.second].name) : nullptr;
    if (!out || out->Size() < count || out->m_conditions.size() != out->Size()) continue;
    // Where the flag is down the value is the condition (0 or 1), else the mark.
    const size_t at = out->Size() - count;
    const uint8_t* none = out->m_noValue.data() + at;
    const uint8_t* condition = out->m_conditions.data() + at;
    CTechFormula::CSeries& s = *m_varSeries[static_cast<size_t>(pending.first)];
    s.values.resize(count);
    s.present.assign(count, 1);
    for (size_t j = 0; j < count; ++j) s.values[j] = none[j] ? kTechNoValue : condition[j] ? 1.0 : 0.0;
  }
  m_pendingMarks.clear();
}
