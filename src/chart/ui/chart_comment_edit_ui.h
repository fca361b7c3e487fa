// The chart window's in-place comment editor: the shell's Unicode editor
// over the chart, driven by the chart view through its editor interface.
#pragma once

#include <QtCore/QObject>
#include <functional>
#include <memory>

#include "chart/chart_comment_editor.h"

class CUnicodeEdit;
class QWidget;

class CChartCommentEditUi : public CChartCommentEditor {
 public:
  // `onDone` runs when the shown editor is double-clicked.
  CChartCommentEditUi(QWidget* view, std::function<void()> onDone);
  ~CChartCommentEditUi() override;

  void SetText(const std::string& text) override;
  std::string GetText() const override;
  void SelectAll() override;
  void SetFont(const LogFont& font) override;
  void MoveTo(CChartPoint topLeft) override;
  void FitToText() override;
  CChartRect GetRect() const override;
  void Show(bool show) override;
  bool IsVisible() const override;

  CUnicodeEdit& Edit() { return *m_edit; }

 private:
  QWidget* m_view;
  std::unique_ptr<CUnicodeEdit> m_edit;
};
