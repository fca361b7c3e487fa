// The in-place editor in which the user types a chart comment: a multi-line
// Unicode text box over the chart that grows to fit its text, can be dragged
// with the mouse, and tells its owner when it is double-clicked (the owner
// then takes the text as the comment). Its text crosses the interface as
// UTF-8, so comments in any script survive.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <string>
#include <string_view>

class QPlainTextEdit;
class QWidget;
struct LogFont;

class CUnicodeEdit : public QObject {
  Q_OBJECT

 public:
  static constexpr int kControlId = 0xBEEF;
  // UTF-16 code units the editor holds.
  static constexpr int kMaxChars = 4096;
  // Flags of SetWindowPos.
  enum : unsigned { kNoSize = 0x1, kNoMove = 0x2, kNoZOrder = 0x4, kShowWindow = 0x40, kHideWindow = 0x80 };

  CUnicodeEdit() = default;
  // The window belongs to its parent and is not destroyed here.
  ~CUnicodeEdit() override;

  // Makes the editor window at `rect` in `parent`; false when it exists
  // already or there is no parent.
  bool Create(QWidget* parent, const QRect& rect);
  // Everything below does nothing (false, 0 or empty) without a window.
  // The font of a font record whose face name is UTF-8.
  bool SetFontFromLogFont(const LogFont& font);
  // Null does nothing; an empty text empties the editor. Invalid UTF-8
  // becomes U+FFFD; text past kMaxChars is cut at a whole character.
  bool SetTextUtf8(const char* text);
  bool SetTextUtf8(std::string_view text);
  std::string GetTextUtf8() const;
  // Line height of the font: the height of a sample text plus 2.
  int GetLineHeight() const;
  // Resizes the window to its text, keeping its top-left corner: the widest
  // line plus 4 by the line count (at least one) times the line height.
  bool FitToText();
  // Moves the window to (0, 0) at the size of a sample text in its font.
  bool SizeToSample();
  // Makes this the active editor and gives it the keyboard focus.
  bool Activate();
  bool SetSel(int start, int end, bool scroll);
  bool SelectAll();
  // 0 hides, any other command shows.
  bool Show(int command);
  bool Enable(bool enable);
  bool IsVisible() const;
  bool IsEnabled() const;
  // In screen co-ordinates.
  QRect GetWindowRect() const;
  // Null repaints nothing.
  bool Invalidate(const QRect* rect, bool erase);
  bool Update();
  bool SetWindowPos(QWidget* insertAfter, int x, int y, int width, int height, unsigned flags);

  QPlainTextEdit* Window() const { return m_edit; }
  // The editor whose window last took the focus through Activate.
  static CUnicodeEdit* ActiveEditor();

 signals:
  // Queued, like a posted message: the visible editor was double-clicked.
  void UnicodeEditDoubleClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnTextChanged();

  QPointer<QPlainTextEdit> m_edit;
  QPointer<QWidget> m_parent;
  bool m_dragging = false;
  QPoint m_dragStart;  // global position of the last drag step
};
