/*
 * Forwards a chart's cleanup and lookup calls to its data client and to whichever global history
 * manager, net manager, data cache and recorder list exist at the moment of the call. Each of
 * those is fetched anew and tested for null, so a call made while one is absent simply does less.
 * Requests and recorders are matched by client id and tags, so without a client id nothing is
 * cancelled or found.
 */
#include "chart/chart_data_source.h"

#include "history/cache/history_cache.h"
#include "history/managers/history_manager.h"
#include "history/managers/item_recorder.h"
#include "shell/view/view_client.h"
#include "store/common/run_state.h"

namespace {

// CancelRequests drops one request per call; a manager never holds more
// than its id range, so this bound only guards against a manager that
// keeps answering 1.
constexpr int kMaxCancels = 1 << 12;

// Counts the calls that dropped something, not the sum of their results, and stops after 4096
// calls at the latest.
int CancelAll(CHistoryManager* manager, const CWatcher& probe) {
  int count = 0;
  if (!manager) return 0;
  while (count < kMaxCancels && manager->CancelRequests(probe) > 0) ++count;
  return count;
}

}  // namespace

bool CChartClientDataSource::IsLoggedIn() const { return AreDataManagersReady() && m_client.HasDataClientId(); }

int CChartClientDataSource::CancelSeriesRequests(int n) {
  if (!m_client.HasDataClientId() || n < 0 || n > 2) return 0;
  const CCorvantiViewWatcher probe(m_client.GetDataClientId(), nullptr, static_cast<uint16_t>(n), 0);
  int count = CancelAll(::GetHistoryManager(), probe);
  CHistoryNetManager* net = GetHistoryNetManager();
  // The net manager may be the very object already handled as the history manager; comparing the
  // pointers keeps it from being worked through twice.
  if (net && static_cast<CHistoryManager*>(net) != ::GetHistoryManager()) count += CancelAll(net, probe);
  if (CHistoryDataCache* cache = GetHistoryDataCache()) count += cache->CancelRequests(probe);
  return count;
}

void CChartClientDataSource::CancelAllRequests() {
  if (!m_client.HasDataClientId()) return;
  const int32_t id = m_client.GetDataClientId();
  if (CHistoryManager* history = ::GetHistoryManager()) history->CancelClient(id);
  CHistoryNetManager* net = GetHistoryNetManager();
  if (net && static_cast<CHistoryManager*>(net) != ::GetHistoryManager()) net->CancelClient(id);
  if (CHistoryDataCache* cache = GetHistoryDataCache()) cache->CancelClient(id);
  m_client.UnsubscribeAll();
}

void CChartClientDataSource::StopLiveBars(CPriceSeries* series, int n, const std::string& symbol) {
  m_client.StopLiveBars(series, static_cast<uint16_t>(n), 0, symbol);
}

void CChartClientDataSource::StopItemRecorder(int n, int tag2, const std::string& symbol) {
  m_client.StopItemRecorder(static_cast<uint16_t>(n), static_cast<uint16_t>(tag2), symbol);
}

void CChartClientDataSource::RemoveSeries(CPriceSeries* series) {
  if (CHistoryManager* history = ::GetHistoryManager()) history->RemoveSeries(series);
}

bool CChartClientDataSource::IsCacheEnabled() const { return m_client.IsCacheEnabled(); }

bool CChartClientDataSource::HasItemRecorders() const { return GetItemRecorderList() != nullptr; }

const CItemSampleArray* CChartClientDataSource::FindRecordedSamples(int n, int tag2) {
  CItemRecorderList* recorders = GetItemRecorderList();
  // The tags are cut to 16 bits below, so the range is tested first: a tag2 of 65536 would
  // otherwise become 0 and match the recorder of another tag.
  if (!recorders || !m_client.HasDataClientId() || n < 0 || n > 2 || tag2 < 0 || tag2 > 0xFFFF) return nullptr;
  // Only the client id and the two tags take part in the match.
  const CItemRecorder probe(m_client.GetDataClientId(), static_cast<uint16_t>(n), static_cast<uint16_t>(tag2),
                            std::string(), 0);
  return recorders->FindSamples(probe);
}
