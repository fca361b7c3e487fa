// Printing the chart page on a QPrinter: the view draws its picture, or its
// data rows, on the printer's pages through the chart's painter surface.
#pragma once

#include <functional>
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

// The windows printing asks; each unset one has a default.
struct CChartPrintUiHooks {
  // The print-chart dialog: 1 the picture, 0 the data table, none when
  // cancelled. Unset: the picture is printed.
  std::function<std::optional<int>(QWidget* parent)> printChartDialog;
  // The print dialog: sets the printer up; false when cancelled. Unset: the
  // platform's print dialog.
  std::function<bool(QWidget* parent, QPrinter& printer)> choosePrinter;
  // Print preview: shows the pages that `paint` puts on the printer. Unset:
  // the platform's preview dialog.
  std::function<void(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter&)>& paint)> preview;
};
CChartPrintUiHooks& GetChartPrintUiHooks();

// Prints the window's chart on the printer, the pages the printer's range
// asks for. True when every page went out; a printer that cannot be used
// is told and gives false.
bool PrintChartWindow(CChartViewWnd& wnd, QPrinter& printer);
// The Print command: a printer is chosen, then the chart printed. False when
// cancelled or failed.
bool OnChartPrintCommand(CChartViewWnd& wnd);
// The Print Preview command.
void OnChartPrintPreviewCommand(CChartViewWnd& wnd);
