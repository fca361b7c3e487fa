/*
 * Turns the records of symbol entries into subscriptions and brings the values that come back to
 * their gadgets. A subscription's first tag is the gadget's index in the shown list, so a reply
 * finds its gadget by position; the second tag sets history and data symbol answers apart from
 * plain values. Incoming values pass m_updates, which may hold them until the flush timer applies
 * them. Object pages and window-gadget pages keep separate lists and have parallel methods, but
 * share the racing state and the value history.
 */
#include "pages/fullpage/ui/fullpage_live_values.h"

#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "history/racing/racing_data.h"
#include "history/series/price_series.h"
#include "pages/fullpage/item_gadget.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/symbol_gadget.h"
#include "pages/fullpage/ui/fullpage_gadget_site.h"
#include "pages/fullpage/ui/fullpage_session_dialogs.h"
#include "pages/fullpage/view_objects.h"
#include "pages/monitor/detail_ticks.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/trim.h"
#include "shell/text_helpers.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/frame/frame_page_host.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/view_host.h"
#include "store/common/run_state.h"
#include "store/symbols/symbol_record.h"

namespace {

constexpr uint16_t kTransactionsTag = 9876;
// Second tag of everything that belongs to an item's history: the symbol lookup, the history
// request, and the old entries paged back into a gadget. Values under this tag are shown but not
// appended to a history list again.
constexpr uint16_t kHistoryTag2 = 2;
constexpr int kFlushMs = 1000;
constexpr int kRacingMs = 3000;
// Window gadgets keep this fixed number of entries, while item objects bring their own
// m_historyCount.
constexpr int kGadgetHistoryEntries = 10;
constexpr int kIdsNotYours = 10360;
constexpr int kIdsNotFound = 10361;
constexpr int kIdsNotAvailable = 10362;

// The static's initialiser runs once, at the first call, so later calls cost next to nothing.
// ShowRecordMessage calls this before it loads a text, and that order is needed for the three
// strings to be found.
void RegisterFullPageLiveStrings() {
  static const bool done = [] {
    static const CResString texts[] = {
        {kIdsNotYours, "Item %s is not available to you.",
         "\xB1\x7A\xA8\x53\xA6\xB3\xC5\x76\xAD\xAD\xA8\xCF\xA5\xCE %s",
         "\xC4\xFA\xC3\xBB\xD3\xD0\xC8\xA8\xCF\xDE\xCA\xB9\xD3\xC3 %s"},
        {kIdsNotFound, "Item %s is not found.", nullptr, nullptr},
        {kIdsNotAvailable, "Item %s is not available.", "\xA5\x4E\xB8\xB9 %s \xA4\xA3\xA6\x73\xA6\x62.",
         "\xB4\xFA\xBA\xC5 %s \xB2\xBB\xB4\xE6\xD4\xDA."},
    };
    RegisterMissingStrings(texts);
    return true;
  }();
  (void)done;
}

bool LiveLoggedIn() { return GetRunTimeState().dataManagersReady; }

// The number after an item code's first character.
long CodeNumber(const std::string& code) {
  // "+25" gives 25; a code of one character gives 0 without any text being parsed.
  return code.size() > 1 ? GadgetTextToLong(std::string_view(code).substr(1)) : 0;
}

// "D" and a number from the third character on: the racing slot 0..55, or -1.
int RacingSlotOf(const std::string& code) {
  // "+D210" gives slot 0 and "+D265" slot 55, while "+D266" gives -1. The first character is not
  // looked at.
  if (code.size() <= 3 || code[1] != 'D') return -1;
  const long n = GadgetTextToLong(std::string_view(code).substr(2));
  return n >= 210 && n <= 265 ? static_cast<int>(n - 210) : -1;
}

std::string LowerPageName(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The watcher a view hands to the racing tables, as its own subscriptions
// make it.
std::unique_ptr<CCorvantiViewWatcher> ViewWatcher(CCorvantiView& view, uint16_t tag1, uint16_t tag2) {
  return std::make_unique<CCorvantiViewWatcher>(view.GetDataClientId(), &view, tag1, tag2);
}

}  // namespace

// The page, the edit mode and both symbols are held as references, so a page swapped in the view
// is seen here at once. Pointers to objects or gadgets must therefore not be kept across the
// opening of a page.
CFullPageLiveValues::CFullPageLiveValues(CCorvantiView& view, IFullPageLiveOwner& owner, CFullPageGadgetSite& site,
                                         CFullPageSessionDialogs& dialogs, const std::unique_ptr<CFullPage>& page,
                                         const bool& editMode, std::string& pageSymbol, std::string& symbol)
    : m_view(view),
      m_owner(owner),
      m_site(site),
      m_dialogs(dialogs),
      m_page(page),
      m_editMode(editMode),
      m_pageSymbol(pageSymbol),
      m_symbol(symbol) {}

// Deleting a QTimer takes it off its parent's child list, and deleting null does nothing if the
// timers were never started. This object has to go before the view deletes its children, or the
// two pointers would dangle.
CFullPageLiveValues::~CFullPageLiveValues() {
  // The timers are the view's children and call here: they go first.
  delete m_flushTimer;
  delete m_racingTimer;
}

bool CFullPageLiveValues::IsConnected() const { return m_view.ViewHost().IsConnected(); }

// Tags are positions in this list, so an index means the same object only as long as the page and
// the language's layout stay the same.
CGadgetObjList& CFullPageLiveValues::CurrentObjects() {
  return m_page->objects[LayoutOfLanguage(m_site.GetLanguage())];
}

CWindowGadgetList& CFullPageLiveValues::CurrentGadgets() { return m_page->ShownGadgets(m_site.GetLanguage()); }

// ---- values ----

void CFullPageLiveValues::HandleItemValue(uint16_t tag1, uint16_t tag2, const std::string& key, uint16_t fieldId,
                                          int kind, const std::string& value) {
  // The odd-lot and auction dialogs take their own tags.
  if ((tag1 == CFullPageSessionDialogs::kOddLotTag && tag2 == CFullPageSessionDialogs::kOddLotTag) ||
      (tag1 == CFullPageSessionDialogs::kAuctionTag && tag2 == CFullPageSessionDialogs::kAuctionTag)) {
    // Both tags are equal here, so the first alone tells the dialogs which of them the value is
    // for.
    m_dialogs.RouteValue(tag1, fieldId, kind, value);
    return;
  }
  // The intraday sheet's values (tags 9876 and 48879) were taken by
  // OnItemUpdate before they came here.
  const CLiveValue live{tag1, tag2, key, fieldId, kind, value};
  // A value that is not admitted is not applied now; those due later come out through
  // FlushDeferredUpdates.
  if (!m_updates.Admit(live)) return;
  ApplyLiveValue(live);
}

// Direct and deferred values both end here, so they are treated alike. The page kind is read when
// the value is applied, not when it arrived.
void CFullPageLiveValues::ApplyLiveValue(const CLiveValue& v) {
  if (m_page->IsObjectPage())
    OnObjectItemUpdate(v.tag1, v.tag2, v.key, v.fieldId, v.kind, v.value);
  else
    OnItemValue(v.tag1, v.tag2, v.key, v.fieldId, v.kind, v.value);
}

void CFullPageLiveValues::FlushDeferredUpdates() {
  // Taken out under the update lock, applied after leaving it.
  for (const CLiveValue& v : m_updates.TakeDue()) ApplyLiveValue(v);
}

void CFullPageLiveValues::StartLiveTimers() {
  // The two timers are made together, so one null test covers both. A second call makes no new
  // ones and only starts their intervals afresh.
  if (m_flushTimer == nullptr) {
    m_flushTimer = new QTimer(&m_view);
    QObject::connect(m_flushTimer, &QTimer::timeout, &m_view, [this] { FlushDeferredUpdates(); });
    m_racingTimer = new QTimer(&m_view);
    QObject::connect(m_racingTimer, &QTimer::timeout, &m_view, [this] { RacingHighlights(); });
  }
  m_flushTimer->start(kFlushMs);
  m_racingTimer->start(kRacingMs);
}

void CFullPageLiveValues::StopLiveTimers() {
  if (m_flushTimer != nullptr) m_flushTimer->stop();
  if (m_racingTimer != nullptr) m_racingTimer->stop();
}

void CFullPageLiveValues::OnObjectItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& key, uint16_t fieldId,
                                             int kind, const std::string& value) {
  (void)fieldId;
  CGadgetObj* object = m_owner.GetObjectAt(tag1);
  if (object == nullptr) {
    // The warrant list of a warrant page goes to its linked monitor.
    const CLinkedViews& links = m_view.GetLinkedViews();
    // m_listItemTag is set in OnObjectRecord to the number of objects, one past the last index,
    // which is why no object answers to it. 0 means that no warrant list has been asked for.
    if (links.monitor != nullptr && tag1 != kTransactionsTag && tag1 == m_listItemTag && m_listItemTag != 0) {
      std::vector<std::string> symbols;
      std::string word;
      // The added blank closes the last word. "700,5 <9" gives 700, 5 and 9, since an empty word
      // between two separators is skipped.
      for (char c : value + " ") {
        if (c == ' ' || c == ',' || c == '<' || c == '=') {
          if (!word.empty()) symbols.push_back(word);
          word.clear();
        } else {
          word += c;
        }
      }
      if (!symbols.empty())
        CCorvantiFrame::PageHostOf(links.monitor).PageViews().MonitorLoadSymbols(links.monitor, symbols, 0);
    }
    return;
  }
  // This has to come before SetText: the texts the racing pair looks up are then still those shown
  // before this value.
  if (m_page->racingKind == 2) UpdateRacingValue(tag1, kind, value);
  // For a list tag2 is a row number, and row 2 would look like the history tag, so lists must be
  // handled before the tests on tag2 below.
  if (object->GetKind() == kGadgetKindList) {
    // tag2 is the entry of the list's item list.
    static_cast<CGadgetListObj*>(object)->SetRowText(tag2, value);
    return;
  }
  auto* item = dynamic_cast<CGadgetItemObj*>(object);
  // Only plain values are recorded. An entry paged back by PageHistoryLists comes in under the
  // history tag and would otherwise be appended to the very list it was read from. Values are
  // added only to a list that is already there.
  if (item != nullptr && item->m_requestHistory != 0 && kind == 2 && tag2 != kHistoryTag2) {
    const std::string historyKey = CValueHistory::KeyOf(key, tag1);
    if (m_valueHistory.Find(historyKey) != nullptr) {
      // The count is clamped before the cast to size_t: 0 or -5 gives 1, where an unclamped
      // negative count would become a huge size.
      m_valueHistory.Append(
          historyKey, value,
          static_cast<size_t>(std::clamp<int32_t>(item->m_historyCount, 1, CValueHistory::kMaxEntries)));
      // The offset counts back from the newest entry, so a new value puts the item at the newest
      // again.
      item->m_historyOffset = 0;
    }
  }
  object->SetText(value);
  // A paged entry is old data and does not flash.
  if (item != nullptr && tag2 != kHistoryTag2) item->SetFlashing(true);
  object->Invalidate();
  if (item == nullptr) return;
  m_racing.SetSlot(RacingSlotOf(item->m_itemCode), GadgetTextToDouble(value));
  PassReferencePrice(*item, key, value);
  if (!item->m_label.empty()) ShowLabelSum(*item);
}

// Items that share a label are the addends, and the first item whose name is that label shows
// their sum: two items labelled T with the texts 10 and 25 feed the item named T. The total is set
// directly instead of through OnObjectItemUpdate, so it starts no further sum. Without an item of
// that name nothing is shown.
void CFullPageLiveValues::ShowLabelSum(const CGadgetObj& changed) {
  std::vector<std::string> shown;
  CGadgetItemObj* target = nullptr;
  for (auto& object : CurrentObjects()) {
    auto* item = dynamic_cast<CGadgetItemObj*>(object.get());
    if (item == nullptr) continue;
    if (GadgetEqualNoCase(item->m_label, changed.m_label)) shown.push_back(item->GetText());
    if (target == nullptr && GadgetEqualNoCase(item->m_name, changed.m_label)) target = item;
  }
  if (target == nullptr) return;
  target->SetText(std::to_string(SumShownValues(shown)));
  target->SetFlashing(true);
  target->Invalidate();
}

void CFullPageLiveValues::PaintGadgetNow(CGadgetProperties& gadget) {
  m_site.InvalidateDeviceRect(gadget.GetDeviceRect());
}

void CFullPageLiveValues::OnItemValue(int index, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                                      const std::string& value) {
  (void)fieldId;
  auto& list = CurrentGadgets();
  CItemGadget* gadget = index >= 0 && static_cast<size_t>(index) < list.size()
                            ? dynamic_cast<CItemGadget*>(list[static_cast<size_t>(index)].get())
                            : nullptr;
  // Compute ids from 1000 up mark total gadgets, which ShowComputedTotal fills, so a value from
  // outside must not overwrite them. Second tag 1 belongs to the data symbol and has no gadget
  // here.
  if (gadget == nullptr || tag2 == 1 || gadget->m_computeId >= 1000) return;
  std::string historyKey;
  if (m_page->racingKind == 3) {
    if (tag2 == kHistoryTag2) {
      historyKey = CValueHistory::KeyOf(symbol, index);
    } else {
      // The key of a live value is built from the number in the symbol's last four characters:
      // "AB0312" gives 312. A history entry already carries the symbol its key was made of, so it
      // takes the branch above.
      const long number = symbol.size() >= 4 ? GadgetTextToLong(std::string_view(symbol).substr(symbol.size() - 4))
                                             : GadgetTextToLong(symbol);
      historyKey = CValueHistory::RacingKeyOf(RacingKeyOf(number).value_or(std::string()), index);
    }
    // The search starts at the second character, so "1SUB" stops the list, while a value that
    // merely begins with SUB does not.
    if (value.find("SUB", 1) != std::string::npos) {
      m_valueHistory.Stop(historyKey);
    } else if (tag2 != kHistoryTag2) {
      m_valueHistory.Append(historyKey, value, kGadgetHistoryEntries);
    }
  }
  if (!gadget->m_colorIndicators.empty()) {
    if (kind == 0) {
      m_racing.Hold(index);
    } else if (kind == 2) {
      // The reference is the value before this one. The gadget's own Value still holds it, because
      // SetValue is called only at the end of this method; that order must stay.
      double reference = GadgetTextToDouble(gadget->GetProperty("Value"));
      if (m_page->racingKind == 3)
        if (const auto* list = m_valueHistory.Find(historyKey)) {
          // The new value has already been appended, hence the 2: with 5 entries and offset 0 this
          // gives index 3, the entry before the newest. With a single entry it gives -1, and the
          // value becomes its own reference, a change of 0.
          const long at = static_cast<long>(list->size()) - m_historyOffset - 2;
          reference = at >= 0 ? GadgetTextToDouble((*list)[static_cast<size_t>(at)]) : GadgetTextToDouble(value);
        }
      // A reference of practically zero is left out because the change is divided by it. From 200
      // to 190 the change is -5 percent.
      if (reference < -0.00001 || reference > 0.00001) {
        const float change = static_cast<float>((GadgetTextToDouble(value) - reference) / reference * 100);
        const double size = std::fabs(change);
        CGadgetProperties* chosen = nullptr;
        long chosenThreshold = 0;
        if (change < 0) {
          bool first = true;
          for (const auto& name : gadget->m_colorIndicators) {
            CGadgetProperties* colour = m_site.FindGadgetByName(name);
            if (colour == nullptr) {
              first = false;
              continue;
            }
            const long threshold = GadgetTextToLong(colour->GetProperty("Value"));
            // Only the first listed name can set the threshold. If it finds no gadget, the later
            // names do not take its place.
            if (first) m_racing.SetThreshold(static_cast<double>(threshold));
            first = false;
            // The highest threshold strictly below the fall wins: with 3, 5 and 8 a fall of 6
            // percent takes 5, and a fall of exactly 3 takes none. Of two equal thresholds the
            // earlier one stays.
            if (static_cast<double>(threshold) < size && (chosen == nullptr || threshold > chosenThreshold)) {
              chosen = colour;
              chosenThreshold = threshold;
            }
          }
        }
        // The lookup reads other gadgets by index and gives nothing for an index outside the list.
        // It runs before SetValue, so this gadget still shows its earlier value to it.
        m_racing.TakeChange(index, size, chosen != nullptr, [&list](int at) -> std::optional<double> {
          if (at < 0 || static_cast<size_t>(at) >= list.size()) return std::nullopt;
          return GadgetTextToDouble(list[static_cast<size_t>(at)]->GetProperty("Value"));
        });
        gadget->SetIndicator(chosen);
      }
    } else {
      gadget->SetIndicator(nullptr);
    }
  }
  // The mark lasts until the next run of RacingHighlights, which clears it and paints the gadget
  // again.
  gadget->m_updated = 1;
  gadget->SetValue(value);
  PaintGadgetNow(*gadget);
  if (gadget->m_computeId >= 1 && gadget->m_computeId <= 999) ShowComputedTotal(*gadget);
}

// Addends have ids 1 to 999 and their total the same id plus 1000: id 7 is summed into 1007. The
// ranges do not meet, so a total is never an addend itself, and setting it directly starts no
// second round.
void CFullPageLiveValues::ShowComputedTotal(CItemGadget& changed) {
  std::vector<std::string> shown;
  CItemGadget* target = nullptr;
  for (auto& entry : CurrentGadgets()) {
    auto* item = dynamic_cast<CItemGadget*>(entry.get());
    if (item == nullptr) continue;
    if (item->m_computeId == changed.m_computeId) shown.push_back(item->GetProperty("Value"));
    // The last of the group's total gadgets shows the sum.
    if (item->m_computeId == changed.m_computeId + 1000) target = item;
  }
  if (target == nullptr) return;
  target->SetValue(std::to_string(SumShownValues(shown)));
  PaintGadgetNow(*target);
}

// ---- racing ----

void CFullPageLiveValues::UpdateRacingValue(int tag1, int kind, const std::string& value) {
  // The racing state gets a lookup instead of the list, so it can read the number an object shows
  // without knowing the page. An index without an object gives nullopt rather than 0, which could
  // be a real value.
  m_racing.TakePair(tag1, kind, value, [this](int at) -> std::optional<double> {
    const CGadgetObj* object = m_owner.GetObjectAt(static_cast<size_t>(at));
    if (object == nullptr) return std::nullopt;
    return GadgetTextToDouble(object->GetText());
  });
}

// Runs on the racing timer. On window-gadget pages it ends the update marks of the last interval,
// and on object pages it sets or ends the flashing by the page's racing kind. In edit mode nothing
// is touched.
void CFullPageLiveValues::RacingHighlights() {
  if (m_editMode) return;
  const int kind = m_page->racingKind;
  if (!m_page->IsObjectPage()) {
    auto& list = CurrentGadgets();
    for (size_t i = 0; i < list.size(); ++i) {
      auto* item = dynamic_cast<CItemGadget*>(list[i].get());
      if (item == nullptr) continue;
      if (item->m_updated != 0) {
        item->m_updated = 0;
        PaintGadgetNow(*item);
      }
      if (kind != 5) continue;
      // The loop has just cleared the update mark, so it is set again at each run; the best gadget
      // stays marked for as long as it leads and is above the threshold, and no longer.
      if (m_racing.IsAbove(static_cast<int>(i)) && static_cast<int>(i) == m_racing.BestIndex()) {
        item->SetProperty("UpDateBgColor", "16711680");
        item->m_updated = 1;
        PaintGadgetNow(*item);
      }
    }
    return;
  }
  auto& list = CurrentObjects();
  for (size_t i = 0; i < list.size(); ++i) {
    auto* item = dynamic_cast<CGadgetItemObj*>(list[i].get());
    if (item == nullptr) continue;
    if (kind == 1 || kind == 4) {
      // These kinds look the item up by the racing slot in its code, while kind 2 below goes by
      // the object's position in the list.
      item->SetFlashing(m_racing.IsSlotAbove(RacingSlotOf(item->m_itemCode)));
      item->Invalidate();
    } else if (kind == 2) {
      if (m_racing.IsAbove(static_cast<int>(i))) {
        item->SetFlashColors(static_cast<int>(i) == m_racing.BestIndex() ? 0x0000C8 : 0x00C8C8, 0xFF0000);
        item->SetFlashing(true);
      } else {
        item->SetFlashColors(item->m_clrBackground, 0x0000FF);
        item->SetFlashing(false);
      }
      // On the other pages a flash started by a new value simply ends at the next run.
      item->Invalidate();
    } else if (item->m_flashing != 0) {
      item->SetFlashing(false);
      item->Invalidate();
    }
  }
}

// ---- records ----

void CFullPageLiveValues::HandleRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) {
  m_updates.RequestReset();
  if (m_page->IsObjectPage())
    OnObjectRecord(tag1, tag2, record);
  else
    OnGadgetRecord(tag1, tag2, record);
}

void CFullPageLiveValues::ShowRecordMessage(int stringId, const std::string& code) {
  RegisterFullPageLiveStrings();
  std::string text = LoadResString(stringId);
  // The code is put in by replacement instead of by a format call, so a percent sign in it does no
  // harm. A text without %s is shown unchanged.
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, code);
  m_view.PostMarqueeNews('E', text, 2);
  m_view.SetStatusText(text);
}

void CFullPageLiveValues::BeginReceiving() {
  // The test on IsReceiving lets a loop over many items call this for each of them while the
  // progress is begun once. Where the top window is not a CMainFrame the cast gives null and no
  // progress is shown.
  if (auto* frame = qobject_cast<CMainFrame*>(m_view.window()); frame && !frame->IsReceiving())
    frame->BeginReceiving(&m_view);
}

void CFullPageLiveValues::EndReceiving() {
  if (auto* frame = qobject_cast<CMainFrame*>(m_view.window())) frame->EndReceiving(&m_view);
}

void CFullPageLiveValues::StepReceiving() {
  if (auto* frame = qobject_cast<CMainFrame*>(m_view.window())) frame->StepProgress();
}

void CFullPageLiveValues::NotArbitrary(const std::string& name, const std::string& padded) {
  if (name.find("NOTARBSYM") == std::string::npos) return;
  // Called before RequestSymbol, so that a code without a complete record is in the directory by
  // the time it is asked for. Only entries with NOTARBSYM somewhere in their name take part.
  if (CSymbolDirectory* directory = GetSymbolDirectory(); directory && directory->HasCompleteRecord(padded) == 0)
    directory->Add(padded);
}

namespace {

// The second tag is what makes OnHistoryData file the reply as an item's list instead of passing
// it to the intraday sheet. The period ends at the server's time, not at the local clock's.
CViewHistoryRequest ItemHistoryRequest(const std::string& code, int32_t count, uint16_t tag1) {
  CViewHistoryRequest request;
  request.symbol = code;
  request.periodType = 21;
  request.periodValue = 18;
  request.start = CTimeKey(2000, 1, 1, 1, 1, 1);
  request.end = GetServerClock().serverTime;
  request.count = count;
  request.extraText = "OHLCVTI";
  request.recordFlag = 1;
  request.tag1 = tag1;
  request.tag2 = kHistoryTag2;
  return request;
}

}  // namespace

// A run of stars in the item's history symbol is a place for the number in the entry's code:
// "HS**X" with the code "AB7" gives "HS07X". The answer comes back as a record under the history
// tag, and only then is the history itself requested.
void CFullPageLiveValues::RequestItemHistory(CGadgetItemObj& item, size_t index, const std::string& action) {
  std::string history = item.m_historySymbol;
  const size_t star = history.find('*');
  // A text that begins with a star is not treated as a pattern and is sent as it stands.
  if (star != std::string::npos && star > 0) {
    size_t run = 0;
    while (star + run < history.size() && history[star + run] == '*') ++run;
    const size_t digit = action.find_first_of("0123456789");
    // Without a digit in the code the pattern cannot be filled, so no request goes out and no
    // progress is begun.
    if (digit == std::string::npos) return;
    size_t end = digit;
    while (end < action.size() && action[end] >= '0' && action[end] <= '9') ++end;
    std::string number = action.substr(digit, end - digit);
    // Leading zeros go first, so that the padding depends on the run alone: "0045" becomes "45".
    // The minimum keeps one digit, so "000" becomes "0" and not an empty text.
    number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
    if (number.size() < run) number.insert(0, run - number.size(), '0');
    // Digits beyond the run go on over the characters after it, never past
    // the end of the text.
    for (size_t k = 0; k < number.size() && star + k < history.size(); ++k) history[star + k] = number[k];
  }
  BeginReceiving();
  m_view.RequestSymbol(PadSymbol(history, false), static_cast<uint16_t>(index), kHistoryTag2);
}

// The first character of the item code picks the source, and an unknown one subscribes nothing.
// UnsubscribeItemCode has to undo each case with the same numbers and tags, so a change in one
// switch needs its match in the other.
void CFullPageLiveValues::SubscribeItemObject(CGadgetItemObj& item, size_t index, const std::string& padded,
                                              CSymbolRecord* record) {
  const std::string& code = item.m_itemCode;
  if (code.empty() || record == nullptr) return;
  const uint16_t tag1 = static_cast<uint16_t>(index);
  const int racing = m_page->racingKind;
  const long n = CodeNumber(code);
  switch (code[0]) {
    // A "#" number is an item id by itself, while "+" counts from the record's own id: with a
    // record id of 1000, "#5" asks for 5 and "+5" for 1005.
    case '#': m_view.SubscribeItemId(static_cast<int32_t>(n), tag1, 0); break;
    case '+':
      if (racing == 2) {
        if (CHorsePairData* pairs = GetHorsePairData())
          pairs->Watch(record->GetCode(), static_cast<int>(n), ViewWatcher(m_view, tag1, 0));
      } else if (code.size() > 1 && code[1] == 'D') {
        // Kind 1 pages use race table 0 and kind 4 pages table 1. On other pages that reach this
        // branch a "+D" code has no table and is not watched.
        const int which = racing == 1 ? 0 : racing == 4 ? 1 : -1;
        const long d = GadgetTextToLong(std::string_view(code).substr(2));
        if (CHorseRaceData* race = which >= 0 ? GetHorseRaceData(which) : nullptr)
          race->Watch(record->GetCode(), static_cast<int>(d), ViewWatcher(m_view, tag1, 0));
      } else {
        m_view.SubscribeItemId(record->GetItemId() + static_cast<int32_t>(n), tag1, 0);
      }
      break;
    case 'H':
      if (CHorseOddsData* odds = GetHorseOddsData())
        odds->Watch(record->GetCode(), static_cast<int>(n), ViewWatcher(m_view, tag1, 0));
      break;
    case 'L':
    case 'P': m_view.SubscribeItem(padded, n == 254 ? 133 : static_cast<int>(n), tag1, 0); break;
    case 'O':
      if (CHorseShareTable* shares = GetHorseShareTable())
        shares->StartWatching(record->GetCode(), static_cast<int>(n), ViewWatcher(m_view, tag1, 0));
      break;
    default: break;
  }
}

void CFullPageLiveValues::UnsubscribeItemCode(const std::string& code, size_t index, const std::string& padded) {
  if (code.empty() || !IsConnected()) return;
  const uint16_t tag1 = static_cast<uint16_t>(index);
  const long n = CodeNumber(code);
  CSymbolRecord* record = m_view.FindSymbol(padded);
  // When the record can no longer be found, the padded symbol stands in for its code, so the
  // racing tables can still be told to stop.
  const std::string recordCode = record ? record->GetCode() : padded;
  // The watcher handed over at subscription is not kept here, so a new one is made with the same
  // client, view and tags to name it.
  const auto watcher = ViewWatcher(m_view, tag1, 0);
  const int racing = m_page->racingKind;
  switch (code[0]) {
    case '#': m_view.UnsubscribeItemId(static_cast<int32_t>(n), tag1, 0); break;
    case '+':
      if (racing == 2) {
        if (CHorsePairData* pairs = GetHorsePairData()) pairs->Unwatch(recordCode, static_cast<int>(n), *watcher);
      } else if (code.size() > 1 && code[1] == 'D') {
        const int which = racing == 1 ? 0 : racing == 4 ? 1 : -1;
        const long d = GadgetTextToLong(std::string_view(code).substr(2));
        if (CHorseRaceData* race = which >= 0 ? GetHorseRaceData(which) : nullptr)
          race->Unwatch(recordCode, static_cast<int>(d), *watcher);
      } else if (record != nullptr) {
        // Without a record there is no item id to name.
        m_view.UnsubscribeItemId(record->GetItemId() + static_cast<int32_t>(n), tag1, 0);
      }
      break;
    case 'H':
      if (CHorseOddsData* odds = GetHorseOddsData()) odds->Unwatch(recordCode, static_cast<int>(n), *watcher);
      break;
    case 'L':
    case 'P': m_view.UnsubscribeItem(padded, n == 254 ? 133 : static_cast<int>(n), tag1, 0); break;
    case 'O':
      if (CHorseShareTable* shares = GetHorseShareTable())
        shares->StopWatching(recordCode, static_cast<int>(n), *watcher);
      break;
    default: break;
  }
}

void CFullPageLiveValues::SubscribeItemGadget(CGadgetProperties& item, size_t index, const std::string& padded,
                                              CSymbolRecord* record) {
  // SubscribeItemObject reads nothing but the item code, so a bare object is enough. The probe
  // ends with this call, so that method must not keep a reference to it.
  CGadgetItemObj probe;
  probe.m_itemCode = item.GetProperty("UnifiedType");
  // Window gadgets and item objects share the binding by item code.
  SubscribeItemObject(probe, index, padded, record);
}

// Handles the answer to a symbol entry's request. Stale answers are dropped, a refused code is
// retried or reported, the page may be changed to the one the record names, and an entry still
// waiting for its master stops there. What is left walks the object list and binds what the entry
// controls.
void CFullPageLiveValues::OnObjectRecord(uint32_t tag1, uint16_t tag2, CSymbolRecord* record) {
  const size_t at = tag1 & 0xFFFF;
  const bool warrant = m_view.GetLinkedViews().fullPage == &m_view;
  if (tag2 == kHistoryTag2) {
    if (record == nullptr || record->IsComplete() == 0) return;
    auto* item = dynamic_cast<CGadgetItemObj*>(m_owner.GetObjectAt(at));
    if (item == nullptr) return;
    m_view.RequestHistory(ItemHistoryRequest(record->GetCode(), item->m_historyCount, static_cast<uint16_t>(at)));
    // OnHistoryData counts the replies against this number to know when the progress is complete.
    ++m_historyRequests;
    return;
  }
  if (tag2 == 1) return;  // the data symbol feeds the intraday sheet, which this page does not show
  auto* symbol = dynamic_cast<CGadgetSymbolObj*>(m_owner.GetObjectAt(at));
  if (symbol == nullptr) return;
  if (record == nullptr) {
    m_owner.RunSymbolObject(*symbol);
    return;
  }
  // A copy is needed: the action mask may change the entry's symbol below, while the later steps
  // still work with the code this answer is for.
  const std::string action = symbol->m_actionSymbol;
  if (!GadgetEqualNoCase(PadSymbol(action, true), record->GetCode())) return;  // an answer for an older symbol
  const std::string code = CViewDataClient::TrimUpperCopy(record->GetCode());
  const bool complete = record->IsComplete() != 0;
  if (!complete) {
    EndReceiving();
    int message = 0;
    const int status = record->GetErrorReason();
    if (status == 1) {
      message = kIdsNotYours;
    } else if (status == 2 && symbol->m_autoFutureSymbol != 0) {
      ++symbol->m_retries;
      // With m_repeat at 3 the first and second refusal move on to another code, and the third
      // gives up.
      if (symbol->m_retries < symbol->m_repeat) {
        // The count is saved across the call and put back, so that applying the mask cannot start
        // it afresh and keep the retries going without end.
        const uint16_t retries = symbol->m_retries;
        m_owner.ApplyObjectActionMask(*symbol, action, true);
        symbol->m_retries = retries;
        const std::string padded = PadSymbol(symbol->m_actionSymbol, false);
        if (!padded.empty()) {
          NotArbitrary(symbol->m_name, padded);
          m_view.RequestSymbol(padded, static_cast<uint16_t>(at), 0);
        }
        return;
      }
      // An entry that has a master gives up without a message.
      if (!symbol->m_masterSymbol.empty()) return;
      message = kIdsNotAvailable;
    } else if (status == 2) {
      // m_autoPageTried limits this to one attempt, so a second refusal ends in the message below.
      if ((symbol->m_autoPage != 0 || warrant) && symbol->m_autoPageTried == 0) {
        const std::string shown(TrimRight(m_owner.ExtractObjectMaskedSymbol(*symbol)));
        if (shown.empty()) return;
        const std::string padded = PadSymbol(shown, true);
        m_pageSymbol = padded;
        m_symbol = padded;
        m_view.SetTextSymbol(shown);
        // The entry already acts on this code, so a new request would only bring the same refusal.
        if (padded == symbol->m_actionSymbol) return;
        // This has to come before the new symbol is set, because the release works out what to
        // unsubscribe from m_actionSymbol. The texts stay on the page, as `clear` is false.
        ReleaseControlled(*symbol, false);
        symbol->m_actionSymbol = padded;
        symbol->m_autoPageTried = 1;
        NotArbitrary(symbol->m_name, padded);
        m_view.RequestSymbol(padded, static_cast<uint16_t>(at), 0);
        return;
      }
      message = kIdsNotFound;
    } else {
      message = kIdsNotAvailable;
    }
    ShowRecordMessage(message, code);
  }
  // Automatic page change.
  if (IsConnected() && ((symbol->m_autoPage != 0 && !m_subscribing) || warrant)) {
    const auto& aliases = record->GetAliases();
    if (!aliases.empty()) {
      std::string name(Trim(aliases.front()));
      if (warrant && GadgetEqualNoCase(name, "hkexs.fpg")) name = "hkexs_3.fpg";
      if (warrant && GadgetEqualNoCase(name, "hkexw.fpg")) name = "hkexw_3.fpg";
      // A page that is already shown is not opened again, or each record would reload it. Once
      // another page has been opened, `symbol` and the lists may belong to the old one, so the
      // method must return at once. If the name is refused, binding goes on with the present page.
      if (!GadgetEqualNoCase(name, m_page->pageFileName) && !GadgetEqualNoCase(m_page->pageFileName, "Warrant.tab") &&
          OpenPageByName(name))
        return;
    } else if (warrant && symbol == m_site.FindSymbolObject() &&
               !GadgetEqualNoCase(m_page->pageFileName, "quote.fpg") && OpenPageByName("quote.fpg")) {
      return;
    }
  }
  if (symbol->m_waitingForMaster != 0) {
    CGadgetObj* master = nullptr;
    for (auto& object : CurrentObjects())
      if (!symbol->m_masterSymbol.empty() && object->m_name == symbol->m_masterSymbol) master = object.get();
    // While the master waits, this answer belongs to a code from before its change. The master's
    // own record will request this entry again in the loop below.
    if (auto* m = dynamic_cast<CGadgetSymbolObj*>(master); m && m->m_waitingForMaster != 0) return;
    symbol->m_waitingForMaster = 0;
  }
  const std::string padded = PadSymbol(action, true);
  auto& list = CurrentObjects();
  size_t i = 0;
  for (; i < list.size(); ++i) {
    CGadgetObj& object = *list[i];
    switch (object.GetKind()) {
      case kGadgetKindSymbol: {
        auto& slave = static_cast<CGadgetSymbolObj&>(object);
        // The second test keeps an entry that names itself as its master from requesting itself at
        // each answer.
        if (slave.m_masterSymbol != symbol->m_name || &slave == symbol) break;
        // A slave is only given its code and requested here. Its own record then comes back to
        // this method and binds its items, so a chain of masters resolves one level per answer.
        slave.SetText(std::string(TrimRight(action)));
        m_owner.ApplyObjectActionMask(slave, {}, false);
        const std::string q = PadSymbol(slave.m_actionSymbol, false);
        if (!q.empty()) {
          NotArbitrary(slave.m_name, q);
          m_view.RequestSymbol(q, static_cast<uint16_t>(i), 0);
        }
        break;
      }
      case kGadgetKindItem: {
        if (!complete) return;
        auto* item = dynamic_cast<CGadgetItemObj*>(&object);
        if (item == nullptr || !GadgetEqualNoCase(item->m_controlSymbol, symbol->m_name)) break;
        if (item->m_requestHistory != 0) RequestItemHistory(*item, i, action);
        SubscribeItemObject(*item, i, padded, record);
        break;
      }
      case kGadgetKindView: {
        if (!complete) return;
        auto* view = static_cast<CGadgetViewObj*>(&object);
        if (GadgetEqualNoCase(view->m_controlSymbol, symbol->m_name)) m_owner.ShowInViewObject(*view, action);
        break;
      }
      case kGadgetKindList: {
        if (!complete) return;
        auto* list = static_cast<CGadgetListObj*>(&object);
        if (!GadgetEqualNoCase(list->m_controlSymbol, symbol->m_name)) break;
        list->ClearRows();
        // tag1 names the list and tag2 its row, which is why rows stop at 0xFFFF, the largest tag.
        // Entries without a leading "+" leave their row empty.
        for (size_t j = 0; j < list->m_itemList.size() && j <= 0xFFFF; ++j) {
          const std::string& entry = list->m_itemList[j];
          if (entry.empty() || entry[0] != '+') continue;
          m_view.SubscribeItemId(record->GetItemId() + static_cast<int32_t>(GadgetTextToLong(entry.substr(1))),
                                 static_cast<uint16_t>(i), static_cast<uint16_t>(j));
        }
        break;
      }
      default: break;
    }
  }
  if (warrant && complete) {
    std::string current(TrimRight(m_symbol));
    // A plain number gets an H in front and loses its leading zeros, so "00700" becomes "H700",
    // before it is compared with the record's code.
    if (GadgetTextToLong(current) > 0) current = "H" + std::to_string(GadgetTextToLong(current));
    if (PadSymbol(current, true) == record->GetCode()) {
      const CLinkedViews& links = m_view.GetLinkedViews();
      if (links.monitor != nullptr) {
        // One past the last object's index, so the value finds no object and OnObjectItemUpdate
        // passes it to the linked monitor.
        m_listItemTag = static_cast<uint16_t>(list.size());
        m_view.SubscribeItem(padded, 330, m_listItemTag, 0);
      }
      if (links.chart != nullptr)
        CCorvantiFrame::PageHostOf(links.chart).PageViews().ChartLinkSymbol(links.chart, current);
    }
  }
  if (m_page->mainland != 0 && complete) LinkChartsToSymbol(code);
}

// The same course as OnObjectRecord for window gadgets, which keep their settings as named
// properties.
void CFullPageLiveValues::OnGadgetRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) {
  auto& list = CurrentGadgets();
  if (tag2 == kHistoryTag2) {
    if (record == nullptr || record->IsComplete() == 0) return;
    m_view.RequestHistory(ItemHistoryRequest(record->GetCode(), 10, tag1));
    ++m_historyRequests;
    return;
  }
  if (tag2 == 1) return;
  if (tag1 >= list.size()) return;
  auto* symbol = dynamic_cast<CSymbolGadget*>(list[tag1].get());
  if (symbol == nullptr || record == nullptr) return;
  const std::string action = symbol->GetProperty("ActionSymbol");
  if (!GadgetEqualNoCase(PadSymbol(action, true), record->GetCode())) return;
  const std::string code = CViewDataClient::TrimUpperCopy(record->GetCode());
  const bool complete = record->IsComplete() != 0;
  if (!complete) {
    EndReceiving();
    int message = 0;
    const int status = record->GetErrorReason();
    if (status == 1) {
      message = kIdsNotYours;
    } else if (status == 2 && symbol->GetIntProperty("AutoFutureSym") != 0) {
      ++symbol->m_retries;
      if (symbol->m_retries < symbol->GetIntProperty("AutoMaxRepeat")) {
        // The roll works from the code just refused.
        m_owner.ApplyActionMask(*symbol, action, true);
        const std::string padded = PadSymbol(symbol->GetProperty("ActionSymbol"), false);
        NotArbitrary(symbol->GetProperty("Name"), padded);
        if (!padded.empty()) m_view.RequestSymbol(padded, tag1, 0);
        return;
      }
      if (!symbol->GetProperty("MasterSymbol").empty()) return;
      message = kIdsNotAvailable;
    } else if (status == 2) {
      // Here m_autoPage is the mark of the one attempt, and the setting itself is the AutoFullPage
      // property.
      if (symbol->GetIntProperty("AutoFullPage") != 0 && symbol->m_autoPage == 0) {
        const std::string padded = PadSymbol(m_owner.ExtractMaskedSymbol(*symbol), true);
        m_pageSymbol = padded;
        m_symbol = padded;
        if (symbol->GetProperty("ActionSymbol") != padded) {
          // Released while ActionSymbol still holds the old code, which names the subscriptions to
          // end.
          ReleaseControlled(*symbol, false);
          symbol->SetProperty("ActionSymbol", padded);
          symbol->m_autoPage = 1;
          NotArbitrary(symbol->GetProperty("Name"), padded);
          m_view.RequestSymbol(padded, tag1, 0);
          return;
        }
      }
      message = kIdsNotFound;
    } else {
      message = kIdsNotAvailable;
    }
    ShowRecordMessage(message, code);
  }
  // Only the active view changes its page by itself, and not while m_subscribing is set.
  if (LiveLoggedIn() && symbol->GetIntProperty("AutoFullPage") != 0 && !m_subscribing && m_view.IsActive()) {
    if (GadgetEqualNoCase(record->GetTypeName(), "Option")) {
      ShowOptionPageOf(code);
      return;
    }
    if (!record->GetAliases().empty()) {
      const std::string name =
          LowerPageName(symbol->GetProperty("ExFullPage") + std::string(Trim(record->GetAliases().front())));
      // The return is needed because `list` and `symbol` may belong to the page just replaced.
      if (!GadgetEqualNoCase(name, m_page->pageFileName) && OpenPageByName(name)) return;
    }
  }
  if (symbol->m_waitingForMaster != 0) {
    const std::string masterName = symbol->GetProperty("MasterSymbol");
    auto* master = dynamic_cast<CSymbolGadget*>(masterName.empty() ? nullptr : m_site.FindGadgetByName(masterName));
    if (master != nullptr && master->m_waitingForMaster != 0) return;
    symbol->m_waitingForMaster = 0;
  }
  const std::string name = symbol->GetProperty("Name");
  const std::string padded = PadSymbol(action, true);
  for (size_t i = 0; i < list.size(); ++i) {
    CGadgetProperties& gadget = *list[i];
    const int kind = gadget.GetKind();
    if (kind == kWindowGadgetItem) {
      if (!complete || gadget.GetProperty("ControllingSymbol") != name) continue;
      if (auto* item = dynamic_cast<CItemGadget*>(&gadget)) item->m_pageNumber = 1;
      const std::string type = gadget.GetProperty("UnifiedType");
      if (m_page->racingKind == 3 && CodeNumber(type) > 0) {
        // The race is the number from the code's third character on: "AB12" gives 12.
        const long race = GadgetTextToLong(code.size() > 2 ? std::string_view(code).substr(2) : std::string_view());
        BeginReceiving();
        // The answer comes back under the history tag and is turned into a history request at the
        // top of this method; the live subscription below is made independently of it.
        m_view.RequestSymbol(PadSymbol(RaceItemCode(race, CodeNumber(type)), false), static_cast<uint16_t>(i),
                             kHistoryTag2);
      }
      SubscribeItemGadget(gadget, i, padded, record);
    } else if (kind != kWindowGadgetColor) {
      auto* slave = dynamic_cast<CSymbolGadget*>(&gadget);
      if (slave == nullptr || slave == symbol || gadget.GetProperty("MasterSymbol") != name) continue;
      if (slave->GetIntProperty("HideSymbol") != 0) slave->SetValue(std::string(TrimRight(action)));
      m_owner.ApplyActionMask(*slave, {}, false);
      const std::string q = PadSymbol(slave->GetProperty("ActionSymbol"), false);
      if (!q.empty()) {
        NotArbitrary(slave->GetProperty("Name"), q);
        m_view.RequestSymbol(q, static_cast<uint16_t>(i), 0);
      }
    }
  }
}

// ---- clearing ----

void CFullPageLiveValues::ClearControlled(size_t entry) {
  // An index that is out of range or belongs to something other than a symbol entry is ignored.
  if (m_page->IsObjectPage()) {
    if (auto* symbol = dynamic_cast<CGadgetSymbolObj*>(m_owner.GetObjectAt(entry))) ReleaseControlled(*symbol, true);
    return;
  }
  auto& list = CurrentGadgets();
  if (entry < list.size())
    if (auto* symbol = dynamic_cast<CSymbolGadget*>(list[entry].get())) ReleaseControlled(*symbol, true);
}

// What a symbol entry controls, its slave entries first-hand and through
// them: the items are unsubscribed and, when `clear`, emptied, and the slaves
// wait for their master's next code.
void CFullPageLiveValues::ReleaseControlled(CGadgetSymbolObj& symbol, bool clear) {
  // Without a connection nothing is done at all, so even with `clear` the texts and the waiting
  // marks stay as they are.
  if (!IsConnected()) return;
  const std::string padded = PadSymbol(symbol.m_actionSymbol, true);
  auto& list = CurrentObjects();
  for (size_t i = 0; i < list.size(); ++i) {
    if (auto* slave = dynamic_cast<CGadgetSymbolObj*>(list[i].get());
        slave && slave != &symbol && !slave->m_masterSymbol.empty() && slave->m_masterSymbol == symbol.m_name) {
      if (clear) slave->m_waitingForMaster = 1;
      // The slave is released by its own action symbol, not by its master's. The recursion needs
      // master links that form no circle; the test above covers only an entry that names itself.
      ReleaseControlled(*slave, clear);
    } else if (auto* item = dynamic_cast<CGadgetItemObj*>(list[i].get());
               item && GadgetEqualNoCase(item->m_controlSymbol, symbol.m_name)) {
      UnsubscribeItemCode(item->m_itemCode, i, padded);
      if (!clear) continue;
      item->SetText({});
      item->Invalidate();
    }
  }
}

void CFullPageLiveValues::ReleaseControlled(CSymbolGadget& symbol, bool clear) {
  if (!IsConnected()) return;
  const std::string padded = PadSymbol(symbol.GetProperty("ActionSymbol"), true);
  const std::string name = symbol.GetProperty("Name");
  auto& list = CurrentGadgets();
  for (size_t i = 0; i < list.size(); ++i) {
    CGadgetProperties& gadget = *list[i];
    if (auto* slave = dynamic_cast<CSymbolGadget*>(&gadget); slave && slave != &symbol &&
                                                             !gadget.GetProperty("MasterSymbol").empty() &&
                                                             gadget.GetProperty("MasterSymbol") == name) {
      if (clear) slave->m_waitingForMaster = 1;
      ReleaseControlled(*slave, clear);
    } else if (gadget.GetKind() == kWindowGadgetItem && gadget.GetProperty("ControllingSymbol") == name) {
      // `padded` must be the code the items were subscribed with, so callers change ActionSymbol
      // only after this method has run.
      UnsubscribeItemCode(gadget.GetProperty("UnifiedType"), i, padded);
      if (!clear) continue;
      gadget.SetValue({});
      PaintGadgetNow(gadget);
    }
  }
}

// ---- history lists ----

void CFullPageLiveValues::OnHistoryData(uint16_t tag1, uint16_t tag2, CPriceSeries* series) {
  // Every other history reply is the intraday sheet's.
  if (tag2 != kHistoryTag2) return m_owner.Intraday().OnHistoryData(series);
  if (tag2 != kHistoryTag2 || series == nullptr) return;
  long pageNumber = 0;
  if (!m_page->IsObjectPage())
    if (CSymbolGadget* entry = m_owner.FindSymbolGadget()) {
      const std::string action = entry->GetProperty("ActionSymbol");
      pageNumber = action.size() > 2 ? GadgetTextToLong(std::string_view(action).substr(2)) : 0;
    }
  const std::string key = CValueHistory::KeyOf(series->GetSymbol(), tag1);
  // A reply for a race that is no longer the one shown is dropped here, before it can fill a list.
  if (CValueHistory::PageNumberOf(key) != pageNumber && !m_page->IsObjectPage()) return;
  if (!m_valueHistory.IsNull(key)) {
    std::vector<double> closes;
    for (CPriceBar* bar = series->GetFirstBar(); bar != nullptr; bar = series->GetNextBar())
      closes.push_back(bar->GetClose());
    long count = kGadgetHistoryEntries;
    if (m_page->IsObjectPage()) {
      auto* item = dynamic_cast<CGadgetItemObj*>(m_owner.GetObjectAt(tag1));
      count = item ? item->m_historyCount : 0;
      if (item) item->m_historyOffset = 0;
    } else {
      m_historyOffset = 0;
    }
    m_valueHistory.Fill(key, closes, count);
  }
  ++m_historyReplies;
  // With three requests the first two replies move the progress on and the third ends it.
  if (m_historyReplies < m_historyRequests)
    StepReceiving();
  else
    EndReceiving();
}

void CFullPageLiveValues::PageHistoryLists(bool pageUp) {
  long pageNumber = 0;
  if (!m_page->IsObjectPage())
    if (CSymbolGadget* entry = m_owner.FindSymbolGadget()) {
      const std::string action = entry->GetProperty("ActionSymbol");
      pageNumber = action.size() > 2 ? GadgetTextToLong(std::string_view(action).substr(2)) : 0;
    }
  const int start = m_historyOffset;
  bool moved = false;
  // The entries are copied out first and shown after the loop, because showing one runs the update
  // code, which can change the history lists while they are being walked.
  std::vector<std::pair<std::string, std::string>> shown;
  for (const auto& [key, list] : m_valueHistory.Lists()) {
    // Racing window-gadget pages page the lists of the race shown only.
    if (!list || (!m_page->IsObjectPage() && CValueHistory::PageNumberOf(key) != pageNumber)) continue;
    const int index = CValueHistory::IndexOf(key);
    if (!m_page->IsObjectPage()) {
      // Window gadgets share one offset, so it is stepped once per key press, by the first list
      // that can move. If none moves, the offset still equals `start` and nothing is shown again.
      if (!moved) moved = StepHistoryOffset(m_historyOffset, list->size(), pageUp);
      if (m_historyOffset == start) continue;
      if (const std::string* entry = HistoryEntryAt(*list, m_historyOffset)) shown.emplace_back(key, *entry);
      continue;
    }
    auto* item = dynamic_cast<CGadgetItemObj*>(m_owner.GetObjectAt(static_cast<size_t>(index)));
    if (item == nullptr || list->size() <= 1) continue;
    // Item objects page one by one, each with its own offset, so lists of different lengths stop
    // at their own ends.
    int offset = item->m_historyOffset;
    StepHistoryOffset(offset, list->size(), pageUp);
    item->m_historyOffset = offset;
    if (const std::string* entry = HistoryEntryAt(*list, offset)) shown.emplace_back(key, *entry);
  }
  for (const auto& [key, entry] : shown) {
    const int index = CValueHistory::IndexOf(key);
    if (m_page->IsObjectPage())
      OnObjectItemUpdate(static_cast<uint16_t>(index), kHistoryTag2, key.substr(0, 10), 0, 2, entry);
    else
      m_owner.OnItemUpdate(static_cast<uint16_t>(index), kHistoryTag2, key.substr(0, 10), 0, 2, entry);
  }
}

// ---- the frame ----

bool CFullPageLiveValues::OpenPageByName(const std::string& name) {
  // Names from the server are bare names in the program folder, compared
  // without regard to case.
  std::optional<std::filesystem::path> path = ProgramFile(name);
  if (!path) {
    m_view.SetStatusText("The page name " + name + " is refused: it is not a bare file name.");
    return false;
  }
  std::error_code ec;
  // The folder is searched only when the exact name is missing, which matters where file names are
  // case-sensitive. The error code keeps both calls from throwing. If no entry matches, the path
  // stays as it was named.
  if (!std::filesystem::exists(*path, ec))
    for (const auto& entry : std::filesystem::directory_iterator(GetProgramFolder(), ec))
      if (GadgetEqualNoCase(entry.path().filename().string(), name)) {
        path = entry.path();
        break;
      }
  m_owner.OpenObjectPage(*path, false);
  // True says that the name was accepted and passed on, not that the file was found.
  return true;
}

void CFullPageLiveValues::ShowOptionPageOf(const std::string& code) {
  // The nearest frame around the view takes the request; a view outside any frame does nothing.
  for (QWidget* up = m_view.parentWidget(); up != nullptr; up = up->parentWidget())
    if (auto* frame = qobject_cast<CCorvantiFrame*>(up)) {
      frame->OpenOptionForSymbol(code);
      return;
    }
}

void CFullPageLiveValues::LinkChartsToSymbol(const std::string& code) {
  CSplitExWnd* outer = nullptr;
  QWidget* up = m_view.parentWidget();
  for (; up != nullptr; up = up->parentWidget()) {
    auto* splitter = qobject_cast<CSplitExWnd*>(up);
    // Only splitters nested directly in one another count: for a view in splitter A, itself in B,
    // `outer` ends as B. The first other widget ends the climb.
    if (splitter == nullptr) break;
    outer = splitter;
  }
  // The climb goes on from the widget that stopped the first loop, since that one may be the frame
  // itself. Without a splitter around the view no charts are linked.
  for (; up != nullptr; up = up->parentWidget())
    if (auto* frame = qobject_cast<CCorvantiFrame*>(up)) {
      if (outer != nullptr) frame->LinkChartsInSplitter(outer, code);
      return;
    }
}
