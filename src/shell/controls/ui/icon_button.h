// The flat push button with an icon, an optional caption and a tooltip that
// the pages' own tool bars use; it lights up under the mouse and can serve
// as a two-state check button.
#pragma once

#include <QtGui/QIcon>
#include <QtWidgets/QPushButton>
#include <array>
#include <functional>

#include "shell/controls/color_palette.h"

class CIconButton : public QPushButton {
  Q_OBJECT

 public:
  // The six colours.
  enum EColorIndex : int {
    kBkActive = 0,    // background when hot or pressed
    kFgActive = 1,    // caption when hot or pressed
    kBkInactive = 2,  // background when idle
    kFgInactive = 3,  // caption when idle
    kBkFocus = 4,     // background with the focus
    kFgFocus = 5,     // caption with the focus
    kColorCount = 6,
  };
  // Results of the setters.
  enum EResult : int {
    kOk = 0,
    kNoIcon = 1,
    kBadColorIndex = 3,
    kBadOffset = 5,
    kBadStyle = 6,
  };
  // The kinds of button the button is made as.
  enum class EKind { kPush, kDefaultPush, kCheck };

  explicit CIconButton(QWidget* parent = nullptr, EKind kind = EKind::kPush);
  explicit CIconButton(const QString& caption, QWidget* parent = nullptr, EKind kind = EKind::kPush);

  // Takes the icon at `size` (its first size when empty). kNoIcon, and no
  // icon, for an icon without pixels.
  int SetIcon(const QIcon& icon, QSize size = {});
  // The icon of a resource id, from the installed icon source.
  int SetIconById(int id, QSize size = {});
  int SetFlat(bool flat, bool redraw = true);
  // 0: icon and caption move (1, 1) while pressed; 1: (0, 2).
  int SetPushStyle(int style, bool redraw = true);
  // Check mode only.
  int SetCheck(bool checked, bool redraw = true);
  // A check message's state: 1 and 2 check, anything else unchecks.
  int SetCheckState(int state);
  bool GetCheck() const { return m_checkMode && isChecked(); }
  // Brightens (positive) or darkens one colour, keeping its shade.
  int AdjustColor(int index, int offset, bool redraw = true);
  // A null text does nothing; an inactive tip is kept but not shown.
  int SetTipText(const QString& text, bool activate = true);
  int ResetColors(bool redraw = true);

  void SetAlwaysTrack(bool always) { m_alwaysTrack = always; }
  void SetDrawBorder(bool draw, bool redraw = true);
  void SetFlatFocus(bool focus, bool redraw = true);
  void SetDefaultButton(bool isDefault);

  bool IsFlat() const { return m_flat; }
  bool IsHot() const { return m_hot; }
  bool IsCheckMode() const { return m_checkMode; }
  bool IsDefaultButton() const { return m_default; }
  QPoint PressedOffset() const { return m_pressedOffset; }
  COLORREF GetColor(int index) const;
  QString TipText() const { return m_tipText; }
  bool IsTipActive() const { return m_tipActive; }
  QSize IconSize() const { return m_iconSize; }
  bool HasIcon() const { return !m_icon.isNull(); }

  // Where icons by resource id come from (the program's drawn icons); a null
  // icon when there is none of that id.
  using IconSource = std::function<QIcon(int id, QSize size)>;
  static void SetIconSource(IconSource source);

  QSize sizeHint() const override;

  // Tips are at most this wide; longer ones break between words.
  static constexpr int kMaxTipWidth = 400;
  static QString WrapTipText(const QString& text, const QFontMetrics& metrics, int maxWidth = kMaxTipWidth);

 protected:
  // The steps of painting, for buttons that draw one of them their own way.
  virtual void DrawBackground(QPainter& painter, const QRect& rect, bool pressed, bool focused);
  virtual void DrawBorder(QPainter& painter, const QRect& rect, bool pressed);
  virtual void DrawIcon(QPainter& painter, const QRect& rect, bool hasCaption, bool pressed, bool disabled,
                        QRect* captionRect);
  virtual void DrawText(QPainter& painter, const QRect& rect, bool pressed, bool focused, bool disabled);

  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Init(EKind kind);
  void UpdateHot(const QPointF& position, bool buttonsUp);
  void LeaveHot();
  void Redraw(bool redraw);
  bool IsPressedForDrawing() const;

  bool m_flat = true;
  bool m_hot = false;
  bool m_alwaysTrack = true;
  bool m_drawBorder = true;
  bool m_flatFocus = false;
  bool m_default = false;
  bool m_checkMode = false;
  QPoint m_pressedOffset{1, 1};
  QIcon m_icon;
  QSize m_iconSize;
  std::array<COLORREF, kColorCount> m_colors{};
  QString m_tipText;
  bool m_tipActive = false;
};
