// The placement page: the pane a study is drawn in and the side of the
// value scale it uses. First page of every study's insert sheet.
#pragma once

#include "charttools/chart_placement.h"
#include "settings/ui/settings_sheet.h"

class QComboBox;
class QLabel;

class CChartPlacementPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CChartPlacementPage(QWidget* parent = nullptr);

  void SetChartPosition(int pane);
  void SetAxisPosition(int code);
  int GetChartPosition() const { return m_data.GetChartPosition(); }
  int GetAxisPosition() const { return m_data.GetAxisPosition(); }
  // The chart whose panes are offered (set by the creator before the
  // sheet is shown); hides the axis list when `show` is false.
  void SetView(IChartToolView* view) { m_data.m_pView = view; }
  void ShowAxisList(bool show);
  CChartPlacementData& Data() { return m_data; }

  // "Placement".
  QString Caption() const override;
  // Refused (quietly) while the pane before the chosen one is empty.
  bool Apply() override;

  QComboBox* PaneList() const { return m_pPanes; }
  QComboBox* AxisList() const { return m_pAxes; }

 private:
  void ToControls();

  CChartPlacementData m_data;
  bool m_loading = false;
  QComboBox* m_pPanes = nullptr;
  QComboBox* m_pAxes = nullptr;
  QLabel* m_pAxisLabel = nullptr;
};
