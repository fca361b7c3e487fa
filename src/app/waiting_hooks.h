// The hooks the composed program leaves empty, each with what fills it.
// The user-road suite holds the program to this one list: a hook empty but
// not listed, or listed but set, fails it.
//
// Two kinds: a hook that waits for a window, page or part still to be built
// (later work fills it and takes it off), and a seam whose empty value is
// already the program's behaviour (the caller's own default: the desktop's
// dialog, exec(), the computer's bell); tests put their answers there.
#pragma once

#include <string_view>
#include <vector>

struct CWaitingHook {
  enum EKind { kWaits, kDefault };
  std::string_view hook;  // "Table::member"
  EKind kind;
  std::string_view filler;  // kWaits: what fills it; kDefault: what empty does
};

const std::vector<CWaitingHook>& WaitingHooks();
