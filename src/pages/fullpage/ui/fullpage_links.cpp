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
#include "pages/fullpage/ui/fullpage_link_dialogs.h"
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

namespace {

// The service string of the last login reply grants the right.
bool Granted(size_t position) { return ServiceGrants(AppSettings().m_strCapabilities, position); }

}  // namespace

bool CCorvantiViewFullpage::IsLinkCommand(int id) {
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

bool CCorvantiViewFullpage::IsLinkCommandEnabled(int id) const {
  switch (id) {
    case kCmdIntradayData: return IsConnected();
    case kCmdExportText:
    case kCmdOutputTextSettings: return Granted(kServiceDataExport);
    case kCmdGetDde:
    case kCmdGetPartDde:
      return m_site->IsLoggedIn() && Granted(kServiceDataExport) &&
             (MenuItemGadget() != nullptr || MenuItemObject() != nullptr);
    case kCmdCopyToTab: return true;
    case kCmdCopyToFloat: return m_site->IsLoggedIn() && Granted(kServiceFloatCopy);
    default: return false;
  }
}

bool CCorvantiViewFullpage::IsLinkCommandChecked(int id) const {
  return id == kCmdExportText && m_textExport->IsRunning();
}

bool CCorvantiViewFullpage::OnLinkCommand(int id) {
  if (!IsLinkCommandEnabled(id)) return false;
  switch (id) {
    case kCmdIntradayData: OnCommandSheet(); return true;
    case kCmdExportText: OnExportCommand(); return true;
    case kCmdOutputTextSettings: OnOutputTextSettings(); return true;
    case kCmdGetDde: OnDdeLink(false); return true;
    case kCmdGetPartDde: OnDdeLink(true); return true;
    case kCmdCopyToTab: OnCopyToNewTab(); return true;
    case kCmdCopyToFloat: OnCopyToFloatWindow(); return true;
    default: return false;
  }
}

// ---- the text export ----

void CCorvantiViewFullpage::OnExportCommand() { m_textExport->OnExportCommand(); }

void CCorvantiViewFullpage::OnOutputTextSettings() { m_textExport->OnOutputTextSettings(); }

bool CCorvantiViewFullpage::WriteTextExport(const std::filesystem::path& path) { return m_textExport->Write(path); }

// ---- DDE links ----

void CCorvantiViewFullpage::SetMenuTarget(CGadgetProperties* gadget, CGadgetObj* object) {
  m_pContextGadget = gadget;
  m_pContextObject = object;
}

void CCorvantiViewFullpage::SetMenuTarget(const QPoint& client) {
  m_pContextGadget = nullptr;
  m_pContextObject = nullptr;
  const CGadgetPoint point{client.x(), client.y()};
  if (!m_page->IsObjectPage()) {
    m_pContextGadget = HitGadget(point.x, point.y);
    return;
  }
  // The topmost shown object (drawn last) is the one under the point.
  const CGadgetPoint at = DeviceToPagePoint(point);
  const CGadgetObjList& objects = CurrentObjects();
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    if (!(*it)->IsHidden() && (*it)->HitTest(at.x, at.y, false) != 0) {
      m_pContextObject = it->get();
      return;
    }
}

CGadgetProperties* CCorvantiViewFullpage::MenuItemGadget() const {
  if (m_pContextGadget == nullptr || m_page->IsObjectPage()) return nullptr;
  const CWindowGadgetList& list = m_page->gadgets[m_page->twoLayouts ? CurrentLayout() : kLayoutEnglish];
  for (const auto& gadget : list)
    if (gadget.get() == m_pContextGadget) return gadget->GetKind() == kWindowGadgetItem ? gadget.get() : nullptr;
  return nullptr;
}

CGadgetItemObj* CCorvantiViewFullpage::MenuItemObject() const {
  if (m_pContextObject == nullptr || !m_page->IsObjectPage()) return nullptr;
  for (const auto& object : m_page->objects[CurrentLayout()])
    if (object.get() == m_pContextObject) return dynamic_cast<CGadgetItemObj*>(object.get());
  return nullptr;
}

void CCorvantiViewFullpage::OnDdeLink(bool askPart) {
  std::string symbol, field;
  if (CGadgetProperties* item = MenuItemGadget()) {
    field = item->GetProperty("UnifiedType");
    const std::string control = item->GetProperty("ControllingSymbol");
    for (const auto& gadget : CurrentGadgets())
      if (gadget->GetKind() == kWindowGadgetSymbol && GadgetEqualNoCase(gadget->GetProperty("Name"), control)) {
        symbol = gadget->GetProperty("ActionSymbol");
        break;
      }
  } else if (CGadgetItemObj* object = MenuItemObject()) {
    field = object->m_itemCode;
    for (const auto& other : CurrentObjects()) {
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
  int part = 1, total = 1;
  if (askPart) {
    CDdePartDlg dialog(this);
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
  if (auto* page = qobject_cast<CCorvantiViewFullpage*>(made)) page->CopyPageFrom(*this);
}

CFloatFullpageWnd* CCorvantiViewFullpage::OnCopyToFloatWindow() {
  const QRect rect(0, 0, width(), height());
  auto* window = new CFloatFullpageWnd;
  const std::string caption =
      FormatC("%s : %s", m_page->texts[kLayoutEnglish].description.c_str(), std::string(Trim(m_strSymbol)).c_str());
  if (!window->Create(rect, UiText(caption), m_host)) {
    if (CFloatFullpageWnd::GetLiveCount() > CFloatFullpageWnd::kMaxWindows - 1)
      GetPromptService().ShowMessage(this, UiText(FloatMonitorLimitMessage(GetUiLanguage())),
                                     EPromptIcon::kInformation);
    delete window;
    return nullptr;
  }
  window->CenterOnScreen();
  // The copy starts its data itself when the program is online.
  if (CCorvantiViewFullpage* view = window->GetHostedView()) view->CopyPageFrom(*this);
  // The Window menu lists it as "FullPage:" and the source's tab title.
  std::string kind = LoadResString(IDS_CAPTION_FULLPAGE);
  if (kind.empty()) kind = "FullPage";
  window->SetTitle(UiText(FloatMonitorTitle(kind, GetTabTitle())));
  window->Register();
  window->show();
  return window;
}

void CCorvantiViewFullpage::SetFloating(bool floating) {
  m_bFloating = floating;
  SetInFloatWnd(floating);
}

// ---- the intraday sheet ----

CMonitorDetailTicks& CCorvantiViewFullpage::Intraday() {
  if (!m_intraday) m_intraday = std::make_unique<CMonitorDetailTicks>();
  return *m_intraday;
}

void CCorvantiViewFullpage::OnCommandSheet() {
  if (!IsConnected()) {
    SetStatusText("Intraday Data needs a connection to the quote server.");
    return;
  }
  const std::string shown(Trim(m_strPageSymbol));
  if (!shown.empty()) m_strDataSymbol = m_strPageSymbol;
  const std::string symbol(Trim(m_strDataSymbol));
  if (symbol.empty()) {
    SetStatusText("Enter a symbol in the page before asking for its intraday data.");
    return;
  }
  CMonitorDetailTicks& intraday = Intraday();
  if (!intraday.HasHost()) m_host.WireIntradaySheet(*this);
  if (!FindSymbol(PadSymbol(symbol, false))) {
    // The record comes back as the data symbol's answer.
    RequestSymbol(PadSymbol(symbol, false), 0, kDataSymbolTag2);
    SetStatusText("The symbol " + symbol + " is being looked up; ask for its intraday data again.");
    return;
  }
  intraday.OnIntradayData(symbol);
}

void CCorvantiViewFullpage::OnSymbolNotice(CTickList* list) { Intraday().OnTicksReceived(list); }

void CCorvantiViewFullpage::OnHistoryBars(uint16_t /*tag1*/, uint16_t /*tag2*/, CPriceBar* bar, int32_t, int32_t) {
  if (bar) Intraday().OnHistoryBars(*bar);
}

bool CCorvantiViewFullpage::RouteIntradayValue(uint16_t tag1, uint16_t tag2, uint16_t fieldId, int kind,
                                               const std::string& value) {
  if (tag1 == kQueueTag && tag2 == kQueueTag) {
    Intraday().OnQueueField(value, fieldId);
    return true;
  }
  if (tag1 == kIntradayTag && tag2 == 0) {
    Intraday().AddDetailTick(value, kind);
    return true;
  }
  return false;
}
