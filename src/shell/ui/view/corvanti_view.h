// The base of every page view: a widget over the view's data side
// (CViewDataClient). Page classes override the notifications and commands
// they need; the base makes the requests and keeps the view's own fields.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <map>
#include <string>

#include "shell/view/view_client.h"
#include "shell/view/view_input.h"

class QMenu;
class QPainter;
class QPrinter;
class QScreen;
class QTextEdit;
class QTimer;
class CArchive;
class CSplitExWnd;
class CCorvantiDoc;
class CCorvantiFrame;
class CCorvantiView;
class IViewHost;

// What a view asks of the main frame (status bar, marquee, sounds, tooltip,
// the symbol entry and the pop-ups). The main frame installs it; without one
// the calls do nothing.
class CViewFrameServices {
 public:
  virtual ~CViewFrameServices() = default;
  virtual void SetStatusText(const QString& text) = 0;
  virtual void SetStatusTextById(int stringId) = 0;
  virtual void AddMarqueeNews(int kind, const std::string& text, int extra) = 0;
  virtual void PlayAlertSound(int sound) = 0;
  virtual void ShowToolTip(const QPoint& globalPos, const QString& text, bool fullPage) = 0;
  virtual void HideToolTip() = 0;
  // Hands a typed character to the symbol entry pop-up in a mode.
  virtual void ShowSymbolEntry(int mode, const QString& text) = 0;
  virtual void HideSymbolEntry() = 0;
  // Hides the open-file pop-up and, with `alsoLists`, the workspace list
  // and chart list pop-ups.
  virtual void HidePopups(bool alsoLists) = 0;
};
CViewFrameServices* GetViewFrameServices();
void SetViewFrameServices(CViewFrameServices* services);

// The full page, monitor and chart views linked with a view.
struct CLinkedViews {
  CCorvantiView* fullPage = nullptr;
  CCorvantiView* monitor = nullptr;
  CCorvantiView* chart = nullptr;
};

class CCorvantiView : public QWidget, public CViewDataClient {
  Q_OBJECT

 public:
  static constexpr int kScrollPageKind = 12040;

  explicit CCorvantiView(QWidget* parent = nullptr);
  // Leaves the watcher list and cancels every request before the widget goes.
  ~CCorvantiView() override;

  // ---- view operations (empty or trivial in the base) ----
  virtual void HideHelperWindows(int) {}
  virtual const CLinkedViews* SetLinkedViews(const CLinkedViews& views);
  virtual void ApplyLanguage() {}
  virtual void SetTradeFilter(int) {}
  virtual void SetTradeFilter2(int) {}
  // The workspace document; the child frame sets it when it places the view.
  virtual CCorvantiDoc* GetDocument() const { return m_pDocument; }
  virtual void SetViewModeDefault() {}
  virtual void SetViewModeFull() {}
  virtual void OnPageData(const char*, int, int) {}
  virtual void OnPageText(int) {}
  // Non-chart views: the desktop's menu colour in colour mode, else black.
  virtual QColor GetBackColor() const;
  virtual void ZoomOut() {}
  virtual void ZoomIn() {}
  virtual void ResetDisplay() {}
  virtual void IncreaseFont() {}
  virtual void DecreaseFont() {}
  // Whether the kind has a picture to zoom, a font size of its own, or
  // data to request again: the base's commands are enabled only then, so
  // the View band never offers what the page would ignore.
  virtual bool CanZoom() const { return false; }
  virtual bool HasOwnFont() const { return false; }
  virtual bool CanRetransmit() const { return false; }
  virtual void GetCaption() {}
  // The view's block of the workspace, tab and page files; every subclass
  // calls the base first and appends its own data.
  virtual void Serialize(CArchive& ar);
  // The key the workspace's view map files the view under.
  virtual std::string GetViewKey() const { return {}; }
  // Whether the view feeds the export link (a monitor page that does keeps
  // its data while its tab is hidden).
  virtual bool IsExportOn() { return false; }

  // Switches between default (1) and full (0) mode and tells the subclass.
  void SetViewMode(int mode);
  int GetViewMode() const { return m_nViewMode; }

  // ---- services of the main frame ----
  void SetStatusText(const std::string& text);
  void SetStatusTextById(int stringId);
  void PostMarqueeNews(int kind, const std::string& text, int extra);
  void PlayAlertSound(int sound);
  void ShowToolTip(const QPoint& point, const std::string& text);
  void HideToolTip();

  // ---- the frame ----
  void SetDocument(CCorvantiDoc* document) { m_pDocument = document; }
  // What the view asks of the program around it. Views are made by class
  // name with nothing but a parent, so the maker hands the host over as it
  // makes the view (a view passes its own to the views it makes); until
  // then the null host answers. The host outlives the view.
  IViewHost& ViewHost() const;
  void SetViewHost(IViewHost& host) { m_pViewHost = &host; }
  void SetActive(bool active) { m_bActive = active ? 1 : 0; }
  bool IsActive() const { return m_bActive != 0; }
  // Active, or inside the active tab of its child frame (the frame's link
  // decides; without one only the active flag counts).
  bool IsInActiveTab() const;
  void SetHostGadget(bool hosted, void* gadget);
  bool IsHosted() const { return m_bHosted != 0; }
  void GetSizeRatios(double& width, double& height) const;
  void SetSizeRatios(double width, double height);
  int16_t GetFontSize() const { return m_nFontSize; }
  bool IsLinked() const { return m_bLinked != 0; }
  const CLinkedViews& GetLinkedViews() const { return m_linkedViews; }

  // ---- page files ----
  // Save View: asks for a file when the view has none yet, then writes the
  // page file. Classes without a page file kind do nothing.
  void OnCommandSaveView();
  // The same; true when the file was written.
  bool SaveView();
  // Save: writes to the view's file, or runs Save View when it has none.
  void OnFileSave();
  // Save As View: always asks for a file.
  void OnSaveAsView();
  // Save View, then the file goes on the main frame's favourites.
  void OnAddToFavourites();
  // Deletes the page files the user picks; each failure is told and the
  // others are still deleted.
  void OnDeleteOldDocument();
  // The page file's bytes: the kind word (not for portfolios) and Serialize.
  std::string BuildPageFileBytes();
  // Writes the page file atomically; a failure is told and the old file kept.
  bool WritePageFileTo(const std::string& path);
  bool NeedsFileName() const { return m_bNeedFileName != 0; }
  // The full page's editing mode and file name, and naming it.
  virtual bool IsPageEditMode() const { return false; }
  virtual std::string GetPageFileName() const { return {}; }
  virtual void SetPageTitle(const std::string&) {}
  // Whether the page has layout objects in editing mode (gadget tool bar).
  virtual bool HasEditingLayoutObjects() const { return false; }

  // ---- drawing and printing ----
  // What the view paints; the base draws its border.
  virtual void OnDraw(QPainter& painter);
  // Prints the header (title, file, time, page) at the foot of the print
  // rectangle and leaves the rest of it to the view.
  void PrintHeader(QPainter& painter, QRect& printRect, const QString& title, int page);
  // One page: the base prints the header and the view's picture fitted in.
  virtual void OnPrint(QPainter& painter, const QRect& pageRect, int page);
  // Prints the view; false (and told) when the printer could not be used.
  bool PrintView(QPrinter& printer);
  // The whole screen (the primary one unless given); null when none.
  static QImage CaptureScreenToDib(QScreen* screen = nullptr);
  // Prints a screen picture on one page, scaled by the printer's and the
  // screen's resolutions and fitted to the page; a failure is told.
  static bool PrintDib(QPrinter& printer, const QImage& image, double screenDpiX = 0, double screenDpiY = 0);

  // ---- borders and panes ----
  // Paints the frame (null painter: at the next paint).
  void DrawBorder(QPainter* painter, bool active);
  // The border of a view shown in a full page's gadget.
  void SetHostBorder(int width, const QColor& colour);
  // Whether the frame's active tab holds one unsplit view.
  bool IsTabSingleUnsplit() const;
  QRect GetPaneRect() const;
  static int GetFrameBorder();
  // Whether the view is its tab's only pane.
  bool IsSinglePane() const;
  std::string GetTabTitle() const;
  void SetTabTitle(const std::string& title);
  // The splitter that holds the view, and the outermost one above it.
  CSplitExWnd* GetParentSplitter() const;
  CSplitExWnd* GetOutermostSplitter() const;
  // The position of a command in a menu (its actions carry their command
  // ids as data), -1 when absent.
  static int FindMenuItem(const QMenu* menu, int commandId);
  // Puts the spreadsheet link of a field on the clipboard.
  bool CopyDdeLink(const std::string& symbol, const std::string& fieldName, int row, int column);

  // ---- activation, commands ----
  // The frame's active view changed to `activated` from `deactivated`;
  // this view is one of them. A kind hears it through OnViewActivated.
  void OnActivateView(bool activate, CCorvantiView* activated, CCorvantiView* deactivated);
  // Called last by OnActivateView: what a kind does when it gains or loses
  // the activation (tool windows that show only with their page).
  virtual void OnViewActivated(bool /*activate*/, CCorvantiView* /*activated*/, CCorvantiView* /*deactivated*/) {}
  // Runs a command of the base view; false when the id is none of its.
  bool OnCommand(int commandId);
  // Commands a derived view takes over (the chart's type and study
  // commands); false when the id is none of its.
  virtual bool OnViewCommand(int /*commandId*/) { return false; }
  // The enabling and check marks of a derived view's own commands.
  virtual bool IsViewCommandEnabled(int /*commandId*/) const { return true; }
  virtual bool IsViewCommandChecked(int /*commandId*/) const { return false; }
  // Whether a command is enabled now (true for commands without a rule).
  bool IsCommandEnabled(int commandId) const;
  // Whether a command's menu item is checked.
  bool IsCommandChecked(int commandId) const;
  void OnTabZoom();
  bool CanRemoveView() const;
  // Zooming a pane needs a tab of more than one pane (or one zoomed now).
  bool CanZoomPane() const;
  // Save View needs a page file kind (a full page: in editing mode).
  bool CanSaveView() const;
  void OnRemoveView();
  void OnZoomPane();
  bool IsPaneZoomed() const { return m_bPaneZoomed != 0; }
  // Add Right/Bottom/Left/Top split the pane in two; Delete removes the
  // view's row or column.
  void OnSplitCommand(int commandId);
  void OnCompanyBackground();
  void OnPinYinInput() { m_bPinYinInput = m_bPinYinInput ? 0 : 1; }
  bool IsPinYinInput() const { return m_bPinYinInput != 0; }
  void OnLockSymbolInput();
  // Headline views pass the lock on to their symbol input.
  virtual void OnSymbolLockChanged(bool) {}
  // The right-button menu of the view at a global point.
  void ShowContextMenu(const QPoint& globalPos);
  // The short menu of a page that follows the linked symbol: Symbol Lock,
  // then the Split Window entries.
  void ShowSymbolLockMenu(const QPoint& globalPos);
  // "&Split Window" with Add Right, Left, Bottom, Top and Delete.
  static QMenu* AddSplitWindowMenu(QMenu& menu);
  // Shows a page's menu; the chosen command goes to the view, else to the
  // frame.
  void RunViewMenu(QMenu& menu, const QPoint& globalPos);
  bool UsesScrolling() const { return ::UsesScrolling(m_bScrollMode != 0, m_nPageKind); }
  void SetScrollMode(bool on) { m_bScrollMode = on ? 1 : 0; }
  void SetTextSymbol(std::string symbol) { m_strTextSymbol = std::move(symbol); }
  // The company background text window (null before the first request).
  QTextEdit* GetTextPopup() const { return m_textPopup; }

  // Command ids of the base view.
  enum : int {
    kCmdTabZoom = 10654,
    kCmdZoomOut = 10655,
    kCmdZoomIn = 10656,
    kCmdZoomSplitter = 10657,
    kCmdIncreaseFont = 10658,
    kCmdDecreaseFont = 10659,
    kCmdRetransmit = 10660,
    kCmdSaveView = 10807,
    kCmdFileSave = 57603,
    kCmdSaveAsView = 33424,
    kCmdAddToFavourites = 23210,
    kCmdDeleteOldDocument = 33450,
    kCmdRemoveView = 33150,
    kCmdZoomPane = 33153,
    kCmdSplitDelete = 33492,
    kCmdSplitRight = 33493,
    kCmdSplitBottom = 33494,
    kCmdSplitLeft = 33495,
    kCmdSplitTop = 33496,
    kCmdCompanyBackground = 33367,
    kCmdPinYinInput = 33468,
    kCmdLockSymbolInput = 33469,
    kCmdNextPane = 57680,
    kCmdPreviousPane = 57681,
  };
  // The company background timer and how long it waits for the text.
  static constexpr int kBackgroundTimerMs = 200;
  static constexpr int kBackgroundTimeoutTicks = 150;  // 30 s
  // Another polling interval and limit (tests).
  void SetBackgroundPolling(int intervalMs, int maxTicks) {
    m_nBackgroundIntervalMs = intervalMs;
    m_nBackgroundMaxTicks = maxTicks;
  }

  bool IsSymbolLocked() const { return m_bSymbolLocked != 0; }
  void SetSymbolLocked(bool locked) { m_bSymbolLocked = locked ? 1 : 0; }
  const std::string& GetLayoutText() const { return m_strLayoutText; }
  void SetLayoutText(std::string text) { m_strLayoutText = std::move(text); }
  // Read from a block of the full page's old layout (no view-mode word).
  bool IsLegacyLayout() const { return m_bLegacyLayout != 0; }
  int16_t GetPageKind() const { return m_nPageKind; }
  void SetPageKind(int16_t kind) { m_nPageKind = kind; }
  const std::string& GetFilePath() const { return m_strFilePath; }
  void SetFilePath(std::string path) { m_strFilePath = std::move(path); }
  const std::string& GetQuickBarSymbol() const { return m_strQuickBarSymbol; }
  void SetQuickBarSymbol(std::string symbol) { m_strQuickBarSymbol = std::move(symbol); }

  // The window layer's timers for the data side.
  void StartViewTimer(int id, int ms) override;
  void StopViewTimer(int id) override;
  bool IsViewTimerActive(int id) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // The right button's press showed the view's menu: the context-menu event
  // that follows it is taken here and goes no further up.
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  // The page kind word, the path and the dialog behind the save commands.
  bool AskPageFile(int filterIndex, bool resetFolder);
  void OnBackgroundTimer();

  // The view's own fields (the archive block and the commands read them).
  int32_t m_bNeedFileName = 1;
  int32_t m_bPinYinInput = 0;
  int32_t m_bSymbolLocked = 0;
  int32_t m_bLegacyLayout = 0;
  std::string m_strFilePath;
  int32_t m_nViewMode = 1;
  double m_dWidthRatio = -1.0;
  double m_dHeightRatio = -1.0;
  int32_t m_bLinked = 0;
  CLinkedViews m_linkedViews;
  std::string m_strLayoutText;
  std::string m_strTextSymbol;
  void* m_pHostGadget = nullptr;
  uint8_t m_bHosted = 0;
  uint8_t m_bScrollMode = 0;
  int32_t m_bActive = 0;
  int32_t m_nColorMode = 1;
  int16_t m_nFontSize = 15;
  std::string m_strQuickBarSymbol;
  int32_t m_bSized = 1;
  int16_t m_nPageKind = 0;
  int32_t m_bPaneZoomed = 0;

 private:
  CCorvantiDoc* m_pDocument = nullptr;
  IViewHost* m_pViewHost = nullptr;
  std::map<int, QTimer*> m_timers;
  QTimer* m_backgroundTimer = nullptr;
  CBackgroundTextPoll m_backgroundPoll;
  QPointer<QTextEdit> m_textPopup;
  int m_nBackgroundIntervalMs = kBackgroundTimerMs;
  int m_nBackgroundMaxTicks = kBackgroundTimeoutTicks;
  int m_nHostBorderWidth = 0;
  QColor m_crHostBorder = QColor(128, 128, 128);
};
