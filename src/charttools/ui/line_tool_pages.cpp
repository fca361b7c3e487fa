/*
 * Shows modal sheets for the colour, style and values of chart line tools and writes the choices
 * back to the tool. Each Run function reads the line into plain value structs, copies them to page
 * fields, runs the sheet and, after OK, copies the fields back and applies them. The pages share
 * one pattern: setters only store, OnInitDialog fills the controls once, at the first show or
 * Apply, and Apply moves the controls back into the fields. Values must therefore be set before
 * the sheet runs. CLineToolSheets picks the Run function from the command and the tool's class.
 */
#include "charttools/ui/line_tool_pages.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include "chart/chart_tool.h"
#include "charttools/cv_line.h"
#include "charttools/line_tool_values.h"
#include "charttools/trend_line.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/controls/ui/style_combos.h"

namespace {

constexpr int kCmdLineColor = 33365;
constexpr int kCmdLineProperty = 33504;
// A palette index, used for both the line and the fill colour when a stored index is out of range
// or the user asks for defaults.
constexpr int kPaletteDefault = 23;

// Gives the widget its control number as object name, by which findChild can locate it, and
// returns the same pointer so that it can wrap a `new` expression.
template <typename W>
W* Named(W* widget, int controlId) {
  widget->setObjectName(QString::number(controlId));
  return widget;
}

// The tab caption of a string id; "Parameters" for the id the sheets give.
QString CaptionOf(int id) { return id == 33446 ? PageText("Parameters", "參數", "参数") : UiText(LoadResString(id)); }

// Numbers as the pages show them: the shortest text that reads back the
// same, independent of the locale.
QString NumberText(double value) {
  // The shortest form of any double fits well within 64 characters, so the result code needs no
  // check.
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value);
  return QString::fromLatin1(text, static_cast<int>(written.ptr - text));
}

// The whole text as a finite number, independent of the locale.
bool ReadNumber(const QLineEdit* edit, double& value) {
  const std::string text = edit->text().trimmed().toStdString();
  if (text.empty()) return false;
  const char* first = text.data();
  // from_chars does not accept a leading plus, so it is skipped by hand: "+5" reads as 5, while
  // "+" alone leaves nothing to read and fails.
  if (*first == '+') ++first;
  double read = 0;
  const auto result = std::from_chars(first, text.data() + text.size(), read);
  // The end pointer must reach the end of the text, so "12x" and "1,5" are refused. from_chars
  // also accepts "inf" and "nan", which isfinite turns away. `value` is written only on success.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(read)) return false;
  value = read;
  return true;
}

// Like ReadNumber, but for whole numbers: "12.5" stops at the point and is refused, and a number
// too large for int32_t comes back as an error. `value` is untouched on failure.
bool ReadWhole(const QLineEdit* edit, int32_t& value) {
  const std::string text = edit->text().trimmed().toStdString();
  const char* first = text.data();
  if (!text.empty() && *first == '+') ++first;
  int32_t read = 0;
  const auto result = std::from_chars(first, text.data() + text.size(), read);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
  value = read;
  return true;
}

// Shows the message, then puts the cursor in the offending box with its text selected, ready to be
// typed over. Callers return false from Apply right after it.
void Refuse(QWidget* page, QLineEdit* edit, const QString& text) {
  GetPromptService().ShowMessage(page, text, EPromptIcon::kWarning);
  edit->setFocus();
  edit->selectAll();
}

QString NumberMessage() { return PageText("Please enter a number.", "請輸入一個數值。", "请输入一个数值。"); }

QString TrendCaption(int kind) {
  static const std::array<std::array<const char*, 3>, 8> kCaptions = {{
      {"Trend line", "趨勢線", "趋势线"},
      {"Parallel Line", "平行線", "平行线"},
      {"Vertical Line", "垂直線", "垂直线"},
      {"Horizontal Line", "水平線", "水平线"},
      {"Ellipse", "橢圓", "椭圆"},
      {"Rectangle", "矩形", "矩形"},
      {"Triangle", "三角形", "三角形"},
      {"Andrew's Pitchfork", "安德魯音叉線", "安德鲁音叉线"},
  }};
  // Kinds count from 1 and the table from 0, so kind 6 takes entry 5, "Rectangle". A kind outside
  // 1 to 8 gets the nearest end of the table instead of reading past it.
  const auto& c = kCaptions[static_cast<size_t>(std::clamp(kind, 1, 8) - 1)];
  return PageText(c[0], c[1], c[2]);
}

QString CVLineCaption(int kind) {
  static const std::array<std::array<const char*, 3>, 4> kCaptions = {{
      {"Gann Line", "江恩線", "江恩线"},
      {"Gann Fan", "江恩扇形", "江恩扇形"},
      {"Gann Grid", "江恩網格", "江恩网格"},
      {"Raff Regression Channel", "拉夫回歸通道", "拉夫回归通道"},
  }};
  // The same scheme for four kinds: kind 2 takes entry 1, "Gann Fan".
  const auto& c = kCaptions[static_cast<size_t>(std::clamp(kind, 1, 4) - 1)];
  return PageText(c[0], c[1], c[2]);
}

// The caller owns the sheet and holds it in a unique_ptr. Deleting it early is fine despite the
// parent, since a QObject removes itself from its parent when destroyed.
CSettingsSheet* MakeSheet(const QString& caption, const char* name, QWidget* parent) {
  auto* sheet = new CSettingsSheet(caption, parent);
  sheet->setObjectName(QString::fromLatin1(name));
  return sheet;
}

}  // namespace

// ---- colour and style ----

CPropColorLine::CPropColorLine(QWidget* parent) : CSettingsPage(parent) {
  setObjectName(QStringLiteral("CPropColorLine"));
  setMinimumSize(300, 180);
  m_fillColorBox = Named(new CColorComboBox(this), 1447);
  m_widthBox = Named(new CLineWidthComboBox(this), 1433);
  m_styleBox = Named(new CLineStyleComboBox(this), 1446);
  m_colorBox = Named(new CColorComboBox(this), 1445);
  const std::array<QWidget*, 3> boxes = {m_colorBox, m_styleBox, m_widthBox};
  const std::array<QString, 3> labels = {PageText("Color:", "顏色:", "颜色:"), PageText("Style:", "線型:", "线型:"),
                                         PageText("Width:", "寬度:", "宽度:")};
  for (size_t i = 0; i < boxes.size(); ++i) {
    auto* label = new QLabel(labels[i], this);
    label->setGeometry(10, 12 + 30 * static_cast<int>(i), 70, 22);
    boxes[i]->setGeometry(82, 10 + 30 * static_cast<int>(i), 120, 24);
    // The array holds plain QWidget pointers, so each is cast back for the signal; only combo
    // boxes may go into it. `activated` fires for a user's choice and not for setCurrentIndex, so
    // filling the boxes does not mark the page modified.
    connect(static_cast<QComboBox*>(boxes[i]), &QComboBox::activated, this, [this] { SetModified(); });
  }
  m_fillCheck = Named(new QCheckBox(PageText("Fill", "填充", "填充"), this), 1651);
  m_fillCheck->setGeometry(10, 104, 70, 22);
  m_fillColorBox->setGeometry(82, 102, 120, 24);
  connect(m_fillCheck, &QCheckBox::clicked, this, &CPropColorLine::OnFillClicked);
  connect(m_fillColorBox, &QComboBox::activated, this, [this] { SetModified(); });
  m_defaults = Named(new QPushButton(PageText("&Defaults", "預設值(&D)", "默认值(&D)"), this), 1448);
  m_defaults->setGeometry(210, 140, 84, 26);
  connect(m_defaults, &QPushButton::clicked, this, &CPropColorLine::OnDefaults);
}

QString CPropColorLine::Caption() const { return PageText("Color/Style", "顏色/線型", "颜色/线型"); }

// Takes the width first, then style and colour. It only stores: once OnInitDialog has run, a call
// here no longer reaches the boxes.
void CPropColorLine::SetLineAttributes(int32_t width, int32_t style, int32_t color) {
  m_width = width;
  m_style = style;
  m_color = color;
}

void CPropColorLine::SetFill(int32_t fill, int32_t fillColor) {
  m_fill = fill;
  m_fillColor = fillColor;
}

void CPropColorLine::showEvent(QShowEvent* event) {
  OnInitDialog();
  CSettingsPage::showEvent(event);
}

void CPropColorLine::OnInitDialog() {
  // Runs once, so showing the page again does not put the old values over the user's choices.
  if (m_initialised) return;
  m_initialised = true;
  // Values the boxes cannot show are shown as the defaults.
  if (m_color < 0 || m_color >= m_colorBox->count()) m_color = kPaletteDefault;
  if (m_style < 0 || m_style >= m_styleBox->count()) m_style = 0;
  // Widths count from 1 while the box counts from 0, so width 3 is index 2 and the largest valid
  // width equals count().
  if (m_width < 1 || m_width > m_widthBox->count()) m_width = 1;
  if (m_fillColor < 0 || m_fillColor >= m_fillColorBox->count()) m_fillColor = kPaletteDefault;
  m_colorBox->setCurrentIndex(m_color);
  m_styleBox->setCurrentIndex(m_style);
  m_widthBox->setCurrentIndex(m_width - 1);
  if (m_fillShown) {
    m_fillCheck->setChecked(m_fill != 0);
    m_fillColorBox->setCurrentIndex(m_fillColor);
    // The fill colour can be chosen only while fill is on; OnFillClicked and OnDefaults keep to
    // the same rule.
    m_fillColorBox->setEnabled(m_fill != 0);
  } else {
    m_fillCheck->hide();
    m_fillColorBox->hide();
  }
}

void CPropColorLine::OnFillClicked() {
  m_fill = m_fillCheck->isChecked() ? 1 : 0;
  m_fillColorBox->setEnabled(m_fill != 0);
  SetModified();
}

void CPropColorLine::OnDefaults() {
  // Fill the page first; if the first load came after the defaults, it would set up the controls a
  // second time.
  OnInitDialog();
  m_color = kPaletteDefault;
  m_style = 0;
  m_width = 1;
  m_colorBox->setCurrentIndex(kPaletteDefault);
  m_styleBox->setCurrentIndex(0);
  m_widthBox->setCurrentIndex(0);
  if (m_fillShown) {
    m_fill = 0;
    m_fillColor = kPaletteDefault;
    m_fillColorBox->setCurrentIndex(kPaletteDefault);
    // setChecked does not emit `clicked`, so OnFillClicked does not run; m_fill and the state of
    // the colour box are therefore set here directly.
    m_fillCheck->setChecked(false);
    m_fillColorBox->setEnabled(false);
  }
  SetModified();
}

bool CPropColorLine::Apply() {
  // The user may press OK without ever opening this tab. Loading first makes the boxes hold the
  // line's values, so the lines below read those and not the boxes' initial state.
  OnInitDialog();
  // Back from box index to width: index 2 is width 3.
  m_width = m_widthBox->currentIndex() + 1;
  m_color = m_colorBox->currentIndex();
  m_style = m_styleBox->currentIndex();
  if (m_fillShown) {
    m_fill = m_fillCheck->isChecked() ? 1 : 0;
    m_fillColor = m_fillColorBox->currentIndex();
  }
  SetModified(false);
  return true;
}

// ---- values and options of the line tools ----

CLineParameters::CLineParameters(int captionId, QWidget* parent) : CSettingsPage(parent), m_captionId(captionId) {
  setObjectName(QStringLiteral("CLineParameters"));
  setMinimumSize(300, 180);
  const std::array<int, 3> editIds = {1498, 1499, 1500};
  const std::array<int, 3> labelIds = {1522, 1501, 1512};
  for (size_t i = 0; i < editIds.size(); ++i) {
    const int y = 12 + 30 * static_cast<int>(i);
    m_labels[i] = Named(new QLabel(this), labelIds[i]);
    m_labels[i]->setGeometry(10, y, 96, 22);
    m_edits[i] = Named(new QLineEdit(this), editIds[i]);
    m_edits[i]->setGeometry(108, y, 110, 22);
    m_labels[i]->setBuddy(m_edits[i]);
    // Only typing emits textEdited; the setText calls in OnInitDialog leave the page unmodified.
    connect(m_edits[i], &QLineEdit::textEdited, this, [this] { SetModified(); });
  }
  const std::array<int, 3> checkIds = {1651, 1715, 1817};
  for (size_t i = 0; i < checkIds.size(); ++i) {
    m_checks[i] = Named(new QCheckBox(this), checkIds[i]);
    m_checks[i]->setGeometry(10, 104 + 24 * static_cast<int>(i), 200, 22);
    connect(m_checks[i], &QCheckBox::clicked, this, [this] { SetModified(); });
  }
}

QString CLineParameters::Caption() const { return CaptionOf(m_captionId); }

// Stores the three numbers for OnInitDialog to show. Whether the end and third boxes appear is
// decided by separate fields, which must also be set before the page first loads.
void CLineParameters::SetValues(double start, double end, double third) {
  m_startValue = start;
  m_endValue = end;
  m_thirdValue = third;
}

void CLineParameters::showEvent(QShowEvent* event) {
  OnInitDialog();
  CSettingsPage::showEvent(event);
}

void CLineParameters::OnInitDialog() {
  if (m_initialised) return;
  m_initialised = true;
  m_labels[0]->setText(PageText("&Start:", "起始值(&S):", "起始值(&S):"));
  m_labels[1]->setText(PageText("&End Value:", "終止值(&E):", "终止值(&E):"));
  m_checks[0]->setText(PageText("Adjust Coordinate", "調整座標", "调整坐标"));
  m_checks[1]->setText(PageText("Right Extension", "向右延伸", "向右延伸"));
  m_checks[2]->setText(PageText("Draw Value", "顯示數值", "显示数值"));
  m_edits[0]->setText(NumberText(m_startValue));
  m_edits[1]->setText(NumberText(m_endValue));
  m_edits[2]->setText(NumberText(m_thirdValue));
  m_checks[0]->setChecked(m_adjust != 0);
  m_checks[1]->setChecked(m_extendRight != 0);
  m_checks[2]->setChecked(m_drawValue != 0);
  if (m_hideEnd) {
    m_edits[1]->hide();
    m_labels[1]->hide();
  }
  // In the order of m_checks: adjust, extend, draw value. Both loops below rely on that match.
  const std::array<bool, 3> hidden = {m_hideAdjust, m_hideExtend, m_hideDrawValue};
  for (size_t i = 0; i < hidden.size(); ++i) m_checks[i]->setVisible(!hidden[i]);
  // With the draw-value box shown, the shown boxes close up from the top.
  if (!m_hideDrawValue) {
    int slot = 0;
    for (size_t i = 0; i < hidden.size(); ++i) {
      if (hidden[i]) continue;
      // With only the adjust box hidden, extend moves to slot 0 at y = 104 and draw value to slot
      // 1 at y = 128.
      m_checks[i]->move(10, 104 + 24 * slot);
      ++slot;
    }
  }
  // With a third value the first two boxes are no longer a start and an end, so the captions set
  // above are replaced too.
  if (m_thirdValueShown) {
    m_labels[2]->show();
    m_edits[2]->show();
    m_labels[0]->setText(PageText("First Value", "第一值", "第一值"));
    m_labels[1]->setText(PageText("Second Value", "第二值", "第二值"));
    m_labels[2]->setText(PageText("Thrid  Value", "第三值", "第三值"));
  } else {
    m_labels[2]->hide();
    m_edits[2]->hide();
  }
}

bool CLineParameters::Apply() {
  OnInitDialog();
  // Starting from the current fields means that a value whose box is not read keeps what it had.
  std::array<double, 3> values = {m_startValue, m_endValue, m_thirdValue};
  const std::array<bool, 3> read = {true, !m_hideEnd, m_thirdValueShown != 0};
  for (size_t i = 0; i < values.size(); ++i) {
    // The numbers go into the local array first. If the second box is refused, the first field has
    // not changed either.
    if (read[i] && !ReadNumber(m_edits[i], values[i])) {
      Refuse(this, m_edits[i], NumberMessage());
      return false;
    }
  }
  // Reached only when every box that is read holds a valid number.
  m_startValue = values[0];
  m_endValue = values[1];
  m_thirdValue = values[2];
  m_adjust = m_checks[0]->isChecked() ? 1 : 0;
  m_extendRight = m_checks[1]->isChecked() ? 1 : 0;
  m_drawValue = m_checks[2]->isChecked() ? 1 : 0;
  SetModified(false);
  return true;
}

// ---- Gann box and Raff extension ----

CLineGannParameter::CLineGannParameter(int captionId, QWidget* parent) : CSettingsPage(parent), m_captionId(captionId) {
  setObjectName(QStringLiteral("CLineGannParameter"));
  setMinimumSize(300, 160);
  m_startEdit = Named(new QLineEdit(this), 1498);
  m_riseEdit = Named(new QLineEdit(this), 1535);
  m_runEdit = Named(new QLineEdit(this), 1536);
  const std::array<QLineEdit*, 3> edits = {m_startEdit, m_riseEdit, m_runEdit};
  const std::array<int, 3> labelIds = {1522, 1533, 1534};
  for (size_t i = 0; i < edits.size(); ++i) {
    const int y = 12 + 30 * static_cast<int>(i);
    m_labels[i] = Named(new QLabel(this), labelIds[i]);
    m_labels[i]->setGeometry(10, y, 80, 22);
    edits[i]->setGeometry(92, y, 100, 22);
    m_labels[i]->setBuddy(edits[i]);
    connect(edits[i], &QLineEdit::textEdited, this, [this] { SetModified(); });
  }
  m_runSpin = Named(new QSpinBox(this), 1475);
  m_runSpin->setRange(-kGannRunLimit, kGannRunLimit);
  // The run edit ends at x = 192, so a spin box 20 wide beside it shows little more than its
  // arrows. The number itself is shown in the edit.
  m_runSpin->setGeometry(194, 72, 20, 22);
  // Each step of the spin box is copied into the edit, which is where Apply reads the run.
  connect(m_runSpin, &QSpinBox::valueChanged, this, [this](int v) {
    m_runEdit->setText(QString::number(v));
    SetModified();
  });
  m_extendCheck = Named(new QCheckBox(this), 1715);
  m_extendCheck->setGeometry(10, 104, 200, 22);
  connect(m_extendCheck, &QCheckBox::clicked, this, [this] { SetModified(); });
}

QString CLineGannParameter::Caption() const { return CaptionOf(m_captionId); }

void CLineGannParameter::SetValues(double start, double rise, int32_t run) {
  m_startValue = start;
  m_rise = rise;
  m_run = run;
}

void CLineGannParameter::showEvent(QShowEvent* event) {
  OnInitDialog();
  CSettingsPage::showEvent(event);
}

void CLineGannParameter::OnInitDialog() {
  if (m_initialised) return;
  m_initialised = true;
  m_labels[0]->setText(PageText("&Start:", "起始值(&S):", "起始值(&S):"));
  m_labels[1]->setText(PageText("&Rise:", "上升(&R):", "上升(&R):"));
  m_labels[2]->setText(PageText("R&un:", "跨度(&U):", "跨度(&U):"));
  m_extendCheck->setText(PageText("Right Extension", "向右延伸", "向右延伸"));
  m_startEdit->setText(NumberText(m_startValue));
  m_riseEdit->setText(NumberText(m_rise));
  {
    // setValue would emit valueChanged, and the handler from the constructor would mark the page
    // modified before the user had touched it.
    const QSignalBlocker quiet(m_runSpin);
    m_runSpin->setValue(std::clamp(m_run, -kGannRunLimit, kGannRunLimit));
  }
  // Written without the clamp: a stored run beyond the limit appears as it is in the edit while
  // the spin box sits at the limit. Apply then refuses it until it is changed.
  m_runEdit->setText(QString::number(m_run));
  m_extendCheck->setChecked(m_extend != 0);
  m_extendCheck->setVisible(!m_hideExtend);
  // Depends on the kind, which has to be set before the page first loads.
  if (m_kind == 4) {
    // The regression channel has only its extend option here.
    for (QWidget* w :
         std::array<QWidget*, 7>{m_labels[0], m_labels[1], m_labels[2], m_startEdit, m_riseEdit, m_runEdit, m_runSpin})
      w->hide();
  }
}

bool CLineGannParameter::Apply() {
  OnInitDialog();
  // For kind 4 the number boxes are hidden, so they are not checked and the fields keep the values
  // from SetValues. Otherwise a refusal would point the user at a box that is not there.
  if (m_kind != 4) {
    double start = 0;
    double rise = 0;
    int32_t run = 0;
    if (!ReadNumber(m_riseEdit, rise)) {
      Refuse(this, m_riseEdit, NumberMessage());
      return false;
    }
    // The range is checked here as well, since text typed into the edit does not pass through the
    // spin box and its range.
    if (!ReadWhole(m_runEdit, run) || run < -kGannRunLimit || run > kGannRunLimit) {
      Refuse(this, m_runEdit,
             PageText("Please enter an integer between -999 and 999.", "請輸入 -999 至 999 之間的整數。",
                      "请输入 -999 至 999 之间的整数。"));
      return false;
    }
    if (!ReadNumber(m_startEdit, start)) {
      Refuse(this, m_startEdit, NumberMessage());
      return false;
    }
    // All three numbers are stored together, after the last check, so a refusal leaves the fields
    // as they were.
    m_startValue = start;
    m_rise = rise;
    m_run = run;
  }
  m_extend = m_extendCheck->isChecked() ? 1 : 0;
  SetModified(false);
  return true;
}

// ---- the sheets ----

bool RunLineColorSheet(CTrendLine& line, QWidget* parent) {
  CLineStyleValues style;
  CLineParameterValues params;
  // Fills both structs from the line and reports whether this line has a values page at all.
  const bool hasParameters = LineColorPages(line, style, params);
  std::unique_ptr<CSettingsSheet> sheet(MakeSheet(TrendCaption(line.GetKind()), "LineColorSheet", parent));
  auto* colour = new CPropColorLine();
  colour->SetLineAttributes(style.width, style.style, style.color);
  colour->SetFill(style.fill ? 1 : 0, style.fillColor);
  colour->m_fillShown = style.fillShown ? 1 : 0;
  sheet->AddPage(colour);
  // Stays null when the line has no values page; the code after the sheet tests it before reading.
  CLineParameters* values = nullptr;
  if (hasParameters) {
    values = new CLineParameters(33446);
    values->SetValues(params.start, params.end, params.third);
    values->m_extendRight = params.extend ? 1 : 0;
    values->m_drawValue = params.drawValue ? 1 : 0;
    // The hide flags are set before the sheet runs, because OnInitDialog looks at them only once.
    values->m_hideEnd = params.hideEnd;
    values->m_hideAdjust = params.hideAdjust;
    values->m_hideExtend = params.hideExtend;
    values->m_hideDrawValue = params.hideDrawValue;
    sheet->AddPage(values);
  }
  // The line has not been touched so far, so leaving here on Cancel needs no undo.
  if (sheet->exec() != QDialog::Accepted) return false;
  // Reads the fields that the page's Apply stored, not the controls.
  style.color = colour->m_color;
  style.width = colour->m_width;
  style.style = colour->m_style;
  style.fill = colour->m_fill != 0;
  style.fillColor = colour->m_fillColor;
  if (values) {
    params.start = values->m_startValue;
    params.end = values->m_endValue;
    params.extend = values->m_extendRight != 0;
    params.drawValue = values->m_drawValue != 0;
  }
  // A null pointer stands for "no values page", so `params` is handed over only if the user could
  // edit it.
  ApplyLineColorPages(line, style, values ? &params : nullptr);
  return true;
}

bool RunLinePropertySheet(CCVLine& line, QWidget* parent) {
  CLineStyleValues style;
  CGannParameterValues params;
  LinePropertyPages(line, style, params);
  std::unique_ptr<CSettingsSheet> sheet(MakeSheet(CVLineCaption(line.GetKind()), "LinePropertySheet", parent));
  auto* gann = new CLineGannParameter(33446);
  // Set before the sheet runs, since the page hides its number boxes for kind 4 while loading.
  gann->SetKind(params.kind);
  gann->SetValues(params.start, params.rise, params.run);
  gann->m_extend = params.extend ? 1 : 0;
  gann->m_hideExtend = params.hideExtend;
  auto* colour = new CPropColorLine();
  colour->SetLineAttributes(style.width, style.style, style.color);
  sheet->AddPage(gann);
  sheet->AddPage(colour);
  // As in RunLineColorSheet, everything up to here worked on copies, so Cancel leaves the line
  // unchanged.
  if (sheet->exec() != QDialog::Accepted) return false;
  style.color = colour->m_color;
  style.width = colour->m_width;
  style.style = colour->m_style;
  // For kind 4 these come back just as they went in, because Apply skips the number boxes.
  params.start = gann->m_startValue;
  params.rise = gann->m_rise;
  params.run = gann->m_run;
  params.extend = gann->m_extend != 0;
  ApplyLinePropertyPages(line, style, params);
  return true;
}

namespace {

// The sheets of one chart window: a child of the window, it goes after
// the window's chart, which is the only holder of its address.
class CLineToolSheets : public QObject, public CChartToolSheets {
 public:
  explicit CLineToolSheets(QWidget& wnd) : QObject(&wnd), m_wnd(wnd) {}
  // Both the command and the tool's class must fit. A colour command on a tool that is not a
  // CTrendLine, or any other mismatch, opens nothing and returns false, the same result as Cancel.
  bool EditTool(CChartTool& tool, int command) override {
    if (command == kCmdLineColor) {
      if (auto* line = dynamic_cast<CTrendLine*>(&tool)) return RunLineColorSheet(*line, &m_wnd);
    } else if (command == kCmdLineProperty) {
      if (auto* line = dynamic_cast<CCVLine*>(&tool)) return RunLinePropertySheet(*line, &m_wnd);
    }
    return false;
  }

 private:
  QWidget& m_wnd;
};

}  // namespace

// `wnd` owns the new object as its QObject parent, so whoever uses tools.sheets must not delete
// it, nor call it once the window is gone.
void InstallLineToolPages(QWidget& wnd, CChartToolArrays& tools) { tools.sheets = new CLineToolSheets(wnd); }
