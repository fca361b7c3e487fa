// The windows of the chart data table ("Chart Data") and the chart data
// list ("Chart Data List"): small tool windows of the main frame, each a
// shared grid widget filling the window, shown and hidden but kept until
// the program ends. Their rules live in chart/chart_data_wnd.h.
#pragma once

#include <QtWidgets/QWidget>
#include <memory>

#include "chart/chart_data_wnd.h"

class CGridWidget;

// A frame window with a grid over its whole client area. The close box
// hides it through its logic (the bound chart is told); moving it repaints
// the bound chart.
class CChartDataFrame : public QWidget {
  Q_OBJECT

 public:
  CChartDataFrame(QWidget* parent, const QRect& rect);
  ~CChartDataFrame() override;

  CGridWidget& GridWidget() const { return *m_grid; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  virtual void OnSysClose() = 0;
  virtual void OnMoved() = 0;
  // Gives the logic the window's title, showing and size.
  void InstallFrameHooks(CChartDataFrameHooks& hooks);

 private:
  CGridWidget* m_grid = nullptr;
  QWidget* m_corner = nullptr;  // the top-left caption over the grid
};

class CChartDataWindow : public CChartDataFrame {
  Q_OBJECT

 public:
  explicit CChartDataWindow(QWidget* parent = nullptr);
  ~CChartDataWindow() override;
  CChartDataWnd& Logic() { return *m_logic; }

 protected:
  void OnSysClose() override { m_logic->OnSysClose(); }
  void OnMoved() override { m_logic->OnMoved(); }

 private:
  std::unique_ptr<CChartDataWnd> m_logic;
};

class CChartDataListWindow : public CChartDataFrame {
  Q_OBJECT

 public:
  explicit CChartDataListWindow(QWidget* parent = nullptr);
  ~CChartDataListWindow() override;
  CChartDataListWnd& Logic() { return *m_logic; }

 protected:
  void OnSysClose() override { m_logic->OnSysClose(); }
  void OnMoved() override { m_logic->OnMoved(); }

 private:
  std::unique_ptr<CChartDataListWnd> m_logic;
};

// The main frame's pair, made hidden the first time a chart needs them (over
// the main window when there is one) and registered for the chart views and
// the open-file popup. Null after they were destroyed.
CChartDataWindow* GetChartDataWindow();
CChartDataListWindow* GetChartDataListWindow();
void EnsureChartDataWindows();
void DestroyChartDataWindows();
