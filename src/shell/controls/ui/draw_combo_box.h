// A combo box in the look of the striped lists: its entries alternate two
// pale colours, the selected entry shows in its own colours with a blue
// frame, and an optional tooltip tells more about the selection.
#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QComboBox>

class CDrawComboBox : public QComboBox {
  Q_OBJECT
 public:
  static constexpr int kMaxTipWidth = 300;

  explicit CDrawComboBox(QWidget* parent = nullptr);
  // which = 1 sets the normal text colour, any other value the selected one.
  void SetItemTextColor(const QColor& colour, int which);
  // Creates the tooltip once (empty text).
  void CreateTip();
  // Updates the tooltip's text when it exists.
  void SetTipText(const QString& text);
  bool HasTip() const { return m_bTip; }

  QColor GetEvenBack() const { return m_clrEven; }
  QColor GetOddBack() const { return m_clrOdd; }
  QColor GetTextColor() const { return m_clrText; }
  QColor GetSelectedTextColor() const { return m_clrSelText; }
  QColor GetSelectedBack() const { return m_clrSelBack; }

 private:
  QColor m_clrEven{244, 232, 223};
  QColor m_clrOdd{246, 242, 238};
  QColor m_clrText{Qt::black};
  QColor m_clrSelText{255, 0, 0};
  QColor m_clrSelBack{240, 233, 159};
  bool m_bTip = false;
};
