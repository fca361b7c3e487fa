// A push, check or radio button with a shaded, slightly grainy face that
// follows the desktop's button colours, used by the request bars of the
// intraday, headline and trade pages. The faces are palette bitmaps
// (CDibImage) computed once by BuildShading for the button's size.
#pragma once

#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>

#include "shell/controls/shade_faces.h"

// The palette bitmap as an image (null for an empty one).
QImage DibToImage(const CDibImage& dib);
// A painter as the device bitmaps are drawn on.
class CPainterDibDevice : public IDibDevice {
 public:
  explicit CPainterDibDevice(QPainter& painter) : m_painter(painter) {}
  void SetDIBitsToDevice(int x, int y, const CDibImage& image) override;

 private:
  QPainter& m_painter;
};

// Draws the whole bitmap with its top-left corner at (x, y); false when empty.
bool DibPaintTo(QPainter& painter, const CDibImage& dib, int x, int y);

class CShadeButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum EKind { kPushButton = 0, kCheckBox = 2, kRadioButton = 4 };
  enum EIconPlacement { kIconLeft = 256, kIconRight = 512, kIconTop = 768 };

  explicit CShadeButton(QWidget* parent = nullptr, EKind kind = kPushButton, bool pushLike = false, bool flat = false,
                        Qt::Alignment alignment = Qt::AlignHCenter);

  // kind: 1 diagonal, 3 horizontal; granularity 0-255.
  void BuildShading(int kind, int granularity, int highlightPercent, int colouringPercent, const QColor& colouring);
  // Pressed and hot icons default to the normal icon when null.
  void SetIcon(const QIcon& normal, int placement, const QIcon& pressed = QIcon(), const QIcon& hot = QIcon());
  // Returns the previous caption colour.
  QColor SetTextColor(const QColor& colour);
  // The tooltip shows `checkedText` while checked (when not empty), else `text`.
  void SetTipText(const QString& text, const QString& checkedText);
  void SetBorder(bool on) {
    m_bBorder = on;
    update();
  }
  void SetFocusInset(int inset) { m_nFocusInset = static_cast<int16_t>(inset); }
  void SetDefault(bool on) {
    m_bDefault = on;
    update();
  }

  EKind GetKind() const { return m_nKind; }
  bool IsHot() const { return m_bHot; }
  const CShadeFaces& GetFaces() const { return m_faces; }
  bool HasFaces() const { return m_faces.normal.HasData(); }
  QRect GetIconRect() const { return m_rcIcon; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  void UpdateTip();
  void PlaceIcon();

  CShadeFaces m_faces;
  EKind m_nKind;
  bool m_bPushLike;
  bool m_bFlat;
  bool m_bBorder = true;
  bool m_bDefault = false;
  bool m_bHot = false;
  int16_t m_nFocusInset = 4;
  Qt::Alignment m_alignment;
  QColor m_clrText;
  QIcon m_icon, m_iconPressed, m_iconHot;
  int m_nIconPlacement = kIconTop;
  QRect m_rcIcon;
  QString m_strTip, m_strTipChecked;
};
