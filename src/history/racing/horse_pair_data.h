// Every cell of a race's 14 × 14 matrix of pair values with the difference
// in percent from an estimate built from the per-horse values of the race
// (the row) and of the next race (the column), as "%.1f|%.1f".
#pragma once

#include <map>
#include <string>
#include <vector>

#include "history/racing/horse_data.h"

class CHorsePairData : public CHorseData {
 public:
  enum Category { kHorse = 5, kNextRaceHorse = 6, kMatrix = 9 };

  CHorsePairData();
  CHorsePairData(CQuoteItemTable* table, CSymbolDirectory* directory);
  ~CHorsePairData() override;

  int OnItemValue(uint16_t key1, uint16_t key2, const std::string& keyText, uint16_t fieldId, int updateKind,
                  const std::string& value) override;
  int OnSymbolReady(uint16_t key1, uint16_t key2) override;
  // code: a code of the race (R3A); displayNumber: the cell 1-196.
  int Watch(const std::string& code, int displayNumber, std::unique_ptr<CWatcher> watcher) override;
  int Unwatch(const std::string& code, int displayNumber, const CWatcher& probe) override;

  // The difference of a value from the estimate of a row and column (indexes
  // 0-13); 0 when an input is missing or the estimate is 0.
  int GetPercent(int race, int rowIndex, int columnIndex, double value, double& difference) const;
  // "%.1f|%.1f" of the value and its difference; "%.1f|SCR" when the
  // estimate is 0.
  static std::string CellText(double value, double estimate);

 private:
  using Row = std::map<int, double>;
  const double* Find(const std::map<int, Row>& m, int race, int index) const;
  void SubscribeHorses(int race, Category category);
  void SubscribeMatrix(int race);
  void Send(int race, int cell, int updateKind);
  void RecomputeForHorse(int race, int horseIndex, bool fromNextRace);
  void RecomputeCell(int race, int cell, int updateKind);

  std::vector<int> m_raceList;
  std::map<int, Row> m_matrix;  // D
  std::map<int, Row> m_horse;   // H
};
