/*
 * Drives a full page view with made-up clicks, key presses, commands and activation changes, and
 * checks its menus, command states, dialogs and printed pixels. A right click travels through the
 * view to a replaced menu hook, which writes down the entries and hands back the action to run, so
 * the menu needs no user. The fixture loads a generated page and then sets its market, since the
 * view judges its commands by the file name and market of the page it holds. The interface
 * language is shared by the whole process, so a scope object sets it and puts it back. A view
 * takes over a changed language only when ApplyLanguage is called, and several checks depend on
 * that gap.
 */
#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>

#include <fstream>

#include "pages/fullpage/gadget_editor.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage_dlgs/ui/session_dlgs.h"
#include "pages/fullpage_dlgs/ui/stock_selection_dlg.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "support/connected_scope.h"
#include "support/fullpage_points.h"
#include "support/fullpage_sample.h"
#include "support/run_time_state.h"
#include "support/temp_home.h"
#include "support/view_host_fake.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using View = CCorvantiViewFullpage;
using testsupport::SamplePageFile;

// The page menu as a right click shows it: one line per entry ("id" or
// "id off"), "[title" and "]" around a pop-up, "None off" for the empty
// related list; `choose` names the id to pick. The menus are `view`'s while
// the capture lives.
class MenuCapture {
 public:
  // The hook keeps a pointer to this object, so the capture must stay where it was built while a
  // menu can open. With the default of 0 the hook picks nothing and the click changes no page
  // through the menu.
  explicit MenuCapture(CCorvantiView& view, int choose = 0) : m_host(view) {
    m_host.execMenu = [this, choose](QMenu& menu, const QPoint&) -> QAction* {
      lines.clear();
      return Walk(menu, choose);
    };
  }
  // Emptied each time a menu opens, so after several right clicks it describes the last menu
  // alone.
  std::vector<std::string> lines;
  // Compares whole lines, so "33423" is not found when the menu holds "33423 off"; use HasId where
  // the enabled state does not matter.
  bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  // The command is in the menu, enabled or not.
  bool HasId(int id) const { return Has(std::to_string(id)) || Has(std::to_string(id) + " off"); }
  // Gives lines.size() when the line is absent, so callers must check the result before they index
  // with it.
  size_t IndexOf(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) - lines.begin(); }

 private:
  // Walks the menu depth first, adding to lines in display order. It goes on after a match,
  // because stopping there would leave the recorded menu incomplete; if an id occurs twice, the
  // later entry is returned.
  QAction* Walk(QMenu& menu, int choose) {
    QAction* chosen = nullptr;
    for (QAction* a : menu.actions()) {
      if (a->isSeparator()) {
        lines.push_back("-");
      } else if (a->menu()) {
        // The ampersand only marks the keyboard shortcut in a Qt menu text, so it is dropped and
        // the titles can be compared as plain words.
        lines.push_back("[" + a->text().remove(QLatin1Char('&')).toStdString());
        // A pop-up without the wanted id returns null, which must not overwrite a match found
        // earlier.
        if (QAction* inner = Walk(*a->menu(), choose)) chosen = inner;
        lines.push_back("]");
      } else {
        const int id = a->data().toInt();
        // An action without data gives id 0 and is recorded by its text, which is how "None off"
        // comes about.
        const std::string name = id != 0 ? std::to_string(id) : a->text().toStdString();
        lines.push_back(name + (a->isEnabled() ? "" : " off"));
        // Entries without an id also read as 0, so without the second test a capture that should
        // choose nothing would pick one of them. A disabled entry can be chosen as well.
        if (id == choose && choose != 0) chosen = a;
      }
    }
    return chosen;
  }
  testsupport::ViewHostScope m_host;
};

// Sets the process-wide interface language for one block. Scopes may be nested, as each restores
// the value it found. Neither end tells an existing view, so a test calls ApplyLanguage itself
// when the view should follow.
class UiLanguageScope {
 public:
  // The old language is read in the initialiser, before the body replaces it.
  explicit UiLanguageScope(int language) : m_previous(GetUiLanguage()) { SetUiLanguage(language); }
  ~UiLanguageScope() { SetUiLanguage(m_previous); }

 private:
  int m_previous;
};

// Sends the press straight to the widget and returns when it has been handled, so a captured menu
// is complete on the next line. No release follows.
void RightClick(QWidget* widget, QPoint at) {
  QMouseEvent event(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

// Gives each test a fresh view under interface language 1.
class FullPageCommandsTest : public ::testing::Test {
 protected:
  // A failed ASSERT here leaves only this helper, not the test that called it.
  void Load(const std::string& name, const std::string& market) {
    ASSERT_TRUE(view.LoadObjectPageBytes(SamplePageFile(6, "Quote"), name, ""));
    // The view hands out its page as const. The market is written after loading, so what is tested
    // must read it from the page when asked. Only the English layout's market changes.
    auto& page = const_cast<CFullPage&>(view.Page());
    page.texts[kLayoutEnglish].market = market;
    view.resize(800, 500);
  }
  // Looks in the layout that is current at the time of the call, so the same index gives another
  // object after a language switch. The index is not checked; Load asks for six objects.
  CGadgetObj* Obj(size_t i) { return view.Page().objects[view.GadgetSite().CurrentLayout()][i].get(); }

  // Declared before the view so that the language is set when the view is built and restored only
  // after the view is gone.
  UiLanguageScope english{1};
  View view;
};

TEST_F(FullPageCommandsTest, TheMenuHoldsThePageEntriesSplitWindowAndAGreyNoneWithoutRelatedPages) {
  Load("quote.fpg", "LME");
  MenuCapture menu(view);
  RightClick(&view, testsupport::PageToWindow(view, 600, 400));
  const std::vector<std::string> expected = {
      "33428",  // View Chart
      "[Related Fullpage",
      "None off",
      "]",
      "33423 off",  // the intraday sheet is not here yet
      "33503",
      "33510",
      "33511 off",
      "33513 off",  // only on the exchange summary page
      "33367",
      "33429",
      "33468",
      "33469",
      // Not logged in: no program links (nor their separator), no float copy.
      "-",
      "11165",
      "23210",
      "-",
      "[Split Window",
      "33493",
      "33495",
      "33494",
      "33496",
      "33492",
      "33153",
      "]",
  };
  // Comparing the whole list pins the order, the separators and the greyed entries together, so a
  // new menu entry must be added above at its exact place.
  EXPECT_EQ(menu.lines, expected);
  EXPECT_FALSE(menu.Has("33886")) << "an LME page has no stock selection";
  EXPECT_TRUE(view.IsCommandEnabled(View::kCmdTradePage)) << "the LME page opens the trade list";
}

TEST_F(FullPageCommandsTest, TheLoginDecidesTheLinkAndFloatEntriesAndHongKongPagesGetStockSelection) {
  Load("quote.fpg", "hk");
  testsupport::ScopedRunTimeState state;
  state.dataManagersReady = true;
  const std::string saved = AppSettings().m_strCapabilities;
  struct Case {
    const char* service;
    bool links;
    bool floatCopy;
  } cases[] = {{"01000001", true, true}, {"01000000", true, false}, {"00000001", false, true}, {"1", false, false}};
  // In these cases the links follow the second character of the string and the float copy follows
  // the eighth. "01000000" gives links alone, "00000001" the copy alone, and "1" is too short to
  // reach either position.
  for (const Case& c : cases) {
    AppSettings().m_strCapabilities = c.service;
    MenuCapture menu(view);
    RightClick(&view, testsupport::PageToWindow(view, 600, 400));
    EXPECT_EQ(menu.HasId(33508), c.links) << c.service;
    EXPECT_EQ(menu.HasId(33509), c.links) << c.service;
    EXPECT_EQ(menu.HasId(33430), c.links) << c.service;
    EXPECT_EQ(menu.HasId(11166), c.floatCopy) << c.service;
    // The separator before the links goes with them.
    EXPECT_EQ(std::count(menu.lines.begin(), menu.lines.end(), "-"), c.links ? 3 : 2) << c.service;
    // Stock selection sits at position 1, before the related pages.
    ASSERT_GT(menu.lines.size(), 2u);
    EXPECT_EQ(menu.lines[1], "33886");
    EXPECT_EQ(menu.lines[2], "[Related Fullpage");
  }
  AppSettings().m_strCapabilities = saved;
}

TEST_F(FullPageCommandsTest, PageCommandsAreEnabledByThePageNameAndMarket) {
  struct Case {
    const char* file;
    const char* market;
    bool session;
    bool trade;
  } cases[] = {{"hkexs.fpg", "HK", true, false},
               {"HKEXS.FPG", "HK", true, false},
               {"quote.fpg", "HK", false, false},
               {"metal.fpg", "lme", false, true}};
  // The upper-case file name and the lower-case market are there to show that neither comparison
  // depends on case.
  for (const Case& c : cases) {
    View page;
    ASSERT_TRUE(page.LoadObjectPageBytes(SamplePageFile(2), c.file, ""));
    const_cast<CFullPage&>(page.Page()).texts[kLayoutEnglish].market = c.market;
    EXPECT_EQ(page.IsCommandEnabled(View::kCmdOddLots), c.session) << c.file;
    EXPECT_EQ(page.IsCommandEnabled(View::kCmdAuctionSession), c.session) << c.file;
    EXPECT_EQ(page.IsCommandEnabled(View::kCmdTradePage), c.trade) << c.file;
    for (int always : {View::kCmdViewChart, View::kCmdSwitchBroker, View::kCmdStockFilter, View::kCmdAHDiff,
                       View::kCmdStockSelection})
      EXPECT_TRUE(page.IsCommandEnabled(always)) << always;
    // Not in edit mode: the layout commands are off.
    for (int edit : {int{kCmdEditLanguage}, int{View::kCmdGridSettings}, int{View::kCmdColours}})
      EXPECT_FALSE(page.IsCommandEnabled(edit)) << edit;
    EXPECT_FALSE(page.IsCommandEnabled(View::kCmdRelatedFirst)) << "no related pages";
  }
}

TEST_F(FullPageCommandsTest, ARightClickOnANumberedItemMakesTheSymbolAHongKongCode) {
  Load("quote.fpg", "HK");
  auto* item = dynamic_cast<CGadgetItemObj*>(Obj(2));
  ASSERT_NE(item, nullptr);
  const QPoint inside = testsupport::CentreOnWindow(view, item->GetRect());
  // The recorded lines are not read here, but each right click below opens the menu, and the
  // capture answers it without a choice.
  MenuCapture menu(view);
  // The hovered code is set by hand in place of a mouse move. A numeric code gets an H in front,
  // so "5" becomes "H5", while "ABC" below is taken as it is.
  item->m_hoveredCode = "5";
  RightClick(&view, inside);
  EXPECT_EQ(view.GetSymbol(), "H5");
  item->m_hoveredCode = "ABC";
  RightClick(&view, inside);
  EXPECT_EQ(view.GetSymbol(), "ABC");
  // A symbol display with no code under the mouse takes its entry's symbol.
  item->m_hoveredCode.clear();
  item->m_itemCode = "L175";
  // The item names its controlling entry, and the symbol is looked up there: object 0 holds "700",
  // which becomes "H700" by the same rule as a hovered number.
  item->m_controlSymbol = "Entry";
  dynamic_cast<CGadgetSymbolObj*>(Obj(0))->m_actionSymbol = "700";
  RightClick(&view, inside);
  EXPECT_EQ(view.GetSymbol(), "H700");
}

TEST_F(FullPageCommandsTest, CtrlBSwitchesOnlyTheChoiceOfTheInterfaceLanguage) {
  Load("quote.fpg", "HK");
  // A reference to the live page, so every later check sees the value after the latest key press.
  const auto& page = view.Page();
  ASSERT_EQ(page.showBroker[kLayoutEnglish], 1);
  ASSERT_EQ(page.showBroker[kLayoutChinese], 1);
  QKeyEvent ctrlB(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier);
  QCoreApplication::sendEvent(&view, &ctrlB);
  EXPECT_EQ(page.showBroker[kLayoutEnglish], 0);
  EXPECT_EQ(page.showBroker[kLayoutChinese], 1);
  EXPECT_FALSE(view.GadgetSite().ShowsBrokerNames());
  {
    UiLanguageScope chinese(2);
    // The new language reaches the view here. The Chinese flag is still 1, so broker names show
    // again although the English flag was just cleared.
    view.ApplyLanguage();
    EXPECT_TRUE(view.GadgetSite().ShowsBrokerNames()) << "the Chinese choice shows";
    QCoreApplication::sendEvent(&view, &ctrlB);
    EXPECT_EQ(page.showBroker[kLayoutChinese], 0);
    EXPECT_EQ(page.showBroker[kLayoutEnglish], 0);
  }
  // The language scope has ended, so the interface is English again, but the view has not been
  // told and still has the Chinese layout current. The key must change the English flag even so.
  QCoreApplication::sendEvent(&view, &ctrlB);
  EXPECT_EQ(page.showBroker[kLayoutEnglish], 1) << "Ctrl+B follows the interface language";
  view.ApplyLanguage();
  EXPECT_TRUE(view.GadgetSite().ShowsBrokerNames());
  EXPECT_EQ(page.showBroker[kLayoutChinese], 0);
}

TEST_F(FullPageCommandsTest, ApplyLanguageSwitchesTheLayoutAndDropsTheDialogsOnlyOnAChange) {
  Load("hkexs.fpg", "HK");
  view.OnOddLots();
  ASSERT_NE(view.SessionDialogs().OddLotDialog(), nullptr);
  EXPECT_TRUE(view.SessionDialogs().OddLotDialog()->isVisible());
  EXPECT_EQ(view.SessionDialogs().OddLotDialog()->windowTitle(), QStringLiteral("Odd Lots - "));
  // Kept to prove that index 1 leads to a different object once the layout has changed.
  const CGadgetObj* english = Obj(1);
  view.ApplyLanguage();
  EXPECT_NE(view.SessionDialogs().OddLotDialog(), nullptr) << "the same language changes nothing";
  EXPECT_EQ(view.GadgetSite().CurrentLayout(), kLayoutEnglish);
  // Language 3 also selects the Chinese layout, as the checks below show, so the layout is not
  // simply the language number less one.
  UiLanguageScope chinese(3);
  view.ApplyLanguage();
  EXPECT_EQ(view.SessionDialogs().OddLotDialog(), nullptr);
  EXPECT_EQ(view.GadgetSite().CurrentLayout(), kLayoutChinese);
  EXPECT_NE(Obj(1), english);
  EXPECT_EQ(Obj(1), view.Page().objects[kLayoutChinese][1].get());
}

TEST(FullPageRelatedPages, APageOfTheSameDescriptionOpensFromThePopup) {
  testsupport::TempHome home;
  UiLanguageScope english(1);
  // The temporary stream is destroyed at the end of the statement, which writes out and closes the
  // file before the view looks for it.
  std::ofstream(home.Path() / "first.fpg", std::ios::binary) << SamplePageFile(2, "First");
  std::ofstream(home.Path() / "second.fpg", std::ios::binary) << SamplePageFile(4, "Second");
  View view;
  view.resize(800, 500);
  ASSERT_TRUE(view.OpenObjectPage(home.Path() / "first.fpg", true));
  view.TakeFileName("first.fpg");
  // An entry is the page's name, a tilde and its file name. The page that is open does not list
  // itself.
  ASSERT_EQ(view.Menu().RelatedPages(), std::vector<std::string>{"Second~second.fpg"});
  // The capture returns the first related entry, so the right click opens the other page before it
  // returns.
  MenuCapture menu(view, View::kCmdRelatedFirst);
  RightClick(&view, testsupport::PageToWindow(view, 600, 400));
  const size_t at = menu.IndexOf("[Related Fullpage");
  // Also fails when the pop-up is missing, because IndexOf then gives the size of the list.
  ASSERT_LT(at + 2, menu.lines.size());
  EXPECT_EQ(menu.lines[at + 1], "33700");
  EXPECT_EQ(view.GetPageFileName(), "second.fpg");
  EXPECT_EQ(view.Page().objects[view.GadgetSite().CurrentLayout()].size(), 4u);
  // The list is rebuilt for the page now shown, so it points back to the first one.
  EXPECT_EQ(view.Menu().RelatedPages(), std::vector<std::string>{"First~first.fpg"});
}

TEST(FullPageRelatedPages, ABrokenRelatedPageKeepsTheShownOne) {
  testsupport::TempHome home;
  UiLanguageScope english(1);
  std::ofstream(home.Path() / "first.fpg", std::ios::binary) << SamplePageFile(2, "First");
  std::string broken = SamplePageFile(4, "Second");
  // Half a file is still enough to be listed as a related page, but not to be loaded.
  broken.resize(broken.size() / 2);
  std::ofstream(home.Path() / "second.fpg", std::ios::binary) << broken;
  View view;
  ASSERT_TRUE(view.OpenObjectPage(home.Path() / "first.fpg", true));
  view.TakeFileName("first.fpg");
  ASSERT_EQ(view.Menu().RelatedPages().size(), 1u);
  // The result says that the index named an entry, not that the page loaded: it is true for the
  // broken file and false for index 1, past the single entry.
  EXPECT_TRUE(view.Menu().OpenRelatedPage(0));
  EXPECT_EQ(view.GetPageFileName(), "first.fpg");
  EXPECT_EQ(view.Page().objects[view.GadgetSite().CurrentLayout()].size(), 2u);
  EXPECT_FALSE(view.Menu().OpenRelatedPage(1)) << "past the list";
}

}  // namespace CV_TEST_NS

namespace CV_TEST_NS {

// The printed width of the sample page's first row of objects (page units
// 8 to 305) on paper 2048 pixels wide, measured along its middle.
int PrintedRowWidth(View& view, CGadgetSize pageSize) {
  const_cast<CFullPage&>(view.Page()).pageSize[view.GadgetSite().CurrentLayout()] = pageSize;
  // Twice 1024 by 768 in each direction, so a page mapped onto that size prints two pixels to the
  // unit.
  QImage paper(2048, 1536, QImage::Format_RGB32);
  paper.fill(Qt::white);
  {
    // The inner block ends the painter before the pixels are read.
    QPainter painter(&paper);
    view.OnPrint(painter, paper.rect(), 1);
  }
  int first = -1, last = -1;
  // Gives 18 * 1536 / 768 * 0.9 = 32.4, so pixel row 32. It depends on the paper alone and stays
  // the same for every page size.
  const int row = static_cast<int>(18.0 * paper.height() / 768 * 0.9);
  // The left half is enough: at the largest scale tried, 2048 / 640 = 3.2, the row ends near 305 *
  // 3.2 = 976, below 1024.
  for (int x = 0; x < paper.width() / 2; ++x)
    if (paper.pixel(x, row) != 0xFFFFFFFFu) {
      if (first < 0) first = x;
      // Moves on with each inked pixel, so white gaps between the objects count towards the width.
      // Both ends are included, and a blank row gives 0.
      last = x;
    }
  return first < 0 ? 0 : last - first + 1;
}

TEST_F(FullPageCommandsTest, PrintedObjectPagesMapOntoTheLogicalSizeOfTheirWidth) {
  Load("quote.fpg", "HK");
  // 297 units over 1024, 800 and (a 900-unit page fitted whole) 900.
  EXPECT_NEAR(PrintedRowWidth(view, {1024, 700}), 297 * 2048 / 1024, 6);
  // A page 760 units wide is mapped as if it were 800, giving 760 pixels. Fitted to its own width
  // it would give about 800, far outside the tolerance of 6.
  EXPECT_NEAR(PrintedRowWidth(view, {760, 500}), 297 * 2048 / 800, 6);
  // The integer division gives 675 pixels here and 950 for the 640-unit page below.
  EXPECT_NEAR(PrintedRowWidth(view, {900, 600}), 297 * 2048 / 900, 6);
  EXPECT_NEAR(PrintedRowWidth(view, {640, 400}), 297 * 2048 / 640, 6);
}

}  // namespace CV_TEST_NS

namespace CV_TEST_NS {

TEST_F(FullPageCommandsTest, StockSelectionAsksForAConnectionThenForTheMarketsSignalFile) {
  // A fresh program folder, so a signal file left by anything else cannot end the waiting early.
  testsupport::TempHome home;
  Load("quote.fpg", "HK");
  auto& prompts = testsupport::RecordingPrompts::Current();
  prompts.messages.clear();
  {
    testsupport::ConnectedScope offline(view, false);
    // The command counts as handled even though it is refused; the refusal shows in the message
    // and in the missing dialog.
    ASSERT_TRUE(view.OnCommand(View::kCmdStockSelection));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Please connect first !"));
    EXPECT_EQ(view.SessionDialogs().StockSelectionDialog(), nullptr);
  }
  testsupport::ConnectedScope online(view, true);
  // No signal file in the program folder yet: the dialog waits for it.
  ASSERT_TRUE(view.OnCommand(View::kCmdStockSelection));
  CStockSelectionDlg* dialog = view.SessionDialogs().StockSelectionDialog();
  ASSERT_NE(dialog, nullptr);
  // The file name is derived from the page's market, HK in this case.
  EXPECT_EQ(dialog->m_strSignalFile, "hkse_signal.dat");
  EXPECT_EQ(dialog->m_strPageFile, "quote.fpg");
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(dialog->IsEnabled());
  EXPECT_TRUE(dialog->IsDownloadTimerActive());

  // A market without signals leaves the dialog closed and says so.
  const_cast<CFullPage&>(view.Page()).texts[kLayoutEnglish].market = "LME";
  // Cleared so that the name left by the HK request cannot pass for a new one: if the command
  // filled it in for LME, the next check would fail.
  dialog->m_strSignalFile.clear();
  ASSERT_TRUE(view.OnCommand(View::kCmdStockSelection));
  EXPECT_EQ(dialog->m_strSignalFile, "");
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(prompts.messages.size(), 1u);
}

}  // namespace CV_TEST_NS

namespace CV_TEST_NS {

TEST_F(FullPageCommandsTest, TheSessionDialogsFollowThePagesActivation) {
  Load("hkexs.fpg", "HK");
  // A Qt child widget is visible only while its parents are, so the page itself has to be shown
  // first.
  view.show();
  view.OnAuctionSession();
  view.OnOddLots();
  ASSERT_NE(view.SessionDialogs().AuctionDialog(), nullptr);
  ASSERT_NE(view.SessionDialogs().OddLotDialog(), nullptr);
  EXPECT_TRUE(view.SessionDialogs().AuctionDialog()->isVisible());
  EXPECT_EQ(view.SessionDialogs().AuctionDialog()->windowTitle(), QStringLiteral("CAS/VCM/POS - "));
  // Another pane of the frame takes the activation: both wait, though the
  // page stays on screen beside it.
  CCorvantiView other;
  // The arguments are whether the view gains the activation, the view that gets it and the view
  // that loses it. The call back below swaps the last two.
  view.OnActivateView(false, &other, &view);
  EXPECT_TRUE(view.isVisible());
  EXPECT_FALSE(view.SessionDialogs().AuctionDialog()->isVisible());
  EXPECT_FALSE(view.SessionDialogs().OddLotDialog()->isVisible());
  view.OnActivateView(true, &view, &other);
  EXPECT_TRUE(view.SessionDialogs().AuctionDialog()->isVisible());
  EXPECT_TRUE(view.SessionDialogs().OddLotDialog()->isVisible());
  // Closed by the user, it stays closed until the page opens it again.
  view.SessionDialogs().AuctionDialog()->reject();
  // One trip away and back. The view has to tell a dialog it hid itself from one the user closed,
  // or both would reappear.
  view.OnActivateView(false, &other, &view);
  view.OnActivateView(true, &view, &other);
  EXPECT_FALSE(view.SessionDialogs().AuctionDialog()->isVisible());
  EXPECT_TRUE(view.SessionDialogs().OddLotDialog()->isVisible());
  view.OnAuctionSession();
  EXPECT_TRUE(view.SessionDialogs().AuctionDialog()->isVisible());
  EXPECT_EQ(view.SessionDialogs().AuctionDialog()->windowTitle(), QStringLiteral("CAS/VCM/POS-"))
      << "an open dialog's caption";
}

}  // namespace CV_TEST_NS

namespace CV_TEST_NS {

TEST_F(FullPageCommandsTest, ChineseVersionEditsTheOtherLayoutUntilEditModeEnds) {
  Load("quote.fpg", "HK");
  view.OnCommandEditMode();
  ASSERT_TRUE(view.IsPageEditMode());
  ASSERT_TRUE(view.IsCommandEnabled(kCmdEditLanguage));
  EXPECT_FALSE(view.IsCommandChecked(kCmdEditLanguage));
  EXPECT_FALSE(view.IsCommandEnabled(View::kCmdColours));
  EXPECT_FALSE(view.IsCommandEnabled(View::kCmdFonts));
  EXPECT_FALSE(view.IsCommandEnabled(View::kCmdProperties));
  EXPECT_TRUE(view.IsCommandEnabled(View::kCmdGridSettings));

  // The command is a toggle: each call moves editing to the other layout, and its check mark
  // stands for the Chinese one.
  ASSERT_TRUE(view.OnCommand(kCmdEditLanguage));
  EXPECT_EQ(view.GadgetSite().CurrentLayout(), kLayoutChinese);
  EXPECT_TRUE(view.IsCommandChecked(kCmdEditLanguage));
  // The editor works directly on the layout's own object list, so after a switch it must point at
  // the other list or edits would land in the wrong layout.
  EXPECT_EQ(view.Editing().Editor()->GetObjects(), &view.Page().objects[kLayoutChinese]);
  // A drag-free edit of the Chinese layout: delete its first caption.
  view.Editing().Editor()->SelectLayoutObject(view.Page().objects[kLayoutChinese][1].get(), false);
  view.Editing().Editor()->DeleteSelection();
  // One of six objects is gone from the Chinese list, while the English list keeps all six.
  EXPECT_EQ(view.Page().objects[kLayoutChinese].size(), 5u);
  EXPECT_EQ(view.Page().objects[kLayoutEnglish].size(), 6u);

  ASSERT_TRUE(view.OnCommand(kCmdEditLanguage));
  EXPECT_EQ(view.GadgetSite().CurrentLayout(), kLayoutEnglish);
  // The deletion above left something to undo, so this also proves that switching layouts drops
  // the history.
  EXPECT_FALSE(view.Editing().Editor()->CanUndo()) << "the other layout's history is not replayed here";
  // Goes back to the Chinese layout so that leaving edit mode has something to restore; from the
  // English one the last check would pass without any work.
  view.OnCommand(kCmdEditLanguage);
  view.OnCommandEditMode();
  EXPECT_EQ(view.GadgetSite().CurrentLayout(), kLayoutEnglish) << "run mode shows the interface language's layout";
}

}  // namespace CV_TEST_NS

namespace CV_TEST_NS {

TEST(FullPageGadgetSettings, TheHitGadgetIsForgottenWithItsPage) {
  // One layout: a caption, a symbol entry on HSBC and its last price.
  constexpr const char* kText =
      "!@#$&*FullPage 8 0 15 0 0 0 0 0 0 0 20 60\r\n"
      "99 x Quotes\r\n"
      "2 2 3 10 0 15 Last price\r\n"
      "0 4 3 6 0 15 0 1 Code * 00005 _ 0 0 0 0\r\n"
      "1 4 12 10 0 15 2 0 133 9 12 Code 0 0 0 0\r\n";
  View view;
  view.resize(600, 400);
  ASSERT_EQ(view.LoadTextPage(kText, "quotes.fpg", {}), 1);
  // Index 2 is the price item: the title record makes no gadget, so the caption and the entry take
  // 0 and 1. Normalising puts left before right and top before bottom, so one pixel in from the
  // corner lies inside.
  const CGadgetRect r = view.Page().gadgets[0][2]->GetDeviceRect().Normalized();
  // The call also remembers what it found, and the settings command is enabled by that memory. A
  // miss clears it again.
  EXPECT_EQ(view.HitGadget(r.left + 1, r.top + 1), view.Page().gadgets[0][2].get());
  EXPECT_TRUE(view.IsCommandEnabled(kCmdGadgetSettings));
  EXPECT_EQ(view.HitGadget(r.right + 400, r.bottom + 300), nullptr);
  EXPECT_FALSE(view.IsCommandEnabled(kCmdGadgetSettings)) << "nothing under the last right click";

  // Hit once more so that a gadget is remembered when its page is replaced. The gadget belongs to
  // the old page, and a pointer kept past the load would lead to an object that is no longer on
  // the page.
  view.HitGadget(r.left + 1, r.top + 1);
  ASSERT_TRUE(view.LoadObjectPageBytes(SamplePageFile(2), "other.fpg", ""));
  EXPECT_EQ(view.Menu().GetHitGadget(), nullptr);
  EXPECT_FALSE(view.IsCommandEnabled(kCmdGadgetSettings));
}

}  // namespace CV_TEST_NS
