// The connection log's text: time-stamped lines each on a line of their
// own, empty texts ignored, the cancel flag.
#include <gtest/gtest.h>

#include "link/connect/connection_log.h"

namespace CV_TEST_NS {

TEST(ConnectionLog, LinesAreStampedAndStartOnANewLine) {
  CConnectionLogWnd log(true);
  // 2026-03-15 09:30:05 in Hong Kong (the tests run with TZ=Asia/Hong_Kong).
  log.SetClock([] { return std::time_t{1773538205}; });
  int changes = 0;
  log.SetChangedCallback([&] { ++changes; });
  log.AddLine("");
  EXPECT_EQ(log.GetText(), "Initializing...");
  EXPECT_EQ(changes, 0);
  log.AddLine("Loading the Scripts...");
  log.AddLine("Initializing...");
  EXPECT_EQ(log.GetText(), "Initializing...\r\n09:30:05  Loading the Scripts...\r\n09:30:05  Initializing...");
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(log.IsCancelled());
  log.Cancel();
  EXPECT_TRUE(log.IsCancelled());
}

TEST(ConnectionLog, StartsEmptyWithoutTheInitialisingFlag) {
  CConnectionLogWnd log(false);
  log.SetClock([] { return std::time_t{1773538205}; });
  EXPECT_EQ(log.GetText(), "");
  log.AddLine("Connection Lost.");
  EXPECT_EQ(log.GetText(), "\r\n09:30:05  Connection Lost.");
}

}  // namespace CV_TEST_NS
