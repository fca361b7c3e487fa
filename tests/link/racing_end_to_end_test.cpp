// The racing data objects made at login, against the loopback quote server's
// race meeting over real TCP: the objects find the racing symbols, subscribe
// their records and fields, and push the texts the pages show. Expected
// values come from the meeting's rules (tools/quote-server/README.md).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "history/racing/racing_data.h"

namespace clienttest {
namespace CV_TEST_NS {

// The meeting's rules, as the server's README gives them.
double WinOdds(int race, int horse) { return 2.0 + ((race * 5 + horse * 3) % 17) * 0.5; }
double Matrix(int race, int cell) {
  const int row = (cell - 1) / 14 + 1, column = (cell - 1) % 14 + 1;
  return 1.0 + ((row * column + race) % 40) * 0.5;
}
double Jcw(int race, int index) { return 1.5 + ((race + index * 7) % 13) * 0.5; }
int Selection(int race, int which) {
  const int first[4] = {3, 7, 5, 9};
  return (first[which] + race - 1) % 14 + 1;
}

std::string F1(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

struct Heard {
  std::vector<std::string> keys;
  std::vector<std::string> texts;
};

class PageGadget : public CNullWatcher {
 public:
  PageGadget(int32_t id, std::shared_ptr<Heard> heard) : CNullWatcher(id), m_heard(std::move(heard)) {}
  int OnItemValue(const std::string& key, uint16_t, int, const std::string& text) override {
    m_heard->keys.push_back(key);
    m_heard->texts.push_back(text);
    return 0;
  }

 private:
  std::shared_ptr<Heard> m_heard;
};

bool Has(const Heard& h, const std::string& text) {
  for (const std::string& t : h.texts)
    if (t == text) return true;
  return false;
}

TEST_F(EndToEndTest, RacingObjectsShowTheMeeting) {
  const unsigned tcpPort = StartServer({"--max-seconds", "60", "--tick-ms", "0", "--clock", "2025-03-14T12:30:00"});
  ASSERT_GT(tcpPort, 0u);
  ASSERT_TRUE(ConnectAndLogin(tcpPort));
  CHorseOddsData* odds = GetHorseOddsData();
  CHorsePairData* pairs = GetHorsePairData();
  CHorseRaceData* race = GetHorseRaceData(0);
  CHorseShareTable* shares = GetHorseShareTable();
  ASSERT_TRUE(odds && pairs && race && shares);

  // Race 3's W pool: horse 5's odds in slot 501.
  auto win = std::make_shared<Heard>();
  odds->Watch("R3W.1", 501, std::make_unique<PageGadget>(7001, win));
  std::string odds5 = F1(WinOdds(3, 5));
  odds5.resize(5, ' ');
  ASSERT_TRUE(PumpUntil([&] { return Has(*win, odds5); })) << (win->texts.empty() ? "" : win->texts.back());

  // Cell 16 of race 3: row 2, column 2, against horse 2 of races 3 and 4.
  auto cell = std::make_shared<Heard>();
  pairs->Watch("R3A", 16, std::make_unique<PageGadget>(7002, cell));
  const double estimate = WinOdds(3, 2) * WinOdds(4, 2) * 0.1;
  const std::string cellText = F1(Matrix(3, 16)) + "|" + F1((Matrix(3, 16) - estimate) / estimate * 100);
  ASSERT_TRUE(PumpUntil([&] { return Has(*cell, cellText); })) << (cell->texts.empty() ? "" : cell->texts.back());

  // Race data: the first selection's name and its "JCWOTN" estimate of column 1.
  auto name = std::make_shared<Heard>();
  auto estimateOne = std::make_shared<Heard>();
  race->Watch("R3A", 206, std::make_unique<PageGadget>(7003, name));
  race->Watch("R3A", 150, std::make_unique<PageGadget>(7004, estimateOne));
  const int i0 = Selection(3, 0);
  char expectedName[16];
  std::snprintf(expectedName, sizeof expectedName, "R3H%02d EN", i0);
  const std::string jcwText = F1(Jcw(3, 0) * WinOdds(3, i0) * 0.1);
  ASSERT_TRUE(PumpUntil([&] { return Has(*name, expectedName) && Has(*estimateOne, jcwText); }))
      << (name->texts.empty() ? "" : name->texts.back()) << " / "
      << (estimateOne->texts.empty() ? "" : estimateOne->texts.back());

  // Horse 5's share of race 3's W pool: 10,000 × 8 of 10,000 × (105 + 14 × 3).
  auto share = std::make_shared<Heard>();
  shares->StartWatching("R3W", 5, std::make_unique<PageGadget>(7005, share));
  ASSERT_TRUE(PumpUntil([&] { return Has(*share, "5.44"); })) << (share->texts.empty() ? "" : share->texts.back());

  // Everything it asked for the server had.
  EXPECT_TRUE(ServerComplaints().empty()) << ServerComplaints().front();
}

}  // namespace CV_TEST_NS
}  // namespace clienttest
