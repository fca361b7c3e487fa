/*
 * Paints a button from face bitmaps that are computed beforehand. BuildShading fills m_faces from
 * the palette, size and focus inset of the moment, and nothing here calls it again, so it belongs
 * after those are set. paintEvent picks the disabled, pressed, hot or normal face and falls back
 * to a plain fill when there is none, then adds icon, border, focus lines and caption. The mouse
 * handlers keep m_bHot, which chooses between the normal and the hot look.
 */
#include "shell/controls/ui/shade_button.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <random>

#include "shell/controls/ui/frame_lines.h"

// An 8-bit bitmap keeps its palette and is copied row by row; other depths are read pixel by pixel
// through GetColor into a 32-bit image.
QImage DibToImage(const CDibImage& dib) {
  if (!dib.HasData()) return {};
  const int w = dib.GetWidth(), h = dib.GetHeight();
  if (dib.GetBitsPerPixel() == 8) {
    QImage image(w, h, QImage::Format_Indexed8);
    QList<QRgb> table(dib.GetColorCount());
    for (int i = 0; i < dib.GetColorCount(); ++i) {
      const CDibImage::Rgb c = dib.GetPaletteEntry(i);
      table[i] = qRgb(c.r, c.g, c.b);
    }
    image.setColorTable(table);
    // With a height of 10, image row 0 is read from stored row 9 and image row 9 from stored row
    // 0.
    for (int y = 0; y < h; ++y) {
      // The bitmap's rows run bottom-up.
      const uint8_t* row = dib.PixelData() + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(dib.GetBytesPerRow());
      // Just the w pixel bytes are copied, because the bitmap's row and the image's scan line may
      // each carry padding of their own.
      std::memcpy(image.scanLine(y), row, static_cast<size_t>(w));
    }
    return image;
  }
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const CDibImage::Rgb c = dib.GetColor(x, y);
      image.setPixel(x, y, qRgb(c.r, c.g, c.b));
    }
  return image;
}

void CPainterDibDevice::SetDIBitsToDevice(int x, int y, const CDibImage& image) {
  m_painter.drawImage(x, y, DibToImage(image));
}

bool DibPaintTo(QPainter& painter, const CDibImage& dib, int x, int y) {
  CPainterDibDevice device(painter);
  return dib.PaintTo(device, x, y);
}

namespace {

CDibImage::Rgb ToRgb(const QColor& c) {
  return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue())};
}

// A two-pixel edge: raised (light top-left) or sunken (dark top-left).
void DrawEdge(QPainter& p, const QRect& r, const QPalette& pal, bool raised) {
  const QColor outerTL = raised ? pal.color(QPalette::Light) : pal.color(QPalette::Mid);
  const QColor outerBR = raised ? pal.color(QPalette::Shadow) : pal.color(QPalette::Light);
  const QColor innerTL = raised ? pal.color(QPalette::Midlight) : pal.color(QPalette::Shadow);
  const QColor innerBR = raised ? pal.color(QPalette::Dark) : pal.color(QPalette::Midlight);
  // Frames stop one pixel short of the right and bottom edges.
  const QRect q = r.adjusted(0, 0, -1, -1);
  // The outer ring, then the inner one a pixel further in: for a button of 20 by 10 the rings get
  // rectangles of 19 by 9 and 17 by 7.
  Draw3dRect(p, q, outerTL, outerBR);
  Draw3dRect(p, q.adjusted(1, 1, -1, -1), innerTL, innerBR);
}

}  // namespace

CShadeButton::CShadeButton(QWidget* parent, EKind kind, bool pushLike, bool flat, Qt::Alignment alignment)
    : QAbstractButton(parent),
      m_nKind(kind),
      m_bPushLike(kind == kPushButton || pushLike),
      m_bFlat(flat),
      m_alignment(alignment & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter)),
      m_clrText(palette().color(QPalette::ButtonText)) {
  // Only horizontal flags were kept above; paintEvent adds the vertical centring itself.
  if (!m_alignment) m_alignment = Qt::AlignHCenter;
  // A check box or radio button that does not look like a push button
  // draws no border.
  if (!m_bPushLike) m_bBorder = false;
  setCheckable(kind != kPushButton);
  // Radio buttons with the same parent then uncheck one another.
  setAutoExclusive(kind == kRadioButton);
  // Qt no longer clears the background before painting, so paintEvent has to cover the button
  // itself; this is why a missing face is replaced by a fill.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Qt sends the HoverMove events that event() waits for only with this attribute.
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::StrongFocus);
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(15);
  f.setWeight(QFont::Normal);
  setFont(f);
  connect(this, &QAbstractButton::toggled, this, [this](bool) { UpdateTip(); });
}

QSize CShadeButton::sizeHint() const {
  // An empty caption is measured as one letter, so the button keeps the height of a text line.
  // With the default inset of 4 the margins add 2 * 6 + 8 = 20 to the width and 2 * 4 + 4 = 12 to
  // the height.
  const QSize caption = fontMetrics().size(Qt::TextSingleLine, text().isEmpty() ? QStringLiteral("M") : text());
  return {caption.width() + 2 * (m_nFocusInset + 2) + 8, caption.height() + 2 * m_nFocusInset + 4};
}

void CShadeButton::BuildShading(int kind, int granularity, int highlightPercent, int colouringPercent,
                                const QColor& colouring) {
  const QPalette& pal = palette();
  // The shades are fixed into the faces here, while edges and fallback fills read the palette at
  // each paint.
  const CShadeColors colors{ToRgb(pal.color(QPalette::Dark)), ToRgb(pal.color(QPalette::Button)),
                            ToRgb(pal.color(QPalette::Light))};
  CShadeParams params;
  params.kind = kind;
  params.granularity = granularity;
  params.highlightPercent = highlightPercent;
  params.colouringPercent = colouringPercent;
  params.colouring = ToRgb(colouring);
  params.focusInset = m_nFocusInset;
  // Only the grain differs between runs.
  static std::mt19937 random{std::random_device{}()};
  BuildShadeFaces(m_faces, width(), height(), params, colors, random);
  update();
}

void CShadeButton::SetIcon(const QIcon& normal, int placement, const QIcon& pressed, const QIcon& hot) {
  m_icon = normal;
  m_iconPressed = pressed.isNull() ? normal : pressed;
  m_iconHot = hot.isNull() ? normal : hot;
  m_nIconPlacement = placement;
  // PlaceIcon reads both the icon and its placement, so it runs after they are stored.
  PlaceIcon();
  update();
}

void CShadeButton::PlaceIcon() {
  if (m_icon.isNull()) {
    // A null rectangle also tells paintEvent that an icon set later still has to be placed.
    m_rcIcon = QRect();
    return;
  }
  const QSize size = iconSize();
  const int w = width(), h = height(), inset = m_nFocusInset;
  int x, y;
  switch (m_nIconPlacement) {
    case kIconLeft:
      x = inset;
      y = (h - size.height()) / 2;
      break;
    case kIconRight:
      x = w - size.width() - inset;
      y = (h - size.height()) / 2;
      break;
    // Above the caption, with the icon's lower edge at half height: a 16-pixel icon on a button 60
    // high starts at 30 - 16 = 14.
    default: x = (w - size.width()) / 2; y = h / 2 - size.height();
  }
  // An icon larger than the button starts at 0, so its top-left part is what stays visible.
  m_rcIcon = QRect(std::max(x, 0), std::max(y, 0), size.width(), size.height());
}

QColor CShadeButton::SetTextColor(const QColor& colour) {
  const QColor old = m_clrText;
  m_clrText = colour;
  update();
  return old;
}

void CShadeButton::SetTipText(const QString& text, const QString& checkedText) {
  m_strTip = text;
  m_strTipChecked = checkedText;
  UpdateTip();
}

void CShadeButton::UpdateTip() { setToolTip(isChecked() && !m_strTipChecked.isEmpty() ? m_strTipChecked : m_strTip); }

void CShadeButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  // Entering with the button held down, as when the pointer is dragged back on, does not make it
  // hot.
  if (!m_bHot && !isDown()) {
    m_bHot = true;
    update();
  }
}

bool CShadeButton::event(QEvent* event) {
  // Moving over the button after a press makes it hot again.
  if (event->type() == QEvent::HoverMove && !m_bHot && !isDown() && underMouse()) {
    // After a click the pointer is still inside, so no enter event follows and the first move has
    // to do this. The test of m_bHot limits it to one repaint, not one per move.
    m_bHot = true;
    update();
  }
  return QAbstractButton::event(event);
}

void CShadeButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  m_bHot = false;
  update();
}

void CShadeButton::mousePressEvent(QMouseEvent* event) {
  m_bHot = false;
  QAbstractButton::mousePressEvent(event);
}

bool CShadeButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void CShadeButton::paintEvent(QPaintEvent*) {
  if (m_rcIcon.isNull() && !m_icon.isNull()) PlaceIcon();
  const QPalette& pal = palette();
  const QRect item = rect();
  QPainter p(this);
  const int inset = m_nFocusInset;
  // With a width of 100 and an inset of 4 the caption runs from x = 6 to x = 93; a left icon 16
  // wide moves its start to 22.
  QRect caption = item.adjusted(inset + 2, 0, -(inset + 2), 0);
  if (!m_icon.isNull()) {
    if (m_nIconPlacement == kIconLeft)
      caption.setLeft(caption.left() + m_rcIcon.width());
    else if (m_nIconPlacement == kIconRight)
      caption.setRight(caption.right() - m_rcIcon.width());
    else
      caption =
          QRect(QPoint(caption.left(), m_rcIcon.bottom() + 1), QPoint(caption.right(), item.bottom() - inset - 1));
  }
  p.setFont(font());
  const int flags = int(m_alignment) | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;

  // The disabled look is complete in itself and returns early, without hot state or focus lines.
  // The caption is drawn twice, a light copy first and a darker one a pixel up and left, which
  // makes it look engraved.
  if (!isEnabled()) {
    if (!DibPaintTo(p, m_faces.disabled, 0, 0)) p.fillRect(item, pal.color(QPalette::Button));
    if (!m_icon.isNull()) m_icon.paint(&p, m_rcIcon, Qt::AlignCenter, QIcon::Disabled);
    if (m_bBorder && !m_bFlat) DrawEdge(p, item, pal, true);
    p.setPen(pal.color(QPalette::Light));
    p.drawText(caption, flags, text());
    p.setPen(pal.color(QPalette::Disabled, QPalette::WindowText));
    p.drawText(caption.translated(-1, -1), flags, text());
    return;
  }

  if (isDown() || isChecked()) {
    // Within a border the face moves one pixel down and right; the border is drawn afterwards over
    // the top row and left column.
    const int at = m_bBorder ? 1 : 0;
    if (!DibPaintTo(p, m_faces.pressed, at, at)) p.fillRect(item, pal.color(QPalette::Button));
    if (!m_iconPressed.isNull())
      m_iconPressed.paint(&p, m_bPushLike ? m_rcIcon.translated(1, 1) : m_rcIcon, Qt::AlignCenter);
    // Moves the caption together with the icon, so a push-like button seems to sink. A plain check
    // box or radio button keeps both in place.
    if (m_bPushLike) caption.translate(1, 1);
    if (m_bBorder) {
      if (m_bFlat)
        Draw3dRect(p, item.adjusted(0, 0, -1, -1), pal.color(QPalette::Dark), pal.color(QPalette::Light));
      else
        DrawEdge(p, item, pal, false);
    }
  } else {
    const CDibImage& face = m_bHot && m_faces.hot.HasData() ? m_faces.hot : m_faces.normal;
    if (!DibPaintTo(p, face, 0, 0)) p.fillRect(item, pal.color(QPalette::Button));
    const QIcon& icon = m_bHot ? m_iconHot : m_icon;
    if (!icon.isNull()) icon.paint(&p, m_rcIcon, Qt::AlignCenter);
    // A flat button has a border here only while it is hot.
    if (m_bBorder && (m_bHot || !m_bFlat)) {
      // The sunken edge comes first and the raised one a pixel further in, covering the first
      // one's inner ring, so three rings remain visible.
      if (m_bDefault) {
        DrawEdge(p, item, pal, false);
        DrawEdge(p, item.adjusted(1, 1, -1, -1), pal, true);
      } else if (m_bFlat) {
        Draw3dRect(p, item.adjusted(0, 0, -1, -1), pal.color(QPalette::Light), pal.color(QPalette::Dark));
      } else {
        DrawEdge(p, item, pal, true);
      }
    }
  }

  // On a button of 100 by 30 with inset 4 the horizontal lines lie on rows 4 and 25 and start at x
  // = 5; the vertical ones lie on columns 4 and 95 and start at y = 5. An inset of 0 turns them
  // off.
  if (hasFocus() && inset > 0) {
    const QRect f = item.adjusted(inset, inset, -inset, -inset);
    DibPaintTo(p, m_faces.focusHorizontal, f.left() + 1, f.top());
    DibPaintTo(p, m_faces.focusHorizontal, f.left() + 1, f.bottom());
    DibPaintTo(p, m_faces.focusVertical, f.left(), f.top() + 1);
    DibPaintTo(p, m_faces.focusVertical, f.right(), f.top() + 1);
  }
  p.setPen(m_clrText);
  p.drawText(caption, flags, text());
}
