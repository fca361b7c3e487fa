/*
 * Shows a data link's counters in a read-only table with one named row for each entry that
 * DescribeLinkStatistics() returns. The constructor builds the table, fills it once through
 * Refresh() and then takes the window's height from the filled rows. Later refreshes rewrite the
 * cells and leave the window's size alone.
 */
#include "link/ui/link_statistics_window.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableWidget>

#include "link/datalink/link_statistics.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/ui_text.h"

LinkStatisticsWindow::LinkStatisticsWindow(const CDataLink& link, QWidget* parent) : QDialog(parent), m_link(link) {
  setModal(false);
  setWindowTitle(QStringLiteral("KVR Statistics Summary Trace"));
  m_pTable = new QTableWidget(this);
  m_pTable->setColumnCount(2);
  m_pTable->setHorizontalHeaderLabels({QStringLiteral("Out"), QStringLiteral("In")});
  m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pTable->setSelectionMode(QAbstractItemView::NoSelection);
  m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // Compact rows: every counter in view without scrolling.
  m_pTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_pTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pTable);
  // Must come before the height is worked out: until the first fill the table has no rows, and the
  // window would open with room for the header alone.
  Refresh();
  const int rows = m_pTable->rowCount() * m_pTable->verticalHeader()->defaultSectionSize();
  resize(DialogUnits(*this, 180, 0).width(),
         rows + m_pTable->horizontalHeader()->sizeHint().height() + 2 * m_pTable->frameWidth() + 2);
}

void LinkStatisticsWindow::Refresh() {
  const std::vector<CLinkStatisticsRow> rows = DescribeLinkStatistics(m_link);
  m_pTable->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const CLinkStatisticsRow& row = rows[static_cast<size_t>(r)];
    // The table owns its items and deletes the ones these replace, so repeated refreshes do not
    // pile them up.
    m_pTable->setVerticalHeaderItem(r, new QTableWidgetItem(UiText(row.name)));
    auto* out = new QTableWidgetItem(UiText(row.out));
    auto* in = new QTableWidgetItem(UiText(row.in));
    out->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    in->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pTable->setItem(r, 0, out);
    m_pTable->setItem(r, 1, in);
  }
}
