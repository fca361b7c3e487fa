// The formula box's colouring of a 10 KB formula text with the built-in
// function names as keywords, as the editor colours after every keystroke
// (goal: under 2 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "formula/tech_highlighter.h"
#include "formula/tech_library.h"
#include "formula/tech_samples.h"

namespace {

// Builds a fixed text by repeating the sample formulas, then times the highlighter over all of it.
// The keywords are loaded once before the loop, so their cost stays out of the figure.
std::string TenKilobytes() {
  std::string text;
  const auto samples = MakeSampleTechniques();
  for (size_t n = 0; text.size() < 10 * 1024; ++n) {
    const CTechnique& t = *samples[n % samples.size()];
    text += "// " + t.GetName() + ": \"a quoted text\" /* and a block */\r\n";
    text += t.GetFormula() + "\r\n";
  }
  // The loop stops only after a whole sample has passed 10,240 bytes, so the excess is cut here,
  // possibly in the middle of a word.
  text.resize(10 * 1024);
  return text;
}

void Highlight(benchmark::State& state) {
  CTechLibrary library;
  library.RegisterFunctions();
  std::vector<std::string> names;
  library.GetFunctionNames(names);
  CFormulaHighlighter highlighter;
  std::string list;
  // Each name is followed by a comma, the last one included.
  for (const std::string& name : names) list += name + ",";
  highlighter.AddKeywords(list, 0xFF0000, 0);
  const std::string text = TenKilobytes();
  size_t ranges = 0;
  for (auto _ : state) {
    // The result is a new vector on every pass, so building and freeing it is part of the time.
    std::vector<CFormulaRange> out = highlighter.Highlight(text);
    ranges = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["ranges"] = static_cast<double>(ranges);
}

}  // namespace

BENCHMARK(Highlight)->Unit(benchmark::kMicrosecond);
