// What the base view asks of the parts around it that are built elsewhere
// (the child frame's tabs, the document, the main frame's favourites, quick
// bar and pop-ups, the session) and of the desktop (the clipboard, web
// pages). The null host does nothing or asks the desktop, so a view works on
// its own and no test blocks on a dialog; file questions go through the
// prompt service.
#pragma once

#include <QtCore/QString>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QPoint;
class QPrinter;
class QUrl;
class QWidget;
class CCorvantiView;

class IViewHost {
 public:
  virtual ~IViewHost() = default;

  // ---- dialogs ----
  // Forgets the file dialogs' remembered folders inside the program folder.
  virtual void ForgetDialogFolders() = 0;
  // Shows a menu at the point; the chosen action or null.
  virtual QAction* ExecMenu(QMenu& menu, const QPoint& globalPos) = 0;
  // The print dialog: false when cancelled. `showPageSize` asks the dialog
  // to offer the page size too.
  virtual bool ChoosePrinter(QWidget* parent, QPrinter& printer, bool showPageSize) = 0;

  // ---- the main frame ----
  // Appends a page path to the favourites and rebuilds their menu.
  virtual void AddFavourite(const std::string& path) = 0;
  virtual void SetQuickBarSymbol(const std::string& symbol) = 0;
  // A command of the main window (new pages, open view, retransmission).
  virtual void RunFrameCommand(int commandId) = 0;

  // ---- the child frame ----
  // The title of the tab whose window is `tabWindow`, and renaming it.
  virtual bool GetTabTitle(QWidget* tabWindow, std::string* title) = 0;
  virtual bool SetTabTitle(QWidget* tabWindow, const std::string& title) = 0;
  // The window of the frame's active tab (null: none).
  virtual QWidget* ActiveTabWindow(const CCorvantiView& view) = 0;
  // Whether the frame's active tab holds one unsplit view; nullopt when no
  // frame answers, and the view judges by its own splitters.
  virtual std::optional<bool> IsTabSingleUnsplit(const CCorvantiView& view) = 0;
  // Shows (true) or hides the frame's gadget tool bar.
  virtual void ShowGadgetBar(const CCorvantiView& view, bool show) = 0;
  // Puts a tab window on the frame's list of recently shown tabs.
  virtual void AddRecentTab(const CCorvantiView& view, QWidget* tabWindow) = 0;
  // A splitter made by a split command, for the frame's list of splitters.
  virtual void RegisterSplitter(const CCorvantiView& view, QWidget* splitter) = 0;
  // Makes a view its frame's active view.
  virtual void ActivateView(CCorvantiView& view) = 0;

  // ---- the document ----
  // A message view joins its document's list while it lives (the document
  // outlives every view of its frame) and takes its messages.
  virtual void AddMessageView(CCorvantiView& view) = 0;
  virtual void RemoveMessageView(CCorvantiView& view) = 0;

  // ---- the session ----
  virtual bool IsConnected() = 0;
  // Sends the company background request (kind 'E' or 'C').
  virtual void RequestCompanyBackground(char kind, const std::string& symbol) = 0;
  // The last company background text received, and emptying it.
  virtual std::string PendingBackgroundText() = 0;
  virtual void ClearBackgroundText() = 0;
  // The http(s) address the company profile symbol is appended to.
  virtual std::string CompanyProfileBase() = 0;
  // Opens a web page through the desktop.
  virtual bool OpenUrl(const QUrl& url) = 0;
};

// A view on its own: no frame, session or favourites answer; menus and the
// print dialog run, tab titles are the tab widget's that holds the window,
// message views join their document, and web pages go to the desktop.
class CNullViewHost : public IViewHost {
 public:
  void ForgetDialogFolders() override {}
  QAction* ExecMenu(QMenu& menu, const QPoint& globalPos) override;
  bool ChoosePrinter(QWidget* parent, QPrinter& printer, bool showPageSize) override;
  void AddFavourite(const std::string&) override {}
  void SetQuickBarSymbol(const std::string&) override {}
  void RunFrameCommand(int) override {}
  bool GetTabTitle(QWidget* tabWindow, std::string* title) override;
  bool SetTabTitle(QWidget* tabWindow, const std::string& title) override;
  QWidget* ActiveTabWindow(const CCorvantiView&) override { return nullptr; }
  std::optional<bool> IsTabSingleUnsplit(const CCorvantiView&) override { return std::nullopt; }
  void ShowGadgetBar(const CCorvantiView&, bool) override {}
  void AddRecentTab(const CCorvantiView&, QWidget*) override {}
  // Nothing: the parent splitter owns the new one, and a new bar colour
  // repaints every splitter of the window.
  void RegisterSplitter(const CCorvantiView&, QWidget*) override {}
  void ActivateView(CCorvantiView&) override {}
  void AddMessageView(CCorvantiView& view) override;
  void RemoveMessageView(CCorvantiView& view) override;
  bool IsConnected() override { return false; }
  void RequestCompanyBackground(char, const std::string&) override {}
  std::string PendingBackgroundText() override { return {}; }
  void ClearBackgroundText() override {}
  std::string CompanyProfileBase() override { return {}; }
  bool OpenUrl(const QUrl& url) override;
};

// The views' host. Views are made by class name (from workspace and page
// files, split commands and the view registry) with nothing but a parent, so
// the composition sets the host once instead of handing it to each view.
// Null puts the null host back.
IViewHost& GetViewHost();
void SetViewHost(IViewHost* host);
