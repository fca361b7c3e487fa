// The chart page window, headless: made by class name, painted into its
// cached picture (grabbed to PNG), keys, the live-bar timer, the painter
// surface's batching and the workspace save that keeps chart panes.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtWidgets/QTabWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chart/chart_drawing.h"
#include "chart/chart_scroller.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/ui/chart_painter_dc.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_wnd_test_util.h"
#include "history/series/price_series.h"
#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "shell/doc/app_workspace_data.h"
#include "shell/ui/alerts/alert_center_wnd.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/doc/splitter_tree.h"
#include "shell/ui/doc/workspace_windows.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/view_registry.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using chartwnd::CountColour;
using chartwnd::MakeChartWindow;
using chartwnd::ShowDailySeries;
using chartwnd::VaryingVolume;
using chartwnd::WanderingBars;

// Series 0 with its bars in pane 0 (and a volume pane when asked).
void LoadChart(CCorvantiViewChart& chart, int count, bool volumePane = true, int onScreen = 120) {
  ShowDailySeries(chart, WanderingBars(count, VaryingVolume));
  chart.CreatePaneChart(0, kPaneLineBar);
  if (volumePane) {
    chart.AddPaneSeries(1, 0);
    chart.CreatePaneChart(1, kPaneVolumeBars);
  }
  chart.SetVisibleRange(0, count - 1);
  chart.SetRightMargin(5);
  chart.Scroller().SetBarsOnScreen(onScreen);
  // No horizontal grid: its dotted lines share the down bars' colour.
  chart.Settings().horzGrid = 0;
}

// A shown 800 x 500 window with 300 daily bars and a volume pane, painted.
std::unique_ptr<CChartViewWnd> ShownChartWindow() {
  auto wnd = MakeChartWindow();
  if (!wnd) return wnd;
  LoadChart(wnd->GetChart(), 300);
  wnd->resize(800, 500);
  wnd->show();
  wnd->EnsurePicture();
  return wnd;
}

// Dark (text) pixels in the time strip below the panes, under the ticks:
// the date labels' ink.
int TimeLabelInk(const QImage& picture, const CCorvantiViewChart& chart) {
  const CChartRect strip = chart.GetTimeAxisRect();
  const QRect area(strip.left + 1, strip.top + 2, strip.Width() - 1, strip.Height() - 2);
  if (area.isEmpty()) return 0;
  int ink = 0;
  const QRect r = area.intersected(picture.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ink += qGray(picture.pixel(x, y)) < 128;
  return ink;
}

// The bar colours of series 0 on the white background.
const QRgb kUp = qRgb(0, 0, 255);
const QRgb kDown = qRgb(255, 0, 0);

void SendKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QCoreApplication::sendEvent(&widget, &press);
}

TEST(ChartViewWnd, MadeByClassNameAndPaintsItsBars) {
  auto wnd = MakeChartWindow();
  ASSERT_NE(wnd, nullptr);
  EXPECT_STREQ(wnd->GetRunTimeClassName(), "CCorvantiViewChart");
  EXPECT_EQ(wnd->GetChart().GetDataClient(), wnd.get());
  // Registering twice keeps the first registration and does no harm.
  RegisterChartViewClass(CViewClassRegistry::Instance());

  CCorvantiViewChart& chart = wnd->GetChart();
  LoadChart(chart, 400);
  wnd->resize(900, 560);
  const std::string png = testsupport::GrabToPng(*wnd, "chart_view_bars");
  EXPECT_FALSE(png.empty());
  const QImage& picture = wnd->GetPicture();
  ASSERT_FALSE(picture.isNull());

  // The newest 115 bars and a 5-bar margin fill the plot.
  EXPECT_EQ(chart.GetLastVisibleBar(), 399);
  EXPECT_EQ(chart.GetFirstVisibleBar(), 400 - 115);
  const CChartRect price = chart.GetPaneRect(0);
  const CChartRect volume = chart.GetPaneRect(1);
  ASSERT_FALSE(price.IsEmpty());
  ASSERT_FALSE(volume.IsEmpty());
  EXPECT_GT(price.Height(), 2 * volume.Height());  // the price pane takes the larger share
  const QRect priceArea(price.left, price.top, price.Width() - chart.GetAxisWidth(1), price.Height());
  EXPECT_GT(CountColour(picture, priceArea, kUp), 200);
  EXPECT_GT(CountColour(picture, priceArea, kDown), 200);
  // The right margin stays empty of bars: its slots follow the newest bar.
  const int marginLeft = static_cast<int>(2 + 116 * chart.GetBarSpacing());
  const QRect margin(marginLeft, price.top, price.right - chart.GetAxisWidth(1) - marginLeft - 2, price.Height());
  EXPECT_EQ(CountColour(picture, margin, kUp) + CountColour(picture, margin, kDown), 0);
  // The volume pane's bars come with its element; its legend shows already.
  const QRect volumeLegend(volume.left, volume.top, volume.Width() - chart.GetAxisWidth(1), 16);
  EXPECT_GT(CountColour(picture, volumeLegend, qRgb(0, 0, 255)), 20);
  // White background at the plot's upper right.
  EXPECT_EQ(picture.pixel(price.right - chart.GetAxisWidth(1) - 5, price.top + 3) & 0xFFFFFF, 0xFFFFFFu);
  // The very first picture already writes the date labels under the panes.
  EXPECT_EQ(wnd->GetPictureRenderCount(), 1);
  EXPECT_GE(chart.GetAxisEntryCount(), 3);
  EXPECT_GT(TimeLabelInk(picture, chart), 60);
}

TEST(ChartViewWnd, HighAndLowLandAtThePlotEdges) {
  auto wnd = MakeChartWindow();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  LoadChart(chart, 60, false, 65);
  wnd->resize(700, 400);
  wnd->EnsurePicture();
  const QImage& picture = wnd->GetPicture();
  const CChartRect plot = chart.GetPaneRect(0);
  // The visible high and low land on the rows the value scale gives them,
  // inside the plot, with no bar beyond them.
  const CPriceSeries& s = *chart.GetSeries(0);
  const double high = s.GetHighestHigh(chart.GetFirstVisibleBar(), chart.GetLastVisibleBar());
  const double low = s.GetLowestLow(chart.GetFirstVisibleBar(), chart.GetLastVisibleBar());
  int32_t top = 0;
  int32_t bottom = 0;
  ASSERT_TRUE(chart.ValueToY(0, high, top));
  ASSERT_TRUE(chart.ValueToY(0, low, bottom));
  EXPECT_GT(top, plot.top);
  EXPECT_LT(bottom, plot.bottom);
  auto rowHasBars = [&](int y) {
    const QRect row(plot.left + 2, y, plot.Width() - chart.GetAxisWidth(1) - 4, 1);
    return CountColour(picture, row, kUp) + CountColour(picture, row, kDown) > 0;
  };
  EXPECT_TRUE(rowHasBars(top + 1));
  EXPECT_FALSE(rowHasBars(top - 2));
  EXPECT_TRUE(rowHasBars(bottom - 1));
  EXPECT_FALSE(rowHasBars(bottom + 2));
}

TEST(ChartViewWnd, KeysScrollAndZoomAndRepaintThePicture) {
  auto wnd = MakeChartWindow();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  LoadChart(chart, 2000, true, 205);
  wnd->resize(800, 500);
  wnd->show();
  wnd->EnsurePicture();
  const int renders = wnd->GetPictureRenderCount();
  const QImage before = wnd->GetPicture().copy();
  ASSERT_EQ(chart.GetLastVisibleBar(), 1999);

  SendKey(*wnd, Qt::Key_Left);  // detaches only
  SendKey(*wnd, Qt::Key_Left);  // the margin goes first
  SendKey(*wnd, Qt::Key_Left);
  EXPECT_TRUE(chart.Scroller().IsDetached());
  EXPECT_EQ(chart.GetRightMargin(), 3);
  SendKey(*wnd, Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(chart.GetRightMargin(), 0);
  const int32_t lastAfterScroll = chart.GetLastVisibleBar();
  EXPECT_LT(lastAfterScroll, 1999);
  SendKey(*wnd, Qt::Key_Up);
  EXPECT_EQ(chart.GetBarsOnScreen(), 128);
  EXPECT_EQ(chart.GetLastVisibleBar(), lastAfterScroll);
  SendKey(*wnd, Qt::Key_Down);
  SendKey(*wnd, Qt::Key_Down);
  EXPECT_EQ(chart.GetBarsOnScreen(), 328);
  // Many redraws between two paints cost one picture.
  wnd->EnsurePicture();
  EXPECT_EQ(wnd->GetPictureRenderCount(), renders + 1);
  EXPECT_NE(wnd->GetPicture(), before);
  testsupport::GrabToPng(*wnd, "chart_view_scrolled_zoomed");
  SendKey(*wnd, Qt::Key_End);
  EXPECT_EQ(chart.GetLastVisibleBar(), 1999);
  EXPECT_FALSE(chart.Scroller().IsDetached());
}

TEST(ChartViewWnd, ValueCursorIsAnOverlayOverTheCachedPicture) {
  auto wnd = MakeChartWindow();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  LoadChart(chart, 300);
  wnd->resize(800, 500);
  wnd->show();
  QCoreApplication::processEvents();
  wnd->EnsurePicture();
  const int renders = wnd->GetPictureRenderCount();
  const QImage picture = wnd->GetPicture().copy();
  chart.Interaction().SetValueCursor(true, {300, 200}, chart.GetFirstVisibleBar() + 30);
  SendKey(*wnd, Qt::Key_Down);  // moves the cursor, not the zoom
  const QImage shown = wnd->grab().toImage();
  testsupport::GrabToPng(*wnd, "chart_view_cursor");
  EXPECT_EQ(wnd->GetPictureRenderCount(), renders);
  EXPECT_EQ(wnd->GetPicture(), picture);  // the cached picture is untouched
  EXPECT_GT(TimeLabelInk(shown, chart), 60);
  // The cross-hair shows on screen along the cursor's row.
  int cursorPixels = 0;
  for (int x = 10; x < 600; ++x) cursorPixels += (shown.pixel(x, 201) & 0xFFFFFF) == 0;
  EXPECT_GT(cursorPixels, 100);
}

TEST(ChartViewWnd, ABurstOfLiveUpdatesPaintsOncePerTick) {
  auto wnd = ShownChartWindow();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  const int renders = wnd->GetPictureRenderCount();
  EXPECT_TRUE(wnd->IsViewTimerRunning(CCorvantiViewChart::kTimerLiveBar));
  EXPECT_TRUE(wnd->IsViewTimerRunning(CCorvantiViewChart::kTimerRepaint));
  // Fifty trades on the newest bar, inside the visible range.
  CPriceBar* newest = chart.GetSeries(0)->PeekBar(299);
  for (int i = 0; i < 50; ++i) {
    newest->SetClose(newest->GetLow() + (newest->GetHigh() - newest->GetLow()) * (i % 10) / 10.0);
    chart.NoteLiveBar(0);
  }
  EXPECT_TRUE(testsupport::RunEventsUntil([&] { return wnd->GetLiveBarPaintCount() >= 1; }, 3000));
  // Another tick with nothing new paints nothing.
  testsupport::RunEventsUntil([] { return false; }, 500);
  EXPECT_EQ(wnd->GetLiveBarPaintCount(), 1);
  EXPECT_EQ(wnd->GetPictureRenderCount(), renders);
  // A new high moves the scale: the next tick draws the whole picture.
  newest->SetHigh(newest->GetHigh() + 50);
  chart.NoteLiveBar(0);
  EXPECT_TRUE(testsupport::RunEventsUntil([&] { return wnd->GetPictureRenderCount() > renders; }, 3000));
  EXPECT_EQ(wnd->GetLiveBarPaintCount(), 1);
}

// ---- the painter surface ----

// A paint device that counts what reaches its engine.
class CountingEngine : public QPaintEngine {
 public:
  CountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState& state) override { stateChanges += state.state() & DirtyPen ? 1 : 0; }
  void drawLines(const QLine*, int count) override {
    ++lineCalls;
    lineCount += count;
  }
  void drawLines(const QLineF*, int count) override {
    ++lineCalls;
    lineCount += count;
  }
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++otherCalls; }
  void drawPolygon(const QPoint*, int, PolygonDrawMode) override { ++otherCalls; }
  void drawRects(const QRect*, int) override { ++otherCalls; }
  void drawRects(const QRectF*, int) override { ++otherCalls; }
  void drawTextItem(const QPointF&, const QTextItem&) override { ++textCalls; }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  Type type() const override { return QPaintEngine::User; }
  int lineCalls = 0;
  int lineCount = 0;
  int otherCalls = 0;
  int textCalls = 0;
  int stateChanges = 0;
};

class CountingDevice : public QPaintDevice {
 public:
  QPaintEngine* paintEngine() const override { return &engine; }
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return 1200;
      case PdmHeight: return 800;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDepth: return 32;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
      default: return 1;
    }
  }
  mutable CountingEngine engine;
};

TEST(ChartPainterDC, LinesOfOnePenGoOutAsOneArray) {
  CountingDevice device;
  {
    QPainter painter(&device);
    CChartPainterDC dc(painter);
    dc.SetPen(ChartRgb(255, 0, 0));
    for (int i = 0; i < 1000; ++i) dc.DrawLine(i, 0, i, 10);
    dc.SetPen(ChartRgb(255, 0, 0));  // the same pen: nothing to flush
    std::vector<CChartPoint> pairs;
    for (int i = 0; i < 500; ++i) pairs.insert(pairs.end(), {{i, 20}, {i, 30}});
    dc.DrawSegments(pairs.data(), pairs.size());
    dc.MoveTo(0, 0);
    dc.LineTo(5, 5);
    EXPECT_EQ(device.engine.lineCalls, 0);  // still collected
    dc.SetPen(ChartRgb(0, 0, 255));         // a new pen flushes
    EXPECT_EQ(device.engine.lineCalls, 1);
    EXPECT_EQ(device.engine.lineCount, 1501);
    EXPECT_EQ(dc.GetFlushCount(), 1);
    dc.DrawLine(0, 0, 1, 1);
    dc.TextOut(10, 10, "abc");  // any other drawing flushes first
    EXPECT_EQ(device.engine.lineCalls, 2);
    dc.DrawLine(0, 0, 2, 2);
    dc.SetPen(ChartRgb(0, 0, 255), 1, EChartPenStyle::kNone);
    dc.DrawLine(0, 0, 3, 3);  // a null pen draws nothing
  }
  EXPECT_EQ(device.engine.lineCalls, 3);  // the end of the surface flushes
  EXPECT_EQ(device.engine.lineCount, 1503);
}

TEST(ChartPainterDC, AFullChartCostsAFewPainterCallsNotOnePerBar) {
  CCorvantiViewChart chart;
  LoadChart(chart, 20000, true, kChartAllBars);
  const CChartRect client{0, 0, 1200, 800};
  CountingDevice device;
  {
    QPainter painter(&device);
    CChartPainterDC dc(painter);
    chart.UpdateChartFont(dc);
    chart.Drawing().DrawChart(dc, client, 1);
  }
  ASSERT_EQ(chart.GetFirstVisibleBar(), 0);
  ASSERT_EQ(chart.GetLastVisibleBar(), 19999);
  // Panes, grid, bar strokes and the time ticks: a few arrays, not one
  // call per bar.
  EXPECT_LE(device.engine.lineCalls, 60);
  // One stroke per pixel column at most, not one per bar.
  EXPECT_LE(device.engine.lineCount, 4 * 1200);
  EXPECT_GT(device.engine.lineCount, 1000);
}

TEST(ChartPainterDC, TextAlignmentAndExtent) {
  QImage image(200, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  CChartPainterDC dc(painter);
  dc.SetFont(CChartFont{15, 0, false, "Arial"});
  const CChartSize size = dc.GetTextExtent("88888");
  EXPECT_GT(size.cx, 20);
  EXPECT_GE(size.cy, 12);
  dc.SetTextColor(ChartRgb(0, 0, 0));
  dc.SetTextAlign(kTextRight | kTextTop);
  dc.TextOut(100, 10, "88888");
  painter.end();
  // Right-aligned: the ink ends at x 100 and starts about one extent before.
  int minX = 200, maxX = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x)
      if (qGray(image.pixel(x, y)) < 128) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
  EXPECT_LE(maxX, 100);
  EXPECT_GE(maxX, 100 - 4);
  EXPECT_NEAR(minX, 100 - size.cx, 4);
}

// Widths measured on screen pictures are kept from one paint to the next;
// each is the width the font gives the text on that picture, whatever was
// measured before in another interface language or at another resolution.
TEST(ChartPainterDC, TextWidthsKeptFromPaintToPaintFollowTheLanguageAndTheResolution) {
  const int language = GetUiLanguage();
  const CChartFont font{15, 0, false, "Arial"};
  QFont qfont(QString::fromUtf8(font.face));
  qfont.setPixelSize(font.height);
  qfont.setWeight(QFont::Normal);
  qfont.setStyleHint(QFont::SansSerif);
  const std::string text = "\xA4\xA4\xA4\xE5 12.5%";  // two Chinese characters in Big5
  std::vector<int> english;
  for (const int lang : {1, 2, 1, 2}) {
    for (const int dotsPerMeter : {3780, 3 * 3780, 3780}) {
      SetUiLanguage(lang);
      QImage image(100, 40, QImage::Format_RGB32);
      image.setDotsPerMeterX(dotsPerMeter);
      image.setDotsPerMeterY(dotsPerMeter);
      QPainter painter(&image);
      CChartPainterDC dc(painter);
      dc.SetFont(font);
      const int want = QFontMetrics(qfont, &image).horizontalAdvance(UiText(text, lang));
      EXPECT_EQ(dc.GetTextExtent(text).cx, want) << "language " << lang << ", " << dotsPerMeter << " dots a metre";
      EXPECT_EQ(dc.GetTextExtentIn(font, text, false).cx, want) << "language " << lang;
      if (lang == 1)
        english.push_back(want);
      else
        EXPECT_NE(want, english.back()) << "the languages were meant to measure the bytes apart";
    }
  }
  SetUiLanguage(language);
}

// The surface keeps its clips to itself while it draws (the painter takes
// each only when it draws): whatever it clipped inside a Save, the caller
// gets the painter back clipped as it handed it over, and the drawing stays
// inside every clip in force.
TEST(ChartPainterDC, ClipsInsideASaveStayInsideAndThePainterComesBackAsItWas) {
  for (const bool callerClips : {false, true}) {
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (callerClips) painter.setClipRect(QRect(10, 10, 100, 60));
    {
      CChartPainterDC dc(painter);
      dc.Save();
      dc.ClipRect({0, 0, 60, 80});
      dc.SetBrush(ChartRgb(0, 0, 0));
      dc.SetPen(ChartRgb(0, 0, 0));
      dc.Save();
      dc.ClipRect({30, 0, 120, 40});
      dc.FillRect({0, 0, 120, 80}, ChartRgb(255, 0, 0));  // only 30..60 x 0..40 (and the caller's)
      dc.Restore();
      dc.Rectangle({0, 50, 120, 80});  // only 0..60 (and the caller's)
      dc.Restore();
    }
    EXPECT_EQ(painter.hasClipping(), callerClips);
    if (callerClips) {
      EXPECT_EQ(painter.clipBoundingRect().toRect(), QRect(10, 10, 100, 60));
    }
    painter.end();
    const int top = callerClips ? 10 : 0;
    const int left = callerClips ? 10 : 0;
    EXPECT_EQ(image.pixel(45, 20), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(29, 20), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(61, 20), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(45, 41), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(45, top + 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(30, top ? 5 : 0), top ? qRgb(255, 255, 255) : qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(left + 2, 60), qRgb(0, 0, 0));  // the filled rectangle
    EXPECT_EQ(image.pixel(70, 60), qRgb(255, 255, 255));
  }
}

// ---- the workspace save ----

class ChartWorkspaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterChartViewClass(registry);
    CCorvantiDoc::SetDefaultViewRegistry(&registry);
    CCorvantiDoc::SetDialogs(nullptr);
    previousPrompts = &GetPromptService();
    SetPromptService(&prompts);
    GetAppWorkspaceData() = {};
  }
  void TearDown() override {
    for (CCorvantiDoc* doc : CWorkspaceWindows::OpenDocuments())
      if (CCorvantiFrame* frame = doc->GetFrame()) {
        frame->SetSaveOnClose(false);
        frame->close();
      }
    QCoreApplication::processEvents();
    CWorkspaceWindows::CollectClosedDocuments();
    CCorvantiDoc::SetDefaultViewRegistry(nullptr);
    CCorvantiDoc::SetDialogs(nullptr);
    SetPromptService(previousPrompts);
    GetAppWorkspaceData() = {};
  }
  CCorvantiFrame* Load(const std::string& path) {
    windows = std::make_unique<CWorkspaceWindows>(nullptr);
    CWorkspaceLoader loader(*windows, home.Path());
    loader.SetToday({2024, 6, 1});
    EXPECT_TRUE(loader.LoadWorkspace(path));
    return windows->GetFrame();
  }

  testsupport::TempHome home{"cvchartws"};
  testsupport::RecordingPrompts prompts;
  CPromptService* previousPrompts = nullptr;
  CViewClassRegistry registry;
  std::unique_ptr<CWorkspaceWindows> windows;
};

TEST_F(ChartWorkspaceTest, ChartPanesAreSavedWithTheWorkspaceAndReadBack) {
  CCorvantiFrame* frame = Load("missing.wsp");
  ASSERT_NE(frame, nullptr);
  CCorvantiDoc* doc = windows->GetDocument();
  // One tab of three panes: two charts and a message page.
  auto* tree = new CSplitExWnd;
  ASSERT_TRUE(tree->CreateStatic(frame->TabWindow(), 1, 3));
  std::string error;
  tree->SetPane(0, 0, registry.Create("CCorvantiViewChart", tree, &error));
  tree->SetPane(0, 1, registry.Create("CCorvantiViewMessage", tree, &error));
  tree->SetPane(0, 2, registry.Create("CCorvantiViewChart", tree, &error));
  frame->AttachTab(tree, "Charts");
  frame->RemoveTabAt(0);
  ASSERT_EQ(frame->GetTabCount(), 1);

  std::string path = (home.Path() / "charts.wsp").string();
  prompts.messages.clear();
  ASSERT_TRUE(doc->SaveWorkspace(path, false));
  EXPECT_TRUE(prompts.messages.empty());
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_NE(bytes.str().find("CCorvantiViewChart"), std::string::npos);

  // The file reads back whole, the charts in their panes.
  CCorvantiFrame* again = Load(path);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->GetTabCount(), 1);
  CSplitExWnd* read = again->GetTabTree(0);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->ColumnCount(), 3);
  EXPECT_EQ(ViewClassNameOf(read->GetPane(0, 0)), "CCorvantiViewChart");
  EXPECT_EQ(ViewClassNameOf(read->GetPane(0, 1)), "CCorvantiViewMessage");
  EXPECT_EQ(ViewClassNameOf(read->GetPane(0, 2)), "CCorvantiViewChart");
}

// The studies' alerts carry the window's id, which is the one the alert
// centre looks the window up by.
TEST(ChartViewWnd, StudyAlertsNameTheWindowTheAlertCentreFinds) {
  CChartViewWnd first;
  CChartViewWnd second;
  EXPECT_NE(first.GetChart().GetAlertViewId(), 0u);
  EXPECT_EQ(first.GetChart().GetAlertViewId(), CAlertCenterWnd::ViewAlertId(&first));
  EXPECT_EQ(second.GetChart().GetAlertViewId(), CAlertCenterWnd::ViewAlertId(&second));
  EXPECT_NE(first.GetChart().GetAlertViewId(), second.GetChart().GetAlertViewId());
}

TEST(ChartViewWnd, FontSizeCommandsStepTheChartFontAndMeasureTheScalesAgain) {
  auto wnd = ShownChartWindow();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  const int size = chart.GetFontSize();
  const int32_t axis = chart.GetAxisWidth(1);
  ASSERT_GT(axis, 0);

  // Increase Font Size (10658) twice: the scales are measured in the new font.
  ASSERT_TRUE(wnd->IsCommandEnabled(10658));
  wnd->OnCommand(10658);
  wnd->OnCommand(10658);
  wnd->EnsurePicture();
  EXPECT_EQ(chart.GetFontSize(), size + 4);
  EXPECT_EQ(wnd->GetFontSize(), size + 4);
  EXPECT_GT(chart.GetAxisWidth(1), axis);
  testsupport::GrabToPng(*wnd, "chart_view_larger_font");

  // Decrease Font Size (10659) back: the first width again.
  wnd->OnCommand(10659);
  wnd->OnCommand(10659);
  wnd->EnsurePicture();
  EXPECT_EQ(chart.GetFontSize(), size);
  EXPECT_EQ(chart.GetAxisWidth(1), axis);
}

}  // namespace CV_TEST_NS
