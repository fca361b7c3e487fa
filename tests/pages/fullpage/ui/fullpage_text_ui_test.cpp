/*
 * Loads text-format pages into a view and checks how they are shown, zoomed, scrolled, printed and
 * copied; then draws single gadgets and works their property dialogs. Most checks compare device
 * rectangles or pixels with values worked out from the page's rows and columns, at 10 pixels a
 * column and 23 a row. The dialogs are modal and block the test, so a helper that is started
 * beforehand fills them in from a timer while they are open. Prompts are recorded instead of
 * shown.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <fstream>
#include <functional>

#include "pages/fullpage/fake_page.h"
#include "pages/fullpage/plain_gadgets.h"
#include "pages/fullpage/symbol_gadget.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage/ui/gadget_browser.h"
#include "pages/fullpage/ui/gadget_dc.h"
#include "pages/fullpage/ui/gadget_dialogs.h"
#include "shell/controls/bitmap_file.h"
#include "support/modal_answer.h"
#include "support/temp_home.h"
#include "support/view_host_fake.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using fullpage_fakes::FakePage;
using testsupport::GrabToPng;
using testsupport::PdfPageCount;
using testsupport::RecordingPrompts;

// A one-layout page of 10 rows by 40 columns on black (code 0): a caption
// cell in yellow on blue, an item cell and a symbol entry.
const std::string kTextPage =
    "!@#$&*FullPage 8 0 0 0 0 0 0 0 0 0 10 40\n"
    "99 x Quotes\n"
    "2 2 3 10 11 4 HANG SENG \n"
    "1 4 3 12 14 0 0 1 5 9 12 0005 0 0 0 0\n"
    "0 6 3 6 0 15 0 1 Code * 0005 _ 0 0 0 0\n";

// Saves a picture in the test output folder, which is created if needed, and returns its path. A
// failed save fails the test without ending it.
std::string WriteTestPng(const QImage& image, const std::string& name) {
  const QString folder = QString::fromUtf8(CV_TEST_OUTPUT_DIR);
  QDir().mkpath(folder);
  const QString path = folder + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".png");
  EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
  return path.toStdString();
}

TEST(FullPageTextView, ATextPageShowsItsCellsAndZoomsWithinItsSteps) {
  CCorvantiViewFullpage view;
  view.resize(500, 300);
  // Text without the page header is refused with 0 and leaves the view as it was; a real page
  // returns 1.
  ASSERT_EQ(view.LoadTextPage("plain text\n", "notes.txt", {}), 0);
  EXPECT_TRUE(view.Page().IsObjectPage()) << "not a page: the shown one stays";
  ASSERT_EQ(view.LoadTextPage(kTextPage, "quotes.fpg", {}), 1);
  EXPECT_EQ(view.GetPageFileName(), "quotes.fpg");
  EXPECT_FALSE(view.Page().IsObjectPage());
  ASSERT_EQ(view.Page().gadgets[0].size(), 3u);
  const QImage shot(QString::fromStdString(GrabToPng(view, "fullpage_text_page")));
  ASSERT_FALSE(shot.isNull());
  // Fitted to the window: the page's black fills it, and the caption cell
  // (row 2, columns 3 to 12 of a 400 x 230 page: a quarter of the width) is
  // dark red (code 4) behind cyan letters (code 11).
  EXPECT_EQ(shot.pixel(450, 250), 0xFF000000u);
  // Ten of 40 columns make a quarter of the width inside the frame border. One pixel of tolerance
  // allows for rounding when the page is scaled.
  const CGadgetRect cell = view.Page().gadgets[0][0]->GetDeviceRect();
  EXPECT_NEAR(cell.Width(), (500 - 2 * view.GetFrameBorder()) / 4, 1);
  int red = 0, cyan = 0;
  // The cell's outermost pixels are left out. The background is matched exactly, but the letters
  // only by range, because smoothed edges mix their colour with the red.
  for (int x = cell.left + 1; x < cell.right - 1; ++x)
    for (int y = cell.top + 1; y < cell.bottom - 1; ++y) {
      const QRgb pixel = shot.pixel(x, y);
      red += pixel == 0xFF800000 ? 1 : 0;
      cyan += qRed(pixel) < 100 && qGreen(pixel) > 160 && qBlue(pixel) > 160 ? 1 : 0;
    }
  EXPECT_GT(red, cell.Width() * cell.Height() / 3);
  EXPECT_GT(cyan, 20) << "the caption's letters";

  // Zoom steps of 5 from the page's 110 up to 130 and down to 40.
  EXPECT_EQ(view.Page().zoomPercent, 110);
  // Four steps already reach 130, so the last two must change nothing.
  for (int i = 0; i < 6; ++i) view.ZoomIn();
  EXPECT_EQ(view.Page().zoomPercent, 130);
  EXPECT_EQ(view.GetViewMode(), 1);
  const CGadgetRect zoomed = view.Page().gadgets[0][0]->GetDeviceRect();
  const int b = view.GetFrameBorder();
  // At 100 percent the caption starts after two columns, at 20, and ends ten columns later, at
  // 120. At 130 percent that is 26 and 156, and the frame border is added without being scaled.
  EXPECT_EQ(zoomed.left, static_cast<int>((20 + b - b) * 1.3f) + b);
  EXPECT_EQ(zoomed.right, static_cast<int>((120 + b - b) * 1.3f) + b);
  // Eighteen steps lead from 130 to 40; the others check that the zoom stays there.
  for (int i = 0; i < 30; ++i) view.ZoomOut();
  EXPECT_EQ(view.Page().zoomPercent, 40);
  GrabToPng(view, "fullpage_text_page_zoom40");
  // The font step is held between -5 and 5: seven steps up stop at 5, and twelve down from there
  // would give -7 but stop at -5.
  for (int i = 0; i < 7; ++i) view.IncreaseFont();
  EXPECT_EQ(view.Page().fontStep, 5);
  for (int i = 0; i < 12; ++i) view.DecreaseFont();
  EXPECT_EQ(view.Page().fontStep, -5);
}

TEST(FullPageTextView, AZoomedPageLargerThanItsWindowScrollsItsGadgets) {
  CCorvantiViewFullpage view;
  view.resize(300, 200);
  ASSERT_EQ(view.LoadTextPage(kTextPage, "quotes.fpg", {}), 1);
  view.show();
  // Lets the events caused by showing the window arrive before its layout is looked at.
  QCoreApplication::processEvents();
  // A fitted page needs no bars, so they may be either not created yet or hidden.
  EXPECT_TRUE(view.GadgetSite().Zoom().GetPageScrollBar(true) == nullptr ||
              !view.GadgetSite().Zoom().GetPageScrollBar(true)->isVisible());
  view.ZoomIn();  // 400 x 230 at 115 percent: larger both ways
  QScrollBar* vertical = view.GadgetSite().Zoom().GetPageScrollBar(true);
  QScrollBar* horizontal = view.GadgetSite().Zoom().GetPageScrollBar(false);
  ASSERT_NE(vertical, nullptr);
  ASSERT_NE(horizontal, nullptr);
  EXPECT_TRUE(vertical->isVisible());
  EXPECT_TRUE(horizontal->isVisible());
  const int b = view.GetFrameBorder();
  // The range is the zoomed width, 400 * 1.15 = 460, less the width inside the frame. The vertical
  // bar covers part of the window, so its width is added to let the page's right edge come into
  // sight.
  EXPECT_EQ(horizontal->maximum(), 460 - (300 - 2 * b) + vertical->sizeHint().width());
  const CGadgetRect before = view.Page().gadgets[0][0]->GetDeviceRect();
  // Scrolling moves the gadgets' own rectangles, by exactly the bar's value and in the opposite
  // direction.
  vertical->setValue(20);
  horizontal->setValue(10);
  const CGadgetRect after = view.Page().gadgets[0][0]->GetDeviceRect();
  EXPECT_EQ(after.top, before.top - 20);
  EXPECT_EQ(after.left, before.left - 10);
  GrabToPng(view, "fullpage_text_page_scrolled");
  // Fitted again: no bars, the gadgets in the window.
  view.SetViewMode(0);
  EXPECT_FALSE(vertical->isVisible());
  EXPECT_FALSE(horizontal->isVisible());
}

// Prints the page once onto a picture, to look at its colours, and once to a PDF, to count its
// pages.
TEST(FullPageTextView, APrintedPageComesOutAsAPdfAndTheShownGadgetsStay) {
  testsupport::TempHome home;
  CCorvantiViewFullpage view;
  view.resize(500, 300);
  ASSERT_EQ(view.LoadTextPage(kTextPage, "quotes.fpg", {}), 1);
  view.show();
  QCoreApplication::processEvents();
  // Printing places the gadgets on paper of another size, so the window's rectangles are noted
  // here and compared at the end.
  std::vector<CGadgetRect> before;
  for (const auto& gadget : view.Page().gadgets[0]) before.push_back(gadget->GetDeviceRect());

  // The printed page as a picture: white paper, black text.
  QImage paper(1200, 1600, QImage::Format_RGB32);
  // Gray is neither of the colours counted below, so paper that was left unpainted cannot pass as
  // white.
  paper.fill(Qt::gray);
  {
    // The inner block ends the painter before the picture is saved and read.
    QPainter painter(&paper);
    view.OnPrint(painter, paper.rect(), 1);
  }
  WriteTestPng(paper, "fullpage_text_printed");
  int white = 0, red = 0;
  // Looks at every third pixel in both directions, a ninth of the picture, which is plenty for a
  // limit of 1000.
  for (int y = 0; y < paper.height(); y += 3)
    for (int x = 0; x < paper.width(); x += 3) {
      white += paper.pixel(x, y) == 0xFFFFFFFF ? 1 : 0;
      red += paper.pixel(x, y) == 0xFF800000 ? 1 : 0;
    }
  EXPECT_GT(white, 1000);
  EXPECT_EQ(red, 0) << "gadgets print in white and black";

  const std::string pdf = (home.Path() / "page.pdf").string();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  ASSERT_TRUE(view.PrintView(printer));
  EXPECT_EQ(PdfPageCount(pdf), 1);

  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(view.Page().gadgets[0][i]->GetDeviceRect(), before[i]) << i;
}

TEST(FullPageTextView, ACopiedPageHoldsTheSameGadgets) {
  CCorvantiViewFullpage source;
  // Two header lines make a page with two layouts, the second with 12 rows. A row number raised by
  // 1000 puts a cell in the second layout, so the last line is row 2 there and the other three
  // cells belong to the first.
  const std::string page =
      "!@#$^*FullPage 8 0 0 0 0 0 0 0 0 0 10 40\n"
      "!@#$^*FullPage 8 0 15 0 0 0 0 0 0 0 12 40\n"
      "2 2 3 10 11 4 HANG SENG \n"
      "0 6 3 6 0 15 0 1 Code * 0005 _ 0 0 0 0\n"
      "1 4 3 12 14 0 0 1 5 9 12 Code 0 0 0 0 up_ down\n"
      "2 1002 3 10 11 4 HANG SENG \n";
  ASSERT_EQ(source.LoadTextPage(page, "quotes.fpg", {}), 1);
  CCorvantiViewFullpage copy;
  ASSERT_TRUE(copy.CopyPageFrom(source));
  EXPECT_EQ(copy.GetPageFileName(), "quotes.fpg");
  ASSERT_EQ(copy.Page().gadgets[0].size(), 3u);
  ASSERT_EQ(copy.Page().gadgets[1].size(), 1u);
  // 40 columns of 10 pixels and 12 rows of 23 pixels make 400 x 276.
  EXPECT_EQ(copy.Page().pageRect[1], (CGadgetRect{0, 0, 400, 276}));
  EXPECT_EQ(copy.Page().gadgets[0][0]->GetProperty("Label"), "HANG SENG ");
  EXPECT_EQ(copy.Page().pageRect[0], source.Page().pageRect[0]);
}

// Each windowless kind drawn on its own picture (look at them).
TEST(FullPageTextView, EachWindowlessKindDrawsItself) {
  testsupport::TempHome home;
  ASSERT_TRUE(SaveBitmapFile(home.Path() / "pic.bmp", [] {
    CPackedBitmap packed = MakePackedBitmap(8, 8, 24);
    const size_t at = BitmapPixelData(packed);
    // Pixels are stored as blue, green, red, so the third byte is red. A row of 8 pixels takes 24
    // bytes, a multiple of four, so there are no padding bytes and steps of three stay aligned
    // through the whole picture.
    for (size_t i = at; i < packed.size(); i += 3) packed[i + 2] = 0xFF;  // red
    return packed;
  }()));
  FakePage host;
  struct Kind {
    const char* name;
    std::function<std::unique_ptr<CGadgetProperties>()> make;
    // A point in the 120 x 60 picture where the kind must show its colour.
    QPoint probe;
    QRgb colour;
  };
  // Colour properties are written 0xBBGGRR but the expected pixels 0xAARRGGBB, so the text
  // gadget's 0x800000 appears as 0xFF000080. The hatched box is probed on its left edge, where the
  // border is black, because a point inside could fall on or between hatch lines. The bitmap is
  // probed to the right of its 30-pixel label part.
  const Kind kinds[] = {
      {"line",
       [] {
         auto g = std::make_unique<CLineGadget>();
         g->SetProperty("PenWidth", "3");
         g->SetIntProperty("ForegroundColor", 0x0000FF);
         return g;
       },
       {60, 30},
       0xFFFF0000},
      {"box",
       [] {
         auto g = std::make_unique<CBoxGadget>();
         g->SetIntProperty("BackgroundColor", 0x00FF00);
         g->SetProperty("RoundedCorners", "1");
         g->SetProperty("CornerPixels", "16");
         return g;
       },
       {60, 30},
       0xFF00FF00},
      {"box_hatched",
       [] {
         auto g = std::make_unique<CBoxGadget>();
         g->SetIntProperty("BackgroundColor", 0xFF0000);
         g->SetProperty("HatchStyle", "4");
         return g;
       },
       {0, 30},
       0xFF000000},
      {"page",
       [] {
         auto g = std::make_unique<CPageGadget>();
         g->SetProperty("LabelOffset", "40");
         g->SetIntProperty("LabelColor", 0x808080);
         g->SetLabel("Pg");
         g->SetValue("Quotes");
         return g;
       },
       {20, 55},
       0xFF808080},
      {"text",
       [] {
         auto g = std::make_unique<CTextGadget>();
         g->SetLabel("HSI 1234");
         g->SetIntProperty("BackgroundColor", 0x800000);
         g->SetIntProperty("ForegroundColor", 0xFFFFFF);
         return g;
       },
       {2, 2},
       0xFF000080},
      {"bitmap",
       [] {
         auto g = std::make_unique<CBitmapGadget>();
         g->SetProperty("LabelOffset", "30");
         g->SetLabel("Pic");
         g->SetProperty("BitmapFile", "pic.bmp");
         return g;
       },
       {80, 30},
       0xFFFF0000},
  };
  for (const Kind& kind : kinds) {
    std::unique_ptr<CGadgetProperties> gadget = kind.make();
    gadget->SetLiveFlag(true);
    gadget->Place(&host, {0, 0, 120, 60});
    gadget->InitProperties();
    gadget->MoveTo({0, 0, 120, 60});
    QImage image(120, 60, QImage::Format_RGB32);
    // None of the kinds expects white, so a gadget that draws nothing fails its check.
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      CQtGadgetDC dc(painter, 1);
      gadget->Draw(dc);
    }
    WriteTestPng(image, std::string("fullpage_gadget_") + kind.name);
    EXPECT_EQ(image.pixel(kind.probe), kind.colour) << kind.name;
  }
}

// While it lives, answers the next gadget dialog that opens modally.
class OnNextGadgetDialog {
 public:
  // Must be created before the call that opens the dialog, since that call does not return until
  // the dialog closes. The timer keeps firing inside the dialog's own event loop and looks every
  // 10 ms for a modal window of the right type; other windows are passed over.
  explicit OnNextGadgetDialog(std::function<void(CGadgetPropertyDlg&)> fill) {
    QObject::connect(&m_timer, &QTimer::timeout, [this, fill] {
      if (auto* dialog = qobject_cast<CGadgetPropertyDlg*>(QApplication::activeModalWidget())) {
        // Stopped before filling, so that an event loop started by the fill function cannot answer
        // the same dialog twice.
        m_timer.stop();
        caption = dialog->windowTitle().toStdString();
        fill(*dialog);
        // Closes a dialog that the fill function left open; otherwise the test would hang.
        if (dialog->isVisible()) dialog->reject();
      }
    });
    m_timer.start(10);
  }
  // Stays empty if no gadget dialog appeared, so comparing it also proves that one was opened.
  std::string caption;

 private:
  QTimer m_timer;
};

TEST(FullPageTextView, PropertyDialogsStoreTheirFieldsOnOkOnly) {
  testsupport::TempHome home;
  // The recorder is shared between tests, so messages left by an earlier one are cleared first.
  RecordingPrompts& prompts = RecordingPrompts::Current();
  prompts.messages.clear();
  CCorvantiViewFullpage view;
  struct Case {
    std::function<std::unique_ptr<CGadgetProperties>()> make;
    const char* caption;
    std::function<void(CGadgetPropertyDlg&)> fill;
    std::vector<std::pair<const char*, const char*>> expect;
  };
  // The numbers are control ids and have a meaning only within one dialog: 357 is a group of radio
  // buttons for the line and the box, but an edit field for the page. Properties are compared as
  // text, with a check box stored as "1" or "0".
  const Case cases[] = {
      {[] { return std::make_unique<CLineGadget>(); },
       "Line Object Properties",
       [](CGadgetPropertyDlg& d) {
         EXPECT_TRUE(d.Radio(357, 0)->isChecked());
         d.Edit(355)->setText("rule");
         d.Edit(367)->setText("4");
         d.Radio(357, 3)->setChecked(true);
         d.accept();
       },
       {{"Name", "rule"}, {"PenWidth", "4"}, {"PenStyle", "3"}}},
      {[] { return std::make_unique<CPageGadget>(); },
       "Page Object Properties",
       [](CGadgetPropertyDlg& d) {
         d.Edit(368)->setText("25");
         d.Edit(357)->setText("HSI");
         d.Edit(358)->setText("12");
         d.Check(369)->setChecked(false);
         d.accept();
       },
       {{"LabelOffset", "25"}, {"ControllingSymbol", "HSI"}, {"PageNumber", "12"}, {"ShowBorder", "0"}}},
      {[] { return std::make_unique<CTextGadget>(); },
       "Text Object Properties",
       [](CGadgetPropertyDlg& d) {
         d.Edit(356)->setText("Turnover");
         d.accept();
       },
       {{"Label", "Turnover"}, {"ShowBorder", "1"}}},
      {[] { return std::make_unique<CBoxGadget>(); },
       "Box Object Properties",
       [](CGadgetPropertyDlg& d) {
         // A new box: solid, 4 pixels, square.
         EXPECT_TRUE(d.Radio(357, 0)->isChecked());
         EXPECT_EQ(d.Edit(366)->text(), "4");
         EXPECT_FALSE(d.Check(365)->isChecked());
         // The first button is the solid fill, so the hatch styles start at the second one, and
         // button 5 is stored as 4. The line's pen styles have no such shift: button 3 is stored
         // as 3.
         d.Radio(357, 5)->setChecked(true);
         d.Check(365)->setChecked(true);
         d.accept();
       },
       {{"HatchStyle", "4"}, {"RoundedCorners", "1"}, {"CornerPixels", "4"}}},
      {[] { return std::make_unique<CSymbolGadget>(); },
       "Symbol Object Properties",
       [](CGadgetPropertyDlg& d) {
         EXPECT_EQ(d.List(1070)->currentIndex(), 0);
         // The chosen list entry is stored as its own code, 10323, and not as its position 1.
         d.List(1070)->setCurrentIndex(1);
         d.Edit(371)->setText("HSI*");
         d.Check(370)->setChecked(true);
         d.Check(1346)->setChecked(true);
         d.Edit(375)->setText("3");
         d.accept();
       },
       {{"InputType", "10323"},
        {"ActionMask", "HSI*"},
        {"HideSymbol", "1"},
        {"AutoFutureSym", "1"},
        {"AutoMaxRepeat", "3"}}},
      // Cancel keeps everything.
      {[] { return std::make_unique<CLineGadget>(); },
       "Line Object Properties",
       [](CGadgetPropertyDlg& d) {
         d.Edit(367)->setText("9");
         d.reject();
       },
       {{"PenWidth", "1"}}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CGadgetProperties> gadget = c.make();
    // The dialog is reached through the owner view, so the gadget is attached for the edit and
    // detached again before it is destroyed.
    gadget->SetOwnerView(&view.GadgetSite());
    OnNextGadgetDialog answer(c.fill);
    // The result is true for the cancelled dialog too; it does not tell whether anything was
    // stored.
    EXPECT_TRUE(view.EditGadgetProperties(*gadget)) << c.caption;
    EXPECT_EQ(answer.caption, c.caption);
    for (const auto& [name, value] : c.expect) EXPECT_EQ(gadget->GetProperty(name), value) << c.caption << " " << name;
    gadget->SetOwnerView(nullptr);
  }
  // Colour gadgets have no dialog of their own: their named properties are
  // listed instead.
  CColorGadget colour;
  colour.SetOwnerView(&view.GadgetSite());
  testsupport::OnNextDialog<CGadgetPropertyListDlg> list([](CGadgetPropertyListDlg& d) { d.accept(); });
  EXPECT_TRUE(view.EditGadgetProperties(colour));
  EXPECT_TRUE(list.Answered());
  colour.SetOwnerView(nullptr);
}

TEST(FullPageTextView, IntegerFieldsAndUnreadablePicturesKeepTheDialogOpen) {
  testsupport::TempHome home;
  RecordingPrompts& prompts = RecordingPrompts::Current();
  prompts.messages.clear();
  CCorvantiViewFullpage view;
  CLineGadget line;
  line.SetOwnerView(&view.GadgetSite());
  bool stayed = false;
  OnNextGadgetDialog answer([&](CGadgetPropertyDlg& d) {
    d.Edit(367)->setText("wide");
    d.accept();
    // Noted inside the callback, because by the time EditGadgetProperties returns the helper has
    // closed the dialog.
    stayed = d.isVisible();
  });
  view.EditGadgetProperties(line);
  EXPECT_TRUE(stayed);
  // The refused text was not stored, and the helper's closing counts as Cancel, so the default
  // width is still there.
  EXPECT_EQ(line.GetProperty("PenWidth"), "1");
  ASSERT_FALSE(prompts.messages.empty());
  EXPECT_EQ(prompts.messages.back().text.toStdString(), "Please enter an integer.");
  line.SetOwnerView(nullptr);

  // The picture cannot be read: said once, the dialog stays; OK again
  // closes it with the name kept.
  CBitmapGadget bitmap;
  bitmap.SetOwnerView(&view.GadgetSite());
  std::ofstream(home.Path() / "chosen.bmp", std::ios::binary) << "not a bitmap";
  // The recorder gives this path as the answer to the file prompt that OnBrowse opens.
  prompts.fileAnswer = {QString::fromStdString((home.Path() / "chosen.bmp").string())};
  bool open = false, closed = false;
  OnNextGadgetDialog pick([&](CGadgetPropertyDlg& d) {
    // The cast is unchecked and relies on a bitmap gadget being edited with this dialog class.
    auto& dialog = static_cast<CBitmapGadgetDlg&>(d);
    dialog.OnBrowse();
    EXPECT_EQ(d.Edit(382)->text().toStdString(), (home.Path() / "chosen.bmp").string());
    d.accept();
    open = d.isVisible();
    d.accept();
    closed = !d.isVisible();
  });
  view.EditGadgetProperties(bitmap);
  EXPECT_TRUE(open);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(bitmap.HasPicture());
  // The name is stored although no picture could be loaded from it.
  EXPECT_EQ(bitmap.GetProperty("BitmapFile"), (home.Path() / "chosen.bmp").string());
  EXPECT_NE(prompts.messages.back().text.toStdString().find("chosen.bmp"), std::string::npos);
  // Empties the shared recorder's answer, so that a later file prompt does not get this path.
  prompts.fileAnswer.clear();
  bitmap.SetOwnerView(nullptr);
}

}  // namespace CV_TEST_NS
