/*
 * Keeps study notices in a list that other threads may add to and mirrors them as tree rows on the
 * window's own thread. Create must run first: it builds the list control, then opens the notice
 * list and registers the window as the alert sink. AddAlert stores the notice and has SyncRows
 * insert the missing rows at the top, so a row's index is also the notice's index. A double click
 * uses that index to get the view id back, and the view is then looked up by a property set on its
 * widget.
 */
#include "shell/ui/alerts/alert_center_wnd.h"

#include <QtCore/QMetaObject>
#include <QtCore/QThread>
#include <QtCore/QVariant>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/controls/ui/striped_lists.h"
#include "shell/ui/split/split_ex_wnd.h"

namespace {

enum : int {
  IDS_ALERT_CENTER = 33780,    // "Study's Minder Center"
  IDS_ALERT_TIME = 33781,      // "Timestamp"
  IDS_ALERT_SYMBOL = 16583,    // "Symbol"
  IDS_ALERT_DESCRIPT = 33782,  // "Description"
  IDS_ALERT_CONTENT = 33783,   // "Content"
};

// Dynamic property that carries a view's alert id; ViewAlertId writes it and
// ActivateViewInActiveFrame searches for it, so both must use this one name.
constexpr const char* kViewIdProperty = "cvAlertViewId";
constexpr const char* kCannotJump = "Can not jump to view, maybe view was deleted.";

}  // namespace

void RegisterAlertStrings() {
  // One literal below is split before its "e" because a hex escape takes in every hex digit that
  // follows it; joined, the two would be read as one escape.
  static const CResString kTexts[] = {
      {IDS_ALERT_CENTER, "Study's Minder Center", "\xA4\xC0\xAAR\xAB\xFC\xBC\xD0\xB4\xA3\xA5\xDC\xA4\xA4\xA4\xDF",
       "\xB7\xD6\xCE\xF6\xD6\xB8\xB1\xEA\xCC\xE1\xCA\xBE\xD6\xD0\xD0\xC4"},
      {IDS_ALERT_TIME, "Timestamp", "\xAE\xC9\xB6\xA1", "\xCA\xB1\xBC\xE4"},
      {IDS_ALERT_SYMBOL, "Symbol", "\xA5N\xB8\xB9", "\xB4\xFA\xBA\xC5"},
      {IDS_ALERT_DESCRIPT, "Description", "\xB4y\xADz", "\xC3\xE8\xCA\xF6"},
      {IDS_ALERT_CONTENT, "Content",
       "\xA4\xBA\xAE"
       "e",
       "\xC4\xDA\xC8\xDD"},
  };
  RegisterStrings(kTexts);
}

CAlertCenterWnd::CAlertCenterWnd() {
  RegisterAlertStrings();
  setObjectName(QStringLiteral("AlertCenterWnd"));
}

CAlertCenterWnd::~CAlertCenterWnd() {
  // Notices are refused first, while the window is still the sink. The sink is then cleared only
  // if it is still this window, so one registered later stays in place.
  m_list.SetAccepting(false);
  if (GetAlertSink() == this) SetAlertSink(nullptr);
}

void CAlertCenterWnd::Create(QWidget* parent) {
  if (IsCreated()) return;
  // A tool window over the main window stands in for the child window with
  // a caption: it keeps above its owner and moves with the desktop's rules.
  setParent(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint);
  // A tool window is placed in screen co-ordinates, so the point 60 pixels below the parent's top
  // is mapped first.
  const QPoint origin = parent ? parent->mapToGlobal(QPoint(0, 60)) : QPoint(0, 60);
  setGeometry(origin.x(), origin.y(), 740, 360);

  m_pListCtrl = new CCVListCtrl(this);
  m_pListCtrl->setObjectName(QStringLiteral("AlertList%1").arg(kListId));
  m_pListCtrl->setColumnCount(4);
  m_pListCtrl->setRootIsDecorated(false);
  m_pListCtrl->setUniformRowHeights(true);
  m_pListCtrl->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pListCtrl->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_pListCtrl->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_pListCtrl->header()->setStretchLastSection(false);
  m_pListCtrl->setColumnWidth(0, 60);
  m_pListCtrl->setColumnWidth(1, 120);
  m_pListCtrl->setColumnWidth(2, 200);
  // The first three columns take 60 + 120 + 200 = 380 pixels, which leaves 360 here. Stretching of
  // the last section is off, so this width holds.
  m_pListCtrl->setColumnWidth(3, 740 - 380);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pListCtrl);
  connect(m_pListCtrl, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { OnDblClk(m_pListCtrl->indexOfTopLevelItem(item)); });
  ApplyTexts();

  // Comes after the list control and its captions exist, since a notice may arrive as soon as the
  // sink is set. It also makes IsCreated true, which turns a second Create into a no-op.
  m_list.SetAccepting(true);
  SetAlertSink(this);
  raise();
  hide();
}

void CAlertCenterWnd::ApplyTexts() {
  // The constructor registered every text used here.
  setWindowTitle(ResText(IDS_ALERT_CENTER));
  if (m_pListCtrl)
    m_pListCtrl->setHeaderLabels(
        {ResText(IDS_ALERT_TIME), ResText(IDS_ALERT_SYMBOL), ResText(IDS_ALERT_DESCRIPT), ResText(IDS_ALERT_CONTENT)});
}

// Returns 0 for no view, the value ActivateViewInActiveFrame refuses. The const_cast is needed
// because the first call stores the new id on the widget; later calls return the same one.
uint64_t CAlertCenterWnd::ViewAlertId(const QWidget* view) {
  if (!view) return 0;
  const QVariant id = view->property(kViewIdProperty);
  if (id.isValid()) return id.toULongLong();
  const uint64_t fresh = NextAlertViewId();
  const_cast<QWidget*>(view)->setProperty(kViewIdProperty, QVariant::fromValue<qulonglong>(fresh));
  return fresh;
}

bool CAlertCenterWnd::AddAlert(const std::string& symbol, const std::string& description, const std::string& content,
                               const QWidget* view) {
  return AddAlert(symbol, description, content, ViewAlertId(view));
}

bool CAlertCenterWnd::AddAlert(const std::string& symbol, const std::string& description, const std::string& content,
                               uint64_t viewId) {
  // An id of 0 from the list means the notice was not taken, so no row is asked for.
  if (m_list.Add(symbol.c_str(), description.c_str(), content.c_str(), viewId) == 0) return false;
  // A study on another thread only queues; the rows are made on ours.
  if (QThread::currentThread() == thread())
    SyncRows();
  else
    QMetaObject::invokeMethod(this, "SyncRows", Qt::QueuedConnection);
  return true;
}

// Works from the difference between notices and rows, not from a single notice. When several
// queued calls are waiting, the first can insert all the rows and the others then find nothing
// new.
void CAlertCenterWnd::SyncRows() {
  if (!m_pListCtrl) return;
  const int count = m_list.GetCount();
  // With 3 rows and 5 notices this is 2: notice 1 goes in at the top, then notice 0 above it, so
  // the newest ends in row 0.
  const int fresh = count - m_nRows;
  // Notices 0 .. fresh-1 are the new ones; the oldest of them goes in first.
  for (int index = fresh - 1; index >= 0; --index) {
    CAlertEntry entry;
    if (!m_list.GetEntry(index, entry)) continue;
    auto* item = new QTreeWidgetItem(
        {UiText(entry.time), UiText(entry.symbol), UiText(entry.description), UiText(entry.content)});
    m_pListCtrl->insertTopLevelItem(0, item);
  }
  if (fresh > 0) m_nRows = count;
  m_pListCtrl->viewport()->update();
}

void CAlertCenterWnd::Show() {
  // Renews the title and column captions only; rows already made keep the text they were inserted
  // with.
  ApplyTexts();
  show();
  raise();
}

void CAlertCenterWnd::OnDblClk(int index) {
  // The index is -1 when the clicked item is not a top-level row, and that is turned away here
  // too.
  if (index < 0 || index >= m_list.GetCount()) return;
  QWidget* mainWindow = parentWidget();
  const auto activate = [mainWindow](uint64_t viewId) { return ActivateViewInActiveFrame(mainWindow, viewId); };
  if (m_list.Jump(index, activate) == CAlertList::EJump::kViewGone)
    GetPromptService().ShowMessage(this, QString::fromLatin1(kCannotJump), EPromptIcon::kInformation);
}

bool CAlertCenterWnd::ActivateViewInActiveFrame(QWidget* mainWindow, uint64_t viewId) {
  if (!mainWindow || viewId == 0) return false;
  // Only the current sub-window is searched, so a view living in another frame counts as not found
  // and the user gets the message.
  auto* area = mainWindow->findChild<QMdiArea*>();
  QMdiSubWindow* sub = area ? area->currentSubWindow() : nullptr;
  QWidget* frame = sub ? sub->widget() : nullptr;
  if (!frame) return false;
  QWidget* view = nullptr;
  for (QWidget* candidate : frame->findChildren<QWidget*>()) {
    // Reads the property directly instead of calling ViewAlertId, which would give an id to every
    // widget it passed.
    const QVariant id = candidate->property(kViewIdProperty);
    if (id.isValid() && id.toULongLong() == viewId) {
      view = candidate;
      break;
    }
  }
  if (!view) return false;
  // The outermost splitter holding the view is the tab's tree.
  QWidget* tree = nullptr;
  // There is no break, so each splitter found further up replaces the one before and the outermost
  // remains.
  for (QWidget* up = view->parentWidget(); up && up != frame; up = up->parentWidget())
    if (qobject_cast<CSplitExWnd*>(up)) tree = up;
  for (QWidget* page = tree ? tree : view; page && page != frame; page = page->parentWidget()) {
    // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
    // grandparent. The climb ends at the first one that knows the page; a view outside any tab
    // simply changes no tab.
    auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr);
    if (tabs && tabs->indexOf(page) >= 0) {
      tabs->setCurrentWidget(page);
      break;
    }
  }
  area->setActiveSubWindow(sub);
  // Focus is set last, when the view's tab is already the current page and its frame has been
  // activated.
  view->setFocus(Qt::OtherFocusReason);
  return true;
}

void CAlertCenterWnd::closeEvent(QCloseEvent* event) {
  // Closing only hides: the notices stay for the next Show.
  event->ignore();
  // The notice list still accepts and the window stays the sink, so rows go on being added while
  // it is hidden.
  hide();
}
