/*
 * Draws a list of steps from a seed, turns cases into text and back, and cuts a failing list down
 * to what the failure needs. Writing and reading share one table of names, so a step survives the
 * round trip unchanged. The drawing depends on nothing but its arguments, which lets a seed stand
 * for its whole list. Shrink knows nothing of how a failure is judged: it asks the callback about
 * each shorter list.
 */
#include "steps.h"

#include <array>
#include <random>
#include <sstream>
#include <utility>

namespace soak {

namespace {

// A kind left out here would be written as "wait", FormatStep's fallback, and could not be read by
// name, so a new kind needs its entry.
constexpr std::array<std::pair<StepKind, const char*>, 14> kNames = {{
    {StepKind::kAction, "action"},
    {StepKind::kContextMenu, "context"},
    {StepKind::kKey, "key"},
    {StepKind::kSymbol, "symbol"},
    {StepKind::kMouse, "mouse"},
    {StepKind::kSwitch, "switch"},
    {StepKind::kClose, "close"},
    {StepKind::kWait, "wait"},
    {StepKind::kRestart, "restart"},
    {StepKind::kLanguage, "language"},
    {StepKind::kLine, "line"},
    {StepKind::kPlantCrash, "plant-crash"},
    {StepKind::kPlantHang, "plant-hang"},
    {StepKind::kPlantFreeze, "plant-freeze"},
}};

// How often a user does each thing, out of the sum. Actions and the mouse
// lead; a restart is rare, as it costs seconds.
constexpr std::array<std::pair<StepKind, int>, 11> kWeights = {{
    {StepKind::kAction, 30},
    {StepKind::kContextMenu, 12},
    {StepKind::kKey, 14},
    {StepKind::kSymbol, 8},
    {StepKind::kMouse, 16},
    {StepKind::kSwitch, 6},
    {StepKind::kClose, 5},
    {StepKind::kWait, 8},
    {StepKind::kRestart, 1},
    {StepKind::kLanguage, 1},
    {StepKind::kLine, 2},
}};

}  // namespace

// All four numbers are written even when zero, because ParseStep insists on them. The label is not
// escaped, so it must hold no quote.
std::string FormatStep(const Step& step) {
  const char* name = "wait";
  for (const auto& [kind, text] : kNames)
    if (kind == step.kind) name = text;
  std::ostringstream out;
  out << name << ' ' << step.a << ' ' << step.b << ' ' << step.c << ' ' << step.d;
  if (!step.label.empty()) out << " \"" << step.label << '"';
  return out.str();
}

std::optional<Step> ParseStep(const std::string& line) {
  std::istringstream in(line);
  std::string name;
  Step step;
  // Too few numbers fail here; a fifth lands in `rest` and fails the label check.
  if (!(in >> name >> step.a >> step.b >> step.c >> step.d)) return std::nullopt;
  std::string rest;
  std::getline(in, rest);
  const size_t first = rest.find_first_not_of(' ');
  if (first != std::string::npos) {
    // Only a label in quotes may follow, and no quote inside it.
    const std::string label = rest.substr(first);
    // Three characters are the least: two quotes around one character, so "" is refused. The first
    // quote after the opening one must be the last character: in "a"b" it is found at 2, not at 4.
    if (label.size() < 3 || label.front() != '"' || label.back() != '"' || label.find('"', 1) != label.size() - 1)
      return std::nullopt;
    step.label = label.substr(1, label.size() - 2);
  }
  for (const auto& [kind, text] : kNames)
    if (name == text) {
      step.kind = kind;
      return step;
    }
  return std::nullopt;
}

std::string FormatCase(const Case& c) {
  std::string out = "# A road the soak explorer found (tests/app/soak): one step a line.\n";
  out += "seed " + std::to_string(c.seed) + "\n";
  if (!c.failure.empty()) out += "failure " + c.failure + "\n";
  if (!c.clock.empty()) out += "clock " + c.clock + "\n";
  if (c.demo) out += "demo\n";
  for (const Step& step : c.steps) out += FormatStep(step) + "\n";
  return out;
}

// One unreadable line refuses the whole case. Header lines may stand anywhere among the steps, and
// a repeated one overrides the earlier.
std::optional<Case> ParseCase(const std::string& text) {
  Case c;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("seed ", 0) == 0) {
      try {
        c.seed = std::stoull(line.substr(5));
      } catch (...) {
        return std::nullopt;
      }
    } else if (line.rfind("failure ", 0) == 0) {
      c.failure = line.substr(8);
    } else if (line.rfind("clock ", 0) == 0) {
      c.clock = line.substr(6);
    } else if (line == "demo") {
      c.demo = true;
    } else if (std::optional<Step> step = ParseStep(line)) {
      c.steps.push_back(*step);
    } else {
      return std::nullopt;
    }
  }
  return c;
}

std::vector<Step> DrawSteps(uint64_t seed, int count, bool planted) {
  std::mt19937_64 rng(seed);
  int total = 0;
  // Summed from the table, so weights can be edited freely; doing so changes what seeds draw,
  // while kept cases hold their steps and stay as they are.
  for (const auto& [kind, weight] : kWeights) total += weight;
  std::vector<Step> steps;
  steps.reserve(count > 0 ? count : 0);
  for (int i = 0; i < count; ++i) {
    Step step;
    // Every step takes the same draws, so a list's steps do not depend on
    // which kinds came before.
    const uint64_t pick = rng();
    step.a = static_cast<uint32_t>(rng());
    step.b = static_cast<uint32_t>(rng());
    step.c = static_cast<uint32_t>(rng());
    step.d = static_cast<uint32_t>(rng());
    if (planted && pick % 2 == 0) {
      step.kind = StepKind::kPlantCrash;
      // Leaves tokens 0 to 3 and clears the rest, so planted steps with the same token compare
      // equal.
      step.a = step.a % 4;
      step.b = step.c = step.d = 0;
    } else {
      // The shift drops the bit that the planted test used. The weights sum to 103; a remainder of
      // 45 passes action (30, leaving 15) and context (12, leaving 3) and falls within key's 14.
      int at = static_cast<int>((pick >> 1) % total);
      for (const auto& [kind, weight] : kWeights) {
        if (at < weight) {
          step.kind = kind;
          break;
        }
        at -= weight;
      }
    }
    steps.push_back(step);
  }
  return steps;
}

// Expects a list that already fails and does not check it. What comes back is that list or one for
// which `fails` said true.
std::vector<Step> Shrink(std::vector<Step> steps, const std::function<bool(const std::vector<Step>&)>& fails) {
  size_t chunks = 2;
  while (steps.size() >= 2) {
    const size_t size = steps.size();
    // Rounded up, so the last chunk may be short: 10 steps in 4 chunks gives starts 0, 3, 6 and 9,
    // the last with a single step.
    const size_t chunk = (size + chunks - 1) / chunks;
    bool reduced = false;
    // Each chunk's complement: the list without that chunk.
    for (size_t start = 0; start < size; start += chunk) {
      std::vector<Step> rest(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(start));
      rest.insert(rest.end(), steps.begin() + static_cast<std::ptrdiff_t>(std::min(size, start + chunk)), steps.end());
      if (fails(rest)) {
        steps = std::move(rest);
        // One chunk is gone, so one fewer keeps the chunk length about the same. The break is
        // needed because `size` and `chunk` belong to the old list.
        chunks = std::max<size_t>(chunks - 1, 2);
        reduced = true;
        break;
      }
    }
    if (reduced) continue;
    // Every single step has now been left out in turn without the failure remaining, so no finer
    // cut exists.
    if (chunk == 1) break;
    // The cap at `size` lets the length come down to 1: 5 steps go through chunks of 3, 2 and 1.
    chunks = std::min(size, chunks * 2);
  }
  return steps;
}

}  // namespace soak
