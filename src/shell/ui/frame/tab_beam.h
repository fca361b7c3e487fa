// The child frame's tab window: a tab widget whose strip carries a colour
// per tab, moves a tab dragged onto another, and reports the user's clicks
// (current tab changed, double click on the current tab, right click) to the
// frame instead of acting on them itself.
#pragma once

#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <cstdint>

class CGXTabBeamEx : public QTabBar {
  Q_OBJECT

 public:
  explicit CGXTabBeamEx(QWidget* parent = nullptr);

  // The colour a tab is painted in (moves with the tab).
  void SetTabColor(int index, uint32_t colorRef);
  uint32_t GetTabColor(int index, uint32_t fallback) const;
  int DraggedTab() const { return m_nDragTab; }

 signals:
  // A click made another tab current.
  void TabActivated(int previous);
  // A double click on the current tab.
  void RenameRequested();
  // A right click on a tab (the current tab does not change).
  void ContextMenuRequested(const QPoint& globalPos);
  // A tab dragged onto another one: move `from` to `to`.
  void TabDropped(int from, int to);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int m_nDragTab = -1;
};

// The tab window with our strip.
class CGXTabWnd : public QTabWidget {
  Q_OBJECT

 public:
  explicit CGXTabWnd(QWidget* parent = nullptr);
  CGXTabBeamEx* Beam() const { return m_pBeam; }

 private:
  CGXTabBeamEx* m_pBeam;
};
