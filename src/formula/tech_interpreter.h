// The interpreter of one statement at one bar: a hand-written lexer, a
// recursive-descent parser that computes as it reads (every evaluation
// re-reads the text) and the built-in functions, which rewind the lexer
// to evaluate an argument at earlier bars.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formula/tech_records.h"

class CTechFormula;
class CTechFunction;

// Token codes; single characters are their own code.
enum ETechToken : int32_t {
  kTokNumber = 1,
  kTokName = 2,
  kTokEnd = 3,
  kTokComment = 4,
  kTokAnd = 5,
  kTokOr = 6,
  kTokGreaterEqual = 7,
  kTokLessEqual = 8,
  kTokQuote = '"',
  kTokOpen = '(',
  kTokClose = ')',
  kTokMul = '*',
  kTokPlus = '+',
  kTokComma = ',',
  kTokMinus = '-',
  kTokDot = '.',
  kTokDiv = '/',
  kTokColon = ':',
  kTokLess = '<',
  kTokEqual = '=',
  kTokGreater = '>',
  kTokAssign = 0x3A3D,
};

using TechParameters = std::map<std::string, double, std::less<>>;

struct CTechLexState {
  bool end = false;
  uint32_t pos = 0;
  int32_t token = kTokEnd;
  std::string text;
  std::string prev;
  double number = 0.0;
  bool textMode = false;
};

class CTechInterpreter {
 public:
  CTechInterpreter(CTechFormula* owner, bool check);
  ~CTechInterpreter();
  CTechInterpreter(const CTechInterpreter&) = delete;
  CTechInterpreter& operator=(const CTechInterpreter&) = delete;

  void SetBar(const CTechBar* bar);
  void SetParameters(const TechParameters* parameters);
  void SetArguments(const std::deque<double>* arguments);
  // The statement's record (null in check mode). Formula errors are thrown.
  std::unique_ptr<CTechStatement> RunStatement(std::string_view text, int32_t index);

  // ---- lexer ----
  // Resets the lexer onto a statement (blanks trimmed at both ends); the
  // previous name is kept.
  void BeginStatement(std::string_view text, int32_t index);
  int32_t NextToken();
  bool ExpectToken(int32_t token);
  void PushLexState();
  void PopLexState(bool restore);
  const CTechLexState& LexState() const { return m_lex; }

  // ---- bar cursor ----
  int32_t GetBarIndex() const { return m_pBar ? m_pBar->index : 0; }
  bool PrevBar();
  bool NextBar();
  void PushBar() { m_barStack.push_back(m_pBar); }
  void PopBar() {
    m_pBar = m_barStack.back();
    m_barStack.pop_back();
  }
  void SetIncomplete(int32_t flag) { m_pRecord->m_nNoValue = flag; }

  // ---- expression levels ----
  double ParseOr();
  double ParseAnd();
  double ParseCompare();
  double ParseAdd();
  double ParseMul();
  double ParseOperand();
  double ParsePrimary();

  static bool IsNoValue(double v) { return IsTechNoValue(v); }
  // Deeper nesting of operands is a syntax error rather than a stack overflow.
  static constexpr int32_t kMaxNesting = 256;

  // ---- built-in functions ----
  double CallFunction(const CTechFunction& entry);
  double CallTechnique(const std::string& name);
  // The raw argument list after the name, up to its balancing ')'.
  std::string_view GetCallText() const;
  double EvalPrice(int32_t id) const;
  double EvalInput();
  double EvalWindow(int32_t id);
  double EvalSma(double previous);
  double EvalEma(double previous);
  double EvalMaxMin(int32_t id);
  double EvalRef();
  double EvalMath(int32_t id);
  double EvalIf(int32_t id);
  double EvalRange();
  double EvalDrawText();
  double EvalDrawShape();
  double EvalCross();
  double EvalTFilter();

 private:
  // Reads the grammar's levels as values (tech_grammar.h).
  class CReader;
  double ResolveName();
  // Counts one level of recursion; too deep a statement is a syntax error.
  class CNesting {
   public:
    explicit CNesting(CTechInterpreter& in);
    ~CNesting() { --m_depth; }

   private:
    int32_t& m_depth;
  };
  [[noreturn]] void ThrowSyntax() const;
  // Saved lexer states the built-ins rewind to, by depth.
  size_t MarkLex();
  void RewindLex(size_t mark) { m_lex = m_marks[mark]; }
  void DropMarks(size_t mark) { m_nMarks = mark; }

  // A small name table of one bar: entries reused from bar to bar.
  struct CBarNames {
    std::vector<std::pair<std::string, double>> entries;
    size_t count = 0;
    bool Has(std::string_view name) const;
    void Set(std::string_view name, double v);
    void Clear() { count = 0; }
  };

  CTechFormula* m_pOwner;
  bool m_bCheck;
  // Nesting of operands in the statement being read: parentheses and signs
  // recurse, and a statement read from a file may hold thousands of them.
  int32_t m_nNesting = 0;
  const CTechBar* m_pBar = nullptr;
  std::vector<const CTechBar*> m_barStack;
  std::unique_ptr<CTechStatement> m_pRecord;

  std::string m_strText;
  int32_t m_nLine = 0;
  CTechLexState m_lex;
  std::vector<CTechLexState> m_lexStack;
  size_t m_nLexStack = 0;
  std::vector<CTechLexState> m_marks;
  size_t m_nMarks = 0;
  // Cache keys of the calls being evaluated, one per nesting level, reused
  // from call to call (a deque keeps them in place as it grows).
  std::deque<std::string> m_callKeys;
  size_t m_nCallKeys = 0;

  std::map<std::string, int32_t, std::less<>> m_noValue;
  CBarNames m_barVariables;
  CBarNames m_barLines;
  TechParameters m_params;
  std::deque<double> m_arguments;
};
