/*
 * Runs the tabbed work area of a desktop window: each tab holds a tree of splitters whose leaves
 * are document views, and the frame builds, activates, saves and closes those trees. Shortcuts,
 * the tab menu and the edit bar meet in OnCommand, which tries the frame's own commands, then page
 * commands, then the active view. A new page is made and read from its archive before it is
 * placed, so a failed read leaves the tabs alone. Views close through CloseData before their
 * widgets are deleted. Tab colours live on the tab strip, and SyncTabColors copies them into
 * m_tabColors, the list that is serialized.
 */
#include "shell/ui/frame/corvanti_frame.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>

#include "platform/archive.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/controls/ui/qt_color.h"
#include "shell/holdings/holding_table.h"
#include "shell/split/split_layout.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/frame/draw_tool_bar.h"
#include "shell/ui/frame/frame_page_host.h"
#include "shell/ui/frame/tab_beam.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_registry.h"

namespace {

// The tab files a user keeps are small; a bigger file is not one of them.
constexpr size_t kMaxTabFileBytes = size_t{64} << 20;

// Only the direct parent counts. The root of a placed tree sits in the tab widget's own container,
// so the result there is null, which is how upward walks find the root.
CSplitExWnd* ParentSplitter(const QWidget* pane) {
  return pane != nullptr ? qobject_cast<CSplitExWnd*>(pane->parentWidget()) : nullptr;
}

// The frame a widget lies in.
CCorvantiFrame* FrameOf(QWidget* widget) {
  // The walk starts at the widget itself, so a frame passed in yields that same frame. Holding, by
  // contrast, starts one level up.
  for (QWidget* up = widget; up != nullptr; up = up->parentWidget())
    if (auto* frame = qobject_cast<CCorvantiFrame*>(up)) return frame;
  return nullptr;
}

// A nested splitter reports the fixed splitter class name, a view its own run-time class name. A
// null pane or another kind of widget gives an empty string.
std::string ClassOf(const QWidget* pane) {
  if (qobject_cast<const CSplitExWnd*>(pane) != nullptr) return std::string(kSplitterClass);
  if (const auto* view = qobject_cast<const CCorvantiView*>(pane)) return view->GetRunTimeClassName();
  return {};
}

// The leaf at the end of a tree's last panes.
QWidget* LastLeaf(QWidget* pane) {
  // The step limit ends the walk even in a tree nested deeper than allowed; the pane reached by
  // then is returned, splitter or not. A null pane comes back as null.
  for (int depth = 0; depth < kMaxSplitDepth + 1; ++depth) {
    auto* splitter = qobject_cast<CSplitExWnd*>(pane);
    if (splitter == nullptr) return pane;
    pane = splitter->GetPane(splitter->RowCount() - 1, splitter->ColumnCount() - 1);
  }
  return pane;
}

}  // namespace

// ---- the tree as the view layer sees it ----

CSplitPaneTree::CSplitPaneTree(const CSplitExWnd* splitter) : CSplitPaneTree(splitter, 1) {}

// Takes a snapshot of the splitter, so panes changed later do not show up in it. Panes are stored
// row by row: with 2 columns, row 1 column 0 is pane 2. m_panes and m_nested grow together and
// share that index. A null splitter gives a tree of no panes.
CSplitPaneTree::CSplitPaneTree(const CSplitExWnd* splitter, int depth) : m_splitter(splitter) {
  if (splitter == nullptr) return;
  for (int r = 0; r < splitter->RowCount(); ++r)
    for (int c = 0; c < splitter->ColumnCount(); ++c) {
      QWidget* pane = splitter->GetPane(r, c);
      m_panes.push_back(pane);
      auto* nested = qobject_cast<CSplitExWnd*>(pane);
      // A splitter at the depth limit still appears as a pane with the splitter's class name, but
      // gets no subtree, which bounds the recursion.
      m_nested.push_back(nested != nullptr && depth < kMaxSplitDepth
                             ? std::unique_ptr<CSplitPaneTree>(new CSplitPaneTree(nested, depth + 1))
                             : nullptr);
    }
}

int CSplitPaneTree::GetPaneCount() const { return static_cast<int>(m_panes.size()); }

// An index out of range gives the same empty name as a pane that is empty or of another kind.
std::string CSplitPaneTree::GetPaneClassName(int pane) const {
  if (pane < 0 || pane >= GetPaneCount()) return {};
  return ClassOf(m_panes[static_cast<size_t>(pane)]);
}

// Null for a leaf, for a splitter beyond the depth limit and for an index out of range. The
// subtree belongs to this object and goes with it.
const CViewPaneTree* CSplitPaneTree::GetPaneTree(int pane) const {
  if (pane < 0 || pane >= GetPaneCount()) return nullptr;
  return m_nested[static_cast<size_t>(pane)].get();
}

// The cast yields null for a nested splitter, so a caller has to ask GetPaneTree to go further
// down.
CViewDataClient* CSplitPaneTree::GetPaneView(int pane) const {
  if (pane < 0 || pane >= GetPaneCount()) return nullptr;
  return qobject_cast<CCorvantiView*>(m_panes[static_cast<size_t>(pane)]);
}

// Builds a snapshot of the whole tree for one question and drops it again; a null tree counts as
// not single.
bool IsSinglePaneSplitter(const CSplitExWnd* tree) { return tree != nullptr && IsSinglePaneTree(CSplitPaneTree(tree)); }

// ---- construction ----

namespace {
// The user's answers of every frame made without a test's.
CDesktopFrameUi g_desktopUi;
}  // namespace

// Only a view can become active. For a nested splitter or a null pane the active view stays as it
// is and the result is false.
bool CCorvantiFrame::ActivateView(QWidget* pane) {
  auto* view = qobject_cast<CCorvantiView*>(pane);
  if (view == nullptr) return false;
  SetActiveView(view);
  return true;
}

void CCorvantiFrame::HideHelperWindows(QWidget* pane, int value) {
  if (auto* view = qobject_cast<CCorvantiView*>(pane)) view->HideHelperWindows(value);
}

std::optional<COLORREF> CCorvantiFrame::ChooseBarColor(QWidget* parent, COLORREF initial) {
  return CNullSplitExHost().ChooseBarColor(parent, initial);
}

// Menus asked for through this method go to a default split host, not to m_ui, which runs the tab
// strip's menu.
QAction* CCorvantiFrame::ExecMenu(QMenu& menu, const QPoint& globalPos) {
  return CNullSplitExHost().ExecMenu(menu, globalPos);
}

QAction* CDesktopFrameUi::ExecMenu(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }

int CDesktopFrameUi::RunDialog(QDialog& dialog) { return ExecDialog(dialog); }

std::optional<std::filesystem::path> CDesktopFrameUi::ChooseSaveTab(QWidget* owner,
                                                                    const std::filesystem::path& proposed) {
  CFileQuestion question;
  question.kind = CFileQuestion::kSave;
  question.folder = QString::fromStdString(proposed.parent_path().string());
  question.fileName = QString::fromStdString(proposed.string());
  question.filters = {QStringLiteral("Tab(.tab) (*.tab)")};
  const QStringList chosen = GetPromptService().AskFiles(owner, question);
  // An empty answer means that the user backed out. It becomes nullopt, which SaveTab takes as a
  // reason to stop without an error message.
  if (chosen.isEmpty()) return std::nullopt;
  std::filesystem::path path = chosen.front().toStdString();
  // Only a name without an extension is completed: "morning" becomes "morning.tab", while
  // "morning.txt" stays as typed.
  if (!path.has_extension()) path += ".tab";
  return path;
}

std::optional<std::filesystem::path> CDesktopFrameUi::ChooseLoadTab(QWidget* owner,
                                                                    const std::filesystem::path& folder) {
  CFileQuestion question;
  question.kind = CFileQuestion::kOpen;
  question.folder = QString::fromStdString(folder.string());
  question.filters = {QStringLiteral("Tab(*.tab) (*.tab)")};
  const QStringList chosen = GetPromptService().AskFiles(owner, question);
  if (chosen.isEmpty()) return std::nullopt;
  return std::filesystem::path(chosen.front().toStdString());
}

// Read from the palette at each call. InsertTreeTab stores the result on the tab, so a later
// palette change does not recolour a tab that has its colour already.
uint32_t CCorvantiFrame::DefaultTabColor() {
  return ColorRefFromQColor(QApplication::palette().color(QPalette::Button));
}

// Null ops, ui or pages select the default implementations. The order below matters: the tab
// window must exist before signals are connected and the first tree is made, and the close
// observer is added last.
CCorvantiFrame::CCorvantiFrame(CCorvantiDoc* document, QWidget* parent, IFrameDocumentOps* ops, ICorvantiFrameUi* ui,
                               IFramePageHost* pages)
    : QWidget(parent),
      m_pDocument(document),
      m_pHoldingTable(std::make_unique<CHoldingTable>(true)),
      m_documentOps(ops ? *ops : WorkspaceDocumentOps()),
      m_ui(ui ? *ui : g_desktopUi),
      m_pages(pages ? *pages : NullFramePageHost()) {
  RegisterFrameStrings();
  m_strPlaceholder = LoadResString(IDS_PLACEHOLDER_TAB);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_pEditBar = new CCVToolBar(170, QStringLiteral("Edit"), this);
  m_pEditBar->setWindowTitle(QStringLiteral("Edit"));
  m_pEditBar->hide();
  FillDrawToolBar(*m_pEditBar);
  for (QAction* action : m_pEditBar->actions()) {
    const QVariant command = action->property(CCVToolBar::kCommandProperty);
    // Actions that carry no command number are passed over here and again in UpdateEditBar, so
    // neither place has to know what they are.
    if (!command.isValid()) continue;
    // The bar starts hidden, and its commands stay off until UpdateEditBar finds an active view
    // that accepts them.
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, [this, id = command.toInt()] {
      OnCommand(id);
      // Comes after the command so the buttons show the state it left behind. It also corrects a
      // checkable button, which Qt toggles on the click whether or not the view changed anything.
      UpdateEditBar();
    });
  }
  layout->addWidget(m_pEditBar);
  m_pTabWnd = new CGXTabWnd(this);
  layout->addWidget(m_pTabWnd, 1);

  // Presses reach the pages' own controls first; the frame sees them on
  // the way (QApplication).
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);

  CGXTabBeamEx* beam = m_pTabWnd->Beam();
  connect(beam, &CGXTabBeamEx::TabActivated, this, &CCorvantiFrame::OnTabActivated);
  connect(beam, &CGXTabBeamEx::RenameRequested, this, &CCorvantiFrame::OnRenameTab);
  connect(beam, &CGXTabBeamEx::ContextMenuRequested, this, &CCorvantiFrame::OnTabContextMenu);
  // The strip only reports the drop; the move is made here. Dropping a tab onto itself makes
  // MoveTab return false, and the selection then stays untouched.
  connect(beam, &CGXTabBeamEx::TabDropped, this, [this](int from, int to) {
    if (MoveTab(from, to)) SwitchToTab(to);
  });

  // The frame's keys: previous and next tab, next and previous pane.
  const std::pair<QKeySequence, int> keys[] = {{QKeySequence(Qt::ALT | Qt::Key_Left), ID_PREV_TAB},
                                               {QKeySequence(Qt::ALT | Qt::Key_Right), ID_NEXT_TAB},
                                               {QKeySequence(Qt::Key_Tab), ID_NEXT_PANE},
                                               {QKeySequence(Qt::SHIFT | Qt::Key_Backtab), ID_PREV_PANE},
                                               {QKeySequence(Qt::Key_Backtab), ID_PREV_PANE},
                                               {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E), kCmdAllowEditing}};
  // Qt delivers Shift+Tab as Key_Backtab, so stepping back is bound to that key both with and
  // without the Shift modifier.
  for (const auto& [key, id] : keys) {
    auto* shortcut = new QShortcut(key, this);
    // The keys work only while the focus is in this frame or one of its children, so other parts
    // of the window keep their own Tab and Alt+arrow handling.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, command = id] { OnCommand(command); });
  }

  // The first tab: the placeholder, one empty base view.
  CSplitExWnd* tree = MakeSingleViewTree(std::string(kBaseViewClass));
  // If the base view cannot be made, the frame starts without a tab. This is one reason why the
  // methods below check for a current index of -1 and a null tree.
  if (tree != nullptr) {
    AttachTab(tree, m_strPlaceholder);
    SyncTabColors();
    ActivateFirstPane();
  }

  // Pointers to views that close must not outlive them.
  m_nCloseObserver = AddViewClosedObserver([this](CViewDataClient& view) {
    // Both sides are compared as CViewDataClient pointers, because that base may lie at another
    // address than the view object itself.
    if (m_pDragSource != nullptr && static_cast<CViewDataClient*>(m_pDragSource) == &view) m_pDragSource = nullptr;
    if (m_pActiveView != nullptr && static_cast<CViewDataClient*>(m_pActiveView.data()) == &view)
      m_pActiveView = nullptr;
  });
}

// The full path is kept for OnClose, while the document title gets the file name alone:
// "work/day.wsp" gives the title "day.wsp".
void CCorvantiFrame::SetWorkspacePath(const std::string& path) {
  m_strWorkspacePath = path;
  if (m_pDocument) m_pDocument->SetTitle(std::filesystem::path(path).filename().string());
}

CCorvantiFrame::~CCorvantiFrame() {
  // The observer captures this frame, so it has to be gone before the members it touches are torn
  // down.
  RemoveViewClosedObserver(m_nCloseObserver);
  // The list holds bare tree addresses, which the loop below makes stale.
  m_recentTabs.Clear();
  // The views go first, each through its own teardown, while the frame they
  // may ask about still exists.
  if (m_pTabWnd != nullptr)
    while (m_pTabWnd->count() > 0) {
      // The first tab is taken each time, since the others move down after a removal. removeTab
      // only detaches a page and does not delete it, hence the explicit delete.
      QWidget* tree = m_pTabWnd->widget(0);
      m_pTabWnd->removeTab(0);
      delete tree;
    }
}

// ---- views ----

bool CCorvantiFrame::IsPageClass(const std::string& className) { return IsPageClassName(className); }

// A null result means that the user has already seen the error, so callers simply give up. A null
// document selects the frame's own. The frame link is set before the view is handed out, so the
// caller gets a view that can reach its frame.
CCorvantiView* CCorvantiFrame::MakeView(const std::string& className, QWidget* parent, CCorvantiDoc* document) {
  std::string error;
  CCorvantiView* view = CViewClassRegistry::Instance().Create(className, parent, &error);
  if (view == nullptr) {
    ReportError(error);
    return nullptr;
  }
  view->SetDocument(document != nullptr ? document : m_pDocument);
  view->SetFrameLink(this);
  return view;
}

// The tree is a child of the tab window but not yet a tab. Until InsertTreeTab takes it, the
// caller has to delete it or pass it to DestroyTree on every failing path.
CSplitExWnd* CCorvantiFrame::NewTree(int rows, int columns) {
  auto* tree = new CSplitExWnd();
  if (!tree->CreateStatic(m_pTabWnd, rows, columns)) {
    delete tree;
    return nullptr;
  }
  return tree;
}

// Builds a one-pane tree that is not yet attached to a tab. An empty class name means the base
// view. On failure the half-made tree is deleted and *view is left as it was, so a caller that
// reads *view must set it beforehand.
CSplitExWnd* CCorvantiFrame::MakeSingleViewTree(const std::string& className, CCorvantiView** view,
                                                CCorvantiDoc* document) {
  CSplitExWnd* tree = NewTree(1, 1);
  if (tree == nullptr) return nullptr;
  CCorvantiView* made = MakeView(className.empty() ? std::string(kBaseViewClass) : className, tree, document);
  if (made == nullptr) {
    delete tree;
    return nullptr;
  }
  tree->SetPane(0, 0, made);
  if (view != nullptr) *view = made;
  return tree;
}

// A negative position appends. The tab gets the default colour at once, but m_tabColors is not
// refreshed here; that is left to the callers. The returned index is the one the tab widget really
// used.
int CCorvantiFrame::InsertTreeTab(int at, CSplitExWnd* tree, const std::string& name) {
  const int index = at < 0 ? m_pTabWnd->addTab(tree, UiText(name)) : m_pTabWnd->insertTab(at, tree, UiText(name));
  m_pTabWnd->Beam()->SetTabColor(index, DefaultTabColor());
  return index;
}

// Puts a finished tree into the strip and selects it. It either takes over the place of the empty
// current tab or becomes a tab of its own. Activating a pane is left to the caller.
void CCorvantiFrame::PlaceNewTree(CSplitExWnd* tree, const std::string& name, bool replacePlaceholder,
                                  bool insertAfter) {
  const int current = m_pTabWnd->currentIndex();
  int index = 0;
  if (replacePlaceholder && current >= 0) {
    // The placeholder's place, with a new tab's colour.
    CSplitExWnd* old = GetTabTree(current);
    // The new tab goes in before the old one comes out, so the strip is not empty in between. With
    // the placeholder at 2, the new tree lands at 2, the old one moves to 3 and is removed at
    // current + 1.
    index = InsertTreeTab(current, tree, name);
    // The old tree leaves the recent list before it is destroyed, so the list keeps no address of
    // a deleted tree.
    TouchRecentTab(old, true);
    m_pTabWnd->removeTab(current + 1);
    DestroyTree(old);
  } else {
    HideHelpers(GetCurrentTree(), 0);
    // With insertAfter and current tab 2 the new tab becomes 3. Without insertAfter, or with no
    // current tab, -1 makes InsertTreeTab append.
    index = InsertTreeTab(insertAfter && current >= 0 ? current + 1 : -1, tree, name);
  }
  SelectTab(index);
  tree->RecalcLayout();
  SyncTabColors();
  emit TabsChanged();
}

// Returns true only when the tab is in place and its first pane has been activated. On failure no
// tab is added and *view is null. Of the context only the document is read; the class comes from
// className.
bool CCorvantiFrame::AddViewTab(const std::string& className, const CViewCreateContext& context, CArchive* archive,
                                CCorvantiView** view, bool insertAfter) {
  if (view != nullptr) *view = nullptr;
  const std::string name = className.empty() ? std::string(kBaseViewClass) : className;
  const bool placeholder = IsPlaceholderTab(GetCurrentTab());
  CCorvantiView* made = nullptr;
  CSplitExWnd* tree = MakeSingleViewTree(name, &made, context.document);
  if (tree == nullptr) return false;
  if (archive != nullptr) {
    // Read before the tree is placed: a view that cannot be read takes
    // nothing with it, not even the placeholder it would have replaced.
    try {
      made->Serialize(*archive);
    } catch (const std::exception& e) {
      // The view is a pane of this tree and is closed along with it, so it needs no separate
      // delete.
      DestroyTree(tree);
      ReportError(std::string("The page cannot be read: ") + e.what());
      return false;
    }
  }
  // The caption belongs to the page class. A class without a caption text borrows the
  // placeholder's name, so the tab is not left blank.
  std::string caption = LoadResString(GetClassCaption(name));
  if (caption.empty()) caption = m_strPlaceholder;
  PlaceNewTree(tree, caption, placeholder, insertAfter);
  ActivateFirstPane();
  if (view != nullptr) *view = made;
  if (m_pDocument != nullptr) m_pDocument->SetModifiedFlag(true);
  return true;
}

bool CCorvantiFrame::CreateView(const std::string& className, CArchive* archive, CCorvantiView** view,
                                bool insertAfter) {
  CViewCreateContext context;
  context.viewClass = className;
  context.document = m_pDocument;
  context.frame = this;
  return AddViewTab(className, context, archive, view, insertAfter);
}

// May open a question and wait for the user, so callers ask once and keep the answer. The question
// comes last, reached only when the setting, the split and the view itself have left the choice
// open.
bool CCorvantiFrame::ShouldReplaceActivePane() {
  // In a split tab a new page takes the active pane: an empty one at once,
  // a linked one never, any other when the user agrees.
  CCorvantiView* active = GetActiveView();
  if (m_bNewPagesInNewTab || IsSinglePane() || active == nullptr) return false;
  if (active->GetRunTimeClassName() == kBaseViewClass) return true;
  if (active->IsLinked()) return false;
  return GetPromptService().AskYesNo(this, QString(), ResText(IDS_REPLACE_PANE_QUESTION));
}

// An unknown page class is turned away before the user can be asked about replacing a pane.
bool CCorvantiFrame::PlaceView(const std::string& className, CArchive* archive, CCorvantiView** view) {
  if (view != nullptr) *view = nullptr;
  if (!IsPageClass(className)) return false;
  const bool replace = ShouldReplaceActivePane();
  if (!replace) return CreateView(className, archive, view, false);
  auto* made = qobject_cast<CCorvantiView*>(ReplaceActivePaneView(className, nullptr, archive));
  if (view != nullptr) *view = made;
  return made != nullptr;
}

CCorvantiView* CCorvantiFrame::ShowViewOfClass(const std::string& className, bool insertAfter) {
  const bool replace = ShouldReplaceActivePane();
  if (replace) return qobject_cast<CCorvantiView*>(ReplaceActivePaneView(className, nullptr, nullptr));
  CCorvantiView* view = nullptr;
  if (!CreateView(className, nullptr, &view, insertAfter)) return nullptr;
  ActivateFirstPane();
  // An empty tab left just before the new one goes.
  const int before = GetCurrentTab() - 1;
  // CreateView already replaces an empty current tab, so this is for an empty neighbour. With a
  // filled tab 0 current and an empty tab 1, the new page is appended at 2 and the empty tab at 1
  // goes.
  if (before >= 0 && IsPlaceholderTab(before)) RemoveTabAt(before);
  return view;
}

// Swaps the active view for a new one in the same cell. The new view is made and read first, and
// only then is the old one closed, so any failure returns null with the old page still in place.
QWidget* CCorvantiFrame::ReplaceActivePaneView(const std::string& className, const CViewCreateContext* context,
                                               CArchive* archive) {
  CCorvantiView* active = GetActiveView();
  CSplitExWnd* splitter = ParentSplitter(active);
  int row = 0, column = 0;
  // Also ends the call when there is no active view, since ParentSplitter gives null for null.
  if (splitter == nullptr || !splitter->IsChildPane(active, row, column)) return nullptr;
  // The cell's size is remembered and set again after the swap, so the neighbouring panes keep
  // their places. The minimum is read only because the calls deliver it; it is set back as 0.
  int height = 0, width = 0, minimum = 0;
  splitter->GetRowInfo(row, height, minimum);
  splitter->GetColumnInfo(column, width, minimum);
  // The document is chosen in order: the context's, the old view's, and, if both are null, the
  // frame's own inside MakeView.
  CCorvantiDoc* document =
      context != nullptr && context->document != nullptr ? context->document : active->GetDocument();
  CCorvantiView* view = MakeView(className.empty() ? std::string(kBaseViewClass) : className, splitter, document);
  if (view == nullptr) return nullptr;
  if (archive != nullptr) {
    try {
      view->Serialize(*archive);
    } catch (const std::exception& e) {
      // The new view has not been given to a pane yet, so it is deleted directly and the splitter
      // is unchanged.
      delete view;
      ReportError(std::string("The page cannot be read: ") + e.what());
      return nullptr;
    }
  }
  // The old view closes through its own teardown before the widget goes.
  active->CloseData();
  if (m_pDragSource == active) m_pDragSource = nullptr;
  splitter->SetPane(row, column, view);
  splitter->SetRowInfo(row, height, 0);
  splitter->SetColumnInfo(column, width, 0);
  splitter->RecalcLayout();
  ActivatePane(splitter, row, column);
  if (m_pDocument != nullptr) m_pDocument->SetModifiedFlag(true);
  return view;
}

// ---- tabs ----

QTabWidget* CCorvantiFrame::TabWindow() const { return m_pTabWnd; }
CGXTabBeamEx* CCorvantiFrame::TabBeam() const { return m_pTabWnd->Beam(); }
int CCorvantiFrame::GetTabCount() const { return m_pTabWnd->count(); }
int CCorvantiFrame::GetCurrentTab() const { return m_pTabWnd->currentIndex(); }

// QTabWidget returns null for an index out of range, so -1 is allowed here. Callers rely on that
// when they pass GetCurrentTab() unchecked and test only the tree.
CSplitExWnd* CCorvantiFrame::GetTabTree(int index) const {
  return qobject_cast<CSplitExWnd*>(m_pTabWnd->widget(index));
}

CSplitExWnd* CCorvantiFrame::GetCurrentTree() const { return GetTabTree(GetCurrentTab()); }

std::string CCorvantiFrame::GetTabName(int index) const {
  if (index < 0 || index >= GetTabCount()) return {};
  return UiBytes(m_pTabWnd->tabText(index));
}

void CCorvantiFrame::SetTabName(int index, const std::string& name) {
  if (index < 0 || index >= GetTabCount()) return;
  m_pTabWnd->setTabText(index, UiText(name));
  emit TabsChanged();
}

// Judged by the contents of the tree, not by the caption, so an empty tab that the user has
// renamed still counts as a placeholder.
bool CCorvantiFrame::IsPlaceholderTab(int index) const {
  const CSplitExWnd* tree = GetTabTree(index);
  return tree != nullptr && IsPlaceholderTree(CSplitPaneTree(tree));
}

bool CCorvantiFrame::IsSinglePane() const { return IsSinglePaneSplitter(GetCurrentTree()); }

// Appends without selecting the tab and without refreshing m_tabColors; the constructor does both
// steps itself afterwards. A null tree gives -1.
int CCorvantiFrame::AttachTab(CSplitExWnd* tree, const std::string& name) {
  if (tree == nullptr) return -1;
  const int index = InsertTreeTab(-1, tree, name);
  emit TabsChanged();
  return index;
}

// The move is made on the strip, and the tab widget moves the page along with it. A bad index or
// from equal to to returns false before the document is marked modified.
bool CCorvantiFrame::MoveTab(int from, int to) {
  const int count = GetTabCount();
  if (from < 0 || from >= count || to < 0 || to >= count || from == to) return false;
  // The strip moves the tab's data (its colour) with it.
  m_pTabWnd->Beam()->moveTab(from, to);
  SyncTabColors();
  if (m_pDocument != nullptr) m_pDocument->SetModifiedFlag(true);
  emit TabsChanged();
  return true;
}

void CCorvantiFrame::SelectTab(int index) {
  if (index < 0 || index >= GetTabCount()) return;
  m_pTabWnd->setCurrentIndex(index);
}

// A tree that is not one of the tabs is ignored, since indexOf gives -1 for it.
void CCorvantiFrame::ActivateTab(CSplitExWnd* tree) {
  const int index = m_pTabWnd->indexOf(tree);
  if (index >= 0) SelectTab(index);
}

void CCorvantiFrame::ActivateFirstPane(int row, int column) {
  if (CSplitExWnd* tree = GetCurrentTree()) ActivatePane(tree, row, column);
}

// Goes down the tree along the zoomed panes and activates the one at the end. When found comes
// back false nothing was activated, and SwitchToTab then takes the first pane instead.
void CCorvantiFrame::ActivateZoomedPane(CSplitExWnd* tree, bool& found) {
  found = false;
  if (tree == nullptr || !tree->HasZoomedPane()) return;
  // The zoomed pane is the one the zoom left room for, at every level.
  CSplitExWnd* splitter = tree;
  for (int depth = 0; depth <= kMaxSplitDepth && splitter != nullptr; ++depth) {
    int row = -1, column = -1;
    // row doubles as the flag for a hit: the break leaves only the column loop, and row no longer
    // being negative ends the row loop.
    for (int r = 0; r < splitter->RowCount() && row < 0; ++r)
      for (int c = 0; c < splitter->ColumnCount(); ++c) {
        const SplitRect rect = splitter->Layout().PaneRect(r, c);
        if (rect.width > 0 && rect.height > 0) {
          row = r;
          column = c;
          break;
        }
      }
    if (row < 0) return;
    auto* nested = qobject_cast<CSplitExWnd*>(splitter->GetPane(row, column));
    // A nested splitter with a zoomed pane of its own is searched in turn; one that merely fills
    // the zoomed cell is activated as it stands.
    if (nested != nullptr && nested->IsZoomed()) {
      splitter = nested;
      continue;
    }
    // A nested splitter zoomed as a whole passes it on to its first pane.
    ActivatePane(splitter, row, column);
    splitter->RecalcLayout();
    found = true;
    return;
  }
}

void CCorvantiFrame::AddSingleTab(bool removePlaceholder) {
  if (m_pDocument != nullptr) m_pDocument->SetModifiedFlag(true);
  const int previous = GetCurrentTab();
  const bool previousEmpty = removePlaceholder && IsPlaceholderTab(previous);
  CSplitExWnd* tree = MakeSingleViewTree(std::string(kBaseViewClass));
  if (tree == nullptr) return;
  HideHelpers(GetCurrentTree(), 0);
  const int index = InsertTreeTab(-1, tree, m_strPlaceholder);
  SelectTab(index);
  ActivateFirstPane();
  // The new tab was appended at the end, so previous still points at the old tab. Adding a tab
  // while an empty one is current therefore replaces that one instead of piling up empty tabs.
  if (previousEmpty) RemoveTabAt(previous);
  SyncTabColors();
  emit TabsChanged();
}

// The new tab goes in front of the current one and takes its index. An empty name gives the
// placeholder's caption, an empty class the base view.
void CCorvantiFrame::InsertSingleTab(const std::string& name, const std::string& viewClass) {
  CSplitExWnd* tree = MakeSingleViewTree(viewClass.empty() ? std::string(kBaseViewClass) : viewClass);
  if (tree == nullptr) return;
  if (m_pDocument != nullptr) m_pDocument->SetModifiedFlag(true);
  HideHelpers(GetCurrentTree(), 0);
  // Without a tab the current index is -1, which InsertTreeTab would read as a wish to append; 0
  // keeps the meaning of inserting at the front.
  const int at = std::max(0, GetCurrentTab());
  const int index = InsertTreeTab(at, tree, name.empty() ? m_strPlaceholder : name);
  SelectTab(index);
  ActivateFirstPane();
  SyncTabColors();
  emit TabsChanged();
}

void CCorvantiFrame::DeleteCurrentTab() {
  const int current = GetCurrentTab();
  if (current < 0) return;
  if (m_pDocument != nullptr) m_pDocument->SetModifiedFlag(true);
  if (GetTabCount() == 1) {
    // A frame never has no tab.
    AddSingleTab(false);
    // The fresh tab was appended at 1, so the old one is still at current, which is 0. Had
    // AddSingleTab removed an empty old tab itself, this call would take the fresh one.
    RemoveTabAt(current);
    SelectTab(0);
  } else {
    RemoveTabAt(current);
    // RemoveTabAt has chosen the right-hand neighbour; this moves to the left one. Deleting tab 2
    // of 0 to 3 first selects the former tab 3, now at 2, and then tab 1.
    SelectTab(current > 0 ? current - 1 : 0);
  }
  ActivateFirstPane();
}

void CCorvantiFrame::RemoveTab(CSplitExWnd* tree) {
  const int index = m_pTabWnd->indexOf(tree);
  if (index >= 0) RemoveTabAt(index);
}

void CCorvantiFrame::RemoveTabAt(int index) {
  const int count = GetTabCount();
  if (index < 0 || index >= count) return;
  const int current = GetCurrentTab();
  CSplitExWnd* tree = GetTabTree(index);
  // Done while the tree still exists, so no address of it stays in the recent list after
  // DestroyTree.
  TouchRecentTab(tree, true);
  {
    // The strip's own choice of a new current tab is replaced below.
    const QSignalBlocker block(m_pTabWnd);
    m_pTabWnd->removeTab(index);
  }
  DestroyTree(tree);
  // count is the number before the removal, so count - 2 is the last index left. With 4 tabs,
  // removing current tab 3 selects 2; removing tab 1 while 3 is current also selects 2, the same
  // page as before. No pane is activated here.
  if (index == current && count > 1)
    SelectTab(std::min(current, count - 2));
  else if (index < current)
    SelectTab(current - 1);
  SyncTabColors();
  emit TabsChanged();
}

// ---- tab colours ----

void CCorvantiFrame::InsertTabColor(int index, uint32_t color) { m_tabColors.Insert(index, color); }

// Entry index of the list goes to the tab one place further on, so index 0 colours tab 1.
void CCorvantiFrame::ApplyTabColor(int index) {
  m_pTabWnd->Beam()->SetTabColor(index + 1, m_tabColors.Get(index, DefaultTabColor()));
}

// The strip is the source for a tab's colour, not m_tabColors; the default is used where the strip
// has none.
uint32_t CCorvantiFrame::GetTabColor(int index) const {
  return m_pTabWnd->Beam()->GetTabColor(index, DefaultTabColor());
}

void CCorvantiFrame::SetTabColor(int index, uint32_t color) {
  if (index < 0 || index >= GetTabCount()) return;
  m_pTabWnd->Beam()->SetTabColor(index, color);
  SyncTabColors();
  emit TabsChanged();
}

// Rebuilds the list from the strip, one entry per tab in tab order. It has to run after a tab is
// added, removed, moved or recoloured, or the entries no longer match the tabs by index.
void CCorvantiFrame::SyncTabColors() {
  std::vector<uint32_t> colors;
  colors.reserve(static_cast<size_t>(GetTabCount()));
  for (int i = 0; i < GetTabCount(); ++i) colors.push_back(GetTabColor(i));
  m_tabColors.Assign(std::move(colors));
}

// ---- recent tabs ----

void CCorvantiFrame::TouchRecentTab(CSplitExWnd* tree, bool remove) {
  if (tree == nullptr) return;
  // Touch may hand back a tree whose data is to be let go. It is a bare address that may belong to
  // a deleted tree, so it is compared with the current tabs and not used itself.
  const void* released = m_recentTabs.Touch(tree, remove);
  if (released == nullptr) return;
  // Only a tree that is still one of the frame's tabs.
  for (int i = 0; i < GetTabCount(); ++i)
    if (GetTabTree(i) == released) ReleaseTree(GetTabTree(i));
}

// The tree stays in its tab and the widgets live on; only the data of its views is reset. Views of
// a kind that keeps its data when hidden are passed over.
void CCorvantiFrame::ReleaseTree(CSplitExWnd* tree) {
  std::vector<CCorvantiView*> views;
  CollectViews(tree, views);
  for (CCorvantiView* view : views) {
    const std::string className = view->GetRunTimeClassName();
    if (KeepsDataWhenHidden(className)) continue;
    // A monitor that feeds an export link keeps its data.
    if (className == "CCorvantiViewMonitor" && view->IsExportOn()) continue;
    view->ResetView();
  }
}

// Appends the views found row by row to what the list already holds. Only views that are panes of
// splitters are taken, not pages hosted inside another page. A null or other widget adds nothing,
// and the depth limit bounds the recursion.
void CCorvantiFrame::CollectViews(const QWidget* tree, std::vector<CCorvantiView*>& views, int depth) {
  const auto* splitter = qobject_cast<const CSplitExWnd*>(tree);
  if (splitter == nullptr || depth > kMaxSplitDepth) return;
  for (int r = 0; r < splitter->RowCount(); ++r)
    for (int c = 0; c < splitter->ColumnCount(); ++c) {
      QWidget* pane = splitter->GetPane(r, c);
      if (auto* view = qobject_cast<CCorvantiView*>(pane))
        views.push_back(view);
      else
        CollectViews(pane, views, depth + 1);
    }
}

// The value reaches the views of the tree through the splitter: 0 is sent when a tab is left, 1
// when SwitchToTab shows it.
void CCorvantiFrame::HideHelpers(CSplitExWnd* tree, int value) {
  if (tree != nullptr) tree->NotifyViews(value);
}

// Expects a tree that has been taken out of the tab widget or never was in it. Null is allowed, so
// error paths can call this before a tree exists.
void CCorvantiFrame::DestroyTree(CSplitExWnd* tree) {
  if (tree == nullptr) return;
  std::vector<CCorvantiView*> views;
  CollectViews(tree, views);
  for (CCorvantiView* view : views) {
    // Each view closes through its own teardown now; the widgets go later,
    // as a view may be the one whose command closed the tab.
    view->CloseData();
    if (m_pDragSource == view) m_pDragSource = nullptr;
  }
  // The tree remains a child widget until the event loop carries out the deletion, so it is hidden
  // now to keep it from showing meanwhile.
  tree->hide();
  tree->deleteLater();
}

// ---- the active view ----

void CCorvantiFrame::ActivatePane(CSplitExWnd* splitter, int row, int column) {
  splitter->SetActivePane(row, column);
  // The splitters' activation hook normally names the view; the frame does
  // not depend on it being installed.
  QWidget* pane = splitter->GetPane(row, column);
  // The cell may hold another splitter, so each nested splitter's own active cell is followed down
  // to a view. For a null pane the loop stops at once and no view is named.
  for (int depth = 0; depth <= kMaxSplitDepth; ++depth) {
    auto* nested = qobject_cast<CSplitExWnd*>(pane);
    if (nested == nullptr) break;
    pane = nested->GetPane(nested->ActiveRow(), nested->ActiveColumn());
  }
  // Skipped when the splitter's hook has already made this view the active one, so it is not
  // activated a second time.
  if (auto* view = qobject_cast<CCorvantiView*>(pane); view != nullptr && view != m_pActiveView) SetActiveView(view);
}

// Installed on the application, so it sees presses on every widget, those of other windows
// included. The press is not swallowed: a click activates the pane and still reaches the control
// under the mouse. The isWidgetType check is what permits the static_cast.
bool CCorvantiFrame::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && watched->isWidgetType())
    ActivatePaneUnder(static_cast<QWidget*>(watched));
  return QWidget::eventFilter(watched, event);
}

void CCorvantiFrame::ActivatePaneUnder(QWidget* widget) {
  // The pane is the view that a splitter holds (a page hosted inside
  // another page is not one); a window of its own is not in a pane.
  for (QWidget* up = widget; up != nullptr && up != this && !up->isWindow(); up = up->parentWidget()) {
    auto* view = qobject_cast<CCorvantiView*>(up);
    auto* splitter = view != nullptr ? qobject_cast<CSplitExWnd*>(view->parentWidget()) : nullptr;
    if (splitter == nullptr) continue;
    int row = 0, column = 0;
    // Frames each filter the whole application, so a frame inside another would share its presses
    // with the outer one; only the frame nearest to the view acts. A press in the view already
    // active changes nothing.
    if (view != m_pActiveView && FrameOf(view) == this && splitter->IsChildPane(view, row, column))
      ActivatePane(splitter, row, column);
    return;
  }
}

CCorvantiView* CCorvantiFrame::GetActiveView() const { return m_pActiveView.data(); }

void CCorvantiFrame::SetStatusBarOwner(CCorvantiView* view) { m_pStatusBarOwner = view; }

CCorvantiView* CCorvantiFrame::GetStatusBarOwner() const { return m_pStatusBarOwner.data(); }

// The old view is told while GetActiveView still returns it, the new one once it is in place. Null
// only deactivates: focus, the recent list and the page host are then left out.
void CCorvantiFrame::SetActiveView(CCorvantiView* view) {
  CCorvantiView* previous = m_pActiveView;
  if (previous != nullptr && previous != view) {
    previous->SetActive(false);
    previous->OnActivateView(false, view, previous);
  }
  m_pActiveView = view;
  if (view == nullptr) return;
  // Naming the active view again renews its active state and the focus, but OnActivateView and the
  // page host's notice below are for a real change only.
  view->SetActive(true);
  view->setFocus();
  // While connected, the views of a tab brought forward take their second
  // online step (a chart behind another tab loads only now).
  if (previous != view) view->OnActivateView(true, view, previous);
  // The root of the view's tree counts as shown.
  CSplitExWnd* root = ParentSplitter(view);
  while (CSplitExWnd* up = ParentSplitter(root)) root = up;
  // A tree that is still being built is not a tab yet and must not enter the recent list.
  if (root != nullptr && m_pTabWnd->indexOf(root) >= 0) TouchRecentTab(root, false);
  if (previous != view) m_pages.ActiveViewChanged();
}

bool CCorvantiFrame::IsActiveView(const CViewDataClient& view) const {
  return m_pActiveView != nullptr && static_cast<const CViewDataClient*>(m_pActiveView.data()) == &view;
}

// The result is a new snapshot owned by the frame. The next call replaces it, so a caller must not
// keep the pointer, nor use it after panes have changed.
const CViewPaneTree* CCorvantiFrame::GetActiveTabTree() const {
  CSplitExWnd* tree = GetCurrentTree();
  if (tree == nullptr) return nullptr;
  m_activeTreeView = std::make_unique<CSplitPaneTree>(tree);
  return m_activeTreeView.get();
}

// ---- switching ----

void CCorvantiFrame::SwitchToTab(int index) {
  const int previous = GetCurrentTab();
  if (index < 0 || index >= GetTabCount()) return;
  // When the strip has already moved on, as in OnTabActivated, index is the current tab and this
  // part is skipped. The steps below still run, so the tab gets its helpers and an active pane
  // either way.
  if (previous != index) {
    HideHelpers(GetTabTree(previous), 0);
    SelectTab(index);
  }
  CSplitExWnd* tree = GetCurrentTree();
  HideHelpers(tree, 1);
  bool zoomed = false;
  ActivateZoomedPane(tree, zoomed);
  if (!zoomed) ActivateFirstPane();
  TouchRecentTab(tree, false);
}

void CCorvantiFrame::OnTabActivated(int previous) {
  // The strip already shows the new tab; the tab left hides its helpers.
  HideHelpers(GetTabTree(previous), 0);
  SwitchToTab(GetCurrentTab());
}

void CCorvantiFrame::OnPrevTab() {
  const int count = GetTabCount();
  // Adding count - 1 instead of subtracting 1 keeps the value from going negative: with 3 tabs,
  // tab 0 leads to (0 + 2) % 3 = 2.
  if (count > 0) SwitchToTab((GetCurrentTab() + count - 1) % count);
}

void CCorvantiFrame::OnNextTab() {
  const int count = GetTabCount();
  // The last tab leads back to the first: with 3 tabs, (2 + 1) % 3 = 0.
  if (count > 0) SwitchToTab((GetCurrentTab() + 1) % count);
}

// Moves to the neighbouring cell in row order. At the end of a nested splitter it climbs to the
// parent and goes on from the splitter's own cell there; at the end of the root it wraps round.
void CCorvantiFrame::OnNextPane(bool forward) {
  CCorvantiView* view = GetActiveView();
  CSplitExWnd* root = GetCurrentTree();
  if (view == nullptr || root == nullptr) {
    ActivateFirstPane();
    return;
  }
  const bool single = IsSinglePane();
  // The zoom is lifted for the move and set again on the view that is active afterwards, so the
  // user stays zoomed while stepping through panes. A tab of one pane is left as it is.
  const bool wasZoomed = root->HasZoomedPane() && !single;
  if (wasZoomed) root->ZoomOut();

  QWidget* child = view;
  CSplitExWnd* splitter = ParentSplitter(child);
  QWidget* target = nullptr;
  for (int depth = 0; splitter != nullptr && depth <= kMaxSplitDepth; ++depth) {
    int row = 0, column = 0;
    if (!splitter->IsChildPane(child, row, column)) break;
    const int rows = splitter->RowCount(), columns = splitter->ColumnCount();
    if (forward) {
      // Cells count row by row. In a 2 by 2 splitter, cell (0,1) is number 1, below 3, and as
      // column 2 does not exist the next is (1,0). Cell (1,1) is number 3, so the search climbs.
      if (row * columns + column < rows * columns - 1) {
        target = column + 1 < columns ? splitter->GetPane(row, column + 1) : splitter->GetPane(row + 1, 0);
        break;
      }
      if (splitter == root) {
        target = root->GetPane(0, 0);
        break;
      }
    } else {
      if (column > 0) {
        // Going back enters a nested splitter at its last view. Going forward may leave the
        // splitter itself as target, and ActivatePane then follows its active cell.
        target = LastLeaf(splitter->GetPane(row, column - 1));
        break;
      }
      if (row > 0) {
        target = LastLeaf(splitter->GetPane(row - 1, columns - 1));
        break;
      }
      if (splitter == root) {
        target = LastLeaf(root);
        break;
      }
    }
    child = splitter;
    splitter = ParentSplitter(splitter);
  }
  // Reached without a target when the active view does not lie in the current tree or the depth
  // limit was hit; the first pane is the way out.
  if (target == nullptr) target = root->GetPane(0, 0);
  CSplitExWnd* owner = ParentSplitter(target);
  int row = 0, column = 0;
  if (owner != nullptr && owner->IsChildPane(target, row, column)) ActivatePane(owner, row, column);
  if (wasZoomed && GetActiveView() != nullptr) root->ZoomPane(GetActiveView());
  // Needed when the step ends on the view that was already active, because ActivatePane then skips
  // SetActiveView and with it the focus.
  if (GetActiveView() != nullptr) GetActiveView()->setFocus();
}

// ---- renaming and the context menu ----

void CCorvantiFrame::OnRenameTab() {
  const int current = GetCurrentTab();
  if (current < 0) return;
  QString name = m_pTabWnd->tabText(current);
  COLORREF color = GetTabColor(current);
  // The dialog runs through m_ui, so a ui given to the constructor decides how it is shown and
  // answered.
  if (RunRenameTab(this, name, color, [this](QDialog& dialog) { return m_ui.RunDialog(dialog); })) {
    m_pTabWnd->setTabText(current, name);
    if (m_pDocument != nullptr) m_pDocument->SetModifiedFlag(true);
  }
  // The colour counts also after Cancel.
  SetTabColor(current, color);
}

void CCorvantiFrame::OnTabContextMenu(const QPoint& globalPos) {
  QMenu menu(this);
  const std::pair<const char*, int> items[] = {
      {"Delete tab", ID_TABMENU_DELETE}, {"Insert tab", ID_TABMENU_INSERT}, {"Rename tab", ID_TABMENU_RENAME}};
  for (const auto& [text, id] : items) menu.addAction(QString::fromLatin1(text))->setData(id);
  QAction* chosen = m_ui.ExecMenu(menu, globalPos);
  // A menu closed without a choice gives null. A choice takes the same path as a shortcut, with
  // the command number read from the action while the menu that owns it still exists.
  if (chosen != nullptr) OnCommand(chosen->data().toInt());
}

// ---- commands ----

void CCorvantiFrame::OnTabCommand(int id) {
  switch (id) {
    case ID_TAB_ADD: AddSingleTab(true); break;
    case ID_TAB_LOAD: {
      const std::filesystem::path folder = GetProgramFolder();
      std::optional<std::filesystem::path> path = m_ui.ChooseLoadTab(this, folder);
      // The full path chosen: the dialog does not move the current folder.
      if (path) LoadTabFile(path->string());
      break;
    }
    case ID_TAB_SAVE: SaveTab(); break;
    case ID_TAB_DELETE: DeleteCurrentTab(); break;
    default: break;
  }
}

void CCorvantiFrame::OnPredefinedPage(int id) {
  const CPredefinedPage* page = FindPredefinedPage(id);
  // A number within the predefined range but without an entry does nothing, though OnCommand still
  // reports it as handled.
  if (page == nullptr) return;
  switch (page->action) {
    case CPredefinedPage::kPageFile: OpenPageFile(page->target, std::string()); break;
    case CPredefinedPage::kTabFile: LoadTabFile(page->target); break;
    case CPredefinedPage::kViewClass: ShowViewOfClass(page->target, false); break;
  }
}

// The result says whether someone took the command, not whether it succeeded: a save that the user
// cancels still returns true. False means that neither the frame nor the active view knows the
// number.
bool CCorvantiFrame::OnCommand(int id) {
  switch (id) {
    case ID_PREV_TAB: OnPrevTab(); return true;
    case ID_NEXT_TAB: OnNextTab(); return true;
    case ID_NEXT_PANE: OnNextPane(true); return true;
    case ID_PREV_PANE: OnNextPane(false); return true;
    case ID_TAB_ADD:
    case ID_TAB_LOAD:
    case ID_TAB_SAVE:
    case ID_TAB_DELETE: OnTabCommand(id); return true;
    case ID_TABMENU_DELETE: DeleteCurrentTab(); return true;
    case ID_TABMENU_INSERT: InsertSingleTab(std::string(), std::string()); return true;
    case ID_TABMENU_RENAME: OnRenameTab(); return true;
    default: break;
  }
  if (id >= kFirstPredefinedPage && id <= kLastPredefinedPage) {
    OnPredefinedPage(id);
    return true;
  }
  // Page commands come before the active view, so a number known to both does not reach the view.
  if (OnPageCommand(id)) return true;
  // What the frame does not know may be the active view's own: the base
  // view's commands (zoom, fonts, retransmission, splitting) and its kind's.
  CCorvantiView* view = GetActiveView();
  return view != nullptr && view->OnCommand(id);
}

// ---- the edit bar, points, proportions ----

void CCorvantiFrame::ShowEditBar(bool show) {
  if (m_pEditBar == nullptr) return;
  m_pEditBar->setVisible(show);
  if (show) {
    UpdateEditBar();
    return;
  }
  // A hidden bar's commands are nobody's: they stay off until it shows.
  for (QAction* action : m_pEditBar->actions()) action->setEnabled(false);
}

// Asks the active view about each command. Without an active view every command on the bar is off
// and unchecked.
void CCorvantiFrame::UpdateEditBar() {
  CCorvantiView* view = GetActiveView();
  for (QAction* action : m_pEditBar->actions()) {
    const QVariant command = action->property(CCVToolBar::kCommandProperty);
    if (!command.isValid()) continue;
    action->setEnabled(view != nullptr && view->IsCommandEnabled(command.toInt()));
    action->setChecked(view != nullptr && view->IsCommandChecked(command.toInt()));
  }
}

// Goes down from the root of the current tab to the leaf under the point. A point on a bar between
// panes or outside the tab gives null, and so does a tree nested beyond the depth limit.
QWidget* CCorvantiFrame::PaneFromPoint(const QPoint& globalPos) const {
  CSplitExWnd* splitter = GetCurrentTree();
  for (int depth = 0; splitter != nullptr && depth <= kMaxSplitDepth; ++depth) {
    CSplitExWnd* next = nullptr;
    for (int r = 0; r < splitter->RowCount() && next == nullptr; ++r)
      for (int c = 0; c < splitter->ColumnCount(); ++c) {
        QWidget* pane = splitter->GetPane(r, c);
        if (pane == nullptr || !pane->isVisible()) continue;
        // Panes at different levels have different parents, so the rectangles are compared in
        // global coordinates.
        const QRect rect(pane->mapToGlobal(QPoint(0, 0)), pane->size());
        if (!rect.contains(globalPos)) continue;
        next = qobject_cast<CSplitExWnd*>(pane);
        if (next == nullptr) return pane;
        break;
      }
    splitter = next;
  }
  return nullptr;
}

// Sets rows and columns from the share of the given width and height that each view asks for.
// Views are handled in tree order, so where two of them set the same row or column the later one
// counts.
void CCorvantiFrame::ApplyPaneProportions(CSplitExWnd* tree, int width, int height) {
  std::vector<CCorvantiView*> views;
  CollectViews(tree, views);
  std::vector<CSplitExWnd*> changed;
  // Ratios come from files: only finite values in (0, 1] are used.
  auto ideal = [](double ratio, int size) {
    // For a size of 800, a ratio of 0.25 gives 200, 0.005 gives about 4 and is raised to 10, and
    // 1.7 counts as 1.0 and gives 800. No pane gets less than 10.
    const double value = std::min(ratio, 1.0) * size;
    const int result = static_cast<int>(value);
    return std::max(result < 1 ? 10 : result, 10);
  };
  for (CCorvantiView* view : views) {
    double widthRatio = 0, heightRatio = 0;
    view->GetSizeRatios(widthRatio, heightRatio);
    // One ratio that is zero, negative, infinite or not a number is enough to skip the view, so
    // both its width and its height keep their present values.
    if (!(std::isfinite(widthRatio) && std::isfinite(heightRatio) && widthRatio > 0 && heightRatio > 0)) continue;
    CSplitExWnd* splitter = ParentSplitter(view);
    int row = 0, column = 0;
    if (splitter == nullptr || !splitter->IsChildPane(view, row, column)) continue;
    CSplitExWnd* outer = ParentSplitter(splitter);
    int outerRow = 0, outerColumn = 0;
    const bool inOuter = outer != nullptr && outer->IsChildPane(splitter, outerRow, outerColumn);

    // In a splitter of one column, the width is really that of the cell holding the splitter. With
    // two views stacked in the left cell of a two-column splitter, their widths set the outer
    // column and their heights the inner rows.
    if (splitter->ColumnCount() == 1 && inOuter) {
      outer->SetColumnInfo(outerColumn, ideal(widthRatio, width), 10);
      changed.push_back(outer);
    } else {
      splitter->SetColumnInfo(column, ideal(widthRatio, width), 10);
      changed.push_back(splitter);
    }
    if (splitter->RowCount() == 1 && inOuter) {
      outer->SetRowInfo(outerRow, ideal(heightRatio, height), 10);
      changed.push_back(outer);
    } else {
      splitter->SetRowInfo(row, ideal(heightRatio, height), 10);
      changed.push_back(splitter);
    }
  }
  // A splitter is listed once for each size set in it. Sorting brings equal pointers together so
  // unique can drop them, and each splitter is laid out once.
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  for (CSplitExWnd* splitter : changed) splitter->RecalcLayout();
}

// ---- tab files ----

std::filesystem::path CCorvantiFrame::ResolveTabFile(const std::string& fileName) const {
  const std::filesystem::path path(fileName);
  if (path.is_absolute()) return path;
  // A relative name is resolved against the program folder, not the current folder. A name that
  // ResolveBareName refuses ends as an empty path, which LoadTabFile reports as an error.
  if (std::optional<std::filesystem::path> bare = ResolveBareName(GetProgramFolder(), fileName)) return *bare;
  return {};
}

// Works in stages: find and read the file, build a tree outside the tabs, size and link its views,
// and only then place it. A failure at any stage before placing tells the user and leaves the open
// tabs as they were.
bool CCorvantiFrame::LoadTabFile(const std::string& fileName) {
  if (fileName.empty()) return false;
  const std::filesystem::path path = ResolveTabFile(fileName);
  const auto fail = [&](const std::string& why) {
    ReportError("Unable to read the tab file " + fileName + (why.empty() ? "." : ": " + why));
    return false;
  };
  if (path.empty()) return fail("not a file name");
  ReadStatus status = ReadStatus::kOk;
  std::optional<std::string> bytes = ReadFileBounded(path, kMaxTabFileBytes, &status);
  if (!bytes) return fail(status == ReadStatus::kTooLarge ? "the file is too large" : "the file cannot be opened");
  if (!m_documentOps.CanReadSplitterTree()) return fail("tab files cannot be read yet");

  // Stays null until the shape has been accepted. DestroyTree ignores null, so the handler below
  // fits a throw at any point.
  CSplitExWnd* tree = nullptr;
  try {
    CArchive ar(std::move(*bytes));
    (void)ar.ReadString();  // the root's class name
    const int32_t rows = ar.ReadInt();
    const int32_t columns = ar.ReadInt();
    // The numbers come straight from the file, so they are checked before a splitter is made from
    // them.
    if (!IsValidSplitShape(rows, columns)) return fail("bad splitter shape");
    tree = NewTree(rows, columns);
    if (tree == nullptr) return fail("bad splitter shape");
    // Hidden until placed: a view shown before its block is read sets
    // itself up as a new page (a monitor's grid takes the default columns'
    // header) and keeps that.
    tree->hide();
    // A refusal is turned into an exception so it shares the cleanup with read errors; a plain
    // return would leave the half-built tree behind.
    if (!m_documentOps.ReadSplitterTree(m_pDocument, tree, ar, this))
      throw CArchiveException(CArchiveException::kGeneric, "the splitter tree cannot be read");
  } catch (const std::exception& e) {
    // Never attached: only what this load made goes.
    DestroyTree(tree);
    return fail(e.what());
  }

  const bool warrant = IsWarrantTabFile(fileName);
  tree->SetWarrantTab(warrant);
  // The new tree is hidden and has no size of its own yet, so the page now showing lends its size.
  // Without a tab the frame's own size is used.
  const QSize client = m_pTabWnd->currentWidget() != nullptr ? m_pTabWnd->currentWidget()->size() : size();
  ApplyPaneProportions(tree, client.width(), client.height());
  if (warrant) LinkWarrantViews(tree);
  // An empty current tab is replaced; otherwise the loaded tab is appended at the end.
  PlaceNewTree(tree, TabNameForFile(fileName, GetUiLanguage()), IsPlaceholderTab(GetCurrentTab()), false);
  ActivateFirstPane();
  if (m_pDocument != nullptr) m_pDocument->SetModifiedFlag(true);
  return true;
}

// Saves the current tab only. The tree is first written to memory, so an error while writing it
// out leaves the file on disk untouched. Exceptions become false, and the message is left to
// SaveTab.
bool CCorvantiFrame::SaveTabTo(const std::filesystem::path& path) {
  CSplitExWnd* tree = GetCurrentTree();
  if (tree == nullptr) return false;
  try {
    CArchive ar;
    if (!m_documentOps.WriteSplitterTree(m_pDocument, tree, ar)) return false;
    return AtomicWriteFile(path, ar.GetBuffer());
  } catch (const std::exception&) {
    return false;
  }
}

void CCorvantiFrame::SaveTab() {
  const std::filesystem::path proposed = GetProgramFolder() / DefaultTabFileName(GetTabName(GetCurrentTab()));
  std::optional<std::filesystem::path> path = m_ui.ChooseSaveTab(this, proposed);
  if (!path) return;
  // A failed save says so and leaves any older file as it was.
  if (!SaveTabTo(*path)) ReportError("The tab cannot be saved to " + path->string() + ".");
}

// Links three views when the tree has exactly the expected form: the root's first cell holds a
// two-row splitter with the monitor below; above it lies a two-column splitter with the full page
// on the left and, on the right, a splitter whose first cell is the chart. If any of the three is
// missing, none is linked.
void CCorvantiFrame::LinkWarrantViews(CSplitExWnd* tree) {
  if (tree == nullptr) return;
  auto* outer = qobject_cast<CSplitExWnd*>(tree->GetPane(0, 0));
  if (outer == nullptr) return;
  // A view of another class counts as missing, so one null test per view at the end covers both
  // the shape and the kinds.
  auto viewOf = [](QWidget* pane, std::string_view className) -> CCorvantiView* {
    auto* view = qobject_cast<CCorvantiView*>(pane);
    return view != nullptr && view->GetRunTimeClassName() == className ? view : nullptr;
  };
  CCorvantiView* monitor = outer->RowCount() == 2 ? viewOf(outer->GetPane(1, 0), "CCorvantiViewMonitor") : nullptr;
  auto* inner = qobject_cast<CSplitExWnd*>(outer->GetPane(0, 0));
  if (inner == nullptr) return;
  CCorvantiView* fullPage = viewOf(inner->GetPane(0, 0), "CCorvantiViewFullpage");
  CCorvantiView* chart = nullptr;
  if (inner->ColumnCount() == 2)
    if (auto* right = qobject_cast<CSplitExWnd*>(inner->GetPane(0, 1)))
      chart = viewOf(right->GetPane(0, 0), "CCorvantiViewChart");
  if (fullPage == nullptr || monitor == nullptr || chart == nullptr) return;
  // All three get the same set, which includes the receiving view itself.
  const CLinkedViews links{fullPage, monitor, chart};
  chart->SetLinkedViews(links);
  fullPage->SetLinkedViews(links);
  monitor->SetLinkedViews(links);
}

// ---- the frame's block and closing ----

void CCorvantiFrame::Serialize(CArchive& ar) {
  // The strip may have changed since the last refresh, so the list is renewed before it is
  // written.
  if (ar.IsStoring()) SyncTabColors();
  // A copy is used so a load that SerializeFrameBlock refuses leaves m_tabColors as it was. After
  // a load the colours are in the list only; ApplyTabColor brings them to the strip.
  std::vector<uint32_t> colors = m_tabColors.Colors();
  if (SerializeFrameBlock(ar, *m_pHoldingTable, colors) && ar.IsLoading()) m_tabColors.Assign(std::move(colors));
}

void CCorvantiFrame::OnClose() {
  // Without a document nothing is saved, and the remembered workspace path is not changed either.
  if (m_pDocument == nullptr) return;
  if (m_bSaveOnClose && AppSettings().m_bSaveWorkspace != 0) {
    // The call gets a copy, so the path stored in the settings below is the frame's own whatever
    // happens to this one.
    std::string path = m_strWorkspacePath;
    m_documentOps.SaveWorkspace(*m_pDocument, path, false);
  }
  m_pDocument->SetModifiedFlag(false);
  // A frame that was never given a workspace path leaves the one remembered in the settings alone.
  if (!m_strWorkspacePath.empty()) {
    AppSettings().m_strWorkspace = m_strWorkspacePath;
    AppSettings().SaveGeneral();
  }
}

void CCorvantiFrame::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) RetextTabCaptions();
}

void CCorvantiFrame::RetextTabCaptions() {
  // Renewed first, so tabs added from now on carry the new language's name even if no existing
  // caption changes.
  m_strPlaceholder = LoadResString(IDS_PLACEHOLDER_TAB);
  bool changed = false;
  for (int i = 0; i < GetTabCount(); ++i) {
    // The captions the tab may carry: its pages' classes', and the empty
    // tab's name. A name the user gave is none of them in any language.
    std::vector<int> ids{IDS_PLACEHOLDER_TAB};
    if (CSplitExWnd* tree = GetTabTree(i))
      for (CCorvantiView* view : tree->findChildren<CCorvantiView*>())
        ids.push_back(GetClassCaption(view->GetRunTimeClassName()));
    const QString shown = m_pTabWnd->tabText(i);
    // Finds which known caption the tab shows by trying each one in languages 1 to 3, because the
    // language it was written in is not recorded. The match is the text's number, from which the
    // caption is loaded again in the present language.
    const auto caption = std::find_if(ids.begin(), ids.end(), [&](int id) {
      for (int language = 1; language <= 3; ++language)
        if (shown == UiText(LoadResString(id, language), language)) return true;
      return false;
    });
    // A blank tab is left out, as it could match a caption that has no text in some language.
    if (shown.isEmpty() || caption == ids.end()) continue;
    const QString now = UiText(LoadResString(*caption));
    if (now == shown) continue;
    m_pTabWnd->setTabText(i, now);
    changed = true;
  }
  if (changed) emit TabsChanged();
}

void CCorvantiFrame::closeEvent(QCloseEvent* event) {
  // Comes before the views are closed, so a workspace saved here is written from views that still
  // hold their data.
  OnClose();
  // Every view closes through its own teardown before the frame goes.
  for (int i = 0; i < GetTabCount(); ++i) {
    std::vector<CCorvantiView*> views;
    CollectViews(GetTabTree(i), views);
    for (CCorvantiView* view : views) view->CloseData();
  }
  m_pDragSource = nullptr;
  QWidget::closeEvent(event);
}

void CCorvantiFrame::ReportError(const std::string& text) {
  GetPromptService().ShowMessage(this, UiText(text), EPromptIcon::kError);
}

// The search starts at the parent, so a frame asked about itself gives the frame around it, or
// null if there is none. A null widget also gives null.
CCorvantiFrame* CCorvantiFrame::Holding(const QWidget* widget) {
  for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget())
    if (auto* frame = qobject_cast<CCorvantiFrame*>(up)) return frame;
  return nullptr;
}
