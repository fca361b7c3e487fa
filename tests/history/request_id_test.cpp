/*
 * Checks that a request id is the magnitude of a shared, incremented counter modulo 9999, so ids
 * stay within 0 to 9998 even when the counter wraps or several threads draw ids at once.
 */
#include "history/core/request_id.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace CV_TEST_NS {

TEST(RequestId, CountsUpModulo9999) {
  SetRequestIdCounterForTesting(0);
  EXPECT_EQ(NewRequestId(), 1);
  EXPECT_EQ(NewRequestId(), 2);
  SetRequestIdCounterForTesting(9997);
  EXPECT_EQ(NewRequestId(), 9998);
  EXPECT_EQ(NewRequestId(), 0);
  EXPECT_EQ(NewRequestId(), 1);
}

TEST(RequestId, NegativeCounterIsMadePositive) {
  SetRequestIdCounterForTesting(INT32_MAX - 1);
  EXPECT_EQ(NewRequestId(), INT32_MAX % 9999);
  // The counter wraps to INT32_MIN: its magnitude 2^31 is used.
  EXPECT_EQ(NewRequestId(), static_cast<int>(2147483648LL % 9999));
  // While the counter is negative its magnitude shrinks, so ids run backwards: 8416, 8417, then
  // 8416 again.
  EXPECT_EQ(NewRequestId(), static_cast<int>(2147483647LL % 9999));
  SetRequestIdCounterForTesting(-10);
  EXPECT_EQ(NewRequestId(), 9);
  for (int i = 0; i < 100000; ++i) {
    int id = NewRequestId();
    ASSERT_GE(id, 0);
    ASSERT_LE(id, 9998);
  }
}

TEST(RequestId, SharedAtomicallyBetweenThreads) {
  SetRequestIdCounterForTesting(0);
  constexpr int kThreads = 8;
  std::vector<std::vector<int>> got(kThreads);
  std::vector<std::thread> threads;
  // Each thread appends only to its own vector, sized beforehand, so the id counter is all they
  // contend for. A lost increment would upset the exact counts below.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 9999; ++i) got[t].push_back(NewRequestId());
    });
  for (auto& th : threads) th.join();
  // 8 x 9999 consecutive counter values: every id exactly 8 times.
  std::map<int, int> seen;
  for (auto& v : got)
    for (int id : v) ++seen[id];
  ASSERT_EQ(seen.size(), 9999u);
  for (auto& [id, n] : seen) ASSERT_EQ(n, kThreads) << id;
}

}  // namespace CV_TEST_NS
