// What the chart view asks of the parts around it, one narrow interface per
// part that answers: the program (messages, status line, the loading list,
// the clock, the document), the window that shows it, the study factory,
// the spread formula, and the view's own operations that its settings,
// loading and live sides call. Each has a null implementation whose answers
// are what the view does when nobody is there, so the model works alone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/core/timekey.h"

class CChart;
class CChartStudy;
class CPriceSeries;

// The program around a chart view.
class IChartHost {
 public:
  virtual ~IChartHost() = default;
  // The server's time key.
  virtual CTimeKey ServerTime() const = 0;
  // A message box with one OK button: string id and its English text.
  virtual void ShowMessage(int id, const std::string& text) = 0;
  // The status bar text: string id and its English text.
  virtual void SetStatusText(int id, const std::string& text) = 0;
  // The main frame's list of charts waiting for history: starts the load.
  virtual void AddLoadingChart() = 0;
  // The frame's workspace path, when the view is its frame's active view
  // with a document.
  virtual bool ActiveWorkspacePath(std::string& workspace) const = 0;
  virtual void SetDocumentTitle(const std::string& title) = 0;
  // Which of a bar file's symbols to import; empty when the user cancels.
  virtual std::string ChooseImportSymbol(const std::vector<std::string>& symbols) = 0;
  // Appends to the series bars built from the live quote record of its
  // symbol that are newer than its newest bar; returns how many.
  virtual int AppendTodayBar(CPriceSeries& series, int slot) = 0;
  // The study placement sheet on the study's pane and scale side; true
  // after OK with the chosen pane (0-5) and side (10-12).
  virtual bool HasPlacementSheet() const = 0;
  virtual bool RunPlacementSheet(int& pane, int16_t& side) = 0;
};

// Nobody around: the computer's exchange clock, no messages, no document.
// AppendTodayBar adds nothing: the recorded samples and the live-bar builder
// give the newest bars, and no window builds bars from the live quote record.
class CNullChartHost : public IChartHost {
 public:
  CTimeKey ServerTime() const override;
  void ShowMessage(int, const std::string&) override {}
  void SetStatusText(int, const std::string&) override {}
  void AddLoadingChart() override {}
  bool ActiveWorkspacePath(std::string&) const override { return false; }
  void SetDocumentTitle(const std::string&) override {}
  std::string ChooseImportSymbol(const std::vector<std::string>&) override { return {}; }
  int AppendTodayBar(CPriceSeries&, int) override { return 0; }
  bool HasPlacementSheet() const override { return false; }
  bool RunPlacementSheet(int&, int16_t&) override { return false; }
};

// The window that shows a chart view.
class IChartSurface {
 public:
  virtual ~IChartSurface() = default;
  // Repaints the window (1: with new axis entries and value scales).
  virtual void Redraw(int rescale) = 0;
  // The chart font changed: the label font and the axis widths are made
  // again from it at the next paint.
  virtual void RemakeFonts() = 0;
  // Whether the view is the single unsplit pane of its tab.
  virtual bool IsSinglePane() const = 0;
  // Puts a title on the frame's tab.
  virtual void SetTabTitle(const std::string& title) = 0;
  // The chart data list and the data window: refill (after a symbol
  // changed) or close (when a series goes).
  virtual void RefillDataList() = 0;
  virtual void CloseDataWindows() = 0;
  // The view's timers (ids and periods as the view names them); false when
  // nothing runs timers for the view.
  virtual bool StartTimer(int id, int ms) = 0;
  virtual void StopTimer(int id) = 0;
  // Paints the newest bar of a slot over the cached picture.
  virtual void PaintLiveBar(int slot) = 0;
  // Refreshes the value cursor's read-out after it moved.
  virtual void RefreshCursor() = 0;
  // Whether series slot n is still loading blocks (timer 857 waits).
  virtual bool IsSeriesLoading(int slot) const = 0;
  // Timer 857: the settings the property sheet staged are applied.
  virtual void ApplyPendingSettings() = 0;
  // The status text of the window's frame.
  virtual void SetWindowStatusText(const std::string& text) = 0;
  // The login's access-flag text ("" when not logged in).
  virtual std::string AccessFlags() const = 0;
  // Whether a menu command has a handler here; an item without one is
  // shown disabled.
  virtual bool IsMenuCommandServed(int command) const = 0;
};

class CNullChartSurface : public IChartSurface {
 public:
  void Redraw(int) override {}
  void RemakeFonts() override {}
  bool IsSinglePane() const override { return false; }
  void SetTabTitle(const std::string&) override {}
  void RefillDataList() override {}
  void CloseDataWindows() override {}
  bool StartTimer(int, int) override { return false; }
  void StopTimer(int) override {}
  void PaintLiveBar(int) override {}
  void RefreshCursor() override {}
  bool IsSeriesLoading(int) const override { return false; }
  void ApplyPendingSettings() override {}
  void SetWindowStatusText(const std::string&) override {}
  std::string AccessFlags() const override { return {}; }
  bool IsMenuCommandServed(int) const override { return true; }
};

// Makes the study a study-kind pane stands for (Volume(Interval) 548,
// Turnover(Interval) 550), bound to the element and series 0; quiet views
// make it without alerts. `kind` tells apart studies that share a type
// (the BIAS kinds 0-2); else 0. Without a maker the view keeps a plain
// study of that type, so the pane keeps its side and its stored form.
class IChartStudyMaker {
 public:
  virtual ~IChartStudyMaker() = default;
  virtual std::unique_ptr<CChartStudy> MakeStudy(int type, int kind, CChart* chart, CPriceSeries* series,
                                                 bool quiet) const = 0;
};

// The spread formula the view computes its series from.
class IChartSpreadSource {
 public:
  virtual ~IChartSpreadSource() = default;
  virtual bool HasSpreadFormula() const = 0;
  // Timer 911: starts the spread build when it is ready (true: started).
  // Empty: the view evaluates the spread itself.
  virtual std::optional<bool> StartSpreadBuild() = 0;
  // Timer 963: whether the spread build has finished (true: taken).
  // Empty: the view evaluates the spread itself.
  virtual std::optional<bool> TakeSpreadBuild() = 0;
};

// The view's own operations, as its settings, loading, live and sheet
// sides call them. The view does them itself; tests put a watcher there.
class IChartViewOps {
 public:
  virtual ~IChartViewOps() = default;
  // A full reset: every series released and reloaded with direct requests.
  virtual void ResetDisplay() = 0;
  // The auto update switch of the chart commands (on: full reset; off: live
  // bars and recorders of every series stop).
  virtual void AutoUpdateSwitch(bool on) = 0;
  // Deletes every drawing tool, comment and mark of the chart.
  virtual void DeleteAllObjects() = 0;
  // Re-lays the point-and-figure columns or renko bricks of pane 0.
  virtual void RebuildPositions() = 0;
  // The Delete key: the selected drawing object, comment and mark go.
  virtual void DeleteSelectedObject() = 0;
  virtual void DeleteSelectedComment() = 0;
  virtual void DeleteSelectedMark() = 0;
  // The scale side code (10-12) of the first study of a pane, -1 when the
  // pane has none; empty: the pane's first study's own scale side.
  virtual std::optional<int> FirstStudyScaleSide(int pane) const = 0;
};

// Nothing is done (a view whose window is going).
class CNullChartViewOps : public IChartViewOps {
 public:
  void ResetDisplay() override {}
  void AutoUpdateSwitch(bool) override {}
  void DeleteAllObjects() override {}
  void RebuildPositions() override {}
  void DeleteSelectedObject() override {}
  void DeleteSelectedComment() override {}
  void DeleteSelectedMark() override {}
  std::optional<int> FirstStudyScaleSide(int) const override { return std::nullopt; }
};
