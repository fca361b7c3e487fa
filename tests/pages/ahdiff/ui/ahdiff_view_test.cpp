/*
 * Drives the page from a configuration file in a temporary home through live updates, sorting and
 * PDF printing, and reads the results back from its grid. The file has to be written before the
 * page is constructed. Grid row 0 holds the captions and pair n sits in row n + 1, whereas
 * OnItemUpdate takes the pair index counted from zero.
 */
#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <filesystem>
#include <fstream>

#include "pages/ahdiff/ui/ahdiff_view.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;

// Number=2 keeps Map7 out of the grid. The second pair has no closes on purpose, so that its
// difference starts empty and live values alone can fill it.
constexpr const char* kConf =
    "[General]\r\n"
    "RMB=110\r\n"
    "Number=2\r\n"
    "[Mapping]\r\n"
    "Map0=600028,00386\r\n"
    "Map1=601857,00857\r\n"
    "Map7=000001,00001\r\n"
    "[APClose]\r\n"
    "0=10.00\r\n"
    "[HPClose]\r\n"
    "0=10.50\r\n"
    "[HIGH]\r\n"
    "0=1.5\r\n"
    "[SMA250]\r\n"
    "1=-0.25\r\n";

void WriteConf(const std::filesystem::path& folder, const std::string& text) {
  std::ofstream(folder / "AH.conf", std::ios::binary) << text;
}

TEST(AHDiffViewTest, ConfiguredRowsAndLiveDifference) {
  testsupport::TempHome home("cvahdiff");
  WriteConf(home.Path(), kConf);
  CCorvantiViewAHDiff page;
  page.resize(1100, 200);
  const CGridCore& grid = page.Grid()->Core();
  ASSERT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Value(1, 0), "00386-600028");
  EXPECT_EQ(grid.Value(2, 0), "00857-601857");
  EXPECT_EQ(grid.Value(0, 2), "A P.Close");
  EXPECT_EQ(grid.Value(1, 2), "10.00");
  EXPECT_EQ(grid.Value(1, 4), "10.50");
  EXPECT_EQ(grid.Value(1, 6), "0.50");
  EXPECT_EQ(grid.Value(1, 7), "4.76%");
  EXPECT_EQ(grid.Value(1, 8), "1.500");
  EXPECT_EQ(grid.Value(2, 12), "-0.250");
  // A pair without closes: nothing to compare yet.
  EXPECT_EQ(grid.Value(2, 6), "");

  // Live values: the A price alone computes nothing, both sides do.
  page.OnItemUpdate(1, 2, "601857", 133, 1, "12.004");
  EXPECT_EQ(grid.Value(2, 2), "12.00");
  EXPECT_EQ(grid.Value(0, 2), "A Price");
  EXPECT_EQ(grid.Value(2, 6), "");
  page.OnItemUpdate(1, 4, "857", 133, 1, "12");
  EXPECT_EQ(grid.Value(0, 4), "H Price");
  EXPECT_EQ(grid.Value(2, 6), "1.20");
  // The percent follows from the price as shown, 12.00: 13.20 - 12 = 1.20, and 1.20 / 12 = 10.00%.
  // The unrounded 12.004 would give 10.04%.
  EXPECT_EQ(grid.Value(2, 7), "10.00%");
  page.OnItemUpdate(1, 3, "601857", 139, 1, "1.5");
  EXPECT_EQ(grid.Value(2, 3), "1.5%");
  page.OnItemUpdate(1, 1, "857", 142, 1, "PETROCHINA");
  EXPECT_EQ(grid.Value(2, 1), "PETROCHINA");
  // An H price of 0: the difference shows, its percent stays empty.
  page.OnItemUpdate(0, 4, "386", 133, 1, "0");
  EXPECT_EQ(grid.Value(1, 6), "11.00");
  EXPECT_EQ(grid.Value(1, 7), "");
  // Out of range tags and empty values change nothing.
  page.OnItemUpdate(9, 2, "x", 133, 1, "1");
  page.OnItemUpdate(0, 2, "x", 133, 1, "");
  EXPECT_EQ(grid.Value(1, 2), "10.00");
  // Reapplying the language must keep the live caption and not fall back to "A P.Close".
  page.ApplyLanguage();
  EXPECT_EQ(grid.Value(0, 2), "A Price");
  EXPECT_FALSE(GrabToPng(page, "ahdiff_page").empty());

  // Sorting by the percent column drops its signs and orders the rows.
  page.Grid()->OnHeaderClick(7);
  EXPECT_EQ(grid.Value(1, 0), "00857-601857");
  EXPECT_EQ(grid.Value(1, 7), "10.00");
  page.Grid()->OnHeaderClick(7);
  EXPECT_EQ(grid.Value(1, 0), "00386-600028");

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const auto pdf = home.Path() / "ah.pdf";
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  ASSERT_TRUE(page.PrintPages(printer));
  EXPECT_GT(std::filesystem::file_size(pdf), 500u);
}

TEST(AHDiffViewTest, NoConfigurationGivesCaptionsOnly) {
  testsupport::TempHome home("cvahdiff");
  CCorvantiViewAHDiff page;
  EXPECT_EQ(page.Grid()->Core().RowCount(), 0);
  // The caption row can be read even though RowCount is 0, since that count leaves it out.
  EXPECT_EQ(page.Grid()->Core().Value(0, 12), "Diff SMA(250)");
}

}  // namespace CV_TEST_NS
