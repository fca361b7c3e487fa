// A stock of the local market against the loopback quote server: its record,
// its queue fields as the intraday page reads them (five levels separated by
// '/'), its transactions with their sides and 'D' marks, and the first line
// of its live transaction item (item id + 25).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "history/ticks/tick_request_manager.h"
#include "store/symbols/symbol_record.h"

namespace clienttest {
namespace CV_TEST_NS {

struct QueueLog {
  std::map<int, std::string> last;  // field id -> latest value
  std::vector<int> kinds;
  int records = 0;
  int32_t itemId = 0;
  uint16_t marketId = 0;
  std::string altCode;
  std::vector<CTickRecord> ticks;
  bool ended = false;
};

class QueueWatcher : public CNullWatcher {
 public:
  QueueWatcher(int32_t id, std::shared_ptr<QueueLog> log, int field)
      : CNullWatcher(id), m_log(std::move(log)), m_field(field) {}
  int OnItemValue(const std::string&, uint16_t, int kind, const std::string& value) override {
    if (value.empty()) return 0;
    m_log->last[m_field] = value;
    m_log->kinds.push_back(kind);
    return 0;
  }
  int OnItemRecord(CSymbolRecord* record) override {
    if (record && record->IsComplete()) {
      ++m_log->records;
      m_log->itemId = record->GetItemId();
      m_log->marketId = record->GetMarketId();
      m_log->altCode = record->GetAltCode();
    }
    return 0;
  }
  int OnSymbolNotice(CTickList* list) override {
    if (!list) return 0;
    for (int32_t i = 0; i < list->GetCount(); ++i) m_log->ticks.push_back(*list->PeekTick(i));
    if (list->IsFinalBatch()) m_log->ended = true;
    return 0;
  }

 private:
  std::shared_ptr<QueueLog> m_log;
  int m_field;
};

// The first five '/'-separated parts of a level list.
std::vector<std::string> FiveLevels(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (out.size() < 5) {
    const size_t slash = text.find('/', start);
    out.push_back(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return out;
}

TEST_F(EndToEndTest, LocalStockQueueTransactionsAndLiveLine) {
  const unsigned tcpPort = StartServer({"--max-seconds", "30", "--tick-ms", "0", "--clock", "2025-03-14T09:30:05"});
  ASSERT_GT(tcpPort, 0u);
  ASSERT_TRUE(ConnectAndLogin(tcpPort));
  auto log = std::make_shared<QueueLog>();
  int32_t view = 2000;
  GetSymbolDirectory()->RequestSymbol("03988", std::make_unique<QueueWatcher>(view++, log, 0));
  ASSERT_TRUE(PumpUntil([&] { return log->records == 1; }));
  EXPECT_EQ(log->marketId, 3);
  EXPECT_EQ(log->itemId, 3101);

  // The fourteen queue fields the page watches.
  const int fields[] = {129, 130, 156, 157, 158, 159, 191, 192, 193, 194, 195, 196, 197, 198};
  for (int f : fields)
    ASSERT_GE(GetQuoteItemTable()->WatchField("03988", f, std::make_unique<QueueWatcher>(view++, log, f)), 0) << f;
  ASSERT_GE(GetQuoteItemTable()->WatchItem(log->itemId + 25, std::make_unique<QueueWatcher>(view++, log, 25)), 0);
  ASSERT_TRUE(PumpUntil([&] {
    if (!log->last.count(25)) return false;
    for (int f : fields)
      if (!log->last.count(f)) return false;
    // The level lists are complete once their deeper levels arrived.
    return FiveLevels(log->last[156]).size() == 5 && FiveLevels(log->last[158]).size() == 5 &&
           FiveLevels(log->last[157]).size() == 5 && FiveLevels(log->last[159]).size() == 5 &&
           FiveLevels(log->last[156])[4] == "1" && FiveLevels(log->last[158])[4] == "9000" &&
           FiveLevels(log->last[157])[4] == "8" && FiveLevels(log->last[159])[4] == "3000";
  }));
  // Still prices: last 3.85, a tick of 0.01 between the levels.
  const std::map<int, std::string> prices = {{129, "3.84"}, {130, "3.86"}, {191, "3.83"}, {192, "3.87"}, {193, "3.82"},
                                             {194, "3.88"}, {195, "3.81"}, {196, "3.89"}, {197, "3.80"}, {198, "3.90"}};
  for (const auto& [field, price] : prices) EXPECT_EQ(log->last[field], price) << field;
  EXPECT_EQ(FiveLevels(log->last[156]), (std::vector<std::string>{"5", "8", "3", "6", "1"}));
  EXPECT_EQ(FiveLevels(log->last[157]), (std::vector<std::string>{"4", "7", "2", "5", "8"}));
  EXPECT_EQ(FiveLevels(log->last[158]), (std::vector<std::string>{"8000", "6000", "4000", "2000", "9000"}));
  EXPECT_EQ(FiveLevels(log->last[159]), (std::vector<std::string>{"2000", "9000", "7000", "5000", "3000"}));

  // The live item's first value is the last trade as a transaction line.
  const CTickRecord live(log->last[25], CTimeKey(2025, 3, 14, 12, 0, 0).GetTime(0));
  EXPECT_DOUBLE_EQ(live.GetPrice(), 3.85) << log->last[25];
  EXPECT_DOUBLE_EQ(live.GetVolume(), 1000) << log->last[25];
  EXPECT_EQ(live.GetDateTimeText().substr(0, 12), "14/03 09:30:") << log->last[25];

  // The previous day's transactions under the alternate code: both sides,
  // trades between them and a few marked 'D'.
  ASSERT_GE(GetTickRequestManager()->RequestTicks(log->altCode, CTimeKey(2025, 3, 13, 23, 59, 0),
                                                  std::make_unique<QueueWatcher>(view++, log, 0)),
            80);
  ASSERT_TRUE(PumpUntil([&] { return log->ended; }));
  ASSERT_EQ(log->ticks.size(), 500u);
  std::map<char, int> sides;
  int marked = 0;
  for (const CTickRecord& t : log->ticks) {
    ++sides[t.GetType()];
    marked += t.GetDateTimeText().back() == 'D';
  }
  EXPECT_GT(sides['A'], 100);
  EXPECT_GT(sides['B'], 100);
  EXPECT_GT(sides[' '], 20);
  EXPECT_GT(marked, 0);
  EXPECT_EQ(ServerComplaints(), std::vector<std::string>{});
}

}  // namespace CV_TEST_NS
}  // namespace clienttest
