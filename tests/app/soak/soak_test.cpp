// The explorer's own tests: a planted fault is found, shrunk to its steps,
// kept and replayed; a planted hang is reported with where the thread was;
// the shrinking alone keeps exactly what a failure needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runner.h"
#include "steps.h"
#include "support/temp_home.h"

namespace soak {
namespace {

TEST(SoakShrink, KeepsExactlyTheStepsAFailureNeedsInTheirOrder) {
  std::vector<Step> steps;
  for (uint32_t i = 0; i < 40; ++i) steps.push_back({StepKind::kKey, i});
  int runs = 0;
  // Fails while steps 5, 17 and 33 are all there, 17 after 5.
  auto fails = [&](const std::vector<Step>& list) {
    ++runs;
    auto at = [&](uint32_t a) {
      return std::find_if(list.begin(), list.end(), [a](const Step& s) { return s.a == a; });
    };
    return at(5) != list.end() && at(17) != list.end() && at(33) != list.end() && at(5) < at(17);
  };
  const std::vector<Step> shrunk = Shrink(steps, fails);
  ASSERT_EQ(shrunk.size(), 3u);
  EXPECT_EQ(shrunk[0].a, 5u);
  EXPECT_EQ(shrunk[1].a, 17u);
  EXPECT_EQ(shrunk[2].a, 33u);
  EXPECT_LT(runs, 120);
}

TEST(SoakCase, ReadsWhatItWritesAndRefusesWhatItDoesNot) {
  const Case c{42, "signal 6", {{StepKind::kAction, 7, 1, 2, 3}, {StepKind::kPlantCrash, 2}, {StepKind::kRestart}}};
  const std::optional<Case> back = ParseCase(FormatCase(c));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->seed, 42u);
  EXPECT_EQ(back->failure, "signal 6");
  EXPECT_EQ(back->steps, c.steps);
  // A hand-written case with CRLF lines and notes.
  const std::optional<Case> crlf = ParseCase("# note\r\nseed 9\r\nmouse 1 2 3 4\r\n");
  ASSERT_TRUE(crlf);
  ASSERT_EQ(crlf->steps.size(), 1u);
  EXPECT_EQ(crlf->steps[0], (Step{StepKind::kMouse, 1, 2, 3, 4}));
  // A hand-written case names its items and may set the server's clock.
  const Case named{5, "", {{StepKind::kContextMenu, 0, 300, 200, 0, "New Trade"}}, "2025-03-14T08:30:00", true};
  EXPECT_EQ(FormatStep(named.steps[0]), "context 0 300 200 0 \"New Trade\"");
  const std::optional<Case> namedBack = ParseCase(FormatCase(named));
  ASSERT_TRUE(namedBack);
  EXPECT_EQ(namedBack->steps, named.steps);
  EXPECT_EQ(namedBack->clock, named.clock);
  EXPECT_TRUE(namedBack->demo);
  EXPECT_FALSE(ParseCase("seed 1\nwait 1 0 0 0\n")->demo);
  for (const char* bad : {"jump 1 2 3 4\n", "key 1 2 3\n", "key 1 2 3 4 5\n", "seed x\n", "context 1 2 3 4 New\n",
                          "context 1 2 3 4 \"New\n", "context 1 2 3 4 \"a\"b\"\n", "context 1 2 3 4 \"\"\n"})
    EXPECT_FALSE(ParseCase(bad)) << bad;
  // The same seed draws the same steps.
  EXPECT_EQ(DrawSteps(7, 50, false), DrawSteps(7, 50, false));
  EXPECT_NE(DrawSteps(7, 50, false), DrawSteps(8, 50, false));
}

// The first step at which the planted fault's tokens 1, 2, 3 have come in
// order; -1 when they do not within the list.
int PlantedFaultAt(const std::vector<Step>& steps) {
  uint32_t next = 1;
  for (size_t i = 0; i < steps.size(); ++i)
    if (steps[i].kind == StepKind::kPlantCrash && steps[i].a == next && ++next == 4) return static_cast<int>(i);
  return -1;
}

TEST(SoakExplorer, FindsAPlantedFaultShrinksItToItsStepsAndReplaysTheKeptCase) {
  // A seed whose road reaches the fault within a few steps, ordinary ones
  // among them, so the run and the shrinking stay short.
  uint64_t seed = 1;
  std::vector<Step> drawn;
  for (;; ++seed) {
    drawn = DrawSteps(seed, 30, true);
    const int at = PlantedFaultAt(drawn);
    const auto ordinary = std::count_if(drawn.begin(), drawn.begin() + std::max(at, 0),
                                        [](const Step& s) { return s.kind != StepKind::kPlantCrash; });
    if (at >= 6 && at <= 9 && ordinary >= 3) break;
  }
  testsupport::TempHome folder("cvsoaktest");
  const std::string cases = (folder.Path() / "cases").string();
  RunSettings settings{SelfPath(), (folder.Path() / "work").string()};
  std::ostringstream log;
  const std::optional<Finding> finding = ExploreSeed(settings, seed, 30, true, cases, log);
  ASSERT_TRUE(finding) << log.str();
  EXPECT_EQ(finding->found.failure, "signal 6") << log.str();
  EXPECT_EQ(static_cast<int>(finding->found.steps.size()), PlantedFaultAt(drawn) + 1);
  const std::vector<Step> needed = {{StepKind::kPlantCrash, 1}, {StepKind::kPlantCrash, 2}, {StepKind::kPlantCrash, 3}};
  EXPECT_EQ(finding->shrunk.steps, needed) << log.str();
  EXPECT_NE(finding->output.find("soak: the planted fault"), std::string::npos);

  // The kept case, read back, fails again; without its last step it passes.
  std::ifstream in(finding->casePath);
  std::stringstream text;
  text << in.rdbuf();
  const std::optional<Case> kept = ParseCase(text.str());
  ASSERT_TRUE(kept) << finding->casePath;
  EXPECT_EQ(kept->seed, seed);
  EXPECT_EQ(kept->steps, needed);
  EXPECT_EQ(RunChild(settings, *kept).failure, "signal 6");
  Case mended = *kept;
  mended.steps.pop_back();
  const ChildResult passes = RunChild(settings, mended);
  EXPECT_EQ(passes.failure, "") << passes.output;
}

TEST(SoakExplorer, TheWatchdogReportsAHangAndWhereTheThreadWas) {
  testsupport::TempHome folder("cvsoaktest");
  RunSettings settings{SelfPath(), (folder.Path() / "work").string()};
  const Case c{0, "", {{StepKind::kWait, 10}, {StepKind::kPlantHang}, {StepKind::kWait, 10}}};
  const ChildResult r = RunChild(settings, c);
  EXPECT_EQ(r.failure, "hang") << r.output;
  EXPECT_EQ(r.hungStep, 1);
  EXPECT_NE(r.output.find("did not answer for 2000 ms in step 1"), std::string::npos) << r.output;
  // The stack of the user-interface thread, down through the step.
  const size_t here = r.output.find("soak: the user-interface thread is here:");
  ASSERT_NE(here, std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Apply", here), std::string::npos) << r.output;
}

// The widgets a run's key steps went to, in order ("soak: step N keys to W").
std::vector<std::string> KeyTargets(const std::string& output) {
  std::vector<std::string> out;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    if (const size_t at = line.find(" keys to "); line.rfind("soak: step ", 0) == 0 && at != std::string::npos)
      out.push_back(line.substr(at + 9));
  return out;
}

TEST(SoakExplorer, KeysGoToTheWidgetTheirStepNamesWhereverTheFocusWas) {
  testsupport::TempHome folder("cvsoaktest");
  RunSettings settings{SelfPath(), (folder.Path() / "work").string()};
  // A code typed into the symbol box leaves the focus there; the next key
  // names the active page (c 0), the one after the symbol box (c 1).
  const Case c{
      0, "", {{StepKind::kSymbol, 2}, {StepKind::kKey, 0, 2, 0}, {StepKind::kKey, 0, 2, 1}, {StepKind::kKey, 1, 2, 0}}};
  const ChildResult first = RunChild(settings, c);
  ASSERT_EQ(first.failure, "") << first.output;
  const std::vector<std::string> targets = KeyTargets(first.output);
  ASSERT_EQ(targets.size(), 3u) << first.output;
  EXPECT_EQ(targets[0], "CCorvantiView");
  EXPECT_EQ(targets[1], "QLineEdit");
  EXPECT_EQ(targets[2], "CCorvantiView");
  const ChildResult again = RunChild(settings, c);
  EXPECT_EQ(KeyTargets(again.output), targets) << again.output;
}

// A monitor page of a moving code, seen updating; then it lets go of its
// values (as a page that stops updating would): the run fails on it.
// Without that step the same road passes.
TEST(SoakExplorer, APageThatStopsUpdatingWhileOnlineIsAFinding) {
  testsupport::TempHome folder("cvsoaktest");
  RunSettings settings{SelfPath(), (folder.Path() / "work").string()};
  settings.liveMs = 3000;
  Case c{0, "", {{StepKind::kContextMenu, 0, 300, 200, 0, "New Monitor"}, {StepKind::kSymbol, 2}}};
  // Long enough to be seen updating on a busy machine.
  for (int i = 0; i < 8; ++i) c.steps.push_back({StepKind::kWait, 800});
  Case frozen = c;
  frozen.steps.push_back({StepKind::kPlantFreeze});
  for (int i = 0; i < 6; ++i) {
    c.steps.push_back({StepKind::kWait, 800});
    frozen.steps.push_back({StepKind::kWait, 800});
  }
  const ChildResult passes = RunChild(settings, c);
  EXPECT_EQ(passes.failure, "") << passes.output;
  const ChildResult stops = RunChild(settings, frozen);
  EXPECT_EQ(stops.failure, "invariant live values") << stops.output;
  EXPECT_NE(stops.output.find("CCorvantiViewMonitor page of"), std::string::npos) << stops.output;
}

}  // namespace
}  // namespace soak
