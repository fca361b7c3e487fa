// The parameter values an insert-study command edits before its study
// exists: which page serves the study's name id, and the variables that
// page's Apply writes into until the study is built from them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "studies/framework/study_params.h"

// The caller's variables of a new study's parameter page. Each page binds
// its targets to these slots in the order its SetParameters (or
// SetPeriods) lists them, per type of target: the first 16-bit unsigned
// target is `u16[0]`, the next `u16[1]`, and so on.
struct CNewStudyParamVars {
  std::array<uint16_t, 12> u16{};
  std::array<int16_t, 6> i16{};
  std::array<int32_t, 8> i32{};
  std::array<double, 3> f64{};
};

// Values of a new study's page that carry their own variables.
class CNewStudyParamHolder {
 public:
  virtual ~CNewStudyParamHolder() = default;
  CNewStudyParamVars m_vars;
};

// The values object of the page that serves `command`'s study (name id
// command + 731) in new-study mode, its targets bound to variables it owns;
// null for a command whose study has no parameter page (or no command).
std::unique_ptr<CStudyParamData> MakeNewStudyParamData(int command);

// The variables of values made by MakeNewStudyParamData; null for others.
const CNewStudyParamVars* GetNewStudyParamVars(const CStudyParamData& data);
