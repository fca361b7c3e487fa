// Printing of a grid page in landscape: the page header, captions and a
// rule, then bands of rows and of columns over as many pages as they need.
#pragma once

#include <QtCore/QString>
#include <functional>

class QPrinter;
class CCorvantiView;
class CGridCore;

struct CGridPrintState {
  int rowsPerPage = 60;
  int firstRow = 0;
  int totalPages = 0;
  int colsPerPage = 0;
  int colBand = 0;
  int colBands = 0;
};

struct CGridPrintJob {
  QString title;
  // A line printed under the last row of each page (the totals); may be empty.
  QString footer;
  // Columns placed by the grid's own widths (scaled to the printer) rather
  // than at a fixed pitch of 12 average characters.
  bool widthsFromGrid = false;
};

// Prints every page; false (and told) when the printer could not be used.
bool PrintGridPages(QPrinter& printer, CCorvantiView& view, const CGridCore& grid, const CGridPrintJob& job,
                    CGridPrintState& state);

// The print command of a grid page: the printer the user chooses, then
// `print`; nothing when the choice is cancelled.
void RunGridPrintCommand(CCorvantiView& view, const std::function<bool(QPrinter&)>& print);
