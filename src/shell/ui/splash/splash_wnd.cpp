/*
 * Keeps at most one current splash window, tracked in g_pSplash, and paints its picture in code.
 * The constructor starts a one-shot timer and installs a filter on the whole application; the
 * timeout or a key or mouse press then leads to HideSplashScreen, which undoes both and schedules
 * deletion. The globals have no lock, so all of this belongs on the GUI thread. PaintPicture needs
 * no window and also serves the about box.
 */
#include "shell/ui/splash/splash_wnd.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include "platform/strings.h"

namespace {

// Off at first, so ShowSplashScreen does nothing until EnableSplashScreen(true) has been called.
bool g_bEnabled = false;
CSplashWnd* g_pSplash = nullptr;

class CSplashFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject*, QEvent* event) override { return CSplashWnd::PreTranslateAppMessage(event); }
};

}  // namespace

void CSplashWnd::EnableSplashScreen(bool enable) { g_bEnabled = enable; }
bool CSplashWnd::IsSplashScreenEnabled() { return g_bEnabled; }
CSplashWnd* CSplashWnd::Current() { return g_pSplash; }

void CSplashWnd::ShowSplashScreen(QWidget* parent) {
  if (!g_bEnabled || g_pSplash) return;
  g_pSplash = new CSplashWnd(parent);
  g_pSplash->show();
  g_pSplash->raise();
}

bool CSplashWnd::PreTranslateAppMessage(QEvent* event) {
  if (!g_pSplash || !event) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
    // The second press of a double click arrives as this type, not as a plain press. The
    // NonClientArea types cover the title bar and window frame.
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonDblClick: g_pSplash->HideSplashScreen(); break;
    default: break;
  }
  return false;
}

CSplashWnd::CSplashWnd(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_pMain(parent) {
  // Covers a close that bypasses HideSplashScreen: the window is still deleted, and the destructor
  // removes the filter and clears the pointer.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(kWidth, kHeight);
  setCursor(Qt::ArrowCursor);
  // Centred over the main window, or over the screen when it has none.
  QRect over;
  // A hidden parent still decides which screen is used; without a parent it is the primary one.
  // With no screen at all the rectangle stays invalid and the window is not moved.
  if (parent && parent->isVisible())
    over = parent->frameGeometry();
  else if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
    over = screen->availableGeometry();
  // On a 1920 by 1080 area at the origin the centre is (959, 539), so the window goes to (699,
  // 381).
  if (over.isValid()) move(over.center() - QPoint(kWidth / 2, kHeight / 2));
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, &CSplashWnd::HideSplashScreen);
  m_timer.start(kShowMs);
  m_pFilter = new CSplashFilter(this);
  qApp->installEventFilter(m_pFilter);
}

CSplashWnd::~CSplashWnd() {
  if (m_pFilter) qApp->removeEventFilter(m_pFilter);
  // Deletion is deferred, so a newer splash may already be current; its pointer must not be
  // cleared.
  if (g_pSplash == this) g_pSplash = nullptr;
}

void CSplashWnd::HideSplashScreen() {
  if (g_pSplash == this) g_pSplash = nullptr;
  m_timer.stop();
  if (m_pFilter) {
    // Nulling the pointer afterwards keeps the destructor from removing the filter again.
    qApp->removeEventFilter(m_pFilter);
    m_pFilter = nullptr;
  }
  hide();
  // m_pMain is also the Qt parent, which deletes its children, so it is still alive here.
  if (m_pMain) m_pMain->update();
  // Deleted once the event that hid it has been handled.
  deleteLater();
}

void CSplashWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintPicture(p, rect(), GetUiLanguage());
}

void CSplashWnd::PaintPicture(QPainter& p, const QRect& area, int language) {
  // Paired with restore at the end, so the caller's pen, font and render hints come back
  // unchanged.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient back(area.topLeft(), area.bottomRight());
  back.setColorAt(0, QColor(12, 34, 74));
  back.setColorAt(1, QColor(4, 92, 110));
  p.fillRect(area, back);

  // A faint price chart across the lower half: candles and a moving line.
  const int base = area.top() + area.height() * 3 / 4;
  QPainterPath line;
  int value = 0;
  for (int i = 0; i < 24; ++i) {
    // Multiplying before dividing spreads the rounding: in a 520 wide area the candles start at
    // 24, 43, 63 and so on up to 476.
    const int x = area.left() + 24 + i * (area.width() - 48) / 24;
    const int open = value;
    // A fixed formula, not random, so every repaint gives the same chart. Steps run from -4 to 6:
    // the first three are -4, 0 and 4, taking the value to -4, -4 and 0. Eleven candles in a row
    // add 11, so the chart climbs.
    value += ((i * 37) % 11) - 4;
    const int close = value;
    const QColor c = close >= open ? QColor(80, 220, 140, 150) : QColor(240, 90, 90, 150);
    p.setPen(c);
    p.drawLine(x + 4, base - std::max(open, close) * 3 - 8, x + 4, base - std::min(open, close) * 3 + 8);
    // Prices are drawn 3 pixels per unit, upwards from base. The second candle opens and closes at
    // -4; the minimum height of 2 keeps it visible, and it counts as a rise.
    p.fillRect(QRect(x, base - std::max(open, close) * 3, 9, std::max(std::abs(close - open) * 3, 2)), c);
    const QPointF pt(x + 4, base - (open + close) * 3 / 2 - 20);
    if (i == 0)
      line.moveTo(pt);
    else
      line.lineTo(pt);
  }
  p.setPen(QPen(QColor(255, 210, 90, 200), 2));
  p.drawPath(line);

  QFont title(QStringLiteral("DejaVu Sans"));
  title.setPixelSize(56);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(area.adjusted(36, 40, -36, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Corvanti"));

  QFont sub = title;
  sub.setPixelSize(22);
  sub.setBold(false);
  p.setFont(sub);
  p.setPen(QColor(190, 220, 240));
  const QString subtitle = language == 2   ? QStringLiteral("即時報價終端")
                           : language == 3 ? QStringLiteral("即时报价终端")
                                           : QStringLiteral("Real-time quote terminal");
  p.drawText(area.adjusted(40, 112, -36, 0), Qt::AlignLeft | Qt::AlignTop, subtitle);

  QFont small = sub;
  small.setPixelSize(13);
  p.setFont(small);
  p.setPen(QColor(160, 190, 210));
  p.drawText(area.adjusted(0, 0, -14, -10), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("V3.1"));
  p.restore();
}
