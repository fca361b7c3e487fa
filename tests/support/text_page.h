// A paint device for tests of printing: a page of paper (800 x 1000 at 96
// dots per inch) that keeps the texts drawn on it, in order.
#pragma once

#include <QtCore/QStringList>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>

namespace testsupport {

class TextPage : public QPaintDevice {
 public:
  QPaintEngine* paintEngine() const override { return &m_engine; }
  // Paper: what draws on it takes its printing road.
  int devType() const override { return QInternal::Printer; }
  QString Text() const { return m_engine.texts.join(QLatin1Char('|')); }
  const QStringList& Texts() const { return m_engine.texts; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return 800;
      case PdmHeight: return 1000;
      case PdmWidthMM: return 211;
      case PdmHeightMM: return 264;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDepth: return 32;
      case PdmNumColors: return 0;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  class Engine : public QPaintEngine {
   public:
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
    Type type() const override { return QPaintEngine::User; }
    QStringList texts;
  };
  mutable Engine m_engine;
};

}  // namespace testsupport
