/*
 * Moves chart comments and marks between their records and the settings pages that edit them. The
 * two functions at the end copy a record into the pages' public fields. Each page's OnInitDialog
 * then loads the fields into the controls once, on the first show or earlier if Apply or the
 * defaults button needs it. Apply reads the controls back into the fields, and the record is
 * written only when the sheet ends with OK. Fields set after that single load no longer reach the
 * controls.
 */
#include "charttools/ui/chart_object_pages.h"

#include <QtCore/QDate>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <charconv>
#include <cstdlib>

#include "chart/chart_comment_texts.h"
#include "chart/chart_tool_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_tools.h"
#include "chart/chart_view_types.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/controls/color_palette.h"
#include "shell/controls/ui/style_combos.h"

namespace {

QString Text(int id) {
  RegisterCommentStrings();
  return UiText(LoadResString(id));
}

template <class W>
W* Named(W* widget, int controlId) {
  widget->setObjectName(QString::number(controlId));
  return widget;
}

// The arrows and triangles the text page offers as buttons.
constexpr std::array<char16_t, 8> kSymbols = {0x2190, 0x2191, 0x2192, 0x2193, 0x25B2, 0x25BA, 0x25BC, 0x25C4};

// A whole number written in the edit, or nothing.
bool ReadInt(const QLineEdit* edit, int32_t& out) {
  const std::string text = edit->text().trimmed().toStdString();
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole text must be used up: "12a" parses as 12 but stops before the end and fails. `out`
  // may already hold the 12 then, so callers must not use it after false.
  return ec == std::errc() && end == text.data() + text.size();
}

// The page font of the text window: Arial, 12 pixels.
QFont PageFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(12);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

// Turns the stored font into a Qt font sized in pixels. The sign of lfHeight is dropped, so -16
// and 16 both give 16 pixels, and 0 falls back to 12. The weight has two steps: 700 and above is
// bold, anything lower, such as 600, is normal.
QFont FontOfLogFont(const LogFont& lf) {
  QFont font(QString::fromUtf8(lf.FaceName().data(), static_cast<int>(lf.FaceName().size())));
  font.setPixelSize(lf.lfHeight == 0 ? 12 : std::abs(lf.lfHeight));
  font.setWeight(lf.lfWeight >= 700 ? QFont::Bold : QFont::Normal);
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  return font;
}

}  // namespace

// ---- text page ----

CCommentTextPropertyPage::CCommentTextPropertyPage(const std::string& text, int captionId, QWidget* parent)
    : CSettingsPage(parent), m_captionId(captionId), m_text(CleanCommentText(text)) {
  setObjectName(QStringLiteral("CCommentTextPropertyPage"));
  setMinimumSize(330, 200);
  m_anchorBox = Named(new QCheckBox(this), 1561);
  m_anchorBox->setGeometry(10, 182, 160, 16);
  m_fontButton = Named(new QPushButton(this), 1545);
  m_fontButton->setGeometry(246, 150, 64, 24);
  m_markLabel = Named(new QLabel(this), 1798);
  m_markLabel->setGeometry(10, 12, 50, 20);
  m_numberEdit = Named(new QLineEdit(this), 1799);
  m_numberEdit->setGeometry(60, 10, 50, 22);
  m_datePicker = Named(new QDateEdit(this), 1800);
  m_datePicker->setGeometry(120, 10, 120, 22);
  m_datePicker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  m_textWindow = new QPlainTextEdit(this);
  m_textWindow->setObjectName(QStringLiteral("TextWindow"));
  m_textWindow->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_textWindow->setFont(PageFont());
  // Two columns of four: button 5 gets column 5 / 4 = 1 and row 5 % 4 = 1, so it sits at x = 280,
  // y = 44. Its object name is the plain index, which is also what OnSymbol receives.
  for (int i = 0; i < 8; ++i) {
    auto* button = Named(new QPushButton(QString(QChar(kSymbols[static_cast<size_t>(i)])), this), i);
    button->setFont(PageFont());
    button->setGeometry(246 + 34 * (i / 4), 10 + 34 * (i % 4), 30, 30);
    connect(button, &QPushButton::clicked, this, [this, i] { OnSymbol(i); });
    m_symbols[static_cast<size_t>(i)] = button;
  }
  connect(m_fontButton, &QPushButton::clicked, this, &CCommentTextPropertyPage::OnFont);
}

QString CCommentTextPropertyPage::Caption() const { return Text(m_captionId); }

// Only stores the values. OnInitDialog uses them once to choose the layout, so a call after that
// load does not change what is shown.
void CCommentTextPropertyPage::SetMarkMode(bool markMode, uint16_t number, const CTimeKey& anchorTime) {
  m_markMode = markMode;
  m_markNumber = number;
  m_anchorTime = anchorTime;
}

void CCommentTextPropertyPage::showEvent(QShowEvent* event) {
  OnInitDialog();
  CSettingsPage::showEvent(event);
}

// Loads the fields into the controls once. The page is shown again when the user returns to its
// tab, and a second load would overwrite what was typed. Apply calls this too, because a page
// whose tab was never opened would otherwise hand back unfilled controls in place of its values.
void CCommentTextPropertyPage::OnInitDialog() {
  if (m_initialised) return;
  m_initialised = true;
  m_anchorBox->setText(Text(kIdsAnchorToData));
  m_anchorBox->setChecked(m_anchor != 0);
  m_fontButton->setText(Text(kIdsFont));
  m_markLabel->setText(Text(kIdsCommentMark) + QStringLiteral(":"));
  m_markLabel->setVisible(m_markMode);
  m_numberEdit->setVisible(m_markMode);
  m_datePicker->setVisible(m_markMode);
  if (m_markMode) {
    m_numberEdit->setText(QString::number(m_markNumber));
    m_datePicker->setDate(QDate(m_anchorTime.GetYear(), m_anchorTime.GetMonth(), m_anchorTime.GetDay()));
    m_textWindow->setGeometry(10, 60, 230, 120);
  } else {
    m_textWindow->setGeometry(10, 10, 230, 170);
  }
  // At most the editor's limit, cut at a whole character.
  if (!m_text.empty()) m_textWindow->setPlainText(QString::fromUtf8(m_text.data(), static_cast<int>(m_text.size())));
  ApplyFontToWindow();
}

void CCommentTextPropertyPage::ApplyFontToWindow() { m_textWindow->setFont(FontOfLogFont(m_font)); }

// Inserts symbol i at the cursor, replacing any selection. The face change affects the whole text,
// since the comment has a single font; its size and style stay.
void CCommentTextPropertyPage::OnSymbol(int i) {
  m_textWindow->insertPlainText(QString(QChar(kSymbols[static_cast<size_t>(i)])));
  // The arrows are drawn from a face that has them.
  m_font.SetFaceName("Arial");
  ApplyFontToWindow();
  SetModified();
}

void CCommentTextPropertyPage::OnFont() {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, FontOfLogFont(m_font), this);
  if (!ok) return;
  const std::string face = chosen.family().toStdString();
  if (!m_font.SetFaceName(face)) m_font.SetFaceName(face.substr(0, LogFont::kFaceSize - 1));
  // A font sized in points reports pixelSize() as -1, so the size is then taken from QFontInfo,
  // which resolves it to pixels.
  const int pixels = chosen.pixelSize() > 0 ? chosen.pixelSize() : QFontInfo(chosen).pixelSize();
  m_font.lfHeight = -pixels;
  m_font.lfWeight = chosen.bold() ? 700 : 400;
  m_font.lfItalic = chosen.italic() ? 1 : 0;
  m_font.lfUnderline = chosen.underline() ? 1 : 0;
  m_font.lfStrikeOut = chosen.strikeOut() ? 1 : 0;
  ApplyFontToWindow();
  SetModified();
}

// Checks the date before storing anything, so a refused date leaves the fields as they were.
bool CCommentTextPropertyPage::Apply() {
  OnInitDialog();
  if (m_markMode) {
    int32_t number = 0;
    // Anything but a whole number from 0 to 65535 silently keeps the previous number. The limit is
    // what fits m_markNumber and the low 16 bits of the comment's mark word.
    if (!ReadInt(m_numberEdit, number) || number < 0 || number > 0xFFFF) number = m_markNumber;
    const QDate date = m_datePicker->date();
    // The picker shows only the day, so the time of day comes from the old anchor: a mark at 10:30
    // moved to another date first looks for that date's 10:30 bar.
    const CTimeKey key(date.year(), date.month(), date.day(), m_anchorTime.GetHour(), m_anchorTime.GetMinute(),
                       m_anchorTime.GetSecond());
    // An exact bar is preferred, then the nearest one. Without a view the index stays -1 and the
    // page refuses with the warning.
    int32_t bar = m_view ? m_view->FindBar(0, key) : -1;
    if (bar < 0 && m_view) bar = m_view->FindNearestBar(0, key);
    if (bar < 0) {
      GetPromptService().ShowMessage(this, Text(kIdsMarkDateOutOfRange), EPromptIcon::kWarning);
      m_datePicker->setDate(QDate(m_anchorTime.GetYear(), m_anchorTime.GetMonth(), m_anchorTime.GetDay()));
      return false;
    }
    m_markNumber = static_cast<uint16_t>(number);
    // A bar index of 0 or more implies that m_view is set. The time is read from the bar itself,
    // so after a nearest match the anchor may differ from the date picked.
    m_anchorTime = m_view->GetBarTime(bar);
  }
  const QByteArray utf8 = m_textWindow->toPlainText().toUtf8();
  m_text = CleanCommentText(std::string(utf8.constData(), static_cast<size_t>(utf8.size())));
  m_anchor = m_anchorBox->isChecked() ? 1 : 0;
  return true;
}

// ---- frame page ----

CCommentFramePropertyPage::CCommentFramePropertyPage(int captionId, QWidget* parent)
    : CSettingsPage(parent), m_captionId(captionId) {
  setObjectName(QStringLiteral("CCommentFramePropertyPage"));
  setMinimumSize(330, 200);
  auto* group = Named(new QGroupBox(this), 1563);
  group->setGeometry(10, 5, 200, 110);
  m_frameCombo = Named(new CColorComboBox(group), 1445);
  m_styleCombo = Named(new CLineStyleComboBox(group), 1446);
  m_widthCombo = Named(new CLineWidthComboBox(group), 1433);
  const std::array<QWidget*, 3> combos = {m_frameCombo, m_styleCombo, m_widthCombo};
  const std::array<int, 3> labels = {kIdsFrameColor, kIdsFrameStyle, kIdsFrameWidth};
  for (size_t i = 0; i < combos.size(); ++i) {
    auto* label = new QLabel(Text(labels[i]), group);
    label->setGeometry(8, 20 + 30 * static_cast<int>(i), 60, 22);
    combos[i]->setGeometry(70, 20 + 30 * static_cast<int>(i), 120, 24);
  }
  m_fillGroup = Named(new QGroupBox(this), 1567);
  m_fillGroup->setCheckable(true);
  m_fillGroup->setGeometry(10, 120, 200, 60);
  auto* fillLabel = Named(new QLabel(m_fillGroup), 1568);
  fillLabel->setGeometry(8, 24, 60, 22);
  m_fillCombo = Named(new CColorComboBox(m_fillGroup), 1447);
  m_fillCombo->setGeometry(70, 24, 120, 24);
  auto* shapes = Named(new QGroupBox(this), 1564);
  shapes->setGeometry(220, 5, 110, 110);
  // The position in this array is the shape code stored in m_shape, so the order matters. The
  // buttons share one parent, which makes them exclusive.
  const std::array<int, 3> shapeIds = {1662, 1410, 1411};
  for (size_t i = 0; i < shapeIds.size(); ++i) {
    m_shapes[i] = Named(new QRadioButton(shapes), shapeIds[i]);
    m_shapes[i]->setGeometry(8, 20 + 28 * static_cast<int>(i), 96, 22);
  }
  m_defaults = Named(new QPushButton(this), 1569);
  m_defaults->setGeometry(230, 150, 90, 26);
  connect(m_defaults, &QPushButton::clicked, this, &CCommentFramePropertyPage::OnDefaults);
  // Group titles and texts.
  group->setTitle(Text(kIdsColorStyle));
  m_fillGroup->setTitle(Text(kIdsFill));
  fillLabel->setText(Text(kIdsFillColor));
  shapes->setTitle(QString());
  m_shapes[0]->setText(Text(kIdsShapeRectangle));
  m_shapes[1]->setText(Text(kIdsShapeRound));
  m_shapes[2]->setText(Text(kIdsShapeEllipse));
  m_defaults->setText(Text(kIdsDefaults));
}

QString CCommentFramePropertyPage::Caption() const { return Text(m_captionId); }

void CCommentFramePropertyPage::showEvent(QShowEvent* event) {
  OnInitDialog();
  CSettingsPage::showEvent(event);
}

void CCommentFramePropertyPage::OnInitDialog() {
  if (m_initialised) return;
  m_initialised = true;
  // Values the boxes cannot show go back to the defaults.
  if (m_frameColor < 0 || m_frameColor >= kPaletteColorCount) m_frameColor = 2;
  if (m_lineStyle < 0 || m_lineStyle >= m_styleCombo->count()) m_lineStyle = 0;
  if (m_width < 1 || m_width > m_widthCombo->count()) m_width = 1;
  if (m_fillColor < -1 || m_fillColor >= kPaletteColorCount) m_fillColor = 27;
  m_frameCombo->setCurrentIndex(m_frameColor);
  m_styleCombo->setCurrentIndex(m_lineStyle);
  // Widths count from 1 and combo entries from 0, so width 3 is entry 2; Apply adds the 1 again.
  m_widthCombo->setCurrentIndex(m_width - 1);
  if (m_fillColor < 0) {
    m_fillCombo->setCurrentIndex(-1);
    m_fillGroup->setChecked(false);
  } else {
    m_fillCombo->setCurrentIndex(m_fillColor);
    m_fillGroup->setChecked(true);
  }
  m_shapes[static_cast<size_t>(m_shape >= 0 && m_shape <= 2 ? m_shape : 0)]->setChecked(true);
}

// Changes the controls only, so Cancel still discards the defaults. The load must come first: if
// it ran later, on the first show, it would put the field values over the ones set here.
void CCommentFramePropertyPage::OnDefaults() {
  OnInitDialog();
  m_frameCombo->setCurrentIndex(2);
  m_styleCombo->setCurrentIndex(0);
  m_widthCombo->setCurrentIndex(0);
  m_fillCombo->setCurrentIndex(27);
  m_fillGroup->setChecked(true);
  m_shapes[0]->setChecked(true);
  SetModified();
}

bool CCommentFramePropertyPage::Apply() {
  OnInitDialog();
  m_frameColor = m_frameCombo->currentIndex();
  m_lineStyle = m_styleCombo->currentIndex();
  m_width = m_widthCombo->currentIndex() + 1;
  // A ticked fill box with no colour picked, as after ticking it on a comment loaded without fill,
  // still counts as no fill.
  m_fillColor = m_fillGroup->isChecked() && m_fillCombo->currentIndex() >= 0 ? m_fillCombo->currentIndex() : -1;
  m_shape = 0;
  for (size_t i = 0; i < m_shapes.size(); ++i)
    if (m_shapes[i]->isChecked()) m_shape = static_cast<int32_t>(i);
  return true;
}

// ---- mark page ----

CMarkPropertyPage::CMarkPropertyPage(QWidget* parent) : CSettingsPage(parent) {
  setObjectName(QStringLiteral("CMarkPropertyPage"));
  setMinimumSize(320, 200);
  m_borderCombo = Named(new CColorComboBox(this), 1731);
  m_fillCombo = Named(new CColorComboBox(this), 1732);
  const std::array<int, 2> colourTexts = {kIdsBorderColor, kIdsFillColor};
  const std::array<CColorComboBox*, 2> combos = {m_borderCombo, m_fillCombo};
  for (size_t i = 0; i < combos.size(); ++i) {
    auto* label = new QLabel(Text(colourTexts[i]), this);
    label->setGeometry(10, 10 + 30 * static_cast<int>(i), 80, 22);
    combos[i]->setGeometry(92, 10 + 30 * static_cast<int>(i), 100, 24);
    connect(combos[i], &QComboBox::currentIndexChanged, this, [this] { update(); });
  }
  const std::array<int, 3> editIds = {1734, 1735, 1740};
  const std::array<int, 3> spinIds = {1737, 1738, 1741};
  const std::array<int, 3> sizeTexts = {kIdsHeadSize, kIdsTailHeight, kIdsTailWidth};
  for (size_t i = 0; i < editIds.size(); ++i) {
    const int y = 72 + 30 * static_cast<int>(i);
    auto* label = new QLabel(Text(sizeTexts[i]), this);
    label->setGeometry(10, y, 80, 22);
    m_edits[i] = Named(new QLineEdit(this), editIds[i]);
    m_edits[i]->setGeometry(92, y, 50, 22);
    m_spins[i] = Named(new QSpinBox(this), spinIds[i]);
    m_spins[i]->setRange(1, 100);
    m_spins[i]->setGeometry(144, y, 48, 22);
    QLineEdit* edit = m_edits[i];
    // The spin box only writes into its edit; the edit holds the value that the preview and Apply
    // read. The edit's text change below triggers the repaint for typed and spun values alike.
    connect(m_spins[i], &QSpinBox::valueChanged, edit, [edit](int v) { edit->setText(QString::number(v)); });
    connect(edit, &QLineEdit::textChanged, this, [this] { update(); });
  }
  m_anchorBox = Named(new QCheckBox(Text(kIdsAnchorToData), this), 1561);
  m_anchorBox->setGeometry(10, 166, 160, 20);
  m_default = Named(new QPushButton(Text(kIdsDefaults), this), 1422);
  m_default->setGeometry(210, 160, 90, 26);
  connect(m_default, &QPushButton::clicked, this, &CMarkPropertyPage::OnDefault);
}

QString CMarkPropertyPage::Caption() const { return Text(kIdsMarkSetting); }

void CMarkPropertyPage::showEvent(QShowEvent* event) {
  OnInitDialog();
  CSettingsPage::showEvent(event);
}

void CMarkPropertyPage::OnInitDialog() {
  if (m_initialised) return;
  m_initialised = true;
  if (m_borderColor < 0 || m_borderColor >= kPaletteColorCount) m_borderColor = 5;
  if (m_fillColor < 0 || m_fillColor >= kPaletteColorCount) m_fillColor = 5;
  m_borderCombo->setCurrentIndex(m_borderColor);
  m_fillCombo->setCurrentIndex(m_fillColor);
  m_anchorBox->setChecked(m_anchor != 0);
  const std::array<int32_t, 3> sizes = {m_headSize, m_tailHeight, m_tailWidth};
  for (size_t i = 0; i < sizes.size(); ++i) {
    m_edits[i]->setText(QString::number(sizes[i]));
    // Without the blocker, setValue could write back into the edit. A stored size of 150 is
    // clamped to 100 by the spin box, and the edit would then show 100; blocked, it keeps 150 and
    // Apply asks for a number in range.
    const QSignalBlocker block(m_spins[i]);
    m_spins[i]->setValue(sizes[i]);
  }
}

// Fills the controls with the standard arrow; the fields follow only on Apply. The load comes
// first so that a later first show cannot undo these values.
void CMarkPropertyPage::OnDefault() {
  OnInitDialog();
  m_anchorBox->setChecked(true);
  // Green for an up mark, red for a down mark.
  const int colour = m_kind == 2 ? 23 : 3;
  m_borderCombo->setCurrentIndex(colour);
  m_fillCombo->setCurrentIndex(colour);
  m_edits[0]->setText(QStringLiteral("12"));
  m_edits[1]->setText(QStringLiteral("7"));
  m_edits[2]->setText(QStringLiteral("4"));
  SetModified();
}

// All three sizes are read and checked before the first field is written, so a refused entry
// leaves the page's values unchanged. The first bad edit gets the focus with its text selected for
// retyping.
bool CMarkPropertyPage::Apply() {
  OnInitDialog();
  std::array<int32_t, 3> sizes{};
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (!ReadInt(m_edits[i], sizes[i]) || sizes[i] < 1 || sizes[i] > 100) {
      GetPromptService().ShowMessage(this, QStringLiteral("Please enter an integer between 1 and 100."),
                                     EPromptIcon::kWarning);
      m_edits[i]->setFocus();
      m_edits[i]->selectAll();
      return false;
    }
  }
  m_headSize = sizes[0];
  m_tailHeight = sizes[1];
  m_tailWidth = sizes[2];
  m_anchor = m_anchorBox->isChecked() ? 1 : 0;
  m_borderColor = m_borderCombo->currentIndex();
  m_fillColor = m_fillCombo->currentIndex();
  return true;
}

// Draws the preview from the edits' current text, not from the stored sizes. While an edit is
// empty or holds no positive number, the arrow is left out.
void CMarkPropertyPage::paintEvent(QPaintEvent* event) {
  CSettingsPage::paintEvent(event);
  int32_t h = 0;
  int32_t t = 0;
  int32_t w = 0;
  if (!ReadInt(m_edits[0], h) || !ReadInt(m_edits[1], t) || !ReadInt(m_edits[2], w)) return;
  if (h <= 0 || t <= 0 || w <= 0) return;
  // The arrow around the tip (240, 80): the head's base l below (up mark)
  // or above (down mark), the tail w wide and t long beyond it.
  const int x = 240;
  const int y = 80;
  // With sizes 12, 7 and 4 and an up mark, l = 6 and u = 238: the tip is (240, 80), the head's
  // base runs from x = 234 to 246 at y = 86, and the tail, from 238 to 242, reaches y = 93. For a
  // down mark s = -1 mirrors these to y = 74 and 67.
  const int l = h / 2;
  const int s = m_kind == 2 ? -1 : 1;
  const int u = x - w / 2;
  const QPolygon arrow({QPoint(x, y), QPoint(x - l, y + s * l), QPoint(u, y + s * l), QPoint(u, y + s * (l + t)),
                        QPoint(u + w, y + s * (l + t)), QPoint(u + w, y + s * l), QPoint(x + l, y + s * l)});
  int border = m_borderCombo->currentIndex();
  int fill = m_fillCombo->currentIndex();
  const COLORREF fillColour = ColorFromIndex(fill);
  const COLORREF borderColour = ColorFromIndex(border);
  QPainter painter(this);
  QPainterPath path;
  path.addPolygon(arrow);
  path.closeSubpath();
  painter.fillPath(path, ColorOfRef(fillColour));
  // The painter has no brush set, so drawPolygon adds the outline alone and leaves the fill
  // untouched; equal colours need no outline.
  if (borderColour != fillColour) {
    painter.setPen(QPen(ColorOfRef(borderColour), 1));
    painter.drawPolygon(arrow);
  }
}

// ---- the sheets ----

bool RunCommentPropertySheet(CChartComment& comment, const IChartToolView* view, QWidget* parent) {
  CSettingsSheet sheet(Text(kIdsCommentProperty), parent);
  sheet.setObjectName(QStringLiteral("CommentPropertySheet"));
  if (sheet.ApplyButton()) sheet.ApplyButton()->hide();
  auto* text = new CCommentTextPropertyPage(comment.text, kIdsCommentText);
  text->m_anchor = comment.anchorToData;
  text->m_color = comment.textColor;
  text->m_font = comment.font;
  if (comment.IsNumbered()) {
    text->SetMarkMode(true, static_cast<uint16_t>(comment.GetNumber()), comment.time);
    text->SetView(view);
  }
  auto* frame = new CCommentFramePropertyPage(kIdsCommentFrame);
  frame->m_frameColor = comment.frameColorIndex;
  frame->m_lineStyle = comment.frameStyle;
  frame->m_width = comment.frameWidth;
  frame->m_fillColor = comment.fillColorIndex;
  frame->m_shape = comment.GetShape();
  sheet.AddPage(text);
  sheet.AddPage(frame);
  if (sheet.exec() != QDialog::Accepted) return false;
  comment.text = text->GetText();
  comment.anchorToData = text->m_anchor;
  comment.textColor = text->m_color;
  comment.font = text->m_font;
  comment.frameColorIndex = frame->m_frameColor;
  comment.frameStyle = frame->m_lineStyle;
  comment.frameWidth = frame->m_width;
  comment.fillColorIndex = frame->m_fillColor;
  // Rebuilds the packed word: the shape goes to bits 24 to 31, bits 16 to 23 are kept, and the low
  // 16 bits take the new number or stay as they were. For a numbered comment with 0x00050003,
  // shape 2 and new number 7 give 0x02050007.
  comment.markWord = (comment.markWord & 0x00FF0000u) | (static_cast<uint32_t>(frame->m_shape & 0xFF) << 24) |
                     (comment.IsNumbered() ? text->GetMarkNumber() : (comment.markWord & 0xFFFF));
  if (comment.IsNumbered()) comment.time = text->GetAnchorTime();
  return true;
}

bool RunMarkPropertySheet(CChartMark& mark, QWidget* parent) {
  CSettingsSheet sheet(Text(kIdsMarkProperty), parent);
  sheet.setObjectName(QStringLiteral("MarkPropertySheet"));
  if (sheet.ApplyButton()) sheet.ApplyButton()->hide();
  auto* page = new CMarkPropertyPage();
  page->m_anchor = mark.anchored ? 1 : 0;
  // The page's names differ from the record's: head size is arrowLength, tail height is
  // arrowHeight and tail width is arrowWidth. The copy back below must use the same pairs.
  page->m_headSize = mark.arrowLength;
  page->m_tailHeight = mark.arrowHeight;
  page->m_tailWidth = mark.arrowWidth;
  page->m_borderColor = mark.borderIndex;
  page->m_fillColor = mark.fillIndex;
  // Decides which way the preview points and which default colour applies. The page does not
  // change it, so it is not copied back.
  page->m_kind = mark.kind;
  sheet.AddPage(page);
  if (sheet.exec() != QDialog::Accepted) return false;
  mark.anchored = page->m_anchor != 0;
  mark.arrowLength = page->m_headSize;
  mark.arrowHeight = page->m_tailHeight;
  mark.arrowWidth = page->m_tailWidth;
  mark.borderIndex = page->m_borderColor;
  mark.fillIndex = page->m_fillColor;
  return true;
}
