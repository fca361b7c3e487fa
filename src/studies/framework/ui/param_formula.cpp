/*
 * Builds one row of label and edit for each input of a formula study and moves the texts between
 * the edits and the data object. The constructor makes the rows and fills them, and Apply writes
 * the edits back under the names remembered at construction. m_inputNames and m_edits run in
 * parallel, so index k must mean the same input in both.
 */
#include "studies/framework/ui/param_formula.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "platform/ui/ui_text.h"

namespace {

// Ids of the page's made controls: one label id for all, an edit id per input.
constexpr int kLabelId = 4096;
// The row number is added to this base: input 0 gets 8192, input 3 gets 8195.
constexpr int kFirstEditId = 8192;

}  // namespace

CStdCustomParaPage::CStdCustomParaPage(CStdCustomParaData& data, QWidget* parent)
    : CStudyParamPage(data, parent), m_values(data) {
  // The inputs scroll: a technique may declare more than the page's height.
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* inner = new QWidget(scroll);
  auto* grid = new QGridLayout(inner);
  grid->setColumnStretch(2, 1);
  const std::vector<CStdCustomParaData::Input> inputs = m_values.GetInputs();
  for (size_t k = 0; k < inputs.size(); ++k) {
    const int row = static_cast<int>(k);
    auto* label = new QLabel(UiText(inputs[k].name) + QStringLiteral(" :"), inner);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setObjectName(QString::number(kLabelId));
    auto* edit = new QLineEdit(inner);
    edit->setObjectName(QString::number(kFirstEditId + row));
    edit->setMinimumWidth(80);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    // textEdited fires for typing but not for setText, so filling the edits does not run
    // OnValueChange.
    connect(edit, &QLineEdit::textEdited, this, [this] { OnValueChange(); });
    m_inputNames.push_back(inputs[k].name);
    m_edits.push_back(edit);
  }
  // The empty row after the last input takes the spare height and keeps the inputs together at the
  // top.
  grid->setRowStretch(static_cast<int>(inputs.size()), 1);
  scroll->setWidget(inner);
  auto* layout = OwnLayout();
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
  ExchangeToControls();
}

void CStdCustomParaPage::ExchangeToControls() {
  const std::vector<CStdCustomParaData::Input> inputs = m_values.GetInputs();
  // The inputs are fetched again here, so both lengths bound the loop in case the list no longer
  // matches the edits.
  for (size_t k = 0; k < m_edits.size() && k < inputs.size(); ++k) m_edits[k]->setText(UiText(inputs[k].text));
}

void CStdCustomParaPage::ExchangeFromControls() {
  for (size_t k = 0; k < m_edits.size(); ++k) m_values.SetInputText(m_inputNames[k], UiBytes(m_edits[k]->text()));
}

// Nothing is checked on the way, so this has no failing path.
bool CStdCustomParaPage::Apply() {
  ExchangeFromControls();
  SetModified(false);
  return true;
}

CStudyParamPage* MakeStdCustomParaPage(CStudyParamData& data, QWidget* parent) {
  auto* values = dynamic_cast<CStdCustomParaData*>(&data);
  return values ? new CStdCustomParaPage(*values, parent) : nullptr;
}
