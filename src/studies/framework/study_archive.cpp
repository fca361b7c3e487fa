#include "platform/archive.h"
#include "studies/framework/study.h"

// PLACEHOLDER (helper "base" replaces it): the study block of the chart file.
void CStudy::Serialize(CArchive& /*ar*/) {}
