/*
 * Runs the general page of the chart property sheet: m_data holds the values, the controls show
 * them, and applying the page checks them and hands them on. The constructor builds the controls,
 * loads m_data from the new-chart defaults or from the view, fills the lists, copies the values
 * into the controls and connects the signals last. While lists and controls are being filled
 * m_loading is set, and handlers such as OnPeriodChosen return at once, so a refresh is not taken
 * for an edit. One set of groups carries two layouts, symbol and spread formula, and
 * m_data.m_spreadMode says which is in force. The globals g_chartSheetSymbol and g_chartSheetType
 * pass the symbol and type on when the page is left or applied, and the symbol is taken back on
 * entry.
 */
#include "charttools/ui/chart_general_page.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <ctime>

#include "chart/chart_sheet_view.h"
#include "charttools/chart_sheet_texts.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/chart_settings.h"
#include "shell/controls/ui/style_combos.h"
#include "store/common/exchange_clock.h"

namespace {

constexpr int kFirstYear = 1986;
// The item count list offers 100 to 500 in steps of 100; other counts are shown and typed as free
// text.
constexpr int kItemCountEntries = 5;
// The periods a spread chart offers, by list position.
constexpr std::array<int32_t, 8> kSpreadPeriods = {kPeriodMonthly,  kPeriodWeekly,     kPeriodDaily,
                                                   kPeriodHourly,   kPeriodHalfHourly, kPeriod15Minutes,
                                                   kPeriod5Minutes, kPeriod1Minute};
// The spread layout offers the first four chart types, so a position in its list is also the type
// number, which ShowSpreadLayout and ApplySpread rely on.
constexpr int kSpreadTypes = 4;

// For these periods FillTypeList stops after the first two chart types.
bool IsTickLike(int32_t period) { return period == kPeriodPerChange || period == kPeriodPerTick; }

int CurrentYear() { return ExchangeNow().GetYear(); }

// findData gives -1 for a value that has no entry, and that clears the selection; FillTypeList
// tests for this afterwards.
void SelectData(QComboBox* box, int value) {
  const int index = box->findData(value);
  box->setCurrentIndex(index);
}

// Turns a period into its place in kSpreadPeriods; a period the spread list does not offer falls
// back to position 2.
int SpreadPeriodPosition(int32_t period) {
  for (size_t i = 0; i < kSpreadPeriods.size(); ++i)
    if (kSpreadPeriods[i] == period) return static_cast<int>(i);
  return 2;  // Daily
}

QString Text(const char* en, const char* tw, const char* cn) { return PageText(en, tw, cn); }

}  // namespace

CChartPropertyPage::CChartPropertyPage(int32_t newChart, CCorvantiViewChart* view, CTimeKey* rangeEndKey,
                                       IChartSheetSpreadHost& spread, QWidget* parent)
    : CChartSheetPage(parent), m_data(newChart), m_rangeEndKey(rangeEndKey), m_spread(spread) {
  RegisterChartSheetTexts();
  m_view = view;
  m_data.SetView(view);
  m_data.SetRangeEndKey(rangeEndKey);
  BuildControls();

  // Held over the whole set-up. The fill methods save the flag and put it back, so none of them
  // lowers it early.
  m_loading = true;
  if (newChart) {
    m_data.LoadNewChartDefaults();
    // A range end key wins over the date in the defaults just loaded, so this has to come after
    // them.
    if (rangeEndKey) {
      m_data.m_year = rangeEndKey->year;
      m_data.m_month = rangeEndKey->month;
      m_data.m_day = rangeEndKey->day;
      m_data.m_hour = rangeEndKey->hour;
      m_data.m_minute = rangeEndKey->minute;
      m_data.m_second = rangeEndKey->second;
    }
    m_pTemplate->setVisible(m_data.TemplateExists());
  } else {
    const bool gadget = view && CChartSheetView(view).IsHostedInGadget();
    m_pVolume->hide();
    m_pTurnover->hide();
    m_pTemplate->hide();
    m_data.LoadFromView();
    // The count can be edited only outside a gadget and with intraday off; the intraday handler in
    // ConnectControls keeps to the same rule when the box is switched.
    m_pItemCount->setEnabled(!gadget && !m_data.m_intraday);
    m_pSymbol->setEnabled(!gadget);
  }
  // m_period doubles as the position in the period list, so it is brought into the list's range
  // before FillTypeList and ToControls use it.
  m_data.m_period = std::clamp(m_data.m_period, 0, kPeriodPositions - 1);
  FillTypeList();
  // A chart with no price pane yet starts as a line.
  if (CChartSheetView sheet(view); sheet && (sheet.GetPaneKind(0) == kPaneEmpty || sheet.GetPaneKind(0) == kPanePlain))
    sheet.SetPaneKind(0, kPaneLine);
  // Has to run before ToControls, which clamps positions to count() - 1: with an empty list the
  // upper bound would lie below the lower one, which std::clamp does not allow.
  FillDateLists();
  CChartSheetFormula formula;
  // A view whose formula has both a name and a text opens the page in spread mode; with either one
  // empty the formula is ignored.
  if (view && m_spread.ViewFormula(*view, formula) && !formula.name.empty() && !formula.formula.empty()) {
    m_formula = formula;
    m_data.m_spreadMode = 1;
  }
  // Comes after the formula is taken from the view, because the spread layout copies m_formula
  // into its fields.
  ShowSpreadLayout(m_data.m_spreadMode != 0);
  ToControls();
  m_loading = false;
  ConnectControls();
}

QString CChartPropertyPage::Caption() const { return Text("General", "一般", "常规"); }

void CChartPropertyPage::BuildControls() {
  m_pSymbolGroup = new QGroupBox(ResText(kTextSymbol), this);
  m_pSymbol = new QLineEdit(m_pSymbolGroup);
  m_pSymbol->setMaxLength(static_cast<int>(kChartSymbolWidth));
  m_pAutoUpdate = new QCheckBox(Text("&Auto Update", "自動更新(&A)", "自动更新(&A)"), m_pSymbolGroup);
  m_pVolume = new QCheckBox(Text("&Volume", "成交量(&V)", "成交量(&V)"), m_pSymbolGroup);
  m_pTurnover = new QCheckBox(Text("&Turnover", "成交額(&T)", "成交额(&T)"), m_pSymbolGroup);
  auto* symbolRow = new QHBoxLayout;
  symbolRow->addWidget(m_pSymbol, 1);
  symbolRow->addWidget(m_pAutoUpdate);
  symbolRow->addWidget(m_pVolume);
  symbolRow->addWidget(m_pTurnover);

  m_pSpreadRows = new QWidget(m_pSymbolGroup);
  m_pName = new QLineEdit(m_pSpreadRows);
  m_pDecimals = new QComboBox(m_pSpreadRows);
  // Position n stands for n + 1 decimals; ShowSpreadLayout and ApplySpread convert with that
  // offset.
  for (int d = 1; d <= 5; ++d) m_pDecimals->addItem(QString::number(d));
  m_pFormula = new QLineEdit(m_pSpreadRows);
  m_pFormulaButton = new QPushButton(QStringLiteral("..."), m_pSpreadRows);
  auto* formulaRow = new QHBoxLayout;
  formulaRow->addWidget(m_pFormula, 1);
  formulaRow->addWidget(m_pFormulaButton);
  auto* spreadForm = new QFormLayout(m_pSpreadRows);
  spreadForm->setContentsMargins(0, 0, 0, 0);
  spreadForm->addRow(Text("Name:", "名稱:", "名称:"), m_pName);
  spreadForm->addRow(Text("Decimal:", "小數:", "小数:"), m_pDecimals);
  spreadForm->addRow(Text("Formula:", "公式:", "公式:"), formulaRow);
  // The way into spread mode from a chart that has no named formula yet.
  m_pSpreadMode = new QCheckBox(Text("Formula Spread Mode", "公式價差模式", "公式价差模式"), m_pSymbolGroup);
  auto* symbolBox = new QVBoxLayout(m_pSymbolGroup);
  symbolBox->addWidget(m_pSpreadMode);
  symbolBox->addLayout(symbolRow);
  symbolBox->addWidget(m_pSpreadRows);

  auto* interval = new QGroupBox(Text("Interval", "週期", "周期"), this);
  m_pPeriod = new QComboBox(interval);
  for (const std::string& name : ChartSheetList(kTextPeriodList)) m_pPeriod->addItem(UiText(name));
  m_pSpreadPeriod = new QComboBox(interval);
  for (const std::string& name : ChartSheetList(kTextSpreadPeriodList)) m_pSpreadPeriod->addItem(UiText(name));
  m_pMinutesLabel = new QLabel(Text("&Custom Minutes(1-59):", "自訂分鐘(1-59)(&C):", "自订分钟(1-59)(&C):"), interval);
  m_pPeriodLabel = new QLabel(Text("&Period(2-60):", "週期(2-60)(&P):", "周期(2-60)(&P):"), interval);
  m_pMinutes = new QLineEdit(interval);
  m_pFully = new QCheckBox(
      Text("FULLY make by different trade period.", "按不同交易時段完整組合.", "按不同交易时段完整组合."), interval);
  m_pMinutesLabel->setBuddy(m_pMinutes);
  m_pPeriodLabel->setBuddy(m_pMinutes);
  auto* intervalGrid = new QGridLayout(interval);
  // The two period lists share one grid cell, as do the two labels below; ShowSpreadLayout and
  // EnableForPeriod show one of each pair at a time.
  intervalGrid->addWidget(m_pPeriod, 0, 0, 1, 2);
  intervalGrid->addWidget(m_pSpreadPeriod, 0, 0, 1, 2);
  intervalGrid->addWidget(m_pMinutesLabel, 1, 0);
  intervalGrid->addWidget(m_pPeriodLabel, 1, 0);
  intervalGrid->addWidget(m_pMinutes, 1, 1);
  intervalGrid->addWidget(m_pFully, 2, 0, 1, 2);

  auto* typeBox = new QGroupBox(Text("Type", "類型", "类型"), this);
  m_pType = new QComboBox(typeBox);
  m_pSpreadType = new QComboBox(typeBox);
  const std::vector<std::string> types = ChartSheetList(kTextChartTypeList);
  // Stops early if the text list is shorter than four names, so the index into it stays in range.
  for (int t = 0; t < kSpreadTypes && t < static_cast<int>(types.size()); ++t)
    m_pSpreadType->addItem(UiText(types[static_cast<size_t>(t)]), t);
  auto* typeLayout = new QVBoxLayout(typeBox);
  typeLayout->addWidget(m_pType);
  typeLayout->addWidget(m_pSpreadType);

  auto* backBox = new QGroupBox(Text("Back Color", "背景顏色", "背景颜色"), this);
  m_pBackColour = new CColorComboBox(backBox);
  auto* backLayout = new QVBoxLayout(backBox);
  backLayout->addWidget(m_pBackColour);

  auto* request = new QGroupBox(Text("Request Items:", "要求項目:", "要求项目:"), this);
  m_pYear = new QComboBox(request);
  m_pMonth = new QComboBox(request);
  m_pDay = new QComboBox(request);
  m_pHour = new QComboBox(request);
  m_pMinute = new QComboBox(request);
  m_pSecond = new QComboBox(request);
  m_pItemCount = new QComboBox(request);
  m_pItemCount->setEditable(true);
  // The entries end in a space ("100 "). Apply compares the whole text, so "100" without the space
  // is not found in the list and is read as a typed number.
  for (int i = 1; i <= kItemCountEntries; ++i) m_pItemCount->addItem(QStringLiteral("%1 ").arg(i * 100));
  m_pIntraday = new QCheckBox(Text("&Intraday", "即日(&I)", "即日(&I)"), request);
  m_pTemplate = new QCheckBox(Text("Apply Tem&plate", "套用範本(&P)", "套用范本(&P)"), request);
  auto* requestGrid = new QGridLayout(request);
  const std::array<std::pair<QString, QComboBox*>, 6> dates = {{{Text("Year:", "年:", "年:"), m_pYear},
                                                                {Text("Month:", "月:", "月:"), m_pMonth},
                                                                {Text("Day:", "日:", "日:"), m_pDay},
                                                                {Text("Hour:", "時:", "时:"), m_pHour},
                                                                {Text("Minute:", "分:", "分:"), m_pMinute},
                                                                {Text("Second:", "秒:", "秒:"), m_pSecond}}};
  // Three label and box pairs to a row: minute, i = 4, gives row 1 and column 2, so its label
  // stands in column 2 and its box in column 3.
  for (size_t i = 0; i < dates.size(); ++i) {
    const int row = static_cast<int>(i / 3);
    const int col = static_cast<int>(i % 3) * 2;
    requestGrid->addWidget(new QLabel(dates[i].first, request), row, col);
    requestGrid->addWidget(dates[i].second, row, col + 1);
  }
  auto* countLabel = new QLabel(Text("&Max Item Counts:", "最多項目數(&M):", "最多项目数(&M):"), request);
  countLabel->setBuddy(m_pItemCount);
  requestGrid->addWidget(countLabel, 2, 0);
  requestGrid->addWidget(m_pItemCount, 2, 1);
  requestGrid->addWidget(m_pIntraday, 2, 2, 1, 2);
  requestGrid->addWidget(m_pTemplate, 2, 4, 1, 2);

  auto* grid = new QGridLayout(this);
  grid->addWidget(m_pSymbolGroup, 0, 0, 1, 2);
  grid->addWidget(interval, 1, 0, 2, 1);
  grid->addWidget(typeBox, 1, 1);
  grid->addWidget(backBox, 2, 1);
  grid->addWidget(request, 3, 0, 1, 2);
  grid->setRowStretch(4, 1);
}

void CChartPropertyPage::ConnectControls() {
  connect(m_pPeriod, &QComboBox::currentIndexChanged, this, &CChartPropertyPage::OnPeriodChosen);
  connect(m_pType, &QComboBox::currentIndexChanged, this, &CChartPropertyPage::OnTypeChosen);
  // The month has a handler of its own because the length of the day list depends on it. The list
  // is refilled before OnDateChanged, which reads the day from it.
  connect(m_pMonth, &QComboBox::currentIndexChanged, this, [this] {
    if (m_loading) return;
    m_data.m_month = m_pMonth->currentData().toInt();
    FillDayList();
    OnDateChanged();
  });
  for (QComboBox* box : {m_pYear, m_pDay, m_pHour, m_pMinute, m_pSecond})
    connect(box, &QComboBox::currentIndexChanged, this, &CChartPropertyPage::OnDateChanged);
  // Uses clicked, which setChecked does not emit, so neither ToControls nor putting the tick back
  // here asks the question again. Answering no restores the tick.
  connect(m_pAutoUpdate, &QCheckBox::clicked, this, [this](bool checked) {
    if (checked || m_loading) return;
    if (!GetPromptService().AskYesNo(this, Caption(), ResText(kTextStopUpdate))) m_pAutoUpdate->setChecked(true);
  });
  connect(m_pIntraday, &QCheckBox::toggled, this, [this](bool on) {
    if (m_loading) return;
    // The count box is the opposite of intraday, except for an existing chart hosted in a gadget,
    // where it stays disabled as the constructor left it.
    if (!m_view || m_data.m_newChart || !CChartSheetView(m_view).IsHostedInGadget()) m_pItemCount->setEnabled(!on);
    SetModified(true);
  });
  // With a template the volume and turnover boxes are hidden and the colour page is disabled;
  // taking the tick off brings them back, though the two boxes only outside spread mode.
  connect(m_pTemplate, &QCheckBox::toggled, this, [this](bool on) {
    if (m_loading) return;
    m_data.m_applyTemplate = on ? 1 : 0;
    m_pVolume->setVisible(!on && !m_data.m_spreadMode);
    m_pTurnover->setVisible(!on && !m_data.m_spreadMode);
    if (m_colourPage) {
      m_colourPage->EnableColours(!on);
      m_colourPage->SetApplyTemplate(m_data.m_applyTemplate);
    }
    SetModified(true);
  });
  connect(m_pSpreadMode, &QCheckBox::toggled, this, [this](bool on) {
    // Also ignores a toggle that agrees with the current mode, so the layout is not rebuilt and
    // the formula fields are not overwritten for nothing.
    if (m_loading || on == (m_data.m_spreadMode != 0)) return;
    m_data.m_spreadMode = on ? 1 : 0;
    ShowSpreadLayout(on);
    SetModified(true);
  });
  connect(m_pFormulaButton, &QPushButton::clicked, this, [this] {
    std::string name = UiBytes(m_pName->text());
    std::string formula = UiBytes(m_pFormula->text());
    // A false result leaves both fields untouched. On success SetModified has to be called by
    // hand, because setText does not emit textEdited.
    if (!m_spread.RunFormulaSpreadDialog(this, name, formula)) return;
    m_pName->setText(UiText(name));
    m_pFormula->setText(UiText(formula));
    SetModified(true);
  });
  // textEdited comes only from the user's typing, not from setText, so no test of m_loading is
  // needed here.
  for (QLineEdit* edit : {m_pSymbol, m_pMinutes, m_pName, m_pFormula})
    connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(true); });
  // The cast gives the list a single element type; without it the braces could not be deduced,
  // since the colour box is a class of its own.
  for (QComboBox* box : {m_pItemCount, static_cast<QComboBox*>(m_pBackColour), m_pSpreadPeriod, m_pSpreadType})
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
      if (!m_loading) SetModified(true);
    });
}

// Links the two pages: the colour page is given the current type at once, and m_data gets this
// page as its receiver of template colours. A null page undoes both links.
void CChartPropertyPage::SetColourPage(CChartColorWidthPage* page) {
  m_colourPage = page;
  if (!page) {
    m_data.colourPage = nullptr;
    return;
  }
  page->SetChartType(m_data.m_chartType);
  page->ShowDownColour(CChartColorWidthData::HasDownColour(m_data.m_chartType));
  m_data.colourPage = this;
}

// Passes colours that come in through m_data.colourPage on to the colour page, and does nothing
// when no such page is linked.
void CChartPropertyPage::TakeTemplateColours(const CChartTemplateColours& colours) {
  if (!m_colourPage) return;
  m_colourPage->SetUpColour(colours.upColour);
  m_colourPage->SetDownColour(colours.downColour);
  m_colourPage->SetWidth(colours.widthPosition);
  m_colourPage->SetColourScheme(colours.colourScheme);
  m_colourPage->SetApplyTemplate(colours.applyTemplate);
}

// ---- lists ----

void CChartPropertyPage::FillDateLists() {
  m_pYear->clear();
  // The list runs to the later of the current year and the chart's year, so a later year has an
  // entry too. Entries are consecutive from kFirstYear, which lets ToControls compute the
  // position: 2020 - 1986 = 34.
  for (int year = kFirstYear; year <= std::max(CurrentYear(), m_data.m_year); ++year)
    m_pYear->addItem(QString::asprintf("%4d", year), year);
  m_pMonth->clear();
  for (int month = 1; month <= 12; ++month) m_pMonth->addItem(QString::asprintf("%2d", month), month);
  for (QComboBox* box : {m_pHour, m_pMinute, m_pSecond}) box->clear();
  for (int h = 0; h < 24; ++h) m_pHour->addItem(QString::asprintf("%2d", h), h);
  for (int m = 0; m < 60; ++m) {
    m_pMinute->addItem(QString::asprintf("%2d", m), m);
    m_pSecond->addItem(QString::asprintf("%2d", m), m);
  }
  FillDayList();
}

// Rebuilds the days for the chosen year and month and keeps the chosen day where it can. With the
// 31st chosen (position 30) and a change to a month of 30 days, the position is clamped to 29 and
// the day becomes 30.
void CChartPropertyPage::FillDayList() {
  const bool loading = m_loading;
  m_loading = true;
  // An empty list means the first fill, when the day has to come from m_data; later the list's own
  // position counts.
  const int kept = m_pDay->count() > 0 ? m_pDay->currentIndex() : m_data.m_day - 1;
  const int year = m_pYear->currentIndex() >= 0 ? m_pYear->currentData().toInt() : m_data.m_year;
  const int month = m_pMonth->currentIndex() >= 0 ? m_pMonth->currentData().toInt() : m_data.m_month;
  const int days = CChartProperty::DaysOfListMonth(year, month);
  m_pDay->clear();
  for (int d = 1; d <= days; ++d) m_pDay->addItem(QString::asprintf("%2d", d), d);
  m_pDay->setCurrentIndex(std::clamp(kept, 0, days - 1));
  // The clamped day goes straight back to m_data, as the handlers are silenced during the refill.
  m_data.m_day = m_pDay->currentData().toInt();
  // Puts back the earlier value rather than false, because callers such as ToControls are still
  // loading.
  m_loading = loading;
}

// Position and type can differ, as FillTypeList leaves some types out: in compare mode position 2
// holds type 5 where the list reaches that far. The type is therefore read from the entry's data;
// a bad index gives type 0.
int32_t CChartPropertyPage::TypeOfEntry(int index) const {
  return index >= 0 && index < m_pType->count() ? m_pType->itemData(index).toInt() : 0;
}

void CChartPropertyPage::FillTypeList() {
  // Rebuilt from the period and the compare flag each time, so entries are
  // neither lost nor doubled however often the page is entered.
  const bool loading = m_loading;
  m_loading = true;
  const std::vector<std::string> names = ChartSheetList(kTextChartTypeList);
  const bool compare = IsCompare();
  m_pType->clear();
  for (int t = 0; t < static_cast<int>(names.size()) && t < kChartTypeCount; ++t) {
    // Leaves out types by number: tick-like periods end the list after types 0 and 1, while a
    // compare chart skips only types 2 to 4 and goes on with the later ones.
    if (t >= 2 && IsTickLike(m_data.m_period)) break;
    if (compare && t >= 2 && t <= 4) continue;
    m_pType->addItem(UiText(names[static_cast<size_t>(t)]), t);
  }
  SelectData(m_pType, m_data.m_chartType);
  // A type without an entry falls back to the first entry, except type 6. That one leaves the list
  // without a selection, and FromControls, which reads the type only from a valid position, then
  // keeps it.
  if (m_pType->currentIndex() < 0 && m_data.m_chartType != 6) m_pType->setCurrentIndex(0);
  m_loading = loading;
}

bool CChartPropertyPage::IsCompare() const {
  // A new chart goes by the sheet's global flag, an existing one by its view; without a view the
  // answer is false.
  if (m_data.m_newChart) return g_chartSheetCompare != 0;
  return m_view && CChartSheetView(m_view).GetCompare() != 0;
}

// ---- layout and enabling ----

void CChartPropertyPage::ShowSpreadLayout(bool on) {
  {
    // Blocks the toggled signal, whose handler calls this method; the inner scope ends the block
    // before the rest of the layout is done.
    const QSignalBlocker quiet(m_pSpreadMode);
    m_pSpreadMode->setChecked(on);
  }
  // Without the formulas' services the mode could not be applied.
  m_pSpreadMode->setEnabled(m_spread.HasSpreadFormulas());
  m_pSymbolGroup->setTitle(on ? ResText(kTextFormulaSpread) : ResText(kTextSymbol));
  m_pSymbol->setVisible(!on);
  m_pSymbol->setEnabled(!on && !(m_view && !m_data.m_newChart && CChartSheetView(m_view).IsHostedInGadget()));
  // Volume and turnover are offered only for a new chart with a symbol and no template.
  const bool panes = !on && m_data.m_newChart && !m_data.m_applyTemplate;
  m_pVolume->setVisible(panes);
  m_pTurnover->setVisible(panes);
  m_pSpreadRows->setVisible(on);
  m_pSpreadRows->setEnabled(on);
  m_pPeriod->setVisible(!on);
  m_pSpreadPeriod->setVisible(on);
  m_pType->setVisible(!on);
  m_pSpreadType->setVisible(on);
  // Turning the layout on fills its fields from m_formula, so text typed there but not applied is
  // replaced.
  if (on) {
    const int decimals = m_formula.decimals;
    // Decimals of 1 to 5 become positions 0 to 4; a value outside that range shows position 1,
    // which is two decimals.
    m_pDecimals->setCurrentIndex(decimals >= 1 && decimals <= 5 ? decimals - 1 : 1);
    m_pSpreadPeriod->setCurrentIndex(SpreadPeriodPosition(m_data.m_period));
    m_pSpreadType->setCurrentIndex(m_data.m_chartType < kSpreadTypes ? m_data.m_chartType : 0);
    m_pName->setText(UiText(m_formula.name));
    m_pFormula->setText(UiText(m_formula.formula));
  }
}

void CChartPropertyPage::EnableForPeriod() {
  const int32_t p = m_data.m_period;
  // Compares by order, so it depends on how the period constants are numbered.
  m_pIntraday->setEnabled(p > kPeriod90Minutes);
  // One edit serves both custom minutes and the tick period; the two labels swap below to show the
  // range that applies.
  m_pMinutes->setEnabled(p == kPeriodXMinutes || p == kPeriodTickPeriod);
  m_pFully->setEnabled(p == kPeriodFully120Minutes || p == kPeriod90Minutes || p == kPeriodFully60Minutes ||
                       p == kPeriodFully30Minutes);
  m_pMinutesLabel->setVisible(p != kPeriodTickPeriod);
  m_pPeriodLabel->setVisible(p == kPeriodTickPeriod);
}

void CChartPropertyPage::UpdateAutoUpdateEnable() { m_pAutoUpdate->setEnabled(m_data.AutoUpdateAllowed()); }

void CChartPropertyPage::ToControls() {
  const bool loading = m_loading;
  m_loading = true;
  m_pSymbol->setText(UiText(m_data.m_symbol));
  m_pAutoUpdate->setChecked(m_data.m_autoUpdate != 0);
  m_pVolume->setChecked(m_data.m_volume != 0);
  m_pTurnover->setChecked(m_data.m_turnover != 0);
  m_pPeriod->setCurrentIndex(m_data.m_period);
  m_pMinutes->setText(QString::number(m_data.m_customMinutes));
  m_pFully->setChecked(m_data.m_fullyByTradePeriod != 0);
  SelectData(m_pType, m_data.m_chartType);
  m_pBackColour->setCurrentIndex(std::clamp(m_data.m_backColour, 0, m_pBackColour->count() - 1));
  // Turns values into positions by subtracting each list's first value, and clamps them so that an
  // odd stored date selects the nearest entry instead of none.
  m_pYear->setCurrentIndex(std::clamp(m_data.m_year - kFirstYear, 0, m_pYear->count() - 1));
  m_pMonth->setCurrentIndex(std::clamp(m_data.m_month - 1, 0, 11));
  FillDayList();
  m_pDay->setCurrentIndex(std::clamp(m_data.m_day - 1, 0, std::min(30, m_pDay->count() - 1)));
  m_pHour->setCurrentIndex(std::clamp(m_data.m_hour, 0, 23));
  m_pMinute->setCurrentIndex(std::clamp(m_data.m_minute, 0, 59));
  m_pSecond->setCurrentIndex(std::clamp(m_data.m_second, 0, 59));
  // Only whole hundreds up to 500 have an entry: 300 gives position 2, while 250 has a remainder
  // and 600 gives position 5, so both are shown as text.
  const int position = m_data.m_itemCount / 100 - 1;
  if (m_data.m_itemCount % 100 == 0 && position >= 0 && position < kItemCountEntries)
    m_pItemCount->setCurrentIndex(position);
  else
    m_pItemCount->setEditText(QString::number(m_data.m_itemCount));
  m_pIntraday->setChecked(m_data.m_intraday != 0);
  m_pTemplate->setChecked(m_data.m_applyTemplate != 0);
  EnableForPeriod();
  UpdateAutoUpdateEnable();
  m_loading = loading;
}

// Reads the symbol layout's controls. The date is left out because OnDateChanged and FillDayList
// keep it current in m_data, and the item count because Apply reads and checks it.
void CChartPropertyPage::FromControls() {
  m_data.m_symbol = UiBytes(m_pSymbol->text());
  m_data.m_autoUpdate = m_pAutoUpdate->isChecked() ? 1 : 0;
  m_data.m_volume = m_pVolume->isChecked() ? 1 : 0;
  m_data.m_turnover = m_pTurnover->isChecked() ? 1 : 0;
  m_data.m_period = std::max(0, m_pPeriod->currentIndex());
  bool ok = false;
  const int minutes = m_pMinutes->text().trimmed().toInt(&ok);
  // Text that is not a whole number becomes 0 rather than leaving the former value in place.
  m_data.m_customMinutes = ok ? minutes : 0;
  m_data.m_fullyByTradePeriod = m_pFully->isChecked() ? 1 : 0;
  if (m_pType->currentIndex() >= 0) m_data.m_chartType = TypeOfEntry(m_pType->currentIndex());
  m_data.m_backColour = m_pBackColour->currentIndex();
  m_data.m_intraday = m_pIntraday->isChecked() ? 1 : 0;
  m_data.m_applyTemplate = m_pTemplate->isChecked() ? 1 : 0;
}

// ---- the user's choices ----

void CChartPropertyPage::OnPeriodChosen(int index) {
  // Stops while loading and for a cleared selection, which arrives as -1.
  if (m_loading || index < 0) return;
  m_data.m_period = index;
  const int32_t before = m_data.m_chartType;
  // The new period may call for another chart type, so this comes before the type list is rebuilt
  // and its selection made.
  m_data.m_chartType = CChartProperty::ChartTypeAfterPeriod(m_data.m_chartType, index);
  FillTypeList();
  EnableForPeriod();
  // FillTypeList works with m_loading set, so its change of selection does not reach OnTypeChosen;
  // a changed type has to be passed on by hand for the colour and renko pages to follow.
  if (before != m_data.m_chartType) OnTypeChosen(m_pType->currentIndex());
  SetModified(true);
}

void CChartPropertyPage::OnTypeChosen(int index) {
  if (m_loading || index < 0) return;
  const int32_t type = TypeOfEntry(index);
  const bool renko = type == 5;
  // The callback runs only when renko (type 5) is entered or left. Without a callback m_renkoShown
  // is not changed either, so it records what was really passed on.
  if (renko != m_renkoShown && renkoPage) {
    m_renkoShown = renko;
    renkoPage(renko);
  }
  m_data.m_chartType = type;
  if (m_colourPage) {
    m_colourPage->SetChartType(type);
    m_colourPage->ShowDownColour(CChartColorWidthData::HasDownColour(type));
  }
  SetModified(true);
}

void CChartPropertyPage::OnDateChanged() {
  if (m_loading) return;
  m_data.m_year = m_pYear->currentData().toInt();
  m_data.m_month = m_pMonth->currentData().toInt();
  m_data.m_day = m_pDay->currentData().toInt();
  // Hour, minute and second lists start at 0, so the position is the value; year, month and day do
  // not and are read from the entry's data.
  m_data.m_hour = m_pHour->currentIndex();
  m_data.m_minute = m_pMinute->currentIndex();
  m_data.m_second = m_pSecond->currentIndex();
  UpdateAutoUpdateEnable();
  SetModified(true);
}

// ---- activation ----

void CChartPropertyPage::OnSetActive() {
  // Reads the controls first, because ToControls at the end writes every field back and would
  // otherwise undo edits not yet in m_data.
  FromControls();
  const bool compare = IsCompare();
  FillTypeList();
  if (compare) {
    // A compare chart keeps type 0 or 1 here; a higher type becomes 0, and ToControls then selects
    // its entry.
    if (m_data.m_chartType > 1) m_data.m_chartType = 0;
    if (m_colourPage) {
      m_colourPage->SetChartType(m_data.m_chartType);
      m_colourPage->ShowDownColour(false);
    }
  } else {
    m_pAutoUpdate->setEnabled(true);
  }
  // Takes the symbol last left in the global, which OnKillActive and Apply set; an empty global
  // leaves this page's own symbol.
  if (!g_chartSheetSymbol.empty()) m_data.m_symbol = g_chartSheetSymbol;
  ToControls();
  // ToControls sets the box by AutoUpdateAllowed, so outside compare mode it has to be enabled
  // again after that call.
  if (!compare) m_pAutoUpdate->setEnabled(true);
}

void CChartPropertyPage::OnKillActive() {
  FromControls();
  // The global gets the symbol trimmed and in upper case, while m_data keeps it as typed.
  g_chartSheetSymbol = TrimUpper(m_data.m_symbol);
  g_chartSheetType = m_data.m_chartType;
}

// ---- applying ----

bool CChartPropertyPage::ApplySpread() {
  // Returns false so that each failed check can show its message and leave ApplySpread in one
  // statement.
  const auto warn = [this](const QString& text) {
    GetPromptService().ShowMessage(this, text, EPromptIcon::kWarning);
    return false;
  };
  CChartSheetFormula formula;
  formula.name = std::string(Trim(UiBytes(m_pName->text())));
  if (formula.name.empty()) return warn(ResText(kTextNoFormulaName));
  formula.formula = std::string(Trim(UiBytes(m_pFormula->text())));
  if (formula.formula.empty()) return warn(ResText(kTextFormulaEmpty));
  if (!m_spread.HasSpreadFormulas())
    return warn(Text("The spread formulas are not available.", "公式價差未能使用.", "公式价差未能使用."));
  // The check is handed the legs as well, and an empty verdict lets the formula through. The legs
  // are tested only after it, since nothing before this call fills them.
  const std::string verdict = m_spread.CheckFormula(formula.formula, formula.legs);
  if (!verdict.empty()) return warn(UiText(verdict));
  if (formula.legs[0].empty() && formula.legs[1].empty() && formula.legs[2].empty())
    return warn(ResText(kTextNoFormulaSymbol));
  const int decimals = m_pDecimals->currentIndex();
  // Position 0 means one decimal; with nothing selected two decimals are used.
  formula.decimals = decimals >= 0 ? decimals + 1 : 2;
  const int period = m_pSpreadPeriod->currentIndex();
  m_data.m_period = period >= 0 && period < static_cast<int>(kSpreadPeriods.size())
                        ? kSpreadPeriods[static_cast<size_t>(period)]
                        : kPeriodDaily;
  m_data.m_chartType = std::max(0, m_pSpreadType->currentIndex());
  formula.chartType = m_data.m_chartType;
  // Reached only after all the checks, so a refused formula does not touch the view or m_formula.
  if (m_view) m_spread.ApplyToView(*m_view, formula);
  m_formula = formula;
  // Puts the first leg that is not empty into the hidden symbol edit, because Apply calls
  // FromControls next and takes the chart's symbol from there.
  for (const std::string& leg : formula.legs) {
    if (leg.empty()) continue;
    m_pSymbol->setText(UiText(leg));
    break;
  }
  return true;
}

bool CChartPropertyPage::Apply() {
  if (m_data.m_spreadMode) {
    if (!ApplySpread()) return false;
  } else if (m_view && m_spread.HasSpreadFormulas()) {
    // A chart that had a spread formula goes back to its symbol.
    CChartSheetFormula had;
    if (m_spread.ViewFormula(*m_view, had) && !had.formula.empty()) {
      had.formula.clear();
      m_spread.ApplyToView(*m_view, had);
    }
  }
  // FromControls reads the hidden period and type lists of the symbol layout, so the values
  // ApplySpread has just chosen are kept here and put back after it.
  const int32_t period = m_data.m_period;
  const int32_t type = m_data.m_chartType;
  FromControls();
  if (m_data.m_spreadMode) {
    m_data.m_period = period;
    m_data.m_chartType = type;
  }
  const QString count = m_pItemCount->currentText().trimmed();
  const int position = m_pItemCount->findText(m_pItemCount->currentText());
  bool ok = false;
  const int typed = count.toInt(&ok);
  // A text that matches an entry is converted by its position; other text counts as typed, and
  // only that has to pass the range check below.
  m_data.m_itemCount = position >= 0 ? CChartProperty::ItemCountOfPosition(position) : typed;
  if (position < 0 && (!ok || typed < 1 || typed > 20000)) {
    GetPromptService().ShowMessage(this,
                                   Text("Please enter an integer between 1 and 20000.", "請輸入 1 至 20000 之間的整數.",
                                        "请输入 1 至 20000 之间的整数."),
                                   EPromptIcon::kWarning);
    return false;
  }
  if (!m_data.CheckCustomMinutes().empty()) {
    // The tick period allows 2 to 60 and custom minutes 1 to 59, and the message is filled in to
    // match.
    const bool tick = m_data.m_period == kPeriodTickPeriod;
    GetPromptService().ShowMessage(this,
                                   Text("Please enter an integer between %1 to %2 to period box",
                                        "週期請輸入一個%1至%2間的整數.", "周期请输入一个%1至%2间的整数.")
                                       .arg(tick ? 2 : 1)
                                       .arg(tick ? 60 : 59),
                                   EPromptIcon::kWarning);
    return false;
  }
  std::string message;
  const std::string title = m_data.m_spreadMode ? m_formula.formula : std::string();
  switch (m_data.ApplyPage(message, title)) {
    case CChartProperty::kApplied: break;
    // Refused without a message from this page; kRefused comes with a text to show. Either way the
    // globals below stay as they were.
    case CChartProperty::kRefusedQuietly: return false;
    case CChartProperty::kRefused:
      GetPromptService().ShowMessage(this, UiText(message), EPromptIcon::kWarning);
      return false;
  }
  g_chartSheetSymbol = m_data.m_symbol;
  g_chartSheetType = m_data.m_chartType;
  // Shows the values as m_data holds them after ApplyPage, in case they differ from what was
  // entered.
  ToControls();
  return true;
}
