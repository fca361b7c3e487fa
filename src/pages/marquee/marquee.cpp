/*
 * Feeds and steps the ticker line. Watchers pass connection states, symbol records and values to
 * CMarquee, which turns them into entries: one per quoted item, kept and updated in place, and one
 * per notice, shown once. The timer step lays pieces from left to right and, when the line is
 * short of text, takes the next entry and copies it into a piece. Entries and pieces are therefore
 * separate, and a change to an entry shows the next time it is taken. Going online must give an
 * item client id before the symbols are requested, and going offline drops the requests before
 * that id is forgotten.
 */
#include "pages/marquee/marquee.h"

#include <algorithm>
#include <cctype>
#include <random>

#include "platform/strings.h"
#include "platform/trim.h"
#include "settings/app_settings.h"
#include "store/common/run_state.h"
#include "store/fields/field_set.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"

namespace {

// The casts to unsigned char are needed because toupper is undefined for negative char values,
// which bytes above 0x7F can be.
bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// The slot of a field's value: last trade, percent change, change, and
// anything else as bid/ask.
int SlotOfField(uint16_t fieldId) {
  // The slots follow the order of kFields and DisplaySwitches: 133 is at index 1 of kFields, so it
  // gets slot 1, and 131 reaches slot 0 through the default. A change to one of the three orders
  // has to be made in all of them.
  switch (fieldId) {
    case 133: return 1;
    case 139: return 2;
    case 140: return 3;
    default: return 0;
  }
}

// NextEntry sets an entry's state to 1 once it has been taken, so a quote that comes round again
// without a new value is blue.
uint32_t ColourOfState(int32_t state) {
  if (state == 0) return CMarquee::kBlack;
  return state == 1 ? CMarquee::kBlue : CMarquee::kRed;
}

int DefaultRandomTip() {
  // The engine is seeded once, on the first call, and then kept. The remainder by 16 gives 0 to
  // 15, the range OnTimer adds to kFirstTip.
  static std::minstd_rand engine{std::random_device{}()};
  return static_cast<int>(engine() % CMarquee::kTipCount);
}

}  // namespace

int CMarqueeWatcher::OnItemValue(const std::string& code, uint16_t fieldId, int updateKind, const std::string& value) {
  m_pMarquee->OnItemValue(code, fieldId, updateKind, value);
  return 0;
}

int CMarqueeWatcher::OnItemRecord(CSymbolRecord* record) {
  m_pMarquee->OnSymbolRecord(record);
  return 1;
}

int CMarqueeWatcher::OnConnectState(int state) {
  m_pMarquee->OnConnectState(state);
  return 0;
}

int CNullMarqueeHost::RandomTip() { return DefaultRandomTip(); }

// The tips are registered first so that their ids can be loaded by the time a step asks for one.
// With the data managers ready this takes an item client id and sets the subscribed flag, but
// requests no symbols; that is left to Subscribe.
CMarquee::CMarquee(int32_t connectionClientId, IMarqueeCanvas* canvas, std::unique_ptr<IMarqueeHost> host)
    : m_nConnectionClient(connectionClientId),
      m_pCanvas(canvas),
      m_host(host ? std::move(host) : std::make_unique<CNullMarqueeHost>()) {
  RegisterStrings();
  if (AreDataManagersReady()) {
    TakeItemClient();
    m_bSubscribed = true;
  }
  // The watcher holds a plain pointer to this marquee, which is why the object cannot be copied
  // and why the destructor takes the watcher out of the list again.
  if (CWatcherList* list = GetWatcherList()) list->Add(std::make_unique<CMarqueeWatcher>(m_nConnectionClient, this));
}

CMarquee::~CMarquee() {
  Unsubscribe();
  // The temporary watcher carries the same client id and marquee as the one added in the
  // constructor, to tell the list which one to remove.
  if (CWatcherList* list = GetWatcherList()) list->Remove(CMarqueeWatcher(m_nConnectionClient, this));
}

// Without a table the flag stays false, so the next online state tries again. The flag, not the
// id, tells whether an id is held, as 0 is just the id's resting value.
void CMarquee::TakeItemClient() {
  if (CQuoteItemTable* table = GetQuoteItemTable()) {
    m_nItemClient = table->NextClientId();
    m_bHasItemClient = true;
  }
}

std::array<bool, CMarquee::kValues> CMarquee::DisplaySwitches() {
  const CAppSettings& s = AppSettings();
  return {s.m_bTickerBidAsk != 0, s.m_bTickerLastTrade != 0, s.m_bTickerChangePct != 0, s.m_bTickerChange != 0};
}

// Clears the value texts and requests each symbol in the settings. It cancels no earlier requests;
// that is the work of Unsubscribe. The flag is set even when there is no directory.
void CMarquee::Subscribe() {
  m_bSubscribed = true;
  m_texts.fill({});
  CSymbolDirectory* directory = GetSymbolDirectory();
  if (!directory) return;
  for (const std::string& symbol : AppSettings().m_strTickerSymbols) {
    std::string padded = symbol;
    // Short symbols are filled with blanks to ten characters: "ABC" gets seven of them, while a
    // symbol of ten or more stays as it is. An empty symbol becomes ten blanks and is skipped by
    // the next test.
    if (padded.size() < 10) padded.resize(10, ' ');
    if (padded.find_first_not_of(' ') == std::string::npos) continue;
    directory->RequestSymbol(padded, std::make_unique<CMarqueeWatcher>(m_nItemClient, this));
  }
}

// Drops the pending symbol requests and the watched fields, both held under the item client id.
// The id itself is kept, so a later Subscribe can run under it. A second call does nothing because
// of the flag.
void CMarquee::Unsubscribe() {
  if (!m_bSubscribed) return;
  if (CSymbolDirectory* directory = GetSymbolDirectory()) directory->CancelRequests(m_nItemClient);
  if (CQuoteItemTable* table = GetQuoteItemTable()) table->RemoveClient(m_nItemClient);
  m_bSubscribed = false;
}

void CMarquee::ClearNewsItems() {
  m_entries.clear();
  // The rotation is an index into the entries, so it goes back to 0 with them. Pieces already on
  // the line hold copies of their text and are not affected.
  m_nRotation = 0;
}

// The entries stay, so the next step fills the line again from them.
void CMarquee::RemoveAllItems() {
  m_pieces.clear();
  m_nScroll = 0;
}

// Acts on the online and offline states; any other state returns early and leaves the line and its
// entries alone.
void CMarquee::OnConnectState(int state) {
  if (state == kStateOnline) {
    if (!m_bHasItemClient) TakeItemClient();
    m_bSubscribed = true;
    Subscribe();
  } else if (state == kStateOffline) {
    // The subscriptions are dropped under the id they ran with.
    Unsubscribe();
    m_nItemClient = 0;
    m_bHasItemClient = false;
  } else {
    return;
  }
  // Both handled states come here. The entries are emptied, but the pieces stay, so the old text
  // starts again at the left edge and scrolls out before new entries follow.
  m_nScroll = 0;
  ClearNewsItems();
}

// Answers a symbol request. An incomplete record becomes a red notice (level 2), and a complete
// one starts the watching of its fields, whose values then arrive in OnItemValue.
void CMarquee::OnSymbolRecord(CSymbolRecord* record) {
  if (!record) {
    m_host->RecordMissing();
    return;
  }
  const std::string& code = record->GetCode();
  if (!record->IsComplete()) {
    switch (record->GetErrorReason()) {
      case 1: AddNewsItem(kNoticeKind, "Item " + code + " is not available to you", 2); break;
      case 2: AddNewsItem(kNoticeKind, "Item " + code + " not found", 2); break;
      default: AddNewsItem(kNoticeKind, "Problem accessing symbol " + code, 2); break;
    }
    return;
  }
  CQuoteItemTable* table = GetQuoteItemTable();
  if (!table) return;
  const CSymbolFieldSet fields = CSymbolFieldSet::FromRecord(record);
  const std::array<bool, kValues> on = DisplaySwitches();
  for (int k = 0; k < kValues; ++k) {
    // A field is watched if its switch is on at this moment and the record has it. Switching a
    // value on later starts no watch until a record arrives again, though ItemText reads the
    // switches afresh each time.
    if (on[k] && fields.HasFieldId(kFields[k]))
      table->WatchField(code, kFields[k], std::make_unique<CMarqueeWatcher>(m_nItemClient, this));
  }
}

// Joins the name and the values that are switched on and known, each after a blank. With the name
// "ABC", a last trade of "10.5" and nothing else this gives "ABC 10.5" and two closing blanks,
// which keep it apart from the next piece.
std::string CMarquee::ItemText(const std::string& name, int item) const {
  const std::array<bool, kValues> on = DisplaySwitches();
  std::string text = name;
  for (int k = 0; k < kValues; ++k) {
    // Four texts per item in one flat array: item 2, slot 1 is at 2 * 4 + 1 = 9, and the last,
    // item 29, slot 3, is at 119.
    const std::string& value = m_texts[item * kValues + k];
    if (on[k] && !value.empty()) {
      text += ' ';
      text += value;
    }
  }
  text += "  ";
  return text;
}

// Stores one value in its item's slot and rebuilds the item's whole text from all its slots. An
// empty value is ignored, so the previous one stays on show.
void CMarquee::OnItemValue(const std::string& code, uint16_t fieldId, int updateKind, const std::string& value) {
  if (value.empty()) return;
  const std::string trimmed = TrimTrailingBlanks(code);
  // A code the directory no longer holds shows under its own code.
  std::string name = trimmed;
  if (CSymbolDirectory* directory = GetSymbolDirectory()) {
    if (const CSymbolRecord* record = directory->Find(code))
      name = AppSettings().m_nLanguage == 1 ? record->GetEnglishName() : record->GetNameByLanguage(3);
  }
  const std::vector<std::string>& symbols = AppSettings().m_strTickerSymbols;
  // The item number is the symbol's position in the settings list. Both sides lose their trailing
  // blanks, as requests were made with padded codes. A symbol listed twice matches at its first
  // place, so both share one entry.
  const auto it = std::find_if(symbols.begin(), symbols.end(),
                               [&](const std::string& s) { return SameNoCase(TrimTrailingBlanks(s), trimmed); });
  const size_t item = static_cast<size_t>(it - symbols.begin());
  // The line has room for 30 items; later ones are not shown.
  if (item >= static_cast<size_t>(kItems)) return;
  m_texts[item * kValues + SlotOfField(fieldId)] = value;
  std::string text = ItemText(name, static_cast<int>(item));
  for (const auto& entry : m_entries) {
    // An existing entry is changed in place, which keeps its turn in the rotation. Its new colour
    // state lasts until NextEntry has taken it once.
    if (entry->m_nItem == static_cast<int32_t>(item) && SameNoCase(entry->m_strCode, code)) {
      entry->m_nColorState = updateKind;
      entry->m_strText = std::move(text);
      return;
    }
  }
  auto entry = std::make_unique<CMarqueeEntry>();
  entry->m_nItem = static_cast<int32_t>(item);
  entry->m_nKind = fieldId;
  entry->m_strCode = code;
  entry->m_nColorState = updateKind;
  entry->m_strText = std::move(text);
  m_entries.push_back(std::move(entry));
}

// Adds a notice at the end of the entries. At the limit the front entry is dropped, whether quote
// or notice; a dropped quote comes back with its next value, since its texts are kept in m_texts.
void CMarquee::AddNewsItem(int kind, const std::string& text, int level) {
  if (m_entries.size() >= kMaxEntries) {
    m_entries.erase(m_entries.begin());
    // The erase moved the later entries down by one: if entry 5 was next, it is now entry 4.
    // Without the step back one entry would be passed over.
    if (m_nRotation > 0) --m_nRotation;
  }
  auto entry = std::make_unique<CMarqueeEntry>();
  // Item -1 marks the entry as a notice, which NextEntry erases after taking it once.
  entry->m_nItem = -1;
  entry->m_nKind = static_cast<uint16_t>(kind);
  entry->m_strCode = "NEWS";
  entry->m_nColorState = level;
  entry->m_strText = text;
  m_entries.push_back(std::move(entry));
}

// Copies the next entry to the end of the line and returns false when there is none. The index is
// wrapped first because entries may have been removed since the last call.
bool CMarquee::NextEntry() {
  if (m_nRotation >= m_entries.size()) m_nRotation = 0;
  if (m_entries.empty()) return false;
  const bool online = AreDataManagersReady();
  // With the data managers ready the entries take turns; otherwise the front one is taken and the
  // rotation stands still.
  const size_t at = online ? m_nRotation++ : 0;
  CMarqueeEntry& entry = *m_entries[at];
  m_pieces.push_back({entry.m_strText, ColourOfState(entry.m_nColorState), -1});
  // This must follow the making of the piece, which needs the old state for its colour.
  entry.m_nColorState = 1;
  if (entry.m_nItem == -1) {
    // The reference `entry` is dead after this erase, so nothing below may use it. The piece has
    // its own copy of the text.
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(at));
    // The entry after it moved into its place: it is the next one.
    if (online) --m_nRotation;
  }
  return true;
}

// Adds at most one entry per call, which is enough because OnTimer asks for indexes in order from
// 0. The pointer refers into the deque and holds until that piece is removed.
CMarqueePiece* CMarquee::GetPiece(size_t i) {
  if (m_pieces.size() > i) return &m_pieces[i];
  if (!NextEntry()) return nullptr;
  return m_pieces.size() > i ? &m_pieces[i] : nullptr;
}

// Draws the line at its present offset, then moves it one pixel to the left. Nothing moves while
// there is no canvas or it is hidden.
void CMarquee::OnTimer() {
  if (!m_pCanvas || !m_pCanvas->IsShown()) return;
  const int width = m_pCanvas->Width();
  m_pCanvas->Begin();
  int x = m_nScroll;
  int firstWidth = 0;
  bool drewFirst = false;
  // Pieces are added until the line passes the right edge. Quotes stay in the entries, so a single
  // quote is repeated as often as needed to fill the width.
  for (size_t i = 0; x <= width; ++i) {
    CMarqueePiece* piece = GetPiece(i);
    if (!piece) break;
    if (piece->m_nWidth < 0) piece->m_nWidth = m_pCanvas->TextWidth(piece->m_strText);
    m_pCanvas->DrawText(x, piece->m_strText, piece->m_color);
    if (i == 0) {
      firstWidth = piece->m_nWidth;
      drewFirst = true;
    }
    x += piece->m_nWidth;
  }
  const int end = drewFirst ? x : m_nScroll;
  if (drewFirst) --m_nScroll;
  m_pCanvas->End();
  // The first piece goes when it has fully left. With a width of 50 the offset falls from -49 to
  // -50, and 50 - 50 is below 1. The second piece was just drawn at x = 1 and is next drawn at 0,
  // so the motion has no jump.
  if (drewFirst && firstWidth + m_nScroll < 1) {
    m_pieces.pop_front();
    m_nScroll = 0;
  }
  // The entries ran out before the right edge. A shown line gets its pixel back and waits there
  // for more text; an empty one moves its start to the right by a pixel each step, so the next
  // text comes in from further right.
  if (end < width) {
    if (AreDataManagersReady()) {
      ++m_nScroll;
    } else {
      const int tip = m_host->RandomTip();
      // The clamp keeps a host's number within the registered ids: 16 becomes 15 and loads 10343.
      // The tip is an ordinary notice, taken for the line by the next step.
      AddNewsItem(kNoticeKind, LoadResString(kFirstTip + std::clamp(tip, 0, kTipCount - 1)), 0);
    }
  }
}

void CMarquee::RegisterStrings() {
  // The ids must run on without gaps from kFirstTip for kTipCount entries, as OnTimer computes
  // them. Some literals are split after a hex escape because a following letter from A to F would
  // be read as part of it.
  static const CResString kTips[] = {
      {10328, "You are not currently connected to the network. ",
       "\xB1z\xA5\xD8\xAB"
       "e\xA9|\xA5\xBC\xB3s\xB1\xB5\xBA\xF4\xB5\xB8\xA1"
       "C ",
       "\xC4\xFA\xC4\xBF\xC7\xB0\xC9\xD0\xCE\xB4\xC1\xAC\xBD\xD3\xCD\xF8\xC2\xE7\xA1\xA3 "},
      {10329, "Monitor pages allow you to access real-time financial data. ",
       "\xBA\xCA\xB9\xEE\xAD\xB6\xC5\xFD\xB1z\xA8\xFA\xB1o\xA7Y\xAE\xC9\xAA\xF7\xBF\xC4\xBC\xC6\xBE\xDA\xA1"
       "C ",
       "\xBC\xE0\xB2\xEC\xD2\xB3\xC8\xC3\xC4\xFA\xC8\xA1\xB5\xC3\xBC\xB4\xCA\xB1\xBD\xF0\xC8\xDA\xCA\xFD\xBE\xDD\xA1"
       "\xA3 "},
      {10330, "Historical charts can show many years of financial data. ",
       "\xBE\xFA\xA5v\xB9\xCF\xAA\xED\xA5i\xC5\xE3\xA5\xDC\xA6h\xA6~\xAA\xBA\xAA\xF7\xBF\xC4\xBC\xC6\xBE\xDA\xA1"
       "C ",
       "\xC0\xFA\xCA\xB7\xCD\xBC\xB1\xED\xBF\xC9\xCF\xD4\xCA\xBE\xB6\xE0\xC4\xEA\xB5\xC4\xBD\xF0\xC8\xDA\xCA\xFD\xBE"
       "\xDD\xA1\xA3 "},
      {10331, "Real-time charts track updates as they occur in the world-wide markets. ",
       "\xA7Y\xAE\xC9\xB9\xCF\xAA\xED\xC0H\xAE\xC9\xB0l\xC2\xDC\xA5\xFE\xB2y\xA5\xAB\xB3\xF5\xAA\xBA\xC5\xDC\xB0\xCA"
       "\xA1"
       "C ",
       "\xBC\xB4\xCA\xB1\xCD\xBC\xB1\xED\xCB\xE6\xCA\xB1\xD7\xB7\xD7\xD9\xC8\xAB\xC7\xF2\xCA\xD0\xB3\xA1\xB5\xC4\xB1"
       "\xE4\xB6\xAF\xA1\xA3 "},
      {10332, "Limit Minders alert you whenever a market trade leaves the range you define. ",
       "\xAD\xAD\xBB\xF9\xB4\xA3\xA5\xDC\xB7|\xA6"
       "b\xA5\xAB\xB3\xF5\xA6\xA8\xA5\xE6\xB6W\xA5X\xB1z\xB3]\xA9w\xAA\xBA\xBD"
       "d\xB3\xF2\xAE\xC9\xB4\xA3\xBF\xF4\xB1z\xA1"
       "C ",
       "\xCF\xDE\xBC\xDB\xCC\xE1\xCA\xBE\xBB\xE1\xD4\xDA\xCA\xD0\xB3\xA1\xB3\xC9\xBD\xBB\xB3\xAC\xB3\xF6\xC4\xFA\xC9"
       "\xE8\xB6\xA8\xB5\xC4\xB7\xB6\xCE\xA7\xCA\xB1\xCC\xE1\xD0\xD1\xC4\xFA\xA1\xA3 "},
      {10333, "Real-time market trades are shown on the ticker, according to the symbols you define. ",
       "\xB3\xF8\xBB\xF9\xB1"
       "a\xAB\xF6\xB7\xD3\xB1z\xB3]"
       "\xA9w\xAA\xBA\xA5N\xB8\xB9\xC5\xE3\xA5\xDC\xA7Y\xAE\xC9\xA5\xAB\xB3\xF5\xA6\xA8\xA5\xE6\xA1"
       "C ",
       "\xB1\xA8\xBC\xDB\xB4\xF8\xB0\xB4\xD5\xD5\xC4\xFA\xC9\xE8\xB6\xA8\xB5\xC4\xB4\xFA\xBA\xC5\xCF\xD4\xCA\xBE\xBC"
       "\xB4\xCA\xB1\xCA\xD0\xB3\xA1\xB3\xC9\xBD\xBB\xA1\xA3 "},
      {10334,
       "As well as the symbol, you can include the item name on your monitor pages; just select it from the list of "
       "columns. ",
       "\xB0\xA3\xA5N\xB8\xB9\xA5~\xA1"
       "A\xB1z\xA5\xE7\xA5i\xA6"
       "b\xBA\xCA\xB9\xEE\xAD\xB6\xA5[\xA4J\xB6\xB5\xA5\xD8\xA6W\xBA\xD9\xA1"
       "F\xA5u\xB6\xB7\xA6"
       "b\xC4\xE6\xA5\xD8\xA6"
       "C\xAA\xED\xA4\xA4\xBF\xEF\xA8\xFA\xA1"
       "C ",
       "\xB3\xFD\xB4\xFA\xBA\xC5\xCD\xE2\xA3\xAC\xC4\xFA\xD2\xE0\xBF\xC9\xD4\xDA\xBC\xE0\xB2\xEC\xD2\xB3\xBC\xD3\xC8"
       "\xEB\xCF\xEE\xC4\xBF\xC3\xFB\xB3\xC6\xA3\xBB\xD6\xBB\xD0\xEB\xD4\xDA\xC0\xB8\xC4\xBF\xC1\xD0\xB1\xED\xD6\xD0"
       "\xD1\xA1\xC8\xA1\xA1\xA3 "},
      {10335,
       "On the monitor columns, only those columns available for your chosen item are displayed for your selection. "
       "If a column is not shown, it is not available. ",
       "\xBA\xCA\xB9\xEE\xAD\xB6\xA5u\xA6"
       "C\xA5X\xB1z\xA9\xD2\xBF\xEF\xB6\xB5\xA5\xD8\xA5i\xA5\xCE\xAA\xBA\xC4\xE6\xA5\xD8\xA1"
       "F\xA5\xBC\xA6"
       "C\xA5X\xAA\xBA\xC4\xE6\xA5\xD8\xA7Y\xA4\xA3\xA5i\xA5\xCE\xA1"
       "C ",
       "\xBC\xE0\xB2\xEC\xD2\xB3\xD6\xBB\xC1\xD0\xB3\xF6\xC4\xFA\xCB\xF9\xD1\xA1\xCF\xEE\xC4\xBF\xBF\xC9\xD3\xC3\xB5"
       "\xC4\xC0\xB8\xC4\xBF\xA3\xBB\xCE\xB4\xC1\xD0\xB3\xF6\xB5\xC4\xC0\xB8\xC4\xBF\xBC\xB4\xB2\xBB\xBF\xC9\xD3\xC3"
       "\xA1\xA3 "},
      {10336, "You can only load a screen once you have connected to network. ",
       "\xB3s\xB1\xB5\xBA\xF4\xB5\xB8\xAB\xE1\xA4~\xA5i\xB8\xFC\xA4J\xB5"
       "e\xAD\xB1\xA1"
       "C ",
       "\xC1\xAC\xBD\xD3\xCD\xF8\xC2\xE7\xBA\xF3\xB2\xC5\xBF\xC9\xD4\xD8\xC8\xEB\xBB\xAD\xC3\xE6\xA1\xA3 "},
      {10337,
       "The ticker is automatic, and always available. Once you connect to the network, it will show you the current "
       "market rates, and real-time updates. ",
       "\xB3\xF8\xBB\xF9\xB1"
       "a\xA6\xDB\xB0\xCA\xB9"
       "B\xA7@\xA1"
       "A\xC0H\xAE\xC9\xA5i\xA5\xCE\xA1"
       "C\xB3s\xB1\xB5\xBA\xF4\xB5\xB8\xAB\xE1\xA1"
       "A\xA5\xA6\xB7|\xC5\xE3\xA5\xDC\xB7\xED\xAB"
       "e\xA5\xAB\xB3\xF5\xBB\xF9\xAE\xE6\xA4\xCE\xA7Y\xAE\xC9\xA7\xF3\xB7s\xA1"
       "C ",
       "\xB1\xA8\xBC\xDB\xB4\xF8\xD7\xD4\xB6\xAF\xD4\xCB\xD7\xF7\xA3\xAC\xCB\xE6\xCA\xB1\xBF\xC9\xD3\xC3\xA1\xA3\xC1"
       "\xAC\xBD\xD3\xCD\xF8\xC2\xE7\xBA\xF3\xA3\xAC\xCB\xFC\xBB\xE1\xCF\xD4\xCA\xBE\xB5\xB1\xC7\xB0\xCA\xD0\xB3\xA1"
       "\xBC\xDB\xB8\xF1\xBC\xB0\xBC\xB4\xCA\xB1\xB8\xFC\xD0\xC2\xA1\xA3 "},
      {10338, "The ticker shows real-time updates in red, and refreshed data in blue. ",
       "\xB3\xF8\xBB\xF9\xB1"
       "a\xA5H\xAC\xF5\xA6\xE2\xC5\xE3\xA5\xDC\xA7Y\xAE\xC9\xA7\xF3\xB7s\xA1"
       "A\xA5H\xC2\xC5\xA6\xE2\xC5\xE3\xA5\xDC\xA8\xEA\xB7s\xAA\xBA\xBC\xC6\xBE\xDA\xA1"
       "C ",
       "\xB1\xA8\xBC\xDB\xB4\xF8\xD2\xD4\xBA\xEC\xC9\xAB\xCF\xD4\xCA\xBE\xBC\xB4\xCA\xB1\xB8\xFC\xD0\xC2\xA3\xAC\xD2"
       "\xD4\xC0\xB6\xC9\xAB\xCF\xD4\xCA\xBE\xCB\xA2\xD0\xC2\xB5\xC4\xCA\xFD\xBE\xDD\xA1\xA3 "},
      {10339,
       "The Windows Terminal works in English or Chinese. Just select the language you require from the terminal "
       "configuration screen. ",
       "\xA5\xBB\xB2\xD7\xBA\xDD\xBE\xF7\xB4\xA3\xA8\xD1\xAD^\xA4\xE5\xA4\xCE\xA4\xA4\xA4\xE5\xA4\xB6\xAD\xB1\xA1"
       "A\xA5u\xB6\xB7\xA6"
       "b\xB2\xD7\xBA\xDD\xBE\xF7\xB3]\xA9w\xB5"
       "e\xAD\xB1\xBF\xEF\xBE\xDC\xA9\xD2\xBB\xDD\xBBy\xA8\xA5\xA1"
       "C ",
       "\xB1\xBE\xD6\xD5\xB6\xCB\xBB\xFA\xCC\xE1\xB9\xA9\xD3\xA2\xCE\xC4\xBC\xB0\xD6\xD0\xCE\xC4\xBD\xE9\xC3\xE6\xA3"
       "\xAC\xD6\xBB\xD0\xEB\xD4\xDA\xD6\xD5\xB6\xCB\xBB\xFA\xC9\xE8\xB6\xA8\xBB\xAD\xC3\xE6\xD1\xA1\xD4\xF1\xCB\xF9"
       "\xD0\xE8\xD3\xEF\xD1\xD4\xA1\xA3 "},
      {10340, "For a list of item symbols, please contact your nearest agent, or symbol booklet. ",
       "\xA6p\xBB\xDD\xB6\xB5\xA5\xD8\xA5N\xB8\xB9\xA6"
       "C\xAA\xED\xA1"
       "A\xBD\xD0\xC1p\xB5\xB8\xB4N\xAA\xF1\xA5N\xB2z\xA9\xCE\xAC"
       "d\xBE\\\xA5N\xB8\xB9\xA4\xE2\xA5U\xA1"
       "C ",
       "\xC8\xE7\xD0\xE8\xCF\xEE\xC4\xBF\xB4\xFA\xBA\xC5\xC1\xD0\xB1\xED\xA3\xAC\xC7\xEB\xC1\xAA\xC2\xE7\xBE\xCD\xBD"
       "\xFC\xB4\xFA\xC0\xED\xBB\xF2\xB2\xE9\xD4\xC4\xB4\xFA\xBA\xC5\xCA\xD6\xB2\xE1\xA1\xA3 "},
      {10341, "Historical charts are available in 15mins, Daily and Weekly versions. ",
       "\xBE\xFA\xA5v\xB9\xCF\xAA\xED\xB4\xA3\xA8\xD1\xA4Q\xA4\xAD\xA4\xC0\xC4\xC1\xA1"
       "B\xA8"
       "C\xA4\xE9\xA4\xCE\xA8"
       "C\xB6g\xAA\xA9\xA5\xBB\xA1"
       "C ",
       "\xC0\xFA\xCA\xB7\xCD\xBC\xB1\xED\xCC\xE1\xB9\xA9\xCA\xAE\xCE\xE5\xB7\xD6\xD6\xD3\xA1\xA2\xC3\xBF\xC8\xD5\xBC"
       "\xB0\xC3\xBF\xD6\xDC\xB0\xE6\xB1\xBE\xA1\xA3 "},
      {10342,
       "You can only view those exchanges/sources that you have subscribed to. Please contact your nearest agent for "
       "further information. ",
       "\xB1z\xA5u\xA5i\xAC"
       "d\xAC\xDD\xA4w\xADq\xBE\\\xAA\xBA\xA5\xE6\xA9\xF6\xA9\xD2\xA9\xCE\xB8\xEA\xAE\xC6\xA8\xD3\xB7\xBD\xA1"
       "C\xB8\xD4\xB1\xA1\xBD\xD0\xC1p\xB5\xB8\xB4N\xAA\xF1\xA5N\xB2z\xA1"
       "C ",
       "\xC4\xFA\xD6\xBB\xBF\xC9\xB2\xE9\xBF\xB4\xD2\xD1\xB6\xA9\xD4\xC4\xB5\xC4\xBD\xBB\xD2\xD7\xCB\xF9\xBB\xF2\xD7"
       "\xCA\xC1\xCF\xC0\xB4\xD4\xB4\xA1\xA3\xCF\xEA\xC7\xE9\xC7\xEB\xC1\xAA\xC2\xE7\xBE\xCD\xBD\xFC\xB4\xFA\xC0\xED"
       "\xA1\xA3 "},
      {10343, "Should you have problems connecting to the network, please contact your nearest agent. ",
       "\xA6p\xB3s\xB1\xB5\xBA\xF4\xB5\xB8\xAE\xC9\xB9J\xA8\xEC\xB0\xDD\xC3"
       "D\xA1"
       "A\xBD\xD0\xC1p\xB5\xB8\xB4N\xAA\xF1\xA5N\xB2z\xA1"
       "C ",
       "\xC8\xE7\xC1\xAC\xBD\xD3\xCD\xF8\xC2\xE7\xCA\xB1\xD3\xF6\xB5\xBD\xCE\xCA\xCC\xE2\xA3\xAC\xC7\xEB\xC1\xAA\xC2"
       "\xE7\xBE\xCD\xBD\xFC\xB4\xFA\xC0\xED\xA1\xA3 "},
  };
  RegisterMissingStrings(kTips);
}
