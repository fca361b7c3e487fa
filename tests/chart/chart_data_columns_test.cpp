/*
 * Checks that the table captions and the column count agree for each set of column flags listed
 * here.
 */
#include "chart/chart_data_columns.h"

#include <gtest/gtest.h>

namespace CV_TEST_NS {

TEST(ChartDataColumns, CaptionsFollowTheColumnsThatExist) {
  struct Case {
    // The flags stand for tick bars, volume, turnover and open interest, in this order; the first
    // swaps the four price columns for one L.Trade.
    CChartDataColumns columns;
    std::vector<std::string> captions;
  };
  const Case cases[] = {
      {{false, false, false, false}, {"Date", "Open", "High", "Low", "Close"}},
      {{false, true, true, true}, {"Date", "Open", "High", "Low", "Close", "Volume", "Turnover", "Open Interest"}},
      {{true, true, false, false}, {"Date", "L.Trade", "Volume"}},
      {{true, false, true, false}, {"Date", "L.Trade", "Turnover"}},
      {{false, false, false, true}, {"Date", "Open", "High", "Low", "Close", "Open Interest"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetChartDataCaptions(c.columns), c.captions);
    EXPECT_EQ(c.columns.Count(), static_cast<int>(c.captions.size()));
  }
}

}  // namespace CV_TEST_NS
