// The chart against the loopback quote server over real TCP: the history
// data cache is kept out of the way (a load always asks the server), and the
// server is started and logged in to with the options a test needs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "link/e2e_fixture.h"
#include "settings/app_settings.h"
#include "store/watchers/watcher.h"

namespace loadtest {

class LoopbackChartTest : public clienttest::EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    savedUseCache = AppSettings().m_bUseCache;
    AppSettings().m_bUseCache = 0;
  }
  // Derived fixtures close their charts' data sides first.
  void TearDown() override {
    AppSettings().m_bUseCache = savedUseCache;
    EndToEndTest::TearDown();
  }

  // A server that stops after a few minutes (a test may wait a whole
  // market minute), with these further options, logged in to.
  void StartAndLogin(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"--max-seconds", "150"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("--verbose");
    const unsigned port = StartServer(args);
    ASSERT_GT(port, 0u);
    ASSERT_TRUE(ConnectAndLogin(port));
  }

  // As StartAndLogin, then until the server's clock has been received.
  void StartAndAwaitClock(const std::vector<std::string>& options) {
    ASSERT_NO_FATAL_FAILURE(StartAndLogin(options));
    ASSERT_TRUE(PumpUntil([&] { return std::count(list->states.begin(), list->states.end(), kStateServerTime) >= 1; }));
  }

  int32_t savedUseCache = 1;
};

}  // namespace loadtest
