// The base view in its tab: the frame around split panes, the pane and
// split commands, the company background with its time-out, typed
// characters, the spreadsheet link, and printing to PDF.
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTextEdit>

#include "platform/files.h"
#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/view_test_support.h"
#include "shell/view/view_strings.h"
#include "support/recording_frame_services.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

using viewtest::PageView;
using viewtest::SplitTab;

// Exercises views inside split tabs: borders are read from grabbed pixels, and commands are
// checked by the pane tree they leave behind. Host hooks, frame services and a frame link are
// replaced by local recorders, so what would go to a menu, a browser, the quote server or the
// status bar can be compared as data. Views taken out of a tree are deleted later, through the
// event loop, so the tests hold them in a QPointer and wait for it to become null.
class ViewPanes : public viewtest::HooksTest {};

// Renders the whole widget for one pixel. The position counts in image pixels, which are the
// widget's own at a device pixel ratio of 1.
QColor Pixel(QWidget& w, int x, int y) { return w.grab().toImage().pixelColor(x, y); }

// Runs events in steps of up to 10 ms until the condition holds or the limit passes. processEvents
// does not carry out deleteLater when no event loop is running, so the deferred deletes are sent
// by hand; without that, a wait for a deleted view would time out. The condition is tested once
// more at the end, so one met just at the limit still counts.
template <class Done>
bool RunUntil(Done done, int limitMs = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < limitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return done();
}

TEST_F(ViewPanes, ActiveSplitPaneIsFramedInRed) {
  SplitTab tab(1, 2, "Two");
  tab.views[0]->SetActive(true);
  testsupport::GrabToPng(tab.tabs, "view_border_split");
  EXPECT_EQ(Pixel(*tab.views[0], 0, 0), QColor(255, 0, 0));
  // The last column, away from the corner, shows that the frame also runs down the right side.
  EXPECT_EQ(Pixel(*tab.views[0], tab.views[0]->width() - 1, 5), QColor(255, 0, 0));
  EXPECT_NE(Pixel(*tab.views[1], 0, 0), QColor(255, 0, 0));
  // The frame is one pixel wide and the page gets what is inside it: a pane of 200 x 100 would
  // leave 198 x 98.
  EXPECT_EQ(tab.views[0]->GetPaneRect(), tab.views[0]->rect().adjusted(1, 1, -1, -1));

  // Alone in its tab: no frame, and the whole client area is the page's.
  SplitTab single(1, 1, "One");
  // Active as well, so being active is not enough for the frame: the tab also has to have more
  // than one pane.
  single.views[0]->SetActive(true);
  EXPECT_TRUE(single.views[0]->IsSinglePane());
  EXPECT_NE(Pixel(*single.views[0], 0, 0), QColor(255, 0, 0));
  EXPECT_EQ(single.views[0]->GetPaneRect(), single.views[0]->rect());

  // A view inside a full page's gadget: the gadget's border, no sides for
  // option views.
  PageView hosted("CCorvantiViewOption");
  hosted.resize(120, 60);
  hosted.SetHostGadget(true, nullptr);
  hosted.SetHostBorder(3, QColor(0, 0, 200));
  testsupport::GrabToPng(hosted, "view_border_hosted_option");
  // With a border of 3 on a view 60 high, the border covers rows 0 to 2 and 57 to 59, so y = 1 and
  // y = 58 fall inside it. At half height x = 1 would fall in the left side, which must stay
  // unpainted.
  EXPECT_EQ(Pixel(hosted, 60, 1), QColor(0, 0, 200));
  EXPECT_EQ(Pixel(hosted, 60, 58), QColor(0, 0, 200));
  EXPECT_NE(Pixel(hosted, 1, 30), QColor(0, 0, 200));
}

TEST_F(ViewPanes, SplitCommandsPlaceTheViewAndANewEmptyOne) {
  // viewRow and viewColumn tell where the existing view ends up; splitting to the left or top
  // moves it to the second cell.
  struct Case {
    int command;
    int rows, columns;
    int viewRow, viewColumn;
  } cases[] = {
      {CCorvantiView::kCmdSplitRight, 1, 2, 0, 0},
      {CCorvantiView::kCmdSplitLeft, 1, 2, 0, 1},
      {CCorvantiView::kCmdSplitBottom, 2, 1, 0, 0},
      {CCorvantiView::kCmdSplitTop, 2, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The strings have to be registered before the title is loaded from them on the next line.
    RegisterViewStrings();
    SplitTab tab(1, 1, LoadResString(IDS_TAB_TITLE_EMPTY));
    CCorvantiView* view = tab.views[0];
    view->OnSplitCommand(c.command);
    // The outer tree keeps its single cell, which now holds a nested splitter instead of the view.
    auto* nested = qobject_cast<CSplitExWnd*>(tab.tree->GetPane(0, 0));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->RowCount(), c.rows);
    EXPECT_EQ(nested->ColumnCount(), c.columns);
    EXPECT_EQ(nested->GetPane(c.viewRow, c.viewColumn), view);
    // The cell opposite the view: for a left split, 1 x 2 with the view at (0, 1), this gives row
    // 1 - 1 - 0 = 0 and column 2 - 1 - 1 = 0.
    auto* other = qobject_cast<CCorvantiView*>(nested->GetPane(c.rows - 1 - c.viewRow, c.columns - 1 - c.viewColumn));
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(other->GetRunTimeClassName(), "CCorvantiView");
    EXPECT_EQ(tab.Title(), "Split");
    QCoreApplication::processEvents();
  }
}

TEST_F(ViewPanes, DeleteRemovesTheRowOrColumnAndNothingInAOneViewTab) {
  SplitTab single(1, 1, "One");
  single.views[0]->OnSplitCommand(CCorvantiView::kCmdSplitDelete);
  EXPECT_EQ(single.tree->GetPane(0, 0), single.views[0]);

  SplitTab tab(1, 2, "Two");
  // The view leaves the tree at once but is deleted later; the QPointer turns null when that
  // happens.
  QPointer<CCorvantiView> gone = tab.views[1];
  tab.views[1]->OnSplitCommand(CCorvantiView::kCmdSplitDelete);
  EXPECT_EQ(tab.tree->ColumnCount(), 1);
  EXPECT_EQ(tab.tree->GetPane(0, 0), tab.views[0]);
  EXPECT_TRUE(RunUntil([&] { return gone.isNull(); }));

  // A view in a nested single-pane column goes with its outer row.
  SplitTab rows(2, 1, "Rows");
  rows.views[1]->OnSplitCommand(CCorvantiView::kCmdSplitRight);  // now a 1 x 2 splitter in row 1
  auto* nested = qobject_cast<CSplitExWnd*>(rows.tree->GetPane(1, 0));
  ASSERT_NE(nested, nullptr);
  auto* empty = qobject_cast<CCorvantiView*>(nested->GetPane(0, 1));
  ASSERT_NE(empty, nullptr);
  empty->OnSplitCommand(CCorvantiView::kCmdSplitDelete);  // the nested splitter has two columns
  // Only the inner column goes, and the nested splitter stays with the view that was split.
  EXPECT_EQ(nested->ColumnCount(), 1);
}

TEST_F(ViewPanes, RemoveViewLeavesAnEmptyPlaceholder) {
  SplitTab single(1, 1, "One");
  EXPECT_FALSE(single.views[0]->CanRemoveView());
  EXPECT_FALSE(single.views[0]->IsCommandEnabled(CCorvantiView::kCmdRemoveView));

  SplitTab tab(1, 2, "Two");
  QPointer<CCorvantiView> old = tab.views[1];
  ASSERT_TRUE(old->CanRemoveView());
  old->OnCommand(CCorvantiView::kCmdRemoveView);
  // The placeholder takes the very cell of the removed view, so the tree keeps its shape.
  auto* placeholder = qobject_cast<CCorvantiView*>(tab.tree->GetPane(0, 1));
  ASSERT_NE(placeholder, nullptr);
  EXPECT_NE(placeholder, old.data());
  EXPECT_STREQ(placeholder->GetRunTimeClassName(), "CCorvantiView");
  EXPECT_TRUE(RunUntil([&] { return old.isNull(); }));
}

TEST_F(ViewPanes, ZoomingANestedPaneAndBackRestoresEverySize) {
  SplitTab tab(5, 2, "Five rows");
  tab.tree->resize(500, 400);
  // The views are numbered along the rows: with two columns, index 2 is row 2 / 2 = 1, column 2 %
  // 2 = 0.
  tab.views[2]->OnSplitCommand(CCorvantiView::kCmdSplitBottom);  // row 1, column 0 becomes 2 x 1
  auto* nested = qobject_cast<CSplitExWnd*>(tab.tree->GetPane(1, 0));
  ASSERT_NE(nested, nullptr);
  // Each row gets its own size and minimum, from 30 and 5 up to 70 and 9, so a lost or swapped
  // value shows in the comparison.
  for (int r = 0; r < 5; ++r) tab.tree->SetRowInfo(r, 30 + 10 * r, 5 + r);
  tab.tree->SetColumnInfo(0, 200, 7);
  tab.tree->SetColumnInfo(1, 170, 9);
  tab.tree->RecalcLayout();
  nested->SetRowInfo(1, 33, 4);
  // Flattens current size and minimum, rows first and then columns, into one list: 14 numbers for
  // the 5 x 2 tree.
  auto sizes = [](CSplitExWnd* s) {
    std::vector<int> out;
    for (int r = 0; r < s->RowCount(); ++r) {
      int cur = 0, min = 0;
      s->GetRowInfo(r, cur, min);
      out.insert(out.end(), {cur, min});
    }
    for (int c = 0; c < s->ColumnCount(); ++c) {
      int cur = 0, min = 0;
      s->GetColumnInfo(c, cur, min);
      out.insert(out.end(), {cur, min});
    }
    return out;
  };
  // Lets pending layout work finish, so that the sizes taken next are settled ones.
  QCoreApplication::processEvents();
  const auto outerBefore = sizes(tab.tree);
  const auto innerBefore = sizes(nested);
  ASSERT_TRUE(nested->isVisible());
  auto* view = qobject_cast<CCorvantiView*>(nested->GetPane(1, 0));
  ASSERT_NE(view, nullptr);
  view->OnCommand(CCorvantiView::kCmdZoomSplitter);
  EXPECT_TRUE(view->IsPaneZoomed());
  EXPECT_NE(sizes(tab.tree), outerBefore);
  QCoreApplication::processEvents();
  // Zoomed with one command and restored with the other: both have to work on the same zoom state,
  // in the nested splitter and in the outer tree.
  view->OnCommand(CCorvantiView::kCmdZoomPane);
  QCoreApplication::processEvents();
  EXPECT_FALSE(view->IsPaneZoomed());
  EXPECT_EQ(sizes(tab.tree), outerBefore);  // row 4 too
  EXPECT_EQ(sizes(nested), innerBefore);
  EXPECT_TRUE(nested->isVisible());
}

TEST_F(ViewPanes, CompanyBackgroundArrivesOrTimesOutWithANotice) {
  // Only the status text matters here; the other services are stubbed to do nothing.
  struct Status : CViewFrameServices {
    void SetStatusText(const QString& text) override { texts << text; }
    void SetStatusTextById(int) override {}
    void AddMarqueeNews(int, const std::string&, int) override {}
    void PlayAlertSound(int) override {}
    void ShowToolTip(const QPoint&, const QString&, bool) override {}
    void HideToolTip() override {}
    void ShowSymbolEntry(int, const QString&) override {}
    void HideSymbolEntry() override {}
    void HidePopups(bool) override {}
    QStringList texts;
  } status;
  // The services pointer is shared and status is a local, so the old pointer is kept and put back
  // at the end.
  CViewFrameServices* savedServices = GetViewFrameServices();
  SetViewFrameServices(&status);
  std::vector<std::pair<char, std::string>> requests;
  // Text left over from an earlier request. It has to be cleared when the new request goes out, or
  // polling could take it for the reply.
  std::string pending = "stale text of another request";
  Host().requestCompanyBackground = [&](char kind, const std::string& s) { requests.push_back({kind, s}); };
  Host().pendingBackgroundText = [&] { return pending; };
  Host().clearBackgroundText = [&] { pending.clear(); };

  PageView view;
  view.SetViewHost(Host());
  view.SetBackgroundPolling(5, 20);
  view.SetTextSymbol("5");
  view.OnCommand(CCorvantiView::kCmdCompanyBackground);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].first, 'E');
  // The request key is 'H' and the symbol, padded with blanks. The reply set below starts with the
  // same key, and the popup shows only what follows it.
  EXPECT_EQ(requests[0].second, "H5        ");
  EXPECT_TRUE(pending.empty());
  pending = "H5        A bank of the harbour.";
  ASSERT_TRUE(RunUntil([&] { return view.GetTextPopup() && view.GetTextPopup()->isVisible(); }));
  EXPECT_EQ(view.GetTextPopup()->toPlainText(), "A bank of the harbour.");
  // Hidden by hand, so that the check after the time-out can tell that it was not shown again.
  view.GetTextPopup()->hide();

  // No reply: the polling stops and says so.
  view.SetTextSymbol("6");
  // Nothing fills pending this time, so polling has to run out and report it in the status bar.
  view.OnCompanyBackground();
  ASSERT_TRUE(RunUntil([&] { return !status.texts.isEmpty(); }));
  EXPECT_EQ(status.texts.back(), ResText(IDS_BACKGROUND_TIMED_OUT));
  EXPECT_FALSE(view.GetTextPopup()->isVisible());

  // 'K' symbols open the profile page with the symbol as data.
  QUrl opened;
  Host().companyProfileBase = [] { return std::string("https://example.test/profile?code="); };
  Host().openUrl = [&](const QUrl& url) {
    opened = url;
    return true;
  };
  view.SetTextSymbol("K0005&x=1");
  view.OnCompanyBackground();
  // The leading 'K' is dropped and the rest is encoded: '&' becomes %26 and '=' becomes %3D, so
  // the symbol cannot add a parameter of its own to the address.
  EXPECT_EQ(opened.toString(QUrl::FullyEncoded).toStdString(), "https://example.test/profile?code=0005%26x%3D1");
  // Still the two requests for "5" and "6": the 'K' symbol went to the browser instead.
  EXPECT_EQ(requests.size(), 2u);
  SetViewFrameServices(savedServices);
}

TEST_F(ViewPanes, TypedCharactersReachTheSymbolEntryOfTheirPage) {
  testsupport::RecordingFrameServices frameServices;
  const std::vector<std::pair<int, QString>>& entries = frameServices.symbolEntries;
  // The frame's active tab holds the mainland page and the warrant tab.
  class Frame : public CViewFrameLink {
   public:
    bool IsActiveView(const CViewDataClient&) const override { return true; }
    const CViewPaneTree* GetActiveTabTree() const override { return nullptr; }
    bool ActiveTabHoldsPage(const std::string& name) const override {
      return name == "mainland.fpg" || name == "warrant.tab";
    }
  } frameLink;
  PageView chart("CCorvantiViewChart");
  PageView page("CCorvantiViewFullpage");
  PageView orphan("CCorvantiViewChart");  // no frame: no tab to look into
  chart.SetFrameLink(&frameLink);
  page.SetFrameLink(&frameLink);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  // Four key presses give two entries. The chart opens entry 0, the chart without a frame link
  // opens none, and the full page opens entry 1 only after its pin-yin input is switched on.
  QCoreApplication::sendEvent(&chart, &key);
  QCoreApplication::sendEvent(&orphan, &key);
  QCoreApplication::sendEvent(&page, &key);  // pin-yin input off
  page.OnCommand(CCorvantiView::kCmdPinYinInput);
  EXPECT_TRUE(page.IsCommandChecked(CCorvantiView::kCmdPinYinInput));
  QCoreApplication::sendEvent(&page, &key);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (std::pair<int, QString>{0, "a"}));
  EXPECT_EQ(entries[1], (std::pair<int, QString>{1, "a"}));
}

TEST_F(ViewPanes, CommandStatesMenusAndTheSpreadsheetLink) {
  PageView view;
  view.SetViewHost(Host());
  // What the page lacks is off, connected or not: no picture to zoom, no
  // font of its own, no data to ask for again, no splitter to zoom in.
  // Its page file kind can be saved.
  Host().isConnected = [] { return true; };
  // The host reports a connection, so these commands are off because of the page itself.
  for (const int id : {CCorvantiView::kCmdZoomIn, CCorvantiView::kCmdZoomOut, CCorvantiView::kCmdIncreaseFont,
                       CCorvantiView::kCmdDecreaseFont, CCorvantiView::kCmdRetransmit, CCorvantiView::kCmdZoomSplitter,
                       CCorvantiView::kCmdRemoveView})
    EXPECT_FALSE(view.IsCommandEnabled(id)) << id;
  EXPECT_TRUE(view.IsCommandEnabled(CCorvantiView::kCmdSaveView));
  // The same C++ class under another class name: the name decides whether there is a page file to
  // save.
  EXPECT_FALSE(PageView("CCorvantiViewChartViewer").IsCommandEnabled(CCorvantiView::kCmdSaveView));
  view.zooms = view.ownFont = view.retransmits = true;
  EXPECT_TRUE(view.IsCommandEnabled(CCorvantiView::kCmdZoomIn));
  EXPECT_TRUE(view.IsCommandEnabled(CCorvantiView::kCmdIncreaseFont));
  EXPECT_TRUE(view.IsCommandEnabled(CCorvantiView::kCmdRetransmit));
  Host().isConnected = [] { return false; };
  // Asking for data again needs both a page that supports it and a connection.
  EXPECT_FALSE(view.IsCommandEnabled(CCorvantiView::kCmdRetransmit));
  Host().isConnected = [] { return true; };
  view.OnCommand(CCorvantiView::kCmdLockSymbolInput);
  EXPECT_TRUE(view.IsSymbolLocked());
  // The same command switches both ways: mode 1 to 0, then back to 1.
  view.OnCommand(CCorvantiView::kCmdTabZoom);
  EXPECT_EQ(view.GetViewMode(), 0);
  view.OnCommand(CCorvantiView::kCmdTabZoom);
  EXPECT_EQ(view.GetViewMode(), 1);
  // An unknown command id returns false, which tells the caller that it was not handled.
  EXPECT_FALSE(view.OnCommand(12345));

  int offered = -1;
  QStringList splitItems;
  Host().execMenu = [&](QMenu& menu, const QPoint&) -> QAction* {
    // FindMenuItem gives a position counted from 0, or -1 if the id is absent. offered starts at
    // -1, so 10 also proves that the hook was called.
    offered = CCorvantiView::FindMenuItem(&menu, 10806);
    return nullptr;
  };
  view.ShowContextMenu(QPoint(0, 0));
  EXPECT_EQ(offered, 10);
  QMenu empty;
  EXPECT_EQ(CCorvantiView::FindMenuItem(&empty, 10806), -1);

  ASSERT_TRUE(view.CopyDdeLink("HSBC  ", "Last", 2, 3));
  // The blanks after the symbol are cut, and the two numbers follow the field name as "@2:3". An
  // empty symbol makes no link.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "=Corvanti|'HSBC'!'Last@2:3'");
  EXPECT_FALSE(view.CopyDdeLink("", "Last", 2, 3));
}

TEST_F(ViewPanes, PrintsToPdfAndNeverAtAZeroScale) {
  // Set up before the program folder is asked for, so that the PDF is written below the temporary
  // home.
  testsupport::TempHome home;
  const QString pdf = QString::fromStdString(GetProgramFolder().string()) + "/view.pdf";
  SplitTab tab(1, 2, "Print");
  tab.views[0]->SetActive(true);
  tab.views[0]->setWindowTitle("Monitor page");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  ASSERT_TRUE(tab.views[0]->PrintView(printer));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // A PDF file starts with these four bytes.
  EXPECT_TRUE(file.read(4) == "%PDF");
  file.close();

  // The header sits at the foot of the print rectangle and leaves the rest.
  QImage page(800, 1000, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  QRect rect(0, 0, 800, 1000);
  const int lineHeight = QFontMetrics(painter.font(), &page).height();
  // PrintHeader changes rect, taking its space from the bottom. With a line height of 16, for
  // example, the bottom has to move from 999 to below 1000 - 48 = 952, yet stay above 500.
  tab.views[0]->PrintHeader(painter, rect, "Title", 1);
  painter.end();
  EXPECT_LT(rect.bottom(), 1000 - 3 * lineHeight);
  EXPECT_GT(rect.bottom(), 500);
  page.save(QString::fromUtf8(CV_TEST_OUTPUT_DIR) + "/view_print_header.png");

  // A screen picture at a resolution finer than the printer's still prints.
  QImage screen(64, 48, QImage::Format_RGB32);
  screen.fill(Qt::darkCyan);
  QPrinter coarse;
  coarse.setOutputFormat(QPrinter::PdfFormat);
  coarse.setResolution(72);
  coarse.setOutputFileName(pdf);
  // The picture is at 600 dots per inch and the printer at 72. In whole numbers 72 / 600 is 0,
  // which would shrink the picture to nothing; as a fraction it is 0.12, and 64 pixels become
  // about 8.
  EXPECT_TRUE(CCorvantiView::PrintDib(coarse, screen, 600, 600));
  // No message so far, so the one counted below comes from the null image.
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(CCorvantiView::PrintDib(coarse, QImage(), 96, 96));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, ResText(IDS_PRINT_FAILED));
}

}  // namespace CV_TEST_NS
