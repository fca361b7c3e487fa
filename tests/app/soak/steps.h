// The explorer's steps: what a user does next, drawn from a seed. A step is
// a kind and a few numbers that pick among what the program offers at that
// moment (the n-th enabled action, a point in the active view), so a list
// written down replays the same road from the same start. Plain C++: the
// case files, the drawing from a seed and the shrinking are tested alone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace soak {

enum class StepKind {
  kAction,       // an enabled action of the menus and bars of the main window and of the open windows
  kContextMenu,  // right click in the active view, then an enabled item of its menu
  kKey,          // a key into the focused widget
  kSymbol,       // a code typed into the symbol box
  kMouse,        // a click, double click or drag in the active view
  kSwitch,       // another document window, tab or floating window brought to the front
  kClose,        // a floating window, tab or document window closed
  kWait,         // the user reads: the program runs on its own for a while
  kRestart,      // the workspace saved, the program ended and started again
  kLanguage,     // Tools > Connection Setting, another interface language, OK
  kLine,         // the terminal's Disconnect or Connect, or the server drops the line
  // Only in the explorer's own tests.
  kPlantCrash,   // aborts once tokens 1, 2, 3 came in this order
  kPlantHang,    // blocks the user-interface thread for 3 s
  kPlantFreeze,  // every open page lets go of its live values (a page that stops updating)
};

struct Step {
  StepKind kind = StepKind::kWait;
  uint32_t a = 0, b = 0, c = 0, d = 0;
  // Written by hand in a kept case: the item of an action or context step
  // by its text (without '&'); the numbers pick one only where no item has
  // it (another language, a changed menu).
  std::string label{};
  bool operator==(const Step&) const = default;
};

// One line: the kind's name, its four numbers and its label in quotes, if
// any ("action 17 0 0 0", "context 0 300 200 0 \"New Monitor\"").
std::string FormatStep(const Step& step);
std::optional<Step> ParseStep(const std::string& line);

// A case: the seed it came from, the failure seen, its steps, the server's
// exchange clock at the start (empty: the explorer's trading morning), and
// whether the program starts with the demo's chart and monitor of moving
// codes, as a new user's first start shows them (every drawn road does, so
// the live values are watched from the first step).
struct Case {
  uint64_t seed = 0;
  std::string failure;
  std::vector<Step> steps;
  std::string clock{};
  bool demo = false;
};
std::string FormatCase(const Case& c);
// Lines starting with '#' are notes; "seed N", "failure TEXT" and "clock
// YYYY-MM-DDThh:mm:ss" lines, then one step per line. Empty when a line is
// not understood.
std::optional<Case> ParseCase(const std::string& text);

// The steps a seed draws. `planted` mixes in the test-only kinds.
std::vector<Step> DrawSteps(uint64_t seed, int count, bool planted);

// Delta debugging: the smallest sublist of `steps` (in order) for which
// `fails` still answers true, removing chunks while any removal still fails.
// `fails(steps)` is assumed true on entry.
std::vector<Step> Shrink(std::vector<Step> steps, const std::function<bool(const std::vector<Step>&)>& fails);

}  // namespace soak
