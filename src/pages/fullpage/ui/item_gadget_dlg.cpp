/*
 * Fills a form from an item gadget's properties and, through ApplyTo, writes the form back. The
 * field address is one string, a style letter followed by its text: the constructor splits it,
 * SetStyle swaps the visible control and the text kept for each style, and ApplyTo joins it again.
 * OK only closes the dialog as accepted, so the caller has to call ApplyTo afterwards; cancelling
 * leaves the gadget as it was.
 */
#include "pages/fullpage/ui/item_gadget_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "pages/fullpage/item_gadget.h"
#include "platform/ui/ui_text.h"

namespace {

// The position gives the field number, 128 + index, so the order is part of the stored format:
// L.Trade at 5 is field 133.
const char* const kItemFieldCaptions[CItemGadgetDlg::kFieldCount] = {
    "GMT",     "Bid",     "Ask",     "Bid/Ask", "Mid",       "L.Trade",    "+/- %",   "+/- $",   "Market",
    "Name",    "High",    "Low",     "Hi/Low",  "Volume",    "T'over",     "Bid Vol", "Ask Vol", "P.Close",
    "O.Price", "O.Int",   "Buy Q",   "Sell Q",  "Buy Q-Vol", "Sell Q-Vol", "Settle",  "Time",    "Last 1",
    "Last 2",  "Last 3",  "Last 4",  "Last 5",  "Last 6",    "Last 7",     "Last 8",  "Last 9",  "1 B/S Q",
    "2 B/S Q", "3 B/S Q", "4 B/S Q", "5 B/S Q", "Traded Vol"};

// The justification list: "NONO", "CENTRE", "LEFT", "RIGHT".
enum { kNono = 0, kCentre = 1, kLeft = 2, kRight = 3 };

// Indexed by Style; the constructor tests for the same letters, so both must change together.
const char kStyleLetters[4] = {'L', 'P', '+', '#'};

}  // namespace

CItemGadgetDlg::CItemGadgetDlg(CItemGadget& gadget, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Item Object Properties"));
  auto* form = new QFormLayout;
  m_name = new QLineEdit(UiText(gadget.GetProperty("Name")));
  m_label = new QLineEdit(UiText(gadget.GetProperty("Label")));
  m_labelOffset = new QSpinBox;
  // The range comes before the value, because a new spin box stops at 99 and would clip a larger
  // offset.
  m_labelOffset->setRange(-100000, 100000);
  m_labelOffset->setValue(static_cast<int>(gadget.GetIntProperty("LabelOffset")));
  m_justify = new QComboBox;
  for (const char* text : {"NONO", "CENTRE", "LEFT", "RIGHT"}) m_justify->addItem(QString::fromLatin1(text));
  const long justify = gadget.GetIntProperty("Justify");
  // The stored number is not the list position: 0 shows LEFT (2), 2 shows RIGHT (3) and 6 shows
  // CENTRE (1).
  m_justify->setCurrentIndex(justify == 0 ? kLeft : justify == 2 ? kRight : justify == 6 ? kCentre : kNono);
  m_border = new QCheckBox(QStringLiteral("&Show Border"));
  m_border->setChecked(gadget.GetIntProperty("ShowBorder") != 0);
  m_controlling = new QLineEdit(UiText(gadget.GetProperty("ControllingSymbol")));
  form->addRow(QStringLiteral("Name"), m_name);
  form->addRow(QStringLiteral("Label"), m_label);
  form->addRow(QStringLiteral("Label Offset"), m_labelOffset);
  form->addRow(QString(), m_justify);
  form->addRow(QString(), m_border);
  form->addRow(QStringLiteral("Controlling Symbol"), m_controlling);

  m_field = new QComboBox;
  for (const char* caption : kItemFieldCaptions) m_field->addItem(QString::fromLatin1(caption));
  m_typeText = new QLineEdit;
  auto* typeRow = new QHBoxLayout;
  typeRow->addWidget(m_field);
  typeRow->addWidget(m_typeText);
  form->addRow(QStringLiteral("Unified Type"), typeRow);

  auto* group = new QGroupBox(QStringLiteral("Unification Style"));
  auto* radios = new QVBoxLayout(group);
  m_styles = new QButtonGroup(this);
  const char* const names[4] = {"Logical", "Physical", "Absolute Relative", "Absolute Tabled"};
  for (int i = 0; i < 4; ++i) {
    auto* radio = new QRadioButton(QString::fromLatin1(names[i]));
    m_styles->addButton(radio, i);
    radios->addWidget(radio);
  }

  // The stored address chooses the style and fills its text.
  const std::string type = gadget.GetProperty("UnifiedType");
  const char first = type.empty() ? '\0' : type[0];
  // An empty address or an unknown first letter falls back to Logical with the first field chosen.
  int style = kLogical;
  if (first == '#') style = kTabled;
  if (first == '+') style = kRelative;
  if (first == 'P') style = kPhysical;
  if (style != kLogical) {
    m_styleTexts[static_cast<size_t>(style)] = type.substr(1);
  } else if (first == 'L') {
    // "L130" gives 130 - 128 = 2, the Ask entry; a number outside 128 to 168 leaves the first
    // entry selected.
    const long index = GadgetTextToLong(std::string_view(type).substr(1)) - kFirstField;
    if (index >= 0 && index < kFieldCount) m_field->setCurrentIndex(static_cast<int>(index));
  }
  // idClicked comes from the user's clicks only, so the setChecked in SetStyle does not call back
  // into it.
  connect(m_styles, &QButtonGroup::idClicked, this, [this](int id) { SetStyle(id); });
  m_style = -1;
  SetStyle(style);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(group);
  layout->addWidget(buttons);
}

// Physical, Relative and Tabled share one edit, so its text is saved under the old style before
// m_style changes and the new style's text replaces it. Logical uses the combo box, which keeps
// its choice while hidden.
void CItemGadgetDlg::SetStyle(int style) {
  if (style < kLogical || style > kTabled) return;
  if (m_style > kLogical) m_styleTexts[static_cast<size_t>(m_style)] = UiBytes(m_typeText->text());
  m_style = style;
  if (QAbstractButton* radio = m_styles->button(style)) radio->setChecked(true);
  const bool logical = style == kLogical;
  m_field->setVisible(logical);
  m_typeText->setVisible(!logical);
  if (!logical) m_typeText->setText(UiText(m_styleTexts[static_cast<size_t>(style)]));
}

void CItemGadgetDlg::ApplyTo(CItemGadget& gadget) const {
  gadget.SetProperty("Name", UiBytes(m_name->text()));
  gadget.SetProperty("Label", UiBytes(m_label->text()));
  gadget.SetIntProperty("LabelOffset", m_labelOffset->value());
  gadget.SetIntProperty("ShowBorder", m_border->isChecked() ? 1 : 0);
  gadget.SetProperty("ControllingSymbol", UiBytes(m_controlling->text()));
  const int justify = m_justify->currentIndex();
  gadget.SetIntProperty("Justify", justify == kLeft ? 0 : justify == kRight ? 2 : 6);
  // Bid, at index 1, becomes "L129"; Physical with 12 typed becomes "P12". Only the current
  // style's text is stored.
  std::string type(1, kStyleLetters[m_style]);
  if (m_style == kLogical)
    type += std::to_string(kFirstField + std::max(m_field->currentIndex(), 0));
  else
    type += UiBytes(m_typeText->text());
  gadget.SetProperty("UnifiedType", type);
  gadget.InitProperties();
}
