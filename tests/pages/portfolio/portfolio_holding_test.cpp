/*
 * Works through the portfolio page's trade arithmetic, text parsing, sorting and display texts
 * with numbers that can be followed by hand. The tests on charges and values start from WorkedBuy,
 * which sends dialog values through ApplyTradeEntry, then change single fields of the holding.
 * RecalcHolding writes cost, market value, profit and target figures back into the holding, so the
 * checks on those fields come after it. The getters for charges, duty and levy take a value and
 * the holding's terms and return the amount directly. One test repeats a row in CHoldingTable,
 * tying both calculations together.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "pages/portfolio/portfolio_holding.h"
#include "pages/portfolio/portfolio_texts.h"
#include "shell/holdings/holding_table.h"

namespace CV_TEST_NS {

// A buy of 1,000 at 10 with the usual charges, through the dialog's values.
CPortfolioHolding WorkedBuy() {
  CTradeEntry e = NewTradeEntry();
  // The blanks and lower case are deliberate: ApplyTradeEntry must store the symbol trimmed and in
  // capitals, as "HSBC".
  e.symbol = " hsbc ";
  e.openPrice = 10.0;
  e.quantity = 1000;
  // Entered as a percentage and stored as the fraction 0.0025. The levy is a percentage too, while
  // the stamp duty counts per thousand of value.
  e.chargeRate = 0.25;
  e.minCharge = 100;
  e.stampDuty = 1;
  e.levy = 0.005;
  CPortfolioHolding h;
  EXPECT_TRUE(ApplyTradeEntry(e, h));
  return h;
}

TEST(PortfolioHoldingTest, WorkedExampleCostProfitAndTarget) {
  CPortfolioHolding h = WorkedBuy();
  EXPECT_EQ(h.m_strSymbol, "HSBC");
  EXPECT_EQ(h.m_nPriceField, kPortfolioLastField);
  EXPECT_DOUBLE_EQ(h.m_dChargeRate, 0.0025);
  EXPECT_DOUBLE_EQ(GetOpenValue(&h), 10000.0);
  // On 10,000 the rate gives 25, so the minimum of 100 applies; duty adds 10 and levy 0.5, making
  // 110.5. On 11,000 the sum is 100 + 11 + 0.55.
  EXPECT_DOUBLE_EQ(GetOpenCharges(10000.0, h), 110.5);
  EXPECT_DOUBLE_EQ(GetCloseCharges(11000.0, h), 111.55);

  h.m_dCurrentPrice = 11.0;
  // Profit is what remains after both sides' charges: 11000 - 10000 - 110.5 - 111.55 = 777.95. The
  // cost takes in the same two charges, hence 10222.05.
  EXPECT_NEAR(RecalcHolding(&h), 777.95, 1e-9);
  EXPECT_NEAR(h.m_dCost, 10222.05, 1e-9);
  EXPECT_DOUBLE_EQ(h.m_dMarketValue, 11000.0);
  // The base is the cost with charges, 777.95 / 10222.05, not the open value, which would give
  // 7.78.
  EXPECT_NEAR(h.m_dProfitPercent, 7.6105, 1e-4);
  EXPECT_EQ(PortfolioCellText(h, 8), "10222");
  EXPECT_EQ(PortfolioCellText(h, 11), "+7.61%");

  // A price of 0 leaves the figures as they were.
  h.m_dCurrentPrice = 0;
  RecalcHolding(&h);
  EXPECT_NEAR(h.m_dProfit, 777.95, 1e-9);
  EXPECT_NEAR(h.m_dCost, 10222.05, 1e-9);

  // An entered target price gives the target amount.
  h.m_dEnteredTargetPrice = h.m_dTargetPrice = 12.0;
  RecalcHolding(&h);
  // At 12 the closing charges are 100 + 12 + 0.6 = 112.6, so 12000 - 10000 - 110.5 - 112.6 =
  // 1776.9.
  EXPECT_NEAR(h.m_dTargetAmount, 1776.9, 1e-9);
  EXPECT_DOUBLE_EQ(h.m_dTargetPrice, 12.0);
  EXPECT_EQ(PortfolioCellText(h, 5), "1776.9");

  // An entered amount gives the price: (A + G + B) / X over (1 - c) x Q.
  CPortfolioHolding back = WorkedBuy();
  back.m_dEnteredTargetAmount = back.m_dTargetAmount = 1776.9;
  RecalcHolding(&back);
  // With these numbers 11887.4 / 997.5 is about 11.917. The closing side enters through the rate
  // alone, so this is not the exact reverse of the calculation above, which gave 1776.9 for a
  // price of 12.
  EXPECT_NEAR(back.m_dTargetPrice, (10000.0 + 1776.9 + 110.5) / (0.9975 * 1000), 1e-9);
  EXPECT_EQ(back.m_dTargetAmount, 1776.9);
}

TEST(PortfolioHoldingTest, SellSideAndTheSharedArithmeticAgreeWithTheHoldingsTable) {
  CPortfolioHolding h = WorkedBuy();
  h.m_nSide = 1;
  h.m_dCurrentPrice = 9.0;
  RecalcHolding(&h);
  // Sell: cost is the value now plus both charges, market value the open value.
  EXPECT_DOUBLE_EQ(h.m_dMarketValue, 10000.0);
  // Closing charges on 9,000 are 0.45 + 9 + 100 = 109.45, which leaves a profit of 780.05 for the
  // fall from 10 to 9.
  EXPECT_NEAR(h.m_dProfit, 10000.0 - (0.45 + 9 + 100) - 9000.0 - 110.5, 1e-9);

  // The frame's holdings table computes the same row identically.
  CHoldingTable table;
  CHoldingRow row;
  row.code = "HSBC";
  row.quantity = 1000;
  row.shortFlag = 1;
  row.buyPrice = 10;
  row.currentPrice = 9;
  row.minCommission = 100;
  row.commissionRate = 0.0025;
  row.perThousandFee = 1;
  row.percentFee = 0.005;
  row.multiplier = 1;
  row.priceFactor = 1;
  ASSERT_TRUE(table.AddRow(row));
  // Compared with EXPECT_EQ, not a tolerance, so both sides must give the same double. Even adding
  // the charges in another order on one side could break this.
  EXPECT_EQ(table.ComputeRow(0), h.m_dProfit);
  EXPECT_EQ(table.GetCostTotal(0), h.m_dCost);
}

TEST(PortfolioHoldingTest, StampDutyPerStartedThousand) {
  CPortfolioHolding h = WorkedBuy();
  const struct {
    double value;
    double duty;
  } cases[] = {{2000.0, 2.0}, {2000.01, 3.0}, {0.0, 0.0}, {999.99, 1.0}, {1000.0, 1.0}};
  // The value is rounded up to whole thousands before the duty is applied: 2000.01 counts as
  // three, while exactly 2000 stays at two and 0 owes nothing.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(GetStampDuty(c.value, h), c.duty) << c.value;
  EXPECT_DOUBLE_EQ(GetLevy(2000.0, h), 0.1);
}

TEST(PortfolioHoldingTest, RatioAndRateTexts) {
  const struct {
    const char* text;
    double ratio;
  } ratios[] = {{"1", 1.0}, {"1/X", -1.0}, {"1/32", 32.0}, {"1/2", 2.0}, {"abc", 1.0},
                {"0", 1.0}, {"2.5x", 2.5}, {"1/", 1.0},    {"inf", 1.0}, {"1e999", 1.0}};
  // A fraction yields its denominator, 1/X yields the marker -1, and text after a leading number
  // is ignored. Zero, unreadable and non-finite texts fall back to 1.
  for (const auto& c : ratios) EXPECT_DOUBLE_EQ(RatioFromText(c.text), c.ratio) << c.text;
  EXPECT_DOUBLE_EQ(ExchangeRateFromText("1.0"), 1.0);
  EXPECT_DOUBLE_EQ(ExchangeRateFromText(" 7.8 "), 7.8);
  EXPECT_DOUBLE_EQ(ExchangeRateFromText(""), 1.0);
  EXPECT_DOUBLE_EQ(ExchangeRateFromText("nan"), 1.0);
}

TEST(PortfolioHoldingTest, RatioValueRules) {
  CPortfolioHolding h = WorkedBuy();
  h.m_dExchangeRate = 2.0;
  // 1/X: quantity / price x rate.
  h.m_strRatio = "1/X";
  h.m_dRatio = RatioFromText(h.m_strRatio);
  h.m_dCurrentPrice = 4.0;
  // The marker turns the division round: 1000 / 4 x 2 = 500.
  EXPECT_DOUBLE_EQ(GetMarketValue(&h), 1000.0 / 4.0 * 2.0);
  // 1/32: the digits after the point count in 32nds.
  h.m_strRatio = "1/32";
  h.m_dRatio = RatioFromText(h.m_strRatio);
  h.m_dCurrentPrice = 98.5;
  // 98.5 becomes 98 + 16 = 114 before quantity and rate are applied, giving 2280.
  EXPECT_DOUBLE_EQ(GetMarketValue(&h), (98 + 0.5 * 32) * 1000 * 0.01 * 2.0);
  // Commodity: the minimum is charged per unit on each side.
  CPortfolioHolding c = WorkedBuy();
  c.m_nCommodity = 1;
  c.m_dMinCharge = 5;
  c.m_nQuantity = 10;
  // Ten units at 5 make 50. The rate would give 308.64 on this value, so it plays no part for a
  // commodity.
  EXPECT_DOUBLE_EQ(HoldingCommission(HoldingTerms(c), 123456.0), 50.0);
}

TEST(PortfolioHoldingTest, DialogNumbersIgnoreTheLocaleAndRefuseNonFinite) {
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"10.5", true, 10.5}, {" -3 ", true, -3.0}, {"1e3", true, 1000.0}, {"", false, 0},
               {"10,5", false, 0},   {"inf", false, 0},    {"nan", false, 0},     {"1e999", false, 0},
               {"12abc", false, 0},  {"+2", true, 2.0}};
  // The whole text has to be a number once outer blanks are gone. On refusal only the return value
  // is checked, so callers should not rely on the output.
  for (const auto& c : cases) {
    double v = -99;
    EXPECT_EQ(ParseFieldNumber(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

TEST(PortfolioHoldingTest, EntryRulesAndPriceSources) {
  CTradeEntry e = NewTradeEntry();
  EXPECT_EQ(e.tradeType, 0);
  EXPECT_EQ(e.exchangeRate, "1.0");
  EXPECT_EQ(e.ratio, "1");
  CPortfolioHolding h;
  e.symbol = "   ";
  // A symbol of blanks is refused before the holding's symbol is touched.
  EXPECT_FALSE(ApplyTradeEntry(e, h));
  EXPECT_TRUE(h.m_strSymbol.empty());
  e.symbol = "5";
  e.tradeType = 1;
  // Wider than the holding's 32-bit quantity, so it must be clamped to INT32_MAX instead of
  // wrapping round.
  e.quantity = int64_t{1} << 40;
  ASSERT_TRUE(ApplyTradeEntry(e, h));
  EXPECT_EQ(h.m_nPriceField, kPortfolioAskField);
  EXPECT_EQ(h.m_nQuantity, INT32_MAX);
  EXPECT_EQ(TradeEntryOf(h).tradeType, 1);

  CPortfolioHoldings list;
  for (double price : {0.0, 3.0, 4.0, 0.0}) {
    auto p = std::make_unique<CPortfolioHolding>();
    p->m_strItemCode = "5";
    p->m_nPriceField = kPortfolioLastField;
    p->m_dCurrentPrice = price;
    list.push_back(std::move(p));
  }
  double price = -1;
  // The first entry is excluded as the one asking. Of the remaining prices 3, 4 and 0 the result
  // is 4: a price of 0 does not count as a source.
  EXPECT_TRUE(FindPriceSource(list, "5", kPortfolioLastField, price, list[0].get()));
  EXPECT_DOUBLE_EQ(price, 4.0);
  EXPECT_FALSE(FindPriceSource(list, "5", kPortfolioAskField, price, nullptr));
  // A failed search also sets the price to 0, replacing the 4.0 left by the call before.
  EXPECT_DOUBLE_EQ(price, 0.0);
  CPortfolioHoldings one;
  one.push_back(std::make_unique<CPortfolioHolding>(*list[1]));
  // The holding matches on code and field, but it may not serve as its own source.
  EXPECT_FALSE(FindPriceSource(one, "5", kPortfolioLastField, price, one[0].get()));
}

TEST(PortfolioHoldingTest, SortsByColumnBothWays) {
  CPortfolioHoldings list;
  const struct {
    const char* symbol;
    double profit;
  } rows[] = {{"700", 5.0}, {"00005", -2.0}, {"2800", 5.0000001}, {"1", 9.0}};
  for (const auto& r : rows) {
    auto p = std::make_unique<CPortfolioHolding>();
    p->m_strSymbol = r.symbol;
    p->m_dProfit = r.profit;
    list.push_back(std::move(p));
  }
  SortHoldings(list, 10, true);
  EXPECT_EQ(list[0]->m_strSymbol, "1");
  EXPECT_EQ(list[3]->m_strSymbol, "00005");
  // Symbols sort as text: by number "1" would come first and "2800" last.
  SortHoldings(list, 0, false);
  EXPECT_EQ(list[0]->m_strSymbol, "00005");
  EXPECT_EQ(list[3]->m_strSymbol, "700");
  // Many near-equal values: the sort stays in its range and keeps every row.
  CPortfolioHoldings many;
  // Neighbours differ by 4e-7 and the extremes by 2.4e-6. A comparison that called near values
  // equal would not be transitive, and the standard sort needs a strict weak ordering.
  for (int i = 0; i < 500; ++i) {
    auto p = std::make_unique<CPortfolioHolding>();
    p->m_dProfit = (i % 7) * 4e-7;
    many.push_back(std::move(p));
  }
  SortHoldings(many, 10, false);
  EXPECT_EQ(many.size(), 500u);
}

TEST(PortfolioTextsTest, NumbersTotalsAndCsv) {
  const struct {
    double value;
    const char* text;
  } numbers[] = {{0.0, "0"}, {1776.9, "1776.9"}, {999999.0, "999999"}, {1500000.7, "1.5M"}, {-2500000.0, "-2.5M"}};
  for (const auto& n : numbers) EXPECT_EQ(FormatPortfolioNumber(n.value), n.text) << n.value;

  CPortfolioHolding zero;
  zero.m_strSymbol = "5";
  EXPECT_EQ(PortfolioCellText(zero, 2), "Buy");
  EXPECT_EQ(PortfolioCellText(zero, 11), "+0.00%");
  const auto captions = PortfolioCaptions();
  ASSERT_EQ(captions.size(), 13u);
  EXPECT_EQ(captions[0], "Symbol");
  EXPECT_EQ(captions[12], "Remark");

  // With a cost of 0 the ratio part is left out, which avoids dividing by zero; below, 50 / 200
  // gives 25%.
  EXPECT_EQ(PortfolioTotalsLine({}), "Total Cost : 0.00 ; Total Market Value : 0.00 ; Total Profit : 0.00");
  EXPECT_EQ(PortfolioTotalsLine({200.0, 250.0, 50.0}),
            "Total Cost : 200.00 ; Total Market Value : 250.00 ; Total Profit : 50.00 ; Total Profit Ratio : 25.00%");
  EXPECT_EQ(PortfolioStatusText(777.95), "Total Trade Profit($): 777.950");
  EXPECT_EQ(RemoveTradeQuestion("5", 2), "Remove trade 5 at row 2?");
  EXPECT_EQ(PortfolioItemFailureText(2, "XYZ"), "Item XYZ is not found.");
  // A comma follows the last cell too, so the row with an empty name ends in two.
  EXPECT_EQ(BuildPortfolioCsv({{"Symbol", "Name"}, {"5", ""}}), "Symbol,Name,\n5,,\n");
  EXPECT_TRUE(IsCsvName("/tmp/a.CSV"));
  EXPECT_FALSE(IsCsvName("/tmp/a.txt"));
  EXPECT_FALSE(IsCsvName("/tmp/csv"));
}

}  // namespace CV_TEST_NS
