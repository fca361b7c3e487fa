/*
 * Shows a connection log model in a small dialog that replaces its whole text when the model
 * reports a change. The constructor fills the view, registers the callback, shows the window and
 * centres it; the destructor takes the callback back. Two scroll bar signals and m_bFollow decide
 * whether the view stays at the bottom. Closing through reject cancels the attempt in the model
 * first.
 */
#include "link/ui/connection_log_window.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QRadialGradient>
#include <QtGui/QScreen>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <cmath>

#include "link/connect/connection_log.h"
#include "platform/strings.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/ui_text.h"

namespace {

// A globe: the quote network the window connects to.
QPixmap NetworkPicture(int size, qreal ratio) {
  // The pixmap has size * ratio device pixels, but after setDevicePixelRatio the painter works in
  // logical units from 0 to size: 32 at ratio 2 gives 64 by 64 pixels.
  QPixmap picture(QSize(size, size) * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF disc(1.5, 1.5, size - 3.0, size - 3.0);
  const QPointF c = disc.center();
  QRadialGradient sea(c - QPointF(size * 0.18, size * 0.18), size * 0.75);
  sea.setColorAt(0.0, QColor(140, 195, 255));
  sea.setColorAt(1.0, QColor(20, 80, 170));
  p.setPen(QPen(QColor(15, 55, 125), 1.0));
  p.setBrush(sea);
  p.drawEllipse(disc);
  p.setPen(QPen(QColor(255, 255, 255, 210), size / 24.0));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(disc.adjusted(disc.width() * 0.27, 0, -disc.width() * 0.27, 0));
  p.drawLine(QPointF(c.x(), disc.top()), QPointF(c.x(), disc.bottom()));
  p.drawLine(QPointF(disc.left(), c.y()), QPointF(disc.right(), c.y()));
  // The two parallels: chords a quarter of the way up and down.
  const double r = disc.width() / 2.0;
  for (const double dy : {-r / 2.0, r / 2.0}) {
    // Half the chord at height dy, by Pythagoras: for size 32 the radius is 14.5, dy is 7.25 and
    // half is about 12.56.
    const double half = std::sqrt(r * r - dy * dy);
    p.drawLine(QPointF(c.x() - half, c.y() + dy), QPointF(c.x() + half, c.y() + dy));
  }
  return picture;
}

}  // namespace

ConnectionLogWindow::ConnectionLogWindow(CConnectionLogWnd& log, QWidget* parent) : QDialog(parent), m_log(log) {
  setWindowTitle(QStringLiteral("Corvanti"));
  setModal(false);

  // The program's icon beside the log (14,13; the text at 44,17, 181 by
  // 105 units), the button centred below (55 by 14 units).
  auto* icon = new QLabel(this);
  icon->setPixmap(NetworkPicture(style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this), devicePixelRatioF()));
  icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

  m_pText = new QPlainTextEdit(this);
  m_pText->setReadOnly(true);
  m_pText->setMinimumSize(DialogUnits(*this, 181, 105));

  // The button speaks the interface language.
  const int language = GetUiLanguage();
  m_pCancel = new QPushButton(language == 2 || language == 3 ? QString::fromUtf8("\xE5\x8F\x96\xE6\xB6\x88")  // 取消
                                                             : QStringLiteral("Cancel"),
                              this);
  m_pCancel->setMinimumSize(DialogUnits(*this, 55, 14));
  m_pCancel->setDefault(true);
  connect(m_pCancel, &QPushButton::clicked, this, &ConnectionLogWindow::reject);

  auto* top = new QHBoxLayout;
  top->setSpacing(DialogUnits(*this, 12, 0).width());
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addWidget(m_pText, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_pCancel);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addSpacing(DialogUnits(*this, 0, 8).height());
  layout->addLayout(buttons);
  resize(DialogUnits(*this, 247, 168));

  // Every change brings the newest line into view, also once the text has
  // been laid out anew; in between, the user may scroll away from it.
  QScrollBar* bar = m_pText->verticalScrollBar();
  // The range can still grow after ShowLog has scrolled, when the text is laid out, so the end is
  // sought again here.
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
    if (m_bFollow) bar->setValue(max);
  });
  // actionTriggered comes before the bar's value is updated, so the new place is read from
  // sliderPosition; scrolling back to the end resumes the following.
  connect(bar, &QScrollBar::actionTriggered, this,
          [this, bar](int) { m_bFollow = bar->sliderPosition() >= bar->maximum(); });

  ShowLog();
  m_log.SetChangedCallback([this] { ShowLog(); });
  // Shown first, because the frame's margins, which CentreOnScreen needs, are not known before.
  show();
  CentreOnScreen();
}

// The callback holds this, so it must be gone before the window is; the log is still used here.
ConnectionLogWindow::~ConnectionLogWindow() { m_log.SetChangedCallback(nullptr); }

void ConnectionLogWindow::ShowLog() {
  m_pText->setPlainText(UiLines(m_log.GetText()));
  // A new text overrides the user's scrolling: the view follows again until the user leaves the
  // end.
  m_bFollow = true;
  QScrollBar* bar = m_pText->verticalScrollBar();
  bar->setValue(bar->maximum());
}

void ConnectionLogWindow::CentreOnScreen() {
  // Keeps its size; only the place changes.
  const QScreen* screen = this->screen();
  if (!screen) return;
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  // move takes the top left corner of the frame, title bar included.
  move(frame.topLeft());
}

void ConnectionLogWindow::reject() {
  m_log.Cancel();
  QDialog::reject();
}
