// The item gadget's mouse window: a child of the full-page view over the
// gadget that paints nothing (the view paints the gadget) and hands the
// mouse to the gadget. It is shown only for values the mouse acts on.
#pragma once

#include <QPointer>
#include <QWidget>

#include "pages/fullpage/item_gadget.h"

class CItemGadgetWidget : public QWidget {
  Q_OBJECT
 public:
  CItemGadgetWidget(QWidget* parentView, CItemGadget& gadget);
  // The gadget is going: later events reach nothing.
  void Detach() { m_gadget = nullptr; }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  CItemGadget* m_gadget;
};

class CItemGadgetWindow : public CGadgetWindow {
 public:
  CItemGadgetWindow(QWidget* parentView, CItemGadget& gadget) : m_parent(parentView), m_gadget(gadget) {}
  ~CItemGadgetWindow() override { Destroy(); }

  void Create(const CGadgetRect& rect) override;
  bool Exists() const override { return !m_widget.isNull(); }
  void MoveWindow(const CGadgetRect& rect) override;
  void Show() override;
  void Invalidate(bool erase) override;
  void TakeFocus() override {}
  bool Destroy() override;
  void SetHandCursor(bool hand) override;
  CItemGadgetWidget* GetWidget() const { return m_widget.data(); }

 private:
  QPointer<QWidget> m_parent;
  CItemGadget& m_gadget;
  QPointer<CItemGadgetWidget> m_widget;
};

// The mouse window the view hands an item gadget.
std::unique_ptr<CGadgetWindow> MakeItemGadgetWindow(QWidget* view, CItemGadget& gadget);
