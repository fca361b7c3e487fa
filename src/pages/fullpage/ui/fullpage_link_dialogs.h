// The two small dialogs of the full page's program links: the part of an
// item's text a DDE link asks for, and the text export's interval.
#pragma once

#include <QtWidgets/QDialog>

class QLineEdit;
class QSpinBox;

// "Get Part Of DDE" (dialog 596): part n of m, both 1 to 10, the part not
// above the total.
class CDdePartDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxParts = 10;
  static constexpr const char* kPartAboveTotal = "The Total parts must larger or equal to the No. of part!";

  explicit CDdePartDlg(QWidget* parent = nullptr);
  int GetPart() const { return m_nPart; }
  int GetTotal() const { return m_nTotal; }
  QSpinBox* PartEdit() const { return m_part; }
  QSpinBox* TotalEdit() const { return m_total; }

  void accept() override;

 private:
  QSpinBox* m_part = nullptr;
  QSpinBox* m_total = nullptr;
  int m_nPart = 1;
  int m_nTotal = 1;
};

// "Export Fullpage Setting" (dialog 494): the text export's interval in
// whole seconds; empty, zero, negative or other text keeps the dialog open.
class COutputTextDlg : public QDialog {
  Q_OBJECT

 public:
  explicit COutputTextDlg(int seconds, QWidget* parent = nullptr);
  int GetSeconds() const { return m_nSeconds; }
  QLineEdit* TimeEdit() const { return m_edit; }

  void accept() override;

 private:
  QLineEdit* m_edit = nullptr;
  int m_nSeconds = 0;
};
