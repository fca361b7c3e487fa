// Pair data: each matrix cell with its difference from the estimate built
// from the row's and the column's per-horse values.
#include <gtest/gtest.h>

#include "history/racing/horse_pair_data.h"
#include "racing_fixture.h"

namespace racingtest {
namespace CV_TEST_NS {

class PairTest : public RacingFixture {
 protected:
  void SetUp() override {
    RacingFixture::SetUp();
    AddMeeting(3, 4);
    owned = std::make_unique<CHorsePairData>();
  }
  void TearDown() override {
    owned.reset();
    RacingFixture::TearDown();
  }
  static std::string Num(double v) { return std::to_string(v); }
  // Every input of race 3: H[3][i] = 1 + i, H[4][i] = 2 + i, D[3][k] = k / 10.
  void FillRace3() {
    for (int i = 0; i < 14; ++i) {
      SendRecord(RaceItem(3) + 568 + 2 * i, Num(1 + i));
      SendRecord(RaceItem(4) + 568 + 2 * i, Num(2 + i));
    }
    for (int k = 1; k <= 196; ++k) SendRecord(MatrixItem(3) + k, Num(k / 10.0));
  }
  std::unique_ptr<CHorsePairData> owned;
  CHorsePairData& pairs() { return *owned; }
};

TEST_F(PairTest, CellTextAndItsInputs) {
  EXPECT_EQ(CHorsePairData::CellText(1.5, 2.0 * 5.0 * 0.1), "1.5|50.0");
  EXPECT_EQ(CHorsePairData::CellText(1.5, 0), "1.5|SCR") << "a scratched horse leaves no estimate";
  auto log = std::make_shared<GadgetLog>();
  pairs().Watch("R3A", 16, MakeGadget(1, log));
  SendRecord(RaceItem(3) + 568 + 2, "2.0");  // H[3][1]: row 2
  SendRecord(MatrixItem(3) + 16, "1.5");
  EXPECT_TRUE(log->calls.empty()) << "the column's value is missing";
  SendRecord(RaceItem(4) + 568 + 2, "5.0");  // H[4][1]: column 2
  ASSERT_EQ(log->Texts(), std::vector<std::string>{"1.5|50.0"});
  EXPECT_EQ(log->calls[0].kind, 2);
  SendRecord(RaceItem(4) + 568 + 2, "0");
  EXPECT_EQ(log->calls.back().text, "1.5|SCR");
  // A number that is not finite is no value: nothing changes, nothing is sent.
  const size_t before = log->calls.size();
  SendRecord(MatrixItem(3) + 16, "1e999");
  SendRecord(RaceItem(3) + 568 + 2, "nan");
  EXPECT_EQ(log->calls.size(), before);
}

TEST_F(PairTest, AHorseValueSendsItsRowOrItsColumn) {
  std::vector<std::shared_ptr<GadgetLog>> logs(197);
  for (int k = 1; k <= 196; ++k) {
    logs[k] = std::make_shared<GadgetLog>();
    pairs().Watch("R3A", k, MakeGadget(1, logs[k], k));
  }
  FillRace3();
  for (int k = 1; k <= 196; ++k) {
    ASSERT_FALSE(logs[k]->calls.empty()) << "cell " << k;
    logs[k]->Clear();
  }
  // H[4][1]: the column 2 of race 3.
  SendRecord(RaceItem(4) + 570, "4.0");
  for (int k = 1; k <= 196; ++k) EXPECT_EQ(logs[k]->calls.size(), (k - 1) % 14 == 1 ? 1u : 0u) << k;
  // Cell 30 (row 3, column 2): 3.0, against 3 × 4 × 0.1 = 1.2.
  EXPECT_EQ(logs[30]->calls[0].text, "3.0|150.0");
  for (auto& l : logs)
    if (l) l->Clear();
  // H[3][1]: the row 2 of race 3.
  SendRecord(RaceItem(3) + 570, "3.0");
  for (int k = 1; k <= 196; ++k) EXPECT_EQ(logs[k]->calls.size(), (k - 1) / 14 == 1 ? 1u : 0u) << k;
}

TEST_F(PairTest, GetPercentNeedsTheRaceMatrix) {
  pairs().Watch("R3A", 200, MakeGadget(1, std::make_shared<GadgetLog>()));  // a number that is no cell
  SendRecord(RaceItem(3) + 570, "2.0");
  SendRecord(RaceItem(4) + 570, "5.0");
  double diff = -1;
  EXPECT_EQ(pairs().GetPercent(3, 1, 1, 1.5, diff), 0) << "no matrix value of race 3 yet";
  SendRecord(MatrixItem(3) + 1, "1.0");
  ASSERT_EQ(pairs().GetPercent(3, 1, 1, 1.5, diff), 1);
  EXPECT_DOUBLE_EQ(diff, 50.0);
  EXPECT_EQ(pairs().GetPercent(3, 2, 1, 1.5, diff), 0) << "H[3][2] missing";
  SendRecord(RaceItem(4) + 570, "0");
  EXPECT_EQ(pairs().GetPercent(3, 1, 1, 1.5, diff), 0) << "estimate 0";
}

TEST_F(PairTest, ValuesStayAfterTheReleaseAndServeTheNextGadget) {
  pairs().Watch("R3A", 16, MakeGadget(1, std::make_shared<GadgetLog>()));
  FillRace3();
  pairs().Unwatch("R3A", 16, Probe(1));
  EXPECT_EQ(pairs().GetItemSubscriptionCount(), 0);
  auto log = std::make_shared<GadgetLog>();
  pairs().Watch("R3A", 16, MakeGadget(2, log));
  // Cell 16: 1.6 against 2 × 3 × 0.1 = 0.6.
  ASSERT_FALSE(log->calls.empty());
  EXPECT_EQ(log->calls.back().text, "1.6|166.7");
  EXPECT_EQ(log->calls.back().kind, 0);
}

}  // namespace CV_TEST_NS
}  // namespace racingtest
