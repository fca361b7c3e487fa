/*
 * Builds four settings pages from Qt widgets and moves values between their controls and the data
 * object each holds in m_data. Boxes are filled while m_loading is set, so the signals this raises
 * do not count as edits; FromControls copies the controls back before m_data.Apply. The
 * colour/style page edits one line at a time and puts off its filling to the first show or Apply.
 * The volume pages load in their constructors and again when given the study's records, while the
 * horizontal lines page fills its list from SetHorizonLines. Only the volume average page can
 * refuse Apply.
 */
#include "studies/framework/ui/style_pages.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/controls/ui/style_combos.h"

namespace {

constexpr int kStudyLineTypes = 9;
constexpr int kPenStyles = 6;
constexpr int kAverageLineTypes = 8;

// Box positions come from files and settings: out of range shows the first.
void SetIndex(QComboBox* box, int index) { box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0); }

// With bars the first colour is the falling one and the second box holds the rising one, so the
// same label changes from "Color:" to "Down:".
QString ColorLabelText(bool bars) {
  return bars ? PageText("Down:", "跌:", "跌:") : PageText("Color:", "顏色:", "颜色:");
}

}  // namespace

// ---- colour/style ----

CPropColorStyle::CPropColorStyle(CStudy* study, QWidget* parent) : CSettingsPage(parent), m_data(study) {
  auto* group = new QGroupBox(PageText("Color/Style", "顏色/線型", "颜色/线型"), this);
  auto* grid = new QGridLayout(group);
  m_pLines = new QComboBox(group);
  m_pColor = new CColorComboBox(group);
  m_pLineType = new CLineStyleComboBox(group, kStudyLineTypes);
  m_pWidth = new CLineWidthComboBox(group);
  m_pColor2 = new CColorComboBox(group);
  m_pColorLabel = new QLabel(ColorLabelText(false), group);
  m_pUpLabel = new QLabel(PageText("Up:", "升:", "升:"), group);
  m_pFollowMain = new QCheckBox(PageText("Color follow main chart", "顏色跟隨主圖", "颜色跟随主图"), group);
  m_pByTrend = new QCheckBox(PageText("Draw up down color by trend", "按趨勢畫升跌顏色", "按趋势画升跌颜色"), group);
  m_pFillGroup = new QGroupBox(PageText("Filled", "填充", "填充"), group);
  m_pFillDown = new QCheckBox(PageText("Down", "跌", "跌"), m_pFillGroup);
  m_pFillUp = new QCheckBox(PageText("Up", "升", "升"), m_pFillGroup);
  auto* fill = new QHBoxLayout(m_pFillGroup);
  fill->addWidget(m_pFillUp);
  fill->addWidget(m_pFillDown);
  // A label uses `row` as it is and the control beside it advances it, so each pair shares a row:
  // list 0, colour 1, up colour 2, type 3, width 4. The two check boxes and the fill group then
  // span both columns in rows 5 to 7.
  int row = 0;
  grid->addWidget(new QLabel(PageText("Lines List:", "線列表:", "线列表:"), group), row, 0);
  grid->addWidget(m_pLines, row++, 1);
  grid->addWidget(m_pColorLabel, row, 0);
  grid->addWidget(m_pColor, row++, 1);
  grid->addWidget(m_pUpLabel, row, 0);
  grid->addWidget(m_pColor2, row++, 1);
  grid->addWidget(new QLabel(PageText("Line Type:", "線型:", "线型:"), group), row, 0);
  grid->addWidget(m_pLineType, row++, 1);
  grid->addWidget(new QLabel(PageText("Width:", "寬度:", "宽度:"), group), row, 0);
  grid->addWidget(m_pWidth, row++, 1);
  grid->addWidget(m_pFollowMain, row++, 0, 1, 2);
  grid->addWidget(m_pByTrend, row++, 0, 1, 2);
  grid->addWidget(m_pFillGroup, row++, 0, 1, 2);
  auto* defaults = new QPushButton(PageText("&Defaults", "預設(&D)", "默认(&D)"), this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(defaults);
  layout->addLayout(buttons);
  layout->addStretch();

  // Qt emits currentIndexChanged for setCurrentIndex in code as well as for the user, so without
  // the m_loading test merely showing a line would mark the page modified.
  auto modified = [this] {
    if (!m_loading) SetModified(true);
  };
  // The controls are read before the entry changes, because m_data must hold the edits of the line
  // being left when SelectEntry switches. Reversed, the old line's colours would land on the new
  // one. Position -1 means the list was emptied and has no line to load.
  connect(m_pLines, &QComboBox::currentIndexChanged, this, [this](int position) {
    if (m_loading || position < 0) return;
    FromControls();
    m_data.SelectEntry(position);
    ToControls();
  });
  // The new type goes to m_data at once rather than waiting for FromControls, since the
  // follow-main handler asks m_data.IsBarType() and must see the type now on screen.
  connect(m_pLineType, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (m_loading) return;
    SetModified(true);
    m_data.SetLineType(index);
    UpdateBarControls();
  });
  // clicked is raised by the user and not by setChecked, so this handler and the next need no
  // m_loading test. Both write straight to m_data, which is why FromControls leaves out these two
  // flags. UpdateBarControls follows because the flag decides whether the colours can be edited.
  connect(m_pFollowMain, &QCheckBox::clicked, this, [this](bool on) {
    if (!m_data.IsBarType()) return;
    m_data.SetFollowMainChart(on);
    UpdateBarControls();
    SetModified(true);
  });
  connect(m_pByTrend, &QCheckBox::clicked, this, [this](bool on) {
    m_data.SetByTrend(on);
    SetModified(true);
  });
  // The boxes are of different classes, and a braced list in a range-for needs one element type,
  // hence the casts to QComboBox.
  for (QComboBox* box :
       {static_cast<QComboBox*>(m_pColor), static_cast<QComboBox*>(m_pWidth), static_cast<QComboBox*>(m_pColor2)})
    connect(box, &QComboBox::currentIndexChanged, this, modified);
  connect(m_pFillDown, &QCheckBox::clicked, this, modified);
  connect(m_pFillUp, &QCheckBox::clicked, this, modified);
}

QString CPropColorStyle::Caption() const { return PageText("Color/Style", "顏色/線型", "颜色/线型"); }

// Filling waits for the first show so that the line names and styles can be set after
// construction. Later shows skip it and keep the edits in progress.
void CPropColorStyle::showEvent(QShowEvent* event) {
  if (!m_initialised) InitDialog();
  CSettingsPage::showEvent(event);
}

// Runs once, from showEvent or Apply, whichever comes first. The flag is set at the start, so a
// later call of either kind does not fill the page again.
void CPropColorStyle::InitDialog() {
  m_initialised = true;
  // Adding the first item to an empty combo box makes it current and emits currentIndexChanged(0).
  // Unguarded, the list handler would run FromControls and copy boxes not yet filled into m_data.
  m_loading = true;
  m_pLines->clear();
  for (const std::string& name : m_data.ListEntries()) m_pLines->addItem(UiText(name));
  m_loading = false;
  m_data.Init();
  if (m_pLines->count() > 0) {
    // Selecting the first line is guarded for the same reason; ToControls below does the loading
    // instead. With no lines the selection is skipped and the controls still get m_data's values.
    m_loading = true;
    m_pLines->setCurrentIndex(0);
    m_loading = false;
  }
  ToControls();
}

// Shows m_data's current line. m_loading is a plain flag, not a counter: this method clears it on
// the way out, so a caller that needs the guard afterwards has to set it again.
void CPropColorStyle::ToControls() {
  m_loading = true;
  // SetIndex shows entry 0 for a position outside the box. A stored -1 appears as the first
  // colour, and the next FromControls writes that 0 back into m_data.
  SetIndex(m_pColor, m_data.m_color);
  SetIndex(m_pLineType, m_data.m_lineType);
  SetIndex(m_pWidth, m_data.m_widthEntry);
  SetIndex(m_pColor2, m_data.m_color2);
  m_pFollowMain->setChecked(m_data.m_followMain);
  m_pByTrend->setChecked(m_data.m_byTrend);
  m_pFillDown->setChecked(m_data.m_fillDown);
  m_pFillUp->setChecked(m_data.m_fillUp);
  m_loading = false;
  UpdateBarControls();
}

// Copies what is on screen into m_data, for the line m_data has selected. The follow-main and
// by-trend flags are absent because their click handlers have already stored them.
void CPropColorStyle::FromControls() {
  m_data.m_color = m_pColor->currentIndex();
  m_data.m_lineType = m_pLineType->currentIndex();
  m_data.m_widthEntry = m_pWidth->currentIndex();
  m_data.m_color2 = m_pColor2->currentIndex();
  m_data.m_fillDown = m_pFillDown->isChecked();
  m_data.m_fillUp = m_pFillUp->isChecked();
}

// Takes the type from the box, not from m_data, so what is visible agrees with the type shown even
// when SetIndex replaced a stored position by 0. ToControls calls it last, once the box is set.
void CPropColorStyle::UpdateBarControls() {
  const bool bars = m_pLineType->currentIndex() == kLineTypeBars;
  for (QWidget* w : std::initializer_list<QWidget*>{m_pUpLabel, m_pColor2, m_pFollowMain, m_pByTrend, m_pFillGroup})
    w->setVisible(bars);
  m_pColorLabel->setText(ColorLabelText(bars));
  // Colours and fills are locked only for bars that follow the main chart. For another line type
  // the expression is true even if m_followMain is still set, so the colour stays editable. The
  // by-trend box is not in the list and stays enabled.
  const bool enabled = !(bars && m_data.m_followMain);
  for (QWidget* w : std::initializer_list<QWidget*>{m_pColor, m_pColor2, m_pFillDown, m_pFillUp})
    w->setEnabled(enabled);
}

// A sheet can be applied without this page ever being shown. Without InitDialog here, FromControls
// would read the unfilled boxes and overwrite the line's values with them.
bool CPropColorStyle::Apply() {
  if (!m_initialised) InitDialog();
  FromControls();
  m_data.Apply();
  SetModified(false);
  return true;
}

// ---- horizontal lines ----

CPropHorizonLine::CPropHorizonLine(QWidget* parent) : CSettingsPage(parent) {
  m_pList = new QListWidget(this);
  m_pEdit = new QLineEdit(this);
  m_pAdd = new QPushButton(PageText("&Add", "加入(&A)", "加入(&A)"), this);
  m_pDelete = new QPushButton(PageText("D&elete", "刪除(&E)", "删除(&E)"), this);
  m_pDefaults = new QPushButton(PageText("&Defaults", "預設(&D)", "默认(&D)"), this);
  m_pWidth = new CLineWidthComboBox(this);
  m_pPenStyle = new CLineStyleComboBox(this, kPenStyles);
  m_pColor = new CColorComboBox(this);
  // Both start disabled: the edit box is empty and no row is selected. textChanged enables Add,
  // and OnSelection enables Delete.
  m_pAdd->setEnabled(false);
  m_pDelete->setEnabled(false);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(PageText("Value:", "數值:", "数值:"), this), 0, 0);
  grid->addWidget(m_pEdit, 0, 1);
  grid->addWidget(m_pAdd, 0, 2);
  // The list covers rows 1 to 4 and columns 0 and 1, leaving column 2 to the buttons, so the pen
  // controls start at row 5. A button added below Defaults still has rows 3 and 4 free.
  grid->addWidget(m_pList, 1, 0, 4, 2);
  grid->addWidget(m_pDelete, 1, 2);
  grid->addWidget(m_pDefaults, 2, 2);
  grid->addWidget(new QLabel(PageText("Color:", "顏色:", "颜色:"), this), 5, 0);
  grid->addWidget(m_pColor, 5, 1);
  grid->addWidget(new QLabel(PageText("Style:", "線型:", "线型:"), this), 6, 0);
  grid->addWidget(m_pPenStyle, 6, 1);
  grid->addWidget(new QLabel(PageText("Width:", "寬度:", "宽度:"), this), 7, 0);
  grid->addWidget(m_pWidth, 7, 1);

  // CanAdd is asked on each change of the text, including the clear() in OnAdd, so the button
  // follows the edit box without further calls.
  connect(m_pEdit, &QLineEdit::textChanged, this,
          [this](const QString& text) { m_pAdd->setEnabled(CHorizonLineData::CanAdd(UiBytes(text))); });
  connect(m_pAdd, &QPushButton::clicked, this, &CPropHorizonLine::OnAdd);
  connect(m_pDelete, &QPushButton::clicked, this, &CPropHorizonLine::OnDelete);
  connect(m_pDefaults, &QPushButton::clicked, this, &CPropHorizonLine::OnDefaults);
  connect(m_pList, &QListWidget::currentRowChanged, this, &CPropHorizonLine::OnSelection);
  auto modified = [this] {
    if (!m_loading) SetModified(true);
  };
  for (QComboBox* box :
       {static_cast<QComboBox*>(m_pColor), static_cast<QComboBox*>(m_pPenStyle), static_cast<QComboBox*>(m_pWidth)})
    connect(box, &QComboBox::currentIndexChanged, this, modified);
}

QString CPropHorizonLine::Caption() const { return PageText("Horizontal Lines", "水平線", "水平线"); }

// Fills the list at once, not when the page is shown. A second call replaces the rows with those
// of the new lines.
void CPropHorizonLine::SetHorizonLines(std::vector<CHorizonLine>* lines) {
  m_data.SetHorizonLines(lines);
  Refill();
}

// Rebuilds the rows in the order of m_data.ListEntries, because OnSelection passes the row number
// to m_data as a position. While m_loading is set the row changes do not reach m_data.Select, and
// as OnSelection is silent too, Delete has to be disabled here.
void CPropHorizonLine::Refill() {
  m_loading = true;
  m_pList->clear();
  for (const std::string& entry : m_data.ListEntries()) m_pList->addItem(UiText(entry));
  m_pList->setCurrentRow(-1);
  m_loading = false;
  m_pDelete->setEnabled(false);
}

// Only the pen settings are copied; the values themselves change in m_data through Add, Delete and
// Defaults.
void CPropHorizonLine::FromControls() {
  m_data.m_color = m_pColor->currentIndex();
  m_data.m_penStyle = m_pPenStyle->currentIndex();
  m_data.m_widthEntry = m_pWidth->currentIndex();
}

// Add receives just the text, so the pen chosen on screen has to be in m_data before it is called.
void CPropHorizonLine::OnAdd() {
  FromControls();
  if (m_data.Add(UiBytes(m_pEdit->text()))) {
    // The row shows the stored number as FormatValue writes it, not the text as typed. Taking
    // back() relies on Add putting the new line last, which keeps rows and working positions in
    // step.
    m_pList->addItem(UiText(CHorizonLineData::FormatValue(m_data.Working().back().value)));
  }
  m_pAdd->setEnabled(false);
  m_pEdit->clear();
  m_pEdit->setFocus();
  SetModified(true);
}

// When m_data has nothing to delete, the page keeps its list and modified state. Otherwise the
// whole list is rebuilt, since the rows after the deleted one move up.
void CPropHorizonLine::OnDelete() {
  if (!m_data.Delete()) return;
  Refill();
  m_pEdit->setFocus();
  SetModified(true);
}

void CPropHorizonLine::OnDefaults() {
  m_data.Defaults();
  Refill();
  m_pEdit->setFocus();
  SetModified(true);
}

void CPropHorizonLine::OnSelection() {
  if (m_loading) return;
  const int row = m_pList->currentRow();
  m_data.Select(row);
  // Selected() is read back instead of trusting the row, so Delete and the pen boxes follow what
  // m_data accepted. With no selection the boxes keep their last values, ready for the next line
  // to be added.
  m_pDelete->setEnabled(m_data.Selected() >= 0);
  if (m_data.Selected() < 0) return;
  // Showing the selected line's pen is not an edit; the guard keeps the three boxes from marking
  // the page modified.
  m_loading = true;
  SetIndex(m_pColor, m_data.m_color);
  SetIndex(m_pWidth, m_data.m_widthEntry);
  SetIndex(m_pPenStyle, m_data.m_penStyle);
  m_loading = false;
}

bool CPropHorizonLine::Apply() {
  FromControls();
  m_data.Apply();
  SetModified(false);
  return true;
}

// ---- volume ----

CPropColorVolume::CPropColorVolume(CStudy* study, QWidget* parent) : CSettingsPage(parent), m_data(study) {
  m_pWidth = new CLineWidthComboBox(this);
  m_pLineType = new CLineStyleComboBox(this, kStudyLineTypes);
  m_pUp = new CColorComboBox(this);
  m_pDown = new CColorComboBox(this);
  m_pUpLabel = new QLabel(PageText("Up:", "升:", "升:"), this);
  m_pFillGroup = new QGroupBox(PageText("Filled", "填充", "填充"), this);
  m_pFillDown = new QCheckBox(PageText("Down", "跌", "跌"), m_pFillGroup);
  m_pFillUp = new QCheckBox(PageText("Up", "升", "升"), m_pFillGroup);
  auto* fill = new QHBoxLayout(m_pFillGroup);
  fill->addWidget(m_pFillUp);
  fill->addWidget(m_pFillDown);
  auto* defaults = new QPushButton(PageText("&Defaults", "預設(&D)", "默认(&D)"), this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(PageText("Line Type:", "線型:", "线型:"), this), 0, 0);
  grid->addWidget(m_pLineType, 0, 1);
  grid->addWidget(new QLabel(PageText("Width:", "寬度:", "宽度:"), this), 1, 0);
  grid->addWidget(m_pWidth, 1, 1);
  grid->addWidget(m_pUpLabel, 2, 0);
  grid->addWidget(m_pUp, 2, 1);
  grid->addWidget(new QLabel(PageText("Down:", "跌:", "跌:"), this), 3, 0);
  grid->addWidget(m_pDown, 3, 1);
  grid->addWidget(m_pFillGroup, 4, 0, 1, 2);
  grid->addWidget(defaults, 5, 1, Qt::AlignRight);
  grid->setRowStretch(6, 1);

  auto modified = [this] {
    if (!m_loading) SetModified(true);
  };
  // FromControls stores all the boxes before ToControls rewrites them, so unsaved colours and
  // widths survive the refresh. It also gives m_data the new type, which UpdateBarControls asks
  // about through ShowsBarControls.
  connect(m_pLineType, &QComboBox::currentIndexChanged, this, [this] {
    if (m_loading) return;
    SetModified(true);
    FromControls();
    ToControls();
  });
  for (QComboBox* box :
       {static_cast<QComboBox*>(m_pUp), static_cast<QComboBox*>(m_pDown), static_cast<QComboBox*>(m_pWidth)})
    connect(box, &QComboBox::currentIndexChanged, this, modified);
  connect(m_pFillDown, &QCheckBox::clicked, this, modified);
  connect(m_pFillUp, &QCheckBox::clicked, this, modified);
  connect(defaults, &QPushButton::clicked, this, [this] { SetModified(true); });
  // Loading here gives the boxes values even if SetStyleData is never called. ToControls guards
  // itself, so the connections made above do not mark the new page modified.
  m_data.Load(AppSettings());
  ToControls();
}

QString CPropColorVolume::Caption() const { return PageText("Color/Style", "顏色/線型", "颜色/线型"); }

// Loads immediately, whether or not the page is visible, and replaces whatever the boxes showed,
// so it belongs before the user starts editing.
void CPropColorVolume::SetStyleData(CStudyLineStyle* styles) {
  m_data.SetStyleData(styles);
  m_data.Load(AppSettings());
  ToControls();
}

void CPropColorVolume::ToControls() {
  m_loading = true;
  SetIndex(m_pLineType, m_data.m_lineType);
  SetIndex(m_pWidth, m_data.m_widthEntry);
  SetIndex(m_pUp, m_data.m_upColor);
  SetIndex(m_pDown, m_data.m_downColor);
  m_pFillDown->setChecked(m_data.m_fillDown);
  m_pFillUp->setChecked(m_data.m_fillUp);
  m_loading = false;
  UpdateBarControls();
}

void CPropColorVolume::FromControls() {
  m_data.m_lineType = m_pLineType->currentIndex();
  m_data.m_widthEntry = m_pWidth->currentIndex();
  m_data.m_upColor = m_pUp->currentIndex();
  m_data.m_downColor = m_pDown->currentIndex();
  m_data.m_fillDown = m_pFillDown->isChecked();
  m_data.m_fillUp = m_pFillUp->isChecked();
}

// Only the rising colour, its label and the fill group depend on the type. The falling colour
// stays visible and serves as the single colour otherwise. The answer comes from m_data, so
// FromControls or Load has to run first.
void CPropColorVolume::UpdateBarControls() {
  const bool bars = m_data.ShowsBarControls();
  for (QWidget* w : std::initializer_list<QWidget*>{m_pUp, m_pUpLabel, m_pFillGroup}) w->setVisible(bars);
}

bool CPropColorVolume::Apply() {
  FromControls();
  m_data.Apply(AppSettings());
  SetModified(false);
  return true;
}

// ---- volume average ----

CPropColorVolumeAverage::CPropColorVolumeAverage(CStudy* study, QWidget* parent)
    : CSettingsPage(parent), m_data(study) {
  auto* volume = new QGroupBox(PageText("Volume", "成交量", "成交量"), this);
  auto* average = new QGroupBox(PageText("Volume Average", "成交量平均", "成交量平均"), this);
  m_pVolumeWidth = new CLineWidthComboBox(volume);
  m_pVolumeType = new CLineStyleComboBox(volume, kStudyLineTypes);
  m_pUp = new CColorComboBox(volume);
  m_pDown = new CColorComboBox(volume);
  m_pUpLabel = new QLabel(PageText("Up:", "升:", "升:"), volume);
  m_pFillGroup = new QGroupBox(PageText("Filled", "填充", "填充"), volume);
  m_pFillDown = new QCheckBox(PageText("Down", "跌", "跌"), m_pFillGroup);
  m_pFillUp = new QCheckBox(PageText("Up", "升", "升"), m_pFillGroup);
  auto* fill = new QHBoxLayout(m_pFillGroup);
  fill->addWidget(m_pFillUp);
  fill->addWidget(m_pFillDown);
  auto* vg = new QGridLayout(volume);
  vg->addWidget(new QLabel(PageText("Line Type:", "線型:", "线型:"), volume), 0, 0);
  vg->addWidget(m_pVolumeType, 0, 1);
  vg->addWidget(new QLabel(PageText("Width:", "寬度:", "宽度:"), volume), 1, 0);
  vg->addWidget(m_pVolumeWidth, 1, 1);
  vg->addWidget(m_pUpLabel, 2, 0);
  vg->addWidget(m_pUp, 2, 1);
  vg->addWidget(new QLabel(PageText("Down:", "跌:", "跌:"), volume), 3, 0);
  vg->addWidget(m_pDown, 3, 1);
  vg->addWidget(m_pFillGroup, 4, 0, 1, 2);

  m_pAverageWidth = new CLineWidthComboBox(average);
  // The average takes the smaller type count, and its type has no effect on the bar controls,
  // which belong to the volume group alone.
  m_pAverageType = new CLineStyleComboBox(average, kAverageLineTypes);
  m_pAverageColor = new CColorComboBox(average);
  m_pPeriod = new QLineEdit(average);
  auto* ag = new QGridLayout(average);
  ag->addWidget(new QLabel(PageText("Time:", "時間:", "时间:"), average), 0, 0);
  ag->addWidget(m_pPeriod, 0, 1);
  ag->addWidget(new QLabel(PageText("Line Type:", "線型:", "线型:"), average), 1, 0);
  ag->addWidget(m_pAverageType, 1, 1);
  ag->addWidget(new QLabel(PageText("Width:", "寬度:", "宽度:"), average), 2, 0);
  ag->addWidget(m_pAverageWidth, 2, 1);
  ag->addWidget(new QLabel(PageText("Color:", "顏色:", "颜色:"), average), 3, 0);
  ag->addWidget(m_pAverageColor, 3, 1);

  m_pDefaults = new QPushButton(PageText("&Defaults", "預設(&D)", "默认(&D)"), this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(volume);
  layout->addWidget(average);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_pDefaults);
  layout->addLayout(buttons);
  layout->addStretch();

  auto modified = [this] {
    if (!m_loading) SetModified(true);
  };
  // The refresh also rewrites the period box from the parsed number: " 20 " becomes "20", and a
  // text that is no integer becomes "0".
  connect(m_pVolumeType, &QComboBox::currentIndexChanged, this, [this] {
    if (m_loading) return;
    SetModified(true);
    FromControls();
    ToControls();
  });
  for (QComboBox* box : {static_cast<QComboBox*>(m_pUp), static_cast<QComboBox*>(m_pDown),
                         static_cast<QComboBox*>(m_pVolumeWidth), static_cast<QComboBox*>(m_pAverageWidth),
                         static_cast<QComboBox*>(m_pAverageType), static_cast<QComboBox*>(m_pAverageColor)})
    connect(box, &QComboBox::currentIndexChanged, this, modified);
  connect(m_pPeriod, &QLineEdit::textChanged, this, modified);
  connect(m_pFillDown, &QCheckBox::clicked, this, modified);
  connect(m_pFillUp, &QCheckBox::clicked, this, modified);
  connect(m_pDefaults, &QPushButton::clicked, this, &CPropColorVolumeAverage::OnDefaults);
  m_data.Load(AppSettings());
  ToControls();
}

QString CPropColorVolumeAverage::Caption() const { return PageText("Parameters", "參數", "参数"); }

void CPropColorVolumeAverage::SetStudyData(CStudyLineStyle* styles, int32_t* downColor, uint16_t* period) {
  m_data.SetStudyData(styles, downColor, period);
  m_data.Load(AppSettings());
  ToControls();
}

// The controls are stored first so that any field m_data.Defaults leaves alone keeps the user's
// edit when ToControls redraws the page.
void CPropColorVolumeAverage::OnDefaults() {
  FromControls();
  m_data.Defaults();
  SetModified(true);
  ToControls();
}

void CPropColorVolumeAverage::ToControls() {
  m_loading = true;
  SetIndex(m_pVolumeType, m_data.m_volumeType);
  SetIndex(m_pVolumeWidth, m_data.m_volumeWidthEntry);
  SetIndex(m_pUp, m_data.m_upColor);
  SetIndex(m_pDown, m_data.m_downColor);
  SetIndex(m_pAverageType, m_data.m_averageType);
  SetIndex(m_pAverageWidth, m_data.m_averageWidthEntry);
  SetIndex(m_pAverageColor, m_data.m_averageColor);
  m_pPeriod->setText(QString::number(m_data.m_period));
  m_pFillDown->setChecked(m_data.m_fillDown);
  m_pFillUp->setChecked(m_data.m_fillUp);
  m_loading = false;
  UpdateBarControls();
}

void CPropColorVolumeAverage::FromControls() {
  m_data.m_volumeType = m_pVolumeType->currentIndex();
  m_data.m_volumeWidthEntry = m_pVolumeWidth->currentIndex();
  m_data.m_upColor = m_pUp->currentIndex();
  m_data.m_downColor = m_pDown->currentIndex();
  m_data.m_averageType = m_pAverageType->currentIndex();
  m_data.m_averageWidthEntry = m_pAverageWidth->currentIndex();
  m_data.m_averageColor = m_pAverageColor->currentIndex();
  // toInt fails on an empty text, on "2.5" and on a number too large for int; each of these gives
  // period 0, which lies below the permitted 1 and is refused in Apply.
  bool ok = false;
  const int period = m_pPeriod->text().trimmed().toInt(&ok);
  m_data.m_period = ok ? period : 0;
  m_data.m_fillDown = m_pFillDown->isChecked();
  m_data.m_fillUp = m_pFillUp->isChecked();
}

void CPropColorVolumeAverage::UpdateBarControls() {
  const bool bars = m_data.ShowsBarControls();
  for (QWidget* w : std::initializer_list<QWidget*>{m_pUp, m_pUpLabel, m_pFillGroup}) w->setVisible(bars);
}

// The period is checked before m_data.Apply, so a refusal writes none of the page's values, not
// even the valid colours. The false result comes with the focus in the period box and leaves the
// modified state as it was.
bool CPropColorVolumeAverage::Apply() {
  FromControls();
  if (!CColorVolumeAverageData::IsPeriodValid(m_data.m_period)) {
    GetPromptService().ShowMessage(this,
                                   PageText("Please enter an integer between 1 and 30000.",
                                            "請輸入 1 至 30000 之間的整數。", "请输入 1 至 30000 之间的整数。"),
                                   EPromptIcon::kWarning);
    m_pPeriod->setFocus();
    return false;
  }
  m_data.Apply(AppSettings());
  SetModified(false);
  return true;
}
