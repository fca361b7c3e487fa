/*
 * Offers the chart's picture or its data table as two radio buttons and carries the answer as 1 or
 * 0, which changes only when OK is pressed.
 */
#include "charttools/ui/chart_print_dlg.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include "settings/ui/settings_sheet.h"

CPrintChartDlg::CPrintChartDlg(int printChart, QWidget* parent) : QDialog(parent), m_printChart(printChart) {
  setWindowTitle(PageText("Print Chart", "列印圖表", "打印图表"));
  m_pChart = new QRadioButton(PageText("Print Chart", "列印圖表", "打印图表"), this);
  m_pTable = new QRadioButton(PageText("Print Data Table", "列印數據表", "打印数据表"), this);
  (m_printChart == 1 ? m_pChart : m_pTable)->setChecked(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CPrintChartDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CPrintChartDlg::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pChart);
  layout->addWidget(m_pTable);
  layout->addWidget(buttons);
}

void CPrintChartDlg::accept() {
  // Both buttons share a parent, so Qt keeps just one checked and asking one is enough. The choice
  // is stored before the base class ends exec().
  m_printChart = m_pChart->isChecked() ? 1 : 0;
  QDialog::accept();
}

std::optional<int> AskPrintChart(QWidget* parent) {
  CPrintChartDlg dialog(1, parent);
  // Cancel gives no value at all, since 0 already means the data table.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}
