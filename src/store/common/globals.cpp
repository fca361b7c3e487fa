/*
 * Defines the connection-wide globals, a tick counter and the current request sender, null until
 * one is set.
 */
#include "store/common/globals.h"

#include <chrono>

#include "store/common/request_sender.h"

int32_t g_nDataManagersReady = 0;
CServerClock g_ServerClock;
std::string g_strMarketDelay;

uint32_t GetTickCountMs() {
  using namespace std::chrono;
  // Keeping 32 bits makes the count wrap about every 49.7 days.
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace {
CQuoteRequestSender* g_pRequestSender = nullptr;
}
CQuoteRequestSender* GetRequestSender() { return g_pRequestSender; }
void SetRequestSender(CQuoteRequestSender* sender) { g_pRequestSender = sender; }
