// The base of the trade signals a price element carries: a system that
// gives every bar of series 0 a code (0 none, 1 buy or above, 2 sell or
// below, 3 both or equal) and shows it as marks or bar colours. The
// systems derive from it and announce new signals through the notice
// window and sound the window layer installs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_dc.h"

class CArchive;
class IChartElementView;
class CPriceSeries;
class CPriceBar;
class CTradeSignal;

// The notice window of a system. Without a window layer it keeps the last
// text only, which is what the tests read.
class CTradeSignalNotice {
 public:
  virtual ~CTradeSignalNotice() = default;
  virtual bool IsCreated() const { return m_created; }
  // Made without a parent, hidden and centred on the screen.
  virtual void Create() { m_created = true; }
  virtual bool IsVisible() const { return m_visible; }
  // Shown without taking the focus.
  virtual void Show() { m_visible = true; }
  virtual void SetShowOnNext(bool on) { m_showOnNext = on; }
  virtual void SetMessage(const std::string& text) { m_message = text; }
  // Told when the user changes "Show on Next" in the window.
  void SetShowOnNextHandler(std::function<void(bool on)> handler) { m_onShowOnNext = std::move(handler); }
  const std::string& GetMessage() const { return m_message; }
  bool GetShowOnNext() const { return m_showOnNext; }
  int GetShownCount() const { return m_shownCount; }
  void CountShown() { ++m_shownCount; }

 protected:
  void UserSetShowOnNext(bool on) {
    m_showOnNext = on;
    if (m_onShowOnNext) m_onShowOnNext(on);
  }
  std::function<void(bool on)> m_onShowOnNext;
  bool m_created = false;
  bool m_visible = false;
  bool m_showOnNext = false;
  std::string m_message;
  int m_shownCount = 0;
};

// What the window layer gives the systems: their notice windows, the
// alert sound and the parameter dialogs. None in tests without windows:
// notices then stay in the plain object, no sound plays and a dialog is
// reported as cancelled.
class CTradeSignalWindows {
 public:
  virtual ~CTradeSignalWindows() = default;
  virtual std::unique_ptr<CTradeSignalNotice> MakeNotice() = 0;
  virtual void PlayAlert() = 0;
  // The system's modal parameter dialog; true when closed with OK (the
  // dialog has then written its values into the system).
  virtual bool RunParamsDialog(CTradeSignal& system) = 0;
};
CTradeSignalWindows* GetTradeSignalWindows();
void SetTradeSignalWindows(CTradeSignalWindows* windows);

// Signal codes.
enum ETradeSignalCode : int32_t { kSignalNone = 0, kSignalBuy = 1, kSignalSell = 2, kSignalBoth = 3 };
// Kind codes: the arrow system and the bar-colouring system.
enum ETradeSignalKind : int { kSignalKindArrows = 0, kSignalKindBars = 1 };

// The base marks nothing: each system replaces what it does.
class CTradeSignal {
 public:
  CTradeSignal();
  virtual ~CTradeSignal();
  CTradeSignal(const CTradeSignal&) = delete;
  CTradeSignal& operator=(const CTradeSignal&) = delete;

  void Attach(CPriceSeries* series, IChartElementView* view) {
    m_pSeries = series;
    m_pView = view;
  }
  CPriceSeries* GetSeries() const { return m_pSeries; }
  IChartElementView* GetView() const { return m_pView; }

  // ---- what every system does ----
  // The parameter block of the chart file; the codes are recomputed.
  virtual void Serialize(CArchive& /*ar*/) {}
  // The parameters from the system's default text in the settings, and back.
  virtual void LoadDefaultParams() {}
  virtual void SaveDefaultParams() {}
  // The modal parameter dialog: on OK recomputes, saves the defaults and
  // returns 1; on Cancel changes nothing and returns 0.
  int EditParams();
  virtual bool HitTest(CChartPoint /*point*/, int32_t /*bar*/, int32_t /*x*/, int32_t /*top*/, int32_t /*bottom*/) {
    return false;
  }
  // Draws the marks of one bar and reports its code and the code's colour;
  // neither is written for a bar out of range or suppressed.
  virtual void Draw(CChartDC& /*dc*/, int32_t /*bar*/, int32_t /*x*/, int32_t /*top*/, int32_t /*bottom*/,
                    double /*close*/, int& /*code*/, ChartColor& /*colour*/) {}
  virtual void Compute() {}
  // A new bar is about to be appended; the series still ends with the bar
  // that has just closed.
  virtual void Refresh(int32_t /*bar*/, const CPriceBar* /*priceBar*/, const std::string& /*symbol*/) {}
  // The newest bar of the series changed.
  virtual void UpdateLast() {}
  virtual int GetSystemKind() const { return kSignalKindArrows; }
  // Whether the system has a parameter block in chart files (the two
  // built systems); a system without one is left out of the file.
  virtual bool HasRecord() const { return false; }
  virtual std::string GetTitle() const { return {}; }
  // Copies the codes, the series binding, the notice and bar-colour switches and every
  // parameter into another system of the same kind.
  virtual void CopyTo(CTradeSignal& other) const;

  // Whether an arrow system's codes colour the price bars (a bar-colouring
  // system always does).
  virtual bool IsDisplayed() const { return m_colorBars != 0; }

  // The notice window tells `owner` when its "Show on Next" changes; the
  // system's popup switch follows it.
  void SetNoticeTarget(void* owner, const CTradeSignal* tag);
  void ShowNotice(const std::string& text);
  void PlayAlert();
  // The notice text for a code: the chart's title, the system's title and
  // "Buy Signal" for 1, "Sell Signal" otherwise.
  std::string NoticeText(int code) const;

  const std::vector<int32_t>& GetSignals() const { return m_signals; }
  CTradeSignalNotice* GetNotice() const { return m_pNoticeDlg.get(); }

  int32_t m_popupNotice = 0;  // "Popup Window Minder"
  int32_t m_soundAlarm = 0;   // "Sound Alarm"
  int32_t m_colorBars = 0;    // the price bars take the signal colour

 protected:
  // The parameter text: tokens at "," (empty ones skipped), each its
  // leading decimal digits (none: 0), stored in order into `params`;
  // parameters beyond the last token keep their values.
  static void ParseParamText(const std::string& text, const std::vector<int32_t*>& params);
  static std::string FormatParamText(const std::vector<int32_t>& params);
  // An integer forced into [low, high].
  static int32_t Clamp(int32_t value, int32_t low, int32_t high);
  // A palette index outside 0-27 becomes 23.
  static int32_t ClampColour(int32_t index);
  static int32_t ClampFlag(int32_t value) { return value != 0 ? 1 : 0; }

  std::vector<int32_t> m_signals;
  CPriceSeries* m_pSeries = nullptr;
  IChartElementView* m_pView = nullptr;
  std::unique_ptr<CTradeSignalNotice> m_pNoticeDlg;
  void* m_noticeOwner = nullptr;
};
