// The formula editor: the techniques of the formula library in a tree by
// group, the fields of the one being edited (name, group, placement,
// password, description, sixteen parameters, the coloured formula), the
// built-in functions with their usage, and a message line. It works on the
// library's own records: a save writes into the record at once, a new
// technique enters the library at its first save, a deleted one leaves the
// library when the editor closes. Samples, import and export of technique
// files come from its buttons too.
#pragma once

#include <QtCore/QTimer>
#include <QtWidgets/QDialog>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formula/tech_library.h"

class CFormulaHighlighter;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

class CTechEditorDlg : public QDialog {
  Q_OBJECT
 public:
  // Button and control ids.
  enum : int {
    kIdNew = 1302,
    kIdSave = 1301,
    kIdDelete = 1086,
    kIdSample = 1088,
    kIdImport = 1089,
    kIdExport = 1746,
    kIdFunction = 1422,
    kIdTest = 1087,
    kIdParamName = 386,
    kIdParamMin = 387,
    kIdParamMax = 388,
    kIdParamDefault = 389,
  };
  static constexpr int kParamRows = 16;
  static constexpr int kFunctionListWidth = 130;

  // `initialName`: the technique to select and load ("" for none).
  explicit CTechEditorDlg(const std::string& initialName, QWidget* parent = nullptr, CTechLibrary* library = nullptr);
  // The techniques deleted in the editor leave the library here.
  ~CTechEditorDlg() override;

  // ---- the controls ----
  QTreeWidget* Tree() const { return m_tree; }
  QLineEdit* NameEdit() const { return m_name; }
  QComboBox* GroupBox() const { return m_group; }
  QComboBox* PlacementBox() const { return m_placement; }
  QCheckBox* PasswordCheck() const { return m_passwordCheck; }
  QLineEdit* PasswordEdit() const { return m_password; }
  QLineEdit* DescriptionEdit() const { return m_description; }
  QPlainTextEdit* FormulaBox() const { return m_formula; }
  QPlainTextEdit* MessageLine() const { return m_message; }
  QListWidget* FunctionList() const { return m_functions; }
  QTabWidget* ParamTabs() const { return m_tabs; }
  QPushButton* Button(int id) const;
  // Cell (parameter 0-15, column id 386-389).
  QLineEdit* ParamCell(int param, int column) const;
  void SetParamCell(int param, int column, const QString& text);
  QString GetParamCell(int param, int column) const;
  QTimer& SampleOfferTimer() { return m_timer; }

  CTechnique* GetCurrent() const { return m_current; }
  const std::vector<CTechnique*>& GetDeleted() const { return m_deleted; }
  const std::string& GetKeywordText() const { return m_keywords; }
  bool IsFunctionListShown() const { return m_functionsShown; }

  // ---- commands ----
  void OnNew();
  void OnSave();
  void OnDelete();
  void OnTestFormula();
  void OnSample();
  void OnImport();
  void OnExport();
  void OnFunctionButton();
  void OnPasswordCheck();
  void OnFormulaChange();
  void OnFunctionSelChange();
  void OnFunctionDblClk();
  // A click on an item's label: loads its technique; a failed load selects
  // the previous item again.
  void OnTreeClick(QTreeWidgetItem* item);
  void OnTreeDblClk(QTreeWidgetItem* item);
  void OnTimer();

  // ---- the editor's steps ----
  bool LoadSelected();
  bool IsModified();
  void ClearModified();
  bool SaveCurrent();
  // The technique item of `name` (compared without case); group items are
  // never found here.
  QTreeWidgetItem* FindTreeItem(const std::string& name) const;
  QTreeWidgetItem* FindGroupItem(const std::string& group) const;
  // The techniques of the checked items in tree order.
  std::vector<CTechnique*> CollectChecked() const;
  void RebuildTree();
  // Checks the formula with the parameters; on a formula error the
  // message line shows it and the caret goes to the error's place.
  bool CheckFormulaText(const std::string& formula, const std::vector<CTechParameter>& params);
  void ImportSamples();
  // Imports a technique file; false when nothing could be read from it.
  bool ImportFile(const std::string& path);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void OnInitDialog(const std::string& initialName);
  std::string FillFunctionList();
  void InsertTreeItem(CTechnique* technique);
  void OnItemChanged(QTreeWidgetItem* item);
  void UpdateDeleteExport();
  bool CollectParameters(std::vector<CTechParameter>& params);
  bool CheckParameters();
  void FocusParamCell(int param, int column);
  void ShowMessage(const QString& text);
  void ClearFields();
  void BuildSamples();
  // Gives `target` the fields of `source`; false when the new name is
  // held by another record.
  bool OverrideTechnique(CTechnique& target, const CTechnique& source);
  // Whether an entry of a file or a sample may enter the library; the
  // reason is logged when not.
  bool IsImportable(const CTechnique& technique) const;
  std::string Name() const;
  std::string Group() const;
  std::string Password() const;
  std::string Description() const;

  CTechLibrary& m_library;
  QTreeWidget* m_tree = nullptr;
  QTabWidget* m_tabs = nullptr;
  QListWidget* m_functions = nullptr;
  QPlainTextEdit* m_formula = nullptr;
  QPlainTextEdit* m_message = nullptr;
  QLineEdit* m_name = nullptr;
  QComboBox* m_group = nullptr;
  QComboBox* m_placement = nullptr;
  QCheckBox* m_passwordCheck = nullptr;
  QLineEdit* m_password = nullptr;
  QLineEdit* m_description = nullptr;
  std::array<std::array<QLineEdit*, 4>, kParamRows> m_cells{};
  std::vector<std::pair<int, QPushButton*>> m_buttons;
  std::unique_ptr<CFormulaHighlighter> m_highlighter;
  CTechnique* m_current = nullptr;
  bool m_functionsShown = false;
  std::string m_keywords;
  std::vector<CTechnique*> m_deleted;
  std::set<std::string> m_groups;
  std::vector<std::unique_ptr<CTechnique>> m_samples;
  QTimer m_timer;
  bool m_checking = false;
  bool m_checkToggled = false;
};

// The small dialog shown after the export's file is chosen: whether the
// file gets a password, and which.
class CTEFileDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CTEFileDialog(QWidget* parent = nullptr);
  QCheckBox* PasswordCheck() const { return m_check; }
  QLineEdit* PasswordEdit() const { return m_edit; }
  void OnPasswordCheck();
  int32_t m_nPassword = 0;
  std::string m_strPassword;
  void accept() override;

 private:
  QCheckBox* m_check = nullptr;
  QLineEdit* m_edit = nullptr;
};

// The read-only view of the six samples, coloured as the editor colours;
// ends with kImport or kClose.
class CTESampleDlg : public QDialog {
  Q_OBJECT
 public:
  enum : int { kImport = 1, kClose = 2 };
  CTESampleDlg(const std::string& keywords, const std::vector<std::unique_ptr<CTechnique>>& samples,
               QWidget* parent = nullptr);
  ~CTESampleDlg() override;
  QPlainTextEdit* Text() const { return m_text; }
  void OnTextChange();

 private:
  QPlainTextEdit* m_text = nullptr;
  std::unique_ptr<CFormulaHighlighter> m_highlighter;
};
