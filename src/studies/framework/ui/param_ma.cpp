/*
 * Edits the periods, vertical percentage, shift and price of moving-average studies, on one page
 * with averages that can be switched singly and on another with two groups of periods. Each
 * constructor makes all controls before it loads the values, because ExchangeToControls writes to
 * every one of them. ValidateControls checks the texts without storing anything, and
 * ExchangeFromControls converts them without checking, so validation has to come first. The price
 * is kept as a position in the price list, which ties the stored number to the order of the
 * entries.
 */
#include "studies/framework/ui/param_ma.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "platform/format.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "studies/framework/ui/param_field_check.h"

namespace {

constexpr int kPriceListId = 10491;
// Stands in when the string table has no such list. The trailing comma is needed, since the filler
// takes only entries that are followed by one.
constexpr const char* kPriceListText = "Open,High,Low,Close,Median Price,Typical Price,";

QLineEdit* NumberEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setMaximumWidth(80);
  return edit;
}

QComboBox* PriceBox(QWidget* parent) {
  auto* box = new QComboBox(parent);
  // The cap holds the box to kMaPriceListSize entries even if the resource text lists more.
  paramfields::FillListFromString(box, kPriceListId, kPriceListText, kMaPriceListSize);
  return box;
}

// The price's entry; a price the list lacks shows (and becomes) Close.
void ShowPrice(QComboBox* box, int32_t& price) {
  // The price is a reference into the data, so the correction is stored and not just displayed.
  // Entries run from 0 to count() - 1, so a price equal to count() is already outside.
  if (price < 0 || price >= box->count()) price = kMaPriceClose;
  box->setCurrentIndex(price);
}

// The percentage, shift and price rows both pages end with.
void AddCommonRows(QGridLayout* grid, int row, QWidget* page, const QString& vertical, const QString& horizontal,
                   const QString& price, QLineEdit* percentEdit, QLineEdit* shiftEdit, QComboBox* priceBox) {
  // Takes the three grid rows from row to row + 2, so the caller must leave them free.
  grid->addWidget(new QLabel(vertical, page), row, 0);
  grid->addWidget(percentEdit, row, 1);
  grid->addWidget(new QLabel(horizontal, page), row + 1, 0);
  grid->addWidget(shiftEdit, row + 1, 1);
  grid->addWidget(new QLabel(price, page), row + 2, 0);
  grid->addWidget(priceBox, row + 2, 1);
}

}  // namespace

// ---------------------------------------------------------------- averages

CStdMAParaPage::CStdMAParaPage(CStdMAParaData& data, QWidget* parent) : CStudyParamPage(data, parent), m_values(data) {
  auto* layout = OwnLayout();
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  layout->addStretch();
  grid->addWidget(new QLabel(PageText("Observation Period", "觀察期", "观察期"), this), 0, 0, 1, 2);
  for (int k = 0; k < CStdMAParaData::kLines; ++k) {
    const size_t i = static_cast<size_t>(k);
    m_pPeriod[i] = NumberEdit(this);
    m_pEnable[i] = new QCheckBox(PageText("Use", "使用", "使用"), this);
    grid->addWidget(m_pPeriod[i], k + 1, 0);
    grid->addWidget(m_pEnable[i], k + 1, 1);
    // clicked comes from the user and not from setChecked, which is why ExchangeToControls sets
    // the enabled state of the edits itself.
    connect(m_pEnable[i], &QCheckBox::clicked, this, [this, k] { OnCheckPeriod(k); });
    connect(m_pPeriod[i], &QLineEdit::textEdited, this, [this] { OnValueChange(); });
  }
  m_pPercent = NumberEdit(this);
  m_pShift = NumberEdit(this);
  m_pPrice = PriceBox(this);
  // Row 0 holds the heading and rows 1 to kLines the periods, so the common rows start at kLines +
  // 1.
  AddCommonRows(grid, CStdMAParaData::kLines + 1, this, PageText("Vertical(%)", "垂直(%)", "垂直(%)"),
                PageText("Horizontal", "水平", "水平"), PageText("Price", "價格", "价格"), m_pPercent, m_pShift,
                m_pPrice);
  connect(m_pPercent, &QLineEdit::textEdited, this, [this] { OnValueChange(); });
  connect(m_pShift, &QLineEdit::textEdited, this, [this] { OnValueChange(); });
  // activated fires when the user picks an entry, not when setCurrentIndex does, so showing the
  // loaded price does not run OnValueChange.
  connect(m_pPrice, &QComboBox::activated, this, [this] { OnValueChange(); });

  m_values.LoadValues(AppSettings());
  ExchangeToControls();
  // Applied as shown even when nothing is edited.
  SetModified(true);
}

QString CStdMAParaPage::Caption() const { return PageText("Parameters", "參數", "参数"); }

// Only the edit's enabled state changes here; the tick itself reaches m_enable later, in
// ExchangeFromControls.
void CStdMAParaPage::OnCheckPeriod(int line) {
  // A line outside the arrays is ignored, as it would index past their ends.
  if (line < 0 || line >= CStdMAParaData::kLines) return;
  const size_t i = static_cast<size_t>(line);
  m_pPeriod[i]->setEnabled(m_pEnable[i]->isChecked());
}

void CStdMAParaPage::ExchangeToControls() {
  // The period of an unticked average is still shown, but its edit is disabled, so the number
  // survives while the average is off.
  for (size_t i = 0; i < CStdMAParaData::kLines; ++i) {
    m_pEnable[i]->setChecked(m_values.m_enable[i] != 0);
    m_pPeriod[i]->setText(paramfields::NumberText(static_cast<int64_t>(m_values.m_periods[i])));
    m_pPeriod[i]->setEnabled(m_values.m_enable[i] != 0);
  }
  m_pPercent->setText(paramfields::NumberText(m_values.m_percent));
  m_pShift->setText(paramfields::NumberText(static_cast<int64_t>(m_values.m_shift)));
  ShowPrice(m_pPrice, m_values.m_price);
}

// The parsed numbers go into locals that are thrown away; only the result counts. Every period is
// checked, including that of an unticked average, because ExchangeFromControls stores them all.
// The first refused edit ends the check, so the user sees one message at a time.
bool CStdMAParaPage::ValidateControls() {
  int64_t number = 0;
  double real = 0.0;
  for (QLineEdit* edit : m_pPeriod)
    if (!paramfields::ReadInt(this, edit, number, kMaMinPeriod, kMaMaxPeriod)) return false;
  // The shift is read without bounds, so only the limits of the signed type apply to it.
  return paramfields::ReadDouble(this, m_pPercent, real) && paramfields::ReadInt(this, m_pShift, number);
}

void CStdMAParaPage::ExchangeFromControls() {
  for (size_t i = 0; i < CStdMAParaData::kLines; ++i) {
    m_values.m_enable[i] = m_pEnable[i]->isChecked() ? 1 : 0;
    m_values.m_periods[i] = AtoiC(UiBytes(m_pPeriod[i]->text()));
  }
  m_values.m_percent = AtofC(UiBytes(m_pPercent->text()));
  m_values.m_shift = AtoiC(UiBytes(m_pShift->text()));
  // The list position is the stored price, the same number ShowPrice selects by. With the built-in
  // list, Open is 0 and Close is 3.
  m_values.m_price = m_pPrice->currentIndex();
}

// ---------------------------------------------------------------- Guppy

CStdGMMAParaPage::CStdGMMAParaPage(CStdGMMAParaData& data, QWidget* parent)
    : CStudyParamPage(data, parent), m_values(data) {
  auto* layout = OwnLayout();
  auto* groups = new QGridLayout;
  layout->addLayout(groups);
  const QString titles[] = {paramfields::TextOr(11248, "Short-Term"), paramfields::TextOr(11249, "Long-Term")};
  for (int g = 0; g < 2; ++g) {
    auto* box = new QGroupBox(titles[g], this);
    auto* grid = new QGridLayout(box);
    // This must be a reference: the new edits have to land in the member array, which the exchange
    // methods read later.
    auto& edits = g == 0 ? m_pShort : m_pLong;
    for (int k = 0; k < CStdGMMAParaData::kGroup; ++k) {
      edits[static_cast<size_t>(k)] = NumberEdit(box);
      // Three edits to a row: k = 4 lands in row 1, column 1.
      grid->addWidget(edits[static_cast<size_t>(k)], k / 3, k % 3);
      connect(edits[static_cast<size_t>(k)], &QLineEdit::textEdited, this, [this] { OnValueChange(); });
    }
    groups->addWidget(box, g, 0);
  }
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  layout->addStretch();
  m_pPercent = NumberEdit(this);
  m_pShift = NumberEdit(this);
  m_pPrice = PriceBox(this);
  AddCommonRows(grid, 0, this, paramfields::TextOr(11261, "Vertical(%)"), paramfields::TextOr(11260, "Horizontal"),
                paramfields::TextOr(11257, "Price"), m_pPercent, m_pShift, m_pPrice);
  connect(m_pPercent, &QLineEdit::textEdited, this, [this] { OnValueChange(); });
  connect(m_pShift, &QLineEdit::textEdited, this, [this] { OnValueChange(); });
  connect(m_pPrice, &QComboBox::activated, this, [this] { OnValueChange(); });

  m_values.LoadValues(AppSettings());
  // Unlike the averages page, this one does not mark itself modified after loading.
  ExchangeToControls();
}

void CStdGMMAParaPage::ExchangeToControls() {
  for (size_t k = 0; k < CStdGMMAParaData::kGroup; ++k) {
    m_pShort[k]->setText(paramfields::NumberText(static_cast<int64_t>(m_values.m_shortPeriods[k])));
    m_pLong[k]->setText(paramfields::NumberText(static_cast<int64_t>(m_values.m_longPeriods[k])));
  }
  m_pPercent->setText(paramfields::NumberText(m_values.m_percent));
  m_pShift->setText(paramfields::NumberText(static_cast<int64_t>(m_values.m_shift)));
  ShowPrice(m_pPrice, m_values.m_price);
}

bool CStdGMMAParaPage::ValidateControls() {
  // The periods take what their spins offer: a period of 0 would leave an
  // average without bars.
  int64_t number = 0;
  double real = 0.0;
  // The braces copy both arrays, but these hold pointers, so the edits checked are the page's own.
  for (const auto& group : {m_pShort, m_pLong})
    for (QLineEdit* edit : group)
      if (!paramfields::ReadInt(this, edit, number, kMaMinPeriod, kMaMaxPeriod)) return false;
  return paramfields::ReadDouble(this, m_pPercent, real) && paramfields::ReadInt(this, m_pShift, number);
}

void CStdGMMAParaPage::ExchangeFromControls() {
  for (size_t k = 0; k < CStdGMMAParaData::kGroup; ++k) {
    // The cast relies on the range check in ValidateControls: a text of -1 would otherwise become
    // a period of 4294967295.
    m_values.m_shortPeriods[k] = static_cast<uint32_t>(AtoiC(UiBytes(m_pShort[k]->text())));
    m_values.m_longPeriods[k] = static_cast<uint32_t>(AtoiC(UiBytes(m_pLong[k]->text())));
  }
  m_values.m_percent = AtofC(UiBytes(m_pPercent->text()));
  m_values.m_shift = AtoiC(UiBytes(m_pShift->text()));
  m_values.m_price = m_pPrice->currentIndex();
}

CStudyParamPage* MakeStdMAParaPage(CStudyParamData& data, QWidget* parent) {
  auto* values = dynamic_cast<CStdMAParaData*>(&data);
  return values ? new CStdMAParaPage(*values, parent) : nullptr;
}

CStudyParamPage* MakeStdGMMAParaPage(CStudyParamData& data, QWidget* parent) {
  auto* values = dynamic_cast<CStdGMMAParaData*>(&data);
  return values ? new CStdGMMAParaPage(*values, parent) : nullptr;
}
