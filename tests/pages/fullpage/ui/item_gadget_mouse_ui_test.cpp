/*
 * Sends mouse events to a text page at the cells of a broker queue and checks the tips, cursor,
 * symbol entry and context menu that result; the last tests cover the gadget browser and property
 * list dialogs. The fixture loads the page, turns its item gadget into a broker queue with four
 * cells, paints the view and then fetches the window through which the gadget gets the mouse. The
 * tests share that item, and their click points are worked out from its painted rectangle.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include "pages/fullpage/gadget_editor.h"
#include "pages/fullpage/item_gadget.h"
#include "pages/fullpage/symbol_gadget.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage/ui/gadget_browser.h"
#include "pages/fullpage/ui/item_gadget_mouse.h"
#include "support/fullpage_sample.h"
#include "support/modal_answer.h"
#include "support/recording_frame_services.h"
#include "support/run_time_state.h"
#include "support/view_host_fake.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;

// One layout of 10 rows by 40 columns: an item cell and a symbol entry.
const std::string kMousePage =
    "!@#$&*FullPage 8 0 0 0 0 0 0 0 0 0 10 40\n"
    "99 x Brokers\n"
    "1 4 3 20 14 0 0 1 5 9 12 0005 1 0 0 0\n"
    "0 6 3 6 0 15 0 1 Code * 0005 _ 0 0 0 0\n";

// The menus the view opens, answered with nothing chosen.
class MenuScope {
 public:
  // The callback captures this, so the scope must stay in place while the view can open a menu.
  explicit MenuScope(CCorvantiView& view) : m_host(view) {
    m_host.execMenu = [this](QMenu& menu, const QPoint&) -> QAction* {
      ++shown;
      for (QAction* action : menu.actions()) {
        entries.push_back(action->text().toStdString());
        // Goes one level down and records each entry as "Parent/Child" with its enabled state, for
        // example "Related Fullpage/None" with false.
        if (action->menu() != nullptr)
          for (QAction* sub : action->menu()->actions())
            submenu.emplace_back(action->text().toStdString() + "/" + sub->text().toStdString(), sub->isEnabled());
      }
      // The picture is taken here because the menu is only lent to the callback for the length of
      // the call.
      picture = menu.grab().toImage();
      return nullptr;
    };
  }
  int shown = 0;
  std::vector<std::string> entries;
  std::vector<std::pair<std::string, bool>> submenu;
  QImage picture;

 private:
  // Declared last and so destroyed first, before the lists that its callback fills.
  testsupport::ViewHostScope m_host;
};

template <class T>
T* FindGadget(const CCorvantiViewFullpage& view) {
  // Returns the first gadget of kind T in layout 0, or null if there is none. The page keeps
  // ownership, so the pointer must not be used after another page is loaded.
  for (const auto& gadget : view.Page().gadgets[0])
    if (auto* found = dynamic_cast<T*>(gadget.get())) return found;
  return nullptr;
}

class ItemGadgetMouseUi : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the page loads and cleared in TearDown, which runs before the members are
    // destroyed, so the view is torn down with the flag off.
    runTime.dataManagersReady = true;
    view.resize(600, 300);
    ASSERT_EQ(view.LoadTextPage(kMousePage, "brokers.fpg", {}), 1);
    item = FindGadget<CItemGadget>(view);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use item and
    // window without checking them again.
    ASSERT_NE(item, nullptr);
    item->SetIntProperty("BrokerItem", 1);
    // Each cell takes five characters, four for the number and one blank, so cell 2 holds "0568"
    // and cell 3 the letters "ABCD".
    item->SetValue("1234 5678 0568 ABCD ");
    view.show();
    view.repaint();
    QCoreApplication::processEvents();
    window = dynamic_cast<CItemGadgetWindow*>(item->GetWindow());
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override { runTime.dataManagersReady = false; }

  // The middle of a broker cell's number, in the view.
  QPoint Cell(int cell) const {
    // The gadget is split into four equal columns, and the point lies half a number's width into
    // the chosen one. With a width of 200 and a number width of 30, cell 2 gives left + 100 + 15.
    // The lower bound of 1 keeps the point inside the column when the number width is 0 or 1.
    const CGadgetRect& r = item->m_windowRect;
    const int column = r.Width() / 4;
    return {r.left + cell * column + std::max(item->m_numberWidth / 2, 1), r.top + r.Height() / 2};
  }
  // The mouse as the user moves it over the view.
  void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at) {
    testsupport::SendWindowMouse(view, type, button, at);
  }

  testsupport::ScopedRunTimeState runTime;
  // Members are destroyed in reverse order, so this recorder and the run-time state outlive the
  // view.
  testsupport::RecordingFrameServices tips;
  CCorvantiViewFullpage view;
  // Borrowed from the page in the view; loading another page leaves it stale.
  CItemGadget* item = nullptr;
  CItemGadgetWindow* window = nullptr;
};

TEST_F(ItemGadgetMouseUi, TheMouseWindowCoversTheGadgetAndShowsTipsWithTheHand) {
  EXPECT_TRUE(window->IsShown()) << "a broker queue takes the mouse";
  const CGadgetRect r = item->m_windowRect;
  EXPECT_EQ(window->Rect(), QRect(r.left, r.top, r.Width(), r.Height()));

  Mouse(QEvent::MouseMove, Qt::NoButton, Cell(2));
  ASSERT_FALSE(tips.tips.empty());
  // Only the number and the blank after it are compared, which leaves the text that follows open.
  EXPECT_EQ(tips.tips.back().substr(0, 5), "0568 ");
  EXPECT_TRUE(tips.fullPageTip);
  EXPECT_EQ(testsupport::CursorShownAt(view, Cell(2)), Qt::PointingHandCursor);
  EXPECT_TRUE(view.GadgetSite().HasGadgetTip());

  Mouse(QEvent::MouseMove, Qt::NoButton, Cell(3));
  // A cell with letters still gives a tip, its bare text, but keeps the arrow cursor.
  EXPECT_EQ(tips.tips.back(), "ABCD");
  EXPECT_EQ(testsupport::CursorShownAt(view, Cell(3)), Qt::ArrowCursor);

  // Back over a broker, then off the gadget: the page's own cursor again,
  // and the gadget hears nothing more.
  Mouse(QEvent::MouseMove, Qt::NoButton, Cell(1));
  EXPECT_EQ(testsupport::CursorShownAt(view, Cell(1)), Qt::PointingHandCursor);
  // Remembered so that the move off the gadget can be shown to add no tip.
  const size_t shown = tips.tips.size();
  const QPoint below(r.left + 4, r.bottom + 30);
  Mouse(QEvent::MouseMove, Qt::NoButton, below);
  EXPECT_EQ(testsupport::CursorShownAt(view, below), Qt::ArrowCursor);
  EXPECT_EQ(tips.tips.size(), shown);

  // A plain value never takes the mouse.
  CGadgetRect design{0, 0, 50, 20};
  // This gadget is placed on the view's site directly and is not part of the page. As a local it
  // is destroyed at the end of the test body, before the fixture's view.
  CItemGadget plain;
  plain.SetLiveFlag(true);
  plain.Place(&view.GadgetSite(), design);
  plain.SetValue("12.50");
  view.repaint();
  auto* plainWindow = dynamic_cast<CItemGadgetWindow*>(plain.GetWindow());
  ASSERT_NE(plainWindow, nullptr);
  EXPECT_FALSE(plainWindow->IsShown());
}

TEST_F(ItemGadgetMouseUi, ABrokerClickEntersItsNumberIntoTheSymbolGadget) {
  auto* symbol = FindGadget<CSymbolGadget>(view);
  ASSERT_NE(symbol, nullptr);
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Cell(2));
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Cell(2));
  // The cell's "0568" arrives as ".568", with the leading zero gone and a dot in front.
  EXPECT_EQ(symbol->GetProperty("Value"), ".568");
  // Letters are no broker: nothing is entered.
  symbol->SetValue("");
  // The value was emptied first, so an entry made by this click could not be mistaken for the
  // earlier one.
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Cell(3));
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Cell(3));
  EXPECT_EQ(symbol->GetProperty("Value"), "");
}

TEST_F(ItemGadgetMouseUi, TheRightClickShowsTheItemMenuWithSplitAndRelatedPages) {
  MenuScope menus(view);
  Mouse(QEvent::MouseButtonPress, Qt::RightButton, Cell(2));
  Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Cell(2));
  // Press and release together must open the menu once, not once each.
  ASSERT_EQ(menus.shown, 1);
  EXPECT_EQ(view.Menu().GetContextGadget(), item);
  ASSERT_GE(menus.entries.size(), 3u);
  EXPECT_EQ(menus.entries[0], "&View Chart");
  EXPECT_EQ(menus.entries[1], "Related Fullpage");
  EXPECT_EQ(menus.entries.back(), "&Split Window");
  // The pair includes the enabled state, so "None" has to be there and be greyed.
  const std::pair<std::string, bool> none{"Related Fullpage/None", false};
  EXPECT_NE(std::find(menus.submenu.begin(), menus.submenu.end(), none), menus.submenu.end());
  const std::pair<std::string, bool> zoom{"&Split Window/Zoom Splitter Window", true};
  EXPECT_NE(
      std::find_if(menus.submenu.begin(), menus.submenu.end(), [&](const auto& e) { return e.first == zoom.first; }),
      menus.submenu.end());
  ASSERT_FALSE(menus.picture.isNull());
  const QString folder = QString::fromUtf8(CV_TEST_OUTPUT_DIR);
  // mkpath also succeeds when the folder already exists, so repeated runs pass here.
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(menus.picture.save(folder + QStringLiteral("/item_gadget_context_menu.png"), "PNG"));
}

TEST_F(ItemGadgetMouseUi, AReplacedPageLeavesNoMouseAreaPointingAtItsGadgets) {
  // Worked out before the page is replaced, because Cell reads the rectangle of an item that
  // belongs to the old page.
  const QPoint at = Cell(2);
  // The mouse rests on the old page's broker when the page is replaced.
  Mouse(QEvent::MouseMove, Qt::NoButton, at);
  ASSERT_EQ(testsupport::CursorShownAt(view, at), Qt::PointingHandCursor);
  const size_t shown = tips.tips.size();
  // The same page text gives new gadgets at the same places, so the old point lies where the new
  // item is.
  ASSERT_EQ(view.LoadTextPage(kMousePage, "other.fpg", {}), 1);
  // The new page's item holds no value yet: nothing there takes the mouse.
  Mouse(QEvent::MouseMove, Qt::NoButton, at);
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at);
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at);
  EXPECT_EQ(tips.tips.size(), shown);
  EXPECT_EQ(testsupport::CursorShownAt(view, at), Qt::ArrowCursor);
  // Looked up again, since the symbol gadget of the first page went with that page.
  auto* symbol = FindGadget<CSymbolGadget>(view);
  ASSERT_NE(symbol, nullptr);
  EXPECT_NE(symbol->GetProperty("Value"), ".568");
}

// The press holds the mouse for the gadget until the release, as a window
// under the mouse does: a drag that leaves the gadget still reaches it
// (below the gadget, over cell 1's column, it tips broker 5678), and once
// released the page has the mouse again.
TEST_F(ItemGadgetMouseUi, APressOnTheGadgetHoldsTheMouseUntilTheRelease) {
  Mouse(QEvent::MouseMove, Qt::NoButton, Cell(2));
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Cell(2));
  const CGadgetRect& r = item->m_windowRect;
  // Only the height is off the gadget; x stays in cell 1's column, and that column decides which
  // broker the drag tips.
  const QPoint below(Cell(1).x(), r.bottom + 30);
  const size_t before = tips.tips.size();
  // A move event names no button of its own, so the held left button is passed separately as the
  // button state.
  testsupport::SendWindowMouse(view, QEvent::MouseMove, Qt::NoButton, below, Qt::LeftButton);
  ASSERT_EQ(tips.tips.size(), before + 1) << "the held gadget hears the drag";
  EXPECT_EQ(tips.tips.back().substr(0, 5), "5678 ");
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, below);
  // The same point as during the drag, now without a button: the unchanged count shows that the
  // release ended the hold.
  Mouse(QEvent::MouseMove, Qt::NoButton, below);
  EXPECT_EQ(tips.tips.size(), before + 1) << "released, the page has the mouse";
}

TEST(GadgetBrowserDialogs, TheBrowserListsKindsNamesRectanglesAndProperties) {
  CColorGadget colour;
  colour.SetName("flag");
  CItemGadget item;
  item.SetName("last");
  const std::vector<std::string> lines = GadgetBrowserLines({&colour, &item});
  ASSERT_FALSE(lines.empty());
  // rfind with position 0 tests for a prefix, so the rectangle after the bracket is left open.
  EXPECT_EQ(lines[0].rfind("??Unclassified?? Gadget <flag> [", 0), 0u) << lines[0];
  const auto itemHead = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.rfind("ITEM Gadget <last> ", 0) == 0; });
  ASSERT_NE(itemHead, lines.end());
  // The search starts at the item's head line. The item is the last gadget in the list, so a line
  // found from there on belongs to it and not to the colour gadget.
  EXPECT_NE(std::find(itemHead, lines.end(), "  UnifiedType = "), lines.end());
  EXPECT_NE(std::find(itemHead, lines.end(), "  Name = last"), lines.end());
  // One head line and one line per property, each gadget in list order.
  EXPECT_EQ(lines.size(), 2 + colour.GetProperties().size() + item.GetProperties().size());

  CGadgetBrowserDlg dialog(std::vector<CGadgetProperties*>{&colour, &item}, nullptr);
  ASSERT_EQ(dialog.List()->count(), static_cast<int>(lines.size()));
  EXPECT_EQ(dialog.List()->item(0)->text().toStdString(), lines[0]);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Full Page Object Browser"));
}

TEST(GadgetBrowserDialogs, ThePropertyListSetsAnyNameAndTheGadgetFollows) {
  CItemGadget item;
  item.SetIntProperty("BrokerItem", 0);
  CGadgetPropertyListDlg dialog(item, nullptr);
  ASSERT_EQ(dialog.Names()->count(), static_cast<int>(item.GetProperties().size()));
  const QList<QListWidgetItem*> broker = dialog.Names()->findItems(QStringLiteral("BrokerItem"), Qt::MatchExactly);
  ASSERT_EQ(broker.size(), 1);
  // Selecting a name copies it and its value into the two edits, and the name edit becomes
  // read-only.
  dialog.Names()->setCurrentItem(broker.front());
  EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("BrokerItem"));
  EXPECT_EQ(dialog.ValueEdit()->text(), QStringLiteral("0"));
  EXPECT_TRUE(dialog.NameEdit()->isReadOnly());
  dialog.ValueEdit()->setText(QStringLiteral("1"));
  dialog.SetButton()->click();
  EXPECT_EQ(item.GetProperty("BrokerItem"), "1");
  EXPECT_EQ(item.m_brokerFlag, 1) << "the cached member follows";

  // A name the gadget does not have is added; an empty name sets nothing.
  dialog.NameEdit()->setText(QStringLiteral("Extra"));
  dialog.ValueEdit()->setText(QStringLiteral("7"));
  dialog.SetButton()->click();
  EXPECT_EQ(item.GetProperty("Extra"), "7");
  const size_t count = item.GetProperties().size();
  dialog.NameEdit()->clear();
  dialog.SetButton()->click();
  // The value edit still holds "7", so an unchanged count shows that the empty name alone stops
  // the entry.
  EXPECT_EQ(item.GetProperties().size(), count);
}

TEST(GadgetBrowserDialogs, BrowseOpensOnlyWhileAPageIsEdited) {
  CCorvantiViewFullpage view;
  view.resize(600, 400);
  ASSERT_TRUE(view.LoadObjectPageBytes(testsupport::SamplePageFile(3), "quote.fpg", ""));
  EXPECT_FALSE(view.IsViewCommandEnabled(kCmdEditBrowse));
  // The command toggles: this call turns edit mode on, and the one at the end turns it off and
  // disables browsing again.
  view.OnCommandEditMode();
  ASSERT_TRUE(view.IsPageEditMode());
  ASSERT_TRUE(view.IsViewCommandEnabled(kCmdEditBrowse));
  std::vector<std::string> shown;
  // Set up before the command is sent, since it has to read and close the dialog while the command
  // is still running.
  testsupport::OnNextDialog<CGadgetBrowserDlg> answer([&](CGadgetBrowserDlg& d) {
    for (int i = 0; i < d.List()->count(); ++i) shown.push_back(d.List()->item(i)->text().toStdString());
    d.accept();
  });
  EXPECT_TRUE(view.OnViewCommand(kCmdEditBrowse));
  ASSERT_TRUE(answer.Answered());
  // An object page lists one line for each object, unlike the gadget lines above, which add one
  // for each property.
  EXPECT_EQ(shown.size(), view.Page().objects[0].size());
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown[0].find(" Object <"), std::string::npos) << shown[0];
  view.OnCommandEditMode();
  EXPECT_FALSE(view.IsViewCommandEnabled(kCmdEditBrowse));
}

}  // namespace CV_TEST_NS
