// The windows of the chart data table ("Chart Data") and the chart data
// list ("Chart Data List"): small tool windows of the main frame, each a
// shared grid widget filling the window, shown and hidden but kept until
// the program ends. Their rules live in chart/chart_data_wnd.h.
#pragma once

#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

#include "shell/ui/grid/grid_widget.h"

#include "chart/chart_data_wnd.h"

// A frame window with a grid over its whole client area. The close box
// hides it through its logic (the bound chart is told); moving it repaints
// the bound chart.
class CChartDataFrame : public QWidget, public IChartDataFrame {
  Q_OBJECT

 public:
  CChartDataFrame(QWidget* parent, const QRect& rect);
  ~CChartDataFrame() override;

  CGridWidget& GridWidget() const { return *m_grid; }

  // The window's title, showing and size, as the logic asks.
  void SetFrameTitle(const std::string& title) override;
  void ShowFrame(bool show) override;
  bool IsFrameVisible() const override { return isVisible(); }
  void FitColumns(int columnsWidth, int height) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The rules of the window's grid.
  virtual CChartDataGridWnd& FrameLogic() = 0;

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
  CChartDataGridWnd& FrameLogic() override { return *m_logic; }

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
  CChartDataGridWnd& FrameLogic() override { return *m_logic; }

 private:
  std::unique_ptr<CChartDataListWnd> m_logic;
};

// The grid of the spread formula's property page: rows 1-3 stand for the
// chart's series 0-2. A left click released over a cell stores what an open
// cell editor holds and makes that row's series the page's current one; the
// grid's own click handling does not run.
class CChartSpreadGrid : public CGridWidget {
  Q_OBJECT

 public:
  using CGridWidget::CGridWidget;
  // The page's row choice; unset when the grid sits on no spread page.
  std::function<void(int row)> selectRow;
  // The click on grid cell (row, col); always handled. Nothing without a
  // parent window.
  bool OnLButtonClickedRowCol(int row, int col);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// The main frame's pair, made hidden the first time a chart needs them (over
// the main window when there is one) and registered for the chart views and
// the open-file popup. Null after they were destroyed.
CChartDataWindow* GetChartDataWindow();
CChartDataListWindow* GetChartDataListWindow();
void EnsureChartDataWindows();
void DestroyChartDataWindows();
