/*
 * Edits one bar's values as texts, working on a copy that reaches the caller's request only after
 * OK. RunChartRecordPage builds the page from the request, runs the sheet and stores the result
 * back. While the user types, OnFieldEdited puts the text into m_data and lets it work out a
 * partner field, whose new text goes back to its own edit. The m_loading flag tells the page's own
 * writes from typing. RunPicker gives the bar another time through the date-time picker.
 */
#include "charttools/ui/chart_record_page.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTimeEdit>

#include "charttools/chart_sheet_texts.h"
#include "platform/ui/ui_text.h"
#include "store/common/exchange_clock.h"

// ---- the date-time picker ----

CDateTimePickerDlg::CDateTimePickerDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("DateTime Picker"));
  m_pDate = new QDateEdit(this);
  m_pDate->setCalendarPopup(true);
  m_pDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  m_pTime = new QTimeEdit(this);
  m_pTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDateTimePickerDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDateTimePickerDlg::reject);
  auto* form = new QFormLayout(this);
  form->addRow(PageText("Date:", "日期:", "日期:"), m_pDate);
  form->addRow(PageText("Time:", "時間:", "时间:"), m_pTime);
  form->addRow(buttons);
  // A start value only: RunPicker replaces it with the bar's time before the picker is shown.
  SetTime(ExchangeNowTime());
}

// Splits seconds since the epoch into a local date and a local time, the same zone in which
// accept() joins them again. Until OK, GetTime() keeps returning the value given here, whatever
// the controls show.
void CDateTimePickerDlg::SetTime(int64_t time) {
  m_time = time;
  const QDateTime local = QDateTime::fromSecsSinceEpoch(time);
  m_pDate->setDate(local.date());
  m_pTime->setTime(local.time());
}

void CDateTimePickerDlg::accept() {
  // The date of the one control and the time of the other, in local time.
  m_time = QDateTime(m_pDate->date(), m_pTime->time()).toSecsSinceEpoch();
  QDialog::accept();
}

// ---- the record page ----

namespace {

struct FieldRow {
  CChartRecordPageData::EField field;
  const char* en;
  const char* tw;
  const char* cn;
};

// The order here is the order on the page, while `field` picks the slot in m_edits. Each slot
// needs a row, because ToControls and Apply walk the whole array without a null check.
constexpr FieldRow kRows[] = {
    {CChartRecordPageData::kOpen, "Open:", "開市:", "开市:"},
    {CChartRecordPageData::kClose, "Close:", "收市:", "收市:"},
    {CChartRecordPageData::kHigh, "High:", "最高:", "最高:"},
    {CChartRecordPageData::kLow, "Low:", "最低:", "最低:"},
    {CChartRecordPageData::kTotalVolume, "Total Vol", "總成交量", "总成交量"},
    {CChartRecordPageData::kTotalTurnover, "Total Turnover", "總成交額", "总成交额"},
    {CChartRecordPageData::kTurnover, "Turnover", "成交額", "成交额"},
    {CChartRecordPageData::kVolume, "Volume", "成交量", "成交量"},
    {CChartRecordPageData::kOpenInterest, "OpenInt", "未平倉", "未平仓"},
};

}  // namespace

CChartRecordPage::CChartRecordPage(const CChartRecordPageRequest& request, const std::string& accessFlags,
                                   QWidget* parent)
    : CSettingsPage(parent) {
  m_data.SetFrom(request);
  m_pDate = new QLineEdit(this);
  m_pDate->setReadOnly(true);
  m_pName = new QLineEdit(this);
  m_pName->setReadOnly(true);
  m_pPicker = new QPushButton(QStringLiteral("..."), this);
  m_pServer = new QCheckBox(PageText("Also Change Server Data", "同時更改伺服器數據", "同时更改服务器数据"), this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(PageText("Date:", "日期:", "日期:"), this), 0, 0);
  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(m_pDate, 1);
  dateRow->addWidget(m_pPicker);
  grid->addLayout(dateRow, 0, 1, 1, 3);
  grid->addWidget(new QLabel(PageText("Name:", "名稱:", "名称:"), this), 1, 0);
  grid->addWidget(m_pName, 1, 1, 1, 3);
  int index = 0;
  for (const FieldRow& row : kRows) {
    auto* edit = new QLineEdit(this);
    edit->setMaxLength(static_cast<int>(CChartRecordPageData::kMaxFieldLength));
    m_edits[static_cast<size_t>(row.field)] = edit;
    // Two fields share a grid row, each a label and an edit. Index 3 (Low) gives row 3, columns 2
    // and 3; index 8 (OpenInt) gives row 6, columns 0 and 1, so the server check can sit in row 7.
    const int r = 2 + index / 2;
    const int c = (index % 2) * 2;
    grid->addWidget(new QLabel(PageText(row.en, row.tw, row.cn), this), r, c);
    grid->addWidget(edit, r, c + 1);
    ++index;
    const CChartRecordPageData::EField field = row.field;
    connect(edit, &QLineEdit::textChanged, this, [this, field] { OnFieldEdited(field); });
  }
  grid->addWidget(m_pServer, 7, 0, 1, 4);
  grid->setRowStretch(8, 1);

  const bool server = CChartRecordPageData::ShowsServerCheck(m_data.m_mode, accessFlags);
  m_pServer->setVisible(server);
  m_pServer->setEnabled(server);
  m_pPicker->setVisible(m_data.m_mode == 'A');
  // In mode 'D' the values can be read but not typed over.
  for (QLineEdit* edit : m_edits) edit->setEnabled(m_data.m_mode != 'D');
  connect(m_pPicker, &QPushButton::clicked, this, [this] { RunPicker(); });
  ToControls();
}

QString CChartRecordPage::Caption() const { return PageText("Record", "記錄", "记录"); }

void CChartRecordPage::ToControls() {
  // QLineEdit::textChanged also fires for setText, so without the flag each text filled in here
  // would count as typing and could recalculate its partner.
  m_loading = true;
  m_pDate->setText(UiText(m_data.m_dateText));
  m_pName->setText(UiText(m_data.m_name));
  for (size_t i = 0; i < m_edits.size(); ++i) m_edits[i]->setText(UiText(m_data.m_fields[i]));
  m_pServer->setChecked(m_data.m_changeServer);
  m_loading = false;
}

void CChartRecordPage::OnFieldEdited(CChartRecordPageData::EField field) {
  if (m_loading) return;
  const size_t i = static_cast<size_t>(field);
  // OnAmountChanged gets the text from before the edit as well as the new one, already stored in
  // m_data. It returns the field it changed in turn, or kFieldCount for none.
  const std::string before = m_data.m_fields[i];
  m_data.m_fields[i] = UiBytes(m_edits[i]->text());
  const CChartRecordPageData::EField partner = m_data.OnAmountChanged(field, before);
  if (partner == CChartRecordPageData::kFieldCount) return;
  // Writing the partner's text would otherwise come back here as an edit of the partner and
  // recalculate the field being typed in.
  m_loading = true;
  m_edits[static_cast<size_t>(partner)]->setText(UiText(m_data.m_fields[static_cast<size_t>(partner)]));
  m_loading = false;
  SetModified(true);
}

bool CChartRecordPage::RunPicker() {
  CDateTimePickerDlg picker(this);
  picker.SetTime(m_data.m_barTime);
  const int result = runPicker ? runPicker(picker) : picker.exec();
  if (result != QDialog::Accepted) return false;
  m_data.SetBarTime(picker.GetTime());
  ToControls();
  SetModified(true);
  return true;
}

bool CChartRecordPage::Apply() {
  for (size_t i = 0; i < m_edits.size(); ++i) m_data.m_fields[i] = UiBytes(m_edits[i]->text());
  // A check box hidden by the constructor counts as off, whatever the request held. isHidden()
  // looks at the widget's own flag, so the answer doesn't depend on the sheet being on screen.
  m_data.m_changeServer = !m_pServer->isHidden() && m_pServer->isChecked();
  return true;
}

bool RunChartRecordPage(CChartRecordPageRequest& request, const std::string& accessFlags, QWidget* parent) {
  // The texts must be registered before ResText looks one up for the caption.
  RegisterChartSheetTexts();
  const QString caption = request.action == 'A'
                              ? PageText("Add a Record to Server", "增加記錄到伺服器", "增加记录到服务器")
                              : ResText(kTextChangeRecord);
  CSettingsSheet sheet(caption, parent);
  auto* page = new CChartRecordPage(request, accessFlags, &sheet);
  sheet.AddPage(page);
  // The page edits its own m_data, so Cancel leaves the request as it was. After OK the page must
  // be read before the sheet, its parent, goes out of scope.
  if (sheet.exec() != QDialog::Accepted) return false;
  page->Data().StoreTo(request);
  return true;
}
