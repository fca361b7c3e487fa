// The share of one combination (a horse of the W or P pool, a pair of the Q
// or QP pool) in its pool, in percent, for the racing gadgets: the amount the
// network reports for the combination against the pool's total.
//
// A pool key is pool × 100 + race (pool 0 W, 1 P, 2 Q, 3 QP).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "store/watchers/watcher.h"

class CQuoteItemTable;
class CSymbolDirectory;
class CSymbolRecord;

class CHorseShareTable {
 public:
  // The amount of a combination: quote field 147 of its item.
  static constexpr int kAmountField = 147;

  CHorseShareTable();
  CHorseShareTable(CQuoteItemTable* table, CSymbolDirectory* directory);
  virtual ~CHorseShareTable();
  CHorseShareTable(const CHorseShareTable&) = delete;
  CHorseShareTable& operator=(const CHorseShareTable&) = delete;

  // From the table's own watchers.
  virtual int OnItemValue(uint16_t key1, uint16_t key2, const std::string& keyText, uint16_t fieldId, int updateKind,
                          const std::string& value);
  virtual int OnSymbolReady(uint16_t key1, uint16_t key2);

  // code: the pool code of the race (R3W, R3P, R3Q, R3QP); displayNumber: a
  // horse, or a pair i-j as i × 100 + j. The table takes the watcher over.
  int StartWatching(const std::string& code, int displayNumber, std::unique_ptr<CWatcher> watcher);
  // The probe only serves for comparison; the caller keeps it.
  int StopWatching(const std::string& code, int displayNumber, const CWatcher& probe);

  // R3W 3, R3P 103, R3Q 203, R3QP 303; 0 when the pool cannot be read.
  static uint16_t ParseShareCode(const std::string& code);
  static std::string FormatShareCode(uint16_t key);
  // Digits and points only, in order ("$1,234.5" is 1234.5); 0 when none.
  static double ParseAmount(const std::string& text);
  // The share text of an amount in a total: "%.2f" cut to four characters;
  // empty without a total or when the share is 0.
  static std::string ShareText(double amount, double total);
  // The padded item code of a combination: R3W with 5 is "R3W.5", R3Q with
  // 102 is "R3Q1.2".
  static std::string CombinationCode(const std::string& poolCode, int displayNumber);
  // The code of the record that carries the pool's total, and the offset of
  // the total from that record's item id.
  static std::string TotalCode(uint16_t key);
  static int TotalOffset(uint16_t key);

  int32_t GetClientId() const { return m_nClientId; }
  // 0 when not known.
  double GetTotal(uint16_t key) const;
  int GetWatcherCount(uint16_t key, int displayNumber) const;

 private:
  using WatcherList = std::vector<std::unique_ptr<CWatcher>>;
  struct Pool {
    std::map<std::string, WatcherList> combinations;  // by padded item code
    std::map<uint16_t, double> totals;                // by race
  };
  static constexpr int kPools = 4;

  void Send(Pool& pool, const std::string& itemCode, uint16_t fieldId, int updateKind, const std::string& text);
  std::string CurrentShare(uint16_t key, const std::string& itemCode) const;
  double TotalOf(uint16_t key) const;
  CSymbolRecord* FindComplete(const std::string& code) const;

  CQuoteItemTable* m_pTable;
  CSymbolDirectory* m_pDirectory;
  int32_t m_nClientId;
  Pool m_pools[kPools];
  std::set<std::string> m_watchedItems;  // combination items subscribed with the item table
  std::set<uint16_t> m_watchedTotals;    // pool keys whose total record is subscribed
  std::vector<std::unique_ptr<CWatcher>> m_retired;
  int m_nSendDepth = 0;
};

class CHorseOddSharePercentWatcher : public CNullWatcher {
 public:
  // Keys: (pool key, display number) for a combination, (pool key, 0) for a total.
  CHorseOddSharePercentWatcher(int32_t clientId, CHorseShareTable* owner, uint16_t key1, uint16_t key2)
      : CNullWatcher(clientId), m_pOwner(owner), m_nKey1(key1), m_nKey2(key2) {}

  int OnItemValue(const std::string& itemText, uint16_t fieldId, int updateKind, const std::string& value) override;
  int OnItemRecord(CSymbolRecord* record) override;
  bool IsEqual(const CWatcher& other) const override;

 private:
  CHorseShareTable* m_pOwner;
  uint16_t m_nKey1;
  uint16_t m_nKey2;
};
