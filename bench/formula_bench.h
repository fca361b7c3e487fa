// What the formula benchmarks share: a library of the built-in functions and
// a manager of one sample technique with its default parameters.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "formula/tech_formula.h"
#include "formula/tech_library.h"
#include "formula/tech_samples.h"

namespace formula_bench {

inline CTechLibrary& Library() {
  static CTechLibrary library;
  if (library.GetFunctionCount() == 0) library.RegisterFunctions();
  return library;
}

// Sample `n` (0 for CV1_MA to 5 for CV6_QSDD) and its manager.
struct SampleRun {
  std::unique_ptr<CTechnique> technique;
  std::unique_ptr<CTechManager> manager;
  explicit SampleRun(int n) {
    auto samples = MakeSampleTechniques();
    technique = std::move(samples[static_cast<size_t>(n)]);
    manager = std::make_unique<CTechManager>(technique.get(), &Library());
    std::map<std::string, std::string> inputs;
    for (const CTechParameter& p : technique->m_params)
      inputs[p.m_strName] = std::to_string(static_cast<int>(p.m_dDefault));
    manager->SetInputs(inputs);
  }
};

}  // namespace formula_bench
