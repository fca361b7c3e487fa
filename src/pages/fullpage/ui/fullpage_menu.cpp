/*
 * Builds the page's right-click menu, says which command ids are enabled, and passes a chosen one
 * on to the owner interface. A right click first records the gadget or object under the mouse,
 * then puts its symbol into the string shared with the view, and only then builds the menu. Ids
 * form two groups: link commands, whose enabled test is repeated when they run, and page commands,
 * which go straight to the owner. The remembered gadget and object are plain pointers into the
 * page, so the DDE commands are enabled only after the pointer is found again in the page's
 * current lists.
 */
#include "pages/fullpage/ui/fullpage_menu.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <system_error>

#include "pages/fullpage/gadget_editor.h"
#include "pages/fullpage/item_gadget.h"
#include "pages/fullpage/page_commands.h"
#include "pages/fullpage/page_file.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/symbol_gadget.h"
#include "pages/fullpage/text_page.h"
#include "pages/fullpage/ui/fullpage_gadget_site.h"
#include "pages/fullpage/ui/fullpage_text_export.h"
#include "pages/fullpage_dlgs/fullpage_dlg_texts.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/trim.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/text_helpers.h"
#include "shell/ui/bars/command_ui.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_host.h"
#include "store/common/run_state.h"

namespace {

using View = CFullPageMenu;

constexpr const char* kCmdSummaryPage = "hkexs.fpg";
constexpr const char* kCmdTradeMarket = "LME";
// 16 shifted left by 20 is 16,777,216 bytes, the most OpenPageFileHere asks ReadFileBounded for.
constexpr size_t kCmdPageFileLimit = size_t{16} << 20;
constexpr int kCmdServerFileRequest = 49;

struct CRunMenuEntry {
  int id;
  const char* text;
};
// The page menu in its order; 0 is a separator.
constexpr CRunMenuEntry kRunMenu[] = {
    {View::kCmdViewChart, "&View Chart"},
    {View::kCmdIntradayData, "&Intraday Data"},
    {View::kCmdStockFilter, "Stock &Filter"},
    {View::kCmdAHDiff, "A/H Stock Price Difference"},
    {View::kCmdOddLots, "Odd Lots"},
    {View::kCmdAuctionSession, "CAS VCM"},
    {View::kCmdExportText, "Export to &Text File"},
    {CCorvantiView::kCmdCompanyBackground, "View Company's &Background"},
    {View::kCmdSwitchBroker, "&Switch Broker Number/Name"},
    {CCorvantiView::kCmdPinYinInput, "Input symbol by PinYin"},
    {CCorvantiView::kCmdLockSymbolInput, "Symbol Lock"},
    {0, nullptr},
    {View::kCmdGetDde, "Get &DDE"},
    {View::kCmdGetPartDde, "Get &Part Of DDE"},
    {0, nullptr},
    {View::kCmdCopyToTab, "&Copy To New Tab"},
    {View::kCmdCopyToFloat, "Copy To New &Float Window"},
    {CCorvantiView::kCmdAddToFavourites, "&Add To Favorites"},
};

// The service string of the last login reply grants the right.
bool Granted(size_t position) { return ServiceGrants(AppSettings().m_strCapabilities, position); }

}  // namespace

// Binds to the page's owning pointer rather than to the page, so a newly loaded page is seen
// without any rebinding. Everything passed in must outlive this object.
CFullPageMenu::CFullPageMenu(CCorvantiView& view, IFullPageMenuOwner& owner, CFullPageGadgetSite& site,
                             const CFullPageTextExport& textExport, const std::unique_ptr<CFullPage>& page,
                             const std::vector<std::string>& relatedPages, const bool& editMode,
                             const std::string& pageSymbol, std::string& symbol)
    : m_view(view),
      m_owner(owner),
      m_site(site),
      m_textExport(textExport),
      m_page(page),
      m_relatedPages(relatedPages),
      m_editMode(editMode),
      m_pageSymbol(pageSymbol),
      m_symbol(symbol) {}

int CFullPageMenu::CurrentLayout() const { return LayoutOfLanguage(m_site.GetLanguage()); }

bool CFullPageMenu::IsCommandEnabled(int id, bool& known) const {
  // Link ids are sorted out first, so the page command switch never has to list them.
  if (IsLinkCommand(id)) {
    known = true;
    return IsLinkCommandEnabled(id);
  }
  return IsPageCommandEnabled(id, known);
}

bool CFullPageMenu::IsCommandChecked(int id, bool& known) const {
  // Each link id counts as known although only the text export can be checked: kCmdCopyToTab gives
  // known = true and the result false.
  known = IsLinkCommand(id);
  return known && id == kCmdExportText && m_textExport.IsRunning();
}

bool CFullPageMenu::RunCommand(int id, bool& known) {
  known = true;
  // A link command that is refused returns false with `known` still true, so the caller can tell a
  // disabled command from a foreign id. A page command that returns false is reported as unknown.
  if (IsLinkCommand(id)) return RunLinkCommand(id);
  if (RunPageCommand(id)) return true;
  known = false;
  return false;
}

std::string CFullPageMenu::CommandSymbol() const {
  return GadgetUpper(Trim(m_symbol.empty() ? m_pageSymbol : m_symbol));
}

// ---- the run-mode menu ----

CGadgetProperties* CFullPageMenu::HitGadget(int x, int y) {
  // Cleared before the early return, so a miss or an object page never leaves the gadget of an
  // earlier click behind for Gadget Settings.
  m_hitGadget = nullptr;
  if (m_page->IsObjectPage()) return nullptr;
  auto& list = m_page->ShownGadgets(m_site.GetLanguage());
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if ((*it)->GetDeviceRect().Normalized().Contains({x, y})) {
      m_hitGadget = it->get();
      break;
    }
  return m_hitGadget;
}

namespace {

// The code a right click on an item object acts on: the code under the
// mouse, or for a symbol display ("L175") the symbol of the entry that
// controls it.
std::string ItemObjectContextSymbol(const CGadgetItemObj& item, const CGadgetObjList& list) {
  // Only an "L175" item with nothing under the mouse goes on to the search; another item returns
  // its hovered code even when that is empty. With m_controlSymbol "S1", the result is the action
  // symbol of the symbol object named "S1", or empty when there is none.
  if (!item.m_hoveredCode.empty() || item.m_itemCode != "L175") return item.m_hoveredCode;
  for (const auto& object : list)
    if (object->m_name == item.m_controlSymbol)
      if (const auto* symbol = dynamic_cast<const CGadgetSymbolObj*>(object.get())) return symbol->m_actionSymbol;
  return {};
}

}  // namespace

void CFullPageMenu::ShowRunMenu(const QPoint& client, const QPoint& global) {
  // Has to come first: it sets the context pointers tested below, at most one of which is non-null
  // afterwards.
  SetMenuTarget(client);
  std::string context;
  if (auto* object = dynamic_cast<CGadgetItemObj*>(m_contextObject))
    context = ItemObjectContextSymbol(*object, m_page->objects[CurrentLayout()]);
  else if (auto* item = dynamic_cast<CItemGadget*>(m_contextGadget))
    context = item->GetContextSymbol();
  // An empty context is passed on as empty, which keeps the symbol already chosen.
  ShowRunMenuFor(context.empty() ? std::string() : ContextMenuSymbol(context), global);
}

void CFullPageMenu::ShowItemContextMenu(CGadgetProperties& gadget, const std::string& symbolText,
                                        CGadgetPoint viewPoint) {
  // The caller names the gadget, so no hit test is made; both pointers are set because Gadget
  // Settings uses the hit gadget and the DDE commands the context gadget.
  m_hitGadget = &gadget;
  m_contextGadget = &gadget;
  ShowRunMenuFor(symbolText, m_view.mapToGlobal(QPoint(viewPoint.x, viewPoint.y)));
}

void CFullPageMenu::ShowRunMenuFor(const std::string& menuSymbol, const QPoint& global) {
  // The clicked symbol wins, then the one already set, then the page's own. After a click on
  // "700", a click on an empty spot still leaves "700". This writes the view's string, so the
  // choice outlasts the menu.
  if (!menuSymbol.empty()) m_symbol = menuSymbol;
  if (m_symbol.empty()) m_symbol = m_pageSymbol;
  // The menu lives on the stack and is gone on return, so RunViewMenu must have finished with it
  // by then.
  QMenu menu(&m_view);
  BuildRunMenu(menu);
  m_view.RunViewMenu(menu, global);
}

void CFullPageMenu::BuildRunMenu(QMenu& menu) {
  const bool loggedIn = m_site.IsLoggedIn();
  const std::string& service = AppSettings().m_strCapabilities;
  const bool exportGranted = loggedIn && ServiceGrants(service, kServiceDataExport);
  const bool floatGranted = loggedIn && ServiceGrants(service, kServiceFloatCopy);
  // Entries whose right is missing are left out altogether, while the others stay visible and are
  // merely greyed when disabled.
  const auto shown = [&](int id) {
    if (id == kCmdGetDde || id == kCmdGetPartDde || id == kCmdExportText) return exportGranted;
    return id != kCmdCopyToFloat || floatGranted;
  };
  for (size_t i = 0; i < std::size(kRunMenu); ++i) {
    const CRunMenuEntry& entry = kRunMenu[i];
    if (entry.id == 0) {
      // The separator before the program links goes with them.
      const bool beforeLinks = i + 1 < std::size(kRunMenu) && kRunMenu[i + 1].id == kCmdGetDde;
      // Without the export right both DDE entries vanish, and drawing this separator too would put
      // two next to each other.
      if (!beforeLinks || exportGranted) menu.addSeparator();
      continue;
    }
    if (!shown(entry.id)) continue;
    QAction* action = menu.addAction(QString::fromLatin1(entry.text));
    action->setData(entry.id);
    // The view is asked, not this class, because the table mixes the view's own ids with the
    // page's.
    action->setEnabled(m_view.IsCommandEnabled(entry.id));
    if (entry.id == CCorvantiView::kCmdPinYinInput || entry.id == CCorvantiView::kCmdLockSymbolInput) {
      action->setCheckable(true);
      action->setChecked(m_view.IsCommandChecked(entry.id));
    }
  }
  // A window gadget's own settings, from a right click on it.
  if (!m_page->IsObjectPage() && m_hitGadget != nullptr) {
    menu.addSeparator();
    QAction* settings = menu.addAction(QStringLiteral("Gadget Settings"));
    settings->setData(int{kCmdGadgetSettings});
    settings->setEnabled(m_view.IsCommandEnabled(kCmdGadgetSettings));
  }
  // The entries in the interface language, each with its prompt.
  ApplyMenuDataTexts(menu);
  // Comes after the translation pass, so the split menu needs its own pass and the related pages
  // keep their own titles.
  AddSplitAndRelatedPages(menu);
  if (HasStockSelection(m_page->texts[kLayoutEnglish].market)) {
    RegisterFullPageDlgStrings();
    auto* selection = new QAction(UiText(LoadResString(kIdsSignalTitle)), &menu);
    selection->setData(int{kCmdStockSelection});
    // Related Fullpage already sits at position 1, so this entry pushes it to 2: View Chart,
    // selection, Related Fullpage, Intraday Data. With fewer than two actions value(1) is null,
    // and Qt then appends.
    menu.insertAction(menu.actions().value(1), selection);
  }
}

void CFullPageMenu::AddSplitAndRelatedPages(QMenu& menu) {
  menu.addSeparator();
  QMenu* split = CCorvantiView::AddSplitWindowMenu(menu);
  split->setTitle(MenuTitleText(cmdtext::kMenuSplitWindow));
  split->addAction(QStringLiteral("Zoom Splitter Window"))->setData(int{CCorvantiView::kCmdZoomPane});
  ApplyMenuDataTexts(*split);
  auto* related = new QMenu(QStringLiteral("Related Fullpage"), &menu);
  // The id range holds 33799 - 33700 + 1 = 100 pages; later ones have no id and are not listed.
  // Entry 5 gets id 33705, and the run and enable code subtracts 33700 again to find it.
  const size_t count = std::min<size_t>(m_relatedPages.size(), kCmdRelatedLast - kCmdRelatedFirst + 1);
  for (size_t i = 0; i < count; ++i)
    related->addAction(UiText(RelatedPageTitle(m_relatedPages[i])))->setData(static_cast<int>(kCmdRelatedFirst + i));
  if (count == 0) related->addAction(QStringLiteral("None"))->setEnabled(false);
  menu.insertMenu(menu.actions().value(1), related);
}

// ---- enabling and running ----

bool CFullPageMenu::IsPageCommandEnabled(int id, bool& known) const {
  known = true;
  // An id in the range is known even when no page stands behind it: with 3 pages, 33703 gives
  // index 3 and is disabled.
  if (id >= kCmdRelatedFirst && id <= kCmdRelatedLast)
    return static_cast<size_t>(id - kCmdRelatedFirst) < m_relatedPages.size();
  switch (id) {
    case kCmdViewChart:
    case kCmdSwitchBroker:
    case kCmdStockFilter:
    case kCmdAHDiff:
    case kCmdStockSelection: return true;
    case kCmdOddLots:
    case kCmdAuctionSession: return GadgetEqualNoCase(m_page->pageFileName, kCmdSummaryPage);
    case kCmdTradePage: return GadgetEqualNoCase(m_page->texts[kLayoutEnglish].market, kCmdTradeMarket);
    case kCmdGadgetSettings:
      // Object pages have no window gadgets, so the id is left unknown here rather than known and
      // disabled.
      if (m_page->IsObjectPage()) break;
      return !m_editMode && m_hitGadget != nullptr;
    case kCmdEditLanguage: return m_owner.HasEditingLayoutObjects();
    case kCmdGridSettings: return m_owner.HasEditingLayoutObjects();
    case kCmdColours:
    case kCmdFonts:
    case kCmdProperties: return false;
    default: break;
  }
  known = false;
  return false;
}

// Does not ask IsPageCommandEnabled; apart from the checks made here, a caller that cares about
// the enabled state has to test it first.
bool CFullPageMenu::RunPageCommand(int id) {
  if (id >= kCmdRelatedFirst && id <= kCmdRelatedLast)
    return OpenRelatedPage(static_cast<size_t>(id - kCmdRelatedFirst));
  switch (id) {
    case kCmdViewChart: m_owner.OnViewChart(); return true;
    case kCmdSwitchBroker: m_owner.OnSwitchBrokerDisplay(); return true;
    case kCmdStockFilter: m_owner.OnStockFilter(); return true;
    case kCmdAHDiff: m_owner.OnShowAHDiff(); return true;
    case kCmdOddLots: m_owner.OnOddLots(); return true;
    case kCmdAuctionSession: m_owner.OnAuctionSession(); return true;
    case kCmdStockSelection: m_owner.OnStockSelection(); return true;
    case kCmdTradePage: m_owner.OnTradePage(); return true;
    case kCmdGadgetSettings:
      if (m_page->IsObjectPage() || m_hitGadget == nullptr) return false;
      if (!m_owner.EditGadgetProperties(*m_hitGadget))
        m_view.SetStatusText("This gadget has no settings of its own to edit.");
      // Still true when the gadget had nothing to edit, since the command was handled and the user
      // told.
      return true;
    case kCmdEditLanguage: m_owner.ToggleLayoutLanguage(); return true;
    case kCmdGridSettings:
      m_view.SetStatusText("The edit grid is " + std::to_string(m_page->gridStep) +
                           " units; Show Grid shows or hides it.");
      return true;
    default: return false;
  }
}

bool CFullPageMenu::OnPageKey(QKeyEvent* event) {
  // The modifiers must equal Ctrl exactly, so Ctrl+Shift+B is not taken.
  if (event->key() == Qt::Key_B && event->modifiers() == Qt::ControlModifier) {
    m_owner.OnSwitchBrokerDisplay();
    event->accept();
    return true;
  }
  return false;
}

// ---- related pages ----

bool CFullPageMenu::OpenRelatedPage(size_t index) {
  // Only a bad index returns false. The later failures return true, because the command was
  // recognised and the status bar is given the reason where this method finds one.
  if (index >= m_relatedPages.size()) return false;
  const std::string name = BarePageName(RelatedPageFile(m_relatedPages[index]));
  if (GadgetEqualNoCase(name, m_page->pageFileName)) {
    m_view.SetStatusText("The page " + name + " is shown already.");
    return true;
  }
  const std::optional<std::filesystem::path> path = ProgramFile(name);
  if (!path) {
    m_view.SetStatusText("The page name " + name + " is refused: it is not a bare file name.");
    return true;
  }
  // The entry gadget belongs to the page about to be replaced, so the site is told to let go of it
  // before the load.
  if (!m_page->IsObjectPage()) m_site.SetSymbolEntryGadget(nullptr);
  m_symbol.clear();
  // The title is set only after a successful load, when m_page already refers to the new page and
  // its file name.
  if (OpenPageFileHere(*path) && m_view.IsSinglePane()) {
    m_view.SetTabTitle(m_page->pageFileName);
    m_owner.GetPageCaption();
  }
  return true;
}

bool CFullPageMenu::OpenPageFileHere(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  const std::optional<std::string> bytes = ReadFileBounded(file, kCmdPageFileLimit);
  if (!bytes) {
    m_view.SetStatusText("Cannot open the full page " + name + ".");
    return false;
  }
  // The kind is stored low byte first. The size test keeps files of 0 or 1 byte from being
  // indexed, and the casts keep bytes above 0x7F from comparing as negative numbers.
  const bool binary = bytes->size() >= 2 && static_cast<uint8_t>((*bytes)[0]) == (kObjectPageKind & 0xFF) &&
                      static_cast<uint8_t>((*bytes)[1]) == (kObjectPageKind >> 8);
  if (binary) return m_owner.LoadObjectPageBytes(*bytes, name, {});
  // Only the result 1 counts as loaded; any other value ends in the message below.
  if (m_owner.LoadTextPage(*bytes, name, {}) == 1) return true;
  m_view.SetStatusText("The full page " + name + " is neither a page file nor a text page.");
  return false;
}

// Keep this list in step with IsLinkCommandEnabled and RunLinkCommand: an id found only here would
// be known but never enabled.
bool CFullPageMenu::IsLinkCommand(int id) {
  switch (id) {
    case kCmdIntradayData:
    case kCmdExportText:
    case kCmdGetDde:
    case kCmdGetPartDde:
    case kCmdCopyToTab:
    case kCmdCopyToFloat:
    case kCmdOutputTextSettings: return true;
    default: return false;
  }
}

bool CFullPageMenu::IsLinkCommandEnabled(int id) const {
  switch (id) {
    case kCmdIntradayData: return m_view.ViewHost().IsConnected();
    case kCmdExportText:
    case kCmdOutputTextSettings: return Granted(kServiceDataExport);
    case kCmdGetDde:
    case kCmdGetPartDde:
      // Besides login and right, a DDE link needs an item as its target, and that item must still
      // be on the page.
      return m_site.IsLoggedIn() && Granted(kServiceDataExport) &&
             (MenuItemGadget() != nullptr || MenuItemObject() != nullptr);
    case kCmdCopyToTab: return true;
    case kCmdCopyToFloat: return m_site.IsLoggedIn() && Granted(kServiceFloatCopy);
    default: return false;
  }
}

bool CFullPageMenu::RunLinkCommand(int id) {
  // Tested again at the moment of running, as the login or the target may have changed since the
  // menu was built.
  if (!IsLinkCommandEnabled(id)) return false;
  switch (id) {
    case kCmdIntradayData: m_owner.OnCommandSheet(); return true;
    case kCmdExportText: m_owner.OnExportCommand(); return true;
    case kCmdOutputTextSettings: m_owner.OnOutputTextSettings(); return true;
    case kCmdGetDde: m_owner.OnDdeLink(false); return true;
    case kCmdGetPartDde: m_owner.OnDdeLink(true); return true;
    case kCmdCopyToTab: m_owner.OnCopyToNewTab(); return true;
    case kCmdCopyToFloat: m_owner.OnCopyToFloatWindow(); return true;
    default: return false;
  }
}

void CFullPageMenu::SetMenuTarget(CGadgetProperties* gadget, CGadgetObj* object) {
  m_contextGadget = gadget;
  m_contextObject = object;
}

void CFullPageMenu::SetMenuTarget(const QPoint& client) {
  m_contextGadget = nullptr;
  m_contextObject = nullptr;
  const CGadgetPoint point{client.x(), client.y()};
  if (!m_page->IsObjectPage()) {
    // HitGadget works in client coordinates and also updates the hit gadget; objects are tested in
    // page coordinates instead.
    m_contextGadget = HitGadget(point.x, point.y);
    return;
  }
  // The topmost shown object (drawn last) is the one under the point.
  const CGadgetPoint at = m_site.DeviceToPagePoint(point);
  const CGadgetObjList& objects = m_page->objects[CurrentLayout()];
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    if (!(*it)->IsHidden() && (*it)->HitTest(at.x, at.y, false) != 0) {
      m_contextObject = it->get();
      return;
    }
}

CGadgetProperties* CFullPageMenu::MenuItemGadget() const {
  if (m_contextGadget == nullptr || m_page->IsObjectPage()) return nullptr;
  // The stored pointer is only compared with the list and never followed, so one left over from a
  // removed gadget gives null. A page with a single layout keeps its gadgets under English
  // whatever the language.
  const CWindowGadgetList& list = m_page->gadgets[m_page->twoLayouts ? CurrentLayout() : kLayoutEnglish];
  for (const auto& gadget : list)
    if (gadget.get() == m_contextGadget) return gadget->GetKind() == kWindowGadgetItem ? gadget.get() : nullptr;
  return nullptr;
}

CGadgetItemObj* CFullPageMenu::MenuItemObject() const {
  if (m_contextObject == nullptr || !m_page->IsObjectPage()) return nullptr;
  // The same comparison by address; a match that is not an item object also gives null.
  for (const auto& object : m_page->objects[CurrentLayout()])
    if (object.get() == m_contextObject) return dynamic_cast<CGadgetItemObj*>(object.get());
  return nullptr;
}
