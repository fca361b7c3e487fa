// The item gadget's mouse window, and what the full-page view gives the
// gadget's mouse: tips, names, the neighbouring gadgets, the item context
// menu and the browsing dialogs of an edited page.
#include "pages/fullpage/ui/item_gadget_mouse.h"

#include <QMenu>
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

// The item context menu's first popup, in order (0: a separator).
constexpr struct {
  int id;
  const char* text;
} kItemMenu[] = {{33428, "&View Chart"},
                 {33423, "&Intraday Data"},
                 {33503, "Stock &Filter"},
                 {33510, "A/H Stock Price Difference"},
                 {33511, "Odd Lots"},
                 {33513, "CAS VCM"},
                 {33430, "Export to &Text File"},
                 {33367, "View Company's &Background"},
                 {33429, "&Switch Broker Number/Name"},
                 {33468, "Input symbol by PinYin"},
                 {33469, "Symbol Lock"},
                 {0, nullptr},
                 {33508, "Get &DDE"},
                 {33509, "Get &Part Of DDE"},
                 {0, nullptr},
                 {11165, "&Copy To New Tab"},
                 {11166, "Copy To New &Float Window"},
                 {23210, "&Add To Favorites"}};
constexpr int kRelatedPageBase = 33700;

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

void CCorvantiViewFullpage::ShowItemContextMenu(CGadgetProperties& gadget, const std::string& symbolText,
                                                CGadgetPoint viewPoint) {
  if (!symbolText.empty()) {
    m_strSymbol = PadSymbol(symbolText, true);
    m_strPageSymbol = m_strSymbol;
  }
  m_pContextGadget = &gadget;
  QMenu menu(this);
  for (const auto& item : kItemMenu) {
    if (item.id == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString::fromLatin1(item.text));
    action->setData(item.id);
    action->setEnabled(IsCommandEnabled(item.id));
  }
  menu.addSeparator();
  QMenu* split = AddSplitWindowMenu(menu);
  split->addAction(QStringLiteral("Zoom Splitter Window"))->setData(int{kCmdZoomPane});
  auto* related = new QMenu(QStringLiteral("Related Fullpage"), &menu);
  for (size_t i = 0; i < m_relatedPages.size(); ++i) {
    const std::string& entry = m_relatedPages[i];
    QAction* action = related->addAction(QString::fromStdString(ToUtf8FromBig5(entry.substr(0, entry.find('~')))));
    action->setData(kRelatedPageBase + static_cast<int>(i));
  }
  if (m_relatedPages.empty()) related->addAction(QStringLiteral("None"))->setEnabled(false);
  const QList<QAction*> actions = menu.actions();
  menu.insertMenu(actions.size() > 1 ? actions.at(1) : nullptr, related);
  // The commands are the view's, then the frame's.
  RunViewMenu(menu, mapToGlobal(QPoint(viewPoint.x, viewPoint.y)));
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
