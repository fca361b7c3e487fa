/*
 * Turns amounts per combination into percent shares and passes them as text to the watchers
 * registered for that combination. StartWatching stores the watcher and requests the symbols of
 * the combination and of its pool total; when a symbol is ready, OnSymbolReady subscribes the
 * amount or the total. Values then come back through OnItemValue, which computes the shares, and
 * Send delivers them. The same watcher class serves both kinds of subscription, a second key of 0
 * marking the total. Each pool holds its own watcher lists and totals, so keys must be checked
 * before they index the pools.
 */
#include "history/racing/horse_share_table.h"

#include <algorithm>
#include <cstdio>

#include "history/racing/horse_data.h"
#include "platform/trim.h"
#include "store/items/derived_common.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"

namespace {

constexpr int kMaxRace = 99;  // the race must stay below the pool part of the key

// Splits the key into pool and race: 303 is pool 3, race 3 and passes; 300 fails for race 0 and
// 403 for pool 4.
bool ValidKey(uint16_t key) {
  const int race = key % 100;
  return key / 100 < 4 && race >= 1 && race <= kMaxRace;
}

// Horses and pairs; the pair's second horse sits in the last two digits.
bool ValidNumber(int n) { return n > 0 && n <= 9999; }

}  // namespace

CHorseShareTable::CHorseShareTable() : CHorseShareTable(GetQuoteItemTable(), GetSymbolDirectory()) {}

// Either pointer may be null. Without a table the client id is 0; without a directory
// StartWatching keeps watchers but requests nothing.
CHorseShareTable::CHorseShareTable(CQuoteItemTable* table, CSymbolDirectory* directory)
    : m_pTable(table), m_pDirectory(directory), m_nClientId(table ? table->NextClientId() : 0) {}

// The subscribed watchers hold a raw pointer to this object, so they are withdrawn here. Each
// pointer is used only while it is still the registered global one.
CHorseShareTable::~CHorseShareTable() {
  if (m_pTable && GetQuoteItemTable() == m_pTable) m_pTable->RemoveClient(m_nClientId);
  if (m_pDirectory && GetSymbolDirectory() == m_pDirectory) m_pDirectory->CancelRequests(m_nClientId);
}

uint16_t CHorseShareTable::ParseShareCode(const std::string& code) {
  if (code.empty()) return 0;
  const std::string rest = code.substr(1);
  const int race = racing::LeadingRaceNumber(code);
  // A pool letter counts only with at least one character between it and the leading one: "R3W"
  // matches, "RW" does not.
  auto at = [&](const char* s) {
    const size_t p = rest.find(s);
    return p != std::string::npos && p >= 1;
  };
  int key = 0;
  if (at("W"))
    key = race;
  else if (at("QP"))  // before "P" and "Q"
    key = race + 300;
  else if (at("P"))
    key = race + 100;
  else if (at("Q"))
    key = race + 200;
  // The cap keeps a huge race number from wrapping round to a small valid key; 65535 is pool 655,
  // which ValidKey refuses.
  return static_cast<uint16_t>(std::min(key, 0xffff));
}

std::string CHorseShareTable::FormatShareCode(uint16_t key) {
  static const char* const kLetters[kPools] = {"W", "P", "Q", "QP"};
  const int pool = key / 100;
  if (pool >= kPools) return std::string();
  return "R" + std::to_string(key - 100 * pool) + kLetters[pool];
}

double CHorseShareTable::ParseAmount(const std::string& text) {
  std::string kept;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '.') kept.push_back(c);
  if (kept.empty()) return 0;
  const std::optional<double> v = derived::LeadingNumber(kept);
  return v ? *v : 0;
}

// An amount of 250 in a total of 2000 is 12.5 percent, formatted "12.50" and cut to "12.5". A tiny
// share still gives "0.00"; only an exact 0 gives empty text.
std::string CHorseShareTable::ShareText(double amount, double total) {
  if (!(total > 0)) return std::string();
  const double pct = amount * 100 / total;
  if (pct == 0) return std::string();
  return derived::FormatFixed(pct, 2).substr(0, 4);
}

// The second horse is not zero-padded, so 110 on R3Q gives "R3Q1.10". The padded result is the map
// key, so every lookup must build its code here.
std::string CHorseShareTable::CombinationCode(const std::string& poolCode, int n) {
  std::string code = TrimTrailingBlanks(poolCode);
  if (n / 100 != 0)
    code += std::to_string(n / 100) + "." + std::to_string(n % 100);
  else
    code += "." + std::to_string(n % 100);
  return PadSymbolCode(code);
}

// Pools 0 to 2 of a race share one record: keys 3, 103 and 203 all give "R3A", while 303 gives
// "R3QP". TotalOffset then tells their totals apart.
std::string CHorseShareTable::TotalCode(uint16_t key) {
  const int race = key % 100;
  return PadSymbolCode("R" + std::to_string(race) + (key / 100 == 3 ? "QP" : "A"));
}

int CHorseShareTable::TotalOffset(uint16_t key) {
  static const int kOffsets[kPools] = {559, 110, 422, 1};
  const int pool = key / 100;
  return pool < kPools ? kOffsets[pool] : 0;
}

// Indexes the pools unchecked, so callers pass only keys that ValidKey accepted.
double CHorseShareTable::TotalOf(uint16_t key) const {
  const Pool& pool = m_pools[key / 100];
  auto it = pool.totals.find(static_cast<uint16_t>(key % 100));
  return it == pool.totals.end() ? 0 : it->second;
}

double CHorseShareTable::GetTotal(uint16_t key) const { return ValidKey(key) ? TotalOf(key) : 0; }

int CHorseShareTable::GetWatcherCount(uint16_t key, int displayNumber) const {
  if (!ValidKey(key)) return 0;
  const Pool& pool = m_pools[key / 100];
  auto it = pool.combinations.find(CombinationCode(FormatShareCode(key), displayNumber));
  return it == pool.combinations.end() ? 0 : static_cast<int>(it->second.size());
}

CSymbolRecord* CHorseShareTable::FindComplete(const std::string& code) const {
  CSymbolRecord* r = m_pDirectory ? m_pDirectory->Find(code) : nullptr;
  return r && r->IsComplete() ? r : nullptr;
}

// Empty when the amount has not arrived or the total is still unknown, since a missing total reads
// as 0.
std::string CHorseShareTable::CurrentShare(uint16_t key, const std::string& itemCode) const {
  std::string amount;
  if (m_pTable && m_pTable->FindField(itemCode, kAmountField) >= 0)
    amount = m_pTable->GetFieldText(itemCode, kAmountField);
  if (amount.empty()) return std::string();
  return ShareText(ParseAmount(amount), TotalOf(key));
}

int CHorseShareTable::StartWatching(const std::string& code, int n, std::unique_ptr<CWatcher> watcher) {
  const uint16_t key = ParseShareCode(code);
  if (!watcher || !ValidKey(key) || !ValidNumber(n)) return 0;
  Pool& pool = m_pools[key / 100];
  const std::string itemCode = CombinationCode(code, n);
  auto it = pool.combinations.find(itemCode);
  if (it != pool.combinations.end()) {
    // A later gadget gets the current share at once.
    const std::string text = CurrentShare(key, itemCode);
    WatcherList& list = it->second;
    CWatcher* target = nullptr;
    // An equal watcher already in the list is reused, and the new one is dropped when the call
    // returns.
    for (const auto& w : list)
      if (w->IsEqual(*watcher)) target = w.get();
    if (!target) {
      list.push_back(std::move(watcher));
      target = list.back().get();
    }
    target->OnItemValue(itemCode, 0, 0, text);
    return 1;
  }
  // The entry must exist before the symbol is requested, because OnSymbolReady ignores
  // combinations without one.
  pool.combinations[itemCode].push_back(std::move(watcher));
  if (m_pDirectory) {
    m_pDirectory->RequestSymbol(
        itemCode, std::make_unique<CHorseOddSharePercentWatcher>(m_nClientId, this, key, static_cast<uint16_t>(n)));
    // The pool's total is subscribed once and stays.
    if (!m_watchedTotals.count(key))
      m_pDirectory->RequestSymbol(TotalCode(key),
                                  std::make_unique<CHorseOddSharePercentWatcher>(m_nClientId, this, key, 0));
  }
  return 1;
}

int CHorseShareTable::StopWatching(const std::string& code, int n, const CWatcher& probe) {
  const uint16_t key = ParseShareCode(code);
  if (!ValidKey(key) || !ValidNumber(n)) return 0;
  Pool& pool = m_pools[key / 100];
  const std::string itemCode = CombinationCode(code, n);
  auto it = pool.combinations.find(itemCode);
  if (it == pool.combinations.end()) return 0;
  WatcherList& list = it->second;
  for (auto w = list.begin(); w != list.end();) {
    if (!(*w)->IsEqual(probe)) {
      ++w;
      continue;
    }
    // Send may be inside this very watcher's callback, so during a send it is parked rather than
    // destroyed.
    if (m_nSendDepth > 0) m_retired.push_back(std::move(*w));
    w = list.erase(w);
  }
  if (!list.empty()) return 1;
  pool.combinations.erase(it);
  // An item still waiting for its symbol has no field subscription to remove. The pool total stays
  // subscribed either way.
  if (m_watchedItems.erase(itemCode) && m_pTable)
    m_pTable->UnwatchField(itemCode, kAmountField,
                           CHorseOddSharePercentWatcher(m_nClientId, this, key, static_cast<uint16_t>(n)));
  return 1;
}

int CHorseShareTable::OnSymbolReady(uint16_t key1, uint16_t key2) {
  if (!ValidKey(key1) || !m_pTable) return 0;
  if (key2 != 0) {
    const std::string itemCode = CombinationCode(FormatShareCode(key1), key2);
    // Nobody watches it any more, or it is subscribed already.
    if (!m_pools[key1 / 100].combinations.count(itemCode) || m_watchedItems.count(itemCode)) return 0;
    if (!FindComplete(itemCode)) return 0;
    m_watchedItems.insert(itemCode);
    m_pTable->WatchField(itemCode, kAmountField,
                         std::make_unique<CHorseOddSharePercentWatcher>(m_nClientId, this, key1, key2));
    return 1;
  }
  if (m_watchedTotals.count(key1)) return 0;
  const CSymbolRecord* record = FindComplete(TotalCode(key1));
  if (!record) return 0;
  m_watchedTotals.insert(key1);
  // The total is an item of its own, found by adding the pool's offset to the record's id.
  m_pTable->WatchItem(record->GetItemId() + TotalOffset(key1),
                      std::make_unique<CHorseOddSharePercentWatcher>(m_nClientId, this, key1, 0));
  return 1;
}

void CHorseShareTable::Send(Pool& pool, const std::string& itemCode, uint16_t fieldId, int updateKind,
                            const std::string& text) {
  auto it = pool.combinations.find(itemCode);
  if (it == pool.combinations.end()) return;
  // Callbacks may add or remove watchers, so the loop walks a copy and looks each pointer up again
  // before calling it. Parked watchers keep their addresses occupied, so a new watcher cannot be
  // mistaken for a removed one. They are freed when the outermost send ends.
  std::vector<CWatcher*> targets;
  for (const auto& w : it->second) targets.push_back(w.get());
  ++m_nSendDepth;
  for (CWatcher* w : targets) {
    auto now = pool.combinations.find(itemCode);
    if (now == pool.combinations.end()) break;
    const WatcherList& list = now->second;
    if (std::none_of(list.begin(), list.end(), [&](const auto& p) { return p.get() == w; })) continue;
    w->OnItemValue(itemCode, fieldId, updateKind, text);
  }
  if (--m_nSendDepth == 0) m_retired.clear();
}

int CHorseShareTable::OnItemValue(uint16_t key1, uint16_t key2, const std::string&, uint16_t fieldId, int updateKind,
                                  const std::string& value) {
  if (!ValidKey(key1)) return 0;
  Pool& pool = m_pools[key1 / 100];
  if (key2 != 0) {
    const double total = TotalOf(key1);
    // Without an amount or a total, empty text is still sent.
    const std::string text = !value.empty() && total > 0 ? ShareText(ParseAmount(value), total) : std::string();
    Send(pool, CombinationCode(FormatShareCode(key1), key2), fieldId, updateKind, text);
    return 1;
  }
  const double d = ParseAmount(value);
  const uint16_t race = static_cast<uint16_t>(key1 % 100);
  // A zero or unchanged total is dropped, which keeps the last good one and avoids resending every
  // share.
  if (!(d > 0) || d == TotalOf(key1)) return 0;
  pool.totals[race] = d;
  // Every watched combination of the race gets its share in the new total;
  // one whose amount has not arrived yet is passed over.
  std::vector<std::string> codes;
  // Codes are gathered first because callbacks in Send may change the map. With an amount of 250,
  // a total rising from 2000 to 2500 moves the share from "12.5" to "10.0".
  for (const auto& [code, list] : pool.combinations)
    if (racing::LeadingRaceNumber(code) == race) codes.push_back(code);
  for (const std::string& code : codes) {
    if (!m_pTable || m_pTable->FindField(code, kAmountField) < 0) continue;
    const std::string amount = m_pTable->GetFieldText(code, kAmountField);
    Send(pool, code, 0, updateKind, amount.empty() ? std::string() : ShareText(ParseAmount(amount), d));
  }
  return 1;
}

int CHorseOddSharePercentWatcher::OnItemValue(const std::string& itemText, uint16_t fieldId, int updateKind,
                                              const std::string& value) {
  return m_pOwner ? m_pOwner->OnItemValue(m_nKey1, m_nKey2, itemText, fieldId, updateKind, value) : 0;
}

// The record passed in is ignored; OnSymbolReady looks it up again by code and checks that it is
// complete.
int CHorseOddSharePercentWatcher::OnItemRecord(CSymbolRecord*) {
  if (m_pOwner) m_pOwner->OnSymbolReady(m_nKey1, m_nKey2);
  return 0;
}

// Both keys must match, so removing one combination's subscription leaves those of other
// combinations and of the total alone.
bool CHorseOddSharePercentWatcher::IsEqual(const CWatcher& other) const {
  const auto* o = dynamic_cast<const CHorseOddSharePercentWatcher*>(&other);
  return o && CWatcher::IsEqual(other) && o->m_nKey1 == m_nKey1 && o->m_nKey2 == m_nKey2;
}
