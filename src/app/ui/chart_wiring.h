// The chart page in the composed program: its loading reaches the main
// frame's list of charts waiting for history and its receiving display, and
// the frame's page commands and the quick bar reach its symbol.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/ui/view_kinds.h"

class CChartFormulaLibrary;
class CChartViewWnd;
class CCorvantiView;
class CMainFrame;
class CProgramFrameRef;
class IChartPrintUi;
class IChartStudyListHost;
class IIntraSheetHost;
class IStudyCommandHost;
class IStudySheetHost;

// The chart's "Property" command.
constexpr int kCmdChartProperties = 11101;

// What a chart window's commands ask of pages of other kinds; the
// composition answers, so the chart's wiring reaches no other page's.
class IChartRelatedPages {
 public:
  virtual ~IChartRelatedPages() = default;
  // The related-monitor commands (next and previous row symbol, go to the
  // page; 0 asks whether one is linked) reach the page that last opened a
  // row in the chart. False when none is linked.
  virtual bool RelatedMonitor(CChartViewWnd& wnd, int command) = 0;
  // The parameters of the trade-signal system selected on the price pane.
  virtual void EditSignalParams(CChartViewWnd& wnd, const void* selected) = 0;
};

// What the program hands every chart window it wires; all of it outlives
// the windows.
struct CChartWindowParts {
  // The main frame: its list of charts waiting for history, its receiving
  // display, its status line and its child frames.
  const CProgramFrameRef& frame;
  IChartPrintUi& printUi;
  // What the intraday sheets ask.
  IIntraSheetHost& sheets;
  IChartRelatedPages& related;
  // Runs the study sheets (the placement page).
  IStudySheetHost& studySheets;
  // What the context menus' "Custom Study" pop-up lists and inserts.
  CChartFormulaLibrary& formulas;
};

// The program's formula library as every chart's menus ask it: the user
// formulas, the formula editor, and the insert sheet through `commands`,
// which outlives it.
std::unique_ptr<CChartFormulaLibrary> MakeProgramFormulaLibrary(IStudyCommandHost& commands);

// Ties a chart window just made to the program's `parts`; the hooks live in
// the window's own model and go with it. Its record commands show the
// record page.
void WireChartView(CChartViewWnd& wnd, const CChartWindowParts& parts);
// The print questions of the program's chart windows: chart or data table,
// and the desktop's printer and preview.
std::unique_ptr<IChartPrintUi> MakeProgramChartPrintUi();
// What its commands ask of the program's windows and sheets.
void WireChartCommands(CChartViewWnd& wnd, const CChartWindowParts& parts);
// Its tool bar's chooser (0 chart types, 1 studies, 2 periods) beside the
// button under the cursor, within `frame` (none without a frame).
void ShowChartListWindow(CChartViewWnd& wnd, int list, CMainFrame* frame);
// The study pages' questions (the remove and change study sheets).
IChartStudyListHost& ProgramStudyListHost();
// Copy To New Tab (11165, into `frame`'s active child frame) and Copy To
// New Float Window (11166, over `frame`).
void CopyChartView(CChartViewWnd& wnd, int command, CMainFrame* frame);
// Its Save Template and Apply Template commands and its default template;
// the login state is `frame`'s.
void WireChartTemplates(CChartViewWnd& wnd, const CProgramFrameRef& frame);
// Its context menus' study commands and the user formulas they list.
void WireChartMenus(CChartViewWnd& wnd, const CChartWindowParts& parts);
// The placement sheet of the window's selected study; true after OK with
// the chosen pane and scale side.
bool RunStudyPlacementSheet(CChartViewWnd& wnd, IStudySheetHost& sheets, int& pane, int16_t& side);
// Its Intraday Data command's detail sheet (asking the parts' sheets) and
// the sheet's requests.
void WireChartIntradaySheet(CChartViewWnd& wnd, const CChartWindowParts& parts);
