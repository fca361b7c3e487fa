/*
 * Builds, publishes and destroys what one server connection needs, from the transport up to the
 * data managers. Most slots are given a setter at construction, through which the lower layers'
 * global pointers follow the objects. CreateDataManagers makes managers where a slot is empty, and
 * TearDown and Clear empty the slots through one shared routine, so both delete in the same order.
 * The free functions at the end look up the run-time object's services on each call and give null
 * or empty when a step of that chain is absent.
 */
#include "link/client/data_managers.h"

#include <memory>
#include <string>

#include "history/cache/history_cache.h"
#include "history/managers/history_manager.h"
#include "history/managers/history_request_sender.h"
#include "history/managers/item_recorder.h"
#include "history/managers/live_bars.h"
#include "history/news/news_cache.h"
#include "history/racing/racing_data.h"
#include "history/ticks/tick_request_manager.h"
#include "link/client/access_port_manager.h"
#include "link/client/client_shell.h"
#include "link/client/news_batches.h"
#include "link/client/quote_client.h"
#include "link/client/run_time.h"
#include "link/client/server_texts.h"
#include "link/ports/comm_port.h"
#include "link/session/link_framer.h"
#include "settings/app_settings.h"
#include "store/common/request_sender.h"
#include "store/items/quote_item_table.h"
#include "store/options/field_subscription_table.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"

namespace {

constexpr int kIdsConnectionLost = 11225;

// The setter of the client slot: one session object feeds three request channels, and null
// withdraws all three together, so that no layer keeps a pointer to a deleted session.
void PublishQuoteClient(CQuoteClient* client) {
  SetRequestSender(client);
  SetHistoryRequestSender(client ? client->GetHistorySender() : nullptr);
  SetNewsRequestSender(client ? client->GetNewsSender() : nullptr);
  // The news cache outlives connections: what was under way is asked again
  // on the next one.
  if (!client)
    if (CHistNewsCache* cache = GetHistNewsCache()) cache->OnLinkDown();
}

// The link's news refusals end the news cache's request. The cache sits below
// the link, so the link owns this go-between; it reads the cache afresh on
// each call, as the cache may not be made yet.
class CNewsCacheErrors final : public CNewsRequestErrorSink {
 public:
  void OnRequestError(uint16_t requestId, const std::string& text) override {
    if (CHistNewsCache* cache = GetHistNewsCache()) cache->OnRequestError(requestId, text);
  }
};
CNewsCacheErrors g_newsCacheErrors;

}  // namespace

// The two race slots need lambdas because their setter also takes the race index. pendingNews and
// accessPortManager get no setter; the accessors at the end of the file read those slots directly.
CDataServices::CManagers::CManagers()
    : symbolDirectory(SetSymbolDirectory),
      quoteItemTable(SetQuoteItemTable),
      fieldSubscriptionTable(SetFieldSubscriptionTable),
      horseOdds(SetHorseOddsData),
      horseRace0([](CHorseRaceData* d) { SetHorseRaceData(0, d); }),
      horseRace1([](CHorseRaceData* d) { SetHorseRaceData(1, d); }),
      horsePairs(SetHorsePairData),
      horseShares(SetHorseShareTable),
      newsWatch(SetNewsWatchManager),
      tickRequests(SetTickRequestManager),
      liveBars(SetLiveBarManager),
      itemRecorders(SetItemRecorderList),
      historyManager(SetHistoryManager),
      historyNetManager(SetHistoryNetManager),
      historyDataCache(SetHistoryDataCache) {}

// The slots go in the reverse of their declaration order.
CDataServices::CManagers::~CManagers() = default;

CDataServices::CDataServices(CLinkRunTime& runTime) : client(PublishQuoteClient), m_runTime(runTime) {}

CDataServices::~CDataServices() {
  Clear();
  // The error receiver is withdrawn only when it is the one defined here, so a receiver installed
  // by someone else stays.
  if (GetNewsRequestErrorSink() == &g_newsCacheErrors) SetNewsRequestErrorSink(nullptr);
}

CDataServices::CManagers& CDataServices::Managers() {
  if (!m_managers) m_managers.emplace();
  return *m_managers;
}

void CDataServices::SetReady(bool ready) { m_runTime.SetDataManagersReady(ready); }
bool CDataServices::IsReady() const { return m_runTime.AreDataManagersReady(); }

// Order matters here: the factories of the item table, news watch, live bars and recorders read
// global accessors when they run, so what they read must be registered by then. Deletion follows
// the declaration order in CManagers instead, which is why the live bars can be made after the
// history managers and still outlive them.
void CDataServices::CreateDataManagers() {
  CManagers& m = Managers();
  m.symbolDirectory.MakeIfEmpty([] { return std::make_unique<CServerSymbolDirectory>(); });
  m.quoteItemTable.MakeIfEmpty([] { return std::make_unique<CQuoteItemTable>(GetSymbolDirectory(), 4096, 8192); });
  m.horseOdds.MakeIfEmpty([] { return std::make_unique<CHorseOddsData>(); });
  m.horseRace0.MakeIfEmpty([] { return std::make_unique<CHorseRaceData>(0); });
  m.horseRace1.MakeIfEmpty([] { return std::make_unique<CHorseRaceData>(1); });
  m.horsePairs.MakeIfEmpty([] { return std::make_unique<CHorsePairData>(); });
  m.horseShares.MakeIfEmpty([] { return std::make_unique<CHorseShareTable>(); });
  m.fieldSubscriptionTable.MakeIfEmpty([] { return std::make_unique<CFieldSubscriptionTable>(); });
  m_runTime.NewsCache().MakeIfEmpty([] { return std::make_unique<CHistNewsCache>(); });
  // A receiver installed by someone else (a test) is left in place.
  if (!GetNewsRequestErrorSink()) SetNewsRequestErrorSink(&g_newsCacheErrors);
  m.pendingNews.MakeIfEmpty([] { return std::make_unique<CPendingNewsBatches>(); });
  m.newsWatch.MakeIfEmpty(
      [] { return std::make_unique<CNewsWatchManager>(GetHistNewsCache(), GetQuoteItemTable(), GetWatcherList()); });
  m.tickRequests.MakeIfEmpty([] { return std::make_unique<CTickRequestManager>(); });
  m.historyDataCache.MakeIfEmpty([] { return std::make_unique<CHistoryDataCache>(); });
  m.historyManager.MakeIfEmpty([] { return std::make_unique<CHistoryManager>(); });
  m.historyNetManager.MakeIfEmpty([] { return std::make_unique<CHistoryNetManager>(); });
  m.liveBars.MakeIfEmpty(
      [] { return std::make_unique<CLiveBarManager>(GetHistoryManager(), GetQuoteItemTable(), GetWatcherList()); });
  m.itemRecorders.MakeIfEmpty([] { return std::make_unique<CItemRecorderList>(GetWatcherList()); });
  // Comes last, once the managers exist. The cache may be an older one that heard OnLinkDown when
  // the previous session was withdrawn.
  if (CHistNewsCache* cache = GetHistNewsCache()) cache->OnLinkUp();
}

void CDataServices::TearDown() {
  CLinkShell& shell = GetLinkShell();
  shell.StopKeepAliveTimer();
  // Views unsubscribe while they hear this: the flag still stands, so the
  // item table and the field subscription table still take their unwatches.
  if (CWatcherList* list = GetWatcherList()) list->Broadcast(kStateOffline);
  // Cleared before anything is deleted, so code that asks IsReady, such as GetLoginAccessFlags,
  // already sees the connection as gone during the deletions.
  SetReady(false);
  shell.AddMarqueeNewsById(CLinkShell::kConnectionNoticeKind, kIdsConnectionLost);
  DestroyObjects(&shell);
}

void CDataServices::Clear() {
  SetReady(false);
  DestroyObjects(nullptr);
}

void CDataServices::DestroyObjects(CLinkShell* shell) {
  // Destroying the set takes the slots down in reverse while the transport is still in place.
  // FindManagers returns null afterwards, until Managers makes a new empty set.
  m_managers.reset();
  // Emptying this slot also withdraws the request senders and tells the news cache that the link
  // is down, through PublishQuoteClient.
  client.Reset();
  framer.Reset();
  if (shell) shell->DestroyConnectionLog();
  port.Reset();
  m_strSymbolTextReply.clear();
  m_strAccessFlags.clear();
  // The status window's copy of them goes with the rights.
  AppSettings().m_strCapabilities.clear();
}

CDataServices* GetDataServices() {
  CLinkRunTime* runTime = GetLinkRunTime();
  return runTime ? &runTime->Services() : nullptr;
}

// Flags stored before the ready flag is set stay hidden, so a caller sees no rights from a login
// still in progress.
std::string GetLoginAccessFlags() {
  CDataServices* services = GetDataServices();
  return services && services->IsReady() ? services->GetAccessFlags() : std::string();
}

void CreateDataManagers() {
  if (CDataServices* services = GetDataServices()) services->CreateDataManagers();
}

void TearDownDataManagers() {
  if (CDataServices* services = GetDataServices()) services->TearDown();
}

CCommPort* GetLinkPort() {
  CDataServices* services = GetDataServices();
  return services ? services->port.Get() : nullptr;
}

CLinkFramer* GetLinkFramer() {
  CDataServices* services = GetDataServices();
  return services ? services->framer.Get() : nullptr;
}

CQuoteClient* GetQuoteClient() {
  CDataServices* services = GetDataServices();
  return services ? services->client.Get() : nullptr;
}

// Uses FindManagers rather than Managers, so that asking does not create an empty set of slots.
CPendingNewsBatches* GetPendingNewsBatches() {
  CDataServices* services = GetDataServices();
  CDataServices::CManagers* managers = services ? services->FindManagers() : nullptr;
  return managers ? managers->pendingNews.Get() : nullptr;
}

CAccessPortManager* GetAccessPortManager() {
  CDataServices* services = GetDataServices();
  CDataServices::CManagers* managers = services ? services->FindManagers() : nullptr;
  return managers ? managers->accessPortManager.Get() : nullptr;
}

const std::string& GetSymbolTextReply() {
  // Static, because the function returns a reference that must stay valid after it returns.
  static const std::string kNone;
  CDataServices* services = GetDataServices();
  return services ? services->GetSymbolTextReply() : kNone;
}
