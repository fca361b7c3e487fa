// The program's tool bar: buttons that carry command ids, and a right click
// that tells the parent which bar and which button were hit (the bar's
// answer to a context menu over a button).
#pragma once

#include <QtWidgets/QToolBar>
#include <vector>

class QAction;

class CCVToolBar : public QToolBar {
  Q_OBJECT

 public:
  static constexpr const char* kCommandProperty = "cvCommand";
  static constexpr const char* kImageProperty = "cvImage";

  CCVToolBar(int controlId, const QString& title, QWidget* parent = nullptr);

  int GetControlId() const { return m_nControlId; }
  // Appends a button per command (0: a separator), each with its icon, its
  // tooltip and its status-bar prompt.
  void SetButtons(const std::vector<int>& commands);
  // Gives the buttons their texts in the interface language again.
  void ApplyLanguage();
  // The commands of the bar's buttons in order, 0 for a separator.
  std::vector<int> GetButtons() const;
  // The button (action) of `command`, or null.
  QAction* FindCommand(int command) const;
  // The index of the button at `pos` (bar coordinates), separators counted;
  // -1 when none is hit.
  int HitTest(const QPoint& pos) const;

 signals:
  // Sent synchronously on a right click, before the default handling.
  void rightClicked(int controlId, int buttonIndex);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int m_nControlId;
};
