// A child frame's document side, its user and the program around it in
// fakes for tests. An answer the test fills replaces the frame's; one left
// empty is as without a document (tab files cannot be read or written,
// closing saves nothing), the desktop's, or the next page host's.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/frame/frame_page_host.h"

namespace testsupport {

// Three fakes around a child frame, each with its own fallback. The document fake answers false,
// the user interface fake runs its desktop base class, and the page host fake forwards to the next
// host given to its constructor. That last one plays two roles: it names itself as the page views,
// so those calls come back to the same object, and unfilled ones go on to the next host's page
// views. None of them installs itself in a frame.
class FrameDocumentOpsFake final : public CNullFrameDocumentOps {
 public:
  // The path is a reference, so the answer can change the caller's path, for instance to play a
  // user who picked a new name.
  std::function<bool(CCorvantiDoc& doc, std::string& path, bool askName)> saveWorkspace;
  // Returns nothing, because a filled function makes WriteSplitterTree report true. To play a
  // failed write, leave it empty.
  std::function<void(CCorvantiDoc* doc, CSplitExWnd* tree, CArchive& ar)> writeSplitterTree;
  // Filling this also makes CanReadSplitterTree true, even if the function itself returns false
  // when it is called.
  std::function<bool(CCorvantiDoc* doc, CSplitExWnd* tree, CArchive& ar, CCorvantiFrame* frame)> readSplitterTree;

  bool SaveWorkspace(CCorvantiDoc& doc, std::string& path, bool askName) override {
    return saveWorkspace && saveWorkspace(doc, path, askName);
  }
  bool WriteSplitterTree(CCorvantiDoc* doc, CSplitExWnd* tree, CArchive& ar) override {
    if (!writeSplitterTree) return false;
    writeSplitterTree(doc, tree, ar);
    return true;
  }
  // The cast is needed because the bool conversion of std::function is explicit and a return
  // statement does not apply it. The && in ReadSplitterTree does.
  bool CanReadSplitterTree() override { return static_cast<bool>(readSplitterTree); }
  bool ReadSplitterTree(CCorvantiDoc* doc, CSplitExWnd* tree, CArchive& ar, CCorvantiFrame* frame) override {
    return readSplitterTree && readSplitterTree(doc, tree, ar, frame);
  }
};

// Every method has a function, and an unfilled one runs the desktop version inherited from the
// base class, so a test can replace a single dialog and keep the rest.
class FrameUiFake final : public CDesktopFrameUi {
 public:
  // A null action is returned as it is and does not bring up the desktop menu.
  std::function<QAction*(QMenu& menu, const QPoint& globalPos)> execMenu;
  std::function<int(QDialog& dialog)> runDialog;
  // An empty optional from the function is a final answer; the desktop's chooser is not tried
  // after it.
  std::function<std::optional<std::filesystem::path>(QWidget* parent, const std::filesystem::path& proposed)>
      chooseSaveTab;
  std::function<std::optional<std::filesystem::path>(QWidget* parent, const std::filesystem::path& folder)>
      chooseLoadTab;

  QAction* ExecMenu(QMenu& menu, const QPoint& globalPos) override {
    // The base class is named in the call to bypass virtual dispatch. A plain ExecMenu would call
    // this override again without end.
    return execMenu ? execMenu(menu, globalPos) : CDesktopFrameUi::ExecMenu(menu, globalPos);
  }
  int RunDialog(QDialog& dialog) override { return runDialog ? runDialog(dialog) : CDesktopFrameUi::RunDialog(dialog); }
  std::optional<std::filesystem::path> ChooseSaveTab(QWidget* parent, const std::filesystem::path& proposed) override {
    return chooseSaveTab ? chooseSaveTab(parent, proposed) : CDesktopFrameUi::ChooseSaveTab(parent, proposed);
  }
  std::optional<std::filesystem::path> ChooseLoadTab(QWidget* parent, const std::filesystem::path& folder) override {
    return chooseLoadTab ? chooseLoadTab(parent, folder) : CDesktopFrameUi::ChooseLoadTab(parent, folder);
  }
};

// The page host of a frame (hand it to the frame's constructor) and its page
// views in one.
class FramePageHostFake final : public IFramePageHost, public IPageViewOps {
 public:
  // Every answer left empty is `next`'s (the null host: a frame on its own).
  explicit FramePageHostFake(IFramePageHost& next = NullFramePageHost()) : m_next(next) {}

  // A null widget from the function is returned to the caller and does not lead to the next host.
  std::function<QWidget*()> openFilePopup;
  std::function<QWidget*()> workspaceList;
  std::function<bool(const std::string& extension, const std::string& className, int captionId)> fillOpenFilePopup;
  std::function<void(const std::string& symbol)> enterQuickBarSymbol;
  std::function<void(const std::string& symbol)> setQuickBarSymbol;
  std::function<void(CCorvantiView* chart)> addLoadingChart;
  // Independent of connect: filling connect alone leaves IsConnected with the next host. To play a
  // connection that comes up, fill both and let them share a captured flag.
  std::function<bool()> isConnected;
  std::function<void()> connect;
  std::function<void()> forgetDialogFolders;
  std::function<QString(QWidget* parent, const QString& title, const QString& filters, const QString& folder,
                        const QString& defaultSuffix)>
      chooseOpenFile;
  std::function<bool(const QUrl& url)> openUrl;
  std::function<int(QWidget* parent, const QImage& picture)> printPicture;
  // Receives the address of the frame reference that OpenSearchSheet got, so it is not null.
  std::function<void(CCorvantiFrame* frame)> openSearchSheet;
  std::function<void(CCorvantiFrame* frame)> closeSearchSheet;
  std::function<bool(CCorvantiFrame* frame, CCorvantiView* chart)> runNewChartSheet;
  std::function<void(CCorvantiView* view)> setTabCaption;
  std::function<std::string(CCorvantiView* chart)> chartSeriesSymbol;
  std::function<void(CCorvantiView* chart, const std::string& symbol, bool useTemplate)> chartApplySymbol;
  std::function<void(CCorvantiView* chart, const std::string& symbol)> chartLinkSymbol;
  std::function<void(CCorvantiView* chart, CCorvantiView* owner)> linkChartWithOwner;
  std::function<bool(CCorvantiView* chart, const std::string& path)> importChartData;
  // Filling this also makes CanLoadTextPage true, whatever the function later returns for a given
  // page.
  std::function<bool(CCorvantiView* fullPage, const std::string& bytes, const std::string& fileName)> loadTextPage;
  std::function<void(CCorvantiView* fullPage)> rebuildPageCaption;
  std::function<void(CCorvantiView* fullPage, const std::string& symbol)> fullPageEnterSymbol;
  std::function<void(CCorvantiView* option, const std::string& symbol)> optionSetUnderlying;
  std::function<size_t(CCorvantiView* monitor, const std::vector<std::string>& symbols, size_t first)>
      monitorLoadSymbols;
  std::function<void(CCorvantiView* monitor, const std::string& price)> monitorReferencePrice;

  // ---- IFramePageHost ----
  QWidget* OpenFilePopup() override { return openFilePopup ? openFilePopup() : m_next.OpenFilePopup(); }
  QWidget* WorkspaceList() override { return workspaceList ? workspaceList() : m_next.WorkspaceList(); }
  // The function gets all three arguments, and its false is final: the next host is not asked as
  // well.
  bool FillOpenFilePopup(const std::string& extension, const std::string& className, int captionId) override {
    return fillOpenFilePopup ? fillOpenFilePopup(extension, className, captionId)
                             : m_next.FillOpenFilePopup(extension, className, captionId);
  }
  void EnterQuickBarSymbol(const std::string& symbol) override {
    enterQuickBarSymbol ? enterQuickBarSymbol(symbol) : m_next.EnterQuickBarSymbol(symbol);
  }
  void SetQuickBarSymbol(const std::string& symbol) override {
    setQuickBarSymbol ? setQuickBarSymbol(symbol) : m_next.SetQuickBarSymbol(symbol);
  }
  void AddLoadingChart(CCorvantiView* chart) override {
    addLoadingChart ? addLoadingChart(chart) : m_next.AddLoadingChart(chart);
  }
  // Asks again on each call and stores nothing, so an answer can change between two calls.
  bool IsConnected() override { return isConnected ? isConnected() : m_next.IsConnected(); }
  void Connect() override { connect ? connect() : m_next.Connect(); }
  void ForgetDialogFolders() override { forgetDialogFolders ? forgetDialogFolders() : m_next.ForgetDialogFolders(); }
  QString ChooseOpenFile(QWidget* parent, const QString& title, const QString& filters, const QString& folder,
                         const QString& defaultSuffix) override {
    return chooseOpenFile ? chooseOpenFile(parent, title, filters, folder, defaultSuffix)
                          : m_next.ChooseOpenFile(parent, title, filters, folder, defaultSuffix);
  }
  bool OpenUrl(const QUrl& url) override { return openUrl ? openUrl(url) : m_next.OpenUrl(url); }
  int PrintPicture(QWidget* parent, const QImage& picture) override {
    return printPicture ? printPicture(parent, picture) : m_next.PrintPicture(parent, picture);
  }
  // Returns this object and not the next host's page views. Otherwise the page view functions
  // filled by the test would be passed over.
  IPageViewOps& PageViews() override { return *this; }

  // ---- IPageViewOps ----
  bool OpenSearchSheet(CCorvantiFrame& frame) override {
    // The function returns void, so a filled one reports true. Unfilled, the result is that of the
    // next host's page views.
    if (!openSearchSheet) return Views().OpenSearchSheet(frame);
    openSearchSheet(&frame);
    return true;
  }
  void CloseSearchSheet(CCorvantiFrame& frame) override {
    // Not tied to openSearchSheet: a test that fills just one of the two sends the other call to
    // the next host's page views.
    closeSearchSheet ? closeSearchSheet(&frame) : Views().CloseSearchSheet(frame);
  }
  bool RunNewChartSheet(CCorvantiFrame& frame, CCorvantiView* chart) override {
    return runNewChartSheet ? runNewChartSheet(&frame, chart) : Views().RunNewChartSheet(frame, chart);
  }
  void SetTabCaption(CCorvantiView* view) override {
    setTabCaption ? setTabCaption(view) : Views().SetTabCaption(view);
  }
  std::string ChartSeriesSymbol(CCorvantiView* chart) override {
    return chartSeriesSymbol ? chartSeriesSymbol(chart) : Views().ChartSeriesSymbol(chart);
  }
  void ChartApplySymbol(CCorvantiView* chart, const std::string& symbol, bool useTemplate) override {
    chartApplySymbol ? chartApplySymbol(chart, symbol, useTemplate)
                     : Views().ChartApplySymbol(chart, symbol, useTemplate);
  }
  void ChartLinkSymbol(CCorvantiView* chart, const std::string& symbol) override {
    chartLinkSymbol ? chartLinkSymbol(chart, symbol) : Views().ChartLinkSymbol(chart, symbol);
  }
  void LinkChartWithOwner(CCorvantiView* chart, CCorvantiView* owner) override {
    linkChartWithOwner ? linkChartWithOwner(chart, owner) : Views().LinkChartWithOwner(chart, owner);
  }
  bool ImportChartData(CCorvantiView* chart, const std::string& path) override {
    return importChartData ? importChartData(chart, path) : Views().ImportChartData(chart, path);
  }
  // Says whether a page could be loaded without loading one. A filled loadTextPage gives true at
  // once; otherwise the next host's page views decide.
  bool CanLoadTextPage() override { return loadTextPage ? true : Views().CanLoadTextPage(); }
  bool LoadTextPage(CCorvantiView* fullPage, const std::string& bytes, const std::string& fileName) override {
    return loadTextPage ? loadTextPage(fullPage, bytes, fileName) : Views().LoadTextPage(fullPage, bytes, fileName);
  }
  void RebuildPageCaption(CCorvantiView* fullPage) override {
    rebuildPageCaption ? rebuildPageCaption(fullPage) : Views().RebuildPageCaption(fullPage);
  }
  void FullPageEnterSymbol(CCorvantiView* fullPage, const std::string& symbol) override {
    fullPageEnterSymbol ? fullPageEnterSymbol(fullPage, symbol) : Views().FullPageEnterSymbol(fullPage, symbol);
  }
  void OptionSetUnderlying(CCorvantiView* option, const std::string& symbol) override {
    optionSetUnderlying ? optionSetUnderlying(option, symbol) : Views().OptionSetUnderlying(option, symbol);
  }
  size_t MonitorLoadSymbols(CCorvantiView* monitor, const std::vector<std::string>& symbols, size_t first) override {
    // The function's count is returned unchanged and unchecked against the size of the list, so
    // the test's answer must fit what the caller does with it.
    return monitorLoadSymbols ? monitorLoadSymbols(monitor, symbols, first)
                              : Views().MonitorLoadSymbols(monitor, symbols, first);
  }
  void MonitorReferencePrice(CCorvantiView* monitor, const std::string& price) override {
    monitorReferencePrice ? monitorReferencePrice(monitor, price) : Views().MonitorReferencePrice(monitor, price);
  }

 private:
  // Fetched from the next host on every call and not stored, so a host that changes its page views
  // is followed. It must ask m_next and not this object's own PageViews, which returns this fake
  // and would make unfilled calls recurse.
  IPageViewOps& Views() { return m_next.PageViews(); }
  // Not owned. The next host must live at least as long as unfilled calls can arrive. Another fake
  // may serve as the next host, which makes a chain where each link answers what it has filled.
  IFramePageHost& m_next;
};

}  // namespace testsupport
