/*
 * Edits the techniques of a library: the tree picks one, LoadSelected fills the fields from it,
 * and SaveCurrent checks the fields and writes them back. m_current ties the fields to the
 * library; while it is null, a save adds a new technique. Deleting only takes a technique out of
 * the tree and notes it in m_deleted; the library gives it up when the dialog is destroyed, so
 * code that walks the library must skip the noted ones. Import, export and samples work on whole
 * techniques, and two small dialogs at the end ask for the export's password and show the samples.
 */
#include "formula/ui/tech_editor_dlg.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QTextCursor>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <utility>

#include "formula/tech_errors.h"
#include "formula/tech_file.h"
#include "formula/tech_formula.h"
#include "formula/tech_highlighter.h"
#include "formula/tech_samples.h"
#include "formula/ui/formula_box.h"
#include "formula/ui/te_password_dlg.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"

namespace {

constexpr COLORREF kKeywordColor = 0xFF0000;  // blue
// Technique items keep their CTechnique pointer under this role. Group items have none, which is
// how TechniqueOf tells the two apart.
constexpr int kTechniqueRole = Qt::UserRole + 1;
// The order must be that of the cell columns, and the ids must follow one another without gaps,
// because ParamCell finds a column as id minus kIdParamName.
constexpr int kColumnIds[4] = {CTechEditorDlg::kIdParamName, CTechEditorDlg::kIdParamMin, CTechEditorDlg::kIdParamMax,
                               CTechEditorDlg::kIdParamDefault};
const char* const kFileFilters[] = {"Technique Files (*.tn)", "All Files (*.*)"};

std::string Trim(std::string text) {
  // Line ends count as blank, so a formula box that holds nothing but empty lines is seen as
  // empty.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  size_t k = 0;
  while (k < text.size() && blank(text[k])) ++k;
  return text.substr(k);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The cast matters: std::toupper is undefined for a negative char, and bytes from 0x80
           // up are negative where char is signed.
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A parameter value as the file keeps it: two decimals, without trailing
// zeros ("20", "1.25", "2.5").
QString FormatParam(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", value);
  std::string text = buf;
  // The zeros are cut only behind a decimal point, where the loop must stop: "100.00" becomes
  // "100." and then "100", never "1".
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // A tiny negative value rounds to minus zero: -0.001 prints as "-0.00" and is cut to "-0".
  if (text == "-0") text = "0";
  return QString::fromLatin1(text.c_str());
}

QString Format(const QString& pattern, const std::string& name) {
  return QString(pattern).replace(QStringLiteral("%s"), UiText(name));
}

CTechnique* TechniqueOf(const QTreeWidgetItem* item) {
  // Gives null for a null item as well as for a group, so callers can pass the tree's current item
  // unchecked.
  return item ? static_cast<CTechnique*>(item->data(0, kTechniqueRole).value<void*>()) : nullptr;
}

QString OtherGroup() { return TwinText("Other", "其它"); }

// A technique file to read or write, offered in the program folder; empty
// when cancelled.
QString AskTechniqueFile(QWidget* parent, CFileQuestion::Kind kind) {
  CFileQuestion question;
  question.kind = kind;
  question.folder = QString::fromStdString(GetProgramFolder().string());
  question.fileName = QStringLiteral("*.tn");
  for (const char* f : kFileFilters) question.filters << QString::fromLatin1(f);
  question.defaultSuffix = QStringLiteral("tn");
  const QStringList files = GetPromptService().AskFiles(parent, question);
  return files.isEmpty() ? QString() : files.front();
}

// Whether an entry replaces the technique of its name.
bool AskOverride(QWidget* parent, const std::string& name) {
  return GetPromptService().AskYesNo(parent, TwinText("Waring", "警告"),
                                     Format(TwinText("Override %s ?", "覆蓋 %s ?"), name));
}

}  // namespace

// ---- opening ----

CTechEditorDlg::CTechEditorDlg(const std::string& initialName, QWidget* parent, CTechLibrary* library)
    : QDialog(parent), m_library(library ? *library : GetTechLibrary()) {
  setObjectName(QStringLiteral("CTechEditorDlg"));
  setWindowTitle(TwinText("Custom Study Editor", "自定義指標編輯器"));
  // The controls must exist first, since OnInitDialog fills them and looks them up.
  BuildControls();
  OnInitDialog(initialName);
}

CTechEditorDlg::~CTechEditorDlg() {
  // The delayed half of OnDelete. Until here the library keeps the techniques, so pointers to them
  // stay valid while the dialog is open.
  for (CTechnique* t : m_deleted) m_library.RemoveTechnique(t);
}

void CTechEditorDlg::BuildControls() {
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(TwinText("Study List", "指標列表"), this));
  m_tree = new QTreeWidget(this);
  m_tree->setObjectName(QStringLiteral("tree"));
  m_tree->setHeaderHidden(true);
  m_tree->setFixedWidth(200);
  left->addWidget(m_tree);
  outer->addLayout(left);

  auto* middle = new QVBoxLayout;
  auto* buttons = new QHBoxLayout;
  const std::pair<int, QString> buttonTexts[] = {
      {kIdNew, TwinText("New", "新建")},          {kIdSave, TwinText("Save", "保存")},
      {kIdDelete, TwinText("Delete", "刪除")},    {kIdSample, TwinText("Sample", "示例")},
      {kIdImport, TwinText("Import", "導入")},    {kIdExport, TwinText("Export", "導出")},
      {kIdFunction, TwinText("Function", "函數")}};
  for (const auto& [id, text] : buttonTexts) {
    auto* b = new QPushButton(text, this);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in one of the line
    // edits would then press one of them.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    m_buttons.emplace_back(id, b);
  }
  buttons->addStretch(1);
  middle->addLayout(buttons);

  auto* fields = new QGridLayout;
  m_name = new QLineEdit(this);
  MakeUpperCaseInput(m_name);
  m_group = new QComboBox(this);
  m_group->setEditable(true);
  // Enter in the box does not add the typed group to the list; LoadSelected refills the list from
  // m_groups.
  m_group->setInsertPolicy(QComboBox::NoInsert);
  m_placement = new QComboBox(this);
  m_passwordCheck = new QCheckBox(TwinText("Password", "密碼"), this);
  m_password = new QLineEdit(this);
  m_password->setEchoMode(QLineEdit::Password);
  m_description = new QLineEdit(this);
  fields->addWidget(new QLabel(TwinText("Study Name", "指標名稱"), this), 0, 0);
  fields->addWidget(m_name, 0, 1);
  fields->addWidget(new QLabel(TwinText("Group", "分組"), this), 1, 0);
  fields->addWidget(m_group, 1, 1);
  fields->addWidget(new QLabel(TwinText("Placement", "放置位置"), this), 2, 0);
  fields->addWidget(m_placement, 2, 1);
  fields->addWidget(m_passwordCheck, 2, 2);
  fields->addWidget(m_password, 2, 3);
  fields->addWidget(new QLabel(TwinText("Description", "詳細描述"), this), 3, 0);
  fields->addWidget(m_description, 3, 1, 1, 3);
  middle->addLayout(fields);

  m_tabs = new QTabWidget(this);
  const char* const tabEnglish[] = {"Param1-4", "Param5-8", "Param9-12", "Param13-16"};
  const char* const tabChinese[] = {"參數1-4", "參數5-8", "參數9-12", "參數13-16"};
  for (int page = 0; page < 4; ++page) {
    auto* w = new QWidget(m_tabs);
    auto* grid = new QGridLayout(w);
    grid->addWidget(new QLabel(TwinText("Name", "變量名"), w), 0, 1);
    grid->addWidget(new QLabel(TwinText("Min", "最小值"), w), 0, 2);
    grid->addWidget(new QLabel(TwinText("Max", "最大值"), w), 0, 3);
    grid->addWidget(new QLabel(TwinText("Default", "缺省值"), w), 0, 4);
    for (int row = 0; row < 4; ++row) {
      // Rows are numbered through all pages from 0: page 2, row 1 is parameter 9, labelled 10.
      const int param = page * 4 + row;
      grid->addWidget(new QLabel(QString::number(param + 1), w), row + 1, 0);
      for (int col = 0; col < 4; ++col) {
        auto* cell = new QLineEdit(w);
        MakeUpperCaseInput(cell);
        cell->setObjectName(QStringLiteral("param%1_%2").arg(param).arg(kColumnIds[col]));
        m_cells[static_cast<size_t>(param)][static_cast<size_t>(col)] = cell;
        grid->addWidget(cell, row + 1, col + 1);
      }
    }
    m_tabs->addTab(w, TwinText(tabEnglish[page], tabChinese[page]));
  }
  middle->addWidget(m_tabs);

  m_formula = new QPlainTextEdit(this);
  m_formula->setObjectName(QStringLiteral("formula"));
  m_formula->setLineWrapMode(QPlainTextEdit::NoWrap);
  MakeUpperCaseInput(m_formula);
  middle->addWidget(m_formula, 1);
  auto* test = new QPushButton(TwinText("Test formula", "測試公式"), this);
  test->setAutoDefault(false);
  m_buttons.emplace_back(kIdTest, test);
  middle->addWidget(test, 0, Qt::AlignHCenter);
  m_message = new QPlainTextEdit(this);
  m_message->setReadOnly(true);
  m_message->setFixedHeight(60);
  middle->addWidget(m_message);
  outer->addLayout(middle, 1);

  auto* right = new QVBoxLayout;
  auto* functionsLabel = new QLabel(TwinText("Function List", "函數列表"), this);
  right->addWidget(functionsLabel);
  m_functions = new QListWidget(this);
  m_functions->setSortingEnabled(true);
  m_functions->setFixedWidth(kFunctionListWidth);
  right->addWidget(m_functions);
  auto* rightBox = new QWidget(this);
  rightBox->setObjectName(QStringLiteral("functionPanel"));
  rightBox->setLayout(right);
  outer->addWidget(rightBox);
  resize(900, 640);

  // Button() gives null for an id that is not in m_buttons, so all buttons, the Test button
  // included, must be registered before this point.
  connect(Button(kIdNew), &QPushButton::clicked, this, &CTechEditorDlg::OnNew);
  connect(Button(kIdSave), &QPushButton::clicked, this, &CTechEditorDlg::OnSave);
  connect(Button(kIdDelete), &QPushButton::clicked, this, &CTechEditorDlg::OnDelete);
  connect(Button(kIdSample), &QPushButton::clicked, this, &CTechEditorDlg::OnSample);
  connect(Button(kIdImport), &QPushButton::clicked, this, &CTechEditorDlg::OnImport);
  connect(Button(kIdExport), &QPushButton::clicked, this, &CTechEditorDlg::OnExport);
  connect(Button(kIdFunction), &QPushButton::clicked, this, &CTechEditorDlg::OnFunctionButton);
  connect(Button(kIdTest), &QPushButton::clicked, this, &CTechEditorDlg::OnTestFormula);
  // `clicked` comes only from the user. Code that calls setChecked, as LoadSelected and OnNew do,
  // has to enable or disable the password field itself.
  connect(m_passwordCheck, &QCheckBox::clicked, this, &CTechEditorDlg::OnPasswordCheck);
  connect(m_formula, &QPlainTextEdit::textChanged, this, &CTechEditorDlg::OnFormulaChange);
  connect(m_functions, &QListWidget::currentRowChanged, this, [this] { OnFunctionSelChange(); });
  connect(m_functions, &QListWidget::itemDoubleClicked, this, [this] { OnFunctionDblClk(); });
  connect(m_tree, &QTreeWidget::itemChanged, this, &CTechEditorDlg::OnItemChanged);
  connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnTreeClick(item); });
  connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OnTreeDblClk(item); });
  // OnInitDialog starts the timer only when the tree is empty, so the offer of samples comes at
  // most once, a second after opening.
  m_timer.setSingleShot(true);
  m_timer.setInterval(1000);
  connect(&m_timer, &QTimer::timeout, this, &CTechEditorDlg::OnTimer);
}

void CTechEditorDlg::OnInitDialog(const std::string& initialName) {
  // The function list is hidden until the Function button shows it.
  m_functionsShown = false;
  // Found by the object name given in BuildControls; the two strings must stay the same.
  findChild<QWidget*>(QStringLiteral("functionPanel"))->setVisible(false);
  m_password->setEnabled(false);
  QFont courier(QStringLiteral("Courier New"));
  courier.setStyleHint(QFont::TypeWriter);
  courier.setPixelSize(15);
  m_formula->setFont(courier);
  m_functions->setFont(courier);
  const QString main = ResText(12351);
  const QString secondary = ResText(12352);
  // The order is fixed: loading, saving and IsModified take index 0 for the main chart and 1 for
  // the secondary one.
  m_placement->addItem(main.isEmpty() ? QStringLiteral("Main Chart") : main);
  m_placement->addItem(secondary.isEmpty() ? QStringLiteral("Secondary Chart") : secondary);
  m_placement->setCurrentIndex(0);
  // The list has a comma after each name, as in "A,B,", so the technique names can be appended
  // straight after the functions. The sample viewer gets the same list.
  m_keywords = FillFunctionList();
  RebuildTree();
  for (const std::string& name : [&] {
         std::vector<std::string> names;
         m_library.GetTechniqueNames(names);
         return names;
       }())
    m_keywords += name + ",";
  m_highlighter = std::make_unique<CFormulaHighlighter>();
  m_highlighter->ClearKeywords();
  m_highlighter->AddKeywords(m_keywords, kKeywordColor, 0);
  m_tabs->setCurrentIndex(0);
  Button(kIdDelete)->setEnabled(false);
  Button(kIdExport)->setEnabled(false);
  if (!initialName.empty()) {
    // A name that is not in the tree gives a null item; LoadSelected then finds no technique and
    // the fields stay empty.
    m_tree->setCurrentItem(FindTreeItem(initialName));
    LoadSelected();
  }
  if (m_tree->topLevelItemCount() == 0) m_timer.start();
}

std::string CTechEditorDlg::FillFunctionList() {
  m_functions->clear();
  std::vector<std::string> names;
  m_library.GetFunctionNames(names);
  std::string text;
  for (const std::string& name : names) {
    text += name + ",";
    auto* item = new QListWidgetItem(UiText(name), m_functions);
    // The list sorts its rows, so a row number says nothing about the order of `names`. Each item
    // therefore carries its function; the const is cast away only to fit a void pointer and is put
    // back on reading.
    item->setData(Qt::UserRole,
                  QVariant::fromValue(static_cast<void*>(const_cast<CTechFunction*>(m_library.FindFunction(name)))));
  }
  return text;
}

// ---- the tree ----

void CTechEditorDlg::RebuildTree() {
  // Giving an item its check state emits itemChanged, which would run OnItemChanged on a
  // half-built tree. The former state is put back rather than plain false, so the nested
  // InsertTreeItem calls do not lift the block early.
  const bool blocked = m_tree->blockSignals(true);
  m_tree->clear();
  m_groups.clear();
  std::vector<std::string> names;
  m_library.GetTechniqueNames(names);
  for (const std::string& name : names) {
    CTechnique* t = m_library.FindTechnique(name);
    // Techniques deleted in this session are still in the library and would otherwise come back
    // with the next rebuild.
    if (!t || std::find(m_deleted.begin(), m_deleted.end(), t) != m_deleted.end()) continue;
    InsertTreeItem(t);
  }
  m_tree->expandAll();
  m_tree->blockSignals(blocked);
}

void CTechEditorDlg::InsertTreeItem(CTechnique* technique) {
  const bool blocked = m_tree->blockSignals(true);
  // Written into the technique itself, so that its group and the branch it hangs under agree;
  // IsModified later compares the group box with this field.
  if (technique->m_strGroup.empty()) technique->m_strGroup = UiBytes(OtherGroup());
  m_groups.insert(technique->m_strGroup);
  // Case is ignored, so "Trend" and "TREND" share one branch, labelled with the spelling that came
  // first.
  QTreeWidgetItem* group = FindGroupItem(technique->m_strGroup);
  if (!group) {
    group = new QTreeWidgetItem(m_tree, QStringList(UiText(technique->m_strGroup)));
    group->setFlags(group->flags() | Qt::ItemIsUserCheckable);
    group->setCheckState(0, Qt::Unchecked);
  }
  auto* item = new QTreeWidgetItem(group, QStringList(UiText(technique->GetName())));
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  // Qt draws a check box only once the item has a check state, so the flag alone is not enough.
  item->setCheckState(0, Qt::Unchecked);
  item->setData(0, kTechniqueRole, QVariant::fromValue(static_cast<void*>(technique)));
  group->setExpanded(true);
  m_tree->blockSignals(blocked);
}

QTreeWidgetItem* CTechEditorDlg::FindTreeItem(const std::string& name) const {
  for (int g = 0; g < m_tree->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = m_tree->topLevelItem(g);
    for (int k = 0; k < group->childCount(); ++k) {
      QTreeWidgetItem* item = group->child(k);
      const CTechnique* t = TechniqueOf(item);
      // The shown text is compared, without regard to case. A technique deleted in this session is
      // not found, though the library still has it, so null does not mean that the name is free.
      if (t && EqualNoCase(UiBytes(item->text(0)), name)) return item;
    }
  }
  return nullptr;
}

QTreeWidgetItem* CTechEditorDlg::FindGroupItem(const std::string& group) const {
  for (int g = 0; g < m_tree->topLevelItemCount(); ++g) {
    QTreeWidgetItem* item = m_tree->topLevelItem(g);
    if (EqualNoCase(UiBytes(item->text(0)), group)) return item;
  }
  return nullptr;
}

std::vector<CTechnique*> CTechEditorDlg::CollectChecked() const {
  std::vector<CTechnique*> out;
  for (int g = 0; g < m_tree->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = m_tree->topLevelItem(g);
    // A checked group stands for all its techniques, whatever their own boxes say. The result
    // follows the order of the tree and is what Delete and Export work on.
    const bool all = group->checkState(0) == Qt::Checked;
    for (int k = 0; k < group->childCount(); ++k) {
      QTreeWidgetItem* item = group->child(k);
      if ((all || item->checkState(0) == Qt::Checked) && TechniqueOf(item)) out.push_back(TechniqueOf(item));
    }
  }
  return out;
}

void CTechEditorDlg::OnItemChanged(QTreeWidgetItem* item) {
  // Each setCheckState below emits itemChanged again and would come back here; m_checking cuts
  // that off, so one click is handled once, from the item the user touched.
  if (m_checking || !item) return;
  m_checking = true;
  // The click that toggled the box is reported after this change; OnTreeClick reads the flag to
  // leave the fields alone.
  m_checkToggled = true;
  const Qt::CheckState state = item->checkState(0);
  m_tree->setCurrentItem(item);
  // The items below take the new state; a parent is checked when all its
  // children are, and unchecked with any of them.
  for (int k = 0; k < item->childCount(); ++k) item->child(k)->setCheckState(0, state);
  if (QTreeWidgetItem* parent = item->parent()) {
    bool all = true;
    // In a group of three with two checked, checking the third checks the group. Unchecking one
    // then unchecks the group, while the other two stay checked.
    for (int k = 0; k < parent->childCount(); ++k) all = all && parent->child(k)->checkState(0) == Qt::Checked;
    if (state == Qt::Unchecked)
      parent->setCheckState(0, Qt::Unchecked);
    else if (all)
      parent->setCheckState(0, Qt::Checked);
  }
  m_checking = false;
  UpdateDeleteExport();
}

void CTechEditorDlg::UpdateDeleteExport() {
  const bool any = !CollectChecked().empty();
  Button(kIdDelete)->setEnabled(any);
  Button(kIdExport)->setEnabled(any);
}

void CTechEditorDlg::OnTreeClick(QTreeWidgetItem* item) {
  // A click on the check box only checks.
  if (std::exchange(m_checkToggled, false) || !item) return;
  QTreeWidgetItem* previous = m_current ? FindTreeItem(m_current->GetName()) : nullptr;
  m_tree->setCurrentItem(item);
  // A group has no technique and merely becomes current. The technique already in the fields is
  // not loaded again, so a click on it keeps unsaved edits.
  CTechnique* t = TechniqueOf(item);
  if (t && t != m_current && !LoadSelected()) m_tree->setCurrentItem(previous);
}

void CTechEditorDlg::OnTreeDblClk(QTreeWidgetItem* item) {
  if (item && TechniqueOf(item) && TechniqueOf(item) != m_current) LoadSelected();
}

// ---- loading and saving ----

bool CTechEditorDlg::LoadSelected() {
  m_tabs->setCurrentIndex(0);
  if (IsModified()) {
    const QString text = TwinText("Save current study ", "保存當前指標 ") + UiText(Name()) + QStringLiteral("?");
    // "No" goes on and drops the edits. "Yes" with a save that fails stops here, leaving the
    // fields and the message of the failed check in place.
    if (GetPromptService().AskYesNo(this, windowTitle(), text) && !SaveCurrent()) return false;
  }
  // Read only after the save, which deletes the tree item of m_current and makes a new one.
  CTechnique* t = TechniqueOf(m_tree->currentItem());
  if (!t) return false;
  // Asked before m_current or any field changes, so a wrong or cancelled password shows nothing of
  // the locked technique.
  if (!t->m_strPassword.empty() && !CTEPasswordDlg::Ask(t->m_strPassword, this)) return false;
  m_current = t;
  m_name->setText(UiText(t->GetName()));
  m_description->setText(UiText(t->GetDescription()));
  m_password->setText(UiText(t->GetPassword()));
  m_passwordCheck->setChecked(!t->m_strPassword.empty());
  m_password->setEnabled(!t->m_strPassword.empty());
  m_placement->setCurrentIndex(t->m_nPlacement == kTechPlacementSecondary ? 1 : 0);
  m_group->clear();
  for (const std::string& g : m_groups) m_group->addItem(UiText(g));
  // Must follow the refill: the first item added to an empty combo box becomes current and sets
  // the edit text.
  m_group->setEditText(UiText(t->GetGroup()));
  for (int i = 0; i < kParamRows; ++i) {
    // Rows beyond the technique's own parameters are emptied, so nothing of the technique shown
    // before is left in them.
    const bool has = static_cast<size_t>(i) < t->m_params.size();
    const CTechParameter* p = has ? &t->m_params[static_cast<size_t>(i)] : nullptr;
    SetParamCell(i, kIdParamName, p ? UiText(p->m_strName) : QString());
    SetParamCell(i, kIdParamMin, p ? FormatParam(p->m_dMin) : QString());
    SetParamCell(i, kIdParamMax, p ? FormatParam(p->m_dMax) : QString());
    SetParamCell(i, kIdParamDefault, p ? FormatParam(p->m_dDefault) : QString());
  }
  SetFormulaBoxBytes(*m_formula, t->GetFormula());
  // Comes after all fields are filled, so that loading does not count as an edit.
  ClearModified();
  return true;
}

bool CTechEditorDlg::IsModified() {
  if (m_name->isModified() || m_formula->document()->isModified() || m_description->isModified()) return true;
  // With no technique loaded there is nothing to compare with, and the three edit flags alone
  // decide.
  if (!m_current) return false;
  const std::string stored = m_current->m_strPassword;
  const bool flag = m_passwordCheck->isChecked();
  // With no stored password, a ticked box counts as a change only once something is typed. With a
  // stored one, unticking the box or typing anything else is a change.
  if (stored.empty() ? (flag && !Password().empty()) : (!flag || Password() != stored)) return true;
  if (m_placement->currentIndex() != (m_current->m_nPlacement == kTechPlacementSecondary ? 1 : 0)) return true;
  return Group() != m_current->m_strGroup;
}

void CTechEditorDlg::ClearModified() {
  m_name->setModified(false);
  m_formula->document()->setModified(false);
  m_description->setModified(false);
}

bool CTechEditorDlg::SaveCurrent() {
  std::vector<CTechParameter> params;
  // All checks, the formula's included, run before the library is touched, so a refused save
  // changes nothing there.
  if (!CollectParameters(params)) return false;
  const std::string name = Trim(Name());
  if (m_current) {
    // Filed under its new name, so the library and the chart's menu find
    // it by that name.
    if (!m_library.RenameTechnique(m_current, name)) {
      ShowMessage(QStringLiteral("Name has been used, please rename !"));
      return false;
    }
    // Looked up by pointer, because the item still shows the old name. It is deleted and
    // InsertTreeItem makes a new one, since the group may have changed along with the name.
    if (QTreeWidgetItem* old = [&]() -> QTreeWidgetItem* {
          for (int g = 0; g < m_tree->topLevelItemCount(); ++g)
            for (int k = 0; k < m_tree->topLevelItem(g)->childCount(); ++k)
              if (TechniqueOf(m_tree->topLevelItem(g)->child(k)) == m_current) return m_tree->topLevelItem(g)->child(k);
          return nullptr;
        }())
      delete old;
  } else {
    auto fresh = std::make_unique<CTechnique>(name, "", "", "");
    // Taken beforehand, because AddTechnique is handed the owning pointer and may leave it empty.
    CTechnique* raw = fresh.get();
    if (!m_library.AddTechnique(fresh)) {
      ShowMessage(QStringLiteral("Name has been used, please rename !"));
      return false;
    }
    m_current = raw;
  }
  // Nothing from here on can refuse the save, so the technique is never left with half of the new
  // fields because of a failed check.
  m_current->m_strFormula = FormulaBoxBytes(*m_formula);
  m_current->m_strDescription = Description();
  const std::string group = Group();
  m_current->m_strGroup = group.empty() ? UiBytes(TwinText("other", "其它")) : group;
  // An unticked box removes the password, even if text is still in the disabled field.
  m_current->m_strPassword = m_passwordCheck->isChecked() ? Password() : std::string();
  m_current->m_nPlacement = m_placement->currentIndex() == 1 ? kTechPlacementSecondary : kTechPlacementMain;
  m_current->m_params = std::move(params);
  InsertTreeItem(m_current);
  // The boxes get what was stored, such as the trimmed name and the group filled in for an empty
  // one; otherwise IsModified would see a difference right after the save.
  m_name->setText(UiText(name));
  m_group->setEditText(UiText(m_current->m_strGroup));
  ClearModified();
  ShowMessage(QStringLiteral("Current study has been saved!"));
  return true;
}

void CTechEditorDlg::OnSave() {
  // Searched anew, as the save has replaced the technique's tree item.
  if (SaveCurrent() && m_current) m_tree->setCurrentItem(FindTreeItem(m_current->GetName()));
}

// Checks the name, the password, the parameter rows and the formula, in that order, and stops at
// the first failure with a message. On false `params` may be partly filled and must not be used.
bool CTechEditorDlg::CollectParameters(std::vector<CTechParameter>& params) {
  const std::string name = Trim(Name());
  if (name.empty()) {
    ShowMessage(QStringLiteral("Please enter a name for technique !"));
    return false;
  }
  // m_current goes along, null for a new technique, so that saving under an unchanged name need
  // not clash with the technique itself.
  if (m_library.IsNameTaken(name, m_current)) {
    ShowMessage(QStringLiteral("Name has been used, please rename !"));
    return false;
  }
  // The file keeps the password scrambled: a character that would scramble
  // into a separator cannot be kept.
  if (m_passwordCheck->isChecked() && !IsStorablePassword(Password())) {
    ShowMessage(QStringLiteral("The password holds a character that cannot be stored !"));
    return false;
  }
  std::vector<std::string> seen;
  for (int i = 0; i < kParamRows; ++i) {
    const std::string p = Trim(UiBytes(GetParamCell(i, kIdParamName)));
    // A row without a name is left out, whatever its other cells hold, and later rows move up:
    // names in rows 1 and 3 become the first and second parameter.
    if (p.empty()) continue;
    if (std::find(seen.begin(), seen.end(), p) != seen.end()) {
      ShowMessage(Format(QStringLiteral("Redefinition Parameter(%s)"), p));
      FocusParamCell(i, kIdParamName);
      return false;
    }
    seen.push_back(p);
    const double lo = TechAtof(UiBytes(GetParamCell(i, kIdParamMin)));
    const double hi = TechAtof(UiBytes(GetParamCell(i, kIdParamMax)));
    // Equal limits are refused too, so 5 to 5 fails. In this negated form a NaN also fails, which
    // `hi <= lo` would let through.
    if (!(hi > lo)) {
      ShowMessage(Format(QStringLiteral("The max value should be greater than min!(%s)"), p));
      FocusParamCell(i, kIdParamMax);
      return false;
    }
    const double def = TechAtof(UiBytes(GetParamCell(i, kIdParamDefault)));
    // Both limits are allowed: from 1 to 10, the defaults 1 and 10 pass and 0.5 does not.
    if (!(lo <= def && def <= hi)) {
      ShowMessage(Format(QStringLiteral("The default value should be between the max and the min values!{%s}"), p));
      return false;
    }
    params.push_back(CTechParameter{p, "", lo, hi, def});
  }
  // Comes last because a formula may use the parameters, so the check needs the complete list.
  return CheckFormulaText(FormulaBoxBytes(*m_formula), params);
}

// Checks the rows for OnTestFormula. It hands back no values, so the caller reads the cells again
// once this has passed.
bool CTechEditorDlg::CheckParameters() {
  std::vector<std::string> seen;
  for (int i = 0; i < kParamRows; ++i) {
    const std::string p = Trim(UiBytes(GetParamCell(i, kIdParamName)));
    if (p.empty()) continue;
    // `p` is not empty here, so its first character exists. A name such as "5A" is turned down.
    if (p[0] >= '0' && p[0] <= '9') {
      ShowMessage(Format(TwinText("Invalid name (%s)", "參數名不合法 (%s)"), p));
      FocusParamCell(i, kIdParamName);
      return false;
    }
    if (std::find(seen.begin(), seen.end(), p) != seen.end()) {
      ShowMessage(Format(TwinText("Redefinition (%s)", "參數名重複 (%s)"), p));
      FocusParamCell(i, kIdParamName);
      return false;
    }
    seen.push_back(p);
    const double lo = TechAtof(UiBytes(GetParamCell(i, kIdParamMin)));
    const double hi = TechAtof(UiBytes(GetParamCell(i, kIdParamMax)));
    if (!(hi > lo)) {
      ShowMessage(Format(TwinText("The max value should be greater than min (%s)", "最大值應該大於最小值 (%s)"), p));
      FocusParamCell(i, kIdParamMax);
      return false;
    }
    const double def = TechAtof(UiBytes(GetParamCell(i, kIdParamDefault)));
    if (!(lo <= def && def <= hi)) {
      ShowMessage(Format(TwinText("The default value should be between the max and the min values!{%s}",
                                  "缺省值應該在最大值和最小值之間 (%s)"),
                         p));
      return false;
    }
  }
  return true;
}

// Tries out the fields as they stand and reports in the message box. Neither the library nor
// m_current is changed, so the formula can be tested before it is saved.
void CTechEditorDlg::OnTestFormula() {
  if (!CheckParameters()) return;
  const std::string formula = FormulaBoxBytes(*m_formula);
  if (Trim(formula).empty()) {
    ShowMessage(QStringLiteral("Formula can not be empty !"));
    return;
  }
  if (Trim(Name()).empty()) {
    ShowMessage(QStringLiteral("Please enter study name !"));
    return;
  }
  // These rows have just passed CheckParameters, so their names are distinct and their limits in
  // order.
  std::vector<CTechParameter> params;
  for (int i = 0; i < kParamRows; ++i) {
    const std::string p = Trim(UiBytes(GetParamCell(i, kIdParamName)));
    if (p.empty()) continue;
    params.push_back(CTechParameter{p, "", TechAtof(UiBytes(GetParamCell(i, kIdParamMin))),
                                    TechAtof(UiBytes(GetParamCell(i, kIdParamMax))),
                                    TechAtof(UiBytes(GetParamCell(i, kIdParamDefault)))});
  }
  if (CheckFormulaText(formula, params)) ShowMessage(QStringLiteral("It is OK !"));
}

bool CTechEditorDlg::CheckFormulaText(const std::string& formula, const std::vector<CTechParameter>& params) {
  try {
    // Pasted text does not go through the key filter and may hold small letters, hence Upper. It
    // changes byte for byte and keeps the length, so positions in the error also fit `formula`.
    CTechManager::CheckFormula(Upper(formula), params, &m_library);
    return true;
  } catch (const CTechniqueException& e) {
    ShowMessage(UiText(e.GetMessage()));
    // The caret goes to the error's statement (several may share a line)
    // and to its position there.
    const std::vector<size_t> starts = StatementOffsets(formula);
    size_t at = formula.size();
    if (e.m_nLine >= 0 && static_cast<size_t>(e.m_nLine) < starts.size())
      at = std::min(formula.size(),
                    starts[static_cast<size_t>(e.m_nLine)] + static_cast<size_t>(std::max(0, e.m_nPosition)));
    QTextCursor cursor = m_formula->textCursor();
    // `at` counts bytes, the cursor counts characters: a line end is two bytes but one character,
    // so the offset has to be converted.
    cursor.setPosition(FormulaBoxPosition(*m_formula, at));
    m_formula->setTextCursor(cursor);
    m_formula->setFocus();
    return false;
  } catch (const std::exception& e) {
    // Such an error carries no place in the formula, so the caret stays where it is.
    ShowMessage(QStringLiteral("The formula could not be checked: ") + QString::fromLocal8Bit(e.what()));
    return false;
  }
}

// ---- the other commands ----

void CTechEditorDlg::ClearFields() {
  m_name->clear();
  m_formula->clear();
  m_description->clear();
  // The password, the placement and the parameter cells are not touched here; OnNew resets them
  // itself.
  m_group->setEditText(QString());
}

void CTechEditorDlg::OnNew() {
  // "No" drops the edits; only a save that was asked for and failed stops the command.
  if (IsModified() && GetPromptService().AskYesNo(this, windowTitle(), QStringLiteral("Save current study ?")) &&
      !SaveCurrent())
    return;
  ClearFields();
  m_passwordCheck->setChecked(false);
  m_password->clear();
  m_password->setEnabled(false);
  m_placement->setCurrentIndex(0);
  for (int i = 0; i < kParamRows; ++i)
    for (int column : kColumnIds) SetParamCell(i, column, QString());
  ClearModified();
  // From now on a save adds a new technique instead of overwriting the one shown before.
  m_current = nullptr;
  m_tree->setCurrentItem(nullptr);
  m_tree->clearSelection();
}

void CTechEditorDlg::OnDelete() {
  // Gathered as technique pointers before any item goes, because deleting items changes the very
  // tree that CollectChecked reads.
  const std::vector<CTechnique*> checked = CollectChecked();
  for (CTechnique* t : checked) {
    for (int g = 0; g < m_tree->topLevelItemCount(); ++g) {
      QTreeWidgetItem* group = m_tree->topLevelItem(g);
      // Runs backwards, as deleting a child moves the later ones down by one and a forward loop
      // would skip its neighbour.
      for (int k = group->childCount() - 1; k >= 0; --k)
        if (TechniqueOf(group->child(k)) == t) delete group->child(k);
    }
    // Each technique may be listed only once; the destructor would otherwise ask the library to
    // remove a pointer it had already removed.
    if (std::find(m_deleted.begin(), m_deleted.end(), t) == m_deleted.end()) m_deleted.push_back(t);
  }
  if (checked.empty()) return;
  ClearFields();
  ClearModified();
  // m_current may be one of the deleted techniques, and a later save must not write into it.
  m_current = nullptr;
  UpdateDeleteExport();
}

void CTechEditorDlg::OnFunctionButton() {
  m_functionsShown = !m_functionsShown;
  findChild<QWidget*>(QStringLiteral("functionPanel"))->setVisible(m_functionsShown);
  // The dialog grows and shrinks by the same amount, so showing and hiding the list brings back
  // the old width.
  resize(width() + (m_functionsShown ? kFunctionListWidth : -kFunctionListWidth), height());
}

void CTechEditorDlg::OnPasswordCheck() { m_password->setEnabled(m_passwordCheck->isChecked()); }

void CTechEditorDlg::OnFormulaChange() {
  // The signal is connected in BuildControls, before OnInitDialog makes the highlighter, so the
  // pointer can still be null.
  if (m_highlighter) HighlightFormulaBox(*m_formula, *m_highlighter);
}

void CTechEditorDlg::OnFunctionSelChange() {
  const QListWidgetItem* item = m_functions->currentItem();
  const auto* f = item ? static_cast<const CTechFunction*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
  // When no row is current, as after clearing the list, the message box keeps its text.
  if (!f) return;
  const bool chinese = GetUiLanguage() != 1;
  m_message->setPlainText(TwinText("      Usage: ", "用法: ") + UiText(f->GetFormula()) + QStringLiteral("\n") +
                          TwinText("Description: ", "說明: ") + UiText(f->GetHelp(chinese)));
}

void CTechEditorDlg::OnFunctionDblClk() {
  OnFunctionSelChange();
  const QListWidgetItem* item = m_functions->currentItem();
  if (!item) return;
  QTextCursor cursor = m_formula->textCursor();
  // The function goes to the end of the formula, wherever the caret was. The insertion counts as
  // an edit and sets off the colouring like typed text.
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(item->text() + QStringLiteral("("));
  // textCursor() gave a copy, so the box's own caret moves only with this call.
  m_formula->setTextCursor(cursor);
}

void CTechEditorDlg::closeEvent(QCloseEvent* event) {
  if (IsModified()) {
    const QString text = TwinText("Save current study ", "保存當前指標 ") + UiText(Name()) + QStringLiteral("?");
    if (GetPromptService().AskYesNo(this, windowTitle(), text) && !SaveCurrent()) {
      // A requested save that failed keeps the window open with the edits in it; "No" lets it
      // close without them.
      event->ignore();
      return;
    }
  }
  QDialog::closeEvent(event);
}

// ---- samples, import and export ----

void CTechEditorDlg::BuildSamples() {
  // The samples are made on first use and kept, so each command that needs them can call this
  // without regard to order.
  if (!m_samples.empty()) return;
  m_samples = MakeSampleTechniques();
  const std::string group = UiBytes(TwinText("Sample", "示例"));
  // Techniques copied from the samples take this group along and so gather under one branch of the
  // tree.
  for (auto& s : m_samples) s->m_strGroup = group;
}

void CTechEditorDlg::OnTimer() {
  m_timer.stop();
  if (!GetPromptService().AskYesNo(this, windowTitle(),
                                   TwinText("There are currently no any study, whether to import example ?",
                                            "當前沒有任何自定義指標，是否需要導入示例？")))
    return;
  BuildSamples();
  for (const auto& sample : m_samples) {
    // The library gets a copy, since m_samples must stay whole for the viewer and for later
    // imports. A sample the library turns down is passed over, and `raw` is used only after
    // success.
    auto copy = std::make_unique<CTechnique>(*sample);
    CTechnique* raw = copy.get();
    if (m_library.AddTechnique(copy)) InsertTreeItem(raw);
  }
  m_tree->expandAll();
}

void CTechEditorDlg::OnSample() {
  // The viewer reads the samples in its constructor, so they must exist before it is made.
  BuildSamples();
  CTESampleDlg dlg(m_keywords, m_samples, this);
  if (dlg.exec() == CTESampleDlg::kImport) ImportSamples();
}

bool CTechEditorDlg::OverrideTechnique(CTechnique& target, const CTechnique& source) {
  // The only step that can fail comes first, so a refusal leaves the target untouched. The rename
  // is needed even for a match, as the tree lookup ignores case and the spelling may differ.
  if (!m_library.RenameTechnique(&target, source.GetName())) return false;
  // The contents are copied into the existing object, so the tree item and m_current keep pointing
  // at a valid technique.
  target.m_strGroup = source.m_strGroup;
  target.m_strFormula = source.m_strFormula;
  target.m_strPassword = source.m_strPassword;
  target.m_strDescription = source.m_strDescription;
  target.m_nPlacement = source.m_nPlacement;
  target.m_params = source.m_params;
  return true;
}

bool CTechEditorDlg::IsImportable(const CTechnique& t) const {
  // Entries of a file have not been through the checks of CollectParameters. The first reason that
  // applies goes to the log and the entry is left out; the others are still imported.
  std::string why;
  const std::string& name = t.m_strName;
  if (name.empty())
    why = "it has no name";
  else if (m_library.FindFunction(name))
    why = "the name is a built-in function's";
  else if (name.find('\0') != std::string::npos || name.find(kTechSeparator) != std::string::npos)
    why = "the name holds NUL or 0x11";
  else if (!IsStorablePassword(t.m_strPassword))
    why = "its password holds a character the file cannot keep";
  if (why.empty()) return true;
  WriteLog("Technique \"" + name + "\" not imported: " + why);
  return false;
}

void CTechEditorDlg::ImportSamples() {
  BuildSamples();
  for (const auto& sample : m_samples) {
    if (QTreeWidgetItem* item = FindTreeItem(sample->GetName())) {
      // "Yes" overwrites the technique in place and "No" keeps it; in both cases no second one of
      // that name is added.
      if (AskOverride(this, sample->GetName())) OverrideTechnique(*TechniqueOf(item), *sample);
      continue;
    }
    auto copy = std::make_unique<CTechnique>(*sample);
    CTechnique* raw = copy.get();
    if (m_library.AddTechnique(copy)) InsertTreeItem(raw);
  }
  m_tree->expandAll();
}

void CTechEditorDlg::OnImport() {
  const QString file = AskTechniqueFile(this, CFileQuestion::kOpen);
  if (!file.isEmpty()) ImportFile(file.toStdString());
}

bool CTechEditorDlg::ImportFile(const std::string& path) {
  std::vector<std::unique_ptr<CTechnique>> entries;
  const ETechRead read = ReadTechniqueFile(
      path, [this](const std::string& password) { return CTEPasswordDlg::Ask(password, this); }, entries);
  // A refused password or a foreign file ends the import with nothing changed. A damaged file goes
  // on with the entries that could be read.
  if (read == ETechRead::kRefused || read == ETechRead::kForeign) return false;
  if (read == ETechRead::kDamaged) WriteLog("Technique file " + path + " is damaged; the entries before it are read");
  for (auto& entry : entries) {
    if (!IsImportable(*entry)) continue;
    // The tree is rebuilt only after the loop, so an entry added in this run is not found here. A
    // second entry of the same name goes to AddTechnique instead of the override question.
    if (QTreeWidgetItem* item = FindTreeItem(entry->GetName())) {
      if (AskOverride(this, entry->GetName()) && !OverrideTechnique(*TechniqueOf(item), *entry))
        WriteLog("Technique \"" + entry->GetName() + "\" not imported: the name is held by another technique");
      continue;
    }
    // Copied for the log line, because `entry` may be empty after the call.
    const std::string name = entry->GetName();
    if (!m_library.AddTechnique(entry)) WriteLog("Technique \"" + name + "\" not imported: the name is taken");
  }
  RebuildTree();
  // The list keeps its length even when its entries were handed on, so true means that the file
  // held entries, not that any was taken over.
  return !entries.empty();
}

void CTechEditorDlg::OnExport() {
  // What is exported is what the library holds; unsaved edits in the fields are not part of it.
  std::vector<CTechnique*> checked = CollectChecked();
  if (checked.empty()) return;
  const QString file = AskTechniqueFile(this, CFileQuestion::kSave);
  if (file.isEmpty()) return;
  CTEFileDialog passwordDlg(this);
  // Cancelling here, like cancelling the file question, ends the export before anything is
  // written.
  if (passwordDlg.exec() != QDialog::Accepted) return;
  std::vector<const CTechnique*> techniques(checked.begin(), checked.end());
  std::string error;
  if (!WriteTechniqueFile(file.toStdString(), techniques, passwordDlg.m_nPassword != 0, passwordDlg.m_strPassword,
                          &error))
    GetPromptService().ShowMessage(this, QStringLiteral("The techniques were not exported: ") + UiText(error),
                                   EPromptIcon::kError);
}

// ---- helpers ----

QPushButton* CTechEditorDlg::Button(int id) const {
  for (const auto& [bid, b] : m_buttons)
    if (bid == id) return b;
  return nullptr;
}

QLineEdit* CTechEditorDlg::ParamCell(int param, int column) const {
  // A row or column out of range gives null, which SetParamCell ignores and GetParamCell turns
  // into an empty text.
  if (param < 0 || param >= kParamRows || column < kIdParamName || column > kIdParamDefault) return nullptr;
  return m_cells[static_cast<size_t>(param)][static_cast<size_t>(column - kIdParamName)];
}

void CTechEditorDlg::SetParamCell(int param, int column, const QString& text) {
  if (QLineEdit* cell = ParamCell(param, column)) cell->setText(text);
}

QString CTechEditorDlg::GetParamCell(int param, int column) const {
  const QLineEdit* cell = ParamCell(param, column);
  return cell ? cell->text() : QString();
}

void CTechEditorDlg::FocusParamCell(int param, int column) {
  // Four parameters share a page, so parameter 9 is on page 2. The page comes first, as a cell on
  // a hidden page cannot take the focus at once.
  m_tabs->setCurrentIndex(param / 4);
  if (QLineEdit* cell = ParamCell(param, column)) cell->setFocus();
}

void CTechEditorDlg::ShowMessage(const QString& text) { m_message->setPlainText(text); }

// These four give the text as typed, in code-page bytes. Blanks are kept, so callers that check or
// store the name trim it.
std::string CTechEditorDlg::Name() const { return UiBytes(m_name->text()); }
std::string CTechEditorDlg::Group() const { return UiBytes(m_group->currentText()); }
std::string CTechEditorDlg::Password() const { return UiBytes(m_password->text()); }
std::string CTechEditorDlg::Description() const { return UiBytes(m_description->text()); }

// ---- the export's password ----

CTEFileDialog::CTEFileDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CTEFileDialog"));
  setWindowTitle(TwinText("Export", "導出"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  m_check = new QCheckBox(TwinText("Password:", "密碼:"), this);
  m_edit = new QLineEdit(this);
  m_edit->setEchoMode(QLineEdit::Password);
  m_edit->setEnabled(false);
  row->addWidget(m_check);
  row->addWidget(m_edit);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CTEFileDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  connect(m_check, &QCheckBox::toggled, this, &CTEFileDialog::OnPasswordCheck);
}

void CTEFileDialog::OnPasswordCheck() {
  m_nPassword = m_check->isChecked() ? 1 : 0;
  m_edit->setEnabled(m_nPassword != 0);
}

void CTEFileDialog::accept() {
  m_nPassword = m_check->isChecked() ? 1 : 0;
  // Text typed before the box was unticked is not used: the password is then empty and the flag 0.
  m_strPassword = m_nPassword ? UiBytes(m_edit->text()) : std::string();
  // The file holds its password up to a separator: one that holds it
  // could not be read back.
  if (m_strPassword.find(kTechSeparator) != std::string::npos || m_strPassword.find('\0') != std::string::npos) {
    GetPromptService().ShowMessage(this, QStringLiteral("The password holds a character that cannot be stored !"),
                                   EPromptIcon::kWarning);
    // The base class's accept is not reached, so the dialog stays open for another password.
    return;
  }
  QDialog::accept();
}

// ---- the sample viewer ----

CTESampleDlg::CTESampleDlg(const std::string& keywords, const std::vector<std::unique_ptr<CTechnique>>& samples,
                           QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("CTESampleDlg"));
  setWindowTitle(TwinText("Sample", "示例"));
  auto* layout = new QVBoxLayout(this);
  m_text = new QPlainTextEdit(this);
  m_text->setReadOnly(true);
  m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(m_text, 1);
  auto* row = new QHBoxLayout;
  auto* import = new QPushButton(TwinText("Import", "導入示例"), this);
  auto* close = new QPushButton(TwinText("Close", "關閉"), this);
  import->setAutoDefault(false);
  close->setAutoDefault(false);
  row->addStretch(1);
  row->addWidget(import);
  row->addStretch(1);
  row->addWidget(close);
  row->addStretch(1);
  layout->addLayout(row);
  // The viewer changes nothing itself; its result code tells OnSample whether to import.
  connect(import, &QPushButton::clicked, this, [this] { done(kImport); });
  connect(close, &QPushButton::clicked, this, [this] { done(kClose); });
  resize(760, 560);

  // Must exist before the text is set, because OnTextChange uses it without a check.
  m_highlighter = std::make_unique<CFormulaHighlighter>();
  m_highlighter->ClearKeywords();
  m_highlighter->AddKeywords(keywords, kKeywordColor, 0);
  // The samples are shown as one text: a comment line with description and name, such as
  // "//Average: AVG", then the formula, with an empty line between samples.
  std::string text = "// You can define the \"Variable Parameters\" in parameters table\n";
  for (const auto& s : samples)
    text += "\n//" + s->GetDescription() + ": " + s->GetName() + "\n" + s->GetFormula() + "\n";
  // Connected before the text goes in, so that setting it already colours it.
  connect(m_text, &QPlainTextEdit::textChanged, this, &CTESampleDlg::OnTextChange);
  SetFormulaBoxBytes(*m_text, text);
}

// Defined here, where CFormulaHighlighter is a complete type, as the owning pointer needs that to
// delete it.
CTESampleDlg::~CTESampleDlg() = default;

void CTESampleDlg::OnTextChange() { HighlightFormulaBox(*m_text, *m_highlighter); }
