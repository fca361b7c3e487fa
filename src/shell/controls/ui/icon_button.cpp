/*
 * Keeps the state of an owner-drawn button and paints it from that state. Mouse, focus and
 * activation events pass through UpdateHot and LeaveHot, which decide whether a flat button is
 * lit. paintEvent then works out pressed, focused and disabled once and hands them to the virtual
 * drawing steps. The icon source is shared by all buttons and must be installed before SetIconById
 * can find an icon.
 */
#include "shell/controls/ui/icon_button.h"

#include <QtGui/QEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionFocusRect>
#include <QtWidgets/QToolTip>

#include "shell/controls/ui/frame_lines.h"
#include "shell/controls/ui/qt_color.h"

namespace {

constexpr int kIconMargin = 3;

// Built at the first call, so a source can be installed at any point of start-up; it is an empty
// function until then.
CIconButton::IconSource& Source() {
  static CIconButton::IconSource source;
  return source;
}

}  // namespace

CIconButton::CIconButton(QWidget* parent, EKind kind) : QPushButton(parent) { Init(kind); }

CIconButton::CIconButton(const QString& caption, QWidget* parent, EKind kind) : QPushButton(caption, parent) {
  Init(kind);
}

void CIconButton::Init(EKind kind) {
  m_checkMode = kind == EKind::kCheck;
  setCheckable(m_checkMode);
  if (kind == EKind::kDefaultPush) SetDefaultButton(true);
  // Moves must arrive without a button held, because UpdateHot relies on them.
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  ResetColors(false);
}

void CIconButton::SetIconSource(IconSource source) { Source() = std::move(source); }

int CIconButton::SetIcon(const QIcon& icon, QSize size) {
  // A size with either side zero or less counts as empty. An icon that lists no sizes, as a
  // scalable one may, falls back to 16 x 16.
  if (size.isEmpty()) {
    const QList<QSize> sizes = icon.availableSizes();
    size = sizes.isEmpty() ? QSize(16, 16) : sizes.first();
  }
  // A failed call also drops the icon held before, so the button never keeps a stale one.
  if (icon.isNull() || icon.pixmap(size).isNull()) {
    m_icon = QIcon();
    m_iconSize = {};
    update();
    return kNoIcon;
  }
  m_icon = icon;
  m_iconSize = size;
  updateGeometry();
  update();
  return kOk;
}

int CIconButton::SetIconById(int id, QSize size) {
  // Calling an empty std::function would throw; without a source the null icon makes SetIcon
  // return kNoIcon.
  const QIcon icon = Source() ? Source()(id, size) : QIcon();
  return SetIcon(icon, size);
}

int CIconButton::SetFlat(bool flat, bool redraw) {
  m_flat = flat;
  // UpdateHot and LeaveHot do nothing on a button that is not flat, so a hot state left set here
  // would stick and keep the active colours.
  if (!flat) m_hot = false;
  Redraw(redraw);
  return kOk;
}

int CIconButton::SetPushStyle(int style, bool redraw) {
  if (style == 0) {
    m_pressedOffset = {1, 1};
  } else if (style == 1) {
    m_pressedOffset = {0, 2};
  } else {
    return kBadStyle;
  }
  Redraw(redraw);
  return kOk;
}

int CIconButton::SetCheck(bool checked, bool redraw) {
  // Outside check mode the call changes nothing and still returns kOk.
  if (m_checkMode) {
    setChecked(checked);
    Redraw(redraw);
  }
  return kOk;
}

int CIconButton::SetCheckState(int state) { return SetCheck(state == 1 || state == 2, true); }

int CIconButton::AdjustColor(int index, int offset, bool redraw) {
  if (index < 0 || index >= kColorCount) return kBadColorIndex;
  if (offset < -255 || offset > 255) return kBadOffset;
  // The offset applies to the current colour, so repeated calls add up until ResetColors starts
  // afresh.
  m_colors[static_cast<size_t>(index)] = OffsetColor(m_colors[static_cast<size_t>(index)], offset);
  Redraw(redraw);
  return kOk;
}

int CIconButton::SetTipText(const QString& text, bool activate) {
  // Null and empty differ: an empty text is stored and so clears the tip.
  if (text.isNull()) return kOk;
  m_tipText = text;
  m_tipActive = activate;
  setToolTip(activate ? text : QString());
  return kOk;
}

int CIconButton::ResetColors(bool redraw) {
  const COLORREF face = ColorRefFromQColor(palette().color(QPalette::Button));
  const COLORREF text = ColorRefFromQColor(palette().color(QPalette::ButtonText));
  // Relies on the order of EColorIndex: 0, 2 and 4 are backgrounds and get the button face, 1, 3
  // and 5 are captions and get the text colour.
  for (int i = 0; i < kColorCount; ++i) m_colors[static_cast<size_t>(i)] = i % 2 == 0 ? face : text;
  Redraw(redraw);
  return kOk;
}

void CIconButton::SetDrawBorder(bool draw, bool redraw) {
  m_drawBorder = draw;
  Redraw(redraw);
}

void CIconButton::SetFlatFocus(bool focus, bool redraw) {
  m_flatFocus = focus;
  Redraw(redraw);
}

void CIconButton::SetDefaultButton(bool isDefault) {
  m_default = isDefault;
  setDefault(isDefault);
}

COLORREF CIconButton::GetColor(int index) const {
  // A bad index gives 0, which is also the value of black, so the caller cannot tell the two
  // apart.
  return index >= 0 && index < kColorCount ? m_colors[static_cast<size_t>(index)] : 0;
}

void CIconButton::Redraw(bool redraw) {
  if (redraw) repaint();
}

// An icon of 16 x 16 with a caption of 40 x 14 gives a width of 6 + 16 + 40 + 3 + 6 = 71 and a
// height of max(22, 20) = 22; the icon alone gives 22 x 22.
QSize CIconButton::sizeHint() const {
  const QFontMetrics metrics(font());
  int width = 2 * kIconMargin, height = 2 * kIconMargin;
  if (!m_icon.isNull()) {
    width += m_iconSize.width();
    height += m_iconSize.height();
  }
  if (!text().isEmpty()) {
    const QRect caption = metrics.boundingRect(QRect(0, 0, 400, 400), Qt::AlignCenter | Qt::TextWordWrap, text());
    width += caption.width() + (m_icon.isNull() ? 0 : kIconMargin) + 2 * kIconMargin;
    height = std::max(height, caption.height() + 2 * kIconMargin);
  }
  return {width, height};
}

// A check button looks pressed for as long as it is checked, not just while it is held down.
bool CIconButton::IsPressedForDrawing() const { return m_checkMode ? isDown() || isChecked() : isDown(); }

void CIconButton::UpdateHot(const QPointF& position, bool buttonsUp) {
  // A button held down elsewhere and dragged in does not light this one up, but a button already
  // hot is still followed, so it goes dark when the drag leaves it.
  if (!m_flat || (!buttonsUp && !m_hot)) return;
  const bool over = rect().contains(position.toPoint()) && isEnabled();
  // Without "always track" only a button of the active application lights up.
  const bool tracking = m_alwaysTrack || QApplication::activeWindow() != nullptr;
  if (over && tracking) {
    if (!m_hot) {
      m_hot = true;
      update();
    }
  } else {
    LeaveHot();
  }
}

void CIconButton::LeaveHot() {
  // Repaints only when the button was lit, so several events in a row may call this at no cost.
  if (m_flat && m_hot) {
    m_hot = false;
    update();
  }
}

void CIconButton::enterEvent(QEnterEvent* event) {
  UpdateHot(event->position(), QApplication::mouseButtons() == Qt::NoButton);
  QPushButton::enterEvent(event);
}

void CIconButton::leaveEvent(QEvent* event) {
  LeaveHot();
  QPushButton::leaveEvent(event);
}

void CIconButton::mouseMoveEvent(QMouseEvent* event) {
  UpdateHot(event->position(), !(event->buttons() & Qt::LeftButton));
  QPushButton::mouseMoveEvent(event);
}

void CIconButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) setFocus(Qt::MouseFocusReason);
  QPushButton::mousePressEvent(event);
}

void CIconButton::mouseDoubleClickEvent(QMouseEvent* event) {
  // Fast clicks all count: a double-click is one more press, unless the
  // press of this click already came on its own.
  if (event->button() == Qt::LeftButton && !isDown()) {
    // Goes through this class's own handler, so the extra press sets the focus as well.
    mousePressEvent(event);
    return;
  }
  event->accept();
}

void CIconButton::focusOutEvent(QFocusEvent* event) {
  LeaveHot();
  QPushButton::focusOutEvent(event);
}

void CIconButton::changeEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::EnabledChange:
      if (!isEnabled()) LeaveHot();
      break;
    case QEvent::ActivationChange:
      if (!isActiveWindow()) LeaveHot();
      break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
      // The system colours changed: colours set by hand are dropped.
      ResetColors(false);
      update();
      break;
    default: break;
  }
  QPushButton::changeEvent(event);
}

// Fills each line with words until the next one would pass maxWidth. If every character were 10
// wide and the limit 100, "one two three" would break after "two", since 130 is too wide. Line
// breaks in the text are kept, empty lines included.
QString CIconButton::WrapTipText(const QString& text, const QFontMetrics& metrics, int maxWidth) {
  QStringList lines;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '))) {
      const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      // A word wider than the limit gets a line of its own, unbroken; the test for an empty line
      // avoids pushing a blank one before it.
      if (!line.isEmpty() && metrics.horizontalAdvance(longer) > maxWidth) {
        lines.push_back(line);
        line = word;
      } else {
        line = longer;
      }
    }
    lines.push_back(line);
  }
  return lines.join(QLatin1Char('\n'));
}

bool CIconButton::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    if (!m_tipActive || m_tipText.isEmpty()) {
      QToolTip::hideText();
      // Ignoring the request lets Qt offer it to the parent widget.
      event->ignore();
      return true;
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), WrapTipText(m_tipText, QFontMetrics(QToolTip::font())), this, rect());
    return true;
  }
  if (event->type() == QEvent::ThemeChange || event->type() == QEvent::ApplicationPaletteChange) {
    ResetColors(false);
    update();
  }
  return QPushButton::event(event);
}

void CIconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool pressed = IsPressedForDrawing();
  const bool focused = hasFocus();
  const bool disabled = !isEnabled();
  QRect r = rect();
  const QPalette& pal = palette();

  if (!m_flat && (focused || m_default)) {
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    // Later steps draw inside the black frame: a button of 60 x 20 leaves them 58 x 18.
    r.adjust(1, 1, -1, -1);
  }
  // Fills the whole area, so it has to come before the edges, icon and caption.
  DrawBackground(painter, r, pressed, focused);

  if (pressed) {
    if (!m_flat) {
      painter.setPen(pal.color(QPalette::Dark));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(r.adjusted(0, 0, -1, -1));
    } else if (m_drawBorder) {
      DrawBorder(painter, r, true);
    }
  } else if (!m_flat) {
    // Raised: highlight and 3-D light on the outer and inner top-left,
    // dark shadow and shadow on the outer and inner bottom-right.
    Draw3dRect(painter, r, pal.color(QPalette::Light), pal.color(QPalette::Shadow));
    Draw3dRect(painter, r.adjusted(1, 1, -1, -1), pal.color(QPalette::Midlight), pal.color(QPalette::Dark));
  } else if (m_hot && m_drawBorder) {
    DrawBorder(painter, r, false);
  }

  QRect captionRect = r;
  const bool hasCaption = !text().isEmpty();
  // The icon goes first because DrawIcon moves the left edge of captionRect past itself; a
  // replacement for that step must do the same or the caption is centred across the icon.
  if (!m_icon.isNull()) DrawIcon(painter, r, hasCaption, pressed, disabled, &captionRect);
  if (hasCaption) DrawText(painter, captionRect, pressed, focused, disabled);

  if (focused && (!m_flat || m_flatFocus)) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = r.adjusted(3, 3, -3, -3);
    option.backgroundColor = pal.color(QPalette::Button);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

void CIconButton::DrawBackground(QPainter& painter, const QRect& rect, bool pressed, bool focused) {
  // Hot or pressed wins over focus. DrawText picks its colour in the same order, and the two must
  // agree to keep background and caption a matching pair.
  const int index = m_hot || pressed ? kBkActive : focused ? kBkFocus : kBkInactive;
  painter.fillRect(rect, QColorFromRef(m_colors[static_cast<size_t>(index)]));
}

void CIconButton::DrawBorder(QPainter& painter, const QRect& rect, bool pressed) {
  const QColor shadow = palette().color(QPalette::Dark), light = palette().color(QPalette::Light);
  // Swapping light and shadow makes the frame look sunken instead of raised.
  if (pressed) {
    Draw3dRect(painter, rect, shadow, light);
  } else {
    Draw3dRect(painter, rect, light, shadow);
  }
}

void CIconButton::DrawIcon(QPainter& painter, const QRect& rect, bool hasCaption, bool pressed, bool disabled,
                           QRect* captionRect) {
  const int w = m_iconSize.width(), h = m_iconSize.height();
  // With a caption the icon sits at the left: from a left edge of 0, a 16-pixel icon starts at 3
  // and the caption area at 3 + 16 + 3 = 22. Alone it is centred, at 12 in a width of 40.
  int x = hasCaption ? rect.left() + kIconMargin : rect.left() + (rect.width() - w) / 2;
  int y = rect.top() + (rect.height() - h) / 2;
  if (hasCaption && captionRect) captionRect->setLeft(rect.left() + kIconMargin + w + kIconMargin);
  // Check buttons do not shift, since they can stay pressed for long; DrawText follows the same
  // rule so that icon and caption move together.
  if (pressed && !m_checkMode) {
    x += m_pressedOffset.x();
    y += m_pressedOffset.y();
  }
  // Asking for the device pixel ratio keeps the icon sharp on scaled screens, while the target
  // rectangle stays in logical pixels.
  const QPixmap pixmap = m_icon.pixmap(m_iconSize, devicePixelRatioF(), disabled ? QIcon::Disabled : QIcon::Normal);
  painter.drawPixmap(QRect(x, y, w, h), pixmap);
}

void CIconButton::DrawText(QPainter& painter, const QRect& rect, bool pressed, bool focused, bool disabled) {
  QRect r = rect;
  if (pressed && !m_checkMode) r.translate(m_pressedOffset);
  painter.setFont(font());
  const int flags = Qt::AlignCenter | Qt::TextWordWrap;
  // A light copy one pixel down and right under a dark one gives an engraved look. The light copy
  // must be drawn first, and the six button colours play no part here.
  if (disabled) {
    painter.setPen(palette().color(QPalette::Light));
    painter.drawText(r.translated(1, 1), flags, text());
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawText(r, flags, text());
    return;
  }
  const int index = m_hot || pressed ? kFgActive : focused ? kFgFocus : kFgInactive;
  painter.setPen(QColorFromRef(m_colors[static_cast<size_t>(index)]));
  painter.drawText(r, flags, text());
}
