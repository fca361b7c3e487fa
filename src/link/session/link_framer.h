// The link frame: turns a port's byte stream into whole, checked message
// bodies and back.
//
// Frame (little-endian): 0x01, 16-bit length of the whole frame (7 to
// 30720), 16-bit sequence, zlib-compressed body, additive checksum of every
// byte before it, 0x04.
#pragma once

#include <cstdint>
#include <memory>

class CCommPort;

inline constexpr int kMaxFrameLength = 30720;
inline constexpr int kFrameOverhead = 7;
inline constexpr int kMaxCompressedBody = kMaxFrameLength - kFrameOverhead;
inline constexpr uint8_t kFrameStart = 0x01;
inline constexpr uint8_t kFrameEnd = 0x04;

// zlib's worst case for compressing n bytes (its compressBound formula).
constexpr int ZlibWorstCase(int n) { return n + (n >> 12) + (n >> 14) + (n >> 25) + 13; }
// The longest payload that always makes a frame the peer accepts, however
// badly it compresses.
constexpr int MaxSafePayload() {
  int n = kMaxCompressedBody;
  while (ZlibWorstCase(n) > kMaxCompressedBody) --n;
  return n;
}
inline constexpr int kMaxFramePayload = MaxSafePayload();

// Results of Receive.
enum EFrameResult : int {
  kFrameNone = 0,        // no complete frame yet
  kFrameOk = 1,          // decoded, in sequence
  kFrameChecksum = 2,    // checksum error, dropped
  kFrameGap = 3,         // decoded, but out of sequence (body delivered)
  kFrameEnvelope = 4,    // envelope error (never produced by the zip framer)
  kFrameDecompress = 5,  // body did not decompress, dropped
};

struct CFrameCounters {
  uint32_t framesSent = 0;
  uint32_t framesReceived = 0;
  uint32_t wireBytesSent = 0;
  uint32_t wireBytesReceived = 0;
  uint32_t payloadBytesSent = 0;
  uint32_t payloadBytesReceived = 0;
  uint32_t discarded = 0;
};

class CLinkFramer {
 public:
  // The port is borrowed; the framer never deletes it.
  explicit CLinkFramer(CCommPort* port);
  virtual ~CLinkFramer();
  CLinkFramer(const CLinkFramer&) = delete;
  CLinkFramer& operator=(const CLinkFramer&) = delete;

  // `length` carries the output capacity in and the body length out. The
  // body is followed by a NUL, which always fits inside the capacity.
  virtual int Receive(void* out, int& length) = 0;
  // 1 sent, 0 not sent (no room after one flush, or the payload would not
  // make a frame the peer accepts).
  virtual int Send(const void* data, int length) = 0;
  virtual int SendText(const char* text) = 0;

  int IsPacked() const { return m_bPacked; }
  void SetSendTag(uint16_t tag) { m_nSendTag = tag; }
  uint16_t GetSendTag() const { return m_nSendTag; }
  // The request id the last received frame carried (framers that carry one).
  void SetReceiveTag(uint16_t tag) { m_nReceiveTag = tag; }
  uint16_t GetReceiveTag() const { return m_nReceiveTag; }
  void SetSequences(uint16_t expectedReceive, uint16_t nextSend);
  uint16_t GetExpectedReceiveSequence() const { return m_nExpectedSeq; }
  uint16_t GetNextSendSequence() const { return m_nNextSendSeq; }
  void FlushPort();
  // The next frame written carries a secret: the port's monitor sees '*'.
  void MaskNextFrame() { m_bMaskNext = true; }

  // Additive sum modulo 256; with length 0, of a NUL-terminated text.
  static uint8_t Checksum(const void* data, int length);
  // 1 when `received` is the expected number; either way the expected
  // number becomes received + 1.
  int CheckSequence(uint16_t received);

  const CFrameCounters& GetCounters() const { return m_counters; }
  CCommPort* GetPort() const { return m_pPort; }

 protected:
  CCommPort* m_pPort;
  int m_bPacked = 0;
  CFrameCounters m_counters;
  uint16_t m_nSendTag = 0;
  uint16_t m_nReceiveTag = 0;
  uint16_t m_nExpectedSeq = 0;
  uint16_t m_nNextSendSeq = 0;
  bool m_bMaskNext = false;
  // The frame being assembled.
  std::unique_ptr<uint8_t[]> m_pReceive;
  int m_nFill = 0;
  int m_nExpectedLength = 0;
};

struct libdeflate_decompressor;

class CZipLinkFramer : public CLinkFramer {
 public:
  explicit CZipLinkFramer(CCommPort* port);
  ~CZipLinkFramer() override;

  int Receive(void* out, int& length) override;
  int Send(const void* data, int length) override;
  int SendText(const char* text) override;

 private:
  // The frame head is complete in the buffer: accept it or resynchronise.
  void TakeHead();
  // The buffer holds the declared length but no end byte: look for the next
  // start byte. Returns true when a frame of m_nExpectedLength is complete.
  bool ResyncAfterBadEnd();
  // Checks and unpacks the frame of `frameLength` at the buffer start.
  int TakeFrame(int frameLength, void* out, int& length);
  void DropBuffer();

  std::unique_ptr<uint8_t[]> m_pCompress;
  // Kept for the framer's life: it holds the decoding tables' room.
  struct InflaterFree {
    void operator()(libdeflate_decompressor* d) const;
  };
  std::unique_ptr<libdeflate_decompressor, InflaterFree> m_pInflater;
};
