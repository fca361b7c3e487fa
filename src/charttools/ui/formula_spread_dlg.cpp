/*
 * Lets the user manage a stored list of named spread formulas and pick one for the caller. The
 * tree widget holds the working list: Add, Edit and Remove change its rows and save the whole list
 * straight away, so Cancel does not take those changes back. Add and Edit run CFormulaEditDlg,
 * whose OnOK tests the formula before it accepts. A click on a row copies it to the two edits, and
 * RunFormulaSpreadDialog hands their text to the caller only after OK.
 */
#include "charttools/ui/formula_spread_dlg.h"

#include <QtGui/QCursor>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <memory>

#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"

namespace {

// Trims after the conversion to bytes, so the length that OnOK compares with the limit counts
// bytes, not QChars.
std::string TrimmedBytes(const QLineEdit* edit) { return std::string(Trim(UiBytes(edit->text()))); }

QLabel* Label(int id, const char* suffix, QWidget* parent) {
  return new QLabel(ResText(id) + QString::fromLatin1(suffix), parent);
}

// Wires only Cancel. Each dialog connects `accepted` itself, because one has checks to run before
// closing and the other closes directly.
QDialogButtonBox* OkCancel(QDialog* dlg) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
  return buttons;
}

void Say(QWidget* parent, const std::string& text, EPromptIcon icon = EPromptIcon::kWarning) {
  GetPromptService().ShowMessage(parent, UiText(text), icon);
}

}  // namespace

// ---- Formula Edit ----

CFormulaEditDlg::CFormulaEditDlg(const QString& caption, const std::string& name, const std::string& formula,
                                 QWidget* parent)
    : QDialog(parent) {
  RegisterSpreadStrings();
  setObjectName(QStringLiteral("FormulaEditDlg"));
  setWindowTitle(caption);
  auto* grid = new QGridLayout(this);
  m_pName = new QLineEdit(UiText(name), this);
  m_pFormula = new QLineEdit(UiText(formula), this);
  m_pFormula->setMinimumWidth(320);
  grid->addWidget(Label(IDS_SPREAD_NAME, ":", this), 0, 0);
  grid->addWidget(m_pName, 0, 1);
  grid->addWidget(Label(IDS_SPREAD_FORMULA, ":", this), 1, 0);
  grid->addWidget(m_pFormula, 1, 1);
  QDialogButtonBox* buttons = OkCancel(this);
  // Goes to OnOK rather than accept, so the dialog stays open with its texts intact while a check
  // fails.
  connect(buttons, &QDialogButtonBox::accepted, this, &CFormulaEditDlg::OnOK);
  grid->addWidget(buttons, 2, 0, 1, 2);
}

std::string CFormulaEditDlg::GetName() const { return TrimmedBytes(m_pName); }
std::string CFormulaEditDlg::GetFormula() const { return TrimmedBytes(m_pFormula); }

void CFormulaEditDlg::OnOK() {
  // GetName trims, so a name made only of spaces counts as empty.
  if (GetName().empty()) {
    Say(this, LoadResString(IDS_SPREAD_NAME_EMPTY));
    return;
  }
  const std::string formula = GetFormula();
  // The list keeps formulas of at most 1,023 characters; a longer one
  // would be lost on saving.
  if (formula.size() > CSpreadFormulaList::kMaxFormula) {
    Say(this, LoadResString(IDS_SPREAD_FORMULA_TOO_LONG));
    return;
  }
  // A fresh formula each time, so the legs of an earlier test do not
  // count as symbols of this one.
  CSpreadFormula test;
  const std::string verdict = test.Check(formula);
  // Check answers with text rather than a flag. A verdict that contains the IDS_SPREAD_OK string
  // is a pass; any other is shown to the user as the reason.
  if (verdict.find(LoadResString(IDS_SPREAD_OK)) == std::string::npos) {
    Say(this, verdict);
    return;
  }
  // A passing verdict is not enough on its own. The count belongs to the object Check has just run
  // on, so this test has to follow it.
  if (test.GetSymbolCount() < 1) {
    Say(this, LoadResString(IDS_SPREAD_NEED_SYMBOL));
    return;
  }
  accept();
}

// ---- Formula Spread ----

CFormulaSpreadDlg::CFormulaSpreadDlg(const std::string& name, const std::string& formula, CRegistryStore* store,
                                     QWidget* parent)
    : QDialog(parent), m_store(store ? *store : GetRegistry()) {
  // m_store is a reference, so a store passed in must outlive the dialog.
  setObjectName(QStringLiteral("FormulaSpreadDlg"));
  setWindowTitle(ResText(IDS_SPREAD_FORMULA_SPREAD));
  auto* layout = new QVBoxLayout(this);
  for (int id : {IDS_SPREAD_HELP_1, IDS_SPREAD_HELP_2}) {
    QLabel* help = Label(id, "", this);
    help->setWordWrap(true);
    layout->addWidget(help);
  }
  m_pList = new QTreeWidget(this);
  m_pList->setObjectName(QStringLiteral("FormulaList"));
  m_pList->setColumnCount(2);
  m_pList->setHeaderLabels({ResText(IDS_SPREAD_NAME), ResText(IDS_SPREAD_FORMULA)});
  m_pList->setRootIsDecorated(false);
  m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
  // With this policy Qt emits customContextMenuRequested, which the connection below needs.
  m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
  m_pList->setMinimumSize(420, 180);
  // itemClicked comes from mouse clicks only, so loading the list or changing the current row in
  // code leaves the edits alone.
  connect(m_pList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnRowClicked(item); });
  connect(m_pList, &QWidget::customContextMenuRequested, this, &CFormulaSpreadDlg::OnContextMenu);
  layout->addWidget(m_pList);

  auto* grid = new QGridLayout;
  m_pName = new QLineEdit(this);
  m_pFormula = new QLineEdit(this);
  grid->addWidget(Label(IDS_SPREAD_NAME, ":", this), 0, 0);
  grid->addWidget(m_pName, 0, 1);
  grid->addWidget(Label(IDS_SPREAD_FORMULA, ":", this), 1, 0);
  grid->addWidget(m_pFormula, 1, 1);
  m_pTest = new QPushButton(ResText(IDS_SPREAD_TEST), this);
  // The test button is kept for the command but not offered.
  m_pTest->setVisible(false);
  m_pTest->setEnabled(false);
  connect(m_pTest, &QPushButton::clicked, this, &CFormulaSpreadDlg::OnTest);
  grid->addWidget(m_pTest, 1, 2);
  layout->addLayout(grid);
  QDialogButtonBox* buttons = OkCancel(this);
  // OK closes without running Check; the caller receives whatever the edits hold, trimmed.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);

  LoadFormulaList();
  m_pName->setText(UiText(name));
  m_pFormula->setText(UiText(formula));
  SizeColumns();
}

std::string CFormulaSpreadDlg::GetName() const { return TrimmedBytes(m_pName); }
std::string CFormulaSpreadDlg::GetFormula() const { return TrimmedBytes(m_pFormula); }

void CFormulaSpreadDlg::SizeColumns() {
  // The list's own width: its viewport is laid out only once it shows.
  const int quarter = (m_pList->width() - 2 * m_pList->frameWidth()) / 4;
  // For a list 420 wide with a frame of 1, quarter is (420 - 2) / 4 = 104, which gives columns of
  // 102 and 310. The lower bounds keep both columns usable when the list is very narrow.
  m_pList->setColumnWidth(0, std::max(quarter - 2, 40));
  m_pList->setColumnWidth(1, std::max(quarter * 3 - 2, 80));
}

void CFormulaSpreadDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  SizeColumns();
}

void CFormulaSpreadDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The constructor sized the columns before the layout had placed the list, so the widths are
  // worked out again now.
  SizeColumns();
}

void CFormulaSpreadDlg::AddRow(const CNamedSpreadFormula& row) {
  // Constructing the item with the tree as parent appends it as the last row and makes the tree
  // its owner.
  auto* item = new QTreeWidgetItem(m_pList);
  item->setText(0, UiText(row.name));
  item->setText(1, UiText(row.formula));
}

// The tree is the dialog's only copy of the list, so saving and the duplicate check in OnAdd both
// read the rows back from it, in display order.
std::vector<CNamedSpreadFormula> CFormulaSpreadDlg::Rows() const {
  std::vector<CNamedSpreadFormula> rows;
  for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = m_pList->topLevelItem(i);
    rows.push_back({UiBytes(item->text(0)), UiBytes(item->text(1))});
  }
  return rows;
}

void CFormulaSpreadDlg::LoadFormulaList() {
  // Rows on screen are dropped in favour of those in the store, so anything not yet saved is lost
  // here.
  m_pList->clear();
  for (const CNamedSpreadFormula& row : CSpreadFormulaList::Load(m_store)) AddRow(row);
}

bool CFormulaSpreadDlg::SaveFormulaList() {
  std::string error;
  if (CSpreadFormulaList::Save(m_store, Rows(), error)) return true;
  // The failure is reported but the rows on screen are not rolled back here.
  Say(this, LoadResString(IDS_SPREAD_SAVE_FAILED) + "\n" + error, EPromptIcon::kError);
  return false;
}

void CFormulaSpreadDlg::OnRowClicked(QTreeWidgetItem* item) {
  if (!item) return;
  m_pName->setText(item->text(0));
  m_pFormula->setText(item->text(1));
}

QMenu* CFormulaSpreadDlg::MakeContextMenu(bool onRow) {
  auto* menu = new QMenu(this);
  const int items[] = {kCmdAdd, kCmdEdit, kCmdRemove};
  for (int command : items) {
    if (!onRow && command != kCmdAdd) continue;
    // The command number doubles as the string id of its text. It is also kept as the action's
    // data, so code given the menu through execMenu can identify an action without its caption.
    QAction* action = menu->addAction(ResText(command));
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
  }
  return menu;
}

void CFormulaSpreadDlg::OnContextMenu(const QPoint& pos) {
  QTreeWidgetItem* item = m_pList->itemAt(pos);
  // OnEdit and OnRemove work on the current item, so the row under the pointer has to become
  // current before the menu opens.
  if (item) m_pList->setCurrentItem(item);
  // Deletes the menu when this method ends; as a mere child of the dialog, one menu per
  // right-click would pile up until the dialog closed.
  std::unique_ptr<QMenu> menu(MakeContextMenu(item != nullptr));
  const QPoint global = m_pList->viewport()->mapToGlobal(pos);
  if (execMenu)
    execMenu(*menu, global);
  else
    menu->exec(global);
}

void CFormulaSpreadDlg::OnCommand(int command) {
  switch (command) {
    case kCmdAdd: OnAdd(); break;
    case kCmdEdit: OnEdit(); break;
    case kCmdRemove: OnRemove(); break;
    case kCmdTest: OnTest(); break;
    default: break;
  }
}

int CFormulaSpreadDlg::RunEdit(CFormulaEditDlg& dlg) { return runEdit ? runEdit(dlg) : dlg.exec(); }

void CFormulaSpreadDlg::OnAdd() {
  // Starts from the texts in the main edits, so a clicked row can serve as the template for a new
  // one.
  CFormulaEditDlg dlg(ResText(IDS_SPREAD_FORMULA_ADD), GetName(), GetFormula(), this);
  if (RunEdit(dlg) != QDialog::Accepted) return;
  const CNamedSpreadFormula row{dlg.GetName(), dlg.GetFormula()};
  // The runEdit hook can return Accepted without OnOK having run, so an empty formula is still
  // possible here.
  if (row.formula.empty()) return;
  const bool exists = CSpreadFormulaList::Find(Rows(), row.name) >= 0;
  // Answering no leaves both the list and the store untouched.
  if (exists && !GetPromptService().AskYesNo(this, windowTitle(), ResText(IDS_SPREAD_NAME_EXISTS))) return;
  AddRow(row);
  SaveFormulaList();
  // One row a name again, the new formula winning.
  if (exists) LoadFormulaList();
}

void CFormulaSpreadDlg::OnEdit() {
  QTreeWidgetItem* item = m_pList->currentItem();
  // An item can be current without being selected; only a visibly selected row is edited.
  if (!item || !item->isSelected()) return;
  CFormulaEditDlg dlg(ResText(IDS_SPREAD_FORMULA_EDIT), UiBytes(item->text(0)), UiBytes(item->text(1)), this);
  if (RunEdit(dlg) != QDialog::Accepted) return;
  item->setText(0, UiText(dlg.GetName()));
  item->setText(1, UiText(dlg.GetFormula()));
  SaveFormulaList();
}

void CFormulaSpreadDlg::OnRemove() {
  QTreeWidgetItem* item = m_pList->currentItem();
  if (!item || !item->isSelected()) return;
  // Deleting a QTreeWidgetItem also takes it out of its tree. That has to happen before the save,
  // which reads the remaining rows from the tree.
  delete item;
  SaveFormulaList();
}

// Shows the verdict whether it is good or bad, and changes neither the list nor the edits.
void CFormulaSpreadDlg::OnTest() { Say(this, m_formula.Check(GetFormula()), EPromptIcon::kInformation); }

bool RunFormulaSpreadDialog(QWidget* parent, std::string& name, std::string& formula, CRegistryStore* store) {
  CFormulaSpreadDlg dlg(name, formula, store, parent);
  // On Cancel the caller's name and formula stay as they were.
  if (dlg.exec() != QDialog::Accepted) return false;
  name = dlg.GetName();
  formula = dlg.GetFormula();
  return true;
}
