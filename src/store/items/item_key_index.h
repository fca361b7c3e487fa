// Indexes of the quote item table: the items by text and field id, and the
// free slots of an item array.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CQuoteItem;

// The suffix that follows an item's text in its key.
struct CItemKeySuffix {
  char text[12];
  uint8_t length = 0;

  // Record and feed array: ids below 256 add the character with that code;
  // derived array: ids below 256 add the character (id - 80); ids from 256
  // up add "%d" in both.
  CItemKeySuffix(int fieldId, int arrayFlag) {
    if (fieldId >= 0 && fieldId < 256) {
      text[0] = static_cast<char>(arrayFlag == 0 ? fieldId : fieldId - 80);
      length = 1;
      return;
    }
    // Decimal, without the locale.
    char digits[12];
    int n = 0;
    long long v = fieldId;
    bool negative = v < 0;
    if (negative) v = -v;
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0 && n < 11);
    int pos = 0;
    if (negative) text[pos++] = '-';
    while (n > 0 && pos < 12) text[pos++] = digits[--n];
    length = static_cast<uint8_t>(pos);
  }
  std::string_view View() const { return std::string_view(text, length); }
};

// The items of the table by symbol: one entry per item text, holding the
// slots of its items. The lookups of one update all name one symbol, so
// after the first they find its entry in the cache.
//
// Within an entry, the items whose field id falls in its array's own byte
// range (feed characters below 128 in the record array, 128 to 255 in the
// derived array) - nearly all of them - are found by a bit per id and the
// rank of that bit among the set ones: itemSlots[rank]. The few others (numbered
// fields, composite fields, ids outside their array's range) sit in a short
// list ordered by array and id.
class CSymbolItemIndex {
 public:
  static uint32_t Hash(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return static_cast<uint32_t>(h ^ (h >> 32));
  }

  // The bits of an entry are counted a byte at a time: the set bits before
  // each byte are kept, and those within it read from a table. One load and
  // a mask find a rank, where counting a word's bits in software (the build
  // targets processors without a bit-count instruction) takes a dozen steps.
  static constexpr int kBytes = 32;        // 256 ids
  static constexpr int kRecordBytes = 16;  // the ids below 128
  static constexpr std::array<uint8_t, 256> kBitsInByte = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 1; i < 256; ++i) t[i] = static_cast<uint8_t>((i & 1) + t[i >> 1]);
    return t;
  }();

  struct Entry {
    std::string text;
    uint64_t bits[4] = {0, 0, 0, 0};
    uint8_t before[kBytes] = {};     // bits set in the bytes before each byte
    std::vector<int32_t> itemSlots;  // of the ids whose bit is set, in id order
    std::vector<uint64_t> others;    // (array and id) << 32 | slot, ordered

    // The bit position of an item, or -1 when it is one of the others.
    static int Position(int arrayFlag, int fieldId) {
      if (arrayFlag == 0 && fieldId >= 0 && fieldId < 128) return fieldId;
      if (arrayFlag == 1 && fieldId >= 128 && fieldId < 256) return fieldId;
      return -1;
    }
    // Byte b of the bits (ids 8b to 8b + 7), read as a byte: no shift of
    // the word it sits in.
    unsigned ByteOf(int position) const {
      static_assert(std::endian::native == std::endian::little, "byte k of a word is its bits 8k to 8k + 7");
      unsigned char byte;
      std::memcpy(&byte, reinterpret_cast<const unsigned char*>(bits) + (position >> 3), 1);
      return byte;
    }
    size_t Rank(int position) const {
      const unsigned below = ByteOf(position) & ((1u << (position & 7)) - 1);
      return before[position >> 3] + size_t{kBitsInByte[below]};
    }
    bool Has(int position) const { return (ByteOf(position) >> (position & 7)) & 1; }
    static uint64_t Tag(int arrayFlag, int fieldId) {
      return (static_cast<uint64_t>(static_cast<uint32_t>(fieldId) & 0x7FFFFFFFu) << 1) | (arrayFlag & 1);
    }
    std::vector<uint64_t>::const_iterator FindOther(uint64_t tag) const {
      auto it = std::lower_bound(others.begin(), others.end(), tag << 32);
      return it != others.end() && (*it >> 32) == tag ? it : others.end();
    }

    // Whether the entry holds the item: Find without reading its slot.
    [[gnu::always_inline]] bool Holds(int arrayFlag, int fieldId) const {
      const int p = Position(arrayFlag, fieldId);
      return p >= 0 ? Has(p) : FindOther(Tag(arrayFlag, fieldId)) != others.end();
    }
    // Find for an id of its array's own byte range (a position).
    [[gnu::always_inline]] int FindOwn(int position) const { return Has(position) ? itemSlots[Rank(position)] : -1; }
    [[gnu::always_inline]] int Find(int arrayFlag, int fieldId) const {
      const int p = Position(arrayFlag, fieldId);
      if (p >= 0) return FindOwn(p);
      const auto it = FindOther(Tag(arrayFlag, fieldId));
      return it == others.end() ? -1 : static_cast<int>(static_cast<uint32_t>(*it));
    }
    void Insert(int arrayFlag, int fieldId, int slot) {
      const int p = Position(arrayFlag, fieldId);
      if (p < 0) {
        const uint64_t tag = Tag(arrayFlag, fieldId);
        others.insert(std::lower_bound(others.begin(), others.end(), tag << 32),
                      (tag << 32) | static_cast<uint32_t>(slot));
        return;
      }
      itemSlots.insert(itemSlots.begin() + static_cast<std::ptrdiff_t>(Rank(p)), slot);
      bits[p >> 6] |= uint64_t{1} << (p & 63);
      CountAfter(p >> 3, true);
    }
    bool Erase(int arrayFlag, int fieldId) {
      const int p = Position(arrayFlag, fieldId);
      if (p < 0) {
        const auto it = FindOther(Tag(arrayFlag, fieldId));
        if (it == others.end()) return false;
        others.erase(it);
        return true;
      }
      if (!Has(p)) return false;
      itemSlots.erase(itemSlots.begin() + static_cast<std::ptrdiff_t>(Rank(p)));
      bits[p >> 6] &= ~(uint64_t{1} << (p & 63));
      CountAfter(p >> 3, false);
      return true;
    }
    bool Empty() const { return itemSlots.empty() && others.empty(); }
    // One more (or one less) set bit before every byte after byte b: eight
    // counts a word at a time. No count passes 255 or goes below 0 (a count
    // lowered was raised by the same bit), so no byte carries into the next.
    void CountAfter(int b, bool raise) {
      static_assert(std::endian::native == std::endian::little, "byte k of a word is its bits 8k to 8k + 7");
      for (int w = 0; w < kBytes / 8; ++w) {
        const int first = w * 8;  // the word's first byte
        if (first + 7 <= b) continue;
        const uint64_t ones = 0x0101010101010101ull;
        const uint64_t step = first > b ? ones : ones << (8 * (b - first + 1));
        uint64_t counts;
        std::memcpy(&counts, before + first, 8);
        counts = raise ? counts + step : counts - step;
        std::memcpy(before + first, &counts, 8);
      }
    }
  };
  // A text's entry, for many lookups of its items in a row. Null when the
  // text has no items. Entries never move or go: one is the text's while the
  // text has items (and is then emptied for another text).
  const Entry* EntryOf(std::string_view text) const {
    const int e = FindEntryCached(text);
    return e < 0 ? nullptr : m_pLast;
  }

  // The slot of the item, or -1.
  [[gnu::always_inline]] int Find(std::string_view text, int arrayFlag, int fieldId) const {
    const int e = FindEntryCached(text);
    if (e < 0) return -1;
    return m_pLast->Find(arrayFlag, fieldId);  // the entry just found
  }

  // The item must not be present. Returns the number of the text's entry,
  // which stays the same while the text has items (for Erase).
  int Insert(std::string_view text, int arrayFlag, int fieldId, int slot) {
    int e = FindEntryCached(text);
    if (e < 0) e = AddEntry(text, Hash(text));
    m_entries[e]->Insert(arrayFlag, fieldId, slot);
    return e;
  }

  // Removes the item; false when it is not there.
  bool Erase(std::string_view text, int arrayFlag, int fieldId) {
    const int e = FindEntryCached(text);
    return e >= 0 && EraseFromEntry(e, arrayFlag, fieldId);
  }
  // The same for an entry number that Insert gave for the item.
  bool Erase(int entry, int arrayFlag, int fieldId) {
    if (entry < 0 || static_cast<size_t>(entry) >= m_entries.size()) return false;
    return EraseFromEntry(entry, arrayFlag, fieldId);
  }

  size_t SymbolCount() const { return m_nSize; }
  // The text of an entry Insert gave; it stays at its place (and the same)
  // while the text has items.
  const std::string& TextOfEntry(int entry) const { return m_entries[static_cast<size_t>(entry)]->text; }

  // Asks for the lines an Erase by entry number reads: the entry itself, and
  // (once the entry is in the cache: a later call) its slot list.
  void PrefetchEntry(int entry) const {
    if (entry < 0 || static_cast<size_t>(entry) >= m_entries.size()) return;
    const char* p = reinterpret_cast<const char*>(m_entries[entry].get());
    __builtin_prefetch(p);
    __builtin_prefetch(p + sizeof(Entry) - 1);
  }
  void PrefetchEntrySlots(int entry) const {
    if (entry < 0 || static_cast<size_t>(entry) >= m_entries.size()) return;
    __builtin_prefetch(m_entries[entry]->itemSlots.data());
  }

  // SlotsOf for the entry number Insert gave one of the text's items; the
  // entry becomes the one the next lookups by text try first.
  bool SlotsOfEntry(int entry, const int32_t*& slotList, int& recordCount, int& count) const {
    if (entry < 0 || static_cast<size_t>(entry) >= m_entries.size() || m_entries[entry]->Empty()) return false;
    m_nLastEntry = entry;
    m_pLast = m_entries[entry].get();
    slotList = m_pLast->itemSlots.data();
    recordCount = m_pLast->before[kRecordBytes];  // the ids below 128
    count = static_cast<int>(m_pLast->itemSlots.size());
    return true;
  }

  // The slots of a text's items in its array's own byte range, record array
  // first: slotList[0, recordCount) are record or feed slots, the rest derived.
  // False when the text has no entry. Valid until the index next changes.
  bool SlotsOf(std::string_view text, const int32_t*& slotList, int& recordCount, int& count) const {
    const int e = FindEntryCached(text);
    if (e < 0) return false;
    slotList = m_pLast->itemSlots.data();
    recordCount = m_pLast->before[kRecordBytes];  // the ids below 128
    count = static_cast<int>(m_pLast->itemSlots.size());
    return true;
  }

 private:
  struct Bucket {
    uint32_t hash = 0;
    int32_t entry = -1;
  };

  bool EraseFromEntry(int e, int arrayFlag, int fieldId) {
    Entry& entry = *m_entries[e];
    if (!entry.Erase(arrayFlag, fieldId)) return false;
    if (entry.Empty()) RemoveEntry(e, Hash(entry.text));
    return true;
  }

  // Symbol texts are short: a few overlapping word loads (each inside the
  // texts) beat a call to memcmp.
  [[gnu::always_inline]] static bool SameText(const std::string& a, std::string_view b) {
    const size_t n = b.size();
    if (a.size() != n) return false;
    const char* p = a.data();
    const char* q = b.data();
    if (n >= 8 && n <= 16) return Load8(p) == Load8(q) && Load8(p + n - 8) == Load8(q + n - 8);
    if (n >= 4 && n < 8) return Load4(p) == Load4(q) && Load4(p + n - 4) == Load4(q + n - 4);
    if (n < 4) {
      for (size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return false;
      return true;
    }
    return std::memcmp(p, q, n) == 0;
  }
  static uint64_t Load8(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  }
  static uint32_t Load4(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }

  // The entry of the text last found: the lookups of one update all name one
  // symbol, so most skip the hash and the probe.
  // Inline: every derived value looks its item up here. The probe is not.
  [[gnu::always_inline]] int FindEntryCached(std::string_view text) const {
    if (m_pLast && SameText(m_pLast->text, text)) [[likely]]
      return m_nLastEntry;
    return FindEntryAndRemember(text);
  }
  [[gnu::noinline]] int FindEntryAndRemember(std::string_view text) const {
    const int e = FindEntry(text, Hash(text));
    if (e >= 0) {
      m_nLastEntry = e;
      m_pLast = m_entries[e].get();
    }
    return e;
  }

  int FindEntry(std::string_view text, uint32_t hash) const {
    if (m_buckets.empty()) return -1;
    const size_t mask = m_buckets.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Bucket& b = m_buckets[i];
      if (b.entry < 0) return -1;
      if (b.hash == hash && SameText(m_entries[b.entry]->text, text)) return b.entry;
    }
  }

  int AddEntry(std::string_view text, uint32_t hash) {
    if ((m_nSize + 1) * 5 > m_buckets.size() * 4) Rehash(m_buckets.empty() ? 64 : m_buckets.size() * 2);
    int e;
    if (!m_freeEntries.empty()) {
      e = m_freeEntries.back();
      m_freeEntries.pop_back();
      m_entries[e]->text.assign(text);
    } else {
      e = static_cast<int>(m_entries.size());
      m_entries.push_back(std::make_unique<Entry>());
      m_entries.back()->text.assign(text);
    }
    const size_t mask = m_buckets.size() - 1;
    size_t i = hash & mask;
    while (m_buckets[i].entry >= 0) i = (i + 1) & mask;
    m_buckets[i] = Bucket{hash, e};
    ++m_nSize;
    return e;
  }

  void RemoveEntry(int e, uint32_t hash) {
    const size_t mask = m_buckets.size() - 1;
    size_t i = hash & mask;
    while (m_buckets[i].entry != e) i = (i + 1) & mask;
    // Backward-shift deletion keeps every probe chain unbroken.
    size_t hole = i;
    for (size_t j = (hole + 1) & mask;; j = (j + 1) & mask) {
      const Bucket& b = m_buckets[j];
      if (b.entry < 0) break;
      const size_t home = b.hash & mask;
      const bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
      if (!between) {
        m_buckets[hole] = b;
        hole = j;
      }
    }
    m_buckets[hole] = Bucket{};
    --m_nSize;
    if (m_nLastEntry == e) {
      m_nLastEntry = -1;
      m_pLast = nullptr;
    }
    *m_entries[e] = Entry{};
    m_freeEntries.push_back(e);
  }

  void Rehash(size_t count) {
    std::vector<Bucket> old;
    old.swap(m_buckets);
    m_buckets.assign(count, Bucket{});
    const size_t mask = count - 1;
    for (const Bucket& b : old) {
      if (b.entry < 0) continue;
      size_t i = b.hash & mask;
      while (m_buckets[i].entry >= 0) i = (i + 1) & mask;
      m_buckets[i] = b;
    }
  }

  std::vector<Bucket> m_buckets;
  std::vector<std::unique_ptr<Entry>> m_entries;  // entries stay put
  std::vector<int> m_freeEntries;
  size_t m_nSize = 0;
  mutable int m_nLastEntry = -1;
  mutable const Entry* m_pLast = nullptr;  // m_entries[m_nLastEntry]
};

// Free slots of an item array, handed out smallest first: a bitmap with a
// hint at the lowest word that may hold a free slot.
class CFreeSlots {
 public:
  // Slots from the current size up to `size` become free.
  void Grow(int size) {
    if (size <= m_nSize) return;
    m_words.resize((static_cast<size_t>(size) + 63) / 64, 0);
    for (int i = m_nSize; i < size; ++i) Push(i);
    m_nSize = size;
  }
  bool Empty() const { return m_nCount == 0; }
  int Count() const { return m_nCount; }
  int PopSmallest() {
    for (size_t w = m_nHint; w < m_words.size(); ++w) {
      if (!m_words[w]) continue;
      const int bit = __builtin_ctzll(m_words[w]);
      m_words[w] &= m_words[w] - 1;
      --m_nCount;
      m_nHint = w;
      return static_cast<int>(w * 64 + bit);
    }
    return -1;
  }
  // The slot PopSmallest gives next, or -1.
  int PeekSmallest() const {
    for (size_t w = m_nHint; w < m_words.size(); ++w)
      if (m_words[w]) return static_cast<int>(w * 64 + __builtin_ctzll(m_words[w]));
    return -1;
  }
  void Push(int slot) {
    const size_t w = static_cast<size_t>(slot) / 64;
    const uint64_t bit = uint64_t{1} << (slot % 64);
    if (m_words[w] & bit) return;
    m_words[w] |= bit;
    ++m_nCount;
    if (w < m_nHint) m_nHint = w;
  }

 private:
  std::vector<uint64_t> m_words;
  size_t m_nHint = 0;
  int m_nSize = 0;
  int m_nCount = 0;
};
