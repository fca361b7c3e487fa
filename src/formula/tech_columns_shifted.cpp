// Column runs: names that are a price field some bars back. Such a name
// (LC:=REF(CLOSE,1)) holds nothing but the field shifted, so its readers
// take the field itself where they read it, and its series is written out
// only where a reader wants the values whole, or when the bars are attached
// for the live steps.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "formula/tech_formula.h"
#include "formula/tech_function_ids.h"
#include "formula/tech_program.h"
#include "platform/simd.h"

namespace tech_columns_shifted {

// Whether any of `n` values is within the no-value mark's reach
// (|value - mark| < 1e-6, NaN never).
bool NarrowNearMark(const double* x, size_t n) {
  bool near = false;
  for (size_t j = 0; j < n; ++j) near |= std::fabs(x[j] - kTechNoValue) < 1e-6;
  return near;
}

#if defined(CV_SIMD_AVX2)
CV_WIDE_FUNCTION bool WideNearMark(const double* x, size_t n) {
  const __m256d none = _mm256_set1_pd(kTechNoValue), reach = _mm256_set1_pd(1e-6);
  const __m256d sign = _mm256_set1_pd(-0.0);
  // Four registers, so that no step waits for the one before.
  __m256d any[4] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd()};
  size_t j = 0;
  for (; j + 16 <= n; j += 16)
    for (size_t t = 0; t < 4; ++t) {
      const __m256d d = _mm256_andnot_pd(sign, _mm256_sub_pd(_mm256_loadu_pd(x + j + 4 * t), none));
      any[t] = _mm256_or_pd(any[t], _mm256_cmp_pd(d, reach, _CMP_LT_OQ));
    }
  const __m256d all = _mm256_or_pd(_mm256_or_pd(any[0], any[1]), _mm256_or_pd(any[2], any[3]));
  return _mm256_movemask_pd(all) != 0 || NarrowNearMark(x + j, n - j);
}
#endif

bool NearMark(const double* x, size_t n) {
#if defined(CV_SIMD_AVX2)
  if (WideRoute()) return WideNearMark(x, n);
#endif
  return NarrowNearMark(x, n);
}

}  // namespace tech_columns_shifted

bool CTechProgram::RunShiftedName(size_t index) {
  const CStatement& st = m_statements[index];
  size_t back = 0;
  if (st.kind != kTechStmtVariable || st.clears || st.var < 0 || !ShiftedRef(st.root, back)) return false;
  const CNode& x = m_nodes[static_cast<size_t>(m_nodes[static_cast<size_t>(st.root)].arg[0])];
  if (x.op != ENode::kPrice || !m_pFields[x.code - 1]) return false;
  const auto var = static_cast<size_t>(st.var);
  const size_t count = m_nColumnBars;
  back = std::min(back, count);
  // A value of its own within the mark's reach reads as none: such a name
  // is made as it stands.
  if (m_varRead[var] && tech_columns_shifted::NearMark(m_pFields[x.code - 1], count - back)) return false;
  if (m_pPool->varFlags.size() <= var) m_pPool->varFlags.resize(var + 1);
  std::vector<uint8_t>& flags = m_pPool->varFlags[var];
  if (flags.size() < count) flags.resize(count);
  // Raised short of the reach only: a price field raises nothing.
  std::memset(flags.data(), 1, back);
  std::memset(flags.data() + back, 0, count - back);
  m_varShifted[var] = CShiftedName{x.code, back, false};
  m_varColumn[var] = CColumn{nullptr, flags.data()};
  m_varPlain[var] = 1;
  m_noValueBefore[var] = count >= 2 ? flags[count - 2] : 0;
  SetNoValue(st.var, flags[count - 1]);
  return true;
}

const double* CTechProgram::ShiftedField(int32_t var, size_t& back) const {
  const auto k = static_cast<size_t>(var);
  if (var < 0 || k >= m_varShifted.size() || !m_varShifted[k].code) return nullptr;
  back = m_varShifted[k].back;
  return m_pFields[m_varShifted[k].code - 1];
}

CTechProgram::CColumn CTechProgram::NameColumn(int32_t var) {
  const auto k = static_cast<size_t>(var);
  CColumn& c = m_varColumn[k];
  if (c.v || k >= m_varShifted.size() || !m_varShifted[k].code) return c;
  CShiftedName& name = m_varShifted[k];
  const size_t count = m_nColumnBars;
  CTechFormula::CSeries& s = *m_varSeries[k];
  s.values.resize(count);
  s.present.assign(count, 1);
  double* v = s.values.data();
  // No value short of the reach: the mark, as a name's statement leaves it.
  std::fill(v, v + name.back, kTechNoValue);
  const double* field = m_pFields[name.code - 1];
  std::copy(field, field + (count - name.back), v + name.back);
  name.made = true;
  c.v = v;
  return c;
}

void CTechProgram::AttachLeftSeries(const std::vector<CTechBar*>& bars) {
  const size_t count = bars.size();
  for (size_t k = 0; k < m_varShifted.size(); ++k) {
    CShiftedName& name = m_varShifted[k];
    if (!name.code || name.made) continue;
    name.made = true;
    CTechFormula::CSeries& s = *m_varSeries[k];
    s.values.resize(count);
    s.present.assign(count, 1);
    const double CTechBar::*field = PriceField(name.code);
    const size_t back = std::min(name.back, count);
    std::fill(s.values.begin(), s.values.begin() + static_cast<std::ptrdiff_t>(back), kTechNoValue);
    for (size_t j = back; j < count; ++j) s.values[j] = bars[j - back]->*field;
  }
  // The averages bar by bar, each bar's value also the one kept for the
  // next (a price field raises no flag).
  for (const CPutOffAverage& p : m_putOff) {
    CTechFormula::CSeries& kept = *m_keySeries[static_cast<size_t>(p.key)];
    CTechFormula::CSeries& name = *m_varSeries[static_cast<size_t>(p.var)];
    for (CTechFormula::CSeries* s : {&kept, &name}) {
      s->values.resize(count);
      s->present.assign(count, 1);
    }
    const double CTechBar::*field = PriceField(p.code);
    double previous = kTechNoValue;
    for (size_t j = 0; j < count; ++j) {
      previous = AverageStep(p.sma, bars[j]->*field, p.n, p.m, j, previous);
      kept.values[j] = name.values[j] = previous;
    }
  }
  m_putOff.clear();
}

bool CTechProgram::PutOffUnreadAverage(size_t index) {
  const CStatement& st = m_statements[index];
  if (st.kind != kTechStmtVariable || st.clears || st.var < 0 || m_varRead[static_cast<size_t>(st.var)]) return false;
  const CNode& root = m_nodes[static_cast<size_t>(st.root)];
  const bool sma = root.code == kFnSma;
  if (root.op != ENode::kCall || !(sma || root.code == kFnEma) || root.argc != (sma ? 3 : 2) || root.key < 0 ||
      m_keyUses[static_cast<size_t>(root.key)] != 1)
    return false;
  const CNode& x = m_nodes[static_cast<size_t>(root.arg[0])];
  if (x.op != ENode::kPrice) return false;
  for (int32_t a = 1; a < root.argc; ++a)
    if (m_nodes[static_cast<size_t>(root.arg[a])].op != ENode::kNumber) return false;
  m_putOff.push_back(CPutOffAverage{st.var, root.key, x.code, sma, m_nodes[static_cast<size_t>(root.arg[1])].number,
                                    sma ? m_nodes[static_cast<size_t>(root.arg[2])].number : 0.0});
  // No flag is raised at any bar; nothing reads its columns.
  const auto var = static_cast<size_t>(st.var);
  m_varColumn[var] = CColumn{nullptr, m_pZeros};
  m_varPlain[var] = 1;
  m_noValueBefore[var] = 0;
  SetNoValue(st.var, 0);
  return true;
}

// ---- CROSS in the operators' blocks ----

bool CTechProgram::CrossOfColumns(int32_t n) const {
  const CNode& node = m_nodes[static_cast<size_t>(n)];
  if (node.op != ENode::kCall || node.code != kFnCross || node.argc != 2 || m_nodeAverage[static_cast<size_t>(n)])
    return false;
  // A call kept for other reads is made once, as a column.
  if (node.key >= 0 && m_keySlot[static_cast<size_t>(node.key)] >= 0) return false;
  return std::all_of(node.arg, node.arg + 2, [&](int32_t a) {
    const CNode& x = m_nodes[static_cast<size_t>(a)];
    if (x.op == ENode::kPrice) return m_pFields[x.code - 1] != nullptr;
    return x.op == ENode::kVariable && m_varPlain[static_cast<size_t>(x.var)];
  });
}

void CTechProgram::CrossFlags(const uint8_t* xf, const uint8_t* yf, const uint8_t* before, uint8_t* out, size_t count) {
  // Both arguments at the bar and the one before, the second entered with
  // the first's flags.
  if (count == 0) return;
  out[0] = static_cast<uint8_t>(xf[0] | yf[0] | (before ? before[0] : 0));
  // Each bar from its own flags and the bar before's read again, so that no
  // bar waits for the one before and the loop runs many bars to a register.
  const uint8_t* __restrict x = xf;
  const uint8_t* __restrict y = yf;
  uint8_t* __restrict o = out;
  if (const uint8_t* __restrict b = before)
    for (size_t j = 1; j < count; ++j) o[j] = static_cast<uint8_t>(x[j] | y[j] | x[j - 1] | y[j - 1] | b[j]);
  else
    for (size_t j = 1; j < count; ++j) o[j] = static_cast<uint8_t>(x[j] | y[j] | x[j - 1] | y[j - 1]);
}

namespace tech_columns_shifted {

// Inlined always, so that each caller builds the loop for its registers.
__attribute__((always_inline)) inline void CrossLoop(const double* __restrict x, const double* __restrict y, size_t b0,
                                                     size_t len, double* __restrict out) {
  size_t i = 0;
  if (b0 == 0 && len > 0) out[i++] = 0.0;
  for (; i < len; ++i) {
    const size_t j = b0 + i;
    out[i] = ((x[j - 1] < y[j - 1]) & (x[j] > y[j])) ? 1.0 : 0.0;
  }
}

void NarrowCross(const double* x, const double* y, size_t b0, size_t len, double* out) {
  CrossLoop(x, y, b0, len, out);
}

#if defined(CV_SIMD_AVX2)
CV_WIDE_FUNCTION void WideCross(const double* x, const double* y, size_t b0, size_t len, double* out) {
  CrossLoop(x, y, b0, len, out);
}
#endif

}  // namespace tech_columns_shifted

void CTechProgram::CrossBlock(const double* x, const double* y, size_t b0, size_t len, double* out, bool wide) {
#if defined(CV_SIMD_AVX2)
  if (wide) return tech_columns_shifted::WideCross(x, y, b0, len, out);
#else
  (void)wide;
#endif
  tech_columns_shifted::NarrowCross(x, y, b0, len, out);
}
