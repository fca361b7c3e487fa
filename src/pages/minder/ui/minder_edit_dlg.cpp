/*
 * Edits one alert item as plain texts. The string members are the dialog's input and output: exec
 * copies them into the boxes, and accept copies the boxes back before closing. Control ids tie the
 * parts together, as the field table creates the boxes, m_edits finds them and Member gives the
 * string behind each. No text is parsed or checked here.
 */
#include "pages/minder/ui/minder_edit_dlg.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "pages/minder/minder_rules.h"
#include "pages/minder/minder_texts.h"
#include "platform/ui/ui_text.h"

namespace {

// One labelled line edit: its control id and the string id of its label.
struct CField {
  int id;
  int caption;
};
// Symbol first, then the limits as the boxes are laid out.
constexpr CField kFields[] = {
    {CMinderEditDlg::kIdSymbol, minder::kIdsSymbol},      {CMinderEditDlg::kIdLimitHigh, minder::kIdsLimitHigh},
    {CMinderEditDlg::kIdLimitLow, minder::kIdsLimitLow},  {CMinderEditDlg::kIdVolumeLimit, minder::kIdsLimitTVol},
    {CMinderEditDlg::kIdMaxBid, minder::kIdsLimitMaxBid}, {CMinderEditDlg::kIdMinBid, minder::kIdsLimitMinBid},
    {CMinderEditDlg::kIdMaxAsk, minder::kIdsLimitMaxAsk}, {CMinderEditDlg::kIdMinAsk, minder::kIdsLimitMinAsk},
};

}  // namespace

QString MinderUiText(int id) { return UiText(minder::MinderText(id)); }

CMinderEditDlg::CMinderEditDlg(QWidget* parent) : QDialog(parent) {
  minder::RegisterMinderStrings();
  setObjectName(QStringLiteral("minderEditDlg"));
  setWindowTitle(MinderUiText(minder::kIdsLimitMinder));
  auto* grid = new QGridLayout;
  int row = 0;
  for (const CField& field : kFields) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("edit%1").arg(field.id));
    // Keyed by control id, so the copy loops below need no list of their own.
    m_edits[field.id] = edit;
    auto* label = new QLabel(MinderUiText(field.caption), this);
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    ++row;
  }
  m_remark = new QPlainTextEdit(this);
  m_remark->setObjectName(QStringLiteral("edit%1").arg(int{kIdRemark}));
  m_remark->setFixedHeight(60);
  // After the loop, row is the first free grid line, so the remark follows the last limit.
  grid->addWidget(new QLabel(MinderUiText(minder::kIdsRemark), this), row, 0, Qt::AlignTop);
  grid->addWidget(m_remark, row, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(MinderUiText(minder::kIdsOk));
  buttons->button(QDialogButtonBox::Cancel)->setText(MinderUiText(minder::kIdsCancel));
  // The slot is virtual, so the call reaches the override below and the texts are copied before
  // the dialog closes.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  // The grid layout was made without a parent; adding it here hands it to the dialog's layout,
  // which then owns it.
  layout->addLayout(grid);
  layout->addWidget(buttons);
}

QLineEdit* CMinderEditDlg::Edit(int id) const {
  const auto it = m_edits.find(id);
  return it == m_edits.end() ? nullptr : it->second;
}

// Each id in kFields needs a case here, because ToControls and accept use the result without a
// null test. A new box therefore takes an enum value, a table entry, a member and a case.
std::string* CMinderEditDlg::Member(int id) {
  switch (id) {
    case kIdLimitHigh: return &m_strLimitHigh;
    case kIdSymbol: return &m_strSymbol;
    case kIdLimitLow: return &m_strLimitLow;
    case kIdVolumeLimit: return &m_strVolumeLimit;
    case kIdMaxAsk: return &m_strMaxAsk;
    case kIdMinAsk: return &m_strMinAsk;
    case kIdMaxBid: return &m_strMaxBid;
    case kIdMinBid: return &m_strMinBid;
    case kIdRemark: return &m_strRemark;
    default: return nullptr;
  }
}

void CMinderEditDlg::ToControls() {
  for (auto& [id, edit] : m_edits) edit->setText(UiText(*Member(id)));
  // The remark is not in m_edits, as it is a different kind of widget, so it is copied separately
  // here and in accept.
  m_remark->setPlainText(UiText(m_strRemark));
}

int CMinderEditDlg::exec() {
  // Filling the boxes on each run discards what a cancelled run left in them. The members must be
  // set before this call, since later changes do not reach the boxes.
  ToControls();
  return QDialog::exec();
}

void CMinderEditDlg::accept() {
  // Runs only on OK; Cancel goes to reject, which leaves the members as the caller set them.
  for (auto& [id, edit] : m_edits) *Member(id) = UiBytes(edit->text());
  m_strRemark = UiBytes(m_remark->toPlainText());
  QDialog::accept();
}
