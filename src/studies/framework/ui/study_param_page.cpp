/*
 * Lays out study parameter pages, keeps their controls in step with the fields of a values object,
 * and picks the page to create from a table of names. A derived page makes its controls and binds
 * them to fields in its constructor, then calls InitDialog, which loads the values and shows them.
 * On leaving or applying, the controls are validated first and only then read into the values,
 * which Apply alone passes on to the settings. The bindings hold raw pointers to controls and
 * fields, so the values object must outlive the page.
 */
#include "studies/framework/ui/study_param_page.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>
#include <cstring>

#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "studies/framework/param_std_texts.h"
#include "studies/framework/ui/param_formula.h"
#include "studies/framework/ui/param_ma.h"
#include "studies/framework/ui/param_multi_page.h"
#include "studies/framework/ui/param_period_page.h"
#include "studies/framework/ui/param_pivot.h"
#include "studies/framework/ui/param_std_page.h"

namespace {

constexpr int kParametersCaptionId = 33446;
constexpr int kDefaultsCaptionId = 11268;

// One row of the page table; the name is compared exactly, case included, and a row with a null
// factory is skipped.
struct PageClass {
  const char* name;
  CStudyParamPageFactory make;
};

template <class Page, class Data>
CStudyParamPageFactory Make() {
  // The lambda captures nothing, which is what lets it convert to the plain function pointer held
  // in the table. The pointer form of dynamic_cast gives null for a values object of another type,
  // so a name paired with the wrong data yields no page instead of a bad reference.
  return [](CStudyParamData& data, QWidget* parent) -> CStudyParamPage* {
    auto* values = dynamic_cast<Data*>(&data);
    return values ? new Page(*values, parent) : nullptr;
  };
}

// One line per page class; each page's file gives its factory.
const PageClass kPageClasses[] = {
    {"CStdParaPage", Make<CStdParaPage, CStdParaData>()},
    {"CStdBOLBParaPage", Make<CStdBOLBParaPage, CStdBOLBParaData>()},
    {"CStdBOLLParaPage", Make<CStdBOLLParaPage, CStdBOLLParaData>()},
    {"CStdPARParaPage", Make<CStdPARParaPage, CStdPARParaData>()},
    {"CStdPRICEParaPage", Make<CStdPRICEParaPage, CStdPRICEParaData>()},
    {"CStdSDParaPage", Make<CStdSDParaPage, CStdSDParaData>()},
    {"CStdVHFParaPage", Make<CStdVHFParaPage, CStdVHFParaData>()},
    {"CStdVOLParaPage", Make<CStdVOLParaPage, CStdVOLParaData>()},
    {"CStdZzParaPage", Make<CStdZzParaPage, CStdZzParaData>()},
    {"CStdVDParaPage", Make<CStdVDParaPage, CStdVDParaData>()},
    {"CStdHPIParaPage", Make<CStdHPIParaPage, CStdHPIParaData>()},
    {"CStdCDPParaPage", Make<CStdCDPParaPage, CStdCDPParaData>()},
    {"CStdWAPParaPage", Make<CStdWAPParaPage, CStdWAPParaData>()},
    {"CStdKCParaPage", Make<CStdKCParaPage, CStdKCParaData>()},
    {"CStdMACDParaPage", Make<CStdMACDParaPage, CStdMACDParaData>()},
    {"CStdPOSCParaPage", Make<CStdPOSCParaPage, CStdPOSCParaData>()},
    {"CStdROCParaPage", Make<CStdROCParaPage, CStdROCParaData>()},
    {"CStdSTOParaPage", Make<CStdSTOParaPage, CStdSTOParaData>()},
    {"CStdTRIXParaPage", Make<CStdTRIXParaPage, CStdTRIXParaData>()},
    {"CStdRSIParaPage", Make<CStdRSIParaPage, CStdRSIParaData>()},
    {"CStdIKHParaPage", Make<CStdIKHParaPage, CStdIKHParaData>()},
    {"CStdWSSParaPage", Make<CStdWSSParaPage, CStdWSSParaData>()},
    {"CStdTSI2ParaPage", Make<CStdTSI2ParaPage, CStdTSI2ParaData>()},
    {"CStdMAParaPage", MakeStdMAParaPage},
    {"CStdGMMAParaPage", MakeStdGMMAParaPage},
    {"CStdPivotalPointParaPage", MakeStdPivotalPointParaPage},
    {"CStdCustomParaPage", MakeStdCustomParaPage},
};

// The id 1448, for example, gives the object name "c1448".
QString ObjectName(int id) { return QStringLiteral("c%1").arg(id); }

// CParamSpinEdit is not a QLineEdit, although it contains one, so the two are tried separately.
// Another kind of widget reads as empty text.
QString EditText(QWidget* edit) {
  if (auto* spin = qobject_cast<CParamSpinEdit*>(edit)) return spin->Text();
  if (auto* line = qobject_cast<QLineEdit*>(edit)) return line->text();
  return {};
}

void SetEditText(QWidget* edit, const QString& text) {
  if (auto* spin = qobject_cast<CParamSpinEdit*>(edit))
    spin->SetText(text);
  else if (auto* line = qobject_cast<QLineEdit*>(edit))
    line->setText(text);
}

}  // namespace

// ---- CParamSpinEdit ----

CParamSpinEdit::CParamSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  // textEdited fires for the user's typing but not for setText, so filling the page from the
  // values does not mark it modified.
  connect(lineEdit(), &QLineEdit::textEdited, this, &CParamSpinEdit::textEdited);
}

// The bounds may come in either order: 100 and 0 are kept as 0 and 100. stepBy relies on this,
// because std::clamp requires low <= high.
void CParamSpinEdit::SetSpinRange(int low, int high) {
  m_low = std::min(low, high);
  m_high = std::max(low, high);
}

QString CParamSpinEdit::Text() const { return lineEdit()->text(); }

void CParamSpinEdit::SetText(const QString& text) { lineEdit()->setText(text); }

// The sum is made in long long, then clamped, so even a typed value far outside the range steps
// back into it: with a range of 0 to 100, 250 becomes 100 on either arrow.
void CParamSpinEdit::stepBy(int steps) {
  const long long value = ParamToInt(Text().toStdString());
  const long long next = std::clamp<long long>(value + steps, m_low, m_high);
  SetText(QString::number(next));
  // SetText does not raise the line edit's textEdited, so an arrow step has to announce itself as
  // an edit.
  emit textEdited();
}

// Accepting everything lets the user leave any text in the edit; the range is checked by the
// page's bindings instead.
QValidator::State CParamSpinEdit::validate(QString&, int&) const { return QValidator::Acceptable; }

// Both arrows stay enabled at the limits, since the text may lie outside the range and a step is
// then the way back in.
QAbstractSpinBox::StepEnabled CParamSpinEdit::stepEnabled() const { return StepUpEnabled | StepDownEnabled; }

// ---- CStudyParamPage ----

CStudyParamPage::CStudyParamPage(CStudyParamData& data, QWidget* parent)
    : CStudyParamPage(data, AppSettings(), parent) {}

// The layout is built here, before a derived constructor adds controls. Column 1, which holds the
// controls, takes the spare width, and the closing stretch keeps the grid at the top.
CStudyParamPage::CStudyParamPage(CStudyParamData& data, CAppSettings& settings, QWidget* parent)
    : CSettingsPage(parent), m_data(data), m_settings(settings) {
  RegisterStudyParamTexts();
  auto* outer = new QVBoxLayout(this);
  m_pGrid = new QGridLayout;
  m_pGrid->setColumnStretch(1, 1);
  outer->addLayout(m_pGrid);
  outer->addStretch(1);
}

// The cast relies on the QVBoxLayout installed by the constructor, so a derived page must not
// replace it. The margins are zero because the outer layout already has its own.
QVBoxLayout* CStudyParamPage::OwnLayout() {
  auto* outer = static_cast<QVBoxLayout*>(layout());
  auto* own = new QVBoxLayout;
  own->setContentsMargins(0, 0, 0, 0);
  outer->insertLayout(0, own, 1);
  return own;
}

QString CStudyParamPage::Caption() const {
  return HasResString(kParametersCaptionId) ? ResText(kParametersCaptionId) : QStringLiteral("Parameters");
}

// Nothing is read or stored when validation fails. The modified mark is cleared last, once the
// values have been handed over.
bool CStudyParamPage::Apply() {
  if (!ValidateControls()) return false;
  ExchangeFromControls();
  m_data.ApplyValues(m_settings);
  if (m_data.SavesChartSection()) m_settings.SaveChart();
  SetModified(false);
  return true;
}

// Unlike Apply, this stops at the values object: the settings are not written and the modified
// mark stays as it was.
bool CStudyParamPage::OnKillActive() {
  if (!ValidateControls()) return false;
  ExchangeFromControls();
  return true;
}

// The page is marked modified explicitly because showing values in the controls raises no edit
// signal. The defaults go no further than the values object and the controls until Apply.
void CStudyParamPage::OnDefaults() {
  m_data.FillFromStudy();
  SetModified(true);
  ExchangeToControls();
}

// Must be called from the derived constructor, not the base one: ShowVariant and
// ExchangeToControls are virtual and need the derived part and its controls to exist. The values
// are loaded first so that both work on the loaded ones. The Defaults button has to be made before
// this call to get its caption and visibility here.
void CStudyParamPage::InitDialog() {
  m_data.LoadValues(m_settings);
  ShowVariant();
  if (m_pDefaults && m_bDefaultsFollowStudy) {
    if (m_data.m_pStudy) SetCaption(m_pDefaults, kDefaultsCaptionId);
    m_pDefaults->setVisible(m_data.m_pStudy != nullptr);
  }
  ExchangeToControls();
}

// As in the other Make methods, the control is a child of the page, so Qt deletes it along with
// the page. A stringId of 0 leaves the text empty.
QLabel* CStudyParamPage::MakeLabel(int id, int stringId) {
  auto* label = new QLabel(this);
  label->setObjectName(ObjectName(id));
  if (stringId) SetCaption(label, stringId);
  return label;
}

CParamSpinEdit* CStudyParamPage::MakeSpinEdit(int id, int spinLow, int spinHigh) {
  auto* edit = new CParamSpinEdit(this);
  edit->setObjectName(ObjectName(id));
  edit->SetSpinRange(spinLow, spinHigh);
  return edit;
}

QLineEdit* CStudyParamPage::MakeEdit(int id) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(ObjectName(id));
  return edit;
}

QCheckBox* CStudyParamPage::MakeCheck(int id, int stringId) {
  auto* box = new QCheckBox(this);
  box->setObjectName(ObjectName(id));
  if (stringId) SetCaption(box, stringId);
  return box;
}

QComboBox* CStudyParamPage::MakeList(int id, const QStringList& entries) {
  auto* list = new QComboBox(this);
  list->setObjectName(ObjectName(id));
  list->addItems(entries);
  return list;
}

QRadioButton* CStudyParamPage::MakeRadio(int id, int stringId) {
  auto* radio = new QRadioButton(this);
  radio->setObjectName(ObjectName(id));
  if (stringId) SetCaption(radio, stringId);
  return radio;
}

QGroupBox* CStudyParamPage::MakeGroup(int id, int stringId) {
  auto* group = new QGroupBox(this);
  group->setObjectName(ObjectName(id));
  if (stringId) SetCaption(group, stringId);
  return group;
}

void CStudyParamPage::AddRow(QWidget* label, QWidget* control) {
  // Taken once before adding anything, because adding the label raises rowCount() and would put
  // the control one row lower.
  const int row = m_pGrid->rowCount();
  if (label) m_pGrid->addWidget(label, row, 0);
  if (control) m_pGrid->addWidget(control, row, 1);
}

void CStudyParamPage::AddWide(QWidget* control) { m_pGrid->addWidget(control, m_pGrid->rowCount(), 0, 1, 2); }

// Adding the controls to the layout makes them children of the row, so hiding the row also hides
// them from ValidateBound. The trailing stretch packs them to the left.
QWidget* CStudyParamPage::MakeRow(std::initializer_list<QWidget*> controls) {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  for (QWidget* control : controls) layout->addWidget(control);
  layout->addStretch(1);
  return row;
}

QPushButton* CStudyParamPage::MakeDefaultsButton(bool followStudy) {
  // A repeated call returns the existing button and ignores its followStudy argument.
  if (m_pDefaults) return m_pDefaults;
  m_pDefaults = new QPushButton(QStringLiteral("Defaults"), this);
  m_pDefaults->setObjectName(ObjectName(1448));
  m_bDefaultsFollowStudy = followStudy;
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(m_pDefaults);
  // Added after the stretch, so the button sits at the bottom of the page.
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  // Calls through the virtual method, so a page's own OnDefaults runs.
  connect(m_pDefaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
  return m_pDefaults;
}

// QAbstractButton covers push buttons, check boxes and radio buttons. A group box has a title
// instead of a text, and other widgets are left unchanged.
void CStudyParamPage::SetCaption(QWidget* control, int stringId) {
  const QString text = ResText(stringId);
  if (auto* label = qobject_cast<QLabel*>(control))
    label->setText(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(control))
    button->setText(text);
  else if (auto* group = qobject_cast<QGroupBox*>(control))
    group->setTitle(text);
}

QStringList ParamTableList(int stringId) {
  QStringList entries = ResText(stringId).split(QLatin1Char(','));
  // The closing comma yields one empty last entry: "a,b,c," splits into four parts and three are
  // kept. Empty entries in the middle stay, so the later indexes do not shift.
  if (!entries.isEmpty() && entries.back().isEmpty()) entries.pop_back();
  return entries;
}

QStringList ParamTableTexts(std::initializer_list<int> stringIds) {
  QStringList entries;
  for (int id : stringIds) entries << ResText(id);
  return entries;
}

// Works in double so that one implementation serves each field type; BindEdit supplies the
// conversions. The field is shown as a whole number with the fraction cut off, so 2.7 appears as
// 2.
void CStudyParamPage::BindNumber(QWidget* edit, std::function<double()> get, std::function<void(double)> set,
                                 const CParamCheck& check) {
  Binding binding;
  binding.control = edit;
  binding.show = [edit, get] { SetEditText(edit, QString::number(static_cast<long long>(get()))); };
  binding.read = [edit, set, check] {
    double value = 0;
    // Checked again at reading because ExchangeBound also reads hidden controls, which
    // ValidateBound skips. Refused text leaves the field as it was.
    if (CheckParamText(EditText(edit).toStdString(), check, &value).empty()) set(value);
  };
  binding.check = [edit, check] { return CheckParamText(EditText(edit).toStdString(), check, nullptr); };
  m_bindings.push_back(std::move(binding));
}

void CStudyParamPage::BindDoubleEdit(QLineEdit* edit, double* field, const CParamCheck& check, int decimals) {
  Binding binding;
  binding.control = edit;
  binding.show = [edit, field, decimals] {
    // A negative decimals shows up to 15 significant digits without trailing zeros. Otherwise the
    // count is fixed: 2.5 with 2 decimals appears as 2.50.
    edit->setText(decimals < 0 ? QString::number(*field, 'g', 15) : QString::number(*field, 'f', decimals));
  };
  binding.read = [edit, field, check] {
    double value = 0;
    if (CheckParamText(edit->text().toStdString(), check, &value).empty()) *field = value;
  };
  binding.check = [edit, check] { return CheckParamText(edit->text().toStdString(), check, nullptr); };
  m_bindings.push_back(std::move(binding));
}

// A nonzero field shows as checked, but reading writes back exactly 1 or 0. The check never
// refuses.
void CStudyParamPage::BindCheck(QCheckBox* box, int* field) {
  m_bindings.push_back({box, [box, field] { box->setChecked(*field != 0); },
                        [box, field] { *field = box->isChecked() ? 1 : 0; }, [] { return std::string(); }});
}

void CStudyParamPage::BindList(QComboBox* list, int* field, int fallback) {
  m_bindings.push_back({list,
                        [list, field, fallback] {
                          // With three entries, a field of 7 and a fallback of 0 select entry 0; a
                          // fallback of 5 is itself out of the list and gives -1, no selection.
                          // Reading then stores whatever index is current, -1 included.
                          const bool inList = *field >= 0 && *field < list->count();
                          list->setCurrentIndex(inList ? *field : fallback < list->count() ? fallback : -1);
                        },
                        [list, field] { *field = list->currentIndex(); }, [] { return std::string(); }});
}

// The button ids 0 and 1 are the field's values, so checkedId() can be stored directly; it is -1
// when neither is chosen. The first button stands for the pair in the binding.
void CStudyParamPage::BindRadios(QRadioButton* first, QRadioButton* second, int* field) {
  auto* group = new QButtonGroup(this);
  group->addButton(first, 0);
  group->addButton(second, 1);
  m_bindings.push_back({first,
                        [group, first, second, field] {
                          // -1 shows neither button chosen.
                          group->setExclusive(false);
                          // An exclusive group does not let its checked button be unchecked, so
                          // exclusivity is off while both are set and comes back afterwards.
                          first->setChecked(*field == 0);
                          second->setChecked(*field == 1);
                          group->setExclusive(true);
                        },
                        [group, field] { *field = group->checkedId(); }, [] { return std::string(); }});
}

// Runs the bindings in the order they were made, those of hidden controls included.
void CStudyParamPage::ExchangeBound(bool toControls) {
  for (const Binding& binding : m_bindings) (toControls ? binding.show : binding.read)();
}

// Stops at the first refused control, so the user gets one message at a time.
bool CStudyParamPage::ValidateBound() {
  for (const Binding& binding : m_bindings) {
    // Hidden controls belong to another variant of the page.
    if (!binding.control->isVisibleTo(this)) continue;
    const std::string message = binding.check();
    if (message.empty()) continue;
    GetPromptService().ShowMessage(this, QString::fromStdString(message), EPromptIcon::kWarning);
    // Focus goes to the refused control, and its text is selected so that typing replaces it.
    binding.control->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(binding.control)) line->selectAll();
    if (auto* spin = qobject_cast<CParamSpinEdit*>(binding.control)) spin->selectAll();
    return false;
  }
  return true;
}

// Each signal used here comes from user action and not from setText, setCurrentIndex or
// setChecked, so ExchangeToControls can refill the page without marking it. A CParamSpinEdit also
// reports its arrow steps this way.
void CStudyParamPage::MarkModifiedOn(std::initializer_list<QWidget*> controls) {
  for (QWidget* control : controls) {
    if (auto* spin = qobject_cast<CParamSpinEdit*>(control))
      connect(spin, &CParamSpinEdit::textEdited, this, [this] { OnValueChange(); });
    else if (auto* line = qobject_cast<QLineEdit*>(control))
      connect(line, &QLineEdit::textEdited, this, [this] { OnValueChange(); });
    else if (auto* list = qobject_cast<QComboBox*>(control))
      connect(list, &QComboBox::activated, this, [this] { OnValueChange(); });
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
      connect(button, &QAbstractButton::clicked, this, [this] { OnValueChange(); });
  }
}

// The result is null both for an unknown name and when the values object does not have the type
// that page expects, so callers must test it. The name must not be null, as strcmp reads it.
CStudyParamPage* CreateStudyParamPage(CStudyParamData& data, QWidget* parent) {
  const char* name = data.GetPageClassName();
  for (const PageClass& page : kPageClasses)
    if (page.make && std::strcmp(page.name, name) == 0) return page.make(data, parent);
  return nullptr;
}
