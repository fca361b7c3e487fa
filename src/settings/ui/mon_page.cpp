/*
 * Connects the grid colour page's controls to its working data, and builds the sheet that shows
 * this page alone or beside the chart-opening page. SetTarget loads the data and resets the
 * controls; after that, selecting an item, changing its colour or restoring the defaults goes to
 * m_data first and then repaints the sample from it. Apply hands the typed row interval to m_data
 * as text turned into a number. Code that moves a combo box itself blocks its signals, so that
 * only the user's choices reach the handlers. The sheet adds one step at closing: it copies the
 * colours to the settings after OK.
 */
#include "settings/ui/mon_page.h"

#include <QtGui/QIntValidator>
#include <QtGui/QPainter>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "settings/general_page_data.h"
#include "settings/settings_strings.h"

namespace {

// One chooser serves all CMonPage objects. It starts empty, and an empty one makes OnChangeColor
// open the desktop's dialog.
CMonPage::ColorChooser& Chooser() {
  static CMonPage::ColorChooser chooser;
  return chooser;
}

// Qt reports Cancel as an invalid colour. Turning that into nullopt keeps it apart from black,
// which is the valid value 0.
std::optional<uint32_t> DesktopColorDialog(QWidget* parent, uint32_t initial) {
  const QColor chosen = QColorDialog::getColor(ColorOfRef(initial), parent);
  if (!chosen.isValid()) return std::nullopt;
  return RefOfColor(chosen);
}

// The sample of the selected item: a field of the colour, or for a text
// colour the word in that colour on the menu's face.
class CColorSample : public QWidget {
 public:
  // Keeps a reference to the page's data, not a copy, so a repaint shows the present selection.
  // Nothing tells the sample of a change: whoever alters the data must call update().
  CColorSample(const CMonPageData& data, QWidget* parent) : QWidget(parent), m_data(data) { setFixedSize(140, 25); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QColor color = ColorOfRef(m_data.CurrentColor());
    if (CMonPageData::IsTextItem(m_data.SelectedItem())) {
      painter.fillRect(rect(), palette().color(QPalette::Base));
      painter.setPen(color);
      const QFontMetrics metrics(font());
      // drawText takes the baseline, so adding the ascent puts the top of the text 4 pixels down:
      // with an ascent of 12 the baseline is at 16.
      painter.drawText(40, 4 + metrics.ascent(), QStringLiteral("Corvnati"));
    } else {
      painter.fillRect(rect(), color);
    }
  }

 private:
  const CMonPageData& m_data;
};

}  // namespace

CMonPage::CMonPage(int captionId, QWidget* parent) : CSettingsPage(parent), m_nCaptionId(captionId) {
  RegisterSettingsStrings();
  m_pGroup = new QGroupBox(this);
  m_pItems = new QComboBox(m_pGroup);
  m_pChange = new QPushButton(m_pGroup);
  m_pDefault = new QPushButton(m_pGroup);
  m_pXLabel = new QLabel(QStringLiteral("X ="), m_pGroup);
  m_pX = new QLineEdit(m_pGroup);
  // The row interval: a whole number of rows.
  m_pX->setValidator(new QIntValidator(0, 9999, m_pX));
  // Room for six digits and 16 pixels more, while the validator's upper bound of 9999 needs four.
  m_pX->setFixedWidth(m_pX->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
  m_pXLabel->setBuddy(m_pX);
  m_pSample = new CColorSample(m_data, m_pGroup);

  auto* grid = new QGridLayout(m_pGroup);
  grid->addWidget(m_pItems, 0, 0, 1, 3);
  auto* xRow = new QHBoxLayout;
  xRow->addWidget(m_pXLabel);
  xRow->addWidget(m_pX);
  xRow->addStretch(1);
  grid->addLayout(xRow, 1, 0, 1, 3);
  grid->addWidget(m_pChange, 2, 0);
  grid->addWidget(m_pDefault, 2, 1);
  grid->addWidget(m_pSample, 3, 0, 1, 3, Qt::AlignLeft);
  grid->setColumnStretch(2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pGroup);
  layout->addStretch(1);

  connect(m_pItems, &QComboBox::currentIndexChanged, this, &CMonPage::OnSelectItem);
  connect(m_pChange, &QPushButton::clicked, this, &CMonPage::OnChangeColor);
  connect(m_pDefault, &QPushButton::clicked, this, &CMonPage::OnDefault);

  // The texts come before the target because this call also fills the item list, in which
  // SetTarget then selects item 0.
  RetranslateUi();
  SetTarget(nullptr, nullptr);
}

// The target must be set before OnInitDialog, which prepares the working data for it. Null for
// both leaves the page without a target, as the constructor does.
void CMonPage::SetTarget(GridColorSet* colors, CGridStyleTarget* view) {
  m_data.SetTarget(colors, view);
  m_data.OnInitDialog();
  {
    // With signals blocked OnSelectItem doesn't run, so the X field, its enabled state and the
    // sample are set by hand below.
    const QSignalBlocker block(m_pItems);
    m_pItems->setCurrentIndex(0);
  }
  ShowX();
  m_pX->setEnabled(false);
  m_pXLabel->setEnabled(false);
  SetModified(false);
  m_pSample->update();
}

QString CMonPage::Caption() const {
  if (m_nCaptionId) return ResText(m_nCaptionId);
  return PageText("Grid Color", "表格顏色", "表格颜色");
}

// Refills the list in the current language and keeps the selected position. Clearing and adding
// would each move the index and so select other items in m_data, hence the blocker. An empty combo
// box reports -1, which counts as 0; a position beyond the new list also falls back to 0, for
// example 5 in a list of four.
void CMonPage::FillItems() {
  const int current = std::max(0, m_pItems->currentIndex());
  const QSignalBlocker block(m_pItems);
  m_pItems->clear();
  for (const std::string& item : SplitCommaList(LoadResString(IDS_GRID_COLOR_ITEMS))) m_pItems->addItem(UiText(item));
  m_pItems->setCurrentIndex(current < m_pItems->count() ? current : 0);
}

void CMonPage::RetranslateUi() {
  setWindowTitle(Caption());
  m_pGroup->setTitle(PageText("Select Property", "選擇屬性", "选择属性"));
  m_pChange->setText(PageText("&Change Color", "更改顏色(&C)", "更改颜色(&C)"));
  m_pDefault->setText(PageText("&Default", "預設(&D)", "默认(&D)"));
  FillItems();
}

void CMonPage::ShowX() { m_pX->setText(QString::number(m_data.XRow())); }

void CMonPage::OnSelectItem(int item) {
  m_data.SelectItem(item);
  if (item == CMonPageData::kXRowItem) ShowX();
  // Asked after SelectItem, so that the answer is for the new item.
  m_pX->setEnabled(m_data.XEditEnabled());
  m_pXLabel->setEnabled(m_data.XEditEnabled());
  m_pSample->update();
}

void CMonPage::SetColorChooser(ColorChooser chooser) { Chooser() = std::move(chooser); }

void CMonPage::OnChangeColor() {
  const ColorChooser& chooser = Chooser();
  const std::optional<uint32_t> chosen =
      chooser ? chooser(this, m_data.CurrentColor()) : DesktopColorDialog(this, m_data.CurrentColor());
  m_data.ChangeColor(chosen);
  // A cancelled dialog leaves the page's modified state alone; picking the same colour again still
  // counts as an edit.
  if (chosen) SetModified();
  m_pSample->update();
}

// ShowX is called here because OnSelectItem reloads the number only when the X row item is
// selected. Selecting the same item again then refreshes the enabled state and the sample.
void CMonPage::OnDefault() {
  m_data.Default();
  ShowX();
  SetModified();
  OnSelectItem(m_data.SelectedItem());
}

// The row interval is read from the field whichever item is selected, since typing alone doesn't
// pass it to m_data. The page never refuses, so it can't hold the sheet open.
bool CMonPage::Apply() {
  m_data.OnApply(ParseEditNumber(m_pX->text().toStdString()));
  SetModified(false);
  return true;
}

void CMonPage::Cancel() { SetModified(false); }

CMonitorGeneralProp::CMonitorGeneralProp(QWidget* parent) : CMonitorGeneralProp(AppSettings(), parent) {}

CMonitorGeneralProp::CMonitorGeneralProp(CAppSettings& settings, QWidget* parent)
    : CSettingsPage(parent), m_settings(settings) {
  RegisterSettingsStrings();
  m_pLabel = new QLabel(this);
  m_pCombo = new QComboBox(this);
  m_pLabel->setBuddy(m_pCombo);
  auto* layout = new QGridLayout(this);
  layout->addWidget(m_pLabel, 0, 0);
  layout->addWidget(m_pCombo, 0, 1);
  layout->setColumnStretch(2, 1);
  layout->setRowStretch(1, 1);
  RetranslateUi();
  {
    const QSignalBlocker block(m_pCombo);
    m_pCombo->setCurrentIndex(OpenChartItemOfSetting(m_settings.m_bOpenRelatedChart));
  }
  // Connected last, so that filling the list and showing the stored choice don't mark a new page
  // as modified.
  connect(m_pCombo, &QComboBox::currentIndexChanged, this, [this] { SetModified(); });
}

QString CMonitorGeneralProp::Caption() const { return ResText(IDS_GENERAL_PAGE); }

// Rebuilds both items and puts the earlier choice back, so a language change keeps an edit not yet
// applied. On the first call the combo box is empty and the index is -1; the constructor then
// selects the stored choice.
void CMonitorGeneralProp::RetranslateUi() {
  setWindowTitle(Caption());
  const int current = m_pCombo->currentIndex();
  const QSignalBlocker block(m_pCombo);
  m_pCombo->clear();
  // The English texts are the dialog's own, trailing blank included.
  m_pLabel->setText(PageText("When view chart:", "當看圖表時:", "当看图表时:"));
  m_pCombo->addItem(PageText("create a new chart ", "創建新的圖表", "创建新的图表"));
  m_pCombo->addItem(PageText("open the related chart", "打開關聯圖表", "打开关联图表"));
  if (current >= 0) m_pCombo->setCurrentIndex(current);
}

bool CMonitorGeneralProp::Apply() {
  // Item 1 stores 1; item 0, or no selection (-1), stores 0.
  m_settings.m_bOpenRelatedChart = m_pCombo->currentIndex() == 1 ? 1 : 0;
  SetModified(false);
  return true;
}

void CMonitorGeneralProp::Cancel() {
  // Without the blocker, going back to the stored choice could mark the page modified just before
  // the flag is cleared.
  const QSignalBlocker block(m_pCombo);
  m_pCombo->setCurrentIndex(OpenChartItemOfSetting(m_settings.m_bOpenRelatedChart));
  SetModified(false);
}

// The forex sheet has the colour page only, so GeneralPage() is null there. In the other kinds the
// general page is added first and becomes the first tab. The sheet keeps references to the colours
// and settings, which must live until it is done.
CMonitorPropertySheet::CMonitorPropertySheet(EGridPageKind kind, GridColorSet& colors, CGridStyleTarget* view,
                                             CAppSettings& settings, QWidget* parent)
    : CSettingsSheet(QString(), parent), m_kind(kind), m_colors(colors), m_settings(settings) {
  RegisterSettingsStrings();
  if (kind == EGridPageKind::kForex) {
    m_pColorPage = new CMonPage(0, this);
    setWindowTitle(m_pColorPage->Caption());
  } else {
    setWindowTitle(ResText(IDS_PROPERTY_SHEET));
    m_pGeneral = new CMonitorGeneralProp(settings, this);
    AddPage(m_pGeneral);
    m_pColorPage = new CMonPage(IDS_COLOR_PAGE, this);
  }
  m_pColorPage->SetTarget(&colors, view);
  AddPage(m_pColorPage);
}

// QDialog brings both accept and reject through here. On OK the pages have already applied, so
// m_colors holds the new colours by the time they are copied. Apply followed by Cancel therefore
// leaves the defaults for new pages unchanged.
void CMonitorPropertySheet::done(int result) {
  // The colours of a monitor or futures page closed with OK become the
  // defaults of new pages.
  if (result == QDialog::Accepted && m_kind != EGridPageKind::kForex) CopyGridColorsToSettings(m_colors, m_settings);
  CSettingsSheet::done(result);
}
