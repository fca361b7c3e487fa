// The bar record page ("Record"): the values of one bar to check, change,
// remove or add, with the totals kept in step as the user types, and the
// date-time picker with which an added bar gets its time.
#pragma once

#include <QtWidgets/QDialog>
#include <array>

#include "charttools/chart_record_data.h"
#include "settings/ui/settings_sheet.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;

class CDateTimePickerDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CDateTimePickerDlg(QWidget* parent = nullptr);
  // Calendar time; the picker opens on it.
  void SetTime(int64_t time);
  int64_t GetTime() const { return m_time; }
  QDateEdit* DateEdit() const { return m_pDate; }
  QTimeEdit* TimeEdit() const { return m_pTime; }
  void accept() override;

 private:
  int64_t m_time = 0;
  QDateEdit* m_pDate = nullptr;
  QTimeEdit* m_pTime = nullptr;
};

class CChartRecordPage : public CSettingsPage {
  Q_OBJECT

 public:
  // `accessFlags`: the login's options text (the server-data check needs
  // the data-editing right).
  CChartRecordPage(const CChartRecordPageRequest& request, const std::string& accessFlags, QWidget* parent = nullptr);
  QString Caption() const override;
  bool Apply() override;

  CChartRecordPageData& Data() { return m_data; }
  QLineEdit* Field(CChartRecordPageData::EField field) const { return m_edits[static_cast<size_t>(field)]; }
  QLineEdit* DateEdit() const { return m_pDate; }
  QCheckBox* ServerCheck() const { return m_pServer; }
  QPushButton* PickerButton() const { return m_pPicker; }
  // "...": the picker at the bar's time; true after OK.
  bool RunPicker();
  // The picker runs here; tests drive it. Default: exec().
  std::function<int(CDateTimePickerDlg& picker)> runPicker;

 private:
  void ToControls();
  void OnFieldEdited(CChartRecordPageData::EField field);

  CChartRecordPageData m_data;
  std::array<QLineEdit*, CChartRecordPageData::kFieldCount> m_edits{};
  QLineEdit* m_pDate = nullptr;
  QLineEdit* m_pName = nullptr;
  QCheckBox* m_pServer = nullptr;
  QPushButton* m_pPicker = nullptr;
  bool m_loading = false;
};

// The page alone in its sheet ("Change Record Value" or "Add a Record to
// Server"); after OK the request holds the texts and the check.
bool RunChartRecordPage(CChartRecordPageRequest& request, const std::string& accessFlags, QWidget* parent);
