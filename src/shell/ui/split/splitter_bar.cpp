/*
 * Provides a single bar that the user drags between sibling windows. The widget handles painting
 * and the mouse, while m_track holds the orientation and the drag in the parent's coordinates.
 * Pressing shows an overlay, moving shifts it, and only the release moves the bar and emits Notify
 * with the distance. The neighbours are not moved by the drag itself; MoveSplitterNeighbour
 * applies such a distance to one window.
 */
#include "shell/ui/split/splitter_bar.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace {

// Two 1-pixel lines either side of where the bar will drop, over the
// parent's children and passing the mouse through.
class CBarTracker : public QWidget {
 public:
  explicit CBarTracker(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
  }
  // The centre of the bar along the dragged axis, in the parent's coordinates.
  int position = 0;
  bool vertical = true;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QColor(200, 200, 200));
    if (vertical) {
      painter.drawLine(position - 1, 0, position - 1, height());
      painter.drawLine(position + 1, 0, position + 1, height());
    } else {
      painter.drawLine(0, position - 1, width(), position - 1);
      painter.drawLine(0, position + 1, width(), position + 1);
    }
  }
};

}  // namespace

CSplitterBar::CSplitterBar(QWidget* parent) : QWidget(parent) { setCursor(Qt::SplitHCursor); }

// The track may adjust the rectangle and settles the orientation, so the geometry and the cursor
// are taken from it and not from the arguments.
bool CSplitterBar::Create(int /*style*/, const QRect& rect, QWidget* parent, int id) {
  if (parent == nullptr) return false;
  if (parentWidget() != parent) setParent(parent);
  m_id = id;
  const SplitRect bar = m_track.Create({rect.x(), rect.y(), rect.width(), rect.height()});
  setGeometry(bar.x, bar.y, bar.width, bar.height);
  setCursor(m_track.Orientation() == CSplitterBarTrack::kVertical ? Qt::SplitHCursor : Qt::SplitVCursor);
  show();
  return true;
}

int CSplitterBar::SetStyle(int orientation) {
  const int previous = m_track.SetStyle(orientation);
  setCursor(m_track.Orientation() == CSplitterBarTrack::kVertical ? Qt::SplitHCursor : Qt::SplitVCursor);
  return previous;
}

SplitRect CSplitterBar::BarRect() const { return {x(), y(), width(), height()}; }

void CSplitterBar::MoveBar(int before, int after, int centre) { m_track.MoveBar(before, after, centre, BarRect()); }

// Picks the one coordinate that matters: the point (120, 40) gives 120 for a vertical bar and 40
// for a horizontal one.
int CSplitterBar::AlongAxis(const QPoint& parentPos) const {
  return m_track.Orientation() == CSplitterBarTrack::kVertical ? parentPos.x() : parentPos.y();
}

void CSplitterBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect all = rect();
  // A raised 3-D frame, then the bar's face one pixel inside it.
  painter.setPen(palette().light().color());
  painter.drawLine(all.topLeft(), all.topRight());
  painter.drawLine(all.topLeft(), all.bottomLeft());
  painter.setPen(palette().dark().color());
  painter.drawLine(all.bottomLeft(), all.bottomRight());
  painter.drawLine(all.topRight(), all.bottomRight());
  painter.setPen(QColor(200, 200, 200));
  painter.setBrush(QColor(200, 220, 220));
  // drawRect with a 1-pixel pen reaches one pixel beyond the width. For a bar 10 wide, the
  // adjusted width is 7 and the outline runs from 1 to 8, leaving 0 and 9 to the frame.
  painter.drawRect(all.adjusted(1, 1, -2, -2));
}

void CSplitterBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || parentWidget() == nullptr) return;
  m_track.BeginDrag(CSplitterBarTrack::CentreOf(BarRect(), m_track.Orientation()));
  // Made on the first drag and kept for later ones. It is a child of the bar's parent because the
  // lines must be drawn outside the bar.
  if (m_tracker == nullptr) m_tracker = new CBarTracker(parentWidget());
  auto* tracker = static_cast<CBarTracker*>(m_tracker);
  tracker->vertical = m_track.Orientation() == CSplitterBarTrack::kVertical;
  tracker->position = m_track.TrackerPosition();
  tracker->setGeometry(parentWidget()->rect());
  tracker->raise();
  tracker->show();
}

void CSplitterBar::mouseMoveEvent(QMouseEvent* event) {
  if (!m_track.IsTracking()) return;
  // Mouse positions are relative to the bar, so they are mapped to the parent, where the track
  // measures.
  const int position = m_track.Track(AlongAxis(mapToParent(event->position().toPoint())));
  auto* tracker = static_cast<CBarTracker*>(m_tracker);
  tracker->position = position;
  tracker->update();
}

void CSplitterBar::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_track.IsTracking() || event->button() != Qt::LeftButton) return;
  m_track.Track(AlongAxis(mapToParent(event->position().toPoint())));
  // Read before EndDrag closes the drag. This is a centre, so half the size is taken off below: a
  // drop at 200 with a width of 6 puts the left edge at 197.
  const int drop = m_track.TrackerPosition();
  const int delta = m_track.EndDrag();
  if (m_tracker != nullptr) m_tracker->hide();
  if (m_track.Orientation() == CSplitterBarTrack::kVertical)
    move(drop - width() / 2, y());
  else
    move(x(), drop - height() / 2);
  emit Notify(this, m_id, kBarMoved, delta);
}

void CSplitterBar::MoveSplitterNeighbour(QWidget* window, int delta, int kind) {
  if (window == nullptr) return;
  const QRect old = window->geometry();
  const SplitRect moved = MoveNeighbourRect({old.x(), old.y(), old.width(), old.height()}, delta, kind);
  // A height that would turn negative becomes 0.
  window->setGeometry(moved.x, moved.y, moved.width, std::max(0, moved.height));
  window->update();
}
