// What the base view asks of the parts around it that are built elsewhere
// (the child frame's tabs, the document, the main frame's favourites, quick
// bar and pop-ups, the session) and of the desktop (the clipboard, web
// pages). Each hook has a default that does nothing or asks the desktop, so
// a view works on its own and no test blocks on a dialog; file questions go
// through the prompt service.
#pragma once

#include <QtCore/QString>
#include <functional>
#include <string>

class QAction;
class QMenu;
class QPoint;
class QPrinter;
class QUrl;
class QWidget;
class CCorvantiView;

struct CViewHooks {
  // ---- dialogs ----
  // Forgets the file dialogs' remembered folders inside the program folder.
  std::function<void()> forgetDialogFolders;
  // Shows a menu at the point; the chosen action or null.
  std::function<QAction*(QMenu& menu, const QPoint& globalPos)> execMenu;
  // The print dialog: false when cancelled (null: the desktop's dialog).
  std::function<bool(QWidget* parent, QPrinter& printer)> choosePrinter;

  // ---- the main frame ----
  // Appends a page path to the favourites and rebuilds their menu.
  std::function<void(const std::string& path)> addFavourite;
  std::function<void(const std::string& symbol)> setQuickBarSymbol;
  // Hands a typed character to the symbol entry pop-up in a mode.
  std::function<void(int mode, const QString& text)> symbolEntry;
  // Hides the open-file pop-up and, with `alsoLists`, the workspace list
  // and chart list pop-ups.
  std::function<void(bool alsoLists)> hidePopups;
  // Hides the symbol entry pop-up.
  std::function<void()> hideSymbolEntry;
  // A command of the main window (new pages, open view, retransmission).
  std::function<void(int commandId)> runFrameCommand;

  // ---- the child frame ----
  // The title of the tab whose window is `tabWindow`, and renaming it. The
  // defaults find the tab widget that holds the window.
  std::function<bool(QWidget* tabWindow, std::string* title)> getTabTitle;
  std::function<bool(QWidget* tabWindow, const std::string& title)> setTabTitle;
  // The window of the frame's active tab (null: none).
  std::function<QWidget*(const CCorvantiView& view)> activeTabWindow;
  // Whether the frame's active tab holds one unsplit view.
  std::function<bool(const CCorvantiView& view)> isTabSingleUnsplit;
  // Shows (true) or hides the frame's gadget tool bar.
  std::function<void(const CCorvantiView& view, bool show)> showGadgetBar;
  // Puts a tab window on the frame's list of recently shown tabs.
  std::function<void(const CCorvantiView& view, QWidget* tabWindow)> addRecentTab;
  // A splitter made by a split command, for the frame's list of splitters.
  std::function<void(const CCorvantiView& view, QWidget* splitter)> registerSplitter;
  // Makes a view its frame's active view.
  std::function<void(CCorvantiView& view)> activateView;

  // ---- the document ----
  std::function<void(CCorvantiView& view)> addMessageView;
  std::function<void(CCorvantiView& view)> removeMessageView;

  // ---- the session ----
  std::function<bool()> isConnected;
  // Sends the company background request (kind 'E' or 'C').
  std::function<void(char kind, const std::string& symbol)> requestCompanyBackground;
  // The last company background text received, and emptying it.
  std::function<std::string()> pendingBackgroundText;
  std::function<void()> clearBackgroundText;
  // The http(s) address the company profile symbol is appended to.
  std::function<std::string()> companyProfileBase;
  // Opens a web page through the desktop.
  std::function<bool(const QUrl& url)> openUrl;
};

// The program's hooks; the parts that own the answers install them.
CViewHooks& GetViewHooks();
