// The record commands against the loopback quote server over real TCP: the
// server answers nothing and writes down what arrived, so the request bytes
// are checked as the server read them. A symbol that is not fit for the
// wire never leaves the terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "chart/chart_record.h"
#include "link/client/quote_client.h"
#include "link/e2e_fixture.h"
#include "record_test_util.h"

namespace CV_TEST_NS {

using namespace std::chrono_literals;

class RecordLoopbackTest : public clienttest::EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    requestsLog = serverLog + ".requests";
    std::remove(requestsLog.c_str());
    const unsigned port = StartServer({"--max-seconds", "60", "--tick-ms", "0", "--requests-log", requestsLog});
    ASSERT_GT(port, 0u);
    ASSERT_TRUE(ConnectAndLogin(port));
  }

  std::string Requests() const {
    std::ifstream in(requestsLog, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool WaitForLines(size_t lines) {
    return PumpUntil([&] {
      const std::string t = Requests();
      return static_cast<size_t>(std::count(t.begin(), t.end(), '\n')) >= lines;
    });
  }

  std::string requestsLog;
};

using recordtest::Page;

TEST_F(RecordLoopbackTest, EditsArriveByteForByteAndGetNoAnswer) {
  CChartRecordRequests requests(GetQuoteClient());
  const int64_t t = 1700000000;
  ASSERT_EQ(
      requests.SendChange('D', "00005", t, Page("10.5", "11", "10.25", "10.75", "1234.5", "100", "0"), "10", "1", "1")
          .status,
      ERecordSend::kSent);
  ASSERT_EQ(requests.SendAddOrRemove('A', 'R', "HSI", t, Page("", "", "", "9.5", "300", "2850", "")).status,
            ERecordSend::kSent);
  ASSERT_EQ(requests.SendClearCache("00005").status, ERecordSend::kSent);
  // Refused before the wire: a blank inside and a control character.
  EXPECT_EQ(requests.SendClearCache("00 05").status, ERecordSend::kBadSymbol);
  EXPECT_EQ(requests.SendClearCache(std::string("0005\x01", 5)).status, ERecordSend::kBadSymbol);
  ASSERT_TRUE(WaitForLines(3)) << Requests();
  // Class, a space, then the packed record: a four-digit request id (0),
  // the action and period letters, the symbol in ten, the numbers in ten
  // each and the weight codes.
  EXPECT_EQ(Requests(),
            "30    0MD00005     "
            "1700000000"
            "0000000105"
            "0000000011"
            "0000001025"
            "0000001075"
            "0000012345"
            "0000001000"
            "0000000000"
            "10221\n"
            "29    0ARHSI       "
            "1700000000"
            "0000000000"
            "0000000000"
            "0000000000"
            "0000000095"
            "0000000300"
            "0000002850"
            "10\n"
            "31    0E00005     \n");
  // Nothing came back and nothing was refused.
  Pump();
  EXPECT_TRUE(ServerComplaints().empty());
  EXPECT_EQ(ServerLogText().find("Unknown message class"), std::string::npos);
}

}  // namespace CV_TEST_NS
