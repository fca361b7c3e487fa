/*
 * Keeps a fixed block of bytes as a circular queue with a write and a read index. Write advances
 * the first, Read and Skip the second, and Peek moves neither, so a caller can peek, pass the
 * bytes on and then skip just what was taken. Nothing here locks, so a ring shared between threads
 * needs a lock around it.
 */
#include "link/ports/ring_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

// A capacity below 2 is refused because, with one slot kept empty, a single byte of storage could
// hold nothing. A failed allocation ends the same way, at capacity 0, instead of throwing.
CRingBuffer::CRingBuffer(int32_t capacity) {
  if (capacity >= 2) {
    m_pStorage.reset(new (std::nothrow) uint8_t[static_cast<size_t>(capacity)]);
    if (m_pStorage) m_nCapacity = capacity;
  }
}

CRingBuffer::~CRingBuffer() = default;

int32_t CRingBuffer::GetCount() const {
  if (m_nCapacity == 0) return 0;
  // With capacity 8, write index 2 and read index 6, the count is 8 - 6 + 2 = 4.
  return m_nWrite >= m_nRead ? m_nWrite - m_nRead : m_nCapacity - m_nRead + m_nWrite;
}

int32_t CRingBuffer::GetFree() const {
  if (m_nCapacity == 0) return 0;
  return m_nCapacity - 1 - GetCount();
}

int32_t CRingBuffer::Write(const void* data, int32_t length) {
  if (m_nCapacity == 0 || length <= 0 || data == nullptr) return 0;
  const int32_t count = std::min(length, GetFree());
  if (count == 0) return 0;
  const auto* src = static_cast<const uint8_t*>(data);
  const int32_t run = m_nCapacity - m_nWrite;  // up to the end of the storage
  if (count <= run) {
    std::memcpy(m_pStorage.get() + m_nWrite, src, static_cast<size_t>(count));
  } else {
    // With capacity 8, write index 6 and 4 bytes, run is 2: two bytes fill slots 6 and 7, two go
    // to the start, and the index becomes 2.
    std::memcpy(m_pStorage.get() + m_nWrite, src, static_cast<size_t>(run));
    std::memcpy(m_pStorage.get(), src + run, static_cast<size_t>(count - run));
  }
  m_nWrite = (m_nWrite + count) % m_nCapacity;
  return count;
}

void CRingBuffer::CopyOut(uint8_t* out, int32_t count) const {
  const int32_t run = m_nCapacity - m_nRead;
  if (count <= run) {
    std::memcpy(out, m_pStorage.get() + m_nRead, static_cast<size_t>(count));
  } else {
    std::memcpy(out, m_pStorage.get() + m_nRead, static_cast<size_t>(run));
    std::memcpy(out + run, m_pStorage.get(), static_cast<size_t>(count - run));
  }
}

int32_t CRingBuffer::Peek(void* buffer, int32_t length) const {
  if (length <= 0 || buffer == nullptr) return 0;
  const int32_t count = std::min(length, GetCount());
  if (count > 0) CopyOut(static_cast<uint8_t*>(buffer), count);
  return count;
}

int32_t CRingBuffer::Read(void* buffer, int32_t length) {
  const int32_t count = Peek(buffer, length);
  // The test also keeps the modulo from dividing by a capacity of 0, since GetCount is 0 then.
  if (count > 0) m_nRead = (m_nRead + count) % m_nCapacity;
  return count;
}

int32_t CRingBuffer::Skip(int32_t length) {
  if (length <= 0) return 0;
  const int32_t count = std::min(length, GetCount());
  if (count > 0) m_nRead = (m_nRead + count) % m_nCapacity;
  return count;
}
