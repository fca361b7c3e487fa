/*
 * Sends, for each watched cell of a race's pair matrix, the value and its distance from an
 * estimate. The first Watch of a race subscribes three groups: its horses, the next race's horses
 * and the matrix; OnSymbolReady resumes a group whose symbol had to be requested. OnItemValue
 * stores the number in m_horse or m_matrix and recomputes the cells that depend on it. These paths
 * end in Send, which stays silent until the cell and both horse values are known, so the order of
 * arrival does not matter.
 */
#include "history/racing/horse_pair_data.h"

#include <algorithm>
#include <cmath>

#include "store/symbols/symbol_record.h"

CHorsePairData::CHorsePairData() = default;
CHorsePairData::CHorsePairData(CQuoteItemTable* table, CSymbolDirectory* directory) : CHorseData(table, directory) {}
CHorsePairData::~CHorsePairData() = default;

// A value of 55 against an estimate of 50 gives "55.0|10.0".
std::string CHorsePairData::CellText(double value, double estimate) {
  std::string text = racing::FormatOne(value) + "|";
  // A scratched horse (value 0) leaves no estimate to compare with.
  if (std::fabs(estimate) <= racing::kZero) return text + "SCR";
  return text + racing::FormatOne((value - estimate) / estimate * 100);
}

// Looks up without inserting; an empty row created here would pass the count() checks elsewhere as
// if values had arrived.
const double* CHorsePairData::Find(const std::map<int, Row>& m, int race, int index) const {
  auto r = m.find(race);
  if (r == m.end()) return nullptr;
  auto v = r->second.find(index);
  return v == r->second.end() ? nullptr : &v->second;
}

// Category 5: the race's own per-horse values; 6: those of race `race`
// subscribed for the race before it.
void CHorsePairData::SubscribeHorses(int race, Category category) {
  const uint16_t key1 = racing::CategoryKey(category, race);
  if (IsGroupSubscribed(key1)) return;
  const CSymbolRecord* record = FindSymbol(racing::RaceCode(race));
  if (!record) {
    // A request keeps category and race in separate keys, and OnSymbolReady reads them that way,
    // while value keys hold both in key1.
    RequestSymbol(racing::RaceCode(race), static_cast<uint16_t>(category * 1000), static_cast<uint16_t>(race));
    return;
  }
  // Horse values lie two records apart: index 2 is at kHorseOffset + 4.
  for (int i = 0; i < racing::kHorses; ++i)
    WatchRecord(key1, record->GetItemId() + racing::kHorseOffset + 2 * i, key1, static_cast<uint16_t>(i));
}

void CHorsePairData::SubscribeMatrix(int race) {
  const uint16_t key1 = racing::CategoryKey(kMatrix, race);
  if (IsGroupSubscribed(key1)) return;
  const CSymbolRecord* record = FindSymbol(racing::MatrixCode(race));
  if (!record) {
    RequestSymbol(racing::MatrixCode(race), static_cast<uint16_t>(kMatrix * 1000), static_cast<uint16_t>(race));
    return;
  }
  // Cells count from 1, so k serves both as the distance from the symbol's item id and as key2.
  for (int k = 1; k <= racing::kCells; ++k) WatchRecord(key1, record->GetItemId() + k, key1, static_cast<uint16_t>(k));
}

int CHorsePairData::Watch(const std::string& code, int displayNumber, std::unique_ptr<CWatcher> watcher) {
  const int r = racing::LeadingRaceNumber(code);
  if (!racing::ValidRace(r)) return 0;
  AddSubscriber(int64_t{r} * 1000 + displayNumber, std::move(watcher), false);
  if (std::find(m_raceList.begin(), m_raceList.end(), r) == m_raceList.end()) {
    m_raceList.push_back(r);
    SubscribeHorses(r, kHorse);
    SubscribeHorses(r + 1, kNextRaceHorse);
    SubscribeMatrix(r);
  }
  // Values from earlier subscriptions are kept, so a new watcher can get its cell without waiting
  // for an update.
  RecomputeCell(r, displayNumber, 0);
  return 1;
}

int CHorsePairData::OnSymbolReady(uint16_t key1, uint16_t key2) {
  const int category = key1 / 1000;
  const int race = key2;
  // Race 4's horses in category 6 were requested for race 3, so race 3 is the one that must still
  // be watched.
  const int watched = category == kNextRaceHorse ? race - 1 : race;
  if (std::find(m_raceList.begin(), m_raceList.end(), watched) == m_raceList.end()) return 0;
  switch (category) {
    case kHorse: SubscribeHorses(race, kHorse); break;
    case kNextRaceHorse: SubscribeHorses(race, kNextRaceHorse); break;
    case kMatrix: SubscribeMatrix(race); break;
    default: return 0;
  }
  return 1;
}

int CHorsePairData::OnItemValue(uint16_t key1, uint16_t key2, const std::string&, uint16_t, int updateKind,
                                const std::string& raw) {
  // "1,234" is read as 1234. Empty or unreadable text leaves the stored value as it was.
  const std::string value = racing::WithoutChar(racing::Trim(raw), ',');
  if (value.empty()) return 0;
  const int category = key1 / 1000;
  const int race = key1 % 1000;
  if (category != kHorse && category != kNextRaceHorse && category != kMatrix) return 0;
  const std::optional<double> v = racing::ReadNumber(value);
  if (!v) return 0;
  if (category == kMatrix) {
    if (key2 < 1 || key2 > racing::kCells) return 0;
    m_matrix[race][key2] = *v;
    RecomputeCell(race, key2, updateKind);
    return 1;
  }
  if (key2 >= racing::kHorses) return 0;
  // Both horse categories write here under the race the value belongs to, so race 4's values serve
  // as columns of race 3 and as rows of race 4.
  m_horse[race][key2] = *v;
  RecomputeForHorse(race, key2, category == kNextRaceHorse);
  return 1;
}

// Cell 17 has row index 16 / 14 = 1 and column index 16 % 14 = 2: the second horse of this race
// with the third of the next. Horse values of 5 and 20 give the estimate 5 * 20 * 0.1 = 10.
void CHorsePairData::Send(int race, int cell, int updateKind) {
  const double* d = Find(m_matrix, race, cell);
  const double* row = Find(m_horse, race, (cell - 1) / racing::kHorses);
  const double* column = Find(m_horse, race + 1, (cell - 1) % racing::kHorses);
  if (!d || !row || !column) return;
  Notify(int64_t{race} * 1000 + cell, "", 0, updateKind, CellText(*d, *row * *column * 0.1));
}

// A horse value touches 14 cells: as a row, index 1 covers cells 15 to 28; as a column of the race
// before, index 2 covers 3, 17 and so on to 185.
void CHorsePairData::RecomputeForHorse(int a, int b, bool fromNextRace) {
  if (!fromNextRace) {
    // Row b + 1 of race a.
    if (!m_matrix.count(a) || !m_horse.count(a + 1)) return;
    for (int i = 0; i < racing::kHorses; ++i) Send(a, racing::kHorses * b + i + 1, 2);
    return;
  }
  // Column b + 1 of the race before.
  const int d = a - 1;
  if (!m_matrix.count(d) || !m_horse.count(d)) return;
  for (int i = 0; i < racing::kHorses; ++i) Send(d, (b + 1) + racing::kHorses * i, 2);
}

void CHorsePairData::RecomputeCell(int r, int k, int updateKind) {
  if (k < 1 || k > racing::kCells) return;
  Send(r, k, updateKind);
}

// Leaves difference untouched when it returns 0. The race must have at least one matrix value,
// although the value compared comes from the caller.
int CHorsePairData::GetPercent(int race, int rowIndex, int columnIndex, double value, double& difference) const {
  if (!m_matrix.count(race)) return 0;
  const double* row = Find(m_horse, race, rowIndex);
  const double* column = Find(m_horse, race + 1, columnIndex);
  if (!row || !column) return 0;
  const double estimate = *row * *column * 0.1;
  if (std::fabs(estimate) <= racing::kZero) return 0;
  difference = (value - estimate) / estimate * 100;
  return 1;
}

int CHorsePairData::Unwatch(const std::string& code, int displayNumber, const CWatcher& probe) {
  const int r = racing::LeadingRaceNumber(code);
  if (!racing::ValidRace(r)) return 0;
  RemoveSubscriber(int64_t{r} * 1000 + displayNumber, probe);
  if (HasAnySubscriber() || m_raceList.empty()) return 1;
  ReleaseAllGroups();
  if (Directory()) Directory()->CancelRequests(GetClientId());
  // With the list empty, the next Watch subscribes again and OnSymbolReady turns late symbols
  // away.
  m_raceList.clear();
  return 1;
}
