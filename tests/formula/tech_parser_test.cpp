// The lexer's tokens, the grammar and the formula errors.
#include "formula/tech_errors.h"
#include "formula/tech_formula.h"
#include "formula/tech_interpreter.h"
#include "formula_test_support.h"

namespace CV_TEST_NS {

struct Token {
  int32_t code;
  std::string text;  // name tokens: the token text
  double number = 0.0;
};

std::vector<Token> Lex(const std::string& statement) {
  CTechFormula owner;
  CTechInterpreter in(&owner, false);
  in.BeginStatement(statement, 0);
  std::vector<Token> out;
  for (int guard = 0; guard < 100; ++guard) {
    const int32_t t = in.NextToken();
    out.push_back({t, t == kTokName ? in.LexState().text : "", t == kTokNumber ? in.LexState().number : 0.0});
    if (t == kTokEnd) break;
  }
  return out;
}

std::vector<int32_t> Codes(const std::string& statement) {
  std::vector<int32_t> out;
  for (const Token& t : Lex(statement)) out.push_back(t.code);
  return out;
}

// The position of the syntax error the lexer throws.
int32_t LexErrorAt(const std::string& statement) {
  try {
    Lex(statement);
  } catch (const CTechniqueException& e) {
    EXPECT_EQ(e.m_nKind, kTechErrSyntax) << statement;
    return e.m_nPosition;
  }
  return -1;
}

struct Runner {
  formulatest::Library l;
  formulatest::Bars bars{3};
  // The value of the last statement of `formula` at bar `at`.
  double Value(const std::string& formula, size_t at = 2) {
    CTechFormula f(&l.lib);
    CTechInterpreter in(&f, false);
    std::vector<std::string> st;
    SplitStatements(formula, st, true);
    double v = 0.0;
    for (size_t b = 0; b <= at; ++b) {
      in.SetBar(bars.bars[b]);
      for (size_t i = 0; i < st.size(); ++i) {
        auto rec = in.RunStatement(st[i], static_cast<int32_t>(i));
        v = rec->m_dValue;
      }
    }
    return v;
  }
  // The error a formula throws at the first bar.
  CTechniqueException Error(const std::string& formula) {
    try {
      Value(formula, 0);
    } catch (const CTechniqueException& e) {
      return e;
    }
    ADD_FAILURE() << "no error: " << formula;
    return CTechniqueException(-1, "", -1, -1);
  }
};

class TechParserTest : public ::testing::Test {
 protected:
  void SetUp() override { SetTechMessageLanguage(1, 0); }
  void TearDown() override { ResetTechMessageLanguage(); }
};

TEST_F(TechParserTest, LexerTokens) {
  struct Case {
    const char* statement;
    std::vector<int32_t> codes;
  } cases[] = {
      {"A:=1;", {kTokName, kTokAssign, kTokNumber, kTokEnd}},
      {"X>=Y;", {kTokName, kTokGreaterEqual, kTokName, kTokEnd}},
      {"X> =Y;", {kTokName, kTokGreater, kTokEqual, kTokName, kTokEnd}},
      {"A<=B<C;", {kTokName, kTokLessEqual, kTokName, kTokLess, kTokName, kTokEnd}},
      {"A AND B && C;", {kTokName, kTokAnd, kTokName, kTokAnd, kTokName, kTokEnd}},
      {"A or B || C;", {kTokName, kTokOr, kTokName, kTokOr, kTokName, kTokEnd}},
      {"// note;", {kTokComment, kTokName, kTokEnd}},
      {"T.L(1,2)*3/4-5+6;",
       {kTokName, kTokDot, kTokName, kTokOpen, kTokNumber, kTokComma, kTokNumber, kTokClose, kTokMul, kTokNumber,
        kTokDiv, kTokNumber, kTokMinus, kTokNumber, kTokPlus, kTokNumber, kTokEnd}},
      {"A:B;", {kTokName, kTokColon, kTokName, kTokEnd}},
      {"A:=CLOSE; B", {kTokName, kTokAssign, kTokName, kTokEnd}},
  };
  for (const Case& c : cases) EXPECT_EQ(Codes(c.statement), c.codes) << c.statement;

  // Numbers: no exponent ("1E5" is 1 and the name E5), a leading '.'.
  auto t = Lex("1E5+.5;");
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0].number, 1.0);
  EXPECT_EQ(t[1].text, "E5");
  EXPECT_EQ(t[3].number, 0.5);
  // A lone ampersand is a name token that keeps the last name's text.
  t = Lex("A & B;");
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[1].code, kTokName);
  EXPECT_EQ(t[1].text, "A");
  // A quoted text is one name token, blanks and case kept.
  t = Lex("DRAWTEXT(1,2,\"Buy Now\");");
  ASSERT_EQ(t.size(), 11u);
  EXPECT_EQ(t[6].code, kTokQuote);
  EXPECT_EQ(t[7].text, "Buy Now");
  EXPECT_EQ(t[8].code, kTokQuote);
  // Names are upper-cased outside quotes.
  EXPECT_EQ(Lex("close;")[0].text, "CLOSE");
}

TEST_F(TechParserTest, LexerErrorsCarryThePosition) {
  EXPECT_EQ(LexErrorAt("2.5.1;"), 3);  // at the second '.'
  EXPECT_EQ(LexErrorAt(".5;"), 1);     // a statement starting with '.'
  EXPECT_EQ(LexErrorAt("A.+1;"), 2);   // a member dot before an operator
  EXPECT_EQ(LexErrorAt("A+!B;"), 3);   // after the '!'
  EXPECT_EQ(LexErrorAt("A\r;"), 1);    // a carriage return after a token
  EXPECT_EQ(LexErrorAt("A #;"), 3);
  EXPECT_EQ(LexErrorAt("\"1A\";"), -1);  // a number in quotes is still a number
}

TEST_F(TechParserTest, GrammarAndOperators) {
  Runner r;
  struct Case {
    const char* formula;
    double value;
  } cases[] = {
      {"1+2*3;", 7},
      {"-2*3;", -6},
      {"(1+2)*3;", 9},
      {"2>1>0;", 1},
      {"1 OR 0 AND 0;", 1},
      {"1<2<0;", 0},
      {"1/0;", 0},
      {"5/0.0000001;", 0},
      {"5/0.000001;", 5e6},
      {"3 4;", 3},
      {"+3;", 3},
      {">3;", 3},
      {"1<>2;", 1},
      {"2=2;", 1},
      {"2>=3;", 0},
      {"0 AND 1/0;", 0},
      {"1 || 0;", 1},
      {"8/2/2;", 2},
      {"5-2-1;", 2},
      {"A:=CLOSE;B:=A*2;", 2 * 10.2},
      {"// comment;", kTechNoValue},
  };
  for (const Case& c : cases) EXPECT_NEAR(r.Value(c.formula), c.value, 1e-9) << c.formula;
  // A parameter wins over a variable of the same name.
  CTechFormula f(&r.l.lib);
  CTechInterpreter in(&f, false);
  TechParameters p{{"N", 7.0}};
  in.SetParameters(&p);
  in.SetBar(r.bars.bars[0]);
  in.RunStatement("N:=3;", 0);
  EXPECT_EQ(in.RunStatement("N+1;", 1)->m_dValue, 8.0);
}

TEST_F(TechParserTest, ErrorsHaveKindPositionLineAndMessage) {
  Runner r;
  struct Case {
    const char* formula;
    int32_t kind;
    int32_t position;
    int32_t line;
    const char* message;
  } cases[] = {
      {"A:=1", kTechErrSyntax, 4, 0, "Syntax Error"},
      {"A:=1;\r\n// note", kTechErrSyntax, 7, 1, "Syntax Error"},
      {"A:=FOO(1);", kTechErrFunctionUnknown, 6, 0, "Unknown Function (FOO)"},
      {"A:=1;\r\nB:=C+1;", kTechErrVariableUnknown, 4, 1, "Unknown Varible (C)"},
      {"A:=1;A:=2;", kTechErrVariableDuplicate, 3, 1, "Redefinition Varible (A)"},
      {"L:1;L:2;", kTechErrLineDuplicate, 2, 1, "Redefinition Line (L)"},
      {"(1)2;", kTechErrSyntax, 4, 0, "Syntax Error"},
      {"MA(CLOSE 3);", kTechErrSyntax, 11, 0, "Syntax Error"},
      {"1+;", kTechErrSyntax, 3, 0, "Syntax Error"},
  };
  for (const Case& c : cases) {
    const CTechniqueException e = r.Error(c.formula);
    EXPECT_EQ(e.m_nKind, c.kind) << c.formula;
    EXPECT_EQ(e.m_nPosition, c.position) << c.formula;
    EXPECT_EQ(e.m_nLine, c.line) << c.formula;
    EXPECT_EQ(e.GetMessage(), c.message) << c.formula;
  }
  // Nesting too deep for the reader is a syntax error, not a crash.
  EXPECT_EQ(r.Error(std::string(5000, '(') + "1" + std::string(5000, ')') + ";").m_nKind, kTechErrSyntax);
  EXPECT_EQ(r.Error("X:" + std::string(5000, '-') + "1;").m_nKind, kTechErrSyntax);
  std::string ors;
  for (int k = 0; k < 3000; ++k) ors += "1 OR ";
  EXPECT_EQ(r.Error(ors + "1;").m_nKind, kTechErrSyntax);
  EXPECT_EQ(r.Value(std::string(100, '(') + "1" + std::string(100, ')') + ";", 0), 1.0);
  // A variable and a line of one name live in different maps.
  EXPECT_EQ(r.Value("A:=1;A:2;", 0), 2.0);
}

TEST_F(TechParserTest, MessagesFollowTheInterfaceLanguage) {
  SetTechMessageLanguage(2, 1);
  EXPECT_EQ(CTEFunctionUnknown("FOO", 1, 2).GetMessage(), "\xA5\xBC\xAA\xBE\xA8\xE7\xBC\xC6 (FOO)");
  EXPECT_EQ(CTESyntax(1, 2).GetMessage(), "\xBBy\xAAk\xBF\xF9\xBB~");
  SetTechMessageLanguage(1, 2);
  const CTechniqueException& e = CTELineDuplicate("L", 3, 4);
  EXPECT_EQ(e.GetMessage(), "Redefinition Line (L)");
  EXPECT_EQ(e.m_nKind, 4);
  EXPECT_EQ(e.m_nPosition, 3);
  EXPECT_EQ(e.m_nLine, 4);
}

TEST_F(TechParserTest, SplitStatementsCutsLinesAndSemicolons) {
  std::vector<std::string> out;
  SplitStatements("a:=close;b:a*2;\r\n  \r\n  c:b; d\r\n// x;", out, true);
  EXPECT_EQ(out, (std::vector<std::string>{"A:=CLOSE;", "B:A*2;", "C:B;", " D", "// X;"}));
  // Letters are upper-cased in quoted texts too, but a double-byte
  // character whose second byte is a lower-case letter (Big5 A6 61, A4 6A)
  // stays the character it is.
  out.clear();
  SplitStatements("drawtext(1,low,\"buy\xA6\x61\xA4\x6A x\");", out, true);
  EXPECT_EQ(out, (std::vector<std::string>{"DRAWTEXT(1,LOW,\"BUY\xA6\x61\xA4\x6A X\");"}));
}

TEST_F(TechParserTest, CheckModeReportsTheFirstError) {
  formulatest::Library l;
  EXPECT_TRUE(CTechManager::CheckFormula("A:=MA(CLOSE,100000000);\r\nB:A+REF(A,1000000000);", {}, &l.lib));
  try {
    CTechManager::CheckFormula("A:=1;\r\nB:=A+Q;", {}, &l.lib);
    ADD_FAILURE() << "no error";
  } catch (const CTechniqueException& e) {
    EXPECT_EQ(e.m_nKind, kTechErrVariableUnknown);
    EXPECT_EQ(e.m_nLine, 1);
  }
  // Parameters are known by their defaults.
  EXPECT_TRUE(CTechManager::CheckFormula("X:N*2;", {{"N", "", 1, 9, 3}}, &l.lib));
}
}  // namespace CV_TEST_NS
