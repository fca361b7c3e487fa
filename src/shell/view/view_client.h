// The data side of every page view: the client ids, the subscriptions and
// requests a view makes, the watcher through which the data managers reach
// it, and what happens to all of that when the view closes.
//
// The data managers never call a view: they call a CCorvantiViewWatcher that
// they own, which forwards to the view's virtual operations. A page widget
// (CCorvantiView) derives from CViewDataClient and overrides the
// notifications it needs; tests derive from it directly, without a window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "history/core/timekey.h"
#include "store/watchers/watcher.h"

class CViewDataClient;
class CHistNewsCache;
class CQuoteItemTable;
class CSymbolDirectory;
class CHistoryManager;
class CSymbolRecord;

// The watcher a view hands to a data manager (or, with tags 0 and 0 and the
// view's watcher client id, to the global watcher list). Equal to another view
// watcher with the same client id and tags; the view is not compared.
class CCorvantiViewWatcher : public CWatcher {
 public:
  CCorvantiViewWatcher(int32_t clientId, CViewDataClient* view, uint16_t tag1, uint16_t tag2);

  int OnItemValue(const std::string& itemText, uint16_t fieldId, int updateKind, const std::string& value) override;
  int OnItemRecord(CSymbolRecord* record) override;
  int OnHistoryData(CPriceSeries* series) override;
  int OnHistoryBars(CPriceBar* bar, int32_t a, int32_t b) override;
  int OnConnectState(int state) override;
  int OnRecordList(const CNewsList* list, const std::string& status) override;
  int OnNewsText(const std::string& key, const std::string& text) override;
  int OnNewsUpdate(const CNewsRecord* record) override;
  int OnSymbolNotice(CTickList* ticks) override;
  int OnCacheData(CPriceSeries* series) override;
  int OnCacheDone(CPriceBar* bar) override;
  bool IsEqual(const CWatcher& other) const override;
  std::string GetDebugName() const override;

  uint16_t GetTag1() const { return m_nTag1; }
  uint16_t GetTag2() const { return m_nTag2; }
  // The view while it is open; null once it closed (a late delivery then
  // finds nobody).
  CViewDataClient* GetView() const;

 private:
  // Runs one notification on the view; a handler that throws never reaches
  // the manager that delivered the value.
  template <typename F>
  int Forward(F&& call) const;

  std::weak_ptr<CViewDataClient*> m_view;
  uint16_t m_nTag1;
  uint16_t m_nTag2;
};

// The panes of a tab as the online broadcast walks them: each pane is a
// nested tree (class "CSplitExWnd") or a view under its class name.
class CViewPaneTree {
 public:
  virtual ~CViewPaneTree() = default;
  virtual int GetPaneCount() const = 0;
  virtual std::string GetPaneClassName(int pane) const = 0;
  // The nested tree of a "CSplitExWnd" pane, else null.
  virtual const CViewPaneTree* GetPaneTree(int pane) const = 0;
  // The view of a view pane, else null.
  virtual CViewDataClient* GetPaneView(int pane) const = 0;
};

// What a view needs of its child frame; the frame installs it.
class CViewFrameLink {
 public:
  virtual ~CViewFrameLink() = default;
  // Whether the view is its frame's active view.
  virtual bool IsActiveView(const CViewDataClient& view) const = 0;
  // The splitter tree of the frame's active tab (null when there is none).
  virtual const CViewPaneTree* GetActiveTabTree() const = 0;
  // Whether the active tab holds the full page whose page file is `name`
  // (compared without regard to case).
  virtual bool ActiveTabHoldsPage(const std::string& name) const {
    (void)name;
    return false;
  }
};

// Where the news records of a page are asked for. The news cache does not
// take requests from views yet; whoever provides them installs this.
class CNewsRecordSource {
 public:
  virtual ~CNewsRecordSource() = default;
  virtual int RequestRecords(const std::string& pageText, int32_t a, int32_t b, std::unique_ptr<CWatcher> watcher,
                             int32_t c) = 0;
  // Drops every request of the client id; how many.
  virtual int CancelClient(int32_t clientId) = 0;
};
CNewsRecordSource* GetNewsRecordSource();
void SetNewsRecordSource(CNewsRecordSource* source);

// A history request as a view makes it.
struct CViewHistoryRequest {
  std::string symbol;
  int32_t value1 = 0;  // the two values before the period type, for the history side
  int32_t value2 = 0;
  int32_t periodType = 0;
  int32_t periodValue = 0;  // minutes or ticks of the period
  CTimeKey start;           // in the user's time
  CTimeKey end;
  int32_t count = 0;
  std::string extraText;
  int32_t recordFlag = 0;
  uint16_t tag1 = 0;
  uint16_t tag2 = 0;
};

// Told when any view closes, so lists that point at views (the main frame's
// loading charts and receiving views, the child frame's drag source and
// linked views) forget it. Returns an id for RemoveViewClosedObserver.
int AddViewClosedObserver(std::function<void(CViewDataClient&)> observer);
void RemoveViewClosedObserver(int id);

class CViewDataClient {
 public:
  // The view timers that stop item recorders.
  static constexpr int kRecorderTimer = 760;
  static constexpr int kRecorderTimer2 = 761;
  static constexpr int kRecorderTimeoutMs = 600000;
  static constexpr int kTicksTag = 9998;

  // Registers the view in the global watcher list and, when the data
  // managers are ready, takes a data client id.
  CViewDataClient();
  // Closes the view's data side when CloseData was not called.
  virtual ~CViewDataClient();
  CViewDataClient(const CViewDataClient&) = delete;
  CViewDataClient& operator=(const CViewDataClient&) = delete;

  // The view is closing: it leaves the watcher list, cancels every request
  // and subscription of its data client id in every manager, stops its
  // timers and tells the close observers. Idempotent; no request is made
  // afterwards.
  void CloseData();
  bool IsClosed() const { return m_bClosed; }

  // ---- notifications (empty in the base) ----
  virtual void OnOnline() {}
  virtual void OnOffline() {}
  virtual void OnConnectionNotice() {}
  virtual void OnServerTime() {}
  virtual void OnAfterOnline() {}
  virtual void OnItemUpdate(uint16_t, uint16_t, const std::string&, uint16_t, int, const std::string&) {}
  virtual void OnItemRecord(uint16_t, uint16_t, CSymbolRecord*) {}
  virtual void OnHistoryData(uint16_t, uint16_t, CPriceSeries*) {}
  virtual void OnHistoryBars(uint16_t, uint16_t, CPriceBar*, int32_t, int32_t) {}
  virtual void OnCacheData(uint16_t, uint16_t, CPriceSeries*) {}
  virtual void OnCacheDone(uint16_t, uint16_t, CPriceBar*) {}
  virtual void OnNewsUpdate(const CNewsRecord*) {}
  virtual void OnNewsText(const std::string&, const std::string&) {}
  virtual void OnRecordList(const CNewsList*, const std::string&) {}
  virtual void OnSymbolNotice(CTickList*) {}

  // ---- overridable behaviour ----
  virtual const char* GetRunTimeClassName() const { return "CCorvantiView"; }
  virtual std::string GetSymbol() const { return {}; }
  virtual bool IsWaiting() const { return false; }
  virtual bool ReloadData(int) { return true; }
  virtual bool CanReload(int) { return true; }
  // Calls OnOffline and clears the loaded, pending and data-client-id flags.
  virtual int ResetView();
  virtual bool IsCacheEnabled() const;
  // Views that keep their own history engine override it.
  virtual int RequestHistory(CViewHistoryRequest request);
  // The window layer starts and stops the view's timers.
  virtual void StartViewTimer(int /*id*/, int /*ms*/) {}
  virtual void StopViewTimer(int /*id*/) {}

  // ---- subscriptions ----
  int SubscribeItemId(int32_t itemId, uint16_t tag1, uint16_t tag2);
  int SubscribeItem(const std::string& symbol, int fieldId, uint16_t tag1, uint16_t tag2);
  int UnsubscribeItemId(int32_t itemId, uint16_t tag1, uint16_t tag2);
  int UnsubscribeItem(const std::string& symbol, int fieldId, uint16_t tag1, uint16_t tag2);
  bool UnsubscribeClient(int32_t clientId);
  bool UnsubscribeAll();
  bool StartLiveBars(CPriceSeries* series, uint16_t tag1, uint16_t tag2, const std::string& symbol);
  bool StopLiveBars(CPriceSeries* series, uint16_t tag1, uint16_t tag2, const std::string& symbol);
  // Every live-bar client of a series this view alone owns goes (the series
  // is about to go), whatever id it was started under.
  void ForgetLiveSeries(const CPriceSeries* series);

  // ---- requests ----
  int RequestSymbol(const std::string& symbol, uint16_t tag1, uint16_t tag2);
  int RequestHistoryAndRecord(const std::string& symbol, const CTimeKey& start, const CTimeKey& end, int recordFlag,
                              uint16_t tag);
  int StopItemRecorder(uint16_t key1, uint16_t key2, std::string symbol);
  int RequestTicks(const CSymbolRecord* record, std::time_t time);
  int RequestNewsRecords(const std::string& pageText, int32_t a, int32_t b, int32_t c);
  // What a view timer does when it expires.
  void OnViewTimer(int id);

  // ---- connection states, as the view's list watcher delivers them ----
  void HandleConnectState(int state);
  // OnAfterOnline to every page view in the frame's active tab (the walk
  // of the online broadcast).
  void BroadcastAfterOnline();

  // ---- lookups ----
  static CQuoteItemTable* GetItemTable();
  static CSymbolDirectory* GetSymbolDirectory();
  static CHistoryManager* GetHistoryManager();
  CSymbolRecord* FindSymbol(const std::string& symbol) const;
  bool HasCompleteSymbol(const std::string& symbol) const;

  // Whether key a lies at or after key b (useViewDate: an all-zero key a
  // takes the view's own date).
  bool CompareTimeKeys(const CTimeKey* a, const CTimeKey* b, bool useViewDate) const;

  // ---- symbol texts ----
  static std::string PadSymbol(const std::string& code, bool padEmpty);
  static void NormalizeSymbol(std::string& code);
  static void PadSymbolInPlace(std::string& code);
  static void TrimUpperString(std::string& text);
  // A copy of `text` as TrimUpperString leaves it.
  static std::string TrimUpperCopy(std::string_view text) {
    std::string out(text);
    TrimUpperString(out);
    return out;
  }

  // ---- the frame ----
  void SetFrameLink(CViewFrameLink* link) { m_pFrameLink = link; }
  CViewFrameLink* GetFrameLink() const { return m_pFrameLink; }
  void SetInFloatWnd(bool floating) { m_bInFloatWnd = floating; }
  bool IsInFloatWnd() const { return m_bInFloatWnd; }
  void SetPendingRecord(int tag1, void* record);
  void* GetPendingRecord(int tag1) const;

  int32_t GetDataClientId() const { return m_nDataClientId; }
  bool HasDataClientId() const { return m_bHasDataClientId != 0; }
  int32_t GetWatcherClientId() const { return m_nWatcherClientId; }
  bool IsLoaded() const { return m_bLoaded != 0; }
  void SetLoaded(bool loaded) { m_bLoaded = loaded ? 1 : 0; }
  bool IsDataPending() const { return m_bDataPending != 0; }
  void SetDataPending(bool pending) { m_bDataPending = pending ? 1 : 0; }
  const CTimeKey& GetTimeKey() const { return m_timeKey; }
  void SetTimeKey(const CTimeKey& key) { m_timeKey = key; }
  int32_t GetRecordCount1() const { return m_nRecordCount1; }
  int32_t GetRecordCount2() const { return m_nRecordCount2; }

 protected:
  // A new watcher of this view with its data client id; a view whose
  // watchers have a kind of their own makes that kind.
  virtual std::unique_ptr<CCorvantiViewWatcher> MakeWatcher(uint16_t tag1, uint16_t tag2);
  // Takes a data client id from the current quote item table.
  bool TakeDataClientId();
  // Takes an id of this login's item table unless the view holds one.
  void TakeLoginClientId();
  // Whether requests may be made: open and holding a data client id.
  bool CanRequest() const { return !m_bClosed && m_bHasDataClientId; }

 private:
  friend class CCorvantiViewWatcher;
  // Cancels every request and subscription of the data client id.
  void CancelAllRequests();
  void WalkAfterOnline(const CViewPaneTree& tree, int depth);

  // Watchers hold a weak reference; it is dropped when the view closes.
  std::shared_ptr<CViewDataClient*> m_pAnchor;
  CViewFrameLink* m_pFrameLink = nullptr;
  void* m_pendingRecord[3] = {nullptr, nullptr, nullptr};
  CTimeKey m_timeKey;
  int32_t m_nDataClientId = 0;
  int32_t m_nWatcherClientId = 0;
  int32_t m_bHasDataClientId = 0;
  int32_t m_bLoaded = 0;
  int32_t m_nRecordCount1 = 0;
  int32_t m_nRecordCount2 = 0;
  uint8_t m_bDataPending = 0;
  bool m_bInFloatWnd = false;
  bool m_bClosed = false;
  bool m_bListed = false;  // holds an entry in the global watcher list
};
