// The built-in functions over a 30-bar fixture; every expected value is
// worked out here from the bars, not by the code under test.
#include <algorithm>
#include <cmath>

#include "formula/tech_errors.h"
#include "formula/tech_formula.h"
#include "formula_test_support.h"

namespace CV_TEST_NS {

using formulatest::ExpectSeries;
using formulatest::Values;

// Recomputes the built-in functions with plain loops over the fixture's bars and compares the
// results with what the formula engine returns. Each test makes its own Fixture, which holds the
// library and the bars; Line calls Run on a formula and takes out the values of one named output.
// The first three tests mostly build whole expected series, the table test checks single bars, and
// the last reads the outputs of drawing statements and the values of inputs.
struct Fixture {
  formulatest::Library l;
  formulatest::Bars b;
  // With no ok pointer, a failed computation is reported as a test failure naming the formula;
  // with one, the caller gets the outcome to judge. The formula object ends with this call, so the
  // returned result is read without it.
  std::unique_ptr<CTechResult> Run(const std::string& formula, bool* ok = nullptr) {
    auto r = std::make_unique<CTechResult>();
    CTechFormula f(&l.lib);
    const bool done = f.Compute(&b.bars, formula, nullptr, r.get(), false);
    if (ok)
      *ok = done;
    else
      EXPECT_TRUE(done) << formula;
    return r;
  }
  std::vector<double> Line(const std::string& formula, const std::string& name = "X") {
    return Values(*Run(formula), name);
  }
};

// NaN compares unequal to everything, itself included, so a check for it must go through
// std::isnan.
constexpr double kNone = NAN;

TEST(TechBuiltinsTest, MovingAveragesAndDeviation) {
  Fixture f;
  const auto& c = f.b.close;
  const size_t n = c.size();
  // The windowed series stay without value until their window is full; sma and ema have a value
  // from bar 0 and need no such filling.
  std::vector<double> ma(n, kNone), sd(n, kNone), sma(n), ema(n), wma(n, kNone), avedev(n, kNone);
  for (size_t k = 0; k < n; ++k) {
    if (k >= 4) {
      double s = 0;
      for (size_t j = k - 4; j <= k; ++j) s += c[j];
      ma[k] = s / 5;
      double w = 0;
      // The newest close weighs 5 and the oldest 1, hence the division by 5+4+3+2+1 = 15.
      for (size_t j = 0; j < 5; ++j) w += c[k - j] * static_cast<double>(5 - j);
      wma[k] = w / 15;
    }
    if (k >= 3) {
      double m = (c[k] + c[k - 1] + c[k - 2] + c[k - 3]) / 4, q = 0, a = 0;
      for (size_t j = k - 3; j <= k; ++j) {
        q += (c[j] - m) * (c[j] - m);
        a += std::fabs(c[j] - m);
      }
      // Divides by the full count 4, not 3: the population deviation.
      sd[k] = std::sqrt(q / 4);
      avedev[k] = a / 4;
    }
    // SMA(CLOSE,5,2) gives the new close 2 parts of 5 and the previous average the other 3, seeded
    // with the first close.
    sma[k] = k == 0 ? c[0] : (sma[k - 1] * 3 + c[k] * 2) / 5;
    // The period 6 gives 2/(6+1).
    const double alpha = 2.0 / 7.0;
    ema[k] = k == 0 ? c[0] : (1 - alpha) * ema[k - 1] + alpha * c[k];
  }
  ExpectSeries(f.Line("X:MA(CLOSE,5);"), ma, "MA");
  ExpectSeries(f.Line("X:STD(CLOSE,4);"), sd, "STD");
  ExpectSeries(f.Line("X:SMA(CLOSE,5,2);"), sma, "SMA");
  ExpectSeries(f.Line("X:EMA(CLOSE,6);"), ema, "EMA");
  ExpectSeries(f.Line("X:WMA(CLOSE,5);"), wma, "WMA");
  ExpectSeries(f.Line("X:AVEDEV(CLOSE,4);"), avedev, "AVEDEV");

  // An average of an expression without value at first starts from 0 at
  // its first bar with one.
  std::vector<double> late(n);
  // Unlike the plain SMA above, the first value is not the seed: at bar 2 the result is (0*3 +
  // x)/4, a quarter of the mean.
  double prev = 0;
  for (size_t k = 0; k < n; ++k) {
    if (k < 2) {
      late[k] = kNone;
      continue;
    }
    const double x = (c[k] + c[k - 1] + c[k - 2]) / 3;
    late[k] = prev = (prev * 3 + x) / 4;
  }
  ExpectSeries(f.Line("M:=MA(CLOSE,3);\r\nX:SMA(M,4,1);"), late, "SMA of MA");
}

TEST(TechBuiltinsTest, ExtremesAndBarsSince) {
  Fixture f;
  const auto& h = f.b.high;
  const size_t n = h.size();
  std::vector<double> hhvbars(n, kNone), llvbars(n, kNone), hhv(n, kNone), sum0(n);
  double running = 0;
  for (size_t k = 0; k < n; ++k) {
    // Added before the early continue, since a sum of period 0 has a value at bars 0 to 3 too.
    running += f.b.volume[k];
    sum0[k] = running;
    if (k < 4) continue;
    size_t best = 0, worst = 0;
    for (size_t j = 1; j < 5; ++j) {
      // Walks from the newest bar back with a strict comparison, so of equal highs the newest
      // wins: a tie between k and k-2 gives 0.
      if (h[k - j] > h[k - best]) best = j;
      if (f.b.low[k - j] < f.b.low[k - worst]) worst = j;
    }
    hhvbars[k] = static_cast<double>(best);
    llvbars[k] = static_cast<double>(worst);
    hhv[k] = *std::max_element(h.begin() + static_cast<long>(k) - 4, h.begin() + static_cast<long>(k) + 1);
  }
  ExpectSeries(f.Line("X:HHVBARS(HIGH,5);"), hhvbars, "HHVBARS");
  ExpectSeries(f.Line("X:LLVBARS(LOW,5);"), llvbars, "LLVBARS");
  ExpectSeries(f.Line("X:HHV(HIGH,5);"), hhv, "HHV");
  ExpectSeries(f.Line("X:SUM(VOL,0);"), sum0, "SUM from the first bar");
}

TEST(TechBuiltinsTest, CrossAndSignalFilter) {
  Fixture f;
  const auto& c = f.b.close;
  const size_t n = c.size();
  std::vector<double> up(n, 0), cross(n, 0), filtered(n, 0);
  // REF(CLOSE,1) has no value at bar 0, so neither signal has one there.
  filtered[0] = kNone;
  for (size_t k = 1; k < n; ++k) {
    // Both sides are strict: closes of 11.9, 12 and 12.1 give no cross at either step.
    up[k] = c[k - 1] < 12 && c[k] > 12 ? 1 : 0;
    cross[k] = c[k - 1] < f.b.open[k - 1] && c[k] > f.b.open[k] ? 1 : 0;
  }
  // A rise is a buy, a fall a sell: a buy stands only when the latest
  // earlier signal (from bar 1 on) was a sell.
  for (size_t k = 1; k < n; ++k) {
    if (!(c[k] > c[k - 1])) continue;
    filtered[k] = 1;
    // Unchanged closes are no signal and the walk goes on past them. When it finds no earlier
    // signal, as at bar 1 where it never runs, the buy stands.
    for (size_t j = k - 1; j >= 1; --j) {
      if (c[j] > c[j - 1]) {
        filtered[k] = 0;
        break;
      }
      if (c[j] < c[j - 1]) break;
    }
  }
  // Makes sure the bars yield both kept and suppressed buys, so the comparison below can't pass on
  // a nearly constant series.
  ASSERT_GT(std::count(filtered.begin(), filtered.end(), 1.0), 2);
  ASSERT_GT(std::count(filtered.begin(), filtered.end(), 0.0), 10);
  ExpectSeries(f.Line("X:CROSS(CLOSE,12);"), up, "CROSS up");
  ExpectSeries(f.Line("X:CROSS(CLOSE,OPEN);"), cross, "CROSS of two series");
  ExpectSeries(f.Line("BUY:=CLOSE>REF(CLOSE,1);\r\nSELL:=CLOSE<REF(CLOSE,1);\r\nX:TFILTER(BUY,SELL,1);"), filtered,
               "TFILTER");
}

TEST(TechBuiltinsTest, EdgeCasesAtChosenBars) {
  Fixture f;
  const auto& c = f.b.close;
  // Fractional periods: MA over 2.5 sums three closes but divides by 2.5, and REF by 1.5 at bar 3
  // reads bar 1. IF takes -1 as false, and RANGE excludes its lower bound, so
  // RANGE(2,1,3)+RANGE(1,1,3) is 1+0.
  struct Case {
    const char* formula;
    size_t bar;
    double want;  // NaN: the record has no value
  } cases[] = {
      {"X:MA(CLOSE,3);", 1, kNone},
      {"X:MA(CLOSE,3);", 2, (c[0] + c[1] + c[2]) / 3},
      {"X:MA(CLOSE,2.5);", 2, (c[0] + c[1] + c[2]) / 2.5},
      {"X:HHV(0-CLOSE,3);", 5, -std::min({c[3], c[4], c[5]})},
      {"X:LLV(0-CLOSE,3);", 5, -std::max({c[3], c[4], c[5]})},
      {"X:MULAR(CLOSE,3);", 3, c[1] * c[2] * c[3]},
      {"X:UPNDAY(CLOSE,2);", 4, 1},  // 10.2 < 10.8 < 11.4
      {"X:UPNDAY(CLOSE,2);", 5, 0},  // 11.4 unchanged
      {"X:DOWNNDAY(CLOSE,2);", 7, 1},
      {"X:STD(IF(CLOSE>10.1,3,1),2);", 1, 1},  // values 1 and 3: population
      {"X:REF(CLOSE,1);", 0, kNone},
      {"X:REF(CLOSE,1);", 3, c[2]},
      {"X:REF(CLOSE,0);", 3, c[3]},
      {"X:REF(CLOSE,1.5);", 3, c[1]},
      {"X:IF(-1,5,6);", 0, 6},
      {"X:IFN(1,5,6);", 0, 6},
      {"X:RANGE(2,1,3)+RANGE(1,1,3);", 0, 1},
      {"X:MAX(1,2)+MIN(1,2)*10;", 0, 12},
      {"X:CROSS(CLOSE,0);", 0, 0},
      {"X:ABS(-2)+SQRT(16)+LOG(100)+LN(EXP(1));", 0, 9},
      {"X:MAX(REF(CLOSE,1),1);", 0, kNone},  // the raising call returns 0, no value
      {"X:SUM(CLOSE,0)-SUM(CLOSE,1);", 2, c[0] + c[1]},
  };
  for (const Case& k : cases) {
    const std::vector<double> v = f.Line(k.formula);
    // Stops the test before a short series is indexed out of range.
    ASSERT_GT(v.size(), k.bar) << k.formula;
    if (std::isnan(k.want))
      EXPECT_TRUE(std::isnan(v[k.bar])) << k.formula << " got " << v[k.bar];
    else
      EXPECT_NEAR(v[k.bar], k.want, 1e-9) << k.formula;
  }
}

TEST(TechBuiltinsTest, MarksAndInputs) {
  Fixture f;
  auto r = f.Run("DRAWSHAPE(CLOSE>12,HIGH,2.9);\r\nDRAWTEXT(CLOSE<10.5,LOW,\"Buy now\");");
  // The number in the name is the statement's place in the formula, not a count per kind: the only
  // DRAWTEXT is 1.
  const CTechOutput* shapes = r->FindOutput("Drawshape 0");
  const CTechOutput* texts = r->FindOutput("Drawtext 1");
  ASSERT_TRUE(shapes && texts);
  EXPECT_EQ(shapes->m_nKind, kTechStmtShape);
  ASSERT_EQ(shapes->Size(), f.b.size());
  ASSERT_EQ(texts->Size(), f.b.size());
  EXPECT_EQ(texts->m_strText, "BUY NOW");  // statements are upper-cased whole
  for (size_t k = 0; k < f.b.size(); ++k) {
    // The shape 2.9 is cut to 2, not rounded to 3.
    EXPECT_EQ(shapes->Shape(k), 2);
    EXPECT_EQ(shapes->Condition(k), f.b.close[k] > 12) << k;
    // The price is recorded at every bar, also where the condition is false.
    EXPECT_EQ(shapes->Value(k), f.b.high[k]);
    EXPECT_EQ(texts->Condition(k), f.b.close[k] < 10.5) << k;
  }

  // Inputs: the parameter, else a queued argument, else the default, which
  // stays the name's value at every bar.
  EXPECT_EQ(f.Line("N:=INPUT(\"n\",1,9,4);\r\nX:N*2;"), std::vector<double>(f.b.size(), 8.0));
  // Arguments fill the inputs in order of declaration: TWICE(3,4) gives 3*10+4 = 34, TWICE(3)
  // leaves b at its default for 31, and no arguments give 11.
  f.l.Add("TWICE", "A:=INPUT(\"a\",1,9,1);\r\nB:=INPUT(\"b\",1,9,1);\r\nOUT:A*10+B;");
  EXPECT_EQ(f.Line("X:TWICE(3,4);"), std::vector<double>(f.b.size(), 34.0));
  EXPECT_EQ(f.Line("X:TWICE(3);"), std::vector<double>(f.b.size(), 31.0));
  EXPECT_EQ(f.Line("X:TWICE.OUT;"), std::vector<double>(f.b.size(), 11.0));
  // Asking for an output the formula lacks still computes, with kTechNoRecord at every bar.
  EXPECT_EQ(f.Line("X:TWICE.NONE;"), std::vector<double>(f.b.size(), kTechNoRecord));
}
}  // namespace CV_TEST_NS
