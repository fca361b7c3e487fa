// The price oscillator: values against the plain formulas in both methods
// and both display modes, the live steps, the defaults and the archive
// block with its optional method section.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_multi.h"
#include "studies/framework/param_std.h"
#include "studies/indicators/study_posc.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// The number the study should plot from its two averages. Any display other than 0 gives their
// difference in points, and 0 gives it as a percentage of the long average: 11 against 10 is 1 in
// points and 10 in percent. A long average of exactly 0 yields 0 instead of a division by zero.
double Shown(double shortAverage, double longAverage, int32_t display) {
  if (display != 0) return shortAverage - longAverage;
  return longAverage == 0.0 ? 0.0 : (shortAverage - longAverage) / longAverage * 100.0;
}

// Both averages written out the long way: every window summed afresh, the
// exponential ones from bar 0.
std::vector<CStudyValue> ReferencePosc(const std::vector<double>& c, int s, int l, int32_t display, bool exponential) {
  std::vector<CStudyValue> out;
  const int count = static_cast<int>(c.size());
  // The length check stands before the choice of method, so an exponential line also stays empty
  // below the long period, although its averages could start at bar 0. The long period itself must
  // be at least 1 here.
  if (s == 0 || count < l) return out;
  if (exponential) {
    // Both averages are seeded with the first close, so they agree at bar 0 and the first point is
    // 0 in either display.
    double es = c[0], el = c[0];
    out.push_back({0, 0.0});
    for (int t = 1; t < count; ++t) {
      // Exponential smoothing with weight 2 / (period + 1) for the new close: a short period of 5
      // takes a third of it, a long period of 12 takes 2/13.
      el = (1 - 2.0 / (l + 1)) * el + 2.0 / (l + 1) * c[static_cast<size_t>(t)];
      es = (1 - 2.0 / (s + 1)) * es + 2.0 / (s + 1) * c[static_cast<size_t>(t)];
      out.push_back({t, Shown(es, el, display)});
    }
    return out;
  }
  // The first point stands at the bar that completes the long window, bar 29 for a period of 30.
  // The short window must not be the longer one, or its start would fall before bar 0.
  for (int i = l - 1; i < count; ++i) {
    double ss = 0.0, ls = 0.0;
    for (int j = i - s + 1; j <= i; ++j) ss += c[static_cast<size_t>(j)];
    for (int j = i - l + 1; j <= i; ++j) ls += c[static_cast<size_t>(j)];
    out.push_back({i, Shown(ss / s, ls / l, display)});
  }
  return out;
}

std::vector<double> VariedCloses(int count) {
  std::vector<double> out;
  // A sine wave plus a pattern that repeats after seven bars. Closes stay between 35 and 47.4, so
  // percentages never meet a zero average. The values depend on the index alone, so a shorter
  // series is the beginning of a longer one.
  for (int i = 0; i < count; ++i) out.push_back(40.0 + 5.0 * std::sin(i * 0.3) + (i * 13 % 7) * 0.4);
  return out;
}

std::unique_ptr<CStudyPOSC> MakePosc(CPriceSeries& series, uint16_t s, uint16_t l, int32_t display, uint16_t method) {
  return std::make_unique<CStudyPOSC>(nullptr, &series, 0, s, l, display, method);
}

TEST(StudyPOSC, ValuesFollowThePlainFormulas) {
  struct Case {
    const char* name;
    std::vector<double> closes;
    uint16_t s, l;
    int32_t display;
    uint16_t method;
  };
  const std::vector<double> varied = VariedCloses(80);
  // The odd rows pin down how the words are read: display 7 still means points, and method 4 still
  // means simple. For closes alternating between -1 and 1 with periods 1 and 2, the long average
  // is exactly 0 at each point, so the percentage has to come out as 0. The series of 29 and 30
  // bars lie on both sides of the long period.
  const Case cases[] = {
      {"simple, percent", varied, 10, 30, 0, 0},
      {"simple, points", varied, 10, 30, 1, 0},
      {"exponential, percent", varied, 5, 12, 0, 1},
      {"exponential, points", varied, 5, 12, 7, 1},
      {"method other than 1 is simple", varied, 3, 8, 0, 4},
      {"period 1 against 2", varied, 1, 2, 0, 0},
      {"exactly long bars", VariedCloses(30), 10, 30, 0, 0},
      {"fewer than long bars, simple", VariedCloses(29), 10, 30, 0, 0},
      {"fewer than long bars, exponential", VariedCloses(29), 10, 30, 0, 1},
      {"a long average of exactly 0, simple", {-1, 1, -1, 1, -1, 1}, 1, 2, 0, 0},
      {"closes of 0, exponential", std::vector<double>(10, 0.0), 2, 4, 0, 1},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    auto study = MakePosc(*series, c.s, c.l, c.display, c.method);
    study->SetStudyData();
    const std::vector<CStudyValue> expected = ReferencePosc(c.closes, c.s, c.l, c.display, c.method == 1);
    const CStudyValueArray& line = study->GetValues(0);
    // Fatal on a mismatch, since the loop below indexes both vectors by the same position.
    ASSERT_EQ(line.size(), expected.size()) << c.name;
    for (size_t i = 0; i < line.size(); ++i) {
      EXPECT_EQ(line[i].bar, expected[i].bar) << c.name << " point " << i;
      EXPECT_NEAR(line[i].value, expected[i].value, 1e-9) << c.name << " point " << i;
      EXPECT_TRUE(std::isfinite(line[i].value)) << c.name << " point " << i;
    }
  }
}

// Averages of one constant price are that price, and equal periods give two identical averages.
// The difference is then 0 whichever method or display is chosen.
TEST(StudyPOSC, FlatInputsAndEqualPeriodsGiveZero) {
  struct Case {
    std::vector<double> closes;
    uint16_t s, l;
    int32_t display;
    uint16_t method;
  };
  const Case cases[] = {
      {std::vector<double>(40, 12.5), 10, 30, 0, 0},
      {std::vector<double>(40, 12.5), 10, 30, 1, 0},
      {std::vector<double>(40, 12.5), 10, 30, 0, 1},
      {std::vector<double>(40, 12.5), 10, 30, 1, 1},
      {VariedCloses(40), 12, 12, 0, 0},
      {VariedCloses(40), 12, 12, 1, 1},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    auto study = MakePosc(*series, c.s, c.l, c.display, c.method);
    study->SetStudyData();
    // Without this check an empty line would pass, because the loop below would have nothing to
    // test.
    ASSERT_FALSE(study->GetValues(0).empty());
    for (const CStudyValue& v : study->GetValues(0)) EXPECT_NEAR(v.value, 0.0, 1e-12);
  }
}

TEST(StudyPOSC, FirstPointsOfEachMethodAndTheSwappedPeriods) {
  auto series = MakeCloseSeries(VariedCloses(40));
  auto exponential = MakePosc(*series, 10, 30, 0, 1);
  exponential->SetStudyData();
  // The exponential line has a point for each of the 40 bars, while the simple one below waits for
  // its 30th close.
  ASSERT_EQ(exponential->GetValues(0).size(), 40u);
  EXPECT_EQ(exponential->GetValues(0)[0].bar, 0);
  EXPECT_EQ(exponential->GetValues(0)[0].value, 0.0);
  auto simple = MakePosc(*series, 10, 30, 0, 0);
  simple->SetStudyData();
  EXPECT_EQ(simple->GetValues(0).front().bar, 29);

  // 30 and 10: swapped in place by the computation, so the title follows.
  auto swapped = MakePosc(*series, 30, 10, 0, 0);
  EXPECT_EQ(swapped->GetTitle(), "POSC(30, 10)");
  swapped->SetStudyData();
  EXPECT_EQ(swapped->GetTitle(), "POSC(10, 30)");
  ASSERT_EQ(swapped->GetValues(0).size(), simple->GetValues(0).size());
  // Compared without a tolerance: after the swap both studies run with 10 and 30 on the same
  // closes, so the results must be identical.
  for (size_t i = 0; i < simple->GetValues(0).size(); ++i)
    EXPECT_EQ(swapped->GetValues(0)[i].value, simple->GetValues(0)[i].value);
}

TEST(StudyPOSC, AZeroPeriodComputesNothing) {
  auto series = MakeCloseSeries(VariedCloses(20));
  for (uint16_t method : {0, 1}) {
    for (auto [s, l] : {std::pair<uint16_t, uint16_t>{0, 10}, {10, 0}, {0, 0}}) {
      auto study = MakePosc(*series, s, l, 0, method);
      study->SetStudyData();
      // The live entry points are called too, since a zero period must leave the line empty there
      // as well as in the full computation.
      study->AddBar(*series->PeekBar(19), 20);
      study->UpdateLastBar();
      EXPECT_TRUE(study->GetValues(0).empty()) << s << "," << l << " method " << method;
    }
  }
}

TEST(StudyPOSC, LiveStepsEqualAFullRecompute) {
  auto bars = MakeCloseSeries(VariedCloses(60));
  struct Case {
    uint16_t s, l;
    int32_t display;
    uint16_t method;
    // How many bars exist before the live steps begin. With a long period of 30, starting from 29
    // leaves the first point to the next bar, 33 starts with points in place, and 1 builds nearly
    // the whole line live.
    int32_t firstBars;
  };
  // Short series are filled by the bar that completes them, in both
  // methods; the exponential method follows changes of the newest bar.
  const Case cases[] = {
      {10, 30, 0, 0, 33}, {10, 30, 1, 0, 29}, {10, 30, 0, 0, 1}, {10, 30, 0, 1, 33},
      {10, 30, 1, 1, 12}, {5, 12, 0, 1, 1},   {1, 1, 0, 1, 1},   {1, 1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    // A maker is passed instead of a finished study, so that the study can be built on whatever
    // series the helper supplies.
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [&c](CPriceSeries& s) { return std::unique_ptr<CStudy>(MakePosc(s, c.s, c.l, c.display, c.method)); }, *bars,
        LiveFrom(c.firstBars)))
        << c.s << "/" << c.l << " display " << c.display << " method " << c.method << " from " << c.firstBars;
  }
}

TEST(StudyPOSC, ConstructionGettersAndDefaults) {
  CStudyPOSC empty;
  EXPECT_EQ(empty.GetType(), 522);
  EXPECT_EQ(empty.GetNameId(), 11581);
  EXPECT_EQ(empty.GetLineCount(), 1);
  EXPECT_EQ(empty.GetTitle(), "POSC(10, 30)");
  ASSERT_EQ(empty.GetHorizonLines().size(), 1u);
  EXPECT_EQ(empty.GetHorizonLines()[0].value, 0.0);
  EXPECT_EQ(empty.GetHorizonLines()[0].color, 23);

  auto series = MakeCloseSeries({1, 2, 3});
  auto study = MakePosc(*series, 7, 21, 1, 1);
  const struct {
    int index;
    uint16_t period;
  } periods[] = {{0, 0}, {1, 7}, {2, 21}, {3, 1}, {4, 0}};
  for (const auto& p : periods) EXPECT_EQ(study->GetPeriod(p.index), p.period) << p.index;
  EXPECT_EQ(study->GetPeriod2(1), 1);
  EXPECT_EQ(study->GetPeriod2(5), 1);

  // The page's Defaults button fills the page only.
  auto page = study->CreateParamData();
  // The page comes back as its base type. The cast has to succeed before the fields below can be
  // touched, hence the fatal check after it.
  auto* posc = dynamic_cast<CStdPOSCParaData*>(page.get());
  ASSERT_NE(posc, nullptr);
  posc->m_shortPeriod = 3;
  posc->m_maMethod = 1;
  posc->m_method = 1;
  // The values loaded are the defaults, despite the method's name: the study holds 7 and 21 and
  // the page was set to 3, yet the page ends with 10 and 30.
  posc->FillFromStudy();
  EXPECT_EQ(posc->m_shortPeriod, 10u);
  EXPECT_EQ(posc->m_longPeriod, 30u);
  EXPECT_EQ(posc->m_method, 0);
  EXPECT_EQ(posc->m_maMethod, 0);
  EXPECT_EQ(study->GetShortPeriod(), 7);
  // Without a page of its own the study resets itself.
  CStdParaData other(nullptr, 11561, false);
  study->FillDefaultParams(other);
  EXPECT_EQ(study->GetShortPeriod(), 10);
  EXPECT_EQ(study->GetLongPeriod(), 30);
  EXPECT_EQ(study->GetDisplayMode(), 0);
  EXPECT_EQ(study->GetAverageMethod(), 0);
}

TEST(StudyPOSC, ArchiveBlockWithAndWithoutTheMethodSection) {
  auto series = MakeCloseSeries({1, 2, 3});
  // None of these four values is a default, so a field lost on the way through the archive would
  // show up as 10, 30 or 0.
  auto study = MakePosc(*series, 12, 26, 1, 1);
  auto copy = RoundTrip(*study);
  EXPECT_EQ(copy->GetShortPeriod(), 12);
  EXPECT_EQ(copy->GetLongPeriod(), 26);
  EXPECT_EQ(copy->GetDisplayMode(), 1);
  EXPECT_EQ(copy->GetAverageMethod(), 1);

  // The study block of a fresh study, then the oscillator's fields by hand.
  CStudyPOSC fresh;
  std::string prefix = StoreBlock(fresh);
  // Guards the subtraction below, which would wrap round for a block shorter than 26 bytes.
  ASSERT_GT(prefix.size(), 26u);
  // Removes the oscillator's own part: 4 bytes of display mode, 2 for each period, the 16-byte tag
  // and 2 bytes of method make 26.
  prefix.resize(prefix.size() - 26);
  const unsigned char fields[] = {0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x23, 0x00};  // points, 5, 35
  const unsigned char tag[] = {0xF0, 0x44, 0x39, 0xF8, 0x2A, 0x59, 0xDB, 0x41,
                               0xA4, 0x89, 0xBA, 0x65, 0x1D, 0xDA, 0xF8, 0x51};
  const std::string head = prefix + std::string(reinterpret_cast<const char*>(fields), sizeof fields);
  // The explicit length of 2 keeps the zero byte, at which a plain C string would end.
  const std::string tagged =
      head + std::string(reinterpret_cast<const char*>(tag), sizeof tag) + std::string("\x01\x00", 2);
  CStudyPOSC loaded;
  // LoadBlock's result is the number of bytes left unread: 0 here, and 16 and 5 in the blocks
  // below.
  EXPECT_EQ(LoadBlock(loaded, tagged), 0u);
  EXPECT_EQ(loaded.GetDisplayMode(), 1);
  EXPECT_EQ(loaded.GetShortPeriod(), 5);
  EXPECT_EQ(loaded.GetLongPeriod(), 35);
  EXPECT_EQ(loaded.GetAverageMethod(), 1);

  // An older block: what follows the periods is the next section's data,
  // left for it to read; the method stays simple.
  const std::string next = "next section 16b";
  // The same length as the tag, so there are enough bytes for a full comparison, and a mismatch
  // has to hand all 16 back.
  ASSERT_EQ(next.size(), 16u);
  CStudyPOSC older;
  EXPECT_EQ(LoadBlock(older, head + next), 16u);
  EXPECT_EQ(older.GetAverageMethod(), 0);
  EXPECT_EQ(older.GetLongPeriod(), 35);
  // Fewer than 16 bytes left: nothing of them is taken either.
  CStudyPOSC shorter;
  EXPECT_EQ(LoadBlock(shorter, head + "abcde"), 5u);
  EXPECT_EQ(shorter.GetAverageMethod(), 0);
  // Cut inside the periods: the archive refuses it, the fields stay.
  CStudyPOSC cut;
  EXPECT_THROW(LoadBlock(cut, head.substr(0, head.size() - 1)), CArchiveException);
  // Only the last byte of the long period is missing. Display mode 1 and short period 5 were
  // complete in the data, yet neither reaches the study, so a failed load must not leave it half
  // changed.
  EXPECT_EQ(cut.GetShortPeriod(), 10);
  EXPECT_EQ(cut.GetDisplayMode(), 0);
}
}  // namespace CV_TEST_NS
