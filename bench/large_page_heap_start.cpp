// Every benchmark runs with the heap the terminal runs with: the C library
// starts a constructor in the program's init array with its arguments.
#include "platform/large_page_heap.h"

namespace {

void StartWithLargePageHeap(int, char** argv, char**) { RestartWithLargePageHeap(argv); }

__attribute__((section(".init_array"), used)) void (*const kStartWithLargePageHeap)(int, char**,
                                                                                    char**) = StartWithLargePageHeap;

}  // namespace
