/*
 * Lists the lines that a line monitor holds for one layer. The constructor fixes the layer, builds
 * the list and registers a listener; on a change of its own layer, Refresh reads the lines again.
 * The destructor removes the listener, so the monitor must outlive the window.
 */
#include "link/ui/line_trace_window.h"

#include <QtGui/QFontDatabase>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>

#include "link/datalink/line_monitor.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/ui_text.h"

// Any layer other than kLayer2 is taken as 1.
LineTraceWindow::LineTraceWindow(CLineMonitor& monitor, int layer, QWidget* parent)
    : QDialog(parent), m_monitor(monitor), m_nLayer(layer == CLineMonitor::kLayer2 ? CLineMonitor::kLayer2 : 1) {
  setModal(false);
  setWindowTitle(m_nLayer == CLineMonitor::kLayer2 ? QStringLiteral("KVR Layer-2 Trace")
                                                   : QStringLiteral("KVR Layer-1 Trace"));
  // The traces line up in columns: a fixed-pitch face at 10 points.
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPointSize(10);
  setFont(fixed);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (m_nLayer == CLineMonitor::kLayer2) {
    m_pHeader = new QLabel(QStringLiteral("   Frame  FSN FAS LCN Data"), this);
    m_pHeader->setFixedHeight(16);
    layout->addWidget(m_pHeader);
  }
  m_pList = new QListWidget(this);
  m_pList->setSelectionMode(QAbstractItemView::NoSelection);
  m_pList->setUniformItemSizes(true);
  layout->addWidget(m_pList, 1);
  resize(DialogUnits(*this, 295, 205));

  // The listener captures this; the value kept is what the destructor needs to remove it.
  m_nListener = m_monitor.AddListener([this](int changed) {
    if (changed == m_nLayer) Refresh();
  });
  // Shows the lines the monitor already holds, as the listener only reports later changes.
  Refresh();
}

LineTraceWindow::~LineTraceWindow() { m_monitor.RemoveListener(m_nListener); }

void LineTraceWindow::Refresh() {
  const auto& lines = m_nLayer == CLineMonitor::kLayer2 ? m_monitor.GetLayer2Lines() : m_monitor.GetLayer1Lines();
  // At most 400 lines: the list is rebuilt whole.
  m_pList->setUpdatesEnabled(false);
  // Painting is off between clearing and refilling, so the empty list is not seen.
  m_pList->clear();
  for (const std::string& line : lines) m_pList->addItem(UiText(line));
  m_pList->setUpdatesEnabled(true);
  m_pList->scrollToBottom();
}
