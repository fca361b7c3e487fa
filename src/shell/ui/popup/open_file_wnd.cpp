/*
 * Puts up two tool windows that open something from the program folder: one lists page files, as a
 * flat list or as a tree of groups, the other lists workspaces. Filling comes before showing,
 * because the fill decides which of the two lists is in use and measures the text that Show turns
 * into a window size. A click, double click or Enter becomes a PopupChoice, which Perform carries
 * out on the active child frame. The workspace list instead hands its choice to ChooseWorkspace,
 * which works on the main window through a short-lived adapter. Closing only hides either window.
 */
#include "shell/ui/popup/open_file_wnd.h"

#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include "platform/files.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/controls/ui/striped_lists.h"
#include "shell/ui/app.h"
#include "shell/ui/frame/corvanti_frame.h"

namespace {

// Items carry the file name as raw bytes under this role, because the shown text has been decoded
// or converted and may not turn back into the same name.
constexpr int kFileNameRole = Qt::UserRole + 1;

// A string of the table, or the English text when the table has none.
QString TextOr(int id, const char* english) {
  const QString text = ResText(id);
  return text.isEmpty() ? QString::fromLatin1(english) : text;
}

QMdiArea* DefaultMdiArea() {
  // Each link may be missing, and null then runs through to the end; callers have to expect a null
  // area.
  CCorvantiApp* app = CCorvantiApp::Instance();
  CMainFrameHost* host = app ? app->GetMainFrame() : nullptr;
  QMainWindow* window = host ? host->Window() : nullptr;
  return window ? window->findChild<QMdiArea*>() : nullptr;
}

CCorvantiFrame* FrameOf(QMdiSubWindow* sub) { return sub ? qobject_cast<CCorvantiFrame*>(sub->widget()) : nullptr; }

QMdiSubWindow* ActiveSub(QMdiArea* area) {
  if (area == nullptr) return nullptr;
  // The current sub-window stays known while a popup has the focus.
  return area->currentSubWindow() ? area->currentSubWindow() : area->activeSubWindow();
}

void OpenNewPage(CCorvantiFrame* frame, const std::string& viewClass) {
  if (frame == nullptr || viewClass.empty()) return;
  if (viewClass == popup::kChartClass)
    frame->NewChart();
  else
    frame->ShowViewOfClass(viewClass, false);
}

// The workspace list's view of the main window.
class CMdiWorkspaceHost : public popup::IWorkspaceHost {
 public:
  // The active sub-window is taken once, here, so the later questions, the saving flag and the
  // close all concern the same frame even if the activation changes in between. m_active is
  // computed from m_area, so m_area has to stay declared before it.
  CMdiWorkspaceHost(QWidget* parent, IPopupHost& host)
      : m_parent(parent), m_host(host), m_area(host.MdiArea()), m_active(ActiveSub(m_area)) {}

  bool HasActiveFrame() const override { return FrameOf(m_active) != nullptr; }
  std::string ActiveWorkspacePath() const override {
    CCorvantiFrame* frame = FrameOf(m_active);
    return frame ? frame->GetWorkspacePath() : std::string();
  }
  std::vector<std::string> OtherWorkspacePaths() const override {
    // Rebuilt on every call and kept in step with the returned paths, since ActivateOther takes an
    // index into them. It is mutable because the listing itself is const.
    m_others.clear();
    std::vector<std::string> paths;
    if (m_area == nullptr) return paths;
    // Stacking order lists the top window last: walk down from the top.
    const QList<QMdiSubWindow*> stack = m_area->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      CCorvantiFrame* frame = FrameOf(*it);
      // A skipped window is left out of both vectors, so the indexes agree. With A, B and the
      // active C stacked from bottom to top, the paths are those of B and A, and index 0 activates
      // B.
      if (*it == m_active || frame == nullptr) continue;
      m_others.push_back(*it);
      paths.push_back(frame->GetWorkspacePath());
    }
    return paths;
  }
  void ActivateOther(size_t index) override {
    if (index < m_others.size() && m_area) m_area->setActiveSubWindow(m_others[index]);
  }
  bool AskOkCancel(const std::string& text) override {
    return GetPromptService().AskYesNo(m_parent, QStringLiteral("Corvanti"), UiText(text));
  }
  bool AskYesNo(const std::string& text) override {
    return GetPromptService().AskYesNo(m_parent, QStringLiteral("Corvanti"), UiText(text));
  }
  void ClearActiveSaveOnClose() override {
    if (CCorvantiFrame* frame = FrameOf(m_active)) frame->SetSaveOnClose(false);
  }
  void CloseActiveFrame() override {
    if (m_active) m_active->close();
  }
  bool LoadWorkspace(const std::string& name) override { return m_host.LoadWorkspace(name); }

 private:
  QWidget* m_parent;
  IPopupHost& m_host;
  QMdiArea* m_area;
  QMdiSubWindow* m_active;
  mutable std::vector<QMdiSubWindow*> m_others;
};

}  // namespace

QMdiArea* CNullPopupHost::MdiArea() { return DefaultMdiArea(); }

std::filesystem::path CNullPopupHost::ProgramFolder() { return GetProgramFolder(); }

bool CNullPopupHost::LoadWorkspace(const std::string& name) {
  CCorvantiApp* app = CCorvantiApp::Instance();
  return app && app->LoadWorkspace(name);
}

IPopupHost& NullPopupHost() {
  static CNullPopupHost null;
  return null;
}

CCorvantiFrame* ActivePopupFrame(IPopupHost& host) { return FrameOf(ActiveSub(host.MdiArea())); }

// ---- COpenFileWnd ----

COpenFileWnd::COpenFileWnd(QWidget* owner, IPopupHost* host)
    : QWidget(owner, Qt::Tool | Qt::WindowCloseButtonHint), m_host(host ? *host : NullPopupHost()) {
  setObjectName(QStringLiteral("OpenFileWnd"));
  setWindowTitle(QStringLiteral("Open File"));
  resize(150, 200);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_listBox = new CStripedListBox(this);
  m_listBox->setObjectName(QStringLiteral("list%1").arg(kListId));
  m_tree = new QTreeWidget(this);
  m_tree->setObjectName(QStringLiteral("tree%1").arg(kTreeId));
  m_tree->setHeaderHidden(true);
  m_tree->setRootIsDecorated(true);
  m_tree->installEventFilter(this);
  m_tree->hide();
  layout->addWidget(m_listBox);
  layout->addWidget(m_tree);
  connect(m_listBox, &QListWidget::itemClicked, this, &COpenFileWnd::OnListSelChange);
  connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OnTreeDblClk(item); });
}

// Widens the popup to the longest line and adds up the heights, the first line counting double.
// Three lines at a font height of 16 give 32 + 16 + 16 = 64. The font comes from the list in use,
// so m_bTreeMode has to be set before measuring.
void COpenFileWnd::Measure(const QString& line, bool first) {
  const QFontMetrics metrics((m_bTreeMode ? static_cast<QWidget*>(m_tree) : m_listBox)->font());
  m_nWidth = std::max(m_nWidth, metrics.horizontalAdvance(line));
  m_nHeight += first ? 2 * metrics.height() : metrics.height();
}

bool COpenFileWnd::ShowFiles(const QString& title, const std::string& extension, const std::string& viewClass,
                             const std::string& groupFilter) {
  // Set before anything else because Measure, Show and showEvent all pick their widget by it.
  m_bTreeMode = extension == "fpg";
  m_nWidth = m_nHeight = 0;
  // Emptied in tree mode as well: the New line below can go into this list in both modes and would
  // otherwise pile up.
  m_listBox->clear();
  const std::filesystem::path folder = m_host.ProgramFolder();
  if (m_bTreeMode) {
    const CAppSettings& settings = AppSettings();
    const int language = settings.m_nLanguage;
    std::function<std::string(std::string_view)> convert;
    CCorvantiApp* app = CCorvantiApp::Instance();
    if (language > 1 && app && app->GetCodePageKind() == 2)
      convert = [](std::string_view text) { return CCorvantiApp::Big5ToGB(text); };
    const popup::PageTree tree =
        popup::BuildPageTree(folder, groupFilter, language, static_cast<int>(settings.m_dwMarketType), convert);
    // Filled from a clean state every time: pages of an earlier fill or
    // filter never stay behind.
    m_tree->clear();
    {
      bool first = true;
      for (size_t g = 0; g < tree.groups.size(); ++g) {
        const popup::PageGroup& group = tree.groups[g];
        auto* node = new QTreeWidgetItem(m_tree, QStringList(UiText(group.caption)));
        for (const popup::PageTreeItem& page : group.pages) {
          auto* leaf = new QTreeWidgetItem(node, QStringList(UiText(page.text)));
          // Only pages get a file name; a group node yields an empty one, which is what
          // ChooseTreeItem receives when a caption is picked.
          leaf->setData(0, kFileNameRole, QByteArray::fromStdString(page.fileName));
          Measure(leaf->text(0), first);
          first = false;
        }
        node->setExpanded(static_cast<int>(g) == tree.expandGroup);
      }
    }
  } else {
    const std::vector<std::string> names = popup::ListPageFiles(folder, extension);
    // With nothing to list, a new page of the class opens at once. The false return tells the
    // caller not to show the popup, whose title and New line flag keep their former values.
    if (names.empty()) {
      m_strViewClass = viewClass;
      OpenNewPage(ActivePopupFrame(m_host), viewClass);
      return false;
    }
    bool first = true;
    for (const std::string& name : names) {
      auto* item = new QListWidgetItem(QString::fromStdString(name), m_listBox);
      item->setData(kFileNameRole, QByteArray::fromStdString(name));
      Measure(item->text(), first);
      first = false;
    }
  }
  m_strViewClass = viewClass;
  m_bHasNewLine = viewClass != popup::kFullPageClass;
  // Inserted after the files so that it lands at row 0 and moves each file down by one, which is
  // why ChooseListLine is told of m_bHasNewLine. The line carries no file name.
  if (m_bHasNewLine) m_listBox->insertItem(0, TextOr(16567, "New") + title);
  setWindowTitle(title + TextOr(4030, " List"));
  return true;
}

void COpenFileWnd::SetPosition(int x, int y) {
  m_x = x;
  m_y = y;
}

void COpenFileWnd::Show(bool show) {
  if (show) {
    const popup::PopupSize size = popup::ComputePopupSize(m_nWidth, m_nHeight, m_bTreeMode);
    QWidget* inUse = m_bTreeMode ? static_cast<QWidget*>(m_tree) : m_listBox;
    QWidget* other = m_bTreeMode ? static_cast<QWidget*>(m_listBox) : m_tree;
    other->hide();
    inUse->show();
    move(m_x, m_y);
    resize(size.width, size.height);
    QWidget::show();
    raise();
  } else {
    hide();
  }
  HideDataWindows();
}

// The frame's page commands show the popup as a window; it steps the chart
// data windows aside however it is shown.
void COpenFileWnd::HideDataWindows() {
  // Show and showEvent both come through here for one showing. A second pass would find the
  // windows already hidden and record them as not visible, and closing would then not bring them
  // back.
  if (!m_bDataChecked) {
    // The chart data windows would cover the popup: hide them and remember
    // which were showing.
    m_bDataChecked = true;
    if (QWidget* list = m_host.DataListWnd()) {
      m_bDataListHidden = list->isVisible();
      list->hide();
    }
    if (QWidget* data = m_host.DataWnd()) {
      m_bDataWndHidden = data->isVisible();
      data->hide();
    }
  }
}

// Undoes HideDataWindows: only the windows that were visible before come back, and clearing the
// flags lets the next showing look afresh.
void COpenFileWnd::OnSysCommandClose() {
  hide();
  if (m_bDataListHidden)
    if (QWidget* list = m_host.DataListWnd()) list->show();
  if (m_bDataWndHidden)
    if (QWidget* data = m_host.DataWnd()) data->show();
  m_bDataListHidden = m_bDataWndHidden = false;
  m_bDataChecked = false;
}

void COpenFileWnd::closeEvent(QCloseEvent* event) {
  event->ignore();  // the popup lives until exit
  OnSysCommandClose();
}

// Carries out a choice on the active frame. A trade view opens with the popup left as it is, while
// the two page choices hide it first; without a frame those two still hide it and nothing opens.
void COpenFileWnd::Perform(const popup::PopupChoice& choice) {
  CCorvantiFrame* frame = ActivePopupFrame(m_host);
  switch (choice.action) {
    case popup::EPopupChoice::kNothing: return;
    case popup::EPopupChoice::kShowTrade:
      if (frame) frame->ShowViewOfClass(choice.className, false);
      return;
    case popup::EPopupChoice::kNewPage:
      hide();
      OpenNewPage(frame, choice.className);
      return;
    case popup::EPopupChoice::kOpenFile:
      hide();
      if (frame) frame->OpenPageFile(choice.fileName, std::string());
      return;
  }
}

void COpenFileWnd::OnListSelChange(QListWidgetItem* item) {
  // The chart data windows stay hidden once a page is chosen.
  m_bDataListHidden = m_bDataWndHidden = false;
  m_bDataChecked = false;
  const int row = item ? m_listBox->row(item) : -1;
  const std::string name = item ? item->data(kFileNameRole).toByteArray().toStdString() : std::string();
  popup::PopupChoice choice = popup::ChooseListLine(row, m_bHasNewLine, name, m_strViewClass);
  hide();
  if (choice.action == popup::EPopupChoice::kNothing) return;
  Perform(choice);
}

void COpenFileWnd::OnTreeDblClk(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  const popup::PopupChoice choice =
      popup::ChooseTreeItem(UiBytes(item->text(0)), item->data(0, kFileNameRole).toByteArray().toStdString(), true);
  Perform(choice);
  // Opening a file gives the focus back to the owner's top-level window; a popup without an owner
  // leaves it alone.
  if (choice.action == popup::EPopupChoice::kOpenFile)
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) main->setFocus();
}

void COpenFileWnd::OnTreeKeyDown(int key) {
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
  QTreeWidgetItem* item = m_tree->currentItem();
  if (item == nullptr) return;
  Perform(
      popup::ChooseTreeItem(UiBytes(item->text(0)), item->data(0, kFileNameRole).toByteArray().toStdString(), false));
}

void COpenFileWnd::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  HideDataWindows();
  // Shown by Show or straight by a page command: the list of the files
  // filled last either way.
  QWidget* inUse = m_bTreeMode ? static_cast<QWidget*>(m_tree) : m_listBox;
  (m_bTreeMode ? static_cast<QWidget*>(m_listBox) : m_tree)->hide();
  // The order matters here: a hidden widget cannot take the focus, and the focus widget gets keys
  // only while its window is active.
  inUse->show();
  activateWindow();
  inUse->setFocus(Qt::PopupFocusReason);
}

void COpenFileWnd::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) return QWidget::keyPressEvent(event);
  OnSysCommandClose();
  event->accept();
}

bool COpenFileWnd::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_tree && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OnTreeKeyDown(key);
      // True ends the event, so the tree does not act on the same key again. The arrow keys fall
      // through and move in the tree as usual.
      return true;
    }
    if (key == Qt::Key_Escape) {
      OnSysCommandClose();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- CWorkspaceListWnd ----

CWorkspaceListWnd::CWorkspaceListWnd(QWidget* owner, IPopupHost* host)
    : QWidget(owner, Qt::Tool | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_host(host ? *host : NullPopupHost()) {
  setObjectName(QStringLiteral("WorkspaceListWnd"));
  setWindowTitle(TextOr(4031, "Workspace List"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_listBox = new CStripedListBox(this);
  m_listBox->setObjectName(QStringLiteral("list%1").arg(kListId));
  // Rows follow the shown text, not the order in which names are added, so a choice is read from
  // the item's data and not from its row.
  m_listBox->setSortingEnabled(true);
  layout->addWidget(m_listBox);
  resize(300, 200);
  connect(m_listBox, &QListWidget::itemClicked, this, &CWorkspaceListWnd::OnSelChange);
}

void CWorkspaceListWnd::Fill(const QString& /*title*/, const std::string& extension) {
  m_listBox->clear();
  const std::filesystem::path folder = m_host.ProgramFolder();
  const std::vector<std::string> names =
      extension == "wsp" ? popup::ListWorkspaceFiles(folder) : popup::ListFilesOfExtension(folder, extension);
  for (const std::string& name : names) {
    auto* item = new QListWidgetItem(QString::fromStdString(name), m_listBox);
    item->setData(Qt::UserRole + 1, QByteArray::fromStdString(name));
  }
}

void CWorkspaceListWnd::Show(bool show) {
  setVisible(show);
  if (show) {
    raise();
    m_listBox->raise();
  }
  update();
}

void CWorkspaceListWnd::PlaceAt(int x, int y) {
  // Offsets the given point by 5 to the left and 20 down, so (100, 50) puts the window at (95,
  // 70). The size goes back to 300 by 200 as well, whatever the user made it.
  move(x - 5, y + 20);
  resize(300, 200);
  raise();
}

void CWorkspaceListWnd::OnSelChange(QListWidgetItem* item) {
  const std::string name = item ? item->data(Qt::UserRole + 1).toByteArray().toStdString() : std::string();
  if (name.empty()) return;
  // The window stays on top of others, so it leaves the screen before ChooseWorkspace can put a
  // question through the host.
  hide();
  CMdiWorkspaceHost host(this, m_host);
  popup::ChooseWorkspace(host, name, m_host.ProgramFolder());
}

void CWorkspaceListWnd::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
}

void CWorkspaceListWnd::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) return QWidget::keyPressEvent(event);
  hide();
  event->accept();
}

// ---- as the page commands show them ----

bool COpenFileWnd::ShowPageFiles(const std::string& extension, const std::string& viewClass, int captionId) {
  return ShowFiles(ResText(captionId), extension, viewClass, std::string());
}

void CWorkspaceListWnd::FillWorkspaces() { Fill(TextOr(33184, "WorkSpace"), "wsp"); }
