/*
 * Builds the parameter pages of a range of indicator studies from shared control makers and binds
 * the controls to fields of the study's data. The constructors keep one order: make the controls,
 * lay them out, add the defaults button, bind each control with its check, and call InitDialog
 * last. Where one page serves several studies, ShowVariant sets the captions and shows or hides
 * controls by the kind of data. Controls it needs later are members, while the others stay local
 * to the constructor.
 */
#include "studies/framework/ui/param_multi_page.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>

#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"

namespace {

QStringList SmaEma() { return {QStringLiteral("SMA"), QStringLiteral("EMA")}; }

// Label and control pairs in a group's own grid.
void AddGroupRows(QGroupBox* group, std::initializer_list<std::pair<QWidget*, QWidget*>> rows) {
  // The grid gets the group as its parent, which makes it the group's layout without a separate
  // setLayout call.
  auto* grid = new QGridLayout(group);
  grid->setColumnStretch(1, 1);
  int row = 0;
  // Either half of a pair may be null; its cell stays empty, but the row still counts, so the next
  // pair goes one row lower.
  for (const auto& [label, control] : rows) {
    if (label) grid->addWidget(label, row, 0);
    if (control) grid->addWidget(control, row, 1);
    ++row;
  }
}

}  // namespace

// Defines the constructor without a settings argument, which passes AppSettings() to the full one.
// A delegating constructor can have no other initializers, so m_values is set in the constructor
// it calls.
#define CV_PARAM_PAGE_DELEGATE(Page, Data) \
  Page::Page(Data& data, QWidget* parent) : Page(data, AppSettings(), parent) {}

// ---- MACD family ----

CV_PARAM_PAGE_DELEGATE(CStdMACDParaPage, CStdMACDParaData)

CStdMACDParaPage::CStdMACDParaPage(CStdMACDParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  m_pSmoothing = MakeSpinEdit(1466, 1, 10000);
  auto* period1 = MakeSpinEdit(1464, 1, 10000);
  auto* period2 = MakeSpinEdit(1465, 1, 10000);
  // Made with caption id 0; ShowVariant gives the box its text when the study is an SMI.
  m_pUse = MakeCheck(1651, 0);
  m_pMaPeriod = MakeSpinEdit(1467, 1, 10000);
  m_pLabel1 = MakeLabel(1488);
  m_pLabel2 = MakeLabel(1489);
  m_pSmoothingLabel = MakeLabel(1490);
  m_pMaLabel = MakeLabel(1491);
  AddRow(m_pLabel1, period1);
  AddRow(m_pLabel2, period2);
  AddRow(m_pSmoothingLabel, m_pSmoothing);
  AddRow(m_pUse, nullptr);
  AddRow(m_pMaLabel, m_pMaPeriod);
  // These three start hidden, because only the SMI branch of ShowVariant shows them. The casts
  // give the braced list one element type, which a range-for cannot deduce from mixed pointer
  // types.
  for (QWidget* hidden :
       {static_cast<QWidget*>(m_pMaLabel), static_cast<QWidget*>(m_pMaPeriod), static_cast<QWidget*>(m_pUse)})
    hidden->hide();
  MakeDefaultsButton();
  // The limits are given twice, to the spin edit and to the check, so a change of range has to be
  // made in both places.
  BindEdit(m_pSmoothing, &m_values.m_smoothing, UnsignedCheck(true, 1, 10000));
  BindEdit(period1, &m_values.m_period1, UnsignedCheck(true, 1, 10000));
  BindEdit(period2, &m_values.m_period2, UnsignedCheck(true, 1, 10000));
  BindCheck(m_pUse, &m_values.m_use);
  // This period uses the signed 16-bit check, unlike the other three; the limit of 10000 fits, as
  // such a number reaches 32767.
  BindEdit(m_pMaPeriod, &m_values.m_maPeriod, SignedCheck16(true, 1, 10000));
  MarkModifiedOn({m_pSmoothing, period1, period2, m_pMaPeriod});
  connect(m_pUse, &QCheckBox::clicked, this, [this] { OnUseCheck(); });
  InitDialog();
}

// Sets the captions and visibility for the kind of study. It relies on the constructor having
// hidden the use box and its average, since the branch for other studies does not touch them.
void CStdMACDParaPage::ShowVariant() {
  if (m_values.IsSMI()) {
    SetCaption(m_pLabel1, 14545);
    SetCaption(m_pLabel2, 11267);
    SetCaption(m_pUse, 16650);
    SetCaption(m_pMaLabel, 11270);
    m_pUse->show();
    m_pMaPeriod->show();
    m_pMaLabel->show();
    // The average's period can be edited only while its use box is ticked; OnUseCheck repeats this
    // after every click.
    m_pMaPeriod->setEnabled(m_values.m_use != 0);
    m_pMaLabel->setEnabled(m_values.m_use != 0);
  } else {
    SetCaption(m_pLabel1, 11251);
    SetCaption(m_pLabel2, 11252);
  }
  // This tests the data's member, not the page's edit of the same name. When it is unset the study
  // has no smoothing, and the label and edit both go.
  if (m_values.m_pSmoothing) {
    SetCaption(m_pSmoothingLabel, m_values.IsSMI() ? 14548 : 11267);
  } else {
    m_pSmoothingLabel->hide();
    m_pSmoothing->hide();
  }
}

void CStdMACDParaPage::OnUseCheck() {
  // The controls are read back first, so that m_use holds the new tick before the enabled states
  // are taken from it. In the other order they would follow the previous tick.
  ExchangeFromControls();
  m_pMaPeriod->setEnabled(m_values.m_use != 0);
  m_pMaLabel->setEnabled(m_values.m_use != 0);
}

// ---- Price OSC ----

CV_PARAM_PAGE_DELEGATE(CStdPOSCParaPage, CStdPOSCParaData)

CStdPOSCParaPage::CStdPOSCParaPage(CStdPOSCParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  auto* longPeriod = MakeSpinEdit(1436, 1, 10000);
  auto* shortPeriod = MakeSpinEdit(1435, 1, 10000);
  auto* percent = MakeRadio(1438, 11263);
  auto* point = MakeRadio(1410, 11264);
  auto* maMethod = MakeList(1630, SmaEma());
  AddRow(MakeLabel(1399, 11250), nullptr);
  AddRow(MakeLabel(1434, 11253), shortPeriod);
  AddRow(MakeLabel(1400, 11254), longPeriod);
  // The two radios form one choice: they share a row behind a single label, and BindRadios ties
  // both to m_method.
  AddRow(MakeLabel(1437, 11262), MakeRow({percent, point}));
  AddRow(MakeLabel(1607, 11900), maMethod);
  MakeDefaultsButton();
  // These two checks are made without a range, unlike those of the MACD page.
  BindEdit(longPeriod, &m_values.m_longPeriod, UnsignedCheck());
  BindEdit(shortPeriod, &m_values.m_shortPeriod, UnsignedCheck());
  BindRadios(percent, point, &m_values.m_method);
  BindList(maMethod, &m_values.m_maMethod);
  MarkModifiedOn({maMethod, longPeriod, shortPeriod, percent, point});
  InitDialog();
}

// ---- Rate of change ----

CV_PARAM_PAGE_DELEGATE(CStdROCParaPage, CStdROCParaData)

CStdROCParaPage::CStdROCParaPage(CStdROCParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  auto* percent = MakeRadio(1438, 11263);
  auto* point = MakeRadio(1410, 11264);
  auto* period = MakeSpinEdit(983, 1, 10000);
  m_pMaPeriod = MakeSpinEdit(1465, 1, 10000);
  m_pUse = MakeCheck(1651, 0);
  m_pMaLabel = MakeLabel(1489);
  auto* maMethod = MakeList(1606, SmaEma());
  AddRow(MakeLabel(1399, 11250), period);
  AddRow(MakeLabel(1437, 11262), MakeRow({percent, point}));
  AddRow(MakeLabel(1607, 11900), maMethod);
  AddRow(m_pUse, nullptr);
  AddRow(m_pMaLabel, m_pMaPeriod);
  // The average's controls start hidden, and only the price variant of the study brings them back.
  for (QWidget* hidden :
       {static_cast<QWidget*>(m_pMaLabel), static_cast<QWidget*>(m_pMaPeriod), static_cast<QWidget*>(m_pUse)})
    hidden->hide();
  MakeDefaultsButton();
  BindRadios(percent, point, &m_values.m_method);
  BindEdit(period, &m_values.m_period, UnsignedCheck(true, 1, 10000));
  // The check takes the full unsigned 16-bit range, 0 to 65535, while the spin edit is made for 1
  // to 10000.
  BindEdit(m_pMaPeriod, &m_values.m_maPeriod, UnsignedCheck(true, 0, 65535));
  BindCheck(m_pUse, &m_values.m_use);
  BindList(maMethod, &m_values.m_maMethod);
  MarkModifiedOn({maMethod, percent, point, period});
  connect(m_pUse, &QCheckBox::clicked, this, [this] { OnUseCheck(); });
  InitDialog();
}

void CStdROCParaPage::ShowVariant() {
  // For the other variants nothing changes, so the controls hidden by the constructor stay hidden.
  if (!m_values.IsPriceROC()) return;
  SetCaption(m_pUse, 16650);
  SetCaption(m_pMaLabel, 11270);
  m_pUse->show();
  m_pMaLabel->show();
  m_pMaPeriod->show();
  m_pMaLabel->setEnabled(m_values.m_use != 0);
  m_pMaPeriod->setEnabled(m_values.m_use != 0);
}

void CStdROCParaPage::OnUseCheck() {
  // As on the MACD page, m_use has to be refreshed from the box before the enabled states are set
  // from it.
  ExchangeFromControls();
  m_pMaLabel->setEnabled(m_values.m_use != 0);
  m_pMaPeriod->setEnabled(m_values.m_use != 0);
}

// ---- Stochastics ----

CV_PARAM_PAGE_DELEGATE(CStdSTOParaPage, CStdSTOParaData)

CStdSTOParaPage::CStdSTOParaPage(CStdSTOParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  auto* dPeriod = MakeSpinEdit(1471, 1, 10000);
  auto* kPeriod = MakeSpinEdit(1472, 1, 10000);
  m_pSlowing = MakeSpinEdit(1470, 1, 10000);
  m_pSlowingLabel = MakeLabel(1495);
  m_pMaLabel = MakeLabel(1580);
  // The list is made empty and bound that way; its entries are added in ShowVariant.
  m_pMaMethod = MakeList(1579, {});
  auto* kGroup = new QGroupBox(QStringLiteral("%K"), this);
  auto* dGroup = new QGroupBox(QStringLiteral("%D"), this);
  // Each group has a grid of its own, so the columns of %K and %D are sized independently.
  AddGroupRows(kGroup, {{MakeLabel(1399, 11250), kPeriod}, {m_pSlowingLabel, m_pSlowing}});
  AddGroupRows(dGroup, {{MakeLabel(1496, 11250), dPeriod}, {m_pMaLabel, m_pMaMethod}});
  AddWide(kGroup);
  AddWide(dGroup);
  MakeDefaultsButton();
  BindEdit(dPeriod, &m_values.m_dPeriod, UnsignedCheck(true, 1, 10000));
  BindEdit(kPeriod, &m_values.m_kPeriod, UnsignedCheck(true, 1, 10000));
  BindEdit(m_pSlowing, &m_values.m_slowing, UnsignedCheck(true, 1, 10000));
  BindList(m_pMaMethod, &m_values.m_maMethod);
  MarkModifiedOn({dPeriod, kPeriod, m_pSlowing});
  InitDialog();
}

void CStdSTOParaPage::ShowVariant() {
  // The fast variant has no slowing, so that row leaves the %K group. Otherwise the label gets its
  // caption here, as it was made without one.
  if (m_values.IsFast()) {
    m_pSlowingLabel->hide();
    m_pSlowing->hide();
  } else {
    SetCaption(m_pSlowingLabel, 11265);
  }
  // addItems appends without clearing, so a second call of ShowVariant on the same page would
  // double the entries.
  m_pMaMethod->addItems(ParamTableList(10456));
  SetCaption(m_pMaLabel, 10455);
  // The method is kept in the study and the string, but not offered.
  m_pMaLabel->hide();
  m_pMaMethod->hide();
}

// ---- Two or three periods ----

CV_PARAM_PAGE_DELEGATE(CStdTRIXParaPage, CStdTRIXParaData)

CStdTRIXParaPage::CStdTRIXParaPage(CStdTRIXParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  // The periods on this page start at 2, in the spin edits and in the checks alike, so a period of
  // 1 is refused.
  auto* period1 = MakeSpinEdit(1464, 2, 10000);
  auto* period2 = MakeSpinEdit(1465, 2, 10000);
  m_pPeriod3 = MakeSpinEdit(1466, 2, 10000);
  m_pLabel1 = MakeLabel(1488);
  m_pLabel2 = MakeLabel(1489);
  m_pLabel3 = MakeLabel(1666);
  AddRow(m_pLabel1, period1);
  AddRow(m_pLabel2, period2);
  AddRow(m_pLabel3, m_pPeriod3);
  m_pLabel3->hide();
  m_pPeriod3->hide();
  // The third period is disabled as well as hidden, so ShowVariant has to undo both for the
  // studies that have one.
  m_pLabel3->setEnabled(false);
  m_pPeriod3->setEnabled(false);
  MakeDefaultsButton();
  BindEdit(period1, &m_values.m_period1, UnsignedCheck(true, 2, 10000));
  BindEdit(period2, &m_values.m_period2, UnsignedCheck(true, 2, 10000));
  BindEdit(m_pPeriod3, &m_values.m_period3, UnsignedCheck(true, 2, 10000));
  MarkModifiedOn({period1, period2, m_pPeriod3});
  InitDialog();
}

void CStdTRIXParaPage::ShowVariant() {
  // Whether the third row appears is decided here alone; the switch below only words the labels.
  if (m_values.HasThird()) {
    for (QWidget* third : {static_cast<QWidget*>(m_pLabel3), static_cast<QWidget*>(m_pPeriod3)}) {
      third->setEnabled(true);
      third->show();
    }
  }
  const QString time = ResText(11250);
  // The captions depend on the study's name id, and their order matters: case 11640 puts 11253
  // before 11254, while 11654 has them the other way round. A new study with its own wording needs
  // its own case.
  switch (m_values.m_nameId) {
    case 11570:
      m_pLabel1->setText(QStringLiteral("ADX ") + time);
      m_pLabel2->setText(QStringLiteral("DX ") + time);
      break;
    case 11632:
      SetCaption(m_pLabel1, 11253);
      SetCaption(m_pLabel2, 11254);
      SetCaption(m_pLabel3, 11267);
      break;
    case 11635:
      SetCaption(m_pLabel1, 11253);
      SetCaption(m_pLabel2, 11901);
      SetCaption(m_pLabel3, 11254);
      break;
    case 11640:
      SetCaption(m_pLabel1, 11253);
      SetCaption(m_pLabel2, 11254);
      m_pLabel3->setText(QStringLiteral("AMA"));
      break;
    case 11654:
      SetCaption(m_pLabel1, 11254);
      SetCaption(m_pLabel2, 11253);
      m_pLabel3->setText(QStringLiteral("WMA"));
      break;
    // Ids not listed get the pair of captions that the MACD page uses outside SMI; the third label
    // is given no text here.
    default:
      SetCaption(m_pLabel1, 11251);
      SetCaption(m_pLabel2, 11252);
      break;
  }
}

// ---- RSI, Spread, Range Indicator ----

CV_PARAM_PAGE_DELEGATE(CStdRSIParaPage, CStdRSIParaData)

CStdRSIParaPage::CStdRSIParaPage(CStdRSIParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  auto* period = MakeSpinEdit(1464, 2, 10000);
  auto* maPeriod = MakeSpinEdit(1465, 2, 10000);
  m_pMethodLabel = MakeLabel(1607);
  m_pMethod = MakeList(1606, {QStringLiteral("SMA"), QStringLiteral("EMA"), QStringLiteral("WMA")});
  m_pRsiGroup = MakeGroup(1531);
  m_pMaGroup = MakeGroup(1532);
  AddGroupRows(m_pRsiGroup, {{MakeLabel(1488, 11250), period}});
  AddGroupRows(m_pMaGroup, {{MakeLabel(1489, 11250), maPeriod}, {m_pMethodLabel, m_pMethod}});
  AddWide(m_pRsiGroup);
  AddWide(m_pMaGroup);
  // The method row starts hidden and is shown for the RSI only, although the list is bound for
  // every variant.
  m_pMethodLabel->hide();
  m_pMethod->hide();
  MakeDefaultsButton();
  BindEdit(period, &m_values.m_period, UnsignedCheck(true, 2, 10000));
  BindEdit(maPeriod, &m_values.m_maPeriod, UnsignedCheck(true, 2, 10000));
  BindList(m_pMethod, &m_values.m_maMethod);
  InitDialog();
}

void CStdRSIParaPage::ShowVariant() {
  // Both group titles are set first as the general case; the range indicator replaces them further
  // down.
  SetCaption(m_pRsiGroup, 11269);
  SetCaption(m_pMaGroup, 11270);
  if (m_values.IsRSI()) {
    SetCaption(m_pMethodLabel, 11900);
    m_pMethodLabel->show();
    m_pMethod->show();
  } else if (m_values.IsSpread()) {
    // Hiding the group box takes the period edit inside it along, since Qt hides children with
    // their parent. The average's group stays.
    m_pRsiGroup->hide();
  } else if (m_values.IsRangeIndicator()) {
    m_pRsiGroup->setTitle(QStringLiteral("RI"));
    m_pMaGroup->setTitle(QStringLiteral("EMA"));
  }
}

// ---- Ichimoku ----

CV_PARAM_PAGE_DELEGATE(CStdIKHParaPage, CStdIKHParaData)

CStdIKHParaPage::CStdIKHParaPage(CStdIKHParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  // Only this period stops at 400; its check below repeats that limit.
  auto* tenkan = MakeSpinEdit(1573, 1, 400);
  auto* kijun = MakeSpinEdit(1577, 1, 10000);
  auto* chikou = MakeSpinEdit(1580, 1, 10000);
  auto* senkou = MakeSpinEdit(1583, 1, 10000);
  // A shift of 0 is offered here, while the spin edits of the periods above start at 1.
  auto* shift = MakeSpinEdit(1586, 0, 10000);
  AddRow(MakeLabel(1574, 11271), tenkan);
  AddRow(MakeLabel(1576, 11272), kijun);
  AddRow(MakeLabel(1579, 11273), chikou);
  AddRow(MakeLabel(1582, 11274), senkou);
  AddRow(MakeLabel(1585, 11275), shift);
  MakeDefaultsButton();
  BindEdit(tenkan, &m_values.m_tenkan, UnsignedCheck(true, 1, 400));
  // The caller keeps the others in 16 bits.
  BindEdit(kijun, &m_values.m_kijun, UnsignedCheck(true, 0, 65535));
  BindEdit(chikou, &m_values.m_chikou, UnsignedCheck(true, 0, 65535));
  BindEdit(senkou, &m_values.m_senkou, UnsignedCheck(true, 0, 65535));
  BindEdit(shift, &m_values.m_shift, UnsignedCheck(true, 0, 65535));
  InitDialog();
}

// ---- Alligator ----

CV_PARAM_PAGE_DELEGATE(CStdWSSParaPage, CStdWSSParaData)

CStdWSSParaPage::CStdWSSParaPage(CStdWSSParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  auto* longPeriod = MakeSpinEdit(1464, 2, 10000);
  auto* midPeriod = MakeSpinEdit(1465, 2, 10000);
  auto* shortPeriod = MakeSpinEdit(1466, 2, 10000);
  // The shifts can go either way, from -10000 to 10000, so they are bound with the signed check
  // below, while the periods use the unsigned one.
  auto* shift1 = MakeSpinEdit(1467, -10000, 10000);
  auto* shift2 = MakeSpinEdit(1468, -10000, 10000);
  auto* shift3 = MakeSpinEdit(1469, -10000, 10000);
  // The entries come from list 10491, the same id that the moving-average pages use for their
  // prices.
  auto* price = MakeList(1409, ParamTableList(10491));
  AddRow(MakeLabel(1488, 34100), longPeriod);
  AddRow(MakeLabel(1489, 34101), midPeriod);
  AddRow(MakeLabel(1666, 34102), shortPeriod);
  AddRow(MakeLabel(1490, 34103), shift1);
  AddRow(MakeLabel(1491, 34104), shift2);
  AddRow(MakeLabel(1667, 34105), shift3);
  AddRow(MakeLabel(1487, 11257), price);
  MakeDefaultsButton();
  BindEdit(longPeriod, &m_values.m_longPeriod, UnsignedCheck(true, 2, 10000));
  BindEdit(midPeriod, &m_values.m_midPeriod, UnsignedCheck(true, 2, 10000));
  BindEdit(shortPeriod, &m_values.m_shortPeriod, UnsignedCheck(true, 2, 10000));
  BindEdit(shift1, &m_values.m_shift1, SignedCheck(true, -10000, 10000));
  BindEdit(shift2, &m_values.m_shift2, SignedCheck(true, -10000, 10000));
  BindEdit(shift3, &m_values.m_shift3, SignedCheck(true, -10000, 10000));
  BindList(price, &m_values.m_price);
  MarkModifiedOn({longPeriod, midPeriod, shortPeriod, shift1, shift2, shift3, price});
  InitDialog();
}

// ---- True Strength Index v2.0 ----

CV_PARAM_PAGE_DELEGATE(CStdTSI2ParaPage, CStdTSI2ParaData)

CStdTSI2ParaPage::CStdTSI2ParaPage(CStdTSI2ParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  auto* method = MakeList(1609, ParamTableTexts({14454, 14453}));
  auto* price = MakeList(1612, ParamTableList(10491));
  auto* maMethod = MakeList(1606, ParamTableTexts({16589, 16591}));
  // All three numbers on this page stop at 252, and their checks below repeat the limit.
  auto* rocPeriod = MakeSpinEdit(1683, 1, 252);
  auto* maPeriod = MakeSpinEdit(984, 1, 252);
  auto* smooth = MakeSpinEdit(985, 1, 252);
  auto* rocGroup = MakeGroup(1679);
  // The title is fixed text, so the group is made without a caption id, unlike the second one.
  rocGroup->setTitle(QStringLiteral("ROC"));
  auto* maGroup = MakeGroup(1681, 10455);
  // The rows do not follow the order in which the controls were made: price and method sit in the
  // ROC group, and the choice of average sits with the smoothing.
  AddGroupRows(
      rocGroup,
      {{MakeLabel(1680, 14545), rocPeriod}, {MakeLabel(1611, 11257), price}, {MakeLabel(1608, 11262), method}});
  AddGroupRows(
      maGroup,
      {{MakeLabel(1682, 14545), maPeriod}, {MakeLabel(1490, 11267), smooth}, {MakeLabel(1610, 11900), maMethod}});
  AddWide(rocGroup);
  AddWide(maGroup);
  MakeDefaultsButton();
  BindList(method, &m_values.m_method);
  BindList(price, &m_values.m_price);
  BindList(maMethod, &m_values.m_maMethod);
  BindEdit(rocPeriod, &m_values.m_rocPeriod, UnsignedCheck(true, 1, 252));
  BindEdit(maPeriod, &m_values.m_maPeriod, UnsignedCheck(true, 1, 252));
  BindEdit(smooth, &m_values.m_smooth, UnsignedCheck(true, 1, 252));
  // Lists are named here next to the edits, so picking another entry counts as a change just as
  // typing does.
  MarkModifiedOn({rocPeriod, maPeriod, smooth, method, price, maMethod});
  InitDialog();
}

#undef CV_PARAM_PAGE_DELEGATE
