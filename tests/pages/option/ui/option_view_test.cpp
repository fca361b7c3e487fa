#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QtWidgets/QScrollBar>

#include "pages/option/option_page_file.h"
#include "pages/option/ui/option_view.h"
#include "platform/archive.h"
#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/text_helpers.h"
#include "support/text_page.h"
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

  // In the Chinese interfaces "Export Data" is the Traditional text, made
  // Simplified on a GB desktop.
  const struct {
    int language, codePageKind;
    const char* utf8;
  } exports[] = {{2, 0, "\xE5\xB0\x8E\xE5\x87\xBA\xE6\x95\xB8\xE6\x93\x9A(&E)"},
                 {3, 0, "\xE5\xB0\x8E\xE5\x87\xBA\xE6\x95\xB8\xE6\x93\x9A(&E)"},
                 {3, 2, "\xE5\xAF\xBC\xE5\x87\xBA\xE6\x95\xB0\xE6\x8D\xAE(&E)"}};
  for (const auto& e : exports) {
    AppSettings().m_nLanguage = e.language;
    SetSystemCodePageKind(e.codePageKind);
    EXPECT_EQ(f.page.Grid()->BuildMenu()->actions()[2]->text(), QString::fromUtf8(e.utf8)) << e.language;
  }
  AppSettings().m_nLanguage = 1;
  SetSystemCodePageKind(0);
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

// The interface language for one test; English again at its end.
struct Language {
  explicit Language(int language) { Set(language); }
  ~Language() { Set(1); }
  static void Set(int language) {
    AppSettings().m_nLanguage = language;
    SetUiLanguage(language);
  }
};

// A new language reaches the label, the mode box (keeping the mode), the
// captions of both grids, the analysis names and the painted totals.
TEST(OptionViewTest, ApplyLanguageRenamesWhatThePageShowsAndKeepsItsMode) {
  OptionPage f;
  f.Fill();
  f.page.ModeBox()->setCurrentIndex(1);
  CGridCore& chain = f.page.Grid()->Core();
  CGridCore& table = f.page.Table()->Core();
  const std::string analysisEnglish = chain.Value(1, 1);
  Language simplified(3);
  f.page.ApplyLanguage();
  EXPECT_EQ(f.page.GetLanguageIndex(), 2);
  EXPECT_EQ(f.page.Label()->text(), UiText("\xC6\xDA\xC8\xA8", 3));
  ASSERT_EQ(f.page.ModeBox()->count(), 2);
  EXPECT_EQ(f.page.ModeBox()->itemText(1), UiText("\xB7\xD6\xCE\xF6", 3));
  EXPECT_EQ(f.page.ModeBox()->currentIndex(), 1);
  EXPECT_EQ(f.page.Chain().Mode(), 1);
  const struct {
    CGridCore* grid;
    int row, column;
    const char* text;
  } cells[] = {
      {&chain, 0, 1, "\xC8\xCF\xB9\xBA\xC6\xDA\xC8\xA8"},   // Call Option
      {&chain, 0, 10, "\xC8\xCF\xB9\xC1\xC6\xDA\xC8\xA8"},  // Put Option
      {&chain, 1, 9, "\xD0\xD0\xCA\xB9\xBC\xDB"},           // Strike
      {&chain, 1, 7, "\xC2\xF4\xB3\xF6 (\xC1\xBF)"},        // Ask (V)
      {&chain, 1, 12, "\xC2\xF4\xB3\xF6 (\xC1\xBF)"},       // Ask (V)
      {&table, 0, 1, "\xBF\xAA\xCA\xD0\xBC\xDB"},           // O.Price
      {&table, 0, 7, "\xD7\xDC\xB3\xC9\xBD\xBB\xC1\xBF"},   // Volume
      {&table, 0, 10, "\xC6\xDA\xCF\xD6\xB2\xEE"},          // C/B Spread
      {&table, 2, 0, "\xC6\xDA\xBB\xF5"},                   // Future
  };
  for (const auto& c : cells) EXPECT_EQ(c.grid->Value(c.row, c.column), c.text) << c.row << "," << c.column;
  // The values stay where they were.
  EXPECT_EQ(chain.Value(2, 9), "17400");
  EXPECT_EQ(table.Value(2, 10), "20");
  GrabToPng(f.page, "option_page_simplified");

  Language::Set(1);
  f.page.ApplyLanguage();
  EXPECT_EQ(f.page.Label()->text(), QStringLiteral("Option"));
  EXPECT_EQ(chain.Value(0, 1), "Call Option");
  EXPECT_EQ(chain.Value(1, 1), analysisEnglish);
  EXPECT_EQ(table.Value(1, 0), "Cash");
  EXPECT_EQ(f.page.ModeBox()->currentIndex(), 1);
}

// The printed heading names the underlying as the screen does: English in
// English; the Traditional Chinese name in both Chinese interfaces, read as
// Big5 (not as GB bytes), and made Simplified on a GB desktop.
TEST(OptionViewTest, PrintsTheUnderlyingsNameInTheInterfacesLanguage) {
  // A page restored from its file: the codes and the three names.
  COptionPageRecord record;
  record.optionCode = "HSIOZ5";
  record.cashCode = "HSI       ";
  record.futuresCode = "HSIZ5 ";
  record.names[0] = "HSI OPTIONS DEC";
  record.names[1] = "\xAB\xED\xAB\xFC";  // Big5
  record.names[2] = "\xBA\xE3\xD6\xB8";  // GB
  CArchive file;
  CCorvantiViewOption blank;
  blank.CCorvantiView::Serialize(file);
  WriteOptionPageRecord(file, record);
  OptionPage f;
  CArchive in(file.GetBuffer());
  f.page.Serialize(in);
  f.page.Chain().LoadLayout(kFieldChars);
  f.Fill();

  const QString traditional = QString::fromUtf8("\xE6\x81\x86\xE6\x8C\x87");
  const QString simplified = QString::fromUtf8("\xE6\x81\x92\xE6\x8C\x87");
  const struct {
    int language, codePageKind;
    QString name;
  } cases[] = {
      {1, 0, QStringLiteral("HSI OPTIONS DEC")},
      {2, 0, traditional},
      {3, 0, traditional},
      {3, 2, simplified},
      {2, 2, simplified},
      {3, 1, traditional},
  };
  for (const auto& c : cases) {
    Language language(c.language);
    SetSystemCodePageKind(c.codePageKind);
    EXPECT_EQ(f.page.ShownName(), c.name) << c.language << "/" << c.codePageKind;
    testsupport::TextPage paper;
    QPainter painter(&paper);
    const QRect page(0, 0, 800, 1000);
    ASSERT_GE(f.page.OnBeginPrinting(painter, page), 1);
    f.page.OnPrint(painter, page, 1);
    painter.end();
    // The heading's second line: the name after the label and the code.
    const QStringList& texts = paper.Texts();
    const qsizetype code = texts.indexOf(QStringLiteral("HSIOZ5"));
    ASSERT_GE(code, 0) << paper.Text().toUtf8().toStdString();
    ASSERT_LT(code + 1, texts.size());
    EXPECT_EQ(texts[code + 1], c.name) << c.language << "/" << c.codePageKind;
  }
  SetSystemCodePageKind(0);

  // The printed picture in the Simplified interface, for a person to see.
  Language language(3);
  f.page.ApplyLanguage();
  QImage sheet(800, 600, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  f.page.OnBeginPrinting(painter, sheet.rect());
  f.page.OnPrint(painter, sheet.rect(), 1);
  painter.end();
  const std::string folder = CV_TEST_OUTPUT_DIR;
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(sheet.save(QString::fromStdString(folder + "/option_print_simplified.png"), "PNG"));
}

// The cash and futures table: at the page's first size its columns fill it
// without scroll bars; on a page made narrower since (the widths are set
// once) the bars show, the horizontal one over the hidden width and the
// vertical one over the row that no longer fits, and scroll the columns and
// rows; a mode change sizes the columns to the page again.
TEST(OptionViewTest, CashAndFuturesTableScrollsOnlyWhatDoesNotFit) {
  OptionPage f;
  f.Fill();
  f.page.show();
  QApplication::processEvents();
  CGridWidget& table = *f.page.Table();
  const auto columnsWidth = [&] {
    int sum = table.verticalHeader()->width();
    for (int c = 0; c < table.horizontalHeader()->count(); ++c) sum += table.horizontalHeader()->sectionSize(c);
    return sum;
  };
  EXPECT_EQ(table.geometry(), QRect(275, 0, 900 - 291, 59));
  EXPECT_EQ(columnsWidth(), 900 - 292);
  EXPECT_FALSE(table.horizontalScrollBar()->isVisible());
  EXPECT_FALSE(table.verticalScrollBar()->isVisible());
  const auto inView = [&](int row, int column) {
    return table.viewport()->rect().contains(table.visualRect(table.model()->index(row, column)));
  };
  EXPECT_TRUE(inView(1, 9)) << "the futures row's last cell in view";
  GrabToPng(f.page, "option_table_fits");

  f.page.resize(700, 360);
  QApplication::processEvents();
  ASSERT_TRUE(table.horizontalScrollBar()->isVisible());
  ASSERT_TRUE(table.verticalScrollBar()->isVisible());
  // Both scroll by whole cells, as far as the last column and row.
  EXPECT_GT(table.horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(table.verticalScrollBar()->maximum(), 1) << "one row scrolls";
  EXPECT_FALSE(inView(1, 9));
  table.verticalScrollBar()->setValue(1);
  table.horizontalScrollBar()->setValue(table.horizontalScrollBar()->maximum());
  EXPECT_TRUE(inView(1, 9)) << "the futures row's last cell scrolled into view";
  EXPECT_FALSE(inView(1, 0));
  GrabToPng(f.page, "option_table_scroll_bars");

  f.page.resize(1000, 360);
  QApplication::processEvents();
  EXPECT_FALSE(table.horizontalScrollBar()->isVisible());
  EXPECT_FALSE(table.verticalScrollBar()->isVisible());

  f.page.resize(700, 360);
  f.page.ModeBox()->setCurrentIndex(1);
  QApplication::processEvents();
  EXPECT_EQ(columnsWidth(), 700 - 292);
  EXPECT_FALSE(table.horizontalScrollBar()->isVisible());
  EXPECT_FALSE(table.verticalScrollBar()->isVisible());
}

}  // namespace CV_TEST_NS
