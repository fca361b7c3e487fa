// One road per page kind: every view class the program registers is opened
// the way a user reaches it (menus, tool bars, a pane's or a full page's
// menu) against the loopback quote server, and the case waits until the
// page shows the server's content: prices in its cells, bars on its chart,
// rows in its lists, gadgets with values. A page that opens empty fails.
// A kind the server has nothing for says why and checks what the page
// shows without data. A kind registered without a case fails the registry
// case, so a page added later gets its road.
#include <gtest/gtest.h>

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "chart/ui/chart_viewer_wnd.h"
#include "pages/ahdiff/ui/ahdiff_view.h"
#include "pages/browser/ui/browser_view.h"
#include "pages/browser/ui/web_browser_ctrl.h"
#include "pages/filter/ui/condition_dlg.h"
#include "pages/filter/ui/filter_view.h"
#include "pages/forex/ui/forex_view.h"
#include "pages/fullpage/layout_object.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/intraday/ui/intraday_bar.h"
#include "pages/intraday/ui/intraday_view.h"
#include "pages/minder/ui/mind_grid.h"
#include "pages/minder/ui/minder_view.h"
#include "pages/monitor/ui/future_view.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/news/ui/headline_view.h"
#include "pages/news/ui/text_view.h"
#include "pages/news/ui/trade_view.h"
#include "pages/option/ui/option_view.h"
#include "pages/portfolio/portfolio_file.h"
#include "pages/portfolio/ui/portfolio_view.h"
#include "platform/archive.h"
#include "road_fixture.h"
#include "shell/controls/ui/striped_lists.h"
#include "shell/frame_commands.h"
#include "shell/ui/grid/grid_widget.h"
#include "shell/ui/popup/open_file_wnd.h"
#include "shell/ui/view/corvanti_view_message.h"
#include "shell/ui/view/view_registry.h"
#include "store/common/run_state.h"

namespace CV_TEST_NS {

class ViewKindRoad;

// A kind's road: how a user opens it (the page it opened, null when a step
// failed) and what of the server's it shows (empty while nothing).
struct KindCase {
  const char* kind;
  const char* route;
  CCorvantiView* (ViewKindRoad::*open)();
  std::string (ViewKindRoad::*content)(CCorvantiView&);
  std::string clock = "2025-03-14T10:30:00";
};

// The case's name in test names and messages.
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.kind; }

class ViewKindRoad : public roadtest::ProgramTest, public ::testing::WithParamInterface<KindCase> {
 public:
  static const std::vector<KindCase>& Cases();

  // The kinds' roads and contents, in the registry's order.
  CCorvantiView* OpenEmptyPane();
  std::string PaneMenu(CCorvantiView& view);
  CCorvantiView* OpenNewChart();
  std::string ChartBars(CCorvantiView& view);
  CCorvantiView* OpenBarFile();
  std::string ViewerBars(CCorvantiView& view);
  CCorvantiView* OpenNewMonitor();
  std::string MonitorPrices(CCorvantiView& view);
  CCorvantiView* OpenIntraday();
  std::string IntradayRows(CCorvantiView& view);
  CCorvantiView* OpenNewOption();
  std::string OptionQuotes(CCorvantiView& view);
  CCorvantiView* OpenFutures();
  std::string FuturePrices(CCorvantiView& view);
  CCorvantiView* OpenForex();
  std::string ForexRates(CCorvantiView& view);
  CCorvantiView* OpenMinder();
  std::string MinderPrices(CCorvantiView& view);
  CCorvantiView* OpenStockFilter();
  std::string FilterRows(CCorvantiView& view);
  CCorvantiView* OpenBrowser();
  std::string BrowserFallback(CCorvantiView& view);
  CCorvantiView* OpenNewHeadline();
  std::string HeadlineRows(CCorvantiView& view);
  CCorvantiView* OpenNewText();
  std::string EmptyNote(CCorvantiView& view);
  CCorvantiView* OpenNewTrade();
  std::string TradeRows(CCorvantiView& view);
  CCorvantiView* OpenPortfolio();
  std::string PortfolioPrices(CCorvantiView& view);
  CCorvantiView* OpenAHPage();
  std::string AHPrices(CCorvantiView& view);
  CCorvantiView* OpenServedFullPage();
  std::string GadgetValues(CCorvantiView& view);
  CCorvantiView* OpenMessages();
  std::string ServerMessage(CCorvantiView& view);

 protected:
  // The page a user reaches by a pane's context menu item `item`.
  template <typename T>
  T* FromPaneMenu(const QString& item) {
    if (!ChooseFromContextMenu(ActiveView(), item)) return nullptr;
    T* page = nullptr;
    Until([&] { return (page = qobject_cast<T*>(ActiveView())) != nullptr; });
    return page;
  }
  // The first page of class T that the tool bar button `command` shows.
  template <typename T>
  T* FromToolBar(int command) {
    QAction* button = ToolBarButton(command);
    if (!button || !button->isEnabled()) return nullptr;
    button->trigger();
    return FirstOpen<T>();
  }
  // The first page of class T once one is open.
  template <typename T>
  T* FirstOpen() {
    T* page = nullptr;
    Until([&] {
      const auto pages = Frame().findChildren<T*>();
      return (page = pages.isEmpty() ? nullptr : pages.front()) != nullptr;
    });
    return page;
  }
  // The served page `name` opened by a double click in the FullPage List.
  CCorvantiViewFullpage* FromFullPageList(const char* name) {
    if (!Until([&] { return std::filesystem::exists(home->Path() / name); }, 20000)) return nullptr;
    QAction* button = ToolBarButton(10533);
    if (!button) return nullptr;
    button->trigger();
    COpenFileWnd* popup = ShownPopup();
    if (!popup) return nullptr;
    QTreeWidget& tree = *popup->Tree();
    for (int g = 0; g < tree.topLevelItemCount(); ++g)
      for (int p = 0; p < tree.topLevelItem(g)->childCount(); ++p)
        if (QTreeWidgetItem* leaf = tree.topLevelItem(g)->child(p); leaf->text(0).contains(QLatin1String(name))) {
          emit tree.itemDoubleClicked(leaf, 0);
          CCorvantiViewFullpage* page = nullptr;
          Until([&] { return (page = dynamic_cast<CCorvantiViewFullpage*>(ActiveView())) != nullptr; });
          return page;
        }
    return nullptr;
  }
  // The kind of page `T` opened from a served full page's menu item `item`.
  template <typename T>
  T* FromFullPageMenu(const QString& item) {
    CCorvantiViewFullpage* page = FromFullPageList("overview.fpg");
    if (!page || !ChooseFromContextMenuAt(page, QPoint(page->width() - 8, page->height() - 8), item)) return nullptr;
    T* opened = nullptr;
    Until([&] { return (opened = qobject_cast<T*>(ActiveView())) != nullptr; });
    return opened;
  }
  // Types `text` into a line edit and presses Enter, as a user does.
  static void TypeInto(QLineEdit& edit, const QString& text) {
    edit.setFocus();
    edit.clear();
    for (QChar c : text) {
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(&edit, &key);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&edit, &enter);
  }
  // "row r: text" for the first non-empty cell of `col` in rows 1..rows.
  static std::string FirstFilled(const CGridCore& grid, int rows, int col) {
    for (int r = 1; r <= rows && r <= grid.RowCount(); ++r)
      if (!grid.Value(r, col).empty()) return "row " + std::to_string(r) + ": " + grid.Value(r, col);
    return {};
  }

  std::vector<std::string> opened;  // addresses the browser handed to the desktop
};

// --- The kinds -----------------------------------------------------------

// The base view is the empty pane a new tab starts with; nothing from the
// server is shown in it: it offers the pages a pane can become.
CCorvantiView* ViewKindRoad::OpenEmptyPane() {
  CCorvantiView* view = ActiveView();
  return view && std::string(view->GetRunTimeClassName()) == "CCorvantiView" ? view : nullptr;
}
std::string ViewKindRoad::PaneMenu(CCorvantiView& view) {
  const std::vector<QString> items = ContextMenuItems(&view, QPoint(view.width() / 2, view.height() / 2));
  for (const char* want : {"New Chart", "New Monitor", "Open Fullpage", "New Intraday", "New Option", "New Forex",
                           "New HeadLine", "New Text", "Portfolio", "Alert", "Open View"})
    if (std::find(items.begin(), items.end(), QString::fromLatin1(want)) == items.end()) return {};
  return std::to_string(items.size()) + " menu items";
}

CCorvantiView* ViewKindRoad::OpenNewChart() { return NewChartFromFileMenu(QStringLiteral("00005"), 20); }
std::string ViewKindRoad::ChartBars(CCorvantiView& view) {
  const CPriceSeries* series = qobject_cast<CChartViewWnd*>(&view)->GetChart().GetSeries(0);
  return series && series->GetBarCount() > 20 ? std::to_string(series->GetBarCount()) + " bars of 00005" : "";
}

// The viewer shows only the bars of the file it was opened with, never the
// server's: the case gives it a file of three bars.
CCorvantiView* ViewKindRoad::OpenBarFile() {
  const auto file = home->Path() / "bars.prn";
  testsupport::Put(file,
                   "<ticker>,<per>,<date>,<time>,<open>,<high>,<low>,<close>,<vol>\r\n"
                   "00700,I,03/14/25,093000,380.2,381.0,379.8,380.6,12000\r\n"
                   "00700,I,03/14/25,094000,380.6,382.4,380.0,382.0,9000\r\n"
                   "00700,I,03/14/25,095000,382.0,382.2,379.0,379.4,15000\r\n");
  Prompts().fileAnswer = {QString::fromStdString(file.string())};
  QTimer pick;
  QObject::connect(&pick, &QTimer::timeout, [] {
    if (auto* dialog = qobject_cast<CSymbolSelectDlg*>(QApplication::activeModalWidget()))
      if (!dialog->Buttons()->buttons().isEmpty()) dialog->Buttons()->buttons().front()->click();
  });
  pick.start(20);
  return FromPaneMenu<CCorvantiViewChartViewer>(QStringLiteral("Open View"));
}
std::string ViewKindRoad::ViewerBars(CCorvantiView& view) {
  const CCorvantiViewChart& chart = qobject_cast<CCorvantiViewChartViewer*>(&view)->GetChart();
  return chart.GetSeries(0) && chart.GetSeries(0)->GetBarCount() == 3 ? "3 bars of " + chart.GetSymbol() : "";
}

CCorvantiView* ViewKindRoad::OpenNewMonitor() {
  CCorvantiViewMonitor* monitor = NewMonitorFromPaneMenu();
  if (monitor) TypeIntoSymbolBox(QStringLiteral("00005"));
  return monitor;
}
std::string ViewKindRoad::MonitorPrices(CCorvantiView& view) {
  auto& monitor = *qobject_cast<CCorvantiViewMonitor*>(&view);
  const int last = ColumnOf(monitor, 133);
  return last > 0 && monitor.Grid().GetValue(1, 0) == "00005" ? monitor.Grid().GetValue(1, last) : "";
}

CCorvantiView* ViewKindRoad::OpenIntraday() {
  auto* page = FromToolBar<CCorvantiViewIntraDay>(10535);
  if (page) TypeInto(*page->Bar()->SymbolEdit(), QStringLiteral("03988"));
  return page;
}
std::string ViewKindRoad::IntradayRows(CCorvantiView& view) {
  auto& page = *qobject_cast<CCorvantiViewIntraDay*>(&view);
  const int rows = page.TickList()->GetItemCount();
  return rows > 0 ? std::to_string(rows) + " transactions" : "";
}

// The page opens on the clock's month, whose chain the server makes from
// the seed's.
CCorvantiView* ViewKindRoad::OpenNewOption() { return FromPaneMenu<CCorvantiViewOption>(QStringLiteral("New Option")); }
std::string ViewKindRoad::OptionQuotes(CCorvantiView& view) {
  const CGridCore& chain = qobject_cast<CCorvantiViewOption*>(&view)->Grid()->Core();
  // A strike with both sides' volumes.
  if (chain.Value(2, 9).empty() || chain.Value(2, 3).empty() || chain.Value(2, 15).empty()) return {};
  return "strike " + chain.Value(2, 9) + ": " + chain.Value(2, 3) + " / " + chain.Value(2, 15);
}

CCorvantiView* ViewKindRoad::OpenFutures() {
  auto* page = FromToolBar<CCorvantiViewFuture>(33474);
  if (!page || !Until([&] { return page->Page().IsGridReady(); })) return nullptr;
  TypeInto(page->SymbolEdit(), QStringLiteral("HSI"));
  return page;
}
std::string ViewKindRoad::FuturePrices(CCorvantiView& view) {
  auto& page = *qobject_cast<CCorvantiViewFuture*>(&view);
  const int last = ColumnOf(page, 133);
  return last > 0 ? page.Grid().GetValue(1, last) : "";
}

CCorvantiView* ViewKindRoad::OpenForex() { return FromToolBar<CCorvantiViewForex>(10530); }
std::string ViewKindRoad::ForexRates(CCorvantiView& view) {
  return FirstFilled(qobject_cast<CCorvantiViewForex*>(&view)->GridWnd().Core(), 2, 1);
}

CCorvantiView* ViewKindRoad::OpenMinder() {
  auto* page = FromToolBar<CCorvantiViewMinder>(10536);
  if (!page || !Until([&] { return page->isVisible(); })) return nullptr;
  CGridHeaderView& header = page->Grid().RowHeader();
  if (!header.OpenRowEditor(1) || !header.RowEditor()) return nullptr;
  header.RowEditor()->setText(QStringLiteral("00005"));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(header.RowEditor(), &enter);
  return page;
}
std::string ViewKindRoad::MinderPrices(CCorvantiView& view) {
  return FirstFilled(qobject_cast<CCorvantiViewMinder*>(&view)->Grid().Core(), 1, 2);
}

CCorvantiView* ViewKindRoad::OpenStockFilter() {
  return FromFullPageMenu<CCorvantiViewFilter>(QStringLiteral("Stock Filter"));
}
std::string ViewKindRoad::FilterRows(CCorvantiView& view) {
  auto& page = *qobject_cast<CCorvantiViewFilter*>(&view);
  const int rows = page.Dialog().List().GetItemCount();
  return rows > 0 && !page.Book().Shown(0).stock.empty() ? std::to_string(rows) + " large trades" : "";
}

// The loopback server serves no web pages; the test process runs the page
// with the desktop in place of the web view, so the page shows where the
// home page went.
CCorvantiView* ViewKindRoad::OpenBrowser() {
  CWebBrowserCtrl::SetWebViewEnabled(false);
  // Web pages the page shows and the frame opens are recorded, never
  // handed to the desktop.
  auto record = [this](const QUrl& url) {
    opened.push_back(url.toString().toStdString());
    return true;
  };
  ViewHost().openUrl = record;
  return FromToolBar<CCorvantiViewBrowser>(10529);
}
std::string ViewKindRoad::BrowserFallback(CCorvantiView& view) {
  auto* label = qobject_cast<CCorvantiViewBrowser*>(&view)->Browser()->findChild<QLabel*>();
  if (!label || !label->isVisibleTo(&view) || opened.empty()) return {};
  const QString text = label->text();
  return text.contains(QStringLiteral("Opened in the desktop's web browser")) &&
                 text.contains(QString::fromStdString(opened.front()))
             ? text.toStdString()
             : "";
}

CCorvantiView* ViewKindRoad::OpenNewHeadline() {
  return FromPaneMenu<CCorvantiViewHeadLine>(QStringLiteral("New HeadLine"));
}
std::string ViewKindRoad::HeadlineRows(CCorvantiView& view) {
  auto& page = *qobject_cast<CCorvantiViewHeadLine*>(&view);
  QAbstractItemModel* rows = page.List()->model();
  return rows->rowCount() > 0 ? rows->index(0, 0).data().toString().toStdString() : "";
}

// A note page holds what the user writes, nothing of the server's: it opens
// as one empty editor filling the page.
CCorvantiView* ViewKindRoad::OpenNewText() { return FromPaneMenu<CCorvantiViewText>(QStringLiteral("New Text")); }
std::string ViewKindRoad::EmptyNote(CCorvantiView& view) {
  auto* edit = qobject_cast<CCorvantiViewText*>(&view)->Edit();
  const bool fills =
      edit->isVisibleTo(&view) && edit->width() >= view.width() - 8 && edit->height() >= view.height() - 8;
  return fills && edit->toPlainText().isEmpty() ? "an empty note" : "";
}

CCorvantiView* ViewKindRoad::OpenNewTrade() { return FromPaneMenu<CCorvantiViewTrade>(QStringLiteral("New Trade")); }
std::string ViewKindRoad::TradeRows(CCorvantiView& view) {
  const QTreeWidgetItem* first = qobject_cast<CCorvantiViewTrade*>(&view)->List()->topLevelItem(0);
  return first ? (first->text(0) + QLatin1Char(' ') + first->text(1)).toStdString() : "";
}

// The user's portfolio file of one holding, chosen from the Portfolio list.
CCorvantiView* ViewKindRoad::OpenPortfolio() {
  CPortfolioHoldings holdings;
  CTradeEntry entry = NewTradeEntry();
  entry.symbol = "00005";
  entry.quantity = 1000;
  entry.openPrice = 10;
  holdings.push_back(std::make_unique<CPortfolioHolding>());
  ApplyTradeEntry(entry, *holdings.back());
  CArchive ar;
  WritePortfolio(ar, holdings, CPortfolioFileView{});
  testsupport::Put(home->Path() / "mine.pfl", ar.GetBuffer());
  QAction* button = ToolBarButton(10539);
  if (!button) return nullptr;
  button->trigger();
  COpenFileWnd* popup = ShownPopup();
  if (!popup) return nullptr;
  for (int i = 0; i < popup->ListBox()->count(); ++i)
    if (popup->ListBox()->item(i)->text().contains(QStringLiteral("mine")))
      popup->OnListSelChange(popup->ListBox()->item(i));
  return FirstOpen<CCorvantiViewPortfolio>();
}
std::string ViewKindRoad::PortfolioPrices(CCorvantiView& view) {
  auto& page = *qobject_cast<CCorvantiViewPortfolio*>(&view);
  if (page.Holdings().empty() || page.Holdings()[0]->m_dCurrentPrice <= 0) return {};
  // The holding's row shows the live price in a cell.
  const CGridCore& grid = page.Grid()->Core();
  for (int col = 0; col <= grid.ColCount(); ++col)
    if (std::atof(grid.Value(1, col).c_str()) == page.Holdings()[0]->m_dCurrentPrice)
      return "00005 at " + grid.Value(1, col);
  return {};
}

CCorvantiView* ViewKindRoad::OpenAHPage() {
  return FromFullPageMenu<CCorvantiViewAHDiff>(QStringLiteral("A/H Stock Price Difference"));
}
std::string ViewKindRoad::AHPrices(CCorvantiView& view) {
  const CGridCore& grid = qobject_cast<CCorvantiViewAHDiff*>(&view)->Grid()->Core();
  // The prices start as the file's closes: the server's are the name and
  // both sides' changes.
  const auto change = [&](int col) { return !grid.Value(1, col).empty() && grid.Value(1, col).back() == '%'; };
  if (grid.RowCount() < 1 || grid.Value(1, 1).empty() || !change(3) || !change(5)) return {};
  return grid.Value(1, 1) + ": " + grid.Value(1, 2) + " " + grid.Value(1, 3) + " / " + grid.Value(1, 4) + " " +
         grid.Value(1, 5);
}

CCorvantiView* ViewKindRoad::OpenServedFullPage() { return FromFullPageList("overview.fpg"); }
std::string ViewKindRoad::GadgetValues(CCorvantiView& view) {
  auto& page = *dynamic_cast<CCorvantiViewFullpage*>(&view);
  for (auto& gadget : page.Page().gadgets[0])
    if (gadget->GetProperty("UnifiedType") == "L133" && !gadget->GetProperty("Value").empty())
      return gadget->GetProperty("ControllingSymbol") + " last " + gadget->GetProperty("Value");
  return {};
}

// The message page lists the server's texts that arrive while it is open:
// it is opened offline, then the quick bar connects and the server's
// bulletin comes with the login.
CCorvantiView* ViewKindRoad::OpenMessages() {
  auto* page = FromPaneMenu<CCorvantiViewMessage>(QStringLiteral("Alert"));
  QAction* connect = ToolBarButton(framecmd::kQuickConnect);
  if (!page || !connect) return nullptr;
  connect->trigger();
  return page;
}
std::string ViewKindRoad::ServerMessage(CCorvantiView& view) {
  QTreeWidget* list = qobject_cast<CCorvantiViewMessage*>(&view)->GetList();
  if (!list) return {};
  const QList<QTreeWidgetItem*> rows = list->findItems(QStringLiteral("Bulletin"), Qt::MatchContains, 1);
  return rows.isEmpty() ? "" : (rows.front()->text(0) + QStringLiteral(": ") + rows.front()->text(1)).toStdString();
}

const std::vector<KindCase>& ViewKindRoad::Cases() {
  using R = ViewKindRoad;
  static const std::vector<KindCase> cases = {
      {"CCorvantiView", "the first tab's pane", &R::OpenEmptyPane, &R::PaneMenu},
      {"CCorvantiViewAHDiff", "overview.fpg's menu: A/H Stock Price Difference", &R::OpenAHPage, &R::AHPrices},
      {"CCorvantiViewBrowser", "Function bar: Web Browser", &R::OpenBrowser, &R::BrowserFallback},
      {"CCorvantiViewChart", "File: New Chart, 00005", &R::OpenNewChart, &R::ChartBars},
      {"CCorvantiViewChartViewer", "pane menu: Open View, a .prn file", &R::OpenBarFile, &R::ViewerBars},
      {"CCorvantiViewFilter", "overview.fpg's menu: Stock Filter", &R::OpenStockFilter, &R::FilterRows},
      {"CCorvantiViewForex", "Function bar: Forex Page", &R::OpenForex, &R::ForexRates},
      {"CCorvantiViewFullpage", "FullPage List: overview.fpg", &R::OpenServedFullPage, &R::GadgetValues},
      {"CCorvantiViewFuture", "Fullpage bar: Futures, HSI", &R::OpenFutures, &R::FuturePrices},
      {"CCorvantiViewHeadLine", "pane menu: New HeadLine", &R::OpenNewHeadline, &R::HeadlineRows},
      {"CCorvantiViewIntraDay", "Function bar: Intraday Page, 03988", &R::OpenIntraday, &R::IntradayRows},
      {"CCorvantiViewMessage", "pane menu: Alert, then Connect", &R::OpenMessages, &R::ServerMessage},
      {"CCorvantiViewMinder", "Function bar: Limit Minder, 00005", &R::OpenMinder, &R::MinderPrices},
      {"CCorvantiViewMonitor", "pane menu: New Monitor, 00005", &R::OpenNewMonitor, &R::MonitorPrices},
      {"CCorvantiViewOption", "pane menu: New Option", &R::OpenNewOption, &R::OptionQuotes},
      {"CCorvantiViewPortfolio", "Function bar: Portfolio, mine", &R::OpenPortfolio, &R::PortfolioPrices},
      {"CCorvantiViewText", "pane menu: New Text", &R::OpenNewText, &R::EmptyNote},
      {"CCorvantiViewTrade", "pane menu: New Trade", &R::OpenNewTrade, &R::TradeRows},
  };
  return cases;
}

TEST_P(ViewKindRoad, ShowsTheServersContent) {
  const KindCase& kind = GetParam();
  const bool messages = std::string(kind.kind) == "CCorvantiViewMessage";
  std::vector<std::string> extra;
  if (messages) {
    const auto notices = home->Path() / "notices.txt";
    testsupport::Put(notices, "103 NBulletin from the loopback server\n");
    extra = {"--notices", notices.string()};
  }
  ASSERT_NO_FATAL_FAILURE(StartServer(kind.clock, extra));
  ASSERT_NO_FATAL_FAILURE(Start(!messages));
  if (!messages) {
    ASSERT_TRUE(WaitOnline());
    // The server's clock comes just after the login; a user acts later.
    const int year = std::stoi(kind.clock.substr(0, 4));
    ASSERT_TRUE(Until([&] { return GetServerClock().userTime.GetYear() == year; }));
  }
  CCorvantiView* view = (this->*kind.open)();
  ASSERT_NE(view, nullptr) << kind.route << " opened no page";
  EXPECT_EQ(std::string(view->GetRunTimeClassName()), kind.kind);
  std::string shown;
  EXPECT_TRUE(Until([&] { return !(shown = (this->*kind.content)(*view)).empty(); }, 20000))
      << kind.kind << " opened by " << kind.route << " shows nothing";
  RecordProperty("shown", shown);
  testsupport::GrabToPng(Frame(), std::string("road_kind_") + kind.kind);
}

INSTANTIATE_TEST_SUITE_P(ViewKinds, ViewKindRoad, ::testing::ValuesIn(ViewKindRoad::Cases()),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.kind); });

// Every kind the composed program registers has its road, and every road
// names a registered kind.
using ViewKindsRegistryTest = roadtest::ProgramTest;

TEST_F(ViewKindsRegistryTest, EveryRegisteredKindHasARoad) {
  ASSERT_NO_FATAL_FAILURE(Start(false));
  std::set<std::string> registered;
  for (const std::string& name : CViewClassRegistry::Instance().GetClassNames()) registered.insert(name);
  std::set<std::string> roads;
  for (const KindCase& c : ViewKindRoad::Cases()) roads.insert(c.kind);
  for (const std::string& name : registered) EXPECT_TRUE(roads.count(name)) << name << " has no road";
  for (const std::string& name : roads) EXPECT_TRUE(registered.count(name)) << name << " is not registered";
}

}  // namespace CV_TEST_NS
