// Formulas computed from their compiled trees against the interpreter read
// bar by bar, record by record and bit for bit, on random series with
// gaps in their values, and live steps against whole computations.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <random>

#include "formula/tech_formula.h"
#include "formula/tech_program.h"
#include "formula/tech_samples.h"
#include "formula_test_support.h"
#include "history/series/price_series.h"

namespace CV_TEST_NS {

// A random walk of `count` bars; with `holes`, a few bars carry values the
// arithmetic does not absorb: NaN and infinite prices, zero volumes.
struct RandomBars : formulatest::Bars {
  RandomBars(size_t count, unsigned seed, bool holes) : formulatest::Bars(0) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> step(-1.0, 1.0);
    std::uniform_int_distribution<int> vol(0, 50);
    double c = 20.0;
    for (size_t i = 0; i < count; ++i) {
      const double o = c;
      // Every fifth step keeps the close, so windows meet ties.
      if (i % 5 != 3) c = std::round((c + step(gen)) * 100.0) / 100.0;
      open.push_back(o);
      close.push_back(c);
      high.push_back(std::fmax(o, c) + std::fabs(step(gen)) / 2);
      low.push_back(std::fmin(o, c) - std::fabs(step(gen)) / 2);
      volume.push_back(100.0 * vol(gen));
    }
    if (holes && count > 20) {
      close[7] = NAN;
      high[11] = INFINITY;
      low[12] = -INFINITY;
      volume[4] = 0.0;
      close[count - 5] = NAN;
    }
    Link(count);
  }
};

bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

// Bit for bit, or (with `near`) within 1e-12 of the larger of 1 and the
// value, for the sums a column run keeps in extended precision.
bool Close(double a, double b, bool near) {
  return Same(a, b) || (near && std::fabs(a - b) <= 1e-12 * std::fmax(1.0, std::fabs(b)));
}

void ExpectSameRecords(const CTechResult& got, const CTechResult& want, const std::string& what, bool near = false) {
  ASSERT_EQ(got.m_outputs.size(), want.m_outputs.size()) << what;
  for (size_t o = 0; o < want.m_outputs.size(); ++o) {
    const CTechOutput& w = *want.m_outputs[o];
    const CTechOutput& g = *got.m_outputs[o];
    ASSERT_EQ(g.m_strName, w.m_strName) << what;
    ASSERT_EQ(g.m_nKind, w.m_nKind) << what;
    ASSERT_EQ(g.Size(), w.Size()) << what << " " << w.m_strName;
    EXPECT_EQ(g.m_strText, w.m_strText) << what << " " << w.m_strName;
    for (size_t k = 0; k < w.Size(); ++k) {
      const std::string at = what + " " + w.m_strName + " bar " + std::to_string(k);
      EXPECT_EQ(g.NoValue(k), w.NoValue(k)) << at;
      EXPECT_TRUE(Close(g.Value(k), w.Value(k), near)) << at << ": " << g.Value(k) << " vs " << w.Value(k);
      EXPECT_EQ(g.Condition(k), w.Condition(k)) << at;
      EXPECT_EQ(g.Shape(k), w.Shape(k)) << at;
    }
  }
}

// The series of each named variable over the first `bars` bars, as the
// reference formula holds them: bit for bit, or (with `near`) within 1e-12.
void ExpectSameSeries(const CTechFormula& got, const CTechFormula& want, std::initializer_list<const char*> names,
                      int32_t bars, const std::string& what, bool near) {
  for (const char* name : names)
    for (int32_t k = 0; k < bars; ++k) {
      double x = 0.0, y = 0.0;
      const bool has = got.GetVariable(name, x, k);
      ASSERT_EQ(has, want.GetVariable(name, y, k)) << what << " " << name << " bar " << k;
      if (has) {
        EXPECT_TRUE(Close(x, y, near)) << what << " " << name << " bar " << k << ": " << x << " vs " << y;
      }
    }
}

struct Case {
  const char* formula;
  bool compiles;        // false: left to the interpreter
  bool columns = true;  // compiled: runs column by column (false: bar by bar)
};

// Every window function with periods of 0 (from the first bar with a
// value), larger than the data, fractional and negative; windows over
// windows and over names with no value at first; the averages that build on
// their previous call value; marks; and what the trees leave alone.
const Case kCases[] = {
    {"X:MA(CLOSE,5);Y:SUM(CLOSE,3);Z:WMA(CLOSE,4);", true},
    {"X:SUM(CLOSE,0);Y:SUM(REF(CLOSE,3),0);Z:MA(CLOSE,0);", true},
    {"A:=REF(CLOSE,2);X:SUM(A,0);Y:SUM(A*2,3);Z:HHV(A,0);", true},
    {"X:HHV(HIGH,4);Y:LLV(LOW,4);Z:HHV(CLOSE,0);W:LLV(CLOSE,1000);", true},
    {"X:MULAR(CLOSE/10,3);Y:UPNDAY(CLOSE,2);Z:DOWNNDAY(CLOSE,2);W:UPNDAY(CLOSE,0);", true},
    {"X:STD(CLOSE,4);Y:AVEDEV(CLOSE,4);Z:HHVBARS(HIGH,5);W:LLVBARS(LOW,5);", true},
    {"X:STD(CLOSE,4);V:STD(CLOSE,0);", true},
    {"X:MA(CLOSE,2.5);Y:SUM(CLOSE,-1);Z:HHV(HIGH,1);W:LLVBARS(LOW,500);", true},
    {"X:SMA(CLOSE,5,1);Y:EMA(CLOSE,4);Z:EMA(REF(CLOSE,2),3);W:SMA(MA(CLOSE,3),4,2);", true},
    {"X:REF(CLOSE,1);Y:REF(CLOSE,0);Z:REF(CLOSE,1.5);W:REF(MA(CLOSE,3),2);V:REF(CLOSE,-2);U:REF(CLOSE,999);", true},
    {"X:CROSS(MA(CLOSE,2),MA(CLOSE,4));Y:CROSS(CLOSE,REF(CLOSE,1));", true},
    {"X:IF(CLOSE>OPEN,HIGH,LOW);Y:IFN(CLOSE-OPEN,1,2);Z:RANGE(CLOSE,LOW,HIGH);W:MAX(CLOSE,REF(CLOSE,1));"
     "V:MIN(OPEN,REF(CLOSE,2));",
     true},
    {"X:ABS(CLOSE-OPEN)+SQRT(CLOSE)+LN(CLOSE)+LOG(VOL)+EXP(CLOSE/100)+SIN(CLOSE)+COS(CLOSE)+TAN(CLOSE);"
     "Y:ATAN(CLOSE)+ACOS(CLOSE/100)+ASIN(CLOSE/100)+TURNOVER/VOLUME;",
     true},
    {"X:CLOSE>OPEN AND VOL>1000 OR CLOSE<=LOW;Y:1/0+CLOSE/(OPEN-OPEN)+5/0.0000001;Z:-CLOSE*2-+OPEN;W:2>1>0;"
     "V:CLOSE=REF(CLOSE,1) || CLOSE>=HIGH && 1;U:3 4+CLOSE;",
     true},
    {"X:MA(HHV(HIGH,5)-LLV(LOW,5),3);Y:SUM(MA(CLOSE,3),0);Z:HHV(SUM(VOL,0),4);W:REF(EMA(CLOSE,3),2);", true, false},
    {"X:MA(HHV(HIGH,5)-LLV(LOW,5),3);Y:SUM(MA(CLOSE,3),0);W:REF(EMA(CLOSE,3),2);", true},
    {"A:=MA(CLOSE,3);B:A+REF(A,2);C:=EMA(A,3);D:SMA(B,3,1);E:SUM(B,0);F:MA(C,2)+CROSS(A,C);", true},
    // Windows entered with the flag already raised, and windows over a name
    // whose value is the no-value mark at some bars only.
    {"X:REF(CLOSE,20)+MA(MA(CLOSE,2),3);Y:REF(CLOSE,15)*0+SUM(HHV(HIGH,3),0)+CROSS(MA(CLOSE,2),CLOSE);", true},
    {"A:=IF(CLOSE>OPEN,-999999.9,CLOSE);B:=A*1;X:MA(B+MA(CLOSE,2),3);Y:SUM(B+REF(VOL,1),0);Z:REF(B+EMA(CLOSE,2),1);"
     "W:REF(B+MA(CLOSE,2),IF(CLOSE>OPEN,1,3));V:MA(B*0+SUM(B+MA(CLOSE,1),0),3);",
     true, false},
    {"A:=IF(CLOSE>OPEN,-999999.9,CLOSE);B:=A*1;X:MA(B+MA(CLOSE,2),3);Y:SUM(B+REF(VOL,1),0);Z:REF(B+EMA(CLOSE,2),1);"
     "W:REF(B+MA(CLOSE,2),IF(CLOSE>OPEN,1,3));V:HHV(B*0+SUM(B+MA(CLOSE,1),2),3)+MA(B,CLOSE-OPEN+2);",
     true},
    // The same call text in two statements shares its call values; so do
    // windows written again, entered with and without the flag.
    {"X:REF(CLOSE,1)+EMA(CLOSE,4);Y:EMA(CLOSE,4);REF(CLOSE,2)+SMA(CLOSE,3,1);Z:SMA(CLOSE,3,1);", true},
    {"X:REF(CLOSE,6)+HHV(HIGH,4);Y:HHV(HIGH,4)-REF(HHV(HIGH,4),2);Z:MA(HHV(HIGH,4),3)+LLV(LOW,0)*LLV(LOW,0);", true},
    // A walk back from the first bar with a value, entered with no value.
    {"X:REF(CLOSE,1)+SUM(CLOSE,0);Y:MA(CLOSE,3)*SUM(VOL,0)+SUM(HIGH,0);", true},
    {"X:MA(CLOSE,N);Y:REF(CLOSE,N)+N;N:=5;Z:SUM(CLOSE,N);", true},
    // Operands and arguments read in place: numbers (and operators over
    // them) on either side, price fields on either side, an EMA's period on
    // the stack, the guarded division by a number, calls of numbers made
    // with the flag raised.
    {"X:100-CLOSE+2*OPEN-(3-1)*HIGH/4;Y:CLOSE-REF(CLOSE,1)*HIGH;Z:VOL/(HIGH-LOW)>=2;W:LOW<=HIGH AND 1 OR CLOSE=OPEN;"
     "V:CLOSE/0+1/(CLOSE-CLOSE)+OPEN/(2-2)+-(-(3));U:HIGH>CLOSE+LOW<OPEN;",
     true},
    {"X:IF(CLOSE>OPEN,1,HIGH)+IFN(2,CLOSE,3)+MAX(CLOSE,20)+MIN(20,LOW)+RANGE(CLOSE,19.5,21);"
     "Y:SMA(CLOSE,5,1)+SMA(OPEN,2+3,3-2)+EMA(HIGH,N)+EMA(LOW,CLOSE-OPEN+3);Z:REF(CLOSE,3)+SQRT(4)+MAX(1,2);"
     "DRAWSHAPE(1,LOW,2);DRAWTEXT(CLOSE>OPEN,5,\"in place\");",
     true},
    // Names read in place that raise the flag at the first bars, and a name
    // read before a call that the flag it raises changes.
    {"A:=REF(CLOSE,2);T:CLOSE-A+HIGH*A;S:MAX(A,CLOSE)+IF(A>CLOSE,A,OPEN)+SMA(A,3,1);"
     "R:IF(CLOSE>0,A,EMA(CLOSE,3))+EMA(CLOSE,3);Q:SMA(OPEN,A,1)+MA(CLOSE,A);",
     true},
    // Operators whose left operand is a name, with a number, a price field
    // or a name on the right, every operator over names that have no value
    // at the first bars (two and four of them) and over holes.
    {"A:=REF(CLOSE,2);B:=CLOSE-OPEN;C:=REF(OPEN,4);P:A+1;Q:A-HIGH;R:A*B;S:A/B;T:B/0;U:A>B;V:A<3;W:A>=LOW;"
     "Y:A<=B;Z:A=B;O:A AND B;L:B OR 0;K:(A-B)*2;D:C/A-C;E:C*LOW+A;",
     true},
    // Names read so in a bare statement and in marks.
    {"A:=CLOSE-REF(CLOSE,1);A*OPEN;DRAWSHAPE(A>0,A+LOW,1);DRAWTEXT(A<0,A-HIGH,\"down\");", true},
    // Averages of fixed periods over a price field, a name (without a value
    // at the first bar) and an operator tree; an average written twice over
    // a name, whose first value at a bar stays.
    {"A:=REF(CLOSE,1);X:EMA(CLOSE,5);Y:EMA(A,4);Z:EMA(CLOSE-OPEN,3);P:SMA(HIGH,6,2);Q:SMA(A,5,1);"
     "R:SMA(CLOSE*2,4,3);S:EMA(A,4)+SMA(A,5,1);T:EMA(A,4)*2;",
     true},
    // Left to the run bar by bar: a product from the first bar, walks from
    // the first bar inside calls, over prices and names.
    {"X:MULAR(CLOSE/20,0);Y:MA(SUM(CLOSE,0),3);A:=HHV(HIGH,0);Z:REF(A,2)+MULAR(A/20,-1);W:SUM(LLV(LOW,0),4);", true,
     false},
    {"DRAWSHAPE(CROSS(CLOSE,MA(CLOSE,3)),LOW,2.9);DRAWTEXT(CLOSE>REF(CLOSE,1),HIGH,\"up now\");"
     "DRAWSHAPE(REF(CLOSE,2)>CLOSE,MA(CLOSE,4),3);",
     true},
    {"A:=CLOSE;B:A*2;\r\nC : B+A ;", true},
    // A comment and parameters declared with numbers: N is given (3), M is
    // not; a name read before its declaration is the interpreter's error.
    {"// a comment;\r\nX:MA(CLOSE,3);  //another, MA(;", true},
    {"M:=INPUT(\"M\",1,10,4);N:=INPUT(\"N\",-1,+10,-7);X:MA(CLOSE,M)+N;Y:REF(CLOSE,M);", true},
    {"X:MA(CLOSE,M);M:=INPUT(\"M\",1,10,3);", false},
    // Left to the interpreter: an input of an expression, TFILTER, a name
    // used before its definition, an unknown name, a missing ';'.
    {"M:=INPUT(\"M\",1,10,1+2);X:MA(CLOSE,M);", false},
    {"BUY:=CROSS(CLOSE,MA(CLOSE,3));SELL:=CROSS(MA(CLOSE,3),CLOSE);X:TFILTER(BUY,SELL,1);", false},
    {"X:REF(A,1);A:=CLOSE;", false},
    {"X:MA(CLOSE,3);Y:REF(A,1);A:=CLOSE;", false},
    {"X:NOSUCH+1;", false},
    {"X:MA(CLOSE,3)", false},
};

struct Computed {
  CTechFormula formula;
  CTechResult result;
  bool ok = false;
  Computed(formulatest::Library& lib, bool compiled, const std::vector<CTechBar*>& bars, const std::string& text,
           const TechParameters& params)
      : formula(&lib.lib) {
    formula.SetCompiled(compiled);
    ok = formula.Compute(&bars, text, &params, &result, false);
  }
};

TEST(TechCompiledTest, CompiledFormulasGiveTheInterpretersRecordsBitForBit) {
  formulatest::Library lib;
  const TechParameters params{{"N", 3.0}};
  const RandomBars series[] = {RandomBars(90, 7, false), RandomBars(60, 11, true), RandomBars(3, 5, false)};
  for (const Case& c : kCases) {
    for (const RandomBars& bars : series) {
      const std::string what = std::string(c.formula) + " over " + std::to_string(bars.size());
      Computed ref(lib, false, bars.bars, c.formula, params);
      Computed fast(lib, true, bars.bars, c.formula, params);
      EXPECT_FALSE(ref.formula.RanCompiled()) << what;
      EXPECT_EQ(fast.formula.RanCompiled(), c.compiles) << what;
      EXPECT_EQ(fast.ok, ref.ok) << what;
      ExpectSameRecords(fast.result, ref.result, what);
      // The variable series that the last-bar steps build on.
      for (const char* name : {"A", "B", "C", "X", "Y"})
        for (int32_t k = 0; k < static_cast<int32_t>(bars.size()); ++k) {
          double a = 0.0, b = 0.0;
          const bool hasA = fast.formula.GetVariable(name, a, k);
          ASSERT_EQ(hasA, ref.formula.GetVariable(name, b, k)) << what << " " << name << " bar " << k;
          if (hasA) {
            EXPECT_TRUE(Same(a, b)) << what << " " << name << " bar " << k;
          }
        }
    }
  }
}

// A result that holds records keeps them: a run adds its own after them,
// and a run given back to the interpreter (a name read before it is
// defined, bars not linked as the steps read them) takes back only what it
// added.
TEST(TechCompiledTest, RunsAddToTheRecordsAResultHolds) {
  formulatest::Library lib;
  const RandomBars bars(40, 19, true);
  const std::vector<CTechBar*> first(bars.bars.begin(), bars.bars.begin() + 10);
  for (const char* text : {"X:MA(CLOSE,3);Y:X*2;DRAWSHAPE(CLOSE>OPEN,LOW,1);", "X:MA(CLOSE,3);Y:REF(A,1);A:=CLOSE;"}) {
    CTechResult results[2];
    bool ok[2] = {};
    for (int compiled = 0; compiled < 2; ++compiled) {
      CTechFormula formula(&lib.lib);
      formula.SetCompiled(false);
      formula.Compute(&first, "X:CLOSE;Y:OPEN;DRAWSHAPE(1,HIGH,2);", nullptr, &results[compiled], false);
      formula.SetCompiled(compiled != 0);
      ok[compiled] = formula.Compute(&bars.bars, text, nullptr, &results[compiled], false);
    }
    EXPECT_EQ(ok[1], ok[0]) << text;
    ASSERT_GE(results[0].FindOutput("X")->Size(), 11U) << text;
    ExpectSameRecords(results[1], results[0], text);
  }
  // Bars whose links break after the tenth are the interpreter's: what the
  // run made before it met the break is taken back.
  std::vector<CTechBar*> broken(bars.bars.begin(), bars.bars.begin() + 10);
  broken.insert(broken.end(), bars.bars.begin() + 20, bars.bars.end());
  const char* text = "X:MA(CLOSE,3);Y:X*2;";
  Computed ref(lib, false, broken, text, {});
  Computed fast(lib, true, broken, text, {});
  EXPECT_FALSE(fast.formula.RanCompiled());
  EXPECT_EQ(fast.ok, ref.ok);
  ExpectSameRecords(fast.result, ref.result, "broken links");
}

TEST(TechCompiledTest, SampleTechniquesCompileAndMatchTheInterpreter) {
  formulatest::Library lib;
  const RandomBars bars(120, 3, true);
  for (const auto& t : MakeSampleTechniques()) {
    TechParameters params;
    for (const CTechParameter& p : t->m_params) params[p.m_strName] = p.m_dDefault;
    Computed ref(lib, false, bars.bars, t->m_strFormula, params);
    Computed fast(lib, true, bars.bars, t->m_strFormula, params);
    EXPECT_TRUE(ref.ok) << t->m_strName;
    EXPECT_TRUE(fast.formula.RanCompiled()) << t->m_strName;
    EXPECT_EQ(fast.ok, ref.ok) << t->m_strName;
    ExpectSameRecords(fast.result, ref.result, t->m_strName);
  }
}

// Live steps from the kept trees: bars added one by one, the newest bar
// replaced by another value and back, each state equal to a whole
// computation by the interpreter over the same bars.
TEST(TechCompiledTest, LiveStepsFromTheTreesEqualWholeComputations) {
  formulatest::Library lib;
  const TechParameters params{{"N", 3.0}};
  std::vector<std::string> formulas;
  for (const Case& c : kCases)
    if (c.compiles) formulas.emplace_back(c.formula);
  for (const auto& t : MakeSampleTechniques())
    if (t->m_params.empty()) formulas.push_back(t->m_strFormula);
  for (const std::string& text : formulas) {
    RandomBars bars(40, 13, true);
    const size_t start = 36;
    CTechFormula live(&lib.lib);
    CTechResult result;
    std::vector<CTechBar*> first(bars.bars.begin(), bars.bars.begin() + start);
    ASSERT_TRUE(live.Compute(&first, text, &params, &result, false)) << text;
    ASSERT_TRUE(live.RanCompiled()) << text;
    for (size_t k = start; k < bars.size(); ++k) {
      ASSERT_TRUE(live.ComputeLast(bars.bars[k], text, &params, true, &result)) << text;
      // A replaced newest bar, then the bar as it was.
      const double close = bars.bars[k]->close;
      for (const double v : {close + 0.37, close}) {
        bars.bars[k]->close = v;
        ASSERT_TRUE(live.ComputeLast(bars.bars[k], text, &params, false, &result)) << text;
        std::vector<CTechBar*> upto(bars.bars.begin(), bars.bars.begin() + static_cast<long>(k + 1));
        Computed whole(lib, false, upto, text, params);
        ExpectSameRecords(result, whole.result, text + " live at " + std::to_string(k));
      }
      EXPECT_TRUE(live.RanCompiled()) << text;
    }
  }
}

// The bars of a price series as the interpreter reads them.
struct SeriesBars {
  std::vector<std::unique_ptr<CTechBar>> owned;
  std::vector<CTechBar*> bars;
  SeriesBars(const CPriceSeries& series, size_t count) {
    for (size_t k = 0; k < count; ++k) {
      owned.push_back(std::make_unique<CTechBar>());
      CTechBar& bar = *owned.back();
      CTechManager::CopyBar(*series.PeekBar(static_cast<int32_t>(k)), bar);
      bar.index = static_cast<int32_t>(k);
      if (k) {
        bar.prev = bars.back();
        bars.back()->next = &bar;
      }
      bars.push_back(&bar);
    }
  }
};

// Random bars with holes, and the no-value mark itself as a price.
RandomBars ColumnBars(size_t count, unsigned seed) {
  RandomBars b(count, seed, true);
  if (count > 30) {
    b.open[15] = kTechNoValue;
    b.volume[21] = INFINITY;
  }
  return b;
}

struct ColumnCase {
  const char* formula;
  bool columns;  // false: run bar by bar
};

const ColumnCase kColumnCases[] = {
    {"X:MA(CLOSE,20);", true},
    // Period 1, and periods as long as and longer than the data.
    {"X:MA(CLOSE,1);Y:SUM(VOL,1);Z:HHV(HIGH,1);W:LLV(LOW,1);", true},
    {"X:MA(CLOSE,500);Y:SUM(CLOSE,90);Z:HHV(HIGH,60);W:LLV(LOW,61);V:MA(OPEN,3);", true},
    {"X:MA(CLOSE,N)+SUM(HIGH,N);", true},
    // Windows entered with the flag a window before them raised, and window
    // values inside arithmetic.
    {"X:MA(CLOSE,5)+SUM(OPEN,3)*2;Y:HHV(HIGH,2)-LLV(LOW,7)/MA(VOL,4);Z:-MA(CLOSE,3)+MA(CLOSE,3);", true},
    {"X:SUM(CLOSE,2)*0+MA(CLOSE,9);Y:HHV(HIGH,9)+LLV(LOW,2);", true},
    // Arithmetic window arguments, the guarded division, the comparisons,
    // AND/OR, a bare expression and a name defined but not read.
    {"X:MA((HIGH+LOW)/2,4);Y:SUM(CLOSE-OPEN,3);Z:HHV(-LOW,3);W:LLV(VOL/(CLOSE-CLOSE),2);V:MA(TURNOVER/VOL,3);", true},
    {"A:=MA(CLOSE,3);X:MA(CLOSE,3)>OPEN AND HIGH>=LOW OR CLOSE=OPEN;Y:CLOSE<OPEN;Z:1/0+CLOSE/(OPEN-OPEN);"
     "MA(CLOSE,7);W:2>1>0;U:CLOSE<=OPEN OR CLOSE>HIGH;",
     true},
    // Period 0 or not whole, a call or a name inside a window, a name read.
    {"X:SUM(CLOSE,0);", true},
    {"X:MA(CLOSE,2.5);", true},
    {"X:MA(MA(CLOSE,2),3);", true},
    {"A:=CLOSE;X:MA(A,3);", true},
    {"X:MA(CLOSE,3);Y:X+1;", true},
    // Walks from the first bar with a value that keep the place of an
    // extreme or a steady rise or fall: over holes, ties (every fifth bar
    // keeps its close), stretches that names without a value cut, and a
    // rise as long as the data.
    {"X:HHVBARS(CLOSE,0);Y:LLVBARS(LOW,0);Z:UPNDAY(CLOSE,-1);W:DOWNNDAY(HIGH,-1);V:HHVBARS(OPEN,0)+1;", true},
    {"A:=IF(CLOSE>OPEN,REF(CLOSE,2),CLOSE);B:=SUM(1,0);X:HHVBARS(A,0);Y:LLVBARS(A*0,0);Z:UPNDAY(B,-1);"
     "W:DOWNNDAY(IF(B>30,B,-B),-1);V:UPNDAY(REF(CLOSE,5),-1)*2;",
     true},
    // The deviations and WMA from the first bar with a value, of a period
    // 0 and -0: over zero sums, infinities and NaNs, and cut stretches.
    {"X:STD(CLOSE,0);Y:AVEDEV(HIGH,0);Z:WMA(CLOSE,0);W:STD(CLOSE-CLOSE,0)+AVEDEV(LOW,-0);V:MA(OPEN,-0);"
     "U:WMA(REF(CLOSE,4)+VOL,-0);T:STD(IF(CLOSE>OPEN,REF(CLOSE,2),CLOSE-OPEN),-0);",
     true},
    // Sums from the first bar with a value eight exact bars a step: whole
    // numbers that outgrow 2^53 midway, fractions, the infinite volume,
    // negative zeros, a name's cut stretches, and IF and IFN made in the
    // blocks of the operators around them (nested, under the flag a REF
    // raised, worth 0 there inside a sum).
    {"A:=IF(CLOSE>REF(CLOSE,2),VOL,-VOL);X:SUM(IF(CLOSE=REF(CLOSE,1),0,A),0);Y:SUM(VOL*1000000000000,0)+MA(VOL*0.37,0);"
     "Z:SUM(IFN(OPEN>CLOSE,REF(VOL,3),-0*VOL)+1,0);W:MA(IF(CLOSE>OPEN,-0*VOL,VOL),0)*2;"
     "V:REF(CLOSE,3)+SUM(IF(CLOSE>OPEN,IF(HIGH-LOW>1,VOL,2),REF(VOL,4)),0);"
     "U:IF(CLOSE>OPEN,IF(HIGH-LOW>1,1,2),REF(CLOSE,4))*2+IFN(CLOSE-OPEN,OPEN,-OPEN);T:SUM(VOL*10000000000,0);",
     true},
    // IF and IFN whose condition is a comparison made in the choice's loop:
    // every comparison, sides that are numbers, negations (twice too), REFs
    // and choices of their own, over holes (NaN compares as false).
    {"X:IF(CLOSE<OPEN,-HIGH,-(-LOW))+IF(CLOSE<=REF(CLOSE,1),2,-3);Y:IFN(HIGH>=LOW*1.01,-VOL,4)+IFN(OPEN<=CLOSE,"
     "-(-CLOSE),REF(OPEN,2));Z:SUM(IF(REF(CLOSE,2)<CLOSE,-VOL,IF(HIGH-LOW>=1,VOL,0)),0);"
     "W:IF(IF(CLOSE>OPEN,1,0),-REF(VOL,1),VOL);V:IF(CLOSE=OPEN,OPEN,-0)+IFN(-CLOSE>-OPEN,1,-(2));",
     true},
    // A name that only the next statement reads, as a side of an IF in a
    // walk from the first bar, made where it is read: an operator over IFs
    // and REFs of several reaches, IFN, the sum's MA, names not made so (read
    // negated, or a name's REF), and one holding the mark where it has a
    // value (it reads as none there, so it is made as a column after all).
    {"A:=IFN(CLOSE<REF(CLOSE,3),VOL,-VOL)*2;X:SUM(IF(CLOSE>=OPEN,1,A),0);B:=REF(OPEN,2)-REF(CLOSE,1);"
     "Y:MA(IF(HIGH>LOW,B,0)+1,0);C:=VOL-OPEN;Z:SUM(IF(CLOSE>OPEN,-C,C),0);D:=REF(CLOSE,1);W:SUM(IF(D>1,0,D),0);",
     true},
    {"A:=IF(CLOSE>REF(CLOSE,1),-999999.9,VOL);X:SUM(IF(CLOSE=REF(CLOSE,1),0,A),0);"
     "B:=IF(CLOSE>OPEN,-999999.9,VOL)*1;Y:SUM(IF(CLOSE=REF(CLOSE,1),0,B),0);",
     true},
    // Names that the next line is just, written into the line's output: one
    // holding the mark itself at some bars (it reads as none in the line),
    // one with a name's statement between, one with a line between (left
    // apart), and one also read elsewhere (left apart).
    {"A:=CLOSE*0-999999.9+IF(CLOSE>OPEN,0,1);B:=MA(CLOSE,3);X:A;Y:B;W:=SUM(VOL,2);V:W;"
     "K:=REF(CLOSE,2)*2;U:K;T:K+1;",
     true},
    // Operators and calls that give the no-value mark itself at some bars
    // without raising the flag: a name or line holding them reads as none
    // there.
    {"A:=CLOSE*0-999999.9+IF(CLOSE>OPEN,0,1);X:MA(A,3);B:-A-1999999.8;Y:B+1;", true},
    {"L:VOL*0-999999.9+IF(CLOSE>OPEN,0,1);X:REF(L,1)+SUM(L,2);M:MAX(L,-999999.9);Y:M*2;", true},
    // Windows made in their operator tree's blocks: entered with the flag a
    // REF raised, over an operator tree, and longer than some runs.
    {"X:REF(CLOSE,3)+STD(CLOSE-OPEN,6)*2;Y:HHV(MA(CLOSE,3)-LOW,4)/SUM(VOL,300)+LLV(LOW,2);", true},
    // STD taking its means from an MA made before it over the same values
    // and period: a name's MA (of a field, of an operator tree, of a name
    // holding the mark itself, of a fractional period), a kept MA call, and
    // MAs that must not lend theirs (another period or argument, an MA made
    // only after the STD).
    {"M:MA(CLOSE,5);X:M+2*STD(CLOSE,5);Y:M-STD(CLOSE,5);A:=MA(HIGH-LOW,3);Z:STD(HIGH-LOW,3)*A;"
     "B:=IF(CLOSE>OPEN,-999999.9,CLOSE);C:=MA(B,4);W:STD(B,4)+C;D:=MA(OPEN,2.5);V:STD(OPEN,2.5)-D;",
     true},
    {"X:MA(LOW,3)+1;Y:MA(LOW,3)*2;Z:STD(LOW,3);U:STD(HIGH,6);P:MA(HIGH,6)+1;Q:MA(HIGH,6)*2;M:MA(CLOSE,4);"
     "S:STD(CLOSE,5)+STD(OPEN,4)+STD(-CLOSE,4);",
     true},
    // An operator tree written again as a call's first argument, made once:
    // over windows, a name holding the mark and a REF raising the flag, read
    // by windows, averages and REF; copies left apart (as a second argument,
    // walked from the first bar, holding an average, other numbers).
    {"B:=IF(CLOSE>OPEN,-999999.9,CLOSE);X:MA((HHV(HIGH,4)-B)/(HIGH-LLV(LOW,3)),3);"
     "Y:EMA((HHV(HIGH,4)-B)/(HIGH-LLV(LOW,3)),4);Z:REF(HHV(HIGH,4)-B,2)+SUM(HHV(HIGH,4)-B,0)+MAX(HHV(HIGH,4)-B,1);"
     "W:STD(REF(CLOSE,3)-OPEN,4)+HHV(REF(CLOSE,3)-OPEN,2);V:SMA(EMA(CLOSE,3)-OPEN,3,1)+MA(EMA(CLOSE,3)-OPEN,2);"
     "U:REF(OPEN,CLOSE*0+2)+SUM(CLOSE*0+2,2)+MA(CLOSE*0+2,3)+MA(CLOSE*3,3);",
     true},
    // A window written twice in one tree and read nowhere else, made once a
    // block: entered with and without the flag, longer than some runs; and
    // one read elsewhere too (kept apart).
    {"X:(CLOSE-LLV(LOW,4))/(HHV(HIGH,4)-LLV(LOW,4))*100;"
     "Y:REF(CLOSE,3)+HHV(HIGH,5)-HHV(HIGH,5)*2+SUM(VOL,70)/SUM(VOL,70);Z:MA(OPEN,3)-MA(OPEN,3)/2;W:MA(OPEN,3);",
     true},
    // MAX, MIN and ABS made in their operator tree's blocks: entered with
    // the flag raised at the first bars (no value there), over NaN and
    // infinite prices, inside an average, and written twice (kept apart).
    {"X:MAX(CLOSE-OPEN,0)+MIN(-CLOSE,-20)+ABS(OPEN-CLOSE*2);Y:SMA(MAX(CLOSE-REF(CLOSE,1),0),5,1);"
     "Z:MAX(REF(CLOSE,25)-OPEN,0.5)*2;W:MIN(HIGH/LOW-1,0.01)+ABS(-VOL);V:MAX(CLOSE-OPEN,0)-ABS(LOW-HIGH);",
     true},
    // Extremes over stretches with and without zeros of both signs (the
    // walk back keeps the older of equal values).
    {"X:HHV(CLOSE-REF(CLOSE,1),5);Y:LLV(CLOSE-REF(CLOSE,1),40)+HHV(HIGH,33);Z:LLV(IF(CLOSE>OPEN,-0*VOL,0),6);"
     "W:HHV(IF(CLOSE>OPEN,-0*VOL,0),6);V:HHV(IF(CLOSE>OPEN,-0*VOL,LOW-HIGH),3)+LLV(IF(CLOSE>OPEN,0,HIGH-LOW),3);",
     true},
    // ... over windows long enough to be walked in pairs, odd and even, the
    // longest so walked among them ...
    {"X:HHV(IF(CLOSE>OPEN,-0*VOL,0),8);Y:LLV(IF(CLOSE>OPEN,0,-0*VOL),9);"
     "Z:HHV(SQRT(CLOSE-OPEN)-SQRT(OPEN-CLOSE),12)+LLV(-0*SQRT(OPEN-CLOSE),17);W:HHV(HIGH,256)-LLV(LOW,31);",
     true},
    // ... and over NaN and infinite values, which the walk never takes.
    {"U:HHV(SQRT(CLOSE-OPEN),4)+LLV(-SQRT(OPEN-CLOSE),5);S:LLV(-VOL,3)+HHV(VOL,6)-HHV(-0*SQRT(CLOSE-OPEN),35);", true},
    // Marks whose price and shape are numbers, entered with the flag a REF
    // raised (they take it as it stands), and shapes read from the data: a
    // call entered with the flag raised gives shape 0 there.
    {"DRAWSHAPE(CLOSE>OPEN,90,CLOSE-OPEN+2);DRAWSHAPE(REF(CLOSE,2)>OPEN,80,2.5);"
     "DRAWTEXT(REF(CLOSE,1)<OPEN,7,\"down\");DRAWSHAPE(CROSS(CLOSE,REF(OPEN,1)),REF(LOW,3),CLOSE-OPEN+2);"
     "DRAWSHAPE(CLOSE>OPEN,REF(LOW,3),IF(CLOSE>OPEN,1,2));",
     true},
    // Averages the operators read block by block, one of them over the
    // no-value mark itself (its values come out in their own order, read
    // again), and averages of names.
    {"DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;", true},
    // Statements made in the blocks of the operator statement before them:
    // over a name whose first bars have no value, reading a name made
    // before, a name between lines, a negation; a name that holds the mark
    // itself at some bars (what follows runs as usual); an average that
    // comes within the mark's reach without its name doing so.
    {"D:REF(CLOSE,3)-EMA(CLOSE,5);E:SMA(D,6,2);F:(D-E)*2+E;G:=F-D;H:-G;K:EMA(G,3);", true},
    {"B:=MA(CLOSE,3);D:CLOSE-B;E:EMA(D,4);F:E*2-B+D;W:2/E;", true},
    {"A:=CLOSE*0-999999.9+IF(CLOSE>OPEN,0,1);D:A*1;E:EMA(D,3);F:E-D;X:HIGH-LOW;Y:EMA(X,3);Z:-Y;", true},
    {"A:=SUM(1,0);D:CLOSE*0-999999.9+IF(A>20,-0.00001,0.00001);E:EMA(D,3);F:E-D+1;Y:F*2;", true},
    {"X:EMA(CLOSE,4)-EMA(CLOSE*0-999999.9,3);Y:SMA(CLOSE,6,1)*2+SMA(HIGH-LOW,5,2)/EMA(VOL,3);", true},
    // The mark as an average's first value (the next bar starts afresh),
    // and as its argument long enough that the average reaches it midway.
    {"A:=SUM(1,0);X:EMA(IF(A=1,-999999.9,CLOSE),3)+EMA(CLOSE,5);Y:SMA(IF(A=1,-999999.9,CLOSE),4,1);"
     "Z:EMA(IF(A>1 AND A<50,-999999.9,CLOSE),3)*2;W:EMA(IF(A>1 AND A<50,-999999.9,OPEN),3);",
     true},
    // Divisions by divisors within 1e-6 of zero (0), just at its bounds,
    // NaN and infinite; by a number and of a number; in runs of any length.
    {"X:CLOSE/(CLOSE-OPEN)+(HIGH-LOW)/IF(CLOSE>OPEN,0.0000009,-0.0000009);"
     "Y:1/(VOL*0)-LOW/IF(CLOSE>OPEN,0.000001,-0.000001)+VOL/(VOL-VOL);Z:2/(CLOSE-CLOSE)-OPEN/0.0000005+OPEN/3;",
     true},
    // Averages entered with the flags the operators before them raised (at
    // the first bars, and midway where a name holds the mark), over operator
    // trees of fields and names; and averages inside an average entered so,
    // whose first values are kept with the flags it is entered with.
    {"A:=OPEN*1;B:=REF(CLOSE,3);X:SMA(ABS(CLOSE-B),5,1)*2-SMA(MAX(B-OPEN,0),4,1)/EMA(HIGH-B,3)+EMA(A-LOW,3);"
     "Y:A+SMA(SMA(CLOSE-B,3,1)+EMA(OPEN-B,4),5,1);Z:SMA(-(CLOSE-B)*2,3,1)-SMA(MIN(LOW-B+A,0),6,2);",
     true},
    // Averages over REFs of fields in their operator trees (the field's own
    // value short of the reach), two reaches in one tree, and a REF after a
    // name (made apart).
    {"X:SMA(MAX(CLOSE-REF(CLOSE,1),0),6,1)/SMA(ABS(CLOSE-REF(CLOSE,1)),6,1)*100;"
     "Y:EMA(REF(HIGH,2)-REF(LOW,5)+OPEN,4)-1;A:=CLOSE*2;Z:SMA(A-REF(OPEN,1),3,1)*2;",
     true},
    // Names that are a field some bars back: read by operators after a REF
    // that raised the flag, by an average's argument, by a window, a REF and
    // a mark (their values written out whole), read by nothing, reaching
    // past some runs, read only by the line after them, and over a field
    // that holds the mark itself (made as they stand).
    {"LC:=REF(CLOSE,1);B:=REF(OPEN,2);D:=REF(HIGH,1.5);E:=REF(LOW,45);F:=REF(LOW,1);G:=REF(CLOSE,2);W:G;"
     "X:REF(VOL,3)+CLOSE-LC*2+E;Y:SMA(MAX(CLOSE-LC,0),4,1)+MA(D,3)+REF(D,2);Z:B-OPEN;"
     "DRAWTEXT(CLOSE>LC,LC,\"up\");",
     true},
    // CROSS of names and fields made in its operators' blocks: first in the
    // tree and after a REF that raised the flag, over names without a value
    // at the first bars, a name that is a field some bars back and one that
    // holds the mark itself (made as a call), in a mark's condition and in a
    // sum from the first bar.
    {"A:=MA(CLOSE,3);B:=REF(OPEN,1);M:=IF(CLOSE>OPEN,-999999.9,CLOSE);"
     "X:CROSS(A,CLOSE) AND CLOSE>OPEN;Y:REF(CLOSE,2)>OPEN OR CROSS(CLOSE,B)*2;Z:CROSS(M,A)+CROSS(HIGH,M)-1;"
     "W:SUM(CROSS(CLOSE,A)*VOL,0);DRAWTEXT(CROSS(OPEN,A) OR CLOSE<B,HIGH,\"x\");",
     true},
    // Comparisons, AND and OR made as bits: over a name without a value at
    // the first bars and REFs of it (none short of the reach), CROSS from the
    // first bar, NaN and infinite sides (NaN is not 0 to AND and OR, and
    // fails every comparison), ties, numbers on either side; names read only
    // by a shape mark (made as its conditions, their series from its records),
    // one whose mark reads its price from the data, one read twice, one that
    // reads a name holding the mark itself, and a mark whose condition is such
    // a tree itself.
    {"A:=MA(CLOSE,3);X:=REF(A,1)>OPEN AND REF(CLOSE,2)<A AND CROSS(A,CLOSE);"
     "Y:=CLOSE>=OPEN OR A<=REF(A,1) OR HIGH=LOW;DRAWSHAPE(X,90,2);DRAWSHAPE(Y,10,1);"
     "W:SQRT(CLOSE-OPEN) AND VOL OR 0;B:=SQRT(OPEN-CLOSE)>0.1 OR 2<HIGH-LOW AND 1;DRAWSHAPE(B,LOW,1);"
     "D:=CROSS(CLOSE,OPEN) OR CLOSE=REF(CLOSE,1);E:D AND HIGH>0;DRAWSHAPE(D,20,3);"
     "M:=IF(CLOSE>OPEN,-999999.9,CLOSE);G:=M>20 AND CLOSE<=OPEN;DRAWSHAPE(G,5,1);"
     "DRAWSHAPE(CLOSE>OPEN AND (REF(A,2)<CLOSE OR CROSS(OPEN,A)),80,4);",
     true},
    // Averages of price fields under names that nothing reads, left to the
    // attaching of the bars; one whose call is written again, and one read.
    {"E:=EMA(CLOSE,4);F:=SMA(HIGH,5,2);D:=EMA(LOW,3);G:=EMA(OPEN,3);X:EMA(LOW,3)+G*2;", true},
    // An average's argument written more than once: made for the average
    // before the other reads, read where they made it after them.
    {"Y:SMA(MAX(CLOSE-OPEN,0),3,1)+1;X:MAX(CLOSE-OPEN,0)*2+SMA(MAX(CLOSE-OPEN,0),4,1)-EMA(ABS(OPEN-LOW),3);"
     "W:ABS(OPEN-LOW);",
     true},
};

// Every formula of the tables and every sample, as a column run sees it:
// whether it runs by columns, and the parameters it reads.
struct ColumnFormula {
  std::string text;
  bool columns;
  TechParameters params;
};

std::vector<ColumnFormula> ColumnFormulas() {
  std::vector<ColumnFormula> out;
  for (const ColumnCase& c : kColumnCases) out.push_back({c.formula, c.columns, {{"N", 4.0}}});
  for (const Case& c : kCases) out.push_back({c.formula, c.compiles && c.columns, {{"N", 3.0}}});
  for (const auto& t : MakeSampleTechniques()) {
    TechParameters params;
    for (const CTechParameter& p : t->m_params) params[p.m_strName] = p.m_dDefault;
    out.push_back({t->m_strFormula, true, params});
  }
  return out;
}

// Every catalogue function, the samples and the flag's edge cases run
// column by column from the series' own columns; their records and
// variable series equal the interpreter's (bit for bit but for the sums of
// a window from the first bar with a value, kept in extended precision).
TEST(TechCompiledTest, ColumnRunsGiveTheInterpretersRecords) {
  formulatest::Library lib;
  for (const bool wide : {true, false}) {
    CTechProgram::AllowWideRegisters(wide);
    // The averages carry a NaN on for good: a long series without holes too.
    const RandomBars data[] = {ColumnBars(90, 17), ColumnBars(60, 23), ColumnBars(3, 5), ColumnBars(0, 1),
                               RandomBars(400, 41, false)};
    for (const ColumnFormula& c : ColumnFormulas()) {
      for (const RandomBars& b : data) {
        const std::string what = c.text + " over " + std::to_string(b.size());
        auto series = formulatest::Series(b, b.size());
        const SeriesBars bars(*series, b.size());
        Computed ref(lib, false, bars.bars, c.text, c.params);
        CTechFormula fast(&lib.lib);
        CTechResult result;
        ASSERT_EQ(fast.ComputeColumns(*series, c.text, &c.params, &result), c.columns) << what;
        if (!c.columns) {
          EXPECT_TRUE(result.m_outputs.empty()) << what;
          continue;
        }
        EXPECT_TRUE(ref.ok) << what;
        ExpectSameRecords(result, ref.result, what, true);
        // The variable series, complete once the bars the live steps build on
        // are attached.
        fast.AttachBars(bars.bars);
        ASSERT_NO_FATAL_FAILURE(ExpectSameSeries(
            fast, ref.formula,
            {"A", "B", "X", "Y", "W", "RSV", "K", "VA", "LC", "DIF", "S", "MYMA", "DEA", "D", "E", "F", "G"},
            static_cast<int32_t>(b.size()), what, true));
      }
    }
  }
  CTechProgram::AllowWideRegisters(true);
}

// Whether two results hold the same records, byte for byte.
bool SameBytes(const CTechResult& a, const CTechResult& b) {
  if (a.m_outputs.size() != b.m_outputs.size()) return false;
  auto same = [](const auto& x, const auto& y) {
    return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof x[0]) == 0);
  };
  for (size_t o = 0; o < a.m_outputs.size(); ++o) {
    const CTechOutput& x = *a.m_outputs[o];
    const CTechOutput& y = *b.m_outputs[o];
    if (x.m_strName != y.m_strName || x.m_strText != y.m_strText || !same(x.m_values, y.m_values) ||
        !same(x.m_noValue, y.m_noValue) || !same(x.m_conditions, y.m_conditions) || !same(x.m_shapes, y.m_shapes))
      return false;
  }
  return true;
}

// Over bars that cross every block and strip boundary, the two register
// widths give the same records and variable series to the bit (each is
// held to the interpreter above). Records that differ in a byte are
// compared one by one, to say where.
TEST(TechCompiledTest, LongColumnRunsGiveTheSameBitsOnBothRegisterWidths) {
  formulatest::Library lib;
  // With holes, and without (a NaN price carries through an average for good).
  for (const RandomBars& b : {ColumnBars(2200, 47), RandomBars(2200, 53, false)}) {
    auto series = formulatest::Series(b, b.size());
    const SeriesBars bars(*series, b.size());
    for (const ColumnFormula& c : ColumnFormulas()) {
      if (!c.columns) continue;
      CTechFormula narrow(&lib.lib), wide(&lib.lib);
      CTechResult got[2];
      CTechFormula* formula[2] = {&narrow, &wide};
      for (int w = 0; w < 2; ++w) {
        CTechProgram::AllowWideRegisters(w != 0);
        ASSERT_TRUE(formula[w]->ComputeColumns(*series, c.text, &c.params, &got[w])) << c.text;
        formula[w]->AttachBars(bars.bars);
      }
      CTechProgram::AllowWideRegisters(true);
      if (!SameBytes(got[1], got[0])) ExpectSameRecords(got[1], got[0], c.text + " wide against narrow");
      for (const char* name :
           {"A", "B", "X", "Y", "W", "RSV", "K", "VA", "LC", "DIF", "S", "MYMA", "DEA", "D", "E", "F", "G"})
        for (int32_t k = 0; k < static_cast<int32_t>(b.size()); ++k) {
          double x = 0.0, y = 0.0;
          const bool has = wide.GetVariable(name, x, k);
          if (has == narrow.GetVariable(name, y, k) && (!has || Same(x, y))) continue;
          ADD_FAILURE() << c.text << " " << name << " bar " << k << ": " << x << " vs " << y;
        }
    }
  }
}

// Statements that follow an operator statement and read its name are made
// in its blocks: the same records and variable series to the bit as when
// each runs on its own (a statement of nothing between every two keeps them
// apart), over runs cut round the blocks and steps, with holes and
// without, on both register widths; also where the operator statement's
// average meets the mark far into the run and its blocks come again.
TEST(TechCompiledTest, StatementsMadeInTheBlocksBeforeThemGiveTheBitsOfTheirOwnRuns) {
  formulatest::Library lib;
  const std::string formulas[] = {
      "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;",
      "D:REF(CLOSE,3)-EMA(CLOSE,5);E:SMA(D,6,2);F:(D-E)*2+E;G:=F-D;H:-G;K:EMA(G,3);",
      "B:=MA(CLOSE,3);D:CLOSE-B;E:EMA(D,4);F:E*2-B+D;W:2/E;",
      "A:=CLOSE*0-999999.9+IF(CLOSE>OPEN,0,1);D:A*1;E:EMA(D,3);F:E-D;X:HIGH-LOW;Y:EMA(X,3);Z:-Y;",
      "A:=SUM(1,0);D:EMA(IF(A>1500,-999999.9,CLOSE),3)-EMA(OPEN,5);E:EMA(D,4);F:E*2-D;",
      // A window kept for both bands, made in the first band's blocks: over
      // a field, over an argument raising the flag at its first bars, from
      // names (read by a statement after them), written twice in the first
      // band, with numbers only in the second; kept apart where a statement
      // past the group or two windows of the first band's read it.
      "BOLL:MA(CLOSE,20);UB:BOLL+2*STD(CLOSE,20);LB:BOLL-2*STD(CLOSE,20);",
      "M:=MA(REF(CLOSE,2)-OPEN,40);U:M+STD(REF(CLOSE,2)-OPEN,40)*2;L:M-2*STD(REF(CLOSE,2)-OPEN,40);W:U-L;",
      "B:=MA(CLOSE,7);U:=B+2*STD(CLOSE,7);L:B-2*STD(CLOSE,7);X:U-L;",
      "U:STD(LOW,6)+STD(LOW,6)/2-CLOSE;L:-STD(LOW,6);Y:STD(LOW,6)*3;",
      "M:MA(CLOSE,5);U:M+STD(CLOSE,5);L:M-STD(CLOSE,5);A:=1;Y:STD(CLOSE,5)*3;",
      "U:CLOSE+STD(CLOSE,4)-HHV(HIGH,3);L:STD(CLOSE,4)*HHV(HIGH,3);X:HHV(HIGH,3)-L;",
      // The first band's average meets the mark far into the run: its
      // blocks, and the window's, come again.
      "A:=SUM(1,0);D:EMA(IF(A>1500,-999999.9,CLOSE),3)-STD(OPEN,5);E:STD(OPEN,5)*2+D;",
  };
  const char* names[] = {"DIF", "DEA", "MACD", "A", "B",    "D",  "E",  "F", "G", "H", "K",
                         "W",   "X",   "Y",    "Z", "BOLL", "UB", "LB", "M", "U", "L"};
  for (const size_t length : {9, 511, 512, 513, 1029, 2200}) {
    for (const RandomBars& b : {RandomBars(length, 71, false), ColumnBars(length, 73)}) {
      auto series = formulatest::Series(b, b.size());
      const SeriesBars bars(*series, b.size());
      for (const std::string& text : formulas) {
        std::string apart;
        for (size_t from = 0, end = 0; (end = text.find(';', from)) != std::string::npos; from = end + 1)
          apart += text.substr(from, end - from + 1) + "1;";
        for (const bool wide : {true, false}) {
          CTechProgram::AllowWideRegisters(wide);
          const std::string what = text + " over " + std::to_string(length) + (wide ? " wide" : " narrow");
          CTechFormula together(&lib.lib), alone(&lib.lib);
          CTechResult got, want;
          ASSERT_TRUE(together.ComputeColumns(*series, text, nullptr, &got)) << what;
          ASSERT_TRUE(alone.ComputeColumns(*series, apart, nullptr, &want)) << what;
          together.AttachBars(bars.bars);
          alone.AttachBars(bars.bars);
          EXPECT_TRUE(SameBytes(got, want)) << what;
          for (const char* name : names)
            for (int32_t k = 0; k < static_cast<int32_t>(b.size()); ++k) {
              double x = 0.0, y = 0.0;
              const bool has = together.GetVariable(name, x, k);
              if (has == alone.GetVariable(name, y, k) && (!has || Same(x, y))) continue;
              ADD_FAILURE() << what << " " << name << " bar " << k << ": " << x << " vs " << y;
              break;
            }
        }
        CTechProgram::AllowWideRegisters(true);
      }
    }
  }
}

// Two averages and the operator between them, the average of what they
// combine to and operators over both (a MACD) are made in one pass past the
// first blocks of a long run: the same records and variable series to the
// bit as the narrower registers give (the blocks alone), and the
// interpreter's, over runs that end round the pass's steps and blocks; also
// where a value at or below the mark's reach inside the pass leaves its bars
// to the blocks, where an average starts late (at the pass's step or
// between), and where what follows has a shape the pass does not make.
TEST(TechCompiledTest, ChainedAveragesMadeInOnePassGiveTheBitsOfTheBlocks) {
  formulatest::Library lib;
  const std::string formulas[] = {
      "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;",
      // Two inputs, an SMA, trees of each shape (numbers on either side, a
      // division by values near zero), two trees and then one the pass
      // leaves to the blocks.
      "D:SMA(HIGH,5,2)+EMA(LOW,7);E:EMA(D,4);F:2*(D-E);G:D/(E*0.00000001);H:E*D-3;K:D>E;",
      "D:EMA(CLOSE,3)*EMA(OPEN,4);E:SMA(D,6,1);F:D-E/2;G:E+D;",
      "D:EMA(CLOSE-OPEN,5)/EMA(CLOSE-OPEN,3);F:D*2;G:(D+F)-1;",
      // No average follows; a name between the lead and its followers.
      "D:EMA(CLOSE,4)-EMA(OPEN,9);",
      // Two averages in a tree of more than their operator: left to the blocks.
      "D:EMA(CLOSE,4)*2-EMA(OPEN,9);E:EMA(D,3);F:E-D;",
      "D:-EMA(CLOSE,4)+EMA(OPEN,9);E:EMA(D,3);F:E-D;",
      "D:EMA(CLOSE,4)-EMA(OPEN,9);X:=D*2;E:EMA(D,3);F:E-X;",
      // The mark met inside the pass: by an average (and so the lead), by a
      // tree (every value the mark itself), and values far below it.
      "A:=SUM(1,0);DIF:EMA(IF(A>2300 AND A<2400,-999999.9,CLOSE),3)-EMA(CLOSE,26);DEA:EMA(DIF,9);"
      "MACD:(DIF-DEA)*2;",
      "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF*0)-999999.9;",
      "DIF:EMA(VOL,3)*EMA(VOL,5);DEA:EMA(DIF,9);MACD:(DEA-DIF)*2-DIF;",
      // Averages that start late: at the pass's step, and four bars off it.
      "DIF:EMA(REF(CLOSE,1608),12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;",
      "DIF:EMA(REF(CLOSE,1604),12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;",
  };
  const char* names[] = {"DIF", "DEA", "MACD", "D", "E", "F", "G", "H", "K", "X"};
  for (const size_t length : {2200, 2561, 2565, 2566, 3077, 4100}) {
    for (const RandomBars& b : {RandomBars(length, 83, false), ColumnBars(length, 89)}) {
      auto series = formulatest::Series(b, b.size());
      const SeriesBars bars(*series, b.size());
      for (const std::string& text : formulas) {
        const std::string what = text + " over " + std::to_string(length);
        CTechFormula got[2] = {CTechFormula(&lib.lib), CTechFormula(&lib.lib)};
        CTechResult result[2];
        for (int w = 0; w < 2; ++w) {
          CTechProgram::AllowWideRegisters(w == 0);
          ASSERT_TRUE(got[w].ComputeColumns(*series, text, nullptr, &result[w])) << what;
          got[w].AttachBars(bars.bars);
        }
        CTechProgram::AllowWideRegisters(true);
        if (!SameBytes(result[0], result[1])) ExpectSameRecords(result[0], result[1], what + " wide against narrow");
        for (const char* name : names)
          for (int32_t k = 0; k < static_cast<int32_t>(b.size()); ++k) {
            double x = 0.0, y = 0.0;
            const bool has = got[0].GetVariable(name, x, k);
            if (has == got[1].GetVariable(name, y, k) && (!has || Same(x, y))) continue;
            ADD_FAILURE() << what << " " << name << " bar " << k << ": " << x << " vs " << y;
            break;
          }
        // The interpreter's own order differs from the recurrences' by a few
        // units of the last place: held to it where no difference of values
        // near the mark's size makes those count.
        if (length == 2566 && &text < &formulas[8]) {
          Computed ref(lib, false, bars.bars, text, {});
          ASSERT_TRUE(ref.ok) << what;
          ExpectSameRecords(result[0], ref.result, what, true);
        }
      }
    }
  }
}

// Averages and windows that operators read, over runs long enough that
// their values are made a block at a time and not kept past it (windows
// longer than a block too): the records equal the interpreter's (also
// where the mark is met far into the run, or a walk back reads the
// averages at every bar), and live steps after the run, which build on the
// newest kept values, equal whole computations.
TEST(TechCompiledTest, LongRunsOfAveragesAndWindowsInOperatorsKeepWhatLiveStepsRead) {
  formulatest::Library lib;
  const std::string rsi = MakeSampleTechniques()[3]->m_strFormula;
  const std::string formulas[] = {
      "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;",
      "X:EMA(CLOSE,4)-EMA(CLOSE*0-999999.9,3);Y:SMA(CLOSE,6,1)*2+SMA(HIGH-LOW,5,2)/EMA(VOL,3);",
      "Y:REF(EMA(CLOSE,3)-EMA(OPEN,4),2)+MA(EMA(HIGH,3)-EMA(LOW,3),4);Z:CROSS(EMA(CLOSE,3)-EMA(OPEN,5),0);",
      rsi,
      "X:REF(CLOSE,3)+STD(CLOSE-OPEN,6)*2+SUM(VOL,600)/1000;Y:EMA(CLOSE,5)-MA(HIGH,700);",
      "A:=SUM(1,0);X:EMA(IF(A>1500,-999999.9,CLOSE),3)*2+EMA(OPEN,5);",
      // What follows a statement whose average meets the mark far into the
      // run, its blocks made again in their own order.
      "A:=SUM(1,0);D:EMA(IF(A>1500,-999999.9,CLOSE),3)-EMA(OPEN,5);E:EMA(D,4);F:E*2-D;",
  };
  // The last three, long walks for the interpreter, are held to it over the
  // whole run only.
  const size_t live = std::size(formulas) - 3;
  const TechParameters params{{"N1", 6.0}, {"N2", 12.0}, {"N3", 24.0}};
  const RandomBars b(2200, 59, false);
  auto series = formulatest::Series(b, b.size());
  const SeriesBars bars(*series, b.size());
  for (const std::string& text : formulas) {
    CTechFormula fast(&lib.lib);
    CTechResult result;
    ASSERT_TRUE(fast.ComputeColumns(*series, text, &params, &result)) << text;
    Computed ref(lib, false, bars.bars, text, params);
    ExpectSameRecords(result, ref.result, text, true);
  }
  // The live steps: a bar added, then replaced and put back.
  const size_t start = b.size() - 3;
  for (size_t f = 0; f < live; ++f) {
    const std::string& text = formulas[f];
    CTechnique t("LONG", text, "", "");
    CTechManager manager(&t, &lib.lib);
    manager.SetInputs({{"N1", "6"}, {"N2", "12"}, {"N3", "24"}});
    auto first = formulatest::Series(b, start);
    manager.ComputeData(*first);
    ASSERT_TRUE(manager.IsSuccess()) << text;
    for (size_t k = start; k < b.size(); ++k) {
      const CPriceBar& bar = *series->PeekBar(static_cast<int32_t>(k));
      CPriceBar bumped = bar;
      bumped.SetClose(bar.GetClose() + 0.37);
      ASSERT_NE(manager.UpdateLast(bar, true), nullptr) << text;
      for (const CPriceBar* step : {static_cast<const CPriceBar*>(&bumped), &bar}) {
        ASSERT_NE(manager.UpdateLast(*step, false), nullptr) << text;
        const SeriesBars upto(*series, k + 1);
        std::vector<CTechBar*> whole(upto.bars);
        whole.back()->close = step->GetClose();
        Computed ref(lib, false, whole, text, params);
        ExpectSameRecords(*manager.GetResult(), ref.result, text + " live at " + std::to_string(k), true);
      }
    }
  }
}

// Runs cut where the operators' blocks and the averages' steps end: one
// bar, a block less one, a block and a few past it, twice over. Averages
// the operators read a block at a time, averages of names, averages
// written straight into their lines, bands whose STD takes its MA's means,
// trees and windows written twice and made once, and sums from the first
// bar walked in their argument's blocks equal the interpreter on both
// register widths,
// without holes (a NaN price carries through an average for good) and
// with them.
TEST(TechCompiledTest, ColumnRunsCutAtBlockEdgesGiveTheInterpretersRecords) {
  formulatest::Library lib;
  const auto samples = MakeSampleTechniques();
  const std::string formulas[] = {
      "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;",
      "D:REF(CLOSE,3)-EMA(CLOSE,5);E:SMA(D,6,2);F:(D-E)*2+E;G:=F-D;H:-G;K:EMA(G,3);",
      samples[1]->m_strFormula,
      samples[3]->m_strFormula,
      samples[4]->m_strFormula,
      "A:=MA(-100*(HHV(HIGH,5)-CLOSE)/(HHV(HIGH,5)-LLV(LOW,5)),3);D:=EMA(-100*(HHV(HIGH,5)-CLOSE)/"
      "(HHV(HIGH,5)-LLV(LOW,5)),4);"
      "X:A+D;",
      "X:SMA(CLOSE,5,2)+EMA(OPEN,3)*2;Y:EMA(CLOSE,7);Z:SMA(Y-X,4,1);",
      "A:=OPEN*1;B:=REF(CLOSE,3);X:SMA(ABS(CLOSE-B),5,1)*2-SMA(MAX(B-OPEN,0),4,1)/EMA(HIGH-B,3)+EMA(A-LOW,3);"
      "Y:A+SMA(SMA(CLOSE-B,3,1)+EMA(OPEN-B,4),5,1);Z:SMA(-(CLOSE-B)*2,3,1)-SMA(MIN(LOW-B+A,0),6,2);",
      "X:CLOSE/(CLOSE-OPEN)+(HIGH-LOW)/IF(CLOSE>OPEN,0.0000009,-0.0000009);Y:1/(VOL*0)+VOL/(VOL-VOL);",
      "X:SMA(MAX(CLOSE-REF(CLOSE,1),0),6,1)/SMA(ABS(CLOSE-REF(CLOSE,1)),6,1)*100;Y:EMA(REF(HIGH,2)-REF(LOW,5),4)-1;",
      // Bands whose STD is made in the first band's blocks and read by the
      // second there (as in the BOLL sample above), over an argument that
      // raises the flag at its first bars.
      "M:=MA(REF(CLOSE,2)-OPEN,12);U:M+STD(REF(CLOSE,2)-OPEN,12)*2;L:M-2*STD(REF(CLOSE,2)-OPEN,12);W:U-L;",
      // Bands over a jump to a high flat level: windows across the jump put
      // the lower band near 0 beside a large STD, and the flat windows after
      // it have none.
      "A:=IF(CLOSE>21,1000000.1,CLOSE);M:MA(A,20);U:M+2*STD(A,20);L:M-2*STD(A,20);",
      samples[5]->m_strFormula,
      "A:=MA(CLOSE,3);X:CROSS(A,CLOSE) AND REF(A,1)>OPEN;Y:REF(CLOSE,2)>OPEN OR CROSS(CLOSE,A)*2;",
      // Sums from the first bar walked in their argument's blocks, whole
      // numbers outgrowing 2^53 part way. The interpreter's walks from the
      // first bar are quadratic: these are held to the run bar by bar (held
      // to the interpreter itself above) at these lengths.
      "A:=REF(CLOSE,2);X:SUM(IF(CLOSE>A,VOL,-VOL)*10000000000,0);Y:MA(IFN(CLOSE=A,VOL,0)+REF(VOL,1),0);",
      // Names made where the walk's IF reads them, one holding the mark.
      samples[2]->m_strFormula,
      "A:=IF(CLOSE>REF(CLOSE,1)+0.5,-999999.9,VOL);X:SUM(IF(CLOSE=REF(CLOSE,1),0,A),0);",
  };
  const std::string* walks = &formulas[std::size(formulas) - 3];
  const TechParameters params{{"N", 9.0}, {"M1", 3.0}, {"M2", 3.0}, {"N1", 6.0}, {"N2", 12.0}, {"N3", 24.0}};
  for (const size_t length : {1, 2, 9, 511, 512, 513, 515, 1023, 1024, 1025, 1026, 1027, 1029, 1030, 2051}) {
    for (const RandomBars& b : {RandomBars(length, 61, false), ColumnBars(length, 67)}) {
      auto series = formulatest::Series(b, b.size());
      const SeriesBars bars(*series, b.size());
      for (const std::string& text : formulas) {
        const std::string what = text + " over " + std::to_string(length);
        Computed ref(lib, &text >= walks, bars.bars, text, params);
        ASSERT_TRUE(ref.ok) << what;
        for (const bool wide : {true, false}) {
          CTechProgram::AllowWideRegisters(wide);
          CTechFormula fast(&lib.lib);
          CTechResult result;
          ASSERT_TRUE(fast.ComputeColumns(*series, text, &params, &result)) << what;
          ExpectSameRecords(result, ref.result, what + (wide ? " wide" : " narrow"), true);
          // A name made where it is read gets its series when the bars come.
          fast.AttachBars(bars.bars);
          ASSERT_NO_FATAL_FAILURE(
              ExpectSameSeries(fast, ref.formula, {"A", "VA"}, static_cast<int32_t>(length), what, true));
        }
        CTechProgram::AllowWideRegisters(true);
      }
    }
  }
}

// Sums from the first bar of an IF, made a block at a time in the sum's
// own loop where every value is whole and every sum below 2^53 (the test
// made once a stretch), give the bits of the eight-bar steps (the narrow
// route) and the run bar by bar's values, past the first blocks: over NaN
// and infinite prices there, a fraction, volumes just below and at 2^52,
// volumes that take the sums past 2^53 inside a block, an infinite volume,
// flags raised part way, negative zeros, a name holding the mark where the
// sum's IF takes 0, and a last block not a whole number of steps.
TEST(TechCompiledTest, SumsOfAnIfMadeInTheSumsLoopGiveTheBitsOfTheSteps) {
  formulatest::Library lib;
  const auto samples = MakeSampleTechniques();
  const std::string formulas[] = {
      samples[2]->m_strFormula,
      "X:SUM(IF(CLOSE>OPEN,VOL,-VOL),0);Y:MA(IF(CLOSE>=OPEN,VOL,-VOL*2),0);Z:SUM(IFN(CLOSE<OPEN,-0*VOL,VOL),0);",
      "A:=IF(CLOSE>REF(CLOSE,1),VOL,-999999.9);X:SUM(IF(CLOSE<=REF(CLOSE,1),0,A),0);",
      "X:SUM(IF(CLOSE>OPEN,REF(VOL,IF(VOL>4500,1500,1)),-VOL),0);Y:SUM(IF(HIGH>=LOW+1,VOL*3000000000,-VOL),0);",
  };
  constexpr double kTwo52 = 4503599627370496.0;
  auto bars = [](unsigned seed, auto&& change) {
    RandomBars b(2100, seed, false);
    change(b);
    return b;
  };
  const RandomBars data[] = {
      bars(71,
           [](RandomBars& b) {
             b.close[700] = NAN;
             b.close[1300] = NAN;
             b.high[1100] = INFINITY;
             b.volume[900] = 0.0;
           }),
      bars(73, [](RandomBars& b) { b.volume[1500] = 37.5; }),
      bars(79,
           [&](RandomBars& b) {
             b.volume[1200] = kTwo52 - 2;
             b.volume[1700] = kTwo52;
           }),
      bars(83,
           [&](RandomBars& b) {
             for (size_t j = 1030; j < 1038; ++j) b.volume[j] = kTwo52 / 4;
             b.volume[1800] = INFINITY;
           }),
  };
  for (const RandomBars& b : data) {
    auto series = formulatest::Series(b, b.size());
    const SeriesBars bars(*series, b.size());
    for (const std::string& text : formulas) {
      const std::string what = text + " over bars " + std::to_string(&b - data);
      Computed ref(lib, true, bars.bars, text, {});
      ASSERT_TRUE(ref.ok) << what;
      CTechResult got[2];
      for (int w = 0; w < 2; ++w) {
        CTechProgram::AllowWideRegisters(w != 0);
        CTechFormula fast(&lib.lib);
        ASSERT_TRUE(fast.ComputeColumns(*series, text, nullptr, &got[w])) << what;
      }
      CTechProgram::AllowWideRegisters(true);
      ExpectSameRecords(got[1], ref.result, what + " wide", true);
      if (!SameBytes(got[1], got[0])) ExpectSameRecords(got[1], got[0], what + " wide against narrow");
    }
  }
}

// Comparisons, AND and OR made as bits in the operators' blocks, and names
// made as a shape mark's conditions, over runs cut round the words of bits
// and the blocks, with holes and without: the interpreter's records on both
// register widths and, once the bars are attached, its series of those names.
TEST(TechCompiledTest, ConditionsMadeAsBitsGiveTheInterpretersRecordsAndSeries) {
  formulatest::Library lib;
  const std::string formulas[] = {
      MakeSampleTechniques()[5]->m_strFormula,
      "A:=MA(CLOSE,3);X:=REF(A,1)>OPEN AND CROSS(A,CLOSE) OR HIGH-LOW<0.5;DRAWSHAPE(X,90,2);"
      "Y:CROSS(CLOSE,A) AND REF(CLOSE,1)<=A;DRAWSHAPE(CLOSE>OPEN OR CROSS(OPEN,A),80,1);"
      "M:=IF(CLOSE>OPEN,-999999.9,CLOSE);Z:=M>20 AND CLOSE=REF(CLOSE,1);DRAWSHAPE(Z,5,1);",
  };
  for (const size_t length : {1, 2, 63, 64, 65, 511, 512, 513, 1025, 2051}) {
    for (const RandomBars& b : {RandomBars(length, 97, false), ColumnBars(length, 101)}) {
      auto series = formulatest::Series(b, b.size());
      const SeriesBars bars(*series, b.size());
      for (const std::string& text : formulas) {
        const std::string what = text + " over " + std::to_string(length);
        Computed ref(lib, false, bars.bars, text, {});
        ASSERT_TRUE(ref.ok) << what;
        for (const bool wide : {true, false}) {
          CTechProgram::AllowWideRegisters(wide);
          CTechFormula fast(&lib.lib);
          CTechResult result;
          ASSERT_TRUE(fast.ComputeColumns(*series, text, nullptr, &result)) << what;
          ExpectSameRecords(result, ref.result, what + (wide ? " wide" : " narrow"), true);
          fast.AttachBars(bars.bars);
          ASSERT_NO_FATAL_FAILURE(ExpectSameSeries(fast, ref.formula, {"TOP", "BOTTOM", "X", "Y", "Z"},
                                                   static_cast<int32_t>(length), what, false));
        }
        CTechProgram::AllowWideRegisters(true);
      }
    }
  }
}

// A period read from the data that is 0 at some bar gives the column run
// back: the line made before it is taken back, and the manager's result is
// the run bar by bar, whole.
TEST(TechCompiledTest, AColumnRunGivenBackLeavesTheRunBarByBar) {
  formulatest::Library lib;
  const RandomBars b = ColumnBars(60, 31);
  CTechnique t("BACK", "Y:MA(CLOSE,2);X:SUM(CLOSE,IF(CLOSE>OPEN,0,2));", "", "");
  auto series = formulatest::Series(b, b.size());
  CTechFormula columns(&lib.lib);
  CTechResult given;
  EXPECT_FALSE(columns.ComputeColumns(*series, t.m_strFormula, nullptr, &given));
  EXPECT_TRUE(given.m_outputs.empty());
  EXPECT_EQ(given.FindOutput("Y"), nullptr);
  CTechManager manager(&t, &lib.lib);
  manager.ComputeData(*series);
  ASSERT_TRUE(manager.IsSuccess());
  const SeriesBars bars(*series, b.size());
  Computed ref(lib, false, bars.bars, t.m_strFormula, {});
  ExpectSameRecords(*manager.GetResult(), ref.result, t.m_strFormula);
}

// After a computation from the columns, a manager's live steps (a bar
// added, then the newest bar replaced) equal whole computations.
TEST(TechCompiledTest, LiveStepsAfterAColumnRunEqualWholeComputations) {
  formulatest::Library lib;
  const RandomBars b = ColumnBars(40, 29);
  for (const ColumnFormula& c : ColumnFormulas()) {
    if (!c.columns) continue;
    CTechnique t("COLS", c.text, "", "");
    CTechManager manager(&t, &lib.lib);
    std::map<std::string, std::string> inputs;
    for (const auto& [name, v] : c.params) inputs[name] = std::to_string(v);
    manager.SetInputs(inputs);
    const TechParameters params = manager.GetParameters();
    auto series = formulatest::Series(b, 36);
    manager.ComputeData(*series);
    ASSERT_TRUE(manager.IsSuccess()) << c.text;
    auto all = formulatest::Series(b, b.size());
    for (size_t k = 36; k < b.size(); ++k) {
      const CPriceBar& bar = *all->PeekBar(static_cast<int32_t>(k));
      ASSERT_NE(manager.UpdateLast(bar, true), nullptr) << c.text;
      CPriceBar bumped = bar;
      bumped.SetClose(bar.GetClose() + 0.37);
      for (const CPriceBar* step : {static_cast<const CPriceBar*>(&bumped), &bar}) {
        ASSERT_NE(manager.UpdateLast(*step, false), nullptr) << c.text;
        const SeriesBars upto(*all, k + 1);
        std::vector<CTechBar*> whole(upto.bars);
        if (step == &bumped) whole.back()->close = bumped.GetClose();
        Computed ref(lib, false, whole, c.text, params);
        ExpectSameRecords(*manager.GetResult(), ref.result, c.text + " live at " + std::to_string(k), true);
      }
    }
  }
}

}  // namespace CV_TEST_NS
