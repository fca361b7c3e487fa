// The line monitor's two traces: raw bytes in TX/RX line pairs and one
// decoded line per data-link frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "dlink_fixture.h"
#include "link/datalink/line_monitor.h"

namespace CV_TEST_NS {

using dlinktest::Bytes;
using dlinktest::CallPayload;
using dlinktest::ConnPayload;
using dlinktest::DataLinkPair;
using dlinktest::Hex;
using dlinktest::Unstuff;

// A frame without stuffing (as the data link shows it), assembled from the
// layout.
std::string RawFrame(uint16_t word, uint8_t sub, const std::string& payload) {
  // The 16-bit word goes out low byte first, so 0xE000 becomes 00 E0, followed by the sub byte and
  // the payload.
  std::string f = Bytes({0x02, word & 0xFF, word >> 8, sub}) + payload;
  // The sum leaves out the leading STX. The check byte brings the covered bytes to zero modulo
  // 256: for word 0xE000, sub 0 and payload "0" they add up to 0x110, so the check byte is 0x100 -
  // 0x10 = 0xF0. The outer mask turns 256 into 0 when the sum is already a multiple of 256.
  unsigned sum = 0;
  for (size_t i = 1; i < f.size(); ++i) sum += static_cast<uint8_t>(f[i]);
  f.push_back(static_cast<char>((256 - (sum & 0xFF)) & 0xFF));
  f.push_back('\x03');
  return f;
}

// Returns just the newest decoded line. A frame with facilities adds one line for each of them, so
// tests of such frames read GetLayer2Lines themselves.
std::string Show(CLineMonitor& m, const std::string& frame, int good = 1, int received = 1) {
  m.ShowFrame(reinterpret_cast<const uint8_t*>(frame.data()), static_cast<int32_t>(frame.size()), good, received);
  return m.GetLayer2Lines().empty() ? std::string() : m.GetLayer2Lines().back();
}

TEST(LineMonitor, BytesAreShownInColumnsWithControlNames) {
  CLineMonitor m;
  const uint8_t sent[] = {0x02, 'A', 0x03};
  m.ShowBytes(sent, 3, 0);
  // One direction's bytes lengthen both lines of the pair: 5 + 1 + 5 characters on TX are matched
  // by 11 blanks on RX, which keeps the two directions in time order by column.
  ASSERT_EQ(m.GetLayer1Lines().size(), 2u);
  EXPECT_EQ(m.GetLayer1Lines()[0], "TX:<STX>A<ETX>");
  EXPECT_EQ(m.GetLayer1Lines()[1], "RX:" + std::string(11, ' '));
  const uint8_t received[] = {0x1F, 0x7E, 0x80, 0xFF, 0x00};
  m.ShowBytes(received, 5, 1);
  EXPECT_EQ(m.GetLayer1Lines()[1], "RX:" + std::string(11, ' ') + "<US>~<80><ff><NUL>");
  // The five received bytes take 4 + 1 + 4 + 4 + 5 = 18 characters, and TX is padded by as many.
  EXPECT_EQ(m.GetLayer1Lines()[0], "TX:<STX>A<ETX>" + std::string(18, ' '));
  EXPECT_EQ(m.ShowBytesCounted(sent, -4, 0), 0);
}

TEST(LineMonitor, LinePairsCloseAtSixtyCharactersAndWholePairsLeaveTheTop) {
  CLineMonitor m;
  // 30 bytes of 5-character names close a pair every 12 bytes.
  const std::string stx(12, '\x02');
  m.ShowBytes(reinterpret_cast<const uint8_t*>(stx.data()), 12, 0);
  // Twelve names of 5 characters fill the 60 columns exactly. The pair closes at once and an empty
  // pair is opened behind it, before another byte arrives.
  ASSERT_EQ(m.GetLayer1Lines().size(), 4u);
  EXPECT_EQ(m.GetLayer1Lines()[0].size(), 3u + 60u);
  EXPECT_EQ(m.GetLayer1Lines()[2], "TX:");
  EXPECT_EQ(m.GetLayer1Lines()[3], "RX:");
  // 6000 bytes at 12 to a pair make 500 pairs, or 1000 lines, which is well past the limit.
  const std::string many(12 * 500, '\x01');
  m.ShowBytes(reinterpret_cast<const uint8_t*>(many.data()), static_cast<int32_t>(many.size()), 1);
  const auto& lines = m.GetLayer1Lines();
  // An upper bound and not an exact size, because lines leave two at a time. The even count and
  // the alternating labels below show that no pair is split.
  EXPECT_LE(lines.size(), CLineMonitor::kMaxLines);
  ASSERT_EQ(lines.size() % 2, 0u);
  for (size_t i = 0; i < lines.size(); i += 2) {
    EXPECT_EQ(lines[i].substr(0, 3), "TX:");
    EXPECT_EQ(lines[i + 1].substr(0, 3), "RX:");
  }
}

TEST(LineMonitor, FramesAreDecodedByKind) {
  struct Case {
    const char* name;
    std::string frame;
    std::string line;
  };
  // The three number columns are the word's bits from 6 up, its low six bits and the sub byte:
  // 0x8000 | (3 << 6) | 2 with sub 12 reads 003 002 012. The top four bits select the kind, and an
  // unknown kind is printed in decimal (0x7000 is 28672). The LINK frame size is low byte first,
  // so 00 02 reads as 512.
  const std::vector<Case> cases = {
      {"ping", RawFrame(0xE000, 0, "0"), "RX:TEST   000 000 000 T_PING [Transport-Layer Ping]"},
      {"embedded", RawFrame(0xE000, 0, Bytes({'2', 9})), "RX:TEST   000 000 000 T_EMBED [Embedded command <9>]"},
      {"unknown test", RawFrame(0xE000, 0, "7"),
       "RX:TEST   000 000 000 ** Protocol Error ** [Unknown TEST command <55>]"},
      {"accept frame", RawFrame(0xF000 | 2, 0, Bytes({'3', 2})),
       "RX:INFO   000 002 000 I_ACCEPT [Transport-Layer Accept Frame #2]"},
      {"reject frame", RawFrame(0xF000, 0, Bytes({'4', 6})),
       "RX:INFO   000 000 000 I_REJECT [Transport-Layer Reject Frame #6]"},
      {"data", RawFrame(0x8000 | (3 << 6) | 2, 12, Bytes({'h', 0x05, 0x90})), "RX:DATA   003 002 012 h<ENQ><90>"},
      {"call", RawFrame(0x9000 | (1 << 6), 4, CallPayload('0', "me", "svc", 258, 3, 7)),
       "RX:CALL   001 000 004 [Request: Command=Call, Calling=me(258), Called=svc(3), Pri=7]"},
      {"accept", RawFrame(0xA000 | (1 << 6), 4, Bytes({'1', 0})),
       "RX:ACCEPT 001 000 004 [Reply: Command=ClearAccept, Params=]"},
      {"reject", RawFrame(0xB000, 4, "0busy"), "RX:REJECT 000 000 004 [Reply: Command=CallReject, Params=busy]"},
      {"link", RawFrame(0xD000, 0, Bytes({'0', '0', '0', 0x00, 0x02, 7})),
       "RX:LINK   000 000 000 [Reply: Version=0, Crypt=0, Auth=0, Frame=512, Window=7]"},
      {"unknown kind", RawFrame(0x7000, 0, "ab"), "RX:?28672 000 000 000 ab"},
      {"runt", Hex("02 00 E0 03"), "RX: ** Runt frame **"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLineMonitor m;
    EXPECT_EQ(Show(m, c.frame), c.line);
    // Holds for the runt too: it gets its own line and is not counted as a short frame.
    EXPECT_EQ(m.GetShortFrames(), 0u);
  }
}

TEST(LineMonitor, ConnHidesThePasswordAndListsItsFacility) {
  CLineMonitor m;
  const std::string frame = RawFrame(0xC000, 0, ConnPayload('1', '0', "TERM", "alice", "secret", 512, 7, "data", 1));
  Show(m, frame, 1, 0);
  const auto& lines = m.GetLayer2Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "TX:CONN   000 000 000 [Request: Version=0, Crypt=1, Auth=0, Term=TERM, User=alice, Pass=******, "
            "Frame=512, Window=7, UserData=data]");
  EXPECT_EQ(lines[0].find("secret"), std::string::npos);
  EXPECT_EQ(lines[1], "          FACILITY: 7 (Error Correction Activation) ON");
}

TEST(LineMonitor, FacilityLinesByCode) {
  CLineMonitor m;
  // LINK with facilities: 1 text, 2 hex, 65 hex, 7 off, 9 unknown, then a
  // length byte below 2 that ends the list.
  const std::string facilities = Bytes({1, 4, 'X', 'Y', 2, 4, 0xAB, 0x01, 65, 3, 0x7F, 7, 3, 0, 9, 2, 3, 1});
  Show(m, RawFrame(0xD000, 0, Bytes({'0', '0', '0', 0x00, 0x02, 7}) + facilities));
  const auto& lines = m.GetLayer2Lines();
  // The LINK line itself and five facilities; the entry that ends the list adds no line.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "          FACILITY: 1 (Encrpytion Scheme) XY");
  EXPECT_EQ(lines[2], "          FACILITY: 2 (Encryption Data) ab 01 ");
  EXPECT_EQ(lines[3], "          FACILITY: 65 (Application Facility) 7f ");
  EXPECT_EQ(lines[4], "          FACILITY: 7 (Error Correction Activation) OFF");
  EXPECT_EQ(lines[5], "          FACILITY: 9 (??? Facility) ");
}

TEST(LineMonitor, BadFrameIsMarkedInItsLabel) {
  CLineMonitor m;
  // The asterisk takes the place of the last blank before the numbers, so the columns stay aligned
  // with those of good frames.
  EXPECT_EQ(Show(m, RawFrame(0x8000, 1, "x"), 0), "RX:DATA  *000 000 001 x");
}

// Frames shorter than their kind's fields, or facilities longer than the
// frame: shown from what is there, never read past the end.
TEST(LineMonitor, ShortFramesAreShownWithoutReadingPastTheirEnd) {
  struct Case {
    const char* name;
    std::string frame;
    std::string line;
  };
  // When the fields do not fit, the payload is shown as plain text after the columns, as a data
  // frame's would be.
  const std::vector<Case> cases = {
      {"conn", RawFrame(0xC000, 0, "0"), "RX:CONN   000 000 000 0"},
      {"link", RawFrame(0xD000, 0, "000"), "RX:LINK   000 000 000 000"},
      {"call", RawFrame(0x9000, 1, "0abc"), "RX:CALL   000 000 001 0abc"},
      {"accept", RawFrame(0xA000, 1, ""), "RX:ACCEPT 000 000 001 "},
      {"embedded", RawFrame(0xE000, 0, "2"), "RX:TEST   000 000 000 2"},
      {"reject frame", RawFrame(0xF000, 0, "4"), "RX:INFO   000 000 000 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLineMonitor m;
    // The frame sits in a buffer of exactly its size.
    std::vector<uint8_t> exact(c.frame.begin(), c.frame.end());
    // With no spare bytes behind the frame, a memory checker can catch a read past its end.
    m.ShowFrame(exact.data(), static_cast<int32_t>(exact.size()), 1, 1);
    EXPECT_EQ(m.GetLayer2Lines().back(), c.line);
    EXPECT_EQ(m.GetShortFrames(), 1u);
  }
  CLineMonitor m;
  // A facility whose length byte runs past the frame.
  Show(m, RawFrame(0xD000, 0, Bytes({'0', '0', '0', 0x00, 0x02, 7, 1, 200, 'Z', 'Q'})));
  // Length 200 claims 198 data bytes, but two are left. The text stops at ZQ, and neither the
  // check byte nor the ETX is taken for data.
  EXPECT_EQ(m.GetLayer2Lines().back(), "          FACILITY: 1 (Encrpytion Scheme) ZQ");
  EXPECT_EQ(m.GetShortFrames(), 1u);
  EXPECT_EQ(m.ShowFrame(nullptr, -1, 1, 1), 0);
}

TEST(LineMonitor, FrameTraceKeepsItsLastFourHundredLines) {
  CLineMonitor m;
  // One line per frame, so the trace overflows. The last round has i = 449, and 449 % 7 + 1 = 2
  // gives the #2 expected below.
  for (int i = 0; i < 450; ++i) Show(m, RawFrame(0xF000, 0, Bytes({'3', i % 7 + 1})));
  EXPECT_EQ(m.GetLayer2Lines().size(), CLineMonitor::kMaxLines);
  EXPECT_EQ(m.GetLayer2Lines().back(), "RX:INFO   000 000 000 I_ACCEPT [Transport-Layer Accept Frame #2]");
}

TEST_F(DataLinkPair, MonitorSeesThePortsBytesAndTheLinksFrames) {
  CLineMonitor monitor;
  int layer1 = 0, layer2 = 0;
  const int id = monitor.AddListener([&](int layer) { ++(layer == CLineMonitor::kLayer1 ? layer1 : layer2); });
  // Attached before the link connects, otherwise the byte trace would not begin with the CONN
  // frame.
  clientPort.SetMonitor(&monitor);
  CDataLinkSettings c;
  c.password = "hunter2";
  c.errorCorrection = true;
  Make(c, CDataLinkSettings{});
  client->SetFrameMonitor(&monitor);
  client->Connect();
  server->Connect();
  Tick(3);
  ASSERT_EQ(client->GetLinkState(), CDataLink::kUp);
  const auto& frames = monitor.GetLayer2Lines();
  ASSERT_GE(frames.size(), 4u);
  EXPECT_EQ(frames[0].substr(0, 22), "TX:CONN   000 000 000 ");
  // The frame trace shows one asterisk per password character, seven here; the comma pins the
  // length.
  EXPECT_NE(frames[0].find("Pass=*******,"), std::string::npos);
  EXPECT_EQ(frames[1], "          FACILITY: 7 (Error Correction Activation) ON");
  EXPECT_EQ(frames[2], "RX:LINK   000 000 000 [Reply: Version=0, Crypt=0, Auth=0, Frame=512, Window=7]");
  EXPECT_EQ(frames[3], "          FACILITY: 7 (Error Correction Activation) ON");
  // The raw trace starts with the CONN's STX on the TX line.
  ASSERT_GE(monitor.GetLayer1Lines().size(), 2u);
  EXPECT_EQ(monitor.GetLayer1Lines()[0].substr(0, 8), "TX:<STX>");
  // The password goes to the peer but never into the byte trace: its whole
  // 32-byte field shows as '*'.
  EXPECT_EQ(server->GetPassword(), "hunter2");
  std::string trace;
  for (const std::string& line : monitor.GetLayer1Lines()) trace += line;
  EXPECT_EQ(trace.find("hunter2"), std::string::npos);
  // Counted over both directions, so nothing else in the trace may print an asterisk. The full
  // field is masked, which hides the password's length here as well.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), '*'), 32);
  EXPECT_GT(layer1, 0);
  EXPECT_GT(layer2, 0);
  monitor.RemoveListener(id);
  const int before = layer2;
  client->SendPing();
  // Removing the listener stops the calls but not the recording: the ping still becomes the newest
  // line.
  EXPECT_EQ(layer2, before);
  EXPECT_EQ(monitor.GetLayer2Lines().back(), "TX:TEST   000 000 000 T_PING [Transport-Layer Ping]");
  // The monitor is local to this test while the port belongs to the fixture, so the port must let
  // go of the pointer before the monitor is destroyed.
  clientPort.SetMonitor(nullptr);
}

}  // namespace CV_TEST_NS
