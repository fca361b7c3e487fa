// The in-memory quote model of a connection: record and feed items requested
// from the server, derived items computed locally, and their watchers.
//
// Index rule: item indexes start at 0 and 0 is a valid slot. Every operation
// that can fail to give an item returns kNoItem (-1); callers test `< 0`.
//
// Item pointers (GetItem) are valid only until the next call that can make
// or purge items: FindOrCreateItem, SetDerivedValue, the watch operations and
// anything a watcher callback may do. Keep indexes or texts across such calls.
//
// Use counts are exact: every watcher attached takes one use of its item and
// one of each item the item is computed from (or, for the composite fields,
// made of); detaching it gives exactly those back. A derived item that no
// watcher and no composite field holds waits in the release set, also while
// it keeps receiving computed values, so values nobody watches never fill the
// table: the derived array grows to its largest capacity and then purges them.
#pragma once

#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/fields/field_ids.h"
#include "store/items/item_key_index.h"
#include "store/watchers/watcher.h"

class CSymbolDirectory;
namespace derived {
class CDerivedContext;
}

inline constexpr int kNoItem = -1;

// The watchers of one item: an owning array of pointers in attach order.
// Every item has one, so it is small, and up to two watchers need no
// allocation of their own (a std::vector of owners costs a heap block per
// watched item: several per cent of the store's memory per symbol). Entries
// may be null while a walk over them runs (see CQuoteItem). Its capacity is
// a power of two, kept as its exponent, and its size fits 24 bits: with the
// item's own small fields in its last bytes, an item fills one cache line.
class CWatcherArray {
 public:
  CWatcherArray() : m_inline{nullptr, nullptr} {}
  ~CWatcherArray();
  CWatcherArray(const CWatcherArray&) = delete;
  CWatcherArray& operator=(const CWatcherArray&) = delete;

  size_t Size() const { return m_nSize; }
  CWatcher* Get(size_t i) const { return Data()[i]; }
  void Append(std::unique_ptr<CWatcher> watcher);
  static constexpr uint32_t kMaxSize = (1u << 24) - 1;
  // Hands entry i over to the caller and leaves a null entry.
  std::unique_ptr<CWatcher> Take(size_t i);
  // Drops the null entries, keeping the order.
  void Compact();
  // Hands every watcher over (the array is left empty).
  void TakeAll(std::vector<std::unique_ptr<CWatcher>>& out);

 private:
  static constexpr uint32_t kInline = 2;
  static constexpr uint32_t kInlineShift = 1;  // kInline == 1 << kInlineShift
  uint32_t Capacity() const { return uint32_t{1} << m_nCapacityShift; }
  CWatcher** Data() { return m_nCapacityShift <= kInlineShift ? m_inline : m_pHeap; }
  CWatcher* const* Data() const { return m_nCapacityShift <= kInlineShift ? m_inline : m_pHeap; }

  union {
    CWatcher* m_inline[kInline];
    CWatcher** m_pHeap;
  };
  uint32_t m_nSize : 24 = 0;
  uint32_t m_nCapacityShift : 8 = kInlineShift;
};

class CQuoteItem {
 public:
  // The field id is a 16-bit quote field id. The key is not copied: it must
  // outlive the item (the table's items use the text their index keeps for
  // the symbol while it has items).
  CQuoteItem(const std::string& key, int fieldId)
      : m_nFieldId(static_cast<uint16_t>(fieldId)), m_nNotifyDepth(0), m_bHasGaps(0), m_pKey(&key) {}
  CQuoteItem(std::string&& key, int fieldId) = delete;  // would keep a temporary
  ~CQuoteItem();
  CQuoteItem(const CQuoteItem&) = delete;
  CQuoteItem& operator=(const CQuoteItem&) = delete;

  // Stores the value and calls every attached watcher in attach order.
  // Inline (also from other files): every stored value comes through here.
  [[gnu::always_inline]] void SetValue(const std::string& value, int updateKind) {
    AssignValue(m_strValue, value);
    if (m_watchers.Size() != 0) CallWatchers(updateKind);
  }
  int AddWatcher(std::unique_ptr<CWatcher> watcher);
  int RemoveWatcher(const CWatcher& probe);
  int RemoveClientWatchers(int32_t clientId);
  // Calls the last attached watcher with (text, field id, update kind 0, value):
  // the push a watcher receives when it is attached.
  void PushToLastWatcher(const std::string& value);

  const std::string& GetValue() const { return m_strValue; }
  const std::string& GetKey() const { return *m_pKey; }
  int GetFieldId() const { return m_nFieldId; }
  int GetWatcherCount() const { return m_bHasGaps ? CountWatchersWithGaps() : static_cast<int>(m_watchers.Size()); }
  // True while a walk over the watchers (or the table's own use of the item)
  // is running; such an item is never deleted by a purge.
  bool IsBusy() const { return m_nNotifyDepth > 0; }

 private:
  friend class CQuoteItemTable;
  template <typename Pred>
  int RemoveIf(Pred pred);
  void CallWatchers(int updateKind);
  int CountWatchersWithGaps() const;
  // Most values are short prices that keep their length from one tick to the
  // next: those are copied in place with a few word moves (overlapping, all
  // loads before the stores) instead of a call into the string's assignment.
  [[gnu::always_inline]] static void AssignValue(std::string& to, const std::string& from) {
    if (!CopyInPlace(to, from)) to = from;
  }
  // The word moves of AssignValue; false (nothing done) for other lengths.
  [[gnu::always_inline]] static bool CopyInPlace(std::string& to, const std::string& from) {
    const size_t n = from.size();
    if (n == to.size() && n >= 4 && n <= 16) {
      const char* s = from.data();
      char* d = to.data();
      if (n >= 8) {
        uint64_t head, tail;
        std::memcpy(&head, s, 8);
        std::memcpy(&tail, s + n - 8, 8);
        std::memcpy(d, &head, 8);
        std::memcpy(d + n - 8, &tail, 8);
      } else {
        uint32_t head, tail;
        std::memcpy(&head, s, 4);
        std::memcpy(&tail, s + n - 4, 4);
        std::memcpy(d, &head, 4);
        std::memcpy(d + n - 4, &tail, 4);
      }
      return true;
    }
    return false;
  }
  // Inline: every received value and every watched store takes a walk.
  void BeginWalk() {
    ++m_nNotifyDepth;
    ++s_nActiveWalks;
  }
  void EndWalk() {
    --m_nNotifyDepth;
    --s_nActiveWalks;
    if ((m_nNotifyDepth == 0 && m_bHasGaps) || (s_nActiveWalks == 0 && s_bBuried)) TidyAfterWalk();
  }
  void TidyAfterWalk();
  void Compact();
  // Watchers detached while some walk is running are deleted once no walk
  // runs anywhere: the detached watcher may be the one being called.
  static void Bury(std::vector<std::unique_ptr<CWatcher>>& doomed);
  static inline int s_nActiveWalks = 0;
  static inline bool s_bBuried = false;  // the graveyard holds watchers

  // Packed into one cache line: there are tens of thousands of items, and an
  // update touches a dozen of them. The small fields sit in the last bytes
  // of the watcher array.
  [[no_unique_address]] CWatcherArray m_watchers;
  uint16_t m_nFieldId;
  uint16_t m_nNotifyDepth : 15;
  // Entries are nulled (not erased) while a SetValue walk is running, so a
  // watcher may detach watchers of this item from inside its callback; the
  // walk compacts afterwards and the detached watchers are deleted once no
  // walk is running anywhere.
  uint16_t m_bHasGaps : 1;
  std::string m_strValue;
  // One text for all the items of a symbol, a pointer where a copy each took
  // a quarter of the item.
  const std::string* m_pKey;
};

// The items of one array by slot. Items live in blocks of slots that never
// move, so slot i's item sits at a fixed address and the items made one after
// another (smallest free slots first) sit side by side: a table that makes
// and purges items by the ten thousand reads them in address order instead
// of chasing a free list of scattered blocks. (Plain heap objects under the
// address sanitizer, so it still sees every item and every use after free.)
class CItemSlots {
 public:
  CItemSlots() = default;
  ~CItemSlots() { Clear(); }
  CItemSlots(const CItemSlots&) = delete;
  CItemSlots& operator=(const CItemSlots&) = delete;

  // Room for `count` slots; existing items stay where they are.
  void Resize(int count);
  CQuoteItem* Get(int slot) const { return m_items[static_cast<size_t>(slot)]; }
  // Asks for the cache lines of a slot's item, found from the slot alone (no
  // wait for its entry of m_items) where items sit in blocks.
  void Prefetch(int slot) const;
  // Makes the item of an empty slot (the key is not copied: see CQuoteItem).
  CQuoteItem* Make(int slot, const std::string& key, int fieldId);
  CQuoteItem* Make(int slot, std::string&& key, int fieldId) = delete;
  // Ends the item of a slot (nothing when it is empty).
  void Destroy(int slot);
  // Ends every item.
  void Clear();

 private:
  static constexpr int kBlockShift = 10;  // 1,024 slots a block
  // Where a slot's item sits in its block.
  static size_t OffsetInBlock(size_t slot) { return (slot & ((size_t{1} << kBlockShift) - 1)) * sizeof(CQuoteItem); }
  // Blocks start on a cache line, so that no item spans more lines than its
  // size needs.
  static constexpr std::size_t kBlockAlign = 64;
  struct BlockFree {
    void operator()(unsigned char* p) const;
  };
  std::vector<CQuoteItem*> m_items;  // per slot: its item, or null
  std::vector<std::unique_ptr<unsigned char[], BlockFree>> m_blocks;
};

class CQuoteItemTable : public CWatcherRegistry {
 public:
  enum { kRecordArray = 0, kDerivedArray = 1 };
  static constexpr int kFirstCapacity = 4096;
  static constexpr int kSecondCapacity = 8192;
  static constexpr int kGrowStep = 1024;
  static constexpr int kMaxCapacity = 99999;

  CQuoteItemTable(CSymbolDirectory* directory, int firstCapacity = kFirstCapacity,
                  int secondCapacity = kSecondCapacity);
  ~CQuoteItemTable() override;

  // Clients. The table owns every watcher handed to it, also on failure.
  int WatchItem(int32_t itemId, std::unique_ptr<CWatcher> watcher);
  int UnwatchItem(int32_t itemId, const CWatcher& probe);
  int WatchField(const std::string& symbol, int fieldId, std::unique_ptr<CWatcher> watcher);
  int UnwatchField(const std::string& symbol, int fieldId, const CWatcher& probe);
  int RemoveClient(int32_t clientId);
  std::string GetFieldText(const std::string& symbol, int fieldId);
  int FindField(const std::string& symbol, int fieldId) const {
    return FindKey(symbol, fieldId, ArrayOfField(fieldId));
  }
  // The index entry of a symbol's items, for the many lookups of one update.
  // Null without items. It stays in place for the table's life and is the
  // symbol's while the symbol has items; what it holds changes as they come
  // and go.
  const CSymbolItemIndex::Entry* GetSymbolEntry(const std::string& symbol) const { return m_index.EntryOf(symbol); }
  // SetDerivedValue for a derived item found by its slot (watchers called).
  void SetDerivedSlotValue(int index, const std::string& value, int updateKind);
  // SetDerivedValue for a derived field of the byte range whose item the
  // symbol was just seen not to have: made without a second lookup (and,
  // new, it has no watchers to call).
  void SetNewDerivedValue(const std::string& symbol, int fieldId, const std::string& value);
  // SetDerivedSlotValue where it calls nobody: an unwatched item whose short
  // value keeps its length. False, with nothing done, for any other.
  [[gnu::always_inline]] bool SetDerivedSlotValueQuietly(int index, const std::string& value) {
    CQuoteItem* item = m_items[kDerivedArray].Get(index);
    if (item->m_watchers.Size() != 0 || !CQuoteItem::CopyInPlace(item->m_strValue, value)) return false;
    ReleaseWhenIdle(*item, index);
    return true;
  }

  // Inside the store.
  int FindOrCreateItem(const std::string& text, int fieldId, int arrayFlag);
  int PrepareFieldItem(const std::string& symbol, int fieldId);
  virtual int SetItemValue(int index, const std::string& value, int updateKind);
  void SetDerivedValue(const std::string& symbol, int fieldId, const std::string& value, int updateKind);
  // Moves the values of a chain of derived fields of one symbol one place
  // along, in chain order: fields[i] takes the value fields[i + 1] had before
  // the move (the last field keeps its own). An empty value moved into a field
  // without an item makes no item. The values move as stored (for fields
  // whose text comes from the symbol's record, GetFieldText differs). At most
  // kMaxMovedFields fields, all of the derived array's byte range.
  static constexpr int kMaxMovedFields = 16;
  void MoveDerivedValues(const std::string& symbol, const int* fields, int count, int updateKind);
  virtual int SetFieldValue(const std::string& symbol, int fieldChar, const std::string& value, int updateKind);
  std::string GetItemValue(int index) const;
  std::string GetFieldItemText(int index);
  // Whether GetFieldItemText of a derived field is its item's value as
  // stored: the market, name and further code come from the symbol's record,
  // the contract month from its code.
  static bool TextIsStoredValue(int fieldId) {
    return (fieldId < kFieldMarket || fieldId > kFieldFurtherCode) && fieldId != kFieldContractMonth;
  }
  void SetUpdateTimes(const std::string& symbol, int updateKind) { StampUpdateTimes(symbol, updateKind, nullptr); }
  virtual int GrowIdItems();
  virtual int GrowFieldItems();

  // Requests, re-requests and purge.
  virtual void QueueFieldRequest(int index, const std::string& symbol, int fieldId);
  virtual void QueueIdRequest(int index, int32_t itemId);
  void OnTimer();
  void RefreshStale();
  void PurgeUnusedItems(int arrayFlag);
  static std::string FormatVolume(const std::string& value);
  static void FormatVolumeColumns(std::string& layout, const std::string& value, int column, int textFlag);

  // Derived fields: recomputes the derived items that depend on a record or
  // feed item whose value changed (previous value passed in). The caller
  // pins the item with a walk for the call: its symbol's text and index
  // entry are read throughout.
  void ComputeDerivedItems(int index, int updateKind, const std::string& previous);
  // Whether an item's value feeds derived fields: a feed character's (but
  // the whole record's) and the gearing factor's.
  static bool FeedsDerivedFields(int fieldId) {
    return fieldId == kFieldGearingFactor || (fieldId >= 33 && fieldId <= 125 && fieldId != kFieldWholeRecord);
  }

  // Figures shown by the connection status window.
  int GetCapacity(int arrayFlag) const { return m_nCapacity[arrayFlag]; }
  int GetUsedCount(int arrayFlag) const { return m_nUsed[arrayFlag]; }
  int GetAttachCount(int arrayFlag) const { return m_nAttached[arrayFlag]; }
  int GetReleaseCount(int arrayFlag) const { return m_nRelease[arrayFlag]; }
  int GetInUseCount(int arrayFlag) const { return m_nInUse[arrayFlag]; }
  int GetUseCount(int index) const;
  CQuoteItem* GetItem(int arrayFlag, int index) const;
  CSymbolDirectory* GetDirectory() const { return m_pDirectory; }

  // Where a slot stands: in use, or waiting in its array's release set.
  bool IsInUse(int arrayFlag, int index) const { return SlotState(arrayFlag, index) == kSlotInUse; }
  bool IsWaitingRelease(int arrayFlag, int index) const { return SlotState(arrayFlag, index) == kSlotRelease; }
  // Re-request countdown of a record or feed slot (0 outside the array).
  int GetCountdown(int index) const;

  // The clock in whole seconds (the computer clock unless replaced, e.g. by a test).
  void SetClock(std::function<std::time_t()> clock);
  std::time_t Now() const { return m_clock ? m_clock() : std::time(nullptr); }

  // Builds the key of an item in the flagged array.
  static std::string MakeKey(const std::string& text, int fieldId, int arrayFlag);
  // Which array a field id lives in.
  static int ArrayOfField(int fieldId);

 protected:
  // The derived-field cases, split by feed character family.
  void ComputePriceFields(const std::string& symbol, int feedChar, int updateKind, const std::string& value,
                          const std::string& previous);
  void ComputeDepthFields(const std::string& symbol, int feedChar, int updateKind, const std::string& value,
                          const std::string& previous);

 private:
  enum : uint8_t { kSlotEmpty = 0, kSlotInUse = 1, kSlotRelease = 2, kSlotStateMask = 3, kSlotListed = 0x80 };
  // What an item holds of others on behalf of each of its watchers: record or
  // feed slots (>= 0) and derived slots (stored as ~index). One entry is kept
  // in place; longer lists on the heap. Every derived slot has one, and most
  // lists have one entry, so this is a word where a std::vector would be
  // three and a heap block.
  class HoldList {
   public:
    HoldList() = default;
    ~HoldList() { Reset(); }
    HoldList(const HoldList&) = delete;
    HoldList& operator=(const HoldList&) = delete;
    HoldList(HoldList&& o) noexcept : m_v(o.m_v) { o.m_v = 0; }
    HoldList& operator=(HoldList&& o) noexcept {
      if (this != &o) {
        Reset();
        m_v = o.m_v;
        o.m_v = 0;
      }
      return *this;
    }
    explicit operator bool() const { return m_v != 0; }
    void Assign(const std::vector<int>& entries);
    void Reset();
    int Count() const;
    // The entries (a single one is copied into `one`).
    const int* Data(int& one) const;
    bool Equals(const std::vector<int>& entries) const;

   private:
    uintptr_t m_v = 0;  // 0 empty; odd: one entry in the upper bits; else int[count + 1]
  };

  // SetUpdateTimes, through the derived context of the quote when there is one.
  void StampUpdateTimes(const std::string& symbol, int updateKind, derived::CDerivedContext* context);
  // Fetches the items of the record item's symbol ahead of their use.
  void PrefetchSymbolItems(int recordIndex) const;
  uint8_t SlotState(int arrayFlag, int index) const;
  void SetSlotState(int arrayFlag, int index, uint8_t state) {
    if ((m_state[arrayFlag][index] & kSlotStateMask) != state) ChangeSlotState(arrayFlag, index, state);
  }
  void ChangeSlotState(int arrayFlag, int index, uint8_t state);
  // Inline: every derived value and every read of a field asks it.
  [[gnu::always_inline]] int FindKey(const std::string& text, int fieldId, int arrayFlag) const {
    if (arrayFlag != 0 && arrayFlag != 1) return kNoItem;
    return m_index.Find(text, arrayFlag, fieldId);
  }
  // Makes an item in use, or (a derived item about to take a value nobody
  // watches) straight in the release set, where that value leaves it.
  int CreateItem(const std::string& text, int fieldId, int arrayFlag, uint8_t state = kSlotInUse);
  // Sets the value of a derived item known by its slot (watchers called).
  void StoreDerivedAt(int index, const std::string& value, int updateKind) {
    if (m_items[kDerivedArray].Get(index)->GetWatcherCount() == 0)
      StoreUnwatched(index, value, updateKind);
    else
      StoreWatched(index, value, updateKind);
  }
  void StoreWatched(int index, const std::string& value, int updateKind);
  // The same for an item without watchers: nobody to call, so nothing can
  // purge it meanwhile and no walk is needed.
  void StoreUnwatched(int index, const std::string& value, int updateKind) {
    CQuoteItem* item = m_items[kDerivedArray].Get(index);
    item->SetValue(value, updateKind);
    ReleaseWhenIdle(*item, index);
  }
  // An unwatched derived item that nobody uses right now and no composite
  // field holds waits for release.
  void ReleaseWhenIdle(const CQuoteItem& item, int index) {
    if (!item.IsBusy() && m_holds[index] == 0) SetSlotState(kDerivedArray, index, kSlotRelease);
  }
  bool Grow(int arrayFlag);
  void MakeRoom(int arrayFlag);
  int PrepareItem(const std::string& symbol, int fieldId, std::vector<int>& held);
  void AdoptHolds(int arrayFlag, int index, const std::vector<int>& held);
  void RaiseHolds(const int* list, int count, int times);
  void LowerHolds(const int* list, int count, int times);
  void LowerUse(int index, int times);
  void AfterDetach(int arrayFlag, int index, int removed);
  void ReleaseIfUnused(int derivedIndex);
  void SendIdRun();
  void SendTextRun(bool numberRun);
  void SendReleaseRun();
  void FreeSlot(int arrayFlag, int index);

  CSymbolDirectory* m_pDirectory;
  CItemSlots m_items[2];
  int m_nCapacity[2];
  int m_nUsed[2] = {0, 0};
  // Counts the items made and ended: slots looked up before stay valid while
  // it is unchanged.
  uint64_t m_nSlotChanges = 0;
  // Items by text, array and field id (the key text and field id the key
  // stands for); one entry per text serves both arrays.
  CSymbolItemIndex m_index;
  std::vector<int32_t> m_indexEntry[2];  // per slot: the item's entry in m_index
  // Free slots, smallest first.
  CFreeSlots m_free[2];
  // Per slot: empty, in use or waiting for the purge (the in-use and release
  // sets); walks over them run by ascending slot.
  std::vector<uint8_t> m_state[2];
  // Slots that went to the release set since the last purge (each once).
  std::vector<int> m_releaseList[2];
  std::vector<int> m_spareReleaseList[2];  // an emptied list kept for its room
  int m_nInUse[2] = {0, 0};
  int m_nRelease[2] = {0, 0};
  std::vector<int32_t> m_useCounts;  // per record or feed slot
  std::vector<int32_t> m_holds;      // per derived slot: holds by composite fields
  // Hold lists: per derived slot; sparse for the record and feed array,
  // where only a few numbered fields (278) hold others.
  std::vector<HoldList> m_derivedHolds;
  std::unordered_map<int, HoldList> m_recordHolds;
  HoldList* FindHolds(int arrayFlag, int index);
  HoldList& HoldsOf(int arrayFlag, int index);
  int m_nAttached[2] = {0, 0};
  std::vector<uint16_t> m_countdowns;
  std::time_t m_nextRefresh;
  std::function<std::time_t()> m_clock;
  bool m_bPrepareFailed = false;        // set by PrepareItem when a needed item could not be made
  mutable int m_nPrefetchedEntry = -1;  // the index entry PrefetchSymbolItems last fetched
  // What the update time texts were last made from (none yet), and the
  // texts (GMT, local).
  struct UpdateClock {
    std::time_t now;
    std::time_t receipt;
    int32_t serverSecond;
    int32_t serverHour, serverMinute, userHour, userMinute;
    int delay;
    bool operator==(const UpdateClock&) const = default;
  };
  std::optional<UpdateClock> m_updateClock;
  std::string m_updateTexts[2];

  struct IdRun {
    int firstIndex = 0;
    int32_t firstId = 0;
    int count = 0;
    int nextIndex = 0;
    int32_t nextId = 0;
  } m_idRun;
  struct TextRun {
    std::string symbol;
    std::string pieces;
    int firstIndex = 0;
    int nextIndex = 0;
  } m_charRun, m_numRun;
  struct ReleaseRun {
    int first = -1;
    int last = -1;
    int count = -1;
  } m_releaseRun;
};

// Inline: every derived value asks it, often several times.
inline int CQuoteItemTable::ArrayOfField(int fieldId) {
  if (IsDerivedByteField(fieldId)) return kDerivedArray;
  switch (fieldId) {
    case kFieldDepth6:
    case kFieldDepth7:
    case kFieldDepth8:
    case kFieldDepth9:
    case kFieldDepth10:
    case kFieldShareValue:
    case kFieldDayRange:
    case kFieldDayRangePercent: return kDerivedArray;
    default: return kRecordArray;
  }
}

// The table of the current connection, or null.
// The pointer is borrowed: the owner of the object (the link's data services,
// or a test) registers it and clears it before the object goes.
CQuoteItemTable* GetQuoteItemTable();
void SetQuoteItemTable(CQuoteItemTable* table);
