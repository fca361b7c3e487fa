// The child frame of a workspace: a tab window whose tabs each hold one
// splitter tree of views. Page commands, tab files, the frame's block of the
// workspace file and closing all go through it; the operations that put a
// new view into the frame (new tab, placeholder tab, active pane) are the
// ones every page command ends in.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/frame/frame_tabs.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/tabs/tab_commands.h"
#include "shell/view/page_file.h"
#include "shell/view/view_client.h"

class CArchive;
class CCorvantiDoc;
class CCorvantiView;
class CHoldingTable;
class CSplitExWnd;
class CCVToolBar;
class CCorvantiFrame;
class CGXTabBeamEx;
class CGXTabWnd;
class IFramePageHost;
class QMenu;
class QAction;
class QTabWidget;

// What a new view is made from: the class to make, its document and frame.
struct CViewCreateContext {
  std::string viewClass = "CCorvantiView";
  CCorvantiDoc* document = nullptr;
  CCorvantiFrame* frame = nullptr;
};

// True when the tree is one pane holding a view (nested 1x1 splitters
// included).
bool IsSinglePaneSplitter(const CSplitExWnd* tree);

// A splitter tree seen as the view layer walks it (nested trees and views by
// class name). Built on demand; it does not follow later changes.
class CSplitPaneTree : public CViewPaneTree {
 public:
  explicit CSplitPaneTree(const CSplitExWnd* splitter);
  int GetPaneCount() const override;
  std::string GetPaneClassName(int pane) const override;
  const CViewPaneTree* GetPaneTree(int pane) const override;
  CViewDataClient* GetPaneView(int pane) const override;

 private:
  CSplitPaneTree(const CSplitExWnd* splitter, int depth);
  const CSplitExWnd* m_splitter;
  std::vector<QWidget*> m_panes;
  std::vector<std::unique_ptr<CSplitPaneTree>> m_nested;
};

// The workspace document's side of a child frame: its save on closing and
// a tab's splitter tree in the tab files.
class IFrameDocumentOps {
 public:
  virtual ~IFrameDocumentOps() = default;
  // CCorvantiDoc::SaveWorkspace(path, askName); false when nothing was
  // saved (the document tells the user why).
  virtual bool SaveWorkspace(CCorvantiDoc& doc, std::string& path, bool askName) = 0;
  // CCorvantiDoc::WriteSplitterTree(splitter, archive); false when there is
  // no writer. Archive errors throw.
  virtual bool WriteSplitterTree(CCorvantiDoc* doc, CSplitExWnd* tree, CArchive& ar) = 0;
  // Whether tab files can be read at all.
  virtual bool CanReadSplitterTree() = 0;
  // CCorvantiDoc::ReadSplitterTree(splitter, archive, frame): the panes of
  // a splitter already created with its rows and columns. Bad data: false
  // or an exception.
  virtual bool ReadSplitterTree(CCorvantiDoc* doc, CSplitExWnd* tree, CArchive& ar, CCorvantiFrame* frame) = 0;
};

// No document: tab files cannot be read or written and closing saves
// nothing.
class CNullFrameDocumentOps : public IFrameDocumentOps {
 public:
  bool SaveWorkspace(CCorvantiDoc&, std::string&, bool) override { return false; }
  bool WriteSplitterTree(CCorvantiDoc*, CSplitExWnd*, CArchive&) override { return false; }
  bool CanReadSplitterTree() override { return false; }
  bool ReadSplitterTree(CCorvantiDoc*, CSplitExWnd*, CArchive&, CCorvantiFrame*) override { return false; }
};

// What the frame asks of the user: the tab menu, its dialogs (the pages run
// theirs through their frame too) and the tab files' names.
class ICorvantiFrameUi {
 public:
  virtual ~ICorvantiFrameUi() = default;
  // Runs the tab context menu at the point; the chosen action or null.
  virtual QAction* ExecMenu(QMenu& menu, const QPoint& globalPos) = 0;
  virtual int RunDialog(QDialog& dialog) = 0;
  // The tab file to save to / load from; nullopt when cancelled.
  virtual std::optional<std::filesystem::path> ChooseSaveTab(QWidget* parent,
                                                             const std::filesystem::path& proposed) = 0;
  virtual std::optional<std::filesystem::path> ChooseLoadTab(QWidget* parent, const std::filesystem::path& folder) = 0;
};

// The desktop's: QMenu::exec, exec(), and the prompt service's file
// questions for "Tab(.tab)" files.
class CDesktopFrameUi : public ICorvantiFrameUi {
 public:
  QAction* ExecMenu(QMenu& menu, const QPoint& globalPos) override;
  int RunDialog(QDialog& dialog) override;
  std::optional<std::filesystem::path> ChooseSaveTab(QWidget* parent, const std::filesystem::path& proposed) override;
  std::optional<std::filesystem::path> ChooseLoadTab(QWidget* parent, const std::filesystem::path& folder) override;
};

class CCorvantiFrame : public QWidget, public CViewFrameLink, public ISplitExHost {
  Q_OBJECT

 public:
  // ---- ISplitExHost: every splitter of the frame's tabs ----
  // A view pane becomes the frame's active view.
  bool ActivateView(QWidget* pane) override;
  void HideHelperWindows(QWidget* pane, int value) override;
  std::optional<COLORREF> ChooseBarColor(QWidget* parent, COLORREF initial) override;
  QAction* ExecMenu(QMenu& menu, const QPoint& globalPos) override;

  // What the frame asks of the user (tests answer so nothing blocks).
  ICorvantiFrameUi& Ui() { return m_ui; }
  // What the frame's page commands ask of the program.
  IFramePageHost& PageHost() const { return m_pages; }
  // The host of the frame that holds `widget` (a view, or a view read from a
  // file into a frame's document); the null host outside any frame.
  static IFramePageHost& PageHostOf(const QWidget* widget);

  // `ops` stands for the document's side (null: the workspace document's
  // own), `ui` for the user (null: the desktop's) and `pages` for the
  // program around the frame (null: the null host); all outlive the frame.
  explicit CCorvantiFrame(CCorvantiDoc* document, QWidget* parent = nullptr, IFrameDocumentOps* ops = nullptr,
                          ICorvantiFrameUi* ui = nullptr, IFramePageHost* pages = nullptr);
  ~CCorvantiFrame() override;

  // ---- creation and views ----
  // Makes a view of the class in a new tab (or the placeholder tab); the
  // archive, when given, is read into the view. False when the class is not
  // registered or reading fails (what was made for it is removed).
  bool AddViewTab(const std::string& className, const CViewCreateContext& context, CArchive* archive,
                  CCorvantiView** view, bool insertAfter);
  bool CreateView(const std::string& className, CArchive* archive, CCorvantiView** view, bool insertAfter);
  // Into the active tab's active pane or a new tab; false for a class that is
  // not a page class or a view that could not be made.
  bool PlaceView(const std::string& className, CArchive* archive, CCorvantiView** view);
  CCorvantiView* ShowViewOfClass(const std::string& className, bool insertAfter);
  // The new view in the active pane, or null (the pane unchanged) when the
  // class is unknown or the archive cannot be read into it.
  QWidget* ReplaceActivePaneView(const std::string& className, const CViewCreateContext* context, CArchive* archive);
  static bool IsPageClass(const std::string& className);
  // The nearest frame above `widget` (a view, a dialog's owner); null when
  // it lies in none.
  static CCorvantiFrame* Holding(const QWidget* widget);
  // Every view of a tree, depth first (rows, then columns) through nested
  // splitters.
  static void CollectViews(const QWidget* tree, std::vector<CCorvantiView*>& views, int depth = 0);
  // A view of the class, made for `parent`, with the frame's document and
  // link; null (the user told which kind is missing) for an unknown class.
  CCorvantiView* MakeView(const std::string& className, QWidget* parent, CCorvantiDoc* document = nullptr);
  // A 1x1 tree holding a new view of the class; null when the view cannot
  // be made.
  CSplitExWnd* MakeSingleViewTree(const std::string& className, CCorvantiView** view = nullptr,
                                  CCorvantiDoc* document = nullptr);

  // ---- tabs ----
  // The tree becomes the current tab: in the current (placeholder) tab's
  // place, or as a new tab after the current one or at the end.
  void PlaceNewTree(CSplitExWnd* tree, const std::string& name, bool replacePlaceholder, bool insertAfter);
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
  // Appends a tab for a tree read from a file (the workspace reader). The
  // colour array is left alone: the reader colours the tab with
  // ApplyTabColor and removes the placeholder afterwards.
  int AttachTab(CSplitExWnd* tree, const std::string& name);
  // Moves a tab with its colour, as a drag on the strip does.
  bool MoveTab(int from, int to);
  int GetTabCount() const;
  int GetCurrentTab() const;
  CSplitExWnd* GetTabTree(int index) const;
  CSplitExWnd* GetCurrentTree() const;
  std::string GetTabName(int index) const;
  void SetTabName(int index, const std::string& name);
  // A tab that holds one empty base view and nothing else.
  bool IsPlaceholderTab(int index) const;
  const std::string& GetPlaceholderName() const { return m_strPlaceholder; }
  QTabWidget* TabWindow() const;
  CGXTabBeamEx* TabBeam() const;

  // ---- tab colours (one entry per tab, at the tab's index) ----
  // The colour array as the archive holds it. While a workspace is read,
  // entry i belongs to the i-th tab of the file (strip tab i + 1, after the
  // placeholder); every tab operation afterwards makes it one entry per tab
  // again, taken from the tabs themselves.
  void InsertTabColor(int index, uint32_t color);
  // Colours strip tab index + 1 from entry `index` (the default colour when
  // the array is shorter).
  void ApplyTabColor(int index);
  const std::vector<uint32_t>& GetTabColors() const { return m_tabColors.Colors(); }
  uint32_t GetTabColor(int index) const;
  void SetTabColor(int index, uint32_t color);
  // The desktop's menu colour: what a new tab gets.
  static uint32_t DefaultTabColor();

  void TouchRecentTab(CSplitExWnd* tree, bool remove);
  const CRecentTabList& RecentTabs() const { return m_recentTabs; }
  void ShowEditBar(bool show);
  CCVToolBar* EditBar() const { return m_pEditBar; }
  // The edit bar is the drawing tool bar of a full page in edit mode.
  void ShowDrawToolBar(bool show) { ShowEditBar(show); }
  void SetEditMode(bool on) { m_bEditMode = on; }
  bool IsEditMode() const { return m_bEditMode; }
  // Enables and checks the edit bar's buttons as the active view says.
  void UpdateEditBar();
  void SetDragSource(CCorvantiView* view) { m_pDragSource = view; }
  CCorvantiView* GetDragSource() const { return m_pDragSource; }
  const std::string& GetWorkspacePath() const { return m_strWorkspacePath; }
  // The document's title follows: the workspace's file name (what printed
  // pages name as their file).
  void SetWorkspacePath(const std::string& path);
  bool GetSaveOnClose() const { return m_bSaveOnClose; }
  void SetSaveOnClose(bool save) { m_bSaveOnClose = save; }
  void ApplyPaneProportions(CSplitExWnd* tree, int width, int height);
  QWidget* PaneFromPoint(const QPoint& globalPos) const;
  CCorvantiDoc* GetDocument() const { return m_pDocument; }
  CCorvantiView* GetActiveView() const;
  // Makes the view the frame's active view (the splitters' activation ends
  // here) and counts its tab as shown.
  void SetActiveView(CCorvantiView* view);
  // Shows the view's tab and pane and makes it the active view.
  void ActivatePageView(CCorvantiView* view);
  // The view holding the left button down (a chart waiting for a symbol:
  // the monitor row the button is released on is opened in it); null when
  // none. A window that picks rows for it carries kRowPickerProperty, and
  // the button-up over it goes to it.
  static constexpr const char* kRowPickerProperty = "cvPicksRowForWaitingView";
  void SetStatusBarOwner(CCorvantiView* view);
  CCorvantiView* GetStatusBarOwner() const;

  // ---- CViewFrameLink ----
  bool IsActiveView(const CViewDataClient& view) const override;
  const CViewPaneTree* GetActiveTabTree() const override;
  bool ActiveTabHoldsPage(const std::string& name) const override;

  // ---- handlers of the tab strip and the frame's keys ----
  // The user made another tab current (`previous` is the tab left).
  void OnTabActivated(int previous);
  void OnRenameTab();
  void OnTabContextMenu(const QPoint& globalPos);
  void OnPrevTab();
  void OnNextTab();
  void OnNextPane(bool forward);
  void OnTabCommand(int id);
  void OnPredefinedPage(int id);

  // ---- page commands and split layouts ----
  // A full path opens as given only from the user's choice (`source`); a
  // name that a page or list gave is a file of the program folder.
  bool OpenPageFile(const std::string& fileName, const std::string& symbol, EPageName source = EPageName::kNamedByFile);
  // A page file of the program folder in a tab of its own, whatever the
  // active tab holds (no pane replaced, nothing asked).
  bool OpenPageFileInNewTab(const std::string& fileName);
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
  // The update handler of a command of the bars: the frame's own commands
  // are always on; the rest reach the active view, whose rules say.
  bool IsCommandEnabled(int id) const;

  // ---- tab files, the frame's archive block, closing ----
  // A tab file into a new tab or the placeholder tab. An absolute path is
  // used as given, a bare name is looked up in the program folder. False
  // (the user told, no tab added) when it cannot be read.
  bool LoadTabFile(const std::string& fileName);
  void SaveTab();
  // Writes the current tab's tree to a tab file; false (nothing replaced)
  // on failure.
  bool SaveTabTo(const std::filesystem::path& path);
  void LinkWarrantViews(CSplitExWnd* tree);
  // Every chart view of the splitter tree shows the symbol.
  void LinkChartsInSplitter(CSplitExWnd* splitter, const std::string& symbol);
  void Serialize(CArchive& ar);
  CHoldingTable* GetHoldingTable() const { return m_pHoldingTable.get(); }
  // What WM_CLOSE does before the window goes: the save, the settings.
  void OnClose();

 signals:
  // A tab was added, removed, moved, renamed or coloured.
  void TabsChanged();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // A button pressed anywhere in a pane makes that pane active first, so
  // its menu and its commands act on it.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A new interface language: tabs still named with their page's caption
  // take the caption in the new language.
  void changeEvent(QEvent* event) override;

 private:
  void ActivatePaneUnder(QWidget* widget);
  // Whether a new page replaces the active pane's view.
  bool ShouldReplaceActivePane();
  void RetextTabCaptions();
  CSplitExWnd* NewTree(int rows, int columns);
  // Puts the tree in a tab at `at` (appended when negative) with a new tab's
  // colour; the tab's index.
  int InsertTreeTab(int at, CSplitExWnd* tree, const std::string& name);
  // Activates a pane and makes the view it leads to the active view.
  void ActivatePane(CSplitExWnd* splitter, int row, int column);
  void HideHelpers(CSplitExWnd* tree, int value);
  void ReleaseTree(CSplitExWnd* tree);
  void DestroyTree(CSplitExWnd* tree);
  void SyncTabColors();
  void SwitchToTab(int index);
  void ReportError(const std::string& text);
  std::filesystem::path ResolveTabFile(const std::string& fileName) const;

  CCorvantiDoc* m_pDocument = nullptr;
  CGXTabWnd* m_pTabWnd = nullptr;
  CTabColorList m_tabColors;
  bool m_bSaveOnClose = true;
  // While set, a new page never takes the active pane.
  bool m_bNewPagesInNewTab = false;
  std::unique_ptr<CHoldingTable> m_pHoldingTable;
  CCVToolBar* m_pEditBar = nullptr;
  bool m_bEditMode = false;
  std::string m_strWorkspacePath;
  std::string m_strPlaceholder;
  CCorvantiView* m_pDragSource = nullptr;
  QPointer<CCorvantiView> m_pActiveView;
  QPointer<CCorvantiView> m_pStatusBarOwner;
  CRecentTabList m_recentTabs;
  IFrameDocumentOps& m_documentOps;
  ICorvantiFrameUi& m_ui;
  IFramePageHost& m_pages;
  int m_nCloseObserver = 0;
  mutable std::unique_ptr<CSplitPaneTree> m_activeTreeView;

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
  // After a page was placed: the tab that was current (`previousTree`, null
  // when it is gone) goes when it is a placeholder the page did not land in.
  void DropPlaceholderLeftBehind(const QWidget* previousTree, const QWidget* view);
  bool EnsureViewClass(const std::string& className);
  // The same for a page command: the status bar says what is missing.
  bool EnsureViewClassForCommand(const std::string& className);
  int TabIndexOfView(const QWidget* view) const;
  void AskToConnect();
  void ShowPageAction(int id);
  void OpenFileCommand();
  void OpenViewCommand();
  void PrintScreenCommand();
  void OpenWebPage(const std::string& address);
};
