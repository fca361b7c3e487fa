#include "pages/fullpage/ui/fullpage_edit.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <utility>

#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/ui/fullpage_menu.h"
#include "pages/fullpage/ui/fullpage_run_mouse.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage/ui/gadget_dc.h"
#include "pages/fullpage/ui/gadget_sheets.h"
#include "pages/fullpage/view_objects.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/frame/draw_tool_bar.h"
#include "shell/ui/view/view_host.h"

namespace {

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

QRect FullPageEditQRect(const CGadgetRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

unsigned GadgetMouseFlags(Qt::KeyboardModifiers modifiers) {
  unsigned flags = 0;
  if (modifiers & Qt::ShiftModifier) flags |= kGadgetKeyShift;
  if (modifiers & Qt::ControlModifier) flags |= kGadgetKeyCtrl;
  return flags;
}

void CFullPageEditSurface::SetCursor(GadgetCursor cursor) { m_view.setCursor(FullPageEditCursorShape(cursor)); }

void CFullPageEditSurface::RepaintOverlay(const CGadgetRect& device) {
  const QRect area = FullPageEditQRect(device);
  m_view.m_overlayRegion += area;
  m_view.update(area);
}

void CFullPageEditSurface::RepaintPage() { m_view.m_site->InvalidateView(); }

void CFullPageEditSurface::EditProperties(CGadgetObj& primary, const std::vector<CGadgetObj*>* list) {
  if (RunGadgetPropertySheet(&m_view, primary, list, m_view.m_nLanguage)) m_view.m_site->SetModified();
  m_view.m_site->InvalidateView();
}

// ---- the view's editing ----

void CCorvantiViewFullpage::PrepareEditing() {
  if (!m_editSurface) m_editSurface = std::make_unique<CFullPageEditSurface>(*this);
  if (!m_editor) m_editor = std::make_unique<CGadgetEditor>(*m_site, *m_editSurface);
  m_editor->PrepareEditing();
  m_editor->SetObjects(&CurrentObjects());
}

namespace {

// The Edit menu the main menu bar gets while a page is edited (no embedded
// objects on this platform).
struct CFullPageEditEntry {
  int id;
  const char* text;
};
using View = CCorvantiViewFullpage;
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

void CCorvantiViewFullpage::OnCommandEditMode() {
  // Only an object page that has its tab to itself is laid out in place.
  const bool sharesTab = GetOutermostSplitter() != nullptr && !IsSinglePane();
  if (!m_bEditMode && (!m_page->IsObjectPage() || sharesTab)) {
    SetStatusText(m_page->IsObjectPage() ? "A full page is edited only when it has its tab to itself."
                                         : "This full page has no layout objects to edit.");
    return;
  }
  m_site->SetSymbolEntryGadget(nullptr);
  m_bEditMode = !m_bEditMode;
  if (m_bEditMode) {
    ShowMainEditMenu(true);
    // The page is laid out still: no live data while it is edited, and at
    // its own size.
    OnOffline();
    if (m_page->zoomStep != 0 || GetViewMode() == 0) {
      m_nViewMode = 1;
      m_page->zoomStep = 0;
      m_page->zoomPercent = 100;
      FitScrollSizes();
    }
    m_page->layoutEdited = m_nLanguage == 1 ? 1 : 0;
    PrepareEditing();
  } else {
    ShowMainEditMenu(false);
    if (m_editor) m_editor->EndEditing();
    // The page shows the layout of the interface language again.
    ApplyLanguage();
    setCursor(Qt::ArrowCursor);
    m_nViewMode = 0;
    SetViewModeFull();
    if (IsConnected()) OnOnline();
  }
  GetViewHost().ShowGadgetBar(*this, m_bEditMode);
  m_site->InvalidateView();
}

void CCorvantiViewFullpage::ShowMainEditMenu(bool show) {
  if (!show) {
    delete std::exchange(m_editMenu, nullptr);
    return;
  }
  auto* mainWindow = qobject_cast<QMainWindow*>(window());
  if (mainWindow == nullptr || m_editMenu != nullptr) return;
  m_editMenu = new QMenu(QStringLiteral("&Edit"), mainWindow->menuBar());
  for (const CFullPageEditEntry& entry : kFullPageEditEntries) {
    if (entry.text == nullptr) {
      m_editMenu->addSeparator();
      continue;
    }
    const QStringList parts = QString::fromLatin1(entry.text).split(QLatin1Char('\t'));
    QAction* action = m_editMenu->addAction(parts.front());
    if (parts.size() > 1) action->setShortcut(QKeySequence(parts.back()));
    action->setData(entry.id);
  }
  connect(m_editMenu, &QMenu::triggered, this, [this](QAction* action) {
    const int id = action->data().toInt();
    if (!OnCommand(id)) SetStatusText(UiBytes(action->text().remove(QLatin1Char('&'))) + ": not available");
  });
  const QList<QAction*> bar = mainWindow->menuBar()->actions();
  mainWindow->menuBar()->insertMenu(bar.size() > 1 ? bar.at(1) : nullptr, m_editMenu);
}

void CCorvantiViewFullpage::RefreshEditBar() {
  if (HasEditingLayoutObjects()) GetViewHost().ShowGadgetBar(*this, true);
}

bool CCorvantiViewFullpage::IsViewCommandEnabled(int id) const {
  bool known = false;
  if (const bool on = m_menu->IsCommandEnabled(id, known); known) return on;
  if (id == kCmdEditBrowse) return IsBrowseEnabled();
  // Always on: where a page cannot be edited the status bar says why.
  if (id == kCmdAllowEditing) return true;
  if (id < kCmdEditSelectGadget || id > kCmdEditDelete) return true;
  if (!HasEditingLayoutObjects() || !m_editor) return false;
  switch (id) {
    // The Chinese layout is edited through the interface language until
    // the layout switch of the view's protocol lands.
    case kCmdEditLanguage: return false;
    case kCmdEditGrid:
    case kCmdPageProperty: return true;
    case kCmdEditPaste: {
      const QMimeData* data = QGuiApplication::clipboard()->mimeData();
      return data != nullptr && data->hasFormat(QString::fromLatin1(kGadgetClipboardType));
    }
    case kCmdEditSelectGadget:
    case kCmdEditSelectDrawTool:
    case kCmdEditFormatBrush: return true;
    default: break;
  }
  // Commands without an action here stay disabled rather than do nothing.
  if (id == kCmdEditCopy) return !m_editor->Selection().empty();
  static constexpr int kRun[] = {kCmdEditSymbol,  kCmdEditItem,    kCmdEditStatic,     kCmdAlignLeft,   kCmdAlignRight,
                                 kCmdAlignTop,    kCmdAlignBottom, kCmdSpaceAcross,    kCmdSpaceDown,   kCmdSameWidth,
                                 kCmdSameHeight,  kCmdSameSize,    kCmdGadgetSettings, kCmdMoveToFront, kCmdMoveToBack,
                                 kCmdMoveForward, kCmdMoveBack,    kCmdEditDelete,     kCmdEditView,    kCmdEditButton,
                                 kCmdEditList};
  for (int run : kRun)
    if (run == id) return m_editor->IsCommandEnabled(id);
  return false;
}

bool CCorvantiViewFullpage::IsViewCommandChecked(int id) const {
  bool known = false;
  if (const bool on = m_menu->IsCommandChecked(id, known); known) return on;
  if (id == kCmdAllowEditing) return m_bEditMode;
  if (!m_editor || !m_bEditMode) return false;
  if (id == kCmdEditGrid) return m_page->showGrid != 0;
  if (id == kCmdEditLanguage) return CurrentLayout() == kLayoutChinese;
  return m_editor->IsCommandChecked(id);
}

bool CCorvantiViewFullpage::OnViewCommand(int id) {
  bool known = false;
  if (const bool done = m_menu->RunCommand(id, known); known) return done;
  if (id == kCmdEditBrowse) {
    if (IsBrowseEnabled()) ShowObjectBrowser();
    return true;
  }
  if (id == kCmdAllowEditing) {
    OnCommandEditMode();
    return true;
  }
  if (id == kCmdFilePrint) {
    OnFilePrint();
    return true;
  }
  if (id >= kCmdMenuCopy && id <= kCmdMenuRedo) {
    if (!HasEditingLayoutObjects() || !m_editor) return false;
    switch (id) {
      case kCmdMenuUndo: m_editor->OnEditUndo(); break;
      case kCmdMenuRedo: m_editor->OnEditRedo(); break;
      case kCmdMenuCopy: CopySelection(); break;
      case kCmdMenuCut:
        CopySelection();
        m_editor->DeleteSelection();
        break;
      case kCmdMenuPaste: PasteObjects(); break;
      default: return false;
    }
    RefreshEditBar();
    return true;
  }
  if (id < kCmdEditSelectGadget || id > kCmdEditDelete || !HasEditingLayoutObjects() || !m_editor) return false;
  switch (id) {
    case kCmdEditGrid: SetShowGrid(m_page->showGrid == 0); return true;
    case kCmdPageProperty: EditPageProperties(); return true;
    case kCmdEditCopy: CopySelection(); return true;
    case kCmdEditPaste: PasteObjects(); return true;
    case kCmdEditSelectDrawTool:
      m_editor->RunCommand(id);
      m_site->InvalidateView();
      return true;
    default: {
      const bool ran = m_editor->RunCommand(id);
      RefreshEditBar();
      return ran;
    }
  }
}

void CCorvantiViewFullpage::ShowEditMenu(const QPoint& client, const QPoint& global) {
  if (!HasEditingLayoutObjects() || !m_editor) return;
  CGadgetObj* object = m_editor->ObjectAt(m_editor->DeviceToPagePoint({client.x(), client.y()}));
  if (object != nullptr && !m_editor->IsObjectSelected(object)) {
    m_editor->SelectLayoutObject(object, false);
    repaint();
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
  QMenu menu(this);
  for (const auto& item : kItems) {
    if (item.id == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString::fromLatin1(item.text));
    action->setData(item.id);
    action->setEnabled(IsViewCommandEnabled(item.id));
  }
  QAction* chosen = GetViewHost().ExecMenu(menu, global);
  if (chosen != nullptr) OnViewCommand(chosen->data().toInt());
}

void CCorvantiViewFullpage::EditPageProperties() {
  const int layout = CurrentLayout();
  CPageSheetValues values;
  values.title = m_page->texts[layout].title;
  values.market = m_page->texts[layout].market;
  values.description = m_page->texts[layout].description;
  values.width = static_cast<uint32_t>(std::max(0, m_page->pageSize[layout].cx));
  values.height = static_cast<uint32_t>(std::max(0, m_page->pageSize[layout].cy));
  values.preset = m_page->sizePreset[layout];
  values.color = m_page->backColor[layout];
  values.showBroker = m_page->showBroker[layout] != 0;
  if (!RunPagePropertySheet(this, values)) return;
  m_page->texts[layout].title = values.title;
  m_page->texts[layout].market = values.market;
  m_page->texts[layout].description = values.description;
  m_page->pageSize[layout] = {static_cast<int32_t>(values.width), static_cast<int32_t>(values.height)};
  m_page->sizePreset[layout] = values.preset;
  m_page->backColor[layout] = values.color;
  m_page->showBroker[layout] = values.showBroker ? 1 : 0;
  m_page->showBrokerCurrent = m_page->showBroker[layout];
  for (auto& object : CurrentObjects()) object->SetOwner(m_site.get());
  m_site->InvalidateView();
}

void CCorvantiViewFullpage::CopySelection() {
  if (!m_editor) return;
  const std::string blob = m_editor->CopySelection();
  if (blob.empty()) return;
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kGadgetClipboardType),
                QByteArray(blob.data(), static_cast<qsizetype>(blob.size())));
  QGuiApplication::clipboard()->setMimeData(data);
}

void CCorvantiViewFullpage::PasteObjects() {
  if (!m_editor) return;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  QByteArray bytes;
  if (data != nullptr) bytes = data->data(QString::fromLatin1(kGadgetClipboardType));
  // The clipboard is filled by other programs too: a blob past any real
  // page is refused whole.
  if (static_cast<size_t>(bytes.size()) > kGadgetClipboardLimit) {
    SetStatusText("The clipboard's layout objects are too large to paste.");
    bytes.clear();
  }
  m_editor->PasteObjects(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

bool CCorvantiViewFullpage::OnEditKey(QKeyEvent* event) {
  if (!m_editor) return false;
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  if (event->matches(QKeySequence::Undo)) {
    m_editor->OnEditUndo();
  } else if (event->matches(QKeySequence::Redo) ||
             (event->key() == Qt::Key_Y && (event->modifiers() & Qt::ControlModifier))) {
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
    return false;
  }
  event->accept();
  RefreshEditBar();
  return true;
}

void CCorvantiViewFullpage::mouseReleaseEvent(QMouseEvent* event) {
  if (HasEditingLayoutObjects() && m_editor && event->button() == Qt::LeftButton) {
    const QPoint at = event->position().toPoint();
    m_editor->OnLButtonUp(GadgetMouseFlags(event->modifiers()), {at.x(), at.y()});
    m_runMouse->ReleaseLists(GadgetMouseFlags(event->modifiers()), DeviceToPagePoint({at.x(), at.y()}));
    event->accept();
    RefreshEditBar();
    return;
  }
  if (m_page->IsObjectPage() && !m_bEditMode && event->button() == Qt::LeftButton) {
    const QPoint at = event->position().toPoint();
    m_runMouse->OnLButtonUp(GadgetMouseFlags(event->modifiers()), {at.x(), at.y()});
    event->accept();
    return;
  }
  CCorvantiView::mouseReleaseEvent(event);
}

void CCorvantiViewFullpage::mouseMoveEvent(QMouseEvent* event) {
  if (HasEditingLayoutObjects() && m_editor) {
    const QPoint at = event->position().toPoint();
    m_editor->OnMouseMove(GadgetMouseFlags(event->modifiers()), {at.x(), at.y()});
    event->accept();
    return;
  }
  if (m_page->IsObjectPage() && !m_bEditMode) {
    const QPoint at = event->position().toPoint();
    const unsigned held = (event->buttons() & Qt::LeftButton) ? CGadgetListObj::kLeftButton : 0u;
    m_runMouse->OnMouseMove(GadgetMouseFlags(event->modifiers()) | held, {at.x(), at.y()});
  } else if (!m_page->IsObjectPage()) {
    const QPoint at = event->position().toPoint();
    m_zoom.DragZoomedPage((event->buttons() & Qt::LeftButton) != 0, {at.x(), at.y()});
  }
  CCorvantiView::mouseMoveEvent(event);
}

void CCorvantiViewFullpage::mouseDoubleClickEvent(QMouseEvent* event) {
  if (HasEditingLayoutObjects() && m_editor && event->button() == Qt::LeftButton) {
    const QPoint at = event->position().toPoint();
    m_editor->OnLButtonDblClk(GadgetMouseFlags(event->modifiers()), {at.x(), at.y()});
    event->accept();
    return;
  }
  if (m_page->IsObjectPage() && !m_bEditMode && event->button() == Qt::LeftButton) {
    const QPoint at = event->position().toPoint();
    m_runMouse->OnLButtonDblClk(GadgetMouseFlags(event->modifiers()), {at.x(), at.y()});
    event->accept();
    return;
  }
  CCorvantiView::mouseDoubleClickEvent(event);
}

void CCorvantiViewFullpage::DrawEditOverlay(QPainter& painter) {
  CQtGadgetDC dc(painter, m_nLanguage);
  dc.SetPen(1, 0);
  const auto& selection = m_editor->Selection();
  for (const CGadgetObj* object : selection) object->DrawTracker(dc, object == selection.back() ? 1 : 0);
  QPen dotted(Qt::black, 1, Qt::DotLine);
  painter.setPen(dotted);
  painter.setBrush(Qt::NoBrush);
  for (auto kind : {CGadgetEditor::Outline::kBand, CGadgetEditor::Outline::kMove, CGadgetEditor::Outline::kSize})
    for (const CGadgetRect& r : m_editor->Outlines(kind)) painter.drawRect(r.left, r.top, r.Width(), r.Height());
}
