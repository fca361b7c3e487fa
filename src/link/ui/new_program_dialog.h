// The new-program prompt: a modeless dialog that offers a newer main
// program with the time its download takes. OK asks for the download,
// Cancel forgets the offer; either closes the prompt.
#pragma once

#include <QtWidgets/QDialog>
#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class CNewProgramDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 449;
  static constexpr int kEditId = 993;
  static constexpr int kTextId = 335;

  // Given the local program name and size; shown at once, deleted when it
  // closes. The answer goes to the current session (see SetAnswer).
  CNewProgramDialog(const std::string& localName, uint32_t size, QWidget* parent = nullptr);

  // Where the answer goes (local name, accepted); by default the session of
  // the current connection, when there is one.
  using Answer = std::function<void(const std::string&, bool)>;
  void SetAnswer(Answer answer) { m_answer = std::move(answer); }

  QPlainTextEdit* PromptEdit() const { return m_pEdit; }
  QLabel* PromptText() const { return m_pText; }
  QPushButton* OkButton() const { return m_pOk; }
  QPushButton* CancelButton() const { return m_pCancel; }

 public slots:
  void OnOK();
  void OnCancel();

 protected:
  void reject() override { OnCancel(); }

 private:
  void Finish(bool accept);

  std::string m_strLocalName;
  Answer m_answer;
  bool m_bAnswered = false;
  QPlainTextEdit* m_pEdit = nullptr;
  QLabel* m_pText = nullptr;
  QPushButton* m_pOk = nullptr;
  QPushButton* m_pCancel = nullptr;
};
