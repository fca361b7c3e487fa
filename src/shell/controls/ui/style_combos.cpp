/*
 * Draws combo boxes whose closed field and drop-down rows both come from one DrawItem override.
 * The base constructor installs a delegate that forwards the painting of a row to the box, and the
 * base paintEvent calls DrawItem again for the current item inside the edit field. The derived
 * boxes fill their items in index order, so the row number DrawItem receives is also the palette
 * or style index; pen widths and pen styles are read back from the item data. Each DrawItem paints
 * the background first, which also sets a pen, and stops there when the index is out of range.
 */
#include "shell/controls/ui/style_combos.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QStyleOptionComboBox>
#include <QtWidgets/QStylePainter>
#include <QtWidgets/QStyledItemDelegate>
#include <algorithm>

#include "platform/strings.h"
#include "platform/textconv.h"
#include "platform/ui/ui_text.h"
#include "shell/controls/line_style_picture.h"
#include "shell/controls/ui/qt_color.h"

namespace {

// Lets the combo box draw its own items in the drop-down list.
class COwnerDrawDelegate : public QStyledItemDelegate {
 public:
  // A const pointer cannot serve as a QObject parent, so the delegate starts without one and the
  // box's constructor adopts it.
  explicit COwnerDrawDelegate(const COwnerDrawComboBox* combo) : QStyledItemDelegate(nullptr), m_combo(combo) {}
  // DrawItem changes pen and brush, and the view paints further rows with the same painter, hence
  // the save and restore. Selected here means the row highlighted in the open list, which may
  // differ from the box's current item.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    m_combo->DrawItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected);
    if (option.state & QStyle::State_HasFocus) {
      QStyleOptionFocusRect focus;
      focus.rect = option.rect;
      focus.palette = option.palette;
      m_combo->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_combo);
    }
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), m_combo->ItemHeight()};
  }

 private:
  const COwnerDrawComboBox* m_combo;
};

// A style without a case of its own is drawn as a solid line.
Qt::PenStyle QtPenStyle(EPenStyle style) {
  switch (style) {
    case kPenDash: return Qt::DashLine;
    case kPenDot: return Qt::DotLine;
    case kPenDashDot: return Qt::DashDotLine;
    case kPenDashDotDot: return Qt::DashDotDotLine;
    case kPenNull: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

}  // namespace

// ---- COwnerDrawComboBox ----

COwnerDrawComboBox::COwnerDrawComboBox(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new COwnerDrawDelegate(this));
  // As a child of the box the delegate is destroyed with it and cannot outlive the pointer it
  // holds.
  itemDelegate()->setParent(this);
}

// A font 10 pixels high gives max(16, 14) = 16, one of 20 pixels gives 24.
int COwnerDrawComboBox::ItemHeight() const { return std::max(16, fontMetrics().height() + 4); }

void COwnerDrawComboBox::DrawItemBackground(QPainter& painter, const QRect& rect, bool selected) const {
  painter.fillRect(rect, palette().color(selected ? QPalette::Highlight : QPalette::Base));
  painter.setPen(selected ? Qt::white : Qt::black);
}

void COwnerDrawComboBox::paintEvent(QPaintEvent*) {
  // The closed box shows the current item drawn the same way as the list.
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  // With no current item the box stays an empty frame.
  if (currentIndex() < 0) return;
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  painter.save();
  // The clip keeps a long name or a thick line from running over the frame and the arrow.
  painter.setClipRect(field);
  // The closed box has no highlighted row, so keyboard focus chooses the selection colours.
  DrawItem(painter, field, currentIndex(), hasFocus());
  painter.restore();
}

// ---- CColorComboBox ----

CColorComboBox::CColorComboBox(QWidget* parent) : COwnerDrawComboBox(parent) {
  for (int i = 0; i < kPaletteColorCount; ++i) addItem(QString::fromLatin1(ColorNameFromIndex(i).c_str()));
  setCurrentIndex(0);
}

void CColorComboBox::DrawItem(QPainter& painter, const QRect& rect, int index, bool selected) const {
  DrawItemBackground(painter, rect, selected);
  if (index < 0 || index >= kPaletteColorCount) return;
  // ColorFromIndex gets a copy, so the name further down is looked up with the index as it came
  // in.
  int paletteIndex = index;
  const QColor color = QColorFromRef(ColorFromIndex(paletteIndex));
  // The swatch takes the left third and the name the rest: in a rect 90 wide at x = 0, third is
  // 30, the swatch's corners lie at x = 2 and 29, and the text starts at 35.
  const int third = rect.width() / 3;
  const QRect swatch(QPoint(rect.left() + 2, rect.top() + 2), QPoint(rect.left() + third - 1, rect.bottom() - 2));
  painter.setPen(selected ? Qt::white : Qt::black);
  painter.setBrush(color);
  painter.drawRect(swatch);
  painter.setPen(selected ? Qt::white : Qt::black);
  const QRect text(QPoint(rect.left() + third + 5, rect.top() + 2), rect.bottomRight());
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QString::fromLatin1(ColorNameFromIndex(index).c_str()));
}

// ---- CLineWidthComboBox ----

CLineWidthComboBox::CLineWidthComboBox(QWidget* parent) : COwnerDrawComboBox(parent) {
  for (int width = 1; width <= kLineWidthCount; ++width) addItem(QString::number(width), width);
  setCurrentIndex(0);
}

void CLineWidthComboBox::DrawItem(QPainter& painter, const QRect& rect, int index, bool selected) const {
  DrawItemBackground(painter, rect, selected);
  if (index < 0 || index >= kLineWidthCount) return;
  QPen pen(selected ? Qt::white : Qt::black);
  pen.setWidth(itemData(index).toInt());
  // Qt's default square cap would lengthen the line by half its width at both ends; at width 4
  // that is 2 pixels, the whole margin left below.
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  const int middle = rect.top() + rect.height() / 2;
  painter.drawLine(rect.left() + 2, middle, rect.right() - 2, middle);
}

// ---- CLineStyleComboBox ----

CLineStyleComboBox::CLineStyleComboBox(QWidget* parent, int count) : COwnerDrawComboBox(parent) { SetItemCount(count); }

void CLineStyleComboBox::SetItemCount(int count) {
  count = std::clamp(count, 1, kLineStyleCount);
  // On a box that already has items this sets the current index to -1, and the first addItem sets
  // it to 0, so slots on currentIndexChanged run during a refill.
  clear();
  for (int i = 0; i < count; ++i) {
    int index = i;
    addItem(QString::number(i), static_cast<int>(LineStyleFromIndex(index)));
  }
  setCurrentIndex(0);
}

// Languages 2 and 3 get the Chinese text, all others the English one. For 3 the Big5 bytes are
// converted to GB before UiText makes a QString of them.
QString CLineStyleComboBox::InvisibleText() {
  const int language = GetUiLanguage();
  if (language != 2 && language != 3) return QStringLiteral("Invisible");
  // The Chinese text is kept in Big5 like every other program text.
  std::string bytes = FromUtf8ToBig5("\xE9\x9A\xB1\xE8\x97\x8F\xE7\x9A\x84");  // 隱藏的
  if (language == 3) bytes = Big5ToGB(bytes);
  return UiText(bytes);
}

void CLineStyleComboBox::DrawItem(QPainter& painter, const QRect& rect, int index, bool selected) const {
  DrawItemBackground(painter, rect, selected);
  // The limit is the box's own count, not a constant: with 6 items, index 6 leaves just the
  // background.
  if (index < 0 || index >= count()) return;
  const QColor ink = selected ? Qt::white : Qt::black;
  const int middle = rect.top() + rect.height() / 2;
  // Indexes 0 to 4 are plain lines in the pen style kept as item data, 5 is a word, and higher
  // ones are pictures made of lines and dots.
  if (index <= 4) {
    QPen pen(ink);
    pen.setWidth(1);
    pen.setStyle(QtPenStyle(static_cast<EPenStyle>(itemData(index).toInt())));
    painter.setPen(pen);
    painter.drawLine(rect.left() + 2, middle, rect.right() - 2, middle);
    return;
  }
  if (index == 5) {
    painter.setPen(ink);
    painter.drawText(QRect(QPoint(rect.left() + 2, rect.top()), rect.bottomRight()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, InvisibleText());
    return;
  }
  const CStylePicture picture =
      LineStylePicture(index, rect.left(), rect.top(), rect.left() + rect.width(), rect.bottom());  // bars stand inside
  painter.setPen(ink);
  painter.setBrush(ink);
  for (const CStylePolyline& line : picture.lines) {
    // Starting at the second point joins each point to the one before it; a polyline of fewer than
    // two points draws nothing.
    for (size_t i = 1; i < line.size(); ++i) painter.drawLine(line[i - 1].x, line[i - 1].y, line[i].x, line[i].y);
  }
  for (const CStylePoint& dot : picture.dots) painter.drawEllipse(QRect(dot.x - 1, dot.y - 1, 2, 2));
}
