// An edit box that tells its parent when the user types Enter (the parent
// starts its search), before the edit handles the key as usual.
#pragma once

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

class CForwardEdit : public QWidget {
  Q_OBJECT
 public:
  explicit CForwardEdit(QWidget* parent = nullptr);
  QLineEdit* GetEdit() const { return m_pEdit; }
  QString text() const { return m_pEdit->text(); }
  void setText(const QString& text) { m_pEdit->setText(text); }

 signals:
  // The user typed Enter.
  void editEnter();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* m_pEdit;
};
