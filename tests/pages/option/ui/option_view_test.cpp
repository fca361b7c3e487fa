#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pages/option/option_page_file.h"
#include "pages/option/ui/option_view.h"
#include "platform/archive.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;
using testsupport::RecordingPrompts;

// Two strikes: strike, previous close, open, volume, change, last, bid,
// ask, high, low, open interest, eight wide.
constexpr const char* kFieldChars = "02S00008O16624Z32340148256464572I80";

std::string SeriesRecord(const char* strike, int last, int volume, int interest) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%-8s%8d%8d%8d%8d%8d%8d%8d%8d%8d%8d", strike, last - 5, last - 3, volume, 5,
                last, last - 1, last + 1, last + 9, last - 9, interest);
  return buffer;
}

struct OptionPage {
  uint32_t now = 50000;
  CCorvantiViewOption page;
  OptionPage() {
    CCorvantiViewOption::SetTickSourceForTesting([this] { return now; });
    page.resize(900, 360);
    page.Chain().LoadLayout(kFieldChars);
  }
  ~OptionPage() { CCorvantiViewOption::SetTickSourceForTesting({}); }
  void Fill() {
    page.OnItemUpdate(0, 0, "HSI17400L5", 0, 1, SeriesRecord("17400C", 320, 1500, 5200));
    page.OnItemUpdate(1, 0, "HSI17400X5", 0, 1, SeriesRecord("17400P", 210, 900, 4100));
    page.OnItemUpdate(2, 0, "HSI17800L5", 0, 1, SeriesRecord("17800C", 140, 2300, 6100));
    page.OnItemUpdate(3, 0, "HSI17800X5", 0, 1, SeriesRecord("17800P", 430, 700, 3900));
    page.OnItemUpdate(1, 6, "HSI", 133, 1, "17500");
    page.OnItemUpdate(2, 6, "HSIZ5", 133, 1, "17520");
  }
};

TEST(OptionViewTest, ChainFillsAndTotalsShow) {
  OptionPage f;
  f.Fill();
  CGridCore& chain = f.page.Grid()->Core();
  EXPECT_EQ(chain.Value(2, 9), "17400");
  EXPECT_EQ(chain.Value(3, 9), "17800");
  EXPECT_EQ(chain.Value(2, 8), "329/311");
  EXPECT_EQ(chain.Value(2, 16), "205/207");
  EXPECT_EQ(f.page.Chain().CallTotal(), 3800);
  EXPECT_EQ(f.page.Chain().PutTotal(), 1600);
  EXPECT_EQ(f.page.Table()->Core().Value(2, 10), "20");
  EXPECT_FALSE(GrabToPng(f.page, "option_page").empty());
}

TEST(OptionViewTest, LiveUpdatesAreThrottledUntilTheTimer) {
  OptionPage f;
  CGridCore& chain = f.page.Grid()->Core();
  f.page.OnItemUpdate(0, 0, "HSI17400L5", 0, 2, SeriesRecord("17400C", 320, 1500, 5200));
  f.now += 100;
  f.page.OnItemUpdate(0, 0, "HSI17400L5", 0, 2, SeriesRecord("17400C", 321, 1505, 5200));
  f.now += 100;
  f.page.OnItemUpdate(0, 0, "HSI17400L5", 0, 2, SeriesRecord("17400C", 322, 1510, 5200));
  EXPECT_EQ(chain.Value(2, 3), "1500");
  f.now += 500;
  f.page.ApplyPendingUpdates();
  EXPECT_EQ(chain.Value(2, 3), "1500");
  f.now += 400;
  f.page.ApplyPendingUpdates();
  EXPECT_EQ(chain.Value(2, 3), "1510");
}

TEST(OptionViewTest, RightClickBuildsTheSeriesCode) {
  OptionPage f;
  f.page.Grid()->SetSymbol("HSIOZ5");
  f.Fill();
  const struct {
    int row, column;
    bool ok;
    const char* code;
  } cases[] = {{2, 3, true, "HSI17400L5"}, {3, 15, true, "HSI17800X5"}, {2, 9, false, ""},
               {1, 3, false, ""},          {0, 3, false, ""},           {4, 3, false, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(f.page.Grid()->PickSeries(c.row, c.column), c.ok) << c.row << "," << c.column;
    EXPECT_EQ(f.page.Grid()->GetSeriesCode(), c.code);
  }
  f.page.Grid()->PickSeries(2, 3);
  std::unique_ptr<QMenu> menu = f.page.Grid()->BuildMenu();
  QStringList texts;
  for (QAction* action : menu->actions()) texts << action->text();
  EXPECT_EQ(texts, (QStringList{"View &Chart", "Add to &Monitor", "Export Data", "Copy"}));
  // No login keeps access flags here: Export Data stays disabled.
  EXPECT_FALSE(menu->actions()[2]->isEnabled());
  // Offline, the chart command only forgets the code.
  f.page.Grid()->OnViewChart();
  EXPECT_EQ(f.page.Grid()->GetSeriesCode(), "");
}

TEST(OptionViewTest, ExportWritesTheExactBytesOrTellsTheFailure) {
  OptionPage f;
  f.Fill();
  QTemporaryDir dir;
  const std::string path = (std::filesystem::path(dir.path().toStdString()) / "chain.csv").string();
  ASSERT_TRUE(f.page.Grid()->ExportTo(path));
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), f.page.Chain().ExportText());
  EXPECT_EQ(bytes.str().find('\r'), std::string::npos);
  EXPECT_NE(bytes.str().find(",329\\311,17400,"), std::string::npos);

  RecordingPrompts& prompts = RecordingPrompts::Current();
  prompts.messages.clear();
  EXPECT_FALSE(f.page.Grid()->ExportTo((std::filesystem::path(dir.path().toStdString()) / "no" / "x.csv").string()));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].icon, EPromptIcon::kError);
}

TEST(OptionViewTest, ArrowsHoverAndStepTheMonth) {
  OptionPage f;
  f.page.show();
  f.page.SetUnderlying("HSIOZ5");
  EXPECT_EQ(f.page.CodeBox()->text(), "HSIOZ5");
  EXPECT_EQ(f.page.GetCashCode(), "HSI       ");
  QMouseEvent move(QEvent::MouseMove, QPointF(175, 25), QPointF(175, 25), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&f.page, &move);
  EXPECT_TRUE(f.page.IsDownHover());
  EXPECT_FALSE(f.page.IsUpHover());
  testsupport::SendClick(&f.page, QPoint(175, 25), Qt::LeftButton);
  EXPECT_EQ(f.page.CodeBox()->text(), "HSIOF6");
  EXPECT_EQ(f.page.GetFuturesCode(), "HSIF6 ");
  testsupport::SendClick(&f.page, QPoint(175, 15), Qt::LeftButton);
  EXPECT_EQ(f.page.CodeBox()->text(), "HSIOZ5");
}

// The page painted through the off-screen context: the band with its
// arrows (green under the pointer), the totals bar; and the chain's band
// headers drawn across the columns they cover.
TEST(OptionViewTest, PaintsTheBandArrowsAndTotalsAndSpansTheBandHeaders) {
  OptionPage f;
  f.Fill();
  f.page.show();
  QApplication::processEvents();
  QImage shot = f.page.grab().toImage();
  EXPECT_EQ(shot.pixelColor(100, 50), QColor(253, 244, 229));
  EXPECT_EQ(shot.pixelColor(175, 25), QColor(100, 145, 110));
  EXPECT_EQ(shot.pixelColor(5, f.page.height() - 3), QColor(240, 233, 159));
  QMouseEvent move(QEvent::MouseMove, QPointF(175, 25), QPointF(175, 25), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&f.page, &move);
  shot = f.page.grab().toImage();
  EXPECT_EQ(shot.pixelColor(175, 25), QColor(0, 200, 0));
  EXPECT_EQ(shot.pixelColor(175, 15), QColor(100, 145, 110));
  GrabToPng(f.page, "option_page_hover");

  // "Call Option" covers columns 1 to 8: no section line between them, one
  // after the last.
  QHeaderView* header = f.page.Grid()->horizontalHeader();
  const QImage band = header->grab().toImage();
  const int y = header->height() / 2;
  const int inside = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
  ASSERT_GT(inside, 3);
  EXPECT_EQ(band.pixelColor(inside, y), band.pixelColor(inside - 3, y)) << "a line inside the band";
  const int end = header->sectionViewportPosition(7) + header->sectionSize(7) - 1;
  EXPECT_EQ(band.pixelColor(end, y), QColor(160, 160, 160));
  GrabToPng(*header, "option_band_headers");
}

TEST(OptionViewTest, PrintsEveryRowAndColumnBlockToPdf) {
  OptionPage f;
  f.Fill();
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("chain.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  ASSERT_TRUE(f.page.PrintPages(printer));
  const COptionPrintLayout& layout = f.page.GetPrintLayout();
  // Both strikes are printed: the rows end before the first empty one.
  EXPECT_EQ(layout.lastRow, 3);
  EXPECT_GE(layout.pages, 1);
  EXPECT_EQ(testsupport::PdfPageCount(pdf.toStdString()), layout.pages);

  // A printer that cannot be opened is told, and nothing else happens.
  RecordingPrompts& prompts = RecordingPrompts::Current();
  prompts.messages.clear();
  QPrinter broken(QPrinter::HighResolution);
  broken.setOutputFormat(QPrinter::PdfFormat);
  broken.setOutputFileName(dir.filePath(QStringLiteral("no/such/folder/chain.pdf")));
  EXPECT_FALSE(f.page.PrintPages(broken));
  ASSERT_EQ(prompts.messages.size(), 1u);
}

TEST(OptionViewTest, PageFileKeepsTheCodeAndLayoutAndAFailedReadLeavesNoLayout) {
  OptionPage f;
  f.page.SetUnderlying("HSIOZ5");
  CArchive out;
  f.page.Serialize(out);
  const std::string bytes = out.GetBuffer();

  CCorvantiViewOption copy;
  CArchive in(bytes);
  copy.Serialize(in);
  EXPECT_EQ(in.GetRemaining(), 0u);
  EXPECT_EQ(copy.CodeBox()->text(), "HSIOZ5");
  EXPECT_EQ(copy.GetCashCode(), "HSI       ");
  EXPECT_EQ(copy.Chain().Layout(), f.page.Chain().Layout());
  EXPECT_GT(copy.Chain().FieldCount(), 0);
  // The same bytes again: nothing of the page is lost on the way.
  CArchive again;
  copy.Serialize(again);
  EXPECT_EQ(again.GetBuffer(), bytes);

  CArchive base;
  f.page.CCorvantiView::Serialize(base);
  const size_t kindAt = base.GetBuffer().size();
  ASSERT_EQ(bytes.substr(kindAt, 4), std::string("\x88\x06\0\0", 4));
  RecordingPrompts& prompts = RecordingPrompts::Current();
  struct Case {
    const char* what;
    std::string bytes;
    bool told;
  } cases[] = {
      {"an intraday page (1671)", bytes.substr(0, kindAt) + std::string("\x87", 1) + bytes.substr(kindAt + 1), true},
      {"cut inside the layout", bytes.substr(0, bytes.size() - 12), false},
  };
  for (const Case& c : cases) {
    prompts.messages.clear();
    CCorvantiViewOption page;
    page.Chain().LoadLayout(kFieldChars);
    ASSERT_GT(page.Chain().FieldCount(), 0);
    CArchive bad(c.bytes);
    EXPECT_THROW(page.Serialize(bad), CArchiveException) << c.what;
    EXPECT_EQ(page.Chain().FieldCount(), 0) << c.what;
    ASSERT_EQ(prompts.messages.size(), c.told ? 1u : 0u) << c.what;
    if (c.told) {
      EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Incorrect option page file format. Can't Load."));
      EXPECT_EQ(prompts.messages[0].icon, EPromptIcon::kError);
    }
  }
}

}  // namespace CV_TEST_NS
