// The child frame with its tabs: the placeholder tab, new views in tabs and
// panes, tab colours through every tab operation, the tab strip's mouse
// handling, the recent-tab list, pane cycling, the frame's block, tab files
// and closing.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/archive.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "settings/app_settings.h"
#include "shell/controls/ui/qt_color.h"
#include "shell/holdings/holding_table.h"
#include "shell/ui/controls_events.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/frame/tab_beam.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/tabs/rename_page_dlg.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_registry.h"
#include "support/child_frame_fakes.h"
#include "support/hex.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;
using testsupport::Hex;
using testsupport::RecordingPrompts;

// A page of any class: it shows its class, counts what the frame asks of it,
// and its whole section of an archive is one 32-bit value (its number), so
// the tab files below stay short.
class FrameTestView : public CCorvantiView {
 public:
  // The name is taken by value and kept in the object, because GetRunTimeClassName hands out a
  // pointer into it. That pointer holds only while the view lives.
  FrameTestView(QWidget* parent, std::string className) : CCorvantiView(parent), m_class(std::move(className)) {}
  const char* GetRunTimeClassName() const override { return m_class.c_str(); }
  // The base reset still runs after the count, so the counter watches the frame's calls without
  // changing what a reset does.
  int ResetView() override {
    ++resets;
    return CCorvantiView::ResetView();
  }
  // Records the value and does nothing else. The base is not called, so a test sees the raw
  // sequence of requests from the frame.
  void HideHelperWindows(int value) override { helperCalls.push_back(value); }
  // One method serves both directions, as the archive decides. Loading needs four bytes; a shorter
  // archive is how the tests make a page that cannot be read.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar.WriteInt(number);
    else
      number = ar.ReadInt();
  }

  int resets = 0;
  int number = 0;
  std::vector<int> helperCalls;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The active pane gets a yellow tint, so the saved pictures show where the focus is.
    painter.fillRect(rect(), IsActive() ? QColor(255, 250, 205) : QColor(245, 245, 245));
    painter.setPen(Qt::darkBlue);
    // A one pixel outline is drawn one pixel past the right and bottom of the rectangle it is
    // given, so the rectangle is shrunk to keep those edges inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawText(rect(), Qt::AlignCenter, QString::fromStdString(m_class + " #" + std::to_string(number)));
  }

 private:
  std::string m_class;
};

// A class name left out of this list stays unregistered by the fixture; the tests of unknown
// classes depend on that. CCorvantiView is absent too, since it stands for an empty pane and not
// for a page.
const char* const kTestClasses[] = {"CCorvantiViewChart",    "CCorvantiViewMonitor", "CCorvantiViewFullpage",
                                    "CCorvantiViewHeadLine", "CCorvantiViewForex",   "CCorvantiViewIntraDay"};

// The test's page classes, registered while a test runs.
std::vector<std::unique_ptr<CScopedViewClass>> RegisterTestViews() {
  // The returned holders are the registrations. The caller has to keep the vector for as long as
  // the frame may create views by these names.
  std::vector<std::unique_ptr<CScopedViewClass>> classes;
  for (const char* name : kTestClasses) {
    // The factory outlives this loop pass, so it captures its own copy of the name and gives it to
    // every view it makes.
    const std::string className = name;
    classes.push_back(std::make_unique<CScopedViewClass>(
        className, [className](QWidget* parent) -> CCorvantiView* { return new FrameTestView(parent, className); }));
  }
  return classes;
}

// Gives null for a nested splitter, a plain base view or a null pane. The cast is dynamic_cast
// because FrameTestView declares no Q_OBJECT, which qobject_cast would need.
FrameTestView* TestView(QWidget* pane) { return dynamic_cast<FrameTestView*>(pane); }

// A nested splitter or a null pane gives "-", so a wrong pane shows up as a failed comparison of
// names and not as a crash.
std::string ClassOfPane(QWidget* pane) {
  auto* view = qobject_cast<CCorvantiView*>(pane);
  return view != nullptr ? view->GetRunTimeClassName() : std::string("-");
}

// Widgets given to deleteLater are destroyed when their posted event is handled, and the test body
// runs no event loop of its own. Sending those events by hand, for all receivers, makes the
// destruction happen at this point.
void DeleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Gives each test a shown frame with its one starting tab, the page classes registered and the
// prompts recorded instead of shown. Tests drive the frame through its methods, commands or mouse
// events, then look at its tabs, colours and the recorder.
class FrameTest : public ::testing::Test {
 protected:
  // The classes are registered before the frame exists, so it can create pages from the start. The
  // recorder is not owned by the fixture, so what an earlier test left in it is cleared, and the
  // answer goes back to No.
  void SetUp() override {
    testClasses = RegisterTestViews();
    Prompts().questions.clear();
    Prompts().messages.clear();
    Prompts().answerYes = false;
    frame = std::make_unique<CCorvantiFrame>(nullptr, nullptr, &docOps, &ui);
    frame->resize(640, 420);
    frame->show();
    controls_test::Settle();
  }
  // The frame goes first and its deferred deletions are run at once, while the registrations,
  // docOps and ui are still alive. Leaving the deletions pending would let views outlive the
  // things they were made with.
  void TearDown() override {
    frame.reset();
    DeleteLaterNow();
  }
  static RecordingPrompts& Prompts() { return RecordingPrompts::Current(); }

  // A tab of rows x columns holding views of the classes given row by row
  // ("" leaves an empty base view).
  CSplitExWnd* AddSplitTab(int rows, int columns, const std::vector<std::string>& classes, const std::string& name) {
    auto* tree = new CSplitExWnd();
    EXPECT_TRUE(tree->CreateStatic(frame->TabWindow(), rows, columns));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        // Row by row index: in a 2x2 tab, row 1 and column 0 give 1 * 2 + 0 = 2, the third name.
        // Nothing checks the range, so classes must hold at least rows * columns names.
        const std::string& className = classes[static_cast<size_t>(r * columns + c)];
        tree->SetPane(r, c, frame->MakeView(className.empty() ? "CCorvantiView" : className, tree));
      }
    // Equal shares, as a split layout gives them.
    for (int r = 0; r < rows; ++r) tree->SetRowInfo(r, 380 / rows, 0);
    // Whole number division: two columns get 320 each, three get 213.
    for (int c = 0; c < columns; ++c) tree->SetColumnInfo(c, 640 / columns, 0);
    // The tree is complete before it is attached. Callers rely on the state left here: the new tab
    // is current and its first pane is active, so a page placed next goes into that pane.
    const int index = frame->AttachTab(tree, name);
    frame->SelectTab(index);
    frame->ActivateFirstPane();
    return tree;
  }
  // Checks that the colour array and the colours reported tab by tab agree. The size comes first
  // because the loop indexes the array; when it fails, ASSERT leaves only this helper and the
  // calling test goes on.
  void ExpectOneColourPerTab() {
    ASSERT_EQ(frame->GetTabColors().size(), static_cast<size_t>(frame->GetTabCount()));
    for (int i = 0; i < frame->GetTabCount(); ++i)
      EXPECT_EQ(frame->GetTabColors()[static_cast<size_t>(i)], frame->GetTabColor(i)) << "tab " << i;
  }
  std::vector<std::string> TabNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < frame->GetTabCount(); ++i) names.push_back(frame->GetTabName(i));
    return names;
  }

  // Members are destroyed in reverse order, so the registrations, declared first, go last, after
  // the frame that may still hold views.
  std::vector<std::unique_ptr<CScopedViewClass>> testClasses;
  testsupport::FrameDocumentOpsFake docOps;  // outlives the frame
  testsupport::FrameUiFake ui;               // outlives the frame
  std::unique_ptr<CCorvantiFrame> frame;
};

TEST_F(FrameTest, NewFrameHasOnePlaceholderTabThatTheFirstPageReplaces) {
  ASSERT_EQ(frame->GetTabCount(), 1);
  EXPECT_EQ(frame->GetTabName(0), "EMPTY");
  EXPECT_TRUE(frame->IsPlaceholderTab(0));
  EXPECT_TRUE(frame->IsSinglePane());
  ASSERT_NE(frame->GetActiveView(), nullptr);
  EXPECT_STREQ(frame->GetActiveView()->GetRunTimeClassName(), "CCorvantiView");
  EXPECT_EQ(frame->GetTabColors(), std::vector<uint32_t>{CCorvantiFrame::DefaultTabColor()});

  CCorvantiView* chart = nullptr;
  // The null archive means there is no stored page to read, so the view starts with its own
  // defaults.
  ASSERT_TRUE(frame->CreateView("CCorvantiViewChart", nullptr, &chart, false));
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(frame->GetTabCount(), 1) << "the placeholder is replaced, not kept beside the page";
  EXPECT_EQ(frame->GetCurrentTree()->GetPane(0, 0), chart);
  EXPECT_EQ(frame->GetActiveView(), chart);
  EXPECT_FALSE(frame->IsPlaceholderTab(0));
  ExpectOneColourPerTab();

  CCorvantiView* monitor = nullptr;
  ASSERT_TRUE(frame->CreateView("CCorvantiViewMonitor", nullptr, &monitor, false));
  EXPECT_EQ(frame->GetTabCount(), 2);
  EXPECT_EQ(frame->GetCurrentTab(), 1);
  ExpectOneColourPerTab();

  // An unregistered kind makes nothing and says which kind is missing.
  CCorvantiView* none = nullptr;
  EXPECT_FALSE(frame->CreateView("CCorvantiViewNoSuchKind", nullptr, &none, false));
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(frame->GetTabCount(), 2);
  // Calling back() on an empty vector is undefined, so a missing message has to stop the test
  // here.
  ASSERT_FALSE(Prompts().messages.empty());
  EXPECT_TRUE(Prompts().messages.back().text.contains(QStringLiteral("CCorvantiViewNoSuchKind")));
}

// Whether a tab may be replaced must depend on what it holds and not on its name. The count shows
// it: the chart takes the placeholder (1), the monitor adds a tab (2), the Tab menu's add a third,
// the forex page a fourth and "mine" a fifth, which the last monitor then fills without a sixth.
TEST_F(FrameTest, UserTabNamedLikeThePlaceholderIsNeverDestroyed) {
  ASSERT_TRUE(frame->CreateView("CCorvantiViewChart", nullptr, nullptr, false));
  frame->SetTabName(0, "EMPTY");
  ASSERT_TRUE(frame->CreateView("CCorvantiViewMonitor", nullptr, nullptr, false));
  EXPECT_EQ(frame->GetTabCount(), 2);
  frame->SelectTab(0);
  frame->AddSingleTab(true);  // the Tab menu's "add": removes an empty tab it leaves, only that
  EXPECT_EQ(frame->GetTabCount(), 3);
  frame->SelectTab(0);
  // No tab holds a forex page yet, so one has to be made. The current tab is the chart under the
  // borrowed name, and it must not be used up for it.
  EXPECT_NE(frame->ShowViewOfClass("CCorvantiViewForex", true), nullptr);
  EXPECT_EQ(frame->GetTabCount(), 4);
  EXPECT_EQ(ClassOfPane(frame->GetTabTree(0)->GetPane(0, 0)), "CCorvantiViewChart");
  EXPECT_EQ(frame->GetTabName(0), "EMPTY");

  // Whereas an empty tab of any name is filled in place.
  frame->InsertSingleTab("mine", "");
  const int empty = frame->GetCurrentTab();
  ASSERT_TRUE(frame->IsPlaceholderTab(empty));
  ASSERT_TRUE(frame->CreateView("CCorvantiViewMonitor", nullptr, nullptr, false));
  EXPECT_EQ(frame->GetTabCount(), 5);
  EXPECT_EQ(ClassOfPane(frame->GetTabTree(empty)->GetPane(0, 0)), "CCorvantiViewMonitor");
  ExpectOneColourPerTab();
}

// Colours are kept by tab index, so each insert, move or removal has to change the colour array in
// the same way as the tabs. Three distinct colours make any slip by one visible.
TEST_F(FrameTest, ColoursTravelWithTheirTabsThroughEveryOperation) {
  ASSERT_TRUE(frame->CreateView("CCorvantiViewChart", nullptr, nullptr, false));
  ASSERT_TRUE(frame->CreateView("CCorvantiViewMonitor", nullptr, nullptr, false));
  ASSERT_TRUE(frame->CreateView("CCorvantiViewForex", nullptr, nullptr, false));
  const uint32_t red = MakeColorRef(220, 60, 60), green = MakeColorRef(60, 180, 60), blue = MakeColorRef(70, 90, 230);
  frame->SetTabName(0, "A");
  frame->SetTabName(1, "B");
  frame->SetTabName(2, "C");
  frame->SetTabColor(0, red);
  frame->SetTabColor(1, green);
  frame->SetTabColor(2, blue);

  // The third tab onto the first: it goes first, its colour with it.
  ASSERT_TRUE(frame->MoveTab(2, 0));
  EXPECT_EQ(TabNames(), (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(frame->GetTabColors(), (std::vector<uint32_t>{blue, red, green}));

  // Insert before the current tab, with the default colour at its index.
  frame->SelectTab(1);
  frame->InsertSingleTab("", "");
  EXPECT_EQ(frame->GetCurrentTab(), 1);
  // The new tab took index 1 from A, so A's red and B's green each moved up by one.
  EXPECT_EQ(frame->GetTabColors(), (std::vector<uint32_t>{blue, CCorvantiFrame::DefaultTabColor(), red, green}));

  // Delete the current (inserted) tab: the tab before it becomes current.
  frame->DeleteCurrentTab();
  EXPECT_EQ(frame->GetCurrentTab(), 0);
  EXPECT_EQ(TabNames(), (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(frame->GetTabColors(), (std::vector<uint32_t>{blue, red, green}));

  // A new view inserted after the current tab.
  ASSERT_TRUE(frame->CreateView("CCorvantiViewChart", nullptr, nullptr, true));
  // The last argument, true, asks for the place after the current tab. That tab is 0, so the new
  // one is 1 and A and B move to 2 and 3.
  EXPECT_EQ(frame->GetCurrentTab(), 1);
  EXPECT_EQ(frame->GetTabColors(), (std::vector<uint32_t>{blue, CCorvantiFrame::DefaultTabColor(), red, green}));
  frame->RemoveTabAt(1);
  EXPECT_EQ(frame->GetTabColors(), (std::vector<uint32_t>{blue, red, green}));
  ExpectOneColourPerTab();
}

TEST_F(FrameTest, DraggingOnTheStripMovesATabOnlyOntoAnotherTab) {
  ASSERT_TRUE(frame->CreateView("CCorvantiViewChart", nullptr, nullptr, false));
  ASSERT_TRUE(frame->CreateView("CCorvantiViewMonitor", nullptr, nullptr, false));
  ASSERT_TRUE(frame->CreateView("CCorvantiViewForex", nullptr, nullptr, false));
  frame->SetTabName(0, "First");
  frame->SetTabName(1, "Second");
  frame->SetTabName(2, "Third");
  frame->SetTabColor(2, MakeColorRef(250, 200, 0));
  // The new names change the tab widths, so the layout is settled before the tab rectangles are
  // read for the mouse positions.
  controls_test::Settle();
  CGXTabBeamEx* beam = frame->TabBeam();
  const QPoint third = beam->tabRect(2).center(), first = beam->tabRect(0).center();

  // Dropped on itself, and dropped outside the strip: nothing moves.
  controls_test::Mouse(beam, QEvent::MouseButtonPress, third);
  controls_test::Mouse(beam, QEvent::MouseButtonRelease, third);
  controls_test::Mouse(beam, QEvent::MouseButtonPress, third);
  // The x still lies over the first tab and only the y is 40 pixels below the strip. So it is
  // leaving the strip, not missing a tab sideways, that must cancel the move.
  controls_test::Mouse(beam, QEvent::MouseButtonRelease, QPoint(first.x(), beam->height() + 40));
  EXPECT_EQ(TabNames(), (std::vector<std::string>{"First", "Second", "Third"}));

  controls_test::Mouse(beam, QEvent::MouseButtonPress, third);
  controls_test::Drag(beam, first);
  controls_test::Mouse(beam, QEvent::MouseButtonRelease, first);
  EXPECT_EQ(TabNames(), (std::vector<std::string>{"Third", "First", "Second"}));
  EXPECT_EQ(frame->GetCurrentTab(), 0);
  EXPECT_EQ(frame->GetTabColors()[0], MakeColorRef(250, 200, 0));
  ExpectOneColourPerTab();
  // With no drag under way the index is -1; a stale one could make a later release move a tab.
  EXPECT_EQ(beam->DraggedTab(), -1);
}

// A frame keeps at least one tab, so removing the last one has to put a fresh placeholder in its
// place. Closing and destroying the old view are two separate steps, and both are checked.
TEST_F(FrameTest, DeletingTheOnlyTabLeavesOnePlaceholderWithTheDefaultColour) {
  ASSERT_TRUE(frame->CreateView("CCorvantiViewChart", nullptr, nullptr, false));
  // QPointer turns null by itself when the widget is destroyed, so the test can tell a view that
  // is closed from one that is gone.
  QPointer<CCorvantiView> chart = frame->GetActiveView();
  // A colour other than the default, so that the check below fails if the new placeholder inherits
  // the old entry.
  frame->SetTabColor(0, MakeColorRef(1, 2, 3));
  frame->DeleteCurrentTab();
  ASSERT_EQ(frame->GetTabCount(), 1);
  EXPECT_TRUE(frame->IsPlaceholderTab(0));
  EXPECT_EQ(frame->GetTabName(0), "EMPTY");
  EXPECT_EQ(frame->GetTabColors(), std::vector<uint32_t>{CCorvantiFrame::DefaultTabColor()});
  // The view closed through its own teardown before its widget went.
  ASSERT_FALSE(chart.isNull());
  EXPECT_TRUE(chart->IsClosed());
  DeleteLaterNow();
  EXPECT_TRUE(chart.isNull());
  // The active view must already be the placeholder's own pane; a pointer kept to the deleted
  // chart would dangle from here on.
  ASSERT_NE(frame->GetActiveView(), nullptr);
  EXPECT_EQ(frame->GetActiveView(), frame->GetCurrentTree()->GetPane(0, 0));
}

// With three tabs and the last one current, next goes from 2 to 0, and previous goes from 0 back
// to 2 and then to 1. The active view has to follow the tab.
TEST_F(FrameTest, PrevAndNextTabWrapAround) {
  ASSERT_TRUE(frame->CreateView("CCorvantiViewChart", nullptr, nullptr, false));
  ASSERT_TRUE(frame->CreateView("CCorvantiViewMonitor", nullptr, nullptr, false));
  ASSERT_TRUE(frame->CreateView("CCorvantiViewForex", nullptr, nullptr, false));
  ASSERT_EQ(frame->GetCurrentTab(), 2);
  frame->OnCommand(ID_NEXT_TAB);
  EXPECT_EQ(frame->GetCurrentTab(), 0);
  EXPECT_EQ(frame->GetActiveView(), frame->GetTabTree(0)->GetPane(0, 0));
  frame->OnCommand(ID_PREV_TAB);
  EXPECT_EQ(frame->GetCurrentTab(), 2);
  frame->OnCommand(ID_PREV_TAB);
  EXPECT_EQ(frame->GetCurrentTab(), 1);
}

// PlaceView has three outcomes for the active pane: an empty one is filled, a used one is replaced
// after Yes, and No sends the page to a new tab. The tab count tells them apart, starting from two
// tabs here.
TEST_F(FrameTest, PagesIntoTheActivePaneOfASplitTab) {
  ASSERT_TRUE(frame->CreateView("CCorvantiViewChart", nullptr, nullptr, false));
  // The empty string makes pane (0,0) an empty base view, and AddSplitTab leaves that pane active,
  // so it is the one the next page goes to.
  CSplitExWnd* split = AddSplitTab(1, 2, {"", "CCorvantiViewMonitor"}, "split");
  const int tabs = frame->GetTabCount();

  // An empty pane is filled without a question.
  CCorvantiView* forex = nullptr;
  ASSERT_TRUE(frame->PlaceView("CCorvantiViewForex", nullptr, &forex));
  EXPECT_TRUE(Prompts().questions.empty());
  EXPECT_EQ(frame->GetTabCount(), tabs);
  EXPECT_EQ(split->GetPane(0, 0), forex);
  EXPECT_EQ(frame->GetActiveView(), forex);

  // Over a page: asked; No makes a new tab.
  Prompts().answerYes = false;
  CCorvantiView* chart = nullptr;
  ASSERT_TRUE(frame->PlaceView("CCorvantiViewChart", nullptr, &chart));
  ASSERT_EQ(Prompts().questions.size(), 1u);
  EXPECT_TRUE(Prompts().questions[0].startsWith(QStringLiteral("Warning : Current Window already have contents!")));
  EXPECT_EQ(frame->GetTabCount(), tabs + 1);
  EXPECT_EQ(split->GetPane(0, 0), forex);

  // Yes replaces only that pane.
  frame->ActivateTab(split);
  split->SetActivePane(0, 1);
  // The pane's view is taken before the replacement. Afterwards it must be closed, though its
  // widget is still there because its deletion is deferred.
  QPointer<CCorvantiView> monitor = qobject_cast<CCorvantiView*>(split->GetPane(0, 1));
  Prompts().answerYes = true;
  CCorvantiView* headline = nullptr;
  ASSERT_TRUE(frame->PlaceView("CCorvantiViewHeadLine", nullptr, &headline));
  EXPECT_EQ(frame->GetTabCount(), tabs + 1);
  EXPECT_EQ(split->GetPane(0, 1), headline);
  EXPECT_EQ(split->GetPane(0, 0), forex);
  ASSERT_FALSE(monitor.isNull());
  EXPECT_TRUE(monitor->IsClosed());

  // Not a page class: nothing.
  EXPECT_FALSE(frame->PlaceView("CCorvantiView", nullptr, nullptr));
  // Both names belong to real classes, but one is the empty base view and the other a splitter, so
  // neither counts as a page.
  EXPECT_FALSE(frame->PlaceView("CSplitExWnd", nullptr, nullptr));
}

// A new view has to be read in full before anything old is given up. Otherwise a damaged archive
// would cost the user the placeholder or the page already in the pane.
TEST_F(FrameTest, APageThatCannotBeReadTakesNothingWithIt) {
  // A truncated page: two bytes where the view reads four.
  CArchive truncated(std::string("\x01\x02", 2));
  CCorvantiView* view = nullptr;
  EXPECT_FALSE(frame->CreateView("CCorvantiViewChart", &truncated, &view, false));
  EXPECT_EQ(view, nullptr);
  ASSERT_EQ(frame->GetTabCount(), 1);
  EXPECT_TRUE(frame->IsPlaceholderTab(0)) << "the placeholder stays";

  CSplitExWnd* split = AddSplitTab(1, 2, {"CCorvantiViewMonitor", "CCorvantiViewForex"}, "user");
  split->SetActivePane(0, 1);
  CArchive again(std::string("\x01", 1));
  // One byte is too short for the view's number, so the new chart is dropped; the forex page must
  // stay in its pane and must not have been closed on the way.
  EXPECT_EQ(frame->ReplaceActivePaneView("CCorvantiViewChart", nullptr, &again), nullptr);
  EXPECT_EQ(ClassOfPane(split->GetPane(0, 1)), "CCorvantiViewForex");
  EXPECT_FALSE(qobject_cast<CCorvantiView*>(split->GetPane(0, 1))->IsClosed());

  // The explicit length keeps the zero bytes, at which a plain literal would end. The low byte
  // comes first, so 2A 00 00 00 reads as 0x2A, which is 42.
  CArchive good(std::string("\x2A\x00\x00\x00", 4));
  ASSERT_TRUE(frame->CreateView("CCorvantiViewChart", &good, &view, false));
  EXPECT_EQ(TestView(view)->number, 42);
}

// The recent list holds three trees. Showing a fourth tab drops the one shown longest ago and
// resets its views, except those that keep their data: of the three pages in tab "1" only the
// monitor is reset.
TEST_F(FrameTest, AFourthShownTabResetsTheOldestExceptViewsThatKeepTheirData) {
  CSplitExWnd* first = AddSplitTab(1, 3, {"CCorvantiViewMonitor", "CCorvantiViewHeadLine", "CCorvantiViewChart"}, "1");
  // AttachTab adds a tab beside the placeholder and does not replace it. With it removed, the tabs
  // "1" to "4" stand at indexes 0 to 3.
  frame->RemoveTabAt(0);  // the placeholder
  auto* monitor = TestView(first->GetPane(0, 0));
  auto* headline = TestView(first->GetPane(0, 1));
  auto* chart = TestView(first->GetPane(0, 2));
  AddSplitTab(1, 1, {"CCorvantiViewForex"}, "2");
  AddSplitTab(1, 1, {"CCorvantiViewForex"}, "3");
  EXPECT_EQ(monitor->resets, 0);
  frame->SelectTab(1);
  // The argument is the tab that was current before SelectTab; here tab 2 was left for tab 1.
  frame->OnTabActivated(2);  // shown again: no change of order
  AddSplitTab(1, 1, {"CCorvantiViewForex"}, "4");
  EXPECT_EQ(monitor->resets, 1);
  EXPECT_EQ(headline->resets, 0);
  EXPECT_EQ(chart->resets, 0);
  EXPECT_FALSE(frame->RecentTabs().Contains(first));
  EXPECT_EQ(frame->RecentTabs().Trees().size(), 3u);

  // Switching back shows the tab's helpers and forgets nothing else.
  frame->SelectTab(0);
  frame->OnTabActivated(3);
  EXPECT_TRUE(frame->RecentTabs().Contains(first));
  // Only the last recorded value matters here: after the return to this tab, the latest request to
  // its views must be 1.
  EXPECT_EQ(monitor->helperCalls.back(), 1);
}

TEST_F(FrameTest, TabCyclesThroughThePanesOfANestedSplit) {
  // A 2x2 tab whose last pane is itself split in two.
  CSplitExWnd* tree =
      AddSplitTab(2, 2, {"CCorvantiViewChart", "CCorvantiViewMonitor", "CCorvantiViewForex", ""}, "2X2");
  // The nested splitter is filled first and then put in pane (1,1), where it takes the place of
  // the empty view that AddSplitTab made.
  auto* nested = new CSplitExWnd();
  ASSERT_TRUE(nested->CreateStatic(tree, 1, 2));
  nested->SetPane(0, 0, frame->MakeView("CCorvantiViewHeadLine", nested));
  nested->SetPane(0, 1, frame->MakeView("CCorvantiViewIntraDay", nested));
  nested->SetColumnInfo(0, 150, 0);
  tree->SetPane(1, 1, nested);
  tree->RecalcLayout();
  frame->ActivateFirstPane();
  controls_test::Settle();

  std::vector<std::string> forward;
  // The tab has five leaf panes: chart, monitor, forex, headline and intraday. Starting on the
  // chart, five steps come back to it, and the sixth reaches the monitor again, which proves the
  // wrap. The nested splitter is entered and never stops the cycle itself.
  for (int i = 0; i < 6; ++i) {
    frame->OnCommand(ID_NEXT_PANE);
    forward.push_back(frame->GetActiveView()->GetRunTimeClassName());
  }
  EXPECT_EQ(forward, (std::vector<std::string>{"CCorvantiViewMonitor", "CCorvantiViewForex", "CCorvantiViewHeadLine",
                                               "CCorvantiViewIntraDay", "CCorvantiViewChart", "CCorvantiViewMonitor"}));
  std::vector<std::string> backward;
  // Starts on the monitor, where the forward run ended. Six steps back pass through the start once
  // and end on the chart.
  for (int i = 0; i < 6; ++i) {
    frame->OnCommand(ID_PREV_PANE);
    backward.push_back(frame->GetActiveView()->GetRunTimeClassName());
  }
  EXPECT_EQ(backward, (std::vector<std::string>{"CCorvantiViewChart", "CCorvantiViewIntraDay", "CCorvantiViewHeadLine",
                                                "CCorvantiViewForex", "CCorvantiViewMonitor", "CCorvantiViewChart"}));

  // A zoomed pane stays zoomed on the pane the focus moves to.
  ASSERT_TRUE(tree->ZoomPane(frame->GetActiveView()));
  frame->OnCommand(ID_NEXT_PANE);
  EXPECT_STREQ(frame->GetActiveView()->GetRunTimeClassName(), "CCorvantiViewMonitor");
  EXPECT_TRUE(tree->HasZoomedPane());
  // Back on this tab after another one: the zoomed pane is the active one.
  frame->SelectTab(0);
  frame->ActivateFirstPane();
  // The placeholder was never removed and is tab 0, so the next tab is this tree.
  frame->OnCommand(ID_NEXT_TAB);
  EXPECT_EQ(frame->GetCurrentTree(), tree);
  EXPECT_STREQ(frame->GetActiveView()->GetRunTimeClassName(), "CCorvantiViewMonitor");
  bool found = false;
  frame->ActivateZoomedPane(tree, found);
  EXPECT_TRUE(found);
  GrabToPng(*frame, "frame_zoomed_pane");
  tree->ZoomOut();
  GrabToPng(*frame, "frame_nested_split");
}

// The strip's mouse handling acts on the current tab, even when the click lands on another one.
// The menu and the dialog are answered by callbacks, so nothing waits for a user.
TEST_F(FrameTest, StripRightClickAndDoubleClickActOnTheCurrentTab) {
  ASSERT_TRUE(frame->CreateView("CCorvantiViewChart", nullptr, nullptr, false));
  ASSERT_TRUE(frame->CreateView("CCorvantiViewMonitor", nullptr, nullptr, false));
  frame->SelectTab(0);
  controls_test::Settle();
  CGXTabBeamEx* beam = frame->TabBeam();

  std::vector<QString> offered;
  // Stands in for running the menu: it notes the texts in order and picks the insert entry by the
  // command id in its data. If that entry were missing, null would mean that nothing was chosen.
  // The vector is captured by reference, so the callback is only good within this test.
  ui.execMenu = [&](QMenu& menu, const QPoint&) -> QAction* {
    QAction* insert = nullptr;
    for (QAction* action : menu.actions()) {
      offered.push_back(action->text());
      if (action->data().toInt() == ID_TABMENU_INSERT) insert = action;
    }
    return insert;
  };
  controls_test::Mouse(beam, QEvent::MouseButtonPress, beam->tabRect(1).center(), Qt::RightButton);
  EXPECT_EQ(offered, (std::vector<QString>{"Delete tab", "Insert tab", "Rename tab"}));
  // Inserted before the current tab (0), which the right click did not change.
  ASSERT_EQ(frame->GetTabCount(), 3);
  EXPECT_EQ(frame->GetCurrentTab(), 0);
  EXPECT_TRUE(frame->IsPlaceholderTab(0));
  // The new tab took index 0 and pushed the chart to 1. Inserting at the clicked monitor would
  // have left the chart at 0.
  EXPECT_EQ(ClassOfPane(frame->GetTabTree(1)->GetPane(0, 0)), "CCorvantiViewChart");

  // Double click on the current tab renames it; the colour counts after
  // Cancel too.
  frame->SelectTab(1);
  controls_test::Settle();
  ui.runDialog = [](QDialog& dialog) {
    // A cast to a reference throws if some other dialog is run, so a wrong dialog fails the test
    // at once.
    auto& rename = dynamic_cast<CRenamePageDlg&>(dialog);
    rename.m_strName = QStringLiteral("Charts");
    rename.m_crBack = MakeColorRef(10, 20, 30);
    return int(QDialog::Accepted);
  };
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(beam->tabRect(1).center()),
                  QPointF(beam->mapToGlobal(beam->tabRect(1).center())), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  // The event is delivered before the call returns, so the rename is finished when the next line
  // checks it.
  QCoreApplication::sendEvent(beam, &dbl);
  EXPECT_EQ(frame->GetTabName(1), "Charts");
  EXPECT_EQ(frame->GetTabColor(1), MakeColorRef(10, 20, 30));
  ui.runDialog = [](QDialog& dialog) {
    auto& rename = dynamic_cast<CRenamePageDlg&>(dialog);
    rename.m_strName = QStringLiteral("ignored");
    rename.m_crBack = MakeColorRef(200, 100, 0);
    return int(QDialog::Rejected);
  };
  // The command opens the same dialog as the double click. After Rejected the name must be the old
  // one, while the colour is the one set in the dialog.
  frame->OnCommand(ID_TABMENU_RENAME);
  EXPECT_EQ(frame->GetTabName(1), "Charts");
  EXPECT_EQ(frame->GetTabColor(1), MakeColorRef(200, 100, 0));
  ExpectOneColourPerTab();
}

// The frame's block carries the colours but not the tabs, so a reader has to rebuild the tabs
// itself and then apply the colours in the right order.
TEST_F(FrameTest, FrameBlockRoundTripAndTheReadersColouring) {
  ASSERT_TRUE(frame->CreateView("CCorvantiViewChart", nullptr, nullptr, false));
  ASSERT_TRUE(frame->CreateView("CCorvantiViewMonitor", nullptr, nullptr, false));
  frame->SetTabColor(0, MakeColorRef(255, 0, 0));
  frame->SetTabColor(1, MakeColorRef(0, 0, 255));
  CArchive out;
  frame->Serialize(out);

  // What the workspace reader does with a new frame: the block, a tab per
  // tree read, each coloured from the array, then the placeholder goes.
  CCorvantiFrame loaded(nullptr);
  CArchive in(out.GetBuffer());
  loaded.Serialize(in);
  // Reading must use up exactly what was written, since in a longer archive other data follows the
  // block.
  EXPECT_TRUE(in.AtEnd());
  for (int i = 0; i < 2; ++i) {
    CSplitExWnd* tree = loaded.MakeSingleViewTree("CCorvantiViewForex");
    // The tree goes in beside the placeholder, so T0 stands at tab 1 and T1 at tab 2, while their
    // colours are entries 0 and 1 of the array. ApplyTabColor is given the entry's index.
    loaded.AttachTab(tree, "T" + std::to_string(i));
    loaded.ActivateTab(tree);
    loaded.ApplyTabColor(i);
  }
  loaded.SelectTab(0);
  // Removing the placeholder last brings the tabs down to 0 and 1, in line with their colours.
  loaded.RemoveTab(loaded.GetTabTree(0));
  ASSERT_EQ(loaded.GetTabCount(), 2);
  EXPECT_EQ(loaded.GetTabColors(), (std::vector<uint32_t>{MakeColorRef(255, 0, 0), MakeColorRef(0, 0, 255)}));
  EXPECT_EQ(loaded.GetTabColor(1), MakeColorRef(0, 0, 255));

  // A block without the colour tag: default colours, and the reader's next
  // bytes are still there.
  CArchive old;
  // An empty holding table is all this block has. The 3 written after it belongs to whoever reads
  // next, so the frame must find that it is no colour tag and leave it unread.
  CHoldingTable().Serialize(old);
  old.WriteInt(3);
  CCorvantiFrame older(nullptr);
  CArchive oldIn(old.GetBuffer());
  older.Serialize(oldIn);
  EXPECT_EQ(oldIn.ReadInt(), 3);
  EXPECT_EQ(older.GetTabColors(), std::vector<uint32_t>{CCorvantiFrame::DefaultTabColor()});
}

// Stands in for the document's splitter-tree reader: each pane is a nested
// tree or a class name and the view's own block, then the row height and the
// column width.
bool ReadTreeForTest(CCorvantiDoc*, CSplitExWnd* tree, CArchive& ar, CCorvantiFrame* frame) {
  for (int r = 0; r < tree->RowCount(); ++r)
    for (int c = 0; c < tree->ColumnCount(); ++c) {
      // The class name decides how the pane goes on: the splitter's name is followed by a shape
      // and more panes, any other by that view's own bytes.
      const std::string className = ar.ReadString();
      if (className == "CSplitExWnd") {
        const int rows = ar.ReadInt(), columns = ar.ReadInt();
        auto* nested = new CSplitExWnd();
        if (!nested->CreateStatic(tree, rows, columns)) {
          // A refused shape leaves a splitter that no pane holds, so it is deleted here before the
          // throw.
          delete nested;
          throw CArchiveException(CArchiveException::kBadCount, "bad shape");
        }
        // Placed before it is filled, so if a read further down throws, the partly read part
        // already hangs in the tree and is not left on its own. The views below are handled the
        // same way.
        tree->SetPane(r, c, nested);
        if (!ReadTreeForTest(nullptr, nested, ar, frame)) return false;
      } else {
        std::string error;
        CCorvantiView* view = CViewClassRegistry::Instance().Create(className, tree, &error);
        // The registry gives null for a name it does not know and puts the reason in error, which
        // goes on with the exception to the caller.
        if (view == nullptr) throw CArchiveException(CArchiveException::kBadClass, error);
        view->SetFrameLink(frame);
        tree->SetPane(r, c, view);
        view->Serialize(ar);
      }
      // Both sizes follow every pane, so a row's height is read once for each of its columns and
      // the last value stands. Negative sizes from a file become 0.
      tree->SetRowInfo(r, std::max(0, ar.ReadInt()), 0);
      tree->SetColumnInfo(c, std::max(0, ar.ReadInt()), 0);
    }
  return true;
}

class FrameTabFileTest : public FrameTest {
 protected:
  // The frame already exists when the reader is set. That works because the frame was given a
  // pointer to docOps and so sees the change.
  void SetUp() override {
    FrameTest::SetUp();
    docOps.readSplitterTree = ReadTreeForTest;
  }
  // Puts the file in the program folder, where LoadTabFile looks for a plain file name.
  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = GetProgramFolder() / name;
    EXPECT_TRUE(AtomicWriteFile(path, bytes));
    return path;
  }
  // Being a member, it is set up before SetUp runs and lasts until after TearDown, so the frame
  // lives wholly within it.
  testsupport::TempHome home{"cvframe"};
};

// The warrant layout: a 1x1 root holding a 2x1 splitter whose top is a 1x2
// splitter (full page | a 1x1 splitter holding the chart) and whose bottom
// is the monitor. Each view's block is its number.
const char* const kWarrantTab =
    "0B 43 53 70 6C 69 74 45 78 57 6E 64  01 00 00 00  01 00 00 00"                    // "CSplitExWnd" 1x1
    " 0B 43 53 70 6C 69 74 45 78 57 6E 64  02 00 00 00  01 00 00 00"                   // pane (0,0): 2x1
    " 0B 43 53 70 6C 69 74 45 78 57 6E 64  01 00 00 00  02 00 00 00"                   //   pane (0,0): 1x2
    " 15 43 43 6F 72 76 61 6E 74 69 56 69 65 77 46 75 6C 6C 70 61 67 65  01 00 00 00"  // full page #1
    " C8 00 00 00  2C 01 00 00"                                                        //     200 x 300
    " 0B 43 53 70 6C 69 74 45 78 57 6E 64  01 00 00 00  01 00 00 00"                   //     pane (0,1): 1x1
    " 12 43 43 6F 72 76 61 6E 74 69 56 69 65 77 43 68 61 72 74  02 00 00 00"           // chart #2
    " C8 00 00 00  2C 01 00 00"  //     the chart's pane in the 1x1
    " C8 00 00 00  2C 01 00 00"  //     the 1x1 splitter's pane in the 1x2
    " C8 00 00 00  2C 01 00 00"  //   the 1x2 splitter's pane in the 2x1
    " 14 43 43 6F 72 76 61 6E 74 69 56 69 65 77 4D 6F 6E 69 74 6F 72  03 00 00 00"  // monitor #3
    " 64 00 00 00  58 02 00 00"
    " 2C 01 00 00  58 02 00 00";  // end of the root's pane

// Loading the layout has to replace the placeholder and link the three pages to each other. The
// tab is named "WT" and not after its file, unlike the tabs loaded in the china test.
TEST_F(FrameTabFileTest, WarrantLayoutFromThePlaceholderIsOneLinkedTab) {
  Write("Warrant.tab", Hex(kWarrantTab));
  ASSERT_TRUE(frame->LoadTabFile("Warrant.tab"))
      << (Prompts().messages.empty() ? std::string() : Prompts().messages.back().text.toStdString());
  ASSERT_EQ(frame->GetTabCount(), 1) << "the placeholder tab was replaced";
  EXPECT_EQ(frame->GetTabName(0), "WT");
  CSplitExWnd* tree = frame->GetTabTree(0);
  EXPECT_TRUE(tree->IsWarrantTab());
  // The way down follows the layout: the root's only pane is the 2x1 splitter, its top is the 1x2
  // one, and the chart sits one level deeper in a 1x1 splitter of its own.
  auto* outer = qobject_cast<CSplitExWnd*>(tree->GetPane(0, 0));
  ASSERT_NE(outer, nullptr);
  auto* inner = qobject_cast<CSplitExWnd*>(outer->GetPane(0, 0));
  ASSERT_NE(inner, nullptr);
  auto* fullPage = TestView(inner->GetPane(0, 0));
  auto* chart = TestView(qobject_cast<CSplitExWnd*>(inner->GetPane(0, 1))->GetPane(0, 0));
  auto* monitor = TestView(outer->GetPane(1, 0));
  ASSERT_TRUE(fullPage && chart && monitor);
  // Each page has its own decimal digit: 1 + 2 * 10 + 3 * 100 = 321. Any page that got another
  // one's bytes would change the sum.
  EXPECT_EQ(fullPage->number + chart->number * 10 + monitor->number * 100, 321);
  for (CCorvantiView* view : {static_cast<CCorvantiView*>(fullPage), static_cast<CCorvantiView*>(chart),
                              static_cast<CCorvantiView*>(monitor)}) {
    // Each of the three must know the whole group, itself included.
    EXPECT_TRUE(view->IsLinked());
    EXPECT_EQ(view->GetLinkedViews().fullPage, fullPage);
    EXPECT_EQ(view->GetLinkedViews().monitor, monitor);
    EXPECT_EQ(view->GetLinkedViews().chart, chart);
  }
  ExpectOneColourPerTab();
  GrabToPng(*frame, "frame_warrant_tab");

  // A page added afterwards never replaces one of them in place.
  frame->ActivateFirstPane();
  ASSERT_EQ(frame->GetActiveView(), fullPage);
  CCorvantiView* added = nullptr;
  ASSERT_TRUE(frame->PlaceView("CCorvantiViewForex", nullptr, &added));
  // An ordinary split tab would ask before touching a used pane. Here there is no question at all,
  // and the page goes straight to a second tab.
  EXPECT_TRUE(Prompts().questions.empty());
  EXPECT_EQ(frame->GetTabCount(), 2);
  EXPECT_EQ(inner->GetPane(0, 0), fullPage);
}

// A file that fails at any stage, from an impossible shape to a view that cannot be made, must
// leave the tab count as it was and give exactly one message that names the file.
TEST_F(FrameTabFileTest, ABadTabFileAddsNoTab) {
  // A real page takes the placeholder first, so a half loaded tab has nothing to replace and would
  // show up as an extra one.
  ASSERT_TRUE(frame->CreateView("CCorvantiViewChart", nullptr, nullptr, false));
  const int tabs = frame->GetTabCount();
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::string full = Hex(kWarrantTab);
  const Case cases[] = {
      {"cut.tab", full.substr(0, full.size() / 2)},                                         // truncated mid-tree
      {"shape.tab", Hex("0B 43 53 70 6C 69 74 45 78 57 6E 64  33 00 00 00  01 00 00 00")},  // 51 rows
      {"unknown.tab", Hex("0B 43 53 70 6C 69 74 45 78 57 6E 64  01 00 00 00  01 00 00 00"
                          " 05 43 4E 6F 6E 65  00 00 00 00")},  // unregistered view
      {"empty.tab", std::string()},
  };
  for (const Case& c : cases) {
    Write(c.name, c.bytes);
    // Cleared on each pass, so that the count of one below belongs to this file alone.
    Prompts().messages.clear();
    EXPECT_FALSE(frame->LoadTabFile(c.name)) << c.name;
    EXPECT_EQ(frame->GetTabCount(), tabs) << c.name;
    ASSERT_EQ(Prompts().messages.size(), 1u) << c.name;
    EXPECT_TRUE(Prompts().messages[0].text.contains(QString::fromLatin1(c.name))) << c.name;
  }
  // For these names only the refusal and the unchanged tabs are checked, not what the user is
  // told.
  EXPECT_FALSE(frame->LoadTabFile("missing.tab"));
  EXPECT_FALSE(frame->LoadTabFile("../outside.tab"));
  EXPECT_FALSE(frame->LoadTabFile(""));
  EXPECT_EQ(frame->GetTabCount(), tabs);
  ExpectOneColourPerTab();
}

TEST_F(FrameTabFileTest, LoadAndSaveByFullPathAndThePredefinedChinaPage) {
  // A 1x1 tab of one chart, named after the file.
  const std::string oneChart =
      Hex("0B 43 53 70 6C 69 74 45 78 57 6E 64  01 00 00 00  01 00 00 00"
          " 12 43 43 6F 72 76 61 6E 74 69 56 69 65 77 43 68 61 72 74  07 00 00 00  64 00 00 00  64 00 00 00");
  Write("china.tab", oneChart);
  // The file has to be in place before the command is sent. Its tab takes over the placeholder,
  // which is why the count stays at one.
  frame->OnCommand(33471);
  ASSERT_EQ(frame->GetTabCount(), 1);
  EXPECT_EQ(frame->GetTabName(0), "china");

  const std::filesystem::path elsewhere = home.Path() / "sub";
  std::filesystem::create_directories(elsewhere);
  ASSERT_TRUE(AtomicWriteFile(elsewhere / "2X2.tab", oneChart));
  // The chooser is offered the program folder but answers with a file in another one, so the load
  // has to work from a full path.
  ui.chooseLoadTab = [&](QWidget*, const std::filesystem::path& folder) {
    EXPECT_EQ(folder, GetProgramFolder());
    return std::optional<std::filesystem::path>(elsewhere / "2X2.tab");
  };
  frame->OnCommand(ID_TAB_LOAD);
  ASSERT_EQ(frame->GetTabCount(), 2);
  EXPECT_EQ(frame->GetTabName(1), "2X2");

  // Saving proposes the tab's name; without the document's writer it fails
  // aloud and leaves the file there alone.
  std::filesystem::path proposed;
  // Notes the path the frame proposes, then answers with a file that already exists, so every save
  // below has contents to lose.
  ui.chooseSaveTab = [&](QWidget*, const std::filesystem::path& path) {
    proposed = path;
    return std::optional<std::filesystem::path>(elsewhere / "2X2.tab");
  };
  Prompts().messages.clear();
  frame->OnCommand(ID_TAB_SAVE);
  EXPECT_EQ(proposed, GetProgramFolder() / "2X2.tab");
  EXPECT_EQ(Prompts().messages.size(), 1u);
  EXPECT_EQ(testsupport::Slurp(elsewhere / "2X2.tab"), oneChart);

  // A writer that fails halfway: said so, the old file stays whole.
  docOps.writeSplitterTree = [](CCorvantiDoc*, CSplitExWnd*, CArchive& ar) {
    // Writes something before it fails, so the archive is partly filled when the exception comes.
    // The file on disk may change only after the writer has finished.
    ar.WriteString("CSplitExWnd");
    throw CArchiveException(CArchiveException::kGeneric, "view cannot be written");
  };
  Prompts().messages.clear();
  frame->OnCommand(ID_TAB_SAVE);
  EXPECT_EQ(Prompts().messages.size(), 1u);
  EXPECT_EQ(testsupport::Slurp(elsewhere / "2X2.tab"), oneChart);

  // Writes only the root's name and shape, without its panes. That is enough to tell the new
  // contents from the longer old ones.
  docOps.writeSplitterTree = [](CCorvantiDoc*, CSplitExWnd* tree, CArchive& ar) {
    ar.WriteString("CSplitExWnd");
    ar.WriteInt(tree->RowCount());
    ar.WriteInt(tree->ColumnCount());
  };
  Prompts().messages.clear();
  frame->OnCommand(ID_TAB_SAVE);
  EXPECT_TRUE(Prompts().messages.empty());
  EXPECT_EQ(testsupport::Slurp(elsewhere / "2X2.tab"),
            Hex("0B 43 53 70 6C 69 74 45 78 57 6E 64 01 00 00 00 01 00 00 00"));
}

// ApplyPaneProportions turns each view's stored ratios, width first, into pixel sizes for a tab of
// the given width and height, within a lower and an upper limit.
TEST_F(FrameTest, PaneProportionsFromTheViewsStoredRatios) {
  CSplitExWnd* tree = AddSplitTab(2, 2, {"CCorvantiViewChart", "CCorvantiViewMonitor", "CCorvantiViewForex", ""}, "r");
  controls_test::Settle();
  qobject_cast<CCorvantiView*>(tree->GetPane(0, 0))->SetSizeRatios(0.25, 0.5);
  // A ratio that is not a number leaves its pane alone.
  qobject_cast<CCorvantiView*>(tree->GetPane(1, 0))->SetSizeRatios(std::nan(""), 0.9);
  // Column 0 becomes 0.25 * 800 = 200 and row 0 becomes 0.5 * 400 = 200. The pane with the NaN
  // width is in column 0 as well, so if it were not passed over it would spoil the 200.
  frame->ApplyPaneProportions(tree, 800, 400);
  int current = 0, minimum = 0;
  ASSERT_TRUE(tree->GetColumnInfo(0, current, minimum));
  EXPECT_EQ(current, 200);
  EXPECT_EQ(minimum, 10);
  ASSERT_TRUE(tree->GetRowInfo(0, current, minimum));
  EXPECT_EQ(current, 200);

  // A vanishing ratio gives the least size, a huge one no more than the tab.
  CSplitExWnd* narrow = AddSplitTab(1, 2, {"CCorvantiViewChart", "CCorvantiViewForex"}, "n");
  controls_test::Settle();
  // The width comes to 0.0008 pixels and is raised to the minimum of 10. The height is far beyond
  // what an int can hold, so it has to be limited before it is converted.
  qobject_cast<CCorvantiView*>(narrow->GetPane(0, 0))->SetSizeRatios(1e-6, 1e300);
  frame->ApplyPaneProportions(narrow, 800, 400);
  ASSERT_TRUE(narrow->GetColumnInfo(0, current, minimum));
  EXPECT_EQ(current, 10);
  ASSERT_TRUE(narrow->GetRowInfo(0, current, minimum));
  EXPECT_LE(current, 400);
}

// Builds a typical frame for a picture: the chart in place of the placeholder at 0, the split tab
// at 1 and the forex page at 2.
TEST_F(FrameTest, PictureOfAFrameWithTabsAndSplitPanes) {
  ASSERT_TRUE(frame->CreateView("CCorvantiViewChart", nullptr, nullptr, false));
  AddSplitTab(2, 2, {"CCorvantiViewMonitor", "CCorvantiViewChart", "CCorvantiViewHeadLine", ""}, "Quad");
  ASSERT_TRUE(frame->CreateView("CCorvantiViewForex", nullptr, nullptr, false));
  frame->SetTabColor(0, MakeColorRef(255, 210, 210));
  frame->SetTabColor(1, MakeColorRef(200, 230, 255));
  frame->SetTabColor(2, MakeColorRef(210, 255, 210));
  frame->SelectTab(1);
  frame->ActivateFirstPane(0, 1);
  // The test itself only asks that a picture was made; how it looks is left to the person who
  // opens it.
  EXPECT_FALSE(GrabToPng(*frame, "frame_tabs_split").empty());
}

}  // namespace CV_TEST_NS
