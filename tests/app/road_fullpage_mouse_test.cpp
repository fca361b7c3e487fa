// The road of the item gadgets' mouse on a text page opened from the View
// bar: a click on a broker cell enters its number (".568") into the page's
// symbol entry, a click on a code of a paged list enters the code and the
// page follows it, and the right click shows the item menu. The Edit menu
// of an edited object page opens the object browser.
#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "pages/fullpage/item_gadget.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/symbol_gadget.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage/ui/gadget_browser.h"
#include "pages/fullpage/ui/item_gadget_mouse.h"
#include "road_fixture.h"
#include "shell/ui/bars/tool_tip_wnd.h"
#include "support/fullpage_sample.h"
#include "support/modal_answer.h"

namespace CV_TEST_NS {

class FullPageMouseRoadTest : public roadtest::ProgramTest {
 protected:
  // 20 rows by 60 columns: a symbol entry on HSBC, its last price, a broker
  // queue and a paged code list of two rows (neither bound to an item: the
  // test gives them the values a feed would).
  static constexpr const char* kPage =
      "!@#$&*FullPage 8 0 15 0 0 0 0 0 0 0 20 60\r\n"
      "99 x Brokers\r\n"
      "0 4 3 6 0 15 0 1 Code * 00005 _ 0 0 0 0\r\n"
      "1 4 12 10 0 15 2 0 133 9 12 Code 0 0 0 0\r\n"
      "1 6 3 40 0 15 0 9 0 9 12 _ 1 0 0 0\r\n"
      "1 8 3 40 0 15 0 9 0 9 12 _ 0 2 0 2\r\n";

  CCorvantiViewFullpage* OpenMousePage() {
    std::ofstream(home->Path() / "brokers.fpg", std::ios::binary) << kPage;
    QAction* open = ToolBarButton(10806);
    if (open == nullptr) return nullptr;
    Prompts().fileAnswer = {QString::fromStdString((home->Path() / "brokers.fpg").string())};
    open->trigger();
    CCorvantiViewFullpage* page = nullptr;
    Until([&] { return (page = dynamic_cast<CCorvantiViewFullpage*>(ActiveView())) != nullptr; });
    return page;
  }

  // An object page with a symbol entry on HSBC and one item without a field
  // of its own, opened once the program is online.
  void OpenCodesPage(CCorvantiViewFullpage*& page) {
    const std::string bytes = testsupport::QuotePageBytes("00005", {""}, "Codes");
    std::ofstream(home->Path() / "codes.fpg", std::ios::binary) << bytes;
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ASSERT_TRUE(WaitOnline());
    ASSERT_TRUE(Child()->OpenPageFile("codes.fpg", ""));
    ASSERT_TRUE(Until([&] {
      page = dynamic_cast<CCorvantiViewFullpage*>(ActiveView());
      return page != nullptr && page->Page().IsObjectPage();
    }));
  }

  static CItemGadget* Item(CCorvantiViewFullpage& page, size_t index) {
    return dynamic_cast<CItemGadget*>(page.Page().gadgets[0].at(index).get());
  }

  // The item's mouse area once the page has drawn the value: where it is
  // on the page (empty when it does not take the mouse).
  QRect MouseArea(CCorvantiViewFullpage& page, CItemGadget& item) {
    page.repaint();
    auto* window = dynamic_cast<CItemGadgetWindow*>(item.GetWindow());
    if (window == nullptr || !Until([&] { return window->IsShown(); })) return {};
    return window->Rect();
  }

  static void Mouse(QWidget& widget, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
  }
  // The mouse as the user moves it over the page (the window system's
  // road: Qt picks what is under the point).
  static void UserMouse(QWidget& page, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    testsupport::SendWindowMouse(page, type, button, at);
  }
};

TEST_F(FullPageMouseRoadTest, ClickingABrokerCellOrACodeEntersItAndThePageFollows) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  CCorvantiViewFullpage* page = OpenMousePage();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Page().gadgets[0].size(), 4u);
  auto* symbol = dynamic_cast<CSymbolGadget*>(page->Page().gadgets[0][0].get());
  CItemGadget* last = Item(*page, 1);
  CItemGadget* brokers = Item(*page, 2);
  CItemGadget* codes = Item(*page, 3);
  ASSERT_TRUE(symbol && last && brokers && codes);
  ASSERT_TRUE(Until([&] { return !last->GetProperty("Value").empty(); }, 20000)) << "no price of 00005";

  // A broker queue: the third cell holds broker 568.
  brokers->SetValue("1234 5678 0568 0001 ");
  const QRect brokerArea = MouseArea(*page, *brokers);
  ASSERT_FALSE(brokerArea.isEmpty());
  const QPoint third =
      brokerArea.topLeft() + QPoint(2 * brokerArea.width() / 4 + brokers->m_numberWidth / 2, brokerArea.height() / 2);
  UserMouse(*page, QEvent::MouseMove, Qt::NoButton, third);
  EXPECT_TRUE(page->GadgetSite().HasGadgetTip());
  EXPECT_EQ(testsupport::CursorShownAt(*page, third), Qt::PointingHandCursor);
  UserMouse(*page, QEvent::MouseButtonPress, Qt::LeftButton, third);
  UserMouse(*page, QEvent::MouseButtonRelease, Qt::LeftButton, third);
  EXPECT_EQ(symbol->GetProperty("Value"), ".568");
  testsupport::GrabToPng(*page, "road_fullpage_mouse_broker");

  // A paged list of codes: a click on 00700 enters it and the page's last
  // price follows Tencent (380.0 and about, against HSBC's 62.50).
  codes->SetValue("00700,00001,");
  ASSERT_FALSE(MouseArea(*page, *codes).isEmpty());
  ASSERT_FALSE(codes->m_rowRects.empty());
  ASSERT_EQ(codes->m_rowTexts.front(), "00700");
  const CGadgetRect& entry = codes->m_rowRects.front();
  const QPoint over((entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2);
  UserMouse(*page, QEvent::MouseMove, Qt::NoButton, over);
  UserMouse(*page, QEvent::MouseButtonPress, Qt::LeftButton, over);
  UserMouse(*page, QEvent::MouseButtonRelease, Qt::LeftButton, over);
  EXPECT_EQ(symbol->GetProperty("Value"), "00700");
  EXPECT_TRUE(Until([&] { return std::atof(last->GetProperty("Value").c_str()) > 200; }, 20000))
      << "the page did not follow: " << last->GetProperty("Value");

  // The right click: the item menu, the view's symbol the code under the
  // mouse with the H in front.
  std::vector<std::string> entries;
  ViewHost().execMenu = [&](QMenu& menu, const QPoint&) -> QAction* {
    for (QAction* a : menu.actions()) entries.push_back(a->text().toStdString());
    return nullptr;
  };
  UserMouse(*page, QEvent::MouseButtonPress, Qt::RightButton, over);
  UserMouse(*page, QEvent::MouseButtonRelease, Qt::RightButton, over);
  ViewHost().execMenu = nullptr;
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front(), "&View Chart");
  EXPECT_EQ(page->Menu().GetContextGadget(), codes);
  EXPECT_EQ(page->GetSymbol().substr(0, 6), "H00700");
}

// The broker names an open page shows follow the tables the network sends:
// started without the network, the page names broker 1010 from old copies
// in the program folder; once connected it shows the name of the copy the
// login brought, not the old one until the next start.
TEST_F(FullPageMouseRoadTest, TheBrokerNamesTheLoginBringsReachAnOpenPage) {
  const auto oldCopy = [&](const char* name, const std::string& text) {
    const std::filesystem::path path = home->Path() / name;
    std::ofstream(path, std::ios::binary) << text;
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(24 * 365 * 20));
  };
  oldCopy("broker_e.txt", "1010/3 Old Name Brokers\r\n");
  oldCopy("broker_c.txt", "1010/3 \xA4\x40\xA4\x40\r\n");
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(false));
  CCorvantiViewFullpage* page = OpenMousePage();
  ASSERT_NE(page, nullptr);
  CItemGadget* brokers = Item(*page, 2);
  ASSERT_NE(brokers, nullptr);
  // Names in place of the numbers, as the page's menu switches them.
  if (!page->GadgetSite().ShowsBrokerNames()) {
    ASSERT_TRUE(ChooseFromContextMenuAt(page, {page->width() - 20, page->height() - 20},
                                        QStringLiteral("Switch Broker Number/Name")));
  }
  ASSERT_TRUE(page->GadgetSite().ShowsBrokerNames());
  brokers->SetValue("1010 1020 ");
  // The names in the cells as the page draws them, English or Chinese.
  const auto shows = [&](const std::string& english, const std::string& chinese) {
    page->repaint();
    const std::string& shown = brokers->GetShownText();
    return shown.find(english) != std::string::npos || shown.find(chinese) != std::string::npos;
  };
  ASSERT_TRUE(Until([&] { return shows("Old Name Brokers", "\xA4\x40\xA4\x40"); })) << brokers->GetShownText();

  QAction* connect = ActionByText(MenuBarMenu(QStringLiteral("File")), QStringLiteral("Connect to network"));
  ASSERT_NE(connect, nullptr);
  connect->trigger();
  ASSERT_TRUE(WaitOnline());
  const auto installed = [&] {
    std::ifstream file(home->Path() / "broker_e.txt");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return text.find("Yangtze") != std::string::npos;
  };
  ASSERT_TRUE(Until(installed, 15000)) << "the login brought no broker names";
  // The server's names: 1010 is Yangtze Securities (cut to the cell).
  EXPECT_TRUE(Until([&] { return shows("Yangtze Securities", "\xAA\xF8\xA6\xBF\xC3\xD2\xA8\xE9"); }, 15000))
      << brokers->GetShownText();
  testsupport::GrabToPng(*page, "road_fullpage_broker_names");
}

TEST_F(FullPageMouseRoadTest, TheEditMenuBrowsesTheObjectsOfAnEditedPage) {
  std::ofstream(home->Path() / "objects.fpg", std::ios::binary) << testsupport::SamplePageFile(4, "Objects");
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  ASSERT_TRUE(Child()->OpenPageFile("objects.fpg", ""));
  CCorvantiViewFullpage* page = nullptr;
  ASSERT_TRUE(Until([&] {
    page = dynamic_cast<CCorvantiViewFullpage*>(ActiveView());
    return page != nullptr && page->Page().IsObjectPage();
  }));
  QKeyEvent key(QEvent::KeyPress, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
  page->setFocus();
  QCoreApplication::sendEvent(page, &key);
  ASSERT_TRUE(page->IsPageEditMode());
  ASSERT_NE(page->Editing().GetEditMenu(), nullptr);
  QAction* browse = nullptr;
  for (QAction* a : page->Editing().GetEditMenu()->actions())
    if (a->text() == QStringLiteral("&Browse")) browse = a;
  ASSERT_NE(browse, nullptr);
  std::vector<std::string> lines;
  testsupport::OnNextDialog<CGadgetBrowserDlg> answer([&](CGadgetBrowserDlg& dialog) {
    for (int i = 0; i < dialog.List()->count(); ++i) lines.push_back(dialog.List()->item(i)->text().toStdString());
    dialog.accept();
  });
  browse->trigger();
  ASSERT_TRUE(answer.Answered());
  ASSERT_EQ(lines.size(), page->Page().objects[0].size());
  for (const std::string& line : lines) EXPECT_NE(line.find(" Object <"), std::string::npos) << line;
}

// An object page whose Symbol item lists codes (not bound to a field: the
// test gives it the text a feed would). The mouse resting on a code shows
// its tip; the click enters the code.
TEST_F(FullPageMouseRoadTest, AnItemObjectTipsTheCodeUnderTheMouseAndTheClickEntersIt) {
  CCorvantiViewFullpage* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenCodesPage(page));
  const auto& objects = page->Page().objects[page->GadgetSite().CurrentLayout()];
  ASSERT_EQ(objects.size(), 2u);
  auto* entry = dynamic_cast<CGadgetSymbolObj*>(objects[0].get());
  auto* codes = dynamic_cast<CGadgetItemObj*>(objects[1].get());
  ASSERT_TRUE(entry && codes);
  codes->SetItemType(CGadgetItemObj::kTypeSymbol);
  ASSERT_TRUE(Until([&] { return page->GetSymbol().find("00005") != std::string::npos; }, 10000)) << page->GetSymbol();
  codes->SetText("00700 00005");
  page->repaint();

  // "00700" fills the first 5 of 20 cells (9 or 10 units each).
  const CGadgetPoint over = page->PageToDevicePoint({8 + 22, 50});
  Mouse(*page, QEvent::MouseMove, Qt::NoButton, QPoint(over.x, over.y));
  EXPECT_TRUE(page->GadgetSite().HasGadgetTip());
  EXPECT_EQ(codes->m_hoveredCode, "700");
  EXPECT_EQ(page->cursor().shape(), Qt::PointingHandCursor);
  ASSERT_NE(Frame().ToolTip(), nullptr);
  const framebars::CToolTipState& tip = Frame().ToolTip()->State();
  EXPECT_TRUE(tip.IsShown());
  EXPECT_EQ(tip.GetText().rfind("00700 ", 0), 0u) << tip.GetText();
  Frame().ToolTip()->LayOutNow();
  testsupport::GrabToPng(Frame(), "road_fullpage_object_tip");

  Mouse(*page, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(over.x, over.y));
  Mouse(*page, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(over.x, over.y));
  EXPECT_EQ(entry->GetText(), "700");
  EXPECT_TRUE(Until([&] { return page->GetSymbol().find("700") != std::string::npos; }, 10000))
      << "the page did not follow: " << page->GetSymbol();

  // Off the item the tip goes.
  const CGadgetPoint away = page->PageToDevicePoint({600, 300});
  Mouse(*page, QEvent::MouseMove, Qt::NoButton, QPoint(away.x, away.y));
  EXPECT_FALSE(page->GadgetSite().HasGadgetTip());
  EXPECT_FALSE(tip.IsShown());
  EXPECT_EQ(page->cursor().shape(), Qt::ArrowCursor);
}

// The tip stands where the mouse is in the main window, wherever the window
// stands on the screen: the tip is a child of the window and takes the
// window's own coordinates.
TEST_F(FullPageMouseRoadTest, AnItemObjectTipStandsByTheMouseWhereverTheMainWindowIs) {
  CCorvantiViewFullpage* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenCodesPage(page));
  const auto& objects = page->Page().objects[page->GadgetSite().CurrentLayout()];
  ASSERT_EQ(objects.size(), 2u);
  auto* codes = dynamic_cast<CGadgetItemObj*>(objects[1].get());
  ASSERT_NE(codes, nullptr);
  codes->SetItemType(CGadgetItemObj::kTypeSymbol);
  ASSERT_TRUE(Until([&] { return page->GetSymbol().find("00005") != std::string::npos; }, 10000)) << page->GetSymbol();
  codes->SetText("00700 00005");
  page->repaint();
  ASSERT_NE(Frame().ToolTip(), nullptr);
  const framebars::CToolTipState& tip = Frame().ToolTip()->State();

  const CGadgetPoint over = page->PageToDevicePoint({8 + 22, 50});
  // The same hover with the window at two places on the screen (the mouse
  // a pixel along the second time, so the tip moves).
  std::vector<QPoint> fromMouse;
  Frame().showNormal();
  const QPoint start = Frame().mapToGlobal(QPoint(0, 0));
  for (const QPoint& moved : {QPoint(0, 0), QPoint(240, 160)}) {
    Frame().move(Frame().pos() + moved);
    ASSERT_TRUE(Until([&] { return Frame().mapToGlobal(QPoint(0, 0)) == start + moved; }))
        << Frame().mapToGlobal(QPoint(0, 0)).x() << "," << Frame().mapToGlobal(QPoint(0, 0)).y();
    const QPoint at(over.x + static_cast<int>(fromMouse.size()), over.y);
    Mouse(*page, QEvent::MouseMove, Qt::NoButton, at);
    ASSERT_TRUE(tip.IsShown());
    const QPoint anchor(tip.GetAnchor().x, tip.GetAnchor().y);
    const QPoint mouse = page->mapTo(&Frame(), at);
    fromMouse.push_back(anchor - mouse);
    // The tip shows inside the window, near the hovered code.
    Frame().ToolTip()->LayOutNow();
    const QRect shown = Frame().ToolTip()->geometry();
    EXPECT_TRUE(Frame().rect().contains(shown.topLeft())) << shown.x() << "," << shown.y();
    EXPECT_LE((shown.topLeft() - mouse).manhattanLength(), 80) << shown.x() << "," << shown.y();
  }
  EXPECT_EQ(fromMouse[1], fromMouse[0]) << "moved by the window's place on the screen: " << fromMouse[1].x() << ","
                                        << fromMouse[1].y() << " from the mouse, not " << fromMouse[0].x() << ","
                                        << fromMouse[0].y();
}

}  // namespace CV_TEST_NS
