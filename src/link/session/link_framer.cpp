/*
 * Cuts a port's byte stream into frames, checks and unpacks them, and packs outgoing bodies the
 * same way. Receive gathers the three head bytes, then the rest of the declared length; TakeHead
 * judges the head, ResyncAfterBadEnd looks for another start when the end byte is wrong, and
 * TakeFrame verifies and inflates. m_nFill and m_nExpectedLength keep the progress between calls,
 * so a frame may arrive in pieces; the expected length is 0 until a head is accepted.
 */
#include "link/session/link_framer.h"

#include <libdeflate.h>
#include <zlib.h>

#include <cstring>

#include "link/ports/comm_port.h"

namespace {
constexpr int kHeadLength = 3;
// Covers the envelope and zlib's growth on incompressible data: 30000 bytes can grow by 21, plus 7
// for the envelope.
constexpr int kRoomMargin = 100;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint8_t Sum(const uint8_t* p, int length) {
  unsigned sum = 0;
  for (int i = 0; i < length; ++i) sum += p[i];
  // Keeps the low eight bits: 200 + 100 = 300 gives 44.
  return static_cast<uint8_t>(sum);
}
}  // namespace

CLinkFramer::CLinkFramer(CCommPort* port) : m_pPort(port), m_pReceive(new uint8_t[kMaxFrameLength]) {}

CLinkFramer::~CLinkFramer() = default;

void CLinkFramer::SetSequences(uint16_t expectedReceive, uint16_t nextSend) {
  m_nExpectedSeq = expectedReceive;
  m_nNextSendSeq = nextSend;
}

void CLinkFramer::FlushPort() {
  if (m_pPort) m_pPort->Flush();
}

uint8_t CLinkFramer::Checksum(const void* data, int length) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (p == nullptr) return 0;
  if (length == 0) return Sum(p, static_cast<int>(std::strlen(static_cast<const char*>(data))));
  return Sum(p, length);
}

int CLinkFramer::CheckSequence(uint16_t received) {
  const bool inSequence = received == m_nExpectedSeq;
  // Following the peer's number reports a loss once: expecting 5 and getting 7 gives 0, then 8 is
  // in sequence. The cast makes 0 follow 65535.
  m_nExpectedSeq = static_cast<uint16_t>(received + 1);
  return inSequence ? 1 : 0;
}

// The decompressor is null when memory is short; TakeFrame then answers with Z_MEM_ERROR.
CZipLinkFramer::CZipLinkFramer(CCommPort* port)
    : CLinkFramer(port), m_pCompress(new uint8_t[kMaxFrameLength]), m_pInflater(libdeflate_alloc_decompressor()) {
  m_bPacked = 1;
}

void CZipLinkFramer::InflaterFree::operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }

CZipLinkFramer::~CZipLinkFramer() = default;

void CZipLinkFramer::DropBuffer() {
  m_counters.discarded += static_cast<uint32_t>(m_nFill);
  m_nFill = 0;
  m_nExpectedLength = 0;
}

void CZipLinkFramer::TakeHead() {
  uint8_t* buf = m_pReceive.get();
  const int length = Get16(buf + 1);
  // The upper bound keeps the frame inside m_pReceive, the lower one keeps the body length in
  // TakeFrame from going negative.
  if (buf[0] == kFrameStart && length >= kFrameOverhead && length <= kMaxFrameLength) {
    m_nExpectedLength = length;
    return;
  }
  // Resynchronise on the next start byte among the two behind.
  ++m_counters.discarded;
  // For 0x55 0x01 0x20, from stops at 1, two bytes move to the front and Receive asks for one
  // more. With no start byte, from reaches 3 and the buffer is empty.
  int from = 1;
  while (from < kHeadLength && buf[from] != kFrameStart) ++from;
  m_nFill = kHeadLength - from;
  std::memmove(buf, buf + from, static_cast<size_t>(m_nFill));
  m_nExpectedLength = 0;
}

bool CZipLinkFramer::ResyncAfterBadEnd() {
  uint8_t* buf = m_pReceive.get();
  ++m_counters.discarded;
  // Begins at 1 because the start byte at 0 has just proved wrong.
  int from = 1;
  while (from < m_nFill && buf[from] != kFrameStart) ++from;
  m_nFill -= from;
  std::memmove(buf, buf + from, static_cast<size_t>(m_nFill));
  // Too short for a head: Receive fills it up to three bytes and TakeHead judges it.
  if (m_nFill < kHeadLength) {
    m_nExpectedLength = 0;
    return false;
  }
  const int length = Get16(buf + 1);
  if (length < kFrameOverhead || length > kMaxFrameLength) {
    DropBuffer();
    return false;
  }
  m_nExpectedLength = length;
  if (length > m_nFill) return false;  // read on for the rest
  // With 30 bytes left and a declared length of 25, the end byte must be at offset 24; the five
  // bytes behind it are then dropped.
  if (buf[length - 1] != kFrameEnd) {
    DropBuffer();
    return false;
  }
  // The bytes behind the declared frame go with it.
  m_counters.discarded += static_cast<uint32_t>(m_nFill - length);
  m_nFill = length;
  return true;
}

int CZipLinkFramer::TakeFrame(int frameLength, void* out, int& length) {
  const uint8_t* buf = m_pReceive.get();
  // The sum covers all but the last two bytes, itself and the end byte. On a mismatch, length
  // keeps the capacity passed in.
  if (Sum(buf, frameLength - 2) != buf[frameLength - 2]) {
    DropBuffer();
    return kFrameChecksum;
  }
  // Keep one byte of the caller's area for the NUL behind the body.
  const int capacity = length;
  // A body is one whole zlib stream (its check sum verified); inflated in one
  // call, at a good deal less than zlib's streaming inflate costs. Failures
  // are told with zlib's codes, which the callers know.
  size_t bodyLength = 0;
  // Stays the result when the capacity is 0 or 1, which leaves no room for a body and its NUL.
  int rc = Z_BUF_ERROR;
  if (capacity > 1 && !m_pInflater) {
    rc = Z_MEM_ERROR;
  } else if (capacity > 1) {
    switch (libdeflate_zlib_decompress(m_pInflater.get(), buf + 5, static_cast<size_t>(frameLength - kFrameOverhead),
                                       out, static_cast<size_t>(capacity - 1), &bodyLength)) {
      case LIBDEFLATE_SUCCESS: rc = Z_OK; break;
      case LIBDEFLATE_INSUFFICIENT_SPACE: rc = Z_BUF_ERROR; break;
      default: rc = Z_DATA_ERROR; break;
    }
  }
  if (rc != Z_OK) {
    // Here length carries a negative zlib code, not a size, so callers must look at the result
    // first.
    length = rc;
    DropBuffer();
    return kFrameDecompress;
  }
  static_cast<uint8_t*>(out)[bodyLength] = 0;
  length = static_cast<int>(bodyLength);
  ++m_counters.framesReceived;
  m_counters.wireBytesReceived += static_cast<uint32_t>(frameLength);
  m_counters.payloadBytesReceived += static_cast<uint32_t>(bodyLength + kFrameOverhead);
  const uint16_t sequence = Get16(buf + 3);
  m_nFill = 0;
  m_nExpectedLength = 0;
  return CheckSequence(sequence) ? kFrameOk : kFrameGap;
}

// Delivers at most one frame per call. As length is overwritten, the caller sets it to the
// capacity again before each call.
int CZipLinkFramer::Receive(void* out, int& length) {
  if (m_pPort == nullptr || out == nullptr) return kFrameNone;
  uint8_t* buf = m_pReceive.get();
  for (;;) {
    // Never asks for more than the current frame needs, so bytes of the next frame stay in the
    // port.
    const int want = (m_nExpectedLength ? m_nExpectedLength : kHeadLength) - m_nFill;
    if (want <= 0) {  // cannot happen; never spin on it
      DropBuffer();
      return kFrameNone;
    }
    const int32_t got = m_pPort->Read(buf + m_nFill, want, 1);
    if (got <= 0) return kFrameNone;
    m_nFill += got;
    if (m_nExpectedLength == 0) {
      if (m_nFill == kHeadLength) TakeHead();
      continue;
    }
    if (m_nFill < m_nExpectedLength) continue;
    if (buf[m_nExpectedLength - 1] == kFrameEnd) return TakeFrame(m_nExpectedLength, out, length);
    if (ResyncAfterBadEnd()) return TakeFrame(m_nExpectedLength, out, length);
  }
}

int CZipLinkFramer::Send(const void* data, int length) {
  // Taken and cleared before any check, so a frame that is refused does not leave the mask for a
  // later one.
  const bool mask = m_bMaskNext;
  m_bMaskNext = false;
  if (m_pPort == nullptr || length < 0 || (length > 0 && data == nullptr)) return 0;
  if (m_pPort->GetWriteSpace() < length + kRoomMargin) {
    m_pPort->Flush();
    if (m_pPort->GetWriteSpace() < length + kRoomMargin) return 0;
  }
  // The frame must stay within what the peer accepts.
  uLongf packed = kMaxCompressedBody;
  // packed is the room going in and the size coming out. A body that does not fit fails here,
  // before anything is written or numbered.
  if (compress(m_pCompress.get(), &packed, static_cast<const Bytef*>(data), static_cast<uLong>(length)) != Z_OK)
    return 0;
  const int frameLength = static_cast<int>(packed) + kFrameOverhead;
  const uint8_t head[5] = {kFrameStart, static_cast<uint8_t>(frameLength & 0xFF),
                           static_cast<uint8_t>(frameLength >> 8), static_cast<uint8_t>(m_nNextSendSeq & 0xFF),
                           static_cast<uint8_t>(m_nNextSendSeq >> 8)};
  // Sums modulo 256 can be added, so head and body need not lie in one buffer.
  const uint8_t sum = static_cast<uint8_t>(Sum(head, 5) + Sum(m_pCompress.get(), static_cast<int>(packed)));
  const uint8_t tail[2] = {sum, kFrameEnd};
  // Announced before the first Write with the whole frame length, because the frame goes out in
  // four writes.
  if (mask) m_pPort->MaskNextOutput(frameLength);
  m_pPort->Write(head, 5);
  m_pPort->Write(m_pCompress.get(), static_cast<int32_t>(packed));
  m_pPort->Write(&tail[0], 1);
  m_pPort->Write(&tail[1], 1);
  // Advanced only for a frame that was written, so a refused one causes no gap at the peer.
  ++m_nNextSendSeq;
  ++m_counters.framesSent;
  m_counters.wireBytesSent += static_cast<uint32_t>(frameLength);
  m_counters.payloadBytesSent += static_cast<uint32_t>(length + kFrameOverhead);
  return 1;
}

int CZipLinkFramer::SendText(const char* text) {
  if (text == nullptr) return 0;
  // The NUL is not sent; the receiving TakeFrame puts its own behind the body.
  return Send(text, static_cast<int>(std::strlen(text)));
}
