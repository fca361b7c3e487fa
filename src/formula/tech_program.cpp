#include "formula/tech_program.h"

#include <algorithm>
#include <map>

#include "formula/tech_binary.h"
#include "formula/tech_function_ids.h"
#include "formula/tech_grammar.h"
#include "formula/tech_library.h"

namespace {

// Thrown while compiling: the statement holds something only the
// interpreter runs (or rejects).
struct CRefuse {};

// Deeper trees are left to the interpreter, which has a nesting limit of its
// own and reports it.
constexpr int32_t kMaxCompileNesting = 200;

// The number of arguments of each function the trees evaluate; -1 for the
// functions they leave to the interpreter.
int32_t Arity(int32_t id) {
  if (IsTechWindowFunction(id)) return 2;
  switch (id) {
    case kFnSma:
    case kFnIf:
    case kFnIfn:
    case kFnRange:
    case kFnDrawShape: return 3;
    case kFnEma:
    case kFnMax:
    case kFnMin:
    case kFnRef:
    case kFnCross:
    case kFnDrawText: return 2;
    case kFnAbs:
    case kFnAcos:
    case kFnAsin:
    case kFnAtan:
    case kFnCos:
    case kFnSin:
    case kFnTan:
    case kFnExp:
    case kFnLn:
    case kFnLog:
    case kFnSqrt: return 1;
    default: return -1;
  }
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

// ---- compiling ----

// Reads a statement with the interpreter's own lexer and mirrors its
// parser level by level, building a tree where the parser would compute.
class CTechProgram::CCompiler {
 public:
  CCompiler(CTechProgram& program, CTechLibrary& library) : m_p(program), m_library(library) {}

  void CollectDefinition(std::string_view text, int32_t index) {
    if (!Begin(text, index)) return;
    if (Next() != kTokName) return;
    const std::string name = m_lex.LexState().text;
    const int32_t t = Peek();
    if (t != kTokAssign && t != kTokColon) return;
    // A name defined twice is stored twice per bar (or fails): the
    // interpreter's business.
    if (m_vars.count(name)) throw CRefuse();
    if (m_p.m_varNames.size() >= 64) throw CRefuse();
    m_vars.emplace(name, static_cast<int32_t>(m_p.m_varNames.size()));
    m_p.m_varNames.push_back(name);
  }

  void CompileStatement(std::string_view text, int32_t index) {
    if (!Begin(text, index)) return;  // empty: runs once and yields nothing
    CStatement st;
    st.kind = kTechStmtNew;
    const int32_t first = Next();
    // A comment: the statement yields nothing, and what follows is not read.
    if (first == kTokComment) return;
    if (first == kTokName) {
      const std::string name = m_lex.LexState().text;
      const int32_t t = Peek();
      if (t == kTokAssign && Input(name)) return;
      if (t == kTokAssign || t == kTokColon) {
        Next();
        st.kind = t == kTokAssign ? kTechStmtVariable : kTechStmtLine;
        st.name = name;
        st.var = m_vars.at(name);
        st.root = Or();
        End();
        m_p.m_statements.push_back(std::move(st));
        return;
      }
      if (const CTechFunction* f = m_library.FindFunction(name);
          f && (f->m_nId == kFnDrawShape || f->m_nId == kFnDrawText)) {
        Begin(text, index);
        m_markAllowed = true;
        st.root = Or();
        End();
        const CNode& root = m_p.m_nodes[static_cast<size_t>(st.root)];
        if (root.op != ENode::kCall || root.code != f->m_nId) throw CRefuse();
        const bool isText = f->m_nId == kFnDrawText;
        st.kind = isText ? kTechStmtText : kTechStmtShape;
        st.name = (isText ? "Drawtext " : "Drawshape ") + std::to_string(index);
        st.text = m_markText;
        m_p.m_statements.push_back(std::move(st));
        return;
      }
    }
    Begin(text, index);
    st.root = Or();
    End();
    m_p.m_statements.push_back(std::move(st));
  }

 private:
  class CNest {
   public:
    explicit CNest(int32_t& depth) : m_depth(depth) {
      if (++m_depth > kMaxCompileNesting) throw CRefuse();
    }
    ~CNest() { --m_depth; }

   private:
    int32_t& m_depth;
  };

  // NAME:=INPUT("text", min, max, default); with numbers: from here on
  // NAME is a parameter, the one given or the default (the declaration
  // runs at the first bar only and yields no record).
  bool Input(const std::string& name) {
    m_lex.PushLexState();
    const bool input = Next() == kTokAssign && Next() == kTokName && m_lex.LexState().text == "INPUT";
    m_lex.PopLexState(true);
    if (!input) return false;
    Next();  // :=
    Next();  // INPUT
    Next();
    Expect(kTokOpen);
    Next();
    Expect(kTokQuote);
    Next();
    Expect(kTokName);
    Next();
    Expect(kTokQuote);
    Next();
    Expect(kTokComma);
    double value = 0.0;
    for (int32_t k = 0; k < 3; ++k) {
      value = SignedNumber();
      Expect(k < 2 ? kTokComma : kTokClose);
    }
    Next();
    End();
    m_p.m_params.emplace(name, value);
    return true;
  }
  double SignedNumber() {
    int32_t t = Next();
    double sign = 1.0;
    while (t == kTokPlus || t == kTokMinus) {
      if (t == kTokMinus) sign = -sign;
      t = Next();
    }
    if (t != kTokNumber) throw CRefuse();
    const double v = sign * m_lex.LexState().number;
    Next();
    return v;
  }

  bool Begin(std::string_view text, int32_t index) {
    const std::string_view t = Trimmed(text);
    if (t.empty()) return false;
    if (t.back() != ';' || t.find('\r') != std::string_view::npos) throw CRefuse();
    m_lex.BeginStatement(t, index);
    m_markAllowed = false;
    m_depth = 0;
    return true;
  }
  int32_t Next() { return m_lex.NextToken(); }
  int32_t Token() const { return m_lex.LexState().token; }
  int32_t Peek() {
    m_lex.PushLexState();
    const int32_t t = m_lex.NextToken();
    m_lex.PopLexState(true);
    return t;
  }
  void Expect(int32_t token) const {
    if (Token() != token) throw CRefuse();
  }
  // Whatever follows the expression is ignored by the interpreter; the
  // trees take only statements read to their end.
  void End() const { Expect(kTokEnd); }

  int32_t Add(CNode node) {
    for (int32_t k = 0; k < node.argc; ++k) node.reads |= m_p.m_nodes[static_cast<size_t>(node.arg[k])].reads;
    m_p.m_nodes.push_back(node);
    return static_cast<int32_t>(m_p.m_nodes.size() - 1);
  }
  int32_t Binary(int32_t op, int32_t left, int32_t right) {
    CNode n;
    n.op = ENode::kBinary;
    n.code = op;
    n.arg[0] = left;
    n.arg[1] = right;
    n.argc = 2;
    return Add(n);
  }
  int32_t Number(double v) {
    CNode n;
    n.op = ENode::kNumber;
    n.number = v;
    return Add(n);
  }

  // The compiler's reading of the grammar: a node where the interpreter
  // would compute.
  class CReader {
   public:
    using Value = int32_t;
    explicit CReader(CCompiler& c) : m_c(c) {}
    int32_t Token() const { return m_c.Token(); }
    int32_t Next() { return m_c.Next(); }
    CNest Nest() { return CNest(m_c.m_depth); }
    int32_t CombineOr(int32_t left, int32_t right) { return m_c.Binary(kTokOr, left, right); }
    int32_t CombineAnd(int32_t left, int32_t right) { return m_c.Binary(kTokAnd, left, right); }
    int32_t CombineCompare(int32_t op, int32_t left, int32_t right) { return m_c.Binary(op, left, right); }
    int32_t CombineAdd(int32_t op, int32_t left, int32_t right) { return m_c.Binary(op, left, right); }
    int32_t CombineMul(int32_t op, int32_t left, int32_t right) { return m_c.Binary(op, left, right); }
    int32_t Negate(int32_t v) {
      CNode n;
      n.op = ENode::kNegate;
      n.arg[0] = v;
      n.argc = 1;
      return m_c.Add(n);
    }
    int32_t Number() { return m_c.Number(m_c.m_lex.LexState().number); }
    [[noreturn]] int32_t Comment() { throw CRefuse(); }
    int32_t Name() { return m_c.Name(); }
    void Expect(int32_t token) const { m_c.Expect(token); }
    [[noreturn]] void Syntax() const { throw CRefuse(); }

   private:
    CCompiler& m_c;
  };

  int32_t Or() {
    CReader r(*this);
    return techgrammar::Or(r);
  }
  int32_t Name() {
    const std::string name = m_lex.LexState().text;
    const int32_t ahead = Peek();
    if (ahead == kTokAssign || ahead == kTokColon) throw CRefuse();  // a definition inside an expression
    if (const CTechFunction* f = m_library.FindFunction(name)) return Call(*f);
    if (const auto p = m_p.m_params.find(name); p != m_p.m_params.end()) {
      Next();
      return Number(p->second);
    }
    if (const auto v = m_vars.find(name); v != m_vars.end()) {
      Next();
      CNode n;
      n.op = ENode::kVariable;
      n.var = v->second;
      n.reads = uint64_t{1} << v->second;
      return Add(n);
    }
    throw CRefuse();  // a technique or an unknown name
  }
  int32_t Call(const CTechFunction& f) {
    const int32_t id = f.m_nId;
    CNode n;
    n.op = ENode::kCall;
    n.code = id;
    if (id >= kFnClose && id <= kFnTurnover) {
      Next();
      n.op = ENode::kPrice;
      return Add(n);
    }
    const int32_t arity = Arity(id);
    if (arity < 0) throw CRefuse();
    const bool mark = id == kFnDrawShape || id == kFnDrawText;
    if (mark && !m_markAllowed) throw CRefuse();
    m_markAllowed = false;
    const std::string key = f.m_strName + std::string(m_lex.GetCallText());
    Next();
    Expect(kTokOpen);
    n.arg[n.argc++] = Or();
    while (Token() == kTokComma && n.argc < arity) n.arg[n.argc++] = Or();
    if (id == kFnDrawText) {
      Expect(kTokComma);
      Next();
      Expect(kTokQuote);
      Next();
      Expect(kTokName);
      m_markText = m_lex.LexState().text;
      Next();
      Expect(kTokQuote);
      Next();
    } else if (n.argc != arity) {
      throw CRefuse();
    }
    Expect(kTokClose);
    Next();
    const auto [it, added] = m_keys.emplace(key, static_cast<int32_t>(m_p.m_keys.size()));
    if (added) m_p.m_keys.push_back(key);
    n.key = it->second;
    return Add(n);
  }

  CTechProgram& m_p;
  CTechLibrary& m_library;
  CTechInterpreter m_lex{nullptr, false};
  std::map<std::string, int32_t, std::less<>> m_vars;
  std::map<std::string, int32_t, std::less<>> m_keys;
  int32_t m_depth = 0;
  bool m_markAllowed = false;
  std::string m_markText;
};

std::unique_ptr<CTechProgram> CTechProgram::Compile(const std::vector<std::string>& statements,
                                                    const TechParameters* params, CTechLibrary& library) {
  auto program = std::unique_ptr<CTechProgram>(new CTechProgram());
  if (params) program->m_params = *params;
  program->m_givenParams = program->m_params;
  try {
    CCompiler compiler(*program, library);
    for (size_t i = 0; i < statements.size(); ++i) compiler.CollectDefinition(statements[i], static_cast<int32_t>(i));
    for (size_t i = 0; i < statements.size(); ++i) compiler.CompileStatement(statements[i], static_cast<int32_t>(i));
  } catch (...) {
    return nullptr;
  }
  // A value read at bars other than the one its call is made at (the
  // argument of a window, REF or CROSS) is kept per bar: the calls in it,
  // and the argument itself when it holds a call.
  std::vector<uint8_t> holdsCall(program->m_nodes.size(), 0);
  for (size_t k = 0; k < program->m_nodes.size(); ++k) {
    const CNode& n = program->m_nodes[k];
    holdsCall[k] = n.op == ENode::kCall;
    for (int32_t a = 0; a < n.argc; ++a) holdsCall[k] |= holdsCall[static_cast<size_t>(n.arg[a])];
  }
  int32_t memos = 0;
  // A call written more than once that reads no defined name gives the same
  // at a bar wherever it is met: its nodes share one memo, so that a bar
  // computes it once (the marks, which set the record, are left alone).
  std::vector<int32_t> written(program->m_keys.size(), 0), shared(program->m_keys.size(), -1);
  auto sharable = [](const CNode& n) {
    return n.op == ENode::kCall && n.key >= 0 && n.reads == 0 && n.code != kFnDrawShape && n.code != kFnDrawText;
  };
  for (const CNode& n : program->m_nodes)
    if (sharable(n)) ++written[static_cast<size_t>(n.key)];
  for (CNode& n : program->m_nodes) {
    if (!sharable(n) || written[static_cast<size_t>(n.key)] < 2) continue;
    int32_t& memo = shared[static_cast<size_t>(n.key)];
    if (memo < 0) memo = memos++;
    n.memo = memo;
  }
  auto keep = [&](auto&& self, int32_t at, bool root) -> void {
    CNode& n = program->m_nodes[static_cast<size_t>(at)];
    if ((n.op == ENode::kCall || (root && holdsCall[static_cast<size_t>(at)])) && n.memo < 0) n.memo = memos++;
    for (int32_t a = 0; a < n.argc; ++a) self(self, n.arg[a], false);
  };
  for (size_t k = 0; k < program->m_nodes.size(); ++k) {
    const CNode n = program->m_nodes[k];
    if (n.op != ENode::kCall) continue;
    if (IsTechWindowFunction(n.code) || n.code == kFnRef) keep(keep, n.arg[0], true);
    if (n.code == kFnCross) {
      keep(keep, n.arg[0], true);
      keep(keep, n.arg[1], true);
    }
  }
  program->m_memos.resize(static_cast<size_t>(memos) * 2);
  int32_t sums = 0;
  for (CNode& n : program->m_nodes)
    if (n.op == ENode::kCall && n.code == kFnSum) n.running = sums++;
  program->m_running.resize(static_cast<size_t>(sums));
  program->m_keyRead.assign(program->m_keys.size(), 0);
  for (const CNode& n : program->m_nodes)
    if (n.op == ENode::kCall && (n.code == kFnSma || n.code == kFnEma))
      program->m_keyRead[static_cast<size_t>(n.key)] = 1;
  program->ClassifyColumns();
  program->LayOutSteps();
  for (const CNode& n : program->m_nodes)
    if (n.op == ENode::kPrice) program->m_priceFields |= uint32_t{1} << n.code;
  return program;
}

// ---- running ----

void CTechProgram::Run(CTechFormula& owner, const std::vector<CTechBar*>& bars, CTechResult* result) {
  m_pOwner = &owner;
  m_pResult = result;
  if (!owner.m_pColumnPool) owner.m_pColumnPool = std::make_unique<CTechColumnPool>();
  m_bars.swap(owner.m_pColumnPool->bars);
  m_bars.assign(bars.begin(), bars.end());
  // The series the run writes are sized for its bars at once, so that a
  // bar's value is put in place; they are marked present at the end.
  const size_t n = bars.size();
  auto size = [n](CTechFormula::CSeries& s) {
    if (s.values.size() < n) s.values.resize(n);
  };
  m_keySeries.clear();
  m_keyRunValues.clear();
  for (size_t k = 0; k < m_keys.size(); ++k) {
    CTechFormula::CSeries& s = owner.m_calls[m_keys[k]];
    if (m_keyRead[k]) size(s);
    m_keySeries.push_back(&s);
    m_keyRunValues.push_back(s.values.data());
  }
  m_varSeries.clear();
  for (const std::string& name : m_varNames) {
    CTechFormula::CSeries& s = owner.m_variables[name];
    size(s);
    m_varSeries.push_back(&s);
  }
  ForgetNow();
  m_noValue.assign(m_varNames.size(), 0);
  m_noValueBefore = m_noValue;
  m_flaggedNames = 0;
  for (CMemo& m : m_memos) {
    m.value.assign(n, 0.0);
    m.state.assign(n, 0);
  }
  for (CRunning& r : m_running) r = CRunning();
  m_varRunValues.clear();
  for (CTechFormula::CSeries* v : m_varSeries) m_varRunValues.push_back(v->values.data());
  // Every output gets its records at once, in the order of the statements
  // (as the first bar would make them); a run given back truncates them.
  for (CStatement& st : m_statements) {
    st.out = nullptr;
    st.runFlags = nullptr;
    if (!result || n == 0 || st.kind == kTechStmtNew || st.kind == kTechStmtVariable) continue;
    CTechOutput& out = result->GetOutput(st.name, st.kind);
    st.out = &out;
    st.first = out.Size();
    out.m_values.resize(st.first + n);
    out.m_noValue.resize(st.first + n);
    st.runFlags = out.m_noValue.data() + st.first;
    if (st.kind == kTechStmtLine) {
      // A line's values are its name's: kept in the output alone until the end.
      m_varRunValues[static_cast<size_t>(st.var)] = out.m_values.data() + st.first;
      continue;
    }
    out.m_conditions.resize(st.first + n);
    if (st.kind == kTechStmtShape) out.m_shapes.resize(st.first + n);
    if (st.kind == kTechStmtText) out.m_strText = st.text;
  }
  // The steps take bars linked oldest first with their indexes; others
  // are the interpreter's (checked as each bar is read).
  const auto count = static_cast<int32_t>(n);
  if (count > 1) RunBars(0, count - 2, result);
  if (count > 0) {
    m_noValueBefore = m_noValue;
    RunBars(count - 1, count - 1, result);
  }
  m_nRunBar = kNoBar;
  // The run read its values back from the series, not from the newest ones
  // that the live steps keep.
  ForgetNow();
  // Every bar put every name, and every average its value.
  for (size_t k = 0; k < m_keys.size(); ++k)
    if (m_keyRead[k]) m_keySeries[k]->present.assign(n, 1);
  for (size_t v = 0; v < m_varSeries.size(); ++v) {
    CTechFormula::CSeries& s = *m_varSeries[v];
    s.present.assign(n, 1);
    if (m_varRunValues[v] != s.values.data()) std::copy_n(m_varRunValues[v], n, s.values.begin());
  }
}

void CTechProgram::AttachBars(const std::vector<CTechBar*>& bars) {
  // The series are made anew below: nothing kept before stands for them.
  ForgetNow();
  // The kept values of averages written into their lines only; where the
  // flags were raised they are 0.
  for (const CPendingCall& p : m_pendingCalls) {
    const CTechOutput* out = m_pResult ? m_pResult->FindOutput(p.name) : nullptr;
    if (!out || out->Size() < p.at + m_nColumnBars) continue;
    std::vector<double>& kept = m_keySeries[static_cast<size_t>(p.key)]->values;
    kept.resize(m_nColumnBars);
    const double* v = out->m_values.data() + p.at;
    const uint8_t* f = out->m_noValue.data() + p.at;
    for (size_t j = 0; j < m_nColumnBars; ++j) kept[j] = f[j] ? 0.0 : v[j];
  }
  m_pendingCalls.clear();
  if (m_nColumnBars == 0 || bars.size() != m_nColumnBars) return;
  MakeDeferredNames(bars);
  AttachMarkedNames();
  if (m_pOwner && m_pOwner->m_pColumnPool) m_bars.swap(m_pOwner->m_pColumnPool->bars);
  m_bars.assign(bars.begin(), bars.end());
  for (CMemo& m : m_memos) {
    m.value.assign(bars.size(), 0.0);
    m.state.assign(bars.size(), 0);
  }
  for (const auto& [var, name] : m_pendingLines) {
    const CTechOutput* out = m_pResult ? m_pResult->FindOutput(name) : nullptr;
    if (!out || out->Size() < m_nColumnBars) continue;
    CTechFormula::CSeries& s = *m_varSeries[static_cast<size_t>(var)];
    s.values.assign(out->m_values.end() - static_cast<std::ptrdiff_t>(m_nColumnBars), out->m_values.end());
    s.present.assign(m_nColumnBars, 1);
  }
  m_pendingLines.clear();
  AttachLeftSeries(bars);
}

bool CTechProgram::CanRunLast(const CTechBar* bar, bool add, const TechParameters* params) const {
  if (!m_pOwner || !bar) return false;
  if ((params ? *params : TechParameters()) != m_givenParams) return false;
  if (!add) return !m_bars.empty() && bar == m_bars.back();
  if (m_bars.empty()) return bar->index == 0 && !bar->prev;
  return bar->prev == m_bars.back() && bar->index == m_bars.back()->index + 1;
}

void CTechProgram::Forget(int32_t k) {
  const auto at = static_cast<size_t>(k);
  for (CMemo& m : m_memos)
    if (at < m.state.size()) m.state[at] = 0;
  for (CRunning& r : m_running) r.filled = std::min(r.filled, at);
  for (CTechFormula::CSeries* s : m_keySeries)
    if (at < s->present.size()) s->present[at] = 0;
  for (CTechFormula::CSeries* s : m_varSeries)
    if (at < s->present.size()) s->present[at] = 0;
  for (auto* bars : {&m_varNowBar, &m_keyNowBar})
    for (int32_t& bar : *bars)
      if (bar == k) bar = kNoBar;
}

void CTechProgram::RunLast(const CTechBar* bar, bool add, CTechResult* result) {
  if (add) {
    m_bars.push_back(bar);
    m_noValueBefore = m_noValue;
    for (CMemo& m : m_memos) {
      m.value.resize(m_bars.size(), 0.0);
      m.state.resize(m_bars.size(), 0);
    }
  } else {
    // The newest bar runs again from the state before it, as the full run
    // would, with its first call values made anew.
    m_noValue = m_noValueBefore;
    m_flaggedNames = 0;
    for (size_t v = 0; v < m_noValue.size(); ++v)
      if (m_noValue[v]) m_flaggedNames |= uint64_t{1} << v;
  }
  Forget(static_cast<int32_t>(m_bars.size() - 1));
  if (result != m_pResult) {
    m_pResult = result;
    for (CStatement& st : m_statements) st.out = nullptr;
  }
  RunBar(static_cast<int32_t>(m_bars.size() - 1), result, add);
}

void CTechProgram::SetNoValue(int32_t var, int32_t flag) {
  m_noValue[static_cast<size_t>(var)] = flag;
  const uint64_t bit = uint64_t{1} << var;
  if (flag)
    m_flaggedNames |= bit;
  else
    m_flaggedNames &= ~bit;
}
