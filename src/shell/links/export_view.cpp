#include "shell/links/export_view.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "history/series/price_bar.h"
#include "history/series/price_series.h"
#include "settings/app_settings.h"
#include "store/common/run_state.h"
#include "store/symbols/symbol_record.h"

namespace {

std::string Format(const char* format, auto... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

std::string Normalized(const std::string& symbol) {
  std::string text = symbol;
  CViewDataClient::TrimUpperString(text);
  return text;
}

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
    case export_records::kSubscribe: OnSubscribeRequest(data); break;
    case export_records::kUnsubscribe: OnUnsubscribeRequest(data); break;
    case export_records::kHistoryByCount:
    case export_records::kHistoryByRange: OnHistoryRequest(sender, code, data); break;
    case export_records::kText: break;
    default: ReplySender(sender, Format("Invalid protocol type %u", code)); break;
  }
}

void CCorvantiViewExport::OnHandshake(uint32_t sender, std::string_view data) {
  const std::string_view text = data.substr(0, std::min(data.find('\0'), data.size()));
  if (!data.empty() && text == AppSettings().m_strExportHandshake) ReplySender(sender, kHandshakeReply);
}

void CCorvantiViewExport::OnSubscribeRequest(std::string_view data) {
  ExportItemRequest request;
  if (ExportItemRequest::Parse(data, request)) SubscribeOrQueue(request);
}

void CCorvantiViewExport::SubscribeOrQueue(const ExportItemRequest& request) {
  const std::string symbol = Normalized(request.symbol);
  if (IsSettled(FindSymbol(symbol))) {
    StartSubscription(request);
    return;
  }
  auto& waiting = m_pendingSubscriptions[symbol];
  waiting.push_back(request);
  if (waiting.size() == 1) RequestSymbol(symbol, HighTag(request.tag), LowTag(request.tag));
}

void CCorvantiViewExport::StartSubscription(const ExportItemRequest& request) {
  const std::string symbol = Normalized(request.symbol);
  const char* sent = request.symbol.c_str();
  const uint16_t fieldId = ExportItemFieldId(request.itemType);
  const std::string prefix = Format(kItemWarning, sent, request.tag, request.itemType);
  if (fieldId == 0) return Reply(request.clientWindow, prefix + "Wrong item type.");
  const CSymbolRecord* record = FindSymbol(symbol);
  if (!record) return Reply(request.clientWindow, prefix + "Symbol not requested.");
  switch (record->GetErrorReason()) {
    case 0:
      if (!AddExportSymbol(symbol))
        return Reply(request.clientWindow,
                     prefix + Format("Symbol limits reached. max = %d", export_records::kMaxSymbols));
      // A later record of the same tag replaces the earlier one.
      m_subscriptions[request.tag] = request;
      SubscribeItem(PadSymbol(symbol, false), fieldId, HighTag(request.tag), LowTag(request.tag));
      return;
    case 1: return Reply(request.clientWindow, prefix + "Symbol can not access!");
    case 2: return Reply(request.clientWindow, prefix + "Symbol not found!");
    case 3: return Reply(request.clientWindow, prefix + "Symbol other failure!");
    default: return;
  }
}

bool CCorvantiViewExport::AddExportSymbol(const std::string& symbol) {
  if (std::find(m_symbols.begin(), m_symbols.end(), symbol) != m_symbols.end()) return true;
  if (static_cast<int32_t>(m_symbols.size()) >= export_records::kMaxSymbols) return false;
  m_symbols.push_back(symbol);
  return true;
}

void CCorvantiViewExport::OnUnsubscribeRequest(std::string_view data) {
  ExportItemRequest request;
  if (!ExportItemRequest::Parse(data, request)) return;
  const uint16_t fieldId = ExportItemFieldId(request.itemType);
  if (fieldId == 0) return;
  UnsubscribeItem(PadSymbol(Normalized(request.symbol), false), fieldId, HighTag(request.tag), LowTag(request.tag));
  m_subscriptions.erase(request.tag);
}

void CCorvantiViewExport::OnHistoryRequest(uint32_t sender, uint32_t code, std::string_view data) {
  ExportHistoryRequest request;
  if (!ExportHistoryRequest::Parse(data, request)) return;
  const bool byCount = code == export_records::kHistoryByCount;
  const char* name = byCount ? "RequestHistByTicks" : "RequestHistByPeriod";
  const std::string symbol = Normalized(request.symbol);
  const char* sent = request.symbol.c_str();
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
    request.count = export_records::kRangeCount;
  }
  if (IsSettled(FindSymbol(symbol))) {
    StartHistoryRequest(request);
    return;
  }
  auto& waiting = m_pendingHistory[symbol];
  waiting.push_back(request);
  if (waiting.size() == 1) RequestSymbol(symbol, HighTag(request.tag), LowTag(request.tag));
}

void CCorvantiViewExport::StartHistoryRequest(const ExportHistoryRequest& request) {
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
  m_history[request.tag] = request;
  int32_t periodType = 0;
  int32_t kind = 0;
  ExportPeriodType(request.period, periodType, kind);
  CViewHistoryRequest query;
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
    const std::vector<ExportItemRequest> waiting = std::move(it->second);
    m_pendingSubscriptions.erase(it);
    for (const ExportItemRequest& request : waiting) StartSubscription(request);
  }
  if (auto it = m_pendingHistory.find(symbol); it != m_pendingHistory.end()) {
    const std::vector<ExportHistoryRequest> waiting = std::move(it->second);
    m_pendingHistory.erase(it);
    for (const ExportHistoryRequest& request : waiting) StartHistoryRequest(request);
  }
}

void CCorvantiViewExport::OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& itemKey, uint16_t,
                                       int updateKind, const std::string& value) {
  const uint32_t tag = (static_cast<uint32_t>(tag1) << 16) | tag2;
  const auto it = m_subscriptions.find(tag);
  if (it == m_subscriptions.end() || it->second.clientWindow == 0) return;
  m_sink.PostReply(it->second.clientWindow, export_records::kItemUpdate,
                   EncodeExportItemUpdate(tag, updateKind, it->second.itemType, itemKey, value));
}

void CCorvantiViewExport::OnHistoryData(uint16_t tag1, uint16_t tag2, CPriceSeries* series) {
  const uint32_t tag = (static_cast<uint32_t>(tag1) << 16) | tag2;
  const auto it = m_history.find(tag);
  if (it == m_history.end()) return;
  const ExportHistoryRequest& request = it->second;
  const int32_t f = series ? series->GetBarCount() : 0;
  int32_t c = 0;
  if (f >= 1) {
    int32_t& delivered = m_barBudget[Normalized(request.symbol) + "->" + request.period];
    int32_t total = delivered + f;
    if (total > export_records::kMaxBars) {
      c = total - export_records::kMaxBars;
      total = export_records::kMaxBars;
    }
    delivered = total;
    if (c > 0 && c == f) {
      Reply(request.clientWindow,
            Format(kHistoryWarning, request.symbol.c_str(), request.tag, static_cast<int>(request.period)) +
                Format("Max ticks limits %d reached", export_records::kMaxBars));
      return;
    }
  }
  std::string bars;
  const int32_t periodType = ExportReplyPeriodType(request.period);
  int32_t index = 0;
  for (CPriceBar* bar = f >= 1 ? series->GetFirstBar() : nullptr; bar; bar = series->GetNextBar(), ++index) {
    if (index < c) continue;
    CTimeKey time = bar->GetTime();
    time.AdjustForPeriod(periodType);
    AppendExportBar(bars, *bar, time);
  }
  if (request.clientWindow != 0)
    m_sink.PostReply(request.clientWindow, export_records::kHistoryReply,
                     EncodeExportHistoryReply(request.tag, request.period, request.symbol, bars));
}

void CCorvantiViewExport::OnOnline() {
  // Copies: carrying a request out may replace entries of the map.
  std::vector<ExportItemRequest> stored;
  for (const auto& [tag, request] : m_subscriptions) stored.push_back(request);
  for (const ExportItemRequest& request : stored) SubscribeOrQueue(request);
}

void CCorvantiViewExport::OnOffline() {
  std::set<uint32_t> told;
  for (const auto& [tag, request] : m_subscriptions)
    if (told.insert(request.clientWindow).second) Reply(request.clientWindow, "WARNING: Corvanti offline now.");
}
