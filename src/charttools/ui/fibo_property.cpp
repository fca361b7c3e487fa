/*
 * Edits the level ratios of one Fibonacci tool as percentages and, on OK, stores them in the
 * settings and in the tool. Three working arrays hold the ratios of the three types; ShowType
 * turns one of them into text, and ReadShown with StoreShown turns the text back. SetTool must
 * come before the page first shows or applies, because OnInitDialog loads the arrays once and
 * ignores later calls. Neither the settings nor the tool change until Apply has read every box in
 * use.
 */
#include "charttools/ui/fibo_property.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>
#include <charconv>
#include <cmath>

#include "chart/chart_tool.h"
#include "charttools/fibonacci.h"
#include "platform/format.h"
#include "platform/ui/prompt.h"
#include "settings/app_settings.h"

namespace {

constexpr std::array<int, 9> kEditIds = {990, 1001, 1414, 1415, 1416, 1417, 1418, 1419, 1420};
// Indexed by type, so 1413 is retracement, 1410 arcs and 1411 fan; the order must match the button
// names in the constructor and the type numbers of ArrayOf.
constexpr std::array<int, 3> kTypeIds = {1413, 1410, 1411};
// Ratios, not percents: ShowType multiplies by 100 for display.
constexpr std::array<double, 9> kRetracementDefaults = {0, 0.236, 0.382, 0.5, 0.618, 1.0, 1.618, 2.618, 4.236};
constexpr std::array<double, 3> kArcFanDefaults = {0.382, 0.5, 0.618};

// A percent value as the user reads it: 23.6, not 23.599999999999998.
QString PercentText(double value) {
  // Nine decimals are enough to drop the binary noise of ratio * 100, but finer digits are lost
  // from the text as well.
  const double rounded = std::round(value * 1e9) / 1e9;
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, rounded);
  return QString::fromLatin1(text, static_cast<int>(result.ptr - text));
}

const char* SheetCaption(int kind) {
  switch (kind) {
    case 2: return "Fibonacci Projections";
    case 4: return "Fibonacci Arcs";
    case 5: return "Fibonacci Fan Lines";
    default: return "Fibonacci Retracements";
  }
}

}  // namespace

CFiboProperty::CFiboProperty(QWidget* parent) : CSettingsPage(parent) {
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Fibonacci Type"), this);
  auto* groupLayout = new QHBoxLayout(group);
  const char* names[3] = {"Retracement", "Arcs", "Fan"};
  for (int t = 0; t < 3; ++t) {
    auto* button = new QRadioButton(QString::fromLatin1(names[t]), group);
    button->setObjectName(QString::number(kTypeIds[static_cast<size_t>(t)]));
    groupLayout->addWidget(button);
    connect(button, &QRadioButton::clicked, this, [this, t] { OnType(t); });
    m_types[static_cast<size_t>(t)] = button;
  }
  layout->addWidget(group);
  auto* grid = new QGridLayout();
  for (int i = 0; i < 9; ++i) {
    auto* label = new QLabel(QStringLiteral("Para %1:").arg(i + 1), this);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(kEditIds[static_cast<size_t>(i)]));
    label->setBuddy(edit);
    // Five rows to a column pair: i = 6 lands in row 1, with its label in column 2 and its edit in
    // column 3.
    grid->addWidget(label, i % 5, (i / 5) * 2);
    grid->addWidget(edit, i % 5, (i / 5) * 2 + 1);
    // textEdited fires for typing but not for setText, so filling the boxes in ShowType does not
    // mark the page modified.
    connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    m_edits[static_cast<size_t>(i)] = edit;
  }
  layout->addLayout(grid);
  m_defaults = new QPushButton(QStringLiteral("&Defaults"), this);
  m_defaults->setObjectName(QStringLiteral("1421"));
  connect(m_defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
  layout->addWidget(m_defaults, 0, Qt::AlignRight);
  layout->addStretch();
}

QString CFiboProperty::Caption() const { return QStringLiteral("Fibonacci Property"); }

void CFiboProperty::SetTool(CFibonacci* tool) {
  m_tool = tool;
  // Without a tool, kind 1 stands in. Kinds 4 and 5 select arcs and fan lines; every other kind,
  // projections (2) included, works on the retracement array.
  const int kind = tool ? tool->GetKind() : 1;
  m_toolType = kind == 4 ? 1 : kind == 5 ? 2 : 0;
  m_type = m_prevType = m_toolType;
}

void CFiboProperty::showEvent(QShowEvent* event) {
  OnInitDialog();
  CSettingsPage::showEvent(event);
}

// The pointer is good for CountOf(type) elements: nine for type 0, three for types 1 and 2.
double* CFiboProperty::ArrayOf(int type) {
  return type == 1 ? m_arc.data() : type == 2 ? m_fan.data() : m_retracement.data();
}

void CFiboProperty::OnInitDialog() {
  // A second load, for example when the page is shown again, would overwrite what the user has
  // typed.
  if (m_initialised) return;
  m_initialised = true;
  if (m_type < 0) m_type = m_prevType = m_toolType;
  // The type always follows the tool.
  for (QRadioButton* button : m_types) button->setEnabled(false);
  const CAppSettings& s = AppSettings();
  std::copy(s.m_dRetracementRatios.begin(), s.m_dRetracementRatios.end(), m_retracement.begin());
  std::copy(s.m_dArcRatios.begin(), s.m_dArcRatios.end(), m_arc.begin());
  std::copy(s.m_dFanRatios.begin(), s.m_dFanRatios.end(), m_fan.begin());
  // The tool's own levels replace the settings' values for its type alone. The other two arrays
  // keep what the settings gave, so Apply can write all three back.
  if (m_tool) {
    double* own = ArrayOf(m_toolType);
    for (int i = 0; i < CountOf(m_toolType); ++i) own[i] = m_tool->GetLevels()[static_cast<size_t>(i)];
  }
  ShowType(m_type);
}

void CFiboProperty::ShowType(int type) {
  const double* levels = ArrayOf(type);
  for (int i = 0; i < 9; ++i) {
    QLineEdit* edit = m_edits[static_cast<size_t>(i)];
    const bool used = i < CountOf(type);
    edit->setEnabled(used);
    if (used) {
      m_shown[static_cast<size_t>(i)] = levels[i] * 100;
      edit->setText(PercentText(m_shown[static_cast<size_t>(i)]));
    } else {
      edit->clear();
    }
  }
  m_types[static_cast<size_t>(type)]->setChecked(true);
}

void CFiboProperty::OnDefaults() {
  // Load first; a load after this point would overwrite the defaults put into the array below.
  OnInitDialog();
  const int count = CountOf(m_type);
  double* levels = ArrayOf(m_type);
  for (int i = 0; i < count; ++i)
    levels[i] = m_type == 0 ? kRetracementDefaults[static_cast<size_t>(i)] : kArcFanDefaults[static_cast<size_t>(i)];
  ShowType(m_type);
  SetModified();
}

void CFiboProperty::OnType(int type) {
  // The boxes still show the previous type here, so they are read and stored under m_prevType
  // before ShowType replaces their text. A refused value or a click on the current type leaves the
  // arrays as they were.
  if (!ReadShown() || type == m_prevType) return;
  StoreShown(m_prevType);
  m_type = type;
  ShowType(type);
  m_prevType = type;
}

bool CFiboProperty::ReadShown() {
  for (int i = 0; i < CountOf(m_type); ++i) {
    QLineEdit* edit = m_edits[static_cast<size_t>(i)];
    const std::string text = edit->text().trimmed().toStdString();
    double value = 0;
    size_t used = 0;
    // The number must take up the whole trimmed text, and 0 and 500 themselves are accepted.
    if (!ParseDouble(text, value, &used) || used != text.size() || value < 0 || value > 500) {
      GetPromptService().ShowMessage(this, QStringLiteral("Please enter a number between 0 and 500."),
                                     EPromptIcon::kWarning);
      edit->setFocus();
      edit->selectAll();
      return false;
    }
    m_shown[static_cast<size_t>(i)] = value;
  }
  return true;
}

void CFiboProperty::StoreShown(int type) {
  double* levels = ArrayOf(type);
  // The reverse of the scaling in ShowType: 50 in the box becomes a ratio of 0.5.
  for (int i = 0; i < CountOf(type); ++i) levels[i] = m_shown[static_cast<size_t>(i)] * 0.01;
}

bool CFiboProperty::Apply() {
  OnInitDialog();
  // A refusal can leave m_shown partly updated, so nothing may be stored after it.
  if (!ReadShown()) return false;
  StoreShown(m_type);
  CAppSettings& s = AppSettings();
  std::copy(m_retracement.begin(), m_retracement.end(), s.m_dRetracementRatios.begin());
  std::copy(m_fan.begin(), m_fan.end(), s.m_dFanRatios.begin());
  std::copy(m_arc.begin(), m_arc.end(), s.m_dArcRatios.begin());
  s.SaveChart();
  if (m_tool) m_tool->SetLevels(ArrayOf(m_toolType), CountOf(m_toolType));
  SetModified(false);
  return true;
}

bool RunFiboPropertySheet(CFibonacci& tool, QWidget* parent) {
  const int kind = tool.GetKind();
  if (kind == 3 || kind == 6) return false;
  CSettingsSheet sheet(QString::fromLatin1(SheetCaption(kind)), parent);
  sheet.setObjectName(QStringLiteral("FiboPropertySheet"));
  if (sheet.ApplyButton()) sheet.ApplyButton()->hide();
  auto* page = new CFiboProperty();
  page->SetTool(&tool);
  sheet.AddPage(page);
  return sheet.exec() == QDialog::Accepted;
}
