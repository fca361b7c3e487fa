// Odds of a race's pool for the racing gadgets: per-horse values of the W and
// P pools and pair records of the A and QP pools, split into five-character
// groups kept as numbered slots, the race's favourite ("MOSTHEAT"), and the
// five largest values of the current period and the four before it.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "history/racing/horse_data.h"

struct RacePoolEntry {
  // Horse entries: the field character of the horse item (133) in the low
  // byte; pair entries: the record offset from the pool item's item id.
  uint16_t word = 0;
  uint16_t firstHorse = 0;
  int32_t secondHorse = 0;  // 0 for horse entries
  int32_t kind = 0;         // 0 horse item, 1 pair record
};

// The entries of a pool by race key; null from key 120 on.
const std::vector<RacePoolEntry>* GetRacePoolTable(unsigned key);

struct OddsPeriodEntry {
  uint16_t slot = 0;
  double value = 0;
  std::string valueText;  // "%f" of the value
  std::time_t time = 0;
};

class CHorseOddsData : public CHorseData {
 public:
  static constexpr int kPeriods = 5;
  static constexpr int kPeriodEntries = 5;
  static constexpr int kPeriodSeconds = 40;
  static constexpr int kMaxValueLength = 20;

  CHorseOddsData();
  CHorseOddsData(CQuoteItemTable* table, CSymbolDirectory* directory);
  ~CHorseOddsData() override;

  int OnItemValue(uint16_t key1, uint16_t key2, const std::string& keyText, uint16_t fieldId, int updateKind,
                  const std::string& value) override;
  int OnSymbolReady(uint16_t key1, uint16_t key2) override;
  // code: R3W.1 or R3P.1 for a per-horse pool, R3A or R3QP for a pair pool.
  // displayNumber: 1-25 a period line, else a slot.
  int Watch(const std::string& code, int displayNumber, std::unique_ptr<CWatcher> watcher) override;
  int Unwatch(const std::string& code, int displayNumber, const CWatcher& probe) override;

  // The clock of the periods (the item table's clock unless replaced).
  void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

  // Slot texts of a race (slot 0: the start of the current period).
  const std::map<int, std::string>* GetSlots(uint16_t key) const;
  // A generation's list of a race (0 newest), largest first; null when none.
  const std::vector<OddsPeriodEntry>* GetPeriod(int generation, uint16_t key) const;
  const std::vector<std::string>& GetRaceList() const { return m_raceList; }

  // The 16-character period line of an entry, empty when its slot names no
  // entry of the table.
  static std::string FormatLine(unsigned key, const OddsPeriodEntry& entry);

 private:
  std::time_t Now() const;
  void SubscribeHorse(uint16_t key, size_t index, const RacePoolEntry& e, bool place);
  void SubscribePairs(uint16_t key, bool stopAtMissing);
  void AgePeriods(uint16_t key, int generation);
  void AddToPeriod(uint16_t key, const OddsPeriodEntry& entry);
  void RefreshRace(uint16_t key, int updateKind);
  // The race's favourite: the slot with the smallest positive value.
  int FavouriteSlot(uint16_t key) const;
  void RemoveRace(uint16_t key);
  void Release();

  std::function<std::time_t()> m_clock;
  std::vector<std::string> m_raceList;                     // codes, in order of first subscription
  std::map<uint16_t, std::map<int, std::string>> m_slots;  // race key -> slot -> text
  std::map<uint16_t, std::vector<OddsPeriodEntry>> m_periods[kPeriods];
};
