// What the application object asks of the main window. The main frame
// implements it; the application's tests put a small fake in its place.
#pragma once

#include <string>

class QMainWindow;
class QMenu;

class CMainFrameHost {
 public:
  virtual ~CMainFrameHost() = default;
  // The window itself (shown, placed and closed by the application).
  virtual QMainWindow* Window() = 0;
  // Starts a connection attempt; ends the connection and deletes its objects.
  virtual void Connect() = 0;
  virtual void Disconnect() = 0;
  // A notice for the quote marquee: `kind` and the string-table id of its text.
  virtual void AddMarqueeNewsById(int kind, int stringId) = 0;
  // A second start of the program asked this one to come to the front.
  virtual void OnActivateInstance() = 0;
  // The Window menu that lists the floating windows; null while there is none.
  virtual QMenu* GetWindowMenu() = 0;
  // The message pane of the status bar.
  virtual void SetStatusText(const std::string& text) = 0;
};
