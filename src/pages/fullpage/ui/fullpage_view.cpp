/*
 * Holds the full page and passes the work on it to helpers for painting, input, menus, symbol
 * entry, live values and text export. The helpers keep references to the view's page pointer,
 * symbols and flags, so they see a new page as soon as it is in place. Pages from an archive or a
 * file go through InstallPage, which lets go of the old page, prepares the new one and, when
 * connected, starts it through OnOnline. m_bStarted keeps a page from being started twice;
 * OnOffline and InstallPage clear it.
 */
#include "pages/fullpage/ui/fullpage_view.h"

#include <QPainter>

#include <ctime>
#include <utility>

#include "link/client/file_updates.h"
#include "link/client/quote_client.h"
#include "pages/fullpage/gadget_editor.h"
#include "pages/fullpage/page_list_updates.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/symbol_gadget.h"
#include "pages/fullpage/ui/fullpage_edit.h"
#include "pages/fullpage/ui/fullpage_files.h"
#include "pages/fullpage/ui/fullpage_intraday.h"
#include "pages/fullpage/ui/fullpage_menu.h"
#include "pages/fullpage/ui/fullpage_painter.h"
#include "pages/fullpage/ui/fullpage_run_mouse.h"
#include "pages/fullpage/ui/fullpage_symbol_entry.h"
#include "pages/fullpage/ui/fullpage_text_export.h"
#include "pages/fullpage/ui/gadget_dc.h"
#include "pages/fullpage/ui/gadget_window.h"
#include "pages/fullpage/ui/item_gadget_mouse.h"
#include "pages/fullpage/view_objects.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/view/view_host.h"
#include "shell/view/view_archive_block.h"
#include "store/common/exchange_clock.h"
#include "store/common/run_state.h"

CCorvantiViewFullpage::CCorvantiViewFullpage(QWidget* parent, IFullPageHost* host)
    : CCorvantiView(parent),
      m_site(std::make_unique<CFullPageGadgetSite>(*this, static_cast<IFullPageGadgetOwner&>(*this),
                                                   CNullFullPageHost::Or(host), m_page, m_nLanguage, m_bEditMode)),
      m_zoom(m_site->Zoom()),
      m_host(CNullFullPageHost::Or(host)),
      m_page(std::make_unique<CFullPage>()),
      m_nLanguage(GetUiLanguage()) {
  // The order follows what the helpers take by reference: the painter and the input need
  // m_editing, the menu needs m_textExport, the live values need m_dialogs, and the input also
  // needs m_menu and m_runMouse. A helper moved above one it needs would dereference an empty
  // pointer.
  m_editing = std::make_unique<CFullPageEditing>(*this, *m_site, m_page, m_bEditMode);
  m_runMouse = std::make_unique<CFullPageRunMouse>(*this, *m_site, m_page);
  m_files = std::make_unique<CFullPageFiles>(*this, *m_site, m_page, m_nLanguage, m_bEditMode);
  m_textExport = std::make_unique<CFullPageTextExport>(*this, m_page, m_nLanguage);
  m_dialogs = std::make_unique<CFullPageSessionDialogs>(*this, m_page);
  m_menu = std::make_unique<CFullPageMenu>(*this, static_cast<IFullPageMenuOwner&>(*this), *m_site, *m_textExport,
                                           m_page, m_relatedPages, m_bEditMode, m_strPageSymbol, m_strSymbol);
  m_live = std::make_unique<CFullPageLiveValues>(*this, static_cast<IFullPageLiveOwner&>(*this), *m_site, *m_dialogs,
                                                 m_page, m_bEditMode, m_strPageSymbol, m_strSymbol);
  m_painter = std::make_unique<CFullPagePainter>(*this, *m_site, *m_editing, m_page, m_nLanguage, m_bEditMode);
  m_intraday = std::make_unique<CFullPageIntraday>(*this, *this, m_host, m_strPageSymbol, m_strDataSymbol);
  m_entry = std::make_unique<CFullPageSymbolEntry>(*this, *this, static_cast<IFullPageEntryOwner&>(*this), m_host,
                                                   *m_site, m_page, m_strPageSymbol, m_strDataSymbol, m_strSymbol);
  m_input = std::make_unique<CFullPageInput>(*this, static_cast<IFullPageInputOwner&>(*this), *m_site, *m_editing,
                                             *m_menu, *m_runMouse, m_page, m_bEditMode);
  m_site->PutItemMouseFirst();
  RegisterGadgetObjClasses();
  SetPageKind(static_cast<int16_t>(kObjectPageKind));
  m_nViewMode = 0;
  setFocusPolicy(Qt::StrongFocus);
  // Item objects show tips under the mouse without a button held.
  setMouseTracking(true);
}

// Subscriptions are dropped first, while the page is still whole. The gadgets of every layout are
// walked, not just those shown.
CCorvantiViewFullpage::~CCorvantiViewFullpage() {
  UnsubscribePage();
  // The gadgets' windows are children of this widget: they go before it.
  for (auto& list : m_page->gadgets)
    for (auto& gadget : list) {
      gadget->DestroyGadgetWindow();
      gadget->SetOwnerView(nullptr);
    }
}

// ---- the stored forms ----

void CCorvantiViewFullpage::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    WritePageSection(ar, *m_page, m_files->MakeContext({}, nullptr));
    return;
  }
  // The page is read into a new object, so an exception while reading leaves the shown page in
  // place.
  auto page = std::make_unique<CFullPage>();
  ReadPageSection(ar, *page, m_files->MakeContext({}, nullptr));
  InstallPage(std::move(page), {});
}

// Takes ownership of `page` and replaces the shown one. Work that needs the old page, or drops
// pointers into it, comes before the move; the new page's setup comes after. `startSymbol` is used
// for object pages and `workOutSymbols` for gadget pages.
void CCorvantiViewFullpage::InstallPage(std::unique_ptr<CFullPage> page, const std::string& startSymbol,
                                        bool workOutSymbols) {
  // The history and the selection belong to the page being replaced.
  if (m_editing->Editor()) {
    // The editor finishes while its objects still exist and then holds none, as they are destroyed
    // with the old page.
    m_editing->Editor()->EndEditing();
    m_editing->Editor()->SetObjects(nullptr);
  }
  // Edit mode has to be over before the end of this method, as OnOnline returns at once while
  // m_bEditMode is set.
  if (m_bEditMode) OnCommandEditMode();
  UnsubscribePage();
  // Destroys the old gadgets' windows and clears m_bGadgetWindowsMade. Without that, the call with
  // 1 further down would return early and the new gadgets would get no windows.
  HideHelperWindows(0);
  // The site and the menu may point at entries of the old page, and those pointers would dangle
  // after the move.
  m_site->SetEntryObject(nullptr);
  m_site->SetSymbolEntryGadget(nullptr);
  m_menu->ForgetHitGadget();
  m_menu->ForgetContextObject();
  m_page = std::move(page);
  SetPageKind(static_cast<int16_t>(m_page->IsObjectPage() ? kObjectPageKind : kGadgetPageSingle));
  // Without this, OnOnline would take the new page for one already started and not subscribe it.
  m_bStarted = false;
  if (m_page->IsObjectPage()) {
    PrepareObjectPage(startSymbol);
  } else {
    for (auto& list : m_page->gadgets)
      for (auto& gadget : list) {
        gadget->SetOwnerView(m_site.get());
        auto* symbol = dynamic_cast<CSymbolGadget*>(gadget.get());
        if (symbol == nullptr || !workOutSymbols) continue;
        // The value is set first because ApplyActionMask works from it. An empty result leaves the
        // gadget as it was stored.
        const std::string shown = ExtractMaskedSymbol(*symbol);
        if (!shown.empty()) {
          symbol->SetValue(shown);
          ApplyActionMask(*symbol, {}, false);
        }
      }
    if (!m_page->currentSymbol.empty()) m_strSymbol = m_page->currentSymbol;
  }
  BuildRelatedPages();
  HideHelperWindows(1);
  m_files->ReportPictureErrors();
  m_site->InvalidateView();
  // A page installed during a session starts now; otherwise it waits until OnOnline is called.
  if (ViewHost().IsConnected()) OnOnline();
}

void CCorvantiViewFullpage::BuildRelatedPages() {
  const std::string& own = m_page->pageFileName;
  if (own.empty()) return;
  // A copy, so texts read from the file's header do not change the page itself.
  CPageTexts texts = m_page->texts[m_site->CurrentLayout()];
  // The header is read only when the page has neither text. A page with a market but no
  // description ends at the next test.
  if (texts.description.empty() && texts.market.empty())
    if (auto path = ProgramFile(own)) texts = ReadPageHeader(*path, m_nLanguage);
  if (texts.description.empty()) return;
  m_relatedPages = FindRelatedPages(GetProgramFolder(), own, texts.description, m_nLanguage);
}

// Objects of both layouts get their owner and have their symbols worked out, while the start
// symbol goes just to entries of the shown layout with autoPage set.
void CCorvantiViewFullpage::PrepareObjectPage(const std::string& startSymbol) {
  for (int layout : {kLayoutEnglish, kLayoutChinese}) {
    const bool shown = layout == m_site->CurrentLayout();
    for (auto& object : m_page->objects[layout]) {
      object->SetOwner(m_site.get());
      auto* symbol = dynamic_cast<CGadgetSymbolObj*>(object.get());
      if (symbol == nullptr) continue;
      if (m_page->racingKind > 0 && EqualNoCase(symbol->m_name, "percent")) continue;
      // With the start symbol "ABC", such an entry takes "ABC" as its action symbol and gets its
      // text from the mask. ApplyObjectActionMask below then works the action symbol out again
      // from that text.
      if (shown && symbol->m_autoPage != 0 && !startSymbol.empty()) {
        symbol->m_actionSymbol = startSymbol;
        symbol->SetText(ExtractObjectMaskedSymbol(*symbol));
      }
      // When a start symbol is given, an entry without a master skips this: its text was set just
      // above or stays as stored.
      if (!symbol->m_masterSymbol.empty() || startSymbol.empty()) symbol->SetText(ExtractObjectMaskedSymbol(*symbol));
      ApplyObjectActionMask(*symbol, {}, false);
    }
  }
  m_runMouse->Forget();
  m_site->MakeHostedViews();
}

// False means the shown page was left in place: the bytes are read into a separate page, and
// damaged data throws before InstallPage is reached.
bool CCorvantiViewFullpage::LoadObjectPageBytes(const std::string& bytes, const std::string& fileName,
                                                const std::string& startSymbol) {
  auto page = std::make_unique<CFullPage>();
  try {
    CArchive ar(bytes);
    ReadObjectPageFile(ar, *page, m_files->MakeContext(fileName, nullptr));
  } catch (const std::exception&) {
    SetStatusText("Cannot read the full page " + BarePageName(fileName) + ": the file is damaged or not a page.");
    return false;
  }
  InstallPage(std::move(page), startSymbol);
  m_files->CheckPageRevision(fileName, true);
  return true;
}

bool CCorvantiViewFullpage::OpenObjectPage(const std::filesystem::path& file, bool clearSymbol) {
  const std::string name = file.filename().string();
  // The limit is 16 << 20, or 16,777,216 bytes.
  const auto bytes = ReadFileBounded(file, 16u << 20);
  if (!bytes) {
    // The revision check hears of a failed read with false and of an installed page with true.
    m_files->CheckPageRevision(name, false);
    SetStatusText("Cannot open the full page " + name + ".");
    return false;
  }
  // The symbol carries over from the page being replaced, so it must be picked before
  // LoadObjectPageBytes. The first symbol object of the shown layout that is not hidden gives it,
  // even if its symbol is empty. With `clearSymbol`, or without such an object, the start symbol
  // stays empty and the new page works from its own symbols.
  std::string start;
  if (!clearSymbol)
    for (auto& object : m_site->CurrentObjects())
      if (auto* symbol = dynamic_cast<CGadgetSymbolObj*>(object.get()); symbol && symbol->m_hideSymbol == 0) {
        start = symbol->m_actionSymbol;
        break;
      }
  return LoadObjectPageBytes(*bytes, name, start);
}

void CCorvantiViewFullpage::TakeFileName(const std::string& path) {
  const std::string name = BarePageName(path);
  // The length test guards substr, whose start would wrap around for a name shorter than the
  // ending. For "Index.WSP" it starts at 9 - 4 = 5, and ".WSP" matches ".wsp" because case is
  // ignored.
  const auto ends = [&](std::string_view end) {
    return name.size() >= end.size() && EqualNoCase(std::string_view(name).substr(name.size() - end.size()), end);
  };
  // A name with one of these endings is not taken, so the page keeps the file name it had.
  if (name.empty() || ends(".wsp") || ends(".tab")) return;
  m_page->pageFileName = name;
  ClassifyPageName(*m_page, name);
  // Reads the file name from the page, so it must follow the assignment above.
  BuildRelatedPages();
  m_files->CheckTakenFileName(name);
}

// ---- painting ----

QImage CCorvantiViewFullpage::RenderPage() { return m_painter->RenderPage(); }

void CCorvantiViewFullpage::DrawObjectPage(QPainter& painter, const QRect& clip, const QRegion& parts,
                                           const CObjectPageMapping& mapping) {
  m_painter->DrawObjectPage(painter, clip, parts, mapping);
}

void CCorvantiViewFullpage::OnDraw(QPainter& painter) {
  // Covers a page whose windows were not made yet or were taken down; later draws find the flag
  // set and go straight to painting.
  if (!m_bGadgetWindowsMade) HideHelperWindows(1);
  m_painter->Paint(painter);
  CCorvantiView::OnDraw(painter);
}

// Non-zero makes the gadgets' windows and zero destroys them; a call for the state already reached
// does nothing. For an object page the state is recorded, but no gadget is touched.
void CCorvantiViewFullpage::HideHelperWindows(int show) {
  if ((show != 0) == m_bGadgetWindowsMade) return;
  m_bGadgetWindowsMade = show != 0;
  if (m_page->IsObjectPage()) return;
  // A page with two layouts has a rectangle for each. With one layout, slot 0 is used whatever
  // layout is current.
  const CGadgetRect pageRect = m_page->pageRect[m_page->twoLayouts ? m_site->CurrentLayout() : 0];
  for (auto& gadget : m_site->CurrentGadgets()) {
    if (!show) {
      gadget->DestroyGadgetWindow();
      continue;
    }
    // The rectangles and the zoom percent are given before the last step, which sizes the gadget:
    // view mode 0 fits it to the view, other modes apply the zoom.
    gadget->Place(m_site.get(), gadget->GetDesignRect());
    gadget->SetReferenceRect(pageRect);
    gadget->InitProperties();
    gadget->SetZoomPercent(m_page->zoomPercent);
    if (GetViewMode() != 0)
      gadget->ApplyZoom();
    else
      gadget->FitToView();
  }
}

// Subscriptions stay while editing; just the live timers stop. They start again only if m_bStarted
// is set, as OnOnline turns away a session that comes up during editing and leaves the page
// unstarted.
void CCorvantiViewFullpage::SetEditMode(bool on) {
  m_bEditMode = on;
  if (on)
    m_live->StopLiveTimers();
  else if (m_bStarted)
    m_live->StartLiveTimers();
  m_site->InvalidateView();
}

// ---- input ----

// ---- symbol entry ----

CSymbolGadget* CCorvantiViewFullpage::FindSymbolGadget() { return m_site->FindSymbolGadget(); }

// Null for an index past the end, such as a tag kept from a longer list. Only the shown layout is
// looked at.
CGadgetObj* CCorvantiViewFullpage::GetObjectAt(size_t index) const {
  const auto& list = m_page->objects[m_site->CurrentLayout()];
  return index < list.size() ? list[index].get() : nullptr;
}

void CCorvantiViewFullpage::EnterSymbol(const std::string& text) { m_entry->EnterSymbol(text); }

std::string CCorvantiViewFullpage::ApplyObjectActionMask(CGadgetSymbolObj& object, const std::string& input,
                                                         bool roll) {
  return m_entry->ApplyObjectActionMask(object, input, roll);
}

std::string CCorvantiViewFullpage::ExtractObjectMaskedSymbol(const CGadgetSymbolObj& object) const {
  return m_entry->ExtractObjectMaskedSymbol(object);
}

std::string CCorvantiViewFullpage::ApplyActionMask(CSymbolGadget& gadget, const std::string& input, bool roll) {
  return m_entry->ApplyActionMask(gadget, input, roll);
}

std::string CCorvantiViewFullpage::ExtractMaskedSymbol(const CSymbolGadget& gadget) const {
  return m_entry->ExtractMaskedSymbol(gadget);
}

void CCorvantiViewFullpage::OnObjectSymbolEntered(CGadgetSymbolObj& object) { m_entry->OnObjectSymbolEntered(object); }

void CCorvantiViewFullpage::OnSymbolEntered(CSymbolGadget& gadget) { m_entry->OnSymbolEntered(gadget); }

bool CCorvantiViewFullpage::RunSymbolObject(CGadgetObj& object) { return m_entry->RunSymbolObject(object); }

bool CCorvantiViewFullpage::RunSymbolGadget(CGadgetProperties& gadget) { return m_entry->RunSymbolGadget(gadget); }

// ---- data ----

void CCorvantiViewFullpage::OnOnline() {
  // A second call during the same run would subscribe the page twice, so m_bStarted ends it here.
  // While editing, the flag is left unset, which keeps a later call able to start the page.
  if (m_bEditMode || m_bStarted) return;
  m_bStarted = true;
  m_textExport->Resume();
  // The queue is reset before the first request goes out, so updates left from an earlier run do
  // not mix with the new answers.
  ResetDeferredQueue();
  m_live->StartLiveTimers();
  // Raised just for the length of SubscribePage, so the live values can tell this phase from
  // normal running.
  m_live->SetSubscribing(true);
  SubscribePage();
  m_live->SetSubscribing(false);
}

void CCorvantiViewFullpage::OnOffline() {
  // Lets the next OnOnline subscribe the page again. The text export's timer is not touched here
  // and goes on with what the page holds.
  m_bStarted = false;
  m_live->StopLiveTimers();
}

void CCorvantiViewFullpage::SubscribePage() { m_entry->SubscribePage(); }

void CCorvantiViewFullpage::UnsubscribePage() {
  if (ViewHost().IsConnected()) UnsubscribeAll();
}

// Asks for the symbols again without a restart: the timers, the text export and m_bStarted stay as
// they are. Dropping first keeps the entries from being subscribed twice. Without a session
// neither step does anything.
void CCorvantiViewFullpage::ResetDisplay() {
  UnsubscribePage();
  SubscribePage();
}

void CCorvantiViewFullpage::OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) {
  m_host.OnEntryRecord(*this, tag1, tag2, record);
}

void CCorvantiViewFullpage::OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& key, uint16_t fieldId,
                                         int kind, const std::string& value) {
  // The intraday helper is asked first, and a value it claims does not go on to the host.
  if (m_intraday->RouteValue(tag1, tag2, fieldId, kind, value)) return;
  m_host.OnGadgetValue(*this, tag1, tag2, key, fieldId, kind, value);
}

// ---- live data ----

void CCorvantiViewFullpage::OnObjectItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& key, uint16_t fieldId,
                                               int kind, const std::string& value) {
  // OnItemUpdate hands its values to the intraday helper or the host; this entry point leads to
  // the live values instead.
  m_live->OnObjectItemUpdate(tag1, tag2, key, fieldId, kind, value);
}

void CCorvantiViewFullpage::OnItemValue(int index, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                                        const std::string& value) {
  m_live->OnItemValue(index, tag2, symbol, fieldId, kind, value);
}

void CCorvantiViewFullpage::OnObjectRecord(uint32_t tag1, uint16_t tag2, CSymbolRecord* record) {
  m_live->OnObjectRecord(tag1, tag2, record);
}

// This call and the three after it differ in the flag they pass: false for the Unsubscribe pair,
// true for the Clear pair.
void CCorvantiViewFullpage::UnsubscribeObject(CGadgetSymbolObj& symbol) { m_live->ReleaseControlled(symbol, false); }

void CCorvantiViewFullpage::ClearSymbolObject(CGadgetSymbolObj& symbol) { m_live->ReleaseControlled(symbol, true); }

void CCorvantiViewFullpage::UnsubscribeGadget(CSymbolGadget& symbol) { m_live->ReleaseControlled(symbol, false); }

void CCorvantiViewFullpage::ClearSymbolGadget(CSymbolGadget& symbol) { m_live->ReleaseControlled(symbol, true); }

void CCorvantiViewFullpage::UpdateRacingValue(int tag1, int kind, const std::string& value) {
  m_live->UpdateRacingValue(tag1, kind, value);
}

void CCorvantiViewFullpage::FlushDeferredUpdates() { m_live->FlushDeferredUpdates(); }

void CCorvantiViewFullpage::ResetDeferredQueue() { m_live->ResetDeferredQueue(); }

void CCorvantiViewFullpage::PageHistoryLists(bool pageUp) { m_live->PageHistoryLists(pageUp); }

void CCorvantiViewFullpage::OnHistoryData(uint16_t tag1, uint16_t tag2, CPriceSeries* series) {
  m_live->OnHistoryData(tag1, tag2, series);
}

// ---- the run menu's item ----

CGadgetProperties* CCorvantiViewFullpage::HitGadget(int x, int y) { return m_menu->HitGadget(x, y); }

void CCorvantiViewFullpage::ShowItemContextMenu(CGadgetProperties& gadget, const std::string& symbolText,
                                                CGadgetPoint viewPoint) {
  m_menu->ShowItemContextMenu(gadget, symbolText, viewPoint);
}
