/*
 * Turns a spread formula over up to three symbols into prices. Parse rewrites the text as postfix
 * and names the legs, Compile turns the postfix into a program, and Run executes it on a stack,
 * once per price kind. Evaluate and EvaluateLive run the cached program over one bar per leg,
 * while BuildHistory compiles its own copy of text and legs and overwrites series 0 from the
 * newest bar back. Text, history bars, live bars and the build have separate mutexes, because the
 * build runs on a worker thread.
 */
#include "charttools/spread_formula.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <deque>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/digits.h"
#include "platform/strings.h"
#include "platform/trim.h"

namespace {

// The block tag of a chart file's spread formula.
const CGuid kSpreadTag =
    CGuid::FromFields(0xA9A256C0, 0x5053, 0x4AEA, {0x96, 0xC2, 0xF8, 0x60, 0x3E, 0xBF, 0xE4, 0x24});

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsOperator(char c) { return c == '_' || c == '+' || c == '-' || c == '*' || c == '/'; }

// Lower-cases ASCII letters only: symbols may hold Big5 bytes.
std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Gives the one form in which symbols are stored and compared: quotes dropped, outer blanks
// trimmed, ASCII letters lowered, so TX1 with a trailing blank becomes tx1.
std::string CleanSymbol(std::string_view text) {
  std::string bare;
  for (char c : text)
    if (c != '\'') bare.push_back(c);
  return LowerAscii(Trim(bare));
}

// The leading number of a token ("+" allowed in front); 0 when none.
double LeadingNumber(std::string_view token) {
  // std::from_chars accepts a minus sign but no plus, so the plus has to go first.
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  double value = 0;
  const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  static_cast<void>(ptr);
  return ec == std::errc() ? value : 0.0;
}

bool IsMissingPrice(double v) { return IsLiveNoValue(v) || !std::isfinite(v); }

double PriceOf(const CPriceBar& bar, int kind) {
  switch (kind) {
    case 0: return bar.GetOpen();
    case 1: return bar.GetHigh();
    case 2: return bar.GetLow();
    case 3: return bar.GetClose();
    default: return 0;
  }
}

void SetPrices(CPriceBar& bar, const std::array<double, 4>& v) {
  bar.SetOpen(v[0]);
  bar.SetHigh(v[1]);
  bar.SetLow(v[2]);
  bar.SetClose(v[3]);
}

}  // namespace

CPriceBar MissingSpreadBar() {
  CPriceBar bar;
  SetPrices(bar,
            {CSpreadFormula::kMissing, CSpreadFormula::kMissing, CSpreadFormula::kMissing, CSpreadFormula::kMissing});
  return bar;
}

CSpreadFormula::CSpreadFormula() {
  RegisterSpreadStrings();
  m_legBars.fill(MissingSpreadBar());
  m_liveLegBars.fill(MissingSpreadBar());
  m_result = MissingSpreadBar();
  m_liveResult = MissingSpreadBar();
}

CSpreadFormula::CSpreadFormula(const CSpreadFormula& other) : CSpreadFormula() { *this = other; }

// Copies settings, text, legs and leg bars, but neither the results nor the build flags. The
// compiled program is not copied either; CurrentProgram makes it again on demand.
CSpreadFormula& CSpreadFormula::operator=(const CSpreadFormula& other) {
  if (this == &other) return *this;
  m_decimals = other.m_decimals;
  m_chartType = other.m_chartType;
  m_spareValue = other.m_spareValue;
  m_name = other.m_name;
  {
    std::lock_guard<std::mutex> guard(m_textLock);
    m_formula = other.m_formula;
    m_legSymbols = other.m_legSymbols;
  }
  m_programValid = false;
  {
    // scoped_lock takes both mutexes without deadlock, even when two threads assign the same two
    // objects in opposite directions.
    std::scoped_lock guard(m_legLock, other.m_legLock);
    m_legBars = other.m_legBars;
  }
  {
    std::scoped_lock guard(m_liveLock, other.m_liveLock);
    m_liveLegBars = other.m_liveLegBars;
  }
  return *this;
}

// ---- the language ----

int CSpreadFormula::GetPrecedence(char op) {
  switch (op) {
    case '_': return 3;
    case '*':
    case '/': return 2;
    case '+':
    case '-': return 1;
    // An opening bracket gets 0, below every operator, so Parse stops popping when it meets one on
    // the stack.
    default: return 0;
  }
}

int CSpreadFormula::GetArity(char op) {
  switch (op) {
    case '_': return 1;
    case '*':
    case '/':
    case '+':
    case '-': return 2;
    default: return 999999;
  }
}

// Converts infix to postfix with an operator stack: operands go straight out, operators wait until
// one of equal or lower precedence, a closing bracket or the end releases them. With a blank as
// separator, a-b*2 becomes "a b 2 * -". Each token is followed by the separator, which Compile
// relies on. The first error ends the scan and the returned text is then partial, so callers must
// look at error first. It works on its arguments only, which lets BuildHistory pass copies.
std::string CSpreadFormula::Parse(std::string_view source, std::string& error, char separator, Legs& legs) {
  error.clear();
  std::string text(Trim(source));
  for (char& c : text)
    if (c == '\t') c = ' ';
  if (text.empty()) {
    error = LoadResString(IDS_SPREAD_EMPTY);
    return {};
  }
  std::string out;
  std::deque<char> ops;
  char p = 0;  // the previous token character; 0 at the start
  int n = 0;   // symbols taken
  const size_t len = text.size();
  auto takeSymbol = [&](const std::string& symbol, const std::string& written) {
    // Slots are handed out in order of appearance and repeats are not merged: a+a+b takes all
    // three, and a fourth symbol is an error.
    if (n >= 3) {
      error = LoadResString(IDS_SPREAD_TOO_MANY_SYMBOLS);
      return false;
    }
    legs[static_cast<size_t>(n)] = symbol;
    ++n;
    out += written;
    out += separator;
    return true;
  };
  size_t i = 0;
  while (i < len && error.empty()) {
    const char c = text[i];
    if (c == ' ') {
      ++i;
    } else if (c == '\'') {
      size_t j = i + 1;
      while (j < len && text[j] != '\'' && j - (i + 1) < kMaxSymbol) ++j;
      if (j >= len || text[j] != '\'') {
        error = LoadResString(IDS_SPREAD_QUOTED_SYMBOL);
        break;
      }
      const std::string symbol = CleanSymbol(std::string_view(text).substr(i + 1, j - i - 1));
      if (!symbol.empty()) {
        // The quotes stay in the output so that Compile sees a leg: '2330' in quotes is a symbol,
        // while a bare 2330 is a number.
        if (!takeSymbol(symbol, "'" + symbol + "'")) break;
        p = '\'';
      }
      i = j + 1;
    } else if (IsLetter(c)) {
      size_t j = i;
      // Blanks belong to a bare symbol, so two words form one name; CleanSymbol trims those at the
      // end.
      auto inSymbol = [&](char x) { return IsLetter(x) || IsDigit(x) || x == ' '; };
      while (j < len && inSymbol(text[j]) && j - i < kMaxSymbol) ++j;
      if (j < len && inSymbol(text[j])) {
        error = LoadResString(IDS_SPREAD_SYMBOL_TOO_LONG);
        break;
      }
      const std::string symbol = CleanSymbol(std::string_view(text).substr(i, j - i));
      if (!takeSymbol(symbol, symbol)) break;
      // This may be a blank, which still counts as an operand before a minus, so "a - b"
      // subtracts.
      p = text[j - 1];
      i = j;
    } else if (IsDigit(c)) {
      size_t j = i;
      int points = 0;
      while (j < len && (IsDigit(text[j]) || text[j] == '.') && j - i < kMaxNumber) {
        if (text[j] == '.') ++points;
        ++j;
      }
      if (j < len && (IsDigit(text[j]) || text[j] == '.')) {
        error = LoadResString(IDS_SPREAD_NUMBER_TOO_LONG);
        break;
      }
      if (points > 1) {
        error = LoadResString(IDS_SPREAD_TOO_MANY_DOTS);
        break;
      }
      out.append(text, i, j - i);
      out += separator;
      p = text[j - 1];
      i = j;
    } else if (c == '(') {
      ops.push_back('(');
      p = '(';
      ++i;
    } else if (c == ')') {
      // Catches an operand missing after plus or minus; "(2*)" passes here and is caught when
      // TestPostfix runs the program.
      if (p == '+' || p == '-') {
        error = LoadResString(IDS_SPREAD_MISSING_OPERAND);
        break;
      }
      if (p == '(') {
        error = LoadResString(IDS_SPREAD_NOTHING_IN_BRACKETS);
        break;
      }
      p = ')';
      bool matched = false;
      while (!ops.empty()) {
        const char top = ops.back();
        ops.pop_back();
        if (top == '(') {
          matched = true;
          break;
        }
        out += top;
        out += separator;
      }
      if (!matched) {
        error = LoadResString(IDS_SPREAD_MISSING_LEFT);
        break;
      }
      ++i;
    } else if (c == '+' || c == '-' || c == '*' || c == '/') {
      const bool unaryPlace = p == 0 || p == '+' || p == '-' || p == '*' || p == '/' || p == '(';
      ++i;
      if (c == '+' && unaryPlace) {
        p = '+';
        continue;
      }
      if (c == '-' && unaryPlace) {
        // Pushed without popping anything, since its operand is still to come. Its precedence of 3
        // then releases it before any binary operator, so -a*b becomes "a _ b *".
        ops.push_back('_');
        p = '-';
        continue;
      }
      p = c;
      // Equal precedence pops as well, which makes operators group from the left: a-b-c gives "a b
      // - c -", that is (a-b)-c.
      while (!ops.empty() && GetPrecedence(ops.back()) >= GetPrecedence(c)) {
        out += ops.back();
        out += separator;
        ops.pop_back();
      }
      ops.push_back(c);
    } else {
      char tail[16];
      std::snprintf(tail, sizeof tail, "=> [%c] ", c);
      error = LoadResString(IDS_SPREAD_INVALID_CHAR) + tail + text.substr(i);
      break;
    }
  }
  if (error.empty()) {
    while (!ops.empty()) {
      const char top = ops.back();
      ops.pop_back();
      if (top == '(') {
        error = LoadResString(IDS_SPREAD_MISSING_RIGHT);
        break;
      }
      out += top;
      out += separator;
    }
  }
  return out;
}

// Unlike Parse, this stores the legs it found, even when the text has an error. SetLegs may take
// the text lock, which is not recursive, so the caller must not hold it.
std::string CSpreadFormula::ToPostfix(std::string_view text, std::string& error, char separator) {
  Legs legs = m_legSymbols;
  std::string postfix = Parse(text, error, separator, legs);
  SetLegs(legs);
  return postfix;
}

int CSpreadFormula::FindLegIn(const Legs& legs, std::string_view token) {
  const std::string bare = CleanSymbol(token);
  if (bare.empty()) return -1;
  for (int k = 0; k < 3; ++k)
    if (EqualNoCase(legs[static_cast<size_t>(k)], bare)) return k;
  return -1;
}

int CSpreadFormula::FindLeg(std::string_view token) const { return FindLegIn(m_legSymbols, token); }

double CSpreadFormula::GetLegPrice(int leg, const std::array<const CPriceBar*, 3>& bars, int kind) {
  if (leg < 0 || leg > 2) return 0;
  const CPriceBar* bar = bars[static_cast<size_t>(leg)];
  return bar ? PriceOf(*bar, kind) : 0.0;
}

// Reads only tokens closed by a separator; text after the last one is ignored. Symbols are
// resolved to slot numbers here, so a program goes stale when the legs change.
CSpreadProgram CSpreadFormula::Compile(std::string_view postfix, char separator, const Legs& legs) {
  CSpreadProgram program;
  if (postfix.empty() || postfix.find(separator) == std::string_view::npos) return program;
  program.emptyPostfix = false;
  size_t start = 0;
  for (size_t end = postfix.find(separator); end != std::string_view::npos;
       start = end + 1, end = postfix.find(separator, start)) {
    std::string_view token = postfix.substr(start, end - start);
    if (token.empty()) token = " ";
    CSpreadProgram::Token t;
    const char c = token.front();
    if (token.size() == 1 && IsOperator(c)) {
      t.kind = CSpreadProgram::kOperator;
      t.op = c;
    } else if (c == '+' || c == '-' || IsDigit(c)) {
      t.kind = CSpreadProgram::kNumber;
      t.value = LeadingNumber(token);
    } else if (c == '\'' || IsLetter(c)) {
      t.kind = CSpreadProgram::kLeg;
      t.leg = FindLegIn(legs, token);
    } else {
      t.kind = CSpreadProgram::kUnhandled;
      // For this kind the leg field is an index into the unhandled texts, which Run uses for its
      // message.
      t.leg = static_cast<int>(program.unhandled.size());
      program.unhandled.emplace_back(token);
    }
    program.tokens.push_back(t);
  }
  return program;
}

// Executes the program for one price kind, 0 to 3 for open, high, low and close. "10 4 2 / -"
// leaves 10 and 2 after the division and ends with 8. With testValue set, each leg counts as that
// value and no bar is read.
double CSpreadFormula::Run(const CSpreadProgram& program, const std::array<const CPriceBar*, 3>& bars, int kind,
                           const double* testValue, std::string* error) {
  if (program.emptyPostfix) {
    if (error) *error = LoadResString(IDS_SPREAD_EMPTY_POSTFIX);
    return 0;
  }
  // A formula has at most a few dozen tokens; the stack stays on the
  // program's own scale.
  constexpr size_t kInline = 64;
  double inlineStack[kInline];
  std::vector<double> heap;
  double* stack = inlineStack;
  // A token pushes at most one value, so a stack as long as the program cannot overflow.
  if (program.tokens.size() > kInline) {
    heap.resize(program.tokens.size());
    stack = heap.data();
  }
  size_t top = 0;
  for (const CSpreadProgram::Token& t : program.tokens) {
    switch (t.kind) {
      case CSpreadProgram::kNumber: stack[top++] = t.value; break;
      case CSpreadProgram::kLeg: stack[top++] = testValue ? *testValue : GetLegPrice(t.leg, bars, kind); break;
      case CSpreadProgram::kUnhandled:
        if (error) *error = LoadResString(IDS_SPREAD_UNHANDLED_OPERAND) + " [" + program.unhandled[t.leg] + "]";
        break;
      case CSpreadProgram::kOperator: {
        if (top < static_cast<size_t>(GetArity(t.op))) {
          if (error) *error = LoadResString(IDS_SPREAD_MISSING_OPERAND);
          // Too few operands end the run: a lone value is returned as the result, so "a +" gives
          // a, and an empty stack gives 0.
          return top == 1 ? stack[0] : 0.0;
        }
        if (t.op == '_') {
          stack[top - 1] = stack[top - 1] * -1;
          break;
        }
        // The right operand was pushed last, so it comes off first; the order matters for minus
        // and division.
        const double b = stack[--top];
        const double a = stack[top - 1];
        double r = 0;
        switch (t.op) {
          case '+': r = a + b; break;
          case '-': r = a - b; break;
          case '*': r = a * b; break;
          // Division by zero counts as 0, so a zero divisor does not yield an infinite value that
          // would end BuildHistory's run.
          default: r = b == 0 ? 0.0 : a / b; break;
        }
        stack[top - 1] = r;
        break;
      }
    }
  }
  if (top == 1) return stack[0];
  // More than one value left means operands without an operator between them, as in "2 a".
  if (top > 1 && error) *error = LoadResString(IDS_SPREAD_MISSING_OPERATOR);
  return 0;
}

double CSpreadFormula::EvaluatePostfix(std::string_view postfix, char separator,
                                       const std::array<const CPriceBar*, 3>& bars, int kind) const {
  return Run(Compile(postfix, separator, m_legSymbols), bars, kind, nullptr, nullptr);
}

// Runs the program with 1 for each leg, which finds structural errors before there are any bars;
// the price kind passed plays no part.
double CSpreadFormula::TestPostfix(std::string_view postfix, std::string& error, char separator) const {
  error.clear();
  const double one = 1.0;
  return Run(Compile(postfix, separator, m_legSymbols), {}, 3, &one, &error);
}

// Has a side effect: the symbols of the checked text are stored as legs, and StartSpreadBuild
// reads them right after. It also compares the returned text with IDS_SPREAD_OK, so success must
// return exactly that string.
std::string CSpreadFormula::Check(std::string_view text) {
  std::string error;
  const std::string postfix = ToPostfix(text, error, kSeparator);
  if (!error.empty()) return error;
  TestPostfix(postfix, error, kSeparator);
  if (!error.empty()) return error;
  return LoadResString(IDS_SPREAD_OK);
}

// ---- the object ----

void CSpreadFormula::SetLegs(const Legs& legs) {
  // Returning early keeps the compiled program when a repeated parse finds the same legs.
  if (legs == m_legSymbols) return;
  std::lock_guard<std::mutex> guard(m_textLock);
  m_legSymbols = legs;
  m_programValid = false;
}

void CSpreadFormula::SetSymbol(int index, std::string_view text) {
  if (index < 0 || index > 2) return;
  Legs legs = m_legSymbols;
  legs[static_cast<size_t>(index)] = CleanSymbol(text);
  SetLegs(legs);
}

std::string CSpreadFormula::GetSymbol(int index) const {
  return index >= 0 && index <= 2 ? m_legSymbols[static_cast<size_t>(index)] : std::string();
}

int CSpreadFormula::GetSymbolCount() const {
  int count = 0;
  for (const std::string& s : m_legSymbols)
    if (!s.empty()) ++count;
  return count;
}

void CSpreadFormula::SetFormula(std::string_view text) {
  // A text that differs only in letter case keeps the finished build, since symbols are
  // lower-cased anyway.
  if (EqualNoCase(Trim(text), m_formula)) return;
  m_built = 0;
  std::lock_guard<std::mutex> guard(m_textLock);
  m_formula = text;
  m_programValid = false;
}

int CSpreadFormula::GetChartKind() const {
  return m_chartType >= 0 && m_chartType <= 3 ? kFirstChartKind + m_chartType : kFirstChartKind;
}

void CSpreadFormula::ResetResult() {
  m_built = 0;
  m_building = 0;
}

void CSpreadFormula::SetResultReady(bool ready) {
  if (ready)
    m_built = 1;
  else
    ResetResult();
}

// Does not wait: BuildHistory holds the lock while it works through the bars, so failing to get it
// already means busy.
bool CSpreadFormula::IsBuildBusy() const {
  std::unique_lock<std::mutex> guard(m_buildLock, std::try_to_lock);
  if (!guard.owns_lock()) return true;
  return m_building.load() != 0;
}

void CSpreadFormula::SetLegBar(int leg, const CPriceBar& bar) {
  if (leg < 0 || leg > 2) return;
  std::lock_guard<std::mutex> guard(m_legLock);
  m_legBars[static_cast<size_t>(leg)] = bar;
}

const CPriceBar* CSpreadFormula::GetLegBar(int leg) const {
  if (leg < 0 || leg > 2) return nullptr;
  std::lock_guard<std::mutex> guard(m_legLock);
  return &m_legBars[static_cast<size_t>(leg)];
}

void CSpreadFormula::SetLiveLegBar(int leg, const CPriceBar& bar) {
  if (leg < 0 || leg > 2) return;
  std::lock_guard<std::mutex> guard(m_liveLock);
  m_liveLegBars[static_cast<size_t>(leg)] = bar;
}

const CSpreadProgram* CSpreadFormula::CurrentProgram() {
  if (!m_programValid || m_programText != m_formula) {
    std::string error;
    const std::string postfix = ToPostfix(m_formula, error, kSeparator);
    m_program = Compile(postfix, kSeparator, m_legSymbols);
    m_programOk = error.empty() && !m_program.emptyPostfix;
    m_programText = m_formula;
    // Must come after ToPostfix, whose SetLegs clears the flag when the parse names new legs.
    m_programValid = true;
  }
  return m_programOk ? &m_program : nullptr;
}

// Slots without a symbol are skipped; for the others one missing price of the four is enough.
bool CSpreadFormula::HasMissingLeg(const std::array<CPriceBar, 3>& bars) const {
  for (size_t k = 0; k < 3; ++k) {
    if (m_legSymbols[k].empty()) continue;
    for (int kind = 0; kind < 4; ++kind)
      if (IsMissingPrice(PriceOf(bars[k], kind))) return true;
  }
  return false;
}

// Each price comes from the same price of the legs: for a-b with highs 10 and 4 the high is 6. The
// result is written only after all four are finite, so when null is returned it still holds the
// earlier prices.
const CPriceBar* CSpreadFormula::EvaluateInto(const CSpreadProgram* program, const std::array<CPriceBar, 3>& bars,
                                              CPriceBar& result) {
  if (!program || HasMissingLeg(bars)) return nullptr;
  const std::array<const CPriceBar*, 3> legs{&bars[0], &bars[1], &bars[2]};
  std::array<double, 4> v{};
  for (int kind = 0; kind < 4; ++kind) {
    v[static_cast<size_t>(kind)] = Run(*program, legs, kind, nullptr, nullptr);
    // An overflow is no price: nothing is shown rather than a wrong bar.
    if (!std::isfinite(v[static_cast<size_t>(kind)])) return nullptr;
  }
  SetPrices(result, v);
  return &result;
}

const CPriceBar* CSpreadFormula::Evaluate() {
  // The parse comes first: it names the legs the checks look at.
  const CSpreadProgram* program = CurrentProgram();
  std::lock_guard<std::mutex> guard(m_legLock);
  return EvaluateInto(program, m_legBars, m_result);
}

// Fills gaps in the live bars first: a price of 0 or without a value is taken from that leg's
// history bar, so a live open of 0 beside a history open of 101.5 becomes 101.5. The filled price
// stays in the live bar until SetLiveLegBar replaces it.
const CPriceBar* CSpreadFormula::EvaluateLive() {
  const CSpreadProgram* program = CurrentProgram();
  std::lock_guard<std::mutex> guard(m_liveLock);
  for (size_t k = 0; k < 3; ++k) {
    if (m_legSymbols[k].empty()) continue;
    CPriceBar& live = m_liveLegBars[k];
    const CPriceBar& history = m_legBars[k];
    auto fill = [](double v, double fallback) { return v == 0 || IsLiveNoValue(v) ? fallback : v; };
    live.SetOpen(fill(live.GetOpen(), history.GetOpen()));
    live.SetHigh(fill(live.GetHigh(), history.GetHigh()));
    live.SetLow(fill(live.GetLow(), history.GetLow()));
    live.SetClose(fill(live.GetClose(), history.GetClose()));
  }
  return EvaluateInto(program, m_liveLegBars, m_liveResult);
}

// Computes the spread in place, from the newest bar to the oldest; series 0 is both the first leg
// and the output. Bars are paired by their distance from the end of each series, not by time. The
// run ends where the shortest named leg ends or a value is not finite.
CSpreadFormula::EBuild CSpreadFormula::BuildHistory(CPriceSeries* const* series, int count) {
  if (m_built || m_building || count < 3 || !series) return EBuild::kNotStarted;
  CPriceSeries* s0 = series[0];
  if (!s0 || s0->GetBarCount() < 8) return EBuild::kNotStarted;
  // The text and legs as the user-interface thread left them; the parse
  // below works on copies.
  std::string text;
  Legs legs;
  {
    std::lock_guard<std::mutex> guard(m_textLock);
    text = m_formula;
    legs = m_legSymbols;
  }
  if (text.empty()) return EBuild::kNotStarted;
  std::string error;
  const std::string postfix = Parse(text, error, kSeparator, legs);
  std::lock_guard<std::mutex> guard(m_buildLock);
  m_buildError = error;
  if (!error.empty()) return EBuild::kParseError;
  // Checked again under the lock, since another build may have finished while this one waited.
  if (m_built || m_building) return EBuild::kNotStarted;
  const CSpreadProgram program = Compile(postfix, kSeparator, legs);

  std::array<int32_t, 3> pos{-1, -1, -1};
  std::array<CPriceBar*, 3> bar{nullptr, nullptr, nullptr};
  for (size_t k = 0; k < 3; ++k) {
    if (legs[k].empty()) continue;
    if (!series[k]) return EBuild::kNoLegSeries;
    pos[k] = series[k]->GetBarCount() - 1;
    bar[k] = series[k]->PeekBar(pos[k]);
  }
  // Raised after the last early return, so none of them can leave the flag set.
  m_building = 1;
  int32_t written = 0;
  while (bar[0]) {
    const std::array<const CPriceBar*, 3> in{bar[0], bar[1], bar[2]};
    std::array<double, 4> v{};
    bool finite = true;
    for (size_t kind = 0; kind < 4 && finite; ++kind) {
      v[kind] = Run(program, in, static_cast<int>(kind), nullptr, nullptr);
      finite = std::isfinite(v[kind]);
    }
    // A value that is no number ends the spread there, as a short leg does.
    if (!finite) break;
    // Written only once all four prices are known to be finite, so a bar is never left half
    // converted.
    SetPrices(*bar[0], v);
    ++written;
    bool more = true;
    for (size_t k = 0; k < 3 && more; ++k) {
      if (legs[k].empty()) continue;
      --pos[k];
      bar[k] = pos[k] >= 0 ? series[k]->PeekBar(pos[k]) : nullptr;
      more = bar[k] != nullptr;
    }
    if (!more) break;
  }
  if (written > 0) s0->MarkBarsChanged();
  m_building = 0;
  // Legs of 120 and 80 bars give 80 spread bars and count as built; 49 give kTooFew, and
  // TakeSpreadBuild then waits for more history.
  m_built = written >= 50 ? 1 : 0;
  return m_built ? EBuild::kBuilt : EBuild::kTooFew;
}

// Waits for a running build to release the lock, unlike IsBuildBusy.
std::string CSpreadFormula::GetBuildError() const {
  std::lock_guard<std::mutex> guard(m_buildLock);
  return m_buildError;
}

// Store and load must keep the same field order, with the symbol count ahead of the settings and
// the symbols last. When the tag is not found, loading returns with the object unchanged.
void CSpreadFormula::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteGuid(kSpreadTag);
    for (int i = 0; i < 4; ++i) ar.WriteInt(0);
    ar.WriteInt(3);
    ar.WriteInt(m_decimals);
    ar.WriteInt(m_chartType);
    ar.WriteInt(m_spareValue);
    ar.WriteInt(m_built.load());
    ar.WriteString(m_name);
    ar.WriteString(m_formula);
    for (const std::string& leg : m_legSymbols) ar.WriteString(leg);
    return;
  }
  if (!ar.ReadGuidTag(kSpreadTag)) return;
  for (int i = 0; i < 4; ++i) ar.ReadInt();
  const int32_t n = ar.ReadInt();
  // Each symbol takes at least its length byte.
  if (n < 0 || static_cast<size_t>(n) > ar.GetRemaining())
    throw CArchiveException(CArchiveException::kBadCount, "spread formula: bad symbol count");
  const int32_t decimals = ar.ReadInt();
  const int32_t chartType = ar.ReadInt();
  const int32_t spare = ar.ReadInt();
  const int32_t built = ar.ReadInt();
  std::string name = ar.ReadString();
  std::string formula = ar.ReadString();
  Legs legs;
  for (int32_t i = 0; i < n; ++i) {
    std::string symbol = ar.ReadString();
    // Symbols beyond the third are read but dropped, so that the archive ends up behind the whole
    // block; with fewer than three the remaining legs are empty.
    if (i < 3) legs[static_cast<size_t>(i)] = std::move(symbol);
  }
  // Nothing changes until the whole block was read.
  m_decimals = decimals;
  m_chartType = chartType;
  m_spareValue = spare;
  m_built = built != 0 ? 1 : 0;
  m_name = std::move(name);
  std::lock_guard<std::mutex> guard(m_textLock);
  m_formula = std::move(formula);
  m_legSymbols = legs;
  m_programValid = false;
}
