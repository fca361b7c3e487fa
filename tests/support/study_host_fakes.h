// The insert-study steps' host for tests: each answer the test fills
// replaces the null host's (no sheet, the study keeps its parameters).
#pragma once

#include <functional>

#include "studies/framework/study_commands.h"

namespace testsupport {

class StudyCommandHostFake : public IStudyCommandHost {
 public:
  std::function<bool(IChartStudyTarget& view, CStudyInsertInputs& inputs)> runSheet;
  std::function<void(CStudy& study, const CStudyParamData& params)> applyParams;

  bool RunSheet(IChartStudyTarget& view, CStudyInsertInputs& inputs) override {
    return runSheet ? runSheet(view, inputs) : false;
  }
  void ApplyParams(CStudy& study, const CStudyParamData& params) override {
    if (applyParams) applyParams(study, params);
  }
};

}  // namespace testsupport
