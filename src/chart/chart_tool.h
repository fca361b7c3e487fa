// A drawing tool placed on a chart pane, as the chart view drives it. The
// chart owns this interface; the tool classes (src/charttools) implement it
// and the program hands the view a maker of them.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_dc.h"

class CArchive;
class IChartToolView;

// Tool families, by their commands: line tools 10979-10986, Fibonacci
// tools 10987-10992, Gann and Raff tools 10993-10996.
enum EChartToolFamily : int { kToolFamilyLines = 1, kToolFamilyFibonacci = 2, kToolFamilyCVLines = 3 };

// Hit codes of the tools in the view's hit test, by family.
enum EChartToolHit : int { kHitTrendLine = 1, kHitFibonacci = 2, kHitCVLine = 3 };

class CChartTool {
 public:
  virtual ~CChartTool() = default;
  virtual int GetFamily() const = 0;
  virtual int GetKind() const = 0;
  virtual int16_t GetChartIndex() const = 0;
  // The pane the tool sits in changes when a pane above it is removed.
  virtual void SetChartIndex(int16_t pane) = 0;
  virtual bool IsHidden() const = 0;

  // ---- creation: x is snapped to a bar slot by the view ----
  // False cancels the creation.
  virtual bool BeginCreate(CChartPoint point) = 0;
  virtual void TrackCreate(CChartPoint point) = 0;
  // 1: the tool is complete and kept; 0: discarded; -1: it takes another
  // click (three-point figures).
  virtual int EndCreate(CChartPoint point) = 0;

  // ---- the finished figure and its rubber band ----
  virtual bool PlaceAndDraw(CChartDC& dc, bool selected) = 0;
  // The figure while it is being created or dragged, painted over the
  // cached picture.
  virtual void DrawRubberBand(CChartDC& dc) const = 0;

  // ---- selection and dragging ----
  // The handle under the point (0-3) or -1; kept for the drag.
  virtual int HitTestHandles(CChartPoint point) = 0;
  virtual bool HitTestRegion(CChartPoint point) const = 0;
  // The button went down on the selected tool.
  virtual void Press(CChartPoint point) = 0;
  // A move with the button down: false while the drag has not started.
  virtual bool Track(CChartPoint point) = 0;
  virtual bool IsDragging() const = 0;
  // The drag ends; false when the figure is no longer valid.
  virtual bool EndMove(CChartPoint point) = 0;

  // After a reload: the bars from the stored times; a tool whose time is
  // no longer in the data hides until a later reload finds it.
  virtual bool Reanchor() = 0;

  // The tool's tip under the pointer; empty for none.
  virtual std::string GetDescription() const { return {}; }

  // ---- the record, in the chart file and on the clipboard ----
  // Loading returns false for a record that does not read; the caller
  // keeps nothing of it (a chart file fails its load, a paste pastes
  // nothing). A family without a record refuses both.
  virtual void Store(CArchive& ar) const;
  virtual bool Load(CArchive& ar);
  // The clipboard format the record travels under ("TrendLine",
  // "FiboLine", "RaffLine", "GannLine"); empty for none.
  virtual std::string GetClipboardFormat() const { return {}; }
  // A pasted tool moves so that its reference point lands on the point;
  // false when its family cannot be moved there.
  virtual bool PasteAt(CChartPoint) { return false; }

  // On/off options a tool's menu toggles, by command (33425 extend right,
  // 33485 adjust coordinate): -1 when the tool has no such option, else
  // its state. Toggling returns false when it has none.
  static constexpr int kOptionExtendRight = 33425;
  static constexpr int kOptionAdjustCoordinate = 33485;
  virtual int GetOption(int /*command*/) const { return -1; }
  virtual bool ToggleOption(int /*command*/) { return false; }
};

// The property sheets of the selected tool, which the window layer shows.
class CChartToolSheets {
 public:
  virtual ~CChartToolSheets() = default;
  // 33365 the line tools' colour and values, 33504 the Gann and Raff
  // tools' properties: true after OK, when the tool holds the new values.
  virtual bool EditTool(CChartTool& tool, int command) = 0;
};

// Makes the tools of the families it knows.
class CChartToolMaker {
 public:
  virtual ~CChartToolMaker() = default;
  virtual bool Makes(int family, int kind) const = 0;
  virtual std::unique_ptr<CChartTool> Make(IChartToolView& view, int family, int kind, int16_t pane) const = 0;
};

using CChartToolList = std::vector<std::unique_ptr<CChartTool>>;

// The tools of the six panes, one array per family, and the creation and
// drag in progress.
struct CChartToolArrays {
  std::array<CChartToolList, 6> trendLines;
  std::array<CChartToolList, 6> fibonacci;
  std::array<CChartToolList, 6> cvLines;
  // The armed command's family and kind (0: none).
  int armedFamily = 0;
  int armedKind = 0;
  std::unique_ptr<CChartTool> creating;
  bool creatingDown = false;
  // The selected tool the button went down on.
  CChartTool* pressed = nullptr;
  const CChartToolMaker* maker = nullptr;
  // None until the window layer installs its sheets.
  CChartToolSheets* sheets = nullptr;

  CChartToolList& ListOf(int family, int pane) {
    auto& arrays = family == kToolFamilyLines ? trendLines : family == kToolFamilyFibonacci ? fibonacci : cvLines;
    return arrays[static_cast<size_t>(pane)];
  }
  // The tool of any pane that `selected` points at, when it is of one of
  // `families` (null: not found).
  CChartTool* FindSelected(const void* selected,
                           std::initializer_list<int> families = {kToolFamilyLines, kToolFamilyFibonacci,
                                                                  kToolFamilyCVLines}) const {
    if (!selected) return nullptr;
    for (int family : families) {
      const auto& arrays = family == kToolFamilyLines       ? trendLines
                           : family == kToolFamilyFibonacci ? fibonacci
                                                            : cvLines;
      for (const CChartToolList& list : arrays)
        for (const std::unique_ptr<CChartTool>& tool : list)
          if (tool.get() == selected) return tool.get();
    }
    return nullptr;
  }
};

// The check mark of 33425: the selected tool's extend-right flag.
bool IsExtendRightChecked(CChartToolArrays& tools, const void* selected);
