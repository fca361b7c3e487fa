/*
 * A floating tool window with a four-column list above a one-line status label. Create builds the
 * children once and leaves the window hidden; resizeEvent places them, and a close request is
 * passed to the owner's callback.
 */
#include "pages/intraday/ui/today_trades_wnd.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>

#include "pages/intraday/intraday_texts.h"
#include "platform/ui/ui_text.h"
#include "shell/controls/ui/striped_lists.h"

CTodayTradesWnd::CTodayTradesWnd() : QWidget(nullptr, Qt::Tool) {}

bool CTodayTradesWnd::Create(QWidget* parent) {
  if (m_list) return true;
  // The flag is given again because setParent without flags would turn the window into an embedded
  // child.
  setParent(parent, Qt::Tool);
  setObjectName(QStringLiteral("TodayTradesWnd"));
  setWindowTitle(UiText(IntraText(IDS_TODAY_TRADES)));
  setGeometry(160, 100, 360, 389);
  m_nLineHeight = QFontMetrics(font()).height() + 2;
  m_list = new CCVListCtrl(this);
  m_list->setColumnCount(4);
  const std::string captions = IntraText(IDS_TODAY_TRADES_COLUMNS);
  QStringList labels;
  size_t start = 0;
  // A caption counts only when a comma follows it: "A,B," gives two labels.
  while (labels.size() < 4) {
    const size_t comma = captions.find(',', start);
    if (comma == std::string::npos) break;
    labels << UiText(captions.substr(start, comma - start));
    start = comma + 1;
  }
  m_list->setHeaderLabels(labels);
  const int widths[] = {65, 110, 110, 50};
  for (int c = 0; c < 4; ++c) {
    m_list->setColumnWidth(c, widths[c]);
    m_list->headerItem()->setTextAlignment(c, Qt::AlignHCenter);
  }
  m_status = new QLabel(this);
  m_status->setAlignment(Qt::AlignCenter);
  m_status->setFrameShape(QFrame::Box);
  if (parent) parent->raise();
  hide();
  return true;
}

void CTodayTradesWnd::Clear() {
  if (m_list) m_list->clear();
  if (m_status) m_status->clear();
}

void CTodayTradesWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Resizes can arrive before Create has made the children.
  if (!m_list) return;
  m_list->setGeometry(0, 0, width(), height() - m_nLineHeight);
  // Starts one pixel above the list's lower edge, so the label's frame overlaps it.
  m_status->setGeometry(0, height() - m_nLineHeight - 1, width(), m_nLineHeight);
}

void CTodayTradesWnd::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (parentWidget()) parentWidget()->update();
}

void CTodayTradesWnd::closeEvent(QCloseEvent* event) {
  // The window belongs to its owner: only the owner hides it.
  event->ignore();
  // Without a callback, closing has no effect.
  if (m_ownerHide) m_ownerHide();
}
