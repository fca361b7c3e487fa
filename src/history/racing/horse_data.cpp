/*
 * Converts between race keys and item codes, and links the item table and symbol directory to the
 * gadgets that watch races. Item subscriptions are kept in groups, each entry holding what is
 * needed to undo it. Values and symbol answers come back through a CHorseWatcher, which adds its
 * two keys and calls the owning object. That object can pass them on with Notify to the gadget
 * watchers registered under a number. Those watchers may unsubscribe during the call, so removal
 * and notification share a depth counter and a list of retired watchers.
 */
#include "history/racing/horse_data.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "store/items/derived_common.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"

std::string FormatRaceItem(unsigned key) {
  // Only the low 16 bits count, the width of a watcher key. Key 63 then splits into pool 2 and
  // race 3, giving "R3W.1".
  key &= 0xffff;
  const unsigned pool = key / 30;
  const unsigned race = key - 30 * pool;
  char buf[32];
  switch (pool) {
    case 0: std::snprintf(buf, sizeof buf, "R%uA", race); break;
    case 1: std::snprintf(buf, sizeof buf, "R%uQP", race); break;
    case 2: std::snprintf(buf, sizeof buf, "R%uW.1", race); break;
    case 3: std::snprintf(buf, sizeof buf, "R%uP.1", race); break;
    default: return std::string();
  }
  return buf;
}

uint16_t ParseRaceItem(const std::string& code) {
  // Must come first: substr(1) throws on an empty string.
  if (code.empty()) return 0;
  const std::string rest = code.substr(1);
  const int n = racing::LeadingRaceNumber(code);
  // Only a letter after the first character counts: "RA" names no race.
  auto at = [&](const char* s) {
    const size_t p = rest.find(s);
    return p != std::string::npos && p >= 1;
  };
  // The pool letter adds its multiple of 30 to the race number, so "R3W.1" gives 3 + 60 = 63. A
  // number capped at 99999 by LeadingRaceNumber is above 0xffff and ends as 0.
  int key = 0;
  if (at("A"))
    key = n;
  else if (at("QP"))  // before "P": R3QP holds a "P" as well
    key = n + 30;
  else if (at("W"))
    key = n + 60;
  else if (at("P"))
    key = n + 90;
  // A key must fit its 16 bits; a larger one would wrap into another race.
  return key > 0xffff ? 0 : static_cast<uint16_t>(key);
}

namespace racing {

std::optional<double> ReadNumber(const std::string& text) {
  if (derived::HasNonFiniteNumber(text)) return std::nullopt;
  return derived::Num(text);
}

std::string FormatOne(double value) { return derived::FormatFixed(value, 1); }

// Strips blanks only; tabs stay. Once a first non-blank is found, the search for the last one
// cannot fail.
std::string Trim(const std::string& text) {
  const size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  const size_t e = text.find_last_not_of(' ');
  return text.substr(b, e - b + 1);
}

std::string WithoutChar(std::string text, char c) {
  // remove only shifts the kept characters forward; erase then cuts off the leftover tail.
  text.erase(std::remove(text.begin(), text.end(), c), text.end());
  return text;
}

int LeadingRaceNumber(const std::string& code) {
  int n = 0;
  for (size_t i = 1; i < code.size() && code[i] >= '0' && code[i] <= '9'; ++i) {
    n = n * 10 + (code[i] - '0');
    if (n > 99999) return 99999;  // no race is numbered like this; keeps the sum in range
  }
  return n;
}

}  // namespace racing

CHorseData::CHorseData() : CHorseData(GetQuoteItemTable(), GetSymbolDirectory()) {}

CHorseData::CHorseData(CQuoteItemTable* table, CSymbolDirectory* directory)
    : m_pTable(table), m_pDirectory(directory), m_nClientId(table ? table->NextClientId() : 0) {}

// Item watchers and pending symbol requests point back at this object: they
// go with it, so a late value or record finds nobody.
CHorseData::~CHorseData() {
  // Compared with the current table before use, so a pointer to a table that has since been
  // replaced is not followed. The directory below is handled the same way.
  if (m_pTable && GetQuoteItemTable() == m_pTable) m_pTable->RemoveClient(m_nClientId);
  if (m_pDirectory && GetSymbolDirectory() == m_pDirectory) m_pDirectory->CancelRequests(m_nClientId);
}

int CHorseData::GetSubscriberCount() const {
  size_t n = 0;
  for (const auto& [number, list] : m_subscribers) n += list.size();
  return static_cast<int>(n);
}

int CHorseData::GetItemSubscriptionCount() const {
  size_t n = 0;
  for (const auto& [group, subs] : m_groups) n += subs.size();
  return static_cast<int>(n);
}

// The returned pointer is borrowed and stays valid until the watcher is removed, even when the
// list grows, because the list holds pointers. With reuseEqual it may differ from the watcher
// passed in, which is then already freed.
CWatcher* CHorseData::AddSubscriber(int64_t number, std::unique_ptr<CWatcher> watcher, bool reuseEqual) {
  if (!watcher) return nullptr;
  auto& list = m_subscribers[number];
  if (reuseEqual) {
    for (const auto& w : list)
      if (w->IsEqual(*watcher)) return w.get();  // the new one goes with the unique_ptr
  }
  list.push_back(std::move(watcher));
  return list.back().get();
}

bool CHorseData::RemoveSubscriber(int64_t number, const CWatcher& probe) {
  auto it = m_subscribers.find(number);
  if (it == m_subscribers.end()) return false;
  auto& list = it->second;
  auto w = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p->IsEqual(probe); });
  if (w == list.end()) return false;
  // During a notification the watcher being removed may be the one whose method is running, so it
  // is parked in m_retired instead of being freed under its own call.
  if (m_nNotifyDepth > 0)
    m_retired.push_back(std::move(*w));
  else
    w->reset();
  list.erase(w);
  // HasSubscribers and HasAnySubscriber test only for the presence of a map entry, so an empty
  // list must not stay behind.
  if (list.empty()) m_subscribers.erase(it);
  return true;
}

bool CHorseData::HasSubscribers(int64_t number) const { return m_subscribers.count(number) != 0; }

void CHorseData::Notify(int64_t number, const std::string& keyText, uint16_t fieldId, int updateKind,
                        const std::string& text) {
  auto it = m_subscribers.find(number);
  if (it == m_subscribers.end()) return;
  // Works from a snapshot, since a call may add or remove watchers and invalidate iterators into
  // the list. A watcher added meanwhile is not called in this round.
  std::vector<CWatcher*> targets;
  for (const auto& w : it->second) targets.push_back(w.get());
  ++m_nNotifyDepth;
  for (CWatcher* w : targets) {
    // A watcher removed by an earlier call of this loop is skipped.
    auto now = m_subscribers.find(number);
    if (now == m_subscribers.end()) break;
    const auto& list = now->second;
    // Comparing addresses is enough because removed watchers stay allocated until the outermost
    // notification ends, so a new watcher cannot reuse the address of one in the snapshot.
    if (std::none_of(list.begin(), list.end(), [&](const auto& p) { return p.get() == w; })) continue;
    w->OnItemValue(keyText, fieldId, updateKind, text);
  }
  // Notifications can nest; only the outermost frees the retired watchers, as outer loops may
  // still be inside one of them.
  if (--m_nNotifyDepth == 0) m_retired.clear();
}

CSymbolRecord* CHorseData::FindSymbol(const std::string& code) const {
  if (!m_pDirectory) return nullptr;
  CSymbolRecord* record = m_pDirectory->Find(code);
  // A refused symbol leaves an incomplete record without an item id behind:
  // its offsets would name somebody else's items.
  return record && record->IsComplete() ? record : nullptr;
}

void CHorseData::WatchRecord(int64_t group, int32_t itemId, uint16_t key1, uint16_t key2) {
  // Creates the group even when there is no table, so IsGroupSubscribed answers true from here on.
  auto& subs = m_groups[group];
  if (!m_pTable) return;
  ItemSub sub;
  sub.itemId = itemId;
  sub.key1 = key1;
  sub.key2 = key2;
  subs.push_back(sub);
  m_pTable->WatchItem(itemId, std::make_unique<CHorseWatcher>(m_nClientId, this, key1, key2));
}

// Works as WatchRecord does, but names the item by code and field id. The `field` mark tells
// Unsubscribe which of the two table calls undoes it.
void CHorseData::WatchFieldItem(int64_t group, const std::string& code, int fieldId, uint16_t key1, uint16_t key2) {
  auto& subs = m_groups[group];
  if (!m_pTable) return;
  ItemSub sub;
  sub.field = true;
  sub.code = code;
  sub.fieldId = fieldId;
  sub.key1 = key1;
  sub.key2 = key2;
  subs.push_back(sub);
  m_pTable->WatchField(code, fieldId, std::make_unique<CHorseWatcher>(m_nClientId, this, key1, key2));
}

void CHorseData::Unsubscribe(const ItemSub& sub) {
  if (!m_pTable) return;
  // Rebuilt from the same client id, owner and keys as the watcher given to the table, which is
  // why each ItemSub stores both keys.
  const CHorseWatcher probe(m_nClientId, this, sub.key1, sub.key2);
  if (sub.field)
    m_pTable->UnwatchField(sub.code, sub.fieldId, probe);
  else
    m_pTable->UnwatchItem(sub.itemId, probe);
}

void CHorseData::ReleaseGroup(int64_t group) {
  auto it = m_groups.find(group);
  if (it == m_groups.end()) return;
  // The list is moved out and the group erased before the first unsubscribe, so the group already
  // counts as released and no map iterator is held during the table calls.
  const std::vector<ItemSub> subs = std::move(it->second);
  m_groups.erase(it);
  for (const ItemSub& s : subs) Unsubscribe(s);
}

// Each pass erases the group it releases, so the loop starts again from the first remaining one
// until the map is empty.
void CHorseData::ReleaseAllGroups() {
  while (!m_groups.empty()) ReleaseGroup(m_groups.begin()->first);
}

void CHorseData::RequestSymbol(const std::string& code, uint16_t key1, uint16_t key2) {
  if (!m_pDirectory) return;
  // The watcher carries this object's client id, the one the destructor passes to CancelRequests.
  m_pDirectory->RequestSymbol(code, std::make_unique<CHorseWatcher>(m_nClientId, this, key1, key2));
}

int CHorseWatcher::OnItemValue(const std::string& itemText, uint16_t fieldId, int updateKind,
                               const std::string& value) {
  return m_pOwner ? m_pOwner->OnItemValue(m_nKey1, m_nKey2, itemText, fieldId, updateKind, value) : 0;
}

// The record itself is not passed on; the owner learns only which keys are ready and can look the
// symbol up with FindSymbol.
int CHorseWatcher::OnItemRecord(CSymbolRecord*) {
  if (m_pOwner) m_pOwner->OnSymbolReady(m_nKey1, m_nKey2);
  return 0;
}

bool CHorseWatcher::IsEqual(const CWatcher& other) const {
  // A watcher of another type gives null here and so is never equal. The owner is not compared,
  // only the base part and both keys.
  const auto* o = dynamic_cast<const CHorseWatcher*>(&other);
  return o && CWatcher::IsEqual(other) && o->m_nKey1 == m_nKey1 && o->m_nKey2 == m_nKey2;
}
