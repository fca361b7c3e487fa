/*
 * Runs the editing of a page on behalf of its view: it makes the editor, does what the editor asks
 * of the window, and feeds it keys and clipboard data. Choices from the menu bar and the
 * right-click menu go back through the view's command methods instead of straight to the editor.
 * The layout is worked out from the site's language at each call, so PrepareEditing has to run
 * again after a layout switch to give the editor the right list. Changes to the outlines gather in
 * a region of their own, while changes to the page invalidate the whole view.
 */
#include "pages/fullpage/ui/fullpage_editing.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <algorithm>
#include <utility>

#include "pages/fullpage/page_file.h"
#include "pages/fullpage/ui/fullpage_edit.h"
#include "pages/fullpage/ui/fullpage_gadget_site.h"
#include "pages/fullpage/ui/fullpage_menu.h"
#include "pages/fullpage/ui/gadget_browser.h"
#include "pages/fullpage/ui/gadget_dc.h"
#include "pages/fullpage/ui/gadget_sheets.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_host.h"

namespace {

// There is no default label: the plain arrow and any value outside the enumeration both reach the
// return at the end.
Qt::CursorShape FullPageEditCursorShape(GadgetCursor cursor) {
  switch (cursor) {
    case GadgetCursor::kSizeNWSE: return Qt::SizeFDiagCursor;
    case GadgetCursor::kSizeNS: return Qt::SizeVerCursor;
    case GadgetCursor::kSizeNESW: return Qt::SizeBDiagCursor;
    case GadgetCursor::kSizeWE: return Qt::SizeHorCursor;
    case GadgetCursor::kSizeAll: return Qt::SizeAllCursor;
    case GadgetCursor::kCross: return Qt::CrossCursor;
    case GadgetCursor::kArrow: break;
  }
  return Qt::ArrowCursor;
}

// QRect takes an origin and a size, not two corners. A rectangle with left 10 and width 20
// therefore has right() 29, not 30.
QRect FullPageEditQRect(const CGadgetRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

constexpr int kCmdGridSettings = CFullPageMenu::kCmdGridSettings;
constexpr int kCmdColours = CFullPageMenu::kCmdColours;
constexpr int kCmdFonts = CFullPageMenu::kCmdFonts;
constexpr int kCmdProperties = CFullPageMenu::kCmdProperties;

}  // namespace

CFullPageEditing::CFullPageEditing(CCorvantiView& view, CFullPageGadgetSite& site,
                                   const std::unique_ptr<CFullPage>& page, const bool& editMode)
    : m_view(view), m_site(site), m_page(page), m_editMode(editMode) {}

CFullPageEditing::~CFullPageEditing() {
  // The edit menu lives in the main window's menu bar.
  delete m_editMenu;
}

int CFullPageEditing::CurrentLayout() const { return LayoutOfLanguage(m_site.GetLanguage()); }

void CFullPageEditing::SetCursor(GadgetCursor cursor) { m_view.setCursor(FullPageEditCursorShape(cursor)); }

void CFullPageEditing::RepaintOverlay(const CGadgetRect& device) {
  const QRect area = FullPageEditQRect(device);
  // update() only schedules a paint, so several calls can come before the next one. The region
  // unites their rectangles until ClearOverlayRegion empties it.
  m_overlayRegion += area;
  m_view.update(area);
}

void CFullPageEditing::RepaintPage() { m_site.InvalidateView(); }

void CFullPageEditing::EditProperties(CGadgetObj& primary, const std::vector<CGadgetObj*>* list) {
  // Only a sheet that returns true marks the page as modified; the repaint follows either way.
  if (RunGadgetPropertySheet(&m_view, primary, list, m_site.GetLanguage())) m_site.SetModified();
  m_site.InvalidateView();
}

// The editor is made once and kept, so its pointer stays valid across later calls. Its list is set
// again each time, as the address of the current layout's objects. The page has to exist before
// this is called.
void CFullPageEditing::PrepareEditing() {
  if (!m_editor) m_editor = std::make_unique<CGadgetEditor>(m_site, *this);
  m_editor->PrepareEditing();
  m_editor->SetObjects(&m_page->objects[CurrentLayout()]);
}

namespace {

// The Edit menu the main menu bar gets while a page is edited (no embedded
// objects on this platform).
struct CFullPageEditEntry {
  // Becomes the action's data, from which the triggered handler reads the command; 0 in a
  // separator row.
  int id;
  const char* text;
};
using View = CFullPageEditing;
// A row holds the label and, after a tab, the shortcut. A null text makes a separator.
constexpr CFullPageEditEntry kFullPageEditEntries[] = {
    {View::kCmdMenuUndo, "&Undo\tCtrl+Z"},
    {View::kCmdMenuRedo, "&Redo\tCtrl+Y"},
    {0, nullptr},
    {View::kCmdMenuCut, "Cu&t\tCtrl+X"},
    {View::kCmdMenuCopy, "&Copy\tCtrl+C"},
    {View::kCmdMenuPaste, "&Paste\tCtrl+V"},
    {0, nullptr},
    {kCmdEditBrowse, "&Browse"},
};

}  // namespace

void CFullPageEditing::ShowMainEditMenu(bool show) {
  if (!show) {
    // The member is cleared before the menu is deleted, so hiding twice is harmless and a later
    // show builds a new menu. Deleting the menu also takes it out of the menu bar.
    delete std::exchange(m_editMenu, nullptr);
    return;
  }
  auto* mainWindow = qobject_cast<QMainWindow*>(m_view.window());
  // A second show keeps the menu already there. A view whose window is not a QMainWindow gets no
  // menu, and the editing goes on without it.
  if (mainWindow == nullptr || m_editMenu != nullptr) return;
  m_editMenu = new QMenu(QStringLiteral("&Edit"), mainWindow->menuBar());
  for (const CFullPageEditEntry& entry : kFullPageEditEntries) {
    if (entry.text == nullptr) {
      m_editMenu->addSeparator();
      continue;
    }
    // "&Undo\tCtrl+Z" gives the label "&Undo" and the shortcut Ctrl+Z; "&Browse" gives a single
    // part and so no shortcut.
    const QStringList parts = QString::fromLatin1(entry.text).split(QLatin1Char('\t'));
    QAction* action = m_editMenu->addAction(parts.front());
    if (parts.size() > 1) action->setShortcut(QKeySequence(parts.back()));
    action->setData(entry.id);
  }
  // The view as context object ends the connection when the view is destroyed. A command the view
  // does not handle is named in the status bar without its mnemonic mark, as in "Undo: not
  // available".
  QObject::connect(m_editMenu, &QMenu::triggered, &m_view, [this](QAction* action) {
    const int id = action->data().toInt();
    if (!m_view.OnCommand(id))
      m_view.SetStatusText(UiBytes(action->text().remove(QLatin1Char('&'))) + ": not available");
  });
  const QList<QAction*> bar = mainWindow->menuBar()->actions();
  // The menu goes in before the second entry: with File and View in the bar the order becomes
  // File, Edit, View. With fewer than two entries the null position appends it.
  mainWindow->menuBar()->insertMenu(bar.size() > 1 ? bar.at(1) : nullptr, m_editMenu);
}

void CFullPageEditing::RefreshEditBar() {
  // Does nothing outside layout editing, so it cannot bring the bar up on a page that is only
  // shown.
  if (m_view.HasEditingLayoutObjects()) m_view.ViewHost().ShowGadgetBar(m_view, true);
}

void CFullPageEditing::ShowEditMenu(const QPoint& client, const QPoint& global) {
  if (!m_view.HasEditingLayoutObjects() || !m_editor) return;
  CGadgetObj* object = m_editor->ObjectAt(m_editor->DeviceToPagePoint({client.x(), client.y()}));
  // A right click on an object already selected keeps the whole selection, so that the menu's
  // commands apply to all of it.
  if (object != nullptr && !m_editor->IsObjectSelected(object)) {
    m_editor->SelectLayoutObject(object, false);
    // Painted at once and not merely scheduled, so that the new selection is visible before the
    // menu opens over it.
    m_view.repaint();
  }
  static const struct {
    int id;
    const char* text;
  } kItems[] = {{kCmdGadgetSettings, "Gadget Settings"},
                {kCmdGridSettings, "Grid Settings"},
                {kCmdPageProperty, "Page Property"},
                {0, nullptr},
                {kCmdColours, "Colours"},
                {kCmdFonts, "Fonts"},
                {kCmdProperties, "Properties"},
                {0, nullptr},
                {kCmdMoveToFront, "Move To Front"},
                {kCmdMoveToBack, "Move To Back"},
                {kCmdMoveForward, "Move Forward"},
                {kCmdMoveBack, "Move Back"},
                {0, nullptr},
                {kCmdEditCopy, "Copy"},
                {kCmdEditPaste, "Paste"},
                {kCmdEditBrowse, "Browse"},
                {kCmdEditDelete, "Delete"}};
  QMenu menu(&m_view);
  for (const auto& item : kItems) {
    if (item.id == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString::fromLatin1(item.text));
    action->setData(item.id);
    // The same test that serves the view's other commands, so this menu needs no rules of its own.
    action->setEnabled(m_view.IsViewCommandEnabled(item.id));
  }
  QAction* chosen = m_view.ViewHost().ExecMenu(menu, global);
  // Nothing is chosen when the menu is dismissed, and then nothing runs.
  if (chosen != nullptr) m_view.OnViewCommand(chosen->data().toInt());
}

void CFullPageEditing::EditPageProperties() {
  const int layout = CurrentLayout();
  // The sheet works on this copy, so returning early after a cancelled sheet leaves the page as it
  // was.
  CPageSheetValues values;
  values.title = m_page->texts[layout].title;
  values.market = m_page->texts[layout].market;
  values.description = m_page->texts[layout].description;
  // The sheet's sizes are unsigned. Without the lower bound of 0, a stored width of -5 would turn
  // into 4294967291.
  values.width = static_cast<uint32_t>(std::max(0, m_page->pageSize[layout].cx));
  values.height = static_cast<uint32_t>(std::max(0, m_page->pageSize[layout].cy));
  values.preset = m_page->sizePreset[layout];
  values.color = m_page->backColor[layout];
  values.showBroker = m_page->showBroker[layout] != 0;
  if (!RunPagePropertySheet(&m_view, values)) return;
  m_page->texts[layout].title = values.title;
  m_page->texts[layout].market = values.market;
  m_page->texts[layout].description = values.description;
  m_page->pageSize[layout] = {static_cast<int32_t>(values.width), static_cast<int32_t>(values.height)};
  m_page->sizePreset[layout] = values.preset;
  m_page->backColor[layout] = values.color;
  m_page->showBroker[layout] = values.showBroker ? 1 : 0;
  // The page draws by the current flag, which has to follow the layout's own flag just written.
  m_page->showBrokerCurrent = m_page->showBroker[layout];
  for (auto& object : m_page->objects[CurrentLayout()]) object->SetOwner(&m_site);
  m_site.InvalidateView();
}

void CFullPageEditing::CopySelection() {
  if (!m_editor) return;
  const std::string blob = m_editor->CopySelection();
  // With nothing to copy, the clipboard keeps what it held.
  if (blob.empty()) return;
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kGadgetClipboardType),
                QByteArray(blob.data(), static_cast<qsizetype>(blob.size())));
  // The clipboard takes ownership of the data object, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
}

void CFullPageEditing::PasteObjects() {
  if (!m_editor) return;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  QByteArray bytes;
  if (data != nullptr) bytes = data->data(QString::fromLatin1(kGadgetClipboardType));
  // The clipboard is filled by other programs too: a blob past any real
  // page is refused whole.
  if (static_cast<size_t>(bytes.size()) > kGadgetClipboardLimit) {
    // The limit is 16 shifted left by 20 bits, or 16777216 bytes; a blob of exactly that size
    // still passes. A refused one is emptied, so the editor is called with no bytes at all.
    m_view.SetStatusText("The clipboard's layout objects are too large to paste.");
    bytes.clear();
  }
  // Built with an explicit length, so that zero bytes inside the blob do not cut it short.
  m_editor->PasteObjects(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

bool CFullPageEditing::OnEditKey(QKeyEvent* event) {
  if (!m_editor) return false;
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  if (event->matches(QKeySequence::Undo)) {
    m_editor->OnEditUndo();
  } else if (event->matches(QKeySequence::Redo) ||
             (event->key() == Qt::Key_Y && (event->modifiers() & Qt::ControlModifier))) {
    // Ctrl+Y is tested by itself as well, because the standard redo keys differ between platforms.
    m_editor->OnEditRedo();
  } else if (event->matches(QKeySequence::Copy)) {
    CopySelection();
  } else if (event->matches(QKeySequence::Cut)) {
    CopySelection();
    m_editor->DeleteSelection();
  } else if (event->matches(QKeySequence::Paste)) {
    PasteObjects();
  } else if (event->matches(QKeySequence::SelectAll)) {
    m_editor->SelectAllObjects();
  } else if (event->key() == Qt::Key_Delete) {
    m_editor->DeleteSelection();
  } else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right || event->key() == Qt::Key_Up ||
             event->key() == Qt::Key_Down) {
    const NudgeKey key = event->key() == Qt::Key_Left    ? NudgeKey::kLeft
                         : event->key() == Qt::Key_Right ? NudgeKey::kRight
                         : event->key() == Qt::Key_Up    ? NudgeKey::kUp
                                                         : NudgeKey::kDown;
    m_editor->NudgeSelection(key, shift);
  } else {
    // Leaves before the event is accepted and the bar refreshed, so the caller can handle the key
    // in its own way.
    return false;
  }
  event->accept();
  RefreshEditBar();
  return true;
}

void CFullPageEditing::DrawEditOverlay(QPainter& painter) {
  // The editor is used without a null check, so PrepareEditing has to have run before the overlay
  // is drawn.
  CQtGadgetDC dc(painter, m_site.GetLanguage());
  dc.SetPen(1, 0);
  const auto& selection = m_editor->Selection();
  // The last object of the selection gets a tracker of its own kind: with three selected the
  // values passed are 0, 0 and 1.
  for (const CGadgetObj* object : selection) object->DrawTracker(dc, object == selection.back() ? 1 : 0);
  QPen dotted(Qt::black, 1, Qt::DotLine);
  painter.setPen(dotted);
  painter.setBrush(Qt::NoBrush);
  for (auto kind : {CGadgetEditor::Outline::kBand, CGadgetEditor::Outline::kMove, CGadgetEditor::Outline::kSize})
    for (const CGadgetRect& r : m_editor->Outlines(kind)) painter.drawRect(r.left, r.top, r.Width(), r.Height());
}

void CFullPageEditing::SetShowGrid(bool on) {
  m_page->showGrid = on ? 1 : 0;
  m_site.InvalidateView();
}

bool CFullPageEditing::IsBrowseEnabled() const {
  if (!m_editMode) return false;
  // An object page is judged by the list of its current layout, any other page by the gadgets it
  // shows; an empty list leaves nothing to browse.
  if (m_page->IsObjectPage()) return !m_page->objects[CurrentLayout()].empty();
  return !m_site.GetShownGadgets().empty();
}

void CFullPageEditing::ShowObjectBrowser() {
  if (m_page->IsObjectPage()) {
    // The dialog gets bare pointers while the page keeps ownership, so the objects have to outlive
    // the modal loop.
    std::vector<CGadgetObj*> objects;
    for (const auto& object : m_page->objects[CurrentLayout()]) objects.push_back(object.get());
    CGadgetBrowserDlg dialog(objects, m_view.window());
    dialog.exec();
    return;
  }
  CGadgetBrowserDlg dialog(m_site.GetShownGadgets(), m_view.window());
  dialog.exec();
}
