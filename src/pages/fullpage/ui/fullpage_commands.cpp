// The full page's own commands: the run-mode right-button menu with its
// split and related-page pop-ups, the pages and dialogs it opens, the broker
// display switch, the interface-language switch and the tab title.
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <system_error>

#include "link/client/quote_client.h"
#include "pages/fullpage/gadget_editor.h"
#include "pages/fullpage/item_gadget.h"
#include "pages/fullpage/page_commands.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/symbol_gadget.h"
#include "pages/fullpage/text_page.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage_dlgs/fullpage_dlg_texts.h"
#include "pages/fullpage_dlgs/ui/session_dlgs.h"
#include "pages/fullpage_dlgs/ui/stock_selection_dlg.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/text_helpers.h"
#include "shell/ui/bars/command_ui.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/view/view_host.h"
#include "store/common/run_state.h"
#include "store/symbols/symbol_record.h"

namespace {

using View = CCorvantiViewFullpage;

constexpr const char* kCmdSummaryPage = "hkexs.fpg";
constexpr const char* kCmdTradeMarket = "LME";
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

}  // namespace

std::string CCorvantiViewFullpage::CommandSymbol() const {
  return GadgetUpper(Trim(m_strSymbol.empty() ? m_strPageSymbol : m_strSymbol));
}

// ---- the run-mode menu ----

CGadgetProperties* CCorvantiViewFullpage::HitGadget(int x, int y) {
  m_pHitGadget = nullptr;
  if (m_page->IsObjectPage()) return nullptr;
  auto& list = CurrentGadgets();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if ((*it)->GetDeviceRect().Normalized().Contains({x, y})) {
      m_pHitGadget = it->get();
      break;
    }
  return m_pHitGadget;
}

namespace {

// The code a right click on an item object acts on: the code under the
// mouse, or for a symbol display ("L175") the symbol of the entry that
// controls it.
std::string ItemObjectContextSymbol(const CGadgetItemObj& item, const CGadgetObjList& list) {
  if (!item.m_hoveredCode.empty() || item.m_itemCode != "L175") return item.m_hoveredCode;
  for (const auto& object : list)
    if (object->m_name == item.m_controlSymbol)
      if (const auto* symbol = dynamic_cast<const CGadgetSymbolObj*>(object.get())) return symbol->m_actionSymbol;
  return {};
}

}  // namespace

void CCorvantiViewFullpage::ShowRunMenu(const QPoint& client, const QPoint& global) {
  SetMenuTarget(client);
  std::string context;
  if (auto* object = dynamic_cast<CGadgetItemObj*>(m_pContextObject))
    context = ItemObjectContextSymbol(*object, CurrentObjects());
  else if (auto* item = dynamic_cast<CItemGadget*>(m_pContextGadget))
    context = item->GetContextSymbol();
  ShowRunMenuFor(context.empty() ? std::string() : ContextMenuSymbol(context), global);
}

void CCorvantiViewFullpage::ShowItemContextMenu(CGadgetProperties& gadget, const std::string& symbolText,
                                                CGadgetPoint viewPoint) {
  m_pHitGadget = &gadget;
  m_pContextGadget = &gadget;
  ShowRunMenuFor(symbolText, mapToGlobal(QPoint(viewPoint.x, viewPoint.y)));
}

void CCorvantiViewFullpage::ShowRunMenuFor(const std::string& menuSymbol, const QPoint& global) {
  if (!menuSymbol.empty()) m_strSymbol = menuSymbol;
  if (m_strSymbol.empty()) m_strSymbol = m_strPageSymbol;
  QMenu menu(this);
  BuildRunMenu(menu);
  RunViewMenu(menu, global);
}

void CCorvantiViewFullpage::BuildRunMenu(QMenu& menu) {
  const bool loggedIn = m_site->IsLoggedIn();
  const std::string& service = AppSettings().m_strCapabilities;
  const bool exportGranted = loggedIn && ServiceGrants(service, kServiceDataExport);
  const bool floatGranted = loggedIn && ServiceGrants(service, kServiceFloatCopy);
  const auto shown = [&](int id) {
    if (id == kCmdGetDde || id == kCmdGetPartDde || id == kCmdExportText) return exportGranted;
    return id != kCmdCopyToFloat || floatGranted;
  };
  for (size_t i = 0; i < std::size(kRunMenu); ++i) {
    const CRunMenuEntry& entry = kRunMenu[i];
    if (entry.id == 0) {
      // The separator before the program links goes with them.
      const bool beforeLinks = i + 1 < std::size(kRunMenu) && kRunMenu[i + 1].id == kCmdGetDde;
      if (!beforeLinks || exportGranted) menu.addSeparator();
      continue;
    }
    if (!shown(entry.id)) continue;
    QAction* action = menu.addAction(QString::fromLatin1(entry.text));
    action->setData(entry.id);
    action->setEnabled(IsCommandEnabled(entry.id));
    if (entry.id == kCmdPinYinInput || entry.id == kCmdLockSymbolInput) {
      action->setCheckable(true);
      action->setChecked(IsCommandChecked(entry.id));
    }
  }
  // A window gadget's own settings, from a right click on it.
  if (!m_page->IsObjectPage() && m_pHitGadget != nullptr) {
    menu.addSeparator();
    QAction* settings = menu.addAction(QStringLiteral("Gadget Settings"));
    settings->setData(int{kCmdGadgetSettings});
    settings->setEnabled(IsCommandEnabled(kCmdGadgetSettings));
  }
  // The entries in the interface language, each with its prompt.
  ApplyMenuDataTexts(menu);
  AddSplitAndRelatedPages(menu);
  if (HasStockSelection(m_page->texts[kLayoutEnglish].market)) {
    RegisterFullPageDlgStrings();
    auto* selection = new QAction(UiText(LoadResString(kIdsSignalTitle)), &menu);
    selection->setData(int{kCmdStockSelection});
    menu.insertAction(menu.actions().value(1), selection);
  }
}

void CCorvantiViewFullpage::AddSplitAndRelatedPages(QMenu& menu) {
  menu.addSeparator();
  QMenu* split = AddSplitWindowMenu(menu);
  split->setTitle(MenuTitleText(cmdtext::kMenuSplitWindow));
  split->addAction(QStringLiteral("Zoom Splitter Window"))->setData(int{kCmdZoomPane});
  ApplyMenuDataTexts(*split);
  auto* related = new QMenu(QStringLiteral("Related Fullpage"), &menu);
  const size_t count = std::min<size_t>(m_relatedPages.size(), kCmdRelatedLast - kCmdRelatedFirst + 1);
  for (size_t i = 0; i < count; ++i)
    related->addAction(UiText(RelatedPageTitle(m_relatedPages[i])))->setData(static_cast<int>(kCmdRelatedFirst + i));
  if (count == 0) related->addAction(QStringLiteral("None"))->setEnabled(false);
  menu.insertMenu(menu.actions().value(1), related);
}

// ---- enabling and running ----

bool CCorvantiViewFullpage::IsPageCommandEnabled(int id, bool& known) const {
  known = true;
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
      if (m_page->IsObjectPage()) break;
      return !m_bEditMode && m_pHitGadget != nullptr;
    case kCmdEditLanguage: return HasEditingLayoutObjects();
    case kCmdGridSettings: return HasEditingLayoutObjects();
    case kCmdColours:
    case kCmdFonts:
    case kCmdProperties: return false;
    default: break;
  }
  known = false;
  return false;
}

bool CCorvantiViewFullpage::RunPageCommand(int id) {
  if (id >= kCmdRelatedFirst && id <= kCmdRelatedLast)
    return OpenRelatedPage(static_cast<size_t>(id - kCmdRelatedFirst));
  switch (id) {
    case kCmdViewChart: OnViewChart(); return true;
    case kCmdSwitchBroker: OnSwitchBrokerDisplay(); return true;
    case kCmdStockFilter: OnStockFilter(); return true;
    case kCmdAHDiff: OnShowAHDiff(); return true;
    case kCmdOddLots: OnOddLots(); return true;
    case kCmdAuctionSession: OnAuctionSession(); return true;
    case kCmdStockSelection: OnStockSelection(); return true;
    case kCmdTradePage: OnTradePage(); return true;
    case kCmdGadgetSettings:
      if (m_page->IsObjectPage() || m_pHitGadget == nullptr) return false;
      if (!EditGadgetProperties(*m_pHitGadget)) SetStatusText("This gadget has no settings of its own to edit.");
      return true;
    case kCmdEditLanguage: ToggleLayoutLanguage(); return true;
    case kCmdGridSettings:
      SetStatusText("The edit grid is " + std::to_string(m_page->gridStep) + " units; Show Grid shows or hides it.");
      return true;
    default: return false;
  }
}

bool CCorvantiViewFullpage::OnPageKey(QKeyEvent* event) {
  if (event->key() == Qt::Key_B && event->modifiers() == Qt::ControlModifier) {
    OnSwitchBrokerDisplay();
    event->accept();
    return true;
  }
  return false;
}

// ---- the commands ----

void CCorvantiViewFullpage::OnViewChart() {
  const std::string symbol = CommandSymbol();
  if (symbol.empty()) {
    SetStatusText("The page has no symbol to chart yet.");
    return;
  }
  // A linked page hands the symbol to the quick bar, which sends it on.
  if (auto* main = qobject_cast<CMainFrame*>(window()); main && IsLinked() && main->SendSymbolToView(symbol, this))
    return;
  CCorvantiFrame* frame = CCorvantiFrame::Holding(this);
  if (frame == nullptr) {
    SetStatusText("View Chart needs the page to be in a window with tabs.");
    return;
  }
  if (!frame->ActivateViewFor(symbol, this)) frame->OpenChart(symbol, this, true);
}

void CCorvantiViewFullpage::OnSwitchBrokerDisplay() {
  const int shown = m_page->showBrokerCurrent != 0 ? 0 : 1;
  m_page->showBrokerCurrent = shown;
  m_page->showBroker[LayoutOfLanguage(GetUiLanguage())] = shown;
  m_site->InvalidateView();
}

void CCorvantiViewFullpage::OnStockFilter() {
  CCorvantiFrame* frame = CCorvantiFrame::Holding(this);
  if (frame == nullptr) {
    SetStatusText("Stock Filter needs the page to be in a window with tabs.");
    return;
  }
  if (!frame->ActivateFilterView()) frame->ShowViewOfClass("CCorvantiViewFilter", false);
}

void CCorvantiViewFullpage::OnShowAHDiff() {
  CCorvantiFrame* frame = CCorvantiFrame::Holding(this);
  if (frame == nullptr) {
    SetStatusText("The A/H page needs the page to be in a window with tabs.");
    return;
  }
  if (!frame->ActivateViewOfClass("CCorvantiViewAHDiff")) frame->ShowViewOfClass("CCorvantiViewAHDiff", false);
}

void CCorvantiViewFullpage::OnTradePage() {
  CCorvantiFrame* frame = CCorvantiFrame::Holding(this);
  if (frame == nullptr) {
    SetStatusText("The trade page needs the page to be in a window with tabs.");
    return;
  }
  frame->ShowViewOfClass("CCorvantiViewTrade", false);
}

void CCorvantiViewFullpage::OnOddLots() { m_dialogs->OnOddLots(CommandSymbol()); }

void CCorvantiViewFullpage::OnAuctionSession() { m_dialogs->OnAuctionSession(CommandSymbol()); }

void CCorvantiViewFullpage::OnStockSelection() { m_dialogs->OnStockSelection(); }

void CCorvantiViewFullpage::OnPageData(const std::string& fileName, uint32_t expectedLength) {
  m_dialogs->OnPageData(fileName, expectedLength);
}

void CCorvantiViewFullpage::OnPageText(const std::string& fileName) { m_dialogs->OnPageText(fileName); }

// ---- related pages ----

bool CCorvantiViewFullpage::OpenRelatedPage(size_t index) {
  if (index >= m_relatedPages.size()) return false;
  const std::string name = BarePageName(RelatedPageFile(m_relatedPages[index]));
  if (GadgetEqualNoCase(name, m_page->pageFileName)) {
    SetStatusText("The page " + name + " is shown already.");
    return true;
  }
  const std::optional<std::filesystem::path> path = ProgramFile(name);
  if (!path) {
    SetStatusText("The page name " + name + " is refused: it is not a bare file name.");
    return true;
  }
  if (!m_page->IsObjectPage()) m_site->SetSymbolEntryGadget(nullptr);
  m_strSymbol.clear();
  if (OpenPageFileHere(*path) && IsSinglePane()) {
    SetTabTitle(m_page->pageFileName);
    GetPageCaption();
  }
  return true;
}

bool CCorvantiViewFullpage::OpenPageFileHere(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  const std::optional<std::string> bytes = ReadFileBounded(file, kCmdPageFileLimit);
  if (!bytes) {
    SetStatusText("Cannot open the full page " + name + ".");
    return false;
  }
  const bool binary = bytes->size() >= 2 && static_cast<uint8_t>((*bytes)[0]) == (kObjectPageKind & 0xFF) &&
                      static_cast<uint8_t>((*bytes)[1]) == (kObjectPageKind >> 8);
  if (binary) return LoadObjectPageBytes(*bytes, name, {});
  if (LoadTextPage(*bytes, name, {}) == 1) return true;
  SetStatusText("The full page " + name + " is neither a page file nor a text page.");
  return false;
}

// ---- language, title and zoom ----

void CCorvantiViewFullpage::ApplyLanguage() {
  const int language = GetUiLanguage();
  if (m_nLanguage == language) return;
  m_dialogs->ForgetDialogs();
  const bool live = m_site->IsLoggedIn() && m_bStarted;
  if (!m_page->IsObjectPage()) {
    if (!m_page->twoLayouts) {
      m_nLanguage = language;
      return;
    }
    m_site->SetSymbolEntryGadget(nullptr);
    m_pHitGadget = nullptr;
    if (live) UnsubscribePage();
    const bool made = m_bGadgetWindowsMade;
    if (made) HideHelperWindows(0);
    m_nLanguage = language;
    if (made) HideHelperWindows(1);
    for (auto& gadget : CurrentGadgets()) gadget->SetZoomPercent(m_page->zoomPercent);
    if (live) SubscribePage();
    SetViewModeDefault();
    if (GetViewMode() != 0)
      SetViewModeDefault();
    else
      SetViewModeFull();
  } else {
    m_site->SetEntryObject(nullptr);
    m_pContextObject = nullptr;
    if (live) UnsubscribePage();
    // The old layout's embedded views go; the new layout's show when drawn.
    m_site->HideHostedViews();
    m_nLanguage = language;
    m_page->showBrokerCurrent = m_page->showBroker[CurrentLayout()];
    if (m_editor) m_editor->SetObjects(&CurrentObjects());
    m_site->ApplyHostedLanguage();
    m_site->InvalidateView();
    if (live) SubscribePage();
  }
  m_relatedPages.clear();
  BuildRelatedPages();
  GetPageCaption();
}

void CCorvantiViewFullpage::GetPageCaption() {
  CPageCaptionInput in;
  in.tabTitle = GetTabTitle();
  in.pageFileName = m_page->pageFileName;
  in.englishTitle = m_page->texts[kLayoutEnglish].title;
  in.chineseTitle = m_page->texts[kLayoutChinese].title;
  in.currentSymbol = m_strSymbol;
  in.uiLanguage = GetUiLanguage();
  in.gbSystem = GetSystemCodePageKind() == 2;
  in.warrantPage = GetLinkedViews().fullPage == this;
  const std::string title = PageCaptionFor(in);
  if (title != in.tabTitle) SetTabTitle(title);
}

void CCorvantiViewFullpage::SetZoomByPageName() {
  m_page->zoomPercent = ZoomPercentOfPageName(m_page->pageFileName, m_nLanguage);
}

void CCorvantiViewFullpage::ToggleLayoutLanguage() {
  if (!HasEditingLayoutObjects() || !m_editor) return;
  const int ui = GetUiLanguage();
  m_nLanguage = CurrentLayout() == kLayoutChinese ? 1 : (ui != 1 ? ui : 2);
  m_page->layoutEdited = m_nLanguage == 1 ? 1 : 0;
  // The history holds objects of the other layout's list: it ends here.
  m_editor->EndEditing();
  PrepareEditing();
  m_page->showBrokerCurrent = m_page->showBroker[CurrentLayout()];
  m_site->InvalidateView();
}

void CCorvantiViewFullpage::PrintObjectPage(QPainter& painter, const QRect& rect) {
  const CGadgetSize size = m_site->GetPageSize();
  CGadgetSize logical = PrintLogicalSize(size.cx);
  // A page larger than its class's size is fitted whole rather than cut off
  // at the paper's edge.
  logical.cx = std::max(logical.cx, size.cx);
  logical.cy = std::max(logical.cy, size.cy);
  painter.save();
  painter.translate(rect.topLeft());
  painter.scale(1.0 * rect.width() / logical.cx, 1.0 * rect.height() / logical.cy);
  DrawPageForPrint(painter);
  painter.restore();
}

void CCorvantiViewFullpage::OnViewActivated(bool, CCorvantiView* activated, CCorvantiView*) {
  // Another view of the frame took the activation: the dialogs wait for the
  // page to have it back.
  m_dialogs->ShowForView(activated);
}
