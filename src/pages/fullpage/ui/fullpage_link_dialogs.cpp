/*
 * Builds two small forms whose input is checked before they close. Both override accept(): refused
 * input leaves the dialog open and its result fields as they were, good input is stored and then
 * passed to QDialog::accept. The result getters therefore give the last accepted values, not what
 * the edit boxes hold at the moment.
 */
#include "pages/fullpage/ui/fullpage_link_dialogs.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include "pages/fullpage/text_export.h"
#include "platform/ui/prompt.h"

namespace {

// accept() is virtual, so the OK button runs the dialog's own override with its checks although
// QDialog::accept is what gets connected.
QDialogButtonBox* AddButtons(QDialog& dialog, QVBoxLayout& layout) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout.addWidget(buttons);
  return buttons;
}

}  // namespace

CDdePartDlg::CDdePartDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Get Part Of DDE"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("How to split the data"), this);
  auto* form = new QFormLayout(group);
  m_total = new QSpinBox(group);
  m_part = new QSpinBox(group);
  // The boxes keep both numbers within 1 to kMaxParts, which leaves accept() only their relation
  // to test.
  for (QSpinBox* box : {m_total, m_part}) {
    box->setRange(1, kMaxParts);
    box->setValue(1);
  }
  form->addRow(QStringLiteral("Total parts:"), m_total);
  form->addRow(QStringLiteral("No. of part:"), m_part);
  layout->addWidget(group);
  AddButtons(*this, *layout);
}

void CDdePartDlg::accept() {
  const int part = m_part->value();
  const int total = m_total->value();
  // Part 3 of 2 is refused, part 2 of 2 passes.
  if (part > total) {
    GetPromptService().ShowMessage(this, QString::fromLatin1(kPartAboveTotal), EPromptIcon::kWarning);
    return;
  }
  m_nPart = part;
  m_nTotal = total;
  QDialog::accept();
}

COutputTextDlg::COutputTextDlg(int seconds, QWidget* parent) : QDialog(parent), m_nSeconds(seconds) {
  setWindowTitle(QStringLiteral("Export Fullpage Setting"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("Time"), this);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_edit = new QLineEdit(QString::number(seconds), this);
  row->addWidget(label);
  row->addWidget(m_edit);
  row->addWidget(new QLabel(QStringLiteral("Sec"), this));
  layout->addLayout(row);
  AddButtons(*this, *layout);
}

void COutputTextDlg::accept() {
  const std::optional<int> seconds = ParseTextExportInterval(m_edit->text().toStdString());
  if (!seconds) {
    // With the whole text selected, the next typing replaces the refused entry.
    m_edit->selectAll();
    m_edit->setFocus();
    return;
  }
  m_nSeconds = *seconds;
  QDialog::accept();
}
