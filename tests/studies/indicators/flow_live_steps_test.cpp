// The live steps the volume and flow studies share: the newest bar changing
// in place again and again must each time leave the lines of a full
// recompute, and the next bar must step on from its last values.
#include <gtest/gtest.h>

#include "history/series/price_series.h"
#include "studies/indicators/study_bias.h"
#include "studies/indicators/study_dpo.h"
#include "studies/indicators/study_mfi.h"
#include "studies/indicators/study_mi.h"
#include "studies/indicators/study_nvi.h"
#include "studies/indicators/study_proc.h"
#include "studies/indicators/study_pvt.h"
#include "studies/indicators/study_sd.h"
#include "studies/indicators/study_vhf.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

std::unique_ptr<CPriceSeries> Bars(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double close = 50.0 + (i * 17 % 11) - (i % 4 == 0 ? 2.5 : 0.0);
    rows.push_back({close - 1, close + 2, close - 3, close, 300.0 + (i * 5 % 7) * 50, 0});
  }
  return MakeSeries(rows);
}

// The versions the newest bar passes through: a tick at the open, a spike,
// a bar of zero prices and volume, and the bar as it closes.
std::vector<CPriceBar> Versions(const CPriceBar& whole) {
  CPriceBar tick(whole);
  tick.SetHigh(whole.GetOpen());
  tick.SetLow(whole.GetOpen());
  tick.SetClose(whole.GetOpen());
  tick.SetVolume(whole.GetVolume() / 2);
  CPriceBar spike(whole);
  spike.SetHigh(whole.GetHigh() * 3);
  spike.SetClose(whole.GetClose() * 3);
  spike.SetVolume(whole.GetVolume() * 4);
  CPriceBar zero(whole);
  zero.SetOpen(0);
  zero.SetHigh(0);
  zero.SetLow(0);
  zero.SetClose(0);
  zero.SetVolume(0);
  return {tick, spike, zero, whole};
}

template <class Study, class... Args>
StudyMaker Maker(Args... args) {
  return [=](CPriceSeries& s) { return std::unique_ptr<CStudy>(new Study(nullptr, &s, 0, args...)); };
}

TEST(StudyFlowLiveSteps, NewestBarChangingAgainAndAgainEqualsAFullRecompute) {
  const std::pair<const char*, StudyMaker> makers[] = {
      {"NVI", Maker<CStudyNVI>(int16_t{CStudyNVI::kNegative})},
      {"PVI", Maker<CStudyNVI>(int16_t{CStudyNVI::kPositive})},
      {"PVT", Maker<CStudyPVT>()},
      {"SD", Maker<CStudySD>(uint16_t{5}, int32_t{2})},
      {"VHF", Maker<CStudyVHF>(uint16_t{4})},
      {"MFI", Maker<CStudyMFI>(uint16_t{5})},
      {"MI", Maker<CStudyMI>(uint16_t{3})},
      {"BIAS", Maker<CStudyBIAS>(uint16_t{5}, uint16_t{0})},
      {"6-12BIAS", Maker<CStudyBIAS>(uint16_t{6}, uint16_t{12})},
      {"DPO", Maker<CStudyDPO>(uint16_t{6})},
      // Two lines: the average line is cut back with the change line.
      {"PROC with its average",
       Maker<CStudyPROC>(uint16_t{3}, int32_t{CStudyPROC::kPercent}, int16_t{CStudyPROC::kPriceROC},
                         int16_t{CStudyPROC::kNoSmoothing}, uint16_t{4}, int32_t{1})},
      {"PROC smoothed in points",
       Maker<CStudyPROC>(uint16_t{3}, int32_t{CStudyPROC::kPoints}, int16_t{CStudyPROC::kPriceROC},
                         int16_t{CStudyPROC::kExponential}, uint16_t{2}, int32_t{1})},
  };
  const auto bars = Bars(32);
  const int32_t last = bars->GetBarCount() - 2;
  for (const auto& [name, make] : makers) {
    SCOPED_TRACE(name);
    auto growing = CopyFirstBars(*bars, last);
    std::unique_ptr<CStudy> live = make(*growing);
    live->SetStudyData();
    auto expectRecomputed = [&](const std::string& step) {
      std::unique_ptr<CStudy> full = make(*growing);
      full->SetStudyData();
      EXPECT_EQ(detail::CompareLines(*live, *full, 1e-9), "") << step;
      // The line must hold points, or the comparison shows nothing.
      EXPECT_FALSE(full->GetValues(0).empty()) << step;
    };
    const std::vector<CPriceBar> versions = Versions(*bars->PeekBar(last));
    live->AddBar(versions[0], last);
    growing->AddBar(std::make_unique<CPriceBar>(versions[0]));
    expectRecomputed("AddBar");
    for (size_t v = 1; v < versions.size(); ++v) {
      *growing->GetLastBar() = versions[v];
      live->UpdateLastBar();
      expectRecomputed("UpdateLastBar to version " + std::to_string(v));
    }
    const CPriceBar& next = *bars->PeekBar(last + 1);
    live->AddBar(next, last + 1);
    growing->AddBar(std::make_unique<CPriceBar>(next));
    expectRecomputed("AddBar after the changes");
  }
}
}  // namespace CV_TEST_NS
