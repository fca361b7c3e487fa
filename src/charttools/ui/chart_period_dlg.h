// The small dialog that asks the count of an X Minutes or Tick Period
// period (caption "Chart"). OK keeps it open while the count is out of
// range; after OK the caller reads the count.
#pragma once

#include <QtWidgets/QDialog>

class QLabel;
class QLineEdit;

class CChartPeriodDlg : public QDialog {
  Q_OBJECT

 public:
  CChartPeriodDlg(int periodType, int count, QWidget* parent = nullptr);
  int GetCount() const { return m_count; }
  QLineEdit* CountEdit() const { return m_edit; }
  void accept() override;

 private:
  QLineEdit* m_edit = nullptr;
  QLabel* m_prompt = nullptr;
  int m_count = 0;
  int m_type = 0;
};

// Runs the dialog; the count after OK, 0 after Cancel.
int AskPeriodCount(QWidget* parent, int periodType, int count);
