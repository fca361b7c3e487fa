// A free-standing bar that pages put between their own child windows: the
// user drags it between two limits and its owner is told how far it moved.
#pragma once

#include <QtWidgets/QWidget>

#include "shell/split/split_layout.h"

class CSplitterBar : public QWidget {
  Q_OBJECT

 public:
  // The code of the moved-bar notification.
  static constexpr int kBarMoved = 1025;

  explicit CSplitterBar(QWidget* parent = nullptr);

  // Vertical when `rect` is narrower than high, else horizontal; made 5
  // pixels thick across its moving direction; cannot move until MoveBar
  // sets its limits.
  bool Create(int style, const QRect& rect, QWidget* parent, int id);
  int ControlId() const { return m_id; }
  // 1 vertical, 2 horizontal; returns the previous orientation.
  int SetStyle(int orientation);
  int Orientation() const { return m_track.Orientation(); }
  // Room the centre may move before and after `centre` (parent
  // co-ordinates; negative: the bar's own centre).
  void MoveBar(int before, int after, int centre = -1);
  int LowerLimit() const { return m_track.LowerLimit(); }
  int UpperLimit() const { return m_track.UpperLimit(); }
  bool IsTracking() const { return m_track.IsTracking(); }

  // Resizes a window next to a bar after the bar moved: kind 3 moves its
  // bottom edge down by delta, kind 4 its top edge up; others leave it.
  static void MoveSplitterNeighbour(QWidget* window, int delta, int kind);

 signals:
  // The bar was dropped `delta` pixels from where the drag started; sent
  // to whoever listens (its owner or parent).
  void Notify(CSplitterBar* bar, int controlId, int code, int delta);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int AlongAxis(const QPoint& parentPos) const;
  SplitRect BarRect() const;

  CSplitterBarTrack m_track;
  int m_id = 0;
  // The tracker lines, painted over the parent.
  QWidget* m_tracker = nullptr;
};
