// The open-file popup and the workspace list: two small windows of the main
// frame that open a page file or a workspace of the program folder with one
// click. What they list and decide lives in shell/popup/open_file_logic.h.
#pragma once

#include <QtWidgets/QWidget>
#include <filesystem>
#include <functional>
#include <string>

#include "shell/popup/open_file_logic.h"

class QMdiArea;
class QTreeWidget;
class QTreeWidgetItem;
class QListWidgetItem;
class CStripedListBox;
class CCorvantiFrame;

// What both popups need of the program.
class IPopupHost {
 public:
  virtual ~IPopupHost() = default;
  virtual QMdiArea* MdiArea() = 0;
  virtual std::filesystem::path ProgramFolder() = 0;
  // The main frame's chart data list and chart data windows (null: none).
  virtual QWidget* DataListWnd() = 0;
  virtual QWidget* DataWnd() = 0;
  virtual bool LoadWorkspace(const std::string& name) = 0;
};

// The application object's main window and workspaces, the program folder,
// and no chart data windows.
class CNullPopupHost : public IPopupHost {
 public:
  QMdiArea* MdiArea() override;
  std::filesystem::path ProgramFolder() override;
  QWidget* DataListWnd() override { return nullptr; }
  QWidget* DataWnd() override { return nullptr; }
  bool LoadWorkspace(const std::string& name) override;
};

// The host of a popup made without one.
IPopupHost& NullPopupHost();
// The active child frame of the host's window, null when there is none.
CCorvantiFrame* ActivePopupFrame(IPopupHost& host);

class COpenFileWnd : public QWidget {
  Q_OBJECT

 public:
  enum { kListId = 120, kTreeId = 499 };

  // `host` (null: the null host) outlives the window.
  explicit COpenFileWnd(QWidget* owner = nullptr, IPopupHost* host = nullptr);
  // Fills the popup for one kind of page file; false when nothing is to be
  // shown (no file of a list kind: a new page was opened instead).
  bool ShowFiles(const QString& title, const std::string& extension, const std::string& viewClass,
                 const std::string& groupFilter);
  // As a page command asks: every group, under the caption string's text.
  bool ShowPageFiles(const std::string& extension, const std::string& viewClass, int captionId);
  void SetPosition(int x, int y);
  void Show(bool show);

  bool IsTreeMode() const { return m_bTreeMode; }
  const std::string& GetViewClass() const { return m_strViewClass; }
  CStripedListBox* ListBox() const { return m_listBox; }
  QTreeWidget* Tree() const { return m_tree; }
  QSize MeasuredSize() const { return QSize(m_nWidth, m_nHeight); }

  void OnListSelChange(QListWidgetItem* item);
  void OnTreeDblClk(QTreeWidgetItem* item);
  void OnTreeKeyDown(int key);

 protected:
  // The close button is the system close command; so is Escape.
  void closeEvent(QCloseEvent* event) override;
  // The keyboard goes to the list as it shows, however it is shown: Escape
  // closes it, the arrows and Enter choose, without a click into it first;
  // the chart data windows step aside.
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnSysCommandClose();
  void HideDataWindows();
  void Measure(const QString& line, bool first);
  void Perform(const popup::PopupChoice& choice);

  std::string m_strViewClass;
  CStripedListBox* m_listBox = nullptr;
  QTreeWidget* m_tree = nullptr;
  int m_x = 0, m_y = 0;
  IPopupHost& m_host;
  bool m_bTreeMode = false;
  bool m_bDataListHidden = false, m_bDataWndHidden = false;
  bool m_bDataChecked = false;
  bool m_bHasNewLine = false;
  int m_nWidth = 0, m_nHeight = 0;
};

class CWorkspaceListWnd : public QWidget {
  Q_OBJECT

 public:
  enum { kListId = 134 };

  // `host` (null: the null host) outlives the window.
  explicit CWorkspaceListWnd(QWidget* owner = nullptr, IPopupHost* host = nullptr);
  // The window keeps its own title: `title` is taken for the callers' sake.
  void Fill(const QString& title, const std::string& extension);
  // The program folder's workspaces, as the page commands show them.
  void FillWorkspaces();
  void Show(bool show);
  void PlaceAt(int x, int y);
  CStripedListBox* ListBox() const { return m_listBox; }

  void OnSelChange(QListWidgetItem* item);

 protected:
  // The close button and Escape hide the list.
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  IPopupHost& m_host;
  CStripedListBox* m_listBox = nullptr;
};
