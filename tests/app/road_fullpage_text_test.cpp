// The road of the network's text pages: Open File (the View bar) of a text
// ".fpg" shows it as a window-gadget page with the server's last price of
// its symbol entry's code, following the updates; its tool bar buttons zoom it and
// step its font; Print puts it on paper (a PDF here); the server is asked
// once about a newer copy of the page. Ctrl+Alt+E puts an
// object page into edit mode with the Edit menu, and takes it out again.
#include <gtest/gtest.h>

#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <fstream>

#include "pages/fullpage/item_gadget.h"
#include "pages/fullpage/text_page.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "road_fixture.h"
#include "shell/ui/frame/draw_tool_bar.h"
#include "support/fullpage_sample.h"

namespace CV_TEST_NS {

class FullPageTextRoadTest : public roadtest::ProgramTest {
 protected:
  static constexpr const char* kPage = testsupport::kLastPriceTextPage;

  void StartWithTextPage() {
    std::ofstream(home->Path() / "textquotes.fpg", std::ios::binary) << kPage;
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ASSERT_TRUE(WaitOnline());
  }

  // The item's value is drawn on the fill its colour code names (15 white,
  // 12 while it shows an update) in pixels that differ from that fill.
  static void ExpectValueReadable(CCorvantiViewFullpage& page, const CItemGadget& item) {
    const bool updated = item.m_updated != 0;
    const QImage shot = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const GadgetColor code = TextColorFromCode(updated ? 12 : 15);
    const QRgb fill = qRgb(static_cast<int>(code & 0xFF), static_cast<int>((code >> 8) & 0xFF),
                           static_cast<int>((code >> 16) & 0xFF));
    const CGadgetRect& r = item.m_drawRect;
    ASSERT_TRUE(shot.rect().contains(QRect(r.left, r.top, r.Width(), r.Height())));
    EXPECT_EQ(shot.pixel(r.left, r.top), fill) << "updated " << updated;
    EXPECT_EQ(shot.pixel(r.right - 1, r.bottom - 1), fill) << "updated " << updated;
    int text = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) text += shot.pixel(x, y) != fill ? 1 : 0;
    EXPECT_GT(text, 10) << "no text pixels on the fill";
    EXPECT_LT(text, r.Width() * r.Height() / 2) << "the value is a block";
  }

  // How many times the server was asked about the page file `name`.
  int ServerFileChecks(const std::string& name) {
    std::ifstream log(home->Path() / "server.log");
    int checks = 0;
    for (std::string line; std::getline(log, line);)
      checks += line.find("file check '") != std::string::npos && line.find(name + "'") != std::string::npos ? 1 : 0;
    return checks;
  }

  CCorvantiViewFullpage* OpenTextPage() {
    QAction* open = ToolBarButton(10806);
    if (open == nullptr) return nullptr;
    Prompts().fileAnswer = {QString::fromStdString((home->Path() / "textquotes.fpg").string())};
    open->trigger();
    CCorvantiViewFullpage* page = nullptr;
    Until([&] { return (page = dynamic_cast<CCorvantiViewFullpage*>(ActiveView())) != nullptr; });
    return page;
  }
};

TEST_F(FullPageTextRoadTest, OpenFileShowsATextPageThatZoomsStepsItsFontAndPrints) {
  ASSERT_NO_FATAL_FAILURE(StartWithTextPage());
  CCorvantiViewFullpage* page = OpenTextPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetPageFileName(), "textquotes.fpg");
  EXPECT_FALSE(page->Page().IsObjectPage());
  EXPECT_EQ(page->Page().texts[0].title, "Quotes");
  ASSERT_EQ(page->Page().gadgets[0].size(), 3u);
  EXPECT_EQ(page->Page().gadgets[0][0]->GetProperty("Label"), "Last price");
  // The entry's code is asked for and its item shows the server's last
  // price, then follows it.
  CGadgetProperties& last = *page->Page().gadgets[0][2];
  ASSERT_TRUE(Until([&] { return !last.GetProperty("Value").empty(); }, 20000)) << "no price";
  const std::string first = last.GetProperty("Value");
  EXPECT_TRUE(Until([&] { return last.GetProperty("Value") != first; }, 30000)) << "not live: " << first;
  const QImage shot(QString::fromStdString(testsupport::GrabToPng(*page, "road_fullpage_text_open")));
  ASSERT_FALSE(shot.isNull());
  ExpectValueReadable(*page, dynamic_cast<CItemGadget&>(last));
  // The page has no version: opening it asked the server about a newer
  // copy, once.
  EXPECT_EQ(ServerFileChecks("textquotes.fpg"), 1);

  // The View bar's zoom and font buttons.
  QAction* zoomIn = ToolBarButton(10656);
  QAction* zoomOut = ToolBarButton(10655);
  QAction* larger = ToolBarButton(10658);
  ASSERT_NE(zoomIn, nullptr);
  ASSERT_NE(zoomOut, nullptr);
  ASSERT_NE(larger, nullptr);
  EXPECT_EQ(page->Page().zoomPercent, 110);
  zoomIn->trigger();
  EXPECT_EQ(page->Page().zoomPercent, 115);
  EXPECT_EQ(page->GetViewMode(), 1);
  zoomOut->trigger();
  zoomOut->trigger();
  EXPECT_EQ(page->Page().zoomPercent, 105);
  larger->trigger();
  EXPECT_EQ(page->Page().fontStep, 1);
  testsupport::GrabToPng(*page, "road_fullpage_text_zoomed");

  // Print (the View bar) to a PDF.
  const std::filesystem::path pdf = home->Path() / "textpage.pdf";
  PrintToPdf(pdf.string());
  QAction* print = ToolBarButton(57607);
  ASSERT_NE(print, nullptr);
  print->trigger();
  ASSERT_TRUE(Until([&] { return std::filesystem::exists(pdf); }));
  EXPECT_EQ(testsupport::PdfPageCount(pdf.string()), 1);
  EXPECT_TRUE(Prompts().messages.empty());
}

TEST_F(FullPageTextRoadTest, CtrlAltEEditsAnObjectPageAloneInItsTab) {
  std::ofstream(home->Path() / "objects.fpg", std::ios::binary) << testsupport::SamplePageFile(4, "Objects");
  ASSERT_NO_FATAL_FAILURE(StartWithTextPage());
  auto editMenuShown = [&] {
    for (QAction* a : Frame().menuBar()->actions())
      if (a->menu() && a->text() == QStringLiteral("&Edit")) return true;
    return false;
  };
  auto pressCtrlAltE = [](QWidget* target) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    target->setFocus();
    QCoreApplication::sendEvent(target, &key);
    QCoreApplication::processEvents();
  };

  // A text page has no edit mode: the status bar says so.
  CCorvantiViewFullpage* text = OpenTextPage();
  ASSERT_NE(text, nullptr);
  text->OnCommand(kCmdAllowEditing);
  EXPECT_FALSE(text->IsPageEditMode());
  EXPECT_FALSE(editMenuShown());
  EXPECT_NE(Frame().statusBar()->currentMessage().indexOf(QStringLiteral("no layout objects to edit")), -1);

  ASSERT_TRUE(Child()->OpenPageFile("objects.fpg", ""));
  CCorvantiViewFullpage* page = nullptr;
  ASSERT_TRUE(Until([&] {
    page = dynamic_cast<CCorvantiViewFullpage*>(ActiveView());
    return page != nullptr && page->Page().IsObjectPage();
  }));
  const int menus = static_cast<int>(Frame().menuBar()->actions().size());
  pressCtrlAltE(page);
  ASSERT_TRUE(page->IsPageEditMode());
  ASSERT_NE(page->Editing().GetEditMenu(), nullptr);
  EXPECT_EQ(Frame().menuBar()->actions().at(1)->menu(), page->Editing().GetEditMenu());
  QStringList entries;
  for (QAction* a : page->Editing().GetEditMenu()->actions())
    if (!a->isSeparator()) entries << a->text().remove(QLatin1Char('&'));
  EXPECT_EQ(entries, (QStringList{"Undo", "Redo", "Cut", "Copy", "Paste", "Browse"}));
  EXPECT_EQ(page->Page().zoomPercent, 100);

  // Twice: edit mode ends and the menu bar is as it was.
  pressCtrlAltE(page);
  EXPECT_FALSE(page->IsPageEditMode());
  EXPECT_EQ(page->Editing().GetEditMenu(), nullptr);
  EXPECT_FALSE(editMenuShown());
  EXPECT_EQ(static_cast<int>(Frame().menuBar()->actions().size()), menus);
}

}  // namespace CV_TEST_NS
