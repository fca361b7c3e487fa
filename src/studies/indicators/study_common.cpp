#include "studies/indicators/study_common.h"

#include <algorithm>

#include "studies/indicators/study_simd.h"
#include "studies/indicators/study_sma.h"

std::span<const double> SeriesColumn(const CPriceSeries& series, const CPriceBar* next, PriceColumn column,
                                     std::vector<double>& scratch) {
  const std::span<const double> held = series.GetColumn(column);
  if (!next) return held;
  scratch.resize(held.size() + 1);
  std::copy(held.begin(), held.end(), scratch.begin());
  scratch.back() = ColumnValue(*next, column);
  return scratch;
}

std::span<const double> StudyPrices(const CPriceSeries& series, const CPriceBar* next, int32_t field,
                                    std::vector<double>& scratch) {
  // 4 and 5 (the mid and typical prices) have no column.
  if (field != 4 && field != 5) return SeriesColumn(series, next, PriceFieldColumn(field), scratch);
  const std::span<const double> high = series.GetColumn(kColumnHigh);
  const std::span<const double> low = series.GetColumn(kColumnLow);
  const size_t held = high.size();
  scratch.resize(held + (next ? 1 : 0));
  double* out = scratch.data();
  if (field == 4) {
    for (size_t i = 0; i < held; ++i) out[i] = (high[i] + low[i]) * 0.5;
  } else {
    const std::span<const double> close = series.GetColumn(kColumnClose);
    for (size_t i = 0; i < held; ++i) out[i] = (high[i] + low[i] + close[i]) * 0.3333333333333333;
  }
  if (next) out[held] = StudyPrice(*next, field);
  return scratch;
}

namespace {
bool g_wideRouteAllowed = true;
}  // namespace

bool StudyWideRoute() {
#if defined(CV_STUDY_AVX2)
  static const bool has = __builtin_cpu_supports("avx2");
  return has && g_wideRouteAllowed;
#else
  return false;
#endif
}

void AllowStudyWideRoute(bool allowed) { g_wideRouteAllowed = allowed; }
