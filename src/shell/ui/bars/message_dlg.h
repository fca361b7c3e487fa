// The modeless notice that shows one text of the server with an OK button.
#pragma once

#include <QtWidgets/QDialog>
#include <string>

class QLabel;
class QPushButton;

class CMessageDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTextId = 335;
  // Made with an empty text; not shown yet.
  explicit CMessageDlg(QWidget* parent = nullptr);

  // `text` is bytes of the interface language.
  void SetText(const std::string& text);
  QString GetText() const;
  QLabel* TextLabel() const { return m_pText; }
  QPushButton* OkButton() const { return m_pOk; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* m_pText = nullptr;
  QPushButton* m_pOk = nullptr;
};
