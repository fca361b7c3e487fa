// The child window of a symbol or colour gadget: it forwards keys, focus
// and clicks to the gadget and paints it.
#pragma once

#include <QWidget>

#include "pages/fullpage/symbol_gadget.h"

class CGadgetWindowWidget : public QWidget, public CGadgetWindow {
  Q_OBJECT
 public:
  // `language` decodes the typed text for painting.
  CGadgetWindowWidget(QWidget* parentView, CEntryGadget& gadget, int language);

  void Create(const CGadgetRect& rect) override;
  bool Exists() const override { return m_created; }
  void MoveWindow(const CGadgetRect& rect) override;
  void Show() override;
  void Invalidate(bool erase) override;
  void TakeFocus() override;
  bool Destroy() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  CEntryGadget& m_gadget;
  int m_language;
  bool m_created = false;
};

// Virtual-key code of a Qt key (Backspace 8, Enter 13, Page Up 33, Page
// Down 34, Up 38, Down 40, Delete 46), or 0.
int GadgetVirtualKey(int qtKey);
