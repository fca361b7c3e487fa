/*
 * Drives an object page view with pages held in memory and checks the pixels it draws, the page it
 * keeps and the bytes it serializes. A successful load replaces the page and its file name, and
 * the checks then read the object list picked by GadgetSite().CurrentLayout(). Pixels come either
 * from a grab of the window, which depends on its size and view mode, or from RenderPage, which
 * draws at the page's own size.
 */
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "platform/ui/ui_text.h"
#include "support/connected_scope.h"
#include "support/fullpage_sample.h"
#include "support/recording_frame_services.h"
#include "support/view_host_fake.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;
using testsupport::RecordingPrompts;
using testsupport::SamplePageFile;

using testsupport::ConnectedScope;

// The alpha byte belongs to the value, because QImage::pixel returns it and the checks compare the
// whole QRgb.
constexpr QRgb kSilver = 0xFFC0C0C0;
constexpr QRgb kWhite = 0xFFFFFFFF;

// Counts exact matches only, from fromY up to but not including toY, so 200 to 600 covers 400
// pixels.
int CountColumn(const QImage& image, int x, int fromY, int toY, QRgb colour) {
  int count = 0;
  for (int y = fromY; y < toY; ++y) count += image.pixel(x, y) == colour ? 1 : 0;
  return count;
}

TEST(FullPageView, NewPageFillsTheWindowFittedAndIsWhiteOnSilverZoomedAtVersionNine) {
  CCorvantiViewFullpage view;
  EXPECT_EQ(view.Page().layoutVersion, 9);
  EXPECT_TRUE(view.Page().objects[0].empty());
  EXPECT_TRUE(view.GadgetSite().IsFitted());
  view.resize(1100, 700);
  const QImage fitted(QString::fromStdString(GrabToPng(view, "fullpage_new_page")));
  ASSERT_FALSE(fitted.isNull());
  EXPECT_EQ(fitted.pixel(500, 300), kWhite);
  EXPECT_EQ(fitted.pixel(1050, 300), kWhite) << "the 1016 x 602 page stretched to the window";
  EXPECT_EQ(fitted.pixel(1094, 694), kWhite) << "inside the frame";
  view.SetViewMode(1);
  const QImage zoomed(QString::fromStdString(GrabToPng(view, "fullpage_new_page_zoomed")));
  EXPECT_EQ(zoomed.pixel(500, 300), kWhite);
  EXPECT_EQ(zoomed.pixel(1050, 300), kSilver) << "outside the 1016 x 602 page";
  EXPECT_EQ(zoomed.pixel(500, 650), kSilver);
}

TEST(FullPageView, PageFileShowsItsObjectsAndTheEditGrid) {
  CCorvantiViewFullpage view;
  ASSERT_TRUE(view.LoadObjectPageBytes(SamplePageFile(60), "/tmp/quote.fpg", ""));
  EXPECT_EQ(view.GetPageFileName(), "quote.fpg");
  ASSERT_EQ(view.Page().objects[view.GadgetSite().CurrentLayout()].size(), 60u);
  view.resize(1100, 700);
  GrabToPng(view, "fullpage_run_mode");
  // This image is 1016 x 602 although the window is 1100 x 700, so the coordinates below are page
  // coordinates. The caption point works out at (78, 18).
  const QImage run = view.RenderPage();
  EXPECT_EQ(run.size(), QSize(1016, 602));
  EXPECT_EQ(run.pixel(8 + 50 + 20, 8 + 10), kSilver) << "a static caption's grey box";
  EXPECT_EQ(CountColumn(run, 20, 200, 600, kSilver), 0) << "no grid in run mode";

  view.SetEditMode(true);
  view.Editing().SetShowGrid(true);
  GrabToPng(view, "fullpage_edit_grid");
  const QImage grid = view.RenderPage();
  // Dotted silver lines every 20 pixels below the objects; none at the
  // page's own edges, where the frame is.
  EXPECT_GT(CountColumn(grid, 20, 200, 600, kSilver), 150);
  // Only the horizontal lines cross the next column.
  EXPECT_LT(CountColumn(grid, 21, 200, 600, kSilver), 30);
  // Column 1000 is a multiple of 20 and carries a vertical line. Column 1010 lies between two of
  // them, so only horizontal lines cross it: 400 rows / 20 = 20 pixels, under the limit of 30.
  EXPECT_GT(CountColumn(grid, 1000, 200, 600, kSilver), 150);
  EXPECT_LT(CountColumn(grid, 1010, 200, 600, kSilver), 30);
  EXPECT_EQ(grid.pixel(0, 300), 0xFF000000u) << "the frame at the page edge";
}

TEST(FullPageView, BrokenPageKeepsTheShownOneAndSaysSo) {
  // Declared before the view, so it is still there when the view is destroyed.
  testsupport::RecordingFrameServices status;
  CCorvantiViewFullpage view;
  const std::string good = SamplePageFile(3, "Shown");
  ASSERT_TRUE(view.LoadObjectPageBytes(good, "shown.fpg", ""));
  const std::string other = SamplePageFile(5, "Other");
  for (size_t cut = 0; cut < other.size(); ++cut) {
    // A cut inside the last object's optional tagged section (25 bytes)
    // leaves an older but whole page: the tag reads as absent.
    if (cut + 25 >= other.size()) break;
    // The cuts run from an empty file to 26 bytes short of the whole. Title and object count both
    // differ between the two pages (3 against 5 objects), so a partly applied load would show up
    // at the cut that caused it.
    ASSERT_FALSE(view.LoadObjectPageBytes(other.substr(0, cut), "other.fpg", "")) << cut << " of " << other.size();
    ASSERT_EQ(view.Page().texts[0].title, "Shown") << cut;
    ASSERT_EQ(view.Page().objects[view.GadgetSite().CurrentLayout()].size(), 3u) << cut;
  }
  EXPECT_EQ(view.GetPageFileName(), "shown.fpg");
  ASSERT_FALSE(status.texts.empty());
  EXPECT_NE(status.texts.back().find("other.fpg"), std::string::npos);
}

TEST(FullPageView, EnteredSymbolGoesThroughTheEntrysMask) {
  CCorvantiViewFullpage view;
  ASSERT_TRUE(view.LoadObjectPageBytes(SamplePageFile(3, "Quote", "*.HK"), "quote.fpg", ""));
  {
    // The inner block ends this scope before the online one below begins.
    ConnectedScope offline(view, false);
    // Emptied first, so that the count of one covers this call alone.
    RecordingPrompts::Current().messages.clear();
    view.EnterSymbol("700");
    ASSERT_EQ(RecordingPrompts::Current().messages.size(), 1u);
    EXPECT_EQ(RecordingPrompts::Current().messages[0].text, QStringLiteral("Please connect first !"));
    EXPECT_TRUE(view.GetSymbol().empty());
  }
  ConnectedScope online(view, true);
  view.EnterSymbol("700");
  auto* entry = dynamic_cast<CGadgetSymbolObj*>(view.Page().objects[view.GadgetSite().CurrentLayout()][0].get());
  ASSERT_NE(entry, nullptr);
  // The typed text takes the place of the star in "*.HK", giving "700.HK"; extracting through the
  // mask gives "700" back.
  EXPECT_EQ(entry->m_actionSymbol, "700.HK");
  EXPECT_EQ(view.GetSymbol(), CViewDataClient::PadSymbol("700.HK", true));
  EXPECT_EQ(view.ExtractObjectMaskedSymbol(*entry), "700");
  view.resize(1100, 700);
  GrabToPng(view, "fullpage_typed_symbol");
}

TEST(FullPageView, WorkspaceSectionRoundTripsThroughTheView) {
  CCorvantiViewFullpage first;
  ASSERT_TRUE(first.LoadObjectPageBytes(SamplePageFile(4), "quote.fpg", ""));
  CArchive out;
  first.Serialize(out);
  CCorvantiViewFullpage second;
  CArchive in(out.GetBuffer());
  second.Serialize(in);
  // Bytes left over here would mean that reading and writing disagree about the section's length.
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(second.GetPageFileName(), "quote.fpg");
  EXPECT_EQ(second.Page().objects[second.GadgetSite().CurrentLayout()].size(), 4u);
  CArchive again;
  second.Serialize(again);
  // Writing the restored view again must give identical bytes, which also covers state the checks
  // above don't name.
  EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
}

}  // namespace CV_TEST_NS
