// The drop-down colour button and its pop-up of 40 colours with the
// "Automatic" and "More Colours..." boxes, and a static text with colours
// of its own.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <functional>
#include <optional>

#include "shell/controls/color_palette.h"
#include "shell/controls/color_popup_model.h"

class CColorPopupWnd;

// Every signal carries the colour and the button's control id.
class CColorPickerButton : public QPushButton {
  Q_OBJECT

 public:
  explicit CColorPickerButton(QWidget* parent = nullptr, int controlId = 0);

  COLORREF GetColor() const { return m_color; }
  // Repaints at once.
  void SetColor(COLORREF color);
  int ControlId() const { return m_controlId; }
  void SetControlId(int id) { m_controlId = id; }
  // An empty text leaves its box out of the pop-up.
  void SetDefaultText(const QString& text) { m_defaultText = text; }
  void SetCustomText(const QString& text) { m_customText = text; }
  const QString& DefaultText() const { return m_defaultText; }
  const QString& CustomText() const { return m_customText; }
  bool IsOpen() const { return m_open; }
  // The pop-up while it is open.
  CColorPopupWnd* Popup() const { return m_popup; }
  // The drop-down arrow, in the button's co-ordinates.
  QRect ArrowRect() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // The highlighted cell of the open pop-up changed; also after an accepted
  // choice that differs from the colour held before.
  void PickerHover(COLORREF color, int controlId);
  void PickerOpen(COLORREF color, int controlId);
  // Before the accept or cancel signal.
  void PickerClose(COLORREF color, int controlId);
  void PickerAccept(COLORREF color, int controlId);
  // With the colour the pop-up started with.
  void PickerCancel(COLORREF color, int controlId);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnClicked();
  void OnPopupHover(COLORREF color);
  void OnPopupAccept(COLORREF color);
  void OnPopupCancel(COLORREF color);
  int ArrowSize() const;

  COLORREF m_color;
  COLORREF m_textColor;
  bool m_open = false;
  int m_controlId;
  QString m_defaultText = QStringLiteral("Automatic");
  QString m_customText = QStringLiteral("More Colours...");
  QPointer<CColorPopupWnd> m_popup;
};

// Dialog data exchange of a colour button: saving reads the button into
// `value`, else the button shows `value`.
void DDX_PickerColor(bool saving, CColorPickerButton& button, COLORREF& value);

// Lives from the click to the end of one choice and then deletes itself.
class CColorPopupWnd : public QWidget {
  Q_OBJECT

 public:
  // Opens at `origin` (screen co-ordinates; above `owner` when there is no
  // room below) holding `color`.
  CColorPopupWnd(QWidget* owner, QPoint origin, COLORREF color, const QString& automaticText,
                 const QString& customText);

  const CColorPopupModel& Model() const { return m_model; }
  // Ends the choice: accepted or cancelled.
  void EndSelection(bool accept);

  // The colour dialog behind "More Colours...": the chosen colour, or
  // nullopt when the user cancels. Tests put their own in.
  using CustomColorChooser = std::function<std::optional<COLORREF>(QWidget* parent, COLORREF initial)>;
  static void SetCustomColorChooser(CustomColorChooser chooser);

 signals:
  void Hover(COLORREF color);
  void Accepted(COLORREF color);
  void Cancelled(COLORREF color);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void ChangeHot(int cell);
  void DrawCell(QPainter& painter, int cell);
  void DrawBox(QPainter& painter, int box);

  CColorPopupModel m_model;
  QString m_automaticText;
  QString m_customText;
  bool m_ended = false;
};

// A static text with its own background and text colours.
class CColorStatic : public QLabel {
  Q_OBJECT

 public:
  explicit CColorStatic(QWidget* parent = nullptr);
  explicit CColorStatic(const QString& text, QWidget* parent = nullptr);

  void SetBkColor(COLORREF color);
  void SetTextColor(COLORREF color);
  COLORREF BkColor() const { return m_bkColor; }
  COLORREF TextColor() const { return m_textColor; }

 private:
  void Apply();

  COLORREF m_bkColor;
  COLORREF m_textColor = MakeColorRef(0, 0, 0);
};
