// The data link's channels, the legacy scheme objects and the management
// channel's request dispatcher.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "dlink_fixture.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

using dlinktest::Bytes;
using dlinktest::CallPayload;
using dlinktest::ConnPayload;
using dlinktest::DataLinkPair;
using dlinktest::HandFrame;
using dlinktest::Hex;
using dlinktest::Unstuff;
using dlinktest::Word;

// A server link on a memory port, up and unsequenced.
struct ServerOnPort {
  // Declared before the link, which is given its address. Members are destroyed in reverse order,
  // so the port outlives the link.
  CMemoryPort port;
  std::unique_ptr<CDataLink> link;
  ServerOnPort() {
    CDataLinkSettings s;
    s.role = CDataLinkSettings::kServer;
    link = std::make_unique<CDataLink>(&port, s);
    link->Connect();
    // The CONN asks for scheme digits '0', frame size 512 and window 7. It carries no error
    // correction facility, so the server's own mode stands.
    port.inbox = HandFrame(0xC000, 0, ConnPayload('0', '0', "t", "u", "p", 512, 7, ""));
    link->OnTimer();
    // Drops the LINK reply, so that the first Feed returns only what its own input caused.
    port.outbox.clear();
  }
  // Runs one timer step on the given wire bytes and returns the unstuffed frames the link wrote
  // during it. The frames are also kept in lastFrames until the next Feed replaces them.
  std::vector<std::string> Feed(const std::string& wire) {
    port.inbox += wire;
    link->OnTimer();
    auto frames = Unstuff(port.outbox);
    port.outbox.clear();
    lastFrames = frames;
    return frames;
  }
  std::vector<std::string> lastFrames;
};

// The list is kept sorted as channels go in: a newcomer goes behind lower priority numbers but
// ahead of those equal to its own.
TEST(DataLinkChannel, ActiveListServesLowerPriorityFirstAndNewcomersBeforeEquals) {
  CMemoryPort port;
  CDataLink link(&port, CDataLinkSettings{});
  auto add = [&](int n, uint16_t priority) {
    CLinkChannel* c = link.GetChannel(n);
    c->SetPriority(priority);
    link.InsertActive(c);
  };
  add(10, 5);
  add(11, 5);
  add(12, 5);
  // With equal priorities each insertion lands in front, so 10, 11, 12 come out reversed.
  EXPECT_EQ(link.GetActiveOrder(), (std::vector<int>{12, 11, 10}));
  add(13, 3);
  add(14, 9);
  // Priority 3 goes ahead of the fives and priority 9 behind them, while the order among the fives
  // stays as it was.
  EXPECT_EQ(link.GetActiveOrder(), (std::vector<int>{13, 12, 11, 10, 14}));
  EXPECT_EQ(link.GetActiveHead(), 13);
  EXPECT_TRUE(link.RemoveActive(link.GetChannel(13)));
  EXPECT_TRUE(link.RemoveActive(link.GetChannel(11)));
  // A channel no longer listed is reported as not removed, and the list is left alone.
  EXPECT_FALSE(link.RemoveActive(link.GetChannel(11)));
  EXPECT_EQ(link.GetActiveOrder(), (std::vector<int>{12, 10, 14}));
  // Inserting a channel already listed moves it instead of linking it twice.
  add(14, 1);
  // Channel 14 drops from priority 9 to 1 while still listed, so the insertion has to take it off
  // the tail before it puts it at the head.
  EXPECT_EQ(link.GetActiveOrder(), (std::vector<int>{14, 12, 10}));
}

TEST(DataLinkChannel, HandWrittenCallOpensTheChannelAndIsAccepted) {
  ServerOnPort s;
  // In a CALL the frame's sub-code is the channel number, here 7. The payload is 42 bytes: command
  // and three zeros, two names of 16 bytes, then three little-endian words.
  const auto frames = s.Feed(HandFrame(0x9000, 7, CallPayload('0', "caller", "kvrmanage", 0x0102, 0x0304, 6)));
  CLinkChannel* c = s.link->GetChannel(7);
  EXPECT_EQ(c->GetState(), CLinkChannel::kConnected);
  EXPECT_EQ(c->GetCallingName(), "caller");
  EXPECT_EQ(c->GetCalledName(), "kvrmanage");
  EXPECT_EQ(c->GetCallingNumber(), 0x0102);
  EXPECT_EQ(c->GetCalledNumber(), 0x0304);
  EXPECT_EQ(c->GetPriority(), 6);
  EXPECT_TRUE(c->IsManagement());
  EXPECT_EQ(c->GetOwner(), s.link.get());
  EXPECT_EQ(s.link->GetActiveOrder(), std::vector<int>{7});
  // ACCEPT '0' on channel 7, send number 1 (word A040):
  // 40 + A0 + 07 + 30 + 00 = 0x117, checksum 0xE9.
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], Hex("02 40 A0 07 30 00 E9 03"));
}

TEST(DataLinkChannel, ManagementNameIsMatchedWithoutRegardToCase) {
  ServerOnPort s;
  s.Feed(HandFrame(0x9000, 2, CallPayload('0', "a", "KVRManage", 0, 0, 1)));
  // One letter longer than the management name: the whole name has to match, not just its
  // beginning.
  s.Feed(HandFrame(0x9000, 3, CallPayload('0', "a", "kvrmanager", 0, 0, 1)));
  EXPECT_TRUE(s.link->GetChannel(2)->IsManagement());
  EXPECT_FALSE(s.link->GetChannel(3)->IsManagement());
}

TEST(DataLinkChannel, ClearOfAChannelNotConnectedIsStillAnsweredWithClearAccept) {
  ServerOnPort s;
  // Command '1' clears a channel. Channel 9 was never called, yet the peer still gets its answer
  // and is not left waiting.
  const auto frames = s.Feed(HandFrame(0x9000, 9, CallPayload('1', "", "", 0, 0, 0)));
  EXPECT_EQ(s.link->GetChannel(9)->GetState(), CLinkChannel::kCleared);
  ASSERT_EQ(frames.size(), 1u);
  // The mask keeps only the frame kind, since the lower bits of the word carry the send number and
  // the acknowledgement.
  EXPECT_EQ(Word(frames[0]) & 0xF000, 0xA000);
  EXPECT_EQ(frames[0][3], 9);
  EXPECT_EQ(frames[0][4], '1');
}

TEST(DataLinkChannel, AcceptForACallNeverMadeIsRefused) {
  CMemoryPort port;
  CDataLinkSettings cs;
  CDataLink client(&port, cs);
  client.Connect();
  // A LINK reply by hand: three '0' digits, frame size 00 02 (little-endian 512) and window 7. It
  // brings the client up without a server.
  port.inbox = HandFrame(0xD000, 0, Bytes({'0', '0', '0', 0x00, 0x02, 7}));
  client.OnTimer();
  ASSERT_EQ(client.GetLinkState(), CDataLink::kUp);
  // The channel was never called: it has no rings and must stay cleared.
  port.inbox = HandFrame(0xA000, 5, Bytes({'0', 0}));
  port.inbox += HandFrame(0x8000, 5, "data");
  client.OnTimer();
  EXPECT_EQ(client.GetChannel(5)->GetState(), CLinkChannel::kCleared);
  // The two frames are counted apart: the ACCEPT is a bad value, the DATA behind it is dropped
  // data.
  EXPECT_EQ(client.GetCounters().badValues, 1u);
  EXPECT_EQ(client.GetCounters().droppedData, 1u);
}

TEST_F(DataLinkPair, DataFlowsBothWaysOnCalledChannels) {
  Up(true, 7);
  OpenChannel(1, "quotes", 4);
  OpenChannel(2, "news", 2);
  // Channel 2 has the lower priority number, so it is served first although it was opened last.
  // The server reaches the same order because the priority travels in the CALL.
  EXPECT_EQ(client->GetActiveOrder(), (std::vector<int>{2, 1}));
  EXPECT_EQ(server->GetActiveOrder(), (std::vector<int>{2, 1}));
  EXPECT_EQ(server->GetChannel(1)->GetCalledName(), "quotes");
  // The text ends in 03 05 02, the bytes that matter to the stuffing rule, so the length is given
  // explicitly and the bytes must come out unchanged.
  client->GetChannel(1)->Write("ask \x03\x05\x02", 7);
  client->GetChannel(2)->Write("headlines", 9);
  server->GetChannel(1)->Write("answer", 6);
  Tick(2);
  EXPECT_EQ(Drain(server->GetChannel(1)), std::string("ask \x03\x05\x02", 7));
  EXPECT_EQ(Drain(server->GetChannel(2)), "headlines");
  EXPECT_EQ(Drain(client->GetChannel(1)), "answer");
  // A block larger than the frame size goes in several frames, in order.
  std::string big;
  // Since 7 is odd, the low byte of i * 7 runs through all 256 values, including those that need
  // stuffing. At a frame size of 512, 3000 bytes need at least six frames.
  for (int i = 0; i < 3000; ++i) big.push_back(static_cast<char>(i * 7));
  client->GetChannel(2)->Write(big.data(), static_cast<int32_t>(big.size()));
  std::string got;
  // Draining after each tick keeps room in the receiving ring. The limit of 20 ticks turns a stall
  // into a failed comparison instead of an endless loop.
  for (int i = 0; i < 20 && got.size() < big.size(); ++i) {
    Tick(1);
    got += Drain(server->GetChannel(2));
  }
  EXPECT_EQ(got, big);
  EXPECT_EQ(server->GetCounters().outOfSequence, 0u);
  EXPECT_EQ(server->GetCounters().checksumErrors, 0u);
}

TEST_F(DataLinkPair, ClearedChannelDropsDataWithoutBreakingTheSequence) {
  Up(true, 7);
  OpenChannel(1);
  OpenChannel(2);
  ASSERT_EQ(client->ClearChannel(1), 1);
  Tick(2);
  EXPECT_EQ(client->GetChannel(1)->GetState(), CLinkChannel::kCleared);
  EXPECT_EQ(server->GetChannel(1)->GetState(), CLinkChannel::kCleared);
  // Clearing also takes the channel off the active list, so only channel 2 is still served.
  EXPECT_EQ(client->GetActiveOrder(), std::vector<int>{2});
  // A DATA frame still numbered for channel 1, then data on channel 2.
  client->SendData(1, "late", 4);
  client->GetChannel(2)->Write("fine", 4);
  Tick(2);
  // The dropped frame had used up a send number, so the server must still count it as received.
  // Otherwise "fine" would look like a gap and cause a reject and resends.
  EXPECT_EQ(server->GetCounters().droppedData, 1u);
  EXPECT_EQ(Drain(server->GetChannel(2)), "fine");
  EXPECT_EQ(server->GetCounters().outOfSequence, 0u);
  EXPECT_EQ(client->GetCounters().framesResent, 0u);
}

TEST(DataLinkChannel, LegacySchemeObjects) {
  // Byte complement: each byte inverted; decrypting is the same operation.
  CClientAuthentication auth;
  CByteComplementScheme scheme(&auth, "");
  const uint8_t in[] = {0x00, 0x0F, 0xF0, 0xFF, 'A'};
  uint8_t out[5], back[5];
  scheme.Encrypt(in, 5, out);
  // For example 0x0F becomes 0xF0, and 'A' (0x41) becomes 0xBE.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), Bytes({0xFF, 0xF0, 0x0F, 0x00, 0xBE}));
  scheme.Decrypt(out, 5, back);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 5), std::string(reinterpret_cast<const char*>(in), 5));
  // The fixed blob the peer expects.
  const CDataBlob request = auth.GetRequestBlob();
  EXPECT_EQ(request.name, "CLIENT");
  EXPECT_EQ(std::string(request.data.begin(), request.data.end()), "CLIENT");
  EXPECT_EQ(auth.Verify(reinterpret_cast<const uint8_t*>("CLIENT"), 6).name, "CLIENT");
  // Verify needs both the content and the length to match: "CLIENX" differs in its last byte, and
  // "CLIENTS" begins correctly but is one byte too long. Either gives an empty blob.
  EXPECT_TRUE(auth.Verify(reinterpret_cast<const uint8_t*>("CLIENX"), 6).Empty());
  EXPECT_TRUE(auth.Verify(reinterpret_cast<const uint8_t*>("CLIENTS"), 7).Empty());
  CDataBlob blob = request;
  blob.Free();
  EXPECT_TRUE(blob.Empty());
}

TEST(DataLinkChannel, ReceivedChannelPayloadsGoThroughTheAgreedScheme) {
  ServerOnPort s;
  // The CONN in the fixture agreed on the digits '0', so the scheme objects are made here
  // directly, before any channel traffic arrives.
  s.link->MakeFacilities(1, 0);
  ASSERT_NE(s.link->GetEncryption(), nullptr);
  ASSERT_NE(s.link->GetAuthentication(), nullptr);
  std::string call = CallPayload('0', "me", "svc", 1, 2, 1);
  // Only the payload is inverted, including the command byte ('0', 0x30, becomes 0xCF). HandFrame
  // then adds a plain header and computes the checksum over the inverted bytes, so the link must
  // check the frame before it decrypts.
  for (char& c : call) c = static_cast<char>(~c);
  s.Feed(HandFrame(0x9000, 4, call));
  ASSERT_EQ(s.link->GetChannel(4)->GetState(), CLinkChannel::kConnected);
  EXPECT_EQ(s.link->GetChannel(4)->GetCalledName(), "svc");
  // 'h' (0x68) goes over the wire as 0x97 and 'i' (0x69) as 0x96. The mask is needed because ~
  // works on int and gives a negative number.
  s.Feed(HandFrame(0x8000, 4, Bytes({~'h' & 0xFF, ~'i' & 0xFF})));
  char buf[8] = {};
  ASSERT_EQ(s.link->GetChannel(4)->ReadReceived(buf, 8), 2);
  EXPECT_EQ(std::string(buf, 2), "hi");
}

TEST_F(DataLinkPair, FileStreamsOverAChannel) {
  testsupport::TempHome home;
  Up(true, 7);
  OpenChannel(6);
  const std::string source = (home.Path() / "source.bin").string();
  const std::string target = (home.Path() / "target.bin").string();
  std::string content;
  for (int i = 0; i < 5000; ++i) content.push_back(static_cast<char>((i * 31) & 0xFF));
  {
    std::ofstream f(source, std::ios::binary);
    f << content;
  }
  // The receiver is set up first and told the exact size, because it recognises the end of the
  // file by the byte count.
  ASSERT_TRUE(server->GetChannel(6)->ReceiveFile(target, static_cast<int64_t>(content.size())));
  ASSERT_TRUE(client->GetChannel(6)->SendFile(source));
  // SendFile fills the send ring at once. The 5000 bytes do not fit in it, so the rest has to be
  // read in as frames leave, over the ticks below.
  EXPECT_EQ(client->GetChannel(6)->GetSendCount(), kChannelRingSize);
  for (int i = 0; i < 40 && server->GetChannel(6)->GetFileMode() != CLinkChannel::kFileDone; ++i) Tick(1);
  EXPECT_EQ(client->GetChannel(6)->GetFileMode(), CLinkChannel::kFileDone);
  ASSERT_EQ(server->GetChannel(6)->GetFileMode(), CLinkChannel::kFileDone);
  EXPECT_EQ(server->GetChannel(6)->GetFileCount(), 5000);
  std::ifstream in(target, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), content);
  // The name with "~" added must be gone once the file is complete.
  EXPECT_FALSE(std::ifstream(target + "~").good());
  // After the file, data flows through the rings again.
  client->GetChannel(6)->Write("after", 5);
  Tick(2);
  EXPECT_EQ(Drain(server->GetChannel(6)), "after");
}

TEST_F(DataLinkPair, FileCutShortIsNeverPutInPlace) {
  testsupport::TempHome home;
  Up(false);
  OpenChannel(6);
  const std::string target = (home.Path() / "target.bin").string();
  ASSERT_TRUE(server->GetChannel(6)->ReceiveFile(target, 100));
  // Plain channel data counts towards the awaited file too: 60 of 100 bytes arrive, so the channel
  // stays in its receiving mode.
  client->GetChannel(6)->Write(std::string(60, 'x').data(), 60);
  Tick(2);
  EXPECT_EQ(server->GetChannel(6)->GetFileMode(), CLinkChannel::kReceivingFile);
  // Until the last byte has arrived, nothing may be visible under the final name.
  EXPECT_FALSE(std::ifstream(target).good());
  // The peer clears the channel: the part received is thrown away.
  client->ClearChannel(6);
  Tick(2);
  EXPECT_EQ(server->GetChannel(6)->GetState(), CLinkChannel::kCleared);
  EXPECT_FALSE(std::ifstream(target).good());
  EXPECT_FALSE(std::ifstream(target + "~").good());
}

// ---- management channel ----

class RecordingService : public CManageService {
 public:
  // Records the key and hands back whatever the test has put in answerType and answerBytes, so a
  // test can also provoke unusable answers. The key is counted in 16-bit words, hence two bytes
  // for each.
  int Query(const uint8_t* key, int keyWords, std::vector<uint8_t>& answer) override {
    lastKeyWords = keyWords;
    lastKey.assign(key, key + keyWords * 2);
    answer = answerBytes;
    return answerType;
  }
  void Set(const uint8_t* key, int keyWords, const CManageItem& value) override {
    lastKey.assign(key, key + keyWords * 2);
    setValues.push_back(value);
  }
  int answerType = kItemLong;
  std::vector<uint8_t> answerBytes = {1, 2, 3, 4};
  // Stays at -1 until Query is called; Set does not touch it.
  int lastKeyWords = -1;
  std::vector<uint8_t> lastKey;
  std::vector<CManageItem> setValues;
};

// A management message laid out by hand: '0', 32-bit length, then one group
// (32-bit length + items).
std::string ManageMessage(const std::string& items) {
  // Lengths are little-endian and leave out their own four bytes. Two bytes of items make a group
  // of 6, so the message is '0', 06 00 00 00, 02 00 00 00 and the items: 11 bytes in all.
  auto le32 = [](size_t v) { return Bytes({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24)}); };
  const std::string group = le32(items.size()) + items;
  return "0" + le32(group.size()) + group;
}

struct ManageServer : ServerOnPort {
  RecordingService service;
  ManageServer() {
    // The service number 0x0201 appears in a request as the first key word, in the byte order 01
    // 02.
    link->GetDispatcher().RegisterService(0x0201, &service);
    // Opening channel 1 under the management name is what routes its data to the dispatcher.
    Feed(HandFrame(0x9000, 1, CallPayload('0', "me", "kvrmanage", 0, 0, 1)));
  }
  // What the dispatcher answered in the DATA frames of the last Feed, parsed.
  std::vector<CManageItem> Answer() {
    std::vector<uint8_t> bytes;
    // Joins the payloads of the DATA frames on channel 1, so an answer split over several frames
    // is read whole. Four bytes go at the front (STX, word, sub-code) and two at the end
    // (checksum, ETX).
    for (const std::string& f : lastFrames)
      if ((Word(f) & 0xF000) == 0x8000 && f[3] == 1) bytes.insert(bytes.end(), f.begin() + 4, f.end() - 2);
    std::vector<CManageItem> items;
    // Nine bytes come before the items: '0', the message length and the group length. Anything
    // shorter counts as no answer and gives an empty list.
    if (bytes.size() < 9 || bytes[0] != '0') return items;
    EXPECT_TRUE(CRequestDispatcher::ParseItems(bytes.data() + 9, bytes.size() - 9, items));
    return items;
  }
};

// Picks out the one-byte items, which carry the codes, so a test can compare the course of an
// answer without its keys and values.
std::vector<int> Codes(const std::vector<CManageItem>& items) {
  std::vector<int> out;
  for (const auto& i : items)
    if (i.type == kItemByte) out.push_back(i.value[0]);
  return out;
}

TEST(DataLinkManage, QueryIsAnsweredWithTheKeyAndTheTypedValue) {
  ManageServer s;
  // Code 1 with the key (service 0x0201, then one more word), code 2.
  const std::string items = Bytes({0x80, 1, 0x8D, 4, 0, 0, 0, 0x01, 0x02, 0x09, 0x00, 0x80, 2});
  // The items are byte 1, a byte string with a 32-bit length of 4 (type 0x8D), and byte 2. The
  // key's four bytes reach the service as two words.
  s.Feed(HandFrame(0x8000, 1, ManageMessage(items)));
  EXPECT_EQ(s.service.lastKeyWords, 2);
  EXPECT_EQ(s.service.lastKey, (std::vector<uint8_t>{0x01, 0x02, 0x09, 0x00}));
  const auto answer = s.Answer();
  // In order: code 1, a byte string, code 3, the key, and the value. The value bytes 1, 2, 3, 4
  // read as little-endian 0x04030201.
  ASSERT_EQ(answer.size(), 5u);
  EXPECT_EQ(Codes(answer), (std::vector<int>{1, 3}));
  EXPECT_EQ(answer[1].type, kItemBytes32);
  EXPECT_EQ(answer[3].value, (std::vector<uint8_t>{0x01, 0x02, 0x09, 0x00}));
  EXPECT_EQ(answer[4].type, kItemLong);
  EXPECT_EQ(answer[4].Number(), 0x04030201u);
  // The request was taken out of the receive ring completely.
  EXPECT_EQ(s.link->GetChannel(1)->GetReceiveCount(), 0);
}

TEST(DataLinkManage, ErrorsAndTheServiceList) {
  struct Case {
    const char* name;
    std::string items;
    int answerType;
    std::vector<int> codes;
  };
  // Code 5 reports an error and the byte after it tells which: 1 when no service has the number
  // (0x0707 is not registered), 2 when the service's answer is unusable. Type 0x81 is a two-byte
  // word, so the four default answer bytes do not fit it.
  const std::vector<Case> cases = {
      {"unknown service", Bytes({0x80, 1, 0x8B, 2, 0, 0x07, 0x07, 0x80, 2}), kItemLong, {1, 5, 1}},
      {"untyped answer", Bytes({0x80, 1, 0x8B, 2, 0, 0x01, 0x02, 0x80, 2}), 0x20, {1, 5, 2}},
      {"answer not its type's size", Bytes({0x80, 1, 0x8B, 2, 0, 0x01, 0x02, 0x80, 2}), 0x81, {1, 5, 2}},
      {"service list", Bytes({0x80, 5}), kItemLong, {6}},
      {"set, then the list", Bytes({0x80, 1, 0x8B, 2, 0, 0x01, 0x02, 0x80, 4, 0x81, 0x34, 0x12}), kItemLong, {1, 6}},
      {"code 3 is ignored", Bytes({0x80, 3}), kItemLong, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each case, so its counters start from zero.
    ManageServer s;
    s.service.answerType = c.answerType;
    s.Feed(HandFrame(0x8000, 1, ManageMessage(c.items)));
    const auto answer = s.Answer();
    EXPECT_EQ(Codes(answer), c.codes);
    EXPECT_EQ(s.link->GetDispatcher().GetMessages(), 1u);
    // A request answered with an error was still well formed, so it counts as a message and not as
    // a bad one.
    EXPECT_EQ(s.link->GetDispatcher().GetBadMessages(), 0u);
  }
  ManageServer s;
  s.Feed(HandFrame(0x8000, 1, ManageMessage(Bytes({0x80, 1, 0x8B, 2, 0, 0x01, 0x02, 0x80, 4, 0x81, 0x34, 0x12}))));
  ASSERT_EQ(s.service.setValues.size(), 1u);
  // Type 0x81 is followed by 34 12, which reads as 0x1234.
  EXPECT_EQ(s.service.setValues[0].Number(), 0x1234u);
  const auto list = s.Answer();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[3].type, kItemWord);
  // The list that follows the set names the one service registered.
  EXPECT_EQ(list[3].Number(), 0x0201u);
}

TEST(DataLinkManage, MessageWaitsUntilItsLastByteArrives) {
  ManageServer s;
  const std::string message = ManageMessage(Bytes({0x80, 5}));
  // Seven of the 11 bytes: the '0', the message length and half of the group length. The total is
  // already known, but the bytes must stay in the ring until the rest arrives.
  s.Feed(HandFrame(0x8000, 1, message.substr(0, 7)));
  EXPECT_EQ(s.link->GetChannel(1)->GetReceiveCount(), 7);
  EXPECT_TRUE(s.Answer().empty());
  s.Feed(HandFrame(0x8000, 1, message.substr(7)));
  EXPECT_EQ(s.link->GetChannel(1)->GetReceiveCount(), 0);
  EXPECT_EQ(Codes(s.Answer()), std::vector<int>{6});
}

TEST(DataLinkManage, HostileMessagesAreCountedAndDropped) {
  const std::string good = ManageMessage(Bytes({0x80, 5}));
  // Each case breaks a different check. The bad group claims 32 bytes where 2 follow, and the bad
  // item claims 64 where 2 follow. The oversized length must be refused at once, since waiting for
  // that many bytes would block the channel for good.
  const std::vector<std::pair<const char*, std::string>> cases = {
      // Announces more than the channel can ever hold.
      {"length past the ring", Bytes({'0', 0xFF, 0xFF, 0xFF, 0x7F})},
      {"not a message", "Xabcdefgh"},
      {"group longer than the message", "0" + Bytes({6, 0, 0, 0, 0x20, 0, 0, 0, 0x80, 5})},
      {"item past the end", ManageMessage(Bytes({0x80, 1, 0x8D, 0x40, 0, 0, 0, 1, 2}))},
      {"unknown item type", ManageMessage(Bytes({0x80, 1, 0x42, 1}))},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    ManageServer s;
    s.Feed(HandFrame(0x8000, 1, bytes));
    EXPECT_EQ(s.link->GetDispatcher().GetBadMessages(), 1u);
    // What was held is thrown away as a whole. A remainder left in the ring would be read as the
    // start of the next message.
    EXPECT_EQ(s.link->GetChannel(1)->GetReceiveCount(), 0);
    EXPECT_TRUE(s.Answer().empty());
    // The channel goes on with the next message.
    s.Feed(HandFrame(0x8000, 1, good));
    EXPECT_EQ(Codes(s.Answer()), std::vector<int>{6});
  }
}

}  // namespace CV_TEST_NS
