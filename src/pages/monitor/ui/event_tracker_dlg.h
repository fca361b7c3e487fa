// The event tracker window of a monitor page (modeless, owned by the page)
// and its setting dialog (modal). The rules are CEventTracker's; these only
// show the list and forward the user's actions.
#pragma once

#include <QtWidgets/QDialog>
#include <array>
#include <string>
#include <vector>

#include "pages/monitor/event_tracker.h"

class CCorvantiViewMonitor;
class CCVListCtrl;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CEventTrackerDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kListColumns = 5;

  explicit CEventTrackerDlg(CCorvantiViewMonitor* owner);
  ~CEventTrackerDlg() override;

  CEventTracker& Tracker() { return m_tracker; }
  std::vector<CTrackerEvent>& Events() { return m_tracker.Events(); }
  CCVListCtrl& List() { return *m_list; }
  QCheckBox& PopupBox() { return *m_popupBox; }
  QPushButton& SettingButton() { return *m_settingButton; }

  // A live value of a row's cell (the fields the owner feeds).
  void OnFieldValue(int row, uint16_t field, double value);
  // false hides; true shows when allowed, centred over the owner the first
  // time.
  void Show(bool show);
  void SetShowAllowed(bool allowed) { m_showAllowed = allowed; }
  bool IsClosed() const { return m_closed; }
  void SetPopup(bool popup);
  void ApplyLanguage();
  // A double click on list row `index`: the owner's tab comes forward with
  // the symbol's row selected.
  void OnListDblClk(int index);
  // Setting: the setting dialog on this tracker's list, modally.
  void OnSetting();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayOut();

  CCorvantiViewMonitor* m_owner;
  CEventTracker m_tracker;
  QLabel* m_band = nullptr;
  QCheckBox* m_popupBox = nullptr;
  QPushButton* m_settingButton = nullptr;
  CCVListCtrl* m_list = nullptr;
  bool m_showAllowed = true;
  bool m_firstShow = true;
  bool m_closed = false;
};

class CEventSettingDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kRows = CTrackerEvent::kKinds;

  explicit CEventSettingDlg(QWidget* parent = nullptr);

  void SetEventList(std::vector<CTrackerEvent>* events);
  void SetColumnFields(const std::vector<uint16_t>* fields);
  // Fills the controls and the tree (the window's opening).
  void OnInitDialog();

  // The row of kind k: check box, period combo (kinds 0 and 1) or edit,
  // colour combo, Add button.
  QCheckBox& RowCheck(int kind) { return *m_rows[static_cast<size_t>(kind)].check; }
  QComboBox* RowPeriod(int kind) { return m_rows[static_cast<size_t>(kind)].period; }
  QLineEdit* RowEdit(int kind) { return m_rows[static_cast<size_t>(kind)].edit; }
  QComboBox& RowColor(int kind) { return *m_rows[static_cast<size_t>(kind)].color; }
  QPushButton& RowAdd(int kind) { return *m_rows[static_cast<size_t>(kind)].add; }
  QTreeWidget& Tree() { return *m_tree; }

  void OnAdd(int kind);
  void OnAddHigh() { OnAdd(CTrackerEvent::kHigh); }
  void OnAddLow() { OnAdd(CTrackerEvent::kLow); }
  void OnAddPriceUp() { OnAdd(CTrackerEvent::kPriceUp); }
  void OnAddPriceDown() { OnAdd(CTrackerEvent::kPriceDown); }
  void OnAddRetracement() { OnAdd(CTrackerEvent::kRetracement); }
  void OnAddRecovery() { OnAdd(CTrackerEvent::kRecovery); }
  void OnAddBulkTrade() { OnAdd(CTrackerEvent::kBulkTrade); }
  // A spin arrow of row `kind`: up adds the row's step, down subtracts it.
  void OnSpin(int kind, bool up);
  void OnRemove();
  void OnSaveTemplate();
  void OnLoadTemplate();
  // The tree again from the list.
  void FillTree();

 private:
  struct Row {
    QCheckBox* check = nullptr;
    QComboBox* period = nullptr;
    QLineEdit* edit = nullptr;
    QComboBox* color = nullptr;
    QPushButton* add = nullptr;
  };

  std::vector<CTrackerEvent>* m_events = nullptr;
  const std::vector<uint16_t>* m_fields = nullptr;
  std::array<Row, kRows> m_rows{};
  QTreeWidget* m_tree = nullptr;
  QPushButton* m_remove = nullptr;
  QPushButton* m_save = nullptr;
  QPushButton* m_load = nullptr;
};
