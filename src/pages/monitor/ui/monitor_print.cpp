// Printing a monitor page: its grid as plain text, cut into pages of a fixed
// number of lines and columns, each with the views' common page header.
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrintPreviewDialog>
#include <QtPrintSupport/QPrinter>

#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_view.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"

namespace {

// Line height and column pitch of the painter's font on its device.
void Metrics(const QPainter& painter, int& lineHeight, int& pitch) {
  // The font is measured against the painter's own device, so the sizes follow the printer's
  // resolution and not the screen's. Both results are held to at least 1; a column is twelve
  // average characters wide, so an average of 50 units gives a pitch of 600.
  const QFontMetrics fm(painter.font(), painter.device());
  lineHeight = std::max(1, fm.height() + fm.leading());
  pitch = std::max(1, fm.averageCharWidth() * 12);
}

}  // namespace

void CCorvantiViewMonitor::OnBeginPrinting(QPainter& painter, const QRect& pageRect) {
  int h = 1, w = 1;
  Metrics(painter, h, w);
  m_printLayout = CMonitorPrintLayout::Make(h, w, pageRect.width(), pageRect.height(), m_page->GetRowCount(),
                                            m_page->GetColumnCount());
}

bool CCorvantiViewMonitor::OnPrepareDC(int page) const { return page >= 1 && page <= m_printLayout.totalPages; }

void CCorvantiViewMonitor::OnEndPrinting() { m_printLayout = CMonitorPrintLayout{}; }

void CCorvantiViewMonitor::OnPrint(QPainter& painter, const QRect& pageRect, int page) {
  QRect rect = pageRect;
  PrintHeader(painter, rect, QStringLiteral("Monitor Page"), page);
  // The layout must exist before PageAt is asked for a band; this makes one when nobody called
  // OnBeginPrinting first.
  if (m_printLayout.totalPages == 0) OnBeginPrinting(painter, pageRect);
  int h = 1, w = 1;
  Metrics(painter, h, w);
  const int rows = m_page->GetRowCount(), cols = m_page->GetColumnCount();
  const CMonitorPrintLayout::Page band = m_printLayout.PageAt(page, rows, cols);
  painter.save();
  // Everything sits 100 units below the page's top.
  painter.translate(rect.left(), 100);
  const auto text = [&](int x, int y, const std::string& bytes) {
    painter.drawText(QPoint(x, y), UiText(TrimRight(bytes)));
  };
  // The band's first row is left out and its last row is included. With firstRow 40, row 41 is
  // drawn at 4 * h and row 42 at 5 * h.
  for (int r = band.firstRow + 1; r <= band.lastRow; ++r)
    text(10, 4 * h + (r - band.firstRow - 1) * h, m_grid->GetValue(r, 0));
  // k restarts at 1 on every page, so a page's first column has the same x whatever its number.
  // With w = 120, k = 1 gives 90 and k = 2 gives 210.
  for (int c = band.firstColumn + 1, k = 1; c <= band.lastColumn; ++c, ++k)
    text(k * w - w / 2 + 30, h, m_grid->GetValue(0, c));
  painter.drawLine(0, 3 * h, rect.width(), 3 * h);
  for (int r = band.firstRow + 1; r <= band.lastRow; ++r)
    for (int c = band.firstColumn + 1, k = 1; c <= band.lastColumn; ++c, ++k)
      text(k * w - w / 2 + 30, 4 * h + (r - band.firstRow - 1) * h, m_grid->GetValue(r, c));
  // The same painter draws the next page, so the shift made above must not carry over.
  painter.restore();
}

bool CCorvantiViewMonitor::PrintPages(QPrinter& printer) {
  if (printer.docName().isEmpty()) printer.setDocName(QStringLiteral("Monitor Page"));
  QPainter painter;
  if (!painter.begin(&printer)) {
    GetPromptService().ShowMessage(this, QStringLiteral("The printer could not be used."), EPromptIcon::kWarning);
    return false;
  }
  // The size is in device pixels at the printer's resolution, and the origin is the corner of the
  // printable area.
  const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
  OnBeginPrinting(painter, page);
  int first = printer.fromPage() > 0 ? printer.fromPage() : 1;
  // The layout is made first because its page count is the default end. A range of 3 to 9 on a
  // five-page job prints 3, 4 and 5, since OnPrepareDC(6) ends the loop.
  int last = printer.toPage() > 0 ? printer.toPage() : m_printLayout.totalPages;
  bool started = false;
  for (int p = first; p <= last && OnPrepareDC(p); ++p) {
    // The printer starts with a page open, so a new one is asked for between pages only; otherwise
    // the job would gain a blank sheet.
    if (started) printer.newPage();
    OnPrint(painter, page, p);
    started = true;
  }
  OnEndPrinting();
  return painter.end();
}

bool CCorvantiViewMonitor::CNullHost::ChoosePrinter(QWidget* parent, QPrinter& printer) {
  QPrintDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

void CCorvantiViewMonitor::CNullHost::Preview(QWidget* parent, QPrinter& printer,
                                              const std::function<void(QPrinter&)>& paint) {
  QPrintPreviewDialog dialog(&printer, parent);
  // The preview may ask for its pages more than once. Capturing paint by reference holds because
  // exec returns before this function does.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) { paint(*target); });
  dialog.exec();
}

void CCorvantiViewMonitor::OnFilePrint() {
  QPrinter printer(QPrinter::HighResolution);
  if (!GetHost().ChoosePrinter(this, printer)) return;
  PrintPages(printer);
}

void CCorvantiViewMonitor::OnFilePrintPreview() {
  QPrinter printer(QPrinter::HighResolution);
  GetHost().Preview(this, printer, [this](QPrinter& target) { PrintPages(target); });
}
