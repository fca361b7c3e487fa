// The volume-at-price table as a horizontal bar chart: one row per price, a
// stacked bar of its B, A and other (X) volume and the row total, under a
// legend and a volume axis with quarter marks. The table hands it a copy of
// its rows and the scale; the window scrolls by rows.
#pragma once

#include <QtWidgets/QAbstractScrollArea>
#include <deque>

#include "pages/intraday/transaction_list.h"

class QPainter;

class CPriceVolumeWnd : public QAbstractScrollArea, public IPriceVolumeBars {
  Q_OBJECT

 public:
  static constexpr int kId = 612;

  explicit CPriceVolumeWnd(QWidget* parent = nullptr);
  ~CPriceVolumeWnd() override;

  // Places the window in its parent, hidden; true when it exists.
  bool Create(QWidget* parent, const QRect& rect);

  void SetAxisMaximum(double maximum) override { m_dAxisMaximum = maximum; }
  // Stores the decimals and appends the rows (nothing for a null or empty list).
  void AppendRows(const std::deque<CPriceVolumeRow>* rows, int decimals) override;
  void ClearRows() override { m_rows.clear(); }
  // Range 0 .. rows + 3 and a page of the rows that fit; the position stays.
  void UpdateScrollBar() override;
  void RepaintNow() override;
  void ShowBars(bool show) override { setVisible(show); }

  const std::deque<CPriceVolumeRow>& Rows() const { return m_rows; }
  double AxisMaximum() const { return m_dAxisMaximum; }
  int Decimals() const { return m_nDecimals; }
  // -1 until measured.
  int LineHeight() const { return m_nLineHeight; }
  // How far a scroll of `lines` moves the content (30 pixels a line while
  // the line height is unknown).
  int ScrollPixels(int lines) const { return lines * (m_nLineHeight > 0 ? m_nLineHeight : 30); }

  // Draws the chart for a client of `width` x `height` at the current
  // scroll position (the painting does this into its memory picture).
  void Draw(QPainter& painter, int width) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  int m_nLineHeight = -1;
  double m_dAxisMaximum = 0;
  QWidget* m_pParent = nullptr;
  int m_nDecimals = 0;
  std::deque<CPriceVolumeRow> m_rows;
};
