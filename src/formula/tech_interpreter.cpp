/*
 * Evaluates one statement at one bar while reading its text. RunStatement loads the text,
 * NextToken keeps the current token and reading position in m_lex, and the Parse methods run the
 * shared grammar through CReader, which turns each level into a double. Names go through
 * ResolveName, which may define, look up or call. The value and flags gather in m_pRecord, which
 * RunStatement creates and then hands over or drops. SetBar has to precede each bar's statements,
 * because it forgets the names defined at the bar before.
 */
#include "formula/tech_interpreter.h"

#include <cctype>
#include <charconv>

#include "formula/tech_errors.h"
#include "formula/tech_formula.h"
#include "formula/tech_grammar.h"
#include "formula/tech_library.h"

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlnum(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

CTechInterpreter::CTechInterpreter(CTechFormula* owner, bool check) : m_pOwner(owner), m_bCheck(check) {}

CTechInterpreter::~CTechInterpreter() = default;

// Clears the names defined at the last bar, so a statement may define its name again at the new
// one; m_noValue is kept from bar to bar.
void CTechInterpreter::SetBar(const CTechBar* bar) {
  m_pBar = bar;
  m_nLine = 0;
  m_barVariables.Clear();
  m_barLines.Clear();
}

void CTechInterpreter::SetParameters(const TechParameters* parameters) {
  if (!parameters || parameters == &m_params) return;
  m_params = *parameters;
}

void CTechInterpreter::SetArguments(const std::deque<double>* arguments) {
  if (arguments) m_arguments = *arguments;
}

bool CTechInterpreter::CBarNames::Has(std::string_view name) const {
  for (size_t k = 0; k < count; ++k)
    if (entries[k].first == name) return true;
  return false;
}

void CTechInterpreter::CBarNames::Set(std::string_view name, double v) {
  for (size_t k = 0; k < count; ++k) {
    if (entries[k].first == name) {
      entries[k].second = v;
      return;
    }
  }
  if (count == entries.size()) entries.emplace_back();
  entries[count].first.assign(name);
  entries[count].second = v;
  ++count;
}

// ---- statements ----

void CTechInterpreter::BeginStatement(std::string_view text, int32_t index) {
  m_lex.end = false;
  m_lex.pos = 0;
  m_lex.token = kTokEnd;
  m_lex.text.clear();
  m_lex.number = 0.0;
  m_lex.textMode = false;
  m_nLexStack = 0;
  m_nMarks = 0;
  m_nNesting = 0;
  m_nCallKeys = 0;
  m_barStack.clear();
  m_nLine = index;
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  m_strText.assign(text.substr(b, e - b));
}

// One ParseOr call evaluates the text, during which ResolveName sets the record's name and kind
// for a definition. On a throw the cursor returns to the bar of the outermost PushBar, the record
// is dropped and the error goes on to the caller.
std::unique_ptr<CTechStatement> CTechInterpreter::RunStatement(std::string_view text, int32_t index) {
  m_pRecord = std::make_unique<CTechStatement>();
  BeginStatement(text, index);
  try {
    if (m_strText.empty()) {
      m_pRecord->m_nKind = kTechStmtEmpty;
    } else {
      if (m_strText.back() != ';') throw CTESyntax(static_cast<int32_t>(m_strText.size()), m_nLine);
      const double v = ParseOr();
      m_pRecord->m_dValue = v;
    }
  } catch (...) {
    // A fault inside a window leaves the cursor where the bars were moved.
    if (!m_barStack.empty()) m_pBar = m_barStack.front();
    m_barStack.clear();
    m_pRecord.reset();
    throw;
  }
  if (m_bCheck) {
    m_pRecord.reset();
    return nullptr;
  }
  return std::move(m_pRecord);
}

void CTechInterpreter::ThrowSyntax() const { throw CTESyntax(static_cast<int32_t>(m_lex.pos), m_nLine); }

// ---- lexer ----

int32_t CTechInterpreter::NextToken() {
  const std::string& s = m_strText;
  const size_t n = s.size();
  uint32_t& pos = m_lex.pos;
  if (n == 0 || m_lex.end) return m_lex.token = kTokEnd;
  // A carriage return right after a token is an error; after white space
  // it is skipped with it.
  if (pos < n && s[pos] == '\r' && pos > 0) ThrowSyntax();
  while (pos < n && IsSpace(s[pos])) ++pos;
  if (pos >= n) {
    m_lex.end = true;
    return m_lex.token = kTokEnd;
  }
  const char c = s[pos++];
  // Stays 0 after the last character, so the two-character tests below fail there, and the next
  // call returns kTokEnd.
  char ahead = '\0';
  if (pos < n)
    ahead = s[pos];
  else
    m_lex.end = true;

  switch (c) {
    case '\0':
    case ';': return m_lex.token = kTokEnd;
    // Between quotes a name runs up to the closing quote and keeps its case; see the name branch
    // below.
    case '"': m_lex.textMode = !m_lex.textMode; return m_lex.token = kTokQuote;
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '=': return m_lex.token = static_cast<unsigned char>(c);
    case '/':
      if (ahead == '/') {
        ++pos;
        return m_lex.token = kTokComment;
      }
      return m_lex.token = kTokDiv;
    case ':':
      if (ahead == '=') {
        ++pos;
        return m_lex.token = kTokAssign;
      }
      return m_lex.token = kTokColon;
    case '<':
      if (ahead == '=') {
        ++pos;
        return m_lex.token = kTokLessEqual;
      }
      return m_lex.token = kTokLess;
    case '>':
      if (ahead == '=') {
        ++pos;
        return m_lex.token = kTokGreaterEqual;
      }
      return m_lex.token = kTokGreater;
    case '&':
      if (ahead == '&') {
        ++pos;
        return m_lex.token = kTokAnd;
      }
      // A lone ampersand reads as a name whose text is the last name's.
      return m_lex.token = kTokName;
    case '|':
      if (ahead == '|') {
        ++pos;
        return m_lex.token = kTokOr;
      }
      return m_lex.token = kTokName;
    default: break;
  }

  // A point straight after a letter or digit is a member dot, as in A.B, and otherwise starts a
  // number, as in +.5; in 1.5 the digit loop below takes it.
  if (c == '.' || IsAsciiDigit(c)) {
    const size_t start = pos - 1;
    if (c == '.') {
      if (start == 0) ThrowSyntax();
      if (IsAsciiAlnum(s[start - 1])) {
        // A member dot, as in TECHNIQUE.LINE.
        if (!IsAsciiAlnum(ahead)) ThrowSyntax();
        return m_lex.token = kTokDot;
      }
    }
    bool dot = c == '.';
    while (pos < n && (IsAsciiDigit(s[pos]) || s[pos] == '.')) {
      if (s[pos] == '.') {
        if (dot) ThrowSyntax();
        dot = true;
      }
      ++pos;
    }
    if (pos >= n) m_lex.end = true;
    double v = 0.0;
    // from_chars ignores the locale; a lone point or a number out of a double's range reads as 0.
    const auto r = std::from_chars(s.data() + start, s.data() + pos, v);
    m_lex.number = r.ec == std::errc() ? v : 0.0;
    return m_lex.token = kTokNumber;
  }

  if (IsAsciiLetter(c) || c == '_') {
    const size_t start = pos - 1;
    if (m_lex.textMode) {
      while (pos < n && s[pos] != '"') ++pos;
    } else {
      while (pos < n && (IsAsciiAlnum(s[pos]) || s[pos] == '_')) ++pos;
    }
    if (pos >= n) m_lex.end = true;
    std::swap(m_lex.prev, m_lex.text);
    m_lex.text.assign(s, start, pos - start);
    if (!m_lex.textMode)
      for (char& ch : m_lex.text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const std::string& t = m_lex.text;
    if (t == "AND" || t == "&&") return m_lex.token = kTokAnd;
    if (t == "OR" || t == "||") return m_lex.token = kTokOr;
    return m_lex.token = kTokName;
  }
  ThrowSyntax();
}

bool CTechInterpreter::ExpectToken(int32_t token) {
  if (m_lex.token != token) ThrowSyntax();
  return true;
}

void CTechInterpreter::PushLexState() {
  if (m_nLexStack == m_lexStack.size()) m_lexStack.emplace_back();
  m_lexStack[m_nLexStack++] = m_lex;
}

void CTechInterpreter::PopLexState(bool restore) {
  if (m_nLexStack == 0) return;
  --m_nLexStack;
  if (restore) m_lex = m_lexStack[m_nLexStack];
}

// Unlike a pushed state, a mark can be rewound to repeatedly, until DropMarks or a new statement
// gives it up.
size_t CTechInterpreter::MarkLex() {
  if (m_nMarks == m_marks.size()) m_marks.emplace_back();
  m_marks[m_nMarks] = m_lex;
  return m_nMarks++;
}

// ---- bar cursor ----

bool CTechInterpreter::PrevBar() {
  // A check reports the move as done without moving, so it needs no bars.
  if (m_bCheck) return true;
  if (!m_pBar || !m_pBar->prev) return false;
  m_pBar = m_pBar->prev;
  return true;
}

bool CTechInterpreter::NextBar() {
  if (m_bCheck) return true;
  if (!m_pBar || !m_pBar->next) return false;
  m_pBar = m_pBar->next;
  return true;
}

// ---- parser ----

CTechInterpreter::CNesting::CNesting(CTechInterpreter& in) : m_depth(in.m_nNesting) {
  // Level 256 still passes and 257 throws. The count is taken back by hand, as a destructor does
  // not run for an object whose constructor threw.
  if (++m_depth > kMaxNesting) {
    --m_depth;
    in.ThrowSyntax();
  }
}

// The interpreter's reading of the grammar: each level's value, computed
// as the text is read.
class CTechInterpreter::CReader {
 public:
  using Value = double;
  explicit CReader(CTechInterpreter& in) : m_in(in) {}
  int32_t Token() const { return m_in.m_lex.token; }
  int32_t Next() { return m_in.NextToken(); }
  CNesting Nest() { return CNesting(m_in); }
  static double CombineOr(double v, double r) { return (v != 0.0 || r != 0.0) ? 1.0 : 0.0; }
  static double CombineAnd(double v, double r) { return (v != 0.0 && r != 0.0) ? 1.0 : 0.0; }
  static double CombineCompare(int32_t op, double v, double r) {
    bool b = false;
    switch (op) {
      case kTokGreater: b = v > r; break;
      case kTokLess: b = v < r; break;
      case kTokGreaterEqual: b = v >= r; break;
      case kTokLessEqual: b = v <= r; break;
      default: b = v == r; break;
    }
    return b ? 1.0 : 0.0;
  }
  static double CombineAdd(int32_t op, double v, double r) { return op == kTokPlus ? v + r : v - r; }
  // A divisor this close to 0 makes the quotient 0.
  static double CombineMul(int32_t op, double v, double r) {
    if (op == kTokMul) return v * r;
    // The bounds themselves still divide: 1 / 5e-7 gives 0, while 1 / 1e-6 gives about 1000000.
    return (r > -1e-6 && r < 1e-6) ? 0.0 : v / r;
  }
  static double Negate(double v) { return -v; }
  double Number() const { return m_in.m_lex.number; }
  double Comment() {
    // The comment token stays current and no level takes it as an operator, so the text after it
    // is not read.
    m_in.m_pRecord->m_nKind = kTechStmtComment;
    return kTechNoValue;
  }
  double Name() { return m_in.ResolveName(); }
  void Expect(int32_t token) { m_in.ExpectToken(token); }
  [[noreturn]] void Syntax() const { m_in.ThrowSyntax(); }

 private:
  CTechInterpreter& m_in;
};

// The first token is read here, so the current one must be the token before the expression; on
// return the one after it is current. In 1+2*3; the levels give 2*3=6, then 1+6=7, and stop at the
// semicolon.
double CTechInterpreter::ParseOr() {
  CReader r(*this);
  return techgrammar::Or(r);
}
double CTechInterpreter::ParseAnd() {
  CReader r(*this);
  return techgrammar::And(r);
}
double CTechInterpreter::ParseCompare() {
  CReader r(*this);
  return techgrammar::Compare(r);
}
// Starting lower stops earlier: on 1+2>2 this returns 3 with > as the current token.
double CTechInterpreter::ParseAdd() {
  CReader r(*this);
  return techgrammar::Add(r);
}
double CTechInterpreter::ParseMul() {
  CReader r(*this);
  return techgrammar::Mul(r);
}
double CTechInterpreter::ParseOperand() {
  CReader r(*this);
  return techgrammar::Operand(r);
}
double CTechInterpreter::ParsePrimary() {
  CReader r(*this);
  return techgrammar::Primary(r);
}

// A name is tried in a fixed order: definition, library function, parameter, stored variable,
// technique. An earlier kind hides a later one of the same name. The parameter and variable
// branches read one token on, because the grammar expects the token after an operand to be
// current.
double CTechInterpreter::ResolveName() {
  const std::string name = m_lex.text;

  // A definition: NAME := ... or NAME : ... Only a ':' after the blanks can
  // start one, so any other character is left for the parser to read.
  const std::string& s = m_strText;
  size_t ahead = m_lex.pos;
  bool colon = false;
  if (!m_lex.end && !(ahead > 0 && ahead < s.size() && s[ahead] == '\r')) {
    while (ahead < s.size() && IsSpace(s[ahead])) ++ahead;
    colon = ahead < s.size() && s[ahead] == ':';
  }
  PushLexState();
  const int32_t t = colon ? NextToken() : kTokEnd;
  if (t == kTokAssign || t == kTokColon) {
    const bool variable = t == kTokAssign;
    m_pRecord->m_strName = name;
    m_pRecord->m_nKind = variable ? kTechStmtVariable : kTechStmtLine;
    const auto pos = static_cast<int32_t>(m_lex.pos);
    // Variables and lines have separate tables, so NAME:= and NAME: may both occur at one bar, but
    // neither twice.
    if (variable && m_barVariables.Has(name)) throw CTEVaribleDuplicate(name, pos, m_nLine);
    if (!variable && m_barLines.Has(name)) throw CTELineDuplicate(name, pos, m_nLine);
    double v = ParseOr();
    const int32_t flag = m_pRecord->m_nNoValue;
    if (auto it = m_noValue.find(name); it != m_noValue.end())
      it->second = flag;
    else
      m_noValue.emplace(name, flag);
    // Only flag 1 wipes the value; another flag is remembered for the name while v is stored as
    // computed.
    if (flag == 1) v = kTechNoValue;
    (variable ? m_barVariables : m_barLines).Set(name, v);
    if (m_pOwner) m_pOwner->StoreVariable(name, v, GetBarIndex());
    PopLexState(false);
    return v;
  }
  PopLexState(true);

  CTechLibrary& library = m_pOwner ? m_pOwner->Library() : GetTechLibrary();
  if (const CTechFunction* f = library.FindFunction(name)) return CallFunction(*f);

  if (const auto p = m_params.find(name); p != m_params.end()) {
    NextToken();
    return p->second;
  }

  if (m_pOwner) {
    auto it = m_noValue.find(name);
    if (it == m_noValue.end()) it = m_noValue.emplace(name, 0).first;
    // A name whose definition was incomplete passes its flag on to the statement that uses it,
    // without asking the owner for a value.
    if (it->second != 0) {
      SetIncomplete(it->second);
      NextToken();
      return kTechNoValue;
    }
    double v = 0.0;
    if (m_pOwner->GetVariable(name, v, GetBarIndex())) {
      if (IsNoValue(v)) {
        m_pRecord->m_nNoValue = 1;
        NextToken();
        return kTechNoValue;
      }
      NextToken();
      return v;
    }
  }

  if (library.FindTechnique(name)) return CallTechnique(name);

  PushLexState();
  // One token is read to tell F(1), an unknown function, from F+1, an unknown variable; the state
  // is then restored so the error's position lies just after the name.
  const int32_t next = NextToken();
  PopLexState(true);
  if (next == kTokOpen) throw CTEFunctionUnknown(name, static_cast<int32_t>(m_lex.pos), m_nLine);
  throw CTEVaribleUnknown(name, static_cast<int32_t>(m_lex.pos), m_nLine);
}

double CTechInterpreter::CallTechnique(const std::string& name) {
  std::string line;
  if (NextToken() == kTokDot) {
    NextToken();
    line = m_lex.text;
    NextToken();
  }
  std::deque<double> arguments;
  std::string site = name;
  if (m_lex.token == kTokOpen) {
    // pos is already past the parenthesis, so one back is its index. In a text starting KD(9,3)
    // open is 2 and pos ends at 7, so the 5 characters (9,3) make the site KD(9,3).
    const uint32_t open = m_lex.pos - 1;
    for (;;) {
      // ParseOr reads its own first token, so a comma needs no extra read; empty parentheses are a
      // syntax error.
      arguments.push_back(ParseOr());
      if (m_lex.token == kTokComma) continue;
      if (m_lex.token != kTokClose) ThrowSyntax();
      site.append(m_strText, open, m_lex.pos - open);
      NextToken();
      break;
    }
  }
  std::unique_ptr<CTechStatement> record =
      m_pOwner ? m_pOwner->RunTechniqueLine(m_pBar, name, line, arguments, site) : nullptr;
  if (!record) return kTechNoRecord;
  // The called line's flag becomes this statement's, so ResolveName sees it when the call stands
  // in a definition.
  m_pRecord->m_nNoValue = record->m_nNoValue;
  return record->m_dValue;
}
