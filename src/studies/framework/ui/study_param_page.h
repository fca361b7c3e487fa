// The base of the study parameter pages (the first page of a study's
// property sheet, and of the insert-study sheet) and the table that makes a
// page by its class name for a values object.
#pragma once

#include <QtWidgets/QAbstractSpinBox>
#include <functional>
#include <string>
#include <vector>

#include "settings/ui/settings_sheet.h"
#include "studies/framework/study_params.h"

class CAppSettings;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QVBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// An edit with up/down arrows. Unlike a spin box it takes any text, so a
// value out of range (or no number at all) is refused with a message when
// the page is left instead of being changed behind the user's back. The
// arrows step inside their own range.
class CParamSpinEdit : public QAbstractSpinBox {
  Q_OBJECT

 public:
  explicit CParamSpinEdit(QWidget* parent = nullptr);
  void SetSpinRange(int low, int high);
  QString Text() const;
  void SetText(const QString& text);
  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& pos) const override;

 signals:
  void textEdited();

 protected:
  StepEnabled stepEnabled() const override;

 private:
  int m_low = 0;
  int m_high = 100;
};

class CStudyParamPage : public CSettingsPage {
  Q_OBJECT

 public:
  // The page shows and edits `data`, which outlives it; Apply stores the
  // default strings in `settings` (the program's own by default).
  explicit CStudyParamPage(CStudyParamData& data, QWidget* parent = nullptr);
  CStudyParamPage(CStudyParamData& data, CAppSettings& settings, QWidget* parent = nullptr);

  // "Parameters".
  QString Caption() const override;
  // Controls into the values, range checks (a refused value keeps the
  // sheet on the page with the prompt), then the values to the caller and
  // the default string, and the settings' "Chart" section is saved.
  bool Apply() override;
  // Leaving the page: the controls are checked once and read into the
  // values; false (after the prompt) keeps the page active.
  bool OnKillActive();

  CStudyParamData& Data() const { return m_data; }
  CAppSettings& Settings() const { return m_settings; }
  // Null on a page that has no Defaults button.
  QPushButton* DefaultsButton() const { return m_pDefaults; }

 protected:
  // The values into the controls, and back.
  virtual void ExchangeToControls() = 0;
  virtual void ExchangeFromControls() = 0;
  // False (after telling the user) when a control holds a value out of
  // range; by default the bound controls are checked.
  virtual bool ValidateControls() { return ValidateBound(); }
  // Defaults button: the study's built-in values into the page.
  virtual void OnDefaults();
  // An edit: the sheet's Apply button comes on.
  void OnValueChange() { SetModified(true); }

  // The common start of every page, called at the end of its constructor:
  // the values from the default string or the caller, the variant's labels
  // and controls (ShowVariant), the Defaults button, the values shown.
  void InitDialog();
  virtual void ShowVariant() {}

  // ---- building blocks; each control is named "c<id>" after its id ----
  QGridLayout* Grid() const { return m_pGrid; }
  // A layout of the page's own, for pages that lay out their controls
  // themselves: it takes the page's whole height (the grid stays empty).
  QVBoxLayout* OwnLayout();
  QLabel* MakeLabel(int id, int stringId = 0);
  CParamSpinEdit* MakeSpinEdit(int id, int spinLow, int spinHigh);
  QLineEdit* MakeEdit(int id);
  QCheckBox* MakeCheck(int id, int stringId);
  QComboBox* MakeList(int id, const QStringList& entries);
  QRadioButton* MakeRadio(int id, int stringId);
  QGroupBox* MakeGroup(int id, int stringId = 0);
  // Puts label and control in the next row of the grid.
  void AddRow(QWidget* label, QWidget* control);
  // A control (a group) across both columns of the next row.
  void AddWide(QWidget* control);
  // Controls side by side in one widget, for one cell of the grid.
  QWidget* MakeRow(std::initializer_list<QWidget*> controls);
  // The Defaults button (made once): with a study captioned "&Defaults",
  // without one hidden; `followStudy` false keeps it shown with its own
  // caption (a page that has defaults of its own).
  QPushButton* MakeDefaultsButton(bool followStudy = true);
  // Caption of a label, box or button from the string table.
  static void SetCaption(QWidget* control, int stringId);

  // ---- bindings: exchange and checks of the controls that show fields ----
  template <class T>
  void BindEdit(QWidget* edit, T* field, const CParamCheck& check) {
    BindNumber(
        edit, [field] { return static_cast<double>(*field); },
        [field](double value) { *field = static_cast<T>(value); }, check);
  }
  void BindDoubleEdit(QLineEdit* edit, double* field, const CParamCheck& check, int decimals = -1);
  void BindCheck(QCheckBox* box, int* field);
  // `fallback` is the index shown when the field's is not in the list.
  void BindList(QComboBox* list, int* field, int fallback = -1);
  void BindRadios(QRadioButton* first, QRadioButton* second, int* field);
  void ExchangeBound(bool toControls);
  bool ValidateBound();
  // Edits, lists, boxes and radios whose changes mark the page modified.
  void MarkModifiedOn(std::initializer_list<QWidget*> controls);

 private:
  struct Binding {
    QWidget* control;
    std::function<void()> show;
    std::function<void()> read;
    std::function<std::string()> check;  // "" when accepted
  };
  void BindNumber(QWidget* edit, std::function<double()> get, std::function<void(double)> set,
                  const CParamCheck& check);

  CStudyParamData& m_data;
  CAppSettings& m_settings;
  QGridLayout* m_pGrid = nullptr;
  QPushButton* m_pDefaults = nullptr;
  bool m_bDefaultsFollowStudy = true;
  std::vector<Binding> m_bindings;
};

// A list's entries from the string table: one comma-separated text
// ("a,b,c,"), or one text per id.
QStringList ParamTableList(int stringId);
QStringList ParamTableTexts(std::initializer_list<int> stringIds);

using CStudyParamPageFactory = CStudyParamPage* (*)(CStudyParamData& data, QWidget* parent);
// The page for `data` by its class name; null for a name not known.
CStudyParamPage* CreateStudyParamPage(CStudyParamData& data, QWidget* parent = nullptr);
