// A monitor row's detail sheet over twenty days of 25,000 transactions: the
// day replies arrive newest day first and are merged into the detail list,
// the volume distribution is built from it, and both size filters are
// applied to the transaction list and the distribution. The time column is
// the ms of one whole load; the goal is under 1 s.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_intraday.h"
#include "history/ticks/tick_list.h"
#include "pages/intraday/intra_sheet_data.h"
#include "pages/monitor/detail_ticks.h"

namespace {

constexpr int kDays = 20;
constexpr int kPerDay = 25000;

std::time_t DayStart(int daysBack) {
  std::tm parts{};
  parts.tm_year = 2025 - 1900;
  parts.tm_mon = 2;
  parts.tm_mday = 31 - daysBack;
  parts.tm_hour = 9;
  parts.tm_min = 30;
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

// One day's trades, oldest first, over five and a half hours.
std::unique_ptr<CTickList> Day(int daysBack) {
  auto list = std::make_unique<CTickList>("00005");
  const char sides[] = {'B', 'A', ' ', 'A', 'B'};
  const std::time_t start = DayStart(daysBack);
  for (int i = 0; i < kPerDay; ++i) {
    const double volume = 400.0 * (1 + (i * 7) % 23) * (i % 61 == 0 ? 50 : 1);
    list->AddTail(std::make_unique<CTickRecord>(62.0 + 0.05 * ((i * 13) % 21), volume, start + (i * 19800LL) / kPerDay,
                                                ' ', sides[i % 5]));
  }
  list->SetFinalBatch(1);
  return list;
}

// The sheet's pages as data: the transaction page keeps a count, the
// distribution page is the real one.
struct CountPage : CChartTickPage {
  size_t shown = 0;
  void AddTick(const CTickRecord&, int) override { ++shown; }
  void RefreshList() override {}
  void UpdateSummary() override {}
  void ClearTicks() override { shown = 0; }
  void LoadTicksNewestFirst(const CTickList& list) override { shown += static_cast<size_t>(list.GetCount()); }
  void SortTicks() override {}
};
struct DistPage : CChartVolDistPage {
  CIntraVolDist dist;
  void AddTick(const CTickRecord& tick, int) override { dist.AddTick(tick); }
  void OnNewTick(CTickList& list, const CTickRecord& tick) override { dist.OnNewTick(list, tick); }
  void AlignPriceDecimals() override { dist.AlignPriceDecimals(); }
  void Clear() override { dist.Clear(); }
  void BuildFromTicks(const CTickList& list) override { dist.BuildFromTicks(list); }
  void SetTickSource(CTickList& list) override { dist.SetTickSource(&list); }
  void UpdateTitle() override {}
};
struct Sheet : CChartIntraSheet {
  CountPage data;
  DistPage dist;
  void SetDayRange(int) override {}
  void SetTodayMode(bool) override {}
  void SetDate(const CTimeKey&) override {}
  int GetDayCount() const override { return kDays; }
  void SetSymbol(const std::string&) override {}
  bool IsSheetVisible() const override { return true; }
  void ShowOnTop() override {}
  int GetActivePage() const override { return kVolDistPage; }
  CChartTickPage& TransactionPage() override { return data; }
  CChartVolDistPage& VolDistPage() override { return dist; }
  void ResetQueue() override {}
};

// A page that is online on the first day with every symbol a stock of the
// tick-list market.
class Page final : public CNullMonitorDetailHost {
 public:
  explicit Page(::Sheet& sheet) : m_sheet(sheet) {}
  CChartIntraSheet* Sheet() override { return &m_sheet; }
  bool IsOnline() const override { return true; }
  std::optional<CTimeKey> ServerTime() const override { return CTimeKey::FromTime(DayStart(0)); }
  bool FindSymbol(const std::string&, int& market, std::string& code) const override {
    market = CMonitorDetailTicks::kTickListMarket;
    code = "00005";
    return true;
  }

 private:
  ::Sheet& m_sheet;
};

void BM_DetailTicks(benchmark::State& state) {
  std::vector<std::unique_ptr<CTickList>> days;
  for (int d = 0; d < kDays; ++d) days.push_back(Day(d));
  size_t rows = 0;
  for (auto _ : state) {
    Sheet sheet;
    CMonitorDetailTicks detail;
    detail.SetHost(std::make_unique<Page>(sheet));
    detail.OnIntradayData("00005");
    for (const auto& day : days) detail.OnTicksReceived(day.get());
    CChartVolumeFilter large{1, 20000, 0};
    detail.SetTradeFilter(&large);
    detail.SetTradeFilter2(&large);
    CChartVolumeFilter off{0, 0, 1};
    detail.SetTradeFilter2(&off);
    rows = sheet.dist.dist.Rows().size();
    benchmark::DoNotOptimize(rows);
    benchmark::DoNotOptimize(sheet.data.shown);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.SetItemsProcessed(state.iterations() * kDays * kPerDay);
}
BENCHMARK(BM_DetailTicks)->Unit(benchmark::kMillisecond);

}  // namespace
