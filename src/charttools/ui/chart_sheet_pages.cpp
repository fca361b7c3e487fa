/*
 * Builds five pages of the chart's property sheet and moves values between their controls and a
 * data object each page holds. A constructor gives the data object the view, loads it, fills the
 * controls and connects the change signals after that. Apply returns at once for a page that was
 * never entered; otherwise it reads the controls, refuses bad input by returning false, and lets
 * the data object write to the view. List values travel as positions in their combo boxes. The
 * colour and scale pages use m_loading to keep their own writes from counting as the user's.
 */
#include "charttools/ui/chart_sheet_pages.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>
#include <charconv>

#include "chart/chart_view_types.h"
#include "chart/ui/chart_data_wnd_ui.h"
#include "charttools/chart_sheet_texts.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/controls/ui/style_combos.h"

namespace {

QLabel* Label(QWidget* parent, const char* en, const char* tw, const char* cn) {
  return new QLabel(PageText(en, tw, cn), parent);
}

QCheckBox* Check(QWidget* parent, const char* en, const char* tw, const char* cn) {
  return new QCheckBox(PageText(en, tw, cn), parent);
}

QPushButton* DefaultButton(QWidget* parent) {
  return new QPushButton(PageText("&Default", "預設(&D)", "预设(&D)"), parent);
}

// A position outside the list shows the first entry instead: in a list of 16, both -1 and 16
// select entry 0. The caller's value isn't corrected here, but an Apply that reads the list
// afterwards stores 0.
void SetIndex(QComboBox* box, int32_t index) { box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0); }

void FillFromList(QComboBox* box, int id) {
  for (const std::string& entry : ChartSheetList(id)) box->addItem(UiText(entry));
}

void Warn(QWidget* page, const QString& text) { GetPromptService().ShowMessage(page, text, EPromptIcon::kWarning); }

// The "Width/Color" group of the colour and overlay pages: a width list,
// an up and a down colour list.
struct WidthColourBox {
  QGroupBox* box;
  CLineWidthComboBox* width;
  CColorComboBox* up;
  CColorComboBox* down;
  QLabel* downLabel;
};

WidthColourBox MakeWidthColourBox(QWidget* page) {
  auto* box = new QGroupBox(PageText("Width/Color", "闊度/顏色", "阔度/颜色"), page);
  WidthColourBox out{box, new CLineWidthComboBox(box), new CColorComboBox(box), new CColorComboBox(box),
                     Label(box, "&Down:", "下跌(&D):", "下跌(&D):")};
  auto* form = new QFormLayout(box);
  form->addRow(Label(box, "&Width:", "闊度(&W):", "阔度(&W):"), out.width);
  form->addRow(Label(box, "&Up:", "上升(&U):", "上升(&U):"), out.up);
  form->addRow(out.downLabel, out.down);
  return out;
}

}  // namespace

// On bad text the user is warned, the edit gets the focus and `value` keeps what it had. Callers
// return false from Apply in that case, so nothing is written to the view.
bool ReadPageNumber(QWidget* page, QLineEdit* edit, double& value) {
  const std::optional<double> number = ParsePageNumber(edit->text().toStdString());
  if (!number) {
    Warn(page, PageText("Please enter a number.", "請輸入數字.", "请输入数字."));
    edit->setFocus();
    return false;
  }
  value = *number;
  return true;
}

// std::to_chars writes the shortest text that reads back as the same double, with a point in any
// locale. It takes the shorter of plain and exponent form: 0.25 gives "0.25", but 100000 gives
// "1e+05", so ParsePageNumber can meet that form too.
QString PageNumberText(double value) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? QString::fromLatin1(text, static_cast<int>(end - text)) : QStringLiteral("0");
}

// ---- colour and width ----

CChartColorWidthPage::CChartColorWidthPage(int32_t newChart, CCorvantiViewChart* view, QWidget* parent)
    : CChartSheetPage(parent), m_data(newChart) {
  RegisterChartSheetTexts();
  // Load() reads from the view, so the view is handed over well before it.
  m_data.SetView(view);
  m_pRender = new QGroupBox(PageText("Render Mode", "繪圖模式", "绘图模式"), this);
  m_pClosingOpening = new QRadioButton(QStringLiteral("Closing-Opening"), m_pRender);
  m_pClosingClosing = new QRadioButton(QStringLiteral("Closing-Closing"), m_pRender);
  auto* render = new QHBoxLayout(m_pRender);
  render->addWidget(m_pClosingOpening);
  render->addWidget(m_pClosingClosing);

  const WidthColourBox widths = MakeWidthColourBox(this);
  QGroupBox* widthBox = widths.box;
  m_pWidth = widths.width;
  m_pUp = widths.up;
  m_pDown = widths.down;
  m_pDownLabel = widths.downLabel;

  auto* candle = new QGroupBox(PageText("Candle Stick", "陰陽燭", "阴阳烛"), this);
  m_pUpFilled = Check(candle, "Up Filled", "上升實心", "上升实心");
  m_pDownFilled = Check(candle, "Down Filled", "下跌實心", "下跌实心");
  m_pFourStyle = Check(candle, "Four Style", "四色", "四色");
  auto* candles = new QVBoxLayout(candle);
  candles->addWidget(m_pUpFilled);
  candles->addWidget(m_pDownFilled);
  candles->addWidget(m_pFourStyle);

  m_pPriceLine = Check(this, "Draw New Price Horizontal Line", "繪畫最新價水平線", "绘画最新价水平线");
  m_pMaxMin = Check(this, "Draw Max and Min Price Label", "繪畫最高及最低價標籤", "绘画最高及最低价标签");
  m_pPriceLabel = Check(this, "Draw New Price Label", "繪畫最新價標籤", "绘画最新价标签");

  auto* grid = new QGridLayout(this);
  grid->addWidget(m_pRender, 0, 0, 1, 2);
  grid->addWidget(widthBox, 1, 0);
  grid->addWidget(candle, 1, 1);
  grid->addWidget(m_pPriceLine, 2, 0, 1, 2);
  grid->addWidget(m_pMaxMin, 3, 0, 1, 2);
  grid->addWidget(m_pPriceLabel, 4, 0, 1, 2);
  grid->setRowStretch(5, 1);

  // Loading and filling come before the connections, so opening the page doesn't mark it as
  // modified.
  m_data.Load();
  ToControls();
  for (QComboBox* box :
       {static_cast<QComboBox*>(m_pWidth), static_cast<QComboBox*>(m_pUp), static_cast<QComboBox*>(m_pDown)})
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
      if (m_loading) return;
      // Marks that a width or colour was picked, apart from the page's general modified state. The
      // m_loading test above keeps ToControls and SetChartType from setting it.
      m_data.m_coloursChanged = 1;
      SetModified(true);
    });
  for (QAbstractButton* b :
       std::initializer_list<QAbstractButton*>{m_pClosingOpening, m_pClosingClosing, m_pUpFilled, m_pDownFilled,
                                               m_pFourStyle, m_pPriceLine, m_pMaxMin, m_pPriceLabel})
    connect(b, &QAbstractButton::toggled, this, [this] {
      if (!m_loading) SetModified(true);
    });
}

QString CChartColorWidthPage::Caption() const { return PageText("Color/Width", "顏色/闊度", "颜色/阔度"); }

void CChartColorWidthPage::ToControls() {
  m_loading = true;
  // Qt won't uncheck the checked button of an exclusive pair by setChecked(false). Both are set,
  // and the one given true takes the mark from the other.
  m_pClosingOpening->setChecked(m_data.m_closingOpening != 0);
  m_pClosingClosing->setChecked(m_data.m_closingOpening == 0);
  SetIndex(m_pWidth, m_data.m_width);
  SetIndex(m_pUp, m_data.m_upColour);
  SetIndex(m_pDown, m_data.m_downColour);
  m_pUpFilled->setChecked(m_data.m_upFilled != 0);
  m_pDownFilled->setChecked(m_data.m_downFilled != 0);
  m_pFourStyle->setChecked(m_data.m_fourStyle != 0);
  m_pPriceLine->setChecked(m_data.m_newPriceLine != 0);
  m_pMaxMin->setChecked(m_data.m_maxMinLabel != 0);
  m_pPriceLabel->setChecked(m_data.m_newPriceLabel != 0);
  EnableRenderMode();
  ShowDownColour(CChartColorWidthData::HasDownColour(m_data.m_chartType));
  m_loading = false;
}

// The down colour is read even while its list is hidden, so the position put there by ToControls
// or SetChartType passes through unchanged.
void CChartColorWidthPage::FromControls() {
  m_data.m_closingOpening = m_pClosingOpening->isChecked() ? 1 : 0;
  m_data.m_width = m_pWidth->currentIndex();
  m_data.m_upColour = m_pUp->currentIndex();
  m_data.m_downColour = m_pDown->currentIndex();
  m_data.m_upFilled = m_pUpFilled->isChecked();
  m_data.m_downFilled = m_pDownFilled->isChecked();
  m_data.m_fourStyle = m_pFourStyle->isChecked();
  m_data.m_newPriceLine = m_pPriceLine->isChecked();
  m_data.m_maxMinLabel = m_pMaxMin->isChecked();
  m_data.m_newPriceLabel = m_pPriceLabel->isChecked();
}

void CChartColorWidthPage::EnableRenderMode() {
  const bool on = m_data.RenderModeEnabled();
  m_pRender->setEnabled(on);
  m_pClosingOpening->setEnabled(on);
  m_pClosingClosing->setEnabled(on);
}

// The answer can change while another tab is open, for instance through SetChartType, so it is
// asked again on entry.
void CChartColorWidthPage::OnSetActive() { EnableRenderMode(); }

// Gives the data object the type, then shows the width and colours it now holds. The lists are
// filled under m_loading, so a change of type doesn't count as a colour picked by the user.
// Whether the down colour is visible isn't decided here; ShowDownColour is a separate call.
void CChartColorWidthPage::SetChartType(int32_t type) {
  m_data.SetChartType(type);
  m_loading = true;
  SetIndex(m_pUp, m_data.m_upColour);
  SetIndex(m_pDown, m_data.m_downColour);
  SetIndex(m_pWidth, m_data.m_width);
  m_loading = false;
  EnableRenderMode();
}

void CChartColorWidthPage::ShowDownColour(bool show) {
  m_pDown->setVisible(show);
  m_pDownLabel->setVisible(show);
}

void CChartColorWidthPage::EnableColours(bool enable) {
  m_pWidth->setEnabled(enable);
  m_pUp->setEnabled(enable);
  m_pDown->setEnabled(enable);
}

// Unlike SetChartType, this and the two setters below leave m_loading down. If the list really
// moves to another entry, the handler runs, sets m_coloursChanged and marks the page modified;
// setting the same entry again raises no signal.
void CChartColorWidthPage::SetUpColour(int32_t index) {
  m_data.m_upColour = index;
  SetIndex(m_pUp, index);
}

void CChartColorWidthPage::SetDownColour(int32_t index) {
  m_data.m_downColour = index;
  SetIndex(m_pDown, index);
}

void CChartColorWidthPage::SetWidth(int32_t position) {
  m_data.m_width = position;
  SetIndex(m_pWidth, position);
}

bool CChartColorWidthPage::Apply() {
  // True lets the sheet go on to its other pages; this one has nothing to write, as the user never
  // saw it.
  if (!WasEntered()) return true;
  FromControls();
  m_data.Apply();
  return true;
}

// ---- scale and grid ----

CChartScaleGridProp::CChartScaleGridProp(CCorvantiViewChart* view, QWidget* parent) : CChartSheetPage(parent) {
  RegisterChartSheetTexts();
  m_data.SetView(view);
  auto* series = new QGroupBox(PageText("Scale", "刻度", "刻度"), this);
  m_pSeries = new QComboBox(series);
  for (int n = 1; n <= 3; ++n) m_pSeries->addItem(ResText(kTextSymbol) + QStringLiteral("-%1").arg(n));
  m_pSide = new QComboBox(series);
  FillFromList(m_pSide, kTextScaleSides);
  m_pPrice = new CColorComboBox(series);
  m_pAxis = new CColorComboBox(series);
  auto* seriesForm = new QFormLayout(series);
  seriesForm->addRow(m_pSeries);
  seriesForm->addRow(Label(series, "Scale:", "刻度:", "刻度:"), m_pSide);
  seriesForm->addRow(Label(series, "Price Color:", "價格顏色:", "价格颜色:"), m_pPrice);
  seriesForm->addRow(Label(series, "Axis Color:", "軸顏色:", "轴颜色:"), m_pAxis);

  auto* bidAsk = new QGroupBox(PageText("Bid/Ask Line", "買賣價線", "买卖价线"), this);
  m_pBid = new CColorComboBox(bidAsk);
  m_pAsk = new CColorComboBox(bidAsk);
  auto* bidAskForm = new QFormLayout(bidAsk);
  bidAskForm->addRow(Label(bidAsk, "Bid:", "買入價:", "买入价:"), m_pBid);
  bidAskForm->addRow(Label(bidAsk, "Ask:", "賣出價:", "卖出价:"), m_pAsk);

  auto* gridBox = new QGroupBox(PageText("Grid", "網格", "网格"), this);
  m_pXGrid = Check(gridBox, "Show X Grid", "顯示 X 網格", "显示 X 网格");
  m_pYGrid = Check(gridBox, "Show Y Grid", "顯示 Y 網格", "显示 Y 网格");
  m_pGridWidth = new CLineWidthComboBox(gridBox);
  m_pGridStyle = new CLineStyleComboBox(gridBox);
  m_pGridColour = new CColorComboBox(gridBox);
  auto* gridForm = new QFormLayout(gridBox);
  gridForm->addRow(m_pXGrid, m_pYGrid);
  gridForm->addRow(Label(gridBox, "Width:", "闊度:", "阔度:"), m_pGridWidth);
  gridForm->addRow(Label(gridBox, "Style:", "樣式:", "样式:"), m_pGridStyle);
  gridForm->addRow(Label(gridBox, "Color:", "顏色:", "颜色:"), m_pGridColour);

  auto* axisBox = new QGroupBox(PageText("Time Axis", "時間軸", "时间轴"), this);
  m_pMargin = new QLineEdit(axisBox);
  m_pSingle = new QRadioButton(PageText("Single Spacing", "單行", "单行"), axisBox);
  m_pDouble = new QRadioButton(PageText("Double Spacing", "雙行", "双行"), axisBox);
  auto* axisForm = new QFormLayout(axisBox);
  axisForm->addRow(Label(axisBox, "Right Margin (1-200):", "右邊空位 (1-200):", "右边空位 (1-200):"), m_pMargin);
  axisForm->addRow(m_pSingle, m_pDouble);

  auto* defaults = DefaultButton(this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(series, 0, 0);
  grid->addWidget(bidAsk, 0, 1);
  grid->addWidget(gridBox, 1, 0);
  grid->addWidget(axisBox, 1, 1);
  grid->addWidget(defaults, 2, 1, Qt::AlignRight);
  grid->setRowStretch(3, 1);

  // The lists are filled before they are connected, so `store` below first runs on a real choice.
  m_data.Load();
  ToControls();
  connect(defaults, &QPushButton::clicked, this, &CChartScaleGridProp::OnDefault);
  // Changing the series needs no saving step, because `store` has already put each pick into the
  // series it belongs to. An index of -1 means the list has no current entry.
  connect(m_pSeries, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (m_loading || index < 0) return;
    m_data.m_chosen = index;
    ShowSeries();
  });
  // Writes the three lists into the chosen series as soon as one of them changes. Reading all
  // three is harmless, since ShowSeries has filled them from the same series. The clamp keeps the
  // index within the three entries.
  auto store = [this] {
    if (m_loading) return;
    CChartScaleGridData::Series& s = m_data.m_series[static_cast<size_t>(std::clamp(m_data.m_chosen, 0, 2))];
    // The side is held as list position plus 10, so the second entry, position 1, is stored as 11.
    // ShowSeries takes the 10 off again, and the two must stay in step.
    s.side = static_cast<int16_t>(m_pSide->currentIndex() + 10);
    s.priceColour = m_pPrice->currentIndex();
    s.axisColour = m_pAxis->currentIndex();
    SetModified(true);
  };
  for (QComboBox* box : {m_pSide, static_cast<QComboBox*>(m_pPrice), static_cast<QComboBox*>(m_pAxis)})
    connect(box, &QComboBox::currentIndexChanged, this, store);
}

QString CChartScaleGridProp::Caption() const { return PageText("Scale/Grid", "刻度/網格", "刻度/网格"); }

void CChartScaleGridProp::ShowSeries() {
  // Each SetIndex below can fire `store`, which reads all three lists. Without the flag, setting
  // the side would copy the former series' colours, still on show, into the new series.
  m_loading = true;
  const CChartScaleGridData::Series& s = m_data.m_series[static_cast<size_t>(std::clamp(m_data.m_chosen, 0, 2))];
  SetIndex(m_pSeries, m_data.m_chosen);
  SetIndex(m_pSide, s.side - 10);
  SetIndex(m_pPrice, s.priceColour);
  SetIndex(m_pAxis, s.axisColour);
  m_loading = false;
}

void CChartScaleGridProp::ToControls() {
  m_loading = true;
  SetIndex(m_pBid, m_data.m_bidColour);
  SetIndex(m_pAsk, m_data.m_askColour);
  SetIndex(m_pGridWidth, m_data.m_gridWidth);
  SetIndex(m_pGridStyle, m_data.m_gridStyle);
  SetIndex(m_pGridColour, m_data.m_gridColour);
  m_pXGrid->setChecked(m_data.m_showXGrid != 0);
  m_pYGrid->setChecked(m_data.m_showYGrid != 0);
  m_pMargin->setText(QString::number(m_data.m_rightMargin));
  m_pSingle->setChecked(m_data.m_spacing == 0);
  m_pDouble->setChecked(m_data.m_spacing != 0);
  m_loading = false;
  // ShowSeries raises and clears m_loading itself, so it comes last; called earlier, it would drop
  // the flag while controls were still being filled.
  ShowSeries();
}

// Changes only the data object and the controls; the view gets the defaults when the page is
// applied.
void CChartScaleGridProp::OnDefault() {
  m_data.SetDefaults();
  ToControls();
  SetModified(true);
}

bool CChartScaleGridProp::Apply() {
  if (!WasEntered()) return true;
  bool ok = false;
  const int margin = m_pMargin->text().trimmed().toInt(&ok);
  // Text that isn't an integer becomes 0, which lies outside the 1 to 200 the prompt names, so one
  // check serves both cases. " 20 " is trimmed and gives 20; "abc" and an empty edit give 0.
  m_data.m_rightMargin = ok ? margin : 0;
  const std::string refused = m_data.CheckRightMargin();
  if (!refused.empty()) {
    Warn(this, PageText("Please enter an integer between 1 and 200.", "請輸入 1 至 200 之間的整數.",
                        "请输入 1 至 200 之间的整数."));
    m_pMargin->setFocus();
    return false;
  }
  // Only reached with an accepted margin, so a refusal leaves these values in m_data as they were.
  // The series' sides and colours aren't read here, because `store` has kept them up to date.
  m_data.m_bidColour = m_pBid->currentIndex();
  m_data.m_askColour = m_pAsk->currentIndex();
  m_data.m_gridWidth = m_pGridWidth->currentIndex();
  m_data.m_gridStyle = m_pGridStyle->currentIndex();
  m_data.m_gridColour = m_pGridColour->currentIndex();
  m_data.m_showXGrid = m_pXGrid->isChecked();
  m_data.m_showYGrid = m_pYGrid->isChecked();
  m_data.m_spacing = m_pDouble->isChecked() ? 1 : 0;
  return m_data.Apply();
}

// ---- the overlay symbols ----

CChartSpreadProp::CChartSpreadProp(int32_t newChart, CCorvantiViewChart* view, QWidget* parent)
    : CChartSheetPage(parent), m_data(newChart) {
  RegisterChartSheetTexts();
  m_data.SetView(view);
  auto* list = new QGroupBox(PageText("Symbol List", "代號列表", "代号列表"), this);
  m_pGrid = new CChartSpreadGrid(list, 3, 1);
  CGridCore& core = m_pGrid->Core();
  CGridStyle edit;
  edit.control = EGridControl::Edit;
  CGridFont font;
  font.pointSize = 10;
  edit.font = font;
  core.SetColumnStyle(1, edit);
  // Row 0 is squeezed to no height, so the user sees rows 1 to 3. Column 0 holds the row number
  // and column 1 the symbol that can be edited.
  core.SetRowHeight(0, 0);
  for (int row = 1; row <= 3; ++row) {
    core.SetRowHeight(row, 20);
    core.SetValue(row, 0, std::to_string(row));
  }
  core.SetColWidth(0, 50);
  core.SetColWidth(1, 220);
  m_pGrid->selectRow = [this](int row) { OnGridRowChanged(row); };
  auto* listLayout = new QVBoxLayout(list);
  listLayout->addWidget(m_pGrid);

  const WidthColourBox widths = MakeWidthColourBox(this);
  QGroupBox* widthBox = widths.box;
  m_pWidth = widths.width;
  m_pUp = widths.up;
  m_pDown = widths.down;
  m_pDownLabel = widths.downLabel;
  // The compared series are lines: no down colour.
  m_pDown->hide();
  m_pDownLabel->hide();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list, 1);
  layout->addWidget(widthBox);

  // The grid gets its symbols before cellEdited is connected, so filling it doesn't mark the page
  // as modified.
  m_data.Open();
  ToControls();
  connect(m_pGrid, &CGridWidget::cellEdited, this, [this] { SetModified(true); });
}

QString CChartSpreadProp::Caption() const { return PageText("Overlay", "重疊", "重叠"); }

void CChartSpreadProp::ToControls() {
  CGridCore& core = m_pGrid->Core();
  // Grid rows count from 1 and the symbols from 0: row 3 shows m_symbols[2]. FromControls uses the
  // same shift.
  for (int row = 1; row <= 3; ++row) core.SetValue(row, 1, m_data.m_symbols[static_cast<size_t>(row - 1)]);
  SetIndex(m_pWidth, m_data.m_width);
  SetIndex(m_pUp, m_data.m_upColour);
  SetIndex(m_pDown, m_data.m_downColour);
}

void CChartSpreadProp::FromControls() {
  // An editor still open writes its text first.
  m_pGrid->OnLButtonClickedRowCol(0, 0);
  const CGridCore& core = m_pGrid->Core();
  for (int row = 1; row <= 3; ++row) m_data.m_symbols[static_cast<size_t>(row - 1)] = core.Value(row, 1);
  m_data.m_width = m_pWidth->currentIndex();
  m_data.m_upColour = m_pUp->currentIndex();
  m_data.m_downColour = m_pDown->currentIndex();
}

// Puts a symbol into the grid only; m_data takes it at the next FromControls, such as a change of
// row or tab. Rows other than 1 to 3 are ignored without a message.
void CChartSpreadProp::SetRowSymbol(int row, const std::string& symbol) {
  if (row < 1 || row > 3) return;
  m_pGrid->Core().SetValue(row, 1, symbol);
  SetModified(true);
}

void CChartSpreadProp::OnGridRowChanged(int row) {
  // FromControls itself clicks cell (0, 0), so a row below 1 has to stop here, or the two could
  // call each other without end.
  if (row < 1) return;
  FromControls();
  // The typed texts are stored first so that the data object judges the present symbols. True
  // means it wants the grid shown afresh.
  if (m_data.OnGridRowChanged(row)) ToControls();
}

void CChartSpreadProp::OnSetActive() {
  // ToControls below overwrites the grid and the lists, so what they hold is saved first.
  FromControls();
  m_data.SetActive();
  ToControls();
}

// The sheet calls this when the tab is left and, for the page on show, before OK or Apply. The
// controls are read first, so KillActive works on what the user last typed.
void CChartSpreadProp::OnKillActive() {
  FromControls();
  m_data.KillActive();
}

bool CChartSpreadProp::Apply() {
  if (!WasEntered()) return true;
  FromControls();
  // The data object is left before it is applied, as with a change of tab. When this page is on
  // show, BeforeApply has already called OnKillActive, so KillActive runs twice in a row and must
  // allow that.
  m_data.KillActive();
  m_data.Apply();
  return true;
}

// ---- point and figure ----

CChartPointFigurePage::CChartPointFigurePage(CCorvantiViewChart* view, QWidget* parent) : CChartSheetPage(parent) {
  RegisterChartSheetTexts();
  m_data.SetView(view);
  m_pPrice = new QComboBox(this);
  m_pBox = new QLineEdit(this);
  m_pReversal = new QLineEdit(this);
  auto* defaults = DefaultButton(this);
  auto* form = new QFormLayout(this);
  form->addRow(Label(this, "Price", "價格", "价格"), m_pPrice);
  form->addRow(Label(this, "Value per box", "每格數值", "每格数值"), m_pBox);
  form->addRow(Label(this, "Number of boxes for reverse", "轉向格數", "转向格数"), m_pReversal);
  form->addRow(defaults);
  m_data.Load();
  // Which prices are offered depends on the loaded data, so the list is filled after Load() and
  // before ToControls selects an entry. With the close alone there is a single entry, and SetIndex
  // falls back to it for any stored position.
  if (m_data.OnlyClose())
    m_pPrice->addItem(ResText(kTextCloseOnly));
  else
    FillFromList(m_pPrice, kTextPriceFields);
  ToControls();
  connect(defaults, &QPushButton::clicked, this, &CChartPointFigurePage::OnDefault);
  for (QLineEdit* edit : {m_pBox, m_pReversal})
    connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(true); });
}

QString CChartPointFigurePage::Caption() const { return PageText("Point and Figure", "點數圖", "点数图"); }

void CChartPointFigurePage::ToControls() {
  SetIndex(m_pPrice, m_data.m_priceField);
  m_pBox->setText(PageNumberText(m_data.m_boxValue));
  m_pReversal->setText(QString::number(m_data.m_reversal));
}

void CChartPointFigurePage::OnDefault() {
  m_data.SetDefaults();
  ToControls();
  // The texts set by ToControls don't raise textEdited, so the page is marked by hand.
  SetModified(true);
}

bool CChartPointFigurePage::Apply() {
  if (!WasEntered()) return true;
  if (!ReadPageNumber(this, m_pBox, m_data.m_boxValue)) return false;
  bool ok = false;
  // Only whole numbers pass: " 3 " is trimmed and gives 3, while "2.5" and an empty edit are
  // refused.
  const int reversal = m_pReversal->text().trimmed().toInt(&ok);
  if (!ok) {
    Warn(this, PageText("Please enter an integer.", "請輸入整數.", "请输入整数."));
    return false;
  }
  m_data.m_reversal = reversal;
  m_data.m_priceField = m_pPrice->currentIndex();
  // The question appears only when the data object asks for one, judged on the values just read.
  // On No, the false result keeps the view unchanged; the controls are refilled from m_data.
  if (m_data.NeedsQuestion() && !GetPromptService().AskYesNo(this, Caption(), ResText(kTextBoxQuestion))) {
    ToControls();
    return false;
  }
  // Shows the accepted values in their standard form, so a box value typed as 5.0 now reads "5".
  ToControls();
  m_data.Apply();
  return true;
}

// ---- renko ----

CChartRencoPage::CChartRencoPage(CCorvantiViewChart* view, QWidget* parent) : CChartSheetPage(parent) {
  m_data.SetView(view);
  m_pBrick = new QLineEdit(this);
  auto* defaults = DefaultButton(this);
  auto* form = new QFormLayout(this);
  form->addRow(Label(this, "Value per box", "每格數值", "每格数值"), m_pBrick);
  form->addRow(defaults);
  // The brick value has to be loaded before it can be shown, and neither step raises textEdited,
  // so the page opens unmodified.
  m_data.Load();
  m_pBrick->setText(PageNumberText(m_data.m_brickValue));
  connect(defaults, &QPushButton::clicked, this, &CChartRencoPage::OnDefault);
  connect(m_pBrick, &QLineEdit::textEdited, this, [this] { SetModified(true); });
}

QString CChartRencoPage::Caption() const { return PageText("Renko", "磚形圖", "砖形图"); }

void CChartRencoPage::OnDefault() {
  m_data.SetDefaults();
  m_pBrick->setText(PageNumberText(m_data.m_brickValue));
  // Setting the text from code doesn't raise textEdited, so the change is reported here.
  SetModified(true);
}

bool CChartRencoPage::Apply() {
  if (!WasEntered()) return true;
  // A text that isn't a number leaves m_brickValue as it was and stops before the view is touched.
  if (!ReadPageNumber(this, m_pBrick, m_data.m_brickValue)) return false;
  m_data.Apply();
  return true;
}
