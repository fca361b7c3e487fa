// The data link's frame, transport connection and sequencing, over a
// loopback port pair and against frames written by hand from the layout.
#include <gtest/gtest.h>

#include "dlink_fixture.h"
#include "link/connect/connection_profile.h"

namespace CV_TEST_NS {

using dlinktest::Bytes;
using dlinktest::ConnPayload;
using dlinktest::DataLinkPair;
using dlinktest::HandFrame;
using dlinktest::Hex;
using dlinktest::Unstuff;
using dlinktest::Word;

CDataLinkSettings ServerSettings(bool sequenced = false) {
  CDataLinkSettings s;
  s.role = CDataLinkSettings::kServer;
  s.errorCorrection = sequenced;
  return s;
}

TEST(DataLinkFrame, WritesTheLayoutByteForByte) {
  CMemoryPort port;
  CDataLinkSettings s;
  CDataLink link(&port, s);
  // TEST '0': word E000, sub-code 0; 0xE0 + 0x30 = 0x110, so the checksum is 0xF0.
  ASSERT_EQ(link.SendPing(), 1);
  EXPECT_EQ(port.outbox, Hex("02 00 E0 00 30 F0 03"));
  port.outbox.clear();
  // DATA on channel 1 is sequenced: send number 1 (word 8040). Its payload
  // 03 05 02 is stuffed: 03 -> 05 02, 05 -> 05 05, 02 goes plain.
  // 40 + 80 + 01 + 03 + 05 + 02 = 0xCB: checksum 0x35.
  ASSERT_EQ(link.SendData(1, "\x03\x05\x02", 3), 1);
  EXPECT_EQ(port.outbox, Hex("02 40 80 01 05 02 05 05 02 35 03"));
}

TEST(DataLinkFrame, ChecksumMakesTheFrameAddUpToZero) {
  const uint8_t body[] = {0x40, 0x80, 0x01, 0x03, 0x05, 0x02};
  EXPECT_EQ(DataLinkChecksum(body, sizeof body), 0x35);
  const uint8_t none[] = {0x00};
  EXPECT_EQ(DataLinkChecksum(none, 1), 0x00);
}

TEST(DataLinkFrame, ServerAnswersAHandWrittenConnWithTheLegacyDigitsLowered) {
  CMemoryPort port;
  CDataLink server(&port, ServerSettings());
  server.Connect();
  // Asks for scheme '1' (byte complement), frame 512, window 7, error correction on.
  port.inbox = HandFrame(0xC000, 0, ConnPayload('1', '1', "TERM01", "alice", "secret", 512, 7, "hello", 1));
  server.OnTimer();
  ASSERT_EQ(server.GetLinkState(), CDataLink::kUp);
  EXPECT_EQ(server.GetTerminal(), "TERM01");
  EXPECT_EQ(server.GetUser(), "alice");
  EXPECT_EQ(server.GetPassword(), "secret");
  EXPECT_EQ(server.GetUserData(), "hello");
  EXPECT_EQ(server.GetFrameSize(), 512);
  EXPECT_EQ(server.GetWindowSize(), 7);
  EXPECT_TRUE(server.IsSequenced());
  EXPECT_EQ(server.GetEncryptionScheme(), 0);
  EXPECT_EQ(server.GetEncryption(), nullptr);
  // LINK: '0' '0' '0', 512 (00 02), window 7, facility 07 03 01 (its 03 stuffed).
  // D0 + 30*3 + 02 + 07 + 07 + 03 + 01 = 0x174: checksum 0x8C.
  EXPECT_EQ(port.outbox, Hex("02 00 D0 00 30 30 30 00 02 07 07 05 02 01 8C 03"));
}

TEST(DataLinkFrame, ConnWithoutErrorCorrectionKeepsTheServersMode) {
  CMemoryPort port;
  CDataLink server(&port, ServerSettings(false));
  server.Connect();
  port.inbox = HandFrame(0xC000, 0, ConnPayload('0', '0', "T", "u", "p", 256, 4, ""));
  server.OnTimer();
  ASSERT_EQ(server.GetLinkState(), CDataLink::kUp);
  EXPECT_FALSE(server.IsSequenced());
  const auto frames = Unstuff(port.outbox);
  ASSERT_EQ(frames.size(), 1u);
  // Without sequenced mode the reply carries no facility: 6 payload bytes.
  EXPECT_EQ(frames[0].size(), 12u);
  EXPECT_EQ(Word(frames[0]), 0xD000);
}

TEST(DataLinkFrame, BadChecksumIsDispatchedOnlyOutsideSequencedMode) {
  for (bool sequenced : {false, true}) {
    SCOPED_TRACE(sequenced);
    CMemoryPort port;
    CDataLink server(&port, ServerSettings(sequenced));
    server.Connect();
    port.inbox = HandFrame(0xC000, 0, ConnPayload('0', '0', "T", "u", "p", 512, 7, "", sequenced ? 1 : 0));
    server.OnTimer();
    port.outbox.clear();
    // A T_PING whose checksum is off by one.
    port.inbox = Hex("02 00 E0 00 30 F1 03");
    server.OnTimer();
    EXPECT_EQ(server.GetCounters().checksumErrors, 1u);
    const auto frames = Unstuff(port.outbox);
    if (sequenced) {
      EXPECT_TRUE(frames.empty());
    } else {
      // Answered with I_PING: 0xF0 + 0x30 = 0x120, checksum 0xE0.
      ASSERT_EQ(frames.size(), 1u);
      EXPECT_EQ(frames[0], Hex("02 00 F0 00 30 E0 03"));
    }
  }
}

TEST_F(DataLinkPair, ClientAndServerAgreeOverTheLoopback) {
  CDataLinkSettings c;
  c.frameSize = 1024;
  c.windowSize = 5;
  c.errorCorrection = true;
  c.encryption = 1;
  c.user = "bob";
  c.password = "pw";
  Make(c, CDataLinkSettings{});
  client->Connect();
  server->Connect();
  EXPECT_EQ(client->GetLinkState(), CDataLink::kConnecting);
  Tick(3);
  EXPECT_EQ(client->GetLinkState(), CDataLink::kUp);
  EXPECT_EQ(server->GetLinkState(), CDataLink::kUp);
  EXPECT_EQ(server->GetUser(), "bob");
  for (CDataLink* link : {client.get(), server.get()}) {
    EXPECT_EQ(link->GetFrameSize(), 1024);
    EXPECT_EQ(link->GetWindowSize(), 5);
    EXPECT_TRUE(link->IsSequenced());
    EXPECT_EQ(link->GetEncryptionScheme(), 0);
  }
  EXPECT_EQ(client->GetCounters().sentByKind[kDlConn >> 12 & 7], 1u);
}

TEST_F(DataLinkPair, ClientRepeatsConnEveryFiveSecondsUntilAnswered) {
  Make(CDataLinkSettings{}, CDataLinkSettings{});
  client->Connect();
  // The server is not listening: nothing answers.
  Tick(1);
  EXPECT_EQ(client->GetCounters().sentByKind[kDlConn >> 12 & 7], 1u);
  Tick(49);
  EXPECT_EQ(client->GetCounters().sentByKind[kDlConn >> 12 & 7], 1u);
  Tick(1);
  EXPECT_EQ(client->GetCounters().sentByKind[kDlConn >> 12 & 7], 2u);
  server->Connect();
  Tick(51);
  EXPECT_EQ(client->GetLinkState(), CDataLink::kUp);
}

TEST_F(DataLinkPair, KeepAlivePingIsAnswered) {
  Up(false);
  const auto pingsBefore = client->GetCounters().sentByKind[kDlTest >> 12 & 7];
  Tick(302);  // 30 seconds after the link came up
  EXPECT_EQ(client->GetCounters().sentByKind[kDlTest >> 12 & 7], pingsBefore + 1);
  EXPECT_EQ(server->GetCounters().receivedByKind[kDlTest >> 12 & 7], 1u);
  EXPECT_EQ(client->GetCounters().receivedByKind[kDlInfo >> 12 & 7], 1u);
}

TEST_F(DataLinkPair, WindowHoldsBackTheFrameThatWouldWrapOntoTheAcknowledged) {
  Up(true, 7);
  // Without acknowledgements at most window - 1 frames are outstanding.
  int sent = 0;
  while (client->CanSend(false) && sent < 20) {
    ASSERT_EQ(client->SendData(1, "x", 1), 1);
    ++sent;
  }
  EXPECT_EQ(sent, 6);
  EXPECT_EQ(client->GetLastSent(), 6);
  // The window is ignored for resends.
  EXPECT_TRUE(client->CanSend(true));
  // The server acknowledges 4: numbers 7, 1, 2 and 3 may go, 4 waits.
  serverPort.inbox.clear();
  clientPort.inbox = HandFrame(0xF000, 0, Bytes({'3', 4}));
  client->ReceiveBytes();
  EXPECT_EQ(client->GetLastAckReceived(), 4);
  std::vector<int> numbers;
  while (client->CanSend(false) && numbers.size() < 20) {
    client->SendData(1, "y", 1);
    numbers.push_back(client->GetLastSent());
  }
  EXPECT_EQ(numbers, (std::vector<int>{7, 1, 2, 3}));
}

TEST_F(DataLinkPair, StaleAcknowledgementOrRejectDoesNotMoveTheWindow) {
  Up(true, 7);
  for (int i = 0; i < 3; ++i) client->SendData(1, "x", 1);
  clientPort.inbox = HandFrame(0xF000, 0, Bytes({'3', 3}));
  client->ReceiveBytes();
  ASSERT_EQ(client->GetLastAckReceived(), 3);
  // An acknowledgement of 2 (carried by an old frame) is behind: ignored.
  clientPort.inbox = HandFrame(0xF000, 0, Bytes({'3', 2}));
  client->ReceiveBytes();
  EXPECT_EQ(client->GetLastAckReceived(), 3);
  // One of 5 acknowledges frames never sent: ignored too.
  clientPort.inbox = HandFrame(0xF000, 0, Bytes({'3', 5}));
  client->ReceiveBytes();
  EXPECT_EQ(client->GetLastAckReceived(), 3);
  // A reject naming a frame already acknowledged is stale: nothing goes again.
  clientPort.inbox = HandFrame(0xF000, 0, Bytes({'4', 1}));
  client->ReceiveBytes();
  EXPECT_FALSE(client->IsResending());
  EXPECT_EQ(client->GetLastAckReceived(), 3);
}

TEST_F(DataLinkPair, RejectResendsFromThePointOfTheGap) {
  Up(true, 7);
  OpenChannel(1);
  CLinkChannel* out = client->GetChannel(1);
  CLinkChannel* in = server->GetChannel(1);
  out->Write("one", 3);
  Tick(1);
  EXPECT_EQ(Drain(in), "one");
  // The second frame is lost on the line.
  dropClientOutput = true;
  out->Write("two", 3);
  Tick(1);
  dropClientOutput = false;
  out->Write("three", 5);
  Tick(1);
  EXPECT_EQ(server->GetCounters().outOfSequence, 1u);
  EXPECT_EQ(Drain(in), "");
  Tick(3);
  EXPECT_EQ(client->GetCounters().framesResent, 2u);
  EXPECT_EQ(Drain(in), "twothree");
  EXPECT_EQ(server->GetRejected(), 0);
}

TEST_F(DataLinkPair, RejectIsRepeatedAfterTenSecondsWhileTheGapStays) {
  Up(true, 7);
  OpenChannel(1);
  // Frame "b" never arrives; "c" shows the gap. The client's resends are
  // lost as well.
  client->GetChannel(1)->Write("a", 1);
  Tick(1);
  dropClientOutput = true;
  client->GetChannel(1)->Write("b", 1);
  Tick(1);
  dropClientOutput = false;
  client->GetChannel(1)->Write("c", 1);
  Tick(1);
  dropClientOutput = true;
  Tick(50);
  EXPECT_EQ(server->GetCounters().rejectsRepeated, 0u);
  dropClientOutput = false;
  Tick(20);
  EXPECT_EQ(Drain(server->GetChannel(1)), "a");
  Tick(40);
  EXPECT_EQ(server->GetCounters().rejectsRepeated, 1u);
  EXPECT_EQ(Drain(server->GetChannel(1)), "bc");
}

TEST_F(DataLinkPair, OneWayTrafficBeyondTheWindowIsAcknowledgedByIAccept) {
  Up(true, 3);
  OpenChannel(1);
  // The server sends nothing of its own: only I_ACCEPT moves the window.
  std::string sent;
  for (int i = 0; i < 20; ++i) sent += std::string(400, static_cast<char>('a' + i));
  ASSERT_EQ(client->GetChannel(1)->Write(sent.data(), static_cast<int32_t>(sent.size())), 8000);
  std::string got;
  for (int i = 0; i < 60 && got.size() < sent.size(); ++i) {
    Tick(1);
    got += Drain(server->GetChannel(1));
  }
  EXPECT_EQ(got, sent);
}

TEST_F(DataLinkPair, FrameWaitsWhileItsChannelHasNoRoom) {
  Up(true, 7);
  OpenChannel(1);
  CLinkChannel* in = server->GetChannel(1);
  // Nobody reads the server's channel: blocks go in until one finds less
  // room than its frame + the margin.
  const std::string block(500, 'z');
  int blocks = 0;
  while (!server->IsFramePending() && blocks < 100) {
    client->GetChannel(1)->Write(block.data(), 500);
    ++blocks;
    Tick(1);
  }
  ASSERT_TRUE(server->IsFramePending());
  const int inOrder = server->GetLastInOrder();
  client->GetChannel(1)->Write("tail", 4);
  Tick(3);
  EXPECT_TRUE(server->IsFramePending());
  EXPECT_EQ(server->GetLastInOrder(), inOrder);
  // The reader makes room: the waiting frame and the one behind it arrive.
  std::string all = Drain(in);
  Tick(3);
  EXPECT_FALSE(server->IsFramePending());
  all += Drain(in);
  EXPECT_EQ(all, std::string(static_cast<size_t>(blocks) * 500, 'z') + "tail");
  EXPECT_EQ(server->GetCounters().outOfSequence, 0u);
}

TEST_F(DataLinkPair, LostLineTakesTheLinkDown) {
  Up(false);
  OpenChannel(3);
  serverPort.connected = 0;
  Tick(1);
  EXPECT_EQ(server->GetLinkState(), CDataLink::kDown);
  EXPECT_EQ(server->GetChannel(3)->GetState(), CLinkChannel::kCleared);
  EXPECT_EQ(server->GetActiveHead(), -1);
}

// Frames whose numbers, lengths or fields do not hold: counted and dropped,
// and the link goes on with the next good frame.
TEST(DataLinkFrame, HostileFramesAreCountedAndDropped) {
  struct Case {
    const char* name;
    std::string wire;
    uint32_t CDataLinkCounters::*counter;
  };
  const std::string longPayload(600, 'q');  // the frame size is 512
  const std::vector<Case> cases = {
      {"runt", Hex("02 00 03"), &CDataLinkCounters::runts},
      {"bit 15 clear", HandFrame(0x4000, 0, "0"), &CDataLinkCounters::invalid},
      {"overlong", HandFrame(0x8000, 0, longPayload), &CDataLinkCounters::overlong},
      {"send number past the window", HandFrame(0x8000 | (9 << 6), 1, "x"), &CDataLinkCounters::badValues},
      {"ack past the window", HandFrame(0x8000 | 12, 0, "x"), &CDataLinkCounters::badValues},
      {"channel 255", HandFrame(0x8000, 255, "x"), &CDataLinkCounters::badValues},
      {"short CONN", HandFrame(0xC000, 0, std::string(40, '0')), &CDataLinkCounters::badValues},
      {"CONN window 0", HandFrame(0xC000, 0, ConnPayload('0', '0', "t", "u", "p", 512, 0, "")),
       &CDataLinkCounters::badValues},
      {"CONN frame size 16", HandFrame(0xC000, 0, ConnPayload('0', '0', "t", "u", "p", 16, 4, "")),
       &CDataLinkCounters::badValues},
      {"I_REJECT 0", HandFrame(0xF000, 0, Bytes({'4', 0})), &CDataLinkCounters::badValues},
      {"I_REJECT past the window", HandFrame(0xF000, 0, Bytes({'4', 40})), &CDataLinkCounters::badValues},
      {"I_ACCEPT without its number", HandFrame(0xF000, 0, "3"), &CDataLinkCounters::badValues},
      {"empty TEST", HandFrame(0xE000, 0, ""), &CDataLinkCounters::badValues},
      {"CALL without a command", HandFrame(0x9000, 4, ""), &CDataLinkCounters::badValues},
      {"short CALL", HandFrame(0x9000, 4, "0abc"), &CDataLinkCounters::badValues},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMemoryPort port;
    CDataLink server(&port, ServerSettings(false));
    server.Connect();
    // The hostile frame, then a good T_PING.
    port.inbox = c.wire + Hex("02 00 E0 00 30 F0 03");
    server.OnTimer();
    server.OnTimer();
    EXPECT_EQ(server.GetCounters().*c.counter, 1u);
    EXPECT_NE(server.GetLinkState(), CDataLink::kUp);
    EXPECT_EQ(server.GetChannel(4)->GetState(), CLinkChannel::kCleared);
    // Nothing was answered but the ping.
    const auto frames = Unstuff(port.outbox);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Word(frames[0]), 0xF000);
  }
}

TEST(DataLinkFrame, ServerLowersAnOversizedFrameAndWindow) {
  CMemoryPort port;
  CDataLink server(&port, ServerSettings(true));
  server.Connect();
  port.inbox = HandFrame(0xC000, 0, ConnPayload('0', '0', "t", "u", "p", 60000, 200, ""));
  server.OnTimer();
  ASSERT_EQ(server.GetLinkState(), CDataLink::kUp);
  EXPECT_EQ(server.GetFrameSize(), kDlMaxFrameSize);
  EXPECT_EQ(server.GetWindowSize(), kDlMaxWindow);
  const auto frames = Unstuff(port.outbox);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(static_cast<uint8_t>(frames[0][7]) | static_cast<uint8_t>(frames[0][8]) << 8, kDlMaxFrameSize);
  EXPECT_EQ(static_cast<uint8_t>(frames[0][9]), kDlMaxWindow);
}

TEST_F(DataLinkPair, ClientDropsALinkReplyItCannotKeepTo) {
  Make(CDataLinkSettings{}, CDataLinkSettings{});
  client->Connect();
  Tick(1);
  // Window 64 does not fit six bits; frame size 9000 is past the largest.
  clientPort.inbox = HandFrame(0xD000, 0, Bytes({'0', '0', '0', 0x00, 0x02, 64}));
  clientPort.inbox += HandFrame(0xD000, 0, Bytes({'0', '0', '0', 0x28, 0x23, 4}));
  client->OnTimer();
  EXPECT_EQ(client->GetCounters().badValues, 2u);
  EXPECT_EQ(client->GetLinkState(), CDataLink::kConnecting);
  clientPort.inbox = HandFrame(0xD000, 0, Bytes({'0', '0', '0', 0x00, 0x01, 4}));
  client->OnTimer();
  EXPECT_EQ(client->GetLinkState(), CDataLink::kUp);
  EXPECT_EQ(client->GetFrameSize(), 256);
  EXPECT_EQ(client->GetWindowSize(), 4);
}

TEST(DataLinkFrame, FrameTooLongForTheFrameSizeIsNotSentAndNoHalfFrameEver) {
  CMemoryPort port(600);
  CDataLinkSettings s;
  s.frameSize = 512;
  CDataLink link(&port, s);
  const std::string big(513, 'a');
  EXPECT_EQ(link.SendData(1, big.data(), 513), 0);
  // The port takes nothing: a 0x03-rich payload stuffs to twice its size and
  // does not fit in the send ring, so it is not written at all.
  port.deviceTakes = false;
  const std::string etx(400, '\x03');
  EXPECT_EQ(link.SendData(1, etx.data(), 400), 0);
  EXPECT_EQ(port.GetPendingOutput(), 0);
  EXPECT_EQ(link.GetCounters().sendOverruns, 1u);
  EXPECT_EQ(link.GetLastSent(), 0);
}

TEST(DataLinkFrame, SettingsComeFromTheProfilesTransportKeys) {
  CConnectionProfile profile;
  *profile.FindField("TransportFrameSize") = "1024";
  *profile.FindField("TransportWindowSize") = "12";
  *profile.FindField("TransportKeepAlive") = "bad";
  *profile.FindField("Encryption") = "1";
  const CDataLinkSettings s = CDataLinkSettings::FromProfile(profile, CDataLinkSettings::kServer);
  EXPECT_EQ(s.role, CDataLinkSettings::kServer);
  EXPECT_EQ(s.frameSize, 1024);
  EXPECT_EQ(s.windowSize, 12);
  EXPECT_EQ(s.keepAliveSeconds, 30);
  EXPECT_EQ(s.encryption, 1);
}

}  // namespace CV_TEST_NS
