/*
 * Shows a study's alert conditions as a list, with boxes to edit one of them. The records live in
 * the page data object: the buttons read the boxes into a Fields value, pass it there, and redraw
 * the list after a successful change. Selecting a row goes the other way, from record to boxes.
 * The popup and sound ticks enter the data object on each toggle, and Apply passes the settings to
 * that object to finish the edit.
 */
#include "studies/framework/ui/minder_page.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "platform/format.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"

CStudyMinderProp::CStudyMinderProp(CStudy* study, int slot, CStudyMinderList* target, bool defaultsMode,
                                   QWidget* parent)
    : CStudyMinderProp(study, slot, target, defaultsMode, AppSettings(), parent) {}

CStudyMinderProp::CStudyMinderProp(CStudy* study, int slot, CStudyMinderList* target, bool defaultsMode,
                                   CAppSettings& settings, QWidget* parent)
    : CSettingsPage(parent), m_settings(settings), m_data(study, slot, target, defaultsMode) {
  // The widgets must exist before the loaded values can be put into them.
  BuildControls();
  m_data.Load(m_settings);
  m_pPopup->setChecked(m_data.m_popupNotice != 0);
  m_pSound->setChecked(m_data.m_soundAlarm != 0);
  FillNameBoxes();
  FillItemList();
}

void CStudyMinderProp::BuildControls() {
  m_pLine = new QComboBox(this);
  m_pCondition = new QComboBox(this);
  for (const std::string& name : CStudyMinderPageData::GetConditionNames()) m_pCondition->addItem(UiText(name));
  m_pValue = new QComboBox(this);
  m_pValue->setEditable(true);
  // Text can be typed as well as a name picked; NoInsert keeps typed text from joining the names
  // when Enter is pressed.
  m_pValue->setInsertPolicy(QComboBox::NoInsert);
  m_pBegin = new QLineEdit(QStringLiteral("0"), this);
  m_pEnd = new QLineEdit(QStringLiteral("0"), this);
  m_pAdd = new QPushButton(QStringLiteral("Add"), this);
  m_pDelete = new QPushButton(QStringLiteral("Delete"), this);
  m_pUpdate = new QPushButton(QStringLiteral("Update"), this);
  m_pList = new QListWidget(this);
  m_pList->setAlternatingRowColors(true);  // the striped list of the other pages
  m_pPopup = new QCheckBox(QStringLiteral("Popup Window Minder"), this);
  m_pSound = new QCheckBox(QStringLiteral("Play Sound"), this);

  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(QStringLiteral("Line"), this), 0, 0);
  fields->addWidget(m_pLine, 1, 0);
  fields->addWidget(new QLabel(QStringLiteral("Condition"), this), 0, 1);
  fields->addWidget(m_pCondition, 1, 1);
  fields->addWidget(new QLabel(QStringLiteral("Value"), this), 0, 2);
  fields->addWidget(m_pValue, 1, 2);
  fields->addWidget(new QLabel(QStringLiteral("Begin"), this), 0, 3);
  fields->addWidget(m_pBegin, 1, 3);
  fields->addWidget(new QLabel(QStringLiteral("End"), this), 0, 4);
  fields->addWidget(m_pEnd, 1, 4);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(m_pAdd);
  buttons->addWidget(m_pDelete);
  buttons->addWidget(m_pUpdate);
  buttons->addStretch();
  auto* middle = new QHBoxLayout;
  middle->addWidget(m_pList, 1);
  middle->addLayout(buttons);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(middle, 1);
  layout->addWidget(m_pPopup);
  layout->addWidget(m_pSound);

  connect(m_pAdd, &QPushButton::clicked, this, &CStudyMinderProp::OnAdd);
  connect(m_pDelete, &QPushButton::clicked, this, &CStudyMinderProp::OnDelete);
  connect(m_pUpdate, &QPushButton::clicked, this, &CStudyMinderProp::OnUpdate);
  // Follows the current row rather than clicks, so moving through the list by keyboard fills the
  // boxes too.
  connect(m_pList, &QListWidget::currentRowChanged, this, &CStudyMinderProp::OnSelectItem);
  // The boxes are kept in the page at once.
  connect(m_pPopup, &QCheckBox::toggled, this, [this](bool on) {
    m_data.m_popupNotice = on ? 1 : 0;
    SetModified(true);
  });
  connect(m_pSound, &QCheckBox::toggled, this, [this](bool on) {
    m_data.m_soundAlarm = on ? 1 : 0;
    SetModified(true);
  });
}

void CStudyMinderProp::SetLineNames(const std::vector<std::string>& names) {
  // The data object gets the names first, because both fill methods read their texts back from it.
  m_data.SetLineNames(names);
  FillNameBoxes();
  FillItemList();
}

void CStudyMinderProp::FillNameBoxes() {
  m_pLine->clear();
  for (const std::string& name : m_data.GetLineListNames()) m_pLine->addItem(UiText(name));
  m_pValue->clear();
  for (const std::string& name : m_data.GetLineNames()) m_pValue->addItem(UiText(name));
  // Adding to an empty combo box makes the first item current, so index and text are cleared to
  // start with no value.
  m_pValue->setCurrentIndex(-1);
  m_pValue->setEditText(QString());
}

void CStudyMinderProp::FillItemList(int selectRow) {
  // Clearing and refilling changes the current row. With the signals blocked OnSelectItem does not
  // run, and the boxes keep what the user entered.
  const QSignalBlocker block(m_pList);
  m_pList->clear();
  for (int i = 0; i < static_cast<int>(m_data.GetItems().size()); ++i) m_pList->addItem(UiText(m_data.GetRowText(i)));
  // A row outside the new list leaves nothing selected.
  if (selectRow >= 0 && selectRow < m_pList->count()) m_pList->setCurrentRow(selectRow);
}

QString CStudyMinderProp::Caption() const { return QStringLiteral("Minder"); }

// Checks only the two numbers and stops at the first bad one, with a message. The value text is
// passed on unchecked; Add and Update judge it, and Report shows their verdict. After false the
// fields are only partly filled and must not be used.
bool CStudyMinderProp::ReadFields(CStudyMinderPageData::Fields& fields) {
  fields.line = m_pLine->currentIndex();
  fields.condition = m_pCondition->currentIndex();
  fields.value = UiBytes(m_pValue->currentText());
  // Begin comes before End, so when both are wrong the message and the focus go to Begin.
  for (auto [edit, target] : {std::pair{m_pBegin, &fields.bandFrom}, std::pair{m_pEnd, &fields.bandTo}}) {
    const std::string text = UiBytes(edit->text().trimmed());
    size_t used = 0;
    double value = 0.0;
    // The number must use up the whole text: if parsing "12abc" stops after two characters, used
    // is 2 against a size of 5 and the entry is refused.
    if (!ParseDouble(text, value, &used) || used != text.size()) {
      GetPromptService().ShowMessage(this, QStringLiteral("Please enter a number."), EPromptIcon::kWarning);
      edit->setFocus();
      edit->selectAll();
      return false;
    }
    *target = value;
  }
  return true;
}

// Only kInvalidValue brings up a message; another result that is not kDone returns false silently.
bool CStudyMinderProp::Report(CStudyMinderPageData::EditResult result) {
  if (result == CStudyMinderPageData::EditResult::kInvalidValue)
    GetPromptService().ShowMessage(this, QStringLiteral("Invalid value!"), EPromptIcon::kWarning);
  return result == CStudyMinderPageData::EditResult::kDone;
}

void CStudyMinderProp::OnAdd() {
  CStudyMinderPageData::Fields fields;
  // The order matters: Add sees the fields only after ReadFields has filled them all. If either
  // step fails, the list and the modified mark stay as they are.
  if (!ReadFields(fields) || !Report(m_data.Add(fields))) return;
  FillItemList();
  SetModified(true);
}

void CStudyMinderProp::OnUpdate() {
  const int row = m_pList->currentRow();
  // Without a current row there is no record to replace, so the boxes are not even checked.
  if (row < 0) return;
  CStudyMinderPageData::Fields fields;
  if (!ReadFields(fields) || !Report(m_data.Update(row, fields))) return;
  // The refill drops the selection, so the row is passed in to be selected again and a further
  // update hits the same record.
  FillItemList(row);
  SetModified(true);
}

void CStudyMinderProp::OnDelete() {
  // The row is -1 when nothing is selected; when Delete returns false the page is not marked as
  // modified.
  if (!m_data.Delete(m_pList->currentRow())) return;
  FillItemList();
  SetModified(true);
}

void CStudyMinderProp::OnSelectItem(int row) {
  CStudyMinderPageData::Fields fields;
  // When the row has no record to give, the boxes keep their contents.
  if (!m_data.GetItemFields(row, fields)) return;
  m_pLine->setCurrentIndex(fields.line);
  m_pCondition->setCurrentIndex(fields.condition);
  const QString value = UiText(fields.value);
  const int named = m_pValue->findText(value, Qt::MatchExactly);
  // For a value that is not a listed name the index is -1, which empties the edit text. The text
  // is therefore set afterwards.
  m_pValue->setCurrentIndex(named);
  m_pValue->setEditText(value);
  m_pBegin->setText(UiText(CStudyMinderPageData::FormatValue(fields.bandFrom)));
  m_pEnd->setText(UiText(CStudyMinderPageData::FormatValue(fields.bandTo)));
}

bool CStudyMinderProp::Apply() {
  CStudyMinderPageData::Fields fields;
  // The fields are read only as a check and then dropped: a Begin or End that is no number stops
  // Apply, while box edits not confirmed with Add or Update are not saved.
  if (!ReadFields(fields)) return false;
  m_data.Apply(m_settings);
  SetModified(false);
  return true;
}

void CStudyMinderProp::Cancel() {
  m_data.Cancel();
  // Redraws the rows from what the data object holds after its own Cancel.
  FillItemList();
}

CSettingsPage* CreateStudyMinderPage(CStudy* study, int alertSlot, CStudyMinderList* target, bool defaultsMode,
                                     const std::vector<std::string>& lineNames, QWidget* parent) {
  auto* page = new CStudyMinderProp(study, alertSlot, target, defaultsMode, parent);
  // The constructor has already filled the boxes and the list; this fills them again with the
  // caller's names.
  page->SetLineNames(lineNames);
  return page;
}
