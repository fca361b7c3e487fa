/*
 * Asks for a period count in a modal dialog and hands it back as a plain number. The period type
 * given at construction selects the prompt, the parsing rule and the maximum named in the warning.
 * AskPeriodCount wraps the whole exchange for callers that need only the result.
 */
#include "charttools/ui/chart_period_dlg.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <cstdio>

#include "charttools/chart_period_count.h"
#include "history/series/bar_period.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"

CChartPeriodDlg::CChartPeriodDlg(int periodType, int count, QWidget* parent)
    : QDialog(parent), m_count(count), m_type(periodType) {
  RegisterPeriodCountStrings();
  setObjectName(QStringLiteral("CChartPeriodDlg"));
  setWindowTitle(QStringLiteral("Chart"));
  auto* layout = new QVBoxLayout(this);
  m_prompt = new QLabel(
      UiText(LoadResString(periodType == kPeriodTickPeriod ? kIdsPeriodTicksPrompt : kIdsPeriodMinutesPrompt)), this);
  layout->addWidget(m_prompt);
  m_edit = new QLineEdit(QString::number(count), this);
  m_edit->setObjectName(QStringLiteral("994"));
  m_edit->selectAll();
  layout->addWidget(m_edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CChartPeriodDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CChartPeriodDlg::reject);
  m_edit->setFocus();
}

void CChartPeriodDlg::accept() {
  const int count = ParsePeriodCount(m_type, UiBytes(m_edit->text()));
  // A result of 0 means the text is no usable count. Returning without calling QDialog::accept
  // keeps the dialog open, and m_count keeps its previous value.
  if (count == 0) {
    char text[128];
    std::snprintf(text, sizeof text, LoadResString(kIdsPeriodCountRange).c_str(), MaxPeriodCount(m_type));
    GetPromptService().ShowMessage(this, UiText(text), EPromptIcon::kWarning);
    m_edit->setFocus();
    m_edit->selectAll();
    return;
  }
  m_count = count;
  QDialog::accept();
}

// 0 can stand for Cancel because accept never lets a count of 0 through.
int AskPeriodCount(QWidget* parent, int periodType, int count) {
  CChartPeriodDlg dialog(periodType, count, parent);
  return dialog.exec() == QDialog::Accepted ? dialog.GetCount() : 0;
}
