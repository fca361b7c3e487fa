// Whole computations of the sample techniques against values worked out
// here, live updates against whole computations, and the references
// between techniques.
#include <algorithm>
#include <cmath>

#include "formula/tech_formula.h"
#include "formula/tech_samples.h"
#include "formula_test_support.h"
#include "history/series/price_series.h"

namespace CV_TEST_NS {

using formulatest::ExpectSeries;
using formulatest::Values;

// Expected series start out filled with NaN and are overwritten from the first bar that should
// have a value, so the bars before it still stand for "no value".
constexpr double kNone = NAN;

// Moves the matching record out of the list; the name must match exactly. An unknown name gives
// null, which the callers here do not expect, so pass a name that the sample list holds.
std::unique_ptr<CTechnique> Sample(const std::string& name) {
  for (auto& t : MakeSampleTechniques())
    if (t->m_strName == name) return std::move(t);
  return nullptr;
}

// Builds the input map that SetInputs takes, parameter name to text. The cast drops any fraction,
// so a default of 2.5 would go in as "2"; the helper suits whole-number defaults.
std::map<std::string, std::string> Defaults(const CTechnique& t) {
  std::map<std::string, std::string> out;
  for (const CTechParameter& p : t.m_params) out[p.m_strName] = std::to_string(static_cast<int>(p.m_dDefault));
  return out;
}

using formulatest::Series;

// Makes bar i as a live update would deliver it. The bump moves the close, high and volume but
// leaves the open, the low and the product of volume and close as they were, so a bumped bar
// differs from the real one in several inputs at once.
CPriceBar BarOf(const formulatest::Bars& b, size_t i, double bump = 0.0) {
  return CPriceBar(CTimeKey(2030, 1, 1, 0, 0, 0), b.open[i], b.close[i] + bump, b.high[i] + bump, b.low[i],
                   b.volume[i] + bump, b.volume[i] * b.close[i], 0.0);
}

// Matches outputs by name, so their order may differ, but the counts must agree. A failed ASSERT
// here leaves this helper and not the calling test, which then goes on with its next check.
void ExpectSameResult(const CTechResult& got, const CTechResult& want, const std::string& what) {
  ASSERT_EQ(got.m_outputs.size(), want.m_outputs.size()) << what;
  for (size_t o = 0; o < want.m_outputs.size(); ++o) {
    const CTechOutput& w = *want.m_outputs[o];
    const CTechOutput* g = got.FindOutput(w.m_strName);
    ASSERT_NE(g, nullptr) << what << " " << w.m_strName;
    ASSERT_EQ(g->Size(), w.Size()) << what << " " << w.m_strName;
    for (size_t k = 0; k < w.Size(); ++k) {
      EXPECT_EQ(g->NoValue(k), w.NoValue(k)) << what << " " << w.m_strName << " bar " << k;
      // Bars without a value are compared by their flag alone; the number stored there is not
      // looked at.
      if (!w.NoValue(k)) {
        // The tolerance is relative above 1 and absolute below it: for a value of 5000 it is 5e-9,
        // for 0.2 it is 1e-12.
        EXPECT_NEAR(g->Value(k), w.Value(k), 1e-12 * std::fmax(1.0, std::fabs(w.Value(k))))
            << what << " " << w.m_strName << " bar " << k;
      }
      EXPECT_EQ(g->Condition(k), w.Condition(k)) << what << " bar " << k;
    }
  }
}

// Highest of the n values that end at bar k. Needs k + 1 >= n, or the range would begin before the
// vector: with n = 9 the first valid k is 8, covering bars 0 to 8.
double Hhv(const std::vector<double>& v, size_t k, size_t n) {
  return *std::max_element(v.begin() + static_cast<long>(k + 1 - n), v.begin() + static_cast<long>(k + 1));
}
double Llv(const std::vector<double>& v, size_t k, size_t n) {
  return *std::min_element(v.begin() + static_cast<long>(k + 1 - n), v.begin() + static_cast<long>(k + 1));
}

TEST(TechComputeTest, SampleTechniquesGiveTheirValues) {
  formulatest::Library l;
  formulatest::Bars b(60);
  const auto& c = b.close;
  const size_t n = b.size();
  // Runs one sample over the whole series. The manager ends with the lambda, so its outputs are
  // swapped into a result that outlives it; the name index moves along with them, which keeps
  // look-ups by name matched to the outputs.
  auto run = [&](const std::string& name) {
    auto t = Sample(name);
    CTechManager m(t.get(), &l.lib);
    m.SetInputs(Defaults(*t));
    auto s = Series(b, n);
    m.ComputeData(*s);
    EXPECT_TRUE(m.IsSuccess()) << name;
    auto r = std::make_unique<CTechResult>();
    std::swap(r->m_outputs, m.GetResult()->m_outputs);
    std::swap(r->m_byName, m.GetResult()->m_byName);
    return r;
  };

  // CV1_MA and CV5_BOLL.
  std::vector<double> ma10(n, kNone), boll(n, kNone), ub(n, kNone);
  for (size_t k = 9; k < n; ++k) {
    double s = 0;
    for (size_t j = k - 9; j <= k; ++j) s += c[j];
    ma10[k] = s / 10;
  }
  // Twenty bars are first complete at bar 19. The squared deviations are divided by 20, not 19, so
  // the band uses the population form of the standard deviation.
  for (size_t k = 19; k < n; ++k) {
    double s = 0, q = 0;
    for (size_t j = k - 19; j <= k; ++j) s += c[j];
    const double m = s / 20;
    for (size_t j = k - 19; j <= k; ++j) q += (c[j] - m) * (c[j] - m);
    boll[k] = m;
    ub[k] = m + 2 * std::sqrt(q / 20);
  }
  ExpectSeries(Values(*run("CV1_MA"), "MYMA"), ma10, "CV1_MA");
  auto bollResult = run("CV5_BOLL");
  ExpectSeries(Values(*bollResult, "BOLL"), boll, "CV5_BOLL BOLL");
  ExpectSeries(Values(*bollResult, "UB"), ub, "CV5_BOLL UB");

  // CV3_OBV: from bar 1, unchanged closes add nothing.
  std::vector<double> obv(n, kNone);
  double acc = 0;
  for (size_t k = 1; k < n; ++k) {
    // Closes 10, 11, 11 with volumes 5, 7, 9 give no value, then 7, then 7 again: the equal close
    // leaves the sum as it was.
    if (c[k] != c[k - 1]) acc += c[k] > c[k - 1] ? b.volume[k] : -b.volume[k];
    obv[k] = acc;
  }
  ExpectSeries(Values(*run("CV3_OBV"), "OBV"), obv, "CV3_OBV");

  // CV2_KDJ: the averages start from 0 at the first bar with a value.
  std::vector<double> kk(n, kNone), dd(n, kNone), jj(n, kNone);
  double kp = 0, dp = 0;
  for (size_t k = 8; k < n; ++k) {
    const double rsv = (c[k] - Llv(b.low, k, 9)) / (Hhv(b.high, k, 9) - Llv(b.low, k, 9)) * 100;
    // kp and dp carry the averages from bar to bar. With a first rsv of 60, K is 60 / 3 = 20, D is
    // 20 / 3 = 6.67 and J is 60 - 13.33 = 46.67. D must follow K because it takes the new K.
    kk[k] = kp = (kp * 2 + rsv) / 3;
    dd[k] = dp = (dp * 2 + kp) / 3;
    jj[k] = 3 * kp - 2 * dp;
  }
  auto kdj = run("CV2_KDJ");
  ExpectSeries(Values(*kdj, "K"), kk, "CV2_KDJ K");
  ExpectSeries(Values(*kdj, "D"), dd, "CV2_KDJ D");
  ExpectSeries(Values(*kdj, "J"), jj, "CV2_KDJ J");

  // CV4_RSI, first line.
  std::vector<double> rsi(n, kNone);
  double up = 0, all = 0;
  for (size_t k = 1; k < n; ++k) {
    const double d = c[k] - c[k - 1];
    // Both averages keep five sixths of their old value and start from 0 at bar 1, so a first move
    // upward gives a ratio of exactly 100.
    up = (up * 5 + std::max(d, 0.0)) / 6;
    all = (all * 5 + std::fabs(d)) / 6;
    // While no close has moved the divisor is 0; the expected value is then 0 instead of the NaN
    // of 0 / 0.
    rsi[k] = (all > -1e-6 && all < 1e-6) ? 0 : up / all * 100;
  }
  ExpectSeries(Values(*run("CV4_RSI"), "RSI1"), rsi, "CV4_RSI");

  // CV6_QSDD: the short and long lines and the middle line.
  std::vector<double> q(n, kNone), shortLine(n, kNone), longLine(n, kNone), midd(n, kNone);
  // With a 14-bar high of 20, a low of 10 and a close of 18 this is -100 * 2 / 10 + 100 = 80, the
  // close's place within the range.
  for (size_t k = 13; k < n; ++k)
    shortLine[k] = -100 * (Hhv(b.high, k, 14) - c[k]) / (Hhv(b.high, k, 14) - Llv(b.low, k, 14)) + 100;
  double ema = 0;
  for (size_t k = 33; k < n; ++k) {
    q[k] = -100 * (Hhv(b.high, k, 34) - c[k]) / (Hhv(b.high, k, 34) - Llv(b.low, k, 34));
    ema = 0.6 * ema + 0.4 * q[k];
    midd[k] = ema + 100;
    // The long line averages 19 values of q, and q begins at bar 33, so the first full window is
    // bars 33 to 51.
    if (k >= 51) {
      double s = 0;
      for (size_t j = k - 18; j <= k; ++j) s += q[j];
      longLine[k] = s / 19 + 100;
    }
  }
  auto qsdd = run("CV6_QSDD");
  ExpectSeries(Values(*qsdd, "SHORT"), shortLine, "CV6_QSDD SHORT");
  ExpectSeries(Values(*qsdd, "LONG"), longLine, "CV6_QSDD LONG");
  ExpectSeries(Values(*qsdd, "MIDD"), midd, "CV6_QSDD MIDD");
  for (const char* shape : {"Drawshape 9", "Drawshape 10"}) {
    const CTechOutput* o = qsdd->FindOutput(shape);
    ASSERT_NE(o, nullptr) << shape;
    EXPECT_EQ(o->Size(), n);
  }
}

TEST(TechComputeTest, LiveStepsEqualWholeComputations) {
  formulatest::Library l;
  formulatest::Bars b(60);
  const size_t n = b.size();
  // The whole computation of all n bars is the reference for both live paths. The three managers
  // share one technique but keep separate results.
  for (auto& t : MakeSampleTechniques()) {
    const std::string name = t->m_strName;
    auto all = Series(b, n);
    CTechManager whole(t.get(), &l.lib);
    whole.SetInputs(Defaults(*t));
    whole.ComputeData(*all);
    ASSERT_TRUE(whole.IsSuccess()) << name;

    // n - 1 bars, then the last one added live.
    auto fewer = Series(b, n - 1);
    CTechManager adding(t.get(), &l.lib);
    adding.SetInputs(Defaults(*t));
    adding.ComputeData(*fewer);
    // True appends the bar to the n - 1 computed ones; false, used further down, replaces the last
    // bar.
    ASSERT_NE(adding.UpdateLast(BarOf(b, n - 1), true), nullptr) << name;
    ExpectSameResult(*adding.GetResult(), *whole.GetResult(), name + " added");

    // The last bar first seen with other prices, then replaced twice.
    auto bumped = Series(b, n - 1);
    CTechManager replacing(t.get(), &l.lib);
    replacing.SetInputs(Defaults(*t));
    replacing.ComputeData(*bumped);
    // Running sums and averages must restart from the state before the last bar on each
    // replacement. If a replacement built on the previous attempt, the 0.75 or -0.5 would still
    // show in the final comparison.
    ASSERT_NE(replacing.UpdateLast(BarOf(b, n - 1, 0.75), true), nullptr);
    ASSERT_NE(replacing.UpdateLast(BarOf(b, n - 1, -0.5), false), nullptr);
    ASSERT_NE(replacing.UpdateLast(BarOf(b, n - 1), false), nullptr);
    ExpectSameResult(*replacing.GetResult(), *whole.GetResult(), name + " replaced");
  }
}

TEST(TechComputeTest, FaultDuringALiveStepStopsLiveStepsAndKeepsTheOutputs) {
  formulatest::Library l;
  formulatest::Bars b;
  CTechnique t("LIVE", "X:CLOSE;", "", "");
  CTechManager m(&t, &l.lib);
  auto s = Series(b, b.size() - 1);
  m.ComputeData(*s);
  ASSERT_TRUE(m.IsSuccess());
  // The editor changed the record in place since the last full computation.
  t.m_strFormula = "X:FOO(1);";
  // FOO is unknown, so the step fails. It returns null and clears the success flag, yet the n - 1
  // values of X from the full computation stay readable.
  EXPECT_EQ(m.UpdateLast(BarOf(b, b.size() - 1), true), nullptr);
  EXPECT_FALSE(m.IsSuccess());
  ASSERT_NE(m.GetResult(), nullptr);
  EXPECT_EQ(Values(*m.GetResult(), "X").size(), b.size() - 1);
  // The failure sticks: another live step is refused as well.
  EXPECT_EQ(m.UpdateLast(BarOf(b, b.size() - 1), true), nullptr);
  // A full computation with an error keeps what was made before it.
  t.m_strFormula = "X:CLOSE;\r\nY:Q;";
  m.ComputeData(*s);
  EXPECT_FALSE(m.IsSuccess());
  // Bar 0 gave X its value before the unknown Q in the next statement stopped the run, hence one
  // value and not a whole series.
  EXPECT_EQ(Values(*m.GetResult(), "X").size(), 1u);
  EXPECT_EQ(m.UpdateLast(BarOf(b, b.size() - 1), true), nullptr);
}

TEST(TechComputeTest, ReferencedTechniquesRunInNameSpacesOfTheirOwn) {
  formulatest::Library l;
  formulatest::Bars b;
  const auto& c = b.close;
  const size_t n = b.size();
  // V exists both here and in the outer formula. X must be 2 * CLOSE + CLOSE, and Y, which reads
  // the outer V after the reference ran, must still see plain CLOSE.
  l.Add("DOUBLE", "V:=CLOSE*2;\r\nOUT:V;");
  // The argument of a reference takes the place of the INPUT default 5. The main formula calls
  // this with 3 and with 10, so the two averages must not share state.
  l.Add("MYEMA", "N:=INPUT(\"n\",1,99,5);\r\nE:EMA(CLOSE,N);");
  auto r = std::make_unique<CTechResult>();
  CTechFormula f(&l.lib);
  ASSERT_TRUE(f.Compute(&b.bars,
                        "V:=CLOSE;\r\nX:DOUBLE+V;\r\nY:REF(V,1);\r\nE3:MYEMA(3);\r\nE10:MYEMA(10);\r\n"
                        "M:MA(DOUBLE.OUT,3);",
                        nullptr, r.get(), false));
  std::vector<double> x(n), y(n, kNone), e3(n), e10(n), m(n, kNone);
  for (size_t k = 0; k < n; ++k) {
    x[k] = 3 * c[k];
    if (k >= 1) y[k] = c[k - 1];
    if (k >= 2) m[k] = 2 * (c[k] + c[k - 1] + c[k - 2]) / 3;
    // These averages start from the first close, not from 0. The weight of the new close is 2 / (N
    // + 1): 0.5 for N = 3 and 2 / 11 for N = 10.
    e3[k] = k == 0 ? c[0] : 0.5 * e3[k - 1] + 0.5 * c[k];
    e10[k] = k == 0 ? c[0] : (9.0 / 11.0) * e10[k - 1] + (2.0 / 11.0) * c[k];
  }
  ExpectSeries(Values(*r, "X"), x, "X");
  ExpectSeries(Values(*r, "Y"), y, "Y");
  ExpectSeries(Values(*r, "E3"), e3, "E3");
  ExpectSeries(Values(*r, "E10"), e10, "E10");
  ExpectSeries(Values(*r, "M"), m, "M");
}

TEST(TechComputeTest, SelfReferenceEndsAfterSixteenLevels) {
  formulatest::Library l;
  formulatest::Bars b(5);
  l.Add("SELF", "X:SELF+1;");
  l.Add("PING", "P:PONG+1;");
  l.Add("PONG", "Q:PING+1;");
  auto r = std::make_unique<CTechResult>();
  CTechFormula f(&l.lib);
  // Reaching the depth limit is not an error: the computation still succeeds and yields numbers.
  ASSERT_TRUE(f.Compute(&b.bars, "Y:SELF;\r\nZ:PING;", nullptr, r.get(), false));
  // The 17th nested reference yields no record (-999999); each level adds 1.
  EXPECT_EQ(Values(*r, "Y"), std::vector<double>(5, kTechNoRecord + 16));
  // The limit counts nested references whatever their names: PING and PONG take turns for 16
  // levels, so the result is -999999 + 16 = -999983, the same as for SELF.
  EXPECT_EQ(Values(*r, "Z"), std::vector<double>(5, kTechNoRecord + 16));
}
}  // namespace CV_TEST_NS
