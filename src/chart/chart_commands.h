// The chart view's commands part: the chart's own commands (periods, the
// chart tool bar, drawing tools, marks, deleting, the trade systems, the
// sheets and windows of the program), whether each is enabled and checked,
// and the context menus' commands on drawing tools and studies (the tool
// clipboard, study placement, the formula editor and user-formula studies).
// It works on the panes, studies and interaction parts it is handed and asks
// the rest of the view through IChartCommandView.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "chart/chart_command_view.h"

class CBarPeriod;
class CChartScroller;
class CChartStudy;
class CChartViewInput;
class CChartViewLayout;
class CChartViewTools;
class IChartCommandHost;
class IChartPaneEditor;
class IChartStudyTarget;
class IChartToolView;

class CChartCommands {
 public:
  // The panes, studies and tool coordinates are the view's faces of them.
  struct CParts {
    CChartViewLayout& layout;
    CChartViewInput& input;
    CChartViewTools& tools;
    CChartScroller& scroller;
    IChartPaneEditor& panes;
    IChartStudyTarget& studies;
    IChartToolView& toolView;
  };
  CChartCommands(const CParts& parts, std::unique_ptr<IChartCommandView> view);
  ~CChartCommands();
  CChartCommands(const CChartCommands&) = delete;
  CChartCommands& operator=(const CChartCommands&) = delete;

  // The chart's own commands; false for an id that is none of them.
  bool OnChartCommand(int id);
  bool IsChartCommandEnabled(int id) const;
  bool IsChartCommandChecked(int id) const;
  bool IsViewerCommandRefused(int id) const;
  // The command's prompt on the status bar, or its tip with why it did not
  // run.
  void SayCommand(int id, const std::string& why = std::string());

  // ---- periods ----
  // 10200-10222: the period of the command's type (10218 and 10222 ask
  // the count first).
  void OnPeriodCommand(int id);
  // While logged in, a different period reloads the three series.
  void ChangeBarPeriod(const CBarPeriod& period);

  // ---- chart types and studies ----
  // Pane 0's kind for a chart-type command (10811 on); any other command is
  // only kept.
  void SetChartTypeCommand(int command);
  int lastChartTypeCommand = 0;
  void ApplyChartTypeFromList(int command);
  // Studies above 10838 but 10901 are refused on per change and per tick.
  void ApplyStudyFromList(int command);
  // The pane a chart-type or study command acts on.
  int16_t GetTargetPane(int command) const;

  // ---- auto update and retransmission ----
  // On: a full reload; off: live bars and recorders of every series stop.
  void ApplyAutoUpdate(bool on);
  // Every series released and reloaded from the server.
  void ResetDisplay();

  // ---- tools, marks and deleting ----
  // 10978-10996: the drawing tools; 11000, 11001: deleting.
  void OnToolCommand(int id);
  void OnDeleteCommand(int id);
  // Deletes the selected study, trade signal or element (with its pane).
  void DeleteSelectedObject();
  // Object properties (33447) of a selected study or trade signal.
  void EditSelectedStudyOrSignal();
  // 22004: the selected pane's element scales itself again.
  void OnRescale();
  // 10930 puts a breakout system, 10931 a swing system on the price pane
  // after its parameter dialog; 10931 is refused while one is there.
  void OnTradeSystem(int id);

  // ---- the context menus' commands ----
  // The menus' commands served here; false for another id.
  bool OnMenuCommand(int id);
  // 8063: the selected tool's record onto the clipboard; 8064: the
  // clipboard's tool into the pane under the right-click point.
  void OnEditCopy();
  void OnEditPaste();
  // 33500: the selected study's pane and scale side; a study moved out of
  // a studies-only pane takes the emptied pane with it.
  void OnStudyPlacement();
  void MoveStudy(const CChartStudy* study, int pane, int16_t side);
  // The selected trade signal leaves the price pane and is destroyed.
  void DeleteSelectedSignal();
  // 33501: the formula editor, then every user-formula study follows the
  // library's edits.
  void OnModifyStudyFormula();
  void ApplyFormulaEdits();

 private:
  IChartCommandHost& CommandHost() const;
  // Deletes an inner pane with its studies and element and closes the gap.
  void RemoveInnerPane(int pane);
  // An emptied studies-only pane goes, and the panes below close the gap.
  void DropEmptyStudyPane(int pane);

  CParts m_parts;
  std::unique_ptr<IChartCommandView> m_view;
};
