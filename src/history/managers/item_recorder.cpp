/*
 * Records timed samples of quote values for clients. The list holds the recorders and, for each
 * client and trimmed symbol, one subscription whose watchers sit on the quote item or option
 * tables. A pushed value goes from the watcher through a shared anchor to the list, which turns
 * the watcher id into a client id and offers the value to that client's recorders; each recorder
 * then checks symbol and value itself. Server time adds a marker to every recorder. Attaching can
 * call back into the list, so entries and fields are stored before a watcher is attached and taken
 * out before one is detached.
 */
#include "history/managers/item_recorder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "history/managers/live_bars.h"
#include "history/managers/manager_common.h"
#include "platform/trim.h"
#include "store/common/run_state.h"
#include "store/fields/field_set.h"
#include "store/items/quote_item_table.h"
#include "store/options/field_subscription_table.h"
#include "store/symbols/symbol_record.h"

namespace {

CItemRecorderList* g_pItemRecorderList = nullptr;

// Entries and subscriptions are both keyed by this trimmed text, so spellings that trim to the
// same text share one subscription.
std::string KeyOf(const std::string& symbol) { return std::string(TrimQuoteText(symbol)); }

}  // namespace

CItemRecorderList* GetItemRecorderList() { return g_pItemRecorderList; }
void SetItemRecorderList(CItemRecorderList* list) { g_pItemRecorderList = list; }

// ---------------------------------------------------------------------------
// Samples

CSampleTime CSampleTime::FromKey(const CTimeKey& key, int32_t ms) {
  CSampleTime t;
  t.year = static_cast<int16_t>(key.year);
  t.month = static_cast<int16_t>(key.month);
  t.day = static_cast<int16_t>(key.day);
  t.hour = static_cast<int16_t>(key.hour);
  t.minute = static_cast<int16_t>(key.minute);
  t.second = static_cast<int16_t>(key.second);
  t.milliseconds = static_cast<int16_t>(ms);
  // A negative weekday is stored as 0, so no sample carries a negative dayOfWeek.
  const int dow = key.DayOfWeek();
  t.dayOfWeek = static_cast<int16_t>(dow < 0 ? 0 : dow);
  return t;
}

int32_t CItemSampleArray::Add(CItemSample sample) {
  // A full array of 100 asks for 12 more places, an empty one for 4, and from 8192 samples on the
  // step stays at 1024. Growing moves the samples, so pointers from GetAt do not outlive it.
  if (m_samples.size() == m_samples.capacity()) {
    // Grow by an eighth, at least 4 and at most 1024 elements.
    const size_t step = std::clamp<size_t>(m_samples.size() / 8, 4, 1024);
    m_samples.reserve(m_samples.size() + step);
  }
  m_samples.push_back(std::move(sample));
  return static_cast<int32_t>(m_samples.size() - 1);
}

void CItemSampleArray::SetSize(int32_t size) {
  // A negative size leaves the array as it is. A smaller size drops samples from the end, a larger
  // one appends default samples.
  if (size < 0) return;
  m_samples.resize(static_cast<size_t>(size));
}

bool CItemSampleArray::SetAtGrow(int32_t index, CItemSample sample) {
  if (index < 0) return false;
  // Writing index 5 into an array of 2 makes it 6 long, with default samples at 2 to 4.
  if (static_cast<size_t>(index) >= m_samples.size()) m_samples.resize(static_cast<size_t>(index) + 1);
  m_samples[static_cast<size_t>(index)] = std::move(sample);
  return true;
}

const CItemSample* CItemSampleArray::GetAt(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_samples.size()) return nullptr;
  return &m_samples[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------------------
// CItemRecorder

CItemRecorder::CItemRecorder(int32_t clientId, uint16_t tag, uint16_t tag2, std::string symbol, int32_t periodType)
    : CNullWatcher(clientId), m_nPeriodType(periodType), m_nTag(tag), m_nTag2(tag2), m_strSymbol(std::move(symbol)) {}

bool CItemRecorder::IsSame(const CItemRecorder& other) const {
  // Symbol and period type are left out, so a client can move a recorder to another symbol under
  // the same tags: AddRecorder then replaces the old one.
  return GetClientId() == other.GetClientId() && m_nTag == other.m_nTag && m_nTag2 == other.m_nTag2;
}

// Returns 0 when the value was recorded and -1 when it was refused. The sample keeps the text, not
// the number: "1,234.5" is stored as "1234.5".
int CItemRecorder::OnItemValue(const std::string& symbol, uint16_t fieldId, int /*updateKind*/,
                               const std::string& value) {
  const std::string_view trimmed = TrimQuoteText(value);
  if (trimmed.empty()) return -1;
  std::string text(trimmed);
  RemoveCommas(text);
  double v = 0;
  // Zero is refused along with text that is no number, because the limit is the smallest positive
  // normal double.
  if (!ParseQuoteNumber(text, v) || std::fabs(v) <= std::numeric_limits<double>::min()) return -1;
  if (TrimQuoteText(symbol) != TrimQuoteText(m_strSymbol)) return -1;
  int32_t ms = 0;
  const CTimeKey now = EstimateServerNow(ms);
  m_samples.Add(CItemSample{CSampleTime::FromKey(now, ms), fieldId, std::move(text)});
  return 0;
}

void CItemRecorder::AddTimeMarker() {
  // Field id 0 with an empty text marks the sample as a time marker; OnItemValue refuses empty
  // texts, so it never stores such a text.
  m_samples.Add(CItemSample{CSampleTime::FromKey(GetServerClock().serverTime, 0), 0, std::string()});
}

// ---------------------------------------------------------------------------
// CItemRecorderListWatcher

int CItemRecorderListWatcher::OnItemValue(const std::string& itemText, uint16_t fieldId, int updateKind,
                                          const std::string& value) {
  // Values pushed on attach are not trades; open interest is taken however
  // it comes.
  if (updateKind != 1 && updateKind != 2 && fieldId != kFieldOpenInterest) return 0;
  // The lock fails once the list has let go of the anchor. While another caller still holds it,
  // the null written by the list's destructor gives the same answer, so both are tested.
  std::shared_ptr<CItemRecorderList*> anchor = m_list.lock();
  if (!anchor || !*anchor) return 0;
  (*anchor)->OnSubscriptionValue(GetClientId(), itemText, fieldId, updateKind, value);
  return 0;
}

int CItemRecorderListWatcher::OnConnectState(int state) {
  if (state != kStateServerTime) return 0;
  std::shared_ptr<CItemRecorderList*> anchor = m_list.lock();
  if (anchor && *anchor) (*anchor)->OnServerTime();
  return 0;
}

bool CItemRecorderListWatcher::IsEqual(const CWatcher& other) const {
  // The anchor is not compared, so a probe made from an id and an empty anchor equals the attached
  // watcher. The destructor and Unwatch rely on this.
  return dynamic_cast<const CItemRecorderListWatcher*>(&other) != nullptr && other.GetClientId() == GetClientId();
}

std::string CItemRecorderListWatcher::GetDebugName() const {
  return "CItemRecorderListWatcher(" + std::to_string(GetClientId()) + ")";
}

// ---------------------------------------------------------------------------
// CItemRecorderList

CItemRecorderList::CItemRecorderList(CWatcherList* list)
    : m_pList(list), m_pAnchor(std::make_shared<CItemRecorderList*>(this)) {
  if (m_pList) {
    // The id is kept because the destructor needs it to build the matching probe.
    m_nListClientId = m_pList->NextClientId();
    m_pList->Add(std::make_unique<CItemRecorderListWatcher>(m_nListClientId, m_pAnchor));
  }
}

CItemRecorderList::~CItemRecorderList() {
  if (m_pList) m_pList->Remove(CItemRecorderListWatcher(m_nListClientId, {}));
  // Watchers left on quote items find no list from now on.
  *m_pAnchor = nullptr;
  // A list installed later in its place stays installed.
  if (g_pItemRecorderList == this) g_pItemRecorderList = nullptr;
}

int32_t CItemRecorderList::NewWatcherId() {
  // An id of the subscription's own: detaching it never takes the view's own
  // watchers of the same items with it.
  CQuoteItemTable* items = GetQuoteItemTable();
  return items ? items->NextClientId() : NextClientId();
}

CItemRecorderList::CSubscription* CItemRecorderList::FindSubscription(int32_t clientId, const std::string& key) {
  // The result points into the container. Look it up again after a call that may add or erase
  // subscriptions.
  for (auto& s : m_subscriptions)
    if (s.clientId == clientId && s.key == key) return &s;
  return nullptr;
}

bool CItemRecorderList::IsWatching(int32_t clientId, const std::string& symbol) const {
  const std::string key = KeyOf(symbol);
  for (const auto& s : m_subscriptions)
    if (s.clientId == clientId && s.key == key) return !s.fields.empty();
  return false;
}

std::vector<uint16_t> CItemRecorderList::GetWatchedFields(int32_t clientId, const std::string& symbol) const {
  std::vector<uint16_t> out;
  const std::string key = KeyOf(symbol);
  for (const auto& s : m_subscriptions) {
    if (s.clientId != clientId || s.key != key) continue;
    for (const auto& f : s.fields) out.push_back(f.fieldId);
  }
  return out;
}

void CItemRecorderList::EnsureSubscription(int32_t clientId, const std::string& key, const std::string& watchCode,
                                           int32_t periodType) {
  // An existing subscription keeps its first watch code and the fields it has; a further recorder
  // can only add fields. So a recorder of period type 3 joining one of type 5 adds open interest,
  // and the reverse order takes nothing away.
  CSubscription* sub = FindSubscription(clientId, key);
  if (!sub) {
    CSubscription made;
    made.clientId = clientId;
    made.key = key;
    made.watchCode = watchCode;
    made.watcherId = NewWatcherId();
    m_subscriptions.push_back(std::move(made));
    sub = &m_subscriptions.back();
  }
  CSymbolFieldSet set(sub->watchCode);
  const CSymbolRecord* record = set.GetRecord();
  const bool option = record && record->GetTypeLetter() == 'O';
  std::vector<uint16_t> wanted;
  // Bid stands in when the symbol has no last price, without a test of its own.
  wanted.push_back(set.HasFieldId(kFieldLast) ? kFieldLast : kFieldBid);
  if (set.HasFieldId(kFieldCumVolume)) wanted.push_back(kFieldCumVolume);
  if (set.HasFieldId(kFieldCumTurnover)) wanted.push_back(kFieldCumTurnover);
  if (set.HasFieldId(kFieldOpenInterest) && periodType <= 4) wanted.push_back(kFieldOpenInterest);

  // Copies: watching pushes values synchronously, which may reach this list.
  const int32_t watcherId = sub->watcherId;
  const std::string code = sub->watchCode;
  for (uint16_t field : wanted) {
    // Watching the previous field may have added or removed subscriptions, so the pointer is
    // fetched anew and the work ends if this one is gone.
    sub = FindSubscription(clientId, key);
    if (!sub) return;
    const bool have =
        std::any_of(sub->fields.begin(), sub->fields.end(), [&](const CWatchedField& f) { return f.fieldId == field; });
    if (have) continue;
    // For an option, cumulative turnover still goes through the quote item table, the other fields
    // through the option table.
    const bool viaOptions = option && field != kFieldCumTurnover;
    auto watcher = std::make_unique<CItemRecorderListWatcher>(watcherId, m_pAnchor);
    if (viaOptions) {
      CFieldSubscriptionTable* options = GetFieldSubscriptionTable();
      // The field stays unlisted, so the next AddRecorder for this client and symbol tries it
      // again.
      if (!options) continue;
      // Listed before Watch is called: a callback then sees the field as watched and can detach
      // it, and sub is not touched after the call.
      sub->fields.push_back({field, true});
      options->Watch(code, field, std::move(watcher));
    } else {
      CQuoteItemTable* items = GetQuoteItemTable();
      if (!items) continue;
      sub->fields.push_back({field, false});
      items->WatchField(code, field, std::move(watcher));
    }
  }
}

void CItemRecorderList::Unwatch(CSubscription& sub) {
  const CItemRecorderListWatcher probe(sub.watcherId, {});
  std::vector<CWatchedField> fields;
  // The fields are taken out first, so a nested call on the same subscription finds nothing left
  // to detach.
  fields.swap(sub.fields);
  for (const auto& f : fields) {
    if (f.viaOptionTable) {
      if (CFieldSubscriptionTable* options = GetFieldSubscriptionTable())
        options->Unwatch(sub.watchCode, f.fieldId, probe);
    } else if (CQuoteItemTable* items = GetQuoteItemTable()) {
      items->UnwatchField(sub.watchCode, f.fieldId, probe);
    }
  }
}

void CItemRecorderList::ReleaseIfUnused(int32_t clientId, const std::string& key) {
  // Recorders of one client on one symbol share the subscription, which stays until the last of
  // them is gone.
  for (const auto& e : m_entries)
    if (e.recorder->GetClientId() == clientId && e.key == key) return;
  for (auto it = m_subscriptions.begin(); it != m_subscriptions.end(); ++it) {
    if (it->clientId != clientId || it->key != key) continue;
    // Moved out and erased before detaching, so the call out works on a local object and the
    // iterator is no longer needed.
    CSubscription sub = std::move(*it);
    m_subscriptions.erase(it);
    Unwatch(sub);
    return;
  }
}

void CItemRecorderList::AddRecorder(std::unique_ptr<CItemRecorder> recorder, const std::string& symbol) {
  if (!recorder) return;
  const std::string& code = symbol.empty() ? recorder->GetSymbol() : symbol;
  const std::string key = KeyOf(code);
  // Read now, because recorder is null once it has moved into the entry.
  const int32_t clientId = recorder->GetClientId();
  const int32_t periodType = recorder->GetPeriodType();
  std::string replacedKey;
  bool replaced = false;
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (!it->recorder->IsSame(*recorder)) continue;
    replacedKey = it->key;
    replaced = true;
    // The replaced recorder goes together with its samples.
    m_entries.erase(it);
    break;
  }
  // The entry must exist before subscribing, or open interest pushed on attach would find no
  // recorder.
  m_entries.push_back(CEntry{std::move(recorder), key});
  EnsureSubscription(clientId, key, code, periodType);
  // A replaced recorder of another symbol gives its items back.
  if (replaced && replacedKey != key) ReleaseIfUnused(clientId, replacedKey);
}

void CItemRecorderList::RemoveRecorder(const CItemRecorder& probe, const std::string& /*symbol*/) {
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (!it->recorder->IsSame(probe)) continue;
    const int32_t clientId = it->recorder->GetClientId();
    // Copied before the erase, since ReleaseIfUnused needs the key the recorder was filed under.
    const std::string key = it->key;
    m_entries.erase(it);
    ReleaseIfUnused(clientId, key);
    return;
  }
}

int CItemRecorderList::CancelClient(int32_t clientId) {
  const size_t before = m_entries.size();
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                 [&](const CEntry& e) { return e.recorder->GetClientId() == clientId; }),
                  m_entries.end());
  // All of the client's subscriptions leave the list before the first is detached, so a callback
  // cannot upset this loop. The return value counts recorders, not subscriptions.
  std::vector<CSubscription> released;
  for (auto it = m_subscriptions.begin(); it != m_subscriptions.end();) {
    if (it->clientId == clientId) {
      released.push_back(std::move(*it));
      it = m_subscriptions.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& sub : released) Unwatch(sub);
  return static_cast<int>(before - m_entries.size());
}

CItemSampleArray* CItemRecorderList::FindSamples(const CItemRecorder& probe) {
  for (auto& e : m_entries)
    if (e.recorder->IsSame(probe)) return &e.recorder->GetSamples();
  return nullptr;
}

int CItemRecorderList::DispatchValue(const std::string& symbol, uint16_t fieldId, int updateKind,
                                     const std::string& value, int32_t clientId) {
  int recorded = 0;
  for (auto& e : m_entries) {
    if (e.recorder->GetClientId() != clientId) continue;
    // A client's recorders of other symbols refuse the value themselves. Two recorders of the same
    // symbol each store a copy, giving 2.
    if (e.recorder->OnItemValue(symbol, fieldId, updateKind, value) == 0) ++recorded;
  }
  return recorded;
}

void CItemRecorderList::OnSubscriptionValue(int32_t watcherId, const std::string& symbol, uint16_t fieldId,
                                            int updateKind, const std::string& value) {
  for (const auto& s : m_subscriptions) {
    // Each subscription draws its own watcher id, so the first match is the one meant. After a
    // release the id matches nothing and a late value is dropped.
    if (s.watcherId != watcherId) continue;
    const int32_t clientId = s.clientId;
    DispatchValue(symbol, fieldId, updateKind, value, clientId);
    return;
  }
}

void CItemRecorderList::OnServerTime() {
  // Markers go to every recorder, whatever its client or symbol.
  for (auto& e : m_entries) e.recorder->AddTimeMarker();
}
