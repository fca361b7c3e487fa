/*
 * Builds the texts of the connection status table from whichever link, session and data objects
 * exist at the moment of the call. Refresh reads the settings first, then the controller state,
 * the framer, the port and the session, and leaves the results in m_values. The table, symbol and
 * history counts take a detour: FormatStatistics writes them into the shared settings at the end
 * of one refresh, and the start of the next copies them to their fields. Throughput is worked out
 * from the difference between calls, so RefreshSpeed keeps a measuring point in the object.
 */
#include "link/connect/connection_status.h"

#include <chrono>

#include "history/managers/history_manager.h"
#include "link/client/data_managers.h"
#include "link/client/quote_client.h"
#include "link/ports/comm_port.h"
#include "link/session/link_framer.h"
#include "link/session/quote_session.h"
#include "platform/format.h"
#include "settings/app_settings.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"

namespace {

// Built at the first call, so a source may be installed while other static objects are still being
// constructed.
ControllerStateNameSource& StateNameSource() {
  static ControllerStateNameSource source;
  return source;
}

// Counters are unsigned: a count past 2^31 must not show as negative.
std::string Count(uint32_t n) { return std::to_string(n); }
// A signed count takes this overload and keeps its sign.
std::string Count(int32_t n) { return std::to_string(n); }

// Fill first, capacity second: 12 bytes waiting in a ring of 4096 show as "12/4096".
std::string RingFill(const CRingBuffer& ring) { return FormatC("%d/%d", ring.GetCount(), ring.GetCapacity()); }

}  // namespace

// Replaces the source installed before; an empty function brings back the state of having no
// controller.
void SetControllerStateNameSource(ControllerStateNameSource source) { StateNameSource() = std::move(source); }

// The test is needed because calling an empty std::function throws.
std::string GetControllerStateName() {
  const ControllerStateNameSource& source = StateNameSource();
  return source ? source() : std::string();
}

// Collected anew for each parameterless Refresh, so an object replaced since the last one is
// picked up. The pointers are borrowed, not owned.
CConnectionStatusDialog::CSources CConnectionStatusDialog::CurrentSources() {
  CSources s;
  s.framer = GetLinkFramer();
  s.port = GetLinkPort();
  s.session = GetQuoteClient();
  s.items = GetQuoteItemTable();
  s.symbols = GetSymbolDirectory();
  s.history = GetHistoryManager();
  s.controllerState = GetControllerStateName();
  return s;
}

CConnectionStatusDialog::CConnectionStatusDialog() : CConnectionStatusDialog(AppSettings()) {}

// Keeps a reference, so the settings must outlive this object. They are also written to, by
// FormatStatistics.
CConnectionStatusDialog::CConnectionStatusDialog(CAppSettings& settings) : m_settings(settings) {}

// A steady clock does not jump when the system time is set, so the intervals RefreshSpeed takes
// cannot turn negative through it.
int64_t CConnectionStatusDialog::Now() const {
  if (m_ticks) return m_ticks();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A payload of 1000 bytes sent as 400 gives "60.0%". The sums are done in double so that a wire
// count above the payload gives a negative share instead of wrapping: 1000 sent as 1100 gives
// "-10.0%".
std::string CConnectionStatusDialog::FormatSaving(uint32_t payloadBytes, uint32_t wireBytes) {
  if (payloadBytes == 0) return "0.0%";
  const double payload = payloadBytes;
  return FormatC("%.1f%%", (payload - wireBytes) / payload * 100.0);
}

void CConnectionStatusDialog::Refresh() { Refresh(CurrentSources()); }

// Step 1 has to stay ahead of step 7, which overwrites the statistics texts that step 1 copies.
// The counts shown are therefore one refresh old, and the first refresh shows what the settings
// already held.
void CConnectionStatusDialog::Refresh(const CSources& sources) {
  const CAppSettings& s = m_settings;
  // 1. The welcome texts and the counters formatted at the previous refresh.
  m_values[kHost] = s.m_strLoginHost;
  m_values[kPort] = s.m_strLoginPort;
  m_values[kCaps] = s.m_strCapabilities;
  m_values[kHandler] = s.m_strHandler;
  m_values[kVersion] = s.m_strVersion;
  m_values[kLoading] = s.m_strLoading;
  m_values[kType] = s.m_strStatusType;
  m_values[kRpmc] = s.m_strRpmc;
  m_values[kRpmi] = s.m_strRpmi;
  m_values[kRpmo] = s.m_strRpmo;
  m_values[kMessage] = s.m_strDiagnostic;
  m_values[kItemUsed] = s.m_strItemListUsed;
  m_values[kItemRecycle] = s.m_strItemListRecycle;
  m_values[kItemTotal] = s.m_strItemListTotal;
  m_values[kItemWatcher] = s.m_strItemListWatchers;
  m_values[kPseudoUsed] = s.m_strPseudoListUsed;
  m_values[kPseudoRecycle] = s.m_strPseudoListRecycle;
  m_values[kPseudoTotal] = s.m_strPseudoListTotal;
  m_values[kPseudoWatcher] = s.m_strPseudoListWatchers;
  m_values[kHistoryStoreSize] = s.m_strHistoryStoreSize;
  m_values[kHistoryOutstanding] = s.m_strHistoryOutstanding;
  m_values[kSymbolStoreSize] = s.m_strSymbolStoreSize;
  m_values[kSymbolOutstanding] = s.m_strSymbolOutstanding;

  // 2. The live state while a controller runs, else what the main frame kept.
  m_values[kStatus] = sources.controllerState.empty() ? s.m_strConnectionStatus : sources.controllerState;

  // 3.-5. Without a framer the link values keep their last texts.
  if (sources.framer) {
    const CFrameCounters& c = sources.framer->GetCounters();
    m_values[kPacketsIn] = Count(c.framesReceived);
    m_values[kBytesIn] = Count(c.wireBytesReceived);
    m_values[kSavedIn] = FormatSaving(c.payloadBytesReceived, c.wireBytesReceived);
    RefreshSpeed(*sources.framer);
    // The port may be missing while the framer exists; the ring text then stays as it was.
    if (sources.port) m_values[kBufsIn] = RingFill(sources.port->GetReceiveRing());
    m_values[kPacketsOut] = Count(c.framesSent);
    m_values[kBytesOut] = Count(c.wireBytesSent);
    m_values[kSavedOut] = FormatSaving(c.payloadBytesSent, c.wireBytesSent);
    if (sources.port) m_values[kBufsOut] = RingFill(sources.port->GetSendRing());
  }

  // 6. The session's error counts and the framer's discarded bytes.
  if (sources.session) {
    const CSessionCounters& e = sources.session->GetCounters();
    m_values[kErrorsCrc] = Count(e.checksumErrors);
    m_values[kErrorsSeq] = Count(e.sequenceGaps);
    m_values[kErrorsCmp] = Count(e.decompressErrors);
    // Without a framer among the sources the session's own is asked, so the discarded bytes can
    // still be brought up to date.
    const CLinkFramer* framer = sources.framer ? sources.framer : sources.session->GetFramer();
    if (framer) m_values[kErrorsByte] = Count(framer->GetCounters().discarded);
  }

  // 7. Shown at the next refresh, through step 1.
  FormatStatistics(sources);
}

// The first call only sets the measuring point. Later calls write a speed once the interval has
// passed and then move the point forward, so each figure covers the time since the last one shown.
void CConnectionStatusDialog::RefreshSpeed(const CLinkFramer& framer) {
  const int64_t now = Now();
  const uint32_t bytes = framer.GetCounters().wireBytesReceived;
  // A new connection's framer counts from 0 again: measure afresh rather
  // than show the difference to the old one's count.
  if (!m_bSpeedStarted || m_pSpeedFramer != &framer || bytes < m_nSpeedBytes) {
    m_bSpeedStarted = true;
    // The old address is only compared, never followed, so it may outlive its framer. A new framer
    // at the same address is still noticed when its count is lower.
    m_pSpeedFramer = &framer;
    m_nSpeedTick = now;
    m_nSpeedBytes = bytes;
    return;
  }
  const int64_t elapsed = now - m_nSpeedTick;
  // The point stays put here, so frequent refreshes add up: calls every 400 ms yield a speed at
  // the third, after 1200 ms. Exactly 1000 ms is still too short.
  if (elapsed <= kSpeedIntervalMs) return;
  // The check above ensures bytes is not below the old count, so the unsigned difference does not
  // wrap.
  const double received = static_cast<double>(bytes - m_nSpeedBytes);
  m_values[kSpeed] = FormatC("%.1f kb/s", received / (static_cast<double>(elapsed) * 0.0009166666666666666) * 0.001);
  m_nSpeedBytes = bytes;
  m_nSpeedTick += elapsed;
}

// Unlike the link values, which keep their last texts, the counts of a missing object are emptied.
void CConnectionStatusDialog::FormatStatistics(const CSources& sources) {
  CAppSettings& s = m_settings;
  if (const CQuoteItemTable* t = sources.items) {
    using T = CQuoteItemTable;
    s.m_strItemListUsed = Count(t->GetUsedCount(T::kRecordArray));
    s.m_strItemListRecycle = Count(t->GetReleaseCount(T::kRecordArray));
    s.m_strItemListTotal = Count(t->GetCapacity(T::kRecordArray));
    s.m_strItemListWatchers = Count(t->GetAttachCount(T::kRecordArray));
    s.m_strPseudoListUsed = Count(t->GetUsedCount(T::kDerivedArray));
    s.m_strPseudoListRecycle = Count(t->GetReleaseCount(T::kDerivedArray));
    s.m_strPseudoListTotal = Count(t->GetCapacity(T::kDerivedArray));
    s.m_strPseudoListWatchers = Count(t->GetAttachCount(T::kDerivedArray));
  } else {
    // Emptied here, the fields go blank at the next refresh rather than show the counts of a table
    // that is gone.
    for (std::string* text :
         {&s.m_strItemListUsed, &s.m_strItemListRecycle, &s.m_strItemListTotal, &s.m_strItemListWatchers,
          &s.m_strPseudoListUsed, &s.m_strPseudoListRecycle, &s.m_strPseudoListTotal, &s.m_strPseudoListWatchers})
      text->clear();
  }
  if (const CSymbolDirectory* d = sources.symbols) {
    s.m_strSymbolStoreSize = Count(d->GetRecordCount());
    s.m_strSymbolOutstanding = Count(d->GetPendingCount());
  } else {
    s.m_strSymbolStoreSize.clear();
    s.m_strSymbolOutstanding.clear();
  }
  if (const CHistoryManager* h = sources.history) {
    s.m_strHistoryStoreSize = Count(h->GetStoreSize());
    s.m_strHistoryOutstanding = Count(h->GetOutstandingCount());
  } else {
    s.m_strHistoryStoreSize.clear();
    s.m_strHistoryOutstanding.clear();
  }
}
