/*
 * Draws the volume-at-price rows as stacked horizontal bars with prices, legend, grid and axis.
 * The owner sets the axis maximum, appends rows and then calls UpdateScrollBar, which also
 * measures the line height that scrolling and drawing share. A paint runs Draw into a picture and
 * copies it to the viewport. Legend and axis scroll along with the rows, as all heights are offset
 * by the same scroll distance.
 */
#include "pages/intraday/ui/price_volume_wnd.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "pages/intraday/intraday_parts_strings.h"
#include "pages/intraday/price_volume_scale.h"
#include "platform/format.h"
#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/app.h"

namespace {

QFont ChartFont() {
  InstallFontSubstitutions();
  QFont font(QStringLiteral("Courier New"));
  font.setPointSize(9);
  return font;
}

// Text with its top left corner at (x, y), as the chart places its texts.
void TextAt(QPainter& p, int x, int y, const QString& text) {
  // Qt's drawText takes the baseline, so the ascent is added to turn a top edge into one.
  const QFontMetrics fm(p.font());
  p.drawText(x, y + fm.ascent(), text);
}

// The last three comma-separated parts of the caption text: the legend.
std::vector<std::string> LegendTexts() {
  RegisterIntradayPartsStrings();
  std::string text = LoadResString(IDS_PRICE_VOLUME_LEGEND);
  // The last character is dropped whatever it is: "t,a,b,c." becomes the parts t, a, b, c, and the
  // legend is a, b, c.
  if (!text.empty()) text.pop_back();
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  while (parts.size() < 3) parts.insert(parts.begin(), std::string());
  // The padding in front guarantees three entries even for an empty text, and Draw indexes all
  // three.
  return {parts.end() - 3, parts.end()};
}

}  // namespace

CPriceVolumeWnd::CPriceVolumeWnd(QWidget* parent) : QAbstractScrollArea(parent), m_pParent(parent) {
  setObjectName(QStringLiteral("PriceVolumeWnd"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // paintEvent covers the whole viewport with its picture, so a background fill by Qt would be
  // wasted.
  viewport()->setAutoFillBackground(false);
}

CPriceVolumeWnd::~CPriceVolumeWnd() = default;

bool CPriceVolumeWnd::Create(QWidget* parent, const QRect& rect) {
  if (parent && parentWidget() != parent) setParent(parent);
  m_pParent = parent;
  setGeometry(rect);
  hide();
  return true;
}

// Rows go behind those already stored, so showing a fresh table takes a ClearRows first.
void CPriceVolumeWnd::AppendRows(const std::deque<CPriceVolumeRow>* rows, int decimals) {
  m_nDecimals = decimals;
  if (rows && !rows->empty()) m_rows.insert(m_rows.end(), rows->begin(), rows->end());
}

void CPriceVolumeWnd::UpdateScrollBar() {
  // Written as a negated comparison so that NaN is turned away along with zero; the bar then keeps
  // its range.
  if (!(std::fabs(m_dAxisMaximum) >= DBL_MIN) || m_rows.empty()) return;
  if (m_nLineHeight < 0) {
    const QFontMetrics fm(ChartFont());
    m_nLineHeight = fm.height() + fm.leading();
  }
  const int page = m_nLineHeight > 0 ? viewport()->height() / m_nLineHeight : 0;
  const int last = static_cast<int>(m_rows.size()) + 3;
  // The last position shows the last page whole.
  verticalScrollBar()->setPageStep(page);
  verticalScrollBar()->setRange(0, std::max(0, last - std::max(page - 1, 0)));
}

void CPriceVolumeWnd::RepaintNow() {
  viewport()->update();
  viewport()->repaint();
}

// Shifts the pixels already painted and lets Qt repaint the uncovered strip. The distance must
// match the scroll offset in Draw, or old and new parts would not join.
void CPriceVolumeWnd::scrollContentsBy(int, int dy) { viewport()->scroll(0, ScrollPixels(dy)); }

void CPriceVolumeWnd::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBar();
}

void CPriceVolumeWnd::paintEvent(QPaintEvent*) {
  // Drawn whole into a picture of the client, then copied in one block.
  QImage picture(viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(QColor(255, 255, 255));
  {
    // The inner block ends this painter before the picture is copied to the viewport.
    QPainter p(&picture);
    Draw(p, picture.width());
  }
  QPainter(viewport()).drawImage(0, 0, picture);
}

void CPriceVolumeWnd::Draw(QPainter& p, int width) const {
  // Also guards the division by the axis maximum further down; zero, negative and NaN values leave
  // the chart blank.
  if (!(m_dAxisMaximum >= DBL_MIN) || m_rows.empty()) return;
  p.setFont(ChartFont());
  p.setPen(Qt::black);
  const QFontMetrics fm(p.font());
  const int cx = fm.horizontalAdvance(QStringLiteral(" 23.758"));
  const int cy = fm.height();
  const int x0 = cx + 10;
  // Width of the bar area: a client of 600 with cx 56 has x0 66 and W 438.
  const int W = width - 2 * x0 - 30;
  const int s = verticalScrollBar()->value() * m_nLineHeight;
  const int rows = static_cast<int>(m_rows.size());

  // Prices at the left.
  for (int i = 0; i < rows; ++i) {
    TextAt(p, 2, 4 * cy + i * cy - s,
           QString::fromStdString(FormatC("%.*f", m_nDecimals, m_rows[static_cast<size_t>(i)].price)));
  }
  // A window narrower than its margins has no room for bars.
  if (W <= 0) return;

  const QColor colours[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
  const std::vector<std::string> legend = LegendTexts();
  {
    const QString first = UiText(legend[0]);
    const int w = fm.horizontalAdvance(first);
    const int h = fm.height();
    // Each entry is given the first text's width, 5 pixels and a square; the rest of W is split in
    // three. With W 438, w 7 and h 15, the gap is (438 - 81) / 3 = 119.
    const int g = (W - 3 * (w + h + 5)) / 3;
    const int y = m_nLineHeight - s;
    int x = x0;
    for (int k = 0; k < 3; ++k) {
      TextAt(p, x, y, UiText(legend[static_cast<size_t>(k)]));
      p.fillRect(x + w + 5, y, h, h, colours[k]);
      x = x + w + 5 + h + g;
    }
  }

  // Grid.
  p.setPen(QPen(QColor(244, 232, 223), 1));
  // One line more than there are rows, to close the last row at the bottom.
  for (int i = 0; i <= rows; ++i) {
    const int y = 4 * cy + i * cy - s;
    p.drawLine(x0, y, x0 + W, y);
  }
  for (int j = 0; j <= 4; ++j) {
    const int x = x0 + j * (W / 4);
    p.drawLine(x, 4 * cy - s - 5, x, 4 * cy + rows * cy - s);
  }
  p.setPen(Qt::black);

  // Volume axis.
  double top = m_dAxisMaximum;
  std::string topLabel;
  // Works on the local copy, so m_dAxisMaximum keeps the value it was given. Bars and quarter
  // labels both use the adjusted top, which keeps them on one scale.
  RoundAxisMaximum(top, topLabel);
  const int axisY = 3 * m_nLineHeight - s;
  TextAt(p, x0, axisY, QStringLiteral("0"));
  for (int j = 0; j < 4; ++j) {
    const QString label = QString::fromStdString(j < 3 ? BarVolumeText(top * (j + 1) / 4) : topLabel);
    const int centre = x0 + (j + 1) * (W / 4);
    TextAt(p, centre - fm.horizontalAdvance(label) / 2, axisY, label);
  }

  // Bars: B, A and X stacked, then the row total.
  const double px = W / top;
  for (int i = 0; i < rows; ++i) {
    const CPriceVolumeRow& row = m_rows[static_cast<size_t>(i)];
    // The bar is half a line high and starts three eighths down: with cy 16 it begins at 6 and is
    // 8 high, leaving 2 below.
    const int y = 4 * cy + (3 * cy) / 8 + i * cy - s;
    int x = x0;
    const double parts[3] = {row.volumeB, row.volumeA, row.volumeX};
    for (int k = 0; k < 3; ++k) {
      const int w = BarSegmentWidth(parts[k], px);
      if (w > 0) p.fillRect(x, y, w, cy / 2, colours[k]);
      x += w;
    }
    TextAt(p, x + 20, 4 * cy + i * cy - s, QString::fromStdString(BarVolumeText(row.Total())));
  }
}
