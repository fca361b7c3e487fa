/*
 * Gives readers access to a run state owned elsewhere, and keeps the tick counter and the request
 * sender pointer, which is borrowed too.
 */
#include "store/common/run_state.h"

#include <chrono>

#include "store/common/request_sender.h"

namespace {
const CRunTimeState kNoRunTimeState;
const CRunTimeState* g_pRunTimeState = &kNoRunTimeState;

CQuoteRequestSender* g_pRequestSender = nullptr;
}  // namespace

const CRunTimeState& GetRunTimeState() { return *g_pRunTimeState; }
// Null puts the empty state back, so GetRunTimeState can dereference without a check.
void InstallRunTimeState(const CRunTimeState* state) { g_pRunTimeState = state ? state : &kNoRunTimeState; }

uint32_t GetTickCountMs() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

CQuoteRequestSender* GetRequestSender() { return g_pRequestSender; }
void SetRequestSender(CQuoteRequestSender* sender) { g_pRequestSender = sender; }
