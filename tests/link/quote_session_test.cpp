/*
 * Exercises CQuoteSession in both directions: requests packed into a batch and sent as frames, and
 * incoming frames split back into messages. The send tests queue records on a Wire, compare the
 * batch byte for byte, then flush and parse what reached the port's outbox. The receive tests put
 * ready-made frames in the port's inbox and drain the session, checking the class numbers, payload
 * fields and counters that result. In a packed batch each record starts with a class byte and a
 * zero byte stands between records, so many expected strings contain zeros. A second framer that
 * only keeps what it is given covers the plain mode, where records travel singly under a tag.
 */
#include "link/session/quote_session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "link/session/record_decoder.h"
#include "link_test_util.h"
#include "memory_port.h"

namespace CV_TEST_NS {

using linktest::Frame;
using linktest::Hex;
using linktest::ParseFrames;

using namespace std::string_literals;

// The session over a real zip framer on a memory port.
struct Wire {
  // The declaration order matters: the framer takes the port's address and the session takes the
  // framer's, and members are built in this order and destroyed in reverse.
  CMemoryPort port{1 << 18};
  CZipLinkFramer framer{&port};
  CQuoteSession session{&framer};

  // Parses the whole outbox, so frames from earlier flushes are in the result too. Tests that read
  // only the newest frame must index past the older ones.
  std::vector<linktest::WireFrame> Sent() {
    port.Flush();
    return ParseFrames(port.outbox);
  }
  // Built from pointer and length because a batch with two or more records has zero bytes inside
  // it, where a C string would end.
  std::string Batch() const {
    return std::string(reinterpret_cast<const char*>(session.GetBatch()),
                       static_cast<size_t>(session.GetBatchLength()));
  }
};

// A framer for the plain record mode: keeps what is sent with its tag.
class PlainFramer : public CLinkFramer {
 public:
  // No port is needed because Send is overridden and keeps the data in memory.
  PlainFramer() : CLinkFramer(nullptr) {}
  int Receive(void*, int&) override { return kFrameNone; }
  int Send(const void* data, int length) override {
    // The tag is read at the moment of sending, so each stored pair shows the value in force for
    // that record, even if it changes later.
    sent.emplace_back(GetSendTag(), std::string(static_cast<const char*>(data), static_cast<size_t>(length)));
    return 1;
  }
  int SendText(const char* text) override { return Send(text, static_cast<int>(std::strlen(text))); }
  std::vector<std::pair<uint16_t, std::string>> sent;
};

// Keeps outgoing bytes only, so its text can be compared position by position with the port's
// outbox.
class RecordingMonitor : public CPortMonitor {
 public:
  void ShowBytes(const uint8_t* data, int32_t length, int incoming) override {
    if (!incoming) out.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  }
  std::string out;
};

TEST(QuoteSession, RequestsOfOneTickLeaveAsOneFrame) {
  Wire w;
  w.session.SendRQRF(0, "AB");
  EXPECT_EQ(w.session.GetLastSendResult(), 1);
  EXPECT_EQ(w.session.SendHPG(), 1);
  // 70000 - 65536 = 4464, and 5 is padded to six characters, so the record ends in "     5"
  // followed by "4464". This sender returns nothing; its result is read through GetLastSendResult.
  w.session.SendRDRi(0, 5, 70000);  // the count goes modulo 65536
  EXPECT_TRUE(w.port.outbox.empty());
  w.session.Flush();
  const auto frames = ParseFrames(w.port.outbox);
  ASSERT_EQ(frames.size(), 1u);
  // Three records joined by two zero bytes. The s suffix keeps the literal's full length; without
  // it the string would stop at the first zero.
  EXPECT_EQ(frames[0].body, "\x0a   0AB        \0\x18\0\x05   0     54464"s);
  EXPECT_EQ(w.session.GetBatchLength(), 0);
}

TEST(QuoteSession, KeepAliveAloneIsOneByte) {
  Wire w;
  w.session.SendHPG();
  EXPECT_EQ(w.Batch(), "\x18");
  w.session.SendGSA();
  // The separator is added in front of the second record, not after the first, so a batch does not
  // end in a zero byte.
  EXPECT_EQ(w.Batch(), "\x18\0\x19"s);
}

// The port is flushed even when there is no batch, which lets bytes already waiting in it go out,
// but no empty frame is made.
TEST(QuoteSession, FlushOfAnEmptyBatchOnlyFlushesThePort) {
  Wire w;
  w.session.Flush();
  EXPECT_EQ(w.port.sendCalls, 1);
  EXPECT_TRUE(w.port.outbox.empty());
  EXPECT_EQ(w.framer.GetCounters().framesSent, 0u);
}

TEST(QuoteSession, StoreSendersFlushOnlyThePort) {
  Wire w;
  CQuoteRequestSender* sender = &w.session;
  // The 15-character symbol is padded to 20, as the expected record below shows.
  sender->SendRQRs(7, "LONGSYMBOL12345");
  sender->FlushPort();
  EXPECT_EQ(w.port.sendCalls, 1);
  EXPECT_TRUE(w.port.outbox.empty());  // the batch waits for the session's flush
  EXPECT_EQ(w.Batch(), "\x22   7LONGSYMBOL12345     ");
}

// Pins the exact bytes of each packed record: class byte, then for nearly all of them a
// four-character request id, then fixed-width fields. Texts longer than their field are cut and
// shorter ones padded, as the two RQRF cases show with a ten-character symbol.
TEST(QuoteSession, PackedRecordFormats) {
  struct Case {
    const char* name;
    std::function<int(CQuoteSession&)> send;
    std::string record;
  };
  // Adapts senders that return nothing to the table's int signature by reading the result they
  // leave in the session.
  auto store = [](auto fn) {
    return [fn](CQuoteSession& s) {
      fn(s);
      return s.GetLastSendResult();
    };
  };
  const std::vector<Case> cases = {
      {"RARi", store([](CQuoteSession& s) { s.SendRARi(0, 12, "#000000042", " 000003"); }),
       "\x02   0    12#000000042 000003"},
      {"RARx", store([](CQuoteSession& s) { s.SendRARx(3, 7, "00005", "1\"#"); }), "\x03   3     700005     1\"#"},
      {"RARX", store([](CQuoteSession& s) { s.SendRARX(0, 123456, "HSI.FUT.LONGNAME", "300301"); }),
       "\x21   0123456HSI.FUT.LONGNAME    300301"},
      {"RDRi", store([](CQuoteSession& s) { s.SendRDRi(0, 40, 3); }), "\x05   0    403"},
      {"RQRF", store([](CQuoteSession& s) { s.SendRQRF(0, "AB"); }), "\x0a   0AB        "},
      {"RQRF cut", store([](CQuoteSession& s) { s.SendRQRF(15, "ABCDEFGHIJKL"); }), "\x0a  15ABCDEFGHIJ"},
      {"RARN", [](CQuoteSession& s) { return s.SendRARN(2, 1, "NEWS1"); }, "\x04   2001NEWS1"},
      {"RQRM", [](CQuoteSession& s) { return s.SendRQRM(9, 'D', 42, 7, "ABCDEFGH"); }, "\x07   9D0000000042007ABCDEF"},
      {"RQRH", [](CQuoteSession& s) { return s.SendRQRH(100, "whatever"); }, "\x09 100whatever"},
      {"RQRR", [](CQuoteSession& s) { return s.SendRQRR(1, 5, 'N', 77); }, "\x0b   10000000077NG005"},
      {"RQRC", [](CQuoteSession& s) { return s.SendRQRC(1, 'X', "5"); }, "\x0c   1X5         "},
      {"RQRE", [](CQuoteSession& s) { return s.SendRQRE(4, -5, 123, 'a', 7, 'b', 'c', "tail"); },
       "\x0f   4-00000000050000000123a007bctail"},
      {"RFV", [](CQuoteSession& s) { return s.SendRFV(12, "timetable.conf"); }, "\x10  12timetable.conf"},
      {"RDL", [](CQuoteSession& s) { return s.SendRDL(12, "file.txt", 1234567u); }, "\x11  12   1234567file.txt"},
      {"RCD", [](CQuoteSession& s) { return s.SendRCD(7); },
       "\x12"
       "07"},
      {"IUPU", [](CQuoteSession& s) { return s.SendIUPU(1, "CODE", 'L', "abc"); }, "\x14   1CODE      Labc"},
      {"IUPO", [](CQuoteSession& s) { return s.SendIUPO(1, "RBLESSON", 12, "t"); }, "\x15   1RBLESSON  0012t"},
      {"HNI", [](CQuoteSession& s) { return s.SendHNI("user", "X1234", "Cv32", "2.0.1", 'E', "Linux"); },
       "\x17user           71234   Cv32    2.0.1       ELinux"},
      {"RHA7",
       [](CQuoteSession& s) {
         // The seven numbers do not go out in argument order: the record carries 1, 5, 6, 7, 2, 3,
         // 4, each as ten digits. The closing text is cut to two characters, "XYZ" to "XY".
         return s.SendRHA7(3, 'T', ';', "00005", {1, 2, 3, 4, 5, 6, 7}, "XYZ");
       },
       "\x1d   3T;00005     0000000001000000000500000000060000000007000000000200000000030000000004XY"},
      {"RHA8",
       [](CQuoteSession& s) {
         // Here the eight numbers keep their argument order, and the closing text is padded to
         // five characters.
         return s.SendRHA8(3, 'T', 'D', "00005", {1, 2, 3, 4, 5, 6, 7, 8}, "AB");
       },
       "\x1e   3TD00005     00000000010000000002000000000300000000040000000005000000000600000000070000000008AB   "},
      {"RHC", [](CQuoteSession& s) { return s.SendRHC(2, 'E', "00700"); }, "\x1f   2E00700     "},
      {"RSS", [](CQuoteSession& s) { return s.SendRSS(5, "HK", "PE<10"); }, "\x20   5HK*PE<10"},
      {"HKK", [](CQuoteSession& s) { return s.SendHKK(0, 'K', "Checksum error"); }, "\x7a   0KChecksum error"},
  };
  for (const Case& c : cases) {
    // A new Wire for each case keeps the batch down to the one record under test, with no
    // separator in front.
    Wire w;
    EXPECT_EQ(c.send(w.session), 1) << c.name;
    EXPECT_EQ(w.Batch(), c.record) << c.name;
  }
}

// The id field is four characters wide, so only id modulo 10000 fits: 12345 becomes "2345" and
// 10000 becomes "   0". A fifth digit would shift every field after it. The length stays 1 + 4 +
// 10 = 15.
TEST(QuoteSession, RequestIdsNeverTakeMoreThanFourCharacters) {
  struct Case {
    uint16_t id;
    const char* field;
  } cases[] = {{0, "   0"}, {9999, "9999"}, {10000, "   0"}, {12345, "2345"}, {65535, "5535"}};
  for (const Case& c : cases) {
    Wire w;
    w.session.SendRQRF(c.id, "AB");
    EXPECT_EQ(w.Batch(), "\x0a"s + c.field + "AB        ") << c.id;
    EXPECT_EQ(w.session.GetBatchLength(), 15) << c.id;
  }
}

// In plain mode the record starts with its name in letters and the request id moves into the
// framer's tag, whole: 12345 is not cut to four digits as in a packed record. Nothing is batched,
// so each call adds one entry to sent.
TEST(QuoteSession, PlainModeSendsEachRecordAloneWithItsTag) {
  PlainFramer framer;
  CQuoteSession session(&framer);
  EXPECT_EQ(session.IsPacked(), 0);
  EXPECT_EQ(session.AppendText("login text"), 0);
  EXPECT_TRUE(framer.sent.empty());
  session.SendRQRF(12345, "AB");
  EXPECT_EQ(session.SendHPG(), 1);
  // HNI has no request id, so it goes out under whatever tag the framer holds. HKK and RARi below
  // set the tag from their own ids, 3 and 4.
  framer.SetSendTag(99);
  EXPECT_EQ(session.SendHNI("user", "X1234", "Cv32", "2.0.1", 'E', "Linux"), 1);
  EXPECT_EQ(session.SendHKK(3, 'C', "short"), 1);
  session.SendRARi(4, 12, "#000000042", " 000003");
  ASSERT_EQ(framer.sent.size(), 5u);
  EXPECT_EQ(framer.sent[0], std::make_pair<uint16_t>(12345, "RQRFAB        "s));
  EXPECT_EQ(framer.sent[1].second, "HPG");
  EXPECT_EQ(framer.sent[2], std::make_pair<uint16_t>(99, "HNIuser    0000071234   Cv32    2.0.1       ELinux"s));
  EXPECT_EQ(framer.sent[3], std::make_pair<uint16_t>(3, "HKKCshort                                   "s));
  EXPECT_EQ(framer.sent[4], std::make_pair<uint16_t>(4, "RARi   12#000000042 000003."s));
}

TEST(QuoteSession, BatchPastTheLimitLeavesFirst) {
  Wire w;
  const std::string text(10000, 'x');
  for (int i = 0; i < 3; ++i) ASSERT_EQ(w.session.SendRQRH(0, text), 1);
  // Each record is 1 class byte + 4 id characters + 10000 of text, and two separators join the
  // three.
  EXPECT_EQ(w.session.GetBatchLength(), 3 * 10005 + 2);  // 30017
  // 30017 + 704 + 1 > 30620: the batch leaves first and this record starts the next.
  ASSERT_EQ(w.session.SendRQRH(0, std::string(700, 'y')), 1);
  EXPECT_EQ(w.session.GetBatchLength(), 705);
  w.session.Flush();
  const auto frames = w.Sent();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].body.size(), 30017u);
  EXPECT_EQ(frames[1].body, "\x09   0" + std::string(700, 'y'));
  // The edge: 30005 + 614 + 1 = 30620 joins the batch; one byte more does not.
  for (int extra : {0, 1}) {
    Wire v;
    v.session.SendRQRH(0, std::string(30000, 'a'));
    ASSERT_EQ(v.session.SendRQRH(0, std::string(static_cast<size_t>(610 + extra), 'b')), 1);
    // Joined, the batch is 30005 + separator + class byte + 614 = 30621 bytes. With one more
    // character the old batch leaves and the new record stands alone at 1 + 4 + 611 = 616.
    EXPECT_EQ(v.session.GetBatchLength(), extra ? 1 + 614 + 1 : 30005 + 1 + 1 + 614) << extra;
  }
}

TEST(QuoteSession, LongRecordsAndTheFrameLimit) {
  std::mt19937 rng(3);
  std::string noise(30710, '\0');
  // Characters from '!' (33) to 'z' (122), so the text holds no zero byte that would read as a
  // separator. The fixed seed makes each run the same.
  for (char& c : noise) c = static_cast<char>('!' + rng() % 90);
  Wire w;
  w.session.SendHPG();
  // Longer than the batch limit: sent alone in a batch of its own.
  const std::string longText = noise.substr(0, 30650);
  ASSERT_EQ(w.session.SendRQRH(0, longText), 1);
  EXPECT_EQ(w.session.GetBatchLength(), 1 + 4 + 30650);
  w.session.Flush();
  auto frames = w.Sent();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].body, "\x09   0" + longText);
  for (const auto& f : frames) EXPECT_LE(f.length, static_cast<size_t>(kMaxFrameLength));

  // A record that could not leave in any frame is refused and the batch
  // stays as it was.
  Wire v;
  v.session.SendHPG();
  // The record would be 1 + 4 + 30710 = 30715 bytes. The refusal must come before the waiting
  // batch is touched, so the keep-alive is still there afterwards.
  EXPECT_EQ(v.session.SendRQRH(0, noise), 0);
  EXPECT_EQ(v.Batch(), "\x18");
  v.session.SendRQRF(0, "AB");
  EXPECT_EQ(v.session.GetLastSendResult(), 1);
}

TEST(QuoteSession, BatchesOfNoiseStayWithinTheFrameLimit) {
  // Records that do not compress at all, in every size up to the longest
  // allowed: each frame stays within 30720 bytes and nothing is lost.
  std::mt19937 rng(5);
  Wire w;
  std::string expected;
  int sent = 0;
  for (int i = 0; i < 400; ++i) {
    // Every fiftieth record has the greatest length allowed; the 5 taken off are the class byte
    // and the four id characters.
    const size_t size = i % 50 == 49 ? kMaxRecordLength - 5 : rng() % 3000;
    std::string text(size, '\0');
    // Values 1 to 255: a zero inside the text would be indistinguishable from a record separator.
    for (char& c : text) c = static_cast<char>(1 + rng() % 255);
    ASSERT_EQ(w.session.SendRQRH(0, text), 1) << i;
    if (sent++) expected.push_back('\0');
    expected += "\x09   0" + text;
    // Flushes at i = 96, 193, 290 and 387 end batches at points other than the size limit.
    if (i % 97 == 96) w.session.Flush();
  }
  w.session.Flush();
  std::string received;
  for (const auto& f : w.Sent()) {
    EXPECT_LE(f.length, static_cast<size_t>(kMaxFrameLength));
    // A frame boundary takes the place of a separator, so putting one zero between bodies rebuilds
    // the full record stream, wherever the batches were cut.
    if (!received.empty()) received.push_back('\0');
    received += f.body;
  }
  EXPECT_EQ(received, expected);
}

// When the port has no room, the new record is refused and the waiting batch is kept whole, so a
// later flush can still send it. The caller learns of the refusal from the 0 result.
TEST(QuoteSession, ABatchThatCannotLeaveKeepsItsRecords) {
  Wire w;
  w.port.deviceTakes = false;
  w.session.SendRQRH(0, std::string(30000, 'a'));
  // Fill the port so the batch finds no room.
  const std::string filler(static_cast<size_t>(w.port.GetWriteSpace() - 50), 'f');
  w.port.Write(filler.data(), static_cast<int32_t>(filler.size()));
  // 30005 + 1004 + 1 is over the 30620 limit, so the batch would have to leave first, and the 50
  // bytes left in the port are too few for its frame.
  EXPECT_EQ(w.session.SendRQRH(0, std::string(1000, 'b')), 0);
  EXPECT_EQ(w.session.GetBatchLength(), 30005);
  w.session.Flush();
  EXPECT_EQ(w.session.GetBatchLength(), 30005);
  w.port.deviceTakes = true;
  w.session.Flush();
  EXPECT_EQ(w.session.GetBatchLength(), 0);
  // The filler is raw bytes, not a frame, and went out first, so it is skipped before parsing.
  const auto frames = ParseFrames(w.port.outbox.substr(filler.size()));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].body, "\x09   0" + std::string(30000, 'a'));
}

TEST(QuoteSession, OpeningRecordIsSentAtOnceAndMaskedInTraces) {
  Wire w;
  RecordingMonitor monitor;
  w.port.SetMonitor(&monitor);
  w.session.SendHPG();
  w.session.Flush();
  // The monitor's length after the first frame marks where the login frame begins.
  const size_t before = monitor.out.size();
  ASSERT_EQ(w.session.AppendText("LOGIN user secret-password"), 1);
  EXPECT_EQ(w.session.GetBatchLength(), 0);
  // No copy stays behind in the batch area.
  const std::string area(reinterpret_cast<const char*>(w.session.GetBatch()), 64);
  EXPECT_EQ(area.find("secret"), std::string::npos);
  // A record after the login shows that the masking ends with that one frame.
  w.session.SendGSA();
  w.session.Flush();
  const auto frames = ParseFrames(w.port.outbox);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1].body, "\x01LOGIN user secret-password");
  // The monitor sees the frames before and after, and stars for the login.
  ASSERT_EQ(monitor.out.size(), w.port.outbox.size());
  EXPECT_EQ(monitor.out.substr(0, before), w.port.outbox.substr(0, before));
  EXPECT_EQ(monitor.out.substr(before, frames[1].length), std::string(frames[1].length, '*'));
  EXPECT_EQ(monitor.out.substr(before + frames[1].length), w.port.outbox.substr(before + frames[1].length));
}

// --- receiving -------------------------------------------------------------

std::string Drain(CQuoteSession& s, std::vector<CQuoteMessage>* out = nullptr) {
  // Each class number is followed by a space, so one string shows count and order: "24 101 25 " is
  // three messages. Draining ends at the first 0 from GetMessage, which a damaged frame also
  // returns.
  std::string classes;
  auto msg = std::make_unique<CQuoteMessage>();
  while (s.GetMessage(msg.get())) {
    classes += std::to_string(msg->nClass) + " ";
    if (out) {
      out->emplace_back();
      // The same message object is filled again on the next pass, so its contents must be copied
      // out here.
      out->back().CopyFrom(*msg);
    }
  }
  return classes;
}

TEST(QuoteSession, DeliversEveryRecordOfAFrame) {
  Wire w;
  // 0x65 is class 101. Its payload reads as the character 'U', the six digits "000123" and then
  // the remaining text "12.5", up to the zero byte.
  w.port.inbox = Frame("\x18\0\x65U00012312.5\0\x19"s, 0);
  std::vector<CQuoteMessage> got;
  EXPECT_EQ(Drain(w.session, &got), "24 101 25 ");
  CPayloadReader r(got[1]);
  EXPECT_EQ(r.Char(), 'U');
  EXPECT_EQ(r.U32(), 123u);
  EXPECT_EQ(r.Text(), "12.5");
  EXPECT_EQ(w.session.HasMessage(), 0);
}

TEST(QuoteSession, HasMessageKeepsTheMessageUntilTaken) {
  Wire w;
  w.port.inbox = Frame("\x18\0\x19"s, 0);
  EXPECT_EQ(w.session.HasMessage(), 1);
  // Asking twice must not consume or skip anything: both records are still delivered, in order, by
  // the GetMessage calls below.
  EXPECT_EQ(w.session.HasMessage(), 1);
  auto msg = std::make_unique<CQuoteMessage>();
  ASSERT_EQ(w.session.GetMessage(msg.get()), 1);
  EXPECT_EQ(msg->nClass, kClassHPG);
  ASSERT_EQ(w.session.GetMessage(msg.get()), 1);
  EXPECT_EQ(msg->nClass, kClassGSA);
  EXPECT_EQ(w.session.GetMessage(msg.get()), 0);
  EXPECT_EQ(w.session.GetMessage(nullptr), 0);
}

// The second frame is one byte long, far shorter than the first. If the end of the body were not
// respected, the rest of the earlier text would be taken for more records.
TEST(QuoteSession, NeverReadsStaleBytesOfAnEarlierFrame) {
  Wire w;
  w.port.inbox = Frame("\x6b  12A0000000001002ABCDEFa long body text that leaves bytes behind"s, 0);
  EXPECT_EQ(Drain(w.session), "107 ");
  EXPECT_EQ(w.session.HasMessage(), 0);
  w.port.inbox = Frame("\x18"s, 1);
  EXPECT_EQ(Drain(w.session), "24 ");
  EXPECT_EQ(w.session.HasMessage(), 0);
}

// An unknown class (0x6a = 106) costs only its own record: reading resumes after the next zero
// byte. The report waits in the batch until a flush, unlike frame errors, which are sent at once.
TEST(QuoteSession, UnknownClassIsReportedAndSkipped) {
  Wire w;
  w.port.inbox = Frame(
      "\x18\0\x6a"
      "whatever\0\x19"s,
      0);
  EXPECT_EQ(Drain(w.session), "24 25 ");
  EXPECT_EQ(w.Batch(), "\x7a   0CUnknown message class (106)");
  w.session.Flush();
  const auto frames = ParseFrames(w.port.outbox);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].body, "\x7a   0CUnknown message class (106)");
}

TEST(QuoteSession, FrameErrorsAreReportedToTheServer) {
  struct Case {
    std::string frame;
    const char* report;
    // Pointer to member, so each case names the counter it expects to rise.
    uint32_t CSessionCounters::*count;
  };
  std::string badSum = Frame("\x18"s, 0);
  // Changing the second to last byte of a finished frame makes its checksum fail while the frame
  // keeps its length.
  badSum[badSum.size() - 2] = static_cast<char>(badSum[badSum.size() - 2] + 1);
  const Case cases[] = {
      {badSum, "\x7a   0KChecksum error", &CSessionCounters::checksumErrors},
      {linktest::Envelope("garbage", 0), "\x7a   0ZCompression error", &CSessionCounters::decompressErrors},
  };
  for (const Case& c : cases) {
    Wire w;
    w.port.inbox = c.frame + Frame("\x19"s, 0);
    auto msg = std::make_unique<CQuoteMessage>();
    // 0 here does not mean the inbox is empty: the damaged frame ends this call although a good
    // one follows, and the next call delivers it.
    EXPECT_EQ(w.session.GetMessage(msg.get()), 0) << c.report;
    EXPECT_EQ(w.session.GetCounters().*c.count, 1u) << c.report;
    // Sent and flushed at once.
    const auto frames = ParseFrames(w.port.outbox);
    ASSERT_EQ(frames.size(), 1u) << c.report;
    EXPECT_EQ(frames[0].body, c.report);
    // The next frame is delivered normally.
    ASSERT_EQ(w.session.GetMessage(msg.get()), 1) << c.report;
    EXPECT_EQ(msg->nClass, kClassGSA);
  }
}

TEST(QuoteSession, SequenceGapIsCountedAndDelivered) {
  Wire w;
  // The frame carries sequence number 5 as the first one received. The gap is only counted; the
  // message still arrives and no report goes to the server.
  w.port.inbox = Frame("\x18"s, 5);
  EXPECT_EQ(Drain(w.session), "24 ");
  EXPECT_EQ(w.session.GetCounters().sequenceGaps, 1u);
  EXPECT_TRUE(w.port.outbox.empty());
}

TEST(QuoteSession, FullSizeBodyIsDeliveredAndCut) {
  Wire w;
  // 30720 bytes: a class-1 record whose text is longer than a message holds.
  const std::string body = "\x01" + std::string(kMessageBufferSize - 1, 't');
  w.port.inbox = Frame(body, 0);
  std::vector<CQuoteMessage> got;
  EXPECT_EQ(Drain(w.session, &got), "1 ");
  CPayloadReader r(got[0]);
  // The text is cut to one less than the payload size, and the reader does not treat the cut as a
  // failure.
  EXPECT_EQ(r.Text().size(), static_cast<size_t>(kMessagePayloadSize - 1));
  EXPECT_FALSE(r.Failed());
}

// With no framer the session counts as packed: a record is accepted into the batch, and Flush
// leaves it there because nothing can carry it.
TEST(QuoteSession, WithoutAFramerNothingMoves) {
  CQuoteSession session(nullptr);
  EXPECT_EQ(session.IsPacked(), 1);
  EXPECT_EQ(session.HasMessage(), 0);
  EXPECT_EQ(session.SendHPG(), 1);
  session.Flush();
  EXPECT_EQ(session.GetBatchLength(), 1);
  EXPECT_EQ(session.DispatchMessages(), 0);
}

}  // namespace CV_TEST_NS
