// Printing the chart page headless: the picture and the data rows go to PDF
// files under the build's test-output/ (page counts read back from the
// file), a page picture goes to PNG, and a printer that cannot write fails.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "chart/chart_drawing.h"
#include "chart/chart_scroller.h"
#include "chart/chart_view.h"
#include "chart/ui/chart_print_ui.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_wnd_test_util.h"
#include "history/series/price_series.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/view/view_registry.h"
#include "shell/view/view_strings.h"
#include "support/chart_print_ui_fake.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

std::unique_ptr<CPriceSeries> Bars(int count) {
  auto series = chartwnd::WanderingBars(count, [](int i) { return 1000.0 + i; });
  series->SetDecimals(2);
  series->SetSymbolFlags(1, 0, 0);
  // A daily bar's total is the day's volume: the volume pane draws it.
  for (int32_t i = 0; i < series->GetBarCount(); ++i) series->PeekBar(i)->SetCumVolume(series->PeekBar(i)->GetVolume());
  return series;
}

std::unique_ptr<CChartViewWnd> MakeChartWindow(int bars) {
  auto wnd = std::make_unique<CChartViewWnd>();
  CCorvantiViewChart& chart = wnd->GetChart();
  chartwnd::ShowDailySeries(chart, Bars(bars), true);
  chart.CreatePaneChart(0, kPaneLineBar);
  chart.AddPaneSeries(1, 0);
  chart.CreatePaneChart(1, kPaneVolumeBars);
  chart.SetVisibleRange(0, bars - 1);
  chart.Scroller().SetBarsOnScreen(120);
  wnd->resize(900, 560);
  return wnd;
}

QString OutputPath(const QString& name) {
  const QString folder = QString::fromUtf8(CV_TEST_OUTPUT_DIR);
  QDir().mkpath(folder);
  const QString path = folder + QLatin1Char('/') + name;
  QFile::remove(path);
  return path;
}

void ToPdf(QPrinter& printer, const QString& path) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
}

// The printer writes a fresh PDF file of that name under test-output/; its
// path.
QString PdfOutput(QPrinter& printer, const QString& name) {
  const QString path = OutputPath(name);
  ToPdf(printer, path);
  return path;
}

// Page objects of a PDF file (its dictionaries are not compressed).
int CountPdfPages(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QString text = QString::fromLatin1(file.readAll());
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
  int n = 0;
  for (auto it = page.globalMatch(text); it.hasNext(); it.next()) ++n;
  return n;
}

// Clears the prompts a test looks at.
struct PrintTest : ::testing::Test {
  testsupport::RecordingPrompts& prompts = testsupport::RecordingPrompts::Current();
  void SetUp() override { prompts.messages.clear(); }
};

TEST_F(PrintTest, ThePictureIsOnePageWithoutAskingWhileTheDataWindowIsHidden) {
  auto wnd = MakeChartWindow(400);
  testsupport::ChartPrintUiFake printUi(*wnd);
  const int32_t fontHeight = wnd->GetChart().GetDrawFont().height;
  int asked = 0;
  printUi.printChartDialog = [&](QWidget*) {
    ++asked;
    return std::optional<int>(0);
  };
  QPrinter printer(QPrinter::HighResolution);
  const QString path = PdfOutput(printer, QStringLiteral("chart_print_picture.pdf"));
  ASSERT_TRUE(PrintChartWindow(*wnd, printer));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(CountPdfPages(path), 1);
  EXPECT_GT(QFile(path).size(), 5000);  // bars, labels and legends, not a blank page
  EXPECT_TRUE(prompts.messages.empty());
  // The printout gives the screen its font back.
  EXPECT_EQ(wnd->GetChart().GetDrawFont().height, fontHeight);
}

TEST_F(PrintTest, DataRowsTakeThePagesTheirRowsNeed) {
  auto wnd = MakeChartWindow(400);
  testsupport::ChartPrintUiFake printUi(*wnd);
  CCorvantiViewChart& chart = wnd->GetChart();
  chart.Settings().dataTableShown = 1;
  printUi.printChartDialog = [](QWidget*) { return std::optional<int>(0); };
  QPrinter printer(QPrinter::HighResolution);
  const QString path = PdfOutput(printer, QStringLiteral("chart_print_rows.pdf"));
  ASSERT_TRUE(PrintChartWindow(*wnd, printer));
  const CChartPrintState& state = chart.GetPrintState();
  EXPECT_EQ(state.printChart, 0);
  ASSERT_EQ(chart.GetPrintRowCount(), 406);
  EXPECT_GT(state.rowsPerPage, 20);
  const int pages = (406 + state.rowsPerPage - 1) / state.rowsPerPage;
  ASSERT_GT(pages, 1);
  EXPECT_EQ(state.pageCount, pages);
  EXPECT_EQ(CountPdfPages(path), pages);

  // A page range prints those pages only.
  printer.setPrintRange(QPrinter::PageRange);
  printer.setFromTo(2, 3);
  const QString part = PdfOutput(printer, QStringLiteral("chart_print_rows_2_3.pdf"));
  ASSERT_TRUE(PrintChartWindow(*wnd, printer));
  EXPECT_EQ(CountPdfPages(part), 2);
  EXPECT_EQ(state.firstRowOfPage, 2 * state.rowsPerPage);
}

TEST_F(PrintTest, CancellingThePrintChartDialogPrintsThePicture) {
  auto wnd = MakeChartWindow(400);
  testsupport::ChartPrintUiFake printUi(*wnd);
  wnd->GetChart().Settings().dataTableShown = 1;
  int asked = 0;
  printUi.printChartDialog = [&](QWidget* parent) {
    ++asked;
    EXPECT_EQ(parent, wnd.get());
    return std::optional<int>();
  };
  QPrinter printer(QPrinter::HighResolution);
  const QString path = PdfOutput(printer, QStringLiteral("chart_print_cancelled.pdf"));
  ASSERT_TRUE(PrintChartWindow(*wnd, printer));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(CountPdfPages(path), 1);
  EXPECT_EQ(wnd->GetChart().GetPrintState().printChart, 1);
  // The dialog is the printout's only: nothing keeps it afterwards.
  EXPECT_FALSE(wnd->GetChart().GetPrintState().printChartDialog);
  EXPECT_FALSE(wnd->GetChart().GetPrintState().printHeader);
}

TEST_F(PrintTest, AnUnwritableFileIsAFailureAndTold) {
  auto wnd = MakeChartWindow(50);
  QPrinter printer(QPrinter::HighResolution);
  ToPdf(printer, QStringLiteral("/nonexistent-folder-cv/chart.pdf"));
  EXPECT_FALSE(PrintChartWindow(*wnd, printer));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, ResText(IDS_PRINT_FAILED));
}

TEST_F(PrintTest, ThePrintCommandPrintsOnTheChosenPrinterAndCancelPrintsNothing) {
  auto wnd = MakeChartWindow(100);
  testsupport::ChartPrintUiFake printUi(*wnd);
  const QString path = OutputPath(QStringLiteral("chart_print_command.pdf"));
  bool accept = false;
  printUi.choosePrinter = [&](QWidget*, QPrinter& printer) {
    ToPdf(printer, path);
    return accept;
  };
  EXPECT_TRUE(wnd->OnViewCommand(kCmdFilePrint));
  EXPECT_FALSE(QFile::exists(path));
  accept = true;
  EXPECT_TRUE(wnd->OnViewCommand(kCmdFilePrint));
  EXPECT_EQ(CountPdfPages(path), 1);

  // Preview runs the same printout on the preview's printer.
  int previews = 0;
  printUi.preview = [&](QWidget*, QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
    ++previews;
    const QString preview = PdfOutput(printer, QStringLiteral("chart_print_preview.pdf"));
    paint(printer);
    EXPECT_EQ(CountPdfPages(preview), 1);
  };
  EXPECT_TRUE(wnd->OnViewCommand(kCmdFilePrintPreview));
  EXPECT_EQ(previews, 1);
}

// Page 2 of the data rows drawn on a page-sized image through the printer
// surface: the rows continue where page 1 stopped, one bar a line.
TEST_F(PrintTest, DataRowsPageOnAnImage) {
  auto wnd = MakeChartWindow(400);
  CCorvantiViewChart& chart = wnd->GetChart();
  chart.Settings().dataTableShown = 1;
  chart.GetPrintState().printChartDialog = [] { return std::optional<int>(0); };
  QImage page(1240, 1754, QImage::Format_RGB32);  // A4 at 150 dpi
  page.fill(Qt::white);
  CChartPrintInfo info;
  info.page = {0, 0, page.width(), page.height()};
  info.dpi = 150;
  info.lineHeight = 25;
  info.rowFont = CChartDrawing::CreateChartFont(21);
  {
    QPainter painter(&page);
    CChartPrintDC dc(painter);
    chart.OnBeginPrinting(dc, info);
    ASSERT_EQ(chart.GetPrintState().rowsPerPage, 1754 / 25 - 10);
    info.currentPage = 2;
    chart.OnPrint(dc, info);
  }
  chart.GetPrintState().printChartDialog = nullptr;
  QDir().mkpath(QString::fromUtf8(CV_TEST_OUTPUT_DIR));
  page.save(QString::fromUtf8(CV_TEST_OUTPUT_DIR) + QStringLiteral("/chart_print_rows_page2.png"), "PNG");
  // Ink on every printed line, from line 3 on, and under every column.
  const int lines = chart.GetPrintState().rowsPerPage;
  const int top = 25 + 3 * 25;  // 100 units at 600 dpi are 25 here
  int inkedLines = 0;
  for (int line = 0; line < lines; ++line) {
    bool ink = false;
    for (int y = top + line * 25; y < top + line * 25 + 25 && !ink; ++y)
      for (int x = 0; x < page.width() && !ink; ++x) ink = qGray(page.pixel(x, y)) < 128;
    inkedLines += ink;
  }
  EXPECT_EQ(inkedLines, lines);
  const int u = page.width() / 70;
  for (int x : {3, 15 * u, 23 * u, 31 * u, 39 * u, 47 * u}) {
    int ink = 0;
    for (int y = top; y < top + lines * 25; ++y)
      for (int dx = 0; dx < 10; ++dx) ink += qGray(page.pixel(x + dx, y)) < 128;
    EXPECT_GT(ink, 100) << "column at " << x;
  }
}

// The picture drawn on a page-sized image through the printer surface: the
// bars spread over the page less its margin, none beyond it.
TEST_F(PrintTest, ThePictureFillsThePageLessItsMargin) {
  auto wnd = MakeChartWindow(400);
  wnd->EnsurePicture();
  CCorvantiViewChart& chart = wnd->GetChart();
  QImage page(1800, 1200, QImage::Format_RGB32);
  page.fill(Qt::white);
  CChartPrintInfo info;
  info.page = {0, 0, page.width(), page.height()};
  info.dpi = 150;  // the margin: 150 units at 600 dpi, 38 here
  {
    QPainter painter(&page);
    CChartPrintDC dc(painter);
    ASSERT_TRUE(chart.PrintChart(dc, info));
  }
  QDir().mkpath(QString::fromUtf8(CV_TEST_OUTPUT_DIR));
  page.save(QString::fromUtf8(CV_TEST_OUTPUT_DIR) + QStringLiteral("/chart_print_page.png"), "PNG");
  // Blue (up) bars reach far into the right half, and nothing is drawn in
  // the margin on the right or at the bottom.
  int rightmostBlue = -1;
  int inkInMargin = 0;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      const QRgb p = page.pixel(x, y) & 0xFFFFFF;
      if (p == 0x0000FF) rightmostBlue = std::max(rightmostBlue, x);
      if ((x >= page.width() - 36 || y >= page.height() - 36) && p != 0xFFFFFF) ++inkInMargin;
    }
  }
  EXPECT_GT(rightmostBlue, page.width() * 3 / 4);
  EXPECT_EQ(inkInMargin, 0);
  EXPECT_NEAR(chart.ScaleRect({0, 0, 900, 560}).right, 1762, 1);
}

}  // namespace CV_TEST_NS
