// Makes the study of a type code: for the insert-study commands and the
// chart's study panes (with its built-in parameters, then the page's
// values), for chart files (empty, for the archive to fill) and for the
// study copies between charts.
#pragma once

#include <cstdint>
#include <memory>

#include "studies/framework/study.h"

class CChart;
class CPriceSeries;
class CStudyParamData;
class IChartStudyMaker;
struct CNewStudyParamVars;

// One study type. `kind` tells apart studies that share a type code (the
// three BIAS kinds); every other type gets 0.
struct CStudyTypeInfo {
  int type = 0;
  // Bound to a pane's element and series, with the built-in parameters.
  std::unique_ptr<CStudy> (*make)(CChart* chart, CPriceSeries* series, int kind) = nullptr;
  // Empty, for a chart file's block to fill.
  std::unique_ptr<CStudy> (*makeEmpty)() = nullptr;
  // The new-study page's variables into the study (null: the page has none
  // or the study takes them as they are).
  void (*apply)(CStudy& study, const CNewStudyParamVars& vars) = nullptr;
};

// The entry of a type code; null for a type no class is built for.
const CStudyTypeInfo* FindStudyType(int type);

// The study of `type` bound to `chart` and `series`; null for an unknown
// type. A quiet study raises no notice and no sound.
std::unique_ptr<CStudy> MakeStudy(int type, int kind, CChart* chart, CPriceSeries* series, bool quiet = false);
std::unique_ptr<CStudy> MakeEmptyStudy(int type);
// The insert-study page's values into a study just made.
void ApplyNewStudyParams(CStudy& study, const CStudyParamData& params);

// The maker of the studies a chart's study-kind panes stand for, for whoever
// makes a chart view to hand it (a view has none of its own).
const IChartStudyMaker& IndicatorStudyMaker();
// Makes chart files and the study readout build their studies here.
void InstallStudyFactory();
