// Item recorders: while a view's history request is on its way, the quote
// updates of the symbol's price, volume, turnover and open-interest items are
// recorded with an estimated exchange time, so that the view can bring the
// series it receives up to date with the trades of those seconds.
//
// The recorder list holds every recorder and owns their quote item
// subscriptions, one per (client id, symbol): a view with several recorders
// of one symbol watches its items once, and recorders of one view for two
// symbols watch both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "history/core/timekey.h"
#include "store/watchers/watcher.h"

// A date and time with milliseconds, laid out as the platform's system time
// (eight 16-bit parts).
struct CSampleTime {
  int16_t year = 0;
  int16_t month = 0;
  int16_t dayOfWeek = 0;
  int16_t day = 0;
  int16_t hour = 0;
  int16_t minute = 0;
  int16_t second = 0;
  int16_t milliseconds = 0;

  static CSampleTime FromKey(const CTimeKey& key, int32_t ms);
  CTimeKey ToKey() const { return CTimeKey(year, month, day, hour, minute, second); }
};

struct CItemSample {
  CSampleTime time;
  uint16_t fieldId = 0;  // 129/133 price, 147, 148, 155; 0 marks a server time
  std::string value;     // without commas; empty for a time marker
};

// A growable array of samples in arrival order.
class CItemSampleArray {
 public:
  // Appends and returns the new sample's index.
  int32_t Add(CItemSample sample);
  int32_t GetSize() const { return static_cast<int32_t>(m_samples.size()); }
  // Negative sizes are refused.
  void SetSize(int32_t size);
  // Stores at the index, growing the array to reach it; negative indexes are
  // refused (false).
  bool SetAtGrow(int32_t index, CItemSample sample);
  // Null outside the array.
  const CItemSample* GetAt(int32_t index) const;
  void RemoveAll() { m_samples.clear(); }

 private:
  std::vector<CItemSample> m_samples;
};

class CItemRecorder : public CNullWatcher {
 public:
  CItemRecorder(int32_t clientId, uint16_t tag, uint16_t tag2, std::string symbol, int32_t periodType);

  // Records one sample: 0 when recorded; -1 for an empty value, a value that
  // is 0 or not a number, or another symbol (symbols compared without their
  // blank padding).
  int OnItemValue(const std::string& symbol, uint16_t fieldId, int updateKind, const std::string& value) override;
  // Appends a sample with the last server time as received, field id 0 and
  // an empty value.
  void AddTimeMarker();
  // Same client id, tag and second tag.
  bool IsSame(const CItemRecorder& other) const;

  uint16_t GetTag() const { return m_nTag; }
  uint16_t GetTag2() const { return m_nTag2; }
  const std::string& GetSymbol() const { return m_strSymbol; }
  int32_t GetPeriodType() const { return m_nPeriodType; }
  CItemSampleArray& GetSamples() { return m_samples; }
  const CItemSampleArray& GetSamples() const { return m_samples; }

 private:
  int32_t m_nPeriodType;
  uint16_t m_nTag;
  uint16_t m_nTag2;
  std::string m_strSymbol;
  CItemSampleArray m_samples;
};

class CItemRecorderList;

// The list's watcher: on the global watcher list (server time) and on every
// recorded quote item (with the id of the subscription it serves). After the
// list is gone it does nothing.
class CItemRecorderListWatcher : public CNullWatcher {
 public:
  CItemRecorderListWatcher(int32_t clientId, std::weak_ptr<CItemRecorderList*> list)
      : CNullWatcher(clientId), m_list(std::move(list)) {}
  // Refreshed (1) and real-time (2) updates, and every open-interest update.
  int OnItemValue(const std::string& itemText, uint16_t fieldId, int updateKind, const std::string& value) override;
  int OnConnectState(int state) override;
  // Only another list watcher with the same id.
  bool IsEqual(const CWatcher& other) const override;
  std::string GetDebugName() const override;

 private:
  std::weak_ptr<CItemRecorderList*> m_list;
};

class CItemRecorderList : public CWatcherRegistry {
 public:
  explicit CItemRecorderList(CWatcherList* list);
  ~CItemRecorderList() override;
  CItemRecorderList(const CItemRecorderList&) = delete;
  CItemRecorderList& operator=(const CItemRecorderList&) = delete;

  // Takes the recorder. A listed recorder equal to it (IsSame) is replaced,
  // its samples dropped. The symbol's items are watched unless the client
  // already watches them.
  void AddRecorder(std::unique_ptr<CItemRecorder> recorder, const std::string& symbol);
  // Removes and deletes the listed recorder equal to the probe; the items are
  // unwatched when no recorder of the client for that symbol is left.
  void RemoveRecorder(const CItemRecorder& probe, const std::string& symbol);
  // Every recorder and subscription of the client id; how many recorders.
  int CancelClient(int32_t clientId);
  CItemSampleArray* FindSamples(const CItemRecorder& probe);
  // Hands an update to every listed recorder of the client id; how many
  // recorded it.
  int DispatchValue(const std::string& symbol, uint16_t fieldId, int updateKind, const std::string& value,
                    int32_t clientId);
  // A time marker to every recorder.
  void OnServerTime();

  // Called by the list watcher of a subscription.
  void OnSubscriptionValue(int32_t watcherId, const std::string& symbol, uint16_t fieldId, int updateKind,
                           const std::string& value);

  int32_t GetRecorderCount() const { return static_cast<int32_t>(m_entries.size()); }
  bool IsWatching(int32_t clientId, const std::string& symbol) const;
  // The fields watched for (client, symbol); empty when not watched.
  std::vector<uint16_t> GetWatchedFields(int32_t clientId, const std::string& symbol) const;
  int32_t GetListClientId() const { return m_nListClientId; }

 private:
  struct CWatchedField {
    uint16_t fieldId;
    bool viaOptionTable;
  };
  struct CSubscription {
    int32_t clientId = 0;
    std::string key;        // the symbol without blank padding
    std::string watchCode;  // the symbol as the items were watched with
    int32_t watcherId = 0;
    std::vector<CWatchedField> fields;
  };
  struct CEntry {
    std::unique_ptr<CItemRecorder> recorder;
    std::string key;
  };

  CSubscription* FindSubscription(int32_t clientId, const std::string& key);
  void EnsureSubscription(int32_t clientId, const std::string& key, const std::string& watchCode, int32_t periodType);
  void ReleaseIfUnused(int32_t clientId, const std::string& key);
  void Unwatch(CSubscription& sub);
  int32_t NewWatcherId();

  CWatcherList* m_pList;
  int32_t m_nListClientId = 0;
  std::shared_ptr<CItemRecorderList*> m_pAnchor;
  std::vector<CEntry> m_entries;
  std::vector<CSubscription> m_subscriptions;
};

// The list of the current connection, or null.
// The pointer is borrowed: the owner of the object (the link's data services,
// or a test) registers it and clears it before the object goes.
CItemRecorderList* GetItemRecorderList();
void SetItemRecorderList(CItemRecorderList* list);
