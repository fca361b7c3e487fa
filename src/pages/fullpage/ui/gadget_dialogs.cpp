/*
 * Edits the named properties of one gadget in a modal dialog built from a list of fields. The
 * class for each kind passes its list to CGadgetPropertyDlg, which makes a control per field,
 * fills it from the gadget and, on OK, checks the integers, stores the values and has the gadget
 * take them up before closing. Controls are found again by an object name made from the field's
 * id, so ids must not clash within one dialog. RunGadgetPropertyDialog picks the class from the
 * gadget's kind.
 */
#include "pages/fullpage/ui/gadget_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <memory>

#include "pages/fullpage/gadget_props.h"
#include "pages/fullpage/plain_gadgets.h"
#include "platform/files.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"

namespace {

QString ControlName(int id) { return QStringLiteral("c%1").arg(id); }

// A decimal integer with an optional sign, nothing else.
bool ParseDialogInteger(const QString& text, long& value) {
  bool ok = false;
  // Empty text, 12a and a number too large for a long all fail, and the value is then 0. Store
  // relies on that for an empty digit field.
  value = text.trimmed().toLong(&ok);
  return ok;
}

}  // namespace

CGadgetPropertyDlg::CGadgetPropertyDlg(QWidget* parent, CGadgetProperties& gadget, const QString& caption,
                                       std::vector<CGadgetDlgField> fields)
    : QDialog(parent), m_gadget(gadget), m_fields(std::move(fields)) {
  setWindowTitle(caption);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  for (const CGadgetDlgField& field : m_fields) {
    const QString label = QString::fromLatin1(field.label);
    switch (field.kind) {
      case CGadgetDlgField::kText:
      case CGadgetDlgField::kInteger:
      // The three kinds share a line edit and differ in what they accept: a digit field takes one
      // character from 0 to 9 or nothing, an integer is checked on OK, and text is taken as it is.
      case CGadgetDlgField::kDigit: {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(ControlName(field.id));
        if (field.kind == CGadgetDlgField::kDigit) {
          edit->setMaxLength(1);
          edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]?")), edit));
        }
        form->addRow(label, edit);
        break;
      }
      case CGadgetDlgField::kCheck: {
        auto* check = new QCheckBox(label, this);
        check->setObjectName(ControlName(field.id));
        form->addRow(check);
        break;
      }
      case CGadgetDlgField::kList: {
        auto* list = new QComboBox(this);
        list->setObjectName(ControlName(field.id));
        for (const char* choice : field.choices) list->addItem(QString::fromLatin1(choice));
        form->addRow(label, list);
        break;
      }
      case CGadgetDlgField::kRadio: {
        auto* box = new QGroupBox(label, this);
        auto* inner = new QVBoxLayout(box);
        auto* group = new QButtonGroup(box);
        // The group and its first radio get the same name, as the radios are numbered from the
        // field's id: six choices at 357 take 357 to 362, which no other field of the dialog may
        // use. Radio and Store look the group up in m_groups instead of by a search for the name.
        group->setObjectName(ControlName(field.id));
        for (size_t i = 0; i < field.choices.size(); ++i) {
          auto* radio = new QRadioButton(QString::fromLatin1(field.choices[i]), box);
          radio->setObjectName(ControlName(field.id + static_cast<int>(i)));
          group->addButton(radio, static_cast<int>(i));
          inner->addWidget(radio);
        }
        m_groups.push_back(group);
        form->addRow(box);
        break;
      }
    }
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // accept is virtual, so OK reaches the override below with its checks.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Comes last because it finds the controls by name. Controls that a derived constructor adds do
  // not exist yet at this point.
  Fill();
}

// The search goes down into the group boxes, so single radios are found too; an id that no control
// has gives null.
QWidget* CGadgetPropertyDlg::Control(int id) const { return findChild<QWidget*>(ControlName(id)); }
QLineEdit* CGadgetPropertyDlg::Edit(int id) const { return findChild<QLineEdit*>(ControlName(id)); }
QCheckBox* CGadgetPropertyDlg::Check(int id) const { return findChild<QCheckBox*>(ControlName(id)); }
QComboBox* CGadgetPropertyDlg::List(int id) const { return findChild<QComboBox*>(ControlName(id)); }

QAbstractButton* CGadgetPropertyDlg::Radio(int id, int index) const {
  for (QButtonGroup* group : m_groups)
    if (group->objectName() == ControlName(id)) return group->button(index);
  return nullptr;
}

void CGadgetPropertyDlg::Fill() {
  for (const CGadgetDlgField& field : m_fields) {
    const std::string text = m_gadget.GetProperty(field.property);
    const long number = m_gadget.GetIntProperty(field.property);
    switch (field.kind) {
      case CGadgetDlgField::kText: Edit(field.id)->setText(UiText(text)); break;
      case CGadgetDlgField::kInteger: Edit(field.id)->setText(QString::number(number)); break;
      // C++ keeps the sign of a remainder, so 10 is added before the second one: 23 shows 3, and
      // -3 shows 7.
      case CGadgetDlgField::kDigit: Edit(field.id)->setText(QString::number(((number % 10) + 10) % 10)); break;
      case CGadgetDlgField::kCheck: Check(field.id)->setChecked(number != 0); break;
      // The value less field.first is the index: an input type of 10323 less 10322 gives 1,
      // Numeric. A value outside the choices leaves nothing picked, and Store then writes the
      // first choice.
      case CGadgetDlgField::kList: List(field.id)->setCurrentIndex(static_cast<int>(number - field.first)); break;
      case CGadgetDlgField::kRadio:
        if (QAbstractButton* radio = Radio(field.id, static_cast<int>(number - field.first))) radio->setChecked(true);
        break;
    }
  }
}

// Stops at the first bad field and puts the user back in it. It must run before Store, so that a
// mistyped number leaves the gadget's properties untouched. Digit fields are passed over, as their
// validator already limits them.
bool CGadgetPropertyDlg::CheckIntegers() {
  for (const CGadgetDlgField& field : m_fields) {
    if (field.kind != CGadgetDlgField::kInteger) continue;
    long value = 0;
    if (ParseDialogInteger(Edit(field.id)->text(), value)) continue;
    GetPromptService().ShowMessage(this, QStringLiteral("Please enter an integer."), EPromptIcon::kWarning);
    Edit(field.id)->setFocus();
    Edit(field.id)->selectAll();
    return false;
  }
  return true;
}

void CGadgetPropertyDlg::Store() {
  for (const CGadgetDlgField& field : m_fields) {
    switch (field.kind) {
      case CGadgetDlgField::kText: m_gadget.SetProperty(field.property, UiBytes(Edit(field.id)->text())); break;
      case CGadgetDlgField::kInteger:
      case CGadgetDlgField::kDigit: {
        long value = 0;
        ParseDialogInteger(Edit(field.id)->text(), value);
        m_gadget.SetIntProperty(field.property, value);
        break;
      }
      case CGadgetDlgField::kCheck:
        m_gadget.SetIntProperty(field.property, Check(field.id)->isChecked() ? 1 : 0);
        break;
      case CGadgetDlgField::kList:
        m_gadget.SetIntProperty(field.property, field.first + std::max(0, List(field.id)->currentIndex()));
        break;
      case CGadgetDlgField::kRadio: {
        int index = 0;
        // checkedId is -1 when no button is down, which counts as the first choice, as with an
        // empty list above. For the box's hatching that stores -1 + 0 = -1, Solid.
        for (QButtonGroup* group : m_groups)
          if (group->objectName() == ControlName(field.id)) index = std::max(0, group->checkedId());
        m_gadget.SetIntProperty(field.property, field.first + index);
        break;
      }
    }
  }
}

// The order matters. InitProperties follows Store so that the gadget's cached members match the
// new values, and AfterStore can then look at the outcome and keep the dialog open by returning
// false. The values are in the gadget by then, and Cancel does not take them back.
void CGadgetPropertyDlg::accept() {
  if (!CheckIntegers()) return;
  Store();
  m_gadget.InitProperties();
  if (!AfterStore()) return;
  QDialog::accept();
}

// ---- the kinds ----

namespace {

using F = CGadgetDlgField;

// A row gives the kind, the control's id, the label and the property, then for lists and radios
// the choices and the value the first choice stands for. Ids 355 and 356 are taken by name and
// label in each of the dialogs below.
F NameField() { return {F::kText, 355, "Name", "Name"}; }
F LabelField() { return {F::kText, 356, "Label", "Label"}; }

}  // namespace

// Pen styles are stored as 0 for Solid up to 5 for Null, the same order as the style table in
// CQtGadgetDC::DrawStyledLine.
CLineGadgetDlg::CLineGadgetDlg(QWidget* parent, CGadgetProperties& gadget)
    : CGadgetPropertyDlg(parent, gadget, QStringLiteral("Line Object Properties"),
                         {NameField(),
                          LabelField(),
                          {F::kInteger, 367, "Pen Width", "PenWidth"},
                          {F::kRadio,
                           357,
                           "Pen Style",
                           "PenStyle",
                           {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot", "Null"},
                           0}}) {}

// The page number is a text field, so it is stored without the integer check.
CPageGadgetDlg::CPageGadgetDlg(QWidget* parent, CGadgetProperties& gadget)
    : CGadgetPropertyDlg(parent, gadget, QStringLiteral("Page Object Properties"),
                         {NameField(),
                          LabelField(),
                          {F::kInteger, 368, "Label Offset", "LabelOffset"},
                          {F::kText, 357, "Controlling Symbol", "ControllingSymbol"},
                          {F::kText, 358, "Page Number", "PageNumber"},
                          {F::kCheck, 369, "&Show Border", "ShowBorder"}}) {}

CTextGadgetDlg::CTextGadgetDlg(QWidget* parent, CGadgetProperties& gadget)
    : CGadgetPropertyDlg(parent, gadget, QStringLiteral("Text Object Properties"),
                         {NameField(), LabelField(), {F::kCheck, 369, "&Show Border", "ShowBorder"}}) {}

// The choices start at -1: Solid is -1, Horizontal 0 and Diag Hatch 5. CQtGadgetDC::DrawBox
// numbers its hatches the same way, so a new choice must keep this order. The radios take ids 357
// to 363.
CBoxGadgetDlg::CBoxGadgetDlg(QWidget* parent, CGadgetProperties& gadget)
    : CGadgetPropertyDlg(parent, gadget, QStringLiteral("Box Object Properties"),
                         {NameField(),
                          LabelField(),
                          {F::kCheck, 365, "&Rounded Corners", "RoundedCorners"},
                          {F::kInteger, 366, "Corner Pixels", "CornerPixels"},
                          {F::kRadio,
                           357,
                           "Hatching Style",
                           "HatchStyle",
                           {"Solid", "Horizontal", "Vertical", "Down Diag", "Up Diag", "Cross Hatch", "Diag Hatch"},
                           -1}}) {}

CBitmapGadgetDlg::CBitmapGadgetDlg(QWidget* parent, CGadgetProperties& gadget)
    : CGadgetPropertyDlg(parent, gadget, QStringLiteral("Dialog"),
                         {NameField(),
                          LabelField(),
                          {F::kInteger, 368, "Label Offset", "LabelOffset"},
                          {F::kCheck, 369, "&Show Border", "ShowBorder"},
                          {F::kCheck, 381, "&Auto Resize", "AutoResize"},
                          {F::kText, 382, "Bitmap File", "BitmapFile"}}) {
  auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
  browse->setObjectName(ControlName(3));
  layout()->addWidget(browse);
  connect(browse, &QPushButton::clicked, this, &CBitmapGadgetDlg::OnBrowse);
}

void CBitmapGadgetDlg::OnBrowse() {
  CFileQuestion question;
  question.kind = CFileQuestion::kOpen;
  question.folder = QString::fromStdString(GetProgramFolder().string());
  question.defaultSuffix = QStringLiteral("bmp");
  question.filters = {QStringLiteral("Bitmap Files (*.bmp)"), QStringLiteral("Icon Files (*.ico)"),
                      QStringLiteral("DIB Files (*.dib)"), QStringLiteral("All Files (*)")};
  const QStringList chosen = GetPromptService().AskFiles(this, question);
  // 382 is the id of the Bitmap File field in the constructor's list. A choice only fills the
  // edit, and the gadget gets the name on OK; a cancelled question leaves the edit as it was.
  if (!chosen.isEmpty()) Edit(382)->setText(chosen.front());
}

// A gadget that is no bitmap, or has no load error, lets the dialog close. If a.bmp fails to load,
// the first OK reports it and stays and the second closes; changing the name to another that fails
// is reported again.
bool CBitmapGadgetDlg::AfterStore() {
  auto* bitmap = dynamic_cast<CBitmapGadget*>(&Gadget());
  if (bitmap == nullptr || bitmap->GetLoadError().empty()) return true;
  // Said once: the name is kept, so OK again closes the dialog.
  if (m_reported == bitmap->GetProperty("BitmapFile")) return true;
  m_reported = bitmap->GetProperty("BitmapFile");
  GetPromptService().ShowMessage(this, UiText(bitmap->GetLoadError()), EPromptIcon::kWarning);
  return false;
}

// Input Type stores 10322 for Alphabetic and 10323 for Numeric, not 0 and 1.
CSymbolGadgetDlg::CSymbolGadgetDlg(QWidget* parent, CGadgetProperties& gadget)
    : CGadgetPropertyDlg(parent, gadget, QStringLiteral("Symbol Object Properties"),
                         {NameField(),
                          LabelField(),
                          {F::kInteger, 368, "Label &Offset", "LabelOffset"},
                          {F::kText, 371, "Action Mask", "ActionMask"},
                          {F::kText, 372, "Action Symbol", "ActionSymbol"},
                          {F::kCheck, 374, "&Auto Run", "AutoRun"},
                          {F::kCheck, 370, "&Hide Symbol", "HideSymbol"},
                          {F::kText, 373, "Master Symbol", "MasterSymbol"},
                          {F::kList, 1070, "&Input Type", "InputType", {"Alphabetic", "Numeric"}, 10322},
                          {F::kCheck, 1346, "Auto Future Symbol", "AutoFutureSym"},
                          {F::kDigit, 375, "Repeat", "AutoMaxRepeat"}}) {}

// True means that a dialog was shown, not that OK was pressed; a kind without one, such as
// kWindowGadgetItem, gives false. The unique_ptr destroys the dialog on return instead of leaving
// it to the parent.
bool RunGadgetPropertyDialog(QWidget* parent, CGadgetProperties& gadget) {
  std::unique_ptr<CGadgetPropertyDlg> dialog;
  switch (gadget.GetKind()) {
    case kWindowGadgetLine: dialog = std::make_unique<CLineGadgetDlg>(parent, gadget); break;
    case kWindowGadgetPage: dialog = std::make_unique<CPageGadgetDlg>(parent, gadget); break;
    case kWindowGadgetText: dialog = std::make_unique<CTextGadgetDlg>(parent, gadget); break;
    case kWindowGadgetBox: dialog = std::make_unique<CBoxGadgetDlg>(parent, gadget); break;
    case kWindowGadgetBitmap: dialog = std::make_unique<CBitmapGadgetDlg>(parent, gadget); break;
    case kWindowGadgetSymbol: dialog = std::make_unique<CSymbolGadgetDlg>(parent, gadget); break;
    default: return false;
  }
  dialog->exec();
  return true;
}
