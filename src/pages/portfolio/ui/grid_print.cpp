/*
 * Lays a grid out on landscape pages and draws it with one painter. PrintGridPages measures the
 * font on the printer, derives the rows and columns per page from it, then walks the page numbers,
 * turning each into a band of rows and a band of columns. The caller's state holds the position
 * while the loop runs and is back at its defaults once the last page is drawn. RunGridPrintCommand
 * puts the choice of a printer in front of such a print function.
 */
#include "pages/portfolio/ui/grid_print.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QPageLayout>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtPrintSupport/QPrinter>
#include <algorithm>

#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/grid/grid_core.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/print_job.h"

bool PrintGridPages(QPrinter& printer, CCorvantiView& view, const CGridCore& grid, const CGridPrintJob& job,
                    CGridPrintState& state) {
  // The orientation is set before the painter begins, because Qt takes the first page's layout
  // from that moment.
  printer.setPageOrientation(QPageLayout::Landscape);
  if (printer.docName().isEmpty()) printer.setDocName(job.title);
  QPainter painter;
  if (!painter.begin(&printer)) {
    GetPromptService().ShowMessage(&view, QStringLiteral("The printer could not be used."), EPromptIcon::kWarning);
    return false;
  }
  const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(9);
  painter.setFont(font);
  const QFontMetrics metrics(painter.font(), &printer);
  const int line = std::max(1, metrics.height() + metrics.leading());
  const int pitch = std::max(1, 12 * metrics.averageCharWidth());

  // Begin: how many rows and columns a page takes, and how many pages.
  const int rows = grid.RowCount();
  const int cols = grid.ColCount();
  // Ten lines are held back for what stands around the rows, such as the captions, the rule and
  // the footer. The lower bound of 1 keeps the divisions below from dividing by zero.
  state.rowsPerPage = std::max(1, page.height() / line - 10);
  state.colsPerPage = std::max(1, page.width() / pitch - 1);
  state.colBands = std::max(1, (cols + state.colsPerPage - 1) / state.colsPerPage);
  const int rowBands = std::max(1, (rows + state.rowsPerPage - 1) / state.rowsPerPage);
  state.totalPages = rowBands * state.colBands;

  const QScreen* screen = QGuiApplication::primaryScreen();
  const double scale = printer.resolution() / (screen ? screen->logicalDotsPerInchX() : 96.0);
  for (int p = 1; p <= state.totalPages; ++p) {
    if (p > 1) printer.newPage();
    QRect area = page;
    view.PrintHeader(painter, area, job.title, p);
    painter.save();
    painter.translate(area.topLeft());
    // The row bands of one column band are printed before the next column band starts. With 100
    // rows at 40 a page there are 3 row bands, so page 4 has firstRow 0 and colBand (4 + 2) / 3 =
    // 2.
    state.firstRow = state.rowsPerPage * ((p - 1) % rowBands);
    state.colBand = (p + rowBands - 1) / rowBands;
    const int firstCol = state.colBand * state.colsPerPage - state.colsPerPage + 1;
    const int lastCol = std::min(cols, state.colBand * state.colsPerPage);
    const int lastRow = std::min(rows, state.firstRow + state.rowsPerPage);
    // Column positions.
    std::vector<int> xs;
    int x = job.widthsFromGrid ? static_cast<int>(grid.ColWidth(0) * scale) + 50 : 0;
    for (int c = firstCol; c <= lastCol; ++c) {
      if (job.widthsFromGrid) {
        xs.push_back(x);
        x += static_cast<int>(grid.ColWidth(c) * scale) + 40;
      } else {
        // The first column starts half a pitch in, which leaves that room for the row heading
        // drawn at 0.
        xs.push_back((c - firstCol + 1) * pitch - pitch / 2);
      }
    }
    for (size_t i = 0; i < xs.size(); ++i)
      painter.drawText(xs[i], line + metrics.ascent(), UiText(grid.Value(0, firstCol + static_cast<int>(i))));
    painter.drawLine(0, 3 * line, area.width(), 3 * line);
    int y = 4 * line;
    for (int r = state.firstRow + 1; r <= lastRow; ++r, y += line) {
      painter.drawText(0, y + metrics.ascent(), UiText(TrimTrailingBlanks(grid.Value(r, 0))));
      for (size_t i = 0; i < xs.size(); ++i)
        painter.drawText(xs[i], y + metrics.ascent(), UiText(grid.Value(r, firstCol + static_cast<int>(i))));
    }
    if (!job.footer.isEmpty()) painter.drawText(0, y + line + metrics.ascent(), job.footer);
    painter.restore();
  }
  state = CGridPrintState{};
  return painter.end();
}

void RunGridPrintCommand(CCorvantiView& view, const std::function<bool(QPrinter&)>& print) {
  QPrinter printer(QPrinter::HighResolution);
  if (!ChoosePrinter(view, printer)) return;
  print(printer);
}
