/*
 * Connects the charts' trade signals to notice windows, sound, the parameter dialog and chart
 * files. One static object serves the window requests, while a wrapper over the chart object
 * archive already installed adds the making of signals and forwards the study calls. The archive
 * of the studies must therefore be installed before the wrapper.
 */
#include "app/ui/signal_wiring.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>

#include "chart/chart_element.h"
#include "chart/chart_file.h"
#include "chart/chart_pane_editor.h"
#include "chart/chart_signal.h"
#include "chart/ui/chart_view_wnd.h"
#include "charttools/trade_signal_kinds.h"
#include "charttools/ui/trade_signal_dlgs.h"
#include "shell/ui/view/corvanti_view.h"
#include "studies/framework/ui/minder_notice_wnd.h"

namespace {

// The alert notice window of the studies, shown for a trade signal.
class CSignalNoticeWnd : public CTradeSignalNotice {
 public:
  CSignalNoticeWnd() {
    // The handler captures this object's address, so the notice must stay where it was built; the
    // window is a member and goes with it.
    m_wnd.SetShowOnNextHandler([this](bool on) { UserSetShowOnNext(on); });
  }
  // Created and visible are answered by the real window, while the changing calls below go to the
  // base notice first and then to the window, keeping both in step.
  bool IsCreated() const override { return m_wnd.IsCreated(); }
  void Create() override {
    CTradeSignalNotice::Create();
    m_wnd.Create();
  }
  bool IsVisible() const override { return m_wnd.IsVisible(); }
  void Show() override {
    CTradeSignalNotice::Show();
    m_wnd.Show();
  }
  void SetShowOnNext(bool on) override {
    CTradeSignalNotice::SetShowOnNext(on);
    m_wnd.SetShowOnNext(on);
  }
  void SetMessage(const std::string& text) override {
    CTradeSignalNotice::SetMessage(text);
    m_wnd.SetMessage(text);
  }

 private:
  CMinderNoticeWnd m_wnd;
};

class CProgramSignalWindows : public CTradeSignalWindows {
 public:
  std::unique_ptr<CTradeSignalNotice> MakeNotice() override { return std::make_unique<CSignalNoticeWnd>(); }
  void PlayAlert() override {
    // The same alert sound as the studies' alerts.
    if (CViewFrameServices* services = GetViewFrameServices()) services->PlayAlertSound(0);
  }
  bool RunParamsDialog(CTradeSignal& system) override {
    return RunTradeSignalDialog(system, QApplication::activeWindow());
  }
};

CProgramSignalWindows g_signalWindows;

// Chart files, templates and copies make the trade-signal systems through
// the chart's object archive; its studies stay the study factory's.
class CSignalObjectArchive : public CChartObjectArchive {
 public:
  explicit CSignalObjectArchive(const CChartObjectArchive& studies) : m_studies(studies) {}
  void StoreStudy(const CChartStudy& study, CArchive& ar) const override { m_studies.StoreStudy(study, ar); }
  std::unique_ptr<CChartStudy> LoadStudy(int type, CArchive& ar) const override {
    return m_studies.LoadStudy(type, ar);
  }
  std::unique_ptr<CChartStudy> CopyStudy(const CChartStudy& from, CChart* chart, CPriceSeries* series) const override {
    return m_studies.CopyStudy(from, chart, series);
  }
  std::unique_ptr<CTradeSignal> MakeSignal(int kind) const override { return MakeTradeSignal(kind); }

 private:
  const CChartObjectArchive& m_studies;
};

}  // namespace

void InstallTradeSignalWindows() { SetTradeSignalWindows(&g_signalWindows); }

void InstallTradeSignalArchive() {
  // With no archive installed there is nothing to forward studies to, so the slot stays empty.
  const CChartObjectArchive* studies = InstalledChartObjectArchive();
  if (!studies) return;
  // Built on the first call only: a repeated call finds this same wrapper in the slot and
  // reinstalls it, rather than wrapping it around itself.
  static const CSignalObjectArchive archive(*studies);
  InstalledChartObjectArchive() = &archive;
}

void EditChartSignalParams(CChartViewWnd& wnd, const void* selected) {
  // Only the chart of pane 0 is searched; with no chart there, or no signal matching the
  // selection, nothing opens.
  CChart* price = wnd.PaneEditor().GetPaneChart(0);
  if (CTradeSignal* signal = price ? price->FindSignal(selected) : nullptr) signal->EditParams();
}
