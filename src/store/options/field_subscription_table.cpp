/*
 * Lets the subscribers to a symbol's fields share one watch on the symbol's record text. Watch
 * files watchers by symbol code and field id, and a symbol's first field also puts a
 * COptionWatcher on the record's item; some field ids go straight to the item table instead. New
 * record text comes back through COptionWatcher to OnRecordValue, which compares it with the
 * previous text and hands the changed pieces to DecodeField. NotifyField stores a field's text and
 * calls its watchers. These may add or remove subscriptions while being called, so removed objects
 * are parked until the outermost Scope ends.
 */
#include "store/options/field_subscription_table.h"

#include <cstdio>

#include "platform/format.h"
#include "store/common/run_state.h"
#include "store/fields/field_set.h"
#include "store/items/quote_item_table.h"
#include "store/options/two_char_number.h"
#include "store/symbols/symbol_record.h"

namespace {

// Not owned: nothing here deletes the table, and the pointer is null until
// SetFieldSubscriptionTable is called. Whoever sets it must reset it before the table is
// destroyed.
CFieldSubscriptionTable* g_pFieldSubscriptionTable = nullptr;

// The text of a whole-record item: '#' and the item id in nine digits.
std::string RecordItemText(int32_t itemId) {
  char text[32];
  // Item 1234 gives "#000001234". The precision is a minimum, so a ten-digit id is written in
  // full. OnRecordValue compares this text with the incoming item name, so both must have the same
  // format.
  std::snprintf(text, sizeof text, "#%.9ld", static_cast<long>(itemId));
  return text;
}

}  // namespace

CFieldSubscriptionTable* GetFieldSubscriptionTable() { return g_pFieldSubscriptionTable; }
void SetFieldSubscriptionTable(CFieldSubscriptionTable* table) { g_pFieldSubscriptionTable = table; }

// ---------------------------------------------------------------------------
// COptionWatcher

COptionWatcher::COptionWatcher(int32_t clientId, const CFieldSubscriptionTable& table, uint16_t subscriptionId,
                               uint16_t fieldId)
    : CWatcher(clientId), m_nSubscriptionId(subscriptionId), m_nFieldId(fieldId), m_table(table.m_pAnchor) {}

// Null in two cases: the anchor is gone along with the table, or the table's destructor has
// already cleared the pointer inside it. Callers must test the result, because the item table can
// hold this watcher longer than the table lives.
CFieldSubscriptionTable* COptionWatcher::GetTable() const {
  const auto anchor = m_table.lock();
  return anchor ? *anchor : nullptr;
}

int COptionWatcher::OnItemValue(const std::string& itemText, uint16_t fieldId, int updateKind,
                                const std::string& value) {
  CFieldSubscriptionTable* table = GetTable();
  if (!table) return 0;
  // Nothing of this watcher is touched after the call: the table may detach
  // (and so delete) it while decoding.
  return table->OnRecordValue(m_nSubscriptionId, m_nFieldId, itemText, fieldId, updateKind, value);
}

// Returns 1 only when the table accepted the record, which needs a complete one; see
// OnRecordEvent.
int COptionWatcher::OnItemRecord(CSymbolRecord* record) {
  CFieldSubscriptionTable* table = GetTable();
  if (!table) return 0;
  return table->OnRecordEvent(record, m_nSubscriptionId, m_nFieldId) ? 1 : 0;
}

// ReleaseSymbol relies on this to find its watcher through a temporary with the same client,
// subscription and field ids. The table reference takes no part in the comparison.
bool COptionWatcher::IsEqual(const CWatcher& other) const {
  if (!CWatcher::IsEqual(other)) return false;
  const auto* o = dynamic_cast<const COptionWatcher*>(&other);
  return o != nullptr && o->m_nSubscriptionId == m_nSubscriptionId && o->m_nFieldId == m_nFieldId;
}

std::string COptionWatcher::GetDebugName() const {
  char text[64];
  std::snprintf(text, sizeof text, "COptionWatcher(%d,%u)", static_cast<int>(GetClientId()),
                static_cast<unsigned>(m_nSubscriptionId));
  return text;
}

// ---------------------------------------------------------------------------
// Table

// Keeps removed watchers, entries and maps alive while subscribers are being
// called, and frees them when the outermost operation ends.
class CFieldSubscriptionTable::Scope {
 public:
  // The depth counts nested operations: a subscriber that calls Unwatch from inside NotifyField
  // raises it from 1 to 2, and the inner Scope then frees nothing.
  explicit Scope(CFieldSubscriptionTable& table) : m_table(table) { ++m_table.m_nNotifyDepth; }
  ~Scope() { m_table.EndNotify(); }

 private:
  CFieldSubscriptionTable& m_table;
};

CFieldSubscriptionTable::CFieldSubscriptionTable()
    : CFieldSubscriptionTable(GetQuoteItemTable(), GetSymbolDirectory()) {}

// Both pointers may be null. Without a directory FindRecord finds nothing, so Watch refuses every
// symbol; without an item table no record text is requested.
CFieldSubscriptionTable::CFieldSubscriptionTable(CQuoteItemTable* items, CSymbolDirectory* directory)
    : m_pItems(items), m_pDirectory(directory), m_pAnchor(std::make_shared<CFieldSubscriptionTable*>(this)) {
  // The table is itself a client of the item table. This id goes into each COptionWatcher it
  // creates, and the probe in ReleaseSymbol must carry the same one to match.
  if (m_pItems) m_nClientId = m_pItems->NextClientId();
}

// The anchor is cleared before anything is torn down, so a COptionWatcher still held by the item
// table finds no table and returns 0 instead of calling into a half-destroyed object.
CFieldSubscriptionTable::~CFieldSubscriptionTable() {
  *m_pAnchor = nullptr;
  RemoveAll();
  m_subscriptions.clear();
}

// Decides who keeps the watcher: 143 and 300 go to the item table, 144 stays here. Watch and
// Unwatch must use the same test, or a watcher would be looked for where it was never stored.
bool CFieldSubscriptionTable::IsItemTableField(uint16_t fieldId) {
  return fieldId == 141 || fieldId == 142 || fieldId == 143 || fieldId == 175 || fieldId == 189 || fieldId >= 256;
}

CSymbolRecord* CFieldSubscriptionTable::FindRecord(const std::string& code) const {
  return m_pDirectory ? m_pDirectory->Find(code) : nullptr;
}

// Parks the watcher instead of deleting it, as it may be the one whose callback is running. Call
// the Discard functions inside a Scope; without one the object stays parked until some later Scope
// ends.
void CFieldSubscriptionTable::Discard(std::unique_ptr<CWatcher> watcher) {
  if (watcher) m_deadWatchers.push_back(std::move(watcher));
}

void CFieldSubscriptionTable::Discard(std::unique_ptr<CFieldEntry> entry) {
  if (!entry) return;
  // Tells a NotifyField loop still working on this entry to stop. The flag can be read after
  // removal because the entry is only parked.
  entry->removed = true;
  m_deadEntries.push_back(std::move(entry));
}

void CFieldSubscriptionTable::Discard(std::unique_ptr<FieldMap> map) {
  if (!map) return;
  // A whole map can go while one of its entries is being notified, so each entry is marked, not
  // just the map.
  for (auto& [id, entry] : *map) {
    if (entry) entry->removed = true;
  }
  m_deadMaps.push_back(std::move(map));
}

// Frees the parked objects only when the depth returns to zero. They die with the local lists at
// the end of the function.
void CFieldSubscriptionTable::EndNotify() {
  if (--m_nNotifyDepth > 0) return;
  // Taken out first: a destructor that calls back finds consistent lists.
  auto watchers = std::move(m_deadWatchers);
  auto entries = std::move(m_deadEntries);
  auto maps = std::move(m_deadMaps);
  m_deadWatchers.clear();
  m_deadEntries.clear();
  m_deadMaps.clear();
}

// Returns 0 when all 65535 ids are held. Zero is never handed out after a wrap because Watch,
// ReleaseSymbol and FindSubscriptionId read it as "no subscription". With 65535 just issued, 1
// still held and 2 free, the next call returns 2.
uint16_t CFieldSubscriptionTable::TakeSubscriptionId() {
  // Ids wrap from 65535 to 1; one still held by a subscribed symbol is
  // passed over, or its record values would be decoded for both symbols.
  for (int tries = 0; tries < 65535; ++tries) {
    const uint16_t id = m_nNextSubscriptionId;
    m_nNextSubscriptionId = id == 65535 ? 1 : static_cast<uint16_t>(id + 1);
    if (m_subscriptions.count(id) == 0) return id;
  }
  return 0;
}

// Takes ownership of the watcher whatever the result. False means that the watcher is null, the
// symbol is unknown or refused, no subscription id is free, or a matching watcher is already
// stored for the field. The watcher can receive its first value before this returns.
bool CFieldSubscriptionTable::Watch(const std::string& code, uint16_t fieldId, std::unique_ptr<CWatcher> watcher) {
  if (!watcher) return false;
  Scope scope(*this);

  CSymbolRecord* record = FindRecord(code);
  if (!record) {
    Discard(std::move(watcher));
    return false;
  }
  size_t end = code.size();
  while (end > 0 && IsCSpace(code[end - 1])) --end;
  // Trailing blanks do not count: for "XYZO12 " the end is 6 and the character at index 3 is 'O',
  // so the code is refused.
  if (end >= 3 && code[end - 3] == 'O') {
    Discard(std::move(watcher));
    return false;
  }
  // The item table files fields under the record's own code, while the maps here are keyed by the
  // code as the caller passed it. Unwatch follows the same split.
  const std::string recordCode = record->GetCode();
  const int32_t itemId = record->GetItemId();

  if (IsItemTableField(fieldId)) {
    if (m_pItems) {
      m_pItems->WatchField(recordCode, fieldId, std::move(watcher));
    } else {
      Discard(std::move(watcher));
    }
    return true;
  }

  auto symbol = m_symbols.find(code);
  if (symbol == m_symbols.end()) {
    // The id is taken before any map is changed, so running out of ids leaves nothing to undo.
    const uint16_t subscriptionId = TakeSubscriptionId();
    if (subscriptionId == 0) {
      Discard(std::move(watcher));
      return false;
    }
    auto entry = std::make_unique<CFieldEntry>();
    entry->watchers.push_back(std::move(watcher));
    auto map = std::make_unique<FieldMap>();
    map->emplace(fieldId, std::move(entry));
    m_symbols[code] = std::move(map);
    // ReleaseSymbol keeps the old record text. A symbol subscribed again must start from empty
    // text, or OnRecordValue would find its fields unchanged and not decode them for the new
    // watcher.
    m_records[code].clear();
    // Must be in place before WatchItem below: the text pushed from there reaches OnRecordValue,
    // which drops values whose subscription id is not listed here.
    m_subscriptions[subscriptionId] = code;
    // The item table pushes the record's current text at once, which decodes
    // it for the new subscriber.
    auto optionWatcher = std::make_unique<COptionWatcher>(m_nClientId, *this, subscriptionId, 0);
    if (m_pItems) m_pItems->WatchItem(itemId, std::move(optionWatcher));
    return true;
  }

  FieldMap& fields = *symbol->second;
  auto found = fields.find(fieldId);
  if (found != fields.end()) {
    CFieldEntry& entry = *found->second;
    for (const auto& stored : entry.watchers) {
      if (stored->Matches(*watcher)) {
        Discard(std::move(watcher));
        return false;
      }
    }
    // The raw pointer is taken before the move empties the unique_ptr. It stays good through the
    // call even if the watcher removes itself, since the Scope delays deletion.
    CWatcher* added = watcher.get();
    entry.watchers.push_back(std::move(watcher));
    // A late subscriber gets the last text at once, with update kind 0, and does not wait for the
    // next change.
    added->OnItemValue(code, fieldId, 0, entry.lastText);
    return true;
  }

  auto entry = std::make_unique<CFieldEntry>();
  entry->watchers.push_back(std::move(watcher));
  fields.emplace(fieldId, std::move(entry));
  // The first value comes from the stored record, for this field only.
  std::string chars;
  FieldIdToChars(code, fieldId, chars);
  for (const char c : chars) {
    // The single blank is a marker telling ExtractFieldText to read the stored record. The same
    // piece is then passed as new and old text, as the record itself has not changed.
    const std::string text = ExtractFieldText(code, static_cast<unsigned char>(c), " ");
    DecodeField(code, static_cast<unsigned char>(c), text, 0, text, fieldId, std::string(), std::string());
  }
  return true;
}

// Drops a symbol whose last field is gone, together with its watch on the record's item. The
// caller must hold a Scope and supply the item id.
void CFieldSubscriptionTable::ReleaseSymbol(const std::string& code, int32_t itemId) {
  auto symbol = m_symbols.find(code);
  if (symbol != m_symbols.end()) {
    Discard(std::move(symbol->second));
    m_symbols.erase(symbol);
  }
  const uint16_t subscriptionId = FindSubscriptionId(code);
  if (subscriptionId == 0) return;
  if (m_pItems) {
    // Must equal the watcher made in Watch and OnRecordEvent, including field id 0, or the item
    // table would not recognise it.
    const COptionWatcher probe(m_nClientId, *this, subscriptionId, 0);
    m_pItems->UnwatchItem(itemId, probe);
  }
  // Erased last, so the id cannot be issued again while the item watcher is still being removed.
  m_subscriptions.erase(subscriptionId);
}

// Removes every watcher of the field that matches the key. True means the symbol is known and the
// field is one kept here, even if nothing matched; fields of the item table give false.
bool CFieldSubscriptionTable::Unwatch(const std::string& code, uint16_t fieldId, const CWatcher& key) {
  Scope scope(*this);
  CSymbolRecord* record = FindRecord(code);
  if (!record) return false;
  if (IsItemTableField(fieldId)) {
    if (m_pItems) m_pItems->UnwatchField(record->GetCode(), fieldId, key);
    return false;
  }
  const int32_t itemId = record->GetItemId();
  auto symbol = m_symbols.find(code);
  if (symbol == m_symbols.end()) return true;

  FieldMap& fields = *symbol->second;
  auto found = fields.find(fieldId);
  if (found != fields.end()) {
    auto& watchers = found->second->watchers;
    for (auto it = watchers.begin(); it != watchers.end();) {
      if ((*it)->Matches(key)) {
        // Moved out before the erase, so the vector drops an empty slot and the watcher itself
        // survives until the Scope ends.
        Discard(std::move(*it));
        it = watchers.erase(it);
      } else {
        ++it;
      }
    }
    if (watchers.empty()) {
      Discard(std::move(found->second));
      fields.erase(found);
    }
  }
  if (fields.empty()) ReleaseSymbol(code, itemId);
  return true;
}

// Removes a client's watchers from the fields kept here; those that Watch passed on to the item
// table are not visited.
void CFieldSubscriptionTable::RemoveClient(int32_t clientId) {
  if (!AreDataManagersReady()) return;
  Scope scope(*this);
  // ReleaseSymbol erases from m_symbols, so the loop runs over copied codes and looks each one up
  // again.
  std::vector<std::string> codes;
  codes.reserve(m_symbols.size());
  for (const auto& [code, fields] : m_symbols) codes.push_back(code);

  for (const std::string& code : codes) {
    auto symbol = m_symbols.find(code);
    if (symbol == m_symbols.end() || !symbol->second) continue;
    CSymbolRecord* record = FindRecord(code);
    if (!record) continue;
    const int32_t itemId = record->GetItemId();
    FieldMap& fields = *symbol->second;
    for (auto field = fields.begin(); field != fields.end();) {
      auto& watchers = field->second->watchers;
      for (auto it = watchers.begin(); it != watchers.end();) {
        if ((*it)->GetClientId() == clientId) {
          Discard(std::move(*it));
          it = watchers.erase(it);
        } else {
          ++it;
        }
      }
      if (watchers.empty()) {
        Discard(std::move(field->second));
        field = fields.erase(field);
      } else {
        ++field;
      }
    }
    if (fields.empty()) ReleaseSymbol(code, itemId);
  }
}

// The texts are taken by value so that they outlive the watcher that delivered them, which a
// subscriber may cause to be removed during decoding.
int CFieldSubscriptionTable::OnRecordValue(uint16_t subscriptionId, uint16_t /*fieldId*/, std::string itemText,
                                           uint16_t /*itemFieldId*/, int updateKind, std::string value) {
  Scope scope(*this);
  auto subscription = m_subscriptions.find(subscriptionId);
  if (subscription == m_subscriptions.end() || subscription->second.empty()) return 0;
  // Copied because a subscriber may release the symbol, which erases the subscription this text
  // lives in.
  const std::string code = subscription->second;
  const CSymbolRecord* record = FindRecord(code);
  // A record of another instrument's item (a watcher left on an item whose
  // id has been given to another symbol since) is not this symbol's data.
  if (record && !itemText.empty() && itemText != RecordItemText(record->GetItemId())) return 0;

  std::string& stored = m_records[code];
  const std::string previous = std::move(stored);
  // The new text is stored before decoding, so anything that reads the stored record during the
  // callbacks sees the current one. The reference is not used after this point.
  stored = value;

  const std::string layout = record ? record->GetFieldChars() : std::string();
  const std::string chars = GetSymbolFieldChars(code);
  std::string ids;
  BuildFieldIdList(code, chars, ids);
  for (const char c : chars) {
    const int feedChar = static_cast<unsigned char>(c);
    std::string newText = ExtractFromLayout(layout, feedChar, value);
    std::string oldText = ExtractFromLayout(layout, feedChar, previous);
    // Old and new record are cut with the same layout, and a piece with equal text is skipped.
    // After a first subscription the previous text is empty, so each piece that has text counts as
    // changed.
    if (newText != oldText) {
      DecodeField(code, static_cast<uint16_t>(feedChar), std::move(newText), updateKind, std::move(oldText), 0, chars,
                  ids);
    }
  }
  return 0;
}

// Puts a COptionWatcher on the item of a completed record under the same subscription id, so its
// text reaches OnRecordValue for the same symbol. An incomplete record is left alone.
bool CFieldSubscriptionTable::OnRecordEvent(CSymbolRecord* record, uint16_t subscriptionId, uint16_t /*fieldId*/) {
  if (!record || !record->IsComplete()) return false;
  if (m_pItems) {
    m_pItems->WatchItem(record->GetItemId(), std::make_unique<COptionWatcher>(m_nClientId, *this, subscriptionId, 0));
  }
  return true;
}

// Ids below 128 give empty text, and so does a field kept here that has no entry, because values
// are held only for subscribed fields.
std::string CFieldSubscriptionTable::GetFieldValue(const std::string& code, uint16_t fieldId) {
  if (fieldId < 128) return {};
  if (IsItemTableField(fieldId) && fieldId < 256) {
    if (!m_pItems) return {};
    // Read the item that Watch made: it is kept under the record's code.
    const CSymbolRecord* record = FindRecord(code);
    return m_pItems->GetFieldText(record ? record->GetCode() : code, fieldId);
  }
  auto symbol = m_symbols.find(code);
  if (symbol == m_symbols.end()) return {};
  auto field = symbol->second->find(fieldId);
  if (field == symbol->second->end()) return {};
  return field->second->lastText;
}

void CFieldSubscriptionTable::NotifyField(const std::string& code, uint16_t fieldId, const std::string& text,
                                          int updateKind) {
  auto symbol = m_symbols.find(code);
  if (symbol == m_symbols.end()) return;
  auto field = symbol->second->find(fieldId);
  if (field == symbol->second->end()) return;
  CFieldEntry* entry = field->second.get();
  // Stored before the calls, so a subscriber that asks GetFieldValue, or a watcher added
  // meanwhile, gets the new text.
  entry->lastText = text;
  if (entry->watchers.size() == 1) {
    // The common case needs no snapshot.
    Scope scope(*this);
    entry->watchers.front()->OnItemValue(code, fieldId, updateKind, text);
    return;
  }
  // A subscriber may add or remove watchers and so invalidate iterators, hence the loop over
  // copied pointers. A watcher added during the round is not among them; Watch has already given
  // it the new text.
  std::vector<CWatcher*> targets;
  targets.reserve(entry->watchers.size());
  for (const auto& w : entry->watchers) targets.push_back(w.get());
  // The texts are copied: a subscriber may drop the entry they live in.
  const std::string codeCopy = code;
  const std::string textCopy = text;
  Scope scope(*this);
  for (CWatcher* target : targets) {
    // A subscriber may detach others while being called: skip the ones gone.
    if (entry->removed) break;
    bool present = false;
    for (const auto& w : entry->watchers) {
      // Only addresses are compared. Removed watchers are parked by the Scope, so a new one cannot
      // reuse an old address and be called by mistake.
      if (w.get() == target) {
        present = true;
        break;
      }
    }
    if (present) target->OnItemValue(codeCopy, fieldId, updateKind, textCopy);
  }
}

std::string CFieldSubscriptionTable::GetSymbolFieldChars(const std::string& code) const {
  const CSymbolRecord* record = FindRecord(code);
  if (!record) return {};
  const std::string& layout = record->GetFieldChars();
  std::string chars;
  // The layout has two leading characters, then groups of three: a field character and a
  // two-character number. "xx1aa2bb" gives "12".
  for (size_t p = 2; p < layout.size(); p += 3) chars += layout[p];
  return chars;
}

// Cuts one field out of a record; the first group with the character decides. Each number is a
// start offset, and a field ends just before the next group's start. If in "xx1aa2bb" aa reads as
// 0 and bb as 8, a 12-character record gives '1' offsets 0 to 7 and '2' offsets 8 to 11.
std::string CFieldSubscriptionTable::ExtractFromLayout(const std::string& layout, int feedChar,
                                                       const std::string& working) {
  const std::string_view view(layout);
  for (size_t p = 2; p + 2 < layout.size(); p += 3) {
    if (static_cast<unsigned char>(layout[p]) != feedChar) continue;
    int start = -1;
    if (!ParseTwoCharNumber(view.substr(p + 1), start)) return {};
    long end;
    // True when a complete next group follows; the last field runs to the end of the record.
    if (p + 6 <= layout.size()) {
      int next = -1;
      if (!ParseTwoCharNumber(view.substr(p + 4), next)) return {};
      end = static_cast<long>(next) - 1;
    } else {
      end = static_cast<long>(working.size()) - 1;
    }
    // A field reaching past the end of a short record gives empty text, not a shortened piece.
    if (end <= start || end >= static_cast<long>(working.size())) return {};
    const std::string_view piece =
        std::string_view(working).substr(static_cast<size_t>(start), static_cast<size_t>(end - start + 1));
    size_t first = 0;
    size_t last = piece.size();
    while (first < last && IsCSpace(piece[first])) ++first;
    while (last > first && IsCSpace(piece[last - 1])) --last;
    std::string text;
    text.reserve(last - first);
    for (size_t i = first; i < last; ++i) {
      const char c = piece[i];
      // Brackets and slashes are dropped wherever they stand: " (12/3) " becomes "123".
      if (c != '(' && c != ')' && c != '\\' && c != '/') text += c;
    }
    return text;
  }
  return {};
}

std::string CFieldSubscriptionTable::ExtractFieldText(const std::string& code, int feedChar,
                                                      const std::string& recordText) const {
  const CSymbolRecord* record = FindRecord(code);
  if (!record) return {};
  // A single blank selects the stored record, which gives empty text if nothing has arrived yet.
  // Other text is cut as passed in.
  if (recordText == " ") {
    auto stored = m_records.find(code);
    if (stored == m_records.end() || stored->second.empty()) return {};
    return ExtractFromLayout(record->GetFieldChars(), feedChar, stored->second);
  }
  return ExtractFromLayout(record->GetFieldChars(), feedChar, recordText);
}

// Lists the field characters from which Watch fetches a field's first value, limited to those the
// symbol's layout carries. firstOf takes the first one available, so its order is a preference;
// eachOf takes all that are available. For 129, a symbol with both 1 and 9 gives "1", and one with
// only 9 gives "9".
void CFieldSubscriptionTable::FieldIdToChars(const std::string& code, uint16_t fieldId, std::string& out) const {
  const std::string chars = GetSymbolFieldChars(code);
  auto has = [&chars](char c) { return chars.find(c) != std::string::npos; };
  // Appends c when the symbol carries it; true when it does.
  auto add = [&](char c) {
    if (!has(c)) return false;
    AddUniqueChar(out, static_cast<unsigned char>(c));
    return true;
  };
  auto firstOf = [&](std::initializer_list<char> list) {
    for (const char c : list) {
      if (add(c)) return true;
    }
    return false;
  };
  auto eachOf = [&](std::initializer_list<char> list) {
    for (const char c : list) add(c);
  };
  // 1 and then 2, when the symbol carries 1.
  auto bidAndAsk = [&] {
    // Without 1 nothing is added, even if the symbol carries 2.
    if (!has('1')) return false;
    eachOf({'1', '2'});
    return true;
  };

  switch (fieldId) {
    case 129: firstOf({'1', '9'}); break;
    case 130: firstOf({'2', '9'}); break;
    case 131:
      if (!add('9')) bidAndAsk();
      break;
    case 132:
      if (!firstOf({'M', '9'})) bidAndAsk();
      break;
    case 133: firstOf({'3', 'L', 'H'}); break;
    case 134:
    case 135:
    case 136:
    case 137:
    case 170:
    case 171:
    case 172:
    case 173:
    case 174: firstOf({'3', 'H', 'L', '1', '9'}); break;
    case 138: add('$'); break;
    case 139:
    case 140:
      // The symbol's own Y or Z is enough. Otherwise 0 or P is needed along with a second source:
      // a symbol with P, 1 and 2 but no Y, Z, 0 or 3 gives "P12".
      if (add(fieldId == 139 ? 'Y' : 'Z')) break;
      if (firstOf({'0', 'P'})) {
        if (!add('3')) bidAndAsk();
      }
      break;
    case 144: add('4'); break;
    case 145: add('5'); break;
    case 146: eachOf({'4', '5'}); break;
    case 147: firstOf({'6', 'N', 'V'}); break;
    case 148: firstOf({'N', 'E'}); break;
    case 149:
    case 150: add('|'); break;
    case 151: add('!'); break;
    case 152: add('@'); break;
    case 153: firstOf({'P', '0'}); break;
    case 154: firstOf({'P', 'O'}); break;
    case 155: firstOf({'V', 'X', 'I'}); break;
    case 156:
      // With '{' present only '<' is added to it; the other characters are a fallback. Case 157
      // follows the same pattern.
      if (add('{'))
        add('<');
      else
        eachOf({'A', 'B', 'U', '<'});
      break;
    case 157:
      if (add('}'))
        add('>');
      else
        eachOf({'C', 'D', 'U', '>'});
      break;
    case 158: eachOf({'(', '['}); break;
    case 159: eachOf({')', ']'}); break;
    case 160: eachOf({'"', 'X'}); break;
    case 162: firstOf({'3', '1'}); break;
    case 163: firstOf({'3', '2'}); break;
    case 164: eachOf({'(', ')', 'A', 'C'}); break;
    case 165: eachOf({'(', ')', 'B', 'D'}); break;
    case 166: eachOf({'(', ')', '<', '>'}); break;
    case 167:
    case 168: eachOf({'<', '>', '[', ']'}); break;
    case 169: add('S'); break;
    case 176: add('q'); break;
    case 177:
    case 178:
    case 179: add('r'); break;
    case 180:
    case 181:
    case 182: add('s'); break;
    case 183: add('t'); break;
    case 184: add('^'); break;
    case 185: add('_'); break;
    case 186: add('`'); break;
    case 187: add('J'); break;
    case 188: add('K'); break;
    case 190: firstOf({'7', ';'}); break;
    default:
      // Maps 191 to 'a' up to 206 to 'p'. Other unlisted ids add nothing, so Watch has no first
      // value to decode for them.
      if (fieldId >= 191 && fieldId <= 206) add(static_cast<char>('a' + (fieldId - 191)));
      break;
  }
}

// Searches by value because the map is keyed by id; 0 means the symbol has no subscription.
uint16_t CFieldSubscriptionTable::FindSubscriptionId(const std::string& code) const {
  for (const auto& [id, subscribed] : m_subscriptions) {
    if (subscribed == code) return id;
  }
  return 0;
}

// The maps are parked, not freed, so a subscriber may cause this while being called; the removed
// marks then end the running NotifyField loop.
void CFieldSubscriptionTable::RemoveAll() {
  Scope scope(*this);
  for (auto& [code, fields] : m_symbols) Discard(std::move(fields));
  m_symbols.clear();
  m_records.clear();
}

// Counts only watchers kept here, so fields handed to the item table give 0.
size_t CFieldSubscriptionTable::GetWatcherCount(const std::string& code, uint16_t fieldId) const {
  auto symbol = m_symbols.find(code);
  if (symbol == m_symbols.end()) return 0;
  auto field = symbol->second->find(fieldId);
  return field == symbol->second->end() ? 0 : field->second->watchers.size();
}

// The text remains available after the symbol is released, until Watch subscribes it anew or
// RemoveAll clears it.
std::string CFieldSubscriptionTable::GetStoredRecord(const std::string& code) const {
  auto stored = m_records.find(code);
  return stored == m_records.end() ? std::string() : stored->second;
}
