/*
 * Lists the symbols of a signal file in an upward and a downward list and opens charts, pages or
 * monitors for them. LoadSignalFile fills the window, while a one-shot timer started by
 * StartDownloadTimer replaces the contents with a time-out message if no load succeeds first. Both
 * paths call Create themselves, so the widgets are made on first need. Row actions go through the
 * frame found above m_owner; the context menu passes its row on through m_menuList and
 * m_selectedCode.
 */
#include "pages/fullpage_dlgs/ui/stock_selection_dlg.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include "pages/fullpage_dlgs/fullpage_dlg_texts.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/controls/ui/striped_lists.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/view/corvanti_view.h"

namespace {

QString Text(int id) { return UiText(LoadResString(id)); }

}  // namespace

CStockSelectionDlg::CStockSelectionDlg(QWidget* owner) : QDialog(owner, Qt::Tool), m_owner(owner) {
  RegisterFullPageDlgStrings();
  setObjectName(QStringLiteral("stockSelectionDlg"));
  setModal(false);
  m_timer = new QTimer(this);
  m_timer->setSingleShot(true);
  connect(m_timer, &QTimer::timeout, this, &CStockSelectionDlg::OnDownloadTimeOut);
}

void CStockSelectionDlg::Create() {
  if (m_bInitialised) return;
  setWindowTitle(Text(kIdsSignalTitle));
  // Index i becomes control 1818 + i. The 0 leaves 1819 without text until a loaded file supplies
  // its date.
  const int ids[4] = {kIdsSignalDate, 0, kIdsSignalDisclaimer1, kIdsSignalDisclaimer2};
  for (int i = 0; i < 4; ++i) {
    m_labels[i] = new QLabel(ids[i] ? Text(ids[i]) : QString(), this);
    m_labels[i]->setObjectName(QStringLiteral("signal%1").arg(1818 + i));
  }
  m_upTitle = new QLabel(Text(kIdsSignalUpward), this);
  m_downTitle = new QLabel(Text(kIdsSignalDownward), this);
  for (CCVListCtrl** list : {&m_up, &m_down}) {
    *list = new CCVListCtrl(this);
    (*list)->setColumnCount(2);
    (*list)->setHeaderLabels({Text(kIdsSignalSymbol), Text(kIdsSignalName)});
    (*list)->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The loop variable points at a member and changes on each pass. The handlers need their own
    // copy of the list pointer, which stays right after the loop.
    CCVListCtrl* self = *list;
    connect(self, &CStripedReportList::rightButtonDown, this, [this, self](QPoint point) {
      // The point is taken in the coordinates of the list's parent, while itemAt expects those of
      // the viewport. A click below the last row finds no item, gives row -1 and opens no menu.
      QTreeWidgetItem* item = self->itemAt(self->viewport()->mapFrom(self->parentWidget(), point));
      if (QMenu* menu = OpenRowMenu(self, item ? self->indexOfTopLevelItem(item) : -1))
        menu->popup(self->parentWidget()->mapToGlobal(point));
    });
    connect(self, &QTreeWidget::itemDoubleClicked, this,
            [this, self](QTreeWidgetItem* item) { OpenRow(self, self->indexOfTopLevelItem(item)); });
  }
  m_up->setObjectName(QStringLiteral("signalUp"));
  m_down->setObjectName(QStringLiteral("signalDown"));
  resize(std::max(width(), 520), std::max(height(), 420));
  // Must come before Layout, which returns at once while the flag is false. A resize event during
  // the setup above is ignored for the same reason.
  m_bInitialised = true;
  Layout();
}

QLabel* CStockSelectionDlg::Control(int id) const { return id >= 1818 && id <= 1821 ? m_labels[id - 1818] : nullptr; }

void CStockSelectionDlg::ClearLists() {
  if (!m_bInitialised) return;
  m_up->clear();
  m_down->clear();
}

void CStockSelectionDlg::ShowForGadget(QWidget* view) {
  if (!m_bInitialised) return;
  setVisible(view == m_owner && m_bEnabled);
}

void CStockSelectionDlg::StartDownloadTimer() { m_timer->start(kDownloadTimeoutMs); }

bool CStockSelectionDlg::IsDownloadTimerActive() const { return m_timer->isActive(); }

// Does not call QDialog::done, so its finished, accepted and rejected signals are not sent. With
// the flag cleared, ShowForGadget keeps the window hidden.
void CStockSelectionDlg::done(int result) {
  m_bEnabled = false;
  hide();
  setResult(result);
}

ESignalLoad CStockSelectionDlg::LoadSignalFile(const std::string& name) {
  CSignalList list;
  // The leading :: selects the free function; without it the name would mean this method.
  const ESignalLoad loaded = ::LoadSignalFile(name, SignalScrambleByte(), list);
  // A failed load changes nothing here: the old rows stay and a running timer goes on, so the wait
  // can still end in OnDownloadTimeOut.
  if (loaded != ESignalLoad::kLoaded) return loaded;
  Create();
  m_labels[1]->setText(UiText(list.date));
  ClearLists();
  for (const CSignalEntry& e : list.buys) m_up->AddRow({UiText(e.code), UiText(e.name)});
  for (const CSignalEntry& e : list.sells) m_down->AddRow({UiText(e.code), UiText(e.name)});
  m_labels[3]->setVisible(m_nDisclaimerMode == 1);
  m_bEnabled = true;
  show();
  // The awaited file is in, so the time-out must not overwrite the lists just filled.
  m_timer->stop();
  return loaded;
}

// Reuses the last label, 1821, for the message and empties the other three along with both lists,
// so no rows of an earlier file stand beside it.
void CStockSelectionDlg::OnDownloadTimeOut() {
  m_timer->stop();
  Create();
  for (int i = 0; i < 3; ++i) m_labels[i]->clear();
  m_labels[3]->setText(Text(kIdsSignalTimeOut));
  ClearLists();
  show();
}

// ---------------------------------------------------------------- lists

QMenu* CStockSelectionDlg::OpenRowMenu(CCVListCtrl* list, int row) {
  // Also covers the -1 of a click outside the rows. The remembered list and code are then left
  // unchanged.
  if (list == nullptr || row < 0 || row >= list->topLevelItemCount()) return nullptr;
  m_menuList = list;
  // Kept as a copy of the text, so the command still has its code if the rows are replaced while
  // the menu is open.
  m_selectedCode = list->topLevelItem(row)->text(0).toStdString();
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("signalMenu"));
  // The menu deletes itself once closed, so a caller must not keep the returned pointer.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const std::pair<int, const char*> items[] = {
      {kCmdViewChart, "View &Chart"}, {kCmdViewFullpage, "View &Fullpage"}, {kCmdAddToMonitor, "Add to &Monitor"}};
  for (const auto& [id, text] : items)
    connect(menu->addAction(QString::fromLatin1(text)), &QAction::triggered, this, [this, id = id] { OnCommand(id); });
  return menu;
}

// Walks up from the owner, itself included, to the nearest frame. Callers must expect null when
// there is none.
CCorvantiFrame* CStockSelectionDlg::ActiveFrame() const {
  for (QWidget* up = m_owner; up; up = up->parentWidget())
    if (auto* frame = qobject_cast<CCorvantiFrame*>(up)) return frame;
  return nullptr;
}

void CStockSelectionDlg::OnCommand(int id) {
  // An unset isOnline counts as offline. The command is then dropped and the remembered code
  // stays.
  if (!isOnline || !isOnline()) return;
  CCorvantiFrame* frame = ActiveFrame();
  switch (id) {
    case kCmdViewChart:
      if (!m_selectedCode.empty() && frame)
        frame->OpenChart(m_selectedCode, qobject_cast<CCorvantiView*>(m_owner), false);
      // The code serves one command and is cleared even if nothing could be opened.
      m_selectedCode.clear();
      break;
    case kCmdViewFullpage:
      if (!m_selectedCode.empty() && !m_strPageFile.empty() && frame)
        frame->OpenOptionPage(m_strPageFile, m_selectedCode);
      m_selectedCode.clear();
      break;
    // Works on the selected rows of the list the menu was opened on, not on m_selectedCode.
    case kCmdAddToMonitor: AddToMonitor(); break;
    default: break;
  }
}

void CStockSelectionDlg::AddToMonitor() {
  if (!m_menuList) return;
  std::vector<std::string> codes;
  int selected = 0;
  for (int row = 0; row < m_menuList->topLevelItemCount(); ++row)
    if (m_menuList->topLevelItem(row)->isSelected()) ++selected;
  if (selected == 0) return;
  // The selection is counted first so that the question comes before any code is collected.
  // Answering No opens nothing.
  if (selected > kMaxMonitorRows) {
    const QString question = QStringLiteral(
                                 "The selected items should not exceed  %1!\nClick YES to continue to process first "
                                 "%2\nitems,or click NO to cancel operation!")
                                 .arg(kMaxMonitorRows)
                                 .arg(kMaxMonitorRows);
    if (!GetPromptService().AskYesNo(this, windowTitle(), question)) return;
  }
  // Goes from the top down and stops at the limit, so with too many rows selected the uppermost
  // ones are taken.
  for (int row = 0; row < m_menuList->topLevelItemCount() && static_cast<int>(codes.size()) < kMaxMonitorRows; ++row)
    if (m_menuList->topLevelItem(row)->isSelected())
      codes.push_back(m_menuList->topLevelItem(row)->text(0).toStdString());
  if (CCorvantiFrame* frame = ActiveFrame()) frame->OpenMonitor(codes);
}

// Handles a double click and takes the code from the row itself, leaving the menu's m_selectedCode
// alone. Without a page file there is nothing to open.
void CStockSelectionDlg::OpenRow(CCVListCtrl* list, int row) {
  if (list == nullptr || row < 0 || row >= list->topLevelItemCount()) return;
  const std::string code = list->topLevelItem(row)->text(0).toStdString();
  if (code.empty() || m_strPageFile.empty()) return;
  if (CCorvantiFrame* frame = ActiveFrame()) frame->OpenOptionPage(m_strPageFile, code);
}

// ---------------------------------------------------------------- layout

void CStockSelectionDlg::Layout() {
  if (!m_bInitialised) return;
  const int cw = width(), ch = height();
  // 1818-1820 as one block, centred; 1821 on its own line.
  const int block = std::min(cw - 16, 40 + 90 + 330);
  const int left = std::max(8, (cw - block) / 2);
  m_labels[0]->setGeometry(left, 8, 40, 18);
  m_labels[1]->setGeometry(left + 40, 8, 90, 18);
  m_labels[2]->setGeometry(left + 130, 8, std::max(0, block - 130), 18);
  m_labels[3]->setGeometry(8, 28, cw - 16, 18);
  m_labels[3]->setAlignment(Qt::AlignHCenter);
  const int gap = 8;
  // At a width of 520 each list gets 248, with left edges at 8 and 264.
  const int listWidth = (cw - 16 - gap) / 2;
  const int top = 72;
  const int height = ch - top - 8;
  m_upTitle->setGeometry(8, 52, listWidth, 18);
  m_downTitle->setGeometry(8 + listWidth + gap, 52, listWidth, 18);
  m_upTitle->setAlignment(Qt::AlignHCenter);
  m_downTitle->setAlignment(Qt::AlignHCenter);
  // Keeps the second column's width above zero. In a smaller window the lists keep their last
  // geometry.
  if (listWidth > 72 && height > 72) {
    m_up->setGeometry(8, top, listWidth, height);
    m_down->setGeometry(8 + listWidth + gap, top, listWidth, height);
    for (CCVListCtrl* list : {m_up, m_down}) {
      list->setColumnWidth(0, 68);
      list->setColumnWidth(1, listWidth - 72);
    }
  }
  update();
}

void CStockSelectionDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Resizes that come before Create are filtered by the check inside Layout.
  Layout();
}
