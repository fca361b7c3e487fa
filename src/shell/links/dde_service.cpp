#include "shell/links/dde_service.h"

#include <charconv>

#include "platform/textconv.h"
#include "settings/app_settings.h"
#include "shell/links/dde_value.h"
#include "shell/text_helpers.h"
#include "store/common/run_state.h"
#include "store/symbols/symbol_record.h"

namespace {

std::string UpperName(std::string_view text) {
  std::string out(text.substr(0, CDdeService::kMaxName));
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The next blank-separated word of the line.
std::string_view NextWord(std::string_view& rest) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const size_t end = std::min(rest.find(' '), rest.size());
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

// The leading decimal digits of the item after its kind letter.
int32_t ItemNumber(const std::string& item) {
  int32_t n = 0;
  if (item.size() > 1) std::from_chars(item.data() + 1, item.data() + item.size(), n);
  return n;
}

// Names stand for themselves in a wildcard connect unless they are "*".
bool IsWild(std::string_view name) { return name.empty() || name == "*"; }

// Names and values of the fields a GB system shows in GB.
bool IsNameField(uint16_t fieldId) { return fieldId == 142 || fieldId == 211; }

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

bool CDdeConversation::Advises(const std::string& topic, const std::string& item) const {
  return advised.count({UpperName(topic), UpperName(item)}) != 0;
}

CDdeService::CDdeService(CDdeAdviseSink& sink) : m_sink(sink) {
  AddTopic("System");
  m_values.try_emplace(Key{"SYSTEM", "TOPICS"});
}

void CDdeService::AddTopic(std::string_view name) {
  const std::string cut(name.substr(0, kMaxName));
  if (!m_topicNames.insert(UpperName(cut)).second) return;
  m_topics.push_back(cut);
}

CDdeService::~CDdeService() { CloseData(); }

std::string CDdeService::DdeServerCallback(std::string_view line, CDdeConversation& conversation) {
  std::string_view rest = line;
  const std::string verb(NextWord(rest));
  if (verb == "CONNECT") {
    const std::string_view service = NextWord(rest);
    if (!service.empty() && UpperName(service) != UpperName(kServiceName)) return "NACK";
    // Conversations need the data-export right of the login.
    conversation.connected = AppSettings().HasExportRight();
    return conversation.connected ? "ACK" : "NACK";
  }
  if (verb == "WILDCONNECT") {
    const std::string_view service = NextWord(rest);
    return DdeWildConnect(service, NextWord(rest), conversation);
  }
  if (!conversation.connected || verb == "EXECUTE") return "NACK";
  const std::string_view topic = NextWord(rest);
  const Key key{UpperName(topic), UpperName(NextWord(rest))};
  if (key.first.empty() || key.second.empty()) return "NACK";
  // Items are made by the first transaction that names them, within the
  // same bound as the links; so is their topic.
  if (!m_values.count(key)) {
    if (m_values.size() >= kMaxLinks) return "NULL";
    AddTopic(topic);
    m_values.try_emplace(key);
  }
  return DdeDispatchItemTransaction(verb, key, conversation);
}

std::string CDdeService::DdeWildConnect(std::string_view service, std::string_view topic,
                                        CDdeConversation& conversation) {
  if (!IsWild(service) && UpperName(service) != UpperName(kServiceName)) return "NACK";
  // A wildcard connect opens a conversation too, so it needs the same right
  // as a plain one.
  if (!AppSettings().HasExportRight()) return "NACK";
  std::string pairs;
  for (auto it = m_topics.rbegin(); it != m_topics.rend(); ++it)
    if (IsWild(topic) || UpperName(*it) == UpperName(topic))
      pairs += std::string("PAIR ") + kServiceName + " " + *it + "\n";
  if (pairs.empty()) return "NACK";
  conversation.connected = true;
  return pairs + "PAIR";
}

std::string CDdeService::DdeDispatchItemTransaction(const std::string& verb, const Key& key,
                                                    CDdeConversation& conversation) {
  if (verb == "REQUEST") {
    const std::string answer = DdeOnRequest(key);
    return answer.empty() ? "ACK" : answer;
  }
  if (verb == "ADVISE") {
    DdeOnRequest(key);
    conversation.advised.insert(key);
    return "ACK";
  }
  if (verb == "UNADVISE") {
    conversation.advised.erase(key);
    return "ACK";
  }
  if (verb == "POKE") {
    // The poked data is not stored; the item is advised again.
    m_sink.DdePostAdvise(key.first, key.second, m_values[key]);
    return "ACK";
  }
  return "NACK";
}

std::string CDdeService::DdeOnRequest(const Key& key) {
  size_t link = 0;
  if (const auto it = m_linkOf.find(key); it != m_linkOf.end()) {
    link = it->second;
  } else {
    if (m_links.size() >= kMaxLinks) return "NULL";
    m_links.push_back(key);
    link = m_links.size();
    m_linkOf[key] = link;
    // A link recorded offline is watched after the next login.
    if (AreDataManagersReady()) RequestLinkSymbol(link);
  }
  return AreDataManagersReady() ? std::string() : "NULL";
}

void CDdeService::RequestLinkSymbol(size_t link) {
  if (!AppSettings().HasExportRight()) return;
  const std::string& topic = m_links[link - 1].first;
  if (topic == std::string(10, ' ')) return;
  RequestSymbol(topic, static_cast<uint16_t>(link), 0);
}

void CDdeService::OnOnline() {
  for (size_t link = 1; link <= m_links.size(); ++link) RequestLinkSymbol(link);
}

void CDdeService::OnItemRecord(uint16_t tag1, uint16_t, CSymbolRecord* record) {
  if (!record || tag1 == 0 || tag1 > m_links.size()) return;
  const std::string& item = m_links[tag1 - 1].second;
  const int32_t n = ItemNumber(item);
  switch (item[0]) {
    case '#': SubscribeItemId(n, tag1, 0); break;
    case '+': SubscribeItemId(record->GetItemId() + n, tag1, 0); break;
    case 'L':
    case 'P': SubscribeItem(record->GetCode(), n, tag1, 0); break;
    default: break;
  }
}

void CDdeService::OnItemUpdate(uint16_t tag1, uint16_t, const std::string&, uint16_t fieldId, int,
                               const std::string& value) {
  if (tag1 == 0 || tag1 > m_links.size()) return;
  const Key key{TrimRight(m_links[tag1 - 1].first), TrimRight(m_links[tag1 - 1].second)};
  const auto it = m_values.find(key);
  if (it == m_values.end()) return;
  // Names arrive in Big5; a GB system's spreadsheet reads them in GB.
  const bool toGB = IsNameField(fieldId) && GetSystemCodePageKind() == 2;
  it->second = FormatDdeValue(key.second, toGB ? Big5ToGB(value) : value);
  m_sink.DdePostAdvise(key.first, key.second, it->second);
}

std::string CDdeService::GetItemText(const std::string& topic, const std::string& item) const {
  const auto it = m_values.find({UpperName(topic), UpperName(item)});
  return it == m_values.end() ? std::string() : it->second;
}
