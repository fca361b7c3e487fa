// The run bar by bar: each statement's tree laid out once as a list of
// steps over a stack of values, run at every bar by one loop. The steps do
// what the tree walk did node by node, in its order, so the records, call
// values and variable series are the interpreter's to the bit.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "formula/tech_binary.h"
#include "formula/tech_function_ids.h"
#include "formula/tech_program.h"

namespace {

double CTechBar::*PriceField(int32_t id) {
  switch (id) {
    case kFnClose: return &CTechBar::close;
    case kFnOpen: return &CTechBar::open;
    case kFnHigh: return &CTechBar::high;
    case kFnLow: return &CTechBar::low;
    case kFnVolume: return &CTechBar::volume;
    default: return &CTechBar::turnover;
  }
}

}  // namespace

inline void CTechProgram::PutAt(CTechFormula::CSeries& s, int32_t j, double v, bool replace) {
  const auto at = static_cast<size_t>(j);
  if (j >= 0 && at < s.present.size()) {
    if (replace || !s.present[at]) {
      s.values[at] = v;
      s.present[at] = 1;
    }
    return;
  }
  CTechFormula::Put(s, j, v, replace);
}

void CTechProgram::LayOutSteps() {
  m_varNow.assign(m_varNames.size(), 0.0);
  m_varNowBar.assign(m_varNames.size(), -1);
  m_steps.clear();
  int32_t deepest = 1;
  for (CStatement& st : m_statements) {
    int32_t depth = 1;
    st.from = LayOut(st.root, depth);
    st.to = static_cast<int32_t>(m_steps.size());
    deepest = std::max(deepest, depth);
  }
  // A stretch run again at another bar starts where its first run did, so
  // the deepest statement bounds every run.
  m_stack.assign(static_cast<size_t>(deepest) + 1, 0.0);
}

int32_t CTechProgram::LayOut(int32_t n, int32_t& depth) {
  const CNode& node = m_nodes[static_cast<size_t>(n)];
  const auto begin = static_cast<int32_t>(m_steps.size());
  if (node.memo >= 0) {
    CStep kept;
    kept.op = EStep::kKept;
    kept.index = node.memo;
    kept.reads = node.reads;
    m_steps.push_back(kept);
  }
  int32_t from[3] = {}, to[3] = {};
  depth = 1;
  for (int32_t a = 0; a < node.argc; ++a) {
    int32_t d = 1;
    from[a] = LayOut(node.arg[a], d);
    to[a] = static_cast<int32_t>(m_steps.size());
    depth = std::max(depth, a + d);
  }
  CStep s;
  switch (node.op) {
    case ENode::kNumber:
      s.op = EStep::kNumber;
      s.number = node.number;
      break;
    case ENode::kPrice:
      s.op = EStep::kPrice;
      s.field = PriceField(node.code);
      break;
    case ENode::kVariable:
      s.op = EStep::kVariable;
      s.index = node.var;
      break;
    case ENode::kNegate: s.op = EStep::kNegate; break;
    case ENode::kBinary:
      switch (node.code) {
        case kTokOr: s.op = EStep::kOr; break;
        case kTokAnd: s.op = EStep::kAnd; break;
        case kTokGreater: s.op = EStep::kGreater; break;
        case kTokLess: s.op = EStep::kLess; break;
        case kTokGreaterEqual: s.op = EStep::kGreaterEqual; break;
        case kTokLessEqual: s.op = EStep::kLessEqual; break;
        case kTokEqual: s.op = EStep::kEqual; break;
        case kTokPlus: s.op = EStep::kPlus; break;
        case kTokMinus: s.op = EStep::kMinus; break;
        case kTokMul: s.op = EStep::kMul; break;
        default: s.op = EStep::kDiv; break;
      }
      break;
    case ENode::kCall: {
      const int32_t id = node.code;
      s.code = id;
      s.index = node.key;
      s.running = node.running;
      s.from = from[0];
      s.to = to[0];
      s.from2 = from[1];
      s.to2 = to[1];
      if (IsTechWindowFunction(id)) {
        s.op = EStep::kWindow;
        const CNode& x = m_nodes[static_cast<size_t>(node.arg[0])];
        s.reads = x.reads;
        if (x.op == ENode::kPrice) s.field = PriceField(x.code);
        break;
      }
      switch (id) {
        case kFnSma: s.op = EStep::kSma; break;
        case kFnEma: s.op = EStep::kEma; break;
        case kFnMax: s.op = EStep::kMax; break;
        case kFnMin: s.op = EStep::kMin; break;
        case kFnRef: s.op = EStep::kRef; break;
        case kFnIf: s.op = EStep::kIf; break;
        case kFnIfn: s.op = EStep::kIfn; break;
        case kFnRange: s.op = EStep::kRange; break;
        case kFnCross: s.op = EStep::kCross; break;
        case kFnDrawShape: s.op = EStep::kShape; break;
        case kFnDrawText: s.op = EStep::kText; break;
        default: s.op = EStep::kMath; break;
      }
      break;
    }
  }
  m_steps.push_back(s);
  if (node.memo >= 0) m_steps[static_cast<size_t>(begin)].to = static_cast<int32_t>(m_steps.size());
  return begin;
}

void CTechProgram::PutVariable(int32_t var, int32_t j, double v) {
  const auto at = static_cast<size_t>(var);
  PutAt(*m_varSeries[at], j, v, true);
  m_varNow[at] = v;
  m_varNowBar[at] = j;
}

inline double CTechProgram::ReadVariable(int32_t var, int32_t j, int32_t& flag) const {
  const auto at = static_cast<size_t>(var);
  if (const int32_t f = m_noValue[at]; f != 0) {
    flag = f;
    return kTechNoValue;
  }
  double v = m_varNow[at];
  if (m_varNowBar[at] != j && !CTechFormula::Get(*m_varSeries[at], j, v)) throw CFallback();
  if (IsTechNoValue(v)) {
    flag = 1;
    return kTechNoValue;
  }
  return v;
}

void CTechProgram::RunBar(int32_t k, CTechResult* result, bool add, bool sized) {
  for (CStatement& st : m_statements) {
    int32_t flag = 0;
    double v = Exec(st.from, st.to, k, flag, m_stack.data());
    if (st.kind == kTechStmtVariable || st.kind == kTechStmtLine) {
      SetNoValue(st.var, flag);
      if (flag == 1) v = kTechNoValue;
      PutVariable(st.var, k, v);
    }
    if (!result || st.kind == kTechStmtNew || st.kind == kTechStmtVariable) continue;
    if (sized) {
      CTechOutput& out = *st.out;
      const size_t at = st.first + static_cast<size_t>(k);
      out.m_values[at] = v;
      out.m_noValue[at] = static_cast<uint8_t>(flag);
      if (st.kind == kTechStmtLine) continue;
      out.m_conditions[at] = m_bMarkCondition ? 1 : 0;
      if (st.kind == kTechStmtShape) out.m_shapes[at] = m_nMarkShape;
      continue;
    }
    if (!st.out) st.out = &result->GetOutput(st.name, st.kind);
    CTechOutput& out = *st.out;
    const bool append = add || out.Empty();
    if (append) {
      out.m_values.push_back(v);
      out.m_noValue.push_back(static_cast<uint8_t>(flag));
    } else {
      out.m_values.back() = v;
      out.m_noValue.back() = static_cast<uint8_t>(flag);
    }
    if (st.kind == kTechStmtLine) continue;
    if (append) out.m_conditions.push_back(0);
    out.m_conditions.back() = m_bMarkCondition ? 1 : 0;
    if (st.kind == kTechStmtText) {
      out.m_strText = st.text;
    } else {
      if (append) out.m_shapes.push_back(0);
      out.m_shapes.back() = m_nMarkShape;
    }
  }
}

double CTechProgram::Exec(int32_t from, int32_t to, int32_t j, int32_t& flag, double* sp) {
  const CStep* const steps = m_steps.data();
  for (int32_t pc = from; pc < to; ++pc) {
    const CStep& s = steps[pc];
    double v = 0.0;
    switch (s.op) {
      case EStep::kNumber: *sp++ = s.number; continue;
      case EStep::kPrice: *sp++ = m_bars[static_cast<size_t>(j)]->*s.field; continue;
      case EStep::kVariable: *sp++ = ReadVariable(s.index, j, flag); continue;
      case EStep::kNegate: sp[-1] = -sp[-1]; continue;
#define CV_TECH_STEP_BINARY(step, token)       \
  case EStep::step:                            \
    --sp;                                      \
    sp[-1] = TechBinary<token>(sp[-1], sp[0]); \
    continue;
        CV_TECH_STEP_BINARY(kOr, kTokOr)
        CV_TECH_STEP_BINARY(kAnd, kTokAnd)
        CV_TECH_STEP_BINARY(kGreater, kTokGreater)
        CV_TECH_STEP_BINARY(kLess, kTokLess)
        CV_TECH_STEP_BINARY(kGreaterEqual, kTokGreaterEqual)
        CV_TECH_STEP_BINARY(kLessEqual, kTokLessEqual)
        CV_TECH_STEP_BINARY(kEqual, kTokEqual)
        CV_TECH_STEP_BINARY(kPlus, kTokPlus)
        CV_TECH_STEP_BINARY(kMinus, kTokMinus)
        CV_TECH_STEP_BINARY(kMul, kTokMul)
        CV_TECH_STEP_BINARY(kDiv, kTokDiv)
#undef CV_TECH_STEP_BINARY
      case EStep::kKept: {
        // A name whose latest definition had no value reads as none at
        // every bar: nothing that reads it is kept then.
        if (s.reads & m_flaggedNames) continue;
        CMemo& memo = m_memos[static_cast<size_t>(s.index) * 2 + (flag ? 1 : 0)];
        const auto at = static_cast<size_t>(j);
        if (memo.state[at]) {
          flag = memo.state[at] - 1;
          v = memo.value[at];
        } else {
          v = Exec(pc + 1, s.to, j, flag, sp);
          memo.value[at] = v;
          memo.state[at] = static_cast<uint8_t>(1 + flag);
        }
        *sp++ = v;
        pc = s.to - 1;
        continue;
      }
      case EStep::kSma:
      case EStep::kEma: {
        sp -= s.op == EStep::kSma ? 3 : 2;
        CTechFormula::CSeries& kept = *m_keySeries[static_cast<size_t>(s.index)];
        double previous = kTechNoValue;
        CTechFormula::Get(kept, j - 1, previous);
        const double x = sp[0], n = sp[1];
        if (s.op == EStep::kSma) {
          const double m = sp[2];
          v = (j == 0 || IsTechNoValue(previous)) ? x : (previous * (n - m) + x * m) / n;
        } else {
          const double alpha = 2.0 / (n + 1.0);
          v = IsTechNoValue(previous) ? x : (1.0 - alpha) * previous + alpha * x;
        }
        if (flag == 1) v = 0.0;
        // Read back at the next bar: the first value of a bar stays.
        PutAt(kept, j, v, false);
        *sp++ = v;
        continue;
      }
      case EStep::kMax:
      case EStep::kMin:
        sp -= 2;
        if (flag)
          v = kTechNoValue;
        else if (s.op == EStep::kMax)
          v = sp[0] > sp[1] ? sp[0] : sp[1];
        else
          v = sp[0] < sp[1] ? sp[0] : sp[1];
        break;
      case EStep::kIf:
      case EStep::kIfn:
        sp -= 3;
        v = (sp[0] > 0.0) == (s.op == EStep::kIf) ? sp[1] : sp[2];
        break;
      case EStep::kRange:
        sp -= 3;
        v = sp[0] > sp[1] && sp[0] < sp[2] ? 1.0 : 0.0;
        break;
      case EStep::kMath:
        --sp;
        v = TechMath(s.code, sp[0]);
        break;
      case EStep::kWindow:
        sp -= 2;
        v = Window(s, sp[0], sp[1], j, flag, sp);
        break;
      case EStep::kRef: {
        sp -= 2;
        const double n = sp[1];
        if (!(n > 0)) {
          v = Exec(s.from, s.to, j, flag, sp);
        } else if (static_cast<double>(j) < n) {
          // One bar back per whole or part of N: short of bars.
          flag = 1;
          v = sp[0];
        } else {
          v = Exec(s.from, s.to, j - static_cast<int32_t>(std::ceil(n)), flag, sp);
        }
        break;
      }
      case EStep::kCross: {
        sp -= 2;
        const double a = sp[0], b = sp[1];
        if (j > 0) {
          const double a1 = Exec(s.from, s.to, j - 1, flag, sp);
          sp[0] = a1;
          const double b1 = Exec(s.from2, s.to2, j - 1, flag, sp + 1);
          v = a1 < b1 && a > b ? 1.0 : 0.0;
        }
        break;
      }
      case EStep::kShape:
        sp -= 3;
        v = sp[1];
        m_bMarkCondition = sp[0] != 0.0 && flag == 0 && !IsTechNoValue(sp[0]);
        m_nMarkShape = TechTruncateToInt(sp[2]);
        break;
      case EStep::kText:
        sp -= 2;
        v = sp[1];
        m_bMarkCondition = sp[0] != 0.0;
        flag = 0;  // the mark is a record of its own, made without the flag
        break;
    }
    // A call made with the flag raised is worth 0.
    if (flag == 1) v = 0.0;
    *sp++ = v;
  }
  return sp[-1];
}

double CTechProgram::Window(const CStep& s, double x, double n, int32_t j, int32_t& flag, double* sp) {
  CTechWindow window(s.code, n);
  const double count = window.Count();
  if (count == 0.0 && flag == 0 && j > 0 && s.running >= 0 && !(s.reads & m_flaggedNames)) {
    double sum = 0.0;
    if (RunningSum(s, j, x, sum, sp)) return sum;
  }
  // A price field is read straight from the bars: it never raises the flag.
  const int32_t id = s.code;
  if (s.field && count >= 1.0 && count == std::floor(count) &&
      (id == kFnMa || id == kFnSum || id == kFnHhv || id == kFnLlv)) {
    // The whole windows of the plain functions in a loop of their own,
    // each value taken newest first as Take does.
    if (static_cast<double>(j) + 1.0 < count) {
      flag = 1;  // short of bars: the call is worth 0
      return 0.0;
    }
    const double CTechBar::*field = s.field;
    const auto length = static_cast<int32_t>(count);
    const CTechBar* const* bar = m_bars.data() + j;
    double r = 0.0;
    if (id == kFnHhv) {
      r = -DBL_MAX;
      for (int32_t i = 0; i < length; ++i)
        if (const double v = bar[-i]->*field; r <= v) r = v;
    } else if (id == kFnLlv) {
      r = DBL_MAX;
      for (int32_t i = 0; i < length; ++i)
        if (const double v = bar[-i]->*field; r >= v) r = v;
    } else {
      for (int32_t i = 0; i < length; ++i) r += bar[-i]->*field;
      if (id == kFnMa) r /= n;
    }
    return r;
  }
  if (s.field && count != 0.0) {
    for (int32_t i = 0, at = j;; ++i) {
      window.Take(x, i);
      if (count - 1 > i) {
        if (at == 0) {
          flag = 1;
          break;
        }
        x = m_bars[static_cast<size_t>(--at)]->*s.field;
      }
      if (!(i + 1 < count)) break;
    }
    return window.Result();
  }
  int32_t at = j;
  for (int32_t i = 0;; ++i) {
    window.Take(x, i);
    if (count != 0.0) {
      if (count - 1 > i) {
        if (at == 0) {
          flag = 1;
          break;
        }
        x = Exec(s.from, s.to, --at, flag, sp);
      }
    } else {
      // From the first bar with a value: the walk back stops at the bar
      // whose value raises the flag, and clears it.
      if (at == 0) break;
      x = Exec(s.from, s.to, --at, flag, sp);
      if (flag) {
        flag = 0;
        break;
      }
    }
    if (count != 0.0 && !(i + 1 < count)) break;
  }
  return window.Result();
}

bool CTechProgram::RunningSum(const CStep& s, int32_t j, double x, double& out, double* sp) {
  // Below 2^53 every whole number and every sum of them is exact.
  constexpr double kExact = 9007199254740992.0;
  auto whole = [](double v) { return std::fabs(v) < kExact / 2 && v == std::trunc(v); };
  CRunning& r = m_running[static_cast<size_t>(s.running)];
  const auto upto = static_cast<size_t>(j);
  if (r.value.size() < m_bars.size()) {
    for (auto* v : {&r.value, &r.sum, &r.magnitude}) v->resize(m_bars.size());
    for (auto* v : {&r.raised, &r.exact}) v->resize(m_bars.size());
  }
  // The values before bar j are fixed: every call in them was made when
  // their bar was the newest, so reading them stores nothing.
  for (; r.filled < upto; ++r.filled) {
    const size_t k = r.filled;
    int32_t flag = 0;
    const double v = Exec(s.from, s.to, static_cast<int32_t>(k), flag, sp);
    r.value[k] = v;
    r.raised[k] = flag != 0;
    if (flag) {
      r.sum[k] = 0.0;
      r.magnitude[k] = 0.0;
      r.exact[k] = 1;
    } else {
      const bool first = k == 0 || r.raised[k - 1];
      r.sum[k] = (first ? 0.0 : r.sum[k - 1]) + v;
      r.magnitude[k] = (first ? 0.0 : r.magnitude[k - 1]) + std::fabs(v);
      r.exact[k] = (first || r.exact[k - 1]) && whole(v);
    }
  }
  const size_t last = upto - 1;
  // The walk back stops at once when the bar before raises the flag.
  if (r.raised[last]) {
    out = 0.0 + x;
    return true;
  }
  if (!r.exact[last] || !whole(x) || !(r.magnitude[last] + std::fabs(x) < kExact)) return false;
  out = (0.0 + x) + r.sum[last];
  return true;
}
