// CFilterConditionDlg: the filter page's cover. The conditions (minimum
// volume and turnover, date, stocks and warrants) across its top 60 pixels,
// the owner-data list of the shown trades below.
#pragma once

#include <QtWidgets/QWidget>

#include "shell/controls/ui/striped_lists.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class CCorvantiViewFilter;

class CFilterConditionDlg : public QWidget, private IReportListData {
  Q_OBJECT

 public:
  static constexpr int kTop = 60;
  static constexpr int kRowHeight = 18;

  explicit CFilterConditionDlg(CCorvantiViewFilter* view);

  void UpdateLanguage();
  // Controls from the view's conditions and date; the list gets the shown count.
  void UpdateControls();
  // The list's new shown count; the selected trade stays selected.
  void UpdateItemCount();
  // The check boxes' and edits' conditions to the view, then a refilter.
  void Apply();

  CCVListCtrl& List() { return *m_list; }
  QCheckBox& VolumeBox() { return *m_volumeOn; }
  QCheckBox& TurnoverBox() { return *m_turnoverOn; }
  QCheckBox& WarrantBox() { return *m_warrant; }
  QCheckBox& StockBox() { return *m_stock; }
  QLineEdit& VolumeEdit() { return *m_minVolume; }
  QLineEdit& TurnoverEdit() { return *m_minTurnover; }
  QDateEdit& DatePicker() { return *m_date; }
  // Opens the symbol page of shown trade `row` (the double click).
  void OpenRow(int row);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString CellText(int row, int column) const override;
  void Refill();

  CCorvantiViewFilter* m_view;
  CCVListCtrl* m_list = nullptr;
  QLabel* m_condition = nullptr;
  QCheckBox* m_volumeOn = nullptr;
  QLineEdit* m_minVolume = nullptr;
  QCheckBox* m_turnoverOn = nullptr;
  QLineEdit* m_minTurnover = nullptr;
  QLabel* m_dateLabel = nullptr;
  QDateEdit* m_date = nullptr;
  QCheckBox* m_warrant = nullptr;
  QCheckBox* m_stock = nullptr;
  QPushButton* m_apply = nullptr;
  int m_language = -1;
  int m_lastCount = 0;
  QString m_typed;  // type-ahead text
};
