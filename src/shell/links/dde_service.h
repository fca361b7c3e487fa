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
  bool Advises(const std::string& topic, const std::string& item) const;
};

class CDdeService : public CViewDataClient {
 public:
  static constexpr const char* kServiceName = "Corvanti";
  static constexpr size_t kMaxName = 19;
  // Link numbers are the watchers' 16-bit tags.
  static constexpr size_t kMaxLinks = 65535;

  explicit CDdeService(CDdeAdviseSink& sink);
  ~CDdeService() override;

  const char* GetRunTimeClassName() const override { return "CDdeService"; }

  // One transaction line of a conversation; the answer line.
  std::string DdeServerCallback(std::string_view line, CDdeConversation& conversation);

  void OnOnline() override;
  void OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) override;
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& itemKey, uint16_t fieldId, int updateKind,
                    const std::string& value) override;

  size_t GetLinkCount() const { return m_links.size(); }
  // The stored text of a topic and item (empty when none).
  std::string GetItemText(const std::string& topic, const std::string& item) const;

 private:
  using Key = std::pair<std::string, std::string>;
  std::string DdeDispatchItemTransaction(const std::string& verb, const Key& key, CDdeConversation& conversation);
  // The pairs of a wildcard connect ("*" or nothing: any service or topic).
  std::string DdeWildConnect(std::string_view service, std::string_view topic, CDdeConversation& conversation);
  // Makes the topic (newest first) unless one of that name exists.
  void AddTopic(std::string_view name);
  // Records the link of the key (once) and asks for its symbol; "NULL"
  // offline or beyond the link limit, else empty.
  std::string DdeOnRequest(const Key& key);
  void RequestLinkSymbol(size_t link);

  CDdeAdviseSink& m_sink;
  std::vector<Key> m_links;             // link n is m_links[n - 1]
  std::map<Key, size_t> m_linkOf;       // the link of a topic and item
  std::map<Key, std::string> m_values;  // the newest text of each item
  std::vector<std::string> m_topics;    // as first named, oldest first
  std::set<std::string> m_topicNames;   // the same, upper-case
};
