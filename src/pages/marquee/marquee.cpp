#include "pages/marquee/marquee.h"

#include <algorithm>
#include <cctype>
#include <random>

#include "platform/strings.h"
#include "settings/app_settings.h"
#include "store/common/run_state.h"
#include "store/fields/field_set.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"

namespace {

std::string TrimmedRight(const std::string& s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// The slot of a field's value: last trade, percent change, change, and
// anything else as bid/ask.
int SlotOfField(uint16_t fieldId) {
  switch (fieldId) {
    case 133: return 1;
    case 139: return 2;
    case 140: return 3;
    default: return 0;
  }
}

uint32_t ColourOfState(int32_t state) {
  if (state == 0) return CMarquee::kBlack;
  return state == 1 ? CMarquee::kBlue : CMarquee::kRed;
}

int DefaultRandomTip() {
  static std::minstd_rand engine{std::random_device{}()};
  return static_cast<int>(engine() % CMarquee::kTipCount);
}

}  // namespace

int CMarqueeWatcher::OnItemValue(std::string code, uint16_t fieldId, int updateKind, std::string value) {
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

CMarquee::CMarquee(int32_t connectionClientId, IMarqueeCanvas* canvas, CMarqueeHooks hooks)
    : m_nConnectionClient(connectionClientId), m_pCanvas(canvas), m_hooks(std::move(hooks)) {
  RegisterStrings();
  if (AreDataManagersReady()) {
    TakeItemClient();
    m_bSubscribed = true;
  }
  if (CWatcherList* list = GetWatcherList()) list->Add(std::make_unique<CMarqueeWatcher>(m_nConnectionClient, this));
}

CMarquee::~CMarquee() {
  Unsubscribe();
  if (CWatcherList* list = GetWatcherList()) list->Remove(CMarqueeWatcher(m_nConnectionClient, this));
}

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

void CMarquee::Subscribe() {
  m_bSubscribed = true;
  m_texts.fill({});
  CSymbolDirectory* directory = GetSymbolDirectory();
  if (!directory) return;
  for (const std::string& symbol : AppSettings().m_strTickerSymbols) {
    std::string padded = symbol;
    if (padded.size() < 10) padded.resize(10, ' ');
    if (padded.find_first_not_of(' ') == std::string::npos) continue;
    directory->RequestSymbol(padded, std::make_unique<CMarqueeWatcher>(m_nItemClient, this));
  }
}

void CMarquee::Unsubscribe() {
  if (!m_bSubscribed) return;
  if (CSymbolDirectory* directory = GetSymbolDirectory()) directory->CancelRequests(m_nItemClient);
  if (CQuoteItemTable* table = GetQuoteItemTable()) table->RemoveClient(m_nItemClient);
  m_bSubscribed = false;
}

void CMarquee::ClearNewsItems() {
  m_entries.clear();
  m_nRotation = 0;
}

void CMarquee::RemoveAllItems() {
  m_pieces.clear();
  m_nScroll = 0;
}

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
  m_nScroll = 0;
  ClearNewsItems();
}

void CMarquee::OnSymbolRecord(CSymbolRecord* record) {
  if (!record) {
    if (m_hooks.recordMissing) m_hooks.recordMissing();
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
    if (on[k] && fields.HasFieldId(kFields[k]))
      table->WatchField(code, kFields[k], std::make_unique<CMarqueeWatcher>(m_nItemClient, this));
  }
}

std::string CMarquee::ItemText(const std::string& name, int item) const {
  const std::array<bool, kValues> on = DisplaySwitches();
  std::string text = name;
  for (int k = 0; k < kValues; ++k) {
    const std::string& value = m_texts[item * kValues + k];
    if (on[k] && !value.empty()) {
      text += ' ';
      text += value;
    }
  }
  text += "  ";
  return text;
}

void CMarquee::OnItemValue(const std::string& code, uint16_t fieldId, int updateKind, const std::string& value) {
  if (value.empty()) return;
  const std::string trimmed = TrimmedRight(code);
  // A code the directory no longer holds shows under its own code.
  std::string name = trimmed;
  if (CSymbolDirectory* directory = GetSymbolDirectory()) {
    if (const CSymbolRecord* record = directory->Find(code))
      name = AppSettings().m_nLanguage == 1 ? record->GetEnglishName() : record->GetNameByLanguage(3);
  }
  const std::vector<std::string>& symbols = AppSettings().m_strTickerSymbols;
  const auto it = std::find_if(symbols.begin(), symbols.end(),
                               [&](const std::string& s) { return SameNoCase(TrimmedRight(s), trimmed); });
  const size_t item = static_cast<size_t>(it - symbols.begin());
  // The line has room for 30 items; later ones are not shown.
  if (item >= static_cast<size_t>(kItems)) return;
  m_texts[item * kValues + SlotOfField(fieldId)] = value;
  std::string text = ItemText(name, static_cast<int>(item));
  for (const auto& entry : m_entries) {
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

void CMarquee::AddNewsItem(int kind, const std::string& text, int level) {
  if (m_entries.size() >= kMaxEntries) {
    m_entries.erase(m_entries.begin());
    if (m_nRotation > 0) --m_nRotation;
  }
  auto entry = std::make_unique<CMarqueeEntry>();
  entry->m_nItem = -1;
  entry->m_nKind = static_cast<uint16_t>(kind);
  entry->m_strCode = "NEWS";
  entry->m_nColorState = level;
  entry->m_strText = text;
  m_entries.push_back(std::move(entry));
}

bool CMarquee::NextEntry() {
  if (m_nRotation >= m_entries.size()) m_nRotation = 0;
  if (m_entries.empty()) return false;
  const bool online = AreDataManagersReady();
  const size_t at = online ? m_nRotation++ : 0;
  CMarqueeEntry& entry = *m_entries[at];
  m_pieces.push_back({entry.m_strText, ColourOfState(entry.m_nColorState), -1});
  entry.m_nColorState = 1;
  if (entry.m_nItem == -1) {
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(at));
    // The entry after it moved into its place: it is the next one.
    if (online) --m_nRotation;
  }
  return true;
}

CMarqueePiece* CMarquee::GetPiece(size_t i) {
  if (m_pieces.size() > i) return &m_pieces[i];
  if (!NextEntry()) return nullptr;
  return m_pieces.size() > i ? &m_pieces[i] : nullptr;
}

void CMarquee::OnTimer() {
  if (!m_pCanvas || !m_pCanvas->IsShown()) return;
  const int width = m_pCanvas->Width();
  m_pCanvas->Begin();
  int x = m_nScroll;
  int firstWidth = 0;
  bool drewFirst = false;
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
  if (drewFirst && firstWidth + m_nScroll < 1) {
    m_pieces.pop_front();
    m_nScroll = 0;
  }
  if (end < width) {
    if (AreDataManagersReady()) {
      ++m_nScroll;
    } else {
      const int tip = m_hooks.randomTip ? m_hooks.randomTip() : DefaultRandomTip();
      AddNewsItem(kNoticeKind, LoadResString(kFirstTip + std::clamp(tip, 0, kTipCount - 1)), 0);
    }
  }
}

void CMarquee::RegisterStrings() {
  static const CResString kTips[] = {
      {10328, "You are not currently connected to the network. ", nullptr, nullptr},
      {10329, "Monitor pages allow you to access real-time financial data. ", nullptr, nullptr},
      {10330, "Historical charts can show many years of financial data. ", nullptr, nullptr},
      {10331, "Real-time charts track updates as they occur in the world-wide markets. ", nullptr, nullptr},
      {10332, "Limit Minders alert you whenever a market trade leaves the range you define. ", nullptr, nullptr},
      {10333, "Real-time market trades are shown on the ticker, according to the symbols you define. ", nullptr,
       nullptr},
      {10334,
       "As well as the symbol, you can include the item name on your monitor pages; just select it from the list of "
       "columns. ",
       nullptr, nullptr},
      {10335,
       "On the monitor columns, only those columns available for your chosen item are displayed for your selection. "
       "If a column is not shown, it is not available. ",
       nullptr, nullptr},
      {10336, "You can only load a screen once you have connected to network. ", nullptr, nullptr},
      {10337,
       "The ticker is automatic, and always available. Once you connect to the network, it will show you the current "
       "market rates, and real-time updates. ",
       nullptr, nullptr},
      {10338, "The ticker shows real-time updates in red, and refreshed data in blue. ", nullptr, nullptr},
      {10339,
       "The Windows Terminal works in English or Chinese. Just select the language you require from the terminal "
       "configuration screen. ",
       nullptr, nullptr},
      {10340, "For a list of item symbols, please contact your nearest agent, or symbol booklet. ", nullptr, nullptr},
      {10341, "Historical charts are available in 15mins, Daily and Weekly versions. ", nullptr, nullptr},
      {10342,
       "You can only view those exchanges/sources that you have subscribed to. Please contact your nearest agent for "
       "further information. ",
       nullptr, nullptr},
      {10343, "Should you have problems connecting to the network, please contact your nearest agent. ", nullptr,
       nullptr},
  };
  RegisterMissingStrings(kTips);
}
