// Transaction requests: asks the quote server for the ticks of a symbol and
// hands each reply, in batches, to the watchers that asked.
//
// Request ids 80-99 form a ring. An id is not handed out again while a
// request on it is outstanding or its reply is still arriving; with all 20
// busy, new requests wait in a queue and go out as ids come free. Every id
// collects its own reply, so interleaved replies never mix.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "history/core/timekey.h"
#include "history/ticks/tick_list.h"

class CWatcher;

// One requester of the transactions of a symbol.
class CTickRequest {
 public:
  CTickRequest(std::string symbol, std::string keyText, std::unique_ptr<CWatcher> watcher);
  ~CTickRequest();
  CTickRequest(const CTickRequest&) = delete;
  CTickRequest& operator=(const CTickRequest&) = delete;

  const std::string& GetSymbol() const { return m_symbol; }
  CWatcher* GetWatcher() const { return m_watcher.get(); }
  uint16_t GetId() const { return m_id; }
  bool IsDone() const { return m_done; }

 private:
  friend class CTickRequestManager;
  std::string m_symbol;   // trailing blanks removed
  std::string m_keyText;  // compact text of the newest transaction wanted
  std::unique_ptr<CWatcher> m_watcher;
  uint16_t m_id = 0;    // 0 while waiting for a free id
  bool m_done = false;  // data or a failure has arrived for the id
  uint64_t m_serial = 0;
};

class CTickRequestManager {
 public:
  static constexpr uint16_t kFirstId = 80;
  static constexpr uint16_t kIdCount = 20;
  // A reply is handed over whenever more ticks than this have collected.
  static constexpr int32_t kBatchTicks = 50;
  // Transactions asked for per request.
  static constexpr int kTicksPerRequest = 500;

  CTickRequestManager();
  ~CTickRequestManager();
  CTickRequestManager(const CTickRequestManager&) = delete;
  CTickRequestManager& operator=(const CTickRequestManager&) = delete;

  // Asks for the transactions of `symbol` up to `newest`. The watcher is
  // taken over; the ticks come back through CWatcher::OnSymbolNotice.
  // Returns the request id (80-99), 0 when the request waits for a free id,
  // or -1 when the symbol is empty or holds control bytes (the watcher is
  // then told of the failure at once and deleted).
  int RequestTicks(const std::string& symbol, const CTimeKey& newest, std::unique_ptr<CWatcher> watcher);

  // ---- the reply router ----
  // The records of one "DT" reply with '+' (its text from the seventh
  // character on): split before every " R", collected in the id's own
  // buffer, and handed over when more than kBatchTicks have collected.
  // Returns the number of ticks added.
  int AddReplyData(uint16_t id, std::string_view records);
  // "DT" without '+': the last batch of the id.
  void EndReply(uint16_t id);
  // Hands `list` to every requester of the id (final: and ends them), then
  // empties it.
  void DeliverTicks(CTickList& list, uint16_t id, int final);
  // "DS" failure (code 2) or "??" (code 3): every requester of the id is
  // told with null and removed.
  void CancelRequest(uint16_t id, int code);

  // ---- requesters that go away ----
  // Removes (and deletes) every request, outstanding or waiting, whose
  // watcher matches the probe. Returns how many.
  int RemoveRequests(const CWatcher& probe);
  // The same for every watcher of a client id.
  int CancelClient(int32_t clientId);

  // ---- state ----
  int GetRequestCount() const { return static_cast<int>(m_requests.size()); }
  int GetWaitingCount() const { return static_cast<int>(m_waiting.size()); }
  // True while the id has requesters or a reply still arriving.
  bool IsIdBusy(uint16_t id) const;
  // Ticks collected for the id and not yet handed over.
  int32_t GetBufferedCount(uint16_t id) const;

  // The request text: "DR" + id as "%2d" + " " + symbol + " ; #500 " + key.
  static std::string FormatRequest(uint16_t id, const std::string& symbol, const std::string& keyText);

 private:
  struct Slot {
    std::unique_ptr<CTickList> buffer;
    bool awaiting = false;  // a request went out and its reply has not ended
  };

  static bool IsTickId(uint16_t id) { return id >= kFirstId && id < kFirstId + kIdCount; }
  Slot& SlotOf(uint16_t id) { return m_slots[id - kFirstId]; }
  const Slot& SlotOf(uint16_t id) const { return m_slots[id - kFirstId]; }
  bool HasRequesters(uint16_t id) const;
  // Gives the request an id (sharing an outstanding one for the same symbol,
  // or a free one) and sends it; false when no id is free.
  bool Place(std::unique_ptr<CTickRequest>& request);
  int TakeFreeId();
  void Send(const CTickRequest& request);
  // Places waiting requests while ids are free.
  void StartWaiting();
  // Removes requests that match; deletion is deferred while a watcher is
  // being called.
  template <class Pred>
  int RemoveIf(Pred pred);
  void Discard(std::unique_ptr<CTickRequest> request);
  // Marks every requester of the id as served before anyone is called, so a
  // request made during a call never joins a reply that is ending; returns
  // their serials and opens a delivery that EndDelivery closes.
  std::vector<uint64_t> BeginDelivery(uint16_t id);
  void EndDelivery();
  // The request with the serial, or end() once it was removed.
  std::list<std::unique_ptr<CTickRequest>>::iterator FindSerial(uint64_t serial);
  // After the last requester of an id went away or its reply ended.
  void ReleaseIdIfIdle(uint16_t id);

  std::list<std::unique_ptr<CTickRequest>> m_requests;
  std::deque<std::unique_ptr<CTickRequest>> m_waiting;
  std::array<Slot, kIdCount> m_slots;
  uint16_t m_ringIndex = 0;
  uint64_t m_nextSerial = 1;
  int m_callDepth = 0;
  std::vector<std::unique_ptr<CTickRequest>> m_graveyard;
};

// The transaction request manager of the current connection, or null; a
// manager that is deleted clears it.
// The pointer is borrowed: the owner of the object (the link's data services,
// or a test) registers it and clears it before the object goes.
CTickRequestManager* GetTickRequestManager();
void SetTickRequestManager(CTickRequestManager* manager);

// The tick road of one reply text (class 109) for ids 80-99: "DT" records to
// AddReplyData, "DT" without '+' to EndReply, a "DS" without '+' as code 2,
// "??" as code 3. Returns false for a text that is malformed or not a tick
// reply.
bool RouteTickReply(CTickRequestManager& manager, std::string_view text);
