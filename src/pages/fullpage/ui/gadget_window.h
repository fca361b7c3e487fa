// The child window of a symbol or colour gadget: it forwards keys, focus
// and clicks to the gadget and paints it. The view's window layer hands a
// CQtGadgetWindow to the gadget (CGadgetHost::CreateGadgetWindow); the
// widget itself belongs to the view, so either may go first.
#pragma once

#include <QPointer>
#include <QWidget>

#include "pages/fullpage/symbol_gadget.h"

class CGadgetEntryWidget : public QWidget {
  Q_OBJECT
 public:
  // `language` decodes the typed text for painting and encodes typed keys.
  CGadgetEntryWidget(QWidget* parentView, CEntryGadget& gadget, int language);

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
};

class CQtGadgetWindow : public CGadgetWindow {
 public:
  CQtGadgetWindow(QWidget* parentView, CEntryGadget& gadget, int language);
  ~CQtGadgetWindow() override;

  void Create(const CGadgetRect& rect) override;
  bool Exists() const override { return !m_widget.isNull(); }
  void MoveWindow(const CGadgetRect& rect) override;
  void Show() override;
  void Invalidate(bool erase) override;
  void TakeFocus() override;
  bool Destroy() override;
  CGadgetEntryWidget* GetWidget() const { return m_widget.data(); }

 private:
  QPointer<QWidget> m_parent;
  CEntryGadget& m_gadget;
  int m_language;
  QPointer<CGadgetEntryWidget> m_widget;
};

// Virtual-key code of a Qt key (Backspace 8, Enter 13, Page Up 33, Page
// Down 34, Up 38, Down 40, Delete 46), or 0.
int GadgetVirtualKey(int qtKey);
