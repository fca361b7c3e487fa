// CFloatMonitorWnd: a live copy of a monitor page in a top-level window of
// its own ("Copy To New Float Window"). It runs the page's data side
// (CMonitorPage) on a copy of the page's rows, columns, sizes and colours,
// as a page that is never a warrant page and has no event tracker, detail
// sheet, linked chart, export feed, sorting or menu. From the copy on it
// lives alone: closing or changing the page does not touch it. At most five
// exist at a time; the program's close closes them through the
// floating-window table, and none is kept in a workspace.
//
// The quote data side talks to views only, so the window subscribes and
// hears the connection through a hidden view of its own (CDummyHelperView),
// which forwards every callback to it.
#pragma once

#include <QtCore/QRect>
#include <QtCore/QTimer>
#include <memory>
#include <string>

#include "pages/monitor/float_monitor.h"
#include "pages/monitor/monitor_page.h"
#include "pages/monitor/monitor_source.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_view.h"
#include "shell/ui/float_wnd.h"
#include "shell/ui/view/corvanti_view.h"

class CCorvantiViewMonitor;
class CFloatMonitorWnd;

// The hidden view of a floating monitor window: a child that is never
// shown, in no document; the connection rule knows its class name, so a
// login starts its window although no frame holds it.
class CDummyHelperView : public CCorvantiView {
  Q_OBJECT

 public:
  static constexpr const char* kClassName = "CDummyHelperView";

  explicit CDummyHelperView(QWidget* parent = nullptr);
  const char* GetRunTimeClassName() const override { return kClassName; }

  void SetOwner(CFloatMonitorWnd* owner) { m_owner = owner; }
  CFloatMonitorWnd* GetOwner() const { return m_owner; }
  void SetFontSize(int16_t size) { m_nFontSize = size; }
  void SetHelperViewMode(int mode) { m_nViewMode = mode; }
  bool IsDefaultViewMode() const { return GetViewMode() == 1; }
  bool IsOnlineFlag() const { return m_online; }
  void ClearOnlineFlag() { m_online = false; }

  // Each forwards to the owner; nothing while there is none.
  void ApplyLanguage() override;
  void OnOnline() override;
  void OnOffline() override;
  void OnAfterOnline() override;
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                    const std::string& value) override;
  void OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) override;
  void SetViewModeDefault() override;
  void SetViewModeFull() override;

 private:
  CFloatMonitorWnd* m_owner = nullptr;
  bool m_online = false;
};

// The floating window's grid: the page grid's cells, controls and styles,
// without the page's clicks: a click opens no chart, a release opens
// nothing, the right button only moves the current cell (no menu), and a
// header click never sorts. Its arrow edit controls (CCVBitmapCtrl2) take
// typing: a text typed into a last-trade, bid or ask cell stays until the
// cell's next value replaces it, and reaches neither the page nor the
// arrows.
class CMonitorGrid2 : public CMonitorGrid {
  Q_OBJECT

 public:
  CMonitorGrid2(QWidget* parent, IMonitorGridActions& actions);
};

class CFloatMonitorWnd : public CFloatWnd, private IMonitorPageHost, private CNullMonitorGridActions {
  Q_OBJECT

 public:
  static constexpr const char* kWindowClass = "cvFloatMonitorWindow";
  static constexpr int kTimerMs = 1000;

  // A window with a copy of the page's display colours; nothing is shown
  // until Create.
  // `host` is the page's it was copied from; it outlives the window.
  CFloatMonitorWnd(const GridColorSet& colors, CCorvantiViewMonitor::IHost& host);
  ~CFloatMonitorWnd() override;

  // Makes the window over `rect` with its grid and a new page's layout
  // (the column template's columns without its widths). False when five
  // windows already live (the object must then be deleted). A closed
  // window is deleted on the user-interface thread once the close has
  // returned (CFloatWnd), so the window must be made with new.
  bool Create(const QRect& rect, const QString& caption);
  // Takes the page's rows, columns, sizes, limits, colours and font and
  // starts the rows when the program is online.
  void CopyFromPage(CCorvantiViewMonitor& page);

  void SetTitle(const QString& title) { m_title = title; }
  QString GetTitle() const override { return m_title; }
  static int GetLiveCount() { return CFloatMonitorSlot::LiveCount(); }

  // "Copy To New Float Window" of `page`: a new window centred on the
  // screen, or the refusal of a sixth.
  static CFloatMonitorWnd* CopyFromPageCommand(CCorvantiViewMonitor& page);

  // What the helper view forwards.
  void ApplyLanguage();
  void OnOnline();
  void OnOffline();
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                    const std::string& value);
  void OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record);
  void SetViewModeDefault();
  void SetViewModeFull();

  CMonitorPage& Page() { return *m_page; }
  CMonitorGrid2& Grid() { return *m_pGrid; }
  CDummyHelperView& HelperView() { return m_helper; }
  QTimer& DataTimer() { return m_timer; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // IMonitorPageHost
  void ShowError(const std::string& text) override;
  bool OfferConnect(const std::string& question) override;
  void PostNotice(const std::string& text) override;
  void PlayAlertSound(bool updateSound) override;
  void SetSymbolText(const std::string& symbol) override;

  void WireGrid();
  // No chart, quick bar or menu: of the grid's clicks only the server-data
  // edit is taken.
  bool ServerEdit(int row, int col) override;

  CFloatMonitorSlot m_slot;
  CCorvantiViewMonitor::IHost& m_host;
  CDummyHelperView m_helper{this};
  CMonitorViewItemSource m_source{m_helper};
  CMonitorGrid2* m_pGrid = nullptr;  // a child of the window
  std::unique_ptr<CMonitorPage> m_page;
  QTimer m_timer;
  QString m_title;
  float m_scaleX = 1.0f;
  float m_scaleY = 1.0f;
  bool m_created = false;
};
