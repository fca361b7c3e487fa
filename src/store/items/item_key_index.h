// Indexes of the quote item table: the items by text and field id, and the
// free slots of an item array.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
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
// (array, field id, slot) of each of its items. The lookups of one update all
// name one symbol, so after the first they find its entry in the cache.
class CSymbolItemIndex {
 public:
  static uint32_t Hash(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return static_cast<uint32_t>(h ^ (h >> 32));
  }

  // The slot of the item, or -1.
  int Find(std::string_view text, int arrayFlag, int fieldId) const {
    const int e = FindEntryCached(text);
    if (e < 0) return -1;
    const RefArray& items = m_pLast->items;  // the entry just found
    const uint64_t want = Tag(arrayFlag, fieldId);
    const size_t i = items.LowerBound(want);
    if (i < items.size() && (items.begin()[i] >> 32) == want) return static_cast<int>(static_cast<uint32_t>(items.begin()[i]));
    return -1;
  }

  // The item must not be present.
  void Insert(std::string_view text, int arrayFlag, int fieldId, int slot) {
    int e = FindEntryCached(text);
    if (e < 0) e = AddEntry(text, Hash(text));
    RefArray& items = m_entries[e].items;
    const uint64_t tag = Tag(arrayFlag, fieldId);
    items.insert(items.LowerBound(tag), (tag << 32) | static_cast<uint32_t>(slot));
  }

  // Removes the item; false when it is not there.
  bool Erase(std::string_view text, int arrayFlag, int fieldId) {
    const int e = FindEntryCached(text);
    if (e < 0) return false;
    RefArray& items = m_entries[e].items;
    const uint64_t want = Tag(arrayFlag, fieldId);
    const size_t i = items.LowerBound(want);
    if (i >= items.size() || (items.begin()[i] >> 32) != want) return false;
    items.erase(i);
    if (items.empty()) RemoveEntry(e, Hash(text));
    return true;
  }

  size_t SymbolCount() const { return m_nSize; }

 private:
  // (tag << 32) | slot of each item of a text, ordered by tag (a text has a
  // few dozen items, most lookups of an update miss or hit late in a plain
  // scan); grows four at a time.
  class RefArray {
   public:
    RefArray() = default;
    ~RefArray() { std::free(m_p); }
    RefArray(RefArray&& o) noexcept : m_p(o.m_p), m_nSize(o.m_nSize), m_nCap(o.m_nCap) {
      o.m_p = nullptr;
      o.m_nSize = o.m_nCap = 0;
    }
    RefArray& operator=(RefArray&& o) noexcept {
      if (this != &o) {
        std::free(m_p);
        m_p = o.m_p;
        m_nSize = o.m_nSize;
        m_nCap = o.m_nCap;
        o.m_p = nullptr;
        o.m_nSize = o.m_nCap = 0;
      }
      return *this;
    }
    RefArray(const RefArray&) = delete;
    RefArray& operator=(const RefArray&) = delete;

    size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }
    const uint64_t* begin() const { return m_p; }
    const uint64_t* end() const { return m_p + m_nSize; }
    uint64_t& operator[](size_t i) { return m_p[i]; }
    uint64_t& back() { return m_p[m_nSize - 1]; }
    // First position whose tag is not below `tag` (branch-free halving).
    size_t LowerBound(uint64_t tag) const {
      const uint64_t key = tag << 32;
      const uint64_t* base = m_p;
      size_t n = m_nSize;
      if (n == 0) return 0;
      while (n > 1) {
        const size_t half = n / 2;
        base = base[half - 1] < key ? base + half : base;
        n -= half;
      }
      return static_cast<size_t>(base - m_p) + (*base < key ? 1 : 0);
    }
    void insert(size_t pos, uint64_t v) {
      if (m_nSize == m_nCap) {
        const uint32_t cap = m_nCap + 4;
        auto* p = static_cast<uint64_t*>(std::realloc(m_p, cap * sizeof(uint64_t)));
        if (!p) throw std::bad_alloc();
        m_p = p;
        m_nCap = cap;
      }
      std::memmove(m_p + pos + 1, m_p + pos, (m_nSize - pos) * sizeof(uint64_t));
      m_p[pos] = v;
      ++m_nSize;
    }
    void erase(size_t pos) {
      std::memmove(m_p + pos, m_p + pos + 1, (m_nSize - pos - 1) * sizeof(uint64_t));
      --m_nSize;
    }
    void clear() {
      std::free(m_p);
      m_p = nullptr;
      m_nSize = m_nCap = 0;
    }

   private:
    uint64_t* m_p = nullptr;
    uint32_t m_nSize = 0;
    uint32_t m_nCap = 0;
  };
  struct Entry {
    std::string text;
    RefArray items;
  };
  struct Bucket {
    uint32_t hash = 0;
    int32_t entry = -1;
  };

  // Field id (as 31 bits) and array flag.
  static uint64_t Tag(int arrayFlag, int fieldId) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(fieldId) & 0x7FFFFFFFu) << 1) | (arrayFlag & 1);
  }

  // Symbol texts are short: a few overlapping word loads (each inside the
  // texts) beat a call to memcmp.
  static bool SameText(const std::string& a, std::string_view b) {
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
  int FindEntryCached(std::string_view text) const {
    if (m_pLast && SameText(m_pLast->text, text)) return m_nLastEntry;
    const int e = FindEntry(text, Hash(text));
    if (e >= 0) {
      m_nLastEntry = e;
      m_pLast = &m_entries[e];
    }
    return e;
  }

  int FindEntry(std::string_view text, uint32_t hash) const {
    if (m_buckets.empty()) return -1;
    const size_t mask = m_buckets.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Bucket& b = m_buckets[i];
      if (b.entry < 0) return -1;
      if (b.hash == hash && SameText(m_entries[b.entry].text, text)) return b.entry;
    }
  }

  int AddEntry(std::string_view text, uint32_t hash) {
    if ((m_nSize + 1) * 5 > m_buckets.size() * 4) Rehash(m_buckets.empty() ? 64 : m_buckets.size() * 2);
    int e;
    if (!m_freeEntries.empty()) {
      e = m_freeEntries.back();
      m_freeEntries.pop_back();
      m_entries[e].text.assign(text);
    } else {
      e = static_cast<int>(m_entries.size());
      m_entries.emplace_back();
      m_entries.back().text.assign(text);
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
    Entry& entry = m_entries[e];
    std::string().swap(entry.text);
    entry.items.clear();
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
  std::deque<Entry> m_entries;  // no spare capacity to speak of, and entries stay put
  std::vector<int> m_freeEntries;
  size_t m_nSize = 0;
  mutable int m_nLastEntry = -1;
  mutable const Entry* m_pLast = nullptr;  // m_entries[m_nLastEntry]: deque elements stay put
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
