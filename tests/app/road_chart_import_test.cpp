// A ".prn" bar file opened with the tool bar's Open View button while connected to the
// loopback server: the user picks a symbol in "Symbol Select" and its bars
// fill a chart viewer, which keeps them whatever the connection does and
// refuses the commands that would reload them.
#include <gtest/gtest.h>

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QStatusBar>

#include <cmath>
#include <cstdio>

#include "chart/chart_view.h"
#include "chart/ui/chart_viewer_wnd.h"
#include "formula/tech_library.h"
#include "formula/tech_samples.h"
#include "history/series/price_series.h"
#include "road_fixture.h"
#include "studies/custom/study_custom.h"

namespace CV_TEST_NS {

class ChartImportRoadTest : public roadtest::ProgramTest {
 protected:
  // While it lives, a "Symbol Select" dialog that opens gets `symbol`
  // clicked (or is cancelled when `symbol` is empty); the offered texts
  // are kept.
  class PickSymbol {
   public:
    explicit PickSymbol(const QString& symbol) {
      QObject::connect(&m_timer, &QTimer::timeout, [this, symbol] {
        auto* dialog = qobject_cast<CSymbolSelectDlg*>(QApplication::activeModalWidget());
        if (!dialog) return;
        ++shown;
        offered.clear();
        for (QAbstractButton* b : dialog->Buttons()->buttons()) offered << b->text();
        for (QAbstractButton* b : dialog->Buttons()->buttons())
          if (!symbol.isEmpty() && b->text() == symbol) {
            b->click();
            return;
          }
        dialog->reject();
      });
      m_timer.start(20);
    }
    int shown = 0;
    QStringList offered;

   private:
    QTimer m_timer;
  };

  // The tool bar's Open View button with `file` chosen in the open dialog.
  void OpenFromToolBar(const std::filesystem::path& file) {
    Prompts().fileAnswer = {QString::fromStdString(file.string())};
    QAction* open = ToolBarButton(10806);
    ASSERT_NE(open, nullptr);
    open->trigger();
  }
  QString StatusText() { return Frame().statusBar()->currentMessage(); }
  // Viewers still there once the ones taken away are gone.
  int ViewerCount() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return static_cast<int>(Frame().findChildren<CCorvantiViewChartViewer*>().size());
  }
};

TEST_F(ChartImportRoadTest, ABarFileOpensInAChartViewerThatKeepsItsBars) {
  StartServer();
  Start(true);
  ASSERT_TRUE(WaitOnline());
  const auto file = home->Path() / "quotes.prn";
  testsupport::Put(file,
                   "<ticker>,<per>,<date>,<time>,<open>,<high>,<low>,<close>,<vol>\r\n"
                   "00700,I,03/14/25,093000,380.2,381.0,379.8,380.6,12000\r\n"
                   "00070,I,03/14/25,093000,1.10,1.12,1.09,1.11,500\r\n"
                   "00700,I,03/14/25,094000,380.6,382.4,380.0,382.0,9000\r\n"
                   "00700,I,03/14/25,095000,382.0,382.2,379.0,379.4,15000\r\n"
                   "00700,I,03/14/25,bad,1,1,1,1,1\r\n"
                   "00700,I,03/14/25,100000,379.4,380.0,378.8,379.9,8000\r\n");
  PickSymbol pick(QStringLiteral("00700"));
  OpenFromToolBar(file);
  EXPECT_EQ(pick.shown, 1);
  EXPECT_EQ(pick.offered, (QStringList{QStringLiteral("00700"), QStringLiteral("00070")}));
  auto* viewer = qobject_cast<CCorvantiViewChartViewer*>(ActiveView());
  ASSERT_NE(viewer, nullptr);
  EXPECT_STREQ(viewer->GetRunTimeClassName(), "CCorvantiViewChartViewer");
  CCorvantiViewChart& chart = viewer->GetChart();
  ASSERT_NE(chart.GetSeries(0), nullptr);
  EXPECT_EQ(chart.GetSeries(0)->GetBarCount(), 4);
  EXPECT_EQ(chart.GetSymbol(), "00700");
  EXPECT_EQ(chart.GetBarPeriod().GetCount(), 10) << "10-minute spacing";
  EXPECT_EQ(Child()->GetTabName(Child()->GetCurrentTab()), "00700");
  EXPECT_EQ(StatusText(), QStringLiteral("4 bars of 00700 imported, 1 line skipped"));
  viewer->EnsurePicture();
  testsupport::GrabToPng(Frame(), "road_chart_viewer_prn");

  // Connected or not, the viewer asks the server for nothing: its bars stay.
  viewer->OnAfterOnline();
  viewer->OnOffline();
  viewer->OnOnline();
  EXPECT_FALSE(Until([&] { return chart.GetSeries(0) == nullptr || chart.GetSeries(0)->GetBarCount() != 4; }, 1500));
  // Retransmission is off for a viewer; Auto Update and Property say they
  // are not for one.
  Frame().UpdateCommandUi();
  EXPECT_FALSE(viewer->IsCommandEnabled(CCorvantiView::kCmdRetransmit));
  EXPECT_FALSE(ToolBarButton(CCorvantiView::kCmdRetransmit)->isEnabled());
  for (int command : {10966, 11101}) {
    Frame().SetStatusText("");
    viewer->OnCommand(command);
    EXPECT_TRUE(StatusText().contains(QStringLiteral("not available in a chart viewer"))) << command;
  }
  EXPECT_EQ(chart.GetSeries(0)->GetBarCount(), 4);
}

TEST_F(ChartImportRoadTest, CancelOrAFileWithoutBarsOpensNoViewer) {
  Start(false);
  const auto file = home->Path() / "two.prn";
  testsupport::Put(file, "<ticker>,<per>,<date>,<close>\nAB,D,01/02/07,1\nABC,D,01/02/07,2\n");
  {
    PickSymbol cancel{QString()};
    OpenFromToolBar(file);
    EXPECT_EQ(cancel.shown, 1);
  }
  EXPECT_EQ(ViewerCount(), 0);
  EXPECT_TRUE(Prompts().messages.empty()) << "a cancelled choice is no error";

  const auto empty = home->Path() / "empty.prn";
  testsupport::Put(empty, "<ticker>,<per>,<date>,<close>\n\n");
  PickSymbol pick(QStringLiteral("AB"));
  OpenFromToolBar(empty);
  EXPECT_EQ(pick.shown, 0);
  EXPECT_EQ(ViewerCount(), 0);
  ASSERT_EQ(Prompts().messages.size(), 1u);
  EXPECT_TRUE(Prompts().messages[0].text.contains(QStringLiteral("holds no bar lines")));
}

// A sample RSI technique put on 513 imported bars, a count the formula's
// columns run past a block edge on: its newest points are the RSI of the
// closes, not the zeros of a block left half made.
TEST_F(ChartImportRoadTest, ASampleRsiOnImportedBarsIsRightToTheNewestBar) {
  StartServerWithAccess("00010011");
  Start(true);
  ASSERT_TRUE(WaitOnline());
  for (auto& sample : MakeSampleTechniques()) GetTechLibrary().AddTechnique(sample);
  constexpr int kBars = 513;
  std::string text = "<ticker>,<per>,<date>,<time>,<open>,<high>,<low>,<close>,<vol>\r\n";
  std::vector<double> closes;
  double close = 380.0;
  uint32_t state = 12345;
  for (int i = 0; i < kBars; ++i) {
    state = state * 1103515245u + 12345u;
    const double open = close;
    close = std::round((close + (static_cast<int>((state >> 16) % 201) - 100) * 0.01) * 100) / 100;
    closes.push_back(close);
    // 200 minute bars a day from 10:00, on days 03/03/25 onwards.
    const int day = 3 + i / 200, minute = i % 200;
    char line[128];
    std::snprintf(line, sizeof line, "00700,I,03/%02d/25,%02d%02d00,%.2f,%.2f,%.2f,%.2f,1000\r\n", day,
                  10 + minute / 60, minute % 60, open, std::max(open, close) + 0.1, std::min(open, close) - 0.1, close);
    text += line;
  }
  const auto file = home->Path() / "long.prn";
  testsupport::Put(file, text);
  {
    PickSymbol pick(QStringLiteral("00700"));
    OpenFromToolBar(file);
  }
  auto* viewer = qobject_cast<CCorvantiViewChartViewer*>(ActiveView());
  ASSERT_NE(viewer, nullptr);
  CCorvantiViewChart& chart = viewer->GetChart();
  ASSERT_NE(chart.GetSeries(0), nullptr);
  ASSERT_EQ(chart.GetSeries(0)->GetBarCount(), kBars);

  CStudyCustom* rsi = nullptr;
  {
    AcceptDialogs ok;
    ASSERT_TRUE(ChooseFromContextMenu(viewer, QStringLiteral("CV4_RSI")));
    ASSERT_TRUE(Until([&] {
      for (int pane = 0; pane < kChartPanes; ++pane)
        for (auto& s : chart.GetPaneStudies(pane))
          if (auto* c = dynamic_cast<CStudyCustom*>(s.get())) rsi = c;
      viewer->EnsurePicture();
      return rsi != nullptr && !rsi->GetValues(0).empty();
    }));
  }
  // RSI1 (period 6): SMA(MAX(C-LC,0),6,1)/SMA(ABS(C-LC),6,1)*100, each
  // average Y = (X + 5*Y')/6; its start is forgotten long before the end.
  const CStudyValueArray& line = rsi->GetValues(0);
  ASSERT_EQ(line.back().bar, kBars - 1);
  long double up = 0, all = 0;
  std::vector<double> expected(kBars, 0.0);
  for (int i = 1; i < kBars; ++i) {
    const long double move = static_cast<long double>(closes[i]) - closes[i - 1];
    up = (std::max(move, 0.0L) + 5 * up) / 6;
    all = (std::fabs(move) + 5 * all) / 6;
    expected[i] = all == 0 ? 0.0 : static_cast<double>(up / all * 100);
  }
  int checked = 0;
  for (const CStudyValue& point : line) {
    if (point.bar < 100) continue;
    ++checked;
    EXPECT_NEAR(point.value, expected[point.bar], 1e-6) << "bar " << point.bar;
  }
  EXPECT_EQ(checked, kBars - 100);
}

}  // namespace CV_TEST_NS
