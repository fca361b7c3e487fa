// "Data Export": where the export feed goes (a COM port, a TCP connection,
// the file, or one of the spreadsheet methods, which this system does not
// have) and in which form. OK stores the six fields in "General" and saves
// the section; Cancel stores nothing.
#pragma once

#include <QtWidgets/QDialog>

#include "shell/links/export_data.h"

class QComboBox;
class QLabel;
class QLineEdit;

class CExportDataDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 196;

  explicit CExportDataDlg(QWidget* parent = nullptr);

  const CExportData& Data() const { return m_data; }
  QComboBox* MethodCombo() const { return m_pMethod; }  // 1363
  QComboBox* ComCombo() const { return m_pCom; }        // 274
  QComboBox* SpeedCombo() const { return m_pSpeed; }    // 1313, editable
  QLineEdit* HostEdit() const { return m_pHost; }       // 268
  QLineEdit* PortEdit() const { return m_pPort; }       // 464
  QComboBox* FormatCombo() const { return m_pFormat; }  // 380
  QLabel* MethodNote() const { return m_pNote; }

 public slots:
  void accept() override;

 private:
  void OnMethodChanged(int index);

  CExportData m_data;
  QComboBox* m_pMethod = nullptr;
  QComboBox* m_pCom = nullptr;
  QComboBox* m_pSpeed = nullptr;
  QLineEdit* m_pHost = nullptr;
  QLineEdit* m_pPort = nullptr;
  QComboBox* m_pFormat = nullptr;
  QLabel* m_pNote = nullptr;
};
