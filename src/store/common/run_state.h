// What the store and history layers read of the program's run but do not
// own: the server clock, the market delay text and whether the data managers
// of a connection are ready.
//
// The link keeps the program's state in its run-time object and installs it
// here; a test or benchmark installs one of its own. Readers never write it.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "history/core/timekey.h"

// The record of the last server time message.
struct CServerClock {
  CTimeKey serverTime;           // as received
  CTimeKey userTime;             // moved by the time-zone setting
  std::time_t localReceipt = 0;  // computer clock when the message was handled
  int32_t serverSecond = 0;      // the message's seconds, 0 to 59
  uint32_t receiptTick = 0;      // monotonic milliseconds when handled
};

struct CRunTimeState {
  // Runs while offline and keeps its fields across connections.
  CServerClock serverClock;
  // The market delay text of the last login, as received (delay minutes of
  // markets).
  std::string marketDelay;
  // From login completion until the views have heard "offline" at the
  // disconnect.
  bool dataManagersReady = false;
};

// The installed state, or an empty one (no server time, no delay, not
// ready) when none is installed.
const CRunTimeState& GetRunTimeState();
// Installs the state the readers see (borrowed; null removes it). The owner
// removes it before the state goes.
void InstallRunTimeState(const CRunTimeState* state);

inline const CServerClock& GetServerClock() { return GetRunTimeState().serverClock; }
inline const std::string& GetMarketDelayText() { return GetRunTimeState().marketDelay; }
inline bool AreDataManagersReady() { return GetRunTimeState().dataManagersReady; }

// Monotonic milliseconds (the platform tick count).
uint32_t GetTickCountMs();
