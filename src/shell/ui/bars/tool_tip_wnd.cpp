/*
 * Shows a box of text lines over its parent frame in two steps. A request first goes through
 * m_state, which decides whether anything is to be done, and then starts a single-shot timer; when
 * that fires, the box is measured, placed and raised. Painting splits the text again with the
 * pattern and font used for the layout, so the two must be changed together.
 */
#include "shell/ui/bars/tool_tip_wnd.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <algorithm>

#include "platform/ui/ui_text.h"

namespace {

// The longest UTF-8 text shown, in characters.
constexpr int kMaxUtf8Chars = 4096;

}  // namespace

CToolTipWnd::CToolTipWnd(QWidget* frame) : QWidget(frame) {
  setObjectName(QStringLiteral("CVToolTip"));
  setGeometry(0, 0, 100, 10);
  // The box appears near the mouse; letting mouse events through keeps them going to the view
  // below it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  m_font.setFamily(QStringLiteral("DejaVu Sans"));
  m_font.setPixelSize(16);
  m_timer.setSingleShot(true);
  m_timer.setInterval(kLayoutDelayMs);
  connect(&m_timer, &QTimer::timeout, this, &CToolTipWnd::OnLayoutTimer);
  hide();
}

void CToolTipWnd::ShowText(const QPoint& at, const std::string& text, bool bold) { Show(at, text, bold, false); }

// This form takes no weight of its own and passes on the one m_state already holds.
void CToolTipWnd::ShowUtf8Text(const QPoint& at, const std::string& utf8) { Show(at, utf8, m_state.IsBold(), true); }

void CToolTipWnd::Show(const QPoint& at, const std::string& text, bool bold, bool utf8) {
  if (parentWidget() == nullptr) return;
  bool hideFirst = false;
  if (!m_state.Show({at.x(), at.y()}, text, bold, utf8, hideFirst)) return;
  if (hideFirst) {
    m_timer.stop();
    hide();
  }
  m_font.setWeight(m_state.IsBold() ? QFont::Bold : QFont::Normal);
  // Starting a running timer restarts it, so several accepted requests in quick succession lead to
  // one layout, 100 ms after the last.
  m_timer.start();
}

void CToolTipWnd::Hide() {
  // Stopped even if the box is not visible yet, or a pending layout could fire after the hide.
  m_timer.stop();
  if (m_state.Hide()) hide();
}

QString CToolTipWnd::ShownText() const {
  const std::string& text = m_state.GetText();
  if (!m_state.IsUtf8()) return UiText(text);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).left(kMaxUtf8Chars);
}

void CToolTipWnd::OnLayoutTimer() {
  if (!m_state.IsShown() || parentWidget() == nullptr) return;
  const QFontMetrics metrics(m_font);
  // The pair \r\n stands first in the pattern so that it counts as one break, not two. An empty
  // text still gives one empty line.
  const QStringList lines = ShownText().split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  int widest = 0;
  int height = 0;
  for (const QString& line : lines) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
    height += metrics.height();
  }
  // The two extra pixels are a one-pixel border on each side: three lines of 19 pixels make a box
  // 59 high.
  const int width = widest + 2;
  height += 2;
  const QRect client = parentWidget()->rect();
  const auto at = m_state.Place(width, height, client.width(), client.height());
  setGeometry(at.x, at.y, width, height);
  show();
  raise();
  update();
}

void CToolTipWnd::paintEvent(QPaintEvent*) {
  QPainter g(this);
  const QRect r = rect();
  g.fillRect(r, QColor(255, 255, 221));
  g.setPen(Qt::black);
  // A one-pixel outline reaches one pixel past the rectangle's size, so the right and bottom edges
  // are pulled in to stay inside the widget.
  g.drawRect(r.adjusted(0, 0, -1, -1));
  g.setPen(QColor(212, 208, 200));
  g.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
  g.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
  g.setPen(Qt::black);
  g.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
  g.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
  g.setFont(m_font);
  const QFontMetrics metrics(m_font);
  const QStringList lines = ShownText().split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  int y = 1;
  for (const QString& line : lines) {
    g.drawText(QRect(1, y, r.width() - 1, metrics.height()), Qt::AlignLeft | Qt::AlignTop, line);
    y += metrics.height();
  }
}
