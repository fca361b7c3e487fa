// The spreadsheet link service "Corvanti": a client names a symbol as the
// topic and a quote field (with an optional part) as the item, and is told
// the item's text whenever the value changes. One text line per
// transaction:
//   CONNECT [service]          ACK, or NACK without the data-export right
//   REQUEST topic item         records the link; ACK, or NULL while offline
//   ADVISE topic item          ACK; the item's texts follow as
//                              "DATA topic item text" lines, the stored
//                              text at once when there is one
//   UNADVISE topic item        ACK
//   POKE topic item [data]     ACK; the item is advised again (data dropped)
//   EXECUTE ...                NACK
//   WILDCONNECT [service|*] [topic|*]
//                              one "PAIR Corvanti topic" line per topic
//                              that matches (newest first), then an empty
//                              "PAIR"; NACK when none matches or without
//                              the data-export right
// Topics and items are cut to 19 bytes and compared without regard to case.
// A link lives while a conversation holds it: REQUEST and ADVISE take it,
// UNADVISE and the end of the conversation give it back, and the last one
// to give it back ends its watch and its value. A conversation holds at
// most kMaxConversationLinks links; a further REQUEST answers NULL and a
// further ADVISE NACK.
// Runs on the user-interface thread; its watchers come from the base view.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/view/view_client.h"

// Where advises go: every conversation that advises the topic and item.
class CDdeAdviseSink {
 public:
  virtual ~CDdeAdviseSink() = default;
  virtual void DdePostAdvise(const std::string& topic, const std::string& item, const std::string& text) = 0;
};

// One client's conversation.
struct CDdeConversation {
  bool connected = false;
  std::set<std::pair<std::string, std::string>> advised;  // upper-case topic and item
  std::set<std::pair<std::string, std::string>> held;     // the links it holds
  bool Advises(const std::string& topic, const std::string& item) const;
};

// The watcher of a link (tag 1 the link number, tag 2 its generation): it
// hands the link's symbol record and values to the service.
class CDDEWatcher : public CCorvantiViewWatcher {
 public:
  using CCorvantiViewWatcher::CCorvantiViewWatcher;
  std::string GetDebugName() const override { return "CDDEWatcher"; }
};

class CDdeService : public CViewDataClient {
 public:
  static constexpr const char* kServiceName = "Corvanti";
  static constexpr size_t kMaxName = 19;
  // Link numbers are the watchers' 16-bit tags.
  static constexpr size_t kMaxLinks = 65535;
  // So that every conversation the socket takes can hold its share.
  static constexpr size_t kMaxConversationLinks = 1000;

  explicit CDdeService(CDdeAdviseSink& sink);
  ~CDdeService() override;

  const char* GetRunTimeClassName() const override { return "CDdeService"; }

  // One transaction line of a conversation; the answer line.
  std::string DdeServerCallback(std::string_view line, CDdeConversation& conversation);

  void OnOnline() override;
  void OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) override;
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& itemKey, uint16_t fieldId, int updateKind,
                    const std::string& value) override;

  // The conversation ended: every link it held is given back.
  void EndConversation(CDdeConversation& conversation);

  size_t GetLinkCount() const { return m_linkOf.size(); }
  // Items with a stored text, "System" "Topics" included.
  size_t GetItemCount() const { return m_values.size(); }
  size_t GetTopicCount() const { return m_topics.size(); }
  // The stored text of a topic and item (empty when none).
  std::string GetItemText(const std::string& topic, const std::string& item) const;

 protected:
  std::unique_ptr<CCorvantiViewWatcher> MakeWatcher(uint16_t tag1, uint16_t tag2) override {
    return std::make_unique<CDDEWatcher>(GetDataClientId(), this, tag1, tag2);
  }

 private:
  using Key = std::pair<std::string, std::string>;
  // One link: its names, the generation that tells its watchers from those
  // of an earlier link under the same number, and what it watches.
  struct Link {
    Key key;
    uint16_t generation = 0;
    int holders = 0;
    char watchKind = 0;  // '#' an item id, 'L' a field, 0 nothing yet
    int32_t itemId = 0;
    std::string code;
    int fieldId = 0;
  };
  // The topic keeps the name it was first given.
  std::string DdeDispatchItemTransaction(const std::string& verb, const Key& key, std::string_view topic,
                                         CDdeConversation& conversation);
  // The pairs of a wildcard connect ("*" or nothing: any service or topic).
  std::string DdeWildConnect(std::string_view service, std::string_view topic, CDdeConversation& conversation);
  // Makes the topic (newest first) unless one of that name exists.
  void AddTopic(std::string_view name);
  // The conversation takes the link of the key (made and asked for when
  // new); false beyond its bound or the service's.
  bool HoldLink(const Key& key, std::string_view topic, CDdeConversation& conversation);
  // The conversation gives the link back; the last holder ends it.
  void ReleaseLink(const Key& key, CDdeConversation& conversation);
  void EndLink(size_t link);
  // "NULL" offline, else empty.
  static std::string DdeOnRequest();
  void RequestLinkSymbol(size_t link);
  // The live link of a watcher's tags, else null.
  Link* LinkOfTags(uint16_t tag1, uint16_t tag2);

  CDdeAdviseSink& m_sink;
  std::vector<Link> m_links;                // link n is m_links[n - 1]
  std::vector<size_t> m_freeLinks;          // numbers of ended links, for reuse
  std::map<Key, size_t> m_linkOf;           // the link of a topic and item
  std::map<Key, std::string> m_values;      // the newest text of each item
  std::vector<std::string> m_topics;        // as first named, oldest first
  std::map<std::string, int> m_topicNames;  // the same, upper-case, with their links
};
