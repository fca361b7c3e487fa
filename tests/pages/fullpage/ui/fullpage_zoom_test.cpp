// An object page fitted to its window is stretched to it; zoomed, it is
// drawn at its zoom and scrolls with its own bars; both map clicks and
// invalidations through the scale they draw with.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QScrollBar>

#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "support/fullpage_points.h"
#include "support/fullpage_sample.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;
using testsupport::SamplePageFile;

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kSilver = 0xFFC0C0C0;
constexpr QRgb kWhite = 0xFFFFFFFF;

QImage Shot(CCorvantiViewFullpage& view, const std::string& name) {
  return QImage(QString::fromStdString(GrabToPng(view, name))).convertToFormat(QImage::Format_RGB32);
}

// The sample page's first caption is a grey box at (58, 8)-(104, 28) with
// its text at the left, the next item a black box at (108, 8)-(154, 28);
// the page is white to (1016, 602).
TEST(FullPageZoom, ObjectPageIsDrawnAtItsZoomAndScrollsKeepingTheirShare) {
  CCorvantiViewFullpage view;
  ASSERT_TRUE(view.LoadObjectPageBytes(SamplePageFile(60), "quote.fpg", ""));
  view.resize(700, 450);
  ASSERT_TRUE(view.GadgetSite().IsFitted());
  // Fitted: the page stretched to the window on each axis.
  EXPECT_EQ(view.PageToDeviceRect({0, 0, 1016, 602}), (CGadgetRect{0, 0, 700, 450}));
  EXPECT_EQ(view.PageToDeviceRect({58, 8, 104, 28}), (CGadgetRect{40, 6, 72, 21}));
  const QImage fitted = Shot(view, "fullpage_zoom_fitted");
  EXPECT_EQ(fitted.pixel(testsupport::PageToWindow(view, 101, 25)), kSilver) << "the caption stretched";
  EXPECT_EQ(fitted.pixel(testsupport::PageToWindow(view, 150, 25)), kBlack);
  EXPECT_EQ(fitted.pixel(20, 400), kWhite);
  EXPECT_EQ(fitted.pixel(694, 444), kWhite) << "no silver beside a fitted page (inside the frame)";

  // Zoom In five times: 50 percent, drawn twice as large.
  for (int i = 0; i < 6; ++i) view.ZoomIn();
  EXPECT_EQ(view.Page().zoomPercent, 50);
  EXPECT_EQ(view.GetViewMode(), 1);
  QScrollBar* h = view.GadgetSite().Zoom().GetPageScrollBar(false);
  QScrollBar* v = view.GadgetSite().Zoom().GetPageScrollBar(true);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(v, nullptr);
  ASSERT_FALSE(h->isHidden());
  ASSERT_FALSE(v->isHidden());
  EXPECT_EQ(h->maximum(), 2032 - 700 + v->sizeHint().width());
  EXPECT_EQ(v->maximum(), 1204 - 450 + h->sizeHint().height());
  const QImage zoomed = Shot(view, "fullpage_zoom_50");
  EXPECT_NE(zoomed.pixel(101, 25), kSilver) << "no longer the caption's corner";
  EXPECT_EQ(zoomed.pixel(202, 50), kSilver) << "the caption twice as far";
  EXPECT_EQ(zoomed.pixel(300, 50), kBlack) << "the item twice as far";
  EXPECT_EQ(view.PageToDeviceRect({58, 8, 104, 28}), (CGadgetRect{116, 16, 208, 56}));

  // Scrolled: the page moves under the window, and a window point finds
  // the object under it.
  h->setValue(100);
  v->setValue(10);
  EXPECT_EQ(view.PageToDeviceRect({58, 8, 104, 28}), (CGadgetRect{16, 6, 108, 46}));
  EXPECT_EQ(view.DeviceToPageRect({16, 6, 108, 46}), (CGadgetRect{58, 8, 104, 28}));
  const QImage scrolled = Shot(view, "fullpage_zoom_50_scrolled");
  EXPECT_EQ(scrolled.pixel(102, 40), kSilver);
  CGadgetObj* caption = view.GetObjectAt(1);
  ASSERT_NE(caption, nullptr);
  const CGadgetPoint under = view.GadgetSite().Zoom().ObjectPageMapping().ToPage(CGadgetPoint{102, 40});
  EXPECT_NE(caption->HitTest(under.x, under.y, false), 0);

  // Half way across, then Zoom Out: still half way across the new range.
  h->setValue(h->maximum() / 2);
  const int before = h->maximum();
  view.ZoomOut();
  EXPECT_EQ(view.Page().zoomPercent, 60);
  const int after = h->maximum();
  EXPECT_LT(after, before);
  EXPECT_NEAR(h->value(), after / 2, 1);

  // Zoom Out to 150 percent: two thirds of the page's size, which fits
  // the window across; the bar goes and the position with it.
  for (int i = 0; i < 12; ++i) view.ZoomOut();
  EXPECT_EQ(view.Page().zoomPercent, 150);
  EXPECT_TRUE(h->isHidden()) << "677 pixels across fit in 700";
  EXPECT_EQ(view.PageToDeviceRect({0, 0, 1016, 602}), (CGadgetRect{0, 0, 677, 401}));
  const QImage small = Shot(view, "fullpage_zoom_150");
  EXPECT_EQ(small.pixel(690, 100), kSilver) << "beside the page";
  EXPECT_EQ(small.pixel(670, 100), kWhite);

  // The fitted display stretches the page to the window again, without
  // bars, and follows the window's size.
  view.SetViewMode(0);
  EXPECT_TRUE(h->isHidden());
  EXPECT_TRUE(v->isHidden());
  EXPECT_EQ(view.PageToDeviceRect({58, 8, 104, 28}), (CGadgetRect{40, 6, 72, 21}));
  view.resize(1016 * 2, 602 * 2);
  EXPECT_EQ(view.PageToDeviceRect({58, 8, 104, 28}), (CGadgetRect{116, 16, 208, 56}));
  EXPECT_EQ(view.DeviceToPageRect({116, 16, 208, 56}), (CGadgetRect{58, 8, 104, 28}));
  const QImage twice = Shot(view, "fullpage_zoom_fitted_twice");
  EXPECT_EQ(twice.pixel(202, 50), kSilver) << "the caption twice as large";
  EXPECT_EQ(twice.pixel(300, 50), kBlack);
}

}  // namespace CV_TEST_NS
