// The small modal dialog that asks for one text value: a title line, a
// labelled edit box and OK. Closing it with Esc or the close box cancels.
// The monitor grids ask with it for the server-data edit.
#pragma once

#include <QtWidgets/QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class CCommonInputDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kIdOk = 1;
  static constexpr int kIdCancel = 2;

  // Texts are bytes in the interface's code page.
  CCommonInputDlg(const std::string& title, const std::string& label, const std::string& value,
                  QWidget* parent = nullptr);

  // Runs the dialog; kIdOk when the user pressed OK. The runner, when one
  // is set, stands in for the modal loop (tests answer through it).
  int DoModal();
  using Runner = std::function<int(CCommonInputDlg&)>;
  static void SetRunner(Runner runner);

  // After OK: the edit box's text as the user left it (no trimming).
  const std::string& Value() const { return m_value; }

  QLabel* TitleLabel() const { return m_pTitle; }
  QLabel* ValueLabel() const { return m_pLabel; }
  QLineEdit* ValueEdit() const { return m_pEdit; }
  QPushButton* OkButton() const { return m_pOk; }

 private:
  void OnOk();

  std::string m_value;
  QLabel* m_pTitle = nullptr;
  QLabel* m_pLabel = nullptr;
  QLineEdit* m_pEdit = nullptr;
  QPushButton* m_pOk = nullptr;
};
