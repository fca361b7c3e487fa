/*
 * Shows traded volume by price and day in a scrolling Qt widget, with prices down the left, day
 * columns beside them and a line of dates and volumes on top. Until AttachDrawing has measured the
 * font, made the pictures and given the metrics to the profile, a paint only fills the background;
 * m_bDrawing records that this setup succeeded. The profile holds the data and calls back through
 * the view methods to measure text, set the scroll bars, repaint and send notices. A paint redraws
 * the pictures from the profile and the scroll positions, then tiles them on the viewport.
 */
#include "pages/intraday/ui/market_profile_wnd.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/format.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/app.h"

namespace {

const QColor kEvenRow(246, 242, 238);
const QColor kOddRow(244, 232, 223);
const QColor kHeader(240, 233, 159);
const QColor kBar(255, 128, 0);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

QPen DottedPen() { return QPen(Qt::black, 1, Qt::DotLine); }

// A text right-aligned in a box of its own width, vertically centred in the
// row; returns the x after it and the pixel that follows.
int Piece(QPainter& p, int x, int top, int height, const QString& text, const QColor& colour) {
  const int w = p.fontMetrics().horizontalAdvance(text);
  p.setPen(colour);
  p.drawText(QRect(x, top, w, height), Qt::AlignRight | Qt::AlignVCenter, text);
  return x + w + 1;
}

// Shortens a volume to fit the narrow day header: 1500000 gives "1.5M", 2500 gives "2.5K", and
// below 1000 the fraction is cut off, so 999.9 gives "999".
QString HeaderVolume(double volume) {
  if (volume >= 1000000) return QString::fromStdString(FormatC("%.1fM", volume * 1e-6));
  if (volume >= 1000) return QString::fromStdString(FormatC("%.1fK", volume * 0.001));
  return QString::fromStdString(FormatC("%d", static_cast<int>(volume)));
}

}  // namespace

CMarketProfileWnd::CMarketProfileWnd(QWidget* parent) : QAbstractScrollArea(parent), m_profile(this) {
  setObjectName(QStringLiteral("MarketProfile"));
  setWindowTitle(QStringLiteral("MarketProfile"));
  setFrameShape(QFrame::Box);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  horizontalScrollBar()->setRange(0, 0);
  verticalScrollBar()->setRange(0, 0);
  // Pixel scrolling; page steps move nothing.
  horizontalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setPageStep(0);
  verticalScrollBar()->setPageStep(0);
}

CMarketProfileWnd::~CMarketProfileWnd() { ReleaseDrawingObjects(); }

bool CMarketProfileWnd::Create(QWidget* parent, const QRect& rect) {
  if (parent && parentWidget() != parent) setParent(parent);
  setGeometry(rect);
  hide();
  return true;
}

void CMarketProfileWnd::AttachDrawing() {
  // Set before the size checks, so a window attached while it has no area still retries in
  // resizeEvent and still sends its notices.
  m_bAttached = true;
  ReleaseDrawingObjects();
  const QSize client = viewport()->size();
  // An early return here or below leaves m_bDrawing false: TextWidth then answers 0 and paintEvent
  // only fills the background.
  if (client.width() <= 0 || client.height() <= 0) return;
  InstallFontSubstitutions();
  m_font = QFont(QStringLiteral("Courier New"));
  m_font.setPixelSize(16);
  m_font.setWeight(QFont::Normal);
  m_font.setFixedPitch(true);
  m_font.setStyleHint(QFont::TypeWriter);
  const QFontMetrics fm(m_font);
  CProfileMetrics metrics;
  // The sample texts fix the widths: prices are right-aligned in the first, and no day column gets
  // narrower than the second.
  metrics.priceWidth = fm.horizontalAdvance(QStringLiteral("0123.4567"));
  metrics.textHeight = fm.height();
  metrics.rowHeight = metrics.textHeight + 2;
  metrics.minColumnWidth = fm.horizontalAdvance(QStringLiteral("30/08 888.8M"));
  // The three pictures tile the client exactly. With a 600 x 400 client, priceWidth 90 and
  // textHeight 18, the price picture is 99 x 400, the header 501 x 20 and the body 501 x 380; the
  // extra 9 pixels hold the dotted separator.
  const int bodyWidth = client.width() - metrics.priceWidth - 9;
  const int bodyHeight = client.height() - metrics.textHeight - 2;
  if (bodyWidth <= 0 || bodyHeight <= 0) return;
  m_body = QImage(bodyWidth, bodyHeight, QImage::Format_RGB32);
  m_header = QImage(bodyWidth, metrics.textHeight + 2, QImage::Format_RGB32);
  m_prices = QImage(metrics.priceWidth + 9, client.height(), QImage::Format_RGB32);
  m_profile.SetMetrics(metrics);
  // Turned on last, since painting and text measuring rely on the font, pictures and metrics all
  // being in place.
  m_bDrawing = true;
}

// Undoes AttachDrawing except for m_bAttached, so a later resize can build everything again; the
// profile goes back to default metrics.
void CMarketProfileWnd::ReleaseDrawingObjects() {
  m_bDrawing = false;
  m_body = QImage();
  m_header = QImage();
  m_prices = QImage();
  m_profile.SetMetrics(CProfileMetrics());
}

int CMarketProfileWnd::TextWidth(const std::string& text) const {
  return m_bDrawing ? QFontMetrics(m_font).horizontalAdvance(UiText(text)) : 0;
}

// The value is captured by copy, and with this window as the context object Qt drops a pending
// call if the window is destroyed first.
void CMarketProfileWnd::PostIntervalNotice(double interval) {
  if (!m_bAttached) return;
  // Queued: the page hears of it after the operation that changed it.
  QMetaObject::invokeMethod(
      this, [this, interval] { emit IntervalChanged(interval); }, Qt::QueuedConnection);
}

void CMarketProfileWnd::PostGroupedNotice(int grouped) {
  if (!m_bAttached) return;
  QMetaObject::invokeMethod(
      this, [this, grouped] { emit GroupedChanged(grouped); }, Qt::QueuedConnection);
}

// Ranges are the content size less the client size, in pixels. Grouped rows count one extra row
// for the header, which is as high as a row: 20 rows of 20 pixels need 420, so a 400 pixel client
// scrolls from 0 to 20.
void CMarketProfileWnd::UpdateScrollBars() {
  const CProfileMetrics& m = m_profile.Metrics();
  const int contentWidth = m_profile.ContentWidth();
  const int contentHeight =
      m_profile.Grouped() ? static_cast<int>(m_profile.Rows().size() + 1) * m.rowHeight : m_profile.DetailHeight();
  const QSize client = viewport()->size();
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  h->setRange(0, std::max(0, contentWidth - client.width()));
  v->setRange(0, std::max(0, contentHeight - client.height()));
  h->setValue(0);
  v->setValue(0);
}

// A visible window is painted before the call returns; a hidden one only gets an update request.
// The erase flag has no effect, as painting covers the whole viewport.
void CMarketProfileWnd::Repaint(bool) {
  if (isVisible()) {
    viewport()->repaint();
  } else {
    viewport()->update();
  }
}

void CMarketProfileWnd::ResetVerticalScroll() {
  verticalScrollBar()->setValue(0);
  verticalScrollBar()->setRange(0, 0);
}

void CMarketProfileWnd::ShowMessage(const std::string& text) {
  GetPromptService().ShowMessage(this, UiText(text), EPromptIcon::kInformation);
}

// Repaints everything instead of shifting pixels, because the header must stay put when scrolling
// down and the price column when scrolling sideways.
void CMarketProfileWnd::scrollContentsBy(int, int) { viewport()->update(); }

void CMarketProfileWnd::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (m_bAttached) AttachDrawing();
}

// Shared by header and body so that their columns line up; x is relative to those pictures, not to
// the viewport. With a scroll of 30 and widths of 100 and 120, the columns start at -30 and 79,
// and a third would start at 208.
template <class Each>
void CMarketProfileWnd::ForEachColumn(Each each) const {
  const std::vector<CProfileDay>& days = m_profile.Days();
  // The order is judged from the first two keys alone, so the days must be sorted by key, in
  // either direction.
  const bool reversed = m_profile.DayCount() > 1 && days.size() > 1 && days[0].key > days[1].key;
  const int minimum = m_profile.Metrics().minColumnWidth;
  int x = -horizontalScrollBar()->value();
  for (size_t n = 0; n < days.size(); ++n) {
    const CProfileDay& day = days[reversed ? days.size() - 1 - n : n];
    // A skipped day takes no space, and the test also keeps DrawBody from dividing by a zero
    // volume.
    if (day.volume < 1) continue;
    const int width = std::max(minimum, m_profile.Grouped() ? day.briefWidth : day.detailWidth);
    each(day, x, width);
    x += width + 9;
  }
}

void CMarketProfileWnd::DrawPriceColumn() {
  const CProfileMetrics& m = m_profile.Metrics();
  const std::vector<double>& list = m_profile.Grouped() ? m_profile.Rows() : m_profile.Prices();
  const int headerHeight = m.textHeight + 2;
  const int v = verticalScrollBar()->value();
  QPainter p(&m_prices);
  p.setFont(m_font);
  p.fillRect(m_prices.rect(), palette().color(QPalette::Base));
  // Limits the precision handed to the "%8.*f" format below to 0 to 6 digits.
  const int decimals = std::clamp(m_profile.Decimals(), 0, 6);
  const int n = static_cast<int>(list.size());
  for (int i = 0; i < n; ++i) {
    // Row 0 starts under the header and moves up with the scroll. The list ascends, so reading it
    // from the end puts the highest price on top.
    const int y = headerHeight + i * m.rowHeight - v;
    p.fillRect(0, y, m_prices.width(), m.rowHeight, i % 2 ? kOddRow : kEvenRow);
    p.setPen(Qt::black);
    p.drawText(QRect(0, y, m.priceWidth, m.rowHeight), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromStdString(FormatC("%8.*f", decimals, list[static_cast<size_t>(n - 1 - i)])));
  }
  // Painted after the rows, so it hides those scrolled up beneath it.
  p.fillRect(0, 0, m_prices.width(), headerHeight, kHeader);
  p.setPen(DottedPen());
  p.drawLine(m.priceWidth + 5, 0, m.priceWidth + 5, headerHeight + n * m.rowHeight - v);
}

void CMarketProfileWnd::DrawHeader() {
  const CProfileMetrics& m = m_profile.Metrics();
  QPainter p(&m_header);
  p.setFont(m_font);
  p.fillRect(m_header.rect(), kHeader);
  ForEachColumn([&](const CProfileDay& day, int x, int width) {
    p.setPen(Qt::black);
    // The last two digits of the key come first, then the two before them, without zero padding:
    // 20240830 gives "30/8".
    const QString date = QStringLiteral("%1/%2").arg(day.key % 100).arg((day.key % 10000) / 100);
    p.drawText(QRect(x, 0, width, m.textHeight + 2), Qt::AlignLeft | Qt::AlignVCenter, date);
    p.drawText(QRect(x, 0, width, m.textHeight + 2), Qt::AlignRight | Qt::AlignVCenter, HeaderVolume(day.volume));
    p.setPen(DottedPen());
    p.drawLine(x + width + 5, 0, x + width + 5, m_header.height());
  });
}

// Draws the row bands, then each day's cells over them. Here y 0 is the first row's top without a
// header offset, since paintEvent places this picture below the header.
void CMarketProfileWnd::DrawBody() {
  const CProfileMetrics& m = m_profile.Metrics();
  const bool grouped = m_profile.Grouped() != 0;
  const std::vector<double>& list = grouped ? m_profile.Rows() : m_profile.Prices();
  const int n = static_cast<int>(list.size());
  const int v = verticalScrollBar()->value();
  const int mode = m_profile.DisplayMode();
  QPainter p(&m_body);
  p.setFont(m_font);
  p.fillRect(m_body.rect(), palette().color(QPalette::Base));
  for (int i = 0; i < n; ++i)
    p.fillRect(0, i * m.rowHeight - v, m_body.width(), m.rowHeight, i % 2 ? kOddRow : kEvenRow);

  ForEachColumn([&](const CProfileDay& day, int x, int width) {
    for (const CProfileCell& cell : grouped ? day.rowCells : day.priceCells) {
      // Only a cell whose price is one of the shown prices has a row.
      const auto it = std::lower_bound(list.begin(), list.end(), cell.price);
      // The match is exact, and the binary search needs the list in ascending order.
      if (it == list.end() || *it != cell.price) continue;
      // Turns the ascending index into a row counted from the top: in 10.0, 10.5, 11.0 the price
      // 11.0 has index 2 and lands in row 0.
      const int i = n - 1 - static_cast<int>(it - list.begin());
      const int top = i * m.rowHeight - v;
      // The display mode is a set of bits: 1 draws bars, 2 draws letters, and 3 draws both with
      // the letters over the bars.
      if (mode & 1) {
        // The cell's share of the day, scaled and rounded to whole pixels: 50 of 200 with scale 2
        // and width 120 gives 60.
        const int w = static_cast<int>(std::trunc(cell.volume / day.volume * day.scale * width + 0.5));
        if (w > 0) p.fillRect(x, top + m.rowHeight - 5, w, 4, kBar);
      }
      if (mode & 2) {
        const QString letters = QString::fromLatin1(cell.letters.data());
        int at = x;
        // Only the first A of a cell flagged kOpen turns red, so "BAC" is drawn as black B, red A,
        // black C. Without the flag or without an A, the index is -1 and the whole text stays
        // black.
        const int firstA =
            (cell.flags & CProfileCell::kOpen) ? static_cast<int>(letters.indexOf(QLatin1Char('A'))) : -1;
        if (firstA >= 0) {
          if (firstA > 0) at = Piece(p, at, top, m.rowHeight, letters.left(firstA), Qt::black);
          at = Piece(p, at, top, m.rowHeight, QStringLiteral("A"), kRed);
          if (firstA + 1 < letters.size()) at = Piece(p, at, top, m.rowHeight, letters.mid(firstA + 1), Qt::black);
        } else if (!letters.isEmpty()) {
          at = Piece(p, at, top, m.rowHeight, letters, Qt::black);
        }
        // Late letters continue where the others ended, and the closing asterisk comes after both;
        // `at` carries the position along.
        if (cell.lateLetters[0])
          at = Piece(p, at, top, m.rowHeight, QString::fromLatin1(cell.lateLetters.data()), kBlue);
        if (cell.flags & CProfileCell::kClose) Piece(p, at, top, m.rowHeight, QStringLiteral("*"), kRed);
      }
    }
    p.setPen(DottedPen());
    p.drawLine(x + width + 5, 0, x + width + 5, n * m.rowHeight - v);
  });
}

void CMarketProfileWnd::paintEvent(QPaintEvent*) {
  QPainter target(viewport());
  // Must come before the drawing calls, which open painters on pictures that are null while
  // m_bDrawing is false.
  if (m_profile.Days().empty() || m_profile.Symbol().empty() || !m_bDrawing) {
    target.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    return;
  }
  const CProfileMetrics& m = m_profile.Metrics();
  DrawPriceColumn();
  DrawHeader();
  DrawBody();
  target.drawImage(0, 0, m_prices);
  target.drawImage(m.priceWidth + 9, 0, m_header);
  target.drawImage(m.priceWidth + 9, m.textHeight + 2, m_body);
}
