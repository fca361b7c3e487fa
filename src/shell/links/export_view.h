// The export window: serves live quote fields and history bars to the same
// user's other programs. Requests arrive as (sender, code, bytes) and are
// carried out at once on the user-interface thread; answers leave through a
// reply sink that queues them without blocking (the socket layer), so the
// maps here need no locks.
//
// Each sender (a connection) owns what it asked for: its watches, its
// queued requests and its stored history requests. A 333 takes back only
// the sender's own watch; when the sender leaves (ReleaseSender) all of it
// goes, watches and outstanding history requests upstream included. A
// sender holds at most kMaxSenderSubscriptions watches and queued
// subscriptions and kMaxSenderHistory history requests; beyond them a
// request is refused with the warning of its kind.
#pragma once

#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "shell/links/export_records.h"
#include "shell/view/view_client.h"

// Where the answers go: the window id a client named (its own 32-bit id).
class CExportReplySink {
 public:
  virtual ~CExportReplySink() = default;
  virtual void PostReply(uint32_t window, uint32_t code, std::string data) = 0;
  // An answer to the request's sender (its connection), not to a window.
  virtual void PostToSender(uint32_t sender, uint32_t code, std::string data) {
    PostReply(sender, code, std::move(data));
  }
};

class CCorvantiViewExport : public CViewDataClient {
 public:
  static constexpr const char* kWindowText = "_corvanti_export_wnd_";
  static constexpr const char* kHandshakeReply = "ruDuvirizod init OK!";
  // Every item type of every symbol a sender may be admitted to, and every
  // period letter of them.
  static constexpr size_t kMaxSenderSubscriptions = export_records::kMaxSymbols * 7;
  static constexpr size_t kMaxSenderHistory = export_records::kMaxSymbols * 6;

  // The handshake text a client must send is the stored setting "Export
  // Handshake", read at each handshake.
  explicit CCorvantiViewExport(CExportReplySink& sink);
  ~CCorvantiViewExport() override;

  const char* GetRunTimeClassName() const override { return "CCorvantiViewExport"; }

  // One request from the window `sender` (0: unknown, no direct answer).
  void OnCopyData(uint32_t sender, uint32_t code, std::string_view data);

  void OnOnline() override;
  void OnOffline() override;
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& itemKey, uint16_t fieldId, int updateKind,
                    const std::string& value) override;
  void OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) override;
  void OnHistoryData(uint16_t tag1, uint16_t tag2, CPriceSeries* series) override;

  // The sender left: everything it owns is given back.
  void ReleaseSender(uint32_t sender);

  size_t GetSubscriptionCount() const { return m_subscriptions.size(); }
  // Watches held upstream, and those of one sender.
  size_t GetWatchCount() const { return m_watchOwners.size(); }
  size_t GetSenderWatchCount(uint32_t sender) const;
  size_t GetHistoryCount() const { return m_history.size(); }
  size_t GetWaitingCount() const;
  size_t GetExportSymbolCount() const { return m_symbols.size(); }

 private:
  // A watch upstream: normalised symbol, field id and tag.
  using WatchKey = std::tuple<std::string, uint16_t, uint32_t>;
  template <typename Request>
  struct Owned {
    Request request;
    uint32_t sender = 0;
  };
  // The stored requests of each tag, oldest first; the newest is the one in
  // force. A sender's later request of a tag replaces its own earlier one,
  // and a sender that leaves gives the tag back to the one before it.
  template <typename Request>
  class ByTag {
   public:
    void Put(uint32_t tag, const Request& request, uint32_t sender) {
      auto& list = m_map[tag];
      std::erase_if(list, [sender](const Owned<Request>& e) { return e.sender == sender; });
      list.push_back({request, sender});
    }
    const Request* Find(uint32_t tag) const {
      const auto it = m_map.find(tag);
      return it == m_map.end() ? nullptr : &it->second.back().request;
    }
    bool Holds(uint32_t tag) const { return m_map.count(tag) != 0; }
    // The sender's request of the tag, or of every tag (`all`), goes.
    void Remove(uint32_t sender, uint32_t tag, bool all = false) {
      for (auto it = all ? m_map.begin() : m_map.find(tag); it != m_map.end();) {
        std::erase_if(it->second, [sender](const Owned<Request>& e) { return e.sender == sender; });
        it = it->second.empty() ? m_map.erase(it) : std::next(it);
        if (!all) break;
      }
    }
    // Every stored request, oldest of each tag first.
    std::vector<Owned<Request>> All() const {
      std::vector<Owned<Request>> out;
      for (const auto& [tag, list] : m_map) out.insert(out.end(), list.begin(), list.end());
      return out;
    }
    size_t size() const { return m_map.size(); }

   private:
    std::map<uint32_t, std::vector<Owned<Request>>> m_map;
  };
  // What one sender holds.
  struct Sender {
    std::set<WatchKey> watches;
    size_t waitingSubscriptions = 0;
    std::set<uint32_t> history;  // tags of its stored history requests
    size_t waitingHistory = 0;
  };

  void OnHandshake(uint32_t sender, std::string_view data);
  void OnSubscribeRequest(uint32_t sender, std::string_view data);
  void SubscribeOrQueue(const ExportItemRequest& request, uint32_t sender);
  void OnUnsubscribeRequest(uint32_t sender, std::string_view data);
  void OnHistoryRequest(uint32_t sender, uint32_t code, std::string_view data);
  void StartSubscription(const ExportItemRequest& request, uint32_t sender);
  void StartHistoryRequest(const ExportHistoryRequest& request, uint32_t sender);
  // Takes the sender's watch back; the last owner ends it upstream.
  void DropWatch(const WatchKey& key, uint32_t sender);
  void CancelHistory(uint32_t tag);
  bool AddExportSymbol(const std::string& symbol);
  void Reply(uint32_t window, std::string_view text);
  void ReplySender(uint32_t sender, std::string_view text);

  CExportReplySink& m_sink;
  std::map<std::string, std::vector<Owned<ExportItemRequest>>> m_pendingSubscriptions;
  ByTag<ExportItemRequest> m_subscriptions;
  std::map<WatchKey, std::set<uint32_t>> m_watchOwners;
  std::map<std::string, std::vector<Owned<ExportHistoryRequest>>> m_pendingHistory;
  ByTag<ExportHistoryRequest> m_history;
  std::map<uint32_t, Sender> m_senders;
  std::vector<std::string> m_symbols;
  std::map<std::string, int32_t> m_barBudget;
};
