// The chart's pane list pages and the tool bar's chooser on a chart of
// three panes (prices, a study-only pane with two studies, volume): removing
// studies and panes, removing and restoring chart elements, the study
// parameter page's buttons, and the chooser's lists and choices.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_element.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/ui/chart_data_wnd_ui.h"
#include "chart/ui/chart_wnd_test_util.h"
#include "charttools/ui/chart_list_texts.h"
#include "charttools/ui/chart_list_wnd.h"
#include "charttools/ui/chart_study_list_pages.h"
#include "settings/ui/settings_sheet.h"
#include "support/chart_host_fake.h"
#include "support/chart_part_fakes.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;

// A study that answers its title and counts what the page asks of it.
class CTitledStudy : public CChartStudy {
 public:
  explicit CTitledStudy(std::string title) : m_title(std::move(title)) {}
  std::string m_title;
  int changes = 0;
  int defaults = 0;
};

// Stands in for the program's side of the study pages. It works by downcasting, so a study of
// another class gets the title "?", a refused properties call and no defaults.
class CTitledStudyHost final : public IChartStudyListHost {
 public:
  std::string StudyTitle(const CChartStudy& study) const override {
    const auto* s = dynamic_cast<const CTitledStudy*>(&study);
    return s ? s->m_title : std::string("?");
  }
  // Acts like a property dialog the user accepted: true tells the page that the study changed. The
  // new title lets a test see whether the page read it again afterwards.
  bool RunStudyProperties(CChartStudy& study) override {
    auto* s = dynamic_cast<CTitledStudy*>(&study);
    if (!s) return false;
    ++s->changes;
    s->m_title += " (changed)";
    return true;
  }
  void FillStudyDefaults(CChartStudy& study) override {
    if (auto* s = dynamic_cast<CTitledStudy*>(&study)) ++s->defaults;
  }
};

// Each test starts with candles and no study in pane 0, a plain element under RSI(14) and
// MACD(12,26,9) in pane 1, and volume in pane 2. Panes below a removed one move up, so later
// checks in a test count from the new layout.
class ChartListPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wnd = chartwnd::MakeChartWindow();
    ASSERT_NE(wnd, nullptr);
    CCorvantiViewChart& chart = wnd->GetChart();
    chartwnd::ShowDailySeries(chart, chartwnd::WanderingBars(120, chartwnd::VaryingVolume), true);
    chart.CreatePaneChart(0, kPaneCandle);
    chart.CreatePaneChart(1, kPanePlain);
    AddStudy(1, "RSI(14)");
    AddStudy(1, "MACD(12,26,9)");
    chart.CreatePaneChart(2, kPaneVolumeBars);
    chart.SetRelayout(true);
    Layout();
    Prompts().messages.clear();
  }

  // The pane's study list takes ownership; the returned pointer only observes and is good until
  // the study is removed from the pane.
  CTitledStudy* AddStudy(int pane, const std::string& title) {
    auto study = std::make_unique<CTitledStudy>(title);
    CTitledStudy* raw = study.get();
    wnd->GetChart().GetPaneStudies(pane).push_back(std::move(study));
    return raw;
  }

  void Layout() {
    wnd->resize(800, 600);
    wnd->EnsurePicture();
  }

  static testsupport::RecordingPrompts& Prompts() { return testsupport::RecordingPrompts::Current(); }

  // Gives the kinds of the panes that have an element, in slot order, and skips free slots. The
  // result shows the order of the panes but not their slot numbers, so a test that cares about a
  // slot has to ask GetPaneKind.
  std::vector<int16_t> Kinds() {
    std::vector<int16_t> kinds;
    for (int pane = 0; pane < kChartPanes; ++pane)
      if (wnd->GetChart().GetPaneChart(pane)) kinds.push_back(wnd->GetChart().GetPaneKind(pane));
    return kinds;
  }

  static QStringList Texts(const QListWidget& list) {
    QStringList out;
    for (int row = 0; row < list.count(); ++row) out << list.item(row)->text();
    return out;
  }

  std::unique_ptr<CChartViewWnd> wnd;
  CTitledStudyHost hooks;
};

TEST_F(ChartListPagesTest, RemovingTheLastStudyOfAStudyPaneTakesThePaneAwayButAPricePaneStays) {
  CCorvantiViewChart& chart = wnd->GetChart();
  CTitledStudy* overPrices = AddStudy(0, "SMA(10)");
  // MACD is selected on the chart so that its removal below has a selection to clear; one left
  // behind would point at a study that is gone from the pane.
  chart.SetSelectedObject(chart.GetPaneStudies(1)[1].get());
  CChartStudyNonePage page(hooks);
  page.SetStudyLists(&chart, ViewStudyLists(chart));
  page.show();
  // Six entries for three panes: the list also offers panes with nothing in them, which is why
  // another test can pick index 4.
  EXPECT_EQ(page.PaneList()->count(), 6);
  EXPECT_EQ(page.PaneList()->itemText(0), QStringLiteral("Main segment"));
  EXPECT_EQ(Texts(*page.StudyList()), QStringList{QStringLiteral("SMA(10)")});

  // The study pane: the selected study goes first and the selection with it.
  page.PaneList()->setCurrentIndex(1);
  EXPECT_EQ(Texts(*page.StudyList()), (QStringList{QStringLiteral("RSI(14)"), QStringLiteral("MACD(12,26,9)")}));
  page.StudyList()->setCurrentRow(1);
  page.RemoveButton()->click();
  EXPECT_EQ(chart.GetSelectedObject(), nullptr);
  EXPECT_EQ(Texts(*page.StudyList()), QStringList{QStringLiteral("RSI(14)")});
  EXPECT_EQ(Kinds(), (std::vector<int16_t>{kPaneCandle, kPanePlain, kPaneVolumeBars}));
  GrabToPng(page, "chart_remove_study_page");

  // No row is chosen before this click, so the page itself has to settle on RSI(14) after it
  // refilled the list.
  page.RemoveButton()->click();
  EXPECT_EQ(Kinds(), (std::vector<int16_t>{kPaneCandle, kPaneVolumeBars})) << "the empty study pane goes";
  EXPECT_EQ(chart.GetPaneKind(1), kPaneVolumeBars) << "the volume pane moved up";
  EXPECT_EQ(page.StudyList()->count(), 0);

  // The price pane keeps its element without studies.
  page.PaneList()->setCurrentIndex(0);
  ASSERT_TRUE(page.RemoveButton()->isEnabled());
  page.RemoveButton()->click();
  EXPECT_TRUE(chart.GetPaneStudies(0).empty());
  EXPECT_FALSE(page.RemoveButton()->isEnabled());
  EXPECT_EQ(Kinds(), (std::vector<int16_t>{kPaneCandle, kPaneVolumeBars}));
  (void)overPrices;
  Layout();
  GrabToPng(*wnd, "chart_after_study_pane_removed");
}

TEST_F(ChartListPagesTest, RemoveAllEmptiesAStudyPaneAndTakesItAway) {
  CCorvantiViewChart& chart = wnd->GetChart();
  CChartStudyNonePage page(hooks);
  page.SetStudyLists(&chart, ViewStudyLists(chart));
  page.show();
  page.PaneList()->setCurrentIndex(1);
  page.RemoveAllButton()->click();
  EXPECT_EQ(Kinds(), (std::vector<int16_t>{kPaneCandle, kPaneVolumeBars}));
  EXPECT_TRUE(chart.GetPaneStudies(1).empty());
  EXPECT_TRUE(chart.GetPaneStudies(2).empty());
}

TEST_F(ChartListPagesTest, TheRemoveChartListNamesEachElementAndLeavesStudyPanesOut) {
  CCorvantiViewChart& chart = wnd->GetChart();
  struct Case {
    int16_t kind;
    const char* label;
  };
  // An empty label marks a kind that the list of removable elements passes over, such as the plain
  // element under the studies in pane 1.
  const Case cases[] = {{kPaneLine, "Line Chart(Normal)"},
                        {kPaneCandle, "Candle Stick Chart"},
                        {kPaneHeikinAshi, "Heikin Ashi Candle Stick Chart"},
                        {50, "Volume(Total)"},
                        {48, "Volume(Interval)"},
                        {52, "Turnover(Total)"},
                        {49, "Turnover(Interval)"},
                        {kPaneInterest, "Open Interest"},
                        {kPanePlain, ""},
                        {kPaneEmpty, ""}};
  for (const Case& c : cases) EXPECT_EQ(PaneElementLabel(c.kind), c.label) << c.kind;

  CChartNonePage page;
  page.m_view = &chart;
  page.show();
  // Rows are not pane numbers here: volume is row 1 but pane 2, because the study pane between has
  // no row. The page has to map a row back to its pane before it removes anything.
  EXPECT_EQ(Texts(*page.PaneList()),
            (QStringList{QStringLiteral("Candle Stick Chart"), QStringLiteral("Volume(Total)")}));
  EXPECT_TRUE(page.RemoveButton()->isEnabled());
}

TEST_F(ChartListPagesTest, RemovingAnElementUnderStudiesLeavesAStudyPaneAndCancelRestoresOnlyTheLast) {
  CCorvantiViewChart& chart = wnd->GetChart();
  CTitledStudy* sma = AddStudy(0, "SMA(10)");
  CChartNonePage page;
  page.m_view = &chart;
  page.show();
  // The candles go from under their study: pane 0 keeps the study alone.
  page.PaneList()->setCurrentRow(0);
  page.RemoveButton()->click();
  EXPECT_EQ(chart.GetPaneKind(0), kPanePlain);
  ASSERT_EQ(chart.GetPaneStudies(0).size(), 1u);
  EXPECT_EQ(chart.GetPaneStudies(0)[0].get(), sma);
  // The study keeps a pointer to the element it draws on, so putting in a new element means
  // pointing the study at it too.
  EXPECT_EQ(sma->GetChart(), chart.GetPaneChart(0)) << "the study draws on the new element";
  EXPECT_EQ(Texts(*page.PaneList()), QStringList{QStringLiteral("Volume(Total)")});

  // Then the volume pane, the last: it goes whole.
  page.PaneList()->setCurrentRow(0);
  // Row 0 is now the volume in pane 2, since panes 0 and 1 both hold plain elements without a
  // label.
  page.RemoveButton()->click();
  EXPECT_EQ(Kinds(), (std::vector<int16_t>{kPanePlain, kPanePlain}));
  EXPECT_FALSE(page.RemoveButton()->isEnabled());

  // Cancel: only the volume comes back, the candles stay removed.
  page.UndoRemove();
  EXPECT_EQ(Kinds(), (std::vector<int16_t>{kPanePlain, kPanePlain, kPaneVolumeBars}));
  page.UndoRemove();
  EXPECT_EQ(Kinds(), (std::vector<int16_t>{kPanePlain, kPanePlain, kPaneVolumeBars})) << "one undo only";
  Layout();
  GrabToPng(*wnd, "chart_remove_chart_undone");
}

TEST_F(ChartListPagesTest, UndoingAPaneWhoseSlotWentToThePaneBelowKeepsThatPane) {
  CCorvantiViewChart& chart = wnd->GetChart();
  // Prices, volume, then the study pane.
  chart.DeletePaneChart(1);
  // Takes the fixture's study pane apart by hand: element, studies, then the slot itself. Volume
  // moves from slot 2 to slot 1, which leaves slot 2 free for a new study pane below it.
  chart.GetPaneStudies(1).clear();
  chart.CollapsePane(1);
  chart.RemovePane(1);
  chart.CreatePaneChart(2, kPanePlain);
  AddStudy(2, "RSI(14)");
  ASSERT_EQ(Kinds(), (std::vector<int16_t>{kPaneCandle, kPaneVolumeBars, kPanePlain}));
  CChartNonePage page;
  page.m_view = &chart;
  page.show();
  page.PaneList()->setCurrentRow(1);
  page.RemoveButton()->click();
  ASSERT_EQ(Kinds(), (std::vector<int16_t>{kPaneCandle, kPanePlain}));
  page.UndoRemove();
  // Volume stood in slot 1, but the study pane moved up into that slot. The restored pane
  // therefore goes to the free slot 2, and the order differs from the one before the removal;
  // overwriting slot 1 would have lost RSI(14).
  EXPECT_EQ(Kinds(), (std::vector<int16_t>{kPaneCandle, kPanePlain, kPaneVolumeBars}));
  ASSERT_EQ(chart.GetPaneStudies(1).size(), 1u) << "the study pane keeps its study";
}

TEST_F(ChartListPagesTest, ChangeAndDefaultActOnTheChosenStudyAndRefreshItsTitle) {
  CCorvantiViewChart& chart = wnd->GetChart();
  auto* macd = dynamic_cast<CTitledStudy*>(chart.GetPaneStudies(1)[1].get());
  ASSERT_NE(macd, nullptr);
  // Cleared first, so that the flag found set below comes from the button and not from building
  // the chart.
  macd->SetNeedRecalc(false);
  CChartStudyPage page(hooks);
  page.SetStudyLists(&chart, ViewStudyLists(chart));
  page.show();
  page.PaneList()->setCurrentIndex(1);
  page.StudyList()->setCurrentRow(1);
  // The click reaches RunStudyProperties on the host. As that returns true, the page marks the
  // study for recalculation, reads its title again and keeps row 1 current.
  page.ChangeButton()->click();
  EXPECT_EQ(macd->changes, 1);
  EXPECT_TRUE(macd->NeedsRecalc());
  EXPECT_EQ(page.StudyList()->item(1)->text(), QStringLiteral("MACD(12,26,9) (changed)"));
  EXPECT_EQ(page.StudyList()->currentRow(), 1);
  macd->SetNeedRecalc(false);
  page.DefaultButton()->click();
  EXPECT_EQ(macd->defaults, 1);
  EXPECT_TRUE(macd->NeedsRecalc());
  // An empty pane offers nothing to change.
  page.PaneList()->setCurrentIndex(4);
  // The unchanged count shows that the page does not fall back on the study chosen before the pane
  // was switched.
  page.ChangeButton()->click();
  EXPECT_EQ(macd->changes, 1);
}

TEST_F(ChartListPagesTest, TheStudySheetsCloseRatherThanCancel) {
  CCorvantiViewChart& chart = wnd->GetChart();
  QString okText;
  // Both start at values that fail the checks at the end, so the test cannot pass if the timer
  // never meets the sheet.
  bool cancelEnabled = true;
  QTimer closer;
  // RunRemoveStudySheet blocks in its own event loop, so the sheet can only be examined from a
  // timer that runs inside it. A tick that finds no settings sheet as the active modal widget does
  // nothing, and the next one tries again.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* sheet = qobject_cast<CSettingsSheet*>(QApplication::activeModalWidget());
    if (!sheet) return;
    auto* buttons = sheet->findChild<QDialogButtonBox*>();
    okText = buttons->button(QDialogButtonBox::Ok)->text();
    cancelEnabled = buttons->button(QDialogButtonBox::Cancel)->isEnabled();
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Study Property"));
    buttons->button(QDialogButtonBox::Ok)->click();
  });
  closer.start(20);
  EXPECT_TRUE(RunRemoveStudySheet(chart, hooks, wnd.get()));
  EXPECT_EQ(okText, QStringLiteral("Close"));
  EXPECT_FALSE(cancelEnabled);
}

// ---- the chooser ----

class ChartListWndTest : public ChartListPagesTest {
 protected:
  void SetUp() override {
    ChartListPagesTest::SetUp();
    owner = std::make_unique<QWidget>();
    chooser = ChartListWindow(owner.get());
    // The entries are out of text order and one starts with a small letter, so the sorting test
    // has something to sort. The numbers are the command ids the frame receives for the names.
    chooser->SetStudyCommands({{10830, "Simple Moving Average"},
                               {10840, "Bollinger Bands"},
                               {10901, "MACD Histogram"},
                               {10860, "accumulation/distribution"}});
    commands = std::make_unique<testsupport::ChartCommandHostFake>(wnd->GetChart());
    // Records each command and refuses only 10815, the id sent for row 4 of the chart types. That
    // one refusal lets a test reach the failure path.
    commands->frameCommand = [this](int command) {
      frameCommands.push_back(command);
      return command != 10815;
    };
  }
  std::unique_ptr<QWidget> owner;
  CChartListWnd* chooser = nullptr;
  std::vector<int> frameCommands;
  // Members are destroyed in reverse order, so this host goes before the frameCommands vector its
  // callback writes to, and before the base fixture's window with the chart.
  std::unique_ptr<testsupport::ChartCommandHostFake> commands;
};

TEST_F(ChartListWndTest, EachListHoldsItsEntriesAndAChartTypeGoesToTheFrame) {
  chooser->ShowList(wnd.get(), 40, 50, CChartListWnd::kChartTypes);
  EXPECT_TRUE(chooser->isVisible());
  EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Chart"));
  ASSERT_EQ(chooser->List()->count(), 7);
  EXPECT_EQ(chooser->List()->item(3)->text(), QStringLiteral("Candle Stick Chart"));
  EXPECT_GE(chooser->List()->width(), 125);
  EXPECT_EQ(chooser->List()->height(), 116);
  GrabToPng(*chooser, "chart_list_types");
  // Making a row current is already the choice; no click or key follows. The chooser hides and
  // sends the row's command, 10814 for row 3.
  chooser->List()->setCurrentRow(3);
  EXPECT_FALSE(chooser->isVisible());
  EXPECT_EQ(frameCommands, std::vector<int>{10814});

  chooser->ShowList(wnd.get(), 40, 50, CChartListWnd::kPeriods);
  // Rows of this list are period type numbers, and the test of the cancelled count relies on that
  // when it picks its row by kPeriodTickPeriod.
  ASSERT_EQ(chooser->List()->count(), kPeriodTypeCount);
  EXPECT_EQ(chooser->List()->item(0)->text(), QStringLiteral("Yearly Chart"));
  EXPECT_EQ(chooser->List()->item(22)->text(), QStringLiteral("Tick Period Chart"));
  EXPECT_EQ(chooser->List()->height(), 320);

  chooser->ShowList(wnd.get(), 40, 50, CChartListWnd::kStudies);
  // Plain character order would put the small letter of accumulation/distribution behind the
  // capitals. With case ignored it comes first, and Bollinger Bands lands on row 1, which sends
  // 10840.
  EXPECT_EQ(Texts(*chooser->List()),
            (QStringList{QStringLiteral("accumulation/distribution"), QStringLiteral("Bollinger Bands"),
                         QStringLiteral("MACD Histogram"), QStringLiteral("Simple Moving Average")}))
      << "sorted by text whatever the case";
  chooser->List()->setCurrentRow(1);
  EXPECT_EQ(frameCommands, (std::vector<int>{10814, 10840}));
}

TEST_F(ChartListWndTest, AChartTypeTheFrameCannotMakeSaysSo) {
  std::vector<std::string> status;
  testsupport::ChartHostFake hosts(wnd->GetChart());
  hosts.setStatusText = [&](int, const std::string& text) { status.push_back(text); };
  chooser->ShowList(wnd.get(), 0, 0, CChartListWnd::kChartTypes);
  chooser->List()->setCurrentRow(4);
  EXPECT_EQ(frameCommands, std::vector<int>{10815});
  ASSERT_EQ(status.size(), 1u);
  EXPECT_NE(status[0].find("not available"), std::string::npos) << status[0];
}

TEST_F(ChartListWndTest, PerTickChartsRefuseMostStudiesButTheExemptOnes) {
  wnd->GetChart().SetBarPeriod(CBarPeriod(kPeriodPerTick));
  std::vector<std::string> shown;
  testsupport::ChartHostFake hosts(wnd->GetChart());
  hosts.showMessage = [&](int, const std::string& text) { shown.push_back(text); };
  struct Case {
    const char* name;
    bool allowed;
  };
  const Case cases[] = {{"Simple Moving Average", true}, {"MACD Histogram", true}, {"Bollinger Bands", false}};
  for (const Case& c : cases) {
    // Both records grow with each choice, so they are emptied per case. The list is shown again as
    // well, because choosing an entry hides it.
    frameCommands.clear();
    shown.clear();
    chooser->ShowList(wnd.get(), 0, 0, CChartListWnd::kStudies);
    const auto found = chooser->List()->findItems(QString::fromLatin1(c.name), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    chooser->List()->setCurrentItem(found.front());
    // Exactly one thing has to happen per case: the command goes to the frame, or the user gets
    // the message.
    EXPECT_EQ(frameCommands.size(), c.allowed ? 1u : 0u) << c.name;
    EXPECT_EQ(shown.size(), c.allowed ? 0u : 1u) << c.name;
    if (!shown.empty()) {
      EXPECT_EQ(shown[0], "The selected study is not supported in per tick chart.");
    }
  }
}

TEST_F(ChartListWndTest, ACancelledTickPeriodCountLeavesThePeriod) {
  CCorvantiViewChart& chart = wnd->GetChart();
  int asked = 0;
  // Answers the question for the count with 0, as a cancelled one does, and checks that the
  // question offers the chart's present count.
  commands->askPeriodCount = [&](int type, int count) {
    ++asked;
    EXPECT_EQ(type, kPeriodTickPeriod);
    EXPECT_EQ(count, chart.GetBarPeriod().GetCount());
    return 0;
  };
  chooser->ShowList(wnd.get(), 0, 0, CChartListWnd::kPeriods);
  chooser->List()->setCurrentRow(kPeriodTickPeriod);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(chart.GetBarPeriod().GetType(), kPeriodDaily);
}

TEST_F(ChartListWndTest, TheCloseBoxBringsBackTheDataWindowsTheChooserHid) {
  EnsureChartDataWindows();
  ASSERT_NE(GetChartDataListWindow(), nullptr);
  // One window is visible and the other hidden beforehand, so the close can be seen to restore the
  // earlier state rather than show both.
  GetChartDataListWindow()->show();
  GetChartDataWindow()->hide();
  chooser->ShowList(wnd.get(), 0, 0, CChartListWnd::kChartTypes);
  EXPECT_FALSE(GetChartDataListWindow()->isVisible());
  chooser->close();
  EXPECT_FALSE(chooser->isVisible());
  EXPECT_TRUE(GetChartDataListWindow()->isVisible());
  EXPECT_FALSE(GetChartDataWindow()->isVisible()) << "a window hidden before stays hidden";
  // The window is reached through a global function and does not belong to the fixture, so it is
  // not left visible for other tests.
  GetChartDataListWindow()->hide();
}

}  // namespace CV_TEST_NS
