// CMemoryDC: drawing collected off screen and shown in one transfer. The
// caller draws through it in the target's coordinates; on screen it paints
// into an image of the clip box only and copies that image to the target
// when it goes out of scope. A printer (or PDF) target is painted straight
// through, since a page has no flicker to hide and wants its full resolution.
#pragma once

#include <QtCore/QRect>
#include <QtGui/QImage>
#include <QtGui/QPainter>

class CMemoryDC {
 public:
  // `clip` is the area to repaint in the target's coordinates (a paint
  // event's rectangle); empty: the target's clip box, else its whole device.
  explicit CMemoryDC(QPainter& target, const QRect& clip = QRect());
  ~CMemoryDC();
  CMemoryDC(const CMemoryDC&) = delete;
  CMemoryDC& operator=(const CMemoryDC&) = delete;

  QPainter& operator*() { return *m_pDC; }
  QPainter* operator->() { return m_pDC; }
  // False when the target is printing.
  bool IsOffScreen() const { return m_bOffScreen; }
  // The target's clip box that is drawn and copied.
  const QRect& Area() const { return m_rect; }

  // Whether a painter draws on a printer or a PDF file.
  static bool IsPrinting(const QPainter& painter);

 private:
  QImage m_bitmap;
  QPainter m_memory;
  QPainter* m_pDC = nullptr;
  QPainter& m_target;
  QRect m_rect;
  bool m_bOffScreen = false;
};
