// Asks for the rows and columns of a new split layout (the child frame's
// "Customize view" command). The dialog only collects the two numbers; the
// caller checks them and builds the tab.
#pragma once

#include <QtWidgets/QDialog>
#include <cstdint>

class QComboBox;
class QPushButton;

class CCustomTabDlg : public QDialog {
  Q_OBJECT

 public:
  enum : int { IDD = 138, IDC_ROWS = 1326, IDC_COLUMNS = 1328 };

  explicit CCustomTabDlg(QWidget* parent = nullptr);

  // Both lists back on their first entry ("1").
  void OnInitDialog();
  // Takes the numbers from the two lists and ends the dialog with OK.
  void OnOK();

  QComboBox* RowsCombo() const { return m_comboRows; }
  QComboBox* ColumnsCombo() const { return m_comboColumns; }
  QPushButton* OkButton() const { return m_ok; }
  QPushButton* CancelButton() const { return m_cancel; }

  int32_t m_nColumns = 1;
  int32_t m_nRows = 1;

 private:
  QComboBox* m_comboRows;
  QComboBox* m_comboColumns;
  QPushButton* m_ok;
  QPushButton* m_cancel;
};
