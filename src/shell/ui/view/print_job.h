// A page view's print job: the print dialog (the view hooks' chooser in
// place of the desktop's, so tests print to PDF), then the pages, with any
// printer failure told through the prompt service.
#pragma once

#include <QtCore/QRect>
#include <QtCore/QString>
#include <functional>

class QPainter;
class QPrinter;
class QWidget;
class CCorvantiView;

// The print dialog over the view, as its host shows it; false when the user
// cancels.
bool ChoosePrinter(CCorvantiView& view, QPrinter& printer);

struct CPrintJob {
  // Once the printer is open: sets the view up for the page rectangle and
  // returns the number of pages (at least one is printed).
  std::function<int(QPainter& painter, const QRect& pageRect)> begin;
  // Page p, 1-based.
  std::function<void(QPainter& painter, const QRect& pageRect, int page)> print;
  // After the last page, also after a failure.
  std::function<void()> end;
};

// Prints every page; false (and told) when the printer fails.
bool RunPrintJob(QWidget* parent, QPrinter& printer, const QString& docName, const CPrintJob& job);
