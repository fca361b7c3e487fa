// The chart view's commands, forwarded to its commands part (chart_commands.h).
#pragma once

#include <cstdint>

#include "chart/chart_dc.h"
#include "chart/chart_face.h"
#include "history/core/timekey.h"

// Gives the view its command methods without holding data of its own: the methods reach the view
// through View(), and most pass straight on to the CChartCommands part.
class CCorvantiViewChart;
class CBarPeriod;
class CChartCommands;
struct CChartMenu;

class CChartCommandsFace : public CChartFace<CChartCommandsFace> {
 public:
  void DeleteSelectedObject();
  CChartCommands& Commands();
  bool OnChartCommand(int id);
  bool IsChartCommandEnabled(int id) const;
  bool IsChartCommandChecked(int id) const;
  void ChangeBarPeriod(const CBarPeriod& period);
  void ApplyAutoUpdate(bool on);
  void ResetDisplay();
  int16_t GetTargetPane(int command) const;
  void OnToolCommand(int id);
  void OnDeleteCommand(int id);
  void OnRescale();
  void OnTradeSystem(int id);
  CChartMenu OnRButtonDown(uint32_t flags, CChartPoint point);
  void OnEditCopy();
  void OnEditPaste();
  void OnStudyPlacement();
  void OnModifyStudyFormula();
  void SetChartTypeCommand(int command);
  // Both visible-time queries return false and leave key unchanged while no position map exists.
  bool GetFirstVisibleTime(CTimeKey& key) const;
  bool GetLastVisibleTime(CTimeKey& key) const;
  // Returns a key with all fields -1 when the position shows no bar.
  CTimeKey GetTimeAtPosition(int32_t position) const;
};
