// The ids of the built-in functions, as the catalogue numbers them, and the
// running state of a window function, shared by the interpreter and the
// compiled statements so that both take a window's values in one way.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

enum ETechFunctionId : int32_t {
  kFnInput = 0,
  kFnClose = 1,
  kFnOpen = 2,
  kFnHigh = 3,
  kFnLow = 4,
  kFnVolume = 5,
  kFnTurnover = 6,
  kFnSum = 7,
  kFnSma = 8,
  kFnEma = 9,
  kFnWma = 10,
  kFnHhv = 11,
  kFnLlv = 12,
  kFnUpNDay = 13,
  kFnDownNDay = 14,
  kFnMular = 15,
  kFnMax = 16,
  kFnMin = 17,
  kFnRef = 18,
  kFnAbs = 20,
  kFnIf = 21,
  kFnIfn = 22,
  kFnRange = 24,
  kFnDrawText = 25,
  kFnDrawShape = 26,
  kFnCross = 27,
  kFnAcos = 31,
  kFnAsin = 32,
  kFnAtan = 33,
  kFnCos = 34,
  kFnSin = 35,
  kFnTan = 36,
  kFnExp = 37,
  kFnLn = 38,
  kFnLog = 39,
  kFnSqrt = 40,
  kFnStd = 42,
  kFnMa = 43,
  kFnTFilter = 44,
  kFnAveDev = 46,
  kFnHhvBars = 47,
  kFnLlvBars = 48,
};

inline bool IsTechWindowFunction(int32_t id) {
  switch (id) {
    case kFnSum:
    case kFnWma:
    case kFnHhv:
    case kFnLlv:
    case kFnUpNDay:
    case kFnDownNDay:
    case kFnMular:
    case kFnStd:
    case kFnMa:
    case kFnAveDev:
    case kFnHhvBars:
    case kFnLlvBars: return true;
    default: return false;
  }
}

// The one-argument mathematical functions; 0 for an id without a row in the
// catalogue.
inline double TechMath(int32_t id, double x) {
  switch (id) {
    case kFnAbs: return std::fabs(x);
    case kFnAcos: return std::acos(x);
    case kFnAsin: return std::asin(x);
    case kFnAtan: return std::atan(x);
    case kFnCos: return std::cos(x);
    case kFnSin: return std::sin(x);
    case kFnTan: return std::tan(x);
    case kFnExp: return std::exp(x);
    case kFnLn: return std::log(x);
    case kFnLog: return std::log10(x);
    case kFnSqrt: return std::sqrt(x);
    default: return 0.0;
  }
}

// A shape type from its argument: truncated toward zero, clamped to 32 bits.
inline int32_t TechTruncateToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// One window function's values taken newest first (step i = 0 at the bar
// the call is made at), and its result.
class CTechWindow {
 public:
  CTechWindow(int32_t id, double n) : m_id(id), m_n(n) {
    const bool days = id == kFnUpNDay || id == kFnDownNDay;
    m_count = days ? n + 1.0 : n;
    Restart();
  }
  // Empty again, for the same window at another bar (its room is kept).
  void Restart() {
    m_sum = 0.0;
    m_weights = 0;
    m_previous = 0.0;
    m_values.clear();
    m_result = 0.0;
    if (m_id == kFnHhv) m_result = -DBL_MAX;
    if (m_id == kFnLlv) m_result = DBL_MAX;
    if (m_id == kFnMular || m_id == kFnUpNDay || m_id == kFnDownNDay) m_result = 1.0;
  }
  // The number of bars the window takes; 0 reaches back to the first bar.
  double Count() const { return m_count; }

  void Take(double x, int32_t i) {
    switch (m_id) {
      case kFnSum:
      case kFnMa: m_sum += x; break;
      case kFnWma:
        m_sum += x * (m_n - i);
        m_weights += i + 1;
        break;
      case kFnHhv:
        if (m_result <= x) m_result = x;
        break;
      case kFnLlv:
        if (m_result >= x) m_result = x;
        break;
      case kFnMular: m_result *= x; break;
      case kFnUpNDay:
      case kFnDownNDay:
        if (i == 0)
          m_previous = x;
        else if (m_id == kFnUpNDay ? m_previous > x : m_previous < x)
          m_previous = x;
        else
          m_result = 0.0;
        break;
      default:
        m_values.push_back(x);
        m_sum += x;
        break;
    }
  }

  double Result() const {
    switch (m_id) {
      case kFnSum: return m_sum;
      case kFnMa: return m_sum / m_n;
      case kFnWma: return m_sum / static_cast<double>(m_weights);
      case kFnStd:
      case kFnAveDev: {
        const double m = m_sum / m_n;
        double acc = 0.0;
        for (double v : m_values) acc += m_id == kFnStd ? (v - m) * (v - m) : std::fabs(v - m);
        return m_id == kFnStd ? std::sqrt(acc / m_n) : acc / m_n;
      }
      case kFnHhvBars:
      case kFnLlvBars: {
        size_t best = 0;
        for (size_t k = 1; k < m_values.size(); ++k)
          if (m_id == kFnHhvBars ? m_values[k] > m_values[best] : m_values[k] < m_values[best]) best = k;
        return static_cast<double>(best);
      }
      default: return m_result;
    }
  }

 private:
  int32_t m_id;
  double m_n;
  double m_count = 0.0;
  double m_sum = 0.0;
  int64_t m_weights = 0;
  double m_result = 0.0;
  double m_previous = 0.0;
  std::vector<double> m_values;
};
