// A run-time state of the test's own (server clock, market delay text,
// data-managers-ready flag), installed for as long as it exists so that the
// store and history code under test reads it.
#pragma once

#include "store/common/run_state.h"

namespace testsupport {

class ScopedRunTimeState : public CRunTimeState {
 public:
  ScopedRunTimeState() { InstallRunTimeState(this); }
  ~ScopedRunTimeState() {
    if (&GetRunTimeState() == this) InstallRunTimeState(nullptr);
  }
  ScopedRunTimeState(const ScopedRunTimeState&) = delete;
  ScopedRunTimeState& operator=(const ScopedRunTimeState&) = delete;
};

}  // namespace testsupport
