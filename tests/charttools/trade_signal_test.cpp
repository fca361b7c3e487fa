// The trade-signal systems: their stored blocks (hand-written bytes), their
// parameter texts, the breakout codes against a literal reference, the
// swing averages and codes, and what each announces on live bars.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

#include "chart/recording_dc.h"
#include "charttools/f1_trader_system.h"
#include "charttools/swing_trader_system.h"
#include "charttools/trade_signal_kinds.h"
#include "history/series/price_bar.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "shell/controls/color_palette.h"
#include "support/hex.h"

namespace CV_TEST_NS {

using charttest::RecordingDC;
using testsupport::Hex;

struct Ohlc {
  double open, high, low, close;
};

// A distinct time for every bar index, rising with it.
CTimeKey KeyOf(size_t i) {
  return CTimeKey(2025, 3, 3 + static_cast<int32_t>(i / 20), 9 + static_cast<int32_t>(i % 20 / 4),
                  static_cast<int32_t>(i % 4) * 15, 0);
}

void Append(CPriceSeries& series, const Ohlc& b) {
  series.AddBar(std::make_unique<CPriceBar>(KeyOf(static_cast<size_t>(series.GetBarCount())), b.open, b.close, b.high,
                                            b.low, 0, 0, 0));
}

void Fill(CPriceSeries& series, const std::vector<Ohlc>& bars) {
  series.RemoveAllBars();
  for (const Ohlc& b : bars) Append(series, b);
}

CPriceBar BarOf(const Ohlc& b) {
  return CPriceBar(CTimeKey(2026, 1, 1, 9, 0, 0), b.open, b.close, b.high, b.low, 0, 0, 0);
}

// Counts the sounds; notices stay in the plain notice objects.
class FakeWindows : public CTradeSignalWindows {
 public:
  FakeWindows() { SetTradeSignalWindows(this); }
  ~FakeWindows() override { SetTradeSignalWindows(nullptr); }
  // A notice whose "Show on Next" box the test can untick.
  struct Notice : CTradeSignalNotice {
    void Untick() { UserSetShowOnNext(false); }
  };
  std::unique_ptr<CTradeSignalNotice> MakeNotice() override { return std::make_unique<Notice>(); }
  void PlayAlert() override { ++sounds; }
  bool RunParamsDialog(CTradeSignal&) override { return answer; }
  int sounds = 0;
  bool answer = false;
};

// ---- stored blocks ----

const char* const kT1 = "28F227AEA0DAE449A08F467B0CC2D03D";
const char* const kT2 = "2A858432AF952443ADAE98AB02E3B744";
const char* const kT3 = "142149B98CAF444D946031B14C66D20F";
const char* const kT4 = "10F493A31A74F942B1EA3731B28F6140";
const char* const kT5 = "F8F981B81D531945A7CCF72B3C129F68";

TEST(F1Block, ReadsEveryTaggedItemAndWritesTheSameBytes) {
  const std::string block = Hex(std::string("05000000 07000000 0300 1800 ") + kT1 + "01000000" + kT2 + "01000000" +
                                kT3 + "01000000" + kT4 + "00000000" + kT5 + "01000000");
  CF1TraderSystem f1;
  CArchive in(block);
  f1.Serialize(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(f1.m_buyPeriod, 5);
  EXPECT_EQ(f1.m_sellPeriod, 7);
  EXPECT_EQ(f1.m_buyColor, 3);
  EXPECT_EQ(f1.m_sellColor, 24);
  EXPECT_EQ(f1.m_popupNotice, 1);
  EXPECT_EQ(f1.m_showOnNextInterval, 1);
  EXPECT_EQ(f1.m_soundAlarm, 1);
  EXPECT_EQ(f1.m_colorBars, 0);
  EXPECT_EQ(f1.m_showPrice, 1);
  CArchive out;
  f1.Serialize(out);
  EXPECT_EQ(out.GetBuffer(), block);
}

TEST(F1Block, OlderBlocksKeepTheFieldsTheirTagsAreMissingFor) {
  // No tags at all: the next record (a kind code) is left where it was.
  CF1TraderSystem old;
  old.m_popupNotice = 1;
  old.m_showPrice = 1;
  CArchive in(Hex("14000000 1E000000 0500 0600 0100"));
  old.Serialize(in);
  EXPECT_EQ(old.m_buyPeriod, 20);
  EXPECT_EQ(old.m_sellPeriod, 30);
  EXPECT_EQ(old.m_buyColor, 5);
  EXPECT_EQ(old.m_sellColor, 6);
  EXPECT_EQ(old.m_popupNotice, 1);
  EXPECT_EQ(old.m_showPrice, 1);
  EXPECT_EQ(in.GetPosition(), 12u);
  EXPECT_EQ(in.ReadWord(), 1);

  // A missing tag is tried again at the same place by the next one.
  CF1TraderSystem gap;
  CArchive partial(Hex(std::string("02000000 02000000 0200 1700 ") + kT1 + "01000000" + kT3 + "01000000"));
  gap.Serialize(partial);
  EXPECT_EQ(gap.m_popupNotice, 1);
  EXPECT_EQ(gap.m_showOnNextInterval, 0);
  EXPECT_EQ(gap.m_soundAlarm, 1);
  EXPECT_TRUE(partial.AtEnd());
}

TEST(F1Block, ACutOrOutOfRangeBlockNeverLeavesAnUnusableSystem) {
  CF1TraderSystem f1;
  f1.m_buyPeriod = 9;
  CArchive cut(Hex(std::string("05000000 0700")));
  EXPECT_THROW(f1.Serialize(cut), CArchiveException);
  EXPECT_EQ(f1.m_buyPeriod, 9);
  // A tag whose value is cut also fails without a change.
  CArchive cutAfterTag(Hex(std::string("05000000 07000000 0300 1800 ") + kT1 + "0100"));
  EXPECT_THROW(f1.Serialize(cutAfterTag), CArchiveException);
  EXPECT_EQ(f1.m_buyPeriod, 9);
  EXPECT_EQ(f1.m_popupNotice, 0);

  // Periods outside 1-20000, a colour beyond the palette and a flag of 7.
  CArchive wild(Hex(std::string("00000000 21 4E 00 00 FFFF 1B00 ") + kT1 + "07000000"));
  f1.Serialize(wild);
  EXPECT_EQ(f1.m_buyPeriod, 1);
  EXPECT_EQ(f1.m_sellPeriod, 20000);
  EXPECT_EQ(f1.m_buyColor, 23);
  EXPECT_EQ(f1.m_sellColor, 27);
  EXPECT_EQ(f1.m_popupNotice, 1);
}

TEST(SwingBlock, KeepsThePeriodInItemThirteen) {
  // Kind 1, price 4, kind again, offset -2, colours 6/7/8, sound, popup,
  // skip, colour bars, reserved, period 10, five spare words.
  const std::string block =
      Hex("01000000 04000000 01000000 FEFFFFFF 0600 0700 0800 01000000 01000000 00000000 01000000 2A000000"
          "0A000000 00000000 00000000 00000000 00000000 00000000");
  CSwingTraderSystem swing;
  CArchive in(block);
  swing.Serialize(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(swing.m_maType, 1);
  EXPECT_EQ(swing.m_maPrice, 4);
  EXPECT_EQ(swing.m_offset, -2);
  EXPECT_EQ(swing.m_aboveColor, 6);
  EXPECT_EQ(swing.m_belowColor, 7);
  EXPECT_EQ(swing.m_equalColor, 8);
  EXPECT_EQ(swing.m_soundAlarm, 1);
  EXPECT_EQ(swing.m_popupNotice, 1);
  EXPECT_EQ(swing.m_skipLastBar, 0);
  EXPECT_EQ(swing.m_colorBars, 1);
  EXPECT_EQ(swing.m_reserved, 42);
  EXPECT_EQ(swing.m_maPeriod, 10);
  CArchive out;
  swing.Serialize(out);
  EXPECT_EQ(out.GetBuffer(), block);
}

TEST(SwingBlock, OldBlocksAndWildValuesReadAsUsableParameters) {
  struct Case {
    const char* item13;
    int32_t period;
  } cases[] = {{"00000000", 3}, {"E9030000", 3}, {"E8030000", 1000}, {"FFFFFFFF", 3}, {"01000000", 1}};
  for (const Case& c : cases) {
    // The third word wins over the first, as older readers took it.
    CSwingTraderSystem swing;
    swing.m_maPeriod = 77;
    CArchive in(Hex(std::string("00000000 09000000 02000000 D0070000 1C00 0300 0200 05000000 00000000 00000000 "
                                "01000000 00000000") +
                    c.item13 + "00000000 00000000 00000000 00000000 00000000"));
    swing.Serialize(in);
    EXPECT_EQ(swing.m_maPeriod, c.period) << c.item13;
    EXPECT_EQ(swing.m_maType, 2);
    EXPECT_EQ(swing.m_maPrice, 3);      // 9 is no price
    EXPECT_EQ(swing.m_offset, 1000);    // 2000 is beyond the dialog's shift
    EXPECT_EQ(swing.m_aboveColor, 23);  // 28 is beyond the palette
    EXPECT_EQ(swing.m_soundAlarm, 1);
  }
  CSwingTraderSystem cut;
  CArchive in(Hex("00000000 01000000 00000000 01000000 0500"));
  EXPECT_THROW(cut.Serialize(in), CArchiveException);
  EXPECT_EQ(cut.m_maPeriod, 3);
  EXPECT_EQ(cut.m_maPrice, 3);
}

TEST(TradeSignalKinds, MakesTheSystemOfEachKindCode) {
  EXPECT_NE(dynamic_cast<CF1TraderSystem*>(MakeTradeSignal(0).get()), nullptr);
  EXPECT_NE(dynamic_cast<CSwingTraderSystem*>(MakeTradeSignal(1).get()), nullptr);
  EXPECT_EQ(MakeTradeSignal(2), nullptr);
  EXPECT_EQ(MakeTradeSignal(0)->GetSystemKind(), 0);
  EXPECT_EQ(MakeTradeSignal(1)->GetSystemKind(), 1);
}

// ---- parameter texts ----

TEST(SignalParams, TextsSetTheLeadingParametersInOrderAndAreClamped) {
  struct Case {
    const char* text;
    int32_t buy, sell, buyColour, sellColour, sound, popup, next, bars, price;
  } cases[] = {
      {"2,2,2,23,0,0,0", 2, 2, 2, 23, 0, 0, 0, 1, 1},  // the last two keep theirs
      {"5,,7", 5, 7, 4, 4, 1, 1, 1, 1, 1},             // two commas count as one
      {"30000,0,99,-1", 20000, 1, 23, 23, 1, 1, 1, 1, 1},
      {"12abc, 9,x,3", 12, 9, 0, 3, 1, 1, 1, 1, 1},  // leading digits only; none gives 0
      {"1,2,3,4,5,6,7,8,9,10,11", 1, 2, 3, 4, 1, 1, 1, 1, 1},
      {"", 4, 4, 4, 4, 1, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    CF1TraderSystem f1;
    f1.m_buyPeriod = f1.m_sellPeriod = f1.m_buyColor = f1.m_sellColor = 4;
    f1.m_soundAlarm = f1.m_popupNotice = f1.m_showOnNextInterval = f1.m_colorBars = f1.m_showPrice = 1;
    f1.ApplyParamText(c.text);
    EXPECT_EQ(
        std::vector<int32_t>({f1.m_buyPeriod, f1.m_sellPeriod, f1.m_buyColor, f1.m_sellColor, f1.m_soundAlarm,
                              f1.m_popupNotice, f1.m_showOnNextInterval, f1.m_colorBars, f1.m_showPrice}),
        std::vector<int32_t>({c.buy, c.sell, c.buyColour, c.sellColour, c.sound, c.popup, c.next, c.bars, c.price}))
        << c.text;
  }
  CF1TraderSystem f1;
  f1.ApplyParamText("2,2,2,23,0,0,0");
  EXPECT_EQ(f1.GetParamText(), "2,2,2,23,0,0,0,0,0");

  CSwingTraderSystem swing;
  swing.ApplyParamText("");
  EXPECT_EQ(swing.GetParamText(), "0,3,3,1,5,23,2,0,0,0,1,0");
  swing.ApplyParamText("2,5,1500,-3,1,2,3,1,1,1,0,9");
  EXPECT_EQ(swing.GetParamText(), "2,5,1000,-3,1,2,3,1,1,1,0,9");
  swing.ApplyParamText("7,6,0,-4000");
  EXPECT_EQ(swing.GetParamText(), "0,3,1,-1000,1,2,3,1,1,1,0,9");
}

// ---- breakout codes ----

// The breakout codes by the literal rules: each bar's window scanned anew.
std::vector<int32_t> ReferenceBreakout(const std::vector<Ohlc>& bars, int buyPeriod, int sellPeriod) {
  std::vector<int32_t> codes;
  int position = 0;
  std::deque<double> highs, lows;
  for (size_t i = 0; i < bars.size(); ++i) {
    const double c = bars[i].close;
    int code = 0;
    if (static_cast<int>(i) >= buyPeriod) {
      double highest = highs.front();
      for (double h : highs) highest = std::max(highest, h);
      if (c - highest > 1e-6 && position != 1) code = position = 1;
    }
    if (static_cast<int>(i) >= sellPeriod) {
      double lowest = lows.front();
      for (double l : lows) lowest = std::min(lowest, l);
      if (c - lowest < -1e-6 && position != 2) position = code = code + 2;
    }
    codes.push_back(code);
    highs.push_back(bars[i].high);
    lows.push_back(bars[i].low);
    if (static_cast<int>(i) >= buyPeriod) highs.pop_front();
    if (static_cast<int>(i) >= sellPeriod) lows.pop_front();
  }
  return codes;
}

TEST(F1Compute, FirstBarsExactThresholdAndNoRepeatInOneDirection) {
  CPriceSeries series;
  // Bars 0 and 1 break out of nothing; bar 2 closes exactly 1e-6 over the
  // highest high (no buy); bar 3 clears it; bar 4 goes higher (no second
  // buy); bar 5 breaks down; bar 6 lower still (no second sell); bar 7 up.
  Fill(series, {{0, 0, -1, 5},
                {0, 0, -1, -5},
                {0, 0, -1, 1e-6},
                {0, 0, -1, 2e-6},
                {0, 3, -1, 4},
                {0, 5, -1, -2},
                {0, 0, -3, -4},
                {0, 0, -5, 6}});
  CF1TraderSystem f1;
  f1.Attach(&series, nullptr);
  f1.Compute();
  EXPECT_EQ(f1.GetSignals(), (std::vector<int32_t>{0, 0, 0, 1, 0, 2, 0, 1}));
  EXPECT_EQ(f1.GetPosition(), 1);
  // The newest bar carries the latest signal: the short before it is kept.
  EXPECT_EQ(f1.GetPriorPosition(), 2);
}

TEST(F1Compute, SlidingWindowsGiveTheCodesOfAFullScan) {
  std::mt19937 random(7);
  std::normal_distribution<double> step(0.0, 1.0);
  std::vector<Ohlc> bars;
  double price = 100;
  for (int i = 0; i < 600; ++i) {
    const double open = price;
    price += step(random);
    const double close = price;
    bars.push_back({open, std::max(open, close) + std::abs(step(random)) * 0.5,
                    std::min(open, close) - std::abs(step(random)) * 0.5, close});
  }
  CPriceSeries series;
  Fill(series, bars);
  const std::pair<int, int> periods[] = {{1, 1}, {2, 2}, {3, 17}, {20, 5}, {55, 55}, {599, 600}, {20000, 1}};
  for (const auto& [buy, sell] : periods) {
    CF1TraderSystem f1;
    f1.m_buyPeriod = buy;
    f1.m_sellPeriod = sell;
    f1.Attach(&series, nullptr);
    f1.Compute();
    EXPECT_EQ(f1.GetSignals(), ReferenceBreakout(bars, buy, sell)) << buy << "/" << sell;
  }
}

TEST(F1Live, ANewBarCarriesOnTheCodesOfAWholeComputation) {
  // Growing the series bar by bar through Refresh gives the codes Compute
  // gives over the whole series.
  std::vector<Ohlc> bars;
  for (int i = 0; i < 80; ++i) {
    const double c = (i % 13 < 7 ? i % 13 : 13 - i % 13) * 1.5 + (i / 13) * 0.25;
    bars.push_back({c, c + 0.5, c - 0.5, c});
  }
  CPriceSeries live;
  Fill(live, {bars.begin(), bars.begin() + 10});
  CF1TraderSystem f1;
  f1.m_buyPeriod = 4;
  f1.m_sellPeriod = 3;
  f1.Attach(&live, nullptr);
  f1.Compute();
  for (size_t i = 10; i < bars.size(); ++i) {
    const CPriceBar next = BarOf(bars[i]);
    f1.Refresh(static_cast<int32_t>(i), &next, "SYM");
    Append(live, bars[i]);
  }
  CPriceSeries whole;
  Fill(whole, bars);
  CF1TraderSystem reference;
  reference.m_buyPeriod = 4;
  reference.m_sellPeriod = 3;
  reference.Attach(&whole, nullptr);
  reference.Compute();
  EXPECT_EQ(f1.GetSignals(), reference.GetSignals());
  EXPECT_EQ(f1.GetPosition(), reference.GetPosition());
}

TEST(F1Live, FormingBarsAnnounceAtOnceOrOnlyWhenClosed) {
  FakeWindows windows;
  const std::vector<Ohlc> base = {{1, 2, 0, 1}, {1, 2, 0, 1}, {1, 2, 0, 1}, {1, 2, 0, 1}};
  for (int next : {0, 1}) {
    CPriceSeries series;
    Fill(series, base);
    CF1TraderSystem f1;
    f1.m_popupNotice = 1;
    f1.m_soundAlarm = 1;
    f1.m_showOnNextInterval = next;
    f1.Attach(&series, nullptr);
    f1.Compute();
    windows.sounds = 0;
    // A tick of the newest bar breaks out.
    series.PeekBar(3)->SetClose(2.5);
    series.PeekBar(3)->SetHigh(2.5);
    f1.UpdateLast();
    EXPECT_EQ(f1.GetSignals().back(), 1);
    RecordingDC dc;
    int code = -1;
    ChartColor colour = 0;
    f1.Draw(dc, 3, 50, 100, 120, 2.5, code, colour);
    if (next == 0) {
      EXPECT_EQ(f1.GetNotice()->GetShownCount(), 1);
      EXPECT_NE(f1.GetNotice()->GetMessage().find("V-1 Edazaz Erirer\r\nBuy Signal"), std::string::npos);
      EXPECT_EQ(windows.sounds, 1);
      EXPECT_EQ(code, 1);
      // The same code on a further tick says nothing again.
      f1.UpdateLast();
      EXPECT_EQ(f1.GetNotice()->GetShownCount(), 1);
    } else {
      // Hidden and silent until the bar closes.
      EXPECT_EQ(f1.GetNotice()->GetShownCount(), 0);
      EXPECT_EQ(windows.sounds, 0);
      EXPECT_EQ(code, -1);
      EXPECT_TRUE(dc.calls.empty());
    }
  }
}

TEST(F1Live, AClosedBarIsConfirmedWithNoticeAndSoundOnlyAgainstAnEarlierPosition) {
  FakeWindows windows;
  CPriceSeries series;
  // A sell at bar 2 sets the position; bar 4 forms a buy.
  Fill(series, {{1, 2, 0, 1}, {1, 2, 0, 1}, {1, 1, -1, -1}, {1, 1, 0, 0.5}, {1, 1, 0, 0.5}});
  CF1TraderSystem f1;
  f1.m_soundAlarm = 1;
  f1.m_popupNotice = 1;
  f1.m_showOnNextInterval = 1;
  f1.Attach(&series, nullptr);
  f1.Compute();
  ASSERT_EQ(f1.GetPosition(), 2);
  series.PeekBar(4)->SetClose(1.5);
  series.PeekBar(4)->SetHigh(1.5);
  f1.UpdateLast();
  EXPECT_EQ(windows.sounds, 0);
  const CPriceBar next = BarOf({1.5, 1.5, 1.5, 1.5});
  f1.Refresh(5, &next, "SYM");
  EXPECT_EQ(f1.GetPosition(), 1);
  EXPECT_EQ(windows.sounds, 1);
  EXPECT_EQ(f1.GetNotice()->GetShownCount(), 1);
  EXPECT_EQ(f1.GetSignals().size(), 6u);
  EXPECT_EQ(f1.GetSignals().back(), 0);
}

TEST(F1Draw, ArrowsColoursAndThePriceText) {
  CPriceSeries series;
  Fill(series, {{1, 2, 0, 1}, {1, 2, 0, 1}, {1, 1, -1, -1}, {1, 3, 0, 3}, {1, 3, 0, 3}});
  CF1TraderSystem f1;
  f1.m_showPrice = 1;
  f1.Attach(&series, nullptr);
  f1.Compute();
  ASSERT_EQ(f1.GetSignals(), (std::vector<int32_t>{0, 0, 2, 1, 0}));
  int sellIndex = 23, buyIndex = 2;
  const ChartColor sell = static_cast<ChartColor>(ColorFromIndex(sellIndex));
  const ChartColor buy = static_cast<ChartColor>(ColorFromIndex(buyIndex));

  RecordingDC dc;  // six pixels a character
  int code = 0;
  ChartColor colour = 0;
  f1.Draw(dc, 2, 3, 100, 140, -1.25, code, colour);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(colour, sell);
  ASSERT_EQ(dc.calls.size(), 2u);
  EXPECT_EQ(dc.calls[0].points, CF1TraderSystem::CreateArrowRegion(2, 3, 100, 140));
  EXPECT_EQ(dc.calls[0].state.brush, sell);
  // "-1.25" is 30 pixels wide: half of it passes x, so the text starts at x.
  EXPECT_EQ(dc.calls[1].text, "-1.25");
  EXPECT_EQ(dc.calls[1].textPoint, (CChartPoint{3, 60}));
  EXPECT_EQ(dc.calls[1].state.textColor, sell);

  dc.calls.clear();
  f1.Draw(dc, 3, 200, 100, 140, 3, code, colour);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(colour, buy);
  ASSERT_EQ(dc.calls.size(), 2u);
  EXPECT_EQ(
      dc.calls[0].points,
      (std::vector<CChartPoint>{{200, 150}, {196, 159}, {199, 159}, {199, 166}, {202, 166}, {202, 159}, {204, 159}}));
  EXPECT_EQ(dc.calls[1].textPoint, (CChartPoint{197, 165}));
  EXPECT_TRUE(f1.HitTest({200, 155}, 3, 200, 100, 140));
  EXPECT_FALSE(f1.HitTest({200, 85}, 3, 200, 100, 140));
  EXPECT_TRUE(f1.HitTest({3, 85}, 2, 3, 100, 140));

  // Bars without a code or beyond the list report nothing or only 0.
  code = 9;
  dc.calls.clear();
  f1.Draw(dc, 4, 0, 0, 0, 0, code, colour);
  EXPECT_EQ(code, 0);
  code = 9;
  f1.Draw(dc, 5, 0, 0, 0, 0, code, colour);
  EXPECT_EQ(code, 9);
  EXPECT_TRUE(dc.calls.empty());
  EXPECT_FALSE(f1.HitTest({200, 155}, 5, 200, 100, 140));
}

// ---- swing averages and codes ----

TEST(SwingAverage, KindsPeriodsAndTheirLengths) {
  const std::vector<double> x = {1, 2, 3, 4, 5};
  struct Case {
    int p, k;
    std::vector<double> want;
  } cases[] = {
      {2, 0, {1.5, 2.5, 3.5, 4.5}},
      {5, 0, {3}},
      {1, 0, {1, 2, 3, 4, 5}},
      {2, 1, {5.0 / 3, 8.0 / 3, 11.0 / 3, 14.0 / 3}},
      {3, 1, {14.0 / 6, 20.0 / 6, 26.0 / 6}},
      {1, 1, {1, 2, 3, 4, 5}},
      {2, 2, {5.0 / 3, 23.0 / 9, 95.0 / 27, 365.0 / 81}},
      {1, 2, {2, 3, 4, 5}},  // the oldest value never comes out
      {6, 0, {}},
      {0, 0, {}},
      {2, 3, {}},
  };
  for (const Case& c : cases) {
    std::vector<double> out = {-1};
    CSwingTraderSystem::MovingAverage(x, out, c.p, c.k);
    ASSERT_EQ(out.size(), c.want.size() + 1) << c.p << "/" << c.k;
    for (size_t i = 0; i < c.want.size(); ++i) EXPECT_NEAR(out[i + 1], c.want[i], 1e-12) << c.p << "/" << c.k;
  }
  std::vector<double> single;
  CSwingTraderSystem::MovingAverage({7}, single, 1, 2);
  EXPECT_TRUE(single.empty());
}

TEST(SwingCompute, OffsetsPricesAndTheEqualBand) {
  CPriceSeries series;
  // Closes 1..6 with highs and lows one above and below.
  std::vector<Ohlc> bars;
  for (int i = 1; i <= 6; ++i) bars.push_back({double(i), i + 1.0, i - 1.0, double(i)});
  bars.push_back({0, 4, 2, 3.00000005});  // within 1e-7 of the average 3 that ends before it
  Fill(series, bars);
  struct Case {
    int period, offset, price;
    std::vector<int32_t> want;
  } cases[] = {
      // Averages of 3 closes end at bars 2..6: 2, 3, 4, 5, 4.67.
      {3, 0, 3, {0, 0, 1, 1, 1, 1, 2}},
      {3, 1, 3, {0, 0, 0, 1, 1, 1, 2}},
      // Shifted left: each close against the average ending a bar later,
      // equal while the closes climb by one; the newest bar has none.
      {3, -1, 3, {0, 3, 3, 3, 3, 1, 0}},
      {2, 1, 3, {0, 0, 1, 1, 1, 1, 2}},
      {1, 0, 1, {2, 2, 2, 2, 2, 2, 2}},  // each close under its own high
      {8, 0, 3, {}},                     // more bars to average than there are
  };
  for (const Case& c : cases) {
    CSwingTraderSystem swing;
    swing.m_maPeriod = c.period;
    swing.m_offset = c.offset;
    swing.m_maPrice = c.price;
    swing.Attach(&series, nullptr);
    swing.Compute();
    EXPECT_EQ(swing.GetSignals(), c.want) << c.period << "/" << c.offset << "/" << c.price;
  }
  // The equal band: a close within 1e-7 of its average.
  Fill(series, {{0, 0, 0, 2}, {0, 0, 0, 4}, {0, 0, 0, 3.00000005}, {0, 0, 0, 2.9999}});
  CSwingTraderSystem swing;
  swing.m_maPeriod = 2;
  swing.m_offset = 1;
  swing.Attach(&series, nullptr);
  swing.Compute();
  EXPECT_EQ(swing.GetSignals(), (std::vector<int32_t>{0, 0, 3, 2}));
  int code = 0;
  ChartColor colour = 0;
  RecordingDC dc;
  swing.Draw(dc, 2, 0, 0, 0, 0, code, colour);
  int below = 23;
  EXPECT_EQ(code, 3);
  EXPECT_EQ(colour, static_cast<ChartColor>(ColorFromIndex(below)));
  EXPECT_TRUE(dc.calls.empty());
}

TEST(SwingLive, ClosedBarsAnnounceAChangeOfSideOnly) {
  FakeWindows windows;
  CPriceSeries series;
  Fill(series, {{0, 0, 0, 5}, {0, 0, 0, 5}, {0, 0, 0, 5}, {0, 0, 0, 6}});
  CSwingTraderSystem swing;
  swing.m_soundAlarm = 1;
  swing.m_popupNotice = 1;
  swing.m_maPeriod = 1;
  swing.Attach(&series, nullptr);
  swing.Compute();
  ASSERT_EQ(swing.GetSignals(), (std::vector<int32_t>{0, 3, 3, 1}));
  const CPriceBar unused = BarOf({0, 0, 0, 0});
  // The closed bar turned from equal to above: told once.
  swing.Refresh(4, &unused, "SYM");
  EXPECT_EQ(windows.sounds, 1);
  EXPECT_EQ(swing.GetNotice()->GetShownCount(), 1);
  EXPECT_NE(swing.GetNotice()->GetMessage().find("Swing Trader System\r\nBuy Signal"), std::string::npos);
  // Above again, then to equal: nothing.
  Append(series, {0, 0, 0, 7});
  swing.Refresh(5, &unused, "SYM");
  Append(series, {0, 0, 0, 7});
  swing.Refresh(6, &unused, "SYM");
  EXPECT_EQ(swing.GetSignals().back(), 3);
  EXPECT_EQ(windows.sounds, 1);
  // Down: told as a sell.
  Append(series, {0, 0, 0, 1});
  swing.Refresh(7, &unused, "SYM");
  EXPECT_EQ(windows.sounds, 2);
  EXPECT_NE(swing.GetNotice()->GetMessage().find("Sell Signal"), std::string::npos);
}

TEST(SwingLive, ATickRecolouresOnlyTheBarItsAverageBelongsTo) {
  CPriceSeries series;
  Fill(series, {{0, 0, 0, 1}, {0, 0, 0, 2}, {0, 0, 0, 3}, {0, 0, 0, 4}, {0, 0, 0, 5}});
  for (int kind : {0, 1, 2}) {
    for (int offset : {0, -1, 1}) {
      CSwingTraderSystem swing;
      swing.m_maType = kind;
      swing.m_maPeriod = 3;
      swing.m_offset = offset;
      swing.Attach(&series, nullptr);
      swing.Compute();
      series.PeekBar(4)->SetClose(offset < 0 ? 100 : 0.5);
      swing.UpdateLast();
      const std::vector<int32_t> ticked = swing.GetSignals();
      swing.Compute();
      if (offset > 0) {
        // A positive shift changes codes only when a bar closes.
        EXPECT_NE(ticked, swing.GetSignals()) << kind << "/" << offset;
      } else if (kind != 2) {
        // Averages of the last p prices agree with the whole computation.
        EXPECT_EQ(ticked, swing.GetSignals()) << kind << "/" << offset;
      }
      series.PeekBar(4)->SetClose(5);
    }
  }
}

TEST(TradeSignalBase, CopiesNoticeSwitchesAndEditsThroughTheDialog) {
  FakeWindows windows;
  CPriceSeries series;
  Fill(series, {{1, 2, 0, 1}, {1, 2, 0, 1}, {1, 3, 0, 3}});
  CF1TraderSystem from;
  from.m_buyPeriod = 2;
  from.m_sellPeriod = 9;
  from.m_showPrice = 1;
  from.m_soundAlarm = 1;
  from.Attach(&series, nullptr);
  from.Compute();
  CF1TraderSystem to;
  from.CopyTo(to);
  EXPECT_EQ(to.GetSeries(), &series);
  EXPECT_EQ(to.GetSignals(), from.GetSignals());
  EXPECT_EQ(to.GetParamText(), from.GetParamText());

  // The notice's "Show on Next" box turns the popup switch.
  to.m_popupNotice = 1;
  auto* notice = dynamic_cast<FakeWindows::Notice*>(to.GetNotice());
  ASSERT_NE(notice, nullptr);
  notice->Untick();
  EXPECT_EQ(to.m_popupNotice, 0);

  // Cancel changes nothing; OK recomputes.
  windows.answer = false;
  EXPECT_EQ(to.EditParams(), 0);
  windows.answer = true;
  Fill(series, {{1, 2, 0, 1}});
  EXPECT_EQ(to.EditParams(), 1);
  EXPECT_EQ(to.GetSignals().size(), 1u);
}

}  // namespace CV_TEST_NS
