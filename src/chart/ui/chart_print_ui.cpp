/*
 * Prints a chart window on a QPrinter, either directly or for the preview dialog, with both routes
 * meeting in PrintChartWindow. That function opens a painter, measures page and row font, installs
 * the print hooks, and has the chart draw each page through CChartPrintDC. The surface and the
 * page header share one painter, so pending drawing is flushed before the painter is used directly
 * or its mapping changes. Surface and hooks are gone before the painter ends.
 */
#include "chart/ui/chart_print_ui.h"

#include <QtCore/QRect>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QPageLayout>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrintPreviewDialog>
#include <QtPrintSupport/QPrinter>
#include <algorithm>
#include <cmath>
#include <string>

#include "chart/chart_print.h"
#include "chart/chart_print_view.h"
#include "chart/ui/chart_painter_dc.h"
#include "chart/ui/chart_view_wnd.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/view/view_strings.h"

namespace {

// The data rows are printed at this size, in the chart font's face.
constexpr double kRowFontPoints = 10.0;

// Returns false in every case, so a caller can report the failure and return it in one expression.
bool TellPrintFailed(QWidget* parent) {
  GetPromptService().ShowMessage(parent, ResText(IDS_PRINT_FAILED), EPromptIcon::kError);
  return false;
}

// The page, the resolution and the row font of this printer.
CChartPrintInfo MakePrintInfo(QPrinter& printer, const IChartPrintView& chart) {
  CChartPrintInfo info;
  const int dpi = printer.resolution();
  const QSize paint = printer.pageLayout().paintRectPixels(dpi).size();
  info.page = {0, 0, std::max(0, paint.width()), std::max(0, paint.height())};
  info.dpi = std::max(1, dpi);
  // Converts points to device pixels at 72 points to the inch: at 600 dpi, 10 points give 83.3, so
  // 83 pixels.
  info.rowFont = chart.CreateChartFont(std::max(1, static_cast<int>(std::lround(kRowFontPoints * info.dpi / 72.0))));
  info.rowFont.face = chart.GetDrawFont().face;
  // The same font the surface will make of it.
  QFont font(QString::fromUtf8(info.rowFont.face));
  font.setPixelSize(info.rowFont.height);
  font.setStyleHint(QFont::SansSerif);
  // Measured against the printer rather than the screen, so that the line height fits the
  // resolution of the page.
  const QFontMetrics metrics(font, &printer);
  info.lineHeight = std::max(1, metrics.height() + metrics.leading());
  return info;
}

// Sets the view's print hooks for one printout and clears them after, so
// nothing outlives the painter they draw with.
class CPrintHookScope {
 public:
  // The hooks hold references to the window, painter, surface and page info, so all of these must
  // outlive the scope.
  CPrintHookScope(CChartViewWnd& wnd, QPainter& painter, CChartPrintDC& dc, const CChartPrintInfo& info)
      : m_state(wnd.PrintView().GetPrintState()) {
    m_state.printChartDialog = [&wnd] { return wnd.PrintUi().AskPrintChart(wnd); };
    m_state.printHeader = [&wnd, &painter, &dc, &info](CChartDC&, const std::string& title, int32_t page) {
      // Puts out what the surface still holds before the header is drawn past it. The save and
      // restore around the header keep its font and pen from leaking into later drawing.
      dc.Flush();
      painter.save();
      QFont font(QString::fromUtf8(info.rowFont.face));
      font.setPixelSize(info.rowFont.height);
      painter.setFont(font);
      painter.setPen(Qt::black);
      QRect rect = ToQRect(info.page);
      wnd.PrintHeader(painter, rect, UiText(title), page);
      painter.restore();
    };
  }
  ~CPrintHookScope() {
    m_state.printChartDialog = nullptr;
    m_state.printHeader = nullptr;
  }
  CPrintHookScope(const CPrintHookScope&) = delete;
  CPrintHookScope& operator=(const CPrintHookScope&) = delete;

 private:
  CChartPrintState& m_state;
};

// The pages to print: all, or the printer's range within 1..maxPage.
std::pair<int, int> PageRange(const QPrinter& printer, int maxPage) {
  maxPage = std::max(1, maxPage);
  if (printer.printRange() != QPrinter::PageRange) return {1, maxPage};
  // A last page of 0 means that none was set. A range of 2..9 with 5 pages prints 2..5, and 7..9
  // prints page 5, since first is clamped to last.
  const int last = printer.toPage() > 0 ? std::min(printer.toPage(), maxPage) : maxPage;
  const int first = std::clamp(printer.fromPage(), 1, last);
  return {first, last};
}

}  // namespace

// ---- the printer surface ----

CChartPrintDC::CChartPrintDC(QPainter& painter) : CChartPainterDC(painter, true), m_page(painter) {}

void CChartPrintDC::SetMapping(CChartSize window, CChartSize viewport) {
  // Drawing queued so far belongs to the old mapping and has to go out before it changes. A window
  // of 800 by 600 on a viewport of 4000 by 3000 then draws each unit as 5 pixels.
  Flush();
  // Extents of at least one unit: a degenerate one would map everything
  // onto a point (or divide by zero).
  m_page.setWindow(0, 0, std::max(1, window.cx), std::max(1, window.cy));
  m_page.setViewport(0, 0, std::max(1, viewport.cx), std::max(1, viewport.cy));
  m_page.setViewTransformEnabled(true);
}

void CChartPrintDC::ResetMapping() {
  Flush();
  m_page.setViewTransformEnabled(false);
}

void CChartPrintDC::ClipDeviceRect(const CChartRect& rect) {
  Flush();
  bool invertible = false;
  // QPainter takes clip rectangles in logical units, so the device rectangle is mapped back first.
  // Under a fivefold stretch, a width of 500 pixels becomes 100 units. An existing clip is
  // narrowed, not replaced.
  const QTransform toLogical = m_page.combinedTransform().inverted(&invertible);
  const QRectF device(rect.left, rect.top, rect.Width(), rect.Height());
  const QRectF logical = invertible ? toLogical.mapRect(device) : device;
  m_page.setClipRect(logical, m_page.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

// ---- printing ----

bool CDesktopChartPrintUi::ChoosePrinter(CChartViewWnd& wnd, QPrinter& printer) {
  QPrintDialog dialog(&printer, &wnd);
  return dialog.exec() == QDialog::Accepted;
}

void CDesktopChartPrintUi::Preview(CChartViewWnd& wnd, QPrinter& printer) {
  QPrintPreviewDialog dialog(&printer, &wnd);
  // The dialog emits this signal whenever it needs its pages again, such as after a change of page
  // setup, so each request runs a complete printout on the target it supplies.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&wnd](QPrinter* target) {
    if (target) PrintChartWindow(wnd, *target);
  });
  dialog.exec();
}

bool PrintChartWindow(CChartViewWnd& wnd, QPrinter& printer) {
  IChartPrintView& chart = wnd.PrintView();
  if (printer.docName().isEmpty()) printer.setDocName(QStringLiteral("Corvanti"));
  // The picture is printed from the layout of the last screen paint.
  wnd.EnsurePicture();
  QPainter painter;
  if (!painter.begin(&printer)) return TellPrintFailed(&wnd);
  CChartPrintInfo info = MakePrintInfo(printer, chart);
  bool ok = true;
  {
    // Declared in this order so that the hooks are cleared before the surface they refer to is
    // destroyed, and both before painter.end() below.
    CChartPrintDC dc(painter);
    CPrintHookScope hooks(wnd, painter, dc, info);
    chart.OnBeginPrinting(dc, info);
    // The page count is read only after OnBeginPrinting has received info, since MakePrintInfo
    // does not set maxPage.
    const auto [first, last] = PageRange(printer, info.maxPage);
    for (int page = first; page <= last; ++page) {
      // The painter already stands on a fresh page after begin, so only later pages ask for a new
      // one.
      if (page > first && !printer.newPage()) {
        ok = false;
        break;
      }
      info.currentPage = page;
      if (chart.GetPrintState().printChart) wnd.EnsurePicture();
      chart.OnPrint(dc, info);
      dc.Flush();
    }
  }
  // end() comes first so that it runs even after a failed page; the other order would skip it.
  ok = painter.end() && ok;
  return ok || TellPrintFailed(&wnd);
}

bool OnChartPrintCommand(CChartViewWnd& wnd) {
  QPrinter printer(QPrinter::HighResolution);
  // A cancelled dialog ends here without an error message, as nothing was printed.
  return wnd.PrintUi().ChoosePrinter(wnd, printer) && PrintChartWindow(wnd, printer);
}

void OnChartPrintPreviewCommand(CChartViewWnd& wnd) {
  QPrinter printer(QPrinter::HighResolution);
  wnd.PrintUi().Preview(wnd, printer);
}
