// The ticker line's window in the main frame's ticker bar: it owns the
// marquee, draws each step into an image and paints that image.
#pragma once

#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>
#include <memory>

#include "pages/marquee/marquee.h"

class CMarqueeBar : public QWidget, public IMarqueeCanvas {
  Q_OBJECT

 public:
  explicit CMarqueeBar(QWidget* parent = nullptr, std::unique_ptr<IMarqueeHost> host = nullptr);
  ~CMarqueeBar() override;

  CMarquee& Marquee() { return *m_pMarquee; }
  // The last drawn line.
  const QImage& Image() const { return m_image; }

  // IMarqueeCanvas
  bool IsShown() const override { return isVisible(); }
  int Width() const override { return width(); }
  void Begin() override;
  int TextWidth(const std::string& text) override;
  void DrawText(int x, const std::string& text, uint32_t color) override;
  void End() override;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont m_font;
  QImage m_image;
  QPainter m_painter;
  int m_nAscent = 0;
  std::unique_ptr<CMarquee> m_pMarquee;
};
