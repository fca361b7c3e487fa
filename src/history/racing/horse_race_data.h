// Two selected horses of a race against the race's 14 × 14 matrix of pair
// values: the matrix values of their rows, estimates from the next race's
// per-horse values and from the race's "JCWOTN%d" values, the differences in
// percent, and the names of the two selections. Variant 0 and 1 differ only
// in the records that carry the selections.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "history/racing/horse_data.h"

class CHorseRaceData : public CHorseData {
 public:
  // Watcher key categories (key1 = category × 1000 + race).
  enum Category {
    kSelection = 1,
    kAmount = 2,
    kHorse = 5,
    kNextRaceHorse = 6,
    kWinOdds = 8,
    kMatrix = 9,
    kName = 10,
  };
  // Display numbers (plus a column 0-13).
  enum Display {
    kMatrixRow0 = 100,
    kMatrixRow1 = 114,
    kWinEstimate0 = 150,
    kNextEstimate0 = 164,
    kWinEstimate1 = 178,
    kNextEstimate1 = 192,
    kName0 = 206,
    kName1 = 208,
    kWinDiff0 = 210,
    kNextDiff0 = 224,
    kWinDiff1 = 238,
    kNextDiff1 = 252,
  };

  explicit CHorseRaceData(int variant);
  CHorseRaceData(int variant, CQuoteItemTable* table, CSymbolDirectory* directory);
  ~CHorseRaceData() override;

  int OnItemValue(uint16_t key1, uint16_t key2, const std::string& keyText, uint16_t fieldId, int updateKind,
                  const std::string& value) override;
  int OnSymbolReady(uint16_t key1, uint16_t key2) override;
  // code: the pool-A code of the race (R3A).
  int Watch(const std::string& code, int displayNumber, std::unique_ptr<CWatcher> watcher) override;
  int Unwatch(const std::string& code, int displayNumber, const CWatcher& probe) override;

  // The interface language (1 or less: English); the "Language" setting unless replaced.
  void SetLanguageSource(std::function<int()> language) { m_language = std::move(language); }

  int GetVariant() const { return m_nVariant; }
  // "%.1f", or "SCR" when the value is within ±0.00001 of 0.
  static std::string ValueText(double value);

 private:
  using Row = std::map<int, double>;
  const double* Find(const std::map<int, Row>& m, int race, int index) const;
  void SubscribeRaceRecords(int race);
  void SubscribeNextRace(int race);
  void SubscribeList(int race, Category category, const std::string& code, int first, int count);
  void SubscribeName(int race, int which, int selection);
  void Send(int race, int number, int updateKind, const std::string& text);
  void RecomputeCell(int race, int cell, int updateKind);
  void RecomputeAll(int race, int updateKind);
  // Sends an estimate and its difference to the value G.
  void SendEstimate(int race, double g, double estimate, int estimateDisplay, int diffDisplay, int updateKind);
  void EstimateFromNextRace(int race, int horseIndex);
  void EstimateFromWinOdds(int race, int horseIndex);
  void EstimateRows(int race, int horseIndex, const double* source, int display0, int diff0, int display1, int diff1);
  int Language() const;

  int m_nVariant;
  std::function<int()> m_language;
  std::vector<int> m_raceList;
  std::map<int, int> m_sel0, m_sel1;   // I0, I1
  std::map<int, double> m_amount;      // T
  std::map<int, std::string> m_names;  // N, by race × 1000 + selection
  std::map<int, Row> m_matrix;         // D
  std::map<int, Row> m_horse;          // H
  std::map<int, Row> m_win;            // W
  std::map<int, int32_t> m_nameItem;   // item id of the name subscribed, by race × 2 + selection
};
