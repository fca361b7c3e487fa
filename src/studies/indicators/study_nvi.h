// The Negative and Positive Volume Index, one class told apart by its kind:
// an index from 1000 that follows the relative price change only on bars
// whose volume fell (negative) or rose (positive).
#pragma once

#include <cstdint>

#include <cstdint>
#include <memory>
#include <string>

#include "studies/indicators/study_common.h"
#include "studies/indicators/study_flow_common.h"

class CStudyNVI : public CStudyPriceVolume {
 public:
  enum Kind : int16_t { kNegative = 0, kPositive = 1 };

  explicit CStudyNVI(int16_t kind = kNegative);
  CStudyNVI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, int16_t kind);

  std::string GetTitle() const override;
  int GetNameId() const override { return m_kind == kPositive ? 11587 : 11586; }

  // For the study factory: each kind with its built-in parameters, empty
  // for a chart file (the page's price goes in by ApplyNew).
  static std::unique_ptr<CStudy> MakeNegative(CChart* chart, CPriceSeries* series, int kind);
  static std::unique_ptr<CStudy> MakePositive(CChart* chart, CPriceSeries* series, int kind);
  static std::unique_ptr<CStudy> EmptyNegative();
  static std::unique_ptr<CStudy> EmptyPositive();

  int16_t GetKind() const { return m_kind; }
  static constexpr double kStartIndex = 1000.0;

 protected:
  double StartValue() const override { return kStartIndex; }
  bool NextValue(const Bar& bar, double& index) const override { return Next(bar, index); }
  int32_t StepBars(const double* prices, const double* volumes, int32_t from, int32_t last, double& value,
                   double* out) const override;

 private:
  void Init(int16_t kind);
  bool Next(const Bar& bar, double& index) const {
    return m_kind == kPositive ? NextOf<kPositive>(bar, index) : NextOf<kNegative>(bar, index);
  }
  template <int16_t Kind>
  static bool NextOf(const Bar& bar, double& index) {
    const bool moves = Kind == kPositive ? bar.volume > bar.previousVolume : bar.volume < bar.previousVolume;
    // A previous price of 0 gives no relative change: no point, and the
    // index goes on unchanged.
    if (bar.previousPrice == 0.0) [[unlikely]]
      return !moves;
    // The growth is taken whatever the volume, and is exactly 1 where the
    // volume did not move the index: a step then waits on one
    // multiplication and no branch.
    const double change = (bar.price - bar.previousPrice) / bar.previousPrice;
    index = index * (1.0 + KeepIf(moves, change));
    return true;
  }

  // StepBars for one kind: the growths of a block of bars several to an
  // instruction, then the index through them; bars whose previous price is
  // 0, and the rest of their block, one at a time as NextOf takes them.
  template <int16_t Kind>
  static int32_t StepBarsInBlocks(const double* prices, const double* volumes, int32_t from, int32_t last,
                                  double& value, double* out);

  int16_t m_kind = kNegative;
};
