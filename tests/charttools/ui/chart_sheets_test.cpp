// The chart's property sheets as windows: a new chart set up from the New
// Chart sheet, an edited chart taking its pending values after OK, the type
// list on tick periods and with compared series, the overlay rows, the
// scale page's margin, the point-and-figure question, the record page's
// totals and picker, and the print question.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTimeEdit>

#include "chart/chart_property.h"
#include "chart/chart_view.h"
#include "chart/ui/chart_data_wnd_ui.h"
#include "charttools/ui/chart_general_page.h"
#include "charttools/ui/chart_print_dlg.h"
#include "charttools/ui/chart_record_page.h"
#include "charttools/ui/chart_sheet.h"
#include "charttools/ui/chart_sheet_pages.h"
#include "settings/app_settings.h"
#include "shell/controls/ui/style_combos.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// The spread side of the sheets as a test fills it; the spread mode is
// there only with both the check and the hand-over.
struct FakeSheetSpread final : IChartSheetSpreadHost {
  // Returns the reason why a formula is refused, or an empty text when it is accepted, and fills
  // in up to three leg symbols. Calling an empty std::function throws, so HasSpreadFormulas has to
  // be true before the sheet uses either function.
  std::function<std::string(const std::string& formula, std::array<std::string, 3>& legs)> checkFormula;
  std::function<void(CCorvantiViewChart& view, const CChartSheetFormula& formula)> applyToView;
  bool HasSpreadFormulas() const override { return checkFormula && applyToView; }
  // With false for each view, no sheet in these tests finds a named formula, and all of them open
  // on the symbol.
  bool ViewFormula(CCorvantiViewChart&, CChartSheetFormula&) override { return false; }
  std::string CheckFormula(const std::string& formula, std::array<std::string, 3>& legs) override {
    return checkFormula(formula, legs);
  }
  bool RunFormulaSpreadDialog(QWidget*, std::string&, std::string&) override { return false; }
  void ApplyToView(CCorvantiViewChart& view, const CChartSheetFormula& formula) override { applyToView(view, formula); }
};

using testsupport::GrabToPng;
using testsupport::RecordingPrompts;

class ChartSheetTest : public ::testing::Test {
 protected:
  // The prompts record, the sheet globals and the settings are shared between tests, so they are
  // set back here. Type 3 is the default that shows as "Candle Stick". The volume and turnover
  // switches start at 0, so a 1 found later must come from the sheet. Questions are answered No.
  void SetUp() override {
    Prompts().messages.clear();
    Prompts().questions.clear();
    Prompts().answerYes = false;
    g_chartSheetSymbol.clear();
    g_chartSheetCompare = 0;
    g_chartSheetType = 0;
    AppSettings().m_nChartType = 3;
    AppSettings().m_nChartInterval = kPeriodDaily;
    AppSettings().m_bChartShowVolume = 0;
    AppSettings().m_bChartShowTurnover = 0;
  }
  static RecordingPrompts& Prompts() { return RecordingPrompts::Current(); }
  static int TypeCount(CChartPropertyPage& page) { return page.TypeList()->count(); }
  // Reads the type number stored with each entry, because rows and types part ways once the list
  // is filtered: with compared series, row 2 is type 5 and row 3 is type 6.
  static std::vector<int> Types(CChartPropertyPage& page) {
    std::vector<int> out;
    for (int i = 0; i < page.TypeList()->count(); ++i) out.push_back(page.TypeList()->itemData(i).toInt());
    return out;
  }

  testsupport::TempHome home{"cvsheets"};
  FakeSheetSpread spread;
};

TEST_F(ChartSheetTest, NewChartSheetSetsUpTheChartWithVolumeAndTurnoverPanes) {
  CCorvantiViewChart view;
  // The second argument makes this the sheet of a new chart. With false the same class edits an
  // existing view, under the title "Property" and with the volume check hidden.
  CChartPropertySheet sheet(view, true, spread);
  EXPECT_EQ(sheet.windowTitle(), "New Chart");
  ASSERT_EQ(sheet.PageCount(), 4);
  EXPECT_EQ(sheet.Tabs()->tabText(0), "General");
  EXPECT_EQ(sheet.Tabs()->tabText(3), "Overlay");
  CChartPropertyPage& general = *sheet.General();
  EXPECT_EQ(general.TypeList()->currentText(), "Candle Stick") << "the saved default type";
  EXPECT_FALSE(general.VolumeCheck()->isHidden());
  GrabToPng(sheet, "chart_new_sheet_general");
  for (int page = 1; page < sheet.PageCount(); ++page) {
    sheet.ShowPage(page);
    GrabToPng(sheet, "chart_new_sheet_page" + std::to_string(page));
  }
  sheet.ShowPage(0);

  // Without a symbol the sheet stays open and says nothing.
  sheet.Ok();
  EXPECT_NE(sheet.result(), QDialog::Accepted);
  EXPECT_TRUE(Prompts().messages.empty());

  // The blanks around the symbol are there on purpose: the view must end up with 00005 alone.
  general.SymbolEdit()->setText(QStringLiteral(" 00005 "));
  general.VolumeCheck()->setChecked(true);
  general.TurnoverCheck()->setChecked(true);
  sheet.Ok();
  ASSERT_EQ(sheet.result(), QDialog::Accepted);
  EXPECT_EQ(view.GetSymbol(), "00005");
  EXPECT_EQ(view.GetPaneKind(0), kPaneCandle);
  EXPECT_EQ(view.GetPaneKind(1), kPaneKindVolume);
  EXPECT_EQ(view.GetPaneKind(2), kPaneKindTurnover);
  EXPECT_EQ(view.GetBarPeriod().GetType(), kPeriodDaily);
  // Each pane slot, used or not, refers to series 0 alone, since no symbol is compared.
  for (int pane = 0; pane < kChartPanes; ++pane) EXPECT_EQ(view.GetPaneSeries(pane), std::vector<int>{0}) << pane;
  // The page's values are the next new chart's defaults.
  EXPECT_EQ(AppSettings().m_bChartShowVolume, 1);
  EXPECT_EQ(AppSettings().m_bChartShowTurnover, 1);
}

TEST_F(ChartSheetTest, TheSpreadModeCheckSwitchesAPlainChartToANamedFormula) {
  CCorvantiViewChart view;
  view.SetSeriesSymbol(0, "00005");
  CChartSheetFormula given;
  int applied = 0;
  // Accepts a text that contains a quote and gives fixed legs, without parsing the symbols.
  // Finding 00700 in the result thus shows that the sheet hands on what the check filled in.
  spread.checkFormula = [](const std::string& text, std::array<std::string, 3>& legs) {
    if (text.find('\'') == std::string::npos) return std::string("no symbol");
    legs = {"00005", "00700", ""};
    return std::string();
  };
  spread.applyToView = [&](CCorvantiViewChart&, const CChartSheetFormula& formula) {
    given = formula;
    ++applied;
  };
  // Both functions are in place before the sheet is built, so HasSpreadFormulas answers true
  // whenever the sheet asks.
  CChartPropertySheet sheet(view, false, spread);
  CChartPropertyPage& general = *sheet.General();
  QCheckBox* mode = general.SpreadModeCheck();
  ASSERT_TRUE(mode->isEnabled());
  EXPECT_FALSE(general.IsSpreadMode()) << "a chart without a named formula opens on its symbol";
  // The sheet has not been shown yet, so isVisible would be false for all its widgets. isVisibleTo
  // and isHidden tell what would be seen if it were.
  EXPECT_FALSE(general.FormulaEdit()->isVisibleTo(&general));

  // On and off again: the symbol comes back untouched.
  mode->setChecked(true);
  EXPECT_TRUE(general.IsSpreadMode());
  EXPECT_TRUE(general.FormulaEdit()->isVisibleTo(&general));
  EXPECT_TRUE(general.SymbolEdit()->isHidden());
  mode->setChecked(false);
  EXPECT_FALSE(general.IsSpreadMode());
  EXPECT_FALSE(general.SymbolEdit()->isHidden());
  EXPECT_EQ(general.SymbolEdit()->text(), QStringLiteral("00005"));

  mode->setChecked(true);
  GrabToPng(sheet, "chart_sheet_spread_mode");
  general.FormulaNameEdit()->setText(QStringLiteral("Pair"));
  general.FormulaEdit()->setText(QStringLiteral("'00005'-'00700'"));
  sheet.Ok();
  // If the sheet refuses, the last prompt holds the reason and is printed with the failure.
  ASSERT_EQ(sheet.result(), QDialog::Accepted)
      << (Prompts().messages.empty() ? std::string() : Prompts().messages.back().text.toStdString());
  ASSERT_EQ(applied, 1);
  EXPECT_EQ(given.name, "Pair");
  EXPECT_EQ(given.formula, "'00005'-'00700'");
  EXPECT_EQ(given.legs[1], "00700");
}

TEST_F(ChartSheetTest, WithoutTheFormulaServicesTheSpreadModeIsNotOffered) {
  CCorvantiViewChart view;
  // The fixture's host has neither function set here, so HasSpreadFormulas is false and the check
  // stays disabled.
  CChartPropertySheet sheet(view, true, spread);
  EXPECT_FALSE(sheet.General()->SpreadModeCheck()->isEnabled());
}

TEST_F(ChartSheetTest, TickPeriodsOfferTwoTypesAndBarTypesFallBackToLine) {
  CCorvantiViewChart view;
  CChartPropertySheet sheet(view, true, spread);
  CChartPropertyPage& general = *sheet.General();
  ASSERT_EQ(TypeCount(general), 7);
  // Rows of the period list are period type numbers. The per tick period leaves types 0 and 1, and
  // as the candle default, type 3, is not among them, the page moves to type 0.
  general.PeriodList()->setCurrentIndex(kPeriodPerTick);
  EXPECT_EQ(Types(general), (std::vector<int>{0, 1}));
  EXPECT_EQ(general.Data().m_chartType, 0) << "a candle chart falls back to Line(Normal)";
  EXPECT_EQ(general.TypeList()->currentText(), "Line(Normal)");
  general.PeriodList()->setCurrentIndex(kPeriodDaily);
  EXPECT_EQ(TypeCount(general), 7);

  // Heikin Ashi keeps its type on a tick period.
  general.TypeList()->setCurrentIndex(6);
  general.PeriodList()->setCurrentIndex(kPeriodPerChange);
  // Type 6 stays in the page's data although the list has shrunk to two entries, so the chosen
  // type has to be read from Data() and not worked out from the list's row.
  EXPECT_EQ(general.Data().m_chartType, 6);
  EXPECT_EQ(TypeCount(general), 2);
}

TEST_F(ChartSheetTest, EnteringThePageWithComparedSeriesDropsTheBarTypesOnce) {
  CCorvantiViewChart view;
  // Set before the sheet is built, as if one symbol were already compared. The list is adapted
  // when the page is entered, so each round below leaves page 0 and comes back.
  g_chartSheetCompare = 1;
  CChartPropertySheet sheet(view, true, spread);
  CChartPropertyPage& general = *sheet.General();
  for (int visit = 0; visit < 3; ++visit) {
    sheet.ShowPage(1);
    sheet.ShowPage(0);
    // Types 2, 3 and 4 go and the others stay. The repeated visits show that filtering a list
    // already filtered takes nothing more away, as removing by fixed row numbers would.
    EXPECT_EQ(Types(general), (std::vector<int>{0, 1, 5, 6})) << visit;
  }
  EXPECT_EQ(general.Data().m_chartType, 0) << "the candle default falls back to a line";
  g_chartSheetCompare = 0;
  sheet.ShowPage(1);
  sheet.ShowPage(0);
  EXPECT_EQ(TypeCount(general), 7) << "the types come back once";
}

TEST_F(ChartSheetTest, ChoosingRenkoAddsItsPageAndLeavingItRemovesIt) {
  CCorvantiViewChart view;
  view.SetSeriesSymbol(0, "00005");
  view.SetPaneKind(0, kPaneCandle);
  CChartPropertySheet sheet(view, false, spread);
  EXPECT_EQ(sheet.windowTitle(), "Property");
  EXPECT_EQ(sheet.PageCount(), 4);
  // Type 5 brings a fifth page that exists only while the type is chosen. RenkoPage() is null
  // again after leaving it, so a pointer to the page must not be kept across a change of type.
  sheet.General()->TypeList()->setCurrentIndex(5);
  ASSERT_NE(sheet.RenkoPage(), nullptr);
  EXPECT_EQ(sheet.PageCount(), 5);
  GrabToPng(sheet, "chart_property_sheet_renko");
  sheet.General()->TypeList()->setCurrentIndex(5);
  EXPECT_EQ(sheet.PageCount(), 5) << "added once";
  sheet.General()->TypeList()->setCurrentIndex(2);
  EXPECT_EQ(sheet.RenkoPage(), nullptr);
  EXPECT_EQ(sheet.PageCount(), 4);
}

TEST_F(ChartSheetTest, PropertySheetStagesChangesThatTheChartTakesAfterOk) {
  CCorvantiViewChart view;
  view.SetSeriesSymbol(0, "00005");
  view.SetPaneKind(0, kPaneCandle);
  view.SetBarPeriod(CBarPeriod(kPeriodDaily));
  view.Settings().rangeEnd = CTimeKey::FromTime(std::time(nullptr));
  // A failed ASSERT inside the lambda leaves only the lambda, so this flag is needed to prove that
  // the checks in it were passed through.
  bool checkedBeforeApply = false;
  // RunChartPropertySheet blocks in a modal loop. The callback is queued beforehand and runs
  // inside that loop, where it finds the sheet as the active modal widget.
  QTimer::singleShot(0, [&] {
    auto* sheet = qobject_cast<CChartPropertySheet*>(QApplication::activeModalWidget());
    ASSERT_NE(sheet, nullptr);
    CChartPropertyPage& general = *sheet->General();
    EXPECT_EQ(general.SymbolEdit()->text(), "00005");
    EXPECT_TRUE(general.VolumeCheck()->isHidden()) << "an edited chart keeps its panes";
    general.PeriodList()->setCurrentIndex(kPeriodWeekly);
    general.TypeList()->setCurrentIndex(0);
    ASSERT_TRUE(sheet->ApplyAll());
    // Apply stages; the chart is as it was until the sheet closes.
    EXPECT_EQ(view.GetBarPeriod().GetType(), kPeriodDaily);
    EXPECT_EQ(view.GetPaneKind(0), kPaneCandle);
    EXPECT_EQ(view.PendingSettings().period.GetType(), kPeriodWeekly);
    checkedBeforeApply = true;
    sheet->Ok();
  });
  ASSERT_TRUE(RunChartPropertySheet(view, nullptr, spread));
  EXPECT_TRUE(checkedBeforeApply);
  EXPECT_EQ(view.GetBarPeriod().GetType(), kPeriodWeekly);
  EXPECT_EQ(view.GetPaneKind(0), kPaneLine);
  EXPECT_EQ(view.GetSymbol(), "00005");

  // Cancel leaves the chart alone.
  QTimer::singleShot(0, [] {
    auto* sheet = qobject_cast<CChartPropertySheet*>(QApplication::activeModalWidget());
    ASSERT_NE(sheet, nullptr);
    sheet->General()->PeriodList()->setCurrentIndex(kPeriodMonthly);
    sheet->reject();
  });
  EXPECT_FALSE(RunChartPropertySheet(view, nullptr, spread));
  // Weekly is what the accepted sheet left, so a monthly period leaking out of the rejected one
  // would show here.
  EXPECT_EQ(view.GetBarPeriod().GetType(), kPeriodWeekly);
}

TEST_F(ChartSheetTest, OverlayRowsOneAndThreeGiveSeriesZeroAndOne) {
  CCorvantiViewChart view;
  CChartPropertySheet sheet(view, true, spread);
  sheet.General()->SymbolEdit()->setText(QStringLiteral("00001"));
  sheet.ShowPage(3);
  CChartSpreadProp& overlay = *sheet.OverlayPage();
  EXPECT_EQ(overlay.Grid()->Core().Value(1, 1), "00001") << "the general page's symbol reaches row 1";
  // Row 2 stays blank. The filled rows are packed, so row 3 becomes series 1 and not series 2, and
  // the blanks around the symbol are cut off.
  overlay.SetRowSymbol(3, " 00002 ");
  GrabToPng(sheet, "chart_overlay_page");
  sheet.Ok();
  ASSERT_EQ(sheet.result(), QDialog::Accepted);
  EXPECT_EQ(view.GetSeriesSymbol(0), "00001");
  EXPECT_EQ(view.GetSeriesSymbol(1), "00002");
  EXPECT_EQ(view.GetSeriesSymbol(2), "");
  EXPECT_EQ(view.GetPaneSeries(0), (std::vector<int>{0, 1}));
  EXPECT_EQ(view.Settings().compare, 1);
  EXPECT_EQ(view.GetPaneKind(0), kPaneLine) << "compared series draw as lines";
}

TEST_F(ChartSheetTest, ComparedSymbolsTurnAnEditedCandleChartIntoLinesButKeepRelative) {
  for (const int16_t kind : {kPaneCandle, kPaneRelative}) {
    CCorvantiViewChart view;
    view.SetSeriesSymbol(0, "00005");
    view.SetPaneKind(0, kind);
    // The sheet is driven here without RunChartPropertySheet, so the test fills the pending
    // settings from the view itself before the sheet changes them.
    StagePendingFromView(view);
    CChartPropertySheet sheet(view, false, spread);
    sheet.ShowPage(3);
    sheet.OverlayPage()->SetRowSymbol(2, "00011");
    ASSERT_TRUE(sheet.ApplyAll());
    EXPECT_EQ(view.PendingSettings().paneKind, kind == kPaneCandle ? kPaneLine : kPaneRelative);
    EXPECT_EQ(view.PendingSettings().seriesCount, 2);
    EXPECT_EQ(view.PendingSettings().autoUpdate, 0);
    // The compared symbol is on the view as soon as ApplyAll returns, while the pane kind and the
    // series count are read from the pending settings.
    EXPECT_EQ(view.GetSeriesSymbol(1), "00011");
  }
}

TEST_F(ChartSheetTest, ScalePageRefusesAMarginOutsideOneToTwoHundred) {
  CCorvantiViewChart view;
  CChartScaleGridProp page(&view);
  GrabToPng(page, "chart_scale_grid_page");
  // Each limit is tried from both sides: 0 and 1, 200 and 201. The accepted texts come last, so
  // the margin left on the view is the 200 of the final row.
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {{"0", false}, {"201", false}, {"x", false}, {"1", true}, {"200", true}};
  for (const auto& c : cases) {
    Prompts().messages.clear();
    page.RightMarginEdit()->setText(QString::fromLatin1(c.text));
    EXPECT_EQ(page.Apply(), c.accepted) << c.text;
    EXPECT_EQ(Prompts().messages.empty(), c.accepted) << c.text;
  }
  EXPECT_EQ(view.GetMaxRightMargin(), 200);
}

TEST_F(ChartSheetTest, ScaleDefaultsReachEverySeriesOnOk) {
  CCorvantiViewChart view;
  view.SetBackgroundMode(0);
  CChartScaleGridProp page(&view);
  // Sets the defaults of all series at once, though the page shows one at a time. Series 3 is
  // never opened in this test and still has to carry them when Apply writes the settings.
  page.OnDefault();
  EXPECT_EQ(page.AxisColourList()->currentIndex(), 23);
  EXPECT_EQ(page.PriceColourList()->currentIndex(), 3);
  // Series 2 shows its own defaults too, and keeps them across choices.
  page.SeriesList()->setCurrentIndex(1);
  EXPECT_EQ(page.SideList()->currentIndex(), 0) << "series 2 on the left";
  page.AxisColourList()->setCurrentIndex(7);
  // Switching away and back makes the page store colour 7 for series 2 and load it again.
  page.SeriesList()->setCurrentIndex(0);
  page.SeriesList()->setCurrentIndex(1);
  EXPECT_EQ(page.AxisColourList()->currentIndex(), 7);
  ASSERT_TRUE(page.Apply());
  const size_t set = kSchemeBlack;
  EXPECT_EQ(AppSettings().m_chartSymbols[2].dwPriceColor[set], 3u) << "series 3 got the default colour";
  // The axis colour ends up in dwTextColor and the price colour in dwPriceColor, both in the
  // colour set that goes with the background mode chosen at the start.
  EXPECT_EQ(AppSettings().m_chartSymbols[1].dwTextColor[set], 7u);
  EXPECT_EQ(view.GetSeriesScaleSide(1), 10);
  EXPECT_EQ(view.GetSeriesScaleSide(2), 11);
}

TEST_F(ChartSheetTest, BoxValueAsksOnlyBeyondTenTimesTheSuggestion) {
  CCorvantiViewChart view;  // no bars: the suggestion is 0.1
  view.SetPaneKind(0, kPanePointFigure);
  // With a suggestion of 0.1 the box may go from a tenth of it to ten times it without a question:
  // 0.01 and 1 pass, 0.009 and 1.01 ask. Zero and negative numbers are replaced by the suggestion.
  // Text that gives no finite number is refused without a question.
  const struct {
    const char* text;
    bool asks;
    bool accepted;  // the question is answered No
    double stored;
  } cases[] = {{"1", false, true, 1.0},   {"0.01", false, true, 0.01}, {"1.01", true, false, 0},
               {"0.009", true, false, 0}, {"-3", false, true, 0.1},    {"0", false, true, 0.1},
               {"abc", false, false, 0},  {"inf", false, false, 0}};
  for (const auto& c : cases) {
    // A new page per case, because accepted cases write their box size to the view. The check that
    // follows makes sure the suggestion is still 0.1, on which the limits in the table rest.
    CChartPointFigurePage page(&view);
    ASSERT_DOUBLE_EQ(page.Data().m_suggestedBox, 0.1);
    Prompts().questions.clear();
    page.BoxEdit()->setText(QString::fromLatin1(c.text));
    EXPECT_EQ(page.Apply(), c.accepted) << c.text;
    EXPECT_EQ(Prompts().questions.size(), c.asks ? 1u : 0u) << c.text;
    // For refused texts the 0 in the table is only a filler, so it is not compared.
    if (c.accepted) {
      EXPECT_DOUBLE_EQ(view.GetPaneBoxSize(0), c.stored) << c.text;
    }
  }
}

TEST_F(ChartSheetTest, TickChartsOfferTheCloseOnly) {
  CCorvantiViewChart view;
  CBarPeriod tick(kPeriodPerTick);
  tick.SetKind(18);
  view.SetBarPeriod(tick);
  CChartPointFigurePage page(&view);
  ASSERT_EQ(page.PriceList()->count(), 1);
  EXPECT_EQ(page.PriceList()->itemText(0), "Close");
  ASSERT_TRUE(page.Apply());
  // The only row is 0 but the stored field is 3, so the page has to translate between rows and
  // price fields.
  EXPECT_EQ(view.GetPointFigurePriceField(), 3);
  GrabToPng(page, "chart_point_figure_page");
}

TEST_F(ChartSheetTest, ColourPageFollowsTheChartType) {
  CCorvantiViewChart view;
  view.SetPaneKind(0, kPaneLine);
  CChartColorWidthPage page(0, &view);
  // The closing and opening choice is enabled for types 2 and 3 only, while the down colour
  // belongs to types 2 to 6. The two rules differ, so both are checked for each type.
  const struct {
    int type;
    bool renderMode;
    bool downColour;
  } cases[] = {{0, false, false}, {1, false, false}, {2, true, true}, {3, true, true},
               {4, false, true},  {5, false, true},  {6, false, true}};
  for (const auto& c : cases) {
    page.SetChartType(c.type);
    // SetChartType is followed by a separate call for the down colour: HasDownColour holds the
    // rule and the caller passes its answer to the page.
    page.ShowDownColour(CChartColorWidthData::HasDownColour(c.type));
    EXPECT_EQ(page.ClosingOpening()->isEnabled(), c.renderMode) << c.type;
    EXPECT_EQ(!page.DownList()->isHidden(), c.downColour) << c.type;
  }
  GrabToPng(page, "chart_colour_width_page");
  // The loop left the page on type 6, so the colour chosen now goes to types[6]; the settings keep
  // colours per chart type.
  page.UpList()->setCurrentIndex(5);
  ASSERT_TRUE(page.Apply());
  EXPECT_EQ(AppSettings().m_chartSymbols[0].types[6].dwUpColor[page.Data().Block()], 5u);
}

TEST_F(ChartSheetTest, RecordPageTotalsFollowTheEdits) {
  CChartRecordPageRequest request;
  request.action = 'M';
  request.symbol = "00005";
  request.calendarTime = 1741919400;  // 2025-03-14 10:30:00 in Hong Kong
  request.values.volume = "100";
  request.values.totalVolume = "5000";
  request.values.turnover = "10.5";
  request.values.totalTurnover = "1000.25";
  CChartRecordPage page(request, "00001000");
  EXPECT_FALSE(page.ServerCheck()->isHidden()) << "the data-editing right shows the check";
  EXPECT_TRUE(page.PickerButton()->isHidden());
  using F = CChartRecordPageData;
  // setText raises the change signal just as typing does. The old volume is taken out of the total
  // and the new one put in: 5000 - 100 + 1000 = 5900.
  page.Field(F::kVolume)->setText(QStringLiteral("1000"));
  EXPECT_EQ(page.Field(F::kTotalVolume)->text(), "5900");
  // The link works the other way too: raising the total from 5900 to 6000 adds the same 100 to the
  // volume, from 1000 to 1100. The fields write to each other, so an update must not set off
  // another one in return.
  page.Field(F::kTotalVolume)->setText(QStringLiteral("6000"));
  EXPECT_EQ(page.Field(F::kVolume)->text(), "1100");
  // The old turnover is taken out and 0 put in: 1000.25 - 10.5 + 0 = 989.75.
  page.Field(F::kTurnover)->setText(QStringLiteral("abc"));
  EXPECT_EQ(page.Field(F::kTotalTurnover)->text(), "989.75") << "text that is no number counts as 0";
  // Of the 24 digits given, the field keeps 20.
  page.Field(F::kOpen)->setText(QStringLiteral("123456789012345678901234"));
  EXPECT_EQ(page.Field(F::kOpen)->text().size(), 20);
  GrabToPng(page, "chart_record_page");

  CChartRecordPage removing(
      [&] {
        // Changes a copy, so the request used for the first page keeps its action 'M'.
        CChartRecordPageRequest r = request;
        r.action = 'D';
        return r;
      }(),
      "00000000");
  EXPECT_FALSE(removing.Field(F::kVolume)->isEnabled());
  EXPECT_TRUE(removing.ServerCheck()->isHidden());
}

TEST_F(ChartSheetTest, PickerOpensAtTheBarTimeAndSetsTheDate) {
  CChartRecordPageRequest request;
  request.action = 'A';
  request.calendarTime = 1741919400;
  CChartRecordPage page(request, "00001000");
  EXPECT_FALSE(page.PickerButton()->isHidden());
  EXPECT_TRUE(page.ServerCheck()->isHidden()) << "adding never offers the server check";
  EXPECT_EQ(page.DateEdit()->text(), "10:30:00 14/03/2025");
  // Takes the place of running the picker modally. The callback plays the user: it checks the
  // start values, sets new ones and accepts, and its return value tells RunPicker how the dialog
  // ended.
  page.runPicker = [](CDateTimePickerDlg& picker) {
    EXPECT_EQ(picker.DateEdit()->date(), QDate(2025, 3, 14));
    EXPECT_EQ(picker.TimeEdit()->time(), QTime(10, 30, 0));
    picker.DateEdit()->setDate(QDate(2025, 3, 17));
    picker.TimeEdit()->setTime(QTime(9, 45, 5));
    GrabToPng(picker, "chart_date_time_picker");
    picker.accept();
    return static_cast<int>(QDialog::Accepted);
  };
  ASSERT_TRUE(page.RunPicker());
  EXPECT_EQ(page.DateEdit()->text(), "09:45:05 17/03/2025");
  // The new time is 2 days, 23 hours, 15 minutes and 5 seconds after the first one: 1741919400 +
  // 256505 = 1742175905.
  EXPECT_EQ(page.Data().m_barTime, 1742175905);
}

TEST_F(ChartSheetTest, PrintDialogChoosesTheChartOrTheTable) {
  CPrintChartDlg dialog;
  EXPECT_TRUE(dialog.ChartButton()->isChecked());
  GrabToPng(dialog, "chart_print_dialog");
  dialog.TableButton()->setChecked(true);
  // Choice() is 1 for the chart and 0 for the table. Checking the radio button leaves it alone;
  // accept() is what reads the button.
  EXPECT_EQ(dialog.Choice(), 1) << "taken on OK only";
  dialog.accept();
  EXPECT_EQ(dialog.Choice(), 0);
  // The argument uses the same numbers as Choice(), so 0 opens the dialog on the table.
  CPrintChartDlg table(0);
  EXPECT_TRUE(table.TableButton()->isChecked());
}

}  // namespace CV_TEST_NS
