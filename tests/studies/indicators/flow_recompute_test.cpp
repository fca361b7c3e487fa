// Every study of the group, recomputed over another symbol's bars, holds
// what a fresh study over those bars holds: nothing of the first stays.
#include <gtest/gtest.h>

#include "history/series/price_series.h"
#include "studies/indicators/study_factory.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

std::vector<Row> Rows(int count, double base, int step) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double close = base + (i * step % 17) * 0.75 - (i % 5 == 0 ? 2.0 : 0.0);
    rows.push_back({close - 0.5, close + 1.25, close - 1.5, close, 300.0 + (i * step % 7) * 50, 0});
  }
  return rows;
}

TEST(StudyGroupRecompute, AnotherSymbolLeavesNothingOfTheFirst) {
  auto first = MakeSeries(Rows(120, 80.0, 7));
  const struct {
    int type;
    int kind;
  } studies[] = {{524, 0}, {525, 0}, {526, 0}, {527, 0}, {528, 0}, {529, 0}, {530, 0}, {553, 0},
                 {531, 0}, {532, 0}, {533, 0}, {534, 0}, {535, 0}, {535, 1}, {535, 2}};
  // A shorter symbol, one too short for most periods, and none at all.
  for (int bars : {40, 12, 0}) {
    auto second = MakeSeries(Rows(bars, 15.0, 3));
    for (const auto& s : studies) {
      auto study = MakeStudy(s.type, s.kind, nullptr, first.get());
      ASSERT_NE(study, nullptr) << s.type;
      study->SetStudyData();
      study->SetSeries(second.get());
      study->SetStudyData();
      auto fresh = MakeStudy(s.type, s.kind, nullptr, second.get());
      fresh->SetStudyData();
      EXPECT_EQ(detail::CompareLines(*study, *fresh, 0.0), "")
          << "type " << s.type << " kind " << s.kind << ", " << bars << " bars";
    }
  }
}
}  // namespace CV_TEST_NS
