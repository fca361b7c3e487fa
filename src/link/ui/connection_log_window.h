// The small window that appears while connecting: the connection log's
// lines in a read-only text that keeps its last line in view, and a Cancel
// button that marks the attempt cancelled (the main frame then stops it).
// The window shows the model it is given, which must outlive it.
#pragma once

#include <QtWidgets/QDialog>

class CConnectionLogWnd;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class ConnectionLogWindow : public QDialog {
  Q_OBJECT

 public:
  // Made visible, centred on the screen.
  explicit ConnectionLogWindow(CConnectionLogWnd& log, QWidget* parent = nullptr);
  ~ConnectionLogWindow() override;

  QPlainTextEdit* LogView() const { return m_pText; }
  QPushButton* CancelButton() const { return m_pCancel; }

 public slots:
  // Cancel, Escape and the window's close box: the attempt is cancelled,
  // then the window closes.
  void reject() override;

 private:
  // Shows the log's text with its last line in view.
  void ShowLog();
  void CentreOnScreen();

  CConnectionLogWnd& m_log;
  QPlainTextEdit* m_pText = nullptr;
  QPushButton* m_pCancel = nullptr;
  // Whether the view keeps to the newest line.
  bool m_bFollow = true;
};
