#include "history/series/price_bar.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/archive.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define CV_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define CV_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
#define CV_POISON(at, bytes) ((void)(at), (void)(bytes))
#define CV_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

namespace {

// A stored bar: nine doubles, the tag, the interest, six time parts.
constexpr size_t kTagAt = 9 * 8;
constexpr size_t kStoredBarBytes = CPriceBar::kStoredBytes;

void PutLittle(uint8_t*& at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) *at++ = static_cast<uint8_t>(v >> (8 * i));
}
void PutDouble(uint8_t*& at, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  PutLittle(at, bits, 8);
}
uint64_t GetLittle(const uint8_t*& at, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | at[i];
  at += bytes;
  return v;
}
double GetDouble(const uint8_t*& at) {
  const uint64_t bits = GetLittle(at, 8);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

// {458E63A1-699B-4EDF-86CD-5676BA96E66A}
const CGuid& BarTag() {
  static const CGuid tag =
      CGuid::FromFields(0x458E63A1, 0x699B, 0x4EDF, {0x86, 0xCD, 0x56, 0x76, 0xBA, 0x96, 0xE6, 0x6A});
  return tag;
}

}  // namespace

double CPriceBar::GetPrice(int kind) const {
  switch (kind) {
    case 0: return m_open;
    case 1: return m_high;
    case 2: return m_low;
    default: return m_close;
  }
}

bool CPriceBar::IsFlat() const { return m_close == m_open && m_close == m_high && m_close == m_low; }

void CPriceBar::CopyFrom(const CPriceBar& other) { *this = other; }

void CPriceBar::MergeFrom(const CPriceBar& newer) {
  m_open = newer.m_open;
  m_close = newer.m_close;
  m_high = newer.m_high;
  m_low = newer.m_low;
  m_liveState = newer.m_liveState;
  if (newer.m_cumVolume >= m_cumVolume) {
    m_volume += newer.m_cumVolume - m_cumVolume;
    m_turnover += newer.m_cumTurnover - m_cumTurnover;
    m_interest += newer.m_cumInterest - m_cumInterest;
  } else {
    // The running totals restarted.
    m_volume = newer.m_volume;
    m_turnover = newer.m_turnover;
    m_interest = newer.m_interest;
  }
  m_cumVolume = newer.m_cumVolume;
  m_cumTurnover = newer.m_cumTurnover;
  m_cumInterest = newer.m_cumInterest;
  m_flag = newer.m_flag;
}

void CPriceBar::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // One block per bar: a chart file holds hundreds of thousands.
    uint8_t block[kStoredBarBytes];
    uint8_t* at = block;
    for (double v : {m_open, m_close, m_high, m_low, m_cumVolume, m_cumTurnover, m_volume, m_turnover, m_cumInterest})
      PutDouble(at, v);
    std::memcpy(at, BarTag().bytes.data(), 16);
    at += 16;
    PutDouble(at, m_interest);
    for (int32_t part : {m_time.year, m_time.month, m_time.day, m_time.hour, m_time.minute, m_time.second})
      PutLittle(at, static_cast<uint32_t>(part), 4);
    ar.Write(block, sizeof block);
    return;
  }
  if (ReadWholeBlock(ar)) return;
  // Read into a copy so that a truncated archive leaves the bar as it was.
  CPriceBar b = *this;
  ar >> b.m_open >> b.m_close >> b.m_high >> b.m_low >> b.m_cumVolume >> b.m_cumTurnover >> b.m_volume >>
      b.m_turnover >> b.m_cumInterest;
  if (ar.ReadGuidTag(BarTag())) ar >> b.m_interest;
  b.m_time.Serialize(ar);
  *this = b;
}

bool CPriceBar::ReadWholeBlock(CArchive& ar) {
  const uint8_t* at = ar.Peek(kStoredBarBytes);
  if (!at || std::memcmp(at + kTagAt, BarTag().bytes.data(), 16) != 0) return false;
  CTimeKey key;
  const uint8_t* t = at + kStoredBarBytes - 6 * 4;
  for (int32_t* part : {&key.year, &key.month, &key.day, &key.hour, &key.minute, &key.second})
    *part = static_cast<int32_t>(static_cast<uint32_t>(GetLittle(t, 4)));
  // A damaged time takes the field-by-field road, which names it.
  if (!key.PartsInRange()) return false;
  for (double* v :
       {&m_open, &m_close, &m_high, &m_low, &m_cumVolume, &m_cumTurnover, &m_volume, &m_turnover, &m_cumInterest})
    *v = GetDouble(at);
  at += 16;
  m_interest = GetDouble(at);
  m_time = key;
  ar.Skip(kStoredBarBytes);
  return true;
}

// ---- bars made many at a time ----

// The head of a block; its bars follow.
struct CPriceBarBlocks::CBlock {
  std::atomic<uint32_t> live;  // its places not yet given back, and the maker's hold
  uint16_t capacity;
};

namespace {

constexpr size_t kBarsAt =
    (sizeof(CPriceBarBlocks::CBlock) + alignof(CPriceBar) - 1) / alignof(CPriceBar) * alignof(CPriceBar);
constexpr uint16_t kFirstBlockBars = 16;
std::atomic<size_t> g_liveBlocks{0};

}  // namespace

void* CPriceBar::operator new(std::size_t bytes) { return ::operator new(bytes); }

void CPriceBar::operator delete(void* p) { ::operator delete(p); }

void CPriceBar::operator delete(CPriceBar* bar, std::destroying_delete_t) {
  const uint16_t place = bar->m_slot.place;
  bar->~CPriceBar();
  if (place == 0) {
    ::operator delete(bar);
    return;
  }
  CPriceBarBlocks::Release(bar, place);
}

CPriceBarBlocks::~CPriceBarBlocks() { Leave(); }

size_t CPriceBarBlocks::LiveBlocks() { return g_liveBlocks.load(std::memory_order_relaxed); }

void* CPriceBarBlocks::BarAt(CBlock* block, uint16_t place) {
  return reinterpret_cast<char*>(block) + kBarsAt + (place - 1) * sizeof(CPriceBar);
}

void CPriceBarBlocks::Leave() {
  if (!m_block) return;
  // The places never given out, and the maker's hold.
  Drop(m_block, static_cast<uint32_t>(m_capacity - m_used) + 1);
  m_block = nullptr;
}

uint16_t CPriceBarBlocks::NextPlace() {
  if (!m_block || m_used == m_capacity) {
    const uint16_t capacity =
        m_capacity == 0 ? kFirstBlockBars : static_cast<uint16_t>(std::min<int>(2 * m_capacity, kMaxBarsPerBlock));
    Leave();
    void* room = ::operator new(kBarsAt + capacity * sizeof(CPriceBar));
    // Counted in full at once, so that making a bar counts nothing.
    CBlock* block = ::new (room) CBlock{1u + capacity, capacity};
    g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
    // Room not yet given to a bar is out of bounds to the address checker.
    CV_POISON(BarAt(block, 1), capacity * sizeof(CPriceBar));
    m_block = block;
    m_capacity = capacity;
    m_used = 0;
  }
  ++m_used;
  CV_UNPOISON(BarAt(m_block, m_used), sizeof(CPriceBar));
  return m_used;
}

void CPriceBarBlocks::Release(CPriceBar* bar, uint16_t place) {
  auto* block = reinterpret_cast<CBlock*>(reinterpret_cast<char*>(bar) - kBarsAt - (place - 1) * sizeof(CPriceBar));
  // A bar used after it went is caught as it would be on its own.
  CV_POISON(bar, sizeof(CPriceBar));
  Drop(block, 1);
}

void CPriceBarBlocks::Drop(CBlock* block, uint32_t count) {
  if (block->live.fetch_sub(count, std::memory_order_acq_rel) != count) return;
  CV_UNPOISON(BarAt(block, 1), block->capacity * sizeof(CPriceBar));
  block->~CBlock();
  ::operator delete(block);
  g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
}
