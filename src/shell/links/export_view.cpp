/*
 * Serves programs that ask for live quote fields and price history through copied messages.
 * OnCopyData sorts the messages by code; a request whose symbol record is not settled waits in a
 * queue under that symbol until OnItemRecord starts it. What a sender holds is kept twice, in its
 * entry of m_senders and in shared maps keyed by watch or tag, and both must change together. Data
 * comes back under the tag, which leads to the stored request and its window. Going offline clears
 * the watches but keeps the stored subscriptions, from which OnOnline builds them again.
 */
#include "shell/links/export_view.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "history/managers/history_manager.h"
#include "history/series/price_bar.h"
#include "history/series/price_series.h"
#include "settings/app_settings.h"
#include "store/common/run_state.h"
#include "store/symbols/symbol_record.h"

namespace {

std::string Format(const char* format, auto... args) {
  // Longer texts are cut to 511 bytes; snprintf still ends them with a NUL.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// Queues, watch keys and the symbol list are keyed by this form, while the warnings quote the
// symbol as sent. A lookup with the raw text could miss its entry.
std::string Normalized(const std::string& symbol) {
  std::string text = symbol;
  CViewDataClient::TrimUpperString(text);
  return text;
}

// Tags travel through the base view as two 16-bit halves: 65538 goes out as 1 and 2, and the data
// callbacks join them again as (1 << 16) | 2.
uint16_t HighTag(uint32_t tag) { return static_cast<uint16_t>(tag >> 16); }
uint16_t LowTag(uint32_t tag) { return static_cast<uint16_t>(tag & 0xFFFF); }

// A record that can be used now: complete, or one the directory refused.
bool IsSettled(const CSymbolRecord* record) {
  return record && (record->IsComplete() != 0 || record->GetErrorReason() != 0);
}

constexpr const char* kItemWarning = "WARNING: Request Update Item. Symbol = [%s], tag = %u, type = %d. ";
constexpr const char* kHistoryWarning = "WARNING: Request Historical Data. Symbol = [%s], tag = %u, type = %d. ";

}  // namespace

CCorvantiViewExport::CCorvantiViewExport(CExportReplySink& sink) : m_sink(sink) {}

CCorvantiViewExport::~CCorvantiViewExport() { CloseData(); }

// Goes to the window named inside the request, where 0 gets no answer; ReplySender goes to the
// sender of the message instead.
void CCorvantiViewExport::Reply(uint32_t window, std::string_view text) {
  if (window != 0) m_sink.PostReply(window, export_records::kText, EncodeExportText(text));
}

void CCorvantiViewExport::ReplySender(uint32_t sender, std::string_view text) {
  if (sender != 0) m_sink.PostToSender(sender, export_records::kText, EncodeExportText(text));
}

void CCorvantiViewExport::OnCopyData(uint32_t sender, uint32_t code, std::string_view data) {
  if (!AreDataManagersReady()) {
    ReplySender(sender, "WARNING: corvanti offline. make sure corvanti online first.");
    return;
  }
  switch (code) {
    case export_records::kHandshake: OnHandshake(sender, data); break;
    case export_records::kSubscribe: OnSubscribeRequest(sender, data); break;
    case export_records::kUnsubscribe: OnUnsubscribeRequest(sender, data); break;
    case export_records::kHistoryByCount:
    case export_records::kHistoryByRange: OnHistoryRequest(sender, code, data); break;
    // This is the code of our own text answers; one that comes in is dropped without a reply,
    // unlike an unknown code.
    case export_records::kText: break;
    default: ReplySender(sender, Format("Invalid protocol type %u", code)); break;
  }
}

void CCorvantiViewExport::OnHandshake(uint32_t sender, std::string_view data) {
  const std::string_view text = data.substr(0, std::min(data.find('\0'), data.size()));
  // A text that does not match gets no answer.
  if (!data.empty() && text == AppSettings().m_strExportHandshake) ReplySender(sender, kHandshakeReply);
}

void CCorvantiViewExport::OnSubscribeRequest(uint32_t sender, std::string_view data) {
  ExportItemRequest request;
  if (!ExportItemRequest::Parse(data, request)) return;
  const uint16_t fieldId = ExportItemFieldId(request.itemType);
  const Sender& owner = m_senders[sender];
  // Queued requests count together with the live watches, since a queued one can become a watch
  // when its record arrives. Asking again for a watch the sender already holds takes no new place
  // and passes the bound.
  if (fieldId != 0 && !owner.watches.count({Normalized(request.symbol), fieldId, request.tag}) &&
      owner.watches.size() + owner.waitingSubscriptions >= kMaxSenderSubscriptions)
    return Reply(request.clientWindow, Format(kItemWarning, request.symbol.c_str(), request.tag, request.itemType) +
                                           Format("Subscription limits reached. max = %zu", kMaxSenderSubscriptions));
  SubscribeOrQueue(request, sender);
}

// A symbol the directory refused counts as settled too, so its request does not wait:
// StartSubscription tells the client the reason.
void CCorvantiViewExport::SubscribeOrQueue(const ExportItemRequest& request, uint32_t sender) {
  const std::string symbol = Normalized(request.symbol);
  if (IsSettled(FindSymbol(symbol))) {
    StartSubscription(request, sender);
    return;
  }
  auto& waiting = m_pendingSubscriptions[symbol];
  waiting.push_back({request, sender});
  ++m_senders[sender].waitingSubscriptions;
  // The first entry asks for the record, and the answer starts the whole queue. The tag merely
  // goes along with the request, because OnItemRecord finds the queue by symbol.
  if (waiting.size() == 1) RequestSymbol(symbol, HighTag(request.tag), LowTag(request.tag));
}

void CCorvantiViewExport::StartSubscription(const ExportItemRequest& request, uint32_t sender) {
  const std::string symbol = Normalized(request.symbol);
  const char* sent = request.symbol.c_str();
  const uint16_t fieldId = ExportItemFieldId(request.itemType);
  const std::string prefix = Format(kItemWarning, sent, request.tag, request.itemType);
  if (fieldId == 0) return Reply(request.clientWindow, prefix + "Wrong item type.");
  const CSymbolRecord* record = FindSymbol(symbol);
  if (!record) return Reply(request.clientWindow, prefix + "Symbol not requested.");
  // Reason 0 goes on to the watch, 1 to 3 are told to the client, and other codes end without an
  // answer.
  switch (record->GetErrorReason()) {
    case 0: {
      // Tested before anything is stored, so a symbol over the limit leaves neither a subscription
      // nor a watch behind.
      if (!AddExportSymbol(symbol))
        return Reply(request.clientWindow,
                     prefix + Format("Symbol limits reached. max = %d", export_records::kMaxSymbols));
      // A later record of the same tag replaces the earlier one.
      m_subscriptions.Put(request.tag, request, sender);
      // One watch upstream, however many senders ask for it.
      std::set<uint32_t>& owners = m_watchOwners[{symbol, fieldId, request.tag}];
      // Must be read before the insert below. When a second sender asks for the same symbol, field
      // and tag, the set already has an owner and no further SubscribeItem goes out.
      const bool first = owners.empty();
      owners.insert(sender);
      m_senders[sender].watches.insert({symbol, fieldId, request.tag});
      if (first) SubscribeItem(PadSymbol(symbol, false), fieldId, HighTag(request.tag), LowTag(request.tag));
      return;
    }
    case 1: return Reply(request.clientWindow, prefix + "Symbol can not access!");
    case 2: return Reply(request.clientWindow, prefix + "Symbol not found!");
    case 3: return Reply(request.clientWindow, prefix + "Symbol other failure!");
    default: return;
  }
}

// Ends the upstream watch with its last owner: with owners {5, 9}, dropping 5 returns early and
// dropping 9 unsubscribes. The key must not be a reference into m_watchOwners, since it is read
// after the entry is erased. The sender's own set is left to the caller.
void CCorvantiViewExport::DropWatch(const WatchKey& key, uint32_t sender) {
  const auto it = m_watchOwners.find(key);
  if (it == m_watchOwners.end() || it->second.erase(sender) == 0 || !it->second.empty()) return;
  m_watchOwners.erase(it);
  const auto& [symbol, fieldId, tag] = key;
  UnsubscribeItem(PadSymbol(symbol, false), fieldId, HighTag(tag), LowTag(tag));
}

// The request is named to the history manager by a watcher built from the client id and the two
// tag halves, so without a manager or an id nothing is cancelled.
void CCorvantiViewExport::CancelHistory(uint32_t tag) {
  CHistoryManager* history = GetHistoryManager();
  if (history && HasDataClientId())
    history->CancelRequests(CCorvantiViewWatcher(GetDataClientId(), this, HighTag(tag), LowTag(tag)));
}

void CCorvantiViewExport::ReleaseSender(uint32_t sender) {
  const auto it = m_senders.find(sender);
  if (it == m_senders.end()) return;
  // The entry is moved out and erased first, so the loops below walk a local copy, and its waiting
  // counts go with it.
  const Sender held = std::move(it->second);
  m_senders.erase(it);
  for (const WatchKey& key : held.watches) DropWatch(key, sender);
  m_subscriptions.Remove(sender, 0, true);
  for (uint32_t tag : held.history) {
    // This sender's entry has to go before Holds is asked, or the sender itself would still count
    // as a holder.
    m_history.Remove(sender, tag);
    // The request upstream is this sender's alone unless another holds the tag.
    if (!m_history.Holds(tag)) CancelHistory(tag);
  }
  // Serves both queues, as the entries of either have a sender. A symbol whose list becomes empty
  // must be erased, because OnOnline calls front() on the lists it finds.
  auto dropWaiting = [sender](auto& pending) {
    for (auto list = pending.begin(); list != pending.end();) {
      std::erase_if(list->second, [sender](const auto& entry) { return entry.sender == sender; });
      list = list->second.empty() ? pending.erase(list) : std::next(list);
    }
  };
  dropWaiting(m_pendingSubscriptions);
  dropWaiting(m_pendingHistory);
}

size_t CCorvantiViewExport::GetSenderWatchCount(uint32_t sender) const {
  const auto it = m_senders.find(sender);
  return it == m_senders.end() ? 0 : it->second.watches.size();
}

size_t CCorvantiViewExport::GetWaitingCount() const {
  size_t n = 0;
  for (const auto& [symbol, list] : m_pendingSubscriptions) n += list.size();
  for (const auto& [symbol, list] : m_pendingHistory) n += list.size();
  return n;
}

// Subscriptions and history requests share this list. A symbol already in it passes even when the
// list is full; a 101st different one is refused.
bool CCorvantiViewExport::AddExportSymbol(const std::string& symbol) {
  if (std::find(m_symbols.begin(), m_symbols.end(), symbol) != m_symbols.end()) return true;
  if (static_cast<int32_t>(m_symbols.size()) >= export_records::kMaxSymbols) return false;
  m_symbols.push_back(symbol);
  return true;
}

void CCorvantiViewExport::OnUnsubscribeRequest(uint32_t sender, std::string_view data) {
  ExportItemRequest request;
  if (!ExportItemRequest::Parse(data, request)) return;
  const uint16_t fieldId = ExportItemFieldId(request.itemType);
  if (fieldId == 0) return;
  // Only the sender's own watch: another program's stays.
  const auto owner = m_senders.find(sender);
  if (owner == m_senders.end()) return;
  const WatchKey key{Normalized(request.symbol), fieldId, request.tag};
  // DropWatch runs only if the sender held the watch, which keeps the owner map and the sender's
  // set in step.
  if (owner->second.watches.erase(key)) DropWatch(key, sender);
  // With the request left in place, the next OnOnline would subscribe to the item again.
  m_subscriptions.Remove(sender, request.tag);
}

void CCorvantiViewExport::OnHistoryRequest(uint32_t sender, uint32_t code, std::string_view data) {
  ExportHistoryRequest request;
  if (!ExportHistoryRequest::Parse(data, request)) return;
  const bool byCount = code == export_records::kHistoryByCount;
  const char* name = byCount ? "RequestHistByTicks" : "RequestHistByPeriod";
  const std::string symbol = Normalized(request.symbol);
  const char* sent = request.symbol.c_str();
  // Faults in the request itself are answered to the sender; the limits and the state of the
  // symbol are answered to the window named in the request.
  if (symbol.empty())
    return ReplySender(
        sender, Format(byCount ? "WARNING: %s tag = %u. symbol is empty." : "WARNING: %s tag = %u. symbol is empty",
                       name, request.tag));
  // The symbol field holds 20 bytes, so a longer symbol cannot arrive here.
  int32_t periodType = 0;
  int32_t kind = 0;
  if (request.period == 0 || !ExportPeriodType(request.period, periodType, kind))
    return ReplySender(sender, Format("WARNING: %s symbol = [%s], tag = %u unsupported historical period type %c", name,
                                      sent, request.tag, request.period));
  if (byCount) {
    if (request.count < 1 || request.count > export_records::kMaxBars)
      return ReplySender(sender, Format("WARNING: %s symbol = [%s], tag = %u, ticks = %d not in range[1,%d]", name,
                                        sent, request.tag, request.count, export_records::kMaxBars));
  } else {
    // Whatever count came with a range request is replaced by the range code; the limit on bars is
    // applied when the data arrives.
    request.count = export_records::kRangeCount;
  }
  // A time no calendar has never goes to the server; a by-count request
  // reads only its end time.
  if ((!byCount && !request.start.PartsInRange()) || !request.end.PartsInRange())
    return ReplySender(sender, Format("WARNING: %s symbol = [%s], tag = %u invalid time", name, sent, request.tag));
  const Sender& owner = m_senders[sender];
  // A tag the sender already uses may be sent again at the limit, as it takes no new place in the
  // set.
  if (!owner.history.count(request.tag) && owner.history.size() + owner.waitingHistory >= kMaxSenderHistory)
    return Reply(request.clientWindow, Format(kHistoryWarning, sent, request.tag, static_cast<int>(request.period)) +
                                           Format("Request limits reached. max = %zu", kMaxSenderHistory));
  if (IsSettled(FindSymbol(symbol))) {
    StartHistoryRequest(request, sender);
    return;
  }
  // The queue works as for subscriptions but in a map of its own, so a symbol waiting in both is
  // requested once for each.
  auto& waiting = m_pendingHistory[symbol];
  waiting.push_back({request, sender});
  ++m_senders[sender].waitingHistory;
  if (waiting.size() == 1) RequestSymbol(symbol, HighTag(request.tag), LowTag(request.tag));
}

void CCorvantiViewExport::StartHistoryRequest(const ExportHistoryRequest& request, uint32_t sender) {
  const std::string symbol = Normalized(request.symbol);
  const std::string prefix =
      Format(kHistoryWarning, request.symbol.c_str(), request.tag, static_cast<int>(request.period));
  const CSymbolRecord* record = FindSymbol(symbol);
  if (!record) return Reply(request.clientWindow, prefix + "Wrong period type.");
  switch (record->GetErrorReason()) {
    case 0: break;
    case 1: return Reply(request.clientWindow, prefix + "Symbol can not access!");
    case 2: return Reply(request.clientWindow, prefix + "Symbol not found!");
    case 3: return Reply(request.clientWindow, prefix + "Symbol other failure!");
    default: return;
  }
  if (!AddExportSymbol(symbol))
    return Reply(request.clientWindow, prefix + Format("Symbol limits reach. max = %d", export_records::kMaxSymbols));
  // Stored before the request goes out, because OnHistoryData drops data whose tag it cannot find.
  m_history.Put(request.tag, request, sender);
  m_senders[sender].history.insert(request.tag);
  int32_t periodType = 0;
  int32_t kind = 0;
  // The result is not tested: OnHistoryRequest has already turned away letters without a period
  // type.
  ExportPeriodType(request.period, periodType, kind);
  CViewHistoryRequest query;
  // The record's own code goes into the query, not the text the client sent.
  query.symbol = record->GetCode();
  query.periodType = periodType;
  query.start = request.start;
  query.end = request.end;
  query.count = request.count;
  query.extraText = "OHLCVTI";
  query.tag1 = HighTag(request.tag);
  query.tag2 = LowTag(request.tag);
  RequestHistory(std::move(query));
}

void CCorvantiViewExport::OnItemRecord(uint16_t, uint16_t, CSymbolRecord* record) {
  if (!record) return;
  const std::string symbol = Normalized(record->GetCode());
  if (auto it = m_pendingSubscriptions.find(symbol); it != m_pendingSubscriptions.end()) {
    // The list is taken out of the map before anything starts, so the same record arriving again
    // during the loop finds no queue and cannot start a request twice.
    const std::vector<Owned<ExportItemRequest>> waiting = std::move(it->second);
    m_pendingSubscriptions.erase(it);
    for (const auto& [request, sender] : waiting) {
      // The waiting place is given up before the start, which may turn it into a watch; otherwise
      // the request would count twice against the sender's bound. Using find makes no new entry
      // for a sender that is gone.
      if (const auto owner = m_senders.find(sender); owner != m_senders.end()) --owner->second.waitingSubscriptions;
      StartSubscription(request, sender);
    }
  }
  if (auto it = m_pendingHistory.find(symbol); it != m_pendingHistory.end()) {
    const std::vector<Owned<ExportHistoryRequest>> waiting = std::move(it->second);
    m_pendingHistory.erase(it);
    for (const auto& [request, sender] : waiting) {
      if (const auto owner = m_senders.find(sender); owner != m_senders.end()) --owner->second.waitingHistory;
      StartHistoryRequest(request, sender);
    }
  }
}

void CCorvantiViewExport::OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& itemKey, uint16_t,
                                       int updateKind, const std::string& value) {
  const uint32_t tag = (static_cast<uint32_t>(tag1) << 16) | tag2;
  const ExportItemRequest* request = m_subscriptions.Find(tag);
  // An update whose tag has no stored request is dropped. The item type in the answer comes from
  // that request, since the update itself brings only a field id, which is not used here.
  if (!request || request->clientWindow == 0) return;
  m_sink.PostReply(request->clientWindow, export_records::kItemUpdate,
                   EncodeExportItemUpdate(tag, updateKind, request->itemType, itemKey, value));
}

void CCorvantiViewExport::OnHistoryData(uint16_t tag1, uint16_t tag2, CPriceSeries* series) {
  const uint32_t tag = (static_cast<uint32_t>(tag1) << 16) | tag2;
  const ExportHistoryRequest* stored = m_history.Find(tag);
  if (!stored) return;
  const ExportHistoryRequest& request = *stored;
  const int32_t f = series ? series->GetBarCount() : 0;
  int32_t c = 0;
  if (f >= 1) {
    // Bars are counted per symbol and period letter across requests, up to 500. With 400 delivered
    // and 200 new, the total is 600 and c becomes 100: the first 100 bars are skipped, the later
    // 100 are sent, and the count is stored as 500.
    int32_t& delivered = m_barBudget[Normalized(request.symbol) + "->" + request.period];
    int32_t total = delivered + f;
    if (total > export_records::kMaxBars) {
      c = total - export_records::kMaxBars;
      total = export_records::kMaxBars;
    }
    delivered = total;
    // With the count already at 500, c equals f and no bar is left to send, so the client gets a
    // text instead of a history reply.
    if (c > 0 && c == f) {
      Reply(request.clientWindow,
            Format(kHistoryWarning, request.symbol.c_str(), request.tag, static_cast<int>(request.period)) +
                Format("Max ticks limits %d reached", export_records::kMaxBars));
      return;
    }
  }
  // A null or empty series comes here without touching the budget and is still answered, with zero
  // records.
  std::string bars;
  const int32_t periodType = ExportReplyPeriodType(request.period);
  int32_t index = 0;
  for (CPriceBar* bar = f >= 1 ? series->GetFirstBar() : nullptr; bar; bar = series->GetNextBar(), ++index) {
    if (index < c) continue;
    // The adjustment works on a copy, so the bar in the series keeps its own time.
    CTimeKey time = bar->GetTime();
    time.AdjustForPeriod(periodType);
    AppendExportBar(bars, *bar, time);
  }
  if (request.clientWindow != 0)
    m_sink.PostReply(request.clientWindow, export_records::kHistoryReply,
                     EncodeExportHistoryReply(request.tag, request.period, request.symbol, bars));
}

void CCorvantiViewExport::OnOnline() {
  // The symbol requests of the queued ones went with the last login (a
  // record at hand is carried out at once, so the maps are walked first).
  std::vector<std::pair<std::string, uint32_t>> asked;
  // One request per waiting symbol and queue is enough, and the first entry lends its tag. front()
  // needs a list that is not empty.
  for (const auto& [symbol, waiting] : m_pendingSubscriptions) asked.emplace_back(symbol, waiting.front().request.tag);
  for (const auto& [symbol, waiting] : m_pendingHistory) asked.emplace_back(symbol, waiting.front().request.tag);
  for (const auto& [symbol, tag] : asked) RequestSymbol(symbol, HighTag(tag), LowTag(tag));
  // Copies: carrying a request out may replace entries of the map.
  for (const auto& [request, sender] : m_subscriptions.All()) SubscribeOrQueue(request, sender);
}

void CCorvantiViewExport::OnOffline() {
  // Keyed by window, so a client with ten subscriptions on one window is told once.
  std::set<uint32_t> told;
  for (const auto& [request, sender] : m_subscriptions.All())
    if (told.insert(request.clientWindow).second) Reply(request.clientWindow, "WARNING: Corvanti offline now.");
  // The watches go with the login's managers; the next login makes them
  // again from the stored subscriptions.
  m_watchOwners.clear();
  // Both sides are cleared together. Were an owner left in m_watchOwners, StartSubscription would
  // not see a first owner after the next login and would send no SubscribeItem. The waiting counts
  // stay, since the queues stay too.
  for (auto& [id, sender] : m_senders) sender.watches.clear();
}
