/*
 * Shows system messages as a three-column list and keeps the tree widget in step with m_messages,
 * which holds the rows that are saved. A new message goes to the front of both, a loaded one to
 * the back. CreateList makes the tree on first need and registers the view with its host once; the
 * destructor undoes that. Loading reads the stored rows first, then feeds them through
 * AppendMessage.
 */
#include "shell/ui/view/corvanti_view_message.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidget>
#include <ctime>

#include "platform/archive.h"
#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/view/view_host.h"
#include "shell/view/view_strings.h"
#include "store/common/exchange_clock.h"

namespace {

QStringList ColumnTitles() {
  // Exactly three titles come out, since setHeaderLabels adds columns for extra ones. "A,B" gives
  // A, B and an empty title; "A,B,C,D" loses D.
  QStringList titles = UiText(LoadResString(IDS_MESSAGE_COLUMNS)).split(QLatin1Char(','));
  while (titles.size() > 3) titles.removeLast();
  while (titles.size() < 3) titles << QString();
  return titles;
}

}  // namespace

CCorvantiViewMessage::CCorvantiViewMessage(QWidget* parent) : CCorvantiView(parent) { RegisterViewStrings(); }

CCorvantiViewMessage::~CCorvantiViewMessage() {
  // Done here while the object is still a message view, because the null host casts the reference
  // to this class.
  if (m_bRegistered) ViewHost().RemoveMessageView(*this);
}

QIcon CCorvantiViewMessage::KindIcon(char kind) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QFont font = p.font();
  font.setBold(true);
  font.setPixelSize(11);
  p.setFont(font);
  switch (CSystemMessageList::ImageIndex(kind)) {
    case 0: {  // announcement: a speech bubble
      p.setBrush(QColor(40, 120, 60));
      p.setPen(Qt::NoPen);
      p.drawRoundedRect(QRectF(1, 2, 14, 10), 3, 3);
      QPainterPath tail;
      // The tail starts at y 11, one pixel above the bubble's lower edge at 12, so the shapes join
      // without a gap.
      tail.moveTo(4, 11);
      tail.lineTo(4, 15);
      tail.lineTo(8, 11);
      p.drawPath(tail);
      p.setBrush(Qt::white);
      for (int x : {4, 7, 10}) p.drawEllipse(QRectF(x, 6, 2, 2));
      break;
    }
    case 1: {  // system alert: a warning triangle
      QPainterPath triangle;
      triangle.moveTo(8, 1);
      triangle.lineTo(15, 14);
      triangle.lineTo(1, 14);
      triangle.closeSubpath();
      p.setBrush(QColor(220, 40, 30));
      p.setPen(Qt::NoPen);
      p.drawPath(triangle);
      // Text takes its colour from the pen, which was off while the shape was filled.
      p.setPen(Qt::white);
      p.drawText(QRectF(0, 3, 16, 12), Qt::AlignCenter, QStringLiteral("!"));
      break;
    }
    default: {  // information: a blue disc with an "i"
      p.setBrush(QColor(30, 90, 200));
      p.setPen(Qt::NoPen);
      p.drawEllipse(QRectF(1, 1, 14, 14));
      p.setPen(Qt::white);
      p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("i"));
      break;
    }
  }
  return QIcon(pixmap);
}

// Can run repeatedly: a later call empties the tree and renews the titles but leaves m_messages
// alone, so a reload has to clear that itself.
void CCorvantiViewMessage::CreateList() {
  if (m_list == nullptr) {
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("list%1").arg(kListId));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setIconSize(QSize(16, 16));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setColumnCount(3);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Mouse presses on the rows reach the viewport, not the tree widget itself.
    m_list->viewport()->installEventFilter(this);
    m_bColumnsSized = false;
  }
  m_list->clear();
  m_list->setHeaderLabels(ColumnTitles());
  m_list->show();
  FitList();
  if (!m_bRegistered) {
    m_bRegistered = true;
    ViewHost().AddMessageView(*this);
  }
}

void CCorvantiViewMessage::FitList() {
  if (m_list == nullptr || width() <= 0) return;
  const int border = GetFrameBorder();
  m_list->setGeometry(rect().adjusted(border, border, -border, -border));
  const int w = m_list->viewport()->width() > 0 ? m_list->width() : width();
  // Widths are set once per list, so a column the user has dragged keeps its width on later
  // resizes. For w = 600 they are 100, 400 and 100; for w = 500, integer division gives 83, 333
  // and 83.
  if (!m_bColumnsSized && w > 0) {
    m_list->setColumnWidth(0, w / 6);
    m_list->setColumnWidth(1, 4 * w / 6);
    m_list->setColumnWidth(2, w / 6);
    m_bColumnsSized = true;
  }
}

void CCorvantiViewMessage::OnInitialUpdate() {
  CreateList();
  AddMessage('I', LoadResString(IDS_MESSAGE_WELCOME));
}

// `index` counts only when `insert` is true. The tree takes ownership of the item.
void CCorvantiViewMessage::ShowRow(int index, const CSystemMessageList::Row& row, bool insert) {
  auto* item = new QTreeWidgetItem;
  item->setIcon(0, KindIcon(row.kind));
  item->setText(0, UiText(CSystemMessageList::Caption(row.kind)));
  item->setText(1, UiText(row.message));
  item->setText(2, UiText(row.time));
  if (insert)
    m_list->insertTopLevelItem(index, item);
  else
    m_list->addTopLevelItem(item);
}

void CCorvantiViewMessage::AddMessage(char kind, const std::string& text) {
  if (m_list == nullptr) CreateList();
  m_messages.AddMessage(kind, text, ExchangeNowTime());
  // Room is made before the insert: with a limit of 100 and 100 rows shown, the item at index 99
  // goes. takeTopLevelItem gives up ownership, hence the delete.
  while (m_list->topLevelItemCount() >= static_cast<int>(CSystemMessageList::kMaxRows))
    delete m_list->takeTopLevelItem(CSystemMessageList::kMaxRows - 1);
  ShowRow(0, m_messages.GetRows().front(), true);
}

void CCorvantiViewMessage::AppendMessage(char kind, const std::string& text, const std::string& time) {
  if (m_list == nullptr) CreateList();
  m_messages.AppendMessage(kind, text, time);
  while (m_list->topLevelItemCount() >= static_cast<int>(CSystemMessageList::kMaxRows))
    delete m_list->takeTopLevelItem(CSystemMessageList::kMaxRows - 1);
  ShowRow(0, m_messages.GetRows().back(), false);
}

void CCorvantiViewMessage::ApplyLanguage() {
  if (m_list == nullptr) return;
  m_list->setHeaderLabels(ColumnTitles());
  // Tree row i pairs with m_messages row i, and the caption follows from the row's kind, so
  // message and time texts stay as they are.
  for (int i = 0; i < m_list->topLevelItemCount() && i < static_cast<int>(m_messages.GetCount()); ++i)
    m_list->topLevelItem(i)->setText(0, UiText(CSystemMessageList::Caption(m_messages.GetRows()[i].kind)));
}

void CCorvantiViewMessage::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    m_messages.Serialize(ar);
    return;
  }
  // The rows change only once the whole block has been read.
  CSystemMessageList read;
  read.Serialize(ar);
  // Both the rows and the tree are emptied before the first append; stored order and saved times
  // then carry over.
  m_messages.Clear();
  CreateList();
  for (const auto& row : read.GetRows()) AppendMessage(row.kind, row.message, row.time);
}

void CCorvantiViewMessage::resizeEvent(QResizeEvent* event) {
  CCorvantiView::resizeEvent(event);
  FitList();
}

void CCorvantiViewMessage::showEvent(QShowEvent* event) {
  CCorvantiView::showEvent(event);
  // A page placed by a command has had no first update; one loaded from a
  // workspace has its list already.
  if (m_list == nullptr) OnInitialUpdate();
}

bool CCorvantiViewMessage::eventFilter(QObject* watched, QEvent* event) {
  if (m_list != nullptr && watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      // Consuming the right press keeps the tree from acting on it as well.
      ShowListMenu(mouse->globalPosition().toPoint());
      return true;
    }
  }
  return CCorvantiView::eventFilter(watched, event);
}

void CCorvantiViewMessage::ShowListMenu(const QPoint& globalPos) {
  QMenu menu(this);
  QMenu* split = menu.addMenu(QStringLiteral("&Split Window"));
  split->addAction(QStringLiteral("Add Right"))->setData(int{kCmdSplitRight});
  split->addAction(QStringLiteral("Add Left"))->setData(int{kCmdSplitLeft});
  split->addAction(QStringLiteral("Add Bottom"))->setData(int{kCmdSplitBottom});
  split->addAction(QStringLiteral("Add Top"))->setData(int{kCmdSplitTop});
  split->addAction(QStringLiteral("Delete"))->setData(int{kCmdSplitDelete});
  split->addAction(QStringLiteral("Zoom"))->setData(int{kCmdZoomPane});
  // `chosen` belongs to the menu, so its command id is read before `menu` goes out of scope; null
  // means nothing was picked.
  QAction* chosen = ViewHost().ExecMenu(menu, globalPos);
  if (chosen != nullptr) OnCommand(chosen->data().toInt());
}
