/*
 * Shared pieces for studies set by one period: storing it, writing the legend, building the title
 * and binding the parameter page. CStudyPeriodForm::Serialize handles the base block before the
 * period word in both directions, which keeps reading and writing in step.
 */
#include "studies/indicators/study_oneperiod.h"

#include <cmath>
#include <cstdio>

#include "platform/archive.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_sma.h"

void SerializeOnePeriod(CArchive& ar, uint16_t& period) {
  if (ar.IsStoring())
    ar.WriteWord(period);
  else
    period = ar.ReadWord();
}

int MultiLineLegendPlaces(double value) { return LegendPlacesOverPowers(value, 6); }

std::string MultiLineLegendValue(double value) {
  // The largest double has 309 digits before the point, so any finite value fits with its
  // decimals.
  char text[400];
  std::snprintf(text, sizeof text, "  %.*f", MultiLineLegendPlaces(value), value);
  return text;
}

void DrawMultiLineLegend(CStudy& study, CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  dc.Save();
  std::string prefix = study.GetTitle();
  for (int k = 0; k < study.GetLineCount(); ++k) {
    if (study.GetLineType(k) == 5) continue;
    const CStudyValueArray& line = study.GetValues(k);
    if (!useBar && line.empty()) continue;
    const double value = useBar ? study.GetValueAt(k, bar) : line.back().value;
    const std::string text = prefix + MultiLineLegendValue(value) + "  ";
    prefix.clear();
    dc.SetTextColor(study.GetLineColor(k));
    dc.TextOut(x, y, text);
    x += dc.GetTextExtent(text).cx;
  }
  // If all lines were skipped, the title is not written either. x is not moved past these blanks.
  dc.TextOut(x, y, "     ");
  dc.Restore();
}

void CStudyPeriodForm::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  SerializeOnePeriod(ar, m_periods[0]);
}

namespace oneperiod {

std::string Title(const CStudy& study, const char* name, uint16_t n) {
  if (!study.GetChart()) return "N/A";
  char text[64];
  std::snprintf(text, sizeof text, "%s(%d)", name, n);
  return text;
}

std::unique_ptr<CStudyParamData> MakePage(CStudy& study, uint16_t& n, double& scratch) {
  auto page = std::make_unique<CStdBOLBParaData>(&study, study.GetNameId(), false);
  // The page is handed the addresses of n and scratch, so both have to outlive it.
  page->SetParameters(&n, &scratch);
  return page;
}

void FillDefault(CStudyParamData& page, uint16_t& n, uint16_t value) {
  // With a matching page only the page's own copy gets the default; n stays as it is.
  if (auto* bolb = dynamic_cast<CStdBOLBParaData*>(&page)) {
    bolb->m_period = value;
    return;
  }
  n = value;
}

}  // namespace oneperiod
