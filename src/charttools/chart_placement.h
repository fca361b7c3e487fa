// Where a study goes: the chart pane (the main pane or one of five
// sub-panes) and the side of the value scale it uses. The placement page
// shows these choices; the creator reads them after the sheet closes.
#pragma once

#include <cstdint>
#include <string>

class IChartToolView;

class CChartPlacementData {
 public:
  static constexpr int kPaneCodeBase = 100;
  static constexpr int kPaneEntries = 6;
  static constexpr int kAxisLeft = 10;
  static constexpr int kAxisRight = 11;
  static constexpr int kAxisBoth = 12;
  static constexpr int kAxisEntries = 3;

  // The pane (0-5) shown selected, and the pane code pane + 100; a pane
  // outside 0-5 selects the main pane.
  void SetChartPosition(int pane);
  // 10 left, 11 right, 12 both; any other code leaves the side as it was.
  void SetAxisPosition(int code);
  // Pane code - 100 when the code is below 106, else 0.
  int GetChartPosition() const;
  int GetAxisPosition() const { return m_axisCode; }

  // The list entries' texts and item data.
  static std::string PaneEntryText(int index);
  static int PaneEntryData(int index) { return kPaneCodeBase + index; }
  static std::string AxisEntryText(int index);
  static int AxisEntryData(int index) { return kAxisLeft + index; }
  // The list positions shown selected.
  int PaneSelection() const { return m_paneSelection; }
  int AxisSelection() const { return m_axisCode - kAxisLeft; }

  // A pick in the lists (entry positions).
  void SelectPaneEntry(int index);
  void SelectAxisEntry(int index);

  // Refused (the sheet stays open) when the chosen pane is 2 or more and
  // the pane before it has no chart element yet. Accepted, the target
  // view becomes the view.
  bool Apply();

  IChartToolView* m_pTargetView = nullptr;
  bool m_showAxisList = true;
  int m_paneCode = kPaneCodeBase;
  int16_t m_axisCode = kAxisRight;
  int16_t m_paneSelection = 0;
  IChartToolView* m_pView = nullptr;  // set by the creator
};
