/*
 * Keeps the current sender in one global pointer, which it never deletes.
 */
#include "history/managers/history_request_sender.h"

namespace {
CHistoryRequestSender* g_pHistorySender = nullptr;
}

CHistoryRequestSender* GetHistoryRequestSender() { return g_pHistorySender; }
void SetHistoryRequestSender(CHistoryRequestSender* sender) { g_pHistorySender = sender; }
