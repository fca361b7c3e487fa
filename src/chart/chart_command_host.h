// What the chart's commands ask of windows and sheets outside the chart.
// Which calls have someone to answer them decides what a command does: one
// nobody serves says it is not available (a menu item shows disabled).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CChartStudy;
class CChartTool;
class CTradeSignal;
struct CChartComment;
struct CChartMark;

enum class EChartCommandCall : uint8_t {
  kPeriodCount,
  kYesNo,
  kChartList,
  kFrameCommand,
  kPropertySheet,
  kStudyProperties,
  kSignalProperties,
  kTradeSignal,
  kCopyView,
  kRelatedMonitor,
  kRemoveChartSheet,
  kRemoveStudySheet,
  kChangeStudySheet,
  kAlertCenter,
  kArmDrawingTool,
  kEditComment,
  kEditMark,
  kEditFibonacci,
};

class IChartCommandHost {
 public:
  virtual ~IChartCommandHost() = default;
  // Whether someone answers that call.
  virtual bool Serves(EChartCommandCall call) const = 0;
  // The count of an X Minutes (type 18) or Tick Period (22) period, asked
  // starting from `count`; 0 when the dialog was cancelled.
  virtual int AskPeriodCount(int type, int count) = 0;
  // A question with Yes and No buttons; true for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  // The main frame's chart list window for this view at the mouse: 0 chart
  // types, 1 studies, 2 periods.
  virtual void ShowChartList(int list) = 0;
  // The child frame's chart-type (10811-10822) and study (10830-10927)
  // commands for this view.
  virtual bool FrameCommand(int command) = 0;
  // The chart property sheet (11101).
  virtual void RunPropertySheet() = 0;
  // The property sheet of a study (a double click on its line).
  virtual void EditStudyProperties(CChartStudy* study) = 0;
  // The parameters of a trade signal (a double click on its marks).
  virtual void EditSignalProperties(const void* signal) = 0;
  // A new trade-signal system of a kind (0 breakout, 1 swing); null when
  // the kind is not made.
  virtual std::unique_ptr<CTradeSignal> MakeTradeSignal(int kind) = 0;
  // Copies of the view: 11165 to a new tab, 11166 to a floating window.
  virtual void CopyView(int command) = 0;
  // The related monitor page: 33834 next symbol, 33835 previous, 33836
  // goes to the page; 0 only asks whether a page is linked. False when no
  // monitor is linked.
  virtual bool RelatedMonitor(int command) = 0;
  // The "Remove Chart" (10824) and "Study Property" sheets: removal
  // (10961) and parameters (10960).
  virtual void RunRemoveChartSheet() = 0;
  virtual void RunRemoveStudySheet() = 0;
  virtual void RunChangeStudySheet() = 0;
  // The alert centre window (10825).
  virtual void ShowAlertCenter() = 0;
  // Arms a drawing tool of a family (1 line tools, 2 Fibonacci, 3 Gann and
  // Raff) with its kind; false when the family cannot be placed.
  virtual bool ArmDrawingTool(int family, int kind) = 0;
  // The comment property sheet on a copy of the comment (true after OK;
  // the copy then holds the new text, look, number and anchor time).
  virtual bool EditComment(CChartComment& comment) = 0;
  // The mark property sheet on a copy of the mark (true after OK).
  virtual bool EditMark(CChartMark& mark) = 0;
  // The Fibonacci tool's levels sheet (15200) on the selected tool; true
  // after OK, with the tool holding the new levels.
  virtual bool EditFibonacci(CChartTool& tool) = 0;
};

// Nobody there: questions answer No, dialogs Cancel, nothing is served.
class CNullChartCommandHost : public IChartCommandHost {
 public:
  bool Serves(EChartCommandCall) const override { return false; }
  int AskPeriodCount(int, int) override { return 0; }
  bool AskYesNo(const std::string&) override { return false; }
  void ShowChartList(int) override {}
  bool FrameCommand(int) override { return false; }
  void RunPropertySheet() override {}
  void EditStudyProperties(CChartStudy*) override {}
  void EditSignalProperties(const void*) override {}
  std::unique_ptr<CTradeSignal> MakeTradeSignal(int) override;
  void CopyView(int) override {}
  bool RelatedMonitor(int) override { return false; }
  void RunRemoveChartSheet() override {}
  void RunRemoveStudySheet() override {}
  void RunChangeStudySheet() override {}
  void ShowAlertCenter() override {}
  bool ArmDrawingTool(int, int) override { return false; }
  bool EditComment(CChartComment&) override { return false; }
  bool EditMark(CChartMark&) override { return false; }
  bool EditFibonacci(CChartTool&) override { return false; }
};
