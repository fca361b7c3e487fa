/*
 * Holds the part common to the ports: callers read and write the two rings, while derived classes
 * move bytes to and from the device in Receive and Send. Outgoing bytes are counted once when
 * queued and again when traced, so both counts name positions in the same stream and a masked
 * range is found again however the device splits it.
 */
#include "link/ports/comm_port.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

CCommPort::CCommPort(int32_t ringSize, int32_t option) : CCommPort(ringSize, ringSize, option) {}

CCommPort::CCommPort(int32_t sendRingSize, int32_t receiveRingSize, int32_t /*option*/)
    : m_receiveRing(receiveRingSize), m_sendRing(sendRingSize) {}

CCommPort::~CCommPort() = default;

int32_t CCommPort::ReadFromRing(void* buffer, int32_t length, int remove) {
  if (m_receiveRing.GetCount() == 0) return 0;
  return remove ? m_receiveRing.Read(buffer, length) : m_receiveRing.Peek(buffer, length);
}

int32_t CCommPort::Read(void* buffer, int32_t length, int remove) {
  // Pumps the device once at most, so the caller can still get fewer bytes than asked.
  if (m_receiveRing.GetCount() < length) Receive();
  return ReadFromRing(buffer, length, remove);
}

int32_t CCommPort::Write(const void* data, int32_t length) {
  const int32_t count = m_sendRing.Write(data, length);
  // Counts what the ring accepted, not what was offered, to stay in step with the traced count.
  m_nQueuedTotal += static_cast<uint64_t>(count);
  return count;
}

int CCommPort::SetMonitor(CPortMonitor* monitor) {
  m_pMonitor = monitor;
  return 1;
}

void CCommPort::MaskNextOutput(int32_t length) {
  if (length <= 0) return;
  // The range starts at the next byte to be queued, so this has to be called before the Write it
  // covers.
  m_nSecretFrom = m_nQueuedTotal;
  m_nSecretTo = m_nQueuedTotal + static_cast<uint64_t>(length);
}

int32_t CCommPort::Trace(const void* data, int32_t length, int incoming) {
  if (length <= 0) return length;
  const uint64_t from = m_nTracedOut;
  // Advances even without a monitor, so that one attached later still masks the right bytes.
  if (!incoming) m_nTracedOut += static_cast<uint64_t>(length);
  if (m_pMonitor == nullptr) return length;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (!incoming && from < m_nSecretTo && from + static_cast<uint64_t>(length) > m_nSecretFrom) {
    std::vector<uint8_t> shown(bytes, bytes + length);
    // With secret range 100 to 108, a 10-byte chunk from 96 has offsets 4 to 10 masked, and the
    // next from 106 has 0 to 2.
    const uint64_t lo = std::max(from, m_nSecretFrom) - from;
    const uint64_t hi = std::min(from + static_cast<uint64_t>(length), m_nSecretTo) - from;
    std::fill(shown.begin() + static_cast<std::ptrdiff_t>(lo), shown.begin() + static_cast<std::ptrdiff_t>(hi), '*');
    m_pMonitor->ShowBytes(shown.data(), length, incoming);
  } else {
    m_pMonitor->ShowBytes(bytes, length, incoming);
  }
  return length;
}

void CCommPort::SetStatusText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(m_szStatus, sizeof m_szStatus, format, args);
  va_end(args);
}

void CCommPort::SetStatusBytes(const void* data, int32_t length) {
  const auto* src = static_cast<const char*>(data);
  int32_t n = 0;
  // Keeps one byte for the terminator; a length of zero or less gives an empty text.
  const int32_t limit = std::min<int32_t>(length, kPortStatusTextSize - 1);
  while (n < limit && src[n] != '\0') {
    m_szStatus[n] = src[n];
    ++n;
  }
  m_szStatus[n] = '\0';
}
