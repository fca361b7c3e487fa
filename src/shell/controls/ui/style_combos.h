// The owner-drawn boxes through which the property pages choose a palette
// colour, a line style or a line width. Each fills itself once, selects
// item 0, and is then driven by the ordinary current-index calls; the
// index is what the pages store.
#pragma once

#include <QtWidgets/QComboBox>

#include "shell/controls/color_palette.h"

// The drawing shared by the list and the closed box.
class COwnerDrawComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit COwnerDrawComboBox(QWidget* parent = nullptr);

  // Paints item `index` into `rect` (the selection colours when selected).
  virtual void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected) const = 0;
  virtual int ItemHeight() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Paints the item background and sets the pen for the drawing on it.
  void DrawItemBackground(QPainter& painter, const QRect& rect, bool selected) const;
};

// The 28 palette colours: a swatch and the name; the item index is the
// palette index.
class CColorComboBox : public COwnerDrawComboBox {
  Q_OBJECT

 public:
  explicit CColorComboBox(QWidget* parent = nullptr);
  void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected) const override;
};

// Pen widths 1-4 (the item data), drawn as lines of that width.
class CLineWidthComboBox : public COwnerDrawComboBox {
  Q_OBJECT

 public:
  explicit CLineWidthComboBox(QWidget* parent = nullptr);
  void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected) const override;
};

// Line styles 0 to count - 1: the pen styles, "Invisible", and for the
// study lines (count 9) strokes, dots and bars. The item data is the pen
// style.
class CLineStyleComboBox : public COwnerDrawComboBox {
  Q_OBJECT

 public:
  static constexpr int kDefaultCount = 6;
  explicit CLineStyleComboBox(QWidget* parent = nullptr, int count = kDefaultCount);
  // Refills with `count` items (1-9) and selects item 0.
  void SetItemCount(int count);
  void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected) const override;

  // The text of style 5 in the interface language.
  static QString InvisibleText();
};
