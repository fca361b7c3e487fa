// What the child frames' page commands and the main frame's services do to
// a page of one kind, each leaving views of other kinds alone. Declared
// apart from every page's wiring, which defines its own, so the program's
// page operations and frame services reach the pages without including any
// page's wiring.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CCorvantiFrame;
class CCorvantiView;
class CMainFrame;
class CProgramFrameRef;
class IChartSheetSpreadHost;
class ISearchPageHost;

// ---- charts ----
// A bar file imported, the series symbol, a symbol applied or linked, and
// the "New Chart" sheet of a new chart (its spread mode asks `spread`).
bool ImportChartPageData(CCorvantiView* view, const std::string& path);
std::string ChartPageSymbol(CCorvantiView* view);
void ApplyChartPageSymbol(CCorvantiView* view, const std::string& symbol, bool useTemplate);
void LinkChartPageSymbol(CCorvantiView* view, const std::string& symbol);
bool RunChartPageNewSheet(CCorvantiView* view, IChartSheetSpreadHost& spread);
// The main frame's side: a chart whose turn has come in the list of charts
// waiting for history loads its series (the result of AddLoadingChart).
int RequestChartData(CMainFrame& frame, CCorvantiView* view);

// ---- monitor pages ----
// Symbol lists fill rows (how many a page took), the underlying's price of
// a warrant page, and a chart opened for a page links back to it.
size_t LoadMonitorPageSymbols(CCorvantiView* view, const std::vector<std::string>& symbols, size_t first);
void SetMonitorPageReferencePrice(CCorvantiView* view, const std::string& price);
void LinkChartWithMonitorPage(CCorvantiView* chart, CCorvantiView* owner);

// ---- full pages ----
// A symbol entered, a network text page read from a file, and the caption
// of a page opened from its own file.
void EnterFullPageSymbol(CCorvantiView* view, const std::string& symbol);
bool LoadFullPageText(CCorvantiView* view, const std::string& bytes, const std::string& fileName);
void RebuildFullPageCaption(CCorvantiView* view);
// The main frame opens a pending page (named by the server) in its active
// child frame.
bool OpenFullPageFile(CMainFrame& frame, const std::filesystem::path& file);

// ---- option and intraday pages ----
// The child frame's and the quick bar's underlying of an option page, and
// the tab caption of a ".O" tab (false for a view that is no option page).
void SetOptionPageUnderlying(CCorvantiView* view, const std::string& symbol);
bool SetOptionPageTabCaption(CCorvantiView* view);
// An intraday page's tab is named after its symbol.
void SetIntradayPageTabCaption(CCorvantiView* view);

// ---- the search sheet ----
// The child frame's "Search" command (10544) opens its sheet, and the
// pages act on the active frame. What every search sheet of the program
// asks (it holds nothing of its own, so one serves every sheet); `host`
// outlives the sheet.
std::unique_ptr<ISearchPageHost> MakeProgramSearchPageHost(const CProgramFrameRef& frame);
void OpenFrameSearchSheet(CCorvantiFrame& frame, ISearchPageHost& host);
void CloseFrameSearchSheet(CCorvantiFrame& frame);

// ---- news pages ----
// The news list the General page drops when the language changes: there
// while logged in with its cache and watch manager.
bool IsNewsListReady();
void DropNewsListPages();
