/*
 * Paints the drop-down entries of a combo box through a delegate that asks the combo for its
 * colours at each paint, so a changed colour needs no second copy here. The combo creates the
 * delegate as its own child and installs it in the constructor. Tooltip text is taken only after
 * CreateTip has run.
 */
#include "shell/controls/ui/draw_combo_box.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QStyledItemDelegate>

namespace {

class CComboDelegate : public QStyledItemDelegate {
 public:
  explicit CComboDelegate(CDrawComboBox* owner) : QStyledItemDelegate(owner), m_pOwner(owner) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.row() >= m_pOwner->count()) return;
    p->save();
    const bool selected = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
    if (selected) {
      p->fillRect(option.rect, m_pOwner->GetSelectedBack());
      p->setPen(QColor(0, 0, 255));
      // A one-pixel outline covers one pixel more than the width and height it is given, so the
      // rectangle shrinks to keep the frame inside the entry.
      p->drawRect(option.rect.adjusted(0, 0, -1, -1));
      p->setPen(m_pOwner->GetSelectedTextColor());
    } else {
      // Rows count from 0, so the first entry gets the even colour.
      p->fillRect(option.rect, index.row() % 2 == 0 ? m_pOwner->GetEvenBack() : m_pOwner->GetOddBack());
      p->setPen(m_pOwner->GetTextColor());
    }
    p->setFont(option.font);
    p->drawText(option.rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                index.data(Qt::DisplayRole).toString());
    p->restore();
  }

 private:
  CDrawComboBox* m_pOwner;
};

}  // namespace

CDrawComboBox::CDrawComboBox(QWidget* parent) : QComboBox(parent) { setItemDelegate(new CComboDelegate(this)); }

void CDrawComboBox::SetItemTextColor(const QColor& colour, int which) {
  if (which == 1)
    m_clrText = colour;
  else
    m_clrSelText = colour;
  update();
}

void CDrawComboBox::CreateTip() {
  if (m_bTip) return;
  m_bTip = true;
  setToolTip(QString());
}

void CDrawComboBox::SetTipText(const QString& text) {
  // The escaping shows characters such as "<" as typed, and the text is filled in last so that a
  // "%1" inside it stays untouched.
  if (!m_bTip) return;
  // Long tips wrap at the tooltip's width instead of running across the screen.
  setToolTip(text.isEmpty() ? QString()
                            : QStringLiteral("<p style='white-space:pre-wrap; max-width:%1px'>%2</p>")
                                  .arg(kMaxTipWidth)
                                  .arg(text.toHtmlEscaped()));
}
