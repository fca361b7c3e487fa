// The application's start installs the host map's web fetcher and its end
// withdraws it; a fetcher already set (a test's) is left alone.
#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"
#include "link/client/host_map.h"
#include "link/ui/host_map_fetcher.h"

namespace CV_TEST_NS {

using apptest::AppTest;

TEST_F(AppTest, StartInstallsTheHostMapFetcherAndExitRemovesIt) {
  ASSERT_EQ(GetHostMapFetcher(), nullptr);
  CCorvantiApp& app = MakeApp();
  ASSERT_TRUE(app.InitInstance());
  auto* fetcher = dynamic_cast<CHostMapHttpsFetcher*>(GetHostMapFetcher());
  ASSERT_NE(fetcher, nullptr);

  // It answers on the event loop; an address that is not HTTPS gets no
  // transfer at all.
  int status = -1;
  std::string body = "untouched";
  fetcher->Fetch("http://hosts.example/map.txt", [&](int s, std::string b) {
    status = s;
    body = std::move(b);
  });
  EXPECT_EQ(status, -1);
  ASSERT_TRUE(Until([&] { return status != -1; }));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(body, "");

  apps.clear();
  EXPECT_EQ(GetHostMapFetcher(), nullptr);
}

TEST_F(AppTest, FetcherSetBeforeStartIsKept) {
  class Fixed : public CHostMapFetcher {
   public:
    void Fetch(const std::string&, Done done) override { done(200, "map"); }
  } fixed;
  SetHostMapFetcher(&fixed);
  CCorvantiApp& app = MakeApp();
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(GetHostMapFetcher(), &fixed);
  apps.clear();
  EXPECT_EQ(GetHostMapFetcher(), &fixed);
  SetHostMapFetcher(nullptr);
}

}  // namespace CV_TEST_NS
