/*
 * Runs a print job's callbacks around one painter: begin counts the pages, print draws each, end
 * cleans up. A failure to start, to change page or to finish is shown to the user and returns
 * false.
 */
#include "shell/ui/view/print_job.h"

#include <QtGui/QPainter>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <algorithm>

#include "platform/ui/prompt.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_host.h"

bool ChoosePrinter(CCorvantiView& view, QPrinter& printer) {
  return view.ViewHost().ChoosePrinter(&view, printer, false);
}

bool RunPrintJob(QWidget* parent, QPrinter& printer, const QString& docName, const CPrintJob& job) {
  // Runs job.end on every return path, even when job.begin never ran. Declared before the painter,
  // it is destroyed after it.
  struct CEnd {
    const CPrintJob& job;
    ~CEnd() {
      if (job.end) job.end();
    }
  } end{job};
  if (printer.docName().isEmpty()) printer.setDocName(docName);
  QPainter painter;
  if (!painter.begin(&printer)) {
    GetPromptService().ShowMessage(parent, QStringLiteral("The printer could not be used."), EPromptIcon::kWarning);
    return false;
  }
  const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
  // A count of 0 still prints one page. Three pages need two newPage calls, as painter.begin opens
  // the first.
  const int pages = std::max(1, job.begin ? job.begin(painter, page) : 1);
  for (int p = 1; p <= pages; ++p) {
    if (p > 1 && !printer.newPage()) {
      painter.end();
      GetPromptService().ShowMessage(parent,
                                     QStringLiteral("Printing stopped at page %1: the printer did not take it.").arg(p),
                                     EPromptIcon::kWarning);
      return false;
    }
    painter.save();
    if (job.print) job.print(painter, page, p);
    painter.restore();
  }
  if (!painter.end()) {
    GetPromptService().ShowMessage(parent, QStringLiteral("The page could not be printed."), EPromptIcon::kWarning);
    return false;
  }
  return true;
}
