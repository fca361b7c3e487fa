/*
 * Turns the texts of a race's pool items into numbered slots, finds the race's favourite and ranks
 * the largest values by period. Watch turns a code into a race key, subscribes the pool and pushes
 * what is already known; where a symbol must first be requested, OnSymbolReady takes the
 * subscription up again. OnItemValue cuts each text into groups, stores and ranks them, then lets
 * RefreshRace send the favourite and the period lines. Subscribers are numbered key * 10000 +
 * display number. Once no subscriber is left, Release drops the subscriptions and slots, while the
 * period lists stay.
 */
#include "history/racing/horse_odds_data.h"

#include <algorithm>
#include <cstdio>

#include "store/fields/field_ids.h"
#include "store/items/derived_common.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"

namespace {

// The pair records of the QP pool: record offset and its pairs in group order.
struct PairRecord {
  int offset;
  // The position of a pair decides its slot, so the order must follow the record's text: {1, 3} is
  // second at offset 8 and gets slot 8 * 10 + 2 = 82.
  std::vector<std::pair<int, int>> pairs;
};

// The 28 records, offsets 8 to 35, hold each of the 91 pairs of 14 horses once, with at most four
// pairs in a record.
const std::vector<PairRecord>& QpRecords() {
  static const std::vector<PairRecord> records = {
      {8, {{1, 2}, {1, 3}, {1, 4}, {1, 5}}},
      {9, {{1, 6}}},
      {22, {{1, 7}, {1, 8}, {1, 9}, {1, 10}}},
      {23, {{1, 11}, {1, 12}, {1, 13}, {1, 14}}},
      {11, {{2, 3}, {2, 4}, {2, 5}, {2, 6}}},
      {24, {{2, 7}, {2, 8}, {2, 9}, {2, 10}}},
      {25, {{2, 11}, {2, 12}, {2, 13}, {2, 14}}},
      {13, {{3, 4}, {3, 5}, {3, 6}}},
      {26, {{3, 7}, {3, 8}, {3, 9}, {3, 10}}},
      {27, {{3, 11}, {3, 12}, {3, 13}, {3, 14}}},
      {15, {{4, 5}, {4, 6}}},
      {28, {{4, 7}, {4, 8}, {4, 9}, {4, 10}}},
      {29, {{4, 11}, {4, 12}, {4, 13}, {4, 14}}},
      {17, {{5, 6}}},
      {30, {{5, 7}, {5, 8}, {5, 9}, {5, 10}}},
      {31, {{5, 11}, {5, 12}, {5, 13}, {5, 14}}},
      {32, {{6, 7}, {6, 8}, {6, 9}, {6, 10}}},
      {33, {{6, 11}, {6, 12}, {6, 13}, {6, 14}}},
      {34, {{7, 8}, {7, 9}, {7, 10}, {7, 11}}},
      {35, {{7, 12}, {7, 13}, {7, 14}}},
      {10, {{8, 9}}},
      {12, {{8, 10}, {9, 10}}},
      {14, {{8, 11}, {9, 11}, {10, 11}}},
      {16, {{8, 12}, {9, 12}, {10, 12}, {11, 12}}},
      {18, {{8, 13}, {9, 13}, {10, 13}, {11, 13}}},
      {19, {{12, 13}}},
      {20, {{8, 14}, {9, 14}, {10, 14}, {11, 14}}},
      {21, {{12, 14}, {13, 14}}},
  };
  return records;
}

// Added to a QP offset to reach the A pool's record, so that both pools share one list: 8 becomes
// 440.
constexpr int kAPoolShift = 432;

// Makes one entry per pair. The entries of a record stay next to each other in group order, which
// SubscribePairs needs to skip repeats and FormatLine needs to count groups.
std::vector<RacePoolEntry> MakePairTable(bool aPool) {
  std::vector<RacePoolEntry> table;
  for (const PairRecord& r : QpRecords()) {
    const int offset = r.offset + (aPool ? kAPoolShift : 0);
    std::vector<std::pair<int, int>> pairs = r.pairs;
    // The A pool's records 442 and 444 carry their pairs in both orders.
    if (aPool && offset == 442) pairs = {{9, 8}};
    if (aPool && offset == 444) pairs = {{10, 8}, {10, 9}, {8, 10}, {9, 10}};
    for (const auto& [a, b] : pairs) {
      RacePoolEntry e;
      e.word = static_cast<uint16_t>(offset);
      e.firstHorse = static_cast<uint16_t>(a);
      e.secondHorse = b;
      e.kind = 1;
      table.push_back(e);
    }
  }
  return table;
}

std::vector<RacePoolEntry> MakeHorseTable() {
  std::vector<RacePoolEntry> table;
  // Horse h lands at index h - 1. That index travels as key2 of a symbol request, and
  // OnSymbolReady uses it to find the horse again.
  for (int h = 1; h <= 14; ++h) {
    RacePoolEntry e;
    e.word = kFieldLast;
    e.firstHorse = static_cast<uint16_t>(h);
    table.push_back(e);
  }
  return table;
}

// Looks only at the first occurrence and does not count one at position 0. In "R3P.1" the text
// "P." stands at 2, so it counts.
bool ContainsAt1(const std::string& text, const char* what) {
  const size_t p = text.find(what);
  return p != std::string::npos && p >= 1;
}

std::string PadTo10(std::string code) {
  if (code.size() < 10) code.resize(10, ' ');
  return code;
}

// key / 30 is the pool and key % 30 the race number: key 33 is pool 1 (QP) of race 3, key 63 is
// pool 2 of race 3.
bool IsPairPool(unsigned key) { return key / 30 < 2; }

// Subscription groups: one per item (race key and record offset or horse).
int64_t ItemGroup(unsigned key, int item) { return int64_t{key} * 1000 + item; }

}  // namespace

// The three tables are built on the first call and live as long as the program, so the returned
// pointers stay valid. The race number has no influence on the table.
const std::vector<RacePoolEntry>* GetRacePoolTable(unsigned key) {
  static const std::vector<RacePoolEntry> a = MakePairTable(true);
  static const std::vector<RacePoolEntry> qp = MakePairTable(false);
  static const std::vector<RacePoolEntry> horses = MakeHorseTable();
  switch (key / 30) {
    case 0: return &a;
    case 1: return &qp;
    case 2:
    case 3: return &horses;
    default: return nullptr;
  }
}

CHorseOddsData::CHorseOddsData() = default;
CHorseOddsData::CHorseOddsData(CQuoteItemTable* table, CSymbolDirectory* directory) : CHorseData(table, directory) {}
CHorseOddsData::~CHorseOddsData() = default;

// A clock set from outside comes first, then the item table's, and the system time only when there
// is no table.
std::time_t CHorseOddsData::Now() const {
  if (m_clock) return m_clock();
  return Table() ? Table()->Now() : std::time(nullptr);
}

const std::map<int, std::string>* CHorseOddsData::GetSlots(uint16_t key) const {
  auto it = m_slots.find(key);
  return it == m_slots.end() ? nullptr : &it->second;
}

const std::vector<OddsPeriodEntry>* CHorseOddsData::GetPeriod(int generation, uint16_t key) const {
  if (generation < 0 || generation >= kPeriods) return nullptr;
  auto it = m_periods[generation].find(key);
  return it == m_periods[generation].end() ? nullptr : &it->second;
}

// Each horse has its own symbol and its own item group, so a repeated call for a subscribed horse
// does nothing. Horse 5 of key 63 has group 63005 and, unless place is set, the code "R3W.5"
// padded to ten characters.
void CHorseOddsData::SubscribeHorse(uint16_t key, size_t index, const RacePoolEntry& e, bool place) {
  const int64_t group = ItemGroup(key, e.firstHorse);
  if (IsGroupSubscribed(group)) return;
  const std::string code = place ? PadTo10("R" + std::to_string(key % 30) + "P." + std::to_string(e.firstHorse))
                                 : PadTo10("R" + std::to_string(key % 30) + "W." + std::to_string(e.firstHorse));
  const CSymbolRecord* record = FindSymbol(code);
  if (!record) {
    RequestSymbol(code, key, static_cast<uint16_t>(index));
    return;
  }
  int field = e.word & 0xff;
  // A feed without the last trade: the bid stands for it.
  if (field == kFieldLast && record->GetFieldChars().find('3') == std::string::npos) field = kFieldBid;
  // key2 is the horse times ten, and OnItemValue multiplies by ten once more: the first group of
  // horse 5 becomes slot 50 * 10 + 1 = 501.
  WatchFieldItem(group, record->GetCode(), field, key, static_cast<uint16_t>(e.firstHorse * 10));
}

// Subscribes each record of the pool once. The records hang on a single symbol, so one request is
// enough when it is missing. stopAtMissing is true from Watch, which makes that request, and false
// from OnSymbolReady, which must not start another one.
void CHorseOddsData::SubscribePairs(uint16_t key, bool stopAtMissing) {
  const std::vector<RacePoolEntry>* table = GetRacePoolTable(key);
  if (!table) return;
  const std::string code = FormatRaceItem(key);
  int previous = -1;
  for (size_t i = 0; i < table->size(); ++i) {
    const RacePoolEntry& e = (*table)[i];
    // Up to four entries share a record; the first one subscribes it and the others are passed
    // over.
    if (e.word == previous) continue;
    const CSymbolRecord* record = FindSymbol(code);
    if (!record) {
      if (stopAtMissing) {
        RequestSymbol(code, key, static_cast<uint16_t>(i));
        return;
      }
      continue;
    }
    previous = e.word;
    const int64_t group = ItemGroup(key, e.word);
    // Here key2 is the plain record offset, without the factor ten of the horse items, so slots
    // have the form offset * 10 + group.
    if (!IsGroupSubscribed(group)) WatchRecord(group, record->GetItemId() + e.word, key, e.word);
  }
}

// Returns 0 only for a code without a pool. A null watcher still subscribes the pool but gets no
// push.
int CHorseOddsData::Watch(const std::string& code, int displayNumber, std::unique_ptr<CWatcher> watcher) {
  const uint16_t key = ParseRaceItem(code);
  const std::vector<RacePoolEntry>* table = key ? GetRacePoolTable(key) : nullptr;
  if (!table) return 0;  // no pool: the watcher is freed
  if (std::find(m_raceList.begin(), m_raceList.end(), code) == m_raceList.end()) {
    m_raceList.push_back(code);
    // A pool that another code of it subscribed already is not subscribed twice.
    if (IsPairPool(key)) {
      SubscribePairs(key, true);
    } else {
      const bool place = ContainsAt1(code, "P.");
      for (size_t i = 0; i < table->size(); ++i) SubscribeHorse(key, i, (*table)[i], place);
    }
  }
  if (!watcher) return 1;
  // The returned pointer lets the first push of a slot go to this watcher alone.
  CWatcher* standing = AddSubscriber(int64_t{key} * 10000 + displayNumber, std::move(watcher), true);
  // Period lines and slots cannot collide: the lowest slots are 81 in the QP pool, 101 for horses
  // and 4401 in the A pool.
  if (displayNumber >= 1 && displayNumber <= kPeriods * kPeriodEntries) {
    RefreshRace(key, 0);
    return 1;
  }
  auto race = m_slots.find(key);
  // Slot 0 holds the period's start time, no value to show.
  if (displayNumber <= 0 || race == m_slots.end()) return 1;
  auto slot = race->second.find(displayNumber);
  if (slot == race->second.end()) return 1;
  // The blanks are cut from a copy; the stored slot keeps its full text.
  std::string text = slot->second;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty()) return 1;
  // The first push marks the favourite as the live updates do.
  if (FavouriteSlot(key) == displayNumber)
    standing->OnItemValue("MOSTHEAT", static_cast<uint16_t>(displayNumber), 0, text);
  else
    standing->OnItemValue("", static_cast<uint16_t>(displayNumber / 10), 0, text);
  return 1;
}

// key1 is the race key and key2 the table index given with the request. Pair pools ignore key2
// because their records come from one symbol.
int CHorseOddsData::OnSymbolReady(uint16_t key1, uint16_t key2) {
  const std::vector<RacePoolEntry>* table = GetRacePoolTable(key1);
  if (!table || key1 == 0) return 0;
  // A race released in the meantime stays unsubscribed.
  const bool wanted =
      std::any_of(m_raceList.begin(), m_raceList.end(), [&](const std::string& c) { return ParseRaceItem(c) == key1; });
  if (!wanted) return 0;
  if (IsPairPool(key1)) {
    SubscribePairs(key1, false);
  } else if (key2 < table->size()) {
    SubscribeHorse(key1, key2, (*table)[key2], key1 / 30 == 3);
  }
  return 1;
}

// Works from the oldest generation back, so each list moves into a place that is already empty:
// the list of generation 4 is dropped, 3 becomes 4, and so on until 0 is free for new values.
void CHorseOddsData::AgePeriods(uint16_t key, int generation) {
  if (generation >= kPeriods) return;
  AgePeriods(key, generation + 1);
  auto it = m_periods[generation].find(key);
  if (it == m_periods[generation].end()) return;
  if (generation + 1 < kPeriods) m_periods[generation + 1][key] = std::move(it->second);
  m_periods[generation].erase(it);
}

// Keeps the newest list sorted from the largest value down, with one entry per slot and at most
// five entries. With 9, 7, 5, 3, 2 in the list, a 6 from another slot gives 9, 7, 6, 5, 3.
void CHorseOddsData::AddToPeriod(uint16_t key, const OddsPeriodEntry& entry) {
  std::vector<OddsPeriodEntry>& list = m_periods[0][key];
  // The slot's earlier entry goes first; otherwise one slot could take several of the five places.
  list.erase(std::remove_if(list.begin(), list.end(), [&](const OddsPeriodEntry& e) { return e.slot == entry.slot; }),
             list.end());
  // The comparison is strict, so a value equal to others is placed behind them.
  auto at = std::find_if(list.begin(), list.end(), [&](const OddsPeriodEntry& e) { return e.value < entry.value; });
  list.insert(at, entry);
  if (list.size() > static_cast<size_t>(kPeriodEntries)) list.pop_back();
}

int CHorseOddsData::OnItemValue(uint16_t key1, uint16_t key2, const std::string&, uint16_t, int updateKind,
                                const std::string& value) {
  // Twenty characters are four groups of five, the most pairs any record in the tables has.
  if (value.size() > static_cast<size_t>(kMaxValueLength) || key1 == 0 || !GetRacePoolTable(key1)) return 0;
  const std::time_t now = Now();
  std::map<int, std::string>& slots = m_slots[key1];
  // Slot 0 shares the map with the values but holds the period's start as text, so code that walks
  // the slots has to pass over it.
  auto start = slots.find(0);
  if (start == slots.end()) {
    slots[0] = std::to_string(static_cast<long long>(now));
  } else if (now - static_cast<std::time_t>(derived::Num(start->second)) > kPeriodSeconds) {
    // The period changes only when a value arrives, not by a timer. With a start of 1000, a value
    // at 1040 still belongs to it and one at 1041 opens the next; a longer pause also ages the
    // lists by just one step.
    start->second = std::to_string(static_cast<long long>(now));
    AgePeriods(key1, 0);
  }
  std::string text = value;
  // Adding 1 accepts a last group that lacks its final character: 19 characters make four groups,
  // while 6 make one and the sixth is ignored. One to three characters would make none and are
  // padded to a full group below.
  size_t groups = (text.size() + 1) / 5;
  if (groups == 0 && !text.empty()) {
    text.resize(5, ' ');
    groups = 1;
  }
  for (size_t i = groups; i >= 1; --i) {
    // Commas are removed after the cut, since removing them earlier would shift the group borders.
    const std::string group = racing::WithoutChar(text.substr((i - 1) * 5, 5), ',');
    const double x = derived::HasNonFiniteNumber(group) ? 0 : derived::Num(group);
    const int slot = key2 * 10 + static_cast<int>(i);
    Notify(int64_t{key1} * 10000 + slot, "", static_cast<uint16_t>(i), updateKind, group);
    m_slots[key1][slot] = group;
    // Zero, blank and non-finite groups keep their slot text but are not ranked.
    if (x > 0) AddToPeriod(key1, OddsPeriodEntry{static_cast<uint16_t>(slot), x, derived::FormatFixed(x, 6), now});
  }
  // Runs once after the last group, so the favourite is chosen from the complete update.
  RefreshRace(key1, updateKind);
  return 1;
}

// Returns 0 when no slot has a positive value. Slots are visited in rising order and only a
// smaller value replaces the best, so the lower slot wins a tie.
int CHorseOddsData::FavouriteSlot(uint16_t key) const {
  auto race = m_slots.find(key);
  if (race == m_slots.end()) return 0;
  int best = 0;
  double bestValue = 0;
  for (const auto& [slot, text] : race->second) {
    if (slot == 0) continue;  // the period start is a time, not a value
    // A slot without odds (blanks, a scratched horse) is nobody's favourite.
    const double v = derived::HasNonFiniteNumber(text) ? 0 : derived::Num(text);
    if (!(v > 0)) continue;
    if (best == 0 || v < bestValue) {
      best = slot;
      bestValue = v;
    }
  }
  return best;
}

// Undoes the slot numbering: pair slot 82 is the second entry of offset 8, horse slot 501 is horse
// 5. An entry for horse 5 with 12.5 at 14:05 reads "   5  12.5 14:05".
std::string CHorseOddsData::FormatLine(unsigned key, const OddsPeriodEntry& entry) {
  const std::vector<RacePoolEntry>* table = GetRacePoolTable(key);
  if (!table) return std::string();
  const RacePoolEntry* found = nullptr;
  if (IsPairPool(key)) {
    const int offset = entry.slot / 10;
    // Counted down at each entry of the record; the entry that brings it to zero is the pair
    // sought.
    int group = entry.slot % 10;
    for (const RacePoolEntry& e : *table)
      if (e.word == offset && --group == 0) {
        found = &e;
        break;
      }
  } else {
    const int horse = entry.slot / 100;
    for (const RacePoolEntry& e : *table)
      if (e.firstHorse == horse) {
        found = &e;
        break;
      }
  }
  if (!found) return std::string();
  char head[32];
  if (found->secondHorse > 0)
    std::snprintf(head, sizeof head, "%2d-%2d", found->firstHorse, found->secondHorse);
  else
    std::snprintf(head, sizeof head, "%4d ", found->firstHorse);
  std::string line(head);
  line.resize(5, ' ');
  line += ' ';
  // The value is cut, not rounded, to four characters: "123.400000" becomes "123.".
  std::string value = entry.valueText.substr(0, 4);
  value.resize(4, ' ');
  line += value;
  line += ' ';
  char clock[16] = "";
  struct tm local {};
  const std::time_t t = entry.time;
  // If the time cannot be converted, the clock column stays blank and the line keeps its width.
  if (localtime_r(&t, &local)) std::strftime(clock, sizeof clock, "%H:%M", &local);
  std::string hm(clock);
  hm.resize(5, ' ');
  line += hm;
  return line;
}

void CHorseOddsData::RefreshRace(uint16_t key, int updateKind) {
  const int favourite = FavouriteSlot(key);
  if (favourite != 0) {
    const std::string text = m_slots[key][favourite];
    if (!text.empty())
      Notify(int64_t{key} * 10000 + favourite, "MOSTHEAT", static_cast<uint16_t>(favourite), updateKind, text);
  }
  // j / 5 is the generation and j % 5 the place in it: j = 7 is display number 8, the third
  // largest value of the period before the current one.
  for (int j = 0; j < kPeriods * kPeriodEntries; ++j) {
    const int64_t number = int64_t{key} * 10000 + j + 1;
    if (!HasSubscribers(number)) continue;
    const std::vector<OddsPeriodEntry>* list = GetPeriod(j / kPeriodEntries, key);
    const size_t p = static_cast<size_t>(j % kPeriodEntries);
    // A place without an entry sends nothing, not even a blank line.
    if (!list || list->size() < p + 1) continue;
    const std::string line = FormatLine(key, (*list)[p]);
    if (!line.empty()) Notify(number, "", static_cast<uint16_t>(j + 1), updateKind, line);
  }
}

void CHorseOddsData::RemoveRace(uint16_t key) { m_slots.erase(key); }

// The race list is cleared last because the loop needs its codes. Several codes may share a key;
// erasing it again has no effect.
void CHorseOddsData::Release() {
  ReleaseAllGroups();
  if (Directory()) Directory()->CancelRequests(GetClientId());
  for (const std::string& code : m_raceList) RemoveRace(ParseRaceItem(code));
  m_raceList.clear();
}

int CHorseOddsData::Unwatch(const std::string& code, int displayNumber, const CWatcher& probe) {
  const uint16_t key = ParseRaceItem(code);
  if (key != 0) RemoveSubscriber(int64_t{key} * 10000 + displayNumber, probe);
  // Subscriptions are not given up race by race: they stay until no subscriber is left for any
  // race.
  if (!HasAnySubscriber() && !m_raceList.empty()) Release();
  return 1;
}
