// Letting go of series and closing the view against the real history
// manager: nothing the manager holds may point at a series or a view that
// is gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chart/chart_view.h"
#include "chart/chart_view_loader.h"
#include "history/managers_fixture.h"
#include "panes_test_util.h"
#include "shell/view/view_client.h"

namespace CV_TEST_NS {

using mgrtest::K;

class ChartClient : public CViewDataClient {
 public:
  ~ChartClient() override { CloseData(); }
  const char* GetRunTimeClassName() const override { return "CCorvantiViewChart"; }
};

class PanesReleaseTest : public mgrtest::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    AddSymbol("HSBC", "36E");
    AddSymbol("CKH", "36F");
    AddSymbol("HKEX", "36G");
    client = std::make_unique<ChartClient>();
    ASSERT_TRUE(client->HasDataClientId());
  }
  void TearDown() override {
    client.reset();
    ManagerFixture::TearDown();
  }

  // A history request of the view's slot, as the loading side makes it.
  int RequestFor(int slot, const std::string& symbol) {
    CHistoryQuery q;
    q.symbol = symbol;
    q.period = CBarPeriod(kPeriodDaily);
    q.start = K(2024, 1, 1);
    q.end = K(2025, 1, 15);
    q.count = 300;
    q.owner =
        std::make_unique<CCorvantiViewWatcher>(client->GetDataClientId(), client.get(), static_cast<uint16_t>(slot), 0);
    return history->Request(std::move(q));
  }

  // A loaded series registered with the manager, with `pending` requests
  // still counted on it.
  std::unique_ptr<CPriceSeries> Loaded(const std::string& symbol, int pending) {
    auto series = MakeSeries(symbol, CBarPeriod(kPeriodDaily), {{K(2025, 1, 13), 10.0}, {K(2025, 1, 14), 11.0}});
    for (int i = 0; i < pending; ++i) series->AddPendingRequest();
    history->RequestSeries(series.get(), 1);
    return series;
  }

  std::unique_ptr<ChartClient> client;
};

TEST_F(PanesReleaseTest, ASeriesWithRequestsOutstandingIsCancelledRemovedAndDeleted) {
  CCorvantiViewChart view;
  view.SetDataClient(client.get());
  const int other = RequestFor(0, "CKH");
  const int mine = RequestFor(1, "HSBC");
  ASSERT_GE(mine, 100);
  auto series = Loaded("HSBC", 2);  // one more block still to come
  const std::string key = series->GetKey();
  ASSERT_EQ(history->GetRegisteredCount(key), 1);
  ASSERT_TRUE(view.SetSeriesSymbol(1, "HSBC"));
  view.SetSeries(1, std::move(series));

  view.ReleaseSeries(1);
  EXPECT_EQ(view.GetSeries(1), nullptr);
  EXPECT_FALSE(history->IsPending(mine));
  EXPECT_TRUE(history->IsPending(other));  // another slot's load goes on
  EXPECT_EQ(history->GetRegisteredCount(key), 0);
  // The reply of the cancelled request finds nothing to fill.
  history->CompleteRequest(mine);
  EXPECT_TRUE(history->IsPending(other));
}

TEST_F(PanesReleaseTest, AFinishedOrStaleSeriesLeavesTheManagerToo) {
  for (bool stale : {false, true}) {
    CCorvantiViewChart view;
    view.SetDataClient(client.get());
    auto series = Loaded("HSBC", 1);
    const std::string key = series->GetKey();
    view.SetSeries(0, std::move(series));
    view.Loading().SetSeriesStale(0, stale);
    view.ReleaseSeries(0);
    EXPECT_EQ(view.GetSeries(0), nullptr);
    EXPECT_FALSE(view.IsSeriesStale(0));
    EXPECT_EQ(history->GetRegisteredCount(key), 0) << stale;
  }
}

TEST_F(PanesReleaseTest, ClosingWhileThreeSeriesLoadCancelsEveryRequest) {
  int ids[3] = {};
  std::string keys[3];
  {
    CCorvantiViewChart view;
    view.SetDataClient(client.get());
    const char* symbols[3] = {"HSBC", "CKH", "HKEX"};
    for (int n = 0; n < 3; ++n) {
      ids[n] = RequestFor(n, symbols[n]);
      ASSERT_GE(ids[n], 100);
      auto series = Loaded(symbols[n], 1);
      keys[n] = series->GetKey();
      ASSERT_TRUE(view.SetSeriesSymbol(n, symbols[n]));
      view.SetSeries(n, std::move(series));
    }
    ASSERT_EQ(history->GetOutstandingCount(), 3);
  }
  // The page view itself is still open: the chart cancelled on its own.
  for (int n = 0; n < 3; ++n) {
    EXPECT_FALSE(history->IsPending(ids[n])) << n;
    EXPECT_EQ(history->GetRegisteredCount(keys[n]), 0) << n;
    history->CompleteRequest(ids[n]);
  }
  EXPECT_EQ(history->GetOutstandingCount(), 0);
}

TEST_F(PanesReleaseTest, ClosingStopsRecordersAndLeavesTheLoadingList) {
  panestest::RecordingSource source;
  {
    CCorvantiViewChart view;
    view.SetDataSource(&source);
    ASSERT_TRUE(view.SetSeriesSymbol(0, "HSBC"));
    view.SetSeries(0, MakeSeries("HSBC", CBarPeriod(kPeriodDaily), {{K(2025, 1, 14), 11.0}}));
  }
  // The loading side cancels slot by slot, then whatever else the view asked for.
  EXPECT_EQ(source.log,
            (std::vector<std::string>{"recorder 0/0", "recorder 0/1", "cancel 0", "cancel 1", "cancel 2", "cancel all",
                                      "live 0 HSBC", "recorder 0/0", "recorder 0/1", "remove", "loading"}));
}

}  // namespace CV_TEST_NS
