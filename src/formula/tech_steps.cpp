// The run bar by bar: every statement's tree laid out once as a list of
// steps over a stack of values, run at every bar by one loop. The steps do
// what a walk of the tree would, node by node in its order, so the records,
// call values and variable series are the interpreter's to the bit.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "formula/tech_binary.h"
#include "formula/tech_function_ids.h"
#include "formula/tech_program.h"

namespace {

// The operators, each in nine forms: both operands on the stack, the right
// or the left one a number, the right or the left one a price field, the
// right one a name, and the left one a name with the right one a number, a
// price field or a name.
#define CV_TECH_BINARY_STEPS(X)     \
  X(Or, kTokOr)                     \
  X(And, kTokAnd)                   \
  X(Greater, kTokGreater)           \
  X(Less, kTokLess)                 \
  X(GreaterEqual, kTokGreaterEqual) \
  X(LessEqual, kTokLessEqual)       \
  X(Equal, kTokEqual)               \
  X(Plus, kTokPlus)                 \
  X(Minus, kTokMinus)               \
  X(Mul, kTokMul)                   \
  X(Div, kTokDiv)

// The steps that are not operators, in the order of their codes: first
// those the loop runs itself, then the calls, whose arguments it gathers
// first.
#define CV_TECH_PLAIN_STEPS(X)                                        \
  X(Number)                                                           \
  X(Price)                                                            \
  X(Variable)                                                         \
  X(Negate)                                                           \
  X(Kept) /* the start of a kept node's stretch */                    \
  X(End)  /* a statement's value kept: a mark's or nobody's */        \
  X(EndLine)                                                          \
  X(EndName)                                                          \
  /* SMA and EMA of fixed periods, of a price field, a name or the */ \
  /* value on the stack */                                            \
  X(SmaPrice)                                                         \
  X(SmaVariable)                                                      \
  X(SmaStack)                                                         \
  X(EmaPrice)                                                         \
  X(EmaVariable)                                                      \
  X(EmaStack)
#define CV_TECH_CALL_STEPS(X) \
  X(Sma)                      \
  X(Ema)                      \
  X(Max)                      \
  X(Min)                      \
  X(If)                       \
  X(Ifn)                      \
  X(Range)                    \
  X(Math)                     \
  X(Window)                   \
  X(Ref)                      \
  X(Cross)                    \
  X(Shape)                    \
  X(Text)

enum EStep : uint8_t {
#define CV_TECH_STEP_NAME(name) kStep##name,
  CV_TECH_PLAIN_STEPS(CV_TECH_STEP_NAME) CV_TECH_CALL_STEPS(CV_TECH_STEP_NAME)
#undef CV_TECH_STEP_NAME
#define CV_TECH_STEP_NAMES(name, token)                                                                  \
  kStep##name, kStep##name##Number, kStep##name##NumberLeft, kStep##name##Price, kStep##name##PriceLeft, \
      kStep##name##Variable, kStep##name##NameNumber, kStep##name##NamePrice, kStep##name##NameName,
      CV_TECH_BINARY_STEPS(CV_TECH_STEP_NAMES)
#undef CV_TECH_STEP_NAMES
          kStepCount
};

// How an operand is read.
enum EForm : uint8_t { kOnStack, kNumber, kPrice, kVariable };

EStep BinaryStep(int32_t token, EForm left, EForm right) {
  int32_t base = kStepDiv;
  switch (token) {
#define CV_TECH_STEP_BASE(name, token) \
  case token: base = kStep##name; break;
    CV_TECH_BINARY_STEPS(CV_TECH_STEP_BASE)
#undef CV_TECH_STEP_BASE
    default: break;
  }
  const int32_t form = left == kVariable    ? 6 + (right == kPrice      ? 1
                                                   : right == kVariable ? 2
                                                                        : 0)
                       : right == kNumber   ? 1
                       : left == kNumber    ? 2
                       : right == kPrice    ? 3
                       : left == kPrice     ? 4
                       : right == kVariable ? 5
                                            : 0;
  return static_cast<EStep>(base + form);
}

}  // namespace

double CTechBar::*CTechProgram::PriceField(int32_t id) {
  switch (id) {
    case kFnClose: return &CTechBar::close;
    case kFnOpen: return &CTechBar::open;
    case kFnHigh: return &CTechBar::high;
    case kFnLow: return &CTechBar::low;
    case kFnVolume: return &CTechBar::volume;
    default: return &CTechBar::turnover;
  }
}

namespace {

EStep CallStep(int32_t id) {
  if (IsTechWindowFunction(id)) return kStepWindow;
  switch (id) {
    case kFnSma: return kStepSma;
    case kFnEma: return kStepEma;
    case kFnMax: return kStepMax;
    case kFnMin: return kStepMin;
    case kFnRef: return kStepRef;
    case kFnIf: return kStepIf;
    case kFnIfn: return kStepIfn;
    case kFnRange: return kStepRange;
    case kFnCross: return kStepCross;
    case kFnDrawShape: return kStepShape;
    case kFnDrawText: return kStepText;
    default: return kStepMath;
  }
}

// MA, SUM, HHV or LLV of a price field over the `length` bars up to `bar`,
// each value taken newest first as the window's Take does. A loop of its
// own, so that its value stays in a register.
[[gnu::noinline]] double FieldWindow(int32_t id, double CTechBar::*field, const CTechBar* const* bar, int32_t length,
                                     double n) {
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

bool CTechProgram::Constant(int32_t n, double& v) const {
  const CNode& node = m_nodes[static_cast<size_t>(n)];
  if (node.memo >= 0) return false;
  double l = 0.0, r = 0.0;
  switch (node.op) {
    case ENode::kNumber: v = node.number; return true;
    case ENode::kNegate:
      if (!Constant(node.arg[0], l)) return false;
      v = -l;
      return true;
    case ENode::kBinary:
      if (!Constant(node.arg[0], l) || !Constant(node.arg[1], r)) return false;
      v = TechBinary(node.code, l, r);
      return true;
    default: return false;
  }
}

void CTechProgram::LayOutSteps() {
  m_varNow.assign(m_varNames.size(), 0.0);
  m_keyNow.assign(m_keys.size(), 0.0);
  ForgetNow();
  m_steps.clear();
  int32_t deepest = 1;
  for (size_t k = 0; k < m_statements.size(); ++k) {
    CStatement& st = m_statements[k];
    int32_t depth = 1;
    st.from = LayOut(st.root, depth);
    st.to = static_cast<int32_t>(m_steps.size());
    deepest = std::max(deepest, depth);
    CStep end;
    end.op = st.kind == kTechStmtLine ? kStepEndLine : st.kind == kTechStmtVariable ? kStepEndName : kStepEnd;
    end.index = static_cast<int32_t>(k);
    m_steps.push_back(end);
  }
  // A stretch run again at another bar starts where its first run did, so
  // the deepest statement bounds every run.
  m_stack.assign(static_cast<size_t>(deepest) + 1, 0.0);
}

int32_t CTechProgram::LayOut(int32_t n, int32_t& depth) {
  const CNode& node = m_nodes[static_cast<size_t>(n)];
  const auto begin = static_cast<int32_t>(m_steps.size());
  depth = 1;
  CStep s;
  if (Constant(n, s.number)) {
    s.op = kStepNumber;
    m_steps.push_back(s);
    return begin;
  }
  if (node.memo >= 0) {
    CStep kept;
    kept.op = kStepKept;
    kept.index = node.memo;
    kept.reads = node.reads;
    m_steps.push_back(kept);
  }
  const bool call = node.op == ENode::kCall;
  // The arguments whose stretch is run again stay on the stack: a window's
  // and REF's first, both of CROSS.
  const bool again = call && (IsTechWindowFunction(node.code) || node.code == kFnRef || node.code == kFnCross);
  int32_t from[3] = {}, to[3] = {};
  int32_t onStack = 0;
  // What is read in place without a step: a number, a price field, a name.
  auto simple = [&](int32_t a) {
    const CNode& x = m_nodes[static_cast<size_t>(node.arg[a])];
    double v = 0.0;
    return x.memo < 0 && (Constant(node.arg[a], v) || x.op == ENode::kPrice || x.op == ENode::kVariable);
  };
  for (int32_t a = 0; a < node.argc; ++a) {
    const int32_t arg = node.arg[a];
    const CNode& x = m_nodes[static_cast<size_t>(arg)];
    // An operator reads one operand in place, or two where the left one is
    // a name.
    const bool inPlace = node.op == ENode::kBinary ? a == 0 || s.form[0] == kOnStack || s.form[0] == kVariable
                                                   : call && !(again && (a == 0 || node.code == kFnCross));
    if (inPlace && Constant(arg, s.arg[a])) {
      s.form[a] = kNumber;
      continue;
    }
    if (inPlace && x.op == ENode::kPrice) {
      s.form[a] = kPrice;
      s.argField[a] = PriceField(x.code);
      continue;
    }
    // A name may raise the flag or give the run back: read in place only
    // where nothing after it is run first (an operator's right operand, or
    // its left one with the right one read in place, a call's arguments
    // from there on all read in place).
    bool last = call || node.op == ENode::kBinary;
    for (int32_t b = a + 1; b < node.argc; ++b) last = last && simple(b);
    if (inPlace && last && x.op == ENode::kVariable && x.memo < 0) {
      s.form[a] = kVariable;
      s.argVar[a] = x.var;
      continue;
    }
    int32_t d = 1;
    from[a] = LayOut(arg, d);
    to[a] = static_cast<int32_t>(m_steps.size());
    depth = std::max(depth, onStack + d);
    ++onStack;
  }
  s.argc = static_cast<uint8_t>(node.argc);
  s.stackArgs = static_cast<uint8_t>(onStack);
  switch (node.op) {
    case ENode::kNumber: break;  // constant, above
    case ENode::kPrice:
      s.op = kStepPrice;
      s.field = PriceField(node.code);
      break;
    case ENode::kVariable:
      s.op = kStepVariable;
      s.index = node.var;
      break;
    case ENode::kNegate: s.op = kStepNegate; break;
    case ENode::kBinary: {
      const auto left = static_cast<EForm>(s.form[0]), right = static_cast<EForm>(s.form[1]);
      s.op = BinaryStep(node.code, left, right);
      // The one operand read in place, in the step's own fields.
      const int32_t a = right != kOnStack ? 1 : 0;
      s.number = s.arg[a];
      s.field = s.argField[a];
      if (right == kVariable) s.index = s.argVar[1];
      break;
    }
    case ENode::kCall: {
      const int32_t id = node.code;
      s.op = CallStep(id);
      s.code = id;
      s.index = node.key;
      s.running = node.running;
      s.from = from[0];
      s.to = to[0];
      s.from2 = from[1];
      s.to2 = to[1];
      if (s.op == kStepWindow) {
        const CNode& x = m_nodes[static_cast<size_t>(node.arg[0])];
        s.reads = x.reads;
        if (x.op == ENode::kPrice) s.field = PriceField(x.code);
      }
      // An EMA of a fixed period: its weight once.
      if (s.op == kStepEma && s.form[1] == kNumber) s.number = 2.0 / (s.arg[1] + 1.0);
      // Fixed periods: a step of their own, reading X as it stands.
      const bool fixed = s.form[1] == kNumber && (s.op == kStepEma || s.form[2] == kNumber);
      if (fixed && (s.op == kStepSma || s.op == kStepEma)) {
        const int32_t form = s.form[0] == kPrice ? 0 : s.form[0] == kVariable ? 1 : s.form[0] == kOnStack ? 2 : -1;
        if (form >= 0) s.op = static_cast<uint8_t>((s.op == kStepSma ? kStepSmaPrice : kStepEmaPrice) + form);
      }
      break;
    }
  }
  m_steps.push_back(s);
  if (node.memo >= 0) m_steps[static_cast<size_t>(begin)].to = static_cast<int32_t>(m_steps.size());
  return begin;
}

void CTechProgram::ForgetNow() {
  m_varNowBar.assign(m_varNames.size(), kNoBar);
  m_keyNowBar.assign(m_keys.size(), kNoBar);
}

template <bool kFull>
[[gnu::always_inline]] inline void CTechProgram::PutVariable(int32_t var, int32_t j, double v) {
  const auto at = static_cast<size_t>(var);
  // A full run reads the bar's value back from where it keeps the name's
  // values.
  if constexpr (kFull) {
    m_varRunValues[at][j] = v;
  } else {
    PutAt(*m_varSeries[at], j, v, true);
    m_varNow[at] = v;
  }
  m_varNowBar[at] = j;
}

template <bool kFull>
[[gnu::always_inline]] inline double CTechProgram::ReadVariable(int32_t var, int32_t j, int32_t& flag) const {
  const auto at = static_cast<size_t>(var);
  if (const int32_t f = m_noValue[at]; f != 0) {
    flag = f;
    return kTechNoValue;
  }
  double v = 0.0;
  if constexpr (kFull) {
    // Every statement runs at every bar of a full run: every bar before the
    // run's holds every name, its own bar once the name's statement ran.
    if (j > m_varNowBar[at]) throw CFallback();
    v = m_varRunValues[at][j];
  } else {
    v = m_varNow[at];
    if (m_varNowBar[at] != j && !CTechFormula::Get(*m_varSeries[at], j, v)) throw CFallback();
  }
  if (IsTechNoValue(v)) {
    flag = 1;
    return kTechNoValue;
  }
  return v;
}

void CTechProgram::RunBar(int32_t k, CTechResult* result, bool add) {
  m_pResult = result;
  m_bAdd = add;
  m_nRunBar = kNoBar;
  int32_t flag = 0;
  Steps<false>(0, static_cast<int32_t>(m_steps.size()), k, k, flag, m_stack.data());
}

void CTechProgram::RunBars(int32_t first, int32_t last, CTechResult* result) {
  m_pResult = result;
  m_bAdd = true;
  m_nRunBar = first;
  for (int32_t k = first; k <= (m_steps.empty() ? last : first); ++k)
    if (!Linked(k)) throw CFallback();
  int32_t flag = 0;
  Steps<true>(0, static_cast<int32_t>(m_steps.size()), first, last, flag, m_stack.data());
}

inline bool CTechProgram::Linked(int32_t k) const {
  const CTechBar& bar = *m_bars[static_cast<size_t>(k)];
  return bar.index == k && bar.prev == (k ? m_bars[static_cast<size_t>(k - 1)] : nullptr);
}

template <int32_t kKind, bool kFull>
[[gnu::always_inline]] inline void CTechProgram::EndStatement(CStatement& st, int32_t k, double v, int32_t flag) {
  // The kind fixed by the step where it can be.
  const int32_t kind = kKind >= 0 ? kKind : st.kind;
  if (kind == kTechStmtVariable || kind == kTechStmtLine) {
    // Mostly as it was at the bar before.
    if (m_noValue[static_cast<size_t>(st.var)] != flag) SetNoValue(st.var, flag);
    if (flag == 1) v = kTechNoValue;
    PutVariable<kFull>(st.var, k, v);
  }
  CTechResult* result = m_pResult;
  if (!result || kind == kTechStmtNew || kind == kTechStmtVariable) return;
  if constexpr (kFull) {
    st.runFlags[k] = static_cast<uint8_t>(flag);
    // A line's value is in its output already: its name's values are kept
    // there.
    if (kind == kTechStmtLine) return;
    CTechOutput& out = *st.out;
    const size_t at = st.first + static_cast<size_t>(k);
    out.m_values[at] = v;
    out.m_conditions[at] = m_bMarkCondition ? 1 : 0;
    if (kind == kTechStmtShape) out.m_shapes[at] = m_nMarkShape;
    return;
  }
  if (!st.out) st.out = &result->GetOutput(st.name, kind);
  CTechOutput& out = *st.out;
  const bool append = m_bAdd || out.Empty();
  if (append) {
    out.m_values.push_back(v);
    out.m_noValue.push_back(static_cast<uint8_t>(flag));
  } else {
    out.m_values.back() = v;
    out.m_noValue.back() = static_cast<uint8_t>(flag);
  }
  if (kind == kTechStmtLine) return;
  if (append) out.m_conditions.push_back(0);
  out.m_conditions.back() = m_bMarkCondition ? 1 : 0;
  if (kind == kTechStmtText) {
    out.m_strText = st.text;
  } else {
    if (append) out.m_shapes.push_back(0);
    out.m_shapes.back() = m_nMarkShape;
  }
}

inline double CTechProgram::Again(int32_t from, int32_t to, int32_t j, int32_t& flag, double* sp) {
  const CStep& s = m_steps[static_cast<size_t>(from)];
  if (s.op == kStepKept && !(s.reads & m_flaggedNames)) {
    const CMemo& memo = m_memos[static_cast<size_t>(s.index) * 2 + (flag ? 1 : 0)];
    const auto at = static_cast<size_t>(j);
    if (memo.state[at]) {
      flag = memo.state[at] - 1;
      return memo.value[at];
    }
  } else if (s.op == kStepVariable && to == from + 1) {
    return m_nRunBar != kNoBar ? ReadVariable<true>(s.index, j, flag) : ReadVariable<false>(s.index, j, flag);
  }
  return Exec(from, to, j, flag, sp);
}

template <bool kSma, bool kFull>
[[gnu::always_inline]] inline double CTechProgram::StepAverage(const CStep& s, int32_t j, double x, double n, double m,
                                                               double alpha, int32_t flag) {
  const auto key = static_cast<size_t>(s.index);
  double previous = kTechNoValue;
  if constexpr (kFull) {
    if (j > 0) previous = m_keyRunValues[key][j - 1];  // made when its bar ran
  } else if (m_keyNowBar[key] == j - 1) {
    previous = m_keyNow[key];
  } else {
    CTechFormula::Get(*m_keySeries[key], j - 1, previous);
  }
  double v = 0.0;
  if constexpr (kSma)
    v = (j == 0 || IsTechNoValue(previous)) ? x : (previous * (n - m) + x * m) / n;
  else
    v = IsTechNoValue(previous) ? x : (1.0 - alpha) * previous + alpha * x;
  if (flag == 1) v = 0.0;
  // Read back at the next bar: the first value of a bar stays (in a full
  // run a bar before the newest has it).
  if constexpr (kFull) {
    // Every average runs at every bar of a full run, at the newest bar
    // before any earlier one: the first at a bar past the last it kept.
    if (j > m_keyNowBar[key]) {
      m_keyRunValues[key][j] = v;
      m_keyNowBar[key] = j;
    }
  } else {
    CTechFormula::CSeries& kept = *m_keySeries[key];
    PutAt(kept, j, v, false);
    m_keyNow[key] = kept.values[static_cast<size_t>(j)];
    m_keyNowBar[key] = j;
  }
  return v;
}

double CTechProgram::Exec(int32_t from, int32_t to, int32_t j, int32_t& flag, double* sp) {
  return m_nRunBar != kNoBar ? Steps<true>(from, to, j, j, flag, sp) : Steps<false>(from, to, j, j, flag, sp);
}

template <bool kFull>
double CTechProgram::Steps(int32_t from, int32_t to, int32_t j, int32_t last, int32_t& flagOut, double* sp) {
  if (from >= to) return *sp;
  // The flag in a register of its own: only the calls out of the loop see
  // it through a copy.
  int32_t flag = flagOut;
  // Threaded: every step ends with a jump of its own to the next one's
  // code, so that each can be predicted from the step before.
  static void* const kCode[kStepCount] = {
#define CV_TECH_STEP_CODE(name) &&step##name,
#define CV_TECH_CALL_CODE(name) &&call,
      CV_TECH_PLAIN_STEPS(CV_TECH_STEP_CODE) CV_TECH_CALL_STEPS(CV_TECH_CALL_CODE)
#undef CV_TECH_STEP_CODE
#undef CV_TECH_CALL_CODE
#define CV_TECH_BINARY_CODE(name, token)                                                                      \
  &&step##name, &&step##name##Number, &&step##name##NumberLeft, &&step##name##Price, &&step##name##PriceLeft, \
      &&step##name##Variable, &&step##name##NameNumber, &&step##name##NamePrice, &&step##name##NameName,
          CV_TECH_BINARY_STEPS(CV_TECH_BINARY_CODE)
#undef CV_TECH_BINARY_CODE
  };
  const CStep* s = m_steps.data() + from;
  const CStep* const end = m_steps.data() + to;
  double* const base = sp;
  const CTechBar* bar = m_bars[static_cast<size_t>(j)];
  double v = 0.0;
#define CV_TECH_NEXT           \
  do {                         \
    if (++s == end) goto done; \
    goto* kCode[s->op];        \
  } while (0)
  goto* kCode[s->op];
stepNumber:
  *sp++ = s->number;
  CV_TECH_NEXT;
stepPrice:
  *sp++ = bar->*s->field;
  CV_TECH_NEXT;
stepVariable:
  *sp++ = ReadVariable<kFull>(s->index, j, flag);
  CV_TECH_NEXT;
stepNegate:
  sp[-1] = -sp[-1];
  CV_TECH_NEXT;
#define CV_TECH_STEP_CASES(name, token)                                                              \
  step##name : --sp;                                                                                 \
  sp[-1] = TechBinary<token>(sp[-1], sp[0]);                                                         \
  CV_TECH_NEXT;                                                                                      \
  step##name##Number : sp[-1] = TechBinary<token>(sp[-1], s->number);                                \
  CV_TECH_NEXT;                                                                                      \
  step##name##NumberLeft : sp[-1] = TechBinary<token>(s->number, sp[-1]);                            \
  CV_TECH_NEXT;                                                                                      \
  step##name##Price : sp[-1] = TechBinary<token>(sp[-1], bar->*s->field);                            \
  CV_TECH_NEXT;                                                                                      \
  step##name##PriceLeft : sp[-1] = TechBinary<token>(bar->*s->field, sp[-1]);                        \
  CV_TECH_NEXT;                                                                                      \
  step##name##Variable : sp[-1] = TechBinary<token>(sp[-1], ReadVariable<kFull>(s->index, j, flag)); \
  CV_TECH_NEXT;                                                                                      \
  step##name##NameNumber : v = ReadVariable<kFull>(s->argVar[0], j, flag);                           \
  *sp++ = TechBinary<token>(v, s->number);                                                           \
  CV_TECH_NEXT;                                                                                      \
  step##name##NamePrice : v = ReadVariable<kFull>(s->argVar[0], j, flag);                            \
  *sp++ = TechBinary<token>(v, bar->*s->field);                                                      \
  CV_TECH_NEXT;                                                                                      \
  step##name##NameName : v = ReadVariable<kFull>(s->argVar[0], j, flag);                             \
  *sp++ = TechBinary<token>(v, ReadVariable<kFull>(s->index, j, flag));                              \
  CV_TECH_NEXT;
  CV_TECH_BINARY_STEPS(CV_TECH_STEP_CASES)
#undef CV_TECH_STEP_CASES
stepKept : {
  // A name whose latest definition had no value reads as none at every
  // bar: nothing that reads it is kept then.
  if (s->reads & m_flaggedNames) CV_TECH_NEXT;
  CMemo& memo = m_memos[static_cast<size_t>(s->index) * 2 + (flag ? 1 : 0)];
  const auto at = static_cast<size_t>(j);
  if (memo.state[at]) {
    flag = memo.state[at] - 1;
    v = memo.value[at];
  } else {
    int32_t f = flag;
    v = Steps<kFull>(static_cast<int32_t>(s - m_steps.data()) + 1, s->to, j, j, f, sp);
    flag = f;
    memo.value[at] = v;
    memo.state[at] = static_cast<uint8_t>(1 + flag);
  }
  *sp++ = v;
  s = m_steps.data() + s->to - 1;
  CV_TECH_NEXT;
}
stepEnd:
  EndStatement<-1, kFull>(m_statements[static_cast<size_t>(s->index)], j, sp[-1], flag);
  sp = base;
  flag = 0;
  CV_TECH_NEXT;
stepEndLine:
  EndStatement<kTechStmtLine, kFull>(m_statements[static_cast<size_t>(s->index)], j, sp[-1], flag);
  sp = base;
  flag = 0;
  CV_TECH_NEXT;
stepEndName:
  EndStatement<kTechStmtVariable, kFull>(m_statements[static_cast<size_t>(s->index)], j, sp[-1], flag);
  sp = base;
  flag = 0;
  CV_TECH_NEXT;
stepSmaPrice:
  *sp++ = StepAverage<true, kFull>(*s, j, bar->*s->argField[0], s->arg[1], s->arg[2], 0.0, flag);
  CV_TECH_NEXT;
stepSmaVariable:
  v = ReadVariable<kFull>(s->argVar[0], j, flag);
  *sp++ = StepAverage<true, kFull>(*s, j, v, s->arg[1], s->arg[2], 0.0, flag);
  CV_TECH_NEXT;
stepSmaStack:
  sp[-1] = StepAverage<true, kFull>(*s, j, sp[-1], s->arg[1], s->arg[2], 0.0, flag);
  CV_TECH_NEXT;
stepEmaPrice:
  *sp++ = StepAverage<false, kFull>(*s, j, bar->*s->argField[0], s->arg[1], 0.0, s->number, flag);
  CV_TECH_NEXT;
stepEmaVariable:
  v = ReadVariable<kFull>(s->argVar[0], j, flag);
  *sp++ = StepAverage<false, kFull>(*s, j, v, s->arg[1], 0.0, s->number, flag);
  CV_TECH_NEXT;
stepEmaStack:
  sp[-1] = StepAverage<false, kFull>(*s, j, sp[-1], s->arg[1], 0.0, s->number, flag);
  CV_TECH_NEXT;
call : {
  int32_t f = flag;
  sp = Call<kFull>(*s, *bar, j, f, sp);
  flag = f;
  CV_TECH_NEXT;
}
#undef CV_TECH_NEXT
done:
  if (kFull && j < last) {
    // The full run's next bar, its link read as it is reached.
    m_nRunBar = ++j;
    if (!Linked(j)) throw CFallback();
    bar = m_bars[static_cast<size_t>(j)];
    s = m_steps.data() + from;
    goto* kCode[s->op];
  }
  flagOut = flag;
  // A stretch leaves its one value where it started.
  return *base;
}

template <bool kFull>
double* CTechProgram::Call(const CStep& s, const CTechBar& bar, int32_t j, int32_t& flag, double* sp) {
  // Its arguments from the stack or read in place.
  sp -= s.stackArgs;
  double a[3];
  const double* in = sp;
  for (int32_t k = 0; k < s.argc; ++k) switch (s.form[k]) {
      case kOnStack: a[k] = *in++; break;
      case kNumber: a[k] = s.arg[k]; break;
      case kPrice: a[k] = bar.*s.argField[k]; break;
      default: a[k] = ReadVariable<kFull>(s.argVar[k], j, flag); break;
    }
  double v = 0.0;
  switch (static_cast<EStep>(s.op)) {
    case kStepSma: *sp++ = StepAverage<true, kFull>(s, j, a[0], a[1], a[2], 0.0, flag); return sp;
    case kStepEma:
      *sp++ =
          StepAverage<false, kFull>(s, j, a[0], a[1], 0.0, s.form[1] == kNumber ? s.number : 2.0 / (a[1] + 1.0), flag);
      return sp;
    case kStepMax:
    case kStepMin:
      if (flag)
        v = kTechNoValue;
      else if (s.op == kStepMax)
        v = a[0] > a[1] ? a[0] : a[1];
      else
        v = a[0] < a[1] ? a[0] : a[1];
      break;
    case kStepIf:
    case kStepIfn: v = (a[0] > 0.0) == (s.op == kStepIf) ? a[1] : a[2]; break;
    case kStepRange: v = a[0] > a[1] && a[0] < a[2] ? 1.0 : 0.0; break;
    case kStepMath: v = TechMath(s.code, a[0]); break;
    case kStepWindow: v = Window(s, a[0], a[1], j, flag, sp); break;
    case kStepRef: {
      const double n = a[1];
      if (!(n > 0)) {
        v = Again(s.from, s.to, j, flag, sp);
      } else if (static_cast<double>(j) < n) {
        // One bar back per whole or part of N: short of bars.
        flag = 1;
        v = a[0];
      } else {
        v = Again(s.from, s.to, j - static_cast<int32_t>(std::ceil(n)), flag, sp);
      }
      break;
    }
    case kStepCross:
      if (j > 0) {
        const double a1 = Again(s.from, s.to, j - 1, flag, sp);
        sp[0] = a1;
        const double b1 = Again(s.from2, s.to2, j - 1, flag, sp + 1);
        v = a1 < b1 && a[0] > a[1] ? 1.0 : 0.0;
      }
      break;
    case kStepShape:
      v = a[1];
      m_bMarkCondition = a[0] != 0.0 && flag == 0 && !IsTechNoValue(a[0]);
      m_nMarkShape = TechTruncateToInt(a[2]);
      break;
    case kStepText:
      v = a[1];
      m_bMarkCondition = a[0] != 0.0;
      flag = 0;  // the mark is a record of its own, made without the flag
      break;
    default: break;
  }
  // A call made with the flag raised is worth 0.
  if (flag == 1) v = 0.0;
  *sp++ = v;
  return sp;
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
    // The whole windows of the plain functions.
    if (static_cast<double>(j) + 1.0 < count) {
      flag = 1;  // short of bars: the call is worth 0
      return 0.0;
    }
    return FieldWindow(id, s.field, m_bars.data() + j, static_cast<int32_t>(count), n);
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
        x = Again(s.from, s.to, --at, flag, sp);
      }
    } else {
      // From the first bar with a value: the walk back stops at the bar
      // whose value raises the flag, and clears it.
      if (at == 0) break;
      x = Again(s.from, s.to, --at, flag, sp);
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
    const double v = Again(s.from, s.to, static_cast<int32_t>(k), flag, sp);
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
