/*
 * Drives the zlib link framer both ways through an in-memory port: bytes placed in the port's
 * inbox come back as bodies from Receive, and frames written by Send can be read from the outbox
 * once the port is flushed. Damage to the envelope (stray bytes, impossible length, wrong end
 * byte) is skipped within the same Receive call, while a bad checksum or a body that does not
 * inflate is reported as a result of its own. Each direction keeps its own 16-bit sequence
 * counter. A gap still delivers its body, but a dropped frame leaves the expected number alone.
 */
#include "link/session/link_framer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "link_test_util.h"
#include "memory_port.h"

namespace CV_TEST_NS {

using linktest::Envelope;
using linktest::Frame;
using linktest::Hex;

// The body "AB" compressed by zlib at its default level, sequence 0:
// 01 | length 17 | sequence 0 | 78 9c 73 74 02 00 00 c6 00 84 | sum 0x59 | 04
const char* const kFrameAB = "01 11 00 00 00 78 9c 73 74 02 00 00 c6 00 84 59 04";
// The body 65 'U' "00012312.5" (a quote update record), sequence 1.
const char* const kFrameUpdate = "01 1b 00 01 00 78 9c 4b 0d 35 30 30 30 34 32 36 34 d2 33 05 00 12 ec 02 a7 cf 04";

// Outcome of one Receive call. The length is the body's size on kFrameOk and kFrameGap, but
// carries zlib's negative error code on kFrameDecompress.
struct Received {
  int result;
  std::string body;
  int length;
};

// Makes one Receive call, which yields at most one frame. The area is filled with 0x7f so that the
// NUL check can only pass if the framer wrote the NUL itself. The body is copied only for the two
// delivering results, since the length may be negative otherwise.
Received Take(CZipLinkFramer& framer, int capacity = 30721) {
  std::vector<char> out(static_cast<size_t>(capacity) + 1, '\x7f');
  int length = capacity;
  const int result = framer.Receive(out.data(), length);
  Received r{result, {}, length};
  if (result == kFrameOk || result == kFrameGap) {
    r.body.assign(out.data(), static_cast<size_t>(length));
    EXPECT_EQ(out[static_cast<size_t>(length)], '\0');  // NUL behind the body
  }
  return r;
}

// Both frames wait in the inbox together, yet each Receive hands out one. The payload counter
// includes the 7 envelope bytes of each frame, 9 for "AB" and 19 for the 12-byte update, while the
// wire counter takes the frames as they arrived, 17 and 27 bytes.
TEST(ZipLinkFramer, DecodesAHandWrittenFrame) {
  CMemoryPort port;
  CZipLinkFramer framer(&port);
  EXPECT_EQ(framer.IsPacked(), 1);
  port.inbox = Hex(kFrameAB) + Hex(kFrameUpdate);
  Received r = Take(framer);
  EXPECT_EQ(r.result, kFrameOk);
  EXPECT_EQ(r.body, "AB");
  r = Take(framer);
  EXPECT_EQ(r.result, kFrameOk);
  EXPECT_EQ(r.body, "\x65U00012312.5");
  EXPECT_EQ(Take(framer).result, kFrameNone);
  const CFrameCounters& c = framer.GetCounters();
  EXPECT_EQ(c.framesReceived, 2u);
  EXPECT_EQ(c.wireBytesReceived, 17u + 27u);
  EXPECT_EQ(c.payloadBytesReceived, 2u + 7u + 12u + 7u);
  EXPECT_EQ(c.discarded, 0u);
}

// The first frame is compared byte for byte, so this depends on zlib's default level giving the
// bytes of kFrameAB. The outbox keeps growing, which is why the second flush leaves two frames in
// it. Payload sent is counted as on receipt: 2 * (2 + 7) = 18.
TEST(ZipLinkFramer, SendWritesTheCompressedFrameEnvelope) {
  CMemoryPort port;
  CZipLinkFramer framer(&port);
  ASSERT_EQ(framer.Send("AB", 2), 1);
  port.Flush();
  EXPECT_EQ(port.outbox, Hex(kFrameAB));
  ASSERT_EQ(framer.SendText("AB"), 1);
  port.Flush();
  const auto frames = linktest::ParseFrames(port.outbox);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].sequence, 1);
  EXPECT_EQ(frames[1].body, "AB");
  const CFrameCounters& c = framer.GetCounters();
  EXPECT_EQ(c.framesSent, 2u);
  EXPECT_EQ(c.wireBytesSent, 34u);
  EXPECT_EQ(c.payloadBytesSent, 18u);
}

// Until the last byte is in, each call must return kFrameNone and keep what has arrived. A gap is
// no loss of the frame at hand: its body is still delivered.
TEST(ZipLinkFramer, AssemblesAFrameArrivingByteByByte) {
  CMemoryPort port;
  CZipLinkFramer framer(&port);
  const std::string frame = Hex(kFrameUpdate);
  for (size_t i = 0; i + 1 < frame.size(); ++i) {
    port.inbox.push_back(frame[i]);
    ASSERT_EQ(Take(framer).result, kFrameNone) << i;
  }
  port.inbox.push_back(frame.back());
  Received r = Take(framer);
  EXPECT_EQ(r.result, kFrameGap);  // sequence 1 where 0 was expected
  EXPECT_EQ(r.body, "\x65U00012312.5");
}

// The stray bytes hold no 0x01, so the first candidate for a start byte is that of the good frame,
// reached within a single Receive call.
TEST(ZipLinkFramer, SkipsGarbageToTheNextStartByte) {
  CMemoryPort port;
  CZipLinkFramer framer(&port);
  port.inbox = Hex("05 06 07 08 09") + Hex(kFrameAB);
  Received r = Take(framer);
  EXPECT_EQ(r.result, kFrameOk);
  EXPECT_EQ(r.body, "AB");
  EXPECT_GT(framer.GetCounters().discarded, 0u);
}

TEST(ZipLinkFramer, LengthsOutsideTheRangeAreGarbage) {
  // Length 6; and 30721 (0x7801), whose low byte 0x01 is tried as a start
  // byte in turn and rejected by the length 0xff78 behind it.
  struct Case {
    const char* garbage;
    // Expected value of the discarded counter, which here rises by one for each rejected start
    // byte, not for each byte skipped: "01 06 00" gives 1, not 3.
    uint32_t resyncs;
  } cases[] = {{"01 06 00", 1}, {"01 01 78 ff", 2}};
  for (const Case& c : cases) {
    CMemoryPort port;
    CZipLinkFramer framer(&port);
    port.inbox = Hex(c.garbage) + Hex(kFrameAB);
    Received r = Take(framer);
    EXPECT_EQ(r.result, kFrameOk) << c.garbage;
    EXPECT_EQ(r.body, "AB") << c.garbage;
    EXPECT_EQ(framer.GetCounters().discarded, c.resyncs) << c.garbage;
  }
  // Length 7 is valid: an empty body, which then fails to decompress.
  CMemoryPort port;
  CZipLinkFramer framer(&port);
  port.inbox = Envelope("", 0);
  Received r = Take(framer);
  EXPECT_EQ(r.result, kFrameDecompress);
  EXPECT_LT(r.length, 0);  // zlib's error code
}

// The gap at 3 moves the expected number to 4, one past the frame received, so the next frame is
// in order again and one lost frame gives a single gap result.
TEST(ZipLinkFramer, SequenceGapsResynchroniseAtOnce) {
  CMemoryPort port;
  CZipLinkFramer framer(&port);
  for (uint16_t s : {0, 1, 3, 4}) port.inbox += Frame("x", s);
  EXPECT_EQ(Take(framer).result, kFrameOk);
  EXPECT_EQ(Take(framer).result, kFrameOk);
  EXPECT_EQ(Take(framer).result, kFrameGap);
  EXPECT_EQ(framer.GetExpectedReceiveSequence(), 4);
  EXPECT_EQ(Take(framer).result, kFrameOk);
}

// The first argument sets the receive counter and the second the send counter. After two sends the
// next number would be 2, but the third frame carries 0. On the receiving side 0xFFFF is followed
// by 0, so the wrap is not a gap.
TEST(ZipLinkFramer, SetSequencesRestartsBothCounters) {
  CMemoryPort port;
  CZipLinkFramer framer(&port);
  framer.Send("a", 1);
  framer.Send("b", 1);
  framer.SetSequences(0xFFFF, 0);
  framer.Send("c", 1);
  port.Flush();
  const auto frames = linktest::ParseFrames(port.outbox);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2].sequence, 0);
  port.inbox = Frame("y", 0xFFFF) + Frame("z", 0);
  EXPECT_EQ(Take(framer).result, kFrameOk);
  EXPECT_EQ(Take(framer).result, kFrameOk);
}

// Indexes 3 and 4 are the sequence, 6 and 10 lie in the compressed body. The length bytes are left
// alone because changing them would move the frame's end. Here the discarded counter rises by the
// whole frame, 17 bytes.
TEST(ZipLinkFramer, ChecksumCoversTheWholeHead) {
  // Each case changes one byte of a good frame and leaves its checksum.
  for (size_t index : {3u, 4u, 6u, 10u}) {
    CMemoryPort port;
    CZipLinkFramer framer(&port);
    std::string bad = Hex(kFrameAB);
    bad[index] = static_cast<char>(bad[index] ^ 0x10);
    port.inbox = bad + Hex(kFrameAB);
    Received r = Take(framer);
    EXPECT_EQ(r.result, kFrameChecksum) << index;
    EXPECT_EQ(framer.GetCounters().discarded, 17u) << index;
    r = Take(framer);
    EXPECT_EQ(r.result, kFrameOk) << index;  // a dropped frame does not move the sequence
    EXPECT_EQ(r.body, "AB") << index;
  }
}

// The good frame also has sequence 0 and must give kFrameOk, not kFrameGap: a frame that fails to
// inflate uses up no sequence number.
TEST(ZipLinkFramer, BodyThatIsNotZlibIsDropped) {
  CMemoryPort port;
  CZipLinkFramer framer(&port);
  port.inbox = Envelope("not zlib at all", 0) + Hex(kFrameAB);
  Received r = Take(framer);
  EXPECT_EQ(r.result, kFrameDecompress);
  EXPECT_EQ(r.length, -3);  // Z_DATA_ERROR
  r = Take(framer);
  EXPECT_EQ(r.result, kFrameOk);
  EXPECT_EQ(r.body, "AB");
}

TEST(ZipLinkFramer, BodyWithAWrongCheckSumIsDropped) {
  // Sound deflate data whose zlib check sum (the last four bytes) is off.
  std::string compressed = linktest::Compress("checked body");
  // Flipping a bit here, before Envelope computes the frame's own sum, keeps that sum valid, so
  // the error can only come from zlib's check.
  compressed.back() = static_cast<char>(compressed.back() ^ 1);
  CMemoryPort port;
  CZipLinkFramer framer(&port);
  port.inbox = Envelope(compressed, 0) + Hex(kFrameAB);
  Received r = Take(framer);
  EXPECT_EQ(r.result, kFrameDecompress);
  EXPECT_EQ(r.length, -3);  // Z_DATA_ERROR
  r = Take(framer);
  EXPECT_EQ(r.result, kFrameOk);
  EXPECT_EQ(r.body, "AB");
}

TEST(ZipLinkFramer, FullSizeBodyNeverWritesPastTheArea) {
  // The NUL behind the body must fit in the caller's capacity as well.
  const int capacity = 16;
  // With a capacity of 16, a body of 15 plus its NUL just fits; 16 leaves no place for the NUL and
  // 17 is too long by itself. The bytes from 16 on must keep their 0x7f fill in all three cases.
  for (int bodySize : {15, 16, 17}) {
    CMemoryPort port;
    CZipLinkFramer framer(&port);
    port.inbox = Frame(std::string(static_cast<size_t>(bodySize), 'q'), 0);
    std::vector<char> area(64, '\x7f');
    int length = capacity;
    const int result = framer.Receive(area.data(), length);
    for (size_t i = capacity; i < area.size(); ++i) ASSERT_EQ(area[i], '\x7f') << bodySize << " at " << i;
    if (bodySize < capacity) {
      EXPECT_EQ(result, kFrameOk);
      EXPECT_EQ(length, bodySize);
      EXPECT_EQ(area[static_cast<size_t>(bodySize)], '\0');
    } else {
      EXPECT_EQ(result, kFrameDecompress) << bodySize;
    }
  }
}

// Unlike a checksum error, a wrong end byte gives no result of its own: the framer looks for
// another 0x01 inside the frame's declared length and carries on in the same call.
TEST(ZipLinkFramer, MissingEndByteResynchronises) {
  // A frame whose end byte is wrong, then a good one.
  {
    CMemoryPort port;
    CZipLinkFramer framer(&port);
    std::string bad = Hex(kFrameAB);
    bad.back() = 0x05;
    port.inbox = bad + Hex(kFrameAB);
    Received r = Take(framer);
    EXPECT_EQ(r.result, kFrameOk);
    EXPECT_EQ(r.body, "AB");
  }
  // A whole good frame inside the bad one's declared length is found and
  // the bytes behind it are dropped.
  {
    CMemoryPort port;
    CZipLinkFramer framer(&port);
    // 5 head bytes, the 17-byte inner frame, 7 fillers and the wrong end byte make 30, the
    // declared 0x1e. The inner frame takes sequence 0, so the frame behind must carry 1.
    std::string outer = Hex("01 1e 00 00 00") + Hex(kFrameAB) + std::string(7, 'z') + Hex("05");
    ASSERT_EQ(outer.size(), 30u);
    port.inbox = outer + Frame("next", 1);
    Received r = Take(framer);
    EXPECT_EQ(r.result, kFrameOk);
    EXPECT_EQ(r.body, "AB");
    r = Take(framer);
    EXPECT_EQ(r.result, kFrameOk);
    EXPECT_EQ(r.body, "next");
  }
  // A second bad head inside drops the whole buffer.
  {
    CMemoryPort port;
    CZipLinkFramer framer(&port);
    std::string outer = Hex("01 10 00 00 00 01 ff ff") + std::string(7, 'z') + Hex("05");
    ASSERT_EQ(outer.size(), 16u);
    port.inbox = outer + Hex(kFrameAB);
    Received r = Take(framer);
    EXPECT_EQ(r.result, kFrameOk);
    EXPECT_EQ(r.body, "AB");
    // One for the move from the first start byte to the second at offset 5, then the 11 bytes from
    // there to the end of the 16-byte frame.
    EXPECT_EQ(framer.GetCounters().discarded, 1u + 11u);
  }
}

// Room is judged by the uncompressed size, although 1,200 equal letters shrink to a few bytes.
// When room is short, Send flushes once and tries again; if it still fails, it returns 0, queues
// nothing and uses up no sequence number, so the peer sees no gap.
TEST(ZipLinkFramer, SendNeedsRoomForThePayloadPlusAHundred) {
  CMemoryPort port(1300);
  port.deviceTakes = false;
  CZipLinkFramer framer(&port);
  const std::string payload(1300, 'a');
  ASSERT_EQ(framer.Send(payload.data(), 1199), 1);  // 1299 free: just enough
  EXPECT_EQ(port.sendCalls, 0);
  const int32_t pending = port.GetPendingOutput();
  EXPECT_EQ(framer.Send(payload.data(), 1200), 0);  // flushed once, still no room
  EXPECT_EQ(port.sendCalls, 1);
  EXPECT_EQ(port.GetPendingOutput(), pending);
  EXPECT_EQ(framer.GetNextSendSequence(), 1);
  port.deviceTakes = true;
  EXPECT_EQ(framer.Send(payload.data(), 1199), 1);  // the flush makes room
  EXPECT_EQ(port.sendCalls, 2);
}

TEST(ZipLinkFramer, NeverWritesAFrameLongerThanThePeerAccepts) {
  std::mt19937 rng(7);
  std::string noise(kMaxFrameLength, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  // Large enough that the refusal below comes from the frame length limit and not from a lack of
  // room in the port.
  CMemoryPort port(1 << 17);
  CZipLinkFramer framer(&port);
  // Random bytes grow under compression: a full-size payload cannot fit.
  EXPECT_EQ(framer.Send(noise.data(), kMaxFrameLength), 0);
  EXPECT_EQ(port.GetPendingOutput(), 0);
  // The largest payload that always fits does.
  ASSERT_EQ(framer.Send(noise.data(), kMaxFramePayload), 1);
  port.Flush();
  const auto frames = linktest::ParseFrames(port.outbox);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_LE(frames[0].length, static_cast<size_t>(kMaxFrameLength));
  EXPECT_EQ(frames[0].body, noise.substr(0, kMaxFramePayload));
}

// The fixed seed makes each run use the same bodies. Odd ones draw on 3 letters and even ones on
// 26, so they compress to different degrees.
TEST(ZipLinkFramer, RoundTripsManyFramesInPieces) {
  std::mt19937 rng(11);
  // Holds all 200 bodies even uncompressed: at most 200 * 3,000 = 600,000 bytes of about a
  // million.
  CMemoryPort sender(1 << 20);
  CZipLinkFramer out(&sender);
  std::vector<std::string> bodies;
  for (int i = 0; i < 200; ++i) {
    std::string body(rng() % 3000 + 1, '\0');
    for (char& c : body) c = static_cast<char>('a' + rng() % (i % 2 ? 3 : 26));
    bodies.push_back(body);
    ASSERT_EQ(out.Send(body.data(), static_cast<int>(body.size())), 1);
  }
  sender.Flush();
  CMemoryPort receiver;
  receiver.chunk = 777;
  receiver.inbox = sender.outbox;
  CZipLinkFramer in(&receiver);
  size_t next = 0;
  // kFrameNone only means that the frame is not complete yet, so the loop asks again. The guard
  // ends the test with a failed count, not a hang, if frames stop coming.
  for (int guard = 0; guard < 100000 && next < bodies.size(); ++guard) {
    Received r = Take(in);
    if (r.result == kFrameNone) continue;
    ASSERT_EQ(r.result, kFrameOk);
    ASSERT_EQ(r.body, bodies[next]) << next;
    ++next;
  }
  EXPECT_EQ(next, bodies.size());
}

// The sum is kept to one byte: 01 + ff + 03 = 0x103 gives 0x03. CheckSequence returns 1 only for
// the expected number, but in either case expects the one after the number it was given, so 5
// leads to 6 and 0xFFFF wraps to 0.
TEST(LinkFramer, ChecksumAndSequenceHelpers) {
  EXPECT_EQ(CLinkFramer::Checksum("\x01\xff\x03", 3), 0x03);
  EXPECT_EQ(CLinkFramer::Checksum("AB", 0), 0x83);  // text form: up to the NUL
  CMemoryPort port;
  CZipLinkFramer framer(&port);
  EXPECT_EQ(framer.CheckSequence(0), 1);
  EXPECT_EQ(framer.CheckSequence(5), 0);
  EXPECT_EQ(framer.GetExpectedReceiveSequence(), 6);
  EXPECT_EQ(framer.CheckSequence(0xFFFF), 0);
  EXPECT_EQ(framer.GetExpectedReceiveSequence(), 0);
  framer.SetSendTag(77);
  EXPECT_EQ(framer.GetSendTag(), 77);
}

}  // namespace CV_TEST_NS
