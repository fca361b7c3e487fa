// The built-in functions: the call protocol with its cache of call values,
// and each function by its id.
#include <cfloat>
#include <cmath>

#include "formula/tech_errors.h"
#include "formula/tech_formula.h"
#include "formula/tech_function_ids.h"
#include "formula/tech_interpreter.h"
#include "formula/tech_library.h"

namespace {

// A syntax check has no bars: a window then reads its one bar at most this
// often, so a check of a very long window ends at once.
constexpr int32_t kCheckWindowPasses = 2;

}  // namespace

// Gives the argument list as written, from the lexer's position through the bracket that closes
// the first one opened. With the position just after SUM in "SUM(REF(CLOSE,1),5)+1" the depth runs
// 1, 2, 1, 0 and the result is "(REF(CLOSE,1),5)". Without a closing bracket it runs to the end of
// the text.
std::string_view CTechInterpreter::GetCallText() const {
  const std::string_view s = m_strText;
  int depth = 0;
  size_t k = m_lex.pos;
  for (; k < s.size(); ++k) {
    if (s[k] == '(') ++depth;
    if (s[k] == ')' && --depth <= 0) {
      ++k;
      break;
    }
  }
  return s.substr(m_lex.pos, k - m_lex.pos);
}

double CTechInterpreter::CallFunction(const CTechFunction& entry) {
  const int32_t id = entry.m_nId;
  // Price fields take no brackets and are never cached.
  if (id >= kFnClose && id <= kFnTurnover) {
    const double v = EvalPrice(id);
    NextToken();
    return v;
  }
  // The cache key: the name and the argument list as written, in a buffer
  // of this nesting level (arguments may call functions too).
  if (m_nCallKeys == m_callKeys.size()) m_callKeys.emplace_back();
  std::string& key = m_callKeys[m_nCallKeys++];
  // Gives the nesting level back on every way out, an exception included.
  struct CKeyRelease {
    size_t& count;
    ~CKeyRelease() { --count; }
  } release{m_nCallKeys};
  double previous = kTechNoValue;
  if (!m_bCheck && m_pOwner) {
    // Must come before NextToken, which moves the position the text is read from.
    const std::string_view args = GetCallText();
    key.assign(entry.m_strName).append(args);
    // Only SMA and EMA build on this value; in a check or without an owner it stays the no-value
    // mark, which makes them start afresh.
    previous = m_pOwner->GetCallValue(key, GetBarIndex() - 1);
  }
  NextToken();
  ExpectToken(kTokOpen);
  double v = 0.0;
  // All window functions share one case; the unchanged id still tells EvalWindow which one to run.
  switch (IsTechWindowFunction(id) ? kFnSum : id) {
    case kFnInput: v = EvalInput(); break;
    case kFnSum: v = EvalWindow(id); break;
    case kFnSma: v = EvalSma(previous); break;
    case kFnEma: v = EvalEma(previous); break;
    case kFnMax:
    case kFnMin: v = EvalMaxMin(id); break;
    case kFnRef: v = EvalRef(); break;
    case kFnIf:
    case kFnIfn: v = EvalIf(id); break;
    case kFnRange: v = EvalRange(); break;
    case kFnDrawText: v = EvalDrawText(); break;
    case kFnDrawShape: v = EvalDrawShape(); break;
    case kFnCross: v = EvalCross(); break;
    case kFnTFilter: v = EvalTFilter(); break;
    default: v = EvalMath(id); break;
  }
  ExpectToken(kTokClose);
  NextToken();
  if (!m_bCheck && m_pOwner) {
    // DRAWTEXT and DRAWSHAPE have replaced the record by now, so it is the new record's flag that
    // counts here.
    if (m_pRecord->m_nNoValue == 1) v = 0.0;
    m_pOwner->StoreCallValue(key, GetBarIndex(), v);
  }
  return v;
}

double CTechInterpreter::EvalPrice(int32_t id) const {
  if (m_bCheck || !m_pBar) return 0.0;
  switch (id) {
    case kFnClose: return m_pBar->close;
    case kFnOpen: return m_pBar->open;
    case kFnHigh: return m_pBar->high;
    case kFnLow: return m_pBar->low;
    case kFnVolume: return m_pBar->volume;
    default: return m_pBar->turnover;
  }
}

double CTechInterpreter::EvalInput() {
  // The value is kept under this name, not under the quoted text, which is only checked for its
  // form.
  const std::string name = m_lex.prev;
  NextToken();
  ExpectToken(kTokQuote);
  NextToken();
  ExpectToken(kTokName);
  NextToken();
  ExpectToken(kTokQuote);
  NextToken();
  ExpectToken(kTokComma);
  ParseOr();  // minimum and maximum serve the editor
  ExpectToken(kTokComma);
  ParseOr();
  ExpectToken(kTokComma);
  const double def = ParseOr();
  m_pRecord->m_nKind = kTechStmtInput;
  // A value already known wins and leaves the queue untouched.
  if (const auto p = m_params.find(name); p != m_params.end()) return p->second;
  // A queued argument, or else the default, stays the name's value for the
  // rest of the computation (the declaration runs at the first bar only).
  double v = def;
  // Queued arguments go out in the order the declarations run: with 12 and 26 queued, the first
  // INPUT gets 12, the second 26 and a third its default.
  if (!m_arguments.empty()) {
    v = m_arguments.front();
    m_arguments.pop_front();
  }
  m_params.emplace(name, v);
  return v;
}

// Walks back from the current bar by reading the first argument's text again at each earlier bar.
// A count of 0 means back to the first bar with a value.
double CTechInterpreter::EvalWindow(int32_t id) {
  const size_t before = MarkLex();
  double x = ParseOr();
  ExpectToken(kTokComma);
  const double n = ParseOr();
  const size_t after = MarkLex();
  CTechWindow window(id, n);
  const double count = window.Count();

  PushBar();
  int32_t i = 0;
  for (;;) {
    window.Take(x, i);
    if (count != 0.0) {
      // Moves only while another value is needed, so a window that exactly fills the history is
      // not marked incomplete. For a count of 3 it takes three values and moves twice.
      if (count - 1 > i) {
        if (!PrevBar()) {
          SetIncomplete(1);
          break;
        }
        RewindLex(before);
        x = ParseOr();
      }
    } else {
      if (!PrevBar()) {
        RewindLex(before);
        break;
      }
      RewindLex(before);
      if (m_bCheck) break;
      x = ParseOr();
      // Here a missing value is the normal end of the walk: it is left out of the window and its
      // flag is cleared.
      if (m_pRecord->m_nNoValue) {
        RewindLex(before);
        m_pRecord->m_nNoValue = 0;
        break;
      }
    }
    ++i;
    if (count != 0.0 && !(i < count)) break;
    if (m_bCheck && i >= kCheckWindowPasses) break;
  }
  PopBar();
  // Back past the second argument, where CallFunction expects the closing bracket.
  RewindLex(after);
  DropMarks(before);
  return window.Result();
}

double CTechInterpreter::EvalRef() {
  const size_t before = MarkLex();
  // Read at this bar mainly to reach the period behind it; the value serves only when the history
  // is too short.
  const double x = ParseOr();
  ExpectToken(kTokComma);
  const double n = ParseOr();
  const size_t after = MarkLex();
  PushBar();
  // Without bars (a check) the cursor does not move: no walk is needed.
  if (n > 0 && !m_bCheck) {
    // A fractional period rounds up: 1.5 makes two moves.
    for (int64_t moves = 0; moves < n; ++moves) {
      if (!PrevBar()) {
        SetIncomplete(1);
        PopBar();
        DropMarks(before);
        return x;
      }
    }
  }
  RewindLex(before);
  const double v = ParseOr();
  RewindLex(after);
  PopBar();
  DropMarks(before);
  return v;
}

double CTechInterpreter::EvalSma(double previous) {
  const double x = ParseOr();
  const double n = ParseOr();
  const double m = ParseOr();
  // All arguments are read before this return, since reading them is what moves the lexer on. With
  // previous 10, x 16, n 3 and m 1 the next line gives (10 * 2 + 16) / 3 = 12.
  if (GetBarIndex() == 0 || IsNoValue(previous)) return x;
  return (previous * (n - m) + x * m) / n;
}

double CTechInterpreter::EvalEma(double previous) {
  const double x = ParseOr();
  const double n = ParseOr();
  // A period of 3 gives 0.5, so 10 followed by 16 becomes 13.
  const double alpha = 2.0 / (n + 1.0);
  if (IsNoValue(previous)) return x;
  return (1.0 - alpha) * previous + alpha * x;
}

double CTechInterpreter::EvalMaxMin(int32_t id) {
  const double a = ParseOr();
  ExpectToken(kTokComma);
  const double b = ParseOr();
  if (m_pRecord->m_nNoValue) return kTechNoValue;
  // A comparison with NaN fails, so b is returned if either side is NaN.
  if (id == kFnMax) return a > b ? a : b;
  return a < b ? a : b;
}

double CTechInterpreter::EvalMath(int32_t id) { return TechMath(id, ParseOr()); }

double CTechInterpreter::EvalIf(int32_t id) {
  const double c = ParseOr();
  ExpectToken(kTokComma);
  const double a = ParseOr();
  ExpectToken(kTokComma);
  const double b = ParseOr();
  // Only a value above 0 holds, so -1 counts as false here though AND and OR take it as true. Both
  // branches have been read by now, and a flag raised in the unused one still counts.
  const bool holds = c > 0.0;
  if (id == kFnIf) return holds ? a : b;
  return holds ? b : a;
}

double CTechInterpreter::EvalRange() {
  const double a = ParseOr();
  ExpectToken(kTokComma);
  const double b = ParseOr();
  ExpectToken(kTokComma);
  const double c = ParseOr();
  // Both bounds are exclusive: RANGE(5, 5, 9) is 0.
  return a > b && a < c ? 1.0 : 0.0;
}

double CTechInterpreter::EvalDrawText() {
  const double c = ParseOr();
  ExpectToken(kTokComma);
  const double p = ParseOr();
  ExpectToken(kTokComma);
  NextToken();
  ExpectToken(kTokQuote);
  NextToken();
  ExpectToken(kTokName);
  std::string text = m_lex.text;
  NextToken();
  ExpectToken(kTokQuote);
  NextToken();
  auto record = std::make_unique<CTechTextRecord>();
  // Starts without the flag, so a value missing in the arguments does not blank the text;
  // DRAWSHAPE carries the flag over instead.
  record->m_nNoValue = 0;
  record->m_nKind = kTechStmtText;
  record->m_strName = "Drawtext " + std::to_string(m_nLine);
  record->m_dValue = p;
  record->m_bCondition = c != 0.0;
  record->m_strText = std::move(text);
  // The statement's record becomes the mark itself, so nothing set on the old one survives unless
  // copied.
  m_pRecord = std::move(record);
  return p;
}

double CTechInterpreter::EvalDrawShape() {
  const double c = ParseOr();
  ExpectToken(kTokComma);
  const double p = ParseOr();
  ExpectToken(kTokComma);
  const double t = ParseOr();
  auto record = std::make_unique<CTechShapeRecord>();
  record->m_nNoValue = m_pRecord->m_nNoValue;
  record->m_nKind = kTechStmtShape;
  record->m_strName = "Drawshape " + std::to_string(m_nLine);
  record->m_dValue = p;
  record->m_bCondition = c != 0.0 && m_pRecord->m_nNoValue == 0 && !IsNoValue(c);
  record->m_nShape = TechTruncateToInt(t);
  m_pRecord = std::move(record);
  return p;
}

double CTechInterpreter::EvalCross() {
  // Saves the place before the arguments, so that both can be read again one bar back.
  PushLexState();
  const double a = ParseOr();
  ExpectToken(kTokComma);
  const double b = ParseOr();
  PushBar();
  double result = 0.0;
  if (PrevBar()) {
    PopLexState(true);
    const double a1 = ParseOr();
    const double b1 = ParseOr();
    // Equality one bar back is no cross: a going 9 to 11 over a steady 10 gives 1, but 10 to 11
    // gives 0.
    result = a1 < b1 && a > b ? 1.0 : 0.0;
  } else {
    // The first bar has nothing to compare with and gives 0; the lexer stays past the arguments.
    PopLexState(false);
  }
  PopBar();
  return result;
}

double CTechInterpreter::EvalTFilter() {
  const double buy = ParseOr();
  // Taken as the name of a variable, whose values at earlier bars the walk below looks up.
  const std::string buyName = m_lex.text;
  const double sell = ParseOr();
  const std::string sellName = m_lex.text;
  const double mode = ParseOr();
  auto positive = [this](const std::string& name, int32_t n) {
    double v = 0.0;
    return m_pOwner && m_pOwner->GetVariable(name, v, n) && v > 0.0;
  };
  const bool buyMode = mode == 1.0 && buy > 0.0;
  const bool sellMode = mode == 2.0 && sell > 0.0;
  if (!buyMode && !sellMode) return 0.0;
  // The newest earlier signal decides: one of the same side suppresses this one, one of the other
  // side lets it through. In buy mode, with buys at bars 3, 5 and 9 and a sell at 7, bar 5 gives 0
  // and bar 9 gives 1.
  for (int32_t n = GetBarIndex() - 1; n >= 1; --n) {
    if (positive(buyName, n)) return buyMode ? 0.0 : 1.0;
    if (positive(sellName, n)) return buyMode ? 1.0 : 0.0;
  }
  // With no earlier signal the argument's own value is returned, which need not be 1.
  return buyMode ? buy : sell;
}
