/*
 * Builds the parameter pages whose values travel through bound controls. Each main constructor
 * makes its controls, lays them out in rows, binds the inputs to fields of the caller's data and
 * then calls InitDialog, so controls and bindings exist before the dialog is set up. The data
 * object is shared with the caller, and the bindings hold addresses inside it. Pages that serve
 * more than one kind of study override ShowVariant to hide, show or recaption controls. A few
 * pages add click or edit handlers for controls that depend on each other.
 */
#include "studies/framework/ui/param_period_page.h"

#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "settings/app_settings.h"

namespace {

// The ids are deliberately not in numeric order: 16578 comes last, after 16580. Sorting them would
// move entries in the lists of several pages, and with them the meaning of a selected position.
QStringList PriceListOfFour() { return ParamTableTexts({16577, 16579, 16580, 16578}); }
// Comes from one table entry rather than from single ids. The Bollinger, weighted average and
// Keltner pages share it, so a change there reaches all three.
QStringList PriceListOfSix() { return ParamTableList(10491); }
// Shared by the Bollinger and Keltner pages, which must therefore agree on the order of the
// methods.
QStringList MethodList() { return ParamTableTexts({16589, 16590, 16591}); }

}  // namespace

// Defines the short constructor by delegating to the one with settings, passing AppSettings(). The
// controls are built in the long constructor alone, so they are made once whichever constructor is
// called. The body is part of the macro, so its uses take no semicolon.
#define CV_PARAM_PAGE_DELEGATE(Page, Data) \
  Page::Page(Data& data, QWidget* parent) : Page(data, AppSettings(), parent) {}

// ---- %BB, Aroon Oscillator, JAX, Average Daily Range ----

CV_PARAM_PAGE_DELEGATE(CStdBOLBParaPage, CStdBOLBParaData)

CStdBOLBParaPage::CStdBOLBParaPage(CStdBOLBParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  // The limits 1 and 1000 appear again in the check bound below; change both together, or the spin
  // range and the accepted range drift apart.
  auto* period = MakeSpinEdit(998, 1, 1000);
  // The factor and its label are members because ShowVariant needs them later; the period stays
  // local, since nothing touches it after the constructor.
  m_pFactorLabel = MakeLabel(1484, 11255);
  m_pFactor = MakeEdit(1479);
  AddRow(MakeLabel(1399, 11250), period);
  AddRow(m_pFactorLabel, m_pFactor);
  MakeDefaultsButton();
  // A binding pairs a control with the address of a field. That address points into the caller's
  // data, which must not move or be destroyed while the page is in use.
  BindDoubleEdit(m_pFactor, &m_values.m_factor, DoubleCheck());
  BindEdit(period, &m_values.m_period, UnsignedCheck(true, 1, 1000));
  MarkModifiedOn({m_pFactor, period});
  // Has to stay last: it works on the controls and bindings made above. Virtual calls made during
  // construction reach this class's overrides, not those of a class derived from it.
  InitDialog();
}

// Sets the visibility both ways from HasFactor, so repeated calls give the same result. A hidden
// factor remains bound.
void CStdBOLBParaPage::ShowVariant() {
  m_pFactorLabel->setVisible(m_values.HasFactor());
  m_pFactor->setVisible(m_values.HasFactor());
}

// ---- Bollinger Bands, Envelops, Bollinger Bands Width ----

CV_PARAM_PAGE_DELEGATE(CStdBOLLParaPage, CStdBOLLParaData)

CStdBOLLParaPage::CStdBOLLParaPage(CStdBOLLParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  auto* period = MakeSpinEdit(998, 1, 10000);
  auto* deviation = MakeEdit(1479);
  // Both labels are members because the envelope variant changes one and hides the other.
  m_pDeviationLabel = MakeLabel(1484, 11255);
  m_pShiftLabel = MakeLabel(1485, 11260);
  m_pShift = MakeSpinEdit(1480, -30000, 300000);
  auto* method = MakeList(1481, MethodList());
  auto* price = MakeList(1409, PriceListOfSix());
  AddRow(MakeLabel(1399, 11250), period);
  AddRow(m_pDeviationLabel, deviation);
  AddRow(m_pShiftLabel, m_pShift);
  AddRow(MakeLabel(1486, 11262), method);
  AddRow(MakeLabel(1487, 11257), price);
  MakeDefaultsButton();
  // The deviation is a double here and takes fractions such as 2.5, while the shift and period are
  // bound as whole numbers.
  BindDoubleEdit(deviation, &m_values.m_deviation, DoubleCheck());
  BindEdit(m_pShift, &m_values.m_shift, SignedCheck());
  BindEdit(period, &m_values.m_period, UnsignedCheck(true, 1, 10000));
  BindList(method, &m_values.m_method);
  BindList(price, &m_values.m_price);
  MarkModifiedOn({method, price, deviation, m_pShift, period});
  InitDialog();
}

// The controls are built for the Bollinger variants, so those need no change. For an envelope the
// deviation row stays under another caption and the shift row goes. Nothing here shows the shift
// again, so the variant must not change during the page's life.
void CStdBOLLParaPage::ShowVariant() {
  if (!m_values.IsEnvelope()) return;
  SetCaption(m_pDeviationLabel, 11261);
  m_pShiftLabel->hide();
  m_pShift->hide();
}

// ---- Parabolic SAR ----

CV_PARAM_PAGE_DELEGATE(CStdPARParaPage, CStdPARParaData)

CStdPARParaPage::CStdPARParaPage(CStdPARParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  auto* period = MakeSpinEdit(998, 1, 10000);
  auto* maximum = MakeEdit(1468);
  auto* step = MakeEdit(1467);
  AddRow(MakeLabel(1399, 11250), period);
  AddRow(MakeLabel(1491, 11258), step);
  AddRow(MakeLabel(1492, 11259), maximum);
  MakeDefaultsButton();
  BindEdit(period, &m_values.m_period, UnsignedCheck(true, 1, 10000));
  // The maximum and the step are checked separately; no check here compares the two.
  BindDoubleEdit(maximum, &m_values.m_maximum, DoubleCheck());
  BindDoubleEdit(step, &m_values.m_step, DoubleCheck());
  MarkModifiedOn({maximum, step, period});
  InitDialog();
}

// ---- Volume indexes, Price And Volume Trend ----

CV_PARAM_PAGE_DELEGATE(CStdPRICEParaPage, CStdPRICEParaData)

CStdPRICEParaPage::CStdPRICEParaPage(CStdPRICEParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  // Uses the short price list; a position in it need not mean the same price as on the pages with
  // six entries.
  auto* price = MakeList(1409, PriceListOfFour());
  AddRow(MakeLabel(1487, 11257), price);
  MakeDefaultsButton();
  BindList(price, &m_values.m_price);
  MarkModifiedOn({price});
  InitDialog();
}

// ---- Standard Deviation ----

CV_PARAM_PAGE_DELEGATE(CStdSDParaPage, CStdSDParaData)

CStdSDParaPage::CStdSDParaPage(CStdSDParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  auto* period = MakeSpinEdit(983, 1, 10000);
  auto* deviation = MakeEdit(1440);
  auto* price = MakeList(1409, PriceListOfFour());
  AddRow(MakeLabel(1399, 11250), period);
  AddRow(MakeLabel(1484, 11255), deviation);
  AddRow(MakeLabel(1487, 11257), price);
  MakeDefaultsButton();
  // Bound through BindEdit with a signed check, so the deviation is a whole number on this page,
  // unlike the double on the Bollinger page.
  BindEdit(deviation, &m_values.m_deviation, SignedCheck());
  BindList(price, &m_values.m_price);
  // The caller keeps the period in 16 bits.
  BindEdit(period, &m_values.m_period, UnsignedCheck(true, 0, 65535));
  // The period is exchanged on Apply; its edits do not mark the page.
  MarkModifiedOn({deviation, price});
  InitDialog();
}

// ---- VHF family ----

CV_PARAM_PAGE_DELEGATE(CStdVHFParaPage, CStdVHFParaData)

CStdVHFParaPage::CStdVHFParaPage(CStdVHFParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  // The period starts at 2 here, in the spin range and in the check alike, so 1 is refused.
  auto* period = MakeSpinEdit(983, 2, 10000);
  m_pPriceLabel = MakeLabel(1487);
  // Made empty on purpose: ShowVariant fills it if the study has a price field, and hides it
  // otherwise.
  m_pPrice = MakeList(1409, {});
  m_pSmoothLabel = MakeLabel(1490);
  m_pSmooth = MakeSpinEdit(984, 2, 10000);
  AddRow(MakeLabel(1399, 11250), period);
  AddRow(m_pPriceLabel, m_pPrice);
  AddRow(m_pSmoothLabel, m_pSmooth);
  // The smoothing row starts hidden because ShowVariant only ever shows it; without these two
  // calls a study without smoothing would display an uncaptioned field.
  m_pSmoothLabel->hide();
  m_pSmooth->hide();
  MakeDefaultsButton();
  BindList(m_pPrice, &m_values.m_price);
  BindEdit(period, &m_values.m_period, UnsignedCheck(true, 2, 10000));
  // Bound whether or not the row is shown, as the variant is dealt with in ShowVariant and not
  // here.
  BindEdit(m_pSmooth, &m_values.m_smooth, UnsignedCheck(true, 2, 10000));
  MarkModifiedOn({m_pSmooth, period, m_pPrice});
  InitDialog();
}

// The price and smoothing tests are independent, so a study may have both rows, one or neither.
void CStdVHFParaPage::ShowVariant() {
  if (m_values.HasPrice()) {
    // Appends to the list, so a second call would show the four prices twice. QComboBox selects
    // the first entry when items are added to an empty list, so the stored choice has to be set
    // after this.
    m_pPrice->addItems(PriceListOfFour());
    SetCaption(m_pPriceLabel, 11257);
  } else {
    m_pPriceLabel->hide();
    m_pPrice->hide();
  }
  if (m_values.HasSmooth()) {
    SetCaption(m_pSmoothLabel, 11267);
    m_pSmoothLabel->show();
    m_pSmooth->show();
  }
}

// ---- Volatility ----

CV_PARAM_PAGE_DELEGATE(CStdVOLParaPage, CStdVOLParaData)

CStdVOLParaPage::CStdVOLParaPage(CStdVOLParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  auto* period = MakeSpinEdit(998, 1, 10000);
  auto* rate = MakeSpinEdit(1482, 1, 10000);
  AddRow(MakeLabel(1399, 11250), period);
  AddRow(MakeLabel(1497, 11256), rate);
  MakeDefaultsButton();
  // Rate and period are checked alike but separately: 1 to 10000 each, with no rule between them.
  BindEdit(rate, &m_values.m_rate, UnsignedCheck(true, 1, 10000));
  BindEdit(period, &m_values.m_period, UnsignedCheck(true, 1, 10000));
  MarkModifiedOn({period, rate});
  InitDialog();
}

// ---- Zig Zag ----

CV_PARAM_PAGE_DELEGATE(CStdZzParaPage, CStdZzParaData)

CStdZzParaPage::CStdZzParaPage(CStdZzParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  // Adds a fifth entry behind the four shared ones, so positions 0 to 3 keep their meaning and the
  // new one is position 4. PriceListOfFour returns a fresh list, so other pages are not affected.
  auto* price = MakeList(1409, PriceListOfFour() << ParamTableTexts({16615}));
  auto* amount = MakeEdit(1541);
  auto* percent = MakeRadio(1438, 11263);
  auto* point = MakeRadio(1410, 11264);
  AddRow(MakeLabel(1487, 11257), price);
  AddRow(new QLabel(QStringLiteral("Reversal Amount"), this), amount);
  AddRow(MakeLabel(1437, 11262), MakeRow({percent, point}));
  MakeDefaultsButton();
  // The lower limit keeps zero and negative amounts out: 0.00001 is accepted, 0 is not.
  BindDoubleEdit(amount, &m_values.m_reversalAmount, DoubleCheck(true, 0.00001, 9000000));
  // The two buttons share one field, so their order in the call decides which value each stands
  // for.
  BindRadios(percent, point, &m_values.m_method);
  BindList(price, &m_values.m_price);
  MarkModifiedOn({price, percent, point, amount});
  InitDialog();
}

// ---- Volume Distribute ----

CV_PARAM_PAGE_DELEGATE(CStdVDParaPage, CStdVDParaData)

CStdVDParaPage::CStdVDParaPage(CStdVDParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  auto* left = MakeRadio(1593, 11277);
  auto* right = MakeRadio(1410, 11278);
  AddRow(MakeLabel(1594, 11276), MakeRow({left, right}));
  // With a study the button asks it for its placement, as on every page.
  MakeDefaultsButton();
  // Left is passed first and right second; swapping them would reverse the stored placement.
  BindRadios(left, right, &m_values.m_placement);
  MarkModifiedOn({left, right});
  InitDialog();
}

// ---- Herrick Payoff Index ----

CV_PARAM_PAGE_DELEGATE(CStdHPIParaPage, CStdHPIParaData)

CStdHPIParaPage::CStdHPIParaPage(CStdHPIParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  auto* cent = MakeEdit(1621);
  auto* smoothing = MakeEdit(1622);
  // Lets the user type digits only. A minus sign or decimal point is refused at the keyboard,
  // while an empty field still matches because of the star.
  const QRegularExpression digits(QStringLiteral("[0-9]*"));
  // Each validator has its edit as parent and is deleted with it; setValidator itself does not
  // take ownership.
  cent->setValidator(new QRegularExpressionValidator(digits, cent));
  smoothing->setValidator(new QRegularExpressionValidator(digits, smoothing));
  AddRow(new QLabel(QStringLiteral("One Cent Move:"), this), cent);
  AddRow(new QLabel(QStringLiteral("Smoothing Factor:"), this), smoothing);
  MakeDefaultsButton();
  BindEdit(cent, &m_values.m_oneCentMove, SignedCheck());
  BindEdit(smoothing, &m_values.m_smoothing, SignedCheck());
  InitDialog();
}

// ---- Pivot Point System ----

CV_PARAM_PAGE_DELEGATE(CStdCDPParaPage, CStdCDPParaData)

CStdCDPParaPage::CStdCDPParaPage(CStdCDPParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  // The limits come from the data class, so the page and the data share one definition of the
  // range.
  auto* shift = MakeSpinEdit(1435, CStdCDPParaData::kShiftLow, CStdCDPParaData::kShiftHigh);
  AddRow(MakeLabel(1485, 34440), shift);
  MakeDefaultsButton();
  BindEdit(shift, &m_values.m_shift, SignedCheck());
  // The shift is not given to MarkModifiedOn, because OnShiftChange already calls OnValueChange.
  connect(shift, &CParamSpinEdit::textEdited, this, [this] { OnShiftChange(); });
  InitDialog();
}

// An edit restores the caption of the Defaults button if a study is attached. Without one the
// button is hidden, and the value change is still reported.
void CStdCDPParaPage::OnShiftChange() {
  if (m_values.m_pStudy)
    SetCaption(DefaultsButton(), 11268);
  else
    DefaultsButton()->hide();
  OnValueChange();
}

// ---- Weighted Average Price ----

CV_PARAM_PAGE_DELEGATE(CStdWAPParaPage, CStdWAPParaData)

CStdWAPParaPage::CStdWAPParaPage(CStdWAPParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  auto* price = MakeList(1409, PriceListOfSix());
  // A member because OnUseCheck enables and disables it.
  m_pPeriod = MakeSpinEdit(998, 2, 10000);
  m_pUse = MakeCheck(1651, 16650);
  AddRow(MakeLabel(1487, 11257), price);
  AddRow(m_pUse, nullptr);
  AddRow(MakeLabel(1399, 11250), m_pPeriod);
  // No Defaults button.
  BindList(price, &m_values.m_price, 3);
  BindEdit(m_pPeriod, &m_values.m_period, UnsignedCheck(true, 2, 10000));
  BindCheck(m_pUse, &m_values.m_use);
  // The clicked signal comes from the user and not from setChecked, so filling the box from the
  // data does not run the handler.
  connect(m_pUse, &QCheckBox::clicked, this, [this] { OnUseCheck(); });
  InitDialog();
  // Needed because no click happens while the page is built. It follows InitDialog so that it uses
  // the value of m_use that the dialog was set up with.
  m_pPeriod->setEnabled(m_values.m_use != 0);
  // Even unchanged, OK stores the values and the default string.
  SetModified(true);
}

// Reads the box and not m_values.m_use, which still holds the old value until the controls are
// exchanged.
void CStdWAPParaPage::OnUseCheck() {
  m_pPeriod->setEnabled(m_pUse->isChecked());
  SetModified(true);
}

// ---- Keltner Channel, Force Index ----

CV_PARAM_PAGE_DELEGATE(CStdKCParaPage, CStdKCParaData)

CStdKCParaPage::CStdKCParaPage(CStdKCParaData& data, CAppSettings& settings, QWidget* parent)
    : CBoundParamPage(data, settings, parent), m_values(data) {
  auto* period = MakeSpinEdit(998, 1, 10000);
  auto* method = MakeList(1481, MethodList());
  auto* priceLabel = MakeLabel(1487, 11257);
  auto* price = MakeList(1409, PriceListOfSix());
  auto* deviationLabel = MakeLabel(1484, 11255);
  auto* deviation = MakeEdit(1479);
  auto* channelPeriodLabel = MakeLabel(1485, 11230);
  auto* channelPeriod = MakeSpinEdit(1480, 2, 10000);
  auto* channelMethodLabel = MakeLabel(1718, 11231);
  // Literal texts, not table entries. The positions are KC 0, ATR 1 and SD 2, so a new method
  // belongs at the end.
  auto* channelMethod = MakeList(1719, {QStringLiteral("KC"), QStringLiteral("ATR"), QStringLiteral("SD")});
  AddRow(MakeLabel(1399, 11250), period);
  AddRow(MakeLabel(1486, 11262), method);
  AddRow(priceLabel, price);
  AddRow(deviationLabel, deviation);
  AddRow(channelPeriodLabel, channelPeriod);
  AddRow(channelMethodLabel, channelMethod);
  // Labels are listed along with their inputs so that whole rows disappear. A control added for
  // the Keltner variant must be added here too; period and method are left out because both
  // variants use them.
  m_keltnerOnly = {priceLabel,         price,         deviationLabel,     deviation,
                   channelPeriodLabel, channelPeriod, channelMethodLabel, channelMethod};
  // Without a study the page has defaults of its own, so the button stays.
  MakeDefaultsButton(false);
  BindDoubleEdit(deviation, &m_values.m_deviation, DoubleCheck());
  // The channel period starts at 2, while the main period below may be 1.
  BindEdit(channelPeriod, &m_values.m_channelPeriod, SignedCheck(true, 2, 10000));
  BindEdit(period, &m_values.m_period, UnsignedCheck(true, 1, 10000));
  BindList(price, &m_values.m_price);
  BindList(method, &m_values.m_method);
  BindList(channelMethod, &m_values.m_channelMethod);
  MarkModifiedOn({method, price, channelMethod, deviation, channelPeriod, period});
  InitDialog();
}

// Sets visibility in both directions, so it can be called again.
void CStdKCParaPage::ShowVariant() {
  for (QWidget* control : m_keltnerOnly) control->setVisible(!m_values.IsForceIndex());
}

// Takes the defaults from the study if there is one, otherwise from the data class. Either way
// they go into m_values first and then to the controls, replacing edits not yet exchanged.
void CStdKCParaPage::OnDefaults() {
  if (m_values.m_pStudy)
    m_values.FillFromStudy();
  else
    m_values.FillOwnDefaults();
  SetModified(true);
  ExchangeToControls();
}

#undef CV_PARAM_PAGE_DELEGATE
