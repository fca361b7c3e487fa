// The full page's program links (the timed text export and DDE link
// formulas), its copies into a new tab or a floating window, and the
// intraday sheet of its data symbol.
#include <QtCore/QTimer>

#include <ctime>

#include "pages/fullpage/page_commands.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/symbol_gadget.h"
#include "pages/fullpage/text_export.h"
#include "pages/fullpage/ui/float_fullpage_wnd.h"
#include "pages/fullpage/ui/fullpage_intraday.h"
#include "pages/fullpage/ui/fullpage_link_dialogs.h"
#include "pages/fullpage/ui/fullpage_menu.h"
#include "pages/fullpage/ui/fullpage_text_export.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/monitor/float_monitor.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/frame/page_captions.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/view/view_host.h"
#include "store/common/exchange_clock.h"
#include "store/common/run_state.h"

// ---- the text export ----

void CCorvantiViewFullpage::OnExportCommand() { m_textExport->OnExportCommand(); }

void CCorvantiViewFullpage::OnOutputTextSettings() { m_textExport->OnOutputTextSettings(); }

bool CCorvantiViewFullpage::WriteTextExport(const std::filesystem::path& path) { return m_textExport->Write(path); }

// ---- DDE links ----

void CCorvantiViewFullpage::OnDdeLink(bool askPart) {
  std::string symbol, field;
  // An item does not hold its symbol itself: it names its controlling entry, and the symbol is
  // that entry's action symbol. The first entry that matches wins; when none does, `symbol` stays
  // empty and goes to CopyDdeLink that way.
  if (CGadgetProperties* item = m_menu->MenuItemGadget()) {
    field = item->GetProperty("UnifiedType");
    const std::string control = item->GetProperty("ControllingSymbol");
    for (const auto& gadget : m_site->CurrentGadgets())
      if (gadget->GetKind() == kWindowGadgetSymbol && GadgetEqualNoCase(gadget->GetProperty("Name"), control)) {
        symbol = gadget->GetProperty("ActionSymbol");
        break;
      }
  } else if (CGadgetItemObj* object = m_menu->MenuItemObject()) {
    field = object->m_itemCode;
    // The same search on an object page, where the cast picks the symbol entries out of the mixed
    // object list.
    for (const auto& other : m_site->CurrentObjects()) {
      const auto* entry = dynamic_cast<const CGadgetSymbolObj*>(other.get());
      if (entry && GadgetEqualNoCase(entry->m_name, object->m_controlSymbol)) {
        symbol = entry->m_actionSymbol;
        break;
      }
    }
  } else {
    SetStatusText("Get DDE works on an item of the page.");
    return;
  }
  // Without the dialog the link asks for part 1 of 1, which is the undivided text.
  int part = 1, total = 1;
  if (askPart) {
    CDdePartDlg dialog(this);
    // Cancel leaves before CopyDdeLink is called, so no link is made.
    if (dialog.exec() != QDialog::Accepted) return;
    part = dialog.GetPart();
    total = dialog.GetTotal();
  }
  if (CopyDdeLink(symbol, field, part, total))
    SetStatusText("The DDE link of " + std::string(Trim(symbol)) + " " + std::string(Trim(field)) +
                  " is on the clipboard.");
  else
    SetStatusText("This item has no symbol or field to link to.");
}

// ---- copies ----

void CCorvantiViewFullpage::OnCopyToNewTab() {
  CCorvantiFrame* frame = CCorvantiFrame::Holding(this);
  if (!frame) {
    SetStatusText("A page outside a window's tabs cannot be copied to a new tab.");
    return;
  }
  CCorvantiView* made = nullptr;
  if (!frame->CreateView(kClassName, nullptr, &made, true)) return;
  // qobject_cast gives null for a null view as well as for one of another class, and then nothing
  // is copied.
  if (auto* page = qobject_cast<CCorvantiViewFullpage*>(made)) page->CopyPageFrom(*this);
}

CFloatFullpageWnd* CCorvantiViewFullpage::OnCopyToFloatWindow() {
  // Only the size of this page counts here; the position is settled by CenterOnScreen once the
  // window exists.
  const QRect rect(0, 0, width(), height());
  auto* window = new CFloatFullpageWnd;
  const std::string caption =
      FormatC("%s : %s", m_page->texts[kLayoutEnglish].description.c_str(), std::string(Trim(m_strSymbol)).c_str());
  if (!window->Create(rect, UiText(caption), m_host, ViewHost())) {
    // Only a live count of at least kMaxWindows brings up the limit message; after any other
    // failure the caller just gets null.
    if (CFloatFullpageWnd::GetLiveCount() > CFloatFullpageWnd::kMaxWindows - 1)
      GetPromptService().ShowMessage(this, UiText(FloatMonitorLimitMessage(GetUiLanguage())),
                                     EPromptIcon::kInformation);
    // The window has been neither registered nor shown at this point, so it is deleted here.
    delete window;
    return nullptr;
  }
  window->CenterOnScreen();
  // The copy starts its data itself when the program is online.
  if (CCorvantiViewFullpage* view = window->GetHostedView()) view->CopyPageFrom(*this);
  // The Window menu lists it as "FullPage:" and the source's tab title.
  std::string kind = LoadResString(IDS_CAPTION_FULLPAGE);
  // The caption must not be empty, as it forms the first part of the title in the Window menu.
  if (kind.empty()) kind = "FullPage";
  window->SetTitle(UiText(FloatMonitorTitle(kind, GetTabTitle())));
  window->Register();
  window->show();
  return window;
}

void CCorvantiViewFullpage::SetFloating(bool floating) { SetInFloatWnd(floating); }

// ---- the intraday sheet ----

CMonitorDetailTicks& CCorvantiViewFullpage::Intraday() { return m_intraday->Sheet(); }

void CCorvantiViewFullpage::OnCommandSheet() { m_intraday->ShowDataSymbol(); }

// Intraday() makes the sheet when there is none yet, so ticks that arrive before Intraday Data was
// ever chosen still find one.
void CCorvantiViewFullpage::OnSymbolNotice(CTickList* list) { Intraday().OnTicksReceived(list); }

void CCorvantiViewFullpage::OnHistoryBars(uint16_t /*tag1*/, uint16_t /*tag2*/, CPriceBar* bar, int32_t, int32_t) {
  // The bar comes as a pointer that may be null, while the sheet takes a reference, so a null bar
  // is dropped here.
  if (bar) Intraday().OnHistoryBars(*bar);
}
