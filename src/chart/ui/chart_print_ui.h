// Printing the chart page on a QPrinter: the view draws its picture, or its
// data rows, on the printer's pages through the chart's painter surface.
#pragma once

#include <optional>

#include "chart/ui/chart_painter_dc.h"

class CChartViewWnd;
class QPainter;
class QPrinter;
class QWidget;

// The class library's print commands, as the tool bar and menus send them.
constexpr int kCmdFilePrint = 57607;
constexpr int kCmdFilePrintPreview = 57609;

// The painter surface on a printer page: it can stretch the screen picture
// onto the page and clip in the page's own units.
class CChartPrintDC : public CChartPainterDC {
 public:
  explicit CChartPrintDC(QPainter& painter);

  void SetMapping(CChartSize window, CChartSize viewport) override;
  void ResetMapping() override;
  void ClipDeviceRect(const CChartRect& rect) override;

 private:
  QPainter& m_page;
};

// The windows printing asks, over the chart window.
class IChartPrintUi {
 public:
  virtual ~IChartPrintUi() = default;
  // The print-chart dialog: 1 the picture, 0 the data table, none when
  // cancelled.
  virtual std::optional<int> AskPrintChart(CChartViewWnd& wnd) = 0;
  // The print dialog: sets the printer up; false when cancelled.
  virtual bool ChoosePrinter(CChartViewWnd& wnd, QPrinter& printer) = 0;
  // Print preview: shows the pages the window's chart puts on the printer.
  virtual void Preview(CChartViewWnd& wnd, QPrinter& printer) = 0;
};

// The desktop's print dialog and preview; the picture is printed without
// asking.
class CDesktopChartPrintUi : public IChartPrintUi {
 public:
  std::optional<int> AskPrintChart(CChartViewWnd&) override { return 1; }
  bool ChoosePrinter(CChartViewWnd& wnd, QPrinter& printer) override;
  void Preview(CChartViewWnd& wnd, QPrinter& printer) override;
};

// Prints the window's chart on the printer, the pages the printer's range
// asks for. True when every page went out; a printer that cannot be used
// is told and gives false.
bool PrintChartWindow(CChartViewWnd& wnd, QPrinter& printer);
// The Print command: a printer is chosen, then the chart printed. False when
// cancelled or failed.
bool OnChartPrintCommand(CChartViewWnd& wnd);
// The Print Preview command.
void OnChartPrintPreviewCommand(CChartViewWnd& wnd);
