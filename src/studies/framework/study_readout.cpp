#include "studies/framework/study_readout.h"

#include <cstdint>

#include "chart/chart_data_wnd.h"
#include "studies/framework/study.h"

namespace {

// The moving averages that keep up to five periods list one row per period
// in use.
bool IsFivePeriodAverage(int type) { return type >= 501 && type <= 503; }

std::vector<IChartStudyReadout::Line> StudyLines(CChartStudy& chartStudy) {
  std::vector<IChartStudyReadout::Line> lines;
  auto* study = dynamic_cast<CStudy*>(&chartStudy);
  if (!study) return lines;
  study->BuildLineNames();
  const std::string title = study->GetTitle();
  auto add = [&](int line) {
    std::string label = study->GetLineName(line);
    lines.push_back({line, label.empty() ? title : label, study->GetLineColor(line)});
  };
  if (IsFivePeriodAverage(study->GetType())) {
    for (int slot = 0; slot < 5; ++slot)
      if (study->GetPeriod(slot) >= 1) add(slot);
  } else {
    for (int line = 0; line < study->GetLineCount() && line < kStudyMaxLines; ++line) add(line);
  }
  return lines;
}

// The framework's studies as the data list reads them.
class CStudyReadout final : public IChartStudyReadout {
 public:
  uint16_t InstanceId(CChartStudy& study) const override {
    auto* s = dynamic_cast<CStudy*>(&study);
    return s ? s->GetInstanceId() : 0;
  }
  std::vector<Line> Lines(CChartStudy& study) const override { return StudyLines(study); }
  bool Value(CChartStudy& study, int line, int32_t bar, double& value) const override {
    auto* s = dynamic_cast<CStudy*>(&study);
    int exact = -1;
    if (!s || line < 0 || line >= kStudyMaxLines || !s->FindBarIndexExact(line, bar, exact)) return false;
    // A displaced line may have no point left for the bar.
    const int64_t position = static_cast<int64_t>(exact) - s->GetDisplacement();
    if (position < 0 || position >= static_cast<int64_t>(s->GetValues(line).size())) return false;
    value = s->GetValueAt(line, bar);
    return true;
  }
};

}  // namespace

void InstallStudyReadout() {
  static const CStudyReadout readout;
  SetChartStudyReadout(&readout);
}
