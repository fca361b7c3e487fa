// The "Study Password" prompt: asks for the password of a locked technique
// or of a protected technique file and compares it with the expected one.
// The lock keeps a formula out of sight in the editor; it is no protection
// (there is no limit on attempts).
#pragma once

#include <QtWidgets/QDialog>
#include <string>

class QLineEdit;

class CTEPasswordDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kIdPassword = 1714;

  CTEPasswordDlg(std::string expected, QWidget* parent = nullptr);
  QLineEdit* PasswordEdit() const { return m_edit; }

  // OK: accepted only when the typed text equals the expected password
  // byte for byte; otherwise "Incorrect Password !" and the prompt stays.
  void OnOK();
  void accept() override { OnOK(); }

  // Runs a prompt for `expected` modally; true for the right password.
  static bool Ask(const std::string& expected, QWidget* parent);

 private:
  std::string m_expected;
  QLineEdit* m_edit = nullptr;
};
