/*
 * Checks CRingBuffer by itself and then the port built on it, using CMemoryPort, whose inbox and
 * outbox strings play the device. Incoming bytes go from the inbox into a ring when a Read needs
 * them, and outgoing bytes wait in a ring from Write until Flush or Transmit. Calls that move
 * bytes return how many they moved, which may be fewer than asked for.
 */
#include "link/ports/ring_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_port.h"

namespace CV_TEST_NS {

// Asks for n bytes and cuts the string to the number really read, so a test can ask for more than
// the ring holds.
std::string ReadAll(CRingBuffer& ring, int n) {
  std::string out(static_cast<size_t>(n), '\0');
  out.resize(static_cast<size_t>(ring.Read(out.data(), n)));
  return out;
}

TEST(RingBuffer, HoldsOneLessThanCapacity) {
  CRingBuffer ring(16);
  EXPECT_EQ(ring.GetCapacity(), 16);
  EXPECT_EQ(ring.GetFree(), 15);
  // Of 19 bytes offered 15 fit; the return value tells the caller that the last four were not
  // taken.
  EXPECT_EQ(ring.Write("0123456789abcdefXYZ", 19), 15);
  EXPECT_EQ(ring.GetCount(), 15);
  EXPECT_EQ(ring.GetFree(), 0);
  EXPECT_EQ(ring.Write("x", 1), 0);
  EXPECT_EQ(ReadAll(ring, 100), "0123456789abcde");
  EXPECT_EQ(ring.GetCount(), 0);
  EXPECT_EQ(ring.Read(nullptr, 0), 0);
}

TEST(RingBuffer, WrapsAroundTheEndInOrder) {
  CRingBuffer ring(8);
  ASSERT_EQ(ring.Write("abcde", 5), 5);
  EXPECT_EQ(ReadAll(ring, 4), "abcd");
  // Write index at 5: the next 6 bytes run to the end and wrap to the start.
  ASSERT_EQ(ring.Write("FGHIJK", 6), 6);
  // One byte was left ('e') and six were added, which fills a ring of 8 exactly.
  EXPECT_EQ(ring.GetCount(), 7);
  char peek[8] = {};
  EXPECT_EQ(ring.Peek(peek, 3), 3);
  EXPECT_EQ(std::string(peek, 3), "eFG");
  EXPECT_EQ(ReadAll(ring, 8), "eFGHIJK");
  // Many small cycles keep the order across every wrap position.
  std::string written, read;
  // The pieces are 1 to 5 bytes long and the ring is emptied each round, so every write fits. The
  // 300 bytes go round the 8 positions about 37 times.
  for (int i = 0; i < 100; ++i) {
    const std::string piece(static_cast<size_t>(1 + i % 5), static_cast<char>('a' + i % 26));
    ASSERT_EQ(ring.Write(piece.data(), static_cast<int32_t>(piece.size())), static_cast<int32_t>(piece.size()));
    written += piece;
    read += ReadAll(ring, 7);
  }
  EXPECT_EQ(read, written);
}

TEST(RingBuffer, SkipRemovesAtMostWhatIsHeld) {
  CRingBuffer ring(16);
  ring.Write("hello", 5);
  EXPECT_EQ(ring.Skip(2), 2);
  EXPECT_EQ(ring.Skip(100), 3);
  EXPECT_EQ(ring.GetCount(), 0);
  EXPECT_EQ(ring.Skip(1), 0);
}

TEST(RingBuffer, UnusableSizesMoveNothing) {
  // One position stays free, so a capacity of 1 has no room; 0 and negative sizes behave the same.
  for (int capacity : {-5, 0, 1}) {
    CRingBuffer ring(capacity);
    EXPECT_EQ(ring.Write("abc", 3), 0) << capacity;
    EXPECT_EQ(ring.GetFree(), 0) << capacity;
    char c;
    EXPECT_EQ(ring.Read(&c, 1), 0) << capacity;
  }
}

// Collects what the port shows its monitor, separately for each direction.
class RecordingMonitor : public CPortMonitor {
 public:
  void ShowBytes(const uint8_t* data, int32_t length, int incoming) override {
    (incoming ? in : out).append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  }
  std::string in, out;
};

TEST(CommPort, ReadPeeksOrRemoves) {
  CMemoryPort port(64);
  port.inbox = "abcdef";
  char buf[8] = {};
  // The third argument decides: 0 leaves the bytes in the ring, 1 removes them.
  EXPECT_EQ(port.Read(buf, 3, 0), 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
  EXPECT_EQ(port.Read(buf, 3, 0), 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
  EXPECT_EQ(port.Read(buf, 3, 1), 3);
  EXPECT_EQ(port.Read(buf, 3, 1), 3);
  EXPECT_EQ(std::string(buf, 3), "def");
  EXPECT_EQ(port.Read(buf, 3, 1), 0);
}

TEST(CommPort, ReadPumpsOnlyWhenTheRingHoldsTooLittle) {
  CMemoryPort port(64);
  port.inbox = "0123456789";
  char buf[8];
  // The ring is empty, so this read fetches all ten bytes from the device and leaves eight behind.
  port.Read(buf, 2, 1);
  EXPECT_EQ(port.receiveCalls, 1);
  // Eight bytes still held: asking for up to eight does not touch the device.
  port.inbox = "more";
  port.Read(buf, 8, 0);
  EXPECT_EQ(port.receiveCalls, 1);
  port.Read(buf, 8, 1);
  // The read before emptied the ring, so this one goes to the device again, gets "more" and leaves
  // three bytes.
  port.Read(buf, 1, 1);
  EXPECT_EQ(port.receiveCalls, 2);
  EXPECT_EQ(port.GetPendingInput(), 3);
}

TEST(CommPort, WriteQueuesOnlyUntilFlush) {
  CMemoryPort port(8);
  // A ring of 8 holds 7 bytes, so the last three of the ten are refused.
  EXPECT_EQ(port.Write("abcdefghij", 10), 7);
  EXPECT_EQ(port.GetPendingOutput(), 7);
  EXPECT_EQ(port.GetWriteSpace(), 0);
  EXPECT_TRUE(port.outbox.empty());
  port.Flush();
  EXPECT_EQ(port.outbox, "abcdefg");
  EXPECT_EQ(port.GetWriteSpace(), 7);
  port.Write("xy", 2);
  port.Transmit();
  EXPECT_EQ(port.outbox, "abcdefgxy");
}

TEST(CommPort, TraceShowsBothDirectionsAndMasksSecrets) {
  CMemoryPort port(256);
  EXPECT_EQ(port.Trace("zz", 2, 1), 2);  // no monitor: nothing shown, length back
  RecordingMonitor monitor;
  EXPECT_EQ(port.SetMonitor(&monitor), 1);
  port.inbox = "in";
  char buf[4];
  port.Read(buf, 2, 1);
  port.Write("AB", 2);
  // The count applies to bytes written from here on: "AB" is still queued but stays readable.
  // Masking changes what the monitor sees, not what the device gets.
  port.MaskNextOutput(4);
  port.Write("pass", 4);
  port.Write("CD", 2);
  port.Flush();
  EXPECT_EQ(monitor.in, "in");
  EXPECT_EQ(monitor.out, "AB****CD");
  EXPECT_EQ(port.outbox, "ABpassCD");
}

}  // namespace CV_TEST_NS
