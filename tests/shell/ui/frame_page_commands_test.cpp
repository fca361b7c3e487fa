// The child frame's page commands on a real frame: split layouts, page files
// opened into tabs and panes (and failing cleanly), Open View, the frame
// operations other parts call, and the commands that go to the desktop.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QTabWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/archive.h"
#include "platform/files.h"
#include "settings/app_settings.h"
#include "shell/frame/page_captions.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_registry.h"
#include "shell/view/view_class_name.h"
#include "support/child_frame_fakes.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;
using testsupport::RecordingPrompts;

// A page view of a given class that reads a small page body: the word
// 0x5047 ('PG') and a text; anything else throws as a bad file would.
class PageTestView : public CCorvantiView {
 public:
  // The view keeps the pointer and not a copy of the name, so the name must outlive the view. The
  // tests pass string literals.
  PageTestView(const char* className, QWidget* parent) : CCorvantiView(parent), m_className(className) {}
  const char* GetRunTimeClassName() const override { return m_className; }
  std::string GetSymbol() const override { return symbol; }
  // The kind word has been read before this is called, so reading starts at the marker. Words are
  // stored low byte first: the bytes 47 50 give 0x5047. A wrong marker throws here, and a text
  // shorter than its length byte fails in ReadString.
  void Serialize(CArchive& ar) override {
    if (ar.ReadWord() != 0x5047) throw CArchiveException(CArchiveException::kBadSchema, "not a test page");
    body = ar.ReadString();
  }

  // Filled by a test's chartApplySymbol hook and handed out by GetSymbol, which is how the frame
  // can find a chart by its symbol.
  std::string symbol;
  std::string body;

 protected:
  // Says what it is, so the pictures of the tests show which pane holds what.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(220, 235, 250));
    painter.drawText(rect(), Qt::AlignCenter,
                     QString::fromLatin1(m_className) + QLatin1Char('\n') + QString::fromStdString(body));
  }

 private:
  const char* m_className;
};

// The page classes the tests make; full pages, forex pages and the others
// stay unregistered, as in a program without those subsystems.
std::vector<std::unique_ptr<CScopedViewClass>> RegisterTestPages() {
  // The registrations last as long as this vector, so the caller must keep it while views are made
  // by name.
  std::vector<std::unique_ptr<CScopedViewClass>> classes;
  // The lambda copies the pointer and not the text. That holds because the names are literals,
  // which live as long as the program.
  for (const char* name : {"CCorvantiViewMonitor", "CCorvantiViewChart", "CCorvantiViewOption"})
    classes.push_back(std::make_unique<CScopedViewClass>(
        name, [name](QWidget* parent) -> CCorvantiView* { return new PageTestView(name, parent); }));
  return classes;
}

// Bytes of a page file: the kind word, then the test body.
std::string PageFile(uint16_t kind, const std::string& body, bool whole = true) {
  // The kind goes in low byte first: 1664 is 0x0680 and becomes 80 06. The text follows a one-byte
  // length, so a body of more than 255 characters would get a wrong length.
  std::string bytes;
  bytes += static_cast<char>(kind & 0xff);
  bytes += static_cast<char>(kind >> 8);
  bytes += "\x47\x50";  // 'PG'
  bytes += static_cast<char>(body.size());
  bytes += body;
  // The length byte still promises the full text. For "cut short" it says 9 while 7 characters
  // remain. The body needs at least two characters, or the cut would reach the length byte.
  if (!whole) bytes.resize(bytes.size() - 2);  // cut inside the text
  return bytes;
}

// Lists the views row by row and puts the views of a nested splitter in that splitter's place. For
// a split grid the front is the top left view and the back the bottom right one. Panes that are
// neither splitter nor view are left out.
std::vector<CCorvantiView*> ViewsOf(CSplitExWnd* tree) {
  std::vector<CCorvantiView*> views;
  for (int r = 0; r < tree->RowCount(); ++r)
    for (int c = 0; c < tree->ColumnCount(); ++c) {
      QWidget* pane = tree->GetPane(r, c);
      if (auto* nested = qobject_cast<CSplitExWnd*>(pane)) {
        auto inner = ViewsOf(nested);
        views.insert(views.end(), inner.begin(), inner.end());
      } else if (auto* view = qobject_cast<CCorvantiView*>(pane)) {
        views.push_back(view);
      }
    }
  return views;
}

// A shown 800 by 600 frame with monitor, chart and option pages registered and a fake for what the
// frame asks of the program. Tests set the hooks they need on that fake. The frame starts with one
// placeholder tab, which the first page or layout takes over.
class FramePages : public ::testing::Test {
 protected:
  void SetUp() override {
    // Bars that show in the pictures.
    m_savedBarColour = AppSettings().m_clrSplitterBar;
    // The bar colour is a process-wide setting, so the old value is kept and TearDown puts it
    // back.
    AppSettings().m_clrSplitterBar = 0x00707070;
    m_classes = RegisterTestPages();
    RegisterPageStrings();
    // The prompt recorder is shared between tests. Messages or questions left from another test
    // would spoil the counts, and a left-over Yes would let pages be replaced.
    Prompts().messages.clear();
    Prompts().questions.clear();
    Prompts().answerYes = false;
    // No workspace document: the page commands need none.
    m_frame = std::make_unique<CCorvantiFrame>(nullptr, nullptr, nullptr, nullptr, &pages);
    m_frame->resize(800, 600);
    m_frame->show();
    // Lets the show and resize events run, so the frame has its real size before a test splits it.
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    AppSettings().m_clrSplitterBar = m_savedBarColour;
    // The frame goes first and its deferred deletes follow, while the page host and the registered
    // classes still exist.
    m_frame.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  static RecordingPrompts& Prompts() { return RecordingPrompts::Current(); }
  // The stream is a temporary, so the file is closed at the end of that statement and its bytes
  // can be read when the path is returned.
  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = GetProgramFolder() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::vector<std::string> TabNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < m_frame->GetTabCount(); ++i) names.push_back(m_frame->GetTabName(i));
    return names;
  }
  // Qt does not run deferred deletes from a plain processEvents call at this level, so they are
  // sent by name. After this, a view marked for deletion is really gone.
  void Settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Declared first, so the folder exists before the other members are made and is removed after
  // they are gone.
  testsupport::TempHome m_home{"cvpages"};
  uint32_t m_savedBarColour = 0;
  std::vector<std::unique_ptr<CScopedViewClass>> m_classes;
  // What the frame asks of the program; it outlives the frame.
  testsupport::FramePageHostFake pages;
  std::unique_ptr<CCorvantiFrame> m_frame;
};

TEST_F(FramePages, SplitLayoutsReplaceThePlaceholderWithTheirGrid) {
  const struct {
    int id, rows, columns;
    const char* name;
  } cases[] = {
      {33190, 2, 1, "2X1"}, {33191, 3, 1, "3X1"}, {33192, 4, 1, "4X1"}, {33193, 1, 2, "1X2"}, {33194, 1, 3, "1X3"},
      {33195, 1, 4, "1X4"}, {33196, 2, 2, "2X2"}, {33197, 3, 3, "3X3"}, {33198, 4, 4, "4X4"},
  };
  // A new frame each time gives every layout a placeholder to replace, which is why one tab
  // remains and it carries the layout's name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CCorvantiFrame frame(nullptr);
    frame.resize(800, 600);
    frame.show();
    ASSERT_TRUE(frame.OnPageCommand(c.id));
    ASSERT_EQ(frame.GetTabCount(), 1);
    EXPECT_EQ(frame.GetTabName(0), c.name);
    CSplitExWnd* tree = frame.GetTabTree(0);
    const auto views = ViewsOf(tree);
    // The top splitter has just two panes, so larger layouts reach their count through nesting.
    // 3X3 must give nine views from a two-row splitter at the top.
    ASSERT_EQ(views.size(), static_cast<size_t>(c.rows * c.columns));
    // A new layout holds empty base views, which pages can later fill.
    for (CCorvantiView* view : views) EXPECT_STREQ(view->GetRunTimeClassName(), "CCorvantiView");
    // Two panes a splitter: rows outside, columns inside.
    EXPECT_EQ(tree->RowCount() * tree->ColumnCount(), 2);
    if (c.rows > 1) {
      EXPECT_EQ(tree->RowCount(), 2);
    }
    // Every pane gets an even share: the first and the last view are as
    // high and as wide as each other, within a pixel or two of rounding.
    QCoreApplication::processEvents();
    EXPECT_NEAR(views.front()->width(), views.back()->width(), 8);
    EXPECT_NEAR(views.front()->height(), views.back()->height(), 8);
    // Equal panes could still all be too small, so the width is also held against the frame: with
    // three columns it must be more than 800 / 3 - 40 = 226 pixels.
    EXPECT_GT(views.back()->width(), 800 / c.columns - 40);
    if (c.id == 33197) GrabToPng(frame, "frame_pages_split_3x3");
  }
}

TEST_F(FramePages, SplitLayoutOnANamedTabAddsATab) {
  // The first layout takes over the placeholder. The second finds a tab that is already named, so
  // it goes into a tab of its own, which becomes the current one.
  ASSERT_TRUE(m_frame->OnPageCommand(33196));
  ASSERT_TRUE(m_frame->OnPageCommand(33193));
  EXPECT_EQ(TabNames(), (std::vector<std::string>{"2X2", "1X2"}));
  EXPECT_EQ(m_frame->GetCurrentTab(), 1);
  // A user tab named like the placeholder but holding a page is no placeholder.
  ASSERT_TRUE(m_frame->OpenChart("0005", nullptr, false));
  const int chartTab = m_frame->GetCurrentTab();
  // The caption alone does not make a placeholder. With 2X2, 1X2 and the chart already there, the
  // next layout must bring the count to 4 and leave this tab alone.
  m_frame->SetTabName(chartTab, "EMPTY");
  ASSERT_TRUE(m_frame->OnPageCommand(33190));
  EXPECT_EQ(m_frame->GetTabCount(), 4);
  EXPECT_EQ(m_frame->GetTabName(chartTab), "EMPTY");
}

TEST_F(FramePages, PageFilesOpenByTheirKind) {
  Write("mine.mon", PageFile(1664, "watch list"));
  std::vector<std::string> entered;
  // The symbol given with a page file goes on to the quick bar, and this hook records it.
  pages.enterQuickBarSymbol = [&](const std::string& s) { entered.push_back(s); };
  // A bare name is looked up in the program folder. The kind word 1664 selects the monitor class,
  // and the view remembers the full path.
  ASSERT_TRUE(m_frame->OpenPageFile("mine.mon", "0005"));
  ASSERT_EQ(m_frame->GetTabCount(), 1);
  EXPECT_EQ(m_frame->GetTabName(0), "mine.mon");
  auto views = ViewsOf(m_frame->GetTabTree(0));
  ASSERT_EQ(views.size(), 1u);
  auto* monitor = dynamic_cast<PageTestView*>(views[0]);
  ASSERT_NE(monitor, nullptr);
  EXPECT_STREQ(monitor->GetRunTimeClassName(), "CCorvantiViewMonitor");
  EXPECT_EQ(monitor->body, "watch list");
  EXPECT_EQ(monitor->GetFilePath(), (GetProgramFolder() / "mine.mon").string());
  EXPECT_EQ(entered, std::vector<std::string>{"0005"});
  EXPECT_TRUE(Prompts().messages.empty());

  // A full path the user chose is kept as given.
  const std::filesystem::path elsewhere = std::filesystem::path(m_home.Path()) / "Other Folder";
  std::filesystem::create_directories(elsewhere);
  std::ofstream(elsewhere / "Mine.MON", std::ios::binary) << PageFile(1664, "abs");
  // With kChosen the path keeps its folder and its letter case, and the tab takes the file name
  // part.
  ASSERT_TRUE(m_frame->OpenPageFile((elsewhere / "Mine.MON").string(), "", EPageName::kChosen));
  views = ViewsOf(m_frame->GetCurrentTree());
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0]->GetFilePath(), (elsewhere / "Mine.MON").string());
  EXPECT_EQ(m_frame->GetTabName(m_frame->GetCurrentTab()), "Mine.MON");

  // One that a page or list names is the program folder's file of that name,
  // so the view never saves back outside it.
  EXPECT_FALSE(m_frame->OpenPageFile((elsewhere / "Other.MON").string(), ""));
  // The two files have the same name but different texts, so the body that was read tells which of
  // them was opened.
  std::ofstream(elsewhere / "Other.MON", std::ios::binary) << PageFile(1664, "outside");
  Write("Other.MON", PageFile(1664, "inside"));
  // Drops what the failed open reported, so the last check speaks for the second open alone.
  Prompts().messages.clear();
  ASSERT_TRUE(m_frame->OpenPageFile((elsewhere / "Other.MON").string(), ""));
  views = ViewsOf(m_frame->GetCurrentTree());
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0]->GetFilePath(), (GetProgramFolder() / "Other.MON").string());
  EXPECT_EQ(dynamic_cast<PageTestView*>(views[0])->body, "inside");
  EXPECT_TRUE(Prompts().messages.empty());
}

TEST_F(FramePages, UnknownKindsBecomeTextPagesOnlyWhenTextPagesExist) {
  Write("notes.txt", "plain text, no kind word");
  // Without full pages nothing is shown, and no half-made tab is left.
  EXPECT_FALSE(m_frame->OpenPageFile("notes.txt", ""));
  EXPECT_EQ(m_frame->GetTabCount(), 1);
  EXPECT_TRUE(m_frame->IsPlaceholderTab(0));
  ASSERT_EQ(Prompts().messages.size(), 1u);
  EXPECT_EQ(Prompts().messages[0].text.toStdString(), MissingViewClassMessage("CCorvantiViewFullpage"));
}

TEST_F(FramePages, MissingOrHostileFilesReportAndLeaveTheFrameAlone) {
  // The monitor class exists and the kind is right, so this file fails only while its body is
  // being read. Whatever was set up for it by then must be undone.
  Write("short.mon", PageFile(1664, "cut short", false));
  Write("forex.frx", PageFile(1657, "rates"));
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"absent.mon", "File not found ! ! !"},
      {"../outside.mon", "File not found ! ! !"},
      {"short.mon", "File not found ! ! !"},
      // A kind whose view is not in this program is said to be missing.
      {"forex.frx", "The view kind \"CCorvantiViewForex\" is not available in this version."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prompts().messages.clear();
    // Taken before the open. The same pointer afterwards shows that the tab was not rebuilt, which
    // the tab count alone would not show.
    CSplitExWnd* tree = m_frame->GetTabTree(0);
    EXPECT_FALSE(m_frame->OpenPageFile(c.name, ""));
    // One failure gives one message, even when it is found late, as with the cut file.
    ASSERT_EQ(Prompts().messages.size(), 1u);
    EXPECT_EQ(Prompts().messages[0].text.toStdString(), c.message);
    EXPECT_EQ(m_frame->GetTabCount(), 1);
    EXPECT_EQ(m_frame->GetTabTree(0), tree);
    EXPECT_TRUE(m_frame->IsPlaceholderTab(0));
  }
}

TEST_F(FramePages, AFailedPageInOnePaneOfASplitTabLeavesTheTabAsItWas) {
  // Gives one tab of four empty panes. The good page goes into the first pane and the tab keeps
  // its layout name.
  ASSERT_TRUE(m_frame->OnPageCommand(33196));
  Write("good.mon", PageFile(1664, "kept"));
  Write("bad.mon", PageFile(1664, "broken", false));
  // The good page fills the empty active pane without a question.
  ASSERT_TRUE(m_frame->OpenPageFile("good.mon", ""));
  EXPECT_TRUE(Prompts().questions.empty());
  ASSERT_EQ(m_frame->GetTabCount(), 1);
  EXPECT_EQ(m_frame->GetTabName(0), "2X2");
  CSplitExWnd* tree = m_frame->GetTabTree(0);
  // Guarded pointers turn null when a view is deleted, so a new view that happens to get the same
  // address cannot pass for the old one.
  std::vector<QPointer<CCorvantiView>> before;
  for (CCorvantiView* view : ViewsOf(tree)) before.emplace_back(view);
  ASSERT_EQ(before.size(), 4u);
  EXPECT_STREQ(before[0]->GetRunTimeClassName(), "CCorvantiViewMonitor");

  // The monitor is active: replacing it would be asked, and the user says
  // Yes, but the broken file never gets that far.
  Prompts().answerYes = true;
  EXPECT_FALSE(m_frame->OpenPageFile("bad.mon", ""));
  // A pane that was replaced by mistake may still be waiting for its delete, so pending deletes
  // run before the views are compared.
  Settle();
  EXPECT_EQ(m_frame->GetTabCount(), 1);
  EXPECT_EQ(m_frame->GetTabTree(0), tree);
  EXPECT_EQ(m_frame->GetTabName(0), "2X2");
  const auto after = ViewsOf(tree);
  ASSERT_EQ(after.size(), 4u);
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i].data()) << i;
  EXPECT_EQ(dynamic_cast<PageTestView*>(after[0])->body, "kept");
  ASSERT_EQ(Prompts().messages.size(), 1u);
  EXPECT_EQ(Prompts().messages[0].text.toStdString(), "File not found ! ! !");
  GrabToPng(*m_frame, "frame_pages_split_2x2_with_monitor");
}

TEST_F(FramePages, OpenViewOfAnUnregisteredKindIsReported) {
  // The kind word is 0x2f06, low byte first. The literal is split because the f of "fullpage"
  // would otherwise be read as another digit of the hex escape.
  Write("page.fpg",
        "\x06\x2f"
        "fullpage body");
  int asked = 0;
  // Plays the file dialog. It checks the title, filter and suffix that the command asks with and
  // answers with the file just written.
  pages.chooseOpenFile = [&](QWidget*, const QString& title, const QString& filters, const QString&,
                             const QString& suffix) {
    ++asked;
    EXPECT_EQ(title, QStringLiteral("Open View"));
    EXPECT_EQ(filters, QStringLiteral("Full page Files (*.fpg)"));
    EXPECT_EQ(suffix, QStringLiteral("fpg"));
    return QString::fromStdString((GetProgramFolder() / "page.fpg").string());
  };
  CSplitExWnd* tree = m_frame->GetTabTree(0);
  // True means that the command was recognised, not that a page opened. The failure shows in the
  // message and in the unchanged tree.
  ASSERT_TRUE(m_frame->OnPageCommand(10692));
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(Prompts().messages.size(), 1u);
  EXPECT_EQ(Prompts().messages[0].text.toStdString(), MissingViewClassMessage("CCorvantiViewFullpage"));
  EXPECT_EQ(m_frame->GetTabCount(), 1);
  EXPECT_EQ(m_frame->GetTabTree(0), tree);
}

TEST_F(FramePages, ShowCommandsOfMissingKindsAreReported) {
  // These are the forex, limit minder and text pages, none of which the fixture registers. The
  // commands still count as handled, so true is expected along with the message.
  for (int id : {10740, 10536, 10545}) {
    Prompts().messages.clear();
    ASSERT_TRUE(m_frame->OnPageCommand(id)) << id;
    ASSERT_EQ(Prompts().messages.size(), 1u) << id;
    // The class name differs with each command, so the common part of the message is looked for.
    EXPECT_NE(Prompts().messages[0].text.indexOf(QStringLiteral("is not available")), -1) << id;
    EXPECT_EQ(m_frame->GetTabCount(), 1) << id;
    EXPECT_TRUE(m_frame->IsPlaceholderTab(0)) << id;
  }
  // A registered kind fills the placeholder tab under its caption.
  ASSERT_TRUE(m_frame->OnPageCommand(10741));
  EXPECT_EQ(TabNames(), std::vector<std::string>{"Monitor"});
  // An id that is no page command gives false, so the caller can tell it from one that was handled
  // but failed.
  EXPECT_FALSE(m_frame->OnPageCommand(10528));
}

TEST_F(FramePages, MonitorListsFillFurtherPagesAndStopWhenNothingIsTaken) {
  std::vector<size_t> firsts;
  // Plays a monitor with room for three symbols and returns how many it took. The frame adds that
  // number to the start for the next page: 7 symbols start at 0, 3 and 6, and the last page takes
  // one.
  pages.monitorLoadSymbols = [&](CCorvantiView* view, const std::vector<std::string>& symbols, size_t first) -> size_t {
    EXPECT_STREQ(view->GetRunTimeClassName(), "CCorvantiViewMonitor");
    firsts.push_back(first);
    return std::min<size_t>(3, symbols.size() - first);
  };
  const std::vector<std::string> symbols = {"1", "2", "3", "4", "5", "6", "7"};
  ASSERT_TRUE(m_frame->OpenMonitor(symbols));
  EXPECT_EQ(firsts, (std::vector<size_t>{0, 3, 6}));
  EXPECT_EQ(m_frame->GetTabCount(), 3);

  // The monitor of the current tab is reused for the next list.
  firsts.clear();
  // The current tab already shows a monitor, so no tab is added, and the new list starts at 0
  // again.
  ASSERT_TRUE(m_frame->OpenMonitor({"8"}));
  EXPECT_EQ(firsts, std::vector<size_t>{0});
  EXPECT_EQ(m_frame->GetTabCount(), 3);

  // A monitor that takes nothing ends the filling instead of looping.
  pages.monitorLoadSymbols = [](CCorvantiView*, const std::vector<std::string>&, size_t) -> size_t { return 0; };
  // Taking nothing would leave the start at 0 for ever. The frame gives up with false, and the
  // reused monitor leaves the tab count at 3.
  EXPECT_FALSE(m_frame->OpenMonitor(symbols));
  EXPECT_EQ(m_frame->GetTabCount(), 3);
}

TEST_F(FramePages, SymbolsGoToTheBestExchangePageElseToTheCharts) {
  // A tab of two full pages (a kind this program cannot make, put in by hand).
  auto* tree = new CSplitExWnd(m_frame->TabWindow());
  ASSERT_TRUE(tree->CreateStatic(m_frame->TabWindow(), 1, 2));
  auto* warrants = new PageTestView("CCorvantiViewFullpage", tree);
  warrants->SetFilePath((GetProgramFolder() / "hkexw.fpg").string());
  auto* stocks = new PageTestView("CCorvantiViewFullpage", tree);
  // The better page is the second one, and its name is in capitals. Taking the first full page, or
  // comparing names with case, would pick the wrong view.
  stocks->SetFilePath((GetProgramFolder() / "HKEXS.FPG").string());
  tree->SetPane(0, 0, warrants);
  tree->SetPane(0, 1, stocks);
  // AttachTab returns the new tab's index. The tab is selected because the symbol is meant for the
  // pages of the current tab.
  m_frame->SelectTab(m_frame->AttachTab(tree, "pages"));
  std::vector<std::pair<CCorvantiView*, std::string>> entered;
  // Both hooks write to one list, so a count of one also shows that the symbol did not go to a
  // second view.
  pages.fullPageEnterSymbol = [&](CCorvantiView* v, const std::string& s) { entered.emplace_back(v, s); };
  pages.chartLinkSymbol = [&](CCorvantiView* v, const std::string& s) { entered.emplace_back(v, s); };
  ASSERT_TRUE(m_frame->EnterSymbol("0700"));
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_EQ(entered[0].first, stocks);
  EXPECT_EQ(entered[0].second, "0700");

  entered.clear();
  // The chart's tab is now current and holds no full page, so the symbol goes to the chart
  // although the other tab still exists.
  ASSERT_TRUE(m_frame->OpenChart("0005", nullptr, false));
  ASSERT_TRUE(m_frame->EnterSymbol("0011"));
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_STREQ(entered[0].first->GetRunTimeClassName(), "CCorvantiViewChart");
}

TEST_F(FramePages, ChartsAreOpenedFoundAndLinked) {
  std::vector<std::string> applied;
  std::vector<std::pair<CCorvantiView*, CCorvantiView*>> links;
  auto& hooks = pages;
  // Stores the symbol in the view as a real chart would. Without this, GetSymbol would stay empty
  // and ActivateViewFor could not find the chart. The cast holds because the registered chart
  // class makes PageTestView objects.
  hooks.chartApplySymbol = [&](CCorvantiView* chart, const std::string& symbol, bool) {
    applied.push_back(symbol);
    static_cast<PageTestView*>(chart)->symbol = symbol;
  };
  hooks.linkChartWithOwner = [&](CCorvantiView* chart, CCorvantiView* owner) { links.emplace_back(chart, owner); };
  // While the program is offline, opening a chart asks whether to connect. With Yes as the answer,
  // two charts give two questions and two connects.
  hooks.isConnected = [] { return false; };
  int connects = 0;
  hooks.connect = [&] { ++connects; };
  Prompts().answerYes = true;

  ASSERT_TRUE(m_frame->OpenChart("0005", nullptr, false));
  ASSERT_TRUE(m_frame->OpenChart("0011", nullptr, false));
  EXPECT_EQ(applied, (std::vector<std::string>{"0005", "0011"}));
  EXPECT_EQ(TabNames(), (std::vector<std::string>{"Chart", "Chart"}));
  EXPECT_EQ(Prompts().questions.size(), 2u);
  EXPECT_EQ(connects, 2);

  CCorvantiView owner;
  // No chart shows this symbol, so nothing is linked. The single link counted below comes from the
  // next call.
  EXPECT_FALSE(m_frame->ActivateViewFor("0001", &owner));
  // The second chart's tab is current, so finding 0005 must also switch back to tab 0.
  ASSERT_TRUE(m_frame->ActivateViewFor("0005", &owner));
  EXPECT_EQ(m_frame->GetCurrentTab(), 0);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].second, &owner);
  // The class name is matched without regard to case.
  EXPECT_TRUE(m_frame->ActivateViewOfClass("ccorvantiviewchart"));
  EXPECT_FALSE(m_frame->ActivateFilterView());
}

TEST_F(FramePages, ViewsBehindANestedSplitterAreFoundToo) {
  // 1x2: a nested 2x1 of empty views on the left, a chart on the right.
  auto* tree = new CSplitExWnd(m_frame->TabWindow());
  ASSERT_TRUE(tree->CreateStatic(m_frame->TabWindow(), 1, 2));
  auto* nested = new CSplitExWnd(tree);
  ASSERT_TRUE(nested->CreateStatic(tree, 2, 1));
  tree->SetPane(0, 0, nested);
  nested->SetPane(0, 0, new PageTestView("CCorvantiView", nested));
  nested->SetPane(1, 0, new PageTestView("CCorvantiView", nested));
  auto* chart = new PageTestView("CCorvantiViewChart", tree);
  tree->SetPane(0, 1, chart);
  // The tab is attached but not selected here, so the search has to bring it forward as well as
  // make the chart active.
  const int tab = m_frame->AttachTab(tree, "mixed");
  ASSERT_TRUE(m_frame->ActivateViewOfClass("CCorvantiViewChart"));
  EXPECT_EQ(m_frame->GetCurrentTab(), tab);
  EXPECT_EQ(m_frame->GetActiveView(), chart);
}

TEST_F(FramePages, PageNamesAreMatchedWithoutCaseButOpenedAsGiven) {
  // On this system "MINE.MON" would be another file (or none).
  Write("Mine.mon", PageFile(1664, "by its own name"));
  // The blanks at the end are dropped, but the letters must reach the file system as given.
  ASSERT_TRUE(m_frame->OpenOptionPage("Mine.mon  ", ""));
  auto views = ViewsOf(m_frame->GetCurrentTree());
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(dynamic_cast<PageTestView*>(views[0])->body, "by its own name");
  EXPECT_TRUE(Prompts().messages.empty());
}

TEST_F(FramePages, TheOptionPseudoPageGoesToTheOptionChain) {
  std::vector<std::string> entered, underlying;
  pages.enterQuickBarSymbol = [&](const std::string& s) { entered.push_back(s); };
  pages.optionSetUnderlying = [&](CCorvantiView*, const std::string& s) { underlying.push_back(s); };
  // The reserved name is known in either case and with blanks behind it, and it opens the option
  // chain instead of a file. The symbol reaches the quick bar in capitals.
  ASSERT_TRUE(m_frame->OpenOptionPage("option.page  ", "hsi"));
  EXPECT_EQ(TabNames(), std::vector<std::string>{"Option"});
  EXPECT_EQ(entered, std::vector<std::string>{"HSI"});
  // The second time the chain is there: its underlying is set, padded.
  ASSERT_TRUE(m_frame->OpenOptionPage("OPTION.PAGE", "hsi"));
  EXPECT_EQ(m_frame->GetTabCount(), 1);
  EXPECT_EQ(underlying, std::vector<std::string>{"HSI       "});
  EXPECT_TRUE(Prompts().messages.empty());
}

TEST_F(FramePages, NewChartCancelledTakesItsTabBack) {
  // Returning false plays Cancel. The chart already exists when the sheet runs, so the frame has
  // to take it away again.
  pages.runNewChartSheet = [](CCorvantiFrame*, CCorvantiView* chart) {
    EXPECT_STREQ(chart->GetRunTimeClassName(), "CCorvantiViewChart");
    return false;
  };
  ASSERT_TRUE(m_frame->OnPageCommand(10742));
  // The chart may be removed by a deferred delete, so pending deletes run before the tabs are
  // looked at.
  Settle();
  EXPECT_EQ(m_frame->GetTabCount(), 1);
  EXPECT_TRUE(m_frame->IsPlaceholderTab(0));

  // In a split tab the pane it filled gets its empty view back.
  ASSERT_TRUE(m_frame->OnPageCommand(33193));
  ASSERT_TRUE(m_frame->OnPageCommand(10742));
  Settle();
  const auto views = ViewsOf(m_frame->GetCurrentTree());
  ASSERT_EQ(views.size(), 2u);
  for (CCorvantiView* view : views) EXPECT_STREQ(view->GetRunTimeClassName(), "CCorvantiView");
}

TEST_F(FramePages, WebPagesGoThroughTheDesktopOnlyForWebAddresses) {
  std::vector<QUrl> opened;
  // Records the address instead of starting a browser, and reports success.
  pages.openUrl = [&](const QUrl& url) {
    opened.push_back(url);
    return true;
  };
  CAppSettings& settings = AppSettings();
  // These settings are process-wide, so the old values are kept here and put back at the end.
  const int savedLanguage = settings.m_nLanguage;
  const std::string savedEnglish = settings.m_strEnglishWebsite, savedChinese = settings.m_strChineseWebsite;
  settings.m_nLanguage = 1;
  settings.m_strEnglishWebsite = "https://www.net.example/en/";
  settings.m_strChineseWebsite = "https://www.net.example/zh/";
  // Language 1 uses the English address and 2 the Chinese one. The command adds its own page name
  // to it: announcement here, news for 10750.
  ASSERT_TRUE(m_frame->OnPageCommand(10537));
  settings.m_nLanguage = 2;
  ASSERT_TRUE(m_frame->OnPageCommand(10750));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].toString(), QStringLiteral("https://www.net.example/en/announcement"));
  EXPECT_EQ(opened[1].toString(), QStringLiteral("https://www.net.example/zh/news"));
  EXPECT_TRUE(Prompts().messages.empty());

  // A setting that is no web address is never handed to the desktop.
  settings.m_strChineseWebsite = "file:///etc/passwd";
  // The setting now starts with file:, so the command is still handled but ends in a message, and
  // the count of opened addresses stays at 2.
  ASSERT_TRUE(m_frame->OnPageCommand(10537));
  EXPECT_EQ(opened.size(), 2u);
  ASSERT_EQ(Prompts().messages.size(), 1u);
  EXPECT_EQ(Prompts().messages[0].text, QStringLiteral("Failed!"));
  settings.m_nLanguage = savedLanguage;
  settings.m_strEnglishWebsite = savedEnglish;
  settings.m_strChineseWebsite = savedChinese;
}

TEST_F(FramePages, EachFunctionsAndNewPageCommandDoesItsJob) {
  // Every kind the commands name is there, as in the whole program.
  std::vector<std::unique_ptr<CScopedViewClass>> kinds;
  for (const char* name :
       {"CCorvantiViewBrowser", "CCorvantiViewForex", "CCorvantiViewFullpage", "CCorvantiViewIntraDay",
        "CCorvantiViewMinder", "CCorvantiViewMessage", "CCorvantiViewPortfolio", "CCorvantiViewTrade",
        "CCorvantiViewHeadLine", "CCorvantiViewText"})
    kinds.push_back(std::make_unique<CScopedViewClass>(
        name, [name](QWidget* parent) -> CCorvantiView* { return new PageTestView(name, parent); }));
  CAppSettings& settings = AppSettings();
  const int savedLanguage = settings.m_nLanguage;
  const std::string savedEnglish = settings.m_strEnglishWebsite;
  settings.m_nLanguage = 1;
  settings.m_strEnglishWebsite = "https://www.net.example/en/";

  // What a command did, as the user meets it: the page it shows (class and
  // tab), the file list it fills and whether the list shows, the web page,
  // the search sheet, a message.
  std::vector<std::string> done;
  QWidget popup;
  auto& hooks = pages;
  hooks.openFilePopup = [&]() -> QWidget* { return &popup; };
  // Notes what the list was asked to hold and reports that there is nothing to show. A popup that
  // is visible afterwards was therefore shown by the command regardless.
  hooks.fillOpenFilePopup = [&](const std::string& ext, const std::string& cls, int caption) {
    done.push_back("list " + ext + " " + cls + " " + std::to_string(caption));
    return false;
  };
  hooks.openUrl = [&](const QUrl& url) {
    done.push_back("web " + url.toString().toStdString());
    return true;
  };
  hooks.openSearchSheet = [&](CCorvantiFrame*) { done.push_back("search"); };

  // One line for each command. Several pairs of ids do the same job, such as 10533 and 10744 or
  // 10535 and 10745. An empty effect means that the command is handled without anything to see
  // here.
  const struct {
    int id;
    const char* effect;
  } cases[] = {
      {10529, "page CCorvantiViewBrowser in Web"},
      {10530, "list frx CCorvantiViewForex 16568"},
      {10531, "list mon CCorvantiViewMonitor 16569"},
      {10532, "list cht CCorvantiViewChart 16570"},
      {10533, "list fpg CCorvantiViewFullpage 16571, shown"},  // shown with no file too
      {10534, "page CCorvantiViewOption in Option"},
      {10535, "page CCorvantiViewIntraDay in Intraday"},
      {10536, "page CCorvantiViewMinder in Limit Minder"},
      {10537, "web https://www.net.example/en/announcement"},
      {10538, "page CCorvantiViewMessage in MESSAGE"},
      {10539, "list pfl CCorvantiViewPortfolio 16584"},
      {10540, "page CCorvantiViewTrade in Maker"},
      {10541, "page CCorvantiViewHeadLine in Headline"},
      {10542, ""},
      {10543, "message Unable to read the tab file Warrant.tab: the file cannot be opened"},
      {10544, "search"},
      {10545, "page CCorvantiViewText in Text"},
      {10740, "page CCorvantiViewForex in Forex"},
      {10741, "page CCorvantiViewMonitor in Monitor"},
      {10742, "page CCorvantiViewChart in Chart"},
      {10743, "page CCorvantiViewFullpage in FullPage"},
      {10744, "list fpg CCorvantiViewFullpage 16571, shown"},
      {10745, "page CCorvantiViewIntraDay in Intraday"},
      {10746, "page CCorvantiViewOption in Option"},
      {10747, "page CCorvantiViewMessage in MESSAGE"},
      {10748, "page CCorvantiViewHeadLine in Headline"},
      {10749, "page CCorvantiViewTrade in Maker"},
      {10750, "web https://www.net.example/en/news"},
      {10751, "page CCorvantiViewText in Text"},
  };
  for (const auto& c : cases) {
    done.clear();
    popup.hide();
    Prompts().messages.clear();
    // A fresh frame each time: what a command shows is its own doing.
    CCorvantiFrame frame(nullptr, nullptr, nullptr, nullptr, &pages);
    frame.resize(800, 600);
    frame.show();
    ASSERT_TRUE(frame.OnPageCommand(c.id)) << c.id;
    // back() needs an entry. The popup is shown by list commands, and their fill hook has added a
    // line by then.
    if (popup.isVisible()) done.back() += ", shown";
    CCorvantiView* view = frame.GetActiveView();
    // The base class is the empty view of a placeholder, so it does not count as a page shown.
    if (view != nullptr && std::string(view->GetRunTimeClassName()) != "CCorvantiView")
      done.push_back(std::string("page ") + view->GetRunTimeClassName() + " in " +
                     frame.GetTabName(frame.GetCurrentTab()));
    for (const auto& message : Prompts().messages) done.push_back("message " + message.text.toStdString());
    std::string effect;
    // The parts are joined in a fixed order: hooks, then page, then messages. A command that does
    // one thing too many therefore fails the comparison too.
    for (const std::string& part : done) effect += (effect.empty() ? "" : "; ") + part;
    EXPECT_EQ(effect, c.effect) << c.id;
  }
  settings.m_nLanguage = savedLanguage;
  settings.m_strEnglishWebsite = savedEnglish;
}

TEST_F(FramePages, PopupsAndPrintingGoThroughTheirHooks) {
  QWidget popup;
  popup.resize(120, 200);
  std::vector<std::string> filled;
  // The hook reads this by reference, so changing it later changes the answer of the hook that is
  // already set.
  bool fill = false;
  pages.openFilePopup = [&]() -> QWidget* { return &popup; };
  pages.fillOpenFilePopup = [&](const std::string& ext, const std::string& cls, int caption) {
    filled.push_back(ext + " " + cls + " " + std::to_string(caption));
    return fill;
  };
  // The list has nothing to show and this command respects that, so the popup stays hidden.
  ASSERT_TRUE(m_frame->OnPageCommand(10530));
  EXPECT_FALSE(popup.isVisible());
  ASSERT_TRUE(m_frame->OnPageCommand(10533));  // shown whatever the filling says
  EXPECT_TRUE(popup.isVisible());
  // The popup must not open beyond the left or top edge of the screen.
  EXPECT_GE(popup.x(), 0);
  EXPECT_GE(popup.y(), 0);
  popup.hide();
  // From here the filling reports files, so an ordinary list command shows the popup as well.
  fill = true;
  ASSERT_TRUE(m_frame->OnPageCommand(10539));
  EXPECT_TRUE(popup.isVisible());
  EXPECT_EQ(filled, (std::vector<std::string>{"frx CCorvantiViewForex 16568", "fpg CCorvantiViewFullpage 16571",
                                              "pfl CCorvantiViewPortfolio 16584"}));

  // No printPicture hook is set yet, and the command reports that as a missing default printer.
  ASSERT_TRUE(m_frame->OnPageCommand(10805));
  ASSERT_EQ(Prompts().messages.size(), 1u);
  EXPECT_EQ(Prompts().messages[0].text, QStringLiteral("You have no default printer!"));
  QImage printed;
  pages.printPicture = [&](QWidget*, const QImage& picture) {
    printed = picture;
    return 1;
  };
  // With a hook that returns 1 the same command succeeds, so the message count stays at one.
  ASSERT_TRUE(m_frame->OnPageCommand(10805));
  EXPECT_EQ(Prompts().messages.size(), 1u);
}

}  // namespace CV_TEST_NS
