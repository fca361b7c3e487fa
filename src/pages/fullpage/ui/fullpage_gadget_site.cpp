/*
 * Answers what layout objects and window gadgets ask of their host, combining the page, language,
 * edit flag, zoom mapping and view window at each call. An object page keeps its contents in
 * `objects` and is placed through the zoom's mapping; a page of window gadgets is scaled by
 * PageToClientRect instead. The symbol entry is searched for once and then kept as a raw pointer,
 * so it has to be reset before its object goes away. Embedded views are made hidden, owned by a
 * handle, and count as covering other objects only while their view object has one. Redraw
 * requests set a dirty flag that the drawing side takes.
 */
#include "pages/fullpage/ui/fullpage_gadget_site.h"

#include <QCursor>
#include <QDialog>
#include <QPointer>

#include "pages/fullpage/page_file.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/symbol_gadget.h"
#include "pages/fullpage/ui/fullpage_host.h"
#include "pages/fullpage/ui/gadget_browser.h"
#include "pages/fullpage/ui/gadget_dialogs.h"
#include "pages/fullpage/ui/gadget_window.h"
#include "pages/fullpage/ui/item_gadget_dlg.h"
#include "pages/fullpage/ui/item_gadget_mouse.h"
#include "pages/fullpage/view_objects.h"
#include "platform/trim.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/gadget_hosted_view.h"
#include "shell/ui/view/view_registry.h"
#include "store/common/run_state.h"

namespace {

// A registered view made as a child of the page; deleting the handle
// deletes the window (unless the page took it down already).
class CHostedViewWindow : public CHostedView {
 public:
  explicit CHostedViewWindow(CCorvantiView* view) : m_view(view) {}
  // The QPointer turns null when Qt deletes the view, for instance together with its parent
  // window, and deleting null does nothing, so the view is never deleted twice.
  ~CHostedViewWindow() override { delete m_view.data(); }
  // isHidden() reads the view's own flag, so a view that was shown inside a page that is itself
  // hidden still counts as visible.
  bool IsVisible() const override { return m_view && !m_view->isHidden(); }
  void Show(bool show) override {
    if (m_view) m_view->setVisible(show);
  }
  void MoveTo(const CGadgetRect& r) override {
    if (m_view && m_view->geometry() != QRect(r.left, r.top, r.Width(), r.Height()))
      m_view->setGeometry(r.left, r.top, r.Width(), r.Height());
  }
  void ApplyLanguage(int) override {
    if (m_view) m_view->ApplyLanguage();
  }
  void ShowSymbols(const std::string& main, const std::string& second) override {
    if (!m_view) return;
    // The frame's walks do not reach a view inside a page: it starts its
    // data when first given a symbol.
    if (!m_started) {
      // Set before the call, so that a nested ShowSymbols during OnAfterOnline does not start the
      // data a second time.
      m_started = true;
      m_view->OnAfterOnline();
    }
    // A view of another type is started above but gets no symbols.
    if (auto* hosted = dynamic_cast<CGadgetHostedView*>(m_view.data())) hosted->ShowGadgetSymbols(main, second);
  }
  CCorvantiView* View() const { return m_view.data(); }

 private:
  QPointer<CCorvantiView> m_view;
  bool m_started = false;
};

// Borrowed pointers in list order; they stay valid only as long as the list keeps its gadgets.
std::vector<CGadgetProperties*> Pointers(const CWindowGadgetList& list) {
  std::vector<CGadgetProperties*> out;
  out.reserve(list.size());
  for (const auto& gadget : list) out.push_back(gadget.get());
  return out;
}

}  // namespace

// Null also when the handle is of another kind or its window has already been deleted.
CCorvantiView* HostedWindowOf(const CGadgetViewObj& object) {
  auto* hosted = dynamic_cast<CHostedViewWindow*>(object.GetHostedView());
  return hosted ? hosted->View() : nullptr;
}

// The zoom gets `*this` while the site is still being built: the entry pointers, flags and
// drawn-view list are declared after it and not yet set, so its constructor must not ask for them.
CFullPageGadgetSite::CFullPageGadgetSite(CCorvantiView& view, IFullPageGadgetOwner& owner, const IFullPageHost& names,
                                         const std::unique_ptr<CFullPage>& page, const int& language,
                                         const bool& editMode)
    : m_view(view),
      m_owner(owner),
      m_names(names),
      m_page(page),
      m_language(language),
      m_editMode(editMode),
      m_itemMouse(std::make_unique<CItemMouseAreas>(view)),
      m_zoom(std::make_unique<CFullPageZoom>(view, *this, page)) {}

// Defined here because unique_ptr needs the full CItemMouseAreas type to delete it, and the header
// only declares its name.
CFullPageGadgetSite::~CFullPageGadgetSite() = default;

int CFullPageGadgetSite::CurrentLayout() const { return LayoutOfLanguage(m_language); }

CGadgetObjList& CFullPageGadgetSite::CurrentObjects() const { return m_page->objects[CurrentLayout()]; }

CWindowGadgetList& CFullPageGadgetSite::CurrentGadgets() const { return m_page->ShownGadgets(m_language); }

void CFullPageGadgetSite::PutItemMouseFirst() { m_view.installEventFilter(m_itemMouse.get()); }

// The kept entry is returned without checking again that it is shown or in the current layout;
// SetEntryObject(nullptr) makes the next call search. A failed search keeps nothing, so it is
// repeated each time.
CGadgetSymbolObj* CFullPageGadgetSite::FindSymbolObject() {
  if (m_entryObject != nullptr) return m_entryObject;
  for (auto& object : CurrentObjects())
    if (auto* symbol = dynamic_cast<CGadgetSymbolObj*>(object.get()); symbol && !symbol->IsHidden()) {
      m_entryObject = symbol;
      return symbol;
    }
  return nullptr;
}

CSymbolGadget* CFullPageGadgetSite::FindSymbolGadget() {
  // A kept gadget that is null or not a symbol gadget fails the cast, and the first shown symbol
  // gadget takes its place.
  if (auto* known = dynamic_cast<CSymbolGadget*>(m_entryGadget)) return known;
  for (auto& gadget : CurrentGadgets())
    if (auto* symbol = dynamic_cast<CSymbolGadget*>(gadget.get()); symbol && !symbol->IsHidden()) {
      m_entryGadget = symbol;
      return symbol;
    }
  return nullptr;
}

// ---- the page ----

CGadgetSize CFullPageGadgetSite::GetPageSize() const {
  if (m_page->IsObjectPage()) return m_page->pageSize[CurrentLayout()];
  // A page with one layout has its rectangle in slot 0, whichever language is shown.
  const CGadgetRect& r = m_page->pageRect[m_page->twoLayouts ? CurrentLayout() : 0];
  return {r.Width(), r.Height()};
}

int CFullPageGadgetSite::GetFontStep() const { return m_page->fontStep; }

std::string CFullPageGadgetSite::GetPageMarket() const { return m_page->texts[CurrentLayout()].market; }

// ---- layout objects ----

CGadgetPoint CFullPageGadgetSite::PageToDevicePoint(CGadgetPoint p) const {
  return m_zoom->ObjectPageMapping().ToDevice(p);
}

CGadgetRect CFullPageGadgetSite::PageToDeviceRect(const CGadgetRect& r) const {
  const CObjectPageMapping mapping = m_zoom->ObjectPageMapping();
  // Without zoom or offset the rectangle is handed back as it is, skipping the conversion
  // arithmetic.
  return mapping.IsIdentity() ? r : mapping.ToDevice(r);
}

CGadgetRect CFullPageGadgetSite::DeviceToPageRect(const CGadgetRect& r) const {
  const CObjectPageMapping mapping = m_zoom->ObjectPageMapping();
  return mapping.IsIdentity() ? r : mapping.ToPage(r);
}

CGadgetPoint CFullPageGadgetSite::DeviceToPagePoint(CGadgetPoint device) const {
  // The point travels as a rectangle without size, so it is converted just as the corners in
  // DeviceToPageRect are.
  const CGadgetRect r = DeviceToPageRect({device.x, device.y, device.x, device.y});
  return {r.left, r.top};
}

void CFullPageGadgetSite::InvalidateDeviceRect(const CGadgetRect& r) {
  m_pictureDirty = true;
  // Outlines can lie outside the object's rectangle, so the repainted area grows on every side:
  // with a reach of 2, a 20 by 10 area at (10,10) becomes 24 by 14 at (8,8).
  const int reach = OutlineReach(m_zoom->ObjectPageMapping());
  m_view.update(QRect(r.left, r.top, r.Width(), r.Height()).adjusted(-reach, -reach, reach, reach));
}

bool CFullPageGadgetSite::IsCoveredByView(const CGadgetObj& object) const {
  // View objects are never reported as covered, even when one lies inside another.
  return object.GetKind() != kGadgetKindView && FindCoveringView(object) != nullptr;
}

// Empty when the page does not show names or the number does not fit 16 bits. The text is trimmed
// first; if it is then only the number itself, such as "123" for 123, it counts as no name.
std::string CFullPageGadgetSite::GetBrokerName(int number) const {
  if (m_page->showBrokerCurrent == 0 || number < 0 || number > 0xFFFF) return {};
  const std::string text(Trim(GetBrokerText(number, m_language == 1 ? 0 : 1)));
  return text == std::to_string(number) ? std::string() : text;
}

bool CFullPageGadgetSite::ShowsBrokerNames() const { return m_page->showBrokerCurrent != 0; }

std::vector<CGadgetObj*> CFullPageGadgetSite::GetLanguageObjects() const {
  std::vector<CGadgetObj*> out;
  for (const auto& object : m_page->objects[CurrentLayout()]) out.push_back(object.get());
  return out;
}

void CFullPageGadgetSite::SetPageCursor(bool hand) {
  m_view.setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// ---- view, button and list objects ----

std::unique_ptr<CHostedView> CFullPageGadgetSite::CreateHostedView(CGadgetViewObj& object) {
  // Null when the class is not registered or makes no view. Otherwise the view becomes a child of
  // the page window, is given its host, document, gadget role, border and place, and stays hidden;
  // the returned handle owns it.
  CViewClassRegistry& registry = CViewClassRegistry::Instance();
  const std::string className = object.ViewClassName();
  if (!registry.IsRegistered(className)) return nullptr;
  CCorvantiView* view = registry.Create(className, &m_view);
  if (view == nullptr) return nullptr;
  // A view the page hosts asks the program what the page asks.
  view->SetViewHost(m_view.ViewHost());
  view->setObjectName(QStringLiteral("hostedView"));
  view->SetDocument(m_view.GetDocument());
  if (auto* hosted = dynamic_cast<CGadgetHostedView*>(view)) hosted->SetupAsGadget();
  view->SetHostGadget(true, &object);
  const GadgetColor c = object.m_clrForeground;
  // Red is in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255.
  view->SetHostBorder(object.m_borderWidth, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  const CGadgetRect r = PageToDeviceRect(object.GetRect());
  view->setGeometry(r.left, r.top, r.Width(), r.Height());
  view->hide();
  return std::make_unique<CHostedViewWindow>(view);
}

// Letter case is ignored and the first match in the current layout wins. An empty name finds
// nothing, so it cannot hit an object without a name.
CGadgetObj* CFullPageGadgetSite::FindObjectByName(const std::string& name) const {
  if (!m_page->IsObjectPage() || name.empty()) return nullptr;
  for (const auto& object : m_page->objects[CurrentLayout()])
    if (GadgetEqualNoCase(object->m_name, name)) return object.get();
  return nullptr;
}

// Returns the first view object that contains the whole object, shared edges included: a view at
// {0,0,100,100} covers {0,0,100,50} but not {90,0,110,50}. Nothing is covered in edit mode, where
// views are not made. Both rectangles are normalized because the comparison needs left before
// right and top before bottom.
CGadgetObj* CFullPageGadgetSite::FindCoveringView(const CGadgetObj& object) const {
  if (!m_page->IsObjectPage() || m_editMode) return nullptr;
  const CGadgetRect inner = object.GetRect().Normalized();
  auto covers = [&](CGadgetObj* o) {
    const CGadgetViewObj* view = AsViewObj(o);
    // Only a view object that shows an embedded view covers anything.
    if (view == nullptr || view == &object || view->IsHidden() || view->GetHostedView() == nullptr) return false;
    const CGadgetRect outer = view->GetRect().Normalized();
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
  };
  // A list that is set but empty means no view can cover; only a null pointer leads to the walk
  // over the whole layout.
  if (m_drawnViews) {
    for (CGadgetObj* o : *m_drawnViews)
      if (covers(o)) return o;
    return nullptr;
  }
  for (const auto& o : m_page->objects[CurrentLayout()])
    if (covers(o.get())) return o.get();
  return nullptr;
}

// Unlike FindSymbolObject, this neither uses nor changes the kept entry. The kind is checked
// first, which the static_cast relies on.
CGadgetSymbolObj* CFullPageGadgetSite::FindCodeEntry(bool autoPageOnly) const {
  if (!m_page->IsObjectPage()) return nullptr;
  for (const auto& object : m_page->objects[CurrentLayout()]) {
    if (object->GetKind() != kGadgetKindSymbol) continue;
    auto* symbol = static_cast<CGadgetSymbolObj*>(object.get());
    if (symbol->m_hideSymbol != 0 || (autoPageOnly && symbol->m_autoPage == 0)) continue;
    return symbol;
  }
  return nullptr;
}

void CFullPageGadgetSite::MakeHostedViews() {
  if (!m_page->IsObjectPage() || m_editMode) return;
  for (auto& object : m_page->objects[CurrentLayout()])
    if (auto* view = AsViewObj(object.get())) view->CreateAfterLoad();
}

void CFullPageGadgetSite::HideHostedViews() {
  if (!m_page->IsObjectPage()) return;
  // Both layouts are walked, so views made while the other language was shown are hidden too.
  for (int layout : {kLayoutEnglish, kLayoutChinese})
    for (auto& object : m_page->objects[layout])
      if (auto* view = AsViewObj(object.get())) view->HideHostedView();
}

void CFullPageGadgetSite::ApplyHostedLanguage() {
  if (!m_page->IsObjectPage()) return;
  for (auto& object : m_page->objects[CurrentLayout()])
    if (auto* view = AsViewObj(object.get())) view->ApplyHostedLanguage(m_language);
}

// ---- window gadgets ----

CGadgetRect CFullPageGadgetSite::GetClientRect() const { return {0, 0, m_view.width(), m_view.height()}; }

bool CFullPageGadgetSite::GetFrameClientRect(CGadgetRect& out) const {
  const QWidget* frame = m_view.window();
  // window() returns the view itself when it has no parent window; there is then no frame, and
  // `out` stays untouched.
  if (frame == nullptr || frame == &m_view) return false;
  out = {0, 0, frame->width(), frame->height()};
  return true;
}

bool CFullPageGadgetSite::IsFitted() const { return m_view.GetViewMode() == 0; }

int CFullPageGadgetSite::GetFrameBorder() const { return CCorvantiView::GetFrameBorder(); }

// Scales a design rectangle to the window inside its border. With a border of 2, a window 1004
// wide and a page 500 wide, x = 52 becomes 2 + 1000 * 50 / 500 = 102.
CGadgetRect CFullPageGadgetSite::PageToClientRect(const CGadgetRect& r) const {
  const int b = CCorvantiView::GetFrameBorder();
  const int w = m_view.width() - 2 * b;
  const int h = m_view.height() - 2 * b;
  const CGadgetRect& page = m_page->pageRect[m_page->twoLayouts ? CurrentLayout() : 0];
  const int64_t pw = page.Width();
  const int64_t ph = page.Height();
  // A page or window without size keeps the design rectangle.
  if (pw == 0 || ph == 0 || w <= 0 || h <= 0) return r;
  // Multiplied in 64 bits, since width times coordinate can exceed 32 bits, and before dividing,
  // so that the fraction is not lost early.
  auto sx = [&](int32_t x) { return static_cast<int32_t>(int64_t{w} * (x - b) / pw); };
  auto sy = [&](int32_t y) { return static_cast<int32_t>(int64_t{h} * (y - b) / ph); };
  return {b + sx(r.left), b + sy(r.top), b + sx(r.right), b + sy(r.bottom)};
}

void CFullPageGadgetSite::InvalidateView() {
  m_pictureDirty = true;
  m_view.update();
}

// Item gadgets get their window from the shared mouse areas, entry gadgets a real child window of
// the view, and other gadgets none.
std::unique_ptr<CGadgetWindow> CFullPageGadgetSite::CreateGadgetWindow(CGadgetProperties& gadget) {
  if (auto* item = dynamic_cast<CItemGadget*>(&gadget)) return m_itemMouse->MakeWindow(*item);
  auto* entry = dynamic_cast<CEntryGadget*>(&gadget);
  if (entry == nullptr) return nullptr;
  return std::make_unique<CQtGadgetWindow>(&m_view, *entry, m_language);
}

bool CFullPageGadgetSite::IsPinYinInput() const { return m_view.IsPinYinInput(); }

void CFullPageGadgetSite::OnGadgetSymbolEntered(CGadgetProperties& gadget, bool entered) {
  if (auto* symbol = dynamic_cast<CSymbolGadget*>(&gadget); symbol && entered) m_owner.OnSymbolEntered(*symbol);
}

bool CFullPageGadgetSite::RunGadgetDialog(CGadgetProperties& gadget) {
  if (auto* item = dynamic_cast<CItemGadget*>(&gadget)) return RunItemGadgetDialog(*item);
  return RunGadgetPropertyDialog(&m_view, gadget);
}

// The gadget is written through ApplyTo only on acceptance. True is returned after a cancel as
// well, so it does not mean that something changed.
bool CFullPageGadgetSite::RunItemGadgetDialog(CItemGadget& gadget) {
  CItemGadgetDlg dialog(gadget, &m_view);
  CCorvantiFrame* frame = CCorvantiFrame::Holding(&m_view);
  const int result = frame ? frame->Ui().RunDialog(dialog) : dialog.exec();
  if (result == QDialog::Accepted) {
    dialog.ApplyTo(gadget);
    SetModified();
    m_view.update();
  }
  return true;
}

// ---- the item gadget's mouse ----

bool CFullPageGadgetSite::IsLoggedIn() const { return AreDataManagersReady(); }

void CFullPageGadgetSite::ShowGadgetTip(CGadgetPoint viewPoint, const std::string& text) {
  m_view.ShowToolTip(QPoint(viewPoint.x, viewPoint.y), text);
}

void CFullPageGadgetSite::TakeViewFocus() { m_view.setFocus(Qt::MouseFocusReason); }

std::string CFullPageGadgetSite::GetSymbolName(const std::string& code, char language) const {
  return m_names.GetSymbolName(code, language);
}

std::string CFullPageGadgetSite::GetBrokerText(int number, int languageIndex) const {
  // Checked before narrowing to 16 bits, where 65537 would turn into broker 1.
  if (number < 0 || number > 0xFFFF) return {};
  return m_names.GetBrokerText(static_cast<uint16_t>(number), languageIndex);
}

std::vector<CGadgetProperties*> CFullPageGadgetSite::GetLanguageGadgets() const {
  const int layout = CurrentLayout();
  // With a single layout the Chinese list is not in use, so the answer is empty, whereas
  // GetShownGadgets still gives the gadgets on display.
  if (layout == kLayoutChinese && m_page->twoLayouts == 0) return {};
  return Pointers(m_page->gadgets[layout]);
}

std::vector<CGadgetProperties*> CFullPageGadgetSite::GetShownGadgets() const {
  return Pointers(m_page->ShownGadgets(m_language));
}

// Only the cell GetTextCell reports is compared; its third value is ignored, and the first match
// wins.
CGadgetProperties* CFullPageGadgetSite::FindGadgetAtCell(int row, int column) const {
  for (const auto& gadget : m_page->ShownGadgets(m_language)) {
    int r = 0, c = 0, w = 0;
    gadget->GetTextCell(r, c, w);
    if (r == row && c == column) return gadget.get();
  }
  return nullptr;
}

// The comparison is exact, unlike FindObjectByName, which ignores case.
CGadgetProperties* CFullPageGadgetSite::FindGadgetByName(const std::string& name) const {
  for (const auto& gadget : m_page->ShownGadgets(m_language))
    if (gadget->GetProperty("Name") == name) return gadget.get();
  return nullptr;
}

bool CFullPageGadgetSite::RunPropertyListDialog(CGadgetProperties& gadget) {
  CGadgetPropertyListDlg dialog(gadget, &m_view);
  dialog.exec();
  // The dialog's result is not looked at, so the page is redrawn after a cancel too.
  InvalidateView();
  return true;
}
