// What a repaint of an object page draws: the drawing surface keeps the
// fonts and widths it made, and only view objects are asked whether they
// cover what is drawn.
#include <gtest/gtest.h>

#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <memory>
#include <string>
#include <vector>

#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage/ui/gadget_dc.h"
#include "pages/fullpage/view_objects.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_registry.h"
#include "support/fullpage_sample.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// The same font, text and place in turn, drawn through one surface (which
// may reuse what it made before) and through a new surface for each text:
// the widths and the pictures must agree. More fonts than the surface keeps,
// fonts coming back, and texts measured again in another font.
TEST(GadgetDC, OneSurfaceMeasuresAndDrawsAsAFreshSurfaceForEachText) {
  std::vector<LogFont> fonts;
  for (int i = 0; i < 70; ++i) {
    LogFont f;
    f.SetFaceName(i % 3 == 0 ? "Courier New" : i % 3 == 1 ? "Arial" : "SimSun");
    f.lfHeight = -(9 + i % 11);
    f.lfWeight = i % 4 == 0 ? 700 : 400;
    f.lfItalic = i % 5 == 0 ? 1 : 0;
    f.lfUnderline = i % 7 == 0 ? 1 : 0;
    f.lfWidth = i % 6 == 0 ? 4 + i % 3 : 0;
    fonts.push_back(f);
  }
  const std::vector<std::string> texts = {"12.34", "Cap7", "1Ab", "HSBC Holdings", "12.34", "\xA4\xA4\xA4\xE5"};
  struct Step {
    size_t font, text;
  };
  std::vector<Step> steps;
  for (size_t i = 0; i < 400; ++i) steps.push_back({(i * 7 + i / 9) % fonts.size() % (i < 200 ? 5 : 70), i % 6});

  auto draw = [&](bool freshEach, std::vector<CGadgetSize>& sizes) {
    QImage image(600, 420, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    auto shared = std::make_unique<CQtGadgetDC>(painter, 1);
    for (size_t i = 0; i < steps.size(); ++i) {
      std::unique_ptr<CQtGadgetDC> own;
      CQtGadgetDC& dc = freshEach ? *(own = std::make_unique<CQtGadgetDC>(painter, 1)) : *shared;
      const std::string& text = texts[steps[i].text];
      dc.SetFont(fonts[steps[i].font]);
      sizes.push_back(dc.MeasureText(text));
      const int32_t x = static_cast<int32_t>(i % 5) * 120 + 60, y = static_cast<int32_t>(i / 5 % 20) * 20;
      const auto align = static_cast<CGadgetDC::Align>(i % 3);
      dc.DrawText(x, y, text, align, 0x000000, CGadgetRect{x - 60, y, x + 60, y + 20}, i % 4 == 0, 0x00FFFF);
      // A second width of the same text, as fitting and centring ask.
      sizes.push_back(dc.MeasureText(text));
    }
    return image;
  };
  std::vector<CGadgetSize> reused, fresh;
  const QImage one = draw(false, reused);
  const QImage each = draw(true, fresh);
  ASSERT_EQ(reused.size(), fresh.size());
  for (size_t i = 0; i < reused.size(); ++i) {
    EXPECT_EQ(reused[i].cx, fresh[i].cx) << "measure " << i;
    EXPECT_EQ(reused[i].cy, fresh[i].cy) << "measure " << i;
  }
  EXPECT_TRUE(one == each) << "the pictures differ";
}

// A page's paints share one cache of fonts and texts, each paint through a
// surface of its own: the same texts in the same fonts again, in one
// language or the other (the same bytes decode apart), the first before any
// font is chosen (the painter's own, which differs between paints), and at
// last more fonts than the cache keeps. Each paint must measure and draw what
// a surface without the cache does.
TEST(GadgetDC, PaintsSharingACacheMeasureAndDrawAsSurfacesWithoutIt) {
  std::vector<LogFont> fonts;
  for (int i = 0; i < 70; ++i) {
    LogFont f;
    f.SetFaceName(i % 2 == 0 ? "Arial" : "SimSun");
    f.lfHeight = -(9 + i % 13);
    f.lfWeight = i % 3 == 0 ? 700 : 400;
    fonts.push_back(f);
  }
  const std::vector<std::string> texts = {"12.34", "\xA4\xA4\xA4\xE5", "\xB9\xFA\xBC\xCA", "HSBC Holdings"};
  constexpr int kPaints = 6;
  auto paints = [&](CGadgetTextCache* cache, std::vector<CGadgetSize>& sizes) {
    std::vector<QImage> pictures;
    for (int paint = 0; paint < kPaints; ++paint) {
      QImage image(600, 200, QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      painter.setFont(QFont("Courier New", 8 + paint));
      const int language = paint == 2 || paint == 4 ? 3 : 1;
      std::unique_ptr<CQtGadgetDC> dc = cache ? std::make_unique<CQtGadgetDC>(painter, language, *cache)
                                              : std::make_unique<CQtGadgetDC>(painter, language);
      for (size_t i = 0; i < 40; ++i) {
        if (i > 0) dc->SetFont(fonts[paint + 1 < kPaints ? i % 8 : 8 + i]);
        const std::string& text = texts[i % texts.size()];
        sizes.push_back(dc->MeasureText(text));
        const int32_t x = static_cast<int32_t>(i % 4) * 150 + 75, y = static_cast<int32_t>(i / 4) * 20;
        dc->DrawText(x, y, text, CGadgetDC::Align::kCentre, 0x000000, CGadgetRect{x - 75, y, x + 75, y + 20}, false, 0);
      }
      pictures.push_back(image);
    }
    return pictures;
  };
  CGadgetTextCache cache;
  std::vector<CGadgetSize> shared, own;
  const std::vector<QImage> withCache = paints(&cache, shared);
  const std::vector<QImage> without = paints(nullptr, own);
  ASSERT_EQ(shared.size(), own.size());
  for (size_t i = 0; i < shared.size(); ++i) {
    EXPECT_EQ(shared[i].cx, own[i].cx) << "measure " << i;
    EXPECT_EQ(shared[i].cy, own[i].cy) << "measure " << i;
  }
  for (size_t i = 0; i < withCache.size(); ++i) EXPECT_TRUE(withCache[i] == without[i]) << "paint " << i;
}

// A red caption at `rect`.
std::unique_ptr<CGadgetObj> RedCaption(const CGadgetRect& rect, const std::string& name) {
  auto caption = std::make_unique<CGadgetStaticObj>(rect);
  caption->m_name = name;
  caption->m_label = name;
  caption->m_clrBackground = 0x000000FF;
  caption->m_borderWidth = 0;
  return caption;
}

// In run mode a shown view object covers the objects wholly inside it,
// before or after it in the page, and nothing else; hidden, it covers none.
TEST(FullPageView, AShownViewObjectCoversWhatLiesWhollyInsideIt) {
  CScopedViewClass chart(CGadgetViewObj::kChartClass, [](QWidget* parent) { return new CCorvantiView(parent); });
  const std::string bytes = testsupport::ObjectPageFile("Covered", [](CGadgetObjList& list) {
    list.push_back(RedCaption({20, 60, 120, 90}, "Before"));
    auto view = std::make_unique<CGadgetViewObj>(CGadgetRect{8, 40, 408, 300}, CGadgetViewObj::kTypeChart);
    view->m_name = "Chart";
    list.push_back(std::move(view));
    list.push_back(RedCaption({200, 200, 300, 230}, "After"));
    list.push_back(RedCaption({380, 100, 480, 130}, "Across"));
    list.push_back(RedCaption({500, 100, 600, 130}, "Outside"));
  });
  CCorvantiViewFullpage page;
  ASSERT_TRUE(page.LoadObjectPageBytes(bytes, "covered.fpg", ""));
  page.resize(1016, 602);
  auto paint = [&] {
    QImage window(1016, 602, QImage::Format_RGB32);
    QPainter painter(&window);
    page.OnDraw(painter);
    return window;
  };
  const QRgb red = qRgb(255, 0, 0);
  struct Probe {
    const char* name;
    int x, y;
    bool coveredWhenShown;
  } probes[] = {
      {"Before", 25, 65, true}, {"After", 205, 205, true}, {"Across", 475, 125, false}, {"Outside", 505, 105, false}};
  for (int pass = 0; pass < 2; ++pass) {
    const QImage shown = paint();
    for (const Probe& p : probes)
      EXPECT_EQ(shown.pixel(p.x, p.y) == red, !p.coveredWhenShown) << p.name << ", paint " << pass;
  }
  testsupport::GrabToPng(page, "fullpage_view_covering");
  auto* view = AsViewObj(page.Page().objects[page.GadgetSite().CurrentLayout()][1].get());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetHostedView(), nullptr);
  view->SetHidden(true);
  const QImage hidden = paint();
  for (const Probe& p : probes) EXPECT_EQ(hidden.pixel(p.x, p.y), red) << p.name << " with the view hidden";
}

}  // namespace CV_TEST_NS
