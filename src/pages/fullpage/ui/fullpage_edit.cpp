/*
 * Switches the view between live display and editing in place, and answers for its commands:
 * whether one is enabled, whether it is checked, and what it runs. The three command methods ask
 * the menu first and take its answer as final when it knows the command; what remains goes to the
 * editing object and its editor. Entering edit mode takes the page offline and prepares the
 * editor. Leaving it ends the editing, restores the interface language's layout and goes online
 * again if the host is connected.
 */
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
#include "pages/fullpage/ui/fullpage_painter.h"
#include "pages/fullpage/ui/fullpage_run_mouse.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage/ui/gadget_dc.h"
#include "pages/fullpage/ui/gadget_sheets.h"
#include "pages/fullpage/view_objects.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/frame/draw_tool_bar.h"
#include "shell/ui/view/view_host.h"

unsigned GadgetMouseFlags(Qt::KeyboardModifiers modifiers) {
  unsigned flags = 0;
  if (modifiers & Qt::ShiftModifier) flags |= kGadgetKeyShift;
  if (modifiers & Qt::ControlModifier) flags |= kGadgetKeyCtrl;
  return flags;
}

// ---- the view's editing ----

void CCorvantiViewFullpage::OnCommandEditMode() {
  // Only an object page that has its tab to itself is laid out in place.
  const bool sharesTab = GetOutermostSplitter() != nullptr && !IsSinglePane();
  // The conditions are tested only on the way in, so a page already being edited can leave edit
  // mode even if it has come to share its tab.
  if (!m_bEditMode && (!m_page->IsObjectPage() || sharesTab)) {
    SetStatusText(m_page->IsObjectPage() ? "A full page is edited only when it has its tab to itself."
                                         : "This full page has no layout objects to edit.");
    return;
  }
  m_site->SetSymbolEntryGadget(nullptr);
  m_bEditMode = !m_bEditMode;
  if (m_bEditMode) {
    m_editing->ShowMainEditMenu(true);
    // The page is laid out still: no live data while it is edited, and at
    // its own size.
    OnOffline();
    // Editing starts at 100 percent in mode 1. A page at zoom step 0 and in a mode other than 0
    // keeps its mode and scroll sizes.
    if (m_page->zoomStep != 0 || GetViewMode() == 0) {
      m_nViewMode = 1;
      m_page->zoomStep = 0;
      m_page->zoomPercent = 100;
      FitScrollSizes();
    }
    m_page->layoutEdited = m_nLanguage == 1 ? 1 : 0;
    PrepareEditing();
  } else {
    m_editing->ShowMainEditMenu(false);
    // The undo history has to end first, because ApplyLanguage may point the editor at the other
    // layout's list.
    if (m_editing->Editor()) m_editing->Editor()->EndEditing();
    // The page shows the layout of the interface language again.
    ApplyLanguage();
    setCursor(Qt::ArrowCursor);
    m_nViewMode = 0;
    SetViewModeFull();
    // Without a connection the page stays offline when editing ends.
    if (ViewHost().IsConnected()) OnOnline();
  }
  ViewHost().ShowGadgetBar(*this, m_bEditMode);
  m_site->InvalidateView();
}

bool CCorvantiViewFullpage::IsViewCommandEnabled(int id) const {
  bool known = false;
  // The initialiser runs before the condition, so `known` is already set when it is tested. A
  // false answer is therefore final as long as the menu knows the command.
  if (const bool on = m_menu->IsCommandEnabled(id, known); known) return on;
  if (id == kCmdEditBrowse) return m_editing->IsBrowseEnabled();
  // Always on: where a page cannot be edited the status bar says why.
  if (id == kCmdAllowEditing) return true;
  // Commands outside the editing range are not judged here and count as enabled; those inside it
  // need a page being edited and an editor.
  if (id < kCmdEditSelectGadget || id > kCmdEditDelete) return true;
  if (!HasEditingLayoutObjects() || !m_editing->Editor()) return false;
  switch (id) {
    // The Chinese layout is edited through the interface language until
    // the layout switch of the view's protocol lands.
    case kCmdEditLanguage: return false;
    case kCmdEditGrid:
    case kCmdPageProperty: return true;
    case kCmdEditPaste: {
      const QMimeData* data = QGuiApplication::clipboard()->mimeData();
      // Only the presence of the format is tested; the size limit is applied when the objects are
      // pasted.
      return data != nullptr && data->hasFormat(QString::fromLatin1(kGadgetClipboardType));
    }
    case kCmdEditSelectGadget:
    case kCmdEditSelectDrawTool:
    case kCmdEditFormatBrush: return true;
    default: break;
  }
  // Commands without an action here stay disabled rather than do nothing.
  if (id == kCmdEditCopy) return !m_editing->Editor()->Selection().empty();
  static constexpr int kRun[] = {kCmdEditSymbol,  kCmdEditItem,    kCmdEditStatic,     kCmdAlignLeft,   kCmdAlignRight,
                                 kCmdAlignTop,    kCmdAlignBottom, kCmdSpaceAcross,    kCmdSpaceDown,   kCmdSameWidth,
                                 kCmdSameHeight,  kCmdSameSize,    kCmdGadgetSettings, kCmdMoveToFront, kCmdMoveToBack,
                                 kCmdMoveForward, kCmdMoveBack,    kCmdEditDelete,     kCmdEditView,    kCmdEditButton,
                                 kCmdEditList};
  for (int run : kRun)
    if (run == id) return m_editing->Editor()->IsCommandEnabled(id);
  return false;
}

bool CCorvantiViewFullpage::IsViewCommandChecked(int id) const {
  bool known = false;
  if (const bool on = m_menu->IsCommandChecked(id, known); known) return on;
  // Answered before the editor is looked at, so that the mark is right even on a page that has
  // never been edited.
  if (id == kCmdAllowEditing) return m_bEditMode;
  if (!m_editing->Editor() || !m_bEditMode) return false;
  if (id == kCmdEditGrid) return m_page->showGrid != 0;
  if (id == kCmdEditLanguage) return m_site->CurrentLayout() == kLayoutChinese;
  return m_editing->Editor()->IsCommandChecked(id);
}

bool CCorvantiViewFullpage::OnViewCommand(int id) {
  bool known = false;
  if (const bool done = m_menu->RunCommand(id, known); known) return done;
  if (id == kCmdEditBrowse) {
    // The command counts as handled even when browsing is disabled; then no dialog opens.
    if (m_editing->IsBrowseEnabled()) ShowObjectBrowser();
    return true;
  }
  if (id == kCmdAllowEditing) {
    OnCommandEditMode();
    return true;
  }
  if (id == kCmdFilePrint) {
    m_painter->PrintOnChosenPrinter();
    return true;
  }
  // The range runs from 57634 to 57644 and has gaps: 57636 gets in but matches no case, so it
  // returns false before the bar is refreshed.
  if (id >= kCmdMenuCopy && id <= kCmdMenuRedo) {
    if (!HasEditingLayoutObjects() || !m_editing->Editor()) return false;
    switch (id) {
      case kCmdMenuUndo: m_editing->Editor()->OnEditUndo(); break;
      case kCmdMenuRedo: m_editing->Editor()->OnEditRedo(); break;
      case kCmdMenuCopy: CopySelection(); break;
      case kCmdMenuCut:
        // The copy comes first, as deleting empties the selection it is made from.
        CopySelection();
        m_editing->Editor()->DeleteSelection();
        break;
      case kCmdMenuPaste: PasteObjects(); break;
      default: return false;
    }
    m_editing->RefreshEditBar();
    return true;
  }
  if (id < kCmdEditSelectGadget || id > kCmdEditDelete || !HasEditingLayoutObjects() || !m_editing->Editor())
    return false;
  switch (id) {
    case kCmdEditGrid: m_editing->SetShowGrid(m_page->showGrid == 0); return true;
    case kCmdPageProperty: EditPageProperties(); return true;
    case kCmdEditCopy: CopySelection(); return true;
    case kCmdEditPaste: PasteObjects(); return true;
    case kCmdEditSelectDrawTool:
      // Reported as done whatever the editor returns, and the page is repainted instead of the
      // edit bar being refreshed.
      m_editing->Editor()->RunCommand(id);
      m_site->InvalidateView();
      return true;
    default: {
      // Any other command in the range goes to the editor, whose result tells the caller whether
      // it ran. The bar is refreshed in both cases.
      const bool ran = m_editing->Editor()->RunCommand(id);
      m_editing->RefreshEditBar();
      return ran;
    }
  }
}
