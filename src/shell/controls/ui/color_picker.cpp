/*
 * Runs a colour button with a drop-down palette, and a label with settable colours. A click makes
 * a CColorPopupWnd, which turns mouse and key input into cell numbers for its model and signals a
 * newly hot colour to the button. EndSelection is the popup's single exit: it settles the colour,
 * closes the window, emits either Accepted or Cancelled and schedules the popup's deletion. The
 * button then clears m_open, stores that colour and passes the result on in its own signals with
 * its control id.
 */
#include "shell/controls/ui/color_picker.h"

#include <QtWidgets/qdrawutil.h>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QToolTip>

#include "shell/controls/ui/qt_color.h"

namespace {

// The width of a 3-D edge, which sizes the button and the pop-up's margins.
constexpr int kEdge = 2;

// Holds the one chooser shared by all popups, built on first use; SetCustomColorChooser assigns
// through the returned reference. The automatic colour has no shade to start from, so the dialog
// then opens on white. An invalid QColor is how QColorDialog reports a cancel.
CColorPopupWnd::CustomColorChooser& Chooser() {
  static CColorPopupWnd::CustomColorChooser chooser = [](QWidget* parent, COLORREF initial) -> std::optional<COLORREF> {
    const QColor start = initial == kAutomaticColor ? QColor(Qt::white) : QColorFromRef(initial);
    const QColor chosen = QColorDialog::getColor(start, parent);
    if (!chosen.isValid()) return std::nullopt;
    return ColorRefFromQColor(chosen);
  };
  return chooser;
}

QRect ToQRect(const CPopupRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

// ---- CColorPickerButton ----

CColorPickerButton::CColorPickerButton(QWidget* parent, int controlId)
    : QPushButton(parent),
      m_color(ColorRefFromQColor(palette().color(QPalette::Button))),
      m_textColor(ColorRefFromQColor(palette().color(QPalette::ButtonText))),
      m_controlId(controlId) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  connect(this, &QPushButton::clicked, this, &CColorPickerButton::OnClicked);
}

// Emits no signal, so setting the colour from code is not reported back; repaint draws at once and
// does not wait for the event loop.
void CColorPickerButton::SetColor(COLORREF color) {
  m_color = color;
  repaint();
}

void DDX_PickerColor(bool saving, CColorPickerButton& button, COLORREF& value) {
  if (saving) {
    value = button.GetColor();
  } else {
    button.SetColor(value);
  }
}

int CColorPickerButton::ArrowSize() const {
  // As wide as a scroll bar's arrow, and never narrower than five edges.
  const int thumb = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  return std::max(5 * kEdge, thumb);
}

QSize CColorPickerButton::sizeHint() const {
  const int arrow = ArrowSize();
  const int textWidth = text().isEmpty() ? 40 : fontMetrics().horizontalAdvance(text()) + 8;
  // With an arrow of 16 and a text 30 wide, textWidth is 38 and the width is the larger of 36 and
  // 38 + 16 + 6 = 60; the height is 20.
  return {std::max(2 * (kEdge + arrow), textWidth + arrow + 3 * kEdge), arrow + 2 * kEdge};
}

QSize CColorPickerButton::minimumSizeHint() const {
  const int arrow = ArrowSize();
  return {2 * (kEdge + arrow), arrow + 2 * kEdge};
}

QRect CColorPickerButton::ArrowRect() const {
  const int arrow = ArrowSize();
  // The corner form of QRect includes both points, hence the - 1: a button 60 wide with an arrow
  // of 16 gets x from 42 to 57, which leaves the two pixels of the edge.
  return QRect(QPoint(width() - arrow - kEdge, kEdge), QPoint(width() - kEdge - 1, height() - kEdge - 1));
}

void CColorPickerButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  // m_open keeps the arrow pressed in while the popup is up, after the mouse button itself is
  // released.
  const bool pushed = m_open || isDown();
  const bool disabled = !isEnabled();

  // The drop-down arrow, as a scroll bar's down arrow.
  const QRect arrow = ArrowRect();
  qDrawWinButton(&painter, arrow, pal, pushed, nullptr);
  QStyleOption option;
  option.initFrom(this);
  option.rect = arrow.adjusted(2, 2, -2, -2).translated(pushed ? QPoint(1, 1) : QPoint());
  if (disabled) option.state &= ~QStyle::State_Enabled;
  style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, this);

  QRect r = rect();
  // No fill brush is passed, so the frame leaves the arrow drawn before it intact.
  qDrawWinPanel(&painter, r, pal, true, nullptr);
  r.adjust(kEdge, kEdge, -kEdge, -kEdge);
  r.setRight(arrow.left() - 1);

  const bool plain = disabled || m_color == kAutomaticColor;
  painter.fillRect(r, plain ? pal.color(QPalette::Button) : QColorFromRef(m_color));

  if (!text().isEmpty()) {
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    if (disabled) {
      painter.setPen(pal.color(QPalette::Light));
      painter.drawText(r.translated(1, 1), flags, text());
      painter.setPen(pal.color(QPalette::Dark));
    } else {
      painter.setPen(m_textColor == kAutomaticColor ? QColor(Qt::black) : QColorFromRef(m_textColor));
    }
    painter.drawText(r, flags, text());
  }

  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = r.adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

void CColorPickerButton::OnClicked() {
  // m_open allows one popup at a time. The popup shows itself in its constructor, so nothing calls
  // show here, and its end comes back through the slots connected below.
  if (m_open) return;
  m_open = true;
  repaint();
  auto* popup = new CColorPopupWnd(this, mapToGlobal(QPoint(0, height())), m_color, m_defaultText, m_customText);
  m_popup = popup;
  connect(popup, &CColorPopupWnd::Hover, this, &CColorPickerButton::OnPopupHover);
  connect(popup, &CColorPopupWnd::Accepted, this, &CColorPickerButton::OnPopupAccept);
  connect(popup, &CColorPopupWnd::Cancelled, this, &CColorPickerButton::OnPopupCancel);
  emit PickerOpen(m_color, m_controlId);
}

// Hovering only reports the colour; m_color and the button's face wait for the end of the choice.
void CColorPickerButton::OnPopupHover(COLORREF color) { emit PickerHover(color, m_controlId); }

void CColorPickerButton::OnPopupAccept(COLORREF color) {
  // Cleared before SetColor, whose repaint would otherwise still draw the arrow pressed in.
  m_open = false;
  const COLORREF before = m_color;
  SetColor(color);
  emit PickerClose(color, m_controlId);
  emit PickerAccept(color, m_controlId);
  // The old colour is saved above because SetColor overwrites it; accepting the same colour again
  // sends no hover signal.
  if (color != before) emit PickerHover(color, m_controlId);
}

void CColorPickerButton::OnPopupCancel(COLORREF color) {
  m_open = false;
  SetColor(color);
  emit PickerClose(color, m_controlId);
  emit PickerCancel(color, m_controlId);
}

// ---- CColorPopupWnd ----

void CColorPopupWnd::SetCustomColorChooser(CustomColorChooser chooser) { Chooser() = std::move(chooser); }

CColorPopupWnd::CColorPopupWnd(QWidget* owner, QPoint origin, COLORREF color, const QString& automaticText,
                               const QString& customText)
    : QWidget(owner, Qt::Popup),
      m_model(color, !automaticText.isEmpty(), !customText.isEmpty()),
      m_automaticText(automaticText),
      m_customText(customText) {
  // Set before the texts are measured, because the metrics come from this font and DrawBox paints
  // with it.
  setFont(QApplication::font("QMessageBox"));
  // Without tracking, move events would come only while a mouse button is held, and plain hovering
  // would do nothing.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);

  const QFontMetrics metrics(font());
  const auto measure = [&metrics](const QString& text) {
    const QRect r = metrics.boundingRect(text);
    return CPopupTextSize{r.width(), r.height()};
  };
  const QScreen* screen = QGuiApplication::screenAt(origin);
  if (!screen) screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  CPopupRect bounds{0, 0, 1 << 20, 1 << 20};
  if (screen) {
    const QRect g = screen->availableGeometry();
    bounds = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  }
  const int buttonTop = owner ? owner->mapToGlobal(QPoint(0, 0)).y() : origin.y();
  m_model.Layout(CColorPopupModel::CellSizeForEdge(kEdge), kEdge, measure(automaticText), measure(customText),
                 origin.x(), origin.y(), bounds, buttonTop);
  setGeometry(ToQRect(m_model.WindowRect()));

  // An application that stops being the active one ends the choice.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) EndSelection(false);
  });
  show();
  setFocus(Qt::PopupFocusReason);
}

void CColorPopupWnd::ChangeHot(int cell) {
  COLORREF hovered = 0;
  // When SetHot returns false, nothing is repainted and no hover signal goes out.
  if (!m_model.SetHot(cell, &hovered)) return;
  update();
  emit Hover(hovered);
}

void CColorPopupWnd::EndSelection(bool accept) {
  // hide() and close() below can lead back here through closeEvent and changeEvent, so the flag is
  // set first and a second call does nothing; one choice sends one result.
  if (m_ended) return;
  m_ended = true;
  if (!accept) {
    m_model.RevertToInitial();
  } else if (m_model.HotCell() == CColorPopupModel::kCustomBox) {
    // A shown popup holds the mouse and keyboard, which the dialog needs, so it hides first. An
    // empty chooser counts as a cancel.
    hide();
    const std::optional<COLORREF> chosen = Chooser() ? Chooser()(parentWidget(), m_model.InitialColor()) : std::nullopt;
    if (chosen) {
      m_model.SetCurrentColor(*chosen);
    } else {
      // Cancelling the colour dialog cancels the whole choice.
      accept = false;
      m_model.RevertToInitial();
    }
  }
  const COLORREF color = m_model.CurrentColor();
  close();
  if (accept) {
    emit Accepted(color);
  } else {
    emit Cancelled(color);
  }
  // The call often comes from one of the popup's own event handlers, so the object must outlive
  // it; deleteLater waits for the event loop.
  deleteLater();
}

void CColorPopupWnd::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const int cell = m_model.HitTest(p.x(), p.y());
  // Off the cells the last hot cell stays hot, so leaving them sends no hover signal.
  if (cell != CColorPopupModel::kNoCell) ChangeHot(cell);
}

void CColorPopupWnd::mousePressEvent(QMouseEvent* event) {
  // The choice ends when the button is released (inside: accepted,
  // outside: cancelled), not on the press that a popup would close on.
  event->accept();
}

void CColorPopupWnd::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  EndSelection(rect().contains(event->position().toPoint()));
}

void CColorPopupWnd::keyPressEvent(QKeyEvent* event) {
  using K = CColorPopupModel::EKey;
  switch (event->key()) {
    case Qt::Key_Down: ChangeHot(m_model.CellAfterKey(K::kDown)); break;
    case Qt::Key_Up: ChangeHot(m_model.CellAfterKey(K::kUp)); break;
    case Qt::Key_Right: ChangeHot(m_model.CellAfterKey(K::kRight)); break;
    case Qt::Key_Left: ChangeHot(m_model.CellAfterKey(K::kLeft)); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: EndSelection(true); break;
    case Qt::Key_Escape: EndSelection(false); break;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

void CColorPopupWnd::closeEvent(QCloseEvent* event) {
  // Closed from outside (the window system, another popup): a cancel.
  if (!m_ended) EndSelection(false);
  QWidget::closeEvent(event);
}

void CColorPopupWnd::changeEvent(QEvent* event) {
  // The visibility test skips changes while the window is hidden, such as those during the colour
  // dialog.
  if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) EndSelection(false);
  QWidget::changeEvent(event);
}

bool CColorPopupWnd::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int cell = m_model.HitTest(help->pos().x(), help->pos().y());
    if (const CPopupColor* color = PopupColor(cell)) {
      // Passing the cell's rectangle makes the tip vanish when the pointer leaves that cell.
      QToolTip::showText(help->globalPos(), QString::fromLatin1(color->name), this, ToQRect(m_model.CellRect(cell)));
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QWidget::event(event);
}

void CColorPopupWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  if (m_model.HasAutomaticBox()) DrawBox(painter, CColorPopupModel::kAutomaticBox);
  for (int cell = 0; cell < CColorPopupModel::kCellCount; ++cell) DrawCell(painter, cell);
  if (m_model.HasCustomBox()) DrawBox(painter, CColorPopupModel::kCustomBox);
  // The frame comes last and unfilled, so the cells and boxes cannot paint over it.
  qDrawWinPanel(&painter, rect(), palette(), false, nullptr);
}

void CColorPopupWnd::DrawCell(QPainter& painter, int cell) {
  const QPalette& pal = palette();
  const QRect r = ToQRect(m_model.CellRect(cell));
  const bool hot = m_model.HotCell() == cell, chosen = m_model.ChosenCell() == cell;
  // Hot wins over chosen: a hot cell is raised on the plain face even when it is the chosen one,
  // and a chosen cell that is not hot is sunken on a light ground.
  painter.fillRect(r, chosen && !hot ? pal.color(QPalette::Light) : pal.color(QPalette::Button));
  if (hot) {
    qDrawShadePanel(&painter, r, pal, false, 1);
  } else if (chosen) {
    qDrawShadePanel(&painter, r, pal, true, 1);
  }
  const QRect swatch = r.adjusted(kEdge + 1, kEdge + 1, -(kEdge + 1), -(kEdge + 1));
  painter.setPen(pal.color(QPalette::Dark));
  painter.setBrush(QColorFromRef(PopupColor(cell)->color));
  // An outline drawn with a one-pixel pen covers one pixel more than the rectangle's size, so a
  // swatch of 12 is passed as 11.
  painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

void CColorPopupWnd::DrawBox(QPainter& painter, int box) {
  const QPalette& pal = palette();
  const bool automatic = box == CColorPopupModel::kAutomaticBox;
  QRect r = ToQRect(automatic ? m_model.AutomaticBoxRect() : m_model.CustomBoxRect());
  const bool hot = m_model.HotCell() == box, chosen = m_model.ChosenCell() == box;
  painter.fillRect(r, pal.color(QPalette::Button));
  if (!automatic) {
    // A separator line across the top of "More Colours...".
    const int y = r.top();
    painter.setPen(pal.color(QPalette::Dark));
    painter.drawLine(r.left() + 2 * kEdge, y, r.right() - 2 * kEdge, y);
    painter.setPen(pal.color(QPalette::Light));
    painter.drawLine(r.left() + 2 * kEdge, y + 1, r.right() - 2 * kEdge, y + 1);
    // The two rows of the line are cut off so that the fill, frame and text below stay clear of
    // the separator.
    r.setTop(y + 2);
  }
  if (chosen && !hot) painter.fillRect(r.adjusted(1, 1, -1, -1), pal.color(QPalette::Midlight));
  if (automatic) {
    painter.setPen(pal.color(QPalette::Dark));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(2 * kEdge, 2 * kEdge, -2 * kEdge - 1, -2 * kEdge - 1));
  }
  if (hot) {
    qDrawShadePanel(&painter, r, pal, false, 1);
  } else if (chosen) {
    qDrawShadePanel(&painter, r, pal, true, 1);
  }
  painter.setPen(pal.color(QPalette::ButtonText));
  painter.setFont(font());
  painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, automatic ? m_automaticText : m_customText);
}

// ---- CColorStatic ----

CColorStatic::CColorStatic(QWidget* parent) : CColorStatic(QString(), parent) {}

CColorStatic::CColorStatic(const QString& text, QWidget* parent)
    : QLabel(text, parent), m_bkColor(ColorRefFromQColor(palette().color(QPalette::Button))) {
  // Without this the label would not fill its background, and m_bkColor would not show.
  setAutoFillBackground(true);
  Apply();
}

void CColorStatic::SetBkColor(COLORREF color) {
  m_bkColor = color;
  Apply();
}

void CColorStatic::SetTextColor(COLORREF color) {
  m_textColor = color;
  Apply();
}

void CColorStatic::Apply() {
  // Starts from the present palette so that the other roles keep their colours.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColorFromRef(m_bkColor));
  pal.setColor(QPalette::WindowText, QColorFromRef(m_textColor));
  setPalette(pal);
  update();
}
