// The window's own answers to what the chart's parts ask: the loading side's
// panes, studies and tab, the live side's sounds and tab, and the record
// commands' prompts, login and highlight. The program's hosts add the main
// frame, the intraday sheet and the record page to them.
#pragma once

#include "chart/chart_live_host.h"
#include "chart/chart_load_host.h"
#include "chart/chart_record_host.h"

class CChartViewWnd;

class CChartWndLoadHost : public CNullChartLoadHost {
 public:
  explicit CChartWndLoadHost(CChartViewWnd& wnd) : m_wnd(wnd) {}
  void RebuildPanes() override;
  void RecomputeStudies() override;
  std::optional<std::string> TabTitle() const override;

 protected:
  CChartViewWnd& Window() const { return m_wnd; }

 private:
  CChartViewWnd& m_wnd;
};

class CChartWndLiveHost : public CNullChartLiveHost {
 public:
  explicit CChartWndLiveHost(CChartViewWnd& wnd) : m_wnd(wnd) {}
  void PlayTickSound() override;
  void PlayNewBarAlarm() override;
  bool IsInActiveTab() const override;

 private:
  CChartViewWnd& m_wnd;
};

class CChartWndRecordHost : public CNullChartRecordHost {
 public:
  explicit CChartWndRecordHost(CChartViewWnd& wnd) : m_wnd(wnd) {}
  bool AskYesNo(const std::string& text) override;
  void ShowMessage(const std::string& text) override;
  bool IsLoggedIn() const override;
  std::string AccessFlags() const override;
  void ClearBarHighlight() override;
  void RenewBarHighlight() override;
  void ReanchorObjects() override;
  void SetFilterRecord(bool hide) override;

 protected:
  CChartViewWnd& Window() const { return m_wnd; }

 private:
  CChartViewWnd& m_wnd;
};
