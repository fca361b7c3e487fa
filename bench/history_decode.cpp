// One history request answered with 10,000 daily bars: the reply texts are
// split into records, each record read into a bar of the request's series,
// and the finished series handed to the requester.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "history/managers/history_manager.h"
#include "history/managers/history_reply.h"
#include "history/series/price_series.h"
#include "store/watchers/watcher.h"

namespace {

constexpr int kBars = 10000;
constexpr int kRecordsPerReply = 400;  // a reply text stays well inside one link frame

class Receiver : public CNullWatcher {
 public:
  Receiver(int32_t id, int32_t* bars) : CNullWatcher(id), m_bars(bars) {}
  int OnHistoryData(CPriceSeries* series) override {
    *m_bars = series ? series->GetBarCount() : -1;
    return 0;
  }

 private:
  int32_t* m_bars;
};

std::string Hex(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", v);
  return buf;
}

// The reply texts of request `id`: data texts of kRecordsPerReply records,
// then the end of data.
std::vector<std::string> MakeReplies(int id) {
  const std::string number = EncodeRequestNumber(id);
  std::vector<std::string> replies;
  std::string text;
  CTimeKey day(1990, 1, 1, 0, 0, -1);
  for (int i = 0; i < kBars; ++i) {
    if (i % kRecordsPerReply == 0) {
      if (!text.empty()) replies.push_back(text);
      text = "DT" + number + "+ ";
    } else {
      text += ' ';
    }
    const unsigned close = 10000 + (i * 37) % 2000;
    text += 'R';
    text += day.Format('D');
    text += " O" + Hex(close - 15) + "2 C" + Hex(close) + "2 H" + Hex(close + 40) + "2 L" + Hex(close - 40) + "2 V" +
            Hex(200 + i % 900) + "T T" + Hex(50 + i % 300) + "M";
    day.AddDay();
  }
  replies.push_back(text);
  replies.push_back("DT" + number + " ");
  return replies;
}

void BM_HistoryDecode(benchmark::State& state) {
  SetHistoryRequestIdCounterForTesting(0);
  const std::vector<std::string> replies = MakeReplies(100);
  size_t bytes = 0;
  for (const auto& r : replies) bytes += r.size();
  int32_t received = 0;
  for (auto _ : state) {
    CHistoryManager manager;
    SetHistoryRequestIdCounterForTesting(0);
    CHistoryQuery q;
    q.symbol = "HSBC";
    q.period = CBarPeriod(kPeriodDaily);
    q.end = CTimeKey(2025, 1, 15, 10, 36, -1);
    q.count = kBars;
    q.owner = std::make_unique<Receiver>(1, &received);
    manager.Request(std::move(q));
    for (const auto& r : replies) RouteHistoryReply(manager, r);
    benchmark::DoNotOptimize(received);
  }
  if (received != kBars) state.SkipWithError("the series did not arrive whole");
  state.SetItemsProcessed(state.iterations() * kBars);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_HistoryDecode)->Unit(benchmark::kMillisecond);

}  // namespace
