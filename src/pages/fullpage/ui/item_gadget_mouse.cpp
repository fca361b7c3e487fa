// The item gadget's mouse window, and what the full-page view gives the
// gadget's mouse: tips, names, the neighbouring gadgets, the item context
// menu and the browsing dialogs of an edited page.
#include "pages/fullpage/ui/item_gadget_mouse.h"

#include <QMouseEvent>

#include "pages/fullpage/gadget_editor.h"
#include "pages/fullpage/layout_object.h"
#include "pages/fullpage/ui/fullpage_edit.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage/ui/gadget_browser.h"
#include "platform/files.h"
#include "platform/textconv.h"
#include "platform/trim.h"
#include "store/common/run_state.h"
#include "store/reference/broker_table.h"
#include "store/symbols/symbol_names.h"

// ---- the mouse window ----

CItemGadgetWidget::CItemGadgetWidget(QWidget* parentView, CItemGadget& gadget)
    : QWidget(parentView), m_gadget(&gadget) {
  setMouseTracking(true);
  // The view paints the gadget underneath.
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
}

void CItemGadgetWidget::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (m_gadget == nullptr) return;
  const QPoint at = event->position().toPoint();
  m_gadget->OnMouseMove(GadgetMouseFlags(event->modifiers()), {at.x(), at.y()});
}

void CItemGadgetWidget::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (m_gadget == nullptr) return;
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton)
    m_gadget->OnLButtonDown(GadgetMouseFlags(event->modifiers()), {at.x(), at.y()});
  else if (event->button() == Qt::RightButton)
    m_gadget->OnRButtonDown(GadgetMouseFlags(event->modifiers()), {at.x(), at.y()});
}

void CItemGadgetWindow::Create(const CGadgetRect& rect) {
  if (m_widget || !m_parent) return;
  m_widget = new CItemGadgetWidget(m_parent, m_gadget);
  m_widget->hide();
  MoveWindow(rect);
}

void CItemGadgetWindow::MoveWindow(const CGadgetRect& rect) {
  if (m_widget) m_widget->setGeometry(rect.left, rect.top, std::max(rect.Width(), 0), std::max(rect.Height(), 0));
}

void CItemGadgetWindow::Show() {
  if (m_widget && !m_widget->isVisible()) m_widget->show();
}

void CItemGadgetWindow::Invalidate(bool) {
  if (m_widget && m_parent) m_parent->update(m_widget->geometry());
}

bool CItemGadgetWindow::Destroy() {
  if (!m_widget) return false;
  // A click can replace the page (and its gadgets) while the window is
  // still in its own mouse handler: it goes once that has returned.
  m_widget->Detach();
  m_widget->hide();
  m_widget->deleteLater();
  m_widget.clear();
  return true;
}

void CItemGadgetWindow::SetHandCursor(bool hand) {
  if (m_widget) m_widget->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

std::unique_ptr<CGadgetWindow> MakeItemGadgetWindow(QWidget* view, CItemGadget& gadget) {
  return std::make_unique<CItemGadgetWindow>(view, gadget);
}

// ---- what the view gives the item gadget ----

namespace {

std::vector<CGadgetProperties*> Pointers(const CWindowGadgetList& list) {
  std::vector<CGadgetProperties*> out;
  out.reserve(list.size());
  for (const auto& gadget : list) out.push_back(gadget.get());
  return out;
}

}  // namespace

bool CCorvantiViewFullpage::IsLoggedIn() const { return AreDataManagersReady(); }

void CCorvantiViewFullpage::ShowGadgetTip(CGadgetPoint viewPoint, const std::string& text) {
  ShowToolTip(QPoint(viewPoint.x, viewPoint.y), text);
}

std::string CCorvantiViewFullpage::GetSymbolName(const std::string& code, char language) const {
  // The program folder's name files, read when a tip first needs a name.
  static CSymbolNameList names;
  return names.GetName(code, language);
}

std::string CCorvantiViewFullpage::GetBrokerText(int number, int languageIndex) const {
  if (number < 0 || number > 0xFFFF) return {};
  // The program folder's broker files, read when a page first shows a name.
  static CBrokerTable table;
  return table.GetBrokerText(static_cast<uint16_t>(number), languageIndex);
}

std::vector<CGadgetProperties*> CCorvantiViewFullpage::GetLanguageGadgets() const {
  const int layout = LayoutOfLanguage(m_nLanguage);
  if (layout == kLayoutChinese && m_page->twoLayouts == 0) return {};
  return Pointers(m_page->gadgets[layout]);
}

std::vector<CGadgetObj*> CCorvantiViewFullpage::GetLanguageObjects() const {
  std::vector<CGadgetObj*> out;
  for (const auto& object : m_page->objects[LayoutOfLanguage(m_nLanguage)]) out.push_back(object.get());
  return out;
}

void CCorvantiViewFullpage::SetPageCursor(bool hand) { setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor); }

std::vector<CGadgetProperties*> CCorvantiViewFullpage::GetShownGadgets() const {
  return Pointers(const_cast<CCorvantiViewFullpage*>(this)->CurrentGadgets());
}

CGadgetProperties* CCorvantiViewFullpage::FindGadgetAtCell(int row, int column) const {
  for (const auto& gadget : const_cast<CCorvantiViewFullpage*>(this)->CurrentGadgets()) {
    int r = 0, c = 0, w = 0;
    gadget->GetTextCell(r, c, w);
    if (r == row && c == column) return gadget.get();
  }
  return nullptr;
}

bool CCorvantiViewFullpage::RunPropertyListDialog(CGadgetProperties& gadget) {
  CGadgetPropertyListDlg dialog(gadget, this);
  dialog.exec();
  InvalidateView();
  return true;
}

bool CCorvantiViewFullpage::IsBrowseEnabled() const {
  if (!m_bEditMode) return false;
  if (m_page->IsObjectPage()) return !m_page->objects[CurrentLayout()].empty();
  return !const_cast<CCorvantiViewFullpage*>(this)->CurrentGadgets().empty();
}

void CCorvantiViewFullpage::ShowObjectBrowser() {
  if (m_page->IsObjectPage()) {
    std::vector<CGadgetObj*> objects;
    for (const auto& object : CurrentObjects()) objects.push_back(object.get());
    CGadgetBrowserDlg dialog(objects, window());
    dialog.exec();
    return;
  }
  CGadgetBrowserDlg dialog(Pointers(CurrentGadgets()), window());
  dialog.exec();
}
