// The child frame of a workspace: a tab window whose tabs each hold one
// splitter tree of views. Page commands, tab files, the frame's block of the
// workspace file and closing all go through it; the operations that put a
// new view into the frame (new tab, placeholder tab, active pane) are the
// ones every page command ends in.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CCorvantiDoc;
class CCorvantiView;
class CHoldingTable;
class CSplitExWnd;
class CCVToolBar;
class CCorvantiFrame;
class QTabWidget;

// What a new view is made from: the class to make, its document and frame.
struct CViewCreateContext {
  std::string viewClass = "CCorvantiView";
  CCorvantiDoc* document = nullptr;
  CCorvantiFrame* frame = nullptr;
};

// True when the tree is one pane holding a view (no nested splitter).
bool IsSinglePaneSplitter(const CSplitExWnd* tree);

class CCorvantiFrame : public QWidget {
  Q_OBJECT

 public:
  explicit CCorvantiFrame(CCorvantiDoc* document, QWidget* parent = nullptr);
  ~CCorvantiFrame() override;

  // ---- creation and views ----
  // Makes a view of the class in a new tab (or the placeholder tab); the
  // archive, when given, is read into the view. False when the class is not
  // registered or reading fails (what was made for it is removed).
  bool AddViewTab(const std::string& className, const CViewCreateContext& context, CArchive* archive,
                  CCorvantiView** view, bool insertAfter);
  bool CreateView(const std::string& className, CArchive* archive, CCorvantiView** view, bool insertAfter);
  // Into the active tab's active pane or a new tab; false for a class that is
  // not a page class.
  bool PlaceView(const std::string& className, CArchive* archive, CCorvantiView** view);
  CCorvantiView* ShowViewOfClass(const std::string& className, bool insertAfter);
  QWidget* ReplaceActivePaneView(const std::string& className, const CViewCreateContext* context, CArchive* archive);
  static bool IsPageClass(const std::string& className);

  // ---- tabs ----
  void AddSingleTab(bool removePlaceholder);
  void InsertSingleTab(const std::string& name, const std::string& viewClass);
  void DeleteCurrentTab();
  void RemoveTab(CSplitExWnd* tree);
  void RemoveTabAt(int index);
  void ActivateTab(CSplitExWnd* tree);
  void SelectTab(int index);
  void ActivateFirstPane(int row = 0, int column = 0);
  void ActivateZoomedPane(CSplitExWnd* tree, bool& found);
  bool IsSinglePane() const;
  // Appends a tab for a tree read from a file (the workspace reader).
  int AttachTab(CSplitExWnd* tree, const std::string& name);
  int GetTabCount() const;
  int GetCurrentTab() const;
  CSplitExWnd* GetTabTree(int index) const;
  CSplitExWnd* GetCurrentTree() const;
  std::string GetTabName(int index) const;
  void SetTabName(int index, const std::string& name);
  // A tab that holds one empty base view and nothing else.
  bool IsPlaceholderTab(int index) const;
  QTabWidget* TabWindow() const { return m_pTabWnd; }

  // ---- tab colours (one entry per tab, at the tab's index) ----
  void InsertTabColor(int index, uint32_t color);
  void RemoveTabColor(int index);
  void ApplyTabColor(int index);
  const std::vector<uint32_t>& GetTabColors() const { return m_tabColors; }

  void TouchRecentTab(CSplitExWnd* tree, bool remove);
  void ShowEditBar(bool show);
  void SetDragSource(CCorvantiView* view) { m_pDragSource = view; }
  CCorvantiView* GetDragSource() const { return m_pDragSource; }
  const std::string& GetWorkspacePath() const { return m_strWorkspacePath; }
  void SetWorkspacePath(const std::string& path) { m_strWorkspacePath = path; }
  bool GetSaveOnClose() const { return m_bSaveOnClose; }
  void SetSaveOnClose(bool save) { m_bSaveOnClose = save; }
  void ApplyPaneProportions(CSplitExWnd* tree, int width, int height);
  QWidget* PaneFromPoint(const QPoint& globalPos) const;
  CCorvantiDoc* GetDocument() const { return m_pDocument; }
  CCorvantiView* GetActiveView() const;

  // ---- page commands and split layouts ----
  bool OpenPageFile(const std::string& fileName, const std::string& symbol);
  bool OpenChart(const std::string& symbol, CCorvantiView* owner, bool insertAfter);
  bool ActivateViewFor(const std::string& symbol, CCorvantiView* owner);
  bool OpenOptionPage(const std::string& fileName, const std::string& symbol);
  bool OpenOptionForSymbol(const std::string& symbol);
  bool OpenMonitor(const std::vector<std::string>& symbols);
  bool ActivateViewOfClass(const std::string& className);
  bool ActivateFilterView();
  bool EnterSymbol(const std::string& symbol);
  bool SplitActiveTab(int rows, int columns);
  void NewChart();
  void PlaceOpenFilePopup();
  CCorvantiView* CreateViewForKind(int kind);
  static int GetClassCaption(const std::string& className);
  // The page commands' ids (Functions menu, New submenu, files, split
  // layouts); false for any other id.
  bool OnPageCommand(int id);
  void CloseSearchSheet();
  // Every command of the frame's menus and bars comes here; false when the
  // frame does not handle the id.
  bool OnCommand(int id);

  // ---- tab files, the frame's archive block, closing ----
  bool LoadTabFile(const std::string& fileName);
  void SaveTab();
  void LinkWarrantViews(CSplitExWnd* tree);
  void Serialize(CArchive& ar);
  CHoldingTable* GetHoldingTable() const { return m_pHoldingTable.get(); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CCorvantiDoc* m_pDocument = nullptr;
  QTabWidget* m_pTabWnd = nullptr;
  std::vector<uint32_t> m_tabColors;
  bool m_bSaveOnClose = true;
  std::unique_ptr<CHoldingTable> m_pHoldingTable;
  CCVToolBar* m_pEditBar = nullptr;
  std::string m_strWorkspacePath;
  CCorvantiView* m_pDragSource = nullptr;
  std::vector<QPointer<CSplitExWnd>> m_recentTabs;

  // ---- page commands and split layouts (private) ----
  struct PageSnapshot;
  PageSnapshot TakePageSnapshot() const;
  // Places a view of the class read from `archiveBytes` (from `offset` on,
  // through its Serialize) or, without bytes, loaded by `load`. The reading
  // is tried on a view of its own first, so a file that cannot be read never
  // touches a tab; should the placed view fail after all, only what was made
  // for it goes. Null on failure (the caller reports it).
  CCorvantiView* PlaceLoadedView(const std::string& className, const std::string* archiveBytes, size_t offset,
                                 const std::function<bool(CCorvantiView*)>& load);
  void RemoveCreatedSince(const PageSnapshot& before, CCorvantiView* view);
  bool EnsureViewClass(const std::string& className);
  void ActivatePageView(CCorvantiView* view);
  int TabIndexOfView(const QWidget* view) const;
  void AskToConnect();
  void ShowPageAction(int id);
  void OpenFileCommand();
  void OpenViewCommand();
  void PrintScreenCommand();
  void OpenWebPage(const std::string& address);
};
