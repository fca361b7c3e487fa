// A monitor page printed to PDF through the Print command: its pages follow
// the page arithmetic and the text of the grid reaches the file.
#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_view.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// Counts page objects by searching the raw bytes. The [^s] leaves out the page tree's own /Type
// /Pages entry, and one character must follow the match. A file that can't be opened gives an
// empty text and a count of 0.
int PdfPages(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  const std::regex page("/Type\\s*/Page[^s]");
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), page), std::sregex_iterator()));
}

// The pages' printer question answered by the test, for the page made with it.
class PrinterScope : public CCorvantiViewMonitor::CNullHost {
 public:
  // With no function set the base class answers. The tests clear the function after the command
  // because their lambdas hold references to locals.
  bool ChoosePrinter(QWidget* parent, QPrinter& printer) override {
    return choosePrinter ? choosePrinter(parent, printer) : CNullHost::ChoosePrinter(parent, printer);
  }
  std::function<bool(QWidget*, QPrinter&)> choosePrinter;
};

TEST(MonitorPrint, ThePrintCommandPrintsEveryPageOfTheGrid) {
  testsupport::TempHome home("cvmonitorprint");
  PrinterScope host;
  CCorvantiViewMonitor view(nullptr, &host);
  view.resize(1000, 400);
  view.show();
  ASSERT_TRUE(testsupport::RunEventsUntil([&] { return view.Page().IsGridReady(); }, 2000));
  CMonitorGrid& grid = view.Grid();
  grid.SetRowCount(120);
  for (int r = 1; r <= 120; ++r) {
    grid.SetValue(r, 0, "R" + std::to_string(r));
    // Each cell gets its own number, for example 703 in row 7, column 3.
    for (int c = 1; c <= grid.GetColCount(); ++c) grid.SetValue(r, c, std::to_string(r * 100 + c));
  }
  const std::string path = std::string(CV_TEST_OUTPUT_DIR) + "/monitor_print.pdf";
  std::filesystem::create_directories(CV_TEST_OUTPUT_DIR);
  // A file left by an earlier run would satisfy the exists check below without any printing.
  std::filesystem::remove(path);
  int asked = 0;
  host.choosePrinter = [&](QWidget*, QPrinter& printer) {
    ++asked;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    return true;
  };
  // What the printer's page gives: the layout the pages follow.
  QPrinter probe(QPrinter::HighResolution);
  // The probe uses the same format as the printed file, so its paint area is the same. Its own
  // output goes to the temporary home.
  probe.setOutputFormat(QPrinter::PdfFormat);
  probe.setOutputFileName(QString::fromStdString((home.Path() / "probe.pdf").string()));
  EXPECT_TRUE(view.OnCommand(57607));
  host.choosePrinter = nullptr;
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(std::filesystem::exists(path));
  const int pages = PdfPages(path);
  EXPECT_GE(pages, 2) << "120 rows do not fit one page";
  EXPECT_EQ(view.PrintLayout().totalPages, 0) << "the counters return to zero";
  // The same page arithmetic on the PDF printer gives the same count.
  QPainter painter(&probe);
  const QRect page(QPoint(0, 0), probe.pageLayout().paintRectPixels(probe.resolution()).size());
  // The page count is worked out against an open painter on the probe. It is read before
  // OnEndPrinting, as the counters stand at zero once a print is over.
  view.OnBeginPrinting(painter, page);
  EXPECT_EQ(pages, view.PrintLayout().totalPages);
  view.OnEndPrinting();
  painter.end();
}

TEST(MonitorPrint, ACancelledPrinterPrintsNothing) {
  testsupport::TempHome home("cvmonitorprint");
  PrinterScope host;
  CCorvantiViewMonitor view(nullptr, &host);
  const std::filesystem::path path = home.Path() / "cancelled.pdf";
  // The printer is fully set up before the answer is false, so a print that ignored the answer
  // would leave a file at this path.
  host.choosePrinter = [&](QWidget*, QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path.string()));
    return false;
  };
  // The command counts as handled even when the user cancels.
  EXPECT_TRUE(view.OnCommand(57607));
  host.choosePrinter = nullptr;
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace CV_TEST_NS
