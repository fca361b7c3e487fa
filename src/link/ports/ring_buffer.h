// Byte ring used for both directions of every port.
#pragma once

#include <cstdint>
#include <memory>

class CRingBuffer {
 public:
  // A ring of capacity N holds at most N - 1 bytes: one slot always stays
  // empty so that equal indexes mean "empty".
  explicit CRingBuffer(int32_t capacity);
  ~CRingBuffer();
  CRingBuffer(const CRingBuffer&) = delete;
  CRingBuffer& operator=(const CRingBuffer&) = delete;

  // Stores as many bytes as fit; returns the count stored (0 when full).
  int32_t Write(const void* data, int32_t length);
  // Copies up to `length` of the oldest bytes out and removes them.
  int32_t Read(void* buffer, int32_t length);
  // As Read, but removes nothing.
  int32_t Peek(void* buffer, int32_t length) const;
  // Removes up to `length` of the oldest bytes without copying them.
  int32_t Skip(int32_t length);

  int32_t GetCount() const;
  int32_t GetFree() const;
  int32_t GetCapacity() const { return m_nCapacity; }

 private:
  // Copies `count` bytes starting at the read index (two pieces at most).
  void CopyOut(uint8_t* out, int32_t count) const;

  std::unique_ptr<uint8_t[]> m_pStorage;
  int32_t m_nWrite = 0;
  int32_t m_nRead = 0;
  // 0 when the storage could not be had: every operation then moves nothing.
  int32_t m_nCapacity = 0;
};
