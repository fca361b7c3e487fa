// The connection status table: every value's text after Refresh, the
// throughput measured over the real elapsed time, what stays when the link
// objects are gone, and the counters that reach the table one refresh late.
#include "link/connect/connection_status.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "history/managers/history_manager.h"
#include "link/client/data_managers.h"
#include "link/client/quote_client.h"
#include "link/client/run_time.h"
#include "link/session/link_framer.h"
#include "link/session/quote_session.h"
#include "link_test_util.h"
#include "memory_port.h"
#include "settings/app_settings.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"

namespace CV_TEST_NS {

using V = CConnectionStatusDialog;

// A framer whose counters the test sets.
class CountingFramer : public CZipLinkFramer {
 public:
  explicit CountingFramer(CCommPort* port) : CZipLinkFramer(port) {}
  CFrameCounters& Counters() { return m_counters; }
};

class ConnectionStatusTest : public ::testing::Test {
 protected:
  ConnectionStatusTest() : status(settings) {
    status.SetTickSource([this] { return now; });
  }

  CAppSettings settings;
  CConnectionStatusDialog status;
  int64_t now = 50000;
};

TEST_F(ConnectionStatusTest, StartsEmptyAndShowsTheWelcomeTextsAndTheKeptStatus) {
  for (int v = 0; v < V::kValueCount; ++v) EXPECT_EQ(status.GetValue(static_cast<V::EValue>(v)), "") << v;

  settings.m_strLoginHost = "QS01";
  settings.m_strLoginPort = "4200";
  settings.m_strCapabilities = "01000000";
  settings.m_strHandler = "HANDLER1";
  settings.m_strVersion = "V3.1";
  settings.m_strLoading = "17";
  settings.m_strStatusType = "y";
  settings.m_strRpmc = "5";
  settings.m_strRpmi = "6";
  settings.m_strRpmo = "7";
  settings.m_strDiagnostic = "QS01abcd4200";
  settings.m_strConnectionStatus = "Idle";
  status.Refresh(V::CSources{});
  const std::pair<V::EValue, const char*> expected[] = {
      {V::kHost, "QS01"},    {V::kPort, "4200"},  {V::kCaps, "01000000"}, {V::kHandler, "HANDLER1"},
      {V::kVersion, "V3.1"}, {V::kLoading, "17"}, {V::kType, "y"},        {V::kTLimit, ""},
      {V::kRpmc, "5"},       {V::kRpmi, "6"},     {V::kRpmo, "7"},        {V::kMessage, "QS01abcd4200"},
      {V::kStatus, "Idle"},  {V::kSpeed, ""},     {V::kPacketsIn, ""},    {V::kErrorsCrc, ""},
  };
  for (const auto& [value, text] : expected) EXPECT_EQ(status.GetValue(value), text) << value;

  // While a controller runs its live state name wins over the kept text.
  V::CSources sources;
  sources.controllerState = "Wait Welcome";
  status.Refresh(sources);
  EXPECT_EQ(status.GetValue(V::kStatus), "Wait Welcome");
}

TEST(ConnectionStatusFormat, SavingIsTheShareOfThePayloadThatCompressionSaved) {
  const struct {
    uint32_t payload, wire;
    const char* text;
  } cases[] = {
      {0, 0, "0.0%"},
      {0, 120, "0.0%"},  // nothing carried yet
      {6000, 1500, "75.0%"},
      {3, 1, "66.7%"},             // rounded to one decimal
      {100, 120, "-20.0%"},        // frame overhead beat compression
      {4000000000u, 0, "100.0%"},  // past 2^31 stays positive
  };
  for (const auto& c : cases)
    EXPECT_EQ(CConnectionStatusDialog::FormatSaving(c.payload, c.wire), c.text) << c.payload << " " << c.wire;
}

TEST_F(ConnectionStatusTest, LinkCountersAndRingFillOfBothDirections) {
  CMemoryPort port(4096);
  port.inbox = std::string(10, 'x');
  port.Receive();
  port.deviceTakes = false;
  ASSERT_EQ(port.Write("1234567", 7), 7);
  CountingFramer framer(&port);
  CFrameCounters& c = framer.Counters();
  c.framesReceived = 12;
  c.wireBytesReceived = 1500;
  c.payloadBytesReceived = 6000;
  c.framesSent = 3000000000u;  // unsigned, never shown negative
  c.wireBytesSent = 0;
  c.payloadBytesSent = 0;

  V::CSources sources;
  sources.framer = &framer;
  sources.port = &port;
  status.Refresh(sources);
  EXPECT_EQ(status.GetValue(V::kPacketsIn), "12");
  EXPECT_EQ(status.GetValue(V::kBytesIn), "1500");
  EXPECT_EQ(status.GetValue(V::kSavedIn), "75.0%");
  EXPECT_EQ(status.GetValue(V::kBufsIn), "10/4096");
  EXPECT_EQ(status.GetValue(V::kPacketsOut), "3000000000");
  EXPECT_EQ(status.GetValue(V::kBytesOut), "0");
  EXPECT_EQ(status.GetValue(V::kSavedOut), "0.0%");
  EXPECT_EQ(status.GetValue(V::kBufsOut), "7/4096");
  // The first refresh only starts measuring.
  EXPECT_EQ(status.GetValue(V::kSpeed), "");

  // Without a framer every link value keeps its last text, the ring fill
  // too; without a port only the ring fill does.
  c.framesReceived = 99;
  sources.port = nullptr;
  status.Refresh(sources);
  EXPECT_EQ(status.GetValue(V::kPacketsIn), "99");
  EXPECT_EQ(status.GetValue(V::kBufsIn), "10/4096");
  sources.framer = nullptr;
  c.framesReceived = 500;
  status.Refresh(sources);
  EXPECT_EQ(status.GetValue(V::kPacketsIn), "99");
  EXPECT_EQ(status.GetValue(V::kBytesIn), "1500");
  EXPECT_EQ(status.GetValue(V::kSavedIn), "75.0%");
  EXPECT_EQ(status.GetValue(V::kPacketsOut), "3000000000");
}

TEST_F(ConnectionStatusTest, ThroughputChangesAtMostOncePerSecondOverTheRealElapsedTime) {
  CMemoryPort port;
  CountingFramer framer(&port);
  uint32_t& received = framer.Counters().wireBytesReceived;
  V::CSources sources;
  sources.framer = &framer;

  status.Refresh(sources);  // starts measuring at 50000 ms, 0 bytes
  received = 11000;
  now += 600;
  status.Refresh(sources);
  EXPECT_EQ(status.GetValue(V::kSpeed), "");
  now += 400;  // exactly one second: not yet
  status.Refresh(sources);
  EXPECT_EQ(status.GetValue(V::kSpeed), "");
  now += 200;  // 1200 ms: 11000 bytes / (1200 ms * 0.0009166...) * 0.001
  status.Refresh(sources);
  EXPECT_EQ(status.GetValue(V::kSpeed), "10.0 kb/s");

  // A refresh half a second later leaves the value and the measuring point.
  received = 30000;
  now += 500;
  status.Refresh(sources);
  EXPECT_EQ(status.GetValue(V::kSpeed), "10.0 kb/s");
  // 1200 ms after the last measuring point (not 700 after the last refresh).
  received = 33000;
  now += 700;
  status.Refresh(sources);
  EXPECT_EQ(status.GetValue(V::kSpeed), "20.0 kb/s");

  // A slow timer: the rate is over the 3300 ms that really passed.
  received = 33000 + 6050;
  now += 3300;
  status.Refresh(sources);
  EXPECT_EQ(status.GetValue(V::kSpeed), "2.0 kb/s");
}

TEST_F(ConnectionStatusTest, ANewConnectionsFramerStartsANewMeasurementInsteadOfANegativeRate) {
  CMemoryPort port;
  auto first = std::make_unique<CountingFramer>(&port);
  V::CSources sources;
  sources.framer = first.get();
  status.Refresh(sources);
  first->Counters().wireBytesReceived = 11000;
  now += 1200;
  status.Refresh(sources);
  ASSERT_EQ(status.GetValue(V::kSpeed), "10.0 kb/s");

  // Reconnected: the new framer counts from 0 again.
  CountingFramer second(&port);
  second.Counters().wireBytesReceived = 100;
  sources.framer = &second;
  now += 1200;
  status.Refresh(sources);
  EXPECT_EQ(status.GetValue(V::kSpeed), "10.0 kb/s");
  second.Counters().wireBytesReceived = 100 + 1100;
  now += 1200;
  status.Refresh(sources);
  EXPECT_EQ(status.GetValue(V::kSpeed), "1.0 kb/s");
}

TEST_F(ConnectionStatusTest, SessionErrorCountsAndDiscardedBytesFromARealLink) {
  CMemoryPort port;
  CZipLinkFramer framer(&port);
  CQuoteSession session(&framer);
  using linktest::Envelope;
  using linktest::Frame;
  std::string badChecksum = Frame("AB", 0);
  badChecksum[badChecksum.size() - 2] ^= 0x55;
  port.inbox = "junk" + Frame("AB", 0) + badChecksum + Frame("AB", 7) + Envelope("not zlib", 8);
  // Each call takes at most one frame or record.
  for (int i = 0; i < 50; ++i) {
    CQuoteMessage m;
    session.GetMessage(&m);
  }
  const CSessionCounters& e = session.GetCounters();
  ASSERT_EQ(e.checksumErrors, 1u);
  ASSERT_EQ(e.sequenceGaps, 1u);
  ASSERT_EQ(e.decompressErrors, 1u);
  ASSERT_GT(framer.GetCounters().discarded, 0u);

  V::CSources sources;
  sources.session = &session;  // the framer is found through the session
  status.Refresh(sources);
  EXPECT_EQ(status.GetValue(V::kErrorsCrc), "1");
  EXPECT_EQ(status.GetValue(V::kErrorsSeq), "1");
  EXPECT_EQ(status.GetValue(V::kErrorsCmp), "1");
  EXPECT_EQ(status.GetValue(V::kErrorsByte), std::to_string(framer.GetCounters().discarded));
  // No framer among the sources: the link side keeps its (empty) texts.
  EXPECT_EQ(status.GetValue(V::kPacketsIn), "");
}

TEST_F(ConnectionStatusTest, TableCountsReachTheTableOneRefreshLateAndEmptyWithoutTheirObjects) {
  settings.m_strItemListTotal = "4096";  // what login completion left
  CQuoteItemTable table(nullptr, 16, 32);
  ASSERT_GE(table.WatchItem(1, std::make_unique<CNullWatcher>(1)), 0);
  ASSERT_GE(table.WatchItem(2, std::make_unique<CNullWatcher>(1)), 0);
  ASSERT_GE(table.WatchItem(2, std::make_unique<CNullWatcher>(2)), 0);
  CSymbolDirectory directory;
  CHistoryManager history;
  V::CSources sources;
  sources.items = &table;
  sources.symbols = &directory;
  sources.history = &history;

  status.Refresh(sources);
  // Shown: the texts formatted before this refresh.
  EXPECT_EQ(status.GetValue(V::kItemTotal), "4096");
  EXPECT_EQ(status.GetValue(V::kItemUsed), "");
  // Formatted now, for the next refresh.
  EXPECT_EQ(settings.m_strItemListTotal, "16");

  status.Refresh(sources);
  const std::pair<V::EValue, const char*> counts[] = {
      {V::kItemUsed, "2"},          {V::kItemRecycle, "0"},      {V::kItemTotal, "16"},
      {V::kItemWatcher, "3"},       {V::kPseudoUsed, "0"},       {V::kPseudoRecycle, "0"},
      {V::kPseudoTotal, "32"},      {V::kPseudoWatcher, "0"},    {V::kSymbolStoreSize, "0"},
      {V::kSymbolOutstanding, "0"}, {V::kHistoryStoreSize, "0"}, {V::kHistoryOutstanding, "0"},
  };
  for (const auto& [value, text] : counts) EXPECT_EQ(status.GetValue(value), text) << value;

  // The table, directory and history manager are gone (a disconnect).
  status.Refresh(V::CSources{});
  EXPECT_EQ(status.GetValue(V::kItemTotal), "16");
  status.Refresh(V::CSources{});
  for (const auto& [value, text] : counts) EXPECT_EQ(status.GetValue(value), "") << value;
}

TEST_F(ConnectionStatusTest, RefreshReadsTheProgramsObjectsAndTheInstalledControllerState) {
  CLinkRunTime runTime;
  auto* port = new CMemoryPort(1024);
  auto* framer = new CountingFramer(port);
  framer->Counters().framesReceived = 4;
  runTime.Services().port.Reset(std::unique_ptr<CCommPort>(port));
  runTime.Services().framer.Reset(std::unique_ptr<CLinkFramer>(framer));
  std::string state;
  SetControllerStateNameSource([&state] { return state; });
  settings.m_strConnectionStatus = "Ready";

  state = "Connecting";
  status.Refresh();
  EXPECT_EQ(status.GetValue(V::kStatus), "Connecting");
  EXPECT_EQ(status.GetValue(V::kPacketsIn), "4");
  EXPECT_EQ(status.GetValue(V::kBufsIn), "0/1024");
  EXPECT_EQ(GetControllerStateName(), "Connecting");

  state.clear();  // the controller was deleted
  status.Refresh();
  EXPECT_EQ(status.GetValue(V::kStatus), "Ready");

  SetControllerStateNameSource(nullptr);
  EXPECT_EQ(GetControllerStateName(), "");
}

}  // namespace CV_TEST_NS
