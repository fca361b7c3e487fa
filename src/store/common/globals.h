// Connection-wide state shared by the store and the link.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "history/core/timekey.h"

// 1 from login completion to the disconnect.
extern int32_t g_nDataManagersReady;

// The record of the last server time message.
struct CServerClock {
  CTimeKey serverTime;       // as received
  CTimeKey userTime;         // moved by the time-zone setting
  std::time_t localReceipt = 0;  // computer clock when the message was handled
  int32_t serverSecond = 0;  // the message's seconds, 0 to 59
  uint32_t receiptTick = 0;  // monotonic milliseconds when handled
};
extern CServerClock g_ServerClock;

// The market delay text received at login (delay minutes of markets).
extern std::string g_strMarketDelay;

// Monotonic milliseconds (the platform tick count).
uint32_t GetTickCountMs();
