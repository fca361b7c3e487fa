// Intraday Momentum Index: the share, in percent, of the open-to-close
// movement of the last n bars that went upwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/framework/study.h"

class CPriceBar;
class CPriceSeries;

class CStudyIMI : public CStudy {
 public:
  CStudyIMI();
  CStudyIMI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override { return "IMI"; }
  void FillDefaultParams(CStudyParamData& page) override;
  uint16_t GetPeriod(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11634; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  void SetPeriod(uint16_t period) { m_periods[0] = period; }

  static constexpr uint16_t kDefaultPeriod = 7;
  static constexpr uint16_t kMaxPeriod = 10000;

  // Upward and downward open-to-close movement of a window of bars.
  struct Moves {
    double up = 0.0;
    double down = 0.0;
  };

 private:
  // The period when it can be computed (1 to 10000), else 0.
  uint16_t ValidPeriod() const;
  // The price field the page shows but this study does not keep.
  int32_t m_sheetPrice = -1;
  // The window ending at the newest bar and the one ending a bar before.
  Moves m_last;
  Moves m_before;
  // The moves of the window's bars while a full computation runs.
  std::vector<Moves> m_ring;
};
