/*
 * Shows the general settings (language, time zone, alarm, market, workspace) and moves them
 * between the widgets and m_data, which holds the values and applies them. Data goes to the
 * widgets through ShowFields and comes back through TakeFields when the page is applied; the
 * language and market choices go to m_data as soon as they are made. The constructor builds the
 * widgets, loads the data, sets the texts and fills the fields before it connects the signals, so
 * that filling does not mark the page as changed.
 */
#include "settings/ui/general_page.h"

#include <QtGui/QIntValidator>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "settings/settings_strings.h"

namespace {

constexpr int kImageWidth = 244;
constexpr int kImageHeight = 16;

}  // namespace

CGeneralPage::CGeneralPage(QWidget* parent) : CGeneralPage(AppSettings(), parent) {}

CGeneralPage::CGeneralPage(CAppSettings& settings, QWidget* parent, IGeneralPageHost* host)
    : CSettingsPage(parent), m_data(settings, host) {
  RegisterSettingsStrings();
  Build();
  // The data comes first because RetranslateUi needs the language index; RetranslateUi comes
  // before ShowFields because it fills the market list that ShowFields then selects from.
  m_data.OnInitDialog();
  RetranslateUi();
  ShowFields();
  // Edits mark the page; the market and the language are taken at once.
  connect(m_pLanguage, &QComboBox::currentIndexChanged, this, [this](int index) {
    m_data.SelectLanguage(index);
    SetModified();
  });
  connect(m_pMarket, &QComboBox::currentIndexChanged, this, [this](int index) {
    m_data.SelectMarket(index);
    SetModified();
  });
  // textEdited and clicked fire for the user's actions and not for setText or setChecked, so
  // ShowFields needs no signal blockers for these widgets.
  for (QLineEdit* edit : {m_pOffset, m_pFrequency, m_pInterval})
    connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
  for (QCheckBox* box : {m_pAlarm, m_pMinder, m_pDontSave})
    connect(box, &QCheckBox::clicked, this, [this] { SetModified(); });
}

// Draws the language's name as an image, so the list reads the same whatever the interface
// language. An index outside 0 to 2 gives a transparent image.
QPixmap CGeneralPage::LanguageImage(int index) {
  static const char* const kNames[] = {"English", "\xE7\xB9\x81\xE9\xAB\x94\xE4\xB8\xAD\xE6\x96\x87",
                                       "\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87"};
  QPixmap image(kImageWidth, kImageHeight);
  // A new QPixmap has undefined content, so it must be filled even when nothing is drawn.
  image.fill(Qt::transparent);
  if (index < 0 || index > 2) return image;
  QPainter painter(&image);
  QFont font = painter.font();
  font.setPixelSize(kImageHeight - 3);
  painter.setFont(font);
  painter.setPen(Qt::black);
  // A small flag-like mark before the name tells the three apart at a glance.
  static const QColor kMarks[] = {QColor(0, 51, 153), QColor(0, 128, 64), QColor(204, 0, 0)};
  painter.fillRect(QRect(1, 3, 14, 10), kMarks[index]);
  painter.drawText(QRect(20, 0, kImageWidth - 20, kImageHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromUtf8(kNames[index]));
  return image;
}

void CGeneralPage::Build() {
  m_pLanguageGroup = new QGroupBox(this);
  m_pLanguage = new QComboBox(m_pLanguageGroup);
  m_pLanguage->setIconSize(QSize(kImageWidth, kImageHeight));
  // The item text stays empty since the image already carries the name.
  for (int i = 0; i < CGeneralPageData::kLanguages; ++i) m_pLanguage->addItem(QIcon(LanguageImage(i)), QString());
  auto* languageLayout = new QVBoxLayout(m_pLanguageGroup);
  languageLayout->addWidget(m_pLanguage);

  m_pTimeZoneGroup = new QGroupBox(this);
  m_pGmtLabel = new QLabel(m_pTimeZoneGroup);
  m_pOffset = new QLineEdit(m_pTimeZoneGroup);
  m_pOffset->setMaxLength(CGeneralPageData::kOffsetChars);
  m_pOffset->setFixedWidth(m_pOffset->fontMetrics().horizontalAdvance(QStringLiteral("+00.00")) + 16);
  m_pHours = new QLabel(m_pTimeZoneGroup);
  m_pGmtLabel->setBuddy(m_pOffset);
  auto* zoneLayout = new QHBoxLayout(m_pTimeZoneGroup);
  zoneLayout->addWidget(m_pGmtLabel);
  zoneLayout->addWidget(m_pOffset);
  zoneLayout->addWidget(m_pHours);
  zoneLayout->addStretch(1);

  m_pAlarmGroup = new QGroupBox(this);
  m_pAlarm = new QCheckBox(m_pAlarmGroup);
  m_pMinder = new QCheckBox(m_pAlarmGroup);
  m_pMinder->hide();  // kept for its setting; the page does not offer it
  m_pFrequencyLabel = new QLabel(m_pAlarmGroup);
  m_pFrequency = new QLineEdit(m_pAlarmGroup);
  m_pIntervalLabel = new QLabel(m_pAlarmGroup);
  m_pInterval = new QLineEdit(m_pAlarmGroup);
  // A beep has no negative pitch or length.
  for (QLineEdit* edit : {m_pFrequency, m_pInterval}) {
    // The validator blocks letters and a minus sign but not an empty field, which reaches
    // ParseEditNumber as an empty text.
    edit->setValidator(new QIntValidator(0, 32767, edit));
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
  }
  m_pFrequencyLabel->setBuddy(m_pFrequency);
  m_pIntervalLabel->setBuddy(m_pInterval);
  auto* alarmLayout = new QGridLayout(m_pAlarmGroup);
  alarmLayout->addWidget(m_pAlarm, 0, 0, 1, 2);
  alarmLayout->addWidget(m_pMinder, 1, 0, 1, 2);
  alarmLayout->addWidget(m_pFrequencyLabel, 2, 0);
  alarmLayout->addWidget(m_pFrequency, 2, 1);
  alarmLayout->addWidget(m_pIntervalLabel, 3, 0);
  alarmLayout->addWidget(m_pInterval, 3, 1);
  alarmLayout->setColumnStretch(2, 1);

  m_pMarketGroup = new QGroupBox(this);
  m_pMarket = new QComboBox(m_pMarketGroup);
  auto* marketLayout = new QVBoxLayout(m_pMarketGroup);
  marketLayout->addWidget(m_pMarket);

  m_pDontSave = new QCheckBox(this);

  auto* layout = new QGridLayout(this);
  layout->addWidget(m_pLanguageGroup, 0, 0, 1, 2);
  layout->addWidget(m_pTimeZoneGroup, 1, 0);
  layout->addWidget(m_pMarketGroup, 1, 1);
  layout->addWidget(m_pAlarmGroup, 2, 0);
  layout->addWidget(m_pDontSave, 2, 1, Qt::AlignBottom);
  layout->setRowStretch(3, 1);
}

QString CGeneralPage::Caption() const { return ResText(IDS_GENERAL_PAGE); }

void CGeneralPage::FillMarkets() {
  // A choice already shown, even one not yet applied, survives the refill; it is read here because
  // clear() drops it. On the first call the list is empty, the index is -1 and the market in the
  // settings is used.
  const int current =
      m_pMarket->currentIndex() >= 0 ? m_pMarket->currentIndex() : static_cast<int>(m_data.Settings().m_dwMarketType);
  // Clearing and refilling would otherwise fire currentIndexChanged, which calls SelectMarket and
  // marks the page.
  const QSignalBlocker block(m_pMarket);
  m_pMarket->clear();
  for (const std::string& name : SplitCommaList(LoadResString(IDS_MARKET_NAMES))) m_pMarket->addItem(UiText(name));
  // With five names, an index of 5 is past the end and the box shows no market.
  m_pMarket->setCurrentIndex(current < m_pMarket->count() ? current : -1);
}

void CGeneralPage::RetranslateUi() {
  setWindowTitle(Caption());
  m_pLanguageGroup->setTitle(PageText("Language", "語言", "语言"));
  m_pTimeZoneGroup->setTitle(PageText("Time Zone", "時區", "时区"));
  m_pGmtLabel->setText(QStringLiteral("GMT +/-:"));
  // ResText is given the language counted from 1, while the page counts from 0: index 0 asks for
  // language 1.
  m_pHours->setText(ResText(IDS_HOURS, m_data.m_nLanguageIndex + 1));
  m_pAlarmGroup->setTitle(PageText("Alarm", "警報", "警报"));
  m_pAlarm->setText(PageText("Update Alarm", "更新警報", "更新警报"));
  m_pMinder->setText(PageText("Minder Alarm", "提示警報", "提示警报"));
  m_pFrequencyLabel->setText(PageText("Frequency:", "頻率:", "频率:"));
  m_pIntervalLabel->setText(PageText("Interval:", "間隔:", "间隔:"));
  m_pMarketGroup->setTitle(PageText("Market", "市場", "市场"));
  m_pDontSave->setText(PageText("Don't Save WorkSpace", "不儲存工作區", "不保存工作区"));
  FillMarkets();
}

void CGeneralPage::ShowFields() {
  {
    // Combo boxes report changes made by code too, so without the blockers a refresh from Cancel
    // would run the selection handlers and mark the page.
    const QSignalBlocker languageBlock(m_pLanguage);
    const QSignalBlocker marketBlock(m_pMarket);
    m_pLanguage->setCurrentIndex(m_data.m_nLanguageIndex);
    const int market = static_cast<int>(m_data.Settings().m_dwMarketType);
    m_pMarket->setCurrentIndex(market < m_pMarket->count() ? market : -1);
  }
  m_pOffset->setText(QString::fromStdString(m_data.m_strOffset));
  m_pAlarm->setChecked(m_data.m_bAlarm != 0);
  m_pMinder->setChecked(m_data.m_bMinder != 0);
  m_pFrequency->setText(QString::number(m_data.m_nFrequency));
  m_pInterval->setText(QString::number(m_data.m_nInterval));
  m_pDontSave->setChecked(m_data.m_bDontSave != 0);
}

void CGeneralPage::TakeFields() {
  m_data.m_strOffset = m_pOffset->text().toStdString();
  m_data.m_bAlarm = m_pAlarm->isChecked() ? 1 : 0;
  // The box is hidden, so this returns what ShowFields put there and the setting survives an
  // Apply.
  m_data.m_bMinder = m_pMinder->isChecked() ? 1 : 0;
  m_data.m_nFrequency = ParseEditNumber(m_pFrequency->text().toStdString());
  m_data.m_nInterval = ParseEditNumber(m_pInterval->text().toStdString());
  m_data.m_bDontSave = m_pDontSave->isChecked() ? 1 : 0;
}

// Returns true even if saving failed; the outcome is kept in m_lastApply.
bool CGeneralPage::Apply() {
  TakeFields();
  // The values are in effect; a failed save is told in the status bar.
  m_lastApply = m_data.OnApply();
  SetModified(false);
  return true;
}

// OnCancel comes before OnInitDialog, so the fields are filled from the data as it stands after
// the cancel, and unsaved edits in them are overwritten.
void CGeneralPage::Cancel() {
  m_data.OnCancel();
  m_data.OnInitDialog();
  ShowFields();
  SetModified(false);
}
