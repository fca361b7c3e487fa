// The full page's own commands: the pages and dialogs they open, the broker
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
#include "pages/fullpage/ui/fullpage_menu.h"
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

// ---- the commands ----

void CCorvantiViewFullpage::OnViewChart() {
  // A linked page tries the main window first. Only when that send returns false, or the page is
  // not linked, does the holding frame chart the symbol itself.
  const std::string symbol = m_menu->CommandSymbol();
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
  // A view that can take the symbol is activated first, so a new chart opens only when there is
  // none.
  if (!frame->ActivateViewFor(symbol, this)) frame->OpenChart(symbol, this, true);
}

void CCorvantiViewFullpage::OnSwitchBrokerDisplay() {
  // Any nonzero value counts as shown: 1 becomes 0 and 0 becomes 1. The value is stored twice
  // because ApplyLanguage and ToggleLayoutLanguage reload the current flag from the per-layout
  // slot, and a switch kept only in the current flag would be lost there.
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

void CCorvantiViewFullpage::OnOddLots() { m_dialogs->OnOddLots(m_menu->CommandSymbol()); }

void CCorvantiViewFullpage::OnAuctionSession() { m_dialogs->OnAuctionSession(m_menu->CommandSymbol()); }

void CCorvantiViewFullpage::OnStockSelection() { m_dialogs->OnStockSelection(); }

void CCorvantiViewFullpage::OnPageData(const std::string& fileName, uint32_t expectedLength) {
  m_dialogs->OnPageData(fileName, expectedLength);
}

void CCorvantiViewFullpage::OnPageText(const std::string& fileName) { m_dialogs->OnPageText(fileName); }

// ---- language, title and zoom ----

void CCorvantiViewFullpage::ApplyLanguage() {
  const int language = GetUiLanguage();
  // Leaving edit mode calls this too. If language 1 was being edited while the interface language
  // is 2, the two differ and the whole switch below runs; if they are equal, nothing is touched.
  if (m_nLanguage == language) return;
  m_dialogs->ForgetDialogs();
  // Taken once, before anything changes, so that the page subscribes again at the end only if it
  // was unsubscribed here. The unsubscribing has to come before m_nLanguage changes and the
  // subscribing after it, so that each works on the layout of its own language.
  const bool live = m_site->IsLoggedIn() && m_bStarted;
  if (!m_page->IsObjectPage()) {
    if (!m_page->twoLayouts) {
      // A page with a single layout only records the language; its gadgets and subscriptions stay,
      // and the related pages and the caption are not rebuilt.
      m_nLanguage = language;
      return;
    }
    // The entry gadget and the hit gadget belong to the layout being left, so both are forgotten
    // before the language changes.
    m_site->SetSymbolEntryGadget(nullptr);
    m_menu->ForgetHitGadget();
    if (live) UnsubscribePage();
    const bool made = m_bGadgetWindowsMade;
    // Helper windows are hidden under the old language and shown under the new one, and only if
    // they had been made.
    if (made) HideHelperWindows(0);
    m_nLanguage = language;
    if (made) HideHelperWindows(1);
    // The gadgets of the layout now shown have not followed zoom changes made on the other one, so
    // they get the page's percentage here.
    for (auto& gadget : m_site->CurrentGadgets()) gadget->SetZoomPercent(m_page->zoomPercent);
    if (live) SubscribePage();
    SetViewModeDefault();
    if (GetViewMode() != 0)
      SetViewModeDefault();
    else
      SetViewModeFull();
  } else {
    m_site->SetEntryObject(nullptr);
    m_menu->ForgetContextObject();
    if (live) UnsubscribePage();
    // The old layout's embedded views go; the new layout's show when drawn.
    m_site->HideHostedViews();
    m_nLanguage = language;
    // Read after m_nLanguage has changed, so that the flag comes from the new layout's slot.
    m_page->showBrokerCurrent = m_page->showBroker[m_site->CurrentLayout()];
    // The editor works on a list it is given by address and has to be pointed at the new layout's
    // objects.
    if (m_editing->Editor()) m_editing->Editor()->SetObjects(&m_site->CurrentObjects());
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
  // Despite its name the method returns nothing: it works out the caption from the titles, file
  // name, symbol and language, and sets the tab title only when the result differs from the
  // present one.
  const std::string title = PageCaptionFor(in);
  if (title != in.tabTitle) SetTabTitle(title);
}

void CCorvantiViewFullpage::SetZoomByPageName() {
  // The percentage depends on the language as well as the file name, so m_nLanguage has to be set
  // before this is called.
  m_page->zoomPercent = ZoomPercentOfPageName(m_page->pageFileName, m_nLanguage);
}

void CCorvantiViewFullpage::ToggleLayoutLanguage() {
  if (!HasEditingLayoutObjects() || !m_editing->Editor()) return;
  const int ui = GetUiLanguage();
  // From the Chinese layout the language becomes 1. From the other layout it becomes the interface
  // language, or 2 when that is itself 1. With interface language 3 the switch goes between 1 and
  // 3; with 1 it goes between 1 and 2.
  m_nLanguage = m_site->CurrentLayout() == kLayoutChinese ? 1 : (ui != 1 ? ui : 2);
  m_page->layoutEdited = m_nLanguage == 1 ? 1 : 0;
  // The history holds objects of the other layout's list: it ends here.
  m_editing->Editor()->EndEditing();
  // Has to follow the change of m_nLanguage, since the editor is given the objects of whatever
  // layout is current at this moment.
  PrepareEditing();
  m_page->showBrokerCurrent = m_page->showBroker[m_site->CurrentLayout()];
  m_site->InvalidateView();
}

void CCorvantiViewFullpage::OnViewActivated(bool, CCorvantiView* activated, CCorvantiView*) {
  // Another view of the frame took the activation: the dialogs wait for the
  // page to have it back.
  m_dialogs->ShowForView(activated);
}
