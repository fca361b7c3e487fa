// Windows of the shell against the loopback quote server: the connection
// settings of the test (the program's are put back afterwards), the
// run-time object and watcher list a connection needs, and the server.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link/client/run_time.h"
#include "link/connect_test_util.h"
#include "link/e2e_fixture.h"
#include "settings/app_settings.h"
#include "store/watchers/watcher.h"
#include "support/temp_home.h"

namespace shelltest {

class LoopbackTest : public ::testing::Test {
 protected:
  explicit LoopbackTest(const char* homePrefix) : home(homePrefix) {}

  void SetUp() override {
    AppSettings().m_strNetVariable = clienttest::kE2EPassword;
    AppSettings().m_nGMT = -480;
    runTime = std::make_unique<CLinkRunTime>();
    SetWatcherList(&watchers);
  }
  void TearDown() override {
    runTime.reset();
    SetWatcherList(nullptr);
    server.Stop();
  }

  // The server with its clock at `clock` (exchange time); its port, or 0.
  unsigned StartServer(const std::string& clock, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--port",        "0",  "--seed",  QS_SEED, "--password-env", "QS_E2E_LOGIN",
                                     "--max-seconds", "60", "--clock", clock};
    args.insert(args.end(), extra.begin(), extra.end());
    // Built by append: GCC 12 warns falsely on this "literal + array" sum.
    std::string env = "QS_E2E_LOGIN=";
    env.append(clienttest::kE2EPassword);
    return server.Start(args, env, home.Path().string() + "/server.log");
  }

  testsupport::TempHome home;
  connecttest::ConnectSettings settings;
  CWatcherList watchers;
  std::unique_ptr<CLinkRunTime> runTime;
  clienttest::ServerProcess server;
};

}  // namespace shelltest
