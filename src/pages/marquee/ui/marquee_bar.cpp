/*
 * Gives the marquee its drawing surface. A step paints into an off-screen image between Begin and
 * End, and paintEvent copies that image to the window, so a repaint never advances the line.
 */
#include "pages/marquee/ui/marquee_bar.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>

#include "platform/ui/ui_text.h"
#include "store/watchers/watcher.h"

namespace {

// Without a watcher list the id is -1.
int32_t ConnectionClientId() {
  CWatcherList* list = GetWatcherList();
  return list ? list->NextClientId() : -1;
}

}  // namespace

CMarqueeBar::CMarqueeBar(QWidget* parent, std::unique_ptr<IMarqueeHost> host)
    : QWidget(parent), m_font(QApplication::font()) {
  setObjectName(QStringLiteral("marquee"));
  m_font.setWeight(QFont::Bold);
  m_nAscent = QFontMetrics(m_font).ascent();
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Made last, as it receives this widget as its canvas.
  m_pMarquee = std::make_unique<CMarquee>(ConnectionClientId(), this, std::move(host));
}

CMarqueeBar::~CMarqueeBar() = default;

QSize CMarqueeBar::sizeHint() const { return {200, QFontMetrics(m_font).height() + 4}; }

void CMarqueeBar::Begin() {
  // A resized widget gets a new image here, before the painter opens on it.
  if (m_image.size() != size()) m_image = QImage(size(), QImage::Format_RGB32);
  m_image.fill(palette().color(QPalette::Window));
  m_painter.begin(&m_image);
  m_painter.setFont(m_font);
}

int CMarqueeBar::TextWidth(const std::string& text) { return QFontMetrics(m_font).horizontalAdvance(UiText(text)); }

void CMarqueeBar::DrawText(int x, const std::string& text, uint32_t color) {
  m_painter.setPen(QColor::fromRgb(static_cast<QRgb>(color)));
  // drawText takes a baseline, so the ascent is added to the 2 pixel top margin.
  m_painter.drawText(x, 2 + m_nAscent, UiText(text));
}

void CMarqueeBar::End() {
  // The painter must be closed before Begin can replace the image or open it again.
  m_painter.end();
  update();
}

void CMarqueeBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (m_image.isNull())
    painter.fillRect(rect(), palette().color(QPalette::Window));
  else
    painter.drawImage(0, 0, m_image);
}
