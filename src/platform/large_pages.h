// Room for a large byte buffer at once, with large pages asked for over it.
// A fresh buffer costs a page fault per 4 KB on its first write, and on some
// machines a fault costs tens of microseconds: a file of tens of megabytes
// would spend longer faulting than reading.
#pragma once

#include <cstdint>
#include <string>

#include <sys/mman.h>

inline void ReserveWithLargePages(std::string& buffer, size_t capacity) {
  if (capacity <= buffer.capacity()) return;
  buffer.reserve(capacity);
  // Only whole large pages inside the buffer are advised; the advice is a
  // hint the system may ignore.
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  if (buffer.capacity() < 4 * kLargePage) return;
  const auto start = reinterpret_cast<uintptr_t>(buffer.data());
  const uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t end = (start + buffer.capacity()) & ~(kLargePage - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}
