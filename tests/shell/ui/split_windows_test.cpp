// The splitter windows: bars dragged with the mouse, nested trees, zoom,
// deleting rows and columns, the right-button menu with its colour dialog,
// the fixed split frames and the free-standing splitter bar.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "controls_events.h"
#include "settings/app_settings.h"
#include "shell/controls/ui/color_picker.h"
#include "shell/ui/split/frame_split.h"
#include "shell/ui/split/split_color_dlg.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/split/splitter_bar.h"
#include "shell/ui/view/corvanti_view.h"
#include "support/view_host_fake.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using controls_test::Drag;
using controls_test::Mouse;
using controls_test::Settle;

// The label has no parent, so the splitter cell it is placed in has to take it over. Filling the
// background must be switched on: a QLabel paints none by itself, and the colour that tells the
// cells apart in the grabbed pictures would not show.
QWidget* Leaf(const QString& text, const QColor& colour) {
  auto* label = new QLabel(text);
  label->setAlignment(Qt::AlignCenter);
  label->setAutoFillBackground(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, colour);
  label->setPalette(palette);
  return label;
}

// Grid takes its cell number modulo 6, so if an entry is removed here that 6 must come down too,
// or the index runs past the end.
const QColor kColours[] = {QColor(250, 235, 200), QColor(200, 230, 250), QColor(220, 250, 210),
                           QColor(250, 210, 220), QColor(230, 220, 250), QColor(240, 240, 190)};

// The window holding a test's tree: an answer the test fills replaces the
// plain widgets' one.
class SplitHostFake : public CNullSplitExHost {
 public:
  // An empty function is a valid state, tested before each call. Left unset, activateView answers
  // false and hideHelperWindows does nothing, while chooseBarColor and execMenu fall through to
  // CNullSplitExHost.
  std::function<bool(QWidget* view)> activateView;
  std::function<void(QWidget* view, int value)> hideHelperWindows;
  std::function<std::optional<COLORREF>(QWidget* parent, COLORREF initial)> chooseBarColor;
  std::function<QAction*(QMenu& menu, const QPoint& globalPos)> execMenu;

  bool ActivateView(QWidget* pane) override { return activateView && activateView(pane); }
  void HideHelperWindows(QWidget* pane, int value) override {
    if (hideHelperWindows) hideHelperWindows(pane, value);
  }
  std::optional<COLORREF> ChooseBarColor(QWidget* parent, COLORREF initial) override {
    return chooseBarColor ? chooseBarColor(parent, initial) : CNullSplitExHost::ChooseBarColor(parent, initial);
  }
  QAction* ExecMenu(QMenu& menu, const QPoint& globalPos) override {
    return execMenu ? execMenu(menu, globalPos) : CNullSplitExHost::ExecMenu(menu, globalPos);
  }
};

// The settings are shared by the whole process, so the bar colour a test sets is put back
// afterwards. The host is a member because splitters are given its address: the fixture outlives
// everything created in a test's body.
class SplitWindows : public ::testing::Test {
 protected:
  void SetUp() override { m_savedColour = AppSettings().m_clrSplitterBar; }
  void TearDown() override {
    AppSettings().m_clrSplitterBar = m_savedColour;
    // Widgets released with deleteLater die only when their DeferredDelete event is delivered. No
    // event loop is sure to run between tests, so it is delivered by hand here, for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A rows x columns splitter of coloured leaves named "r,c".
  static std::unique_ptr<CSplitExWnd> Grid(int rows, int columns, int width, int height) {
    auto splitter = std::make_unique<CSplitExWnd>();
    EXPECT_TRUE(splitter->CreateStatic(nullptr, rows, columns));
    splitter->resize(width, height);
    // The bars come off before the division. With bars of 5 pixels, 600 across 3 columns gives
    // (600 - 10) / 3 = 196, and 400 over 2 rows gives 197. The pixels lost to rounding go to the
    // last row or column in the layout. Cell 1,2 of that grid is number 1 * 3 + 2 = 5 and gets the
    // sixth colour.
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        splitter->PlaceExistingPane(Leaf(QStringLiteral("%1,%2").arg(r).arg(c), kColours[(r * columns + c) % 6]), r, c,
                                    (width - kSplitterBarSize * (columns - 1)) / columns,
                                    (height - kSplitterBarSize * (rows - 1)) / rows);
    // Panes count as visible only while their parent is shown, so without this the isVisible
    // checks would fail for panes of any size.
    splitter->show();
    splitter->RecalcLayout();
    return splitter;
  }

  SplitHostFake host;
  COLORREF m_savedColour = 0;
};

TEST_F(SplitWindows, DraggingABarResizesAWholeColumnOrRow) {
  AppSettings().m_clrSplitterBar = MakeColorRef(40, 90, 160);
  auto grid = Grid(2, 3, 600, 400);
  const QRect left0 = grid->GetPane(0, 0)->geometry(), left1 = grid->GetPane(1, 0)->geometry();
  const QRect right0 = grid->GetPane(0, 2)->geometry();
  EXPECT_EQ(left0.width(), left1.width());

  // The bar right of column 0, dragged 40 pixels to the right.
  const int barCentre = left0.right() + 1 + kSplitterBarSize / 2;
  // Column 0 covers x 0 to 195 and its bar 196 to 200, so the press lands at 198. Dragging to 238
  // makes column 0 236 wide and starts column 1 at 241. Column 1 alone gives up the 40 pixels,
  // which is why the third column is compared as a whole rectangle.
  Mouse(grid.get(), QEvent::MouseButtonPress, QPoint(barCentre, 50));
  Drag(grid.get(), QPoint(barCentre + 40, 60));
  Mouse(grid.get(), QEvent::MouseButtonRelease, QPoint(barCentre + 40, 60));
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(grid->GetPane(r, 0)->width(), left0.width() + 40) << r;
    EXPECT_EQ(grid->GetPane(r, 1)->x(), left0.width() + 40 + kSplitterBarSize) << r;
  }
  EXPECT_EQ(grid->GetPane(0, 2)->geometry(), right0) << "the third column keeps its place";

  // The bar below row 0, dragged far past the bottom: it stops at its
  // limit and the second row is squeezed to nothing and hidden.
  const int rowBar = grid->GetPane(0, 0)->height() + kSplitterBarSize / 2;
  // Row 0 is 197 high, so the press lands at y 199, on the bar. The limit keeps the bar itself
  // inside the window: row 0 can grow to 400 - 5 = 395 and no further.
  Mouse(grid.get(), QEvent::MouseButtonPress, QPoint(20, rowBar));
  Drag(grid.get(), QPoint(20, 2000));
  Mouse(grid.get(), QEvent::MouseButtonRelease, QPoint(20, 2000));
  int current = 0, minimum = 0;
  grid->GetRowInfo(1, current, minimum);
  EXPECT_EQ(current, 0);
  EXPECT_FALSE(grid->GetPane(1, 1)->isVisible());
  EXPECT_EQ(grid->GetPane(0, 1)->height(), 400 - kSplitterBarSize);

  // Back up again, and the picture of the 2x3 grid in the bar colour.
  Mouse(grid.get(), QEvent::MouseButtonPress, QPoint(20, 400 - 2));
  // No Drag comes between the press and this release, so the bar has to take its new place from
  // the release point alone. The press at 398 hits the bar because it now lies along the bottom
  // edge, at 395 to 399.
  Mouse(grid.get(), QEvent::MouseButtonRelease, QPoint(20, 180));
  EXPECT_TRUE(grid->GetPane(1, 1)->isVisible());
  const std::string png = testsupport::GrabToPng(*grid, "split_2x3");
  ASSERT_FALSE(png.empty());
  // GrabToPng answers the path of the picture it wrote, which is read back to test a painted
  // pixel. The sample at x 238, y 20 is on the column bar after its move.
  const QImage image(QString::fromStdString(png));
  EXPECT_EQ(image.pixelColor(barCentre + 40, 20), QColor(40, 90, 160)) << "bars take the settings' colour";
}

// Root 1x2: a leaf, and a 2x1 splitter whose bottom row is a 1x2 splitter.
struct NestedTree {
  // Only root is owned here. The raw pointers belong to the tree once their splitters are created
  // under a parent and the leaves are placed, so they go stale when the row or column holding them
  // is deleted.
  std::unique_ptr<CSplitExWnd> root = std::make_unique<CSplitExWnd>();
  CSplitExWnd* right = new CSplitExWnd;
  CSplitExWnd* bottom = new CSplitExWnd;
  QWidget* leaves[4] = {};
  NestedTree() {
    // Built from the outside in, since CreateStatic needs the parent to exist already. The last
    // cell of each splitter takes what is left, whatever size is passed for it: right becomes 640
    // - 220 - 5 = 415 wide, bottom 420 - 150 - 5 = 265 high, and the lower right leaf 415 - 180 -
    // 5 = 230 wide.
    EXPECT_TRUE(root->CreateStatic(nullptr, 1, 2));
    root->resize(640, 420);
    leaves[0] = Leaf(QStringLiteral("left"), kColours[0]);
    root->PlaceExistingPane(leaves[0], 0, 0, 220, 420);
    EXPECT_TRUE(right->CreateStatic(root.get(), 2, 1));
    root->SetPane(0, 1, right);
    leaves[1] = Leaf(QStringLiteral("right top"), kColours[1]);
    right->PlaceExistingPane(leaves[1], 0, 0, 400, 150);
    EXPECT_TRUE(bottom->CreateStatic(right, 1, 2));
    right->SetPane(1, 0, bottom);
    leaves[2] = Leaf(QStringLiteral("bottom left"), kColours[2]);
    leaves[3] = Leaf(QStringLiteral("bottom right"), kColours[3]);
    bottom->PlaceExistingPane(leaves[2], 0, 0, 180, 260);
    bottom->PlaceExistingPane(leaves[3], 0, 1, 200, 260);
    root->show();
    root->RecalcLayout();
  }
};

// A pane's geometry is relative to its own splitter, so panes at different depths can be compared
// only after mapping to one widget. mapTo requires root to be an ancestor of leaf.
QRect InRoot(QWidget* leaf, QWidget* root) { return QRect(leaf->mapTo(root, QPoint(0, 0)), leaf->size()); }

TEST_F(SplitWindows, ANestedTreeZoomsOnePaneAndRestoresEverySize) {
  AppSettings().m_clrSplitterBar = MakeColorRef(120, 120, 130);
  NestedTree tree;
  // The root counts as depth 1, so bottom is at 3. Its left leaf starts one bar past the 220 pixel
  // column and one bar past the 150 pixel row, which gives 225 and 155.
  EXPECT_EQ(tree.bottom->Depth(), 3);
  EXPECT_EQ(InRoot(tree.leaves[2], tree.root.get()).topLeft(), QPoint(225, 155));
  ASSERT_FALSE(testsupport::GrabToPng(*tree.root, "split_nested_tree").empty());
  QRect before[4];
  for (int i = 0; i < 4; ++i) before[i] = InRoot(tree.leaves[i], tree.root.get());

  // The call goes to root although the leaf sits two splitters further down, so each splitter on
  // the way has to zoom: root to column 1, right to row 1, bottom to column 1. That leaves the
  // leaf at 10,5 with a size of 630 by 415.
  ASSERT_TRUE(tree.root->ZoomPane(tree.leaves[3]));
  const QRect zoomed = InRoot(tree.leaves[3], tree.root.get());
  // Only the bars before it remain: one column bar of each splitter that
  // holds it in a later column, one row bar of the 2x1.
  EXPECT_EQ(zoomed, QRect(2 * kSplitterBarSize, kSplitterBarSize, 640 - 2 * kSplitterBarSize, 420 - kSplitterBarSize));
  EXPECT_FALSE(tree.leaves[0]->isVisible());
  EXPECT_FALSE(tree.leaves[1]->isVisible());
  int current = 0, minimum = 0;
  // While zoomed the current sizes are those of the squeezed layout. Code that stores a layout has
  // to read the saved ones, or it would keep the zoomed picture as the user's arrangement.
  tree.root->GetSavedColumnInfo(0, current, minimum);
  EXPECT_EQ(current, 220) << "a workspace saved while zoomed keeps the sizes from before";
  tree.right->GetSavedRowInfo(0, current, minimum);
  EXPECT_EQ(current, 150);
  ASSERT_FALSE(testsupport::GrabToPng(*tree.root, "split_nested_zoomed").empty());

  // The zoom was started on root but is ended on the innermost splitter, and it must still be
  // undone in the whole tree. The rectangles are compared in root coordinates, so a wrong size
  // left in an outer splitter would show in the inner leaves too.
  tree.bottom->ZoomOut();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(InRoot(tree.leaves[i], tree.root.get()), before[i]) << i;
    EXPECT_TRUE(tree.leaves[i]->isVisible()) << i;
  }
  EXPECT_FALSE(tree.root->IsZoomed());
  EXPECT_FALSE(tree.bottom->IsZoomed());

  // A window outside the tree is not zoomed.
  QWidget stranger;
  // Both are refused with a plain false: a widget found in no cell of the tree, and null.
  EXPECT_FALSE(tree.root->ZoomPane(&stranger));
  EXPECT_FALSE(tree.root->ZoomPane(nullptr));
}

TEST_F(SplitWindows, ASplitterDestroyedWhileZoomedIsLeftAloneByZoomOut) {
  NestedTree tree;
  // The raw pointer is about to go stale, so the splitter's end is watched through a QPointer,
  // which turns null. The two lower leaves die with it and must not be touched after the row is
  // deleted.
  QPointer<CSplitExWnd> bottom = tree.bottom;
  ASSERT_TRUE(tree.root->ZoomPane(tree.leaves[2]));
  // The row holding the zoomed pane's splitter goes while zoomed.
  ASSERT_TRUE(tree.right->DeleteRow(1));
  // The destruction may still be waiting as a deferred event. Delivering it first makes sure that
  // ZoomOut meets a tree whose zoomed splitter is really gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(bottom.isNull());
  tree.root->ZoomOut();
  EXPECT_FALSE(tree.root->IsZoomed());
  EXPECT_FALSE(tree.right->IsZoomed());
  EXPECT_EQ(tree.leaves[0]->width(), 220) << "the splitters that remain get their sizes back";
  EXPECT_TRUE(tree.leaves[1]->isVisible());
  // Only one row is left in this splitter, so the top leaf takes the full height instead of its
  // earlier 150.
  EXPECT_EQ(tree.leaves[1]->height(), 420);
}

TEST_F(SplitWindows, SplittingAPaneMovesItsViewIntoANewSplitterInItsPlace) {
  NestedTree tree;
  QPointer<QWidget> view = tree.leaves[1];
  // Add Left: a 1x2 splitter takes the view's place, the view moves to its
  // second column and a new empty view fills the first.
  auto* split = new CSplitExWnd;
  ASSERT_TRUE(split->CreateStatic(tree.right, 1, 2));
  // Read before the view is moved, because its new cell resizes it. The view is 415 by 150 here:
  // half the width rounds down to 207 for the new column, and the view ends up 415 - 207 - 5 = 203
  // wide.
  const QSize size = view->size();
  // The view leaves its old cell before the new splitter takes that cell. In the other order
  // SetPane would be replacing a cell that still held the view.
  ASSERT_TRUE(split->PlaceExistingPane(view, 0, 1, size.width() / 2, size.height()));
  split->PlaceExistingPane(Leaf(QStringLiteral("new"), kColours[4]), 0, 0, size.width() / 2, size.height());
  ASSERT_TRUE(tree.right->SetPane(0, 0, split));
  tree.root->RecalcLayout();
  // Runs the deletions queued by the change of cells, so that a view caught up in them would show
  // as a null QPointer below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(view.isNull()) << "the moved view is not destroyed with its old cell";
  EXPECT_EQ(split->GetPane(0, 1), view.data());
  EXPECT_EQ(tree.right->GetPane(0, 0), split);
  EXPECT_EQ(view->width(), 415 - size.width() / 2 - kSplitterBarSize);
  EXPECT_TRUE(view->isVisible());

  // A window placed twice leaves its first cell empty.
  ASSERT_TRUE(split->SetPane(0, 0, view));
  EXPECT_EQ(split->GetPane(0, 1), nullptr);
}

TEST_F(SplitWindows, ActivationNotificationsAndDeletingRowsAndColumns) {
  // The host's functions refer to these vectors, so they are declared before the splitters and
  // outlive them.
  std::vector<QWidget*> activated;
  std::vector<std::pair<QWidget*, int>> notified;
  host.activateView = [&](QWidget* view) {
    activated.push_back(view);
    return true;
  };
  host.hideHelperWindows = [&](QWidget* view, int value) { notified.emplace_back(view, value); };

  NestedTree tree;
  // The host is given to root alone, yet the calls expected below concern leaves one and two
  // splitters further down, so it has to serve the nested splitters as well.
  tree.root->SetHost(&host);
  // A nested splitter passes the activation on to its first pane.
  tree.root->SetActivePane(0, 1);
  ASSERT_EQ(activated.size(), 1u);
  EXPECT_EQ(activated.back(), tree.leaves[1]);
  tree.root->NotifyViews(1);
  ASSERT_EQ(notified.size(), 4u) << "every leaf, none of the splitters";
  // The order is part of the check: cell by cell, going down into a nested splitter where it is
  // met, which is how the leaves are numbered.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(notified[static_cast<size_t>(i)], std::make_pair(tree.leaves[i], 1));

  auto grid = Grid(3, 2, 400, 300);
  grid->SetHost(&host);
  // This pane dies with its row, so it is watched through a QPointer. The one below it survives,
  // and a plain pointer will do.
  QPointer<QWidget> doomed = grid->GetPane(1, 1);
  QWidget* next = grid->GetPane(2, 1);
  grid->SetActivePane(1, 1);
  // The active row keeps its index of 1, but the pane from row 2 now stands there, so the
  // activation has to reach that pane although the index has not changed.
  ASSERT_TRUE(grid->DeleteRow(1));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(doomed.isNull());
  EXPECT_EQ(grid->RowCount(), 2);
  EXPECT_EQ(grid->GetPane(1, 1), next) << "the rows below move up";
  EXPECT_EQ(grid->ActiveRow(), 1);
  EXPECT_EQ(activated.back(), next) << "the next row became active";
  EXPECT_EQ(next->geometry().bottom(), 299) << "laid out again over the whole height";

  // Deleting the active last row wraps to the first.
  QWidget* first = grid->GetPane(0, 1);
  // Row 1 is now both the active and the last of two, so no row can move up into its place. The
  // column stays 1 through the wrap, which is why the pane expected to become active is 0,1.
  ASSERT_TRUE(grid->DeleteRow(1));
  EXPECT_EQ(grid->ActiveRow(), 0);
  EXPECT_EQ(activated.back(), first);
  EXPECT_FALSE(grid->DeleteRow(0)) << "the only row stays";

  // The active column is the one deleted and the last, so the index falls back to 0. The column
  // that stays also gets the pixels of the bar, hence the full 400.
  ASSERT_TRUE(grid->DeleteColumn(1));
  EXPECT_EQ(grid->ColumnCount(), 1);
  EXPECT_EQ(grid->ActiveColumn(), 0);
  EXPECT_EQ(grid->GetPane(0, 0)->width(), 400);
  EXPECT_FALSE(grid->DeleteColumn(0));
}

TEST_F(SplitWindows, TreesAndGridsBeyondTheLimitsAreRefused) {
  CSplitExWnd tooWide;
  // The same object is tried four times on purpose. A refusal leaves it uncreated, so the third
  // call can still succeed, and only after that success is even a valid 1 by 1 refused.
  EXPECT_FALSE(tooWide.CreateStatic(nullptr, 1, kMaxSplitColumns + 1));
  EXPECT_FALSE(tooWide.CreateStatic(nullptr, 0, 1));
  EXPECT_TRUE(tooWide.CreateStatic(nullptr, kMaxSplitRows, 1));
  EXPECT_FALSE(tooWide.CreateStatic(nullptr, 1, 1)) << "created once only";

  auto root = std::make_unique<CSplitExWnd>();
  ASSERT_TRUE(root->CreateStatic(nullptr, 1, 1));
  CSplitExWnd* parent = root.get();
  // The root is depth 1, so the loop starts at 2 and ends with parent at exactly kMaxSplitDepth.
  // Any splitter created under it would be one level too deep.
  for (int depth = 2; depth <= kMaxSplitDepth; ++depth) {
    auto* nested = new CSplitExWnd;
    ASSERT_TRUE(nested->CreateStatic(parent, 1, 1)) << depth;
    parent->SetPane(0, 0, nested);
    parent = nested;
  }
  CSplitExWnd tooDeep;
  EXPECT_FALSE(tooDeep.CreateStatic(parent, 1, 1));
  EXPECT_EQ(tooDeep.parentWidget(), nullptr) << "a refused splitter is not put in the tree";
}

TEST_F(SplitWindows, TheRightButtonMenuChangesTheBarColourOnlyOnOk) {
  AppSettings().m_clrSplitterBar = MakeColorRef(240, 240, 240);
  std::vector<QString> menuTexts;
  std::vector<COLORREF> dialogStarts;
  // Empty stands for a cancelled dialog. The fake refers to this variable, so filling it later
  // changes how the next dialog ends.
  std::optional<COLORREF> answer;
  host.execMenu = [&](QMenu& menu, const QPoint&) -> QAction* {
    for (QAction* action : menu.actions()) menuTexts.push_back(action->text());
    // Choosing the first entry. On an empty list value gives null, which would count as a menu
    // closed without a choice.
    return menu.actions().value(0);
  };
  host.chooseBarColor = [&](QWidget*, COLORREF initial) {
    dialogStarts.push_back(initial);
    return answer;
  };
  auto grid = Grid(1, 2, 300, 200);
  grid->SetHost(&host);
  grid->ShowContextMenu(0, grid->mapToGlobal(QPoint(150, 100)));
  EXPECT_EQ(menuTexts, std::vector<QString>{QStringLiteral("Property")});
  EXPECT_EQ(menuTexts.size(), 1u);
  ASSERT_EQ(dialogStarts.size(), 1u);
  EXPECT_EQ(dialogStarts[0], MakeColorRef(240, 240, 240));
  EXPECT_EQ(AppSettings().m_clrSplitterBar, MakeColorRef(240, 240, 240)) << "cancel changes nothing";

  answer = MakeColorRef(180, 30, 30);
  grid->ShowContextMenu(0, QPoint());
  EXPECT_EQ(AppSettings().m_clrSplitterBar, MakeColorRef(180, 30, 30));
  // Nothing set a colour on the grid itself: it follows the settings.
  EXPECT_EQ(grid->BarColor(), QColor(180, 30, 30));

  // A menu closed without a choice opens no dialog.
  host.execMenu = [](QMenu&, const QPoint&) -> QAction* { return nullptr; };
  grid->ShowContextMenu(0, QPoint());
  EXPECT_EQ(dialogStarts.size(), 2u);
}

TEST_F(SplitWindows, OnlyARightClickOnTheBarsShowsTheSplittersMenu) {
  // As the window system delivers a right click: the press, then the
  // context-menu event at the same point, handed up while nobody takes it.
  const auto rightClick = [](QWidget* widget, QPoint pos) {
    Mouse(widget, QEvent::MouseButtonPress, pos, Qt::RightButton);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &menuEvent);
    Mouse(widget, QEvent::MouseButtonRelease, pos, Qt::RightButton);
  };
  std::vector<QString> splitterMenus, viewMenus;
  host.execMenu = [&](QMenu& menu, const QPoint&) -> QAction* {
    splitterMenus.push_back(menu.actions().value(0)->text());
    return nullptr;
  };
  // Declared before the grid, so it is destroyed after the view that is given it.
  testsupport::ViewHostFake viewHost;
  viewHost.execMenu = [&](QMenu& menu, const QPoint&) -> QAction* {
    viewMenus.push_back(menu.actions().value(0)->text());
    return nullptr;
  };
  auto grid = std::make_unique<CSplitExWnd>();
  grid->SetHost(&host);
  ASSERT_TRUE(grid->CreateStatic(nullptr, 1, 2));
  grid->resize(400, 200);
  auto* view = new CCorvantiView;
  view->SetViewHost(viewHost);
  grid->PlaceExistingPane(view, 0, 0, 200 - kSplitterBarSize, 200);
  grid->PlaceExistingPane(Leaf(QStringLiteral("label"), kColours[0]), 0, 1, 200, 200);
  grid->show();
  grid->RecalcLayout();

  rightClick(view, QPoint(50, 50));
  EXPECT_EQ(viewMenus, std::vector<QString>{QStringLiteral("New &Chart")});
  EXPECT_TRUE(splitterMenus.empty()) << "the view's menu is followed by no other";

  // A pane that has no menu of its own does not get the splitter's either.
  rightClick(grid->GetPane(0, 1), QPoint(20, 20));
  // A plain label leaves the event untaken, so it climbs to the splitter, which has to tell a
  // click on a pane from one on a bar.
  EXPECT_TRUE(splitterMenus.empty());

  // The view is 195 wide, so the bar covers x 195 to 199 and the click falls at 197.
  rightClick(grid.get(), QPoint(view->geometry().right() + 1 + kSplitterBarSize / 2, 100));
  EXPECT_EQ(splitterMenus, std::vector<QString>{QStringLiteral("Property")});
  EXPECT_EQ(viewMenus.size(), 1u);
}

TEST_F(SplitWindows, TheColourDialogStartsWithTheBarColourAndReturnsThePickOnOk) {
  CSplitterColorDlg dialog(nullptr, MakeColorRef(10, 120, 200));
  EXPECT_EQ(dialog.Picker()->GetColor(), MakeColorRef(10, 120, 200));
  EXPECT_EQ(dialog.Picker()->ControlId(), 1422);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Splitter "));
  ASSERT_FALSE(testsupport::GrabToPng(dialog, "split_color_dialog").empty());
  dialog.hide();

  auto answerWith = [](bool ok) {
    // The timer fires only once events are processed, which happens inside the modal loop of
    // RunSplitterColorDialog. It therefore has to be armed before that call, which blocks until
    // the dialog is answered.
    QTimer::singleShot(0, [ok] {
      auto* open = qobject_cast<CSplitterColorDlg*>(QApplication::activeModalWidget());
      if (open == nullptr) return;
      // The colour is picked before both answers, so the cancelled run shows that a pick is thrown
      // away and not merely absent.
      open->Picker()->SetColor(MakeColorRef(1, 2, 3));
      ok ? open->accept() : open->reject();
    });
  };
  answerWith(false);
  EXPECT_EQ(RunSplitterColorDialog(nullptr, MakeColorRef(9, 9, 9)), std::nullopt);
  answerWith(true);
  EXPECT_EQ(RunSplitterColorDialog(nullptr, MakeColorRef(9, 9, 9)), std::optional<COLORREF>(MakeColorRef(1, 2, 3)));
}

TEST_F(SplitWindows, FixedSplitFramesComeUpWithEqualEmptyViews) {
  struct Case {
    const char* name;
    int rows, columns;
  };
  const Case cases[] = {{"CFrameSplit2X1", 2, 1}, {"CFrameSplit3X1", 3, 1}, {"CFrameSplit4X1", 4, 1},
                        {"CFrameSplit1X2", 1, 2}, {"CFrameSplit1X3", 1, 3}, {"CFrameSplit1X4", 1, 4}};
  for (const Case& c : cases) {
    std::unique_ptr<CFrameSplit> frame = CreateFrameSplitByName(c.name);
    ASSERT_NE(frame, nullptr) << c.name;
    // This size divides by 2, 3 and 4 without a remainder in both directions, so the expected
    // shares need no rounding.
    frame->resize(480, 360);
    ASSERT_TRUE(frame->Create()) << c.name;
    frame->show();
    Settle();
    CSplitExWnd* splitter = frame->Splitter();
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->RowCount(), c.rows);
    EXPECT_EQ(splitter->ColumnCount(), c.columns);
    const int cells = c.rows * c.columns;
    for (int i = 0; i < cells; ++i) {
      // Each case splits in one direction only, so the cell number serves as the row or the column
      // and the other index stays 0.
      QWidget* view = splitter->GetPane(c.rows > 1 ? i : 0, c.columns > 1 ? i : 0);
      ASSERT_NE(view, nullptr) << c.name << " " << i;
      EXPECT_EQ(view->objectName(), QStringLiteral("CCorvantiView"));
      // The full size across the split, an equal share along it.
      EXPECT_EQ(c.rows > 1 ? view->width() : view->height(), c.rows > 1 ? 480 : 360) << c.name;
      // Every cell but the last gets its share; the last takes the rest.
      if (i + 1 < cells) {
        // The share is taken from the full size, with no room set aside for the bars, so the last
        // cell comes out smaller. In the 3X1 frame the first two are 120 high, and 360 - 2 * 125
        // leaves 110 for the third.
        EXPECT_EQ(c.rows > 1 ? view->height() : view->width(), (c.rows > 1 ? 360 : 480) / cells) << c.name;
      }
    }
    if (c.rows == 3) {
      ASSERT_FALSE(testsupport::GrabToPng(*frame, "split_frame_3x1").empty());
    }
  }
  EXPECT_EQ(CreateFrameSplitByName("CFrameSplit5X1"), nullptr);
  std::unique_ptr<CFrameSplit> plain = CreateFrameSplitByName("CFrameSplit");
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->Create());
  // The plain frame is a valid name and is created successfully, but has no splitter, so callers
  // must expect null here.
  EXPECT_EQ(plain->Splitter(), nullptr);
}

TEST_F(SplitWindows, TheSplitterBarStopsAtItsLimitsAndReportsTheDistance) {
  QWidget page;
  page.resize(400, 300);
  auto* upper = new QWidget(&page);
  upper->setGeometry(0, 0, 400, 100);
  auto* bar = new CSplitterBar(&page);
  // The style passed is 0, so the orientation comes from the shape of the rectangle: 400 by 20
  // gives 2, and 8 by 300 further down gives 1. The thickness asked for is replaced by 5 either
  // way.
  ASSERT_TRUE(bar->Create(0, QRect(0, 100, 400, 20), &page, 77));
  EXPECT_EQ(bar->Orientation(), 2);
  EXPECT_EQ(bar->geometry(), QRect(0, 100, 400, 5));
  page.show();
  struct Note {
    CSplitterBar* bar;
    int id, code, delta;
  };
  std::vector<Note> notes;
  // The bar moves only itself. Resizing the widget beside it is left to whoever listens, here by
  // passing the distance on to MoveSplitterNeighbour.
  QObject::connect(bar, &CSplitterBar::Notify, [&](CSplitterBar* from, int id, int code, int delta) {
    notes.push_back({from, id, code, delta});
    CSplitterBar::MoveSplitterNeighbour(upper, delta, 3);
  });

  // Never given limits: it does not move.
  Mouse(bar, QEvent::MouseButtonPress, QPoint(200, 2));
  Drag(bar, QPoint(200, 80));
  Mouse(bar, QEvent::MouseButtonRelease, QPoint(200, 80));
  // The release is reported even when the bar has not moved, so a listener has to cope with a
  // distance of 0.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].delta, 0);
  EXPECT_EQ(bar->y(), 100);

  // 30 pixels of room below: a drag of 80 stops there.
  bar->MoveBar(50, 30);
  // The limits hold for the middle of the bar in the page's coordinates. The bar lies at y 100
  // with its middle at 102, so 50 up and 30 down give 52 and 132.
  EXPECT_EQ(bar->LowerLimit(), 52);
  EXPECT_EQ(bar->UpperLimit(), 132);
  Mouse(bar, QEvent::MouseButtonPress, QPoint(200, 2));
  // Mouse points are relative to the bar, so 82 means y 182 on the page. That is cut to 132, which
  // puts the top of the bar at 130 and makes the distance 30 rather than 80.
  Drag(bar, QPoint(200, 82));
  EXPECT_TRUE(bar->IsTracking());
  Mouse(bar, QEvent::MouseButtonRelease, QPoint(200, 82));
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1].bar, bar);
  EXPECT_EQ(notes[1].id, 77);
  EXPECT_EQ(notes[1].code, CSplitterBar::kBarMoved);
  EXPECT_EQ(notes[1].delta, 30);
  EXPECT_EQ(bar->y(), 130);
  EXPECT_EQ(upper->height(), 130) << "the neighbour followed the bar";
  EXPECT_FALSE(bar->IsTracking());
  ASSERT_FALSE(testsupport::GrabToPng(page, "split_splitter_bar").empty());

  auto* vertical = new CSplitterBar(&page);
  ASSERT_TRUE(vertical->Create(0, QRect(200, 0, 8, 300), &page, 78));
  EXPECT_EQ(vertical->Orientation(), 1);
  EXPECT_EQ(vertical->width(), 5);
  // The answer matches the orientation before the call, not the 2 passed in.
  EXPECT_EQ(vertical->SetStyle(2), 1);
}

}  // namespace CV_TEST_NS
