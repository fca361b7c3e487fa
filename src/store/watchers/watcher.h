// Observers of quote data, the registries that hand out client ids, and the
// global list of connection-state watchers.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

class CSymbolRecord;
class CPriceSeries;
class CPriceBar;
class CTickList;
class CNewsList;
class CNewsRecord;

// Connection states passed to CWatcher::OnConnectState.
enum ConnectState : int {
  kStateOnline = 0,
  kStateOffline = 1,
  kStateNotice = 2,
  kStateServerTime = 3,
};

// A watcher is owned by the manager it is handed to; probes passed to detach
// calls stay the caller's.
class CWatcher {
 public:
  explicit CWatcher(int32_t clientId) : m_nClientId(clientId) {}
  virtual ~CWatcher() = default;
  CWatcher(const CWatcher&) = delete;
  CWatcher& operator=(const CWatcher&) = delete;

  int32_t GetClientId() const { return m_nClientId; }

  // The texts are the caller's for the call (an item passes its own key and
  // value, uncopied): a watcher copies what it keeps.
  virtual int OnItemValue(const std::string& itemText, uint16_t fieldId, int updateKind, const std::string& value) = 0;
  virtual int OnItemRecord(CSymbolRecord* record) = 0;
  virtual int OnHistoryData(CPriceSeries* series) = 0;
  virtual int OnHistoryBars(CPriceBar* bar, int32_t a, int32_t b) = 0;
  virtual int OnConnectState(int state) = 0;
  // News: a page or search batch (null on failure) with its status text
  // ("BATCH", "FINISH", "SN_BATCH", "SN_FINISH" or an error text); a story
  // under its key; a new record as it is published. The list and record
  // stay the sender's: the watcher copies what it keeps.
  virtual int OnRecordList(const CNewsList*, const std::string&) { return 0; }
  virtual int OnNewsText(const std::string&, const std::string&) { return 0; }
  virtual int OnNewsUpdate(const CNewsRecord*) { return 0; }
  // The transactions of a tick request (null: the request failed); the list
  // is emptied after the call, so the watcher copies what it keeps.
  virtual int OnSymbolNotice(CTickList*) { return 0; }
  // A loaded master series (null: none can be handed out) / the newest bar
  // of a series updated in place.
  virtual int OnCacheData(CPriceSeries*) { return 0; }
  virtual int OnCacheDone(CPriceBar*) { return 0; }
  // Subclasses compare their own keys too; this decides what a detach removes.
  virtual bool IsEqual(const CWatcher& other) const { return other.m_nClientId == m_nClientId; }
  virtual std::string GetDebugName() const;

  // The stored watcher's comparison decides.
  bool Matches(const CWatcher& probe) const { return IsEqual(probe); }

 private:
  const int32_t m_nClientId;
};

// A watcher that ignores every callback; the base of watchers that only care
// about a few events.
class CNullWatcher : public CWatcher {
 public:
  using CWatcher::CWatcher;
  int OnItemValue(const std::string&, uint16_t, int, const std::string&) override { return 0; }
  int OnItemRecord(CSymbolRecord*) override { return 0; }
  int OnHistoryData(CPriceSeries*) override { return 0; }
  int OnHistoryBars(CPriceBar*, int32_t, int32_t) override { return 0; }
  int OnConnectState(int) override { return 0; }
};

class CWatcherRegistry {
 public:
  virtual ~CWatcherRegistry() = default;
  // Returns the counter, then raises it: 0, 1, 2 ...
  int32_t NextClientId() { return m_nNextClientId++; }

 private:
  int32_t m_nNextClientId = 0;
};

class CWatcherList : public CWatcherRegistry {
 public:
  ~CWatcherList() override;
  // Appends the watcher (the list owns it); returns the new count.
  int Add(std::unique_ptr<CWatcher> watcher);
  // Removes and deletes the first watcher that matches the probe.
  void Remove(const CWatcher& probe);
  // Calls OnConnectState on every watcher; a watcher may remove itself (or
  // others) while being called. Returns the number of entries visited.
  virtual int Broadcast(int state);
  int GetCount() const { return m_nCount; }

 private:
  struct Entry {
    std::unique_ptr<CWatcher> watcher;
    bool removed = false;
  };
  std::list<Entry> m_list;
  int m_nCount = 0;
  int m_nBroadcastDepth = 0;
  void Sweep();
};

// The one list of the run, made at start-up; null before that. The pointer
// is borrowed: whoever made the list (the application, or a test) registers
// it and clears it before the list goes.
CWatcherList* GetWatcherList();
void SetWatcherList(CWatcherList* list);
