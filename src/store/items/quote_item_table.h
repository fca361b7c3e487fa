// The in-memory quote model of a connection: record and feed items requested
// from the server, derived items computed locally, and their watchers.
//
// Index rule: item indexes start at 0 and 0 is a valid slot. Every operation
// that can fail to give an item returns kNoItem (-1); callers test `< 0`.
#pragma once

#include <cstdint>
#include <ctime>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/watchers/watcher.h"

class CSymbolDirectory;

inline constexpr int kNoItem = -1;

// In-place text helpers shared by the derived fields and the record decoders.
void TrimLeadingBlanks(std::string& text);
void RemoveCommas(std::string& text);

class CQuoteItem {
 public:
  CQuoteItem(int index, std::string text, int fieldId) : m_nIndex(index), m_strText(std::move(text)), m_nFieldId(fieldId) {}

  // Stores the value and calls every attached watcher in attach order.
  void SetValue(const std::string& value, int updateKind);
  int AddWatcher(std::unique_ptr<CWatcher> watcher);
  int RemoveWatcher(const CWatcher& probe);
  int RemoveClientWatchers(int32_t clientId);

  const std::string& GetValue() const { return m_strValue; }
  const std::string& GetKey() const { return m_strText; }
  int GetFieldId() const { return m_nFieldId; }
  int GetIndex() const { return m_nIndex; }
  int GetWatcherCount() const;

 private:
  int m_nIndex;
  std::string m_strValue;
  std::string m_strText;
  int m_nFieldId;
  // Entries are nulled (not erased) while a SetValue walk is running, so a
  // watcher may detach watchers of this item from inside its callback.
  std::vector<std::unique_ptr<CWatcher>> m_watchers;
  int m_nNotifyDepth = 0;
  void Compact();
};

class CQuoteItemTable : public CWatcherRegistry {
 public:
  enum { kRecordArray = 0, kDerivedArray = 1 };
  static constexpr int kFirstCapacity = 4096;
  static constexpr int kSecondCapacity = 8192;
  static constexpr int kGrowStep = 1024;
  static constexpr int kMaxCapacity = 99999;

  CQuoteItemTable(CSymbolDirectory* directory, int firstCapacity = kFirstCapacity,
                  int secondCapacity = kSecondCapacity);
  ~CQuoteItemTable() override;

  // Clients. The table owns every watcher handed to it, also on failure.
  int WatchItem(int32_t itemId, std::unique_ptr<CWatcher> watcher);
  int UnwatchItem(int32_t itemId, const CWatcher& probe);
  int WatchField(const std::string& symbol, int fieldId, std::unique_ptr<CWatcher> watcher);
  int UnwatchField(const std::string& symbol, int fieldId, const CWatcher& probe);
  int RemoveClient(int32_t clientId);
  std::string GetFieldText(const std::string& symbol, int fieldId);
  int FindField(const std::string& symbol, int fieldId) const;

  // Inside the store.
  int FindOrCreateItem(const std::string& text, int fieldId, int arrayFlag);
  int PrepareFieldItem(const std::string& symbol, int fieldId);
  virtual int SetItemValue(int index, const std::string& value, int updateKind);
  void SetDerivedValue(const std::string& symbol, int fieldId, const std::string& value, int updateKind);
  virtual int SetFieldValue(const std::string& symbol, int fieldChar, const std::string& value, int updateKind);
  std::string GetItemValue(int index) const;
  std::string GetFieldItemText(int index);
  void SetUpdateTimes(const std::string& symbol, int updateKind);
  virtual int GrowIdItems();
  virtual int GrowFieldItems();

  // Requests, re-requests and purge.
  virtual void QueueFieldRequest(int index, const std::string& symbol, int fieldId);
  virtual void QueueIdRequest(int index, int32_t itemId);
  void OnTimer();
  void RefreshStale();
  void PurgeUnusedItems(int arrayFlag);
  static std::string FormatVolume(const std::string& value);
  static void FormatVolumeColumns(std::string& layout, const std::string& value, int column, int textFlag);

  // Derived fields: recomputes the derived items that depend on a record or
  // feed item whose value changed (previous value passed in).
  void ComputeDerivedItems(int index, int updateKind, const std::string& previous);

  // Figures shown by the connection status window.
  int GetCapacity(int arrayFlag) const { return m_nCapacity[arrayFlag]; }
  int GetUsedCount(int arrayFlag) const { return m_nUsed[arrayFlag]; }
  int GetAttachCount(int arrayFlag) const { return m_nAttached[arrayFlag]; }
  int GetReleaseCount(int arrayFlag) const { return static_cast<int>(m_release[arrayFlag].size()); }
  int GetUseCount(int index) const;
  CQuoteItem* GetItem(int arrayFlag, int index) const;
  CSymbolDirectory* GetDirectory() const { return m_pDirectory; }

  // Builds the key of an item in the flagged array.
  static std::string MakeKey(const std::string& text, int fieldId, int arrayFlag);
  // Which array a field id lives in.
  static int ArrayOfField(int fieldId);

 protected:
  // The derived-field cases, split by feed character family.
  void ComputePriceFields(const std::string& symbol, int feedChar, int updateKind, const std::string& value,
                          const std::string& previous);
  void ComputeDepthFields(const std::string& symbol, int feedChar, int updateKind, const std::string& value,
                          const std::string& previous);

 private:
  CSymbolDirectory* m_pDirectory;
  std::vector<std::unique_ptr<CQuoteItem>> m_items[2];
  int m_nCapacity[2];
  int m_nUsed[2] = {0, 0};
  std::unordered_map<std::string, CQuoteItem*> m_keys[2];
  std::set<int> m_free[2];
  std::set<int> m_inUse[2];
  std::set<int> m_release[2];
  std::map<int, int> m_useCounts;
  std::map<int, std::vector<int>> m_sources;
  int m_nAttached[2] = {0, 0};
  std::vector<uint16_t> m_countdowns;
  std::time_t m_nextRefresh;

  struct IdRun { int firstIndex = 0; int32_t firstId = 0; int count = 0; int nextIndex = 0; int32_t nextId = 0; } m_idRun;
  struct TextRun { std::string symbol; std::string pieces; int firstIndex = 0; int nextIndex = 0; } m_charRun, m_numRun;
  struct ReleaseRun { int first = -1; int last = -1; int count = -1; } m_releaseRun;

  // The implementation adds private helpers in quote_item_table.cpp.
  friend class CQuoteItemTableAccess;
};

// The table of the current connection, or null.
CQuoteItemTable* GetQuoteItemTable();
void SetQuoteItemTable(CQuoteItemTable* table);
