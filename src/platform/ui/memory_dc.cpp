/*
 * Decides in the constructor whether drawing goes to an image or straight to the target painter,
 * and in the destructor copies the image back. The target is held by reference, so it must outlive
 * this object and stay active until then.
 */
#include "platform/ui/memory_dc.h"

#include <QtGui/QPaintDevice>

bool CMemoryDC::IsPrinting(const QPainter& painter) {
  const QPaintDevice* device = painter.device();
  return device != nullptr && device->devType() == QInternal::Printer;
}

CMemoryDC::CMemoryDC(QPainter& target, const QRect& clip) : m_target(target) {
  m_pDC = &target;
  m_bOffScreen = !IsPrinting(target) && target.isActive();
  if (!m_bOffScreen) return;
  QRect area = clip;
  if (area.isEmpty() && target.hasClipping()) area = target.clipBoundingRect().toAlignedRect();
  if (area.isEmpty() && target.device() != nullptr)
    area = QRect(0, 0, target.device()->width(), target.device()->height());
  m_rect = area;
  if (area.isEmpty()) {
    // Nothing to repaint: draw straight through rather than into nothing.
    m_bOffScreen = false;
    return;
  }
  const qreal ratio = target.device() != nullptr ? target.device()->devicePixelRatioF() : 1.0;
  // The image is sized in device pixels: at a ratio of 2, a 100 by 50 area gets 200 by 100 pixels.
  m_bitmap = QImage(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
  m_bitmap.setDevicePixelRatio(ratio);
  m_bitmap.fill(target.background().color());
  m_memory.begin(&m_bitmap);
  m_memory.setFont(target.font());
  m_memory.setPen(target.pen());
  m_memory.setBrush(target.brush());
  m_memory.setBackground(target.background());
  m_memory.setRenderHints(target.renderHints());
  // The caller draws in the target's coordinates.
  m_memory.translate(-area.topLeft());
  m_pDC = &m_memory;
}

CMemoryDC::~CMemoryDC() {
  if (!m_bOffScreen) return;
  // The image's painter has to finish before the image is drawn elsewhere.
  m_memory.end();
  m_target.drawImage(m_rect.topLeft(), m_bitmap);
}
