// The chart page in the composed program: its loading reaches the main
// frame's list of charts waiting for history and its receiving display, and
// the frame's page commands and the quick bar reach its symbol.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/ui/view_kinds.h"

class CChartViewWnd;
class CCorvantiView;
class CMainFrame;
class IChartPrintUi;
class IChartSheetSpreadHost;
class IChartStudyListHost;
class IIntraSheetHost;

// The chart's "Property" command.
constexpr int kCmdChartProperties = 11101;

// Ties a chart window just made to the main frame; the hooks live in the
// window's own model and go with it. Its record commands show the record
// page; it prints through `printUi`, and its intraday sheet asks `sheets`;
// both outlive it.
void WireChartView(CChartViewWnd& wnd, IChartPrintUi& printUi, IIntraSheetHost& sheets);
// The print questions of the program's chart windows: chart or data table,
// and the desktop's printer and preview.
std::unique_ptr<IChartPrintUi> MakeProgramChartPrintUi();
// What its commands ask of the program's windows and sheets.
void WireChartCommands(CChartViewWnd& wnd);
// Its tool bar's chooser (0 chart types, 1 studies, 2 periods) beside the
// button under the cursor.
void ShowChartListWindow(CChartViewWnd& wnd, int list);
// The study pages' questions (the remove and change study sheets).
IChartStudyListHost& ProgramStudyListHost();
// Copy To New Tab (11165) and Copy To New Float Window (11166).
void CopyChartView(CChartViewWnd& wnd, int command);
// Its Save Template and Apply Template commands and its default template.
void WireChartTemplates(CChartViewWnd& wnd);
// Its context menus' study commands and the user formulas they list.
void WireChartMenus(CChartViewWnd& wnd);
// The placement sheet of the window's selected study; true after OK with
// the chosen pane and scale side.
bool RunStudyPlacementSheet(CChartViewWnd& wnd, int& pane, int16_t& side);
// Its Intraday Data command's detail sheet (asking `sheets`) and the
// sheet's requests.
void WireChartIntradaySheet(CChartViewWnd& wnd, IIntraSheetHost& sheets);

// The main frame's side: a chart whose turn has come in the list of charts
// waiting for history loads its series (the result of AddLoadingChart).
int RequestChartData(CMainFrame& frame, CCorvantiView* view);

// The child frame's page commands for charts: a bar file imported, the
// series symbol, a symbol applied or linked, and the "New Chart" sheet of a
// new chart (its spread mode asks `spread`). Views of other kinds are left
// alone.
bool ImportChartPageData(CCorvantiView* view, const std::string& path);
std::string ChartPageSymbol(CCorvantiView* view);
void ApplyChartPageSymbol(CCorvantiView* view, const std::string& symbol, bool useTemplate);
void LinkChartPageSymbol(CCorvantiView* view, const std::string& symbol);
bool RunChartPageNewSheet(CCorvantiView* view, IChartSheetSpreadHost& spread);
