#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "history/series/price_bar.h"
#include "history/series/price_series.h"
#include "history_test_util.h"
#include "platform/archive.h"

namespace CV_TEST_NS {

using histtest::Hex;
using histtest::K;
using histtest::Show;

TEST(PriceBar, ConstructorsFillTheRunningTotals) {
  const CPriceBar def;
  EXPECT_EQ(def.GetFlag(), ' ');
  EXPECT_EQ(def.GetLiveState(), 0);
  EXPECT_EQ(Show(def.GetTime()), Show(CTimeKey()));
  EXPECT_EQ(def.GetClose(), 0);

  const CPriceBar h(K(2023, 3, 5), 10, 10.1, 10.2, 9.96, 500, 5000, 7);
  EXPECT_EQ(h.GetCumVolume(), 500);
  EXPECT_EQ(h.GetVolume(), 500);
  EXPECT_EQ(h.GetCumTurnover(), 5000);
  EXPECT_EQ(h.GetTurnover(), 5000);
  EXPECT_EQ(h.GetCumInterest(), 7);
  EXPECT_EQ(h.GetInterest(), 7);
  EXPECT_EQ(h.GetOpen(), 10);
  EXPECT_EQ(h.GetClose(), 10.1);
  EXPECT_EQ(h.GetHigh(), 10.2);
  EXPECT_EQ(h.GetLow(), 9.96);

  const CPriceBar live(K(2023, 3, 5), 1, 2, 3, 0.5, 1000, 2000, 100, 200, 9);
  EXPECT_EQ(live.GetCumVolume(), 1000);
  EXPECT_EQ(live.GetVolume(), 100);
  EXPECT_EQ(live.GetCumTurnover(), 2000);
  EXPECT_EQ(live.GetTurnover(), 200);
  EXPECT_EQ(live.GetCumInterest(), 9);
  EXPECT_EQ(live.GetInterest(), 9);
}

TEST(PriceBar, PricesByKindAndFlatness) {
  const CPriceBar b(K(2023, 3, 5), 1, 4, 5, 0.5, 0, 0, 0);
  EXPECT_EQ(b.GetPrice(0), 1);
  EXPECT_EQ(b.GetPrice(1), 5);
  EXPECT_EQ(b.GetPrice(2), 0.5);
  EXPECT_EQ(b.GetPrice(3), 4);
  EXPECT_EQ(b.GetPrice(-1), 4);
  EXPECT_FALSE(b.IsFlat());
  EXPECT_TRUE(CPriceBar(K(2023, 3, 5), 2, 2, 2, 2, 10, 0, 0).IsFlat());
  for (int which = 0; which < 3; ++which) {
    CPriceBar f(K(2023, 3, 5), 2, 2, 2, 2, 0, 0, 0);
    if (which == 0) f.SetOpen(2.0000001);
    if (which == 1) f.SetHigh(2.5);
    if (which == 2) f.SetLow(1.5);
    EXPECT_FALSE(f.IsFlat()) << which;
  }
}

TEST(PriceBar, MergeFromAddsGrowthOrRestartsWithTheTotals) {
  CPriceBar bar(K(2023, 3, 5, 10, 15), 10, 10, 10, 10, 1000, 50000, 100, 5000, 40);
  bar.SetFlag('A');
  CPriceBar newer(K(2023, 3, 5, 10, 16), 10, 11, 12, 9, 1300, 65000, 999, 999, 45);
  newer.SetFlag('B');
  newer.SetLiveState(2);
  bar.MergeFrom(newer);
  EXPECT_EQ(bar.GetVolume(), 400);  // 100 + (1300 - 1000)
  EXPECT_EQ(bar.GetTurnover(), 20000);
  EXPECT_EQ(bar.GetInterest(), 45);
  EXPECT_EQ(bar.GetCumVolume(), 1300);
  EXPECT_EQ(bar.GetCumTurnover(), 65000);
  EXPECT_EQ(bar.GetClose(), 11);
  EXPECT_EQ(bar.GetHigh(), 12);
  EXPECT_EQ(bar.GetLow(), 9);
  EXPECT_EQ(bar.GetFlag(), 'B');
  EXPECT_EQ(bar.GetLiveState(), 2);
  EXPECT_EQ(Show(bar.GetTime()), Show(K(2023, 3, 5, 10, 15)));  // the time stays

  CPriceBar restarted(K(2023, 3, 6), 5, 5, 5, 5, 200, 1000, 150, 800, 3);
  bar.MergeFrom(restarted);
  EXPECT_EQ(bar.GetVolume(), 150);
  EXPECT_EQ(bar.GetTurnover(), 800);
  EXPECT_EQ(bar.GetInterest(), 3);
  EXPECT_EQ(bar.GetCumVolume(), 200);
}

TEST(PriceBar, CopyFromTakesEverything) {
  CPriceBar src(K(2023, 3, 5, 10, 15), 1, 2, 3, 0.5, 10, 20, 1, 2, 4);
  src.SetFlag('X');
  src.SetLiveState(-1);
  CPriceBar dst;
  dst.CopyFrom(src);
  EXPECT_EQ(dst.GetFlag(), 'X');
  EXPECT_EQ(dst.GetLiveState(), -1);
  EXPECT_EQ(Show(dst.GetTime()), Show(src.GetTime()));
  EXPECT_EQ(dst.GetCumTurnover(), 20);
}

TEST(PriceBar, NoValueMarksAreDistinct) {
  EXPECT_TRUE(IsNoValue(99999999.9));
  EXPECT_TRUE(IsNoValue(99999999.9 + 5e-7));
  EXPECT_FALSE(IsNoValue(-99999999.9));
  EXPECT_TRUE(IsLiveNoValue(-99999999.9));
  EXPECT_FALSE(IsLiveNoValue(99999999.9));
  EXPECT_FALSE(IsLiveNoValue(-99999999.8));
}

// open 1, close 2, high 4, low 0.5, cum volume 8, cum turnover 16, volume 3,
// turnover 5, cum interest 6.
const char* const kBarHead =
    "00 00 00 00 00 00 F0 3F  00 00 00 00 00 00 00 40  00 00 00 00 00 00 10 40  00 00 00 00 00 00 E0 3F "
    "00 00 00 00 00 00 20 40  00 00 00 00 00 00 30 40  00 00 00 00 00 00 08 40  00 00 00 00 00 00 14 40 "
    "00 00 00 00 00 00 18 40 ";
const char* const kBarTag = "A1 63 8E 45 9B 69 DF 4E 86 CD 56 76 BA 96 E6 6A ";
const char* const kInterest7 = "00 00 00 00 00 00 1C 40 ";
// 2023-03-05 14:07:00
const char* const kBarTime = "E7 07 00 00 03 00 00 00 05 00 00 00 0E 00 00 00 07 00 00 00 00 00 00 00";

void ExpectFixtureValues(const CPriceBar& b) {
  EXPECT_EQ(b.GetOpen(), 1);
  EXPECT_EQ(b.GetClose(), 2);
  EXPECT_EQ(b.GetHigh(), 4);
  EXPECT_EQ(b.GetLow(), 0.5);
  EXPECT_EQ(b.GetCumVolume(), 8);
  EXPECT_EQ(b.GetCumTurnover(), 16);
  EXPECT_EQ(b.GetVolume(), 3);
  EXPECT_EQ(b.GetTurnover(), 5);
  EXPECT_EQ(b.GetCumInterest(), 6);
  EXPECT_EQ(Show(b.GetTime()), Show(K(2023, 3, 5, 14, 7, 0)));
}

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// Bars made a block at a time live and go each on its own: values intact,
// no two sharing room, moved between series and copied like any bar, freed
// in any order and on another thread, and every block freed with its last
// bar (the sanitizer build catches a bar freed twice or into the wrong
// block, and a copy that took the original's place in its block).
TEST(PriceBarBlocks, BarsLiveAndGoOneByOne) {
  const size_t blocksBefore = CPriceBarBlocks::LiveBlocks();
  constexpr int kCount = 2600;  // blocks of several sizes, the last one part full
  std::deque<std::unique_ptr<CPriceBar>> bars;
  {
    CPriceBarBlocks maker;
    for (int i = 0; i < kCount; ++i)
      bars.push_back(maker.Make(K(2024, 1, 1, 0, 0, 0), 1.0 * i, 2.0 * i, 3.0 * i, -1.0 * i, 10.0 * i, 20.0 * i, 7.0));
    EXPECT_GT(CPriceBarBlocks::LiveBlocks(), blocksBefore + 2);
  }
  std::vector<const CPriceBar*> at;
  for (const auto& b : bars) at.push_back(b.get());
  std::sort(at.begin(), at.end());
  for (size_t i = 1; i < at.size(); ++i)
    ASSERT_GE(reinterpret_cast<const char*>(at[i]) - reinterpret_cast<const char*>(at[i - 1]),
              static_cast<ptrdiff_t>(sizeof(CPriceBar)));
  for (int i = 0; i < kCount; ++i) {
    const CPriceBar& b = *bars[static_cast<size_t>(i)];
    ASSERT_EQ(b.GetOpen(), 1.0 * i);
    ASSERT_EQ(b.GetLow(), -1.0 * i);
    ASSERT_EQ(b.GetCumVolume(), 10.0 * i);
    ASSERT_EQ(b.GetInterest(), 7.0);
  }

  // A copy is a bar of its own, and an assignment keeps each bar's room.
  auto copy = std::make_unique<CPriceBar>(*bars[5]);
  EXPECT_EQ(copy->GetClose(), 10.0);
  *bars[6] = *bars[7];
  *copy = *bars[8];
  EXPECT_EQ(bars[6]->GetClose(), 14.0);
  copy.reset();

  // Half of them into a series, which keeps the very bars.
  CPriceSeries series;
  std::deque<std::unique_ptr<CPriceBar>> half;
  const CPriceBar* first = bars[1].get();
  for (size_t i = 1; i < bars.size(); i += 2) half.push_back(std::move(bars[i]));
  series.PutAllBars(std::move(half));
  EXPECT_EQ(series.PeekBar(0), first);
  series.RemoveBarAt(3);
  series.RemoveFirstBar();

  // Every other of the rest now, in no order of their making, then the
  // rest on another thread, while the series still holds its own.
  for (size_t i = 0; i < bars.size(); i += 4) bars[i].reset();
  std::thread([&bars] { bars.clear(); }).join();
  EXPECT_GT(CPriceBarBlocks::LiveBlocks(), blocksBefore);
  EXPECT_EQ(series.PeekBar(0)->GetOpen(), 3.0);
  series.RemoveAllBars();
  EXPECT_EQ(CPriceBarBlocks::LiveBlocks(), blocksBefore);

#if defined(__SANITIZE_ADDRESS__)
  // A bar from a block is out of bounds once it went, as a bar on its own.
  CPriceBarBlocks maker;
  std::unique_ptr<CPriceBar> gone = maker.Make();
  std::unique_ptr<CPriceBar> kept = maker.Make();
  const void* room = gone.get();
  gone.reset();
  EXPECT_TRUE(__asan_address_is_poisoned(room));
  EXPECT_FALSE(__asan_address_is_poisoned(kept.get()));
#endif
}

TEST(PriceBarArchive, LayoutWithTheInterestSection) {
  const std::string bytes = Hex(std::string(kBarHead) + kBarTag + kInterest7 + kBarTime);
  CArchive in(bytes);
  CPriceBar b;
  b.SetFlag('Z');
  b.Serialize(in);
  ExpectFixtureValues(b);
  EXPECT_EQ(b.GetInterest(), 7);
  EXPECT_EQ(b.GetFlag(), 'Z');  // not stored
  EXPECT_TRUE(in.AtEnd());

  CPriceBar w(K(2023, 3, 5, 14, 7, 0), 1, 2, 4, 0.5, 8, 16, 3, 5, 7);
  w.SetCumInterest(6);
  CArchive out;
  w.Serialize(out);
  EXPECT_EQ(out.GetBuffer(), bytes);
}

TEST(PriceBarArchive, OlderLayoutWithoutTheTagKeepsTheInterest) {
  const std::string bytes = Hex(std::string(kBarHead) + kBarTime);
  CArchive in(bytes);
  CPriceBar b;
  b.SetInterest(42);
  b.Serialize(in);
  ExpectFixtureValues(b);
  EXPECT_EQ(b.GetInterest(), 42);
  EXPECT_TRUE(in.AtEnd());
}

TEST(PriceBarArchive, TruncatedDataThrowsAndLeavesTheBar) {
  const std::string full = Hex(std::string(kBarHead) + kBarTag + kInterest7 + kBarTime);
  for (size_t cut : {size_t{0}, size_t{20}, size_t{72}, size_t{80}, full.size() - 1}) {
    CArchive in(full.substr(0, cut));
    CPriceBar b(K(2000, 1, 1), 9, 9, 9, 9, 9, 9, 9);
    EXPECT_THROW(b.Serialize(in), CArchiveException) << cut;
    EXPECT_EQ(b.GetOpen(), 9) << cut;
    EXPECT_EQ(Show(b.GetTime()), Show(K(2000, 1, 1))) << cut;
  }
}

TEST(PriceBarArchive, BarsBackToBackAndADamagedTimeInTheTaggedForm) {
  // Two tagged bars then an older one: each read stops where its bar ends.
  const std::string tagged = std::string(kBarHead) + kBarTag + kInterest7 + kBarTime + " ";
  CArchive in(Hex(tagged + tagged + kBarHead + kBarTime));
  for (int i = 0; i < 3; ++i) {
    CPriceBar b;
    b.SetInterest(42);
    b.Serialize(in);
    ExpectFixtureValues(b);
    EXPECT_EQ(b.GetInterest(), i < 2 ? 7 : 42) << i;
  }
  EXPECT_TRUE(in.AtEnd());

  // Month 13 in a whole tagged bar: the read fails and the bar stays.
  std::string damaged = Hex(tagged);
  damaged[CPriceBar::kStoredBytes - 20] = 13;
  CArchive bad(damaged);
  CPriceBar b(K(2000, 1, 1), 9, 9, 9, 9, 9, 9, 9);
  EXPECT_THROW(b.Serialize(bad), CArchiveException);
  EXPECT_EQ(b.GetOpen(), 9);
  EXPECT_EQ(Show(b.GetTime()), Show(K(2000, 1, 1)));
}

}  // namespace CV_TEST_NS
