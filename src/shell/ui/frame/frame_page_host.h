// What the child frame's page commands ask of the program around them. The
// main frame answers for its own parts (the Open File popup and workspace
// list, the quick bar, the connection, the desktop); the page views' own
// operations need the views' kinds, which only the composed program knows.
// The null hosts leave a frame working without those parts.
#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <cstddef>
#include <string>
#include <vector>

class QWidget;
class CCorvantiFrame;
class CCorvantiView;

// What one page asks of a page of another kind (a chart, a full page, an
// option or a monitor page), and the sheets a frame shows over its pages.
class IPageViewOps {
 public:
  virtual ~IPageViewOps() = default;
  // The symbol search sheet of the frame; false when there is none.
  virtual bool OpenSearchSheet(CCorvantiFrame& frame) = 0;
  virtual void CloseSearchSheet(CCorvantiFrame& frame) = 0;
  // Runs the new-chart property sheet on the chart; true for OK (the sheet
  // also hands the chosen end date to the chart).
  virtual bool RunNewChartSheet(CCorvantiFrame& frame, CCorvantiView* chart) = 0;
  // Option and intraday views: name a single-pane tab after the symbol.
  virtual void SetTabCaption(CCorvantiView* view) = 0;
  // The chart's series-0 symbol.
  virtual std::string ChartSeriesSymbol(CCorvantiView* chart) = 0;
  // Sets and applies a chart's symbol, with the chart template when asked.
  virtual void ChartApplySymbol(CCorvantiView* chart, const std::string& symbol, bool useTemplate) = 0;
  virtual void ChartLinkSymbol(CCorvantiView* chart, const std::string& symbol) = 0;
  // Each view records the other as its linked chart or owner.
  virtual void LinkChartWithOwner(CCorvantiView* chart, CCorvantiView* owner) = 0;
  virtual bool ImportChartData(CCorvantiView* chart, const std::string& path) = 0;
  // Whether a full page can read the network's text pages at all.
  virtual bool CanLoadTextPage() = 0;
  virtual bool LoadTextPage(CCorvantiView* fullPage, const std::string& bytes, const std::string& fileName) = 0;
  virtual void RebuildPageCaption(CCorvantiView* fullPage) = 0;
  virtual void FullPageEnterSymbol(CCorvantiView* fullPage, const std::string& symbol) = 0;
  virtual void OptionSetUnderlying(CCorvantiView* option, const std::string& symbol) = 0;
  // Loads symbols from `first` on into the monitor; returns how many it took
  // (0 stops the filling).
  virtual size_t MonitorLoadSymbols(CCorvantiView* monitor, const std::vector<std::string>& symbols, size_t first) = 0;
  // The linked monitor of a warrant page takes the underlying share's last
  // price as its reference price.
  virtual void MonitorReferencePrice(CCorvantiView* monitor, const std::string& price) = 0;
};

// Without the page kinds: no sheet, a new chart is taken as confirmed, a
// chart's symbol is the view's own, and nothing else happens.
class CNullPageViewOps : public IPageViewOps {
 public:
  bool OpenSearchSheet(CCorvantiFrame&) override { return false; }
  void CloseSearchSheet(CCorvantiFrame&) override {}
  bool RunNewChartSheet(CCorvantiFrame&, CCorvantiView*) override { return true; }
  void SetTabCaption(CCorvantiView*) override {}
  std::string ChartSeriesSymbol(CCorvantiView* chart) override;
  void ChartApplySymbol(CCorvantiView*, const std::string&, bool) override {}
  void ChartLinkSymbol(CCorvantiView*, const std::string&) override {}
  void LinkChartWithOwner(CCorvantiView*, CCorvantiView*) override {}
  bool ImportChartData(CCorvantiView*, const std::string&) override { return false; }
  bool CanLoadTextPage() override { return false; }
  bool LoadTextPage(CCorvantiView*, const std::string&, const std::string&) override { return false; }
  void RebuildPageCaption(CCorvantiView*) override {}
  void FullPageEnterSymbol(CCorvantiView*, const std::string&) override {}
  void OptionSetUnderlying(CCorvantiView*, const std::string&) override {}
  size_t MonitorLoadSymbols(CCorvantiView*, const std::vector<std::string>&, size_t) override { return 0; }
  void MonitorReferencePrice(CCorvantiView*, const std::string&) override {}
};

class IFramePageHost {
 public:
  virtual ~IFramePageHost() = default;

  // ---- popups of the main frame ----
  // The Open File popup and the workspace list (null: not there).
  virtual QWidget* OpenFilePopup() = 0;
  virtual QWidget* WorkspaceList() = 0;
  // Fills the Open File popup with the page files of an extension for a view
  // class under a caption; false when there is nothing to show.
  virtual bool FillOpenFilePopup(const std::string& extension, const std::string& className, int captionId) = 0;

  // ---- the main frame ----
  // Enters the symbol in the quick bar as if typed and confirmed.
  virtual void EnterQuickBarSymbol(const std::string& symbol) = 0;
  // Only shows the symbol in the quick bar.
  virtual void SetQuickBarSymbol(const std::string& symbol) = 0;
  virtual void AddLoadingChart(CCorvantiView* chart) = 0;
  // Up or under way: the page commands then never ask to connect.
  virtual bool IsConnected() = 0;
  virtual void Connect() = 0;
  virtual void ForgetDialogFolders() = 0;
  // The frame's active view changed: the bars' buttons follow the page in
  // front at once, not at the next update round.
  virtual void ActiveViewChanged() {}

  // ---- dialogs and the desktop ----
  // An existing file chosen by the user; empty when cancelled. `filters` is
  // one "Name (patterns)" a line.
  virtual QString ChooseOpenFile(QWidget* parent, const QString& title, const QString& filters, const QString& folder,
                                 const QString& defaultSuffix) = 0;
  virtual bool OpenUrl(const QUrl& url) = 0;
  // Prints the picture landscape on one page: 1 printed, 0 cancelled, -1 no
  // printer to print on.
  virtual int PrintPicture(QWidget* parent, const QImage& picture) = 0;

  // ---- page views ----
  virtual IPageViewOps& PageViews() = 0;
};

// One existing file asked through the prompt service; empty when cancelled.
QString AskOpenFile(QWidget* parent, const QString& title, const QString& filters, const QString& folder,
                    const QString& defaultSuffix);

// A frame on its own: no popups, the quick bar and loading list are not
// there, the connection is taken as up (the frame never asks), files are
// asked through the prompt service, the desktop opens addresses, nothing
// prints, and the page views are the null ones.
class CNullFramePageHost : public IFramePageHost {
 public:
  QWidget* OpenFilePopup() override { return nullptr; }
  QWidget* WorkspaceList() override { return nullptr; }
  bool FillOpenFilePopup(const std::string&, const std::string&, int) override { return false; }
  void EnterQuickBarSymbol(const std::string&) override {}
  void SetQuickBarSymbol(const std::string&) override {}
  void AddLoadingChart(CCorvantiView*) override {}
  bool IsConnected() override { return true; }
  void Connect() override {}
  void ForgetDialogFolders() override {}
  QString ChooseOpenFile(QWidget* parent, const QString& title, const QString& filters, const QString& folder,
                         const QString& defaultSuffix) override {
    return AskOpenFile(parent, title, filters, folder, defaultSuffix);
  }
  bool OpenUrl(const QUrl& url) override;
  int PrintPicture(QWidget*, const QImage&) override { return -1; }
  IPageViewOps& PageViews() override { return m_views; }

 private:
  CNullPageViewOps m_views;
};

// The host every frame without one of its own shares.
IFramePageHost& NullFramePageHost();
