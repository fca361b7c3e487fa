/*
 * Wraps a Unicode edit control as the chart view's in-place comment editor. The control starts
 * hidden and disabled; text, font, position and size calls go straight to it, while Show switches
 * visibility, enabling and focus together. Double-clicking it runs the caller's callback.
 */
#include "chart/ui/chart_comment_edit_ui.h"

#include <QtWidgets/QPlainTextEdit>

#include "settings/chart_settings.h"
#include "shell/controls/ui/unicode_edit.h"

CChartCommentEditUi::CChartCommentEditUi(QWidget* view, std::function<void()> onDone)
    : m_view(view), m_edit(std::make_unique<CUnicodeEdit>()) {
  m_edit->Create(view, QRect(0, 0, 60, 20));
  m_edit->Show(0);
  m_edit->Enable(false);
  // With the view as context object, Qt drops the connection when either the view or the editor is
  // destroyed.
  QObject::connect(m_edit.get(), &CUnicodeEdit::UnicodeEditDoubleClicked, view, [done = std::move(onDone)] {
    if (done) done();
  });
}

CChartCommentEditUi::~CChartCommentEditUi() = default;

void CChartCommentEditUi::SetText(const std::string& text) { m_edit->SetTextUtf8(text); }
std::string CChartCommentEditUi::GetText() const { return m_edit->GetTextUtf8(); }
void CChartCommentEditUi::SelectAll() { m_edit->SelectAll(); }
void CChartCommentEditUi::SetFont(const LogFont& font) { m_edit->SetFontFromLogFont(font); }

void CChartCommentEditUi::MoveTo(CChartPoint topLeft) {
  m_edit->SetWindowPos(nullptr, topLeft.x, topLeft.y, 0, 0, CUnicodeEdit::kNoSize | CUnicodeEdit::kNoZOrder);
}

void CChartCommentEditUi::FitToText() { m_edit->FitToText(); }

CChartRect CChartCommentEditUi::GetRect() const {
  const QPlainTextEdit* w = m_edit->Window();
  if (!w) return {};
  const QRect r = w->geometry();
  // Right and bottom lie one past the last pixel: left 10 and width 60 give 70, where
  // QRect::right() would say 69.
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void CChartCommentEditUi::Show(bool show) {
  if (show) {
    // Enabled before Activate, as Qt gives no keyboard focus to a disabled widget.
    m_edit->Enable(true);
    m_edit->SetWindowPos(nullptr, 0, 0, 0, 0,
                         CUnicodeEdit::kNoSize | CUnicodeEdit::kNoMove | CUnicodeEdit::kShowWindow);
    m_edit->Activate();
  } else {
    m_edit->Show(0);
    m_edit->Enable(false);
    if (m_view) m_view->setFocus();
  }
}

bool CChartCommentEditUi::IsVisible() const {
  const QPlainTextEdit* w = m_edit->Window();
  return w && m_view && w->isVisibleTo(m_view);
}
