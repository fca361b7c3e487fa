// Large pages for the heap. Where the system gives large pages only on
// request, the C library asks for them over its large blocks when a start-up
// tunable says so; the tunable is read before the program runs, so the
// program starts itself again, once, with it set. A chart of a few hundred
// thousand bars and its studies otherwise spends most of its load in page
// faults, one per 4 KB touched the first time.
#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

// Returns when no restart is needed (set already, or large pages are always
// or never given) or when the restart failed; the program then goes on as it
// is.
inline void RestartWithLargePageHeap(char** argv) {
  constexpr const char* kTunable = "glibc.malloc.hugetlb=1";
  const char* current = std::getenv("GLIBC_TUNABLES");
  if (current != nullptr && std::strstr(current, "glibc.malloc.hugetlb") != nullptr) return;
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string line;
  if (!std::getline(mode, line) || line.find("[madvise]") == std::string::npos) return;
  const std::string value =
      current != nullptr && *current != '\0' ? std::string(current) + ":" + kTunable : std::string(kTunable);
  if (::setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
  ::execv("/proc/self/exe", argv);
}
