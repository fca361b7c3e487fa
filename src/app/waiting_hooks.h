// The hooks the composed program leaves empty on purpose, each with the
// window or page that will fill it. The user-road suite holds the program to
// this list: a hook empty but not listed, or listed but set, fails it.
#pragma once

#include <string_view>
#include <vector>

struct CWaitingHook {
  std::string_view hook;    // "Table::member"
  std::string_view filler;  // the window, page or part that fills it
};

const std::vector<CWaitingHook>& WaitingHooks();
