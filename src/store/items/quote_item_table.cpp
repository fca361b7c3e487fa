#include "store/items/quote_item_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/format.h"
#include "platform/strings.h"
#include "platform/trim.h"
#include "store/common/market_delay.h"
#include "store/common/run_state.h"
#include "store/fields/field_ids.h"
#include "store/fields/field_set.h"
#include "store/items/derived_common.h"
#include "store/symbols/symbol_record.h"

namespace {

CQuoteItemTable* g_pQuoteItemTable = nullptr;

std::vector<std::unique_ptr<CWatcher>>& Graveyard() {
  static std::vector<std::unique_ptr<CWatcher>> doomed;
  return doomed;
}

// The fields a composite (or the effective gearing) prepares besides itself.
const int* SubFieldsOf(int fieldId) {
  static const int kEffectiveGearing[] = {kFieldGearing, kFieldGearingFactor, 0};
  static const int kShareValue[] = {kFieldLast, kFieldShares, 0};
  static const int kDayRange[] = {kFieldHigh, kFieldLow, 0};
  static const int kDayRangePercent[] = {kFieldHigh, kFieldLow, kFieldPreviousClose, 0};
  switch (fieldId) {
    case kFieldEffectiveGearing: return kEffectiveGearing;
    case kFieldShareValue: return kShareValue;
    case kFieldDayRange: return kDayRange;
    case kFieldDayRangePercent: return kDayRangePercent;
    default: return nullptr;
  }
}

// Fields computed here from others: never requested from the server.
bool IsComputedField(int fieldId) { return SubFieldsOf(fieldId) != nullptr; }

std::string ItemIdText(int32_t itemId) { return FormatC("#%.9ld", static_cast<long>(itemId)); }

// Contract month text of a futures code ("Mar 27" / "03-27"); false when the
// code does not end in a month letter and a year digit.
bool ContractMonthText(const std::string& code, std::string& out) {
  size_t end = code.size();
  while (end > 0 && IsBlank(code[end - 1])) --end;
  if (end < 2) return false;
  const char letter = code[end - 2];
  const char digit = code[end - 1];
  const char* pos = letter ? std::strchr(kFuturesMonthLetters, letter) : nullptr;
  if (!pos || digit < '0' || digit > '9') return false;
  const int month = static_cast<int>(pos - kFuturesMonthLetters) + 1;
  const CTimeKey& user = GetServerClock().userTime;
  const int yy = user.year >= 0 ? user.year % 100 : 0;
  int year = digit - '0';
  while (year < yy) year += 10;
  if (year < 0 || year > 99) return false;
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const int lang = GetUiLanguage();
  if (lang == 2 || lang == 3)
    out = FormatC("%02d-%.2d", month, year);
  else
    out = FormatC("%s %.2d", kMonths[month - 1], year);
  return true;
}

}  // namespace

CQuoteItemTable* GetQuoteItemTable() { return g_pQuoteItemTable; }
void SetQuoteItemTable(CQuoteItemTable* table) { g_pQuoteItemTable = table; }

// ---------------------------------------------------------------------------
// CWatcherArray

CWatcherArray::~CWatcherArray() {
  CWatcher** data = Data();
  for (uint32_t i = 0; i < m_nSize; ++i) delete data[i];
  if (m_nCapacityShift > kInlineShift) std::free(m_pHeap);
}

void CWatcherArray::Append(std::unique_ptr<CWatcher> watcher) {
  // Each watcher is a window's or a client's object: this many on one item
  // cannot be reached short of exhausting the memory.
  if (m_nSize == kMaxSize) throw std::length_error("too many watchers of one item");
  if (m_nSize == Capacity()) {
    const size_t cap = size_t{Capacity()} * 2;
    auto* grown = static_cast<CWatcher**>(std::malloc(cap * sizeof(CWatcher*)));
    if (!grown) throw std::bad_alloc();
    std::memcpy(grown, Data(), m_nSize * sizeof(CWatcher*));
    if (m_nCapacityShift > kInlineShift) std::free(m_pHeap);
    m_pHeap = grown;
    ++m_nCapacityShift;
  }
  Data()[m_nSize] = watcher.release();
  ++m_nSize;
}

std::unique_ptr<CWatcher> CWatcherArray::Take(size_t i) {
  CWatcher** data = Data();
  CWatcher* w = data[i];
  data[i] = nullptr;
  return std::unique_ptr<CWatcher>(w);
}

void CWatcherArray::Compact() {
  CWatcher** data = Data();
  uint32_t out = 0;
  for (uint32_t i = 0; i < m_nSize; ++i)
    if (data[i]) data[out++] = data[i];
  m_nSize = out;
}

void CWatcherArray::TakeAll(std::vector<std::unique_ptr<CWatcher>>& out) {
  CWatcher** data = Data();
  for (uint32_t i = 0; i < m_nSize; ++i)
    if (data[i]) out.emplace_back(data[i]);
  m_nSize = 0;
}

// ---------------------------------------------------------------------------
// CQuoteItem

namespace {

// Items live side by side in the slot blocks; the store makes and purges
// them by the ten thousand. (Plain heap objects under the address sanitizer,
// so it still sees every item and every use after free.)
#if defined(__SANITIZE_ADDRESS__)
#define CV_ITEM_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CV_ITEM_BLOCKS 0
#endif
#endif
#ifndef CV_ITEM_BLOCKS
#define CV_ITEM_BLOCKS 1
#endif
constexpr bool kBlockItems = CV_ITEM_BLOCKS != 0;
#undef CV_ITEM_BLOCKS

}  // namespace

// ---------------------------------------------------------------------------
// CItemSlots

void CItemSlots::Resize(int count) {
  const size_t n = static_cast<size_t>(std::max(count, 0));
  if (n <= m_items.size()) return;
  m_items.resize(n, nullptr);
  m_blocks.resize((n + (size_t{1} << kBlockShift) - 1) >> kBlockShift);
}

void CItemSlots::BlockFree::operator()(unsigned char* p) const {
  ::operator delete[](p, std::align_val_t{kBlockAlign});
}

CQuoteItem* CItemSlots::Make(int slot, const std::string& key, int fieldId) {
  Destroy(slot);
  CQuoteItem*& cell = m_items[static_cast<size_t>(slot)];
  if (!kBlockItems) {
    cell = new CQuoteItem(key, fieldId);
    return cell;
  }
  auto& block = m_blocks[static_cast<size_t>(slot) >> kBlockShift];
  if (!block)
    block.reset(static_cast<unsigned char*>(
        ::operator new[](sizeof(CQuoteItem) << kBlockShift, std::align_val_t{kBlockAlign})));
  cell = ::new (block.get() + OffsetInBlock(static_cast<size_t>(slot))) CQuoteItem(key, fieldId);
  return cell;
}

static_assert(sizeof(CQuoteItem) == 64 && alignof(CQuoteItem) == 8, "an item fills one cache line");

void CItemSlots::Prefetch(int slot) const {
  const size_t s = static_cast<size_t>(slot);
  const char* p;
  if (!kBlockItems) {
    p = reinterpret_cast<const char*>(m_items[s]);
    if (!p) return;
  } else {
    // A block is there for every slot whose item was ever made; the lines of
    // an empty slot are harmless to ask for.
    const unsigned char* block = m_blocks[s >> kBlockShift].get();
    if (!block) return;
    p = reinterpret_cast<const char*>(block) + OffsetInBlock(s);
  }
  // An item is one line: the blocks start on a line, and the items of a
  // block follow one another without gaps.
  __builtin_prefetch(p);
  if (!kBlockItems) __builtin_prefetch(p + sizeof(CQuoteItem) - 1);  // heap items start anywhere
}

void CItemSlots::Destroy(int slot) {
  CQuoteItem*& cell = m_items[static_cast<size_t>(slot)];
  CQuoteItem* item = cell;
  if (!item) return;
  cell = nullptr;  // emptied first, as a watcher's destructor may look
  if (!kBlockItems)
    delete item;
  else
    item->~CQuoteItem();
}

void CItemSlots::Clear() {
  for (size_t i = 0; i < m_items.size(); ++i) Destroy(static_cast<int>(i));
  m_blocks.clear();
}

CQuoteItem::~CQuoteItem() {
  if (s_nActiveWalks > 0 && m_watchers.Size() > 0) {
    std::vector<std::unique_ptr<CWatcher>> doomed;
    m_watchers.TakeAll(doomed);
    Bury(doomed);
  }
}

void CQuoteItem::Bury(std::vector<std::unique_ptr<CWatcher>>& doomed) {
  for (auto& w : doomed) Graveyard().push_back(std::move(w));
  s_bBuried = !Graveyard().empty();
}

void CQuoteItem::TidyAfterWalk() {
  if (m_nNotifyDepth == 0 && m_bHasGaps) Compact();
  while (s_nActiveWalks == 0 && !Graveyard().empty()) {
    std::vector<std::unique_ptr<CWatcher>> doomed;
    doomed.swap(Graveyard());
    doomed.clear();  // a destructor may detach more; loop until quiet
  }
  s_bBuried = !Graveyard().empty();
}

void CQuoteItem::Compact() {
  m_watchers.Compact();
  m_bHasGaps = 0;
}

void CQuoteItem::CallWatchers(int updateKind) {
  const size_t count = m_watchers.Size();  // watchers attached during the walk wait for the next value
  BeginWalk();
  for (size_t i = 0; i < count; ++i) {
    CWatcher* w = m_watchers.Get(i);
    if (w) w->OnItemValue(*m_pKey, static_cast<uint16_t>(m_nFieldId), updateKind, m_strValue);
  }
  EndWalk();
}

void CQuoteItem::PushToLastWatcher(const std::string& value) {
  if (m_watchers.Size() == 0 || !m_watchers.Get(m_watchers.Size() - 1)) return;
  CWatcher* w = m_watchers.Get(m_watchers.Size() - 1);
  const std::string copy = value;  // the callback may change the item
  BeginWalk();
  w->OnItemValue(*m_pKey, static_cast<uint16_t>(m_nFieldId), 0, copy);
  EndWalk();
}

int CQuoteItem::AddWatcher(std::unique_ptr<CWatcher> watcher) {
  if (!watcher) return 0;
  m_watchers.Append(std::move(watcher));
  return 1;
}

template <typename Pred>
int CQuoteItem::RemoveIf(Pred pred) {
  int removed = 0;
  std::vector<std::unique_ptr<CWatcher>> doomed;  // deleted after the loop: the probe may be among them
  for (size_t i = m_watchers.Size(); i-- > 0;) {
    CWatcher* w = m_watchers.Get(i);
    if (!w || !pred(*w)) continue;
    doomed.push_back(m_watchers.Take(i));
    ++removed;
  }
  if (removed == 0) return 0;
  if (m_nNotifyDepth > 0)
    m_bHasGaps = 1;
  else
    Compact();
  if (s_nActiveWalks > 0) Bury(doomed);
  return removed;
}

int CQuoteItem::RemoveWatcher(const CWatcher& probe) {
  return RemoveIf([&](const CWatcher& w) { return w.Matches(probe); });
}

int CQuoteItem::RemoveClientWatchers(int32_t clientId) {
  return RemoveIf([&](const CWatcher& w) { return w.GetClientId() == clientId; });
}

int CQuoteItem::CountWatchersWithGaps() const {
  int n = 0;
  for (size_t i = 0; i < m_watchers.Size(); ++i) n += m_watchers.Get(i) != nullptr;
  return n;
}

// ---------------------------------------------------------------------------
// CQuoteItemTable: construction, keys, slots

CQuoteItemTable::CQuoteItemTable(CSymbolDirectory* directory, int firstCapacity, int secondCapacity)
    : m_pDirectory(directory) {
  m_nCapacity[0] = 0;
  m_nCapacity[1] = 0;
  const int want[2] = {firstCapacity > 0 ? std::min(firstCapacity, kMaxCapacity) : kFirstCapacity,
                       secondCapacity > 0 ? std::min(secondCapacity, kMaxCapacity) : kSecondCapacity};
  for (int a = 0; a < 2; ++a) {
    m_nCapacity[a] = want[a];
    m_items[a].Resize(want[a]);
    m_state[a].assign(want[a], kSlotEmpty);
    m_indexEntry[a].assign(want[a], -1);
    m_free[a].Grow(want[a]);
  }
  m_useCounts.assign(m_nCapacity[0], 0);
  m_countdowns.assign(m_nCapacity[0], 0);
  m_holds.assign(m_nCapacity[1], 0);
  m_derivedHolds.resize(m_nCapacity[1]);
  m_nextRefresh = Now() + 1;
}

CQuoteItemTable::~CQuoteItemTable() {
  for (auto& items : m_items) items.Clear();
}

void CQuoteItemTable::SetClock(std::function<std::time_t()> clock) {
  m_clock = std::move(clock);
  m_nextRefresh = Now() + 1;
}

std::string CQuoteItemTable::MakeKey(const std::string& text, int fieldId, int arrayFlag) {
  CItemKeySuffix suffix(fieldId, arrayFlag);
  std::string key = text;
  key.append(suffix.text, suffix.length);
  return key;
}

uint8_t CQuoteItemTable::SlotState(int arrayFlag, int index) const {
  if (arrayFlag < 0 || arrayFlag > 1 || index < 0 || index >= m_nCapacity[arrayFlag]) return kSlotEmpty;
  return m_state[arrayFlag][index] & kSlotStateMask;
}

void CQuoteItemTable::ChangeSlotState(int a, int index, uint8_t state) {
  uint8_t& byte = m_state[a][index];
  const uint8_t cur = byte & kSlotStateMask;
  if (cur == kSlotInUse) --m_nInUse[a];
  if (cur == kSlotRelease) --m_nRelease[a];
  if (state == kSlotInUse) ++m_nInUse[a];
  if (state == kSlotRelease) {
    ++m_nRelease[a];
    // Listed once for the purge, however often it comes and goes meanwhile.
    if (!(byte & kSlotListed)) {
      m_releaseList[a].push_back(index);
      byte |= kSlotListed;
    }
  }
  byte = static_cast<uint8_t>((byte & kSlotListed) | state);
}

CQuoteItem* CQuoteItemTable::GetItem(int arrayFlag, int index) const {
  if (arrayFlag < 0 || arrayFlag > 1 || index < 0 || index >= m_nCapacity[arrayFlag]) return nullptr;
  return m_items[arrayFlag].Get(index);
}

int CQuoteItemTable::GetUseCount(int index) const {
  if (index < 0 || index >= m_nCapacity[0]) return 0;
  return m_useCounts[index];
}

int CQuoteItemTable::GetCountdown(int index) const {
  if (index < 0 || index >= m_nCapacity[0]) return 0;
  return m_countdowns[index];
}

bool CQuoteItemTable::Grow(int a) {
  const int old = m_nCapacity[a];
  const int cap = std::min(old + kGrowStep, kMaxCapacity);
  if (cap <= old) return false;
  m_items[a].Resize(cap);
  m_state[a].resize(cap, kSlotEmpty);
  m_indexEntry[a].resize(cap, -1);
  if (a == kRecordArray) {
    m_useCounts.resize(cap, 0);
    m_countdowns.resize(cap, 0);
  } else {
    m_holds.resize(cap, 0);
    m_derivedHolds.resize(cap);
  }
  m_free[a].Grow(cap);
  m_nCapacity[a] = cap;
  return true;
}

// Record and feed array: grows only while fewer than a step of items wait for
// release, then purges (the server is told to stop sending them). Derived
// array: grows to the largest capacity first, since most of what waits there
// are values computed for fields nobody watches; purged only at the cap.
void CQuoteItemTable::MakeRoom(int a) {
  if (a == kDerivedArray) {
    if (!Grow(a)) PurgeUnusedItems(a);
    return;
  }
  if (m_nRelease[a] < kGrowStep) Grow(a);
  PurgeUnusedItems(a);
}

int CQuoteItemTable::GrowIdItems() { return Grow(kRecordArray) ? m_nCapacity[kRecordArray] : 0; }
int CQuoteItemTable::GrowFieldItems() { return Grow(kDerivedArray) ? m_nCapacity[kDerivedArray] : 0; }

// ---------------------------------------------------------------------------
// Finding and making items

int CQuoteItemTable::FindOrCreateItem(const std::string& text, int fieldId, int arrayFlag) {
  if (arrayFlag != 0 && arrayFlag != 1) return kNoItem;
  if (fieldId < 0 || fieldId > 0xFFFF) return kNoItem;  // field ids are 16-bit
  const int a = arrayFlag;
  int idx = FindKey(text, fieldId, a);
  if (idx >= 0) {
    SetSlotState(a, idx, kSlotInUse);
    if (a == kRecordArray) {
      ++m_useCounts[idx];
      CQuoteItem* item = m_items[a].Get(idx);
      const std::string current = item->GetValue();
      item->BeginWalk();  // the recompute may call watchers that purge
      ComputeDerivedItems(idx, 0, current);
      item->EndWalk();
    }
    return idx;
  }
  return CreateItem(text, fieldId, a);
}

// Makes an item that is not in the table yet.
int CQuoteItemTable::CreateItem(const std::string& text, int fieldId, int a, uint8_t state) {
  if (m_free[a].Empty()) {
    // Full: make room (grow or purge) before giving up.
    MakeRoom(a);
    if (m_free[a].Empty()) return kNoItem;  // full at the largest capacity, nothing to purge
  }
  const int idx = m_free[a].PopSmallest();
  // The next item made takes the next free slot, most likely left cold by a
  // purge: fetch its lines while this one is made and used.
  if (const int next = m_free[a].PeekSmallest(); next >= 0) {
    m_items[a].Prefetch(next);
    __builtin_prefetch(&m_state[a][next]);
    __builtin_prefetch(&m_indexEntry[a][next]);
  }
  // The item takes its key from its index entry, which keeps it while the
  // symbol has items.
  const int entry = m_index.Insert(text, a, fieldId, idx);
  m_indexEntry[a][idx] = entry;
  m_items[a].Make(idx, m_index.TextOfEntry(entry), fieldId);
  ++m_nSlotChanges;
  ++m_nUsed[a];
  SetSlotState(a, idx, a == kDerivedArray ? state : static_cast<uint8_t>(kSlotInUse));
  if (a == kRecordArray) {
    m_useCounts[idx] = 1;
    if (fieldId == kFieldWholeRecord && !text.empty() && text[0] == '#') {
      QueueIdRequest(idx, static_cast<int32_t>(std::strtol(text.c_str() + 1, nullptr, 10)));
    } else if (!IsComputedField(fieldId)) {
      QueueFieldRequest(idx, text, fieldId);
    }
  }
  if (m_nUsed[a] == m_nCapacity[a]) {
    // Pinned: an item made in the release set must outlive the purge.
    CQuoteItem* item = m_items[a].Get(idx);
    item->BeginWalk();
    MakeRoom(a);
    item->EndWalk();
  }
  return idx;
}

// Finds or makes the item of a field together with what it is computed from.
// Holds taken on other items on behalf of the watcher about to be attached
// are appended to `held` (record or feed slots as they are, derived slots as
// ~slot); a feed item's own use count is raised by FindOrCreateItem.
int CQuoteItemTable::PrepareItem(const std::string& symbol, int fieldId, std::vector<int>& held) {
  if (fieldId < 0 || fieldId > 0xFFFF) return kNoItem;
  if (fieldId < kFirstDerivedField) {
    CSymbolRecord* rec = m_pDirectory ? m_pDirectory->Find(symbol) : nullptr;
    CSymbolFieldSet set = CSymbolFieldSet::FromRecord(rec);
    if (!set.HasChar(static_cast<char>(fieldId))) return kNoItem;
    return FindOrCreateItem(symbol, fieldId, kRecordArray);
  }

  const int a = ArrayOfField(fieldId);
  const int idx = FindOrCreateItem(symbol, fieldId, a);
  if (idx < 0) return kNoItem;
  CQuoteItem* item = m_items[a].Get(idx);
  item->BeginWalk();  // pinned: making the sources may purge

  if (const int* subs = SubFieldsOf(fieldId)) {
    for (; *subs; ++subs) {
      const int sub = *subs;
      const int s = PrepareItem(symbol, sub, held);
      if (s < 0) {
        m_bPrepareFailed = true;
        continue;
      }
      if (ArrayOfField(sub) == kDerivedArray) {
        ++m_holds[s];
        SetSlotState(kDerivedArray, s, kSlotInUse);
        held.push_back(~s);
      } else {
        held.push_back(s);  // its use count was raised when it was found or made
      }
    }
  } else if (a == kDerivedArray) {
    std::string chars;
    {
      CSymbolRecord* rec = m_pDirectory ? m_pDirectory->Find(symbol) : nullptr;
      CSymbolFieldSet set = CSymbolFieldSet::FromRecord(rec);
      set.GetSourceChars(fieldId, chars);
    }
    for (char c : chars) {
      const int s = FindOrCreateItem(symbol, static_cast<unsigned char>(c), kRecordArray);
      if (s >= 0)
        held.push_back(s);
      else
        m_bPrepareFailed = true;
    }
  }

  item->EndWalk();
  if (a == kDerivedArray) SetSlotState(a, idx, kSlotInUse);
  return idx;
}

int CQuoteItemTable::PrepareFieldItem(const std::string& symbol, int fieldId) {
  std::vector<int> held;
  m_bPrepareFailed = false;
  const int idx = PrepareItem(symbol, fieldId, held);
  if (idx < 0 || m_bPrepareFailed) {
    // Something it needs could not be made (a full table): give back what
    // was taken and refuse, rather than serve a field that never updates.
    LowerHolds(held.data(), static_cast<int>(held.size()), 1);
    if (idx >= 0) {
      if (ArrayOfField(fieldId) == kRecordArray)
        LowerUse(idx, 1);
      else
        ReleaseIfUnused(idx);
    }
    return kNoItem;
  }
  if (fieldId >= kFirstDerivedField) AdoptHolds(ArrayOfField(fieldId), idx, held);
  return idx;
}

// Every watcher of an item holds the item's list once. A new list (the
// symbol's record arrived or changed since the first watcher) moves the
// existing watchers' holds over to it, so detaching stays exact.
void CQuoteItemTable::HoldList::Assign(const std::vector<int>& entries) {
  Reset();
  if (entries.empty()) return;
  if (entries.size() == 1) {
    m_v = (static_cast<uintptr_t>(static_cast<uint32_t>(entries[0])) << 1) | 1u;
    return;
  }
  int* p = new int[entries.size() + 1];
  p[0] = static_cast<int>(entries.size());
  std::copy(entries.begin(), entries.end(), p + 1);
  m_v = reinterpret_cast<uintptr_t>(p);
}

void CQuoteItemTable::HoldList::Reset() {
  if (m_v && !(m_v & 1u)) delete[] reinterpret_cast<int*>(m_v);
  m_v = 0;
}

int CQuoteItemTable::HoldList::Count() const {
  if (!m_v) return 0;
  if (m_v & 1u) return 1;
  return reinterpret_cast<const int*>(m_v)[0];
}

const int* CQuoteItemTable::HoldList::Data(int& one) const {
  if (!m_v) return nullptr;
  if (m_v & 1u) {
    one = static_cast<int>(static_cast<uint32_t>(m_v >> 1));
    return &one;
  }
  return reinterpret_cast<const int*>(m_v) + 1;
}

bool CQuoteItemTable::HoldList::Equals(const std::vector<int>& entries) const {
  if (Count() != static_cast<int>(entries.size())) return false;
  int one = 0;
  const int* data = Data(one);
  return entries.empty() || std::equal(entries.begin(), entries.end(), data);
}

CQuoteItemTable::HoldList* CQuoteItemTable::FindHolds(int a, int index) {
  if (a == kDerivedArray) return (index >= 0 && index < m_nCapacity[1]) ? &m_derivedHolds[index] : nullptr;
  auto it = m_recordHolds.find(index);
  return it == m_recordHolds.end() ? nullptr : &it->second;
}

CQuoteItemTable::HoldList& CQuoteItemTable::HoldsOf(int a, int index) {
  if (a == kDerivedArray) return m_derivedHolds[index];
  return m_recordHolds[index];
}

void CQuoteItemTable::AdoptHolds(int a, int idx, const std::vector<int>& held) {
  CQuoteItem* item = m_items[a].Get(idx);
  if (!item) return;
  const int k = item->GetWatcherCount();
  HoldList* found = FindHolds(a, idx);
  if (found ? found->Equals(held) : held.empty()) return;
  HoldList& list = HoldsOf(a, idx);
  if (list) {
    int one = 0;
    LowerHolds(list.Data(one), list.Count(), k);
    list.Reset();
  }
  if (held.empty()) return;
  list.Assign(held);
  RaiseHolds(held.data(), static_cast<int>(held.size()), k);
}

void CQuoteItemTable::RaiseHolds(const int* list, int count, int times) {
  if (!list || times <= 0) return;
  for (int i = 0; i < count; ++i) {
    const int e = list[i];
    if (e >= 0) {
      if (e >= m_nCapacity[0] || !m_items[0].Get(e)) continue;
      m_useCounts[e] += times;
      SetSlotState(kRecordArray, e, kSlotInUse);
    } else {
      const int d = ~e;
      if (d >= m_nCapacity[1] || !m_items[1].Get(d)) continue;
      m_holds[d] += times;
      SetSlotState(kDerivedArray, d, kSlotInUse);
    }
  }
}

void CQuoteItemTable::LowerHolds(const int* list, int count, int times) {
  if (!list || times <= 0) return;
  for (int i = 0; i < count; ++i) {
    const int e = list[i];
    if (e >= 0) {
      LowerUse(e, times);
    } else {
      const int d = ~e;
      if (d >= m_nCapacity[1]) continue;
      m_holds[d] = std::max(0, m_holds[d] - times);
      ReleaseIfUnused(d);
    }
  }
}

void CQuoteItemTable::LowerUse(int index, int times) {
  if (index < 0 || index >= m_nCapacity[0] || !m_items[0].Get(index)) return;
  m_useCounts[index] = std::max(0, m_useCounts[index] - times);
  if (m_useCounts[index] == 0) SetSlotState(kRecordArray, index, kSlotRelease);
}

// A derived item is kept while it has watchers or a composite field holds it;
// otherwise it waits for the purge, even when it keeps receiving values.
void CQuoteItemTable::ReleaseIfUnused(int d) {
  CQuoteItem* item = (d >= 0 && d < m_nCapacity[1]) ? m_items[1].Get(d) : nullptr;
  if (!item || item->GetWatcherCount() > 0 || m_holds[d] > 0) return;
  SetSlotState(kDerivedArray, d, kSlotRelease);
}

// ---------------------------------------------------------------------------
// Attaching and detaching

int CQuoteItemTable::WatchItem(int32_t itemId, std::unique_ptr<CWatcher> watcher) {
  if (!watcher) return kNoItem;
  const int idx = FindOrCreateItem(ItemIdText(itemId), kFieldWholeRecord, kRecordArray);
  if (idx < 0) return kNoItem;  // the watcher goes with the unique_ptr
  CQuoteItem* item = m_items[0].Get(idx);
  item->AddWatcher(std::move(watcher));
  ++m_nAttached[0];
  item->BeginWalk();
  item->PushToLastWatcher(item->GetValue());
  ComputeDerivedItems(idx, 0, std::string());
  item->EndWalk();
  return idx;
}

int CQuoteItemTable::UnwatchItem(int32_t itemId, const CWatcher& probe) {
  if (!AreDataManagersReady()) return 1;
  const int idx = FindKey(ItemIdText(itemId), kFieldWholeRecord, kRecordArray);
  if (idx < 0) return 0;
  const int removed = m_items[0].Get(idx)->RemoveWatcher(probe);
  if (removed > 0) AfterDetach(kRecordArray, idx, removed);
  return removed > 0 ? 1 : 0;
}

int CQuoteItemTable::WatchField(const std::string& symbol, int fieldId, std::unique_ptr<CWatcher> watcher) {
  if (!watcher) return kNoItem;
  const int idx = PrepareFieldItem(symbol, fieldId);
  if (idx < 0) return kNoItem;
  const int a = ArrayOfField(fieldId);
  CQuoteItem* item = m_items[a].Get(idx);
  item->AddWatcher(std::move(watcher));
  ++m_nAttached[a];
  item->BeginWalk();
  if (a == kRecordArray) {
    const std::string current = item->GetValue();
    item->PushToLastWatcher(current);
    ComputeDerivedItems(idx, 0, current);
  } else {
    item->PushToLastWatcher(GetFieldItemText(idx));
  }
  item->EndWalk();
  return idx;
}

int CQuoteItemTable::UnwatchField(const std::string& symbol, int fieldId, const CWatcher& probe) {
  if (!AreDataManagersReady()) return 1;
  const int a = ArrayOfField(fieldId);
  const int idx = FindKey(symbol, fieldId, a);
  if (idx < 0) return 0;
  const int removed = m_items[a].Get(idx)->RemoveWatcher(probe);
  if (removed > 0) AfterDetach(a, idx, removed);
  return removed;
}

// Each watcher took one use of its item (and one of everything the item's
// list holds) when it was attached; detaching gives exactly that back.
void CQuoteItemTable::AfterDetach(int a, int idx, int removed) {
  m_nAttached[a] -= removed;
  CQuoteItem* item = m_items[a].Get(idx);
  if (a == kRecordArray) LowerUse(idx, removed);
  if (HoldList* list = FindHolds(a, idx); list && *list) {
    int one = 0;
    LowerHolds(list->Data(one), list->Count(), removed);
    if (item && item->GetWatcherCount() == 0) {
      if (a == kRecordArray)
        m_recordHolds.erase(idx);
      else
        list->Reset();
    }
  }
  if (a == kDerivedArray) ReleaseIfUnused(idx);
}

int CQuoteItemTable::RemoveClient(int32_t clientId) {
  for (int a : {kDerivedArray, kRecordArray}) {
    for (int i = 0; i < m_nCapacity[a]; ++i) {
      if ((m_state[a][i] & kSlotStateMask) == kSlotEmpty) continue;
      CQuoteItem* item = m_items[a].Get(i);
      if (!item) continue;
      const int removed = item->RemoveClientWatchers(clientId);
      if (removed > 0) AfterDetach(a, i, removed);
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Values

std::string CQuoteItemTable::GetItemValue(int index) const {
  const CQuoteItem* item = GetItem(kRecordArray, index);
  return item ? item->GetValue() : std::string();
}

std::string CQuoteItemTable::GetFieldItemText(int index) {
  const CQuoteItem* item = GetItem(kDerivedArray, index);
  if (!item) return std::string();
  const int id = item->GetFieldId();
  if (TextIsStoredValue(id)) return item->GetValue();
  if (id >= kFieldMarket && id <= kFieldFurtherCode && m_pDirectory) {
    if (const CSymbolRecord* rec = m_pDirectory->Find(item->GetKey())) {
      if (id == kFieldMarket) return rec->GetMarketText();
      if (id == kFieldName) return rec->GetName();
      return rec->GetFurtherCode();
    }
  }
  if (id == kFieldContractMonth) {
    std::string month;
    if (ContractMonthText(item->GetKey(), month)) return month;
  }
  return item->GetValue();
}

std::string CQuoteItemTable::GetFieldText(const std::string& symbol, int fieldId) {
  const int a = ArrayOfField(fieldId);
  const int idx = FindKey(symbol, fieldId, a);
  if (idx < 0) return std::string();
  return a == kRecordArray ? GetItemValue(idx) : GetFieldItemText(idx);
}

// The items of one symbol sit wherever their slots fell, so an update that
// reads and writes a dozen of them would wait for each in turn: ask for all
// of them at once and let the fetches overlap.
void CQuoteItemTable::PrefetchSymbolItems(int recordIndex) const {
  const int32_t* slotList = nullptr;
  int recordCount = 0;
  int count = 0;
  // The record item knows its symbol's entry: no hashing of the text.
  const int entry = m_indexEntry[kRecordArray][recordIndex];
  // A server sends the changed fields of a symbol together: the update
  // before, of the same symbol, asked for the same lines, and they are at
  // hand (at worst a later update waits for a line).
  if (entry == m_nPrefetchedEntry) return;
  if (!m_index.SlotsOfEntry(entry, slotList, recordCount, count)) return;
  m_nPrefetchedEntry = entry;
  // The index holds only slots of made items, all within the arrays.
  for (int k = 0; k < recordCount; ++k) m_items[kRecordArray].Prefetch(slotList[k]);
  const int32_t* holds = m_holds.data();
  const uint8_t* states = m_state[kDerivedArray].data();
  for (int k = recordCount; k < count; ++k) {
    const int s = slotList[k];
    // Read by every store of a derived value.
    __builtin_prefetch(holds + s);
    __builtin_prefetch(states + s);
    m_items[kDerivedArray].Prefetch(s);
  }
}

int CQuoteItemTable::SetItemValue(int index, const std::string& value, int updateKind) {
  CQuoteItem* item = GetItem(kRecordArray, index);
  if (!item) return 0;  // a value for a purged or never made item
  m_countdowns[index] = 0;
  const int id = item->GetFieldId();
  if (!FeedsDerivedFields(id)) {
    // Nothing is derived from it (whole records, numbered fields): the
    // previous value is not needed.
    item->SetValue(value, updateKind);
    return 1;
  }
  // Only a feed character's value makes derived values of its symbol.
  if (id != kFieldGearingFactor) PrefetchSymbolItems(index);
  // The old text is taken over, not copied, as the item gets the new one
  // anyway (unless the new one is the item's own text).
  const std::string previous = &value == &item->m_strValue ? value : std::move(item->m_strValue);
  item->BeginWalk();  // kept alive through the watchers and the recompute
  item->SetValue(value, updateKind);
  ComputeDerivedItems(index, updateKind, previous);
  item->EndWalk();
  return 1;
}

void CQuoteItemTable::SetDerivedValue(const std::string& symbol, int fieldId, const std::string& value,
                                      int updateKind) {
  if (ArrayOfField(fieldId) != kDerivedArray) return;
  int idx;
  if (fieldId <= kLastDerivedByteField) {
    idx = FindKey(symbol, fieldId, kDerivedArray);
    if (idx < 0) idx = CreateItem(symbol, fieldId, kDerivedArray, kSlotRelease);  // one lookup, not two
  } else {
    idx = FindOrCreateItem(symbol, fieldId, kDerivedArray);
  }
  if (idx < 0) return;  // table full: the value is dropped
  StoreDerivedAt(idx, value, updateKind);
}

void CQuoteItemTable::MoveDerivedValues(const std::string& symbol, const int* fields, int count, int updateKind) {
  count = std::min(count, kMaxMovedFields);
  for (int i = 0; i < count; ++i)
    if (!IsDerivedByteField(fields[i])) return;
  // One lookup of the symbol finds every item of the chain. The values are
  // read before their own items move, so a purge or a watcher running during
  // the moves cannot cut the chain short.
  int slots[kMaxMovedFields];
  auto findChain = [&] {
    const CSymbolItemIndex::Entry* entry = m_index.EntryOf(symbol);
    for (int i = 0; i < count; ++i) slots[i] = entry ? entry->FindOwn(fields[i]) : kNoItem;
  };
  findChain();
  // Usually every field of the chain has its item and none is watched (the
  // older trades are seldom shown): no watcher can run, so nothing is made or
  // purged meanwhile, and the values move item to item in chain order, each
  // read before its own item takes the next one. From the first field that
  // is missing or watched on, the rest of the chain takes the general way.
  static const std::string kNone;
  const CItemSlots& items = m_items[kDerivedArray];
  int first = 0;
  CQuoteItem* to = count > 0 && slots[0] >= 0 ? items.Get(slots[0]) : nullptr;
  for (; first + 1 < count; ++first) {
    // StoreUnwatched of the next item's value, for an item without watchers.
    if (!to || to->m_watchers.Size() != 0) break;
    const int next = slots[first + 1];
    CQuoteItem* from = next >= 0 ? items.Get(next) : nullptr;
    CQuoteItem::AssignValue(to->m_strValue, from ? from->m_strValue : kNone);
    ReleaseWhenIdle(*to, slots[first]);
    to = from;
  }
  if (first + 1 >= count) return;
  std::string values[kMaxMovedFields];
  for (int i = first + 1; i < count; ++i)
    if (slots[i] >= 0) values[i] = items.Get(slots[i])->GetValue();
  uint64_t seen = m_nSlotChanges;
  for (int i = first; i + 1 < count; ++i) {
    if (seen != m_nSlotChanges) {
      // Items were made or ended meanwhile: the slots found may be stale.
      findChain();
      seen = m_nSlotChanges;
    }
    const std::string& text = values[i + 1];
    int idx = slots[i];
    if (idx < 0) {
      if (text.empty()) continue;
      idx = CreateItem(symbol, fields[i], kDerivedArray, kSlotRelease);
      if (idx < 0) continue;  // table full: the value is dropped
    }
    StoreDerivedAt(idx, text, updateKind);
  }
}

void CQuoteItemTable::SetDerivedSlotValue(int index, const std::string& value, int updateKind) {
  StoreDerivedAt(index, value, updateKind);
}

void CQuoteItemTable::SetNewDerivedValue(const std::string& symbol, int fieldId, const std::string& value) {
  const int idx = CreateItem(symbol, fieldId, kDerivedArray, kSlotRelease);
  if (idx < 0) return;  // full: the value is dropped
  // Nobody watches a new item yet, and it already waits for release: the
  // value is all there is to store.
  m_items[kDerivedArray].Get(idx)->m_strValue = value;
}

void CQuoteItemTable::StoreWatched(int idx, const std::string& value, int updateKind) {
  CQuoteItem* item = m_items[kDerivedArray].Get(idx);
  item->SetValue(value, updateKind);  // its walk over the watchers pins the item meanwhile
  // Its watchers may have detached themselves.
  if (!item->IsBusy() && item->GetWatcherCount() == 0) ReleaseIfUnused(idx);
}

int CQuoteItemTable::SetFieldValue(const std::string& symbol, int fieldChar, const std::string& value, int updateKind) {
  // Only record and feed items take received values.
  if (ArrayOfField(fieldChar) != kRecordArray) return 0;
  const int idx = FindKey(symbol, fieldChar, kRecordArray);
  if (idx < 0) return 0;
  return SetItemValue(idx, value, updateKind);
}

void CQuoteItemTable::StampUpdateTimes(const std::string& symbol, int updateKind, derived::CDerivedContext* context) {
  if (updateKind != 2) return;
  const CServerClock& clock = GetServerClock();
  // Without delays (the usual case) the symbol's market is not needed: no
  // directory lookup on every quote.
  int delay = 0;
  if (const std::string& delayText = GetMarketDelayText(); !delayText.empty()) {
    const CMarketDelayTable& delays = MarketDelaysOf(delayText);
    if (const CSymbolRecord* rec = !delays.IsEmpty() && m_pDirectory ? m_pDirectory->Find(symbol) : nullptr)
      delay = std::max(0, delays.Minutes(rec->GetMarketId()));
  }
  // Every quote of a second gets the same two texts: they are made again
  // only when the clock or the delay moves.
  const UpdateClock key{Now(),
                        clock.localReceipt,
                        clock.serverSecond,
                        clock.serverTime.hour,
                        clock.serverTime.minute,
                        clock.userTime.hour,
                        clock.userTime.minute,
                        delay};
  if (m_updateClock != key) {
    m_updateClock = key;
    long long elapsed = static_cast<long long>(key.now) - static_cast<long long>(key.receipt);
    if (elapsed < 0) elapsed = 0;
    long long seconds = std::max<int32_t>(0, key.serverSecond) + elapsed;
    if (seconds > 59) seconds = 59;
    const int hours[2] = {key.serverHour, key.userHour};
    const int mins[2] = {key.serverMinute, key.userMinute};
    for (int i = 0; i < 2; ++i) {
      int m = std::max<int32_t>(0, hours[i]) % 24 * 60 + std::max<int32_t>(0, mins[i]) % 60;
      if (delay > 0) m = ((m - delay) % 1440 + 1440) % 1440;
      // "%02d:%02d:%02d" of hour, minute and seconds (all within two digits).
      const int parts[3] = {m / 60, m % 60, static_cast<int>(seconds)};
      std::string& t = m_updateTexts[i];
      t.assign(8, ':');
      for (int k = 0; k < 3; ++k) {
        t[k * 3] = static_cast<char>('0' + parts[k] / 10);
        t[k * 3 + 1] = static_cast<char>('0' + parts[k] % 10);
      }
    }
  }
  // A store takes its text before it calls anyone, but a watcher called from
  // the first store may come back here and make the texts again: the second
  // is copied unless the first store called nobody (the usual unwatched time).
  auto store = [&](int fieldId, const std::string& text) {
    if (context)
      context->Store(fieldId, text, 2);
    else
      SetDerivedValue(symbol, fieldId, text, 2);
  };
  if (context && context->StoreQuietly(kFieldTimeGmt, m_updateTexts[0])) {
    store(kFieldTime, m_updateTexts[1]);
    return;
  }
  const std::string local = m_updateTexts[1];
  store(kFieldTimeGmt, m_updateTexts[0]);
  store(kFieldTime, local);
}
