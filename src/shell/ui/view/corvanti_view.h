// The base of every page view: a widget over the view's data side
// (CViewDataClient). Page classes override the notifications and commands
// they need; the base makes the requests and keeps the view's own fields.
#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <map>
#include <string>

#include "shell/view/view_client.h"

class QTimer;
class CArchive;
class CCorvantiDoc;
class CCorvantiFrame;
class CCorvantiView;

// What a view asks of the main frame (status bar, marquee, sounds, tooltip).
// The main frame installs it; without one the calls do nothing.
class CViewFrameServices {
 public:
  virtual ~CViewFrameServices() = default;
  virtual void SetStatusText(const QString& text) = 0;
  virtual void SetStatusTextById(int stringId) = 0;
  virtual void AddMarqueeNews(int kind, const std::string& text, int extra) = 0;
  virtual void PlayAlertSound(int sound) = 0;
  virtual void ShowToolTip(const QPoint& globalPos, const QString& text, bool fullPage) = 0;
  virtual void HideToolTip() = 0;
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
  virtual void GetCaption() {}
  // The view's block of the workspace, tab and page files; every subclass
  // calls the base first and appends its own data.
  virtual void Serialize(CArchive& ar);
  // The key the workspace's view map files the view under.
  virtual std::string GetViewKey() const { return {}; }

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
  uint32_t m_crBack = 0xffffff;
  std::string m_strQuickBarSymbol;
  int32_t m_bSized = 1;
  int16_t m_nPageKind = 0;
  int32_t m_bPaneZoomed = 0;
  std::string m_strAux;

 private:
  CCorvantiDoc* m_pDocument = nullptr;
  std::map<int, QTimer*> m_timers;
};
