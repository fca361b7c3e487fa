// The Yes/No question asked when the program is not connected (at start-up
// and when a chart needs data while offline). Yes answers kIdOk, upon which
// the caller connects; No, Escape and closing the window answer kIdCancel.
#pragma once

#include <QtWidgets/QDialog>
#include <functional>

class QLabel;
class QPushButton;

class CConnectPromptDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kIdOk = 1;
  static constexpr int kIdCancel = 2;

  explicit CConnectPromptDialog(QWidget* parent = nullptr);

  // The message: string `id` of the table in the interface language
  // (the callers use 10278).
  void SetMessage(int id);
  QString Message() const;

  // Runs the question; kIdOk for Yes.
  int DoModal();

  // Asks the question of string `id` over `parent` and says whether to
  // connect. The runner stands in for the modal loop (the tests answer
  // through it); null puts DoModal back.
  static bool Ask(QWidget* parent, int id);
  using Runner = std::function<int(CConnectPromptDialog&)>;
  static void SetRunner(Runner runner);

  QPushButton* YesButton() const { return m_pYes; }
  QPushButton* NoButton() const { return m_pNo; }
  QLabel* MessageLabel() const { return m_pText; }

 private:
  QLabel* m_pIcon = nullptr;
  QLabel* m_pText = nullptr;
  QPushButton* m_pYes = nullptr;
  QPushButton* m_pNo = nullptr;
};
