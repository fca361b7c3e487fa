// What the child frame's page commands ask of parts of the program that are
// built elsewhere (the Open File popup and workspace list, the quick bar,
// the main frame's connection, dialogs, the desktop, and the page views'
// own operations). Each hook has a default that leaves the frame working
// without that part; the parts install their hook when they start.
#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class QWidget;
class CCorvantiFrame;
class CCorvantiView;

struct CFramePageHooks {
  // ---- popups of the main frame ----
  // The Open File popup and the workspace list (null: not there).
  std::function<QWidget*()> openFilePopup;
  std::function<QWidget*()> workspaceList;
  // Fills the Open File popup with the page files of an extension for a view
  // class under a caption; false when there is nothing to show.
  std::function<bool(const std::string& extension, const std::string& className, int captionId)> fillOpenFilePopup;

  // ---- the main frame ----
  // Enters the symbol in the quick bar as if typed and confirmed.
  std::function<void(const std::string& symbol)> enterQuickBarSymbol;
  // Only shows the symbol in the quick bar.
  std::function<void(const std::string& symbol)> setQuickBarSymbol;
  std::function<void(CCorvantiView* chart)> addLoadingChart;
  // Unset: the frame takes the connection as up and never asks.
  std::function<bool()> isConnected;
  std::function<void()> connect;
  std::function<void(CCorvantiFrame* frame)> openSearchSheet;
  std::function<void(CCorvantiFrame* frame)> closeSearchSheet;
  std::function<void()> forgetDialogFolders;

  // ---- dialogs and the desktop ----
  // An existing file chosen by the user; empty when cancelled. `filters` is
  // one "Name (patterns)" a line.
  std::function<QString(QWidget* parent, const QString& title, const QString& filters, const QString& folder,
                        const QString& defaultSuffix)>
      chooseOpenFile;
  std::function<bool(const QUrl& url)> openUrl;
  // Prints the picture landscape on one page: 1 printed, 0 cancelled, -1 no
  // printer to print on.
  std::function<int(QWidget* parent, const QImage& picture)> printPicture;

  // ---- page views ----
  // Runs the new-chart property sheet on the chart; true for OK (the sheet
  // also hands the chosen end date to the chart).
  std::function<bool(CCorvantiFrame* frame, CCorvantiView* chart)> runNewChartSheet;
  // Option and intraday views: name a single-pane tab after the symbol.
  std::function<void(CCorvantiView* view)> setTabCaption;
  // The chart's series-0 symbol (unset: the view's own symbol).
  std::function<std::string(CCorvantiView* chart)> chartSeriesSymbol;
  // Sets and applies a chart's symbol, with the chart template when asked.
  std::function<void(CCorvantiView* chart, const std::string& symbol, bool useTemplate)> chartApplySymbol;
  std::function<void(CCorvantiView* chart, const std::string& symbol)> chartLinkSymbol;
  // Each view records the other as its linked chart or owner.
  std::function<void(CCorvantiView* chart, CCorvantiView* owner)> linkChartWithOwner;
  std::function<bool(CCorvantiView* chart, const std::string& path)> importChartData;
  std::function<bool(CCorvantiView* fullPage, const std::string& bytes, const std::string& fileName)> loadTextPage;
  std::function<void(CCorvantiView* fullPage)> rebuildPageCaption;
  std::function<void(CCorvantiView* fullPage, const std::string& symbol)> fullPageEnterSymbol;
  std::function<void(CCorvantiView* option, const std::string& symbol)> optionSetUnderlying;
  // Loads symbols from `first` on into the monitor; returns how many it took
  // (0 stops the filling).
  std::function<size_t(CCorvantiView* monitor, const std::vector<std::string>& symbols, size_t first)>
      monitorLoadSymbols;
  // The linked monitor of a warrant page takes the underlying share's last
  // price as its reference price.
  std::function<void(CCorvantiView* monitor, const std::string& price)> monitorReferencePrice;
};

// The program's hooks; tests assign their own and put `{}` back after.
CFramePageHooks& GetFramePageHooks();
