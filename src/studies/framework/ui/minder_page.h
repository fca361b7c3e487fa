// The "Minder" page of a study's property sheet (and of the insert-study
// sheet): the alert items of a study, or the defaults a new study of its
// type receives. The rules and the working list live in
// `CStudyMinderPageData`; the page shows them.
#pragma once

#include <string>
#include <vector>

#include "settings/ui/settings_sheet.h"
#include "studies/framework/minder_page_data.h"

class CAppSettings;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class CStudyMinderProp : public CSettingsPage {
  Q_OBJECT

 public:
  // A study's sheet passes (study, its alert slot, its list, false); the
  // insert-study sheet (null, the slot, its own list, true).
  CStudyMinderProp(CStudy* study, int slot, CStudyMinderList* target, bool defaultsMode, QWidget* parent = nullptr);
  CStudyMinderProp(CStudy* study, int slot, CStudyMinderList* target, bool defaultsMode, CAppSettings& settings,
                   QWidget* parent = nullptr);

  // The study's line names; "Current Price" is added after them.
  void SetLineNames(const std::vector<std::string>& names);

  // "Minder".
  QString Caption() const override;
  bool Apply() override;
  void Cancel() override;

  CStudyMinderPageData& Data() { return m_data; }

  // The buttons and the item list's selection.
  void OnAdd();
  void OnUpdate();
  void OnDelete();
  void OnSelectItem(int row);

  QComboBox* LineBox() const { return m_pLine; }
  QComboBox* ConditionBox() const { return m_pCondition; }
  QComboBox* ValueBox() const { return m_pValue; }
  QLineEdit* BeginEdit() const { return m_pBegin; }
  QLineEdit* EndEdit() const { return m_pEnd; }
  QListWidget* ItemList() const { return m_pList; }
  QCheckBox* PopupBox() const { return m_pPopup; }
  QCheckBox* SoundBox() const { return m_pSound; }

 private:
  void BuildControls();
  void FillNameBoxes();
  void FillItemList(int selectRow = -1);
  // The fields; false (after telling the user) when a band is no number.
  bool ReadFields(CStudyMinderPageData::Fields& fields);
  // Tells the user when a value was refused; true when the list changed.
  bool Report(CStudyMinderPageData::EditResult result);

  CAppSettings& m_settings;
  CStudyMinderPageData m_data;
  QComboBox* m_pLine = nullptr;
  QComboBox* m_pCondition = nullptr;
  QComboBox* m_pValue = nullptr;
  QLineEdit* m_pBegin = nullptr;
  QLineEdit* m_pEnd = nullptr;
  QPushButton* m_pAdd = nullptr;
  QPushButton* m_pDelete = nullptr;
  QPushButton* m_pUpdate = nullptr;
  QCheckBox* m_pPopup = nullptr;
  QCheckBox* m_pSound = nullptr;
  QListWidget* m_pList = nullptr;
};

// The page as the study sheets make it: built for the study (or for the
// defaults of a slot) and given the line names.
CSettingsPage* CreateStudyMinderPage(CStudy* study, int alertSlot, CStudyMinderList* target, bool defaultsMode,
                                     const std::vector<std::string>& lineNames, QWidget* parent);
