/*
 * Serves quote values to DDE conversations through a text protocol of one verb line and one
 * answer. Each topic and item pair in use is a link, shared by the conversations that hold it and
 * ended when the last one lets go. A new link requests its topic's symbol; OnItemRecord then
 * subscribes to the data the item names, and OnItemUpdate stores each value and passes it to the
 * sink. Requests carry the link's number and generation as two tags, so late answers to an ended
 * link are ignored. Links made offline wait for OnOnline.
 */
#include "shell/links/dde_service.h"

#include <charconv>

#include "platform/textconv.h"
#include "settings/app_settings.h"
#include "shell/links/dde_value.h"
#include "shell/text_helpers.h"
#include "store/common/run_state.h"
#include "store/symbols/symbol_record.h"

namespace {

// Makes the key form of a name: cut to kMaxName, with ASCII letters in upper case. Names that
// differ only in case or beyond the cut are the same link.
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
  // The number stays 0 when there are no digits or it overflows. "L142" gives 142 and "+-3" gives
  // -3, as from_chars accepts a minus sign.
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
  // This counts as one use by the service itself, so the System topic stays listed when the last
  // link on it ends.
  AddTopic("System");
  m_values.try_emplace(Key{"SYSTEM", "TOPICS"});
}

void CDdeService::AddTopic(std::string_view name) {
  const std::string cut(name.substr(0, kMaxName));
  // Counts the links per topic and lists the name only at the first, in the spelling used then.
  if (m_topicNames[UpperName(cut)]++ == 0) m_topics.push_back(cut);
}

CDdeService::~CDdeService() { CloseData(); }

std::string CDdeService::DdeServerCallback(std::string_view line, CDdeConversation& conversation) {
  std::string_view rest = line;
  const std::string verb(NextWord(rest));
  if (verb == "CONNECT") {
    const std::string_view service = NextWord(rest);
    // A missing service name is accepted; a different one is refused and leaves the conversation
    // as it was.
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
  // The topic is kept as it was typed as well as in the key, because the topic list shows the
  // original spelling.
  const std::string_view topic = NextWord(rest);
  const Key key{UpperName(topic), UpperName(NextWord(rest))};
  if (key.first.empty() || key.second.empty()) return "NACK";
  return DdeDispatchItemTransaction(verb, key, topic, conversation);
}

std::string CDdeService::DdeWildConnect(std::string_view service, std::string_view topic,
                                        CDdeConversation& conversation) {
  if (!IsWild(service) && UpperName(service) != UpperName(kServiceName)) return "NACK";
  // A wildcard connect opens a conversation too, so it needs the same right
  // as a plain one.
  if (!AppSettings().HasExportRight()) return "NACK";
  std::string pairs;
  // Newest topic first, one PAIR line for each match, and a bare PAIR closes the list. With the
  // topics System and ABC, a wildcard topic names ABC, then System.
  for (auto it = m_topics.rbegin(); it != m_topics.rend(); ++it)
    if (IsWild(topic) || UpperName(*it) == UpperName(topic))
      pairs += std::string("PAIR ") + kServiceName + " " + *it + "\n";
  if (pairs.empty()) return "NACK";
  conversation.connected = true;
  return pairs + "PAIR";
}

std::string CDdeService::DdeDispatchItemTransaction(const std::string& verb, const Key& key, std::string_view topic,
                                                    CDdeConversation& conversation) {
  if (verb == "REQUEST") {
    // The answer does not carry the value. ACK means that the link is held and the data managers
    // are ready; values go out through the sink as updates arrive.
    if (!HoldLink(key, topic, conversation)) return "NULL";
    const std::string answer = DdeOnRequest();
    return answer.empty() ? "ACK" : answer;
  }
  if (verb == "ADVISE") {
    if (!HoldLink(key, topic, conversation)) return "NACK";
    conversation.advised.insert(key);
    return "ACK";
  }
  if (verb == "UNADVISE") {
    conversation.advised.erase(key);
    // REQUEST and ADVISE share one hold per conversation, so this also gives up a hold that came
    // from a REQUEST.
    ReleaseLink(key, conversation);
    return "ACK";
  }
  if (verb == "POKE") {
    // The poked data is not stored; the item is advised again.
    const auto it = m_values.find(key);
    m_sink.DdePostAdvise(key.first, key.second, it == m_values.end() ? std::string() : it->second);
    return "ACK";
  }
  return "NACK";
}

// Makes the conversation a holder of the link and creates the link if nobody has it. False means a
// limit was reached and nothing changed; an existing link can still be shared when the service is
// at kMaxLinks.
bool CDdeService::HoldLink(const Key& key, std::string_view topic, CDdeConversation& conversation) {
  // A conversation counts once per link however often it asks, so a single release is enough.
  if (conversation.held.count(key)) return true;
  if (conversation.held.size() >= kMaxConversationLinks) return false;
  if (const auto it = m_linkOf.find(key); it != m_linkOf.end()) {
    ++m_links[it->second - 1].holders;
  } else {
    if (m_linkOf.size() >= kMaxLinks) return false;
    size_t link = 0;
    // Link numbers start at 1, which leaves 0 to mean no link in LinkOfTags. Ended numbers are
    // reused first, so m_links does not grow past kMaxLinks.
    if (!m_freeLinks.empty()) {
      link = m_freeLinks.back();
      m_freeLinks.pop_back();
    } else {
      m_links.emplace_back();
      link = m_links.size();
    }
    Link& entry = m_links[link - 1];
    // Watchers and records of the number's earlier link carry the old
    // generation and find nothing.
    const uint16_t generation = static_cast<uint16_t>(entry.generation + 1);
    entry = Link{};
    entry.key = key;
    entry.generation = generation;
    entry.holders = 1;
    m_linkOf[key] = link;
    // Makes the slot that OnItemUpdate needs, as it drops values for items without one. A value
    // already there is kept.
    m_values.try_emplace(key);
    AddTopic(topic);
    // A link recorded offline is watched after the next login.
    if (AreDataManagersReady()) RequestLinkSymbol(link);
  }
  conversation.held.insert(key);
  return true;
}

void CDdeService::ReleaseLink(const Key& key, CDdeConversation& conversation) {
  // Does nothing unless this conversation holds the link, so a repeated UNADVISE cannot take away
  // another conversation's hold.
  if (conversation.held.erase(key) == 0) return;
  const auto it = m_linkOf.find(key);
  if (it == m_linkOf.end()) return;
  if (--m_links[it->second - 1].holders <= 0) EndLink(it->second);
}

// Undoes what HoldLink and OnItemRecord set up and frees the number. The link number is passed by
// value because the callers read it from the m_linkOf element that is erased here.
void CDdeService::EndLink(size_t link) {
  Link& entry = m_links[link - 1];
  // The subscription is removed with the same id and tags it was made with, so this must come
  // before the entry is reset.
  if (entry.watchKind == '#') UnsubscribeItemId(entry.itemId, static_cast<uint16_t>(link), entry.generation);
  if (entry.watchKind == 'L') UnsubscribeItem(entry.code, entry.fieldId, static_cast<uint16_t>(link), entry.generation);
  // The system topic's item outlives every link that names it.
  if (entry.key != Key{"SYSTEM", "TOPICS"}) m_values.erase(entry.key);
  const std::string topic = entry.key.first;
  if (const auto t = m_topicNames.find(topic); t != m_topicNames.end() && --t->second <= 0) {
    m_topicNames.erase(t);
    std::erase_if(m_topics, [&](const std::string& name) { return UpperName(name) == topic; });
  }
  m_linkOf.erase(entry.key);
  const uint16_t generation = entry.generation;
  entry = Link{};
  // The generation outlives the link, so that the next use of this number gets a different one.
  entry.generation = generation;
  m_freeLinks.push_back(link);
}

void CDdeService::EndConversation(CDdeConversation& conversation) {
  // The conversation is emptied before any link ends, so it no longer names links that are being
  // taken down.
  const std::set<Key> held = std::move(conversation.held);
  conversation.held.clear();
  conversation.advised.clear();
  for (const Key& key : held) {
    const auto it = m_linkOf.find(key);
    if (it != m_linkOf.end() && --m_links[it->second - 1].holders <= 0) EndLink(it->second);
  }
}

// An empty answer means there is no objection, which the caller turns into ACK.
std::string CDdeService::DdeOnRequest() { return AreDataManagersReady() ? std::string() : "NULL"; }

void CDdeService::RequestLinkSymbol(size_t link) {
  // The right is checked again at each request, since a link may be older than the current login.
  if (!AppSettings().HasExportRight()) return;
  const Link& entry = m_links[link - 1];
  // OnOnline passes every number, including free ones, which have no holders.
  if (entry.holders <= 0 || entry.key.first == std::string(10, ' ')) return;
  RequestSymbol(entry.key.first, static_cast<uint16_t>(link), entry.generation);
}

CDdeService::Link* CDdeService::LinkOfTags(uint16_t tag1, uint16_t tag2) {
  if (tag1 == 0 || tag1 > m_links.size()) return nullptr;
  Link& entry = m_links[tag1 - 1];
  // If link 3 ended at generation 5 and is in use again at 6, the tags 3 and 5 find nothing.
  return entry.holders > 0 && entry.generation == tag2 ? &entry : nullptr;
}

void CDdeService::OnOnline() {
  for (size_t link = 1; link <= m_links.size(); ++link) RequestLinkSymbol(link);
}

void CDdeService::OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) {
  Link* entry = LinkOfTags(tag1, tag2);
  if (!record || !entry) return;
  const int32_t n = ItemNumber(entry->key.second);
  switch (entry->key.second[0]) {
    case '#':
    case '+':
      entry->watchKind = '#';
      // "#500" names item 500 directly, while "+3" counts from the topic's own item: with a record
      // id of 500 it means 503. Both are kept as kind '#', since EndLink undoes them alike.
      entry->itemId = entry->key.second[0] == '#' ? n : record->GetItemId() + n;
      SubscribeItemId(entry->itemId, tag1, tag2);
      break;
    case 'L':
    case 'P':
      // The code and field are kept because EndLink needs them to unsubscribe.
      entry->watchKind = 'L';
      entry->code = record->GetCode();
      entry->fieldId = n;
      SubscribeItem(entry->code, n, tag1, tag2);
      break;
    // Other kinds subscribe to nothing, so the link exists but no update arrives for it.
    default: break;
  }
}

void CDdeService::OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string&, uint16_t fieldId, int,
                               const std::string& value) {
  const Link* entry = LinkOfTags(tag1, tag2);
  if (!entry) return;
  const Key key{TrimRight(entry->key.first), TrimRight(entry->key.second)};
  const auto it = m_values.find(key);
  if (it == m_values.end()) return;
  // Names arrive in Big5; a GB system's spreadsheet reads them in GB.
  const bool toGB = IsNameField(fieldId) && GetSystemCodePageKind() == 2;
  // The value is stored before it is posted, so GetItemText already returns the new text while the
  // sink handles it. Conversion comes before formatting.
  it->second = FormatDdeValue(key.second, toGB ? Big5ToGB(value) : value);
  m_sink.DdePostAdvise(key.first, key.second, it->second);
}

// An unknown item and one still waiting for its first value both give an empty text.
std::string CDdeService::GetItemText(const std::string& topic, const std::string& item) const {
  const auto it = m_values.find({UpperName(topic), UpperName(item)});
  return it == m_values.end() ? std::string() : it->second;
}
