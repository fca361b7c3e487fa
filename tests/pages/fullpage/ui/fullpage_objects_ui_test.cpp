/*
 * Draws page objects and a symbol gadget through the Qt drawing context and checks single pixels
 * of the resulting pictures. The object test paints a canvas that stands in for the view, once in
 * run mode and once in edit mode, with the fake page supplying the mode and the language. The
 * gadget test uses a page that creates real child windows, so typed keys travel from the Qt widget
 * through the gadget to the page's list of entries. The fixture puts the application settings back
 * after each test.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include "pages/fullpage/fake_page.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/ui/gadget_dc.h"
#include "pages/fullpage/ui/gadget_window.h"
#include "settings/app_settings.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using fullpage_fakes::FakePage;
using testsupport::GrabToPng;

// A page surface that paints its objects the way the view paints its
// cached picture, with the edit-mode trackers over them.
class ObjectCanvas : public QWidget {
 public:
  explicit ObjectCanvas(FakePage& page) : m_page(page) { resize(420, 140); }
  // Painted from first to last, so a later object covers an earlier one. The canvas owns them,
  // while the page they refer to is set separately by the test.
  std::vector<std::unique_ptr<CGadgetObj>> objects;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    CQtGadgetDC dc(painter, m_page.GetLanguage());
    for (const auto& object : objects) object->Draw(dc);
    // The trackers get a loop of their own after the objects, so no object can paint over
    // another's handles.
    if (m_page.editMode) {
      dc.SetPen(1, 0);
      for (const auto& object : objects) object->DrawTracker(dc, 1);
    }
  }

 private:
  FakePage& m_page;
};

// A page whose gadgets get real child windows.
class WidgetPage : public FakePage {
 public:
  explicit WidgetPage(QWidget& view) : m_view(view) {}
  // Only entry gadgets get a window; for other kinds the null result means that there is none. The
  // caller owns the window, and lastQtWindow merely points at it, valid for as long as the gadget
  // keeps the object.
  std::unique_ptr<CGadgetWindow> CreateGadgetWindow(CGadgetProperties& gadget) override {
    auto* entry = dynamic_cast<CEntryGadget*>(&gadget);
    if (!entry) return nullptr;
    auto window = std::make_unique<CQtGadgetWindow>(&m_view, *entry, GetLanguage());
    lastQtWindow = window.get();
    return window;
  }
  CQtGadgetWindow* lastQtWindow = nullptr;

 private:
  QWidget& m_view;
};

// Takes colours as 0xBBGGRR, the order the objects store, and converts them as the drawing context
// does. PixelOf(0x000098) is therefore a dark red.
QRgb PixelOf(GadgetColor color) { return CQtGadgetDC::ToQColor(color).rgb(); }

class FullPageObjectsUi : public ::testing::Test {
 protected:
  // The settings are one shared object, so a copy is kept and written back to stop a change from
  // reaching later tests.
  void SetUp() override { m_saved = AppSettings(); }
  void TearDown() override { AppSettings() = m_saved; }
  CAppSettings m_saved;
};

TEST_F(FullPageObjectsUi, TheThreeObjectKindsDrawnInRunAndEditMode) {
  FakePage page;
  ObjectCanvas canvas(page);
  auto st = std::make_unique<CGadgetStaticObj>(CGadgetRect{10, 10, 140, 40});
  st->m_label = "Hang Seng Index";
  st->m_clrBackground = 0xC0C0C0;
  st->m_clrLabel = 0x800000;
  auto sym = std::make_unique<CGadgetSymbolObj>(CGadgetRect{150, 10, 260, 40});
  sym->m_clrBackground = 0x00F8FC00 & 0xFFFFFF;
  sym->SetText("HSI");
  auto item = std::make_unique<CGadgetItemObj>(CGadgetRect{270, 10, 410, 40});
  item->m_clrBackground = 0x202020;
  item->m_clrLabel = 0x00FFFF;
  item->m_align = CGadgetItemObj::kAlignRight;
  item->SetText("17,245.50");
  auto arrow = std::make_unique<CGadgetItemObj>(CGadgetRect{10, 60, 60, 130});
  // With this item code the object draws a direction arrow, which depends on the previous value as
  // well as the new one.
  arrow->m_itemCode = "L254";
  arrow->m_clrBackground = 0xFFFFFF;
  auto links = std::make_unique<CGadgetItemObj>(CGadgetRect{70, 60, 410, 90});
  links->SetItemType(CGadgetItemObj::kTypeLinksStock);
  links->m_clrBackground = 0x000000;
  links->m_clrLabel = 0x00FF00;
  links->SetText("0005 0011 0388");
  // Has to run before the moves below, which leave these pointers empty.
  for (auto* object : std::initializer_list<CGadgetObj*>{st.get(), sym.get(), item.get(), arrow.get(), links.get()})
    object->SetOwner(&page);
  // The object stays at the same address when its owner is moved into the canvas, so this pointer
  // remains usable.
  CGadgetItemObj* arrowItem = arrow.get();
  canvas.objects.push_back(std::move(st));
  canvas.objects.push_back(std::move(sym));
  canvas.objects.push_back(std::move(item));
  canvas.objects.push_back(std::move(arrow));
  canvas.objects.push_back(std::move(links));

  // Two values in a row give the arrow its direction.
  arrowItem->SetText("10.5");
  // Paints the first value before the second arrives; 10.7 after 10.5 is a rise, hence the up
  // arrow.
  canvas.grab();
  arrowItem->SetText("10.7");
  const std::string run = GrabToPng(canvas, "fullpage_objects_run");
  ASSERT_FALSE(run.empty());
  const QImage image(QString::fromStdString(run));
  EXPECT_EQ(image.pixel(14, 14), PixelOf(0xC0C0C0));   // static background
  EXPECT_EQ(image.pixel(400, 14), PixelOf(0x202020));  // item background
  EXPECT_EQ(image.pixel(35, 110), PixelOf(0x9300));    // the green up arrow

  page.editMode = true;
  const std::string edit = GrabToPng(canvas, "fullpage_objects_edit");
  ASSERT_FALSE(edit.empty());
  const QImage editImage(QString::fromStdString(edit));
  // (10, 10) is the top left corner of the static object, where a handle sits. In edit mode the
  // arrow's place shows only that item's white background.
  EXPECT_EQ(editImage.pixel(10, 10), PixelOf(0x000098));   // a tracker handle
  EXPECT_EQ(editImage.pixel(35, 110), PixelOf(0xFFFFFF));  // no arrow in edit mode
}

TEST_F(FullPageObjectsUi, ASymbolGadgetTakesATypedCode) {
  QWidget view;
  view.resize(300, 80);
  WidgetPage page(view);
  CSymbolGadget gadget;
  gadget.SetTextCell(0, 0, 8);
  gadget.SetForegroundColor(0x000000);
  gadget.SetBackgroundColor(0xFFFFFF);
  // Placing the gadget is what makes it ask the page for a window, so lastQtWindow is set from
  // here on.
  gadget.Place(&page, {20, 20, 180, 50});
  ASSERT_NE(page.lastQtWindow, nullptr);
  CGadgetEntryWidget* widget = page.lastQtWindow->GetWidget();
  ASSERT_NE(widget, nullptr);
  EXPECT_FALSE(widget->isVisible());
  // Qt reports a child as visible only when its parent is shown too, so this must come before the
  // visibility check below.
  view.show();
  // A one-pixel surface is enough: Draw needs a context, but the result looked at is the child
  // window, not this picture.
  QImage surface(1, 1, QImage::Format_RGB32);
  QPainter painter(&surface);
  CQtGadgetDC dc(painter, 1);
  gadget.Draw(dc);  // shows the window
  painter.end();
  EXPECT_TRUE(widget->isVisible());
  // The gadget's rectangle holds edges and QRect takes sizes: 180 - 20 = 160 wide and 50 - 20 = 30
  // high.
  EXPECT_EQ(widget->geometry(), QRect(20, 20, 160, 30));

  auto type = [&](Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    // sendEvent delivers at once and straight to the widget, so neither keyboard focus nor a
    // running event loop is needed.
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
  };
  type(Qt::Key_H, "h");
  type(Qt::Key_S, "s");
  type(Qt::Key_I, "i");
  type(Qt::Key_Return, "\r");
  EXPECT_EQ(gadget.GetProperty("Value"), "HSI");
  // The three letters alone report nothing to the page; Return makes the single entry.
  ASSERT_EQ(page.entries.size(), 1u);
  EXPECT_EQ(page.entries[0].first, "HSI");
  type(Qt::Key_Down, "");  // "HSI" has no number: 1
  EXPECT_EQ(page.entries.back().first, "HSI1");

  const std::string png = GrabToPng(view, "fullpage_symbol_gadget");
  ASSERT_FALSE(png.empty());
  const QImage image(QString::fromStdString(png));
  // Fresh after the step: the text shows inverted on black cells.
  EXPECT_EQ(image.pixel(22, 48), qRgb(0, 0, 0));

  // The gadget outlives nothing: its window goes with it.
  EXPECT_EQ(gadget.DestroyGadgetWindow(), 1);
  // Destroying the window removes the Qt widget, while the wrapper object is still there to be
  // asked and answers null.
  EXPECT_EQ(page.lastQtWindow->GetWidget(), nullptr);
}

}  // namespace CV_TEST_NS
