// One bar of a price series: time, open/close/high/low, and volume, turnover
// and open interest both as running totals and as the bar's own amounts.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "history/core/timekey.h"

class CArchive;

// "No value" marks. Quote updates and bars use the positive mark; live bars
// use the negative one, and a live bar whose open carries it announces an
// in-place update of the newest bar. Both are compared within 1e-6.
constexpr double kNoValueMark = 99999999.9;
constexpr double kLiveNoValueMark = -99999999.9;
constexpr double kNoValueTolerance = 1e-6;

inline bool IsNoValue(double v) { return std::fabs(v - kNoValueMark) < kNoValueTolerance; }
inline bool IsLiveNoValue(double v) { return std::fabs(v - kLiveNoValueMark) < kNoValueTolerance; }

class CPriceBar {
 public:
  CPriceBar() = default;
  CPriceBar(const CPriceBar&) = default;
  CPriceBar& operator=(const CPriceBar&) = default;
  // Each running total equals the bar's own amount. Inline: a file read
  // makes a million bars.
  CPriceBar(const CTimeKey& time, double open, double close, double high, double low, double volume, double turnover,
            double interest)
      : CPriceBar(time, open, close, high, low, volume, turnover, volume, turnover, interest) {}
  // The interest goes to both interest fields.
  CPriceBar(const CTimeKey& time, double open, double close, double high, double low, double cumVolume,
            double cumTurnover, double volume, double turnover, double interest)
      : m_time(time),
        m_open(open),
        m_close(close),
        m_high(high),
        m_low(low),
        m_cumVolume(cumVolume),
        m_cumTurnover(cumTurnover),
        m_volume(volume),
        m_turnover(turnover),
        m_cumInterest(interest),
        m_interest(interest) {}

  void SetOpen(double v) { m_open = v; }
  void SetClose(double v) { m_close = v; }
  void SetHigh(double v) { m_high = v; }
  void SetLow(double v) { m_low = v; }
  void SetCumVolume(double v) { m_cumVolume = v; }
  void SetCumTurnover(double v) { m_cumTurnover = v; }
  void SetCumInterest(double v) { m_cumInterest = v; }
  void SetVolume(double v) { m_volume = v; }
  void SetTurnover(double v) { m_turnover = v; }
  void SetInterest(double v) { m_interest = v; }
  void SetKey(const CTimeKey& key) { m_time.Set(key.year, key.month, key.day, key.hour, key.minute, key.second); }
  void SetFlag(char flag) { m_flag = flag; }
  void SetLiveState(int32_t state) { m_liveState = state; }

  const CTimeKey& GetTime() const { return m_time; }
  CTimeKey& GetTime() { return m_time; }
  double GetOpen() const { return m_open; }
  double GetClose() const { return m_close; }
  double GetHigh() const { return m_high; }
  double GetLow() const { return m_low; }
  double GetCumVolume() const { return m_cumVolume; }
  double GetCumTurnover() const { return m_cumTurnover; }
  double GetVolume() const { return m_volume; }
  double GetTurnover() const { return m_turnover; }
  double GetCumInterest() const { return m_cumInterest; }
  double GetInterest() const { return m_interest; }
  int32_t GetLiveState() const { return m_liveState; }
  char GetFlag() const { return m_flag; }

  // 0 open, 1 high, 2 low, anything else close.
  double GetPrice(int kind) const;
  // Close equals open, high and low (exact comparison).
  bool IsFlat() const;
  // Every value, the live state, the time and the flag.
  void CopyFrom(const CPriceBar& other);
  // Takes a newer state of the same bar; the time stays. The bar's own
  // amounts grow by the growth of the running totals, or are replaced when
  // the totals restarted.
  void MergeFrom(const CPriceBar& newer);

  // open, close, high, low, cum volume, cum turnover, volume, turnover,
  // cum interest (doubles), the section tag, interest, the time key. The
  // flag and live state are not stored. An archive without the tag leaves
  // the interest as it was.
  void Serialize(CArchive& ar);
  // Bytes of one bar stored with its tag, the form Serialize writes.
  static constexpr size_t kStoredBytes = 9 * 8 + 16 + 8 + 6 * 4;

  // A bar is made on its own (new, make_unique) or many at a time by
  // CPriceBarBlocks; either kind goes with delete (its unique_ptr).
  static void* operator new(std::size_t bytes);
  static void operator delete(void* p);
  static void operator delete(CPriceBar* bar, std::destroying_delete_t);

 private:
  friend class CPriceBarBlocks;
  // Where this very bar lives: 1 + its place in a block of bars, 0 on its
  // own. It is no value of the bar: copies and assignments leave it alone.
  struct CSlot {
    uint16_t place = 0;
    CSlot() = default;
    CSlot(const CSlot&) {}
    CSlot& operator=(const CSlot&) { return *this; }
  };

  // The usual tagged bar read straight from the buffer; false (nothing
  // read) for any other form.
  bool ReadWholeBlock(CArchive& ar);

  char m_flag = ' ';
  CSlot m_slot;
  CTimeKey m_time;
  double m_open = 0;
  double m_close = 0;
  double m_high = 0;
  double m_low = 0;
  double m_cumVolume = 0;
  double m_cumTurnover = 0;
  double m_volume = 0;
  double m_turnover = 0;
  double m_cumInterest = 0;
  double m_interest = 0;
  int32_t m_liveState = 0;
};

// Bars made many at a time (a whole file read) come from blocks of bars:
// one allocation a block instead of one a bar, and the bars lie side by
// side. Each bar still goes on its own with delete, wherever it was moved
// to; a block is freed with the last of its bars once its maker is done
// with it. Blocks start small and grow, so a short file holds little.
// Made and used on one thread; the bars may go on any.
class CPriceBarBlocks {
 public:
  CPriceBarBlocks() = default;
  ~CPriceBarBlocks();
  CPriceBarBlocks(const CPriceBarBlocks&) = delete;
  CPriceBarBlocks& operator=(const CPriceBarBlocks&) = delete;

  template <class... Args>
  std::unique_ptr<CPriceBar> Make(Args&&... args) {
    const uint16_t place = NextPlace();
    CPriceBar* bar = ::new (BarAt(m_block, place)) CPriceBar(std::forward<Args>(args)...);
    bar->m_slot.place = place;
    return std::unique_ptr<CPriceBar>(bar);
  }

  // Blocks made and not yet freed, in the whole program.
  static size_t LiveBlocks();

  static constexpr uint16_t kMaxBarsPerBlock = 1000;  // below the C library's size for a mapping of its own
  struct CBlock;                                      // the head of a block, its bars after it

 private:
  friend class CPriceBar;
  // The place (from 1) of the next bar, in a fresh block when this one is full.
  uint16_t NextPlace();
  static void* BarAt(CBlock* block, uint16_t place);
  // Gives back one bar's room; the last one frees the block.
  static void Release(CPriceBar* bar, uint16_t place);
  static void Drop(CBlock* block, uint32_t count);
  // Done with the block being filled.
  void Leave();

  CBlock* m_block = nullptr;
  uint16_t m_used = 0;
  uint16_t m_capacity = 0;
};
