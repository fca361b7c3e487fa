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

namespace tech_columns_frsi {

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

}  // namespace tech_columns_frsi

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
  if (m_varRead[var] && tech_columns_frsi::NearMark(m_pFields[x.code - 1], count - back)) return false;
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

void CTechProgram::AttachShiftedNames(const std::vector<CTechBar*>& bars) {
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
}
