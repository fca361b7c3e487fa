#include "history/racing/horse_pair_data.h"

#include <algorithm>
#include <cmath>

#include "store/symbols/symbol_record.h"

namespace {

constexpr int kHorses = 14;
constexpr int kCells = kHorses * kHorses;
constexpr int kHorseOffset = 568;
constexpr double kZero = 0.00001;

bool ValidRace(int r) { return r >= 1 && r <= 14; }
std::string RaceCode(int race) { return "R" + std::to_string(race) + "A"; }
std::string MatrixCode(int race) { return "JC" + std::to_string(race) + "D1"; }
uint16_t Key(int category, int race) { return static_cast<uint16_t>(category * 1000 + race); }

}  // namespace

CHorsePairData::CHorsePairData() = default;
CHorsePairData::CHorsePairData(CQuoteItemTable* table, CSymbolDirectory* directory) : CHorseData(table, directory) {}
CHorsePairData::~CHorsePairData() = default;

std::string CHorsePairData::CellText(double value, double estimate) {
  std::string text = racing::FormatOne(value) + "|";
  // A scratched horse (value 0) leaves no estimate to compare with.
  if (std::fabs(estimate) <= kZero) return text + "SCR";
  return text + racing::FormatOne((value - estimate) / estimate * 100);
}

const double* CHorsePairData::Find(const std::map<int, Row>& m, int race, int index) const {
  auto r = m.find(race);
  if (r == m.end()) return nullptr;
  auto v = r->second.find(index);
  return v == r->second.end() ? nullptr : &v->second;
}

// Category 5: the race's own per-horse values; 6: those of race `race`
// subscribed for the race before it.
void CHorsePairData::SubscribeHorses(int race, Category category) {
  const uint16_t key1 = Key(category, race);
  if (IsGroupSubscribed(key1)) return;
  const CSymbolRecord* record = FindSymbol(RaceCode(race));
  if (!record) {
    RequestSymbol(RaceCode(race), static_cast<uint16_t>(category * 1000), static_cast<uint16_t>(race));
    return;
  }
  for (int i = 0; i < kHorses; ++i)
    WatchRecord(key1, record->GetItemId() + kHorseOffset + 2 * i, key1, static_cast<uint16_t>(i));
}

void CHorsePairData::SubscribeMatrix(int race) {
  const uint16_t key1 = Key(kMatrix, race);
  if (IsGroupSubscribed(key1)) return;
  const CSymbolRecord* record = FindSymbol(MatrixCode(race));
  if (!record) {
    RequestSymbol(MatrixCode(race), static_cast<uint16_t>(kMatrix * 1000), static_cast<uint16_t>(race));
    return;
  }
  for (int k = 1; k <= kCells; ++k) WatchRecord(key1, record->GetItemId() + k, key1, static_cast<uint16_t>(k));
}

int CHorsePairData::Watch(const std::string& code, int displayNumber, std::unique_ptr<CWatcher> watcher) {
  const int r = racing::LeadingRaceNumber(code);
  if (!ValidRace(r)) return 0;
  AddSubscriber(int64_t{r} * 1000 + displayNumber, std::move(watcher), false);
  if (std::find(m_raceList.begin(), m_raceList.end(), r) == m_raceList.end()) {
    m_raceList.push_back(r);
    SubscribeHorses(r, kHorse);
    SubscribeHorses(r + 1, kNextRaceHorse);
    SubscribeMatrix(r);
  }
  RecomputeCell(r, displayNumber, 0);
  return 1;
}

int CHorsePairData::OnSymbolReady(uint16_t key1, uint16_t key2) {
  const int category = key1 / 1000;
  const int race = key2;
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
  const std::string value = racing::WithoutChar(racing::Trim(raw), ',');
  if (value.empty()) return 0;
  const int category = key1 / 1000;
  const int race = key1 % 1000;
  if (category != kHorse && category != kNextRaceHorse && category != kMatrix) return 0;
  const std::optional<double> v = racing::ReadNumber(value);
  if (!v) return 0;
  if (category == kMatrix) {
    if (key2 < 1 || key2 > kCells) return 0;
    m_matrix[race][key2] = *v;
    RecomputeCell(race, key2, updateKind);
    return 1;
  }
  if (key2 >= kHorses) return 0;
  m_horse[race][key2] = *v;
  RecomputeForHorse(race, key2, category == kNextRaceHorse);
  return 1;
}

void CHorsePairData::Send(int race, int cell, int updateKind) {
  const double* d = Find(m_matrix, race, cell);
  const double* row = Find(m_horse, race, (cell - 1) / kHorses);
  const double* column = Find(m_horse, race + 1, (cell - 1) % kHorses);
  if (!d || !row || !column) return;
  Notify(int64_t{race} * 1000 + cell, "", 0, updateKind, CellText(*d, *row * *column * 0.1));
}

void CHorsePairData::RecomputeForHorse(int a, int b, bool fromNextRace) {
  if (!fromNextRace) {
    // Row b + 1 of race a.
    if (!m_matrix.count(a) || !m_horse.count(a + 1)) return;
    for (int i = 0; i < kHorses; ++i) Send(a, kHorses * b + i + 1, 2);
    return;
  }
  // Column b + 1 of the race before.
  const int d = a - 1;
  if (!m_matrix.count(d) || !m_horse.count(d)) return;
  for (int i = 0; i < kHorses; ++i) Send(d, (b + 1) + kHorses * i, 2);
}

void CHorsePairData::RecomputeCell(int r, int k, int updateKind) {
  if (k < 1 || k > kCells) return;
  Send(r, k, updateKind);
}

int CHorsePairData::GetPercent(int race, int rowIndex, int columnIndex, double value, double& difference) const {
  if (!m_matrix.count(race)) return 0;
  const double* row = Find(m_horse, race, rowIndex);
  const double* column = Find(m_horse, race + 1, columnIndex);
  if (!row || !column) return 0;
  const double estimate = *row * *column * 0.1;
  if (std::fabs(estimate) <= kZero) return 0;
  difference = (value - estimate) / estimate * 100;
  return 1;
}

int CHorsePairData::Unwatch(const std::string& code, int displayNumber, const CWatcher& probe) {
  const int r = racing::LeadingRaceNumber(code);
  if (!ValidRace(r)) return 0;
  RemoveSubscriber(int64_t{r} * 1000 + displayNumber, probe);
  if (HasAnySubscriber() || m_raceList.empty()) return 1;
  ReleaseAllGroups();
  if (Directory()) Directory()->CancelRequests(GetClientId());
  m_raceList.clear();
  return 1;
}
