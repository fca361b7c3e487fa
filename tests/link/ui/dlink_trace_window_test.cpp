// The line monitor's trace windows, headless: captions, the frame header,
// the lines of a real exchange over a loopback pair, and the list following
// the monitor as it grows.
#include <gtest/gtest.h>

#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTableWidget>
#include <memory>

#include "link/datalink/data_link.h"
#include "link/datalink/line_monitor.h"
#include "link/memory_port.h"
#include "link/ui/line_trace_window.h"
#include "link/ui/link_statistics_window.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// Client and server links over two memory ports, the client traced.
struct TracedPair {
  CLineMonitor monitor;
  // The links hold plain pointers to these ports, so the ports are declared first: members are
  // destroyed in reverse order, and the links go before the ports.
  CMemoryPort clientPort, serverPort;
  std::unique_ptr<CDataLink> client, server;
  int64_t now = 0;
  TracedPair() {
    CDataLinkSettings c;
    c.terminal = "DESK-7";
    c.user = "trader";
    c.password = "hunter2";
    c.errorCorrection = true;
    CDataLinkSettings s;
    s.role = CDataLinkSettings::kServer;
    client = std::make_unique<CDataLink>(&clientPort, c);
    server = std::make_unique<CDataLink>(&serverPort, s);
    // Both clocks read `now` through `this`, so time moves only when Tick() moves it. A TracedPair
    // must therefore not be copied or moved once it is built.
    client->SetClock([this] { return now; });
    server->SetClock([this] { return now; });
    // The monitor is attached both to the port and to the link, and before Connect(), so the trace
    // starts with the connection request itself.
    clientPort.SetMonitor(&monitor);
    client->SetFrameMonitor(&monitor);
    client->Connect();
    server->Connect();
  }
  void Tick(int n) {
    for (int i = 0; i < n; ++i) {
      // One round is 100 on the clock. The client runs, its bytes reach the server within the same
      // round, and the server's reply waits in the client's inbox for the next round. Each outbox
      // is emptied after the copy, or its bytes would be delivered twice.
      now += 100;
      client->OnTimer();
      serverPort.inbox += clientPort.outbox;
      clientPort.outbox.clear();
      server->OnTimer();
      clientPort.inbox += serverPort.outbox;
      serverPort.outbox.clear();
    }
  }
};

QStringList Items(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

TEST(LineTraceWindow, FrameTraceShowsTheExchangeUnderItsHeader) {
  TracedPair pair;
  LineTraceWindow window(pair.monitor, CLineMonitor::kLayer2);
  EXPECT_EQ(window.windowTitle(), "KVR Layer-2 Trace");
  ASSERT_NE(window.Header(), nullptr);
  EXPECT_EQ(window.Header()->text(), "   Frame  FSN FAS LCN Data");
  // Connect() has already been called, yet nothing is listed: the first frame goes out when the
  // timers run.
  EXPECT_EQ(window.List()->count(), 0);
  pair.Tick(3);
  ASSERT_EQ(pair.client->GetLinkState(), CDataLink::kUp);
  // Channel 3 is what the LCN column shows as 003 below. The two rounds that follow carry the call
  // to the server and its answer back before anything is written.
  pair.client->CallChannel(3, "quotes", "desk", 1, 2, 4);
  pair.Tick(2);
  pair.client->GetChannel(3)->Write("0700.HK", 7);
  pair.Tick(2);
  // No Tick() follows, so the ping is the newest frame and its line has to be the last one in the
  // list.
  pair.client->SendPing();
  const QStringList items = Items(window.List());
  ASSERT_EQ(items.size(), static_cast<int>(pair.monitor.GetLayer2Lines().size()));
  EXPECT_TRUE(items.first().startsWith("TX:CONN   000 000 000 [Request: Version=0"));
  // The seven letters of the password appear as seven asterisks, and the next check makes sure
  // that no other line shows them in clear.
  EXPECT_TRUE(items.first().contains("Pass=*******,"));
  EXPECT_FALSE(items.join('\n').contains("hunter2"));
  // Read under the header: frame number 002, acknowledging 001, on channel 003, then the data as
  // written.
  EXPECT_TRUE(items.contains("TX:DATA   002 001 003 0700.HK"));
  EXPECT_EQ(items.last(), "TX:TEST   000 001 000 T_PING [Transport-Layer Ping]");
  EXPECT_FALSE(testsupport::GrabToPng(window, "dlink_layer2_trace").empty());
}

TEST(LineTraceWindow, ByteTraceShowsTxAndRxLinesInColumns) {
  TracedPair pair;
  LineTraceWindow window(pair.monitor, CLineMonitor::kLayer1);
  EXPECT_EQ(window.windowTitle(), "KVR Layer-1 Trace");
  EXPECT_EQ(window.Header(), nullptr);
  pair.Tick(3);
  const QStringList items = Items(window.List());
  ASSERT_GE(items.size(), 2);
  EXPECT_EQ(items.size() % 2, 0);
  // The lines come in pairs, so even indexes must be TX and odd ones RX. With four lines, i takes
  // the values 0 and 2.
  for (int i = 0; i + 1 < items.size(); i += 2) {
    EXPECT_TRUE(items[i].startsWith("TX:"));
    EXPECT_TRUE(items[i + 1].startsWith("RX:"));
  }
  // Control bytes are shown by name, c0 as hex in angle brackets and the printable 0 as itself.
  EXPECT_TRUE(items[0].startsWith("TX:<STX><NUL><c0><NUL>0"));
  EXPECT_FALSE(items.join('\n').contains("hunter2"));
  EXPECT_FALSE(testsupport::GrabToPng(window, "dlink_layer1_trace").empty());
}

// The row of `name` as "out|in".
QString Row(QTableWidget* table, const QString& name) {
  // Both cells of a matching row are read without a null check, so a row with a single value still
  // needs an item in its second column; that is why State reads "Up|". An unknown name gives
  // "missing", which shows up plainly in a failed comparison.
  for (int r = 0; r < table->rowCount(); ++r)
    if (table->verticalHeaderItem(r)->text() == name)
      return table->item(r, 0)->text() + "|" + table->item(r, 1)->text();
  return "missing";
}

TEST(LinkStatisticsWindow, ShowsTheCountersOutAndIn) {
  TracedPair pair;
  LinkStatisticsWindow window(*pair.client);
  EXPECT_EQ(window.windowTitle(), "KVR Statistics Summary Trace");
  EXPECT_EQ(Row(window.Table(), "State"), "Connecting|");
  pair.Tick(3);
  // A frame far longer than the frame size, and one with a bad checksum.
  pair.clientPort.inbox = "\x02" + std::string(700, 'x') + "\x03";
  // The length is given because the frame contains zero bytes, at which a plain C string would
  // end. It differs from the ping in the last test only in the byte before 0x03: 0x11 here, 0xF0
  // there.
  pair.clientPort.inbox += std::string("\x02\x00\xE0\x00\x30\x11\x03", 7);
  pair.Tick(2);
  window.Refresh();
  EXPECT_EQ(Row(window.Table(), "CONN"), "1|0");
  EXPECT_EQ(Row(window.Table(), "LINK"), "0|1");
  // The 700 bytes of the first frame are over the frame size of 512 shown below, so it counts here
  // and not as a checksum error.
  EXPECT_EQ(Row(window.Table(), "Too big"), "1|");
  EXPECT_EQ(Row(window.Table(), "CRC errors"), "1|");
  EXPECT_EQ(Row(window.Table(), "Frame size"), "512|");
  EXPECT_EQ(Row(window.Table(), "Window"), "7|");
  EXPECT_EQ(Row(window.Table(), "State"), "Up|");
  EXPECT_FALSE(testsupport::GrabToPng(window, "dlink_statistics").empty());
}

TEST(LineTraceWindow, WindowLeavesTheMonitorWhenClosed) {
  CLineMonitor monitor;
  { LineTraceWindow window(monitor, CLineMonitor::kLayer2); }
  // No window is left to call back: showing a frame must not touch it.
  const uint8_t ping[] = {0x02, 0x00, 0xE0, 0x00, 0x30, 0xF0, 0x03};
  // The return value is the full length of the frame, 7 bytes, so the monitor still takes and
  // records frames with no window attached.
  EXPECT_EQ(monitor.ShowFrame(ping, 7, 1, 0), 7);
  EXPECT_EQ(monitor.GetLayer2Lines().size(), 1u);
}

}  // namespace CV_TEST_NS
