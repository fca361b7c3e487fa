// The export window: serves live quote fields and history bars to the same
// user's other programs. Requests arrive as (sender, code, bytes) and are
// carried out at once on the user-interface thread; answers leave through a
// reply sink that queues them without blocking (the socket layer), so the
// maps here need no locks.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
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

  size_t GetSubscriptionCount() const { return m_subscriptions.size(); }
  size_t GetExportSymbolCount() const { return m_symbols.size(); }

 private:
  void OnHandshake(uint32_t sender, std::string_view data);
  void OnSubscribeRequest(std::string_view data);
  void SubscribeOrQueue(const ExportItemRequest& request);
  void OnUnsubscribeRequest(std::string_view data);
  void OnHistoryRequest(uint32_t sender, uint32_t code, std::string_view data);
  void StartSubscription(const ExportItemRequest& request);
  void StartHistoryRequest(const ExportHistoryRequest& request);
  bool AddExportSymbol(const std::string& symbol);
  void Reply(uint32_t window, std::string_view text);
  void ReplySender(uint32_t sender, std::string_view text);

  CExportReplySink& m_sink;
  std::map<std::string, std::vector<ExportItemRequest>> m_pendingSubscriptions;
  std::map<uint32_t, ExportItemRequest> m_subscriptions;
  std::map<std::string, std::vector<ExportHistoryRequest>> m_pendingHistory;
  std::map<uint32_t, ExportHistoryRequest> m_history;
  std::vector<std::string> m_symbols;
  std::map<std::string, int32_t> m_barBudget;
};
