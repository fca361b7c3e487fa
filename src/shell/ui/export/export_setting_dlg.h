// "Export Data Setting": where the export feed writes (a COM port, a TCP
// connection or the file "cvexport.dat") and in which form. OK checks the
// fields and stores them in the "General" section; a bad field is named
// and the dialog stays open.
#pragma once

#include <QtWidgets/QDialog>

#include "shell/frame_export_setting.h"

class QComboBox;
class QLineEdit;

class CExportSettingDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CExportSettingDlg(QWidget* parent = nullptr);

  CExportSettingData& Data() { return m_data; }
  QComboBox* MethodCombo() const { return m_pMethod; }
  QComboBox* FormatCombo() const { return m_pFormat; }
  QComboBox* SpeedCombo() const { return m_pSpeed; }
  QLineEdit* HostEdit() const { return m_pHost; }
  QLineEdit* PortEdit() const { return m_pPort; }
  QLineEdit* ComEdit() const { return m_pCom; }

 public slots:
  void accept() override;

 private:
  void TakeFields();
  void UpdateEnabled();

  CExportSettingData m_data;
  QComboBox* m_pMethod = nullptr;
  QComboBox* m_pFormat = nullptr;
  QComboBox* m_pSpeed = nullptr;
  QLineEdit* m_pHost = nullptr;
  QLineEdit* m_pPort = nullptr;
  QLineEdit* m_pCom = nullptr;
};
