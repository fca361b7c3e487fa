// What the racing data objects share: race keys and their item codes, the
// watcher that forwards item values to its object, the registry of gadget
// subscribers and the bookkeeping of the racing items an object subscribed.
//
// A race key names one race and, for the odds object, one pool: the race is
// key % 30 and the pool key / 30 (0 A, 1 QP, 2 W, 3 P); 0 is no racing code.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/watchers/watcher.h"

class CQuoteItemTable;
class CSymbolDirectory;
class CSymbolRecord;

inline constexpr int kRacePoolKeys = 120;  // keys from here on belong to no pool

// "R3A", "R3QP", "R3W.1", "R3P.1" for keys 3, 33, 63, 93; empty from 120 on.
std::string FormatRaceItem(unsigned key);
// The race key of a racing code; 0 when the text is no racing code.
uint16_t ParseRaceItem(const std::string& code);

namespace racing {

// A value text as a number: the leading number of the text (0 when it has
// none); empty when the number is not finite, so such a value is dropped.
std::optional<double> ReadNumber(const std::string& text);
// "%.1f" in the C locale.
std::string FormatOne(double value);
std::string Trim(const std::string& text);
std::string WithoutChar(std::string text, char c);
// The run of digits right after the first character, read as a number (0
// without digits; capped so that a long run cannot overflow).
int LeadingRaceNumber(const std::string& code);

// The races and horses the race and pair objects serve (the pair matrix
// holds kHorses x kHorses cells).
inline constexpr int kFirstRace = 1;
inline constexpr int kLastRace = 14;
inline constexpr int kHorses = 14;
inline constexpr int kCells = kHorses * kHorses;
// A value this close to 0 is none (a scratched horse).
inline constexpr double kZero = 0.00001;
// The first horse's record from the item id of the race's "R%dA" record
// (one record every two ids).
inline constexpr int kHorseOffset = 568;

inline bool ValidRace(int race) { return race >= kFirstRace && race <= kLastRace; }
// The race's record and its pair matrix.
inline std::string RaceCode(int race) { return "R" + std::to_string(race) + "A"; }
inline std::string MatrixCode(int race) { return "JC" + std::to_string(race) + "D1"; }
// The first watcher key of a category's items of a race.
inline uint16_t CategoryKey(int category, int race) { return static_cast<uint16_t>(category * 1000 + race); }

}  // namespace racing

class CHorseData {
 public:
  // The item table and directory of the connection (the current ones when
  // not given); the client id comes from the table's counter.
  CHorseData();
  CHorseData(CQuoteItemTable* table, CSymbolDirectory* directory);
  virtual ~CHorseData();
  CHorseData(const CHorseData&) = delete;
  CHorseData& operator=(const CHorseData&) = delete;

  // Called by the object's own CHorseWatcher objects.
  virtual int OnItemValue(uint16_t key1, uint16_t key2, const std::string& keyText, uint16_t fieldId, int updateKind,
                          const std::string& value) = 0;
  virtual int OnSymbolReady(uint16_t key1, uint16_t key2) = 0;
  // A gadget subscribes one display number of a racing code. The object takes
  // the watcher over; a refused code subscribes nothing and frees it.
  virtual int Watch(const std::string& code, int displayNumber, std::unique_ptr<CWatcher> watcher) = 0;
  // The probe only serves for comparison; the caller keeps it.
  virtual int Unwatch(const std::string& code, int displayNumber, const CWatcher& probe) = 0;

  int32_t GetClientId() const { return m_nClientId; }
  // Gadget subscriptions in the registry, over all numbers.
  int GetSubscriberCount() const;
  // Racing items currently subscribed with the item table.
  int GetItemSubscriptionCount() const;

 protected:
  // Registry of gadget watchers by composite number. With reuseEqual, an
  // equal watcher already registered stands for the new one (which is freed).
  // Returns the watcher that stands.
  CWatcher* AddSubscriber(int64_t number, std::unique_ptr<CWatcher> watcher, bool reuseEqual);
  // Removes and frees the first watcher equal to the probe; an emptied list
  // goes. True when one was removed.
  bool RemoveSubscriber(int64_t number, const CWatcher& probe);
  bool HasSubscribers(int64_t number) const;
  bool HasAnySubscriber() const { return !m_subscribers.empty(); }
  // Every watcher of the number, in order, gets its own copy of the texts. A
  // watcher that unsubscribes from inside the call is not called again.
  void Notify(int64_t number, const std::string& keyText, uint16_t fieldId, int updateKind, const std::string& text);

  CSymbolRecord* FindSymbol(const std::string& code) const;
  // Subscriptions are kept per group (a number the object chooses), so that a
  // group is subscribed once and released exactly as it was subscribed.
  bool IsGroupSubscribed(int64_t group) const { return m_groups.count(group) != 0; }
  void MarkGroup(int64_t group) { m_groups[group]; }
  void WatchRecord(int64_t group, int32_t itemId, uint16_t key1, uint16_t key2);
  void WatchFieldItem(int64_t group, const std::string& code, int fieldId, uint16_t key1, uint16_t key2);
  void ReleaseGroup(int64_t group);
  void ReleaseAllGroups();
  // Asks the directory for a missing symbol; the answer comes through
  // OnSymbolReady(key1, key2).
  void RequestSymbol(const std::string& code, uint16_t key1, uint16_t key2);

  CQuoteItemTable* Table() const { return m_pTable; }
  CSymbolDirectory* Directory() const { return m_pDirectory; }

 private:
  struct ItemSub {
    bool field = false;
    int32_t itemId = 0;
    std::string code;
    int fieldId = 0;
    uint16_t key1 = 0;
    uint16_t key2 = 0;
  };
  void Unsubscribe(const ItemSub& sub);

  CQuoteItemTable* m_pTable;
  CSymbolDirectory* m_pDirectory;
  int32_t m_nClientId;
  std::map<int64_t, std::vector<std::unique_ptr<CWatcher>>> m_subscribers;
  std::map<int64_t, std::vector<ItemSub>> m_groups;
  // Watchers removed while a notification runs are freed once it is over.
  std::vector<std::unique_ptr<CWatcher>> m_retired;
  int m_nNotifyDepth = 0;
};

// Forwards the values and symbol records of one racing item to its object.
class CHorseWatcher : public CNullWatcher {
 public:
  CHorseWatcher(int32_t clientId, CHorseData* owner, uint16_t key1, uint16_t key2)
      : CNullWatcher(clientId), m_pOwner(owner), m_nKey1(key1), m_nKey2(key2) {}

  int OnItemValue(const std::string& itemText, uint16_t fieldId, int updateKind, const std::string& value) override;
  int OnItemRecord(CSymbolRecord* record) override;
  bool IsEqual(const CWatcher& other) const override;

  uint16_t GetKey1() const { return m_nKey1; }
  uint16_t GetKey2() const { return m_nKey2; }

 private:
  CHorseData* m_pOwner;
  uint16_t m_nKey1;
  uint16_t m_nKey2;
};
