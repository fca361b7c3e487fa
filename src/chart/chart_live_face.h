// The chart view's live-update methods, forwarded to its live part (chart_live.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "chart/chart_face.h"

// Gives the chart view its live-update methods through a base class that adds no data of its own;
// the calls end in the view's live part. The types below appear here only as pointers or
// references, so forward declarations are enough and users of this header need not include the
// live part.
class CCorvantiViewChart;
// The change flags of a live bar (as chart_live.h has them).
using CChartChangeFlags = std::array<int32_t, 7>;
struct CChartLiveState;
class CChartSpreadFormula;
class CPriceBar;
class IChartLiveHost;

// Passes itself to CChartFace, whose View() the methods use to reach the view.
class CChartLiveFace : public CChartFace<CChartLiveFace> {
 public:
  void SetLiveHost(IChartLiveHost* host);
  IChartLiveHost& LiveHost() const;
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                    const std::string& value);
  void OnHistoryBars(uint16_t n, uint16_t tag2, const CPriceBar* bar, const CPriceBar* reference,
                     const CChartChangeFlags* changes);
  void OnCacheDone(uint16_t n, uint16_t tag2, const CPriceBar* bar);
  void AddBarToStudies(int n, const CPriceBar& bar, int32_t position);
  // Gives the live part's own state by reference, so a change made through it takes effect there
  // directly.
  CChartLiveState& Live();
  const CChartLiveState& Live() const;
  void SetSpreadFormula(CChartSpreadFormula* formula);
  bool StartSpreadEvaluation();
  bool FinishSpreadEvaluation();
  bool IsNewBarAlarmOn() const;
  void SetNewBarAlarm(bool on);
};
