// The chart view's load plan: how many bars a load asks for, in which
// blocks.
#include <algorithm>

#include "chart/chart_view_loader.h"
#include "history/series/bar_period.h"

// Turns a wanted number of chart bars into a number of source bars and splits that into blocks.
// PlanBarCount scales and limits the number, PlanBlocks stores it with each slot's block count and
// last block size, and BlockSize reads this back to size the next request. The loading code has to
// clear firstRequest and lower blocksLeft as the load goes on. GetRequestBarCount scales
// separately and does not touch the plan.
int32_t CChartViewLoader::PlanBarCount(const CBarPeriod& period, int count) {
  // Kept in 64 bits so that the product of two int values cannot overflow before it is clamped.
  int64_t bars = count;
  switch (period.GetType()) {
    case kPeriodYearly: bars *= 12; break;
    case kPeriodQuarterly:
    case kPeriod3Hours: bars *= 3; break;
    case kPeriod8Hours:
    case kPeriodFully120Minutes: bars *= 8; break;
    case kPeriod6Hours:
    case kPeriod90Minutes: bars *= 6; break;
    case kPeriod4Hours:
    case kPeriodFully60Minutes: bars *= 4; break;
    case kPeriod2Hours:
    case kPeriodFully30Minutes: bars *= 2; break;
    case kPeriodXMinutes:
      bars *= std::max(1, period.GetCount());
      // A count of 300 with a period of 10 that passes this test gives 300 * 10 / 5 = 600 bars.
      if (period.IsMultipleOf5()) bars /= 5;
      break;
    case kPeriodTickPeriod: bars *= std::max(1, period.GetCount()); break;
    default: break;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(bars, kFirstBlock, 100000000));
}

void CChartViewLoader::PlanBlocks(int32_t bars, const std::array<bool, kChartSeriesSlots>& hasSymbol) {
  requestBarCount = bars;
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    if (!hasSymbol[n]) {
      blocksLeft[n] = 0;
      continue;
    }
    const int rest = requestBarCount - kFirstBlock;
    // The leading 1 is the first block. With rest = 2 * kBlock + 5 this gives 4 blocks, the last
    // of 5 bars; with rest = 2 * kBlock it gives 3, and the last size is corrected from 0 to
    // kBlock.
    blocksLeft[n] = rest / kBlock + 1 + (rest % kBlock != 0 ? 1 : 0);
    lastBlockSize[n] = rest % kBlock;
    if (lastBlockSize[n] == 0 && rest != 0) lastBlockSize[n] = kBlock;
  }
}

int CChartViewLoader::BlockSize(int n) const {
  if (n < 0 || n >= kChartSeriesSlots) return 0;
  // Tested before the last block: a plan of one block has blocksLeft 1 and lastBlockSize 0, which
  // would otherwise ask for no bars.
  if (firstRequest[n]) return kFirstBlock;
  if (blocksLeft[n] == 1) return lastBlockSize[n];
  return kBlock;
}

int CChartViewLoader::GetRequestBarCount() const {
  const CBarPeriod& period = m_chart.period;
  int count = std::max(50, requestCount);
  // Derived periods are built from finer bars: ask for enough of them.
  int factor = 1;
  switch (period.GetType()) {
    case kPeriodYearly: factor = 12; break;
    case kPeriodQuarterly: factor = 3; break;
    case kPeriod8Hours: factor = 8; break;
    case kPeriod6Hours: factor = 6; break;
    case kPeriod4Hours: factor = 4; break;
    case kPeriod3Hours: factor = 3; break;
    case kPeriod2Hours: factor = 2; break;
    case kPeriodFully120Minutes: factor = 8; break;
    case kPeriod90Minutes: factor = 6; break;
    case kPeriodFully60Minutes: factor = 4; break;
    case kPeriodFully30Minutes: factor = 2; break;
    case kPeriodXMinutes:
    case kPeriodTickPeriod: factor = std::clamp(period.GetCount(), 1, 60); break;
    default: break;
  }
  return count * factor;
}
