// The full page's pictures: the window's paint through a picture kept
// between paints (a repaint of a part redraws that part only), the page at
// its own size, and the page on paper from print copies of its gadgets.
#pragma once

#include <QImage>
#include <QObject>
#include <QRegion>

#include <memory>

#include "pages/fullpage/page_zoom.h"

class CCorvantiView;
class CFullPageEditing;
class CFullPageGadgetSite;
class CGadgetTextCache;
struct CFullPage;
class QPainter;

class CFullPagePainter : public QObject {
 public:
  // `view` is the window painted (it is watched for the parts to paint);
  // `page`, `language` and `editMode` are the view's, read at each paint.
  CFullPagePainter(CCorvantiView& view, CFullPageGadgetSite& site, CFullPageEditing& editing,
                   const std::unique_ptr<CFullPage>& page, const int& language, const bool& editMode);
  ~CFullPagePainter() override;
  CFullPagePainter(const CFullPagePainter&) = delete;
  CFullPagePainter& operator=(const CFullPagePainter&) = delete;

  // The window's picture: inside a paint event only the parts being
  // painted are drawn again.
  void Paint(QPainter& painter);
  // The page painted at its own size (run mode or the edit grid).
  QImage RenderPage();
  // `parts`, when given, are the pieces of `clip` that need drawing.
  // `mapping` places the page on the target (RenderPage: its own size).
  void DrawObjectPage(QPainter& painter, const QRect& clip, const QRegion& parts = QRegion(),
                      const CObjectPageMapping& mapping = CObjectPageMapping());
  // The page on paper inside `rect` (below the print header).
  void PrintPage(QPainter& painter, const QRect& rect);
  // File > Print: the page on the chosen printer.
  void PrintOnChosenPrinter();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // An object page on paper: mapped onto the logical size of its width
  // class, stretched to the printable rectangle.
  void PrintObjectPage(QPainter& painter, const QRect& rect);
  // The page drawn for a printer: gadgets from copies in print colours.
  void DrawPageForPrint(QPainter& painter);

  CCorvantiView& m_view;
  CFullPageGadgetSite& m_site;
  CFullPageEditing& m_editing;
  const std::unique_ptr<CFullPage>& m_page;
  const int& m_language;
  const bool& m_editMode;
  QImage m_picture;
  // The fonts and texts the page's paints share (made at the first paint).
  std::unique_ptr<CGadgetTextCache> m_textCache;
  // The part of the window a paint event is for (taken by the paint).
  QRegion m_paintRegion;
};
