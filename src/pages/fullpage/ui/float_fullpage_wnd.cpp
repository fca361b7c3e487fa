/*
 * Puts one full-page view in a top-level window and keeps a process-wide count of such windows.
 * Create enters the window in the count before it makes the view, the destructor takes it out
 * again, and each resize stretches the view over the whole window.
 */
#include "pages/fullpage/ui/float_fullpage_wnd.h"

#include <atomic>

#include "pages/fullpage/ui/fullpage_view.h"

namespace {

std::atomic<int>& LiveWindows() {
  static std::atomic<int> count{0};
  return count;
}

}  // namespace

CFloatFullpageWnd::CFloatFullpageWnd() { setObjectName(QString::fromLatin1(kWindowClass)); }

CFloatFullpageWnd::~CFloatFullpageWnd() {
  // With five counted, the sixth brings the count to 6 and is refused; deleting that object brings
  // it back to 5.
  if (m_counted) LiveWindows().fetch_sub(1);
}

int CFloatFullpageWnd::GetLiveCount() { return LiveWindows().load(); }

bool CFloatFullpageWnd::Create(const QRect& rect, const QString& caption, IFullPageHost& host, IViewHost& viewHost) {
  if (!m_counted) {
    m_counted = true;
    // Raised even when refused: the caller tells the limit from the count.
    if (LiveWindows().fetch_add(1) + 1 > kMaxWindows) return false;
  }
  if (m_view) return true;
  setWindowTitle(caption);
  resize(rect.size().expandedTo(QSize(100, 80)));
  m_view = new CCorvantiViewFullpage(this, &host);
  m_view->SetViewHost(viewHost);
  m_view->SetFloating(true);
  m_view->setGeometry(0, 0, width(), height());
  m_view->show();
  return true;
}

void CFloatFullpageWnd::resizeEvent(QResizeEvent* event) {
  CFloatWnd::resizeEvent(event);
  if (m_view) {
    m_view->setGeometry(0, 0, width(), height());
    m_view->update();
  }
}
