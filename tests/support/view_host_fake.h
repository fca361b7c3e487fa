// The views' host for a test: each answer the test sets replaces the one of
// the host it was given (the program's, or the null host); every other
// call goes on to that host. The test hands it to the views it makes
// (SetViewHost) or puts it over the composed program's.
#pragma once

#include <QtCore/QUrl>
#include <functional>
#include <string>

#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_host.h"

namespace testsupport {

// Stands in front of another view host and passes calls on to it, apart from those a test has
// taken over by filling a std::function member. The choice is made anew at each call, so members
// can be filled, changed or cleared while views already use the object. The next host is held by
// reference and must outlive the fake. ViewHostScope builds on this for one view: it puts itself
// over the view's current host when made and restores that host when it ends.
class ViewHostFake : public IViewHost {
 public:
  explicit ViewHostFake(IViewHost& next = NullViewHost()) : m_next(next) {}
  ViewHostFake(const ViewHostFake&) = delete;
  ViewHostFake& operator=(const ViewHostFake&) = delete;

  std::function<void()> forgetDialogFolders;
  std::function<QAction*(QMenu& menu, const QPoint& globalPos)> execMenu;
  std::function<bool(QWidget* parent, QPrinter& printer)> choosePrinter;
  std::function<void(const std::string& path)> addFavourite;
  std::function<void(const std::string& symbol)> setQuickBarSymbol;
  std::function<QWidget*(const CCorvantiView& view)> activeTabWindow;
  // Filled on its own, this keeps the view from the next host while RemoveMessageView still
  // reaches it; fill both to keep the pair together.
  std::function<void(CCorvantiView& view)> addMessageView;
  std::function<void(CCorvantiView& view)> removeMessageView;
  // Empty asks the next host; a function returning false is an answer, and the next host is not
  // asked.
  std::function<bool()> isConnected;
  std::function<void(char kind, const std::string& symbol)> requestCompanyBackground;
  std::function<std::string()> pendingBackgroundText;
  std::function<void()> clearBackgroundText;
  std::function<std::string()> companyProfileBase;
  std::function<bool(const QUrl& url)> openUrl;

  void ForgetDialogFolders() override { forgetDialogFolders ? forgetDialogFolders() : m_next.ForgetDialogFolders(); }
  QAction* ExecMenu(QMenu& menu, const QPoint& globalPos) override {
    return execMenu ? execMenu(menu, globalPos) : m_next.ExecMenu(menu, globalPos);
  }
  // showPageSize goes to the next host but is not given to the test's function.
  bool ChoosePrinter(QWidget* parent, QPrinter& printer, bool showPageSize) override {
    return choosePrinter ? choosePrinter(parent, printer) : m_next.ChoosePrinter(parent, printer, showPageSize);
  }
  void AddFavourite(const std::string& path) override { addFavourite ? addFavourite(path) : m_next.AddFavourite(path); }
  void SetQuickBarSymbol(const std::string& symbol) override {
    setQuickBarSymbol ? setQuickBarSymbol(symbol) : m_next.SetQuickBarSymbol(symbol);
  }
  // No member stands for this call, so it reaches the next host whatever the test fills.
  void RunFrameCommand(int commandId) override { m_next.RunFrameCommand(commandId); }
  bool GetTabTitle(QWidget* tabWindow, std::string* title) override { return m_next.GetTabTitle(tabWindow, title); }
  bool SetTabTitle(QWidget* tabWindow, const std::string& title) override {
    return m_next.SetTabTitle(tabWindow, title);
  }
  QWidget* ActiveTabWindow(const CCorvantiView& view) override {
    return activeTabWindow ? activeTabWindow(view) : m_next.ActiveTabWindow(view);
  }
  std::optional<bool> IsTabSingleUnsplit(const CCorvantiView& view) override { return m_next.IsTabSingleUnsplit(view); }
  void ShowGadgetBar(const CCorvantiView& view, bool show) override { m_next.ShowGadgetBar(view, show); }
  void AddRecentTab(const CCorvantiView& view, QWidget* tabWindow) override { m_next.AddRecentTab(view, tabWindow); }
  void RegisterSplitter(const CCorvantiView& view, QWidget* splitter) override {
    m_next.RegisterSplitter(view, splitter);
  }
  void ActivateView(CCorvantiView& view) override { m_next.ActivateView(view); }
  void AddMessageView(CCorvantiView& view) override {
    addMessageView ? addMessageView(view) : m_next.AddMessageView(view);
  }
  void RemoveMessageView(CCorvantiView& view) override {
    removeMessageView ? removeMessageView(view) : m_next.RemoveMessageView(view);
  }
  bool IsConnected() override { return isConnected ? isConnected() : m_next.IsConnected(); }
  void RequestCompanyBackground(char kind, const std::string& symbol) override {
    requestCompanyBackground ? requestCompanyBackground(kind, symbol) : m_next.RequestCompanyBackground(kind, symbol);
  }
  std::string PendingBackgroundText() override {
    return pendingBackgroundText ? pendingBackgroundText() : m_next.PendingBackgroundText();
  }
  void ClearBackgroundText() override { clearBackgroundText ? clearBackgroundText() : m_next.ClearBackgroundText(); }
  std::string CompanyProfileBase() override {
    return companyProfileBase ? companyProfileBase() : m_next.CompanyProfileBase();
  }
  bool OpenUrl(const QUrl& url) override { return openUrl ? openUrl(url) : m_next.OpenUrl(url); }

 private:
  IViewHost& m_next;
};

// A fake over one view's host while the scope lives; the view's previous
// host answers again after it.
class ViewHostScope : public ViewHostFake {
 public:
  // Both references are taken before the body installs the fake. Read afterwards, ViewHost() would
  // give this object, and a call with no member filled would forward to itself without end.
  explicit ViewHostScope(CCorvantiView& view)
      : ViewHostFake(view.ViewHost()), m_view(view), m_previous(view.ViewHost()) {
    m_view.SetViewHost(*this);
  }
  // Runs before the members are destroyed, so the view leaves the fake while it is still whole.
  // Scopes on one view must end in reverse order: with B made over A, B restores A, then A
  // restores the first host.
  ~ViewHostScope() override { m_view.SetViewHost(m_previous); }

 private:
  CCorvantiView& m_view;
  // The same host as the base's m_next, which is private there and so out of the destructor's
  // reach.
  IViewHost& m_previous;
};

}  // namespace testsupport
