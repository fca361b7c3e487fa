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

// The host every view answers with until its maker hands it the program's
// (it keeps no state, so all such views share it).
IViewHost& NullViewHost();

// Passes every call on to another host, which may change while the views
// that hold the relay live (a test puts its answers over the program's).
class CViewHostRelay final : public IViewHost {
 public:
  explicit CViewHostRelay(IViewHost& target) : m_target(&target) {}
  void SetTarget(IViewHost& target) { m_target = &target; }

  void ForgetDialogFolders() override { m_target->ForgetDialogFolders(); }
  QAction* ExecMenu(QMenu& menu, const QPoint& globalPos) override { return m_target->ExecMenu(menu, globalPos); }
  bool ChoosePrinter(QWidget* parent, QPrinter& printer, bool showPageSize) override {
    return m_target->ChoosePrinter(parent, printer, showPageSize);
  }
  void AddFavourite(const std::string& path) override { m_target->AddFavourite(path); }
  void SetQuickBarSymbol(const std::string& symbol) override { m_target->SetQuickBarSymbol(symbol); }
  void RunFrameCommand(int commandId) override { m_target->RunFrameCommand(commandId); }
  bool GetTabTitle(QWidget* tabWindow, std::string* title) override { return m_target->GetTabTitle(tabWindow, title); }
  bool SetTabTitle(QWidget* tabWindow, const std::string& title) override {
    return m_target->SetTabTitle(tabWindow, title);
  }
  QWidget* ActiveTabWindow(const CCorvantiView& view) override { return m_target->ActiveTabWindow(view); }
  std::optional<bool> IsTabSingleUnsplit(const CCorvantiView& view) override {
    return m_target->IsTabSingleUnsplit(view);
  }
  void ShowGadgetBar(const CCorvantiView& view, bool show) override { m_target->ShowGadgetBar(view, show); }
  void AddRecentTab(const CCorvantiView& view, QWidget* tabWindow) override { m_target->AddRecentTab(view, tabWindow); }
  void RegisterSplitter(const CCorvantiView& view, QWidget* splitter) override {
    m_target->RegisterSplitter(view, splitter);
  }
  void ActivateView(CCorvantiView& view) override { m_target->ActivateView(view); }
  void AddMessageView(CCorvantiView& view) override { m_target->AddMessageView(view); }
  void RemoveMessageView(CCorvantiView& view) override { m_target->RemoveMessageView(view); }
  bool IsConnected() override { return m_target->IsConnected(); }
  void RequestCompanyBackground(char kind, const std::string& symbol) override {
    m_target->RequestCompanyBackground(kind, symbol);
  }
  std::string PendingBackgroundText() override { return m_target->PendingBackgroundText(); }
  void ClearBackgroundText() override { m_target->ClearBackgroundText(); }
  std::string CompanyProfileBase() override { return m_target->CompanyProfileBase(); }
  bool OpenUrl(const QUrl& url) override { return m_target->OpenUrl(url); }

 private:
  IViewHost* m_target;
};
