// The spread road: a chart of 00005 from the pane's context menu takes the
// spread formula ('00005'-'00700')*2+'00001' (as its general page hands it
// over), loads its three legs from the loopback server, builds the spread
// over the history on its worker and follows live updates. The way a user
// names the formula: the Property sheet's Formula Spread Mode, its "..."
// button's Formula Spread dialog, whose right-click Add opens Formula Edit,
// and the chosen row handed back to the page and on to the chart, which
// then loads its legs and builds the spread.
#include <gtest/gtest.h>

#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTreeWidget>
#include <algorithm>
#include <cmath>
#include <map>

#include "app/ui/demo_chart.h"
#include "chart/chart_draw_host.h"
#include "chart/chart_element.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/ui/chart_view_wnd.h"
#include "charttools/spread_chart.h"
#include "charttools/spread_formula.h"
#include "charttools/ui/formula_spread_dlg.h"
#include "history/series/price_series.h"
#include "road_fixture.h"
#include "studies/framework/study.h"
#include "support/modal_answer.h"

namespace CV_TEST_NS {

using roadtest::ProgramTest;

const CPriceBar* NewestOf(const CPriceSeries* s, int back = 0) {
  return s ? s->PeekBar(s->GetBarCount() - 1 - back) : nullptr;
}

void Click(QWidget* target, const QPoint& at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(target, &release);
}

// While it lives, answers the Formula Spread dialog as a user does: a right
// click on the empty list, Add from its menu, the name and formula typed
// into Formula Edit and its OK; then a click on the new row and OK.
class AnswerFormulaDialogs {
 public:
  AnswerFormulaDialogs(QString name, QString formula) {
    QObject::connect(&m_timer, &QTimer::timeout, [this, name, formula] { Step(name, formula); });
    m_timer.start(20);
  }
  std::vector<QString> titles;  // the dialogs met, in order
  std::vector<QString> menuItems;
  int rowsAfterAdd = -1;

 private:
  void Step(const QString& name, const QString& formula) {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* a : menu->actions()) menuItems.push_back(a->text());
      for (QAction* a : menu->actions()) {
        if (a->text() != QStringLiteral("Add")) continue;
        menu->setActiveAction(a);
        // Posted: the dialog it opens runs its own loop, in which this
        // timer must fire again.
        QCoreApplication::postEvent(menu, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        return;
      }
      menu->close();
      return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* edit = qobject_cast<CFormulaEditDlg*>(modal)) {
      if (edit == m_edit) return;
      m_edit = edit;
      titles.push_back(edit->windowTitle());
      edit->NameEdit()->setText(name);
      edit->FormulaEdit()->setText(formula);
      edit->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
      return;
    }
    auto* dlg = qobject_cast<CFormulaSpreadDlg*>(modal);
    if (!dlg) return;
    QWidget* viewport = dlg->List()->viewport();
    if (dlg != m_spread) {
      m_spread = dlg;
      titles.push_back(dlg->windowTitle());
      const QPoint empty(10, viewport->height() - 5);
      QCoreApplication::postEvent(viewport,
                                  new QContextMenuEvent(QContextMenuEvent::Mouse, empty, viewport->mapToGlobal(empty)));
      return;
    }
    if (rowsAfterAdd >= 0) return;
    rowsAfterAdd = dlg->List()->topLevelItemCount();
    if (rowsAfterAdd < 1) {
      dlg->reject();
      return;
    }
    Click(viewport, dlg->List()->visualItemRect(dlg->List()->topLevelItem(0)).center());
    testsupport::GrabToPng(*dlg, "road_formula_spread_dialog");
    dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  }

  QTimer m_timer;
  QPointer<CFormulaEditDlg> m_edit;
  QPointer<CFormulaSpreadDlg> m_spread;
};

TEST_F(ProgramTest, ASpreadOfThreeSymbolsLoadsBuildsAndFollowsLiveUpdates) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  {
    AnswerChartSheets sheet(QStringLiteral("00005"));
    ASSERT_TRUE(ChooseFromContextMenu(ActiveView(), QStringLiteral("New Chart")));
  }
  ASSERT_TRUE(Until([&] { return qobject_cast<CChartViewWnd*>(ActiveView()) != nullptr; }));
  auto* wnd = qobject_cast<CChartViewWnd*>(ActiveView());
  CCorvantiViewChart& chart = wnd->GetChart();
  ASSERT_TRUE(Until([&] { return chart.GetSeries(0) && chart.GetSeries(0)->GetBarCount() > 60; }, 20000));

  // Leg A's own closes by time, to check the spread against.
  std::map<CTimeKey, double> closesA;
  const CPriceSeries& plain = *chart.GetSeries(0);
  for (int32_t i = 0; i < plain.GetBarCount(); ++i) closesA[plain.PeekBar(i)->GetTime()] = plain.PeekBar(i)->GetClose();

  CSpreadFormula* spread = GetSpreadFormula(chart);
  ASSERT_NE(spread, nullptr) << "every chart window has a spread formula";
  EXPECT_FALSE(chart.HasSpreadFormula());
  spread->SetName("Pair");
  spread->SetFormula("('00005'-'00700')*2+'00001'");
  ASSERT_EQ(spread->Check(spread->GetFormula()), "Formula OK.");
  // The server holds fewer bars of this period than a chart asks for by
  // default; the legs are asked for 80 bars, as "Request Items" on the
  // general page sets, so they come whole.
  chart.Settings().itemCount = 80;
  chart.ReloadAll();
  EXPECT_TRUE(chart.HasSpreadFormula());
  EXPECT_EQ(chart.GetSeriesSymbol(1), "00700");
  EXPECT_EQ(chart.GetSeriesSymbol(2), "00001");

  // Built, and taken into series 0 on the chart's thread.
  ASSERT_TRUE(Until([&] { return chart.SpreadView().SpreadResultReady(); }, 30000))
      << "the spread was not built; bars " << (chart.GetSeries(0) ? chart.GetSeries(0)->GetBarCount() : -1) << " of "
      << chart.Settings().itemCount << ", prompts " << Prompts().messages.size();
  ASSERT_TRUE(Until([&] { return wnd->GetPictureRenderCount() > 0; }));
  const CPriceSeries* s0 = chart.GetSeries(0);
  const CPriceSeries* s1 = chart.GetSeries(1);
  const CPriceSeries* s2 = chart.GetSeries(2);
  ASSERT_TRUE(s0 && s1 && s2);
  // Older bars (live updates leave them alone) pair by position from the
  // newest.
  int checked = 0;
  for (int back = 3; back < 50; ++back) {
    const CPriceBar* b0 = NewestOf(s0, back);
    const CPriceBar* b1 = NewestOf(s1, back);
    const CPriceBar* b2 = NewestOf(s2, back);
    ASSERT_TRUE(b0 && b1 && b2) << back;
    const auto a = closesA.find(b0->GetTime());
    if (a == closesA.end()) continue;
    EXPECT_NEAR(b0->GetClose(), (a->second - b1->GetClose()) * 2 + b2->GetClose(), 1e-9) << back;
    ++checked;
  }
  EXPECT_GT(checked, 20);
  testsupport::GrabToPng(Frame(), "road_spread_chart");

  // The newest spread bar follows the legs' live prices.
  const CPriceBar before = *NewestOf(s0);
  EXPECT_LT(before.GetClose(), 0) << "a spread of these legs lies far below zero";
  EXPECT_TRUE(Until(
      [&] {
        const CPriceBar* now = NewestOf(chart.GetSeries(0));
        return now && (now->GetClose() != before.GetClose() || now->GetTime() != before.GetTime());
      },
      20000))
      << "no live update moved the spread";
  const CPriceBar* now = NewestOf(chart.GetSeries(0));
  ASSERT_NE(now, nullptr);
  EXPECT_LT(now->GetClose(), 0);
  testsupport::GrabToPng(Frame(), "road_spread_chart_live");
}

TEST_F(ProgramTest, ThePropertySheetsSpreadModeReachesTheFormulaDialogsAndGivesTheChartItsLegs) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  CChartViewWnd* wnd = NewChartFromFileMenu(QStringLiteral("00005"), 20);
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  CSpreadFormula* spread = GetSpreadFormula(chart);
  ASSERT_NE(spread, nullptr);
  EXPECT_FALSE(chart.HasSpreadFormula());

  // Property, Formula Spread Mode, "..." and the formula dialogs.
  QAction* property = ToolBarButton(11101);
  ASSERT_NE(property, nullptr);
  const QString text = QStringLiteral("('00005'-'00700')*2+'00001'");
  AnswerFormulaDialogs formulas(QStringLiteral("Pair"), text);
  QString pageName, pageFormula;
  {
    AnswerChartSheets sheet(QString(), [&](CChartPropertySheet& s) {
      CChartPropertyPage& general = *s.General();
      general.SpreadModeCheck()->click();
      general.FormulaButton()->click();
      pageName = general.FormulaNameEdit()->text();
      pageFormula = general.FormulaEdit()->text();
      general.ItemCountList()->setEditText(QStringLiteral("80"));
      testsupport::GrabToPng(s, "road_property_sheet_spread_mode");
    });
    property->trigger();
    ASSERT_EQ(sheet.shown, 1);
  }
  ASSERT_EQ(formulas.titles.size(), 2u);
  EXPECT_EQ(formulas.titles[0], QStringLiteral("Formula Spread"));
  EXPECT_EQ(formulas.titles[1], QStringLiteral("Formula Add"));
  EXPECT_EQ(formulas.menuItems, std::vector<QString>{QStringLiteral("Add")}) << "the empty list offers Add alone";
  EXPECT_EQ(formulas.rowsAfterAdd, 1);
  EXPECT_EQ(pageName, QStringLiteral("Pair"));
  EXPECT_EQ(pageFormula, text);
  EXPECT_TRUE(Prompts().messages.empty()) << Prompts().messages.front().text.toStdString();
  EXPECT_EQ(spread->GetName(), "Pair");
  EXPECT_EQ(spread->GetFormula(), text.toStdString());
  // The named formula is kept for the next chart.
  EXPECT_EQ(GetRegistry().GetString(CSpreadFormulaList::kSection, "Pair", ""), text.toStdString());

  ASSERT_TRUE(Until([&] { return chart.HasSpreadFormula() && chart.GetSeriesSymbol(2) == "00001"; }, 20000))
      << "spread " << chart.HasSpreadFormula() << ", legs '" << chart.GetSeriesSymbol(0) << "' '"
      << chart.GetSeriesSymbol(1) << "' '" << chart.GetSeriesSymbol(2) << "', items " << chart.Settings().itemCount;
  EXPECT_EQ(chart.GetSeriesSymbol(1), "00700");
  EXPECT_EQ(chart.Settings().itemCount, 80);
  // The legs load from the loopback server (partly from the history cache
  // the first load filled) and the spread is built over them: every leg
  // keeps the bars it asked for, one period apart.
  ASSERT_TRUE(Until([&] { return chart.SpreadView().SpreadResultReady(); }, 30000))
      << "the spread was not built; bars of the legs " << (chart.GetSeries(0) ? chart.GetSeries(0)->GetBarCount() : -1)
      << ", " << (chart.GetSeries(1) ? chart.GetSeries(1)->GetBarCount() : -1) << ", "
      << (chart.GetSeries(2) ? chart.GetSeries(2)->GetBarCount() : -1) << " of " << chart.Settings().itemCount;
  for (int n = 1; n < 3; ++n) {
    SCOPED_TRACE(n);
    const CPriceSeries* leg = chart.GetSeries(n);
    ASSERT_NE(leg, nullptr);
    EXPECT_GE(leg->GetBarCount(), 79) << "bars of one hour merged into one";
    for (int32_t i = 1; i < leg->GetBarCount(); ++i) {
      ASSERT_LT(leg->PeekBar(i - 1)->GetTime(), leg->PeekBar(i)->GetTime()) << i;
    }
  }
  const CPriceSeries* s0 = chart.GetSeries(0);
  ASSERT_NE(s0, nullptr);
  EXPECT_LT(NewestOf(s0, 3)->GetClose(), 0) << "series 0 holds the spread, far below zero";
  testsupport::GrabToPng(Frame(), "road_spread_chart_after_property_sheet");
}

// Keys typed into an edit, as a user types them.
void TypeInto(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->clear();
  for (QChar c : text) {
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(edit, &key);
  }
}

// The README demo's chart (00005 with a moving average) turned into a spread
// as a new user does it: Property, Formula Spread Mode, the "..." dialog's
// Name and Formula and its OK, then the sheet's OK. The Interval list
// offers the spread periods; once the spread is built the moving average
// runs over the spread, and the price scale fits the spread.
TEST_F(ProgramTest, TheDemoChartTurnedIntoASpreadRunsItsMovingAverageOverTheSpread) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  CChartViewWnd* wnd = OpenDemoChart(Frame(), "00005");
  ASSERT_NE(wnd, nullptr);
  ASSERT_TRUE(WaitOnline());
  CCorvantiViewChart& chart = wnd->GetChart();
  ASSERT_TRUE(Until([&] { return chart.GetSeries(0) && chart.GetLoadQueue().empty(); }, 20000));
  ASSERT_TRUE(Until([&] { return chart.GetPaneStudies(0).size() == 1; }));

  const QString formula = QStringLiteral("'HSIZ5'-'HSI'");
  std::vector<std::string> periods;
  QString pageName, pageFormula;
  int rowsInDialog = -1;
  {
    testsupport::OnNextDialog<CFormulaSpreadDlg> dialog([&](CFormulaSpreadDlg& dlg) {
      TypeInto(dlg.NameEdit(), QStringLiteral("Basis"));
      TypeInto(dlg.FormulaEdit(), formula);
      rowsInDialog = dlg.List()->topLevelItemCount();
      dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    AnswerChartSheets sheet(QString(), [&](CChartPropertySheet& s) {
      CChartPropertyPage& general = *s.General();
      general.SpreadModeCheck()->click();
      QComboBox* interval = general.SpreadPeriodList();
      for (int i = 0; i < interval->count(); ++i) periods.push_back(interval->itemText(i).toStdString());
      general.FormulaButton()->click();
      pageName = general.FormulaNameEdit()->text();
      pageFormula = general.FormulaEdit()->text();
      testsupport::GrabToPng(s, "road_demo_chart_spread_sheet");
    });
    QAction* property = ToolBarButton(11101);
    ASSERT_NE(property, nullptr);
    property->trigger();
    ASSERT_EQ(sheet.shown, 1);
    EXPECT_TRUE(dialog.Answered());
  }
  EXPECT_EQ(periods, (std::vector<std::string>{"Monthly", "Weekly", "Daily", "Hourly", "Half Hourly", "15 Minutes",
                                               "5 Minute", "1 Minute"}))
      << "the Interval list of spread mode";
  // The dialog's OK hands its Name and Formula to the page; its list is
  // kept through its right-click menu (Add), not by OK.
  EXPECT_EQ(rowsInDialog, 0);
  EXPECT_EQ(pageName, QStringLiteral("Basis"));
  EXPECT_EQ(pageFormula, formula);
  EXPECT_TRUE(Prompts().messages.empty()) << Prompts().messages.front().text.toStdString();

  ASSERT_TRUE(Until([&] { return chart.HasSpreadFormula() && chart.GetSeriesSymbol(1) == "HSI"; }, 20000));
  EXPECT_EQ(chart.GetSeriesSymbol(0), "HSIZ5");
  ASSERT_TRUE(Until([&] { return chart.SpreadView().SpreadResultReady(); }, 30000))
      << "the spread was not built; bars " << (chart.GetSeries(0) ? chart.GetSeries(0)->GetBarCount() : -1) << ", "
      << (chart.GetSeries(1) ? chart.GetSeries(1)->GetBarCount() : -1) << " of " << chart.Settings().itemCount;
  // The worker's result reaches series 0 on the chart's next timer step.
  ASSERT_TRUE(Until([&] {
    const CPriceBar* last = NewestOf(chart.GetSeries(0));
    return last && std::abs(last->GetClose()) < 5000 && !chart.HasPendingRequests();
  })) << "series 0 never took the spread";
  // The picture as the chart draws it now (its scales come with it).
  wnd->EnsurePicture();
  ASSERT_GT(wnd->GetPictureRenderCount(), 0);

  // The spread's range over the bars in view. Bars older than the shorter
  // leg keep the first leg's prices: they pair with nothing.
  const CPriceSeries& spread = *chart.GetSeries(0);
  const CPriceSeries& second = *chart.GetSeries(1);
  const int32_t paired = spread.GetBarCount() - std::min(spread.GetBarCount(), second.GetBarCount());
  const int32_t from = std::max(paired, chart.GetFirstVisibleBar());
  const int32_t to = std::min(spread.GetBarCount() - 1, chart.GetLastVisibleBar());
  ASSERT_GT(to - from, 20) << "bars in view";
  double low = spread.PeekBar(to)->GetLow(), high = spread.PeekBar(to)->GetHigh();
  for (int32_t i = from; i <= to; ++i) {
    const CPriceBar& bar = *spread.PeekBar(i);
    // A spread bar's high may lie below its low.
    for (double v : {bar.GetOpen(), bar.GetHigh(), bar.GetLow(), bar.GetClose()}) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  ASSERT_EQ(chart.GetPaneStudies(0).size(), 1u);
  auto* average = dynamic_cast<CStudy*>(chart.GetPaneStudies(0).front().get());
  ASSERT_NE(average, nullptr);
  const double value = average->GetValueAt(0, to);
  EXPECT_GE(value, low) << "the moving average is not the spread's";
  EXPECT_LE(value, high) << "the moving average is not the spread's";
  // The price pane's scale spans the spread (and the average over it).
  const CChart* prices = chart.GetPaneChart(0);
  ASSERT_NE(prices, nullptr);
  const double span = std::max(1.0, high - low);
  int sides = 0;
  for (int side = 0; side < 2; ++side) {
    if (!(prices->GetScaleMax(side) > prices->GetScaleMin(side))) continue;
    ++sides;
    EXPECT_LE(prices->GetScaleMax(side), high + span) << side;
    EXPECT_GE(prices->GetScaleMin(side), low - span) << side;
  }
  EXPECT_GT(sides, 0) << "the price pane has no scale";
  testsupport::GrabToPng(Frame(), "road_demo_chart_spread");
}

}  // namespace CV_TEST_NS
