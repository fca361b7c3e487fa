#include "link/client/data_managers.h"

#include <new>

#include "history/cache/history_cache.h"
#include "history/managers/history_manager.h"
#include "history/managers/item_recorder.h"
#include "history/managers/live_bars.h"
#include "history/news/news_cache.h"
#include "history/racing/racing_data.h"
#include "history/ticks/tick_request_manager.h"
#include "link/client/access_port_manager.h"
#include "link/client/client_shell.h"
#include "link/client/news_batches.h"
#include "link/client/quote_client.h"
#include "link/ports/comm_port.h"
#include "link/session/link_framer.h"
#include "store/common/globals.h"
#include "store/items/quote_item_table.h"
#include "store/options/field_subscription_table.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"

namespace {

CCommPort* g_pLinkPort = nullptr;
CLinkFramer* g_pLinkFramer = nullptr;
CPendingNewsBatches* g_pPendingNews = nullptr;

constexpr int kConnectionNoticeKind = 69;
constexpr int kIdsConnectionLost = 11225;

// Makes one manager unless its global already holds one; a failed
// allocation leaves the global null.
template <class T, class Get, class Set, class Factory>
void Make(Get get, Set set, Factory make) {
  if (get()) return;
  try {
    set(make());
  } catch (const std::bad_alloc&) {
    set(static_cast<T*>(nullptr));
  }
}

// Deletes the object a global holds and clears the global.
template <class T, class Get, class Set>
void Drop(Get get, Set set) {
  T* p = get();
  set(nullptr);
  delete p;
}

}  // namespace

CCommPort* GetLinkPort() { return g_pLinkPort; }
void SetLinkPort(CCommPort* port) { g_pLinkPort = port; }
CLinkFramer* GetLinkFramer() { return g_pLinkFramer; }
void SetLinkFramer(CLinkFramer* framer) { g_pLinkFramer = framer; }
CPendingNewsBatches* GetPendingNewsBatches() { return g_pPendingNews; }
void SetPendingNewsBatches(CPendingNewsBatches* batches) { g_pPendingNews = batches; }

void CreateDataManagers() {
  Make<CSymbolDirectory>(GetSymbolDirectory, SetSymbolDirectory, [] { return new CServerSymbolDirectory(); });
  Make<CQuoteItemTable>(GetQuoteItemTable, SetQuoteItemTable,
                        [] { return new CQuoteItemTable(GetSymbolDirectory(), 4096, 8192); });
  Make<CHorseOddsData>(GetHorseOddsData, SetHorseOddsData, [] { return new CHorseOddsData(); });
  Make<CHorseRaceData>([] { return GetHorseRaceData(0); }, [](CHorseRaceData* d) { SetHorseRaceData(0, d); },
                       [] { return new CHorseRaceData(0); });
  Make<CHorseRaceData>([] { return GetHorseRaceData(1); }, [](CHorseRaceData* d) { SetHorseRaceData(1, d); },
                       [] { return new CHorseRaceData(1); });
  Make<CHorsePairData>(GetHorsePairData, SetHorsePairData, [] { return new CHorsePairData(); });
  Make<CHorseShareTable>(GetHorseShareTable, SetHorseShareTable, [] { return new CHorseShareTable(); });
  Make<CFieldSubscriptionTable>(GetFieldSubscriptionTable, SetFieldSubscriptionTable,
                                [] { return new CFieldSubscriptionTable(); });
  Make<CHistNewsCache>(GetHistNewsCache, SetHistNewsCache, [] { return new CHistNewsCache(); });
  Make<CPendingNewsBatches>(GetPendingNewsBatches, SetPendingNewsBatches, [] { return new CPendingNewsBatches(); });
  Make<CNewsWatchManager>(GetNewsWatchManager, SetNewsWatchManager, [] {
    return new CNewsWatchManager(GetHistNewsCache(), GetQuoteItemTable(), GetWatcherList());
  });
  Make<CTickRequestManager>(GetTickRequestManager, SetTickRequestManager, [] { return new CTickRequestManager(); });
  Make<CHistoryDataCache>(GetHistoryDataCache, SetHistoryDataCache, [] { return new CHistoryDataCache(); });
  Make<CHistoryManager>(GetHistoryManager, SetHistoryManager, [] { return new CHistoryManager(); });
  Make<CHistoryNetManager>(GetHistoryNetManager, SetHistoryNetManager, [] { return new CHistoryNetManager(); });
  Make<CLiveBarManager>(GetLiveBarManager, SetLiveBarManager, [] {
    return new CLiveBarManager(GetHistoryManager(), GetQuoteItemTable(), GetWatcherList());
  });
  Make<CItemRecorderList>(GetItemRecorderList, SetItemRecorderList,
                          [] { return new CItemRecorderList(GetWatcherList()); });
}

void TearDownDataManagers() {
  CLinkShell& shell = GetLinkShell();
  shell.StopKeepAliveTimer();
  g_nDataManagersReady = 0;
  // Views unsubscribe while the managers still exist.
  if (CWatcherList* list = GetWatcherList()) list->Broadcast(kStateOffline);
  shell.AddMarqueeNewsById(kConnectionNoticeKind, kIdsConnectionLost);

  Drop<CAccessPortManager>(GetAccessPortManager, SetAccessPortManager);
  Drop<CSymbolDirectory>(GetSymbolDirectory, SetSymbolDirectory);
  Drop<CHorseOddsData>(GetHorseOddsData, SetHorseOddsData);
  Drop<CHorseRaceData>([] { return GetHorseRaceData(0); }, [](CHorseRaceData* d) { SetHorseRaceData(0, d); });
  Drop<CHorseRaceData>([] { return GetHorseRaceData(1); }, [](CHorseRaceData* d) { SetHorseRaceData(1, d); });
  Drop<CHorsePairData>(GetHorsePairData, SetHorsePairData);
  Drop<CHorseShareTable>(GetHorseShareTable, SetHorseShareTable);
  Drop<CFieldSubscriptionTable>(GetFieldSubscriptionTable, SetFieldSubscriptionTable);
  Drop<CQuoteItemTable>(GetQuoteItemTable, SetQuoteItemTable);
  Drop<CHistoryDataCache>(GetHistoryDataCache, SetHistoryDataCache);
  Drop<CHistoryNetManager>(GetHistoryNetManager, SetHistoryNetManager);
  Drop<CPendingNewsBatches>(GetPendingNewsBatches, SetPendingNewsBatches);
  Drop<CNewsWatchManager>(GetNewsWatchManager, SetNewsWatchManager);
  Drop<CTickRequestManager>(GetTickRequestManager, SetTickRequestManager);
  Drop<CQuoteClient>(GetQuoteClient, SetQuoteClient);
  Drop<CLinkFramer>(GetLinkFramer, SetLinkFramer);
  shell.DestroyConnectionLog();
  Drop<CCommPort>(GetLinkPort, SetLinkPort);
  Drop<CLiveBarManager>(GetLiveBarManager, SetLiveBarManager);
  Drop<CItemRecorderList>(GetItemRecorderList, SetItemRecorderList);
  Drop<CHistoryManager>(GetHistoryManager, SetHistoryManager);
}
