/*
 * Works a symbol out through the masks of the page's entries and asks the server for the result. A
 * page holds either objects or gadgets, so most steps come in two parallel forms. An entry handler
 * applies the masks of the entries without a master, puts the entered one's result into the page's
 * symbol strings through TakeEntrySymbol, then requests it through RunSymbolObject or
 * RunSymbolGadget. Requests carry the entry's position in the current list as their tag.
 */
#include "pages/fullpage/ui/fullpage_symbol_entry.h"

#include "pages/fullpage/action_symbols.h"
#include "pages/fullpage/page_file.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/symbol_gadget.h"
#include "pages/fullpage/ui/fullpage_files.h"
#include "pages/fullpage/ui/fullpage_gadget_site.h"
#include "pages/fullpage/ui/fullpage_host.h"
#include "pages/fullpage/ui/gadget_window.h"
#include "pages/fullpage/view_objects.h"
#include "platform/strings.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "shell/text_helpers.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_host.h"
#include "store/common/exchange_clock.h"
#include "store/common/run_state.h"

namespace {

std::string UpperTrimmed(std::string_view text) { return GadgetUpper(Trim(text)); }

// Month comes first, then year. Object entries are dated by this, while gadget entries pass
// ServerFuturesDate() to the mask.
CFuturesDate ExchangeDate() {
  const CTimeKey now = ExchangeNow();
  return {now.GetMonth(), now.GetYear()};
}

// A snapshot of the gadget's properties: the mask works on this copy, and a change to it reaches
// the gadget only where ApplyActionMask writes it back.
CSymbolEntry GadgetEntry(const CSymbolGadget& gadget) {
  CSymbolEntry entry;
  entry.mask = gadget.GetProperty("ActionMask");
  entry.value = gadget.GetProperty("Value");
  entry.actionSymbol = gadget.GetProperty("ActionSymbol");
  entry.autoFuture = gadget.GetIntProperty("AutoFutureSym") != 0;
  entry.hideSymbol = static_cast<int>(gadget.GetIntProperty("HideSymbol"));
  entry.retries = gadget.m_retries;
  return entry;
}

}  // namespace

CFullPageSymbolEntry::CFullPageSymbolEntry(CCorvantiView& view, CCorvantiViewFullpage& face, IFullPageEntryOwner& owner,
                                           IFullPageHost& host, CFullPageGadgetSite& site,
                                           const std::unique_ptr<CFullPage>& page, std::string& pageSymbol,
                                           std::string& dataSymbol, std::string& symbol)
    : m_view(view),
      m_face(face),
      m_owner(owner),
      m_host(host),
      m_site(site),
      m_page(page),
      m_pageSymbol(pageSymbol),
      m_dataSymbol(dataSymbol),
      m_symbol(symbol) {}

// m_entering covers the whole call, as the handlers read it. No path returns between setting and
// clearing it; a return added there would have to clear it, or symbols typed later would not reach
// the quick bar either.
void CFullPageSymbolEntry::EnterSymbol(const std::string& text) {
  m_entering = true;
  if (m_page->IsObjectPage()) {
    if (CGadgetSymbolObj* entry = m_site.FindSymbolObject()) {
      entry->SetText(text);
      entry->m_fresh = 0;
      // 13 is the carriage return, the key that confirms typed text.
      entry->OnChar(13);
    }
  } else if (CSymbolGadget* gadget = m_site.FindSymbolGadget()) {
    gadget->SetValue(text);
    gadget->SetText(text);
    if (CGadgetWindow* window = gadget->GetWindow(); window && window->Exists()) window->Invalidate(true);
    OnSymbolEntered(*gadget);
  }
  m_entering = false;
  m_site.InvalidateView();
}

// Runs the mask on a copy of the object's state and stores the results back. The handlers here
// pass an empty input and no roll, to work the symbol out again from the text the object already
// holds.
std::string CFullPageSymbolEntry::ApplyObjectActionMask(CGadgetSymbolObj& object, const std::string& input, bool roll) {
  CSymbolEntry entry;
  entry.mask = object.m_actionMask;
  entry.value = object.GetText();
  entry.actionSymbol = object.m_actionSymbol;
  entry.autoFuture = object.m_autoFutureSymbol != 0;
  entry.hideSymbol = object.m_hideSymbol;
  const std::string action = ::ApplyActionMask(EEntryForm::kObject, entry, input, roll, nullptr, ExchangeDate());
  if (entry.value != object.GetText()) object.SetText(entry.value);
  object.m_actionSymbol = entry.actionSymbol;
  object.m_autoPageTried = 0;
  // A roll leaves the retry count standing; any other run of the mask starts it again from zero.
  if (!roll) object.m_retries = 0;
  return action;
}

// Writes nothing back and leaves the value out of the copy, so the object's text plays no part in
// the result.
std::string CFullPageSymbolEntry::ExtractObjectMaskedSymbol(const CGadgetSymbolObj& object) const {
  CSymbolEntry entry;
  entry.mask = object.m_actionMask;
  entry.actionSymbol = object.m_actionSymbol;
  entry.autoFuture = object.m_autoFutureSymbol != 0;
  return ::ExtractMaskedSymbol(EEntryForm::kObject, entry, nullptr);
}

std::string CFullPageSymbolEntry::ApplyActionMask(CSymbolGadget& gadget, const std::string& input, bool roll) {
  CSymbolEntry entry = GadgetEntry(gadget);
  gadget.m_autoPage = 0;
  std::string master;
  const std::string masterName = gadget.GetProperty("MasterSymbol");
  // An entry follows a master only if it names one and its HideSymbol is 0. Otherwise, or when no
  // gadget has that name, the mask gets no master.
  CGadgetProperties* masterGadget =
      !masterName.empty() && entry.hideSymbol == 0 ? m_site.FindGadgetByName(masterName) : nullptr;
  if (masterGadget != nullptr) master = masterGadget->GetProperty("ActionSymbol");
  // Null stands for no master. A master that was found but has an empty ActionSymbol is still
  // passed, as a pointer to an empty string, so the mask can tell the two apart.
  const std::string action =
      ::ApplyActionMask(EEntryForm::kGadget, entry, input, roll, masterGadget ? &master : nullptr, ServerFuturesDate());
  // Just the action symbol and the retry count go back to the gadget. A value changed by the mask
  // stays in the copy, whereas the object form sets it as the object's text.
  gadget.SetProperty("ActionSymbol", entry.actionSymbol);
  gadget.m_retries = static_cast<uint16_t>(entry.retries);
  return action;
}

// Uses the same master rule as ApplyActionMask. The two must agree, or the symbol shown and the
// symbol requested could come from different masters.
std::string CFullPageSymbolEntry::ExtractMaskedSymbol(const CSymbolGadget& gadget) const {
  const CSymbolEntry entry = GadgetEntry(gadget);
  const std::string masterName = gadget.GetProperty("MasterSymbol");
  const CGadgetProperties* masterGadget =
      !masterName.empty() && entry.hideSymbol == 0 ? m_site.FindGadgetByName(masterName) : nullptr;
  const std::string master = masterGadget ? masterGadget->GetProperty("ActionSymbol") : std::string();
  return ::ExtractMaskedSymbol(EEntryForm::kGadget, entry, masterGadget ? &master : nullptr);
}

// The view's three strings get the same padded form, so they agree after an entry; the text symbol
// and the tab title get the unpadded one. An action of " abc " becomes "ABC" before it is padded.
void CFullPageSymbolEntry::TakeEntrySymbol(const std::string& action) {
  const std::string symbol = UpperTrimmed(action);
  m_view.SetTextSymbol(symbol);
  const std::string padded = PadSymbol(symbol, true);
  m_pageSymbol = padded;
  m_dataSymbol = padded;
  m_symbol = m_pageSymbol;
  if (m_view.IsSinglePane()) m_view.SetTabTitle(symbol);
}

void CFullPageSymbolEntry::OnObjectSymbolEntered(CGadgetSymbolObj& object) {
  if (m_page->racingKind > 0 && EqualNoCase(object.m_name, "percent")) return;
  if (!m_view.ViewHost().IsConnected()) {
    // The same code may be confirmed again once the connection is up.
    object.m_lastSubmitted.clear();
    GetPromptService().ShowMessage(&m_view, QStringLiteral("Please connect first !"), EPromptIcon::kWarning);
    return;
  }
  auto& list = m_site.CurrentObjects();
  // The host clears what this entry controls before the new symbol is requested, so the clearing
  // cannot fall on the new symbol's data.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &object) m_host.ClearControlled(m_face, i);
  // Entries without a master are worked out first, so an entered one among them has its action
  // symbol ready for TakeEntrySymbol. An entered one with a master is passed over and still has
  // its earlier action symbol at that point; RunSymbolObject applies its mask afterwards.
  for (auto& item : list)
    if (auto* symbol = dynamic_cast<CGadgetSymbolObj*>(item.get()); symbol && symbol->m_masterSymbol.empty())
      ApplyObjectActionMask(*symbol, {}, false);
  TakeEntrySymbol(object.m_actionSymbol);
  RunSymbolObject(object);
  if (m_view.IsLinked() && !m_entering) m_view.ViewHost().SetQuickBarSymbol(UpperTrimmed(object.m_actionSymbol));
}

// Follows OnObjectSymbolEntered with two differences: the connection is checked before the name,
// and an entry named percent is passed over on any page, not just on one with a racingKind above
// 0.
void CFullPageSymbolEntry::OnSymbolEntered(CSymbolGadget& gadget) {
  if (!m_view.ViewHost().IsConnected()) {
    GetPromptService().ShowMessage(&m_view, QStringLiteral("Please connect first !"), EPromptIcon::kWarning);
    return;
  }
  if (EqualNoCase(gadget.GetProperty("Name"), "percent")) return;
  auto& list = m_site.CurrentGadgets();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &gadget) m_host.ClearControlled(m_face, i);
  for (auto& item : list)
    if (auto* symbol = dynamic_cast<CSymbolGadget*>(item.get()); symbol && symbol->GetProperty("MasterSymbol").empty())
      ApplyActionMask(*symbol, {}, false);
  TakeEntrySymbol(gadget.GetProperty("ActionSymbol"));
  RunSymbolGadget(gadget);
  if (m_view.IsLinked() && !m_entering)
    m_view.ViewHost().SetQuickBarSymbol(UpperTrimmed(gadget.GetProperty("ActionSymbol")));
}

// True means a request was made. An object that is not in the current list gives false, as does
// one that is neither a symbol object nor an item object with a '#' code.
bool CFullPageSymbolEntry::RunSymbolObject(CGadgetObj& object) {
  auto& list = m_site.CurrentObjects();
  size_t index = 0;
  while (index < list.size() && list[index].get() != &object) ++index;
  if (index == list.size()) return false;
  if (auto* symbol = dynamic_cast<CGadgetSymbolObj*>(&object)) {
    symbol->m_lastSubmitted.clear();
    // All three must hold to stop here: with autoRun 0 and an empty text, an entry with a master
    // asks for nothing, while one without a master goes on to its mask.
    if (symbol->m_autoRun == 0 && symbol->GetText().empty() && !symbol->m_masterSymbol.empty()) return false;
    ApplyObjectActionMask(*symbol, {}, false);
    const std::string padded = PadSymbol(symbol->m_actionSymbol, false);
    if (padded.empty() || !m_view.ViewHost().IsConnected()) return false;
    // The tag is the list position cut to 16 bits, so reordering the list after this would make it
    // point at another object.
    m_view.RequestSymbol(padded, static_cast<uint16_t>(index), 0);
    return true;
  }
  if (auto* item = dynamic_cast<CGadgetItemObj*>(&object); item && item->m_itemCode.rfind('#', 0) == 0) {
    if (!m_view.ViewHost().IsConnected()) return false;
    // The item's number follows the '#': for "#125" the first character is dropped and 125 is
    // subscribed.
    m_view.SubscribeItemId(ParseInteger(std::string_view(item->m_itemCode).substr(1)), static_cast<uint16_t>(index), 0);
    return true;
  }
  return false;
}

bool CFullPageSymbolEntry::RunSymbolGadget(CGadgetProperties& gadget) {
  auto& list = m_site.CurrentGadgets();
  size_t index = 0;
  while (index < list.size() && list[index].get() != &gadget) ++index;
  if (index == list.size()) return false;
  if (auto* symbol = dynamic_cast<CSymbolGadget*>(&gadget)) {
    // Cleared even when the entry then turns out to have nothing to request.
    symbol->m_waitingForMaster = 0;
    if (symbol->GetIntProperty("AutoRun") == 0 && symbol->GetProperty("Value").empty() &&
        !symbol->GetProperty("MasterSymbol").empty())
      return false;
    ApplyActionMask(*symbol, {}, false);
    const std::string padded = PadSymbol(symbol->GetProperty("ActionSymbol"), false);
    if (padded.empty() || !m_view.ViewHost().IsConnected()) return false;
    m_view.RequestSymbol(padded, static_cast<uint16_t>(index), 0);
    return true;
  }
  const std::string code = gadget.GetProperty("UnifiedType");
  if (gadget.GetKind() == kWindowGadgetItem && code.rfind('#', 0) == 0 && m_view.ViewHost().IsConnected()) {
    m_view.SubscribeItemId(ParseInteger(std::string_view(code).substr(1)), static_cast<uint16_t>(index), 0);
    return true;
  }
  return false;
}

// Uses the action symbols as they stand, without running a mask, so they must have been worked out
// before, as PrepareObjectPage does for objects.
void CFullPageSymbolEntry::SubscribePage() {
  if (!m_view.ViewHost().IsConnected()) return;
  if (m_page->IsObjectPage()) {
    auto& list = m_site.CurrentObjects();
    for (size_t i = 0; i < list.size(); ++i) {
      // A view that follows no symbol shows its default one.
      if (auto* view = AsViewObj(list[i].get()); view && view->m_controlSymbol.empty())
        m_owner.ShowInViewObject(*view, {});
      auto* symbol = dynamic_cast<CGadgetSymbolObj*>(list[i].get());
      if (symbol == nullptr) continue;
      symbol->m_lastSubmitted.clear();
      // Stricter than RunSymbolObject: one of the three is enough to skip the entry here, so an
      // entry with a master is not requested even if it has a text.
      if (symbol->m_autoRun == 0 || symbol->GetText().empty() || !symbol->m_masterSymbol.empty()) continue;
      const std::string padded = PadSymbol(symbol->m_actionSymbol, false);
      if (padded.empty()) continue;
      m_view.RequestSymbol(padded, static_cast<uint16_t>(i), 0);
      // The first requested entry that is not hidden gives the page its symbol, and only while
      // none is set. A symbol already in m_symbol stays.
      if (symbol->m_hideSymbol == 0 && m_pageSymbol.empty()) {
        m_pageSymbol = PadSymbol(ExtractObjectMaskedSymbol(*symbol), false);
        if (m_symbol.empty()) m_symbol = m_pageSymbol;
      }
    }
    return;
  }
  auto& list = m_site.CurrentGadgets();
  for (size_t i = 0; i < list.size(); ++i) {
    auto* symbol = dynamic_cast<CSymbolGadget*>(list[i].get());
    if (symbol == nullptr || symbol->GetIntProperty("AutoRun") == 0 || symbol->GetProperty("Value").empty() ||
        !symbol->GetProperty("MasterSymbol").empty())
      continue;
    symbol->m_waitingForMaster = 0;
    const std::string padded = PadSymbol(symbol->GetProperty("ActionSymbol"), false);
    if (!padded.empty()) m_view.RequestSymbol(padded, static_cast<uint16_t>(i), 0);
  }
}
