// The chart's lists on the user's road against the loopback server: the
// Chart tool bar's chooser changes period, type and studies; the chart
// menu's Remove Study and Remove Chart sheets; the Record menu's Change on
// a right-clicked bar; and printing, which asks for the chart or its data
// table (printed to a PDF file, never a printer).
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QRadioButton>
#include <functional>

#include "chart/chart_view.h"
#include "chart/ui/chart_print_ui.h"
#include "chart/ui/chart_view_wnd.h"
#include "charttools/chart_record_data.h"
#include "charttools/ui/chart_list_wnd.h"
#include "charttools/ui/chart_print_dlg.h"
#include "charttools/ui/chart_record_page.h"
#include "charttools/ui/chart_study_list_pages.h"
#include "history/series/price_series.h"
#include "road_fixture.h"
#include "settings/ui/settings_sheet.h"
#include "studies/framework/study_commands.h"
#include "support/chart_print_ui_fake.h"

namespace CV_TEST_NS {

class ChartListsRoadTest : public roadtest::ProgramTest {
 protected:
  CChartViewWnd* OpenLoadedChart() {
    StartServer();
    if (HasFatalFailure()) return nullptr;
    Start(true);
    if (HasFatalFailure() || !WaitOnline()) return nullptr;
    CChartViewWnd* wnd = NewChartFromFileMenu(QStringLiteral("00005"), 20);
    if (wnd) wnd->EnsurePicture();
    return wnd;
  }

  bool Loaded(CCorvantiViewChart& chart, int bars = 5) {
    return Until([&] { return chart.GetSeries(0) && chart.GetSeries(0)->GetBarCount() > bars; }, 20000);
  }

  // The chooser's entry of a study command.
  static QString StudyName(int command) {
    for (const auto& [id, name] : GetStudyMenuCommands())
      if (id == command) return QString::fromStdString(name);
    return QString();
  }

  static int CountPdfPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QString text = QString::fromLatin1(file.readAll());
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int n = 0;
    for (auto it = page.globalMatch(text); it.hasNext(); it.next()) ++n;
    return n;
  }
};

TEST_F(ChartListsRoadTest, TheChartBarChooserChangesPeriodTypeAndStudies) {
  CChartViewWnd* wnd = OpenLoadedChart();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();

  ASSERT_TRUE(ChooseFromChartBar(10964, QStringLiteral("Weekly Chart")));
  EXPECT_EQ(chart.GetBarPeriod().GetType(), kPeriodWeekly);
  ASSERT_TRUE(Loaded(chart)) << "the weekly bars arrive";
  EXPECT_EQ(chart.GetSeries(0)->GetPeriod().GetType(), kPeriodWeekly);

  ASSERT_TRUE(ChooseFromChartBar(10962, QStringLiteral("Candle Stick Chart")));
  EXPECT_EQ(chart.GetPaneKind(0), kPaneCandle);

  const size_t before = chart.GetPaneStudies(0).size();
  {
    // The study's sheet takes its parameters as offered.
    AcceptDialogs ok;
    ASSERT_TRUE(ChooseFromChartBar(10963, StudyName(10830)));
    EXPECT_EQ(ok.accepted, 1);
  }
  EXPECT_EQ(chart.GetPaneStudies(0).size(), before + 1) << "the average is drawn over the prices";
  ASSERT_TRUE(Until([&] {
    wnd->EnsurePicture();
    return wnd->GetPictureRenderCount() > 0;
  }));
  testsupport::GrabToPng(Frame(), "road_chart_chooser_weekly_candles_sma");
}

TEST_F(ChartListsRoadTest, RemoveChartUnderAStudyLeavesAStudyPaneAndRemoveStudyTakesItAway) {
  CChartViewWnd* wnd = OpenLoadedChart();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  {
    // Study > Volume > Interval: the interval volumes join the prices' pane.
    AcceptDialogs ok;
    ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("Interval")));
  }
  ASSERT_EQ(chart.GetPaneStudies(0).size(), 1u);
  ASSERT_NE(chart.GetPaneKind(0), kPanePlain);

  // Remove Chart takes the prices away and keeps the study on its pane.
  {
    AnswerSheets answer([&](CSettingsSheet& sheet) {
      EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Remove Chart"));
      auto* page = sheet.findChild<CChartNonePage*>();
      ASSERT_NE(page, nullptr);
      page->PaneList()->setCurrentRow(0);
      page->RemoveButton()->click();
      Press(sheet, QDialogButtonBox::Ok);
    });
    // On the pane's top line, above every bar: a click on the interval
    // volumes would open their own menu.
    ASSERT_TRUE(ChooseFromContextMenuAt(wnd, QPoint(wnd->width() / 2, 12), QStringLiteral("Remove Chart...")));
    EXPECT_EQ(answer.shown, 1);
  }
  EXPECT_EQ(chart.GetPaneKind(0), kPanePlain);
  ASSERT_EQ(chart.GetPaneStudies(0).size(), 1u);
  wnd->EnsurePicture();
  testsupport::GrabToPng(Frame(), "road_chart_study_pane_left");

  // Remove Study takes the last study, and the study pane goes with it.
  QString title;
  {
    AnswerSheets answer([&](CSettingsSheet& sheet) {
      title = sheet.windowTitle();
      auto* page = sheet.findChild<CChartStudyNonePage*>();
      ASSERT_NE(page, nullptr);
      ASSERT_EQ(page->StudyList()->count(), 1);
      page->RemoveButton()->click();
      Press(sheet, QDialogButtonBox::Ok);
    });
    // A live price can move the study's line under the middle of the
    // window: the chart's own menu is looked for at a few places.
    bool chosen = false;
    for (int y : {wnd->height() / 2, 12, wnd->height() / 4, wnd->height() * 3 / 4})
      if (!chosen)
        chosen = ChooseFromContextMenuAt(wnd, QPoint(wnd->width() / 2, y), QStringLiteral("Remove Study..."));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(answer.shown, 1);
  }
  EXPECT_EQ(title, QStringLiteral("Study Property"));
  EXPECT_TRUE(chart.GetPaneStudies(0).empty());
  EXPECT_EQ(chart.GetPaneChart(0), nullptr);
}

TEST_F(ChartListsRoadTest, RemoveChartFromTheChartMenuIsUndoneByCancel) {
  CChartViewWnd* wnd = OpenLoadedChart();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  const int16_t kind = chart.GetPaneKind(0);
  ASSERT_NE(chart.GetPaneChart(0), nullptr);
  const auto removeFirst = [&](QDialogButtonBox::StandardButton end) {
    AnswerSheets answer([&](CSettingsSheet& sheet) {
      auto* page = sheet.findChild<CChartNonePage*>();
      ASSERT_NE(page, nullptr);
      ASSERT_GT(page->PaneList()->count(), 0);
      page->PaneList()->setCurrentRow(0);
      page->RemoveButton()->click();
      EXPECT_EQ(chart.GetPaneChart(0), nullptr) << "the element goes while the sheet is open";
      Press(sheet, end);
    });
    ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("Remove Chart...")));
    EXPECT_EQ(answer.shown, 1);
  };
  removeFirst(QDialogButtonBox::Cancel);
  ASSERT_NE(chart.GetPaneChart(0), nullptr);
  EXPECT_EQ(chart.GetPaneKind(0), kind);
  removeFirst(QDialogButtonBox::Ok);
  EXPECT_EQ(chart.GetPaneChart(0), nullptr);
}

TEST_F(ChartListsRoadTest, RecordChangeOnARightClickedBarShowsTheRecordPageAndChangesTheBar) {
  CChartViewWnd* wnd = OpenLoadedChart();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  CChartRecordPage* shownPage = nullptr;
  QString closeShown;
  {
    AnswerSheets answer([&](CSettingsSheet& sheet) {
      shownPage = sheet.findChild<CChartRecordPage*>();
      ASSERT_NE(shownPage, nullptr);
      QLineEdit* close = shownPage->Field(CChartRecordPageData::kClose);
      closeShown = close->text();
      close->setText(QStringLiteral("123.5"));
      testsupport::GrabToPng(sheet, "road_chart_record_page");
      Press(sheet, QDialogButtonBox::Ok);
    });
    // The right click highlights the bar under it; Record > Change acts on it.
    ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("Change")));
    ASSERT_EQ(answer.shown, 1) << "the record page shows";
  }
  EXPECT_FALSE(closeShown.isEmpty());
  bool changed = false;
  const CPriceSeries* series = chart.GetSeries(0);
  ASSERT_NE(series, nullptr);
  for (int32_t bar = 0; bar < series->GetBarCount(); ++bar)
    changed = changed || series->PeekBar(bar)->GetClose() == 123.5;
  EXPECT_TRUE(changed) << "a bar took the close typed into the page";
}

TEST_F(ChartListsRoadTest, PrintingWithTheDataTableShownAsksForTheChartOrItsTable) {
  CChartViewWnd* wnd = OpenLoadedChart();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  const QString folder = QString::fromStdString(home->Path().string());
  QString path;
  testsupport::ChartPrintUiFake printUi(*wnd);
  printUi.choosePrinter = [&](QWidget*, QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return true;
  };
  QAction* print = ToolBarButton(kCmdFilePrint);
  ASSERT_NE(print, nullptr);

  // Without the data table nothing is asked: the picture prints.
  path = folder + QStringLiteral("/picture.pdf");
  {
    AcceptDialogs none;
    print->trigger();
    EXPECT_EQ(none.accepted, 0);
  }
  EXPECT_EQ(CountPdfPages(path), 1);

  ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("Data Table")));
  ASSERT_TRUE(chart.Settings().dataTableShown);
  const auto printAnswering = [&](bool table, const QString& name) {
    path = folder + name;
    int asked = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<CPrintChartDlg*>(QApplication::activeModalWidget());
      if (!dialog) return;
      ++asked;
      (table ? dialog->TableButton() : dialog->ChartButton())->setChecked(true);
      dialog->accept();
    });
    answer.start(20);
    print->trigger();
    EXPECT_EQ(asked, 1) << "the print question shows";
  };
  printAnswering(true, QStringLiteral("/table.pdf"));
  EXPECT_EQ(chart.GetPrintState().printChart, 0);
  EXPECT_GE(CountPdfPages(QStringLiteral("%1/table.pdf").arg(folder)), 1);
  EXPECT_GT(QFile(folder + QStringLiteral("/table.pdf")).size(), 0);
  printAnswering(false, QStringLiteral("/chart.pdf"));
  EXPECT_EQ(chart.GetPrintState().printChart, 1);
  EXPECT_EQ(CountPdfPages(folder + QStringLiteral("/chart.pdf")), 1);
  ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("Data Table")));
}

}  // namespace CV_TEST_NS
