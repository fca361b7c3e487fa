// The alert notice of the studies: a small window of its own (no parent,
// not modal) that shows the text of the last alert, an OK button that hides
// it for the next notice, and the "Show on Next" box. Nothing is made on
// screen until the first notice creates it.
#pragma once

#include <QtCore/QPointer>
#include <string>

#include "studies/framework/study.h"

class QCheckBox;
class QDialog;
class QLabel;
class QPushButton;

class CMinderNoticeWnd : public CMinderNoticeDlg {
 public:
  CMinderNoticeWnd() = default;
  ~CMinderNoticeWnd() override;
  CMinderNoticeWnd(const CMinderNoticeWnd&) = delete;
  CMinderNoticeWnd& operator=(const CMinderNoticeWnd&) = delete;

  bool IsCreated() const override { return !m_pWnd.isNull(); }
  // Makes the window, centred on the screen.
  void Create() override;
  bool IsVisible() const override;
  void Show() override;
  void SetShowOnNext(bool on) override;
  void SetMessage(const std::string& text) override;

  // The window (null before Create); tests press its controls.
  QDialog* Window() const { return m_pWnd.data(); }
  QLabel* MessageLabel() const { return m_pMessage; }
  QCheckBox* ShowOnNextBox() const { return m_pShowOnNext; }
  QPushButton* OkButton() const { return m_pOk; }

 private:
  void Refresh();

  QPointer<QDialog> m_pWnd;
  QLabel* m_pMessage = nullptr;
  QCheckBox* m_pShowOnNext = nullptr;
  QPushButton* m_pOk = nullptr;
};
