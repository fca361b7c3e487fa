// The data services of one connection and their owner: the port, framer and
// session that the connect steps put in place, the data managers that login
// completion makes, and the disconnect that deletes them again.
//
// Each object is owned by its slot here. The lower layers' accessors
// (GetQuoteItemTable(), GetHistoryManager() and the rest) read a pointer that
// the slot registers while it holds the object and withdraws before the
// object goes, so the store and history libraries never reach up into the
// link. The link's own accessors (GetQuoteClient(), GetLinkPort() ...) read
// the slots of the run-time object's data services.
#pragma once

#include <optional>
#include <string>

#include "link/client/service_slot.h"

class CAccessPortManager;
class CCommPort;
class CFieldSubscriptionTable;
class CHistoryDataCache;
class CHistoryManager;
class CHistoryNetManager;
class CHorseOddsData;
class CHorsePairData;
class CHorseRaceData;
class CHorseShareTable;
class CItemRecorderList;
class CLinkFramer;
class CLinkRunTime;
class CLinkShell;
class CLiveBarManager;
class CNewsWatchManager;
class CPendingNewsBatches;
class CQuoteClient;
class CQuoteItemTable;
class CSymbolDirectory;
class CTickRequestManager;

class CDataServices {
 public:
  // The data managers. Each is declared after what it reaches (named on its
  // right), so it is destroyed before that: the item table outlives every
  // manager that detaches watchers from it, the live-bar manager outlives
  // the history managers and the history data cache, which hand their
  // series back to it as they go. (The cache and the history managers ask
  // each other for request ids in use while they run, never as they go.)
  struct CManagers {
    CManagers();
    ~CManagers();

    CServiceSlot<CSymbolDirectory> symbolDirectory;
    CServiceSlot<CQuoteItemTable> quoteItemTable;                  // the directory
    CServiceSlot<CFieldSubscriptionTable> fieldSubscriptionTable;  // the item table, the directory
    CServiceSlot<CHorseOddsData> horseOdds;
    CServiceSlot<CHorseRaceData> horseRace0;
    CServiceSlot<CHorseRaceData> horseRace1;
    CServiceSlot<CHorsePairData> horsePairs;
    CServiceSlot<CHorseShareTable> horseShares;
    CServiceSlot<CPendingNewsBatches> pendingNews;
    CServiceSlot<CNewsWatchManager> newsWatch;  // the item table (and the run's news cache)
    CServiceSlot<CTickRequestManager> tickRequests;
    CServiceSlot<CLiveBarManager> liveBars;              // the item table, the field subscription table
    CServiceSlot<CItemRecorderList> itemRecorders;       // the item table, the field subscription table
    CServiceSlot<CHistoryManager> historyManager;        // the live-bar manager, the item table
    CServiceSlot<CHistoryNetManager> historyNetManager;  // the same
    CServiceSlot<CHistoryDataCache> historyDataCache;    // the live-bar manager, the directory
    CServiceSlot<CAccessPortManager> accessPortManager;
  };

  explicit CDataServices(CLinkRunTime& runTime);
  // Whatever is left goes in the disconnect's order, without its visible
  // steps.
  ~CDataServices();
  CDataServices(const CDataServices&) = delete;
  CDataServices& operator=(const CDataServices&) = delete;

  // The transport of the connection, put in place by the connect steps; each
  // reaches the one before it. Placing the session also makes it the request
  // sender of the quote store and of the history managers.
  CServiceSlot<CCommPort> port;
  CServiceSlot<CLinkFramer> framer;
  CServiceSlot<CQuoteClient> client;

  // The managers, made empty on first use (login, or a test that puts its
  // own objects in place); null from FindManagers when there are none.
  CManagers& Managers();
  CManagers* FindManagers() { return m_managers ? &*m_managers : nullptr; }

  // Makes the data managers in this order, each registered as soon as it
  // exists (a failed allocation leaves that one empty and the next is still
  // made): symbol directory, quote item table (4096 / 8192), horse odds,
  // race data 0 and 1, pair odds, share table, field subscription table,
  // the run's news cache (only when none exists), pending news batches,
  // news watch manager, tick request manager, history data cache, history
  // manager, second history manager, live-bar manager, item recorder list.
  // A manager that already exists is left as it is.
  void CreateDataManagers();

  // The disconnect: the keep-alive timer stops, every connection-state
  // watcher hears "offline" (views unsubscribe while the managers still take
  // it), the data-managers-ready flag is cleared, the marquee shows the
  // connection-lost notice; then the managers are deleted (the reverse of
  // their declaration order), then the session, the framer, the connection
  // log window and the port. The run-time object's news cache, server clock
  // and market delay text are kept.
  void TearDown();

  // Deletes whatever is left in the disconnect's order, without its visible
  // steps and without telling anyone (the end of the run).
  void Clear();

  // The data-managers-ready flag of the run-time state.
  void SetReady(bool ready);
  bool IsReady() const;

  // The last symbol text reply (code and text, or "Error occurs!"); the base
  // view's timer shows it for the view's symbol. Cleared at the disconnect.
  const std::string& GetSymbolTextReply() const { return m_strSymbolTextReply; }
  void SetSymbolTextReply(std::string text) { m_strSymbolTextReply = std::move(text); }

  // The login's access flags ('1' at a position grants that right); kept
  // for the connection and cleared at the disconnect, so no right outlives
  // the login that gave it.
  const std::string& GetAccessFlags() const { return m_strAccessFlags; }
  void SetAccessFlags(std::string flags) { m_strAccessFlags = std::move(flags); }

 private:
  // Deletes the managers, the session, the framer and the port, in that
  // order; `shell` (when given) destroys the connection log window before
  // the port goes.
  void DestroyObjects(CLinkShell* shell);

  CLinkRunTime& m_runTime;
  // Declared after the transport: the managers go first.
  std::optional<CManagers> m_managers;
  std::string m_strSymbolTextReply;
  std::string m_strAccessFlags;
};

// The data services of the installed run-time object, or null.
CDataServices* GetDataServices();

// The access flags of the current login; "" when not logged in.
std::string GetLoginAccessFlags();

// What the run-time object's data services do; nothing without one.
void CreateDataManagers();
void TearDownDataManagers();

// The port and framer of the current connection, or null.
CCommPort* GetLinkPort();
CLinkFramer* GetLinkFramer();
// The headline and search batches being gathered, or null.
CPendingNewsBatches* GetPendingNewsBatches();
// The last symbol text reply; empty without one.
const std::string& GetSymbolTextReply();
