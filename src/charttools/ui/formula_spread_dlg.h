// The Formula Spread dialog, where the user picks, adds, edits and removes
// named spread formulas, and the Formula Edit dialog, which edits one name
// and formula and closes only on a formula that tests well and names a
// symbol. The chart's general page opens Formula Spread through
// RunFormulaSpreadDialog.
#pragma once

#include <QtWidgets/QDialog>
#include <functional>
#include <string>
#include <vector>

#include "charttools/spread_formula.h"
#include "charttools/spread_formula_list.h"

class CRegistryStore;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CFormulaEditDlg : public QDialog {
  Q_OBJECT

 public:
  CFormulaEditDlg(const QString& caption, const std::string& name, const std::string& formula,
                  QWidget* parent = nullptr);

  // Trimmed texts of the edits.
  std::string GetName() const;
  std::string GetFormula() const;
  QLineEdit* NameEdit() const { return m_pName; }
  QLineEdit* FormulaEdit() const { return m_pFormula; }
  // OK: refused, with a message, for an empty name, a formula of 1,024
  // characters or more, one that does not test well or one without a
  // symbol.
  void OnOK();

 private:
  QLineEdit* m_pName = nullptr;
  QLineEdit* m_pFormula = nullptr;
};

class CFormulaSpreadDlg : public QDialog {
  Q_OBJECT

 public:
  enum Command : int {
    kCmdAdd = IDS_SPREAD_CMD_ADD,
    kCmdRemove = IDS_SPREAD_CMD_REMOVE,
    kCmdEdit = IDS_SPREAD_CMD_EDIT,
    kCmdTest = 1793,
  };
  // `store` keeps the named formulas (null: the program's settings).
  CFormulaSpreadDlg(const std::string& name, const std::string& formula, CRegistryStore* store = nullptr,
                    QWidget* parent = nullptr);

  // The name and formula chosen (the edits' texts, trimmed).
  std::string GetName() const;
  std::string GetFormula() const;

  // Runs the Formula Edit dialog (default: exec); the dialog's result.
  std::function<int(CFormulaEditDlg& dlg)> runEdit;
  // Shows a menu at a point (default: exec there).
  std::function<void(QMenu& menu, const QPoint& global)> execMenu;

  void OnCommand(int command);
  void OnAdd();
  void OnEdit();
  void OnRemove();
  void OnTest();
  // The right-click menu: Add, Edit and Remove over a row, Add alone
  // elsewhere. The caller owns the menu.
  QMenu* MakeContextMenu(bool onRow);
  void LoadFormulaList();
  bool SaveFormulaList();
  std::vector<CNamedSpreadFormula> Rows() const;

  QTreeWidget* List() const { return m_pList; }
  QLineEdit* NameEdit() const { return m_pName; }
  QLineEdit* FormulaEdit() const { return m_pFormula; }
  QPushButton* TestButton() const { return m_pTest; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void OnRowClicked(QTreeWidgetItem* item);
  void OnContextMenu(const QPoint& pos);
  void AddRow(const CNamedSpreadFormula& row);
  void SizeColumns();
  int RunEdit(CFormulaEditDlg& dlg);

  CRegistryStore& m_store;
  CSpreadFormula m_formula;  // for the test button
  QTreeWidget* m_pList = nullptr;
  QLineEdit* m_pName = nullptr;
  QLineEdit* m_pFormula = nullptr;
  QPushButton* m_pTest = nullptr;
};

// Opens the Formula Spread dialog on `name` and `formula`; on OK they take
// the dialog's choice and true is returned. `store` as for the dialog.
bool RunFormulaSpreadDialog(QWidget* parent, std::string& name, std::string& formula, CRegistryStore* store = nullptr);
