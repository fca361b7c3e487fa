/*
 * Keeps the requests for ticks, gives them ids and passes the replies on to their watchers.
 * RouteTickReply sorts a reply text into AddReplyData, EndReply or CancelRequest; the first two
 * hand collected ticks over through DeliverTicks. A watcher may call back into the manager while
 * it is being told, so deliveries and cancellations run between BeginDelivery and EndDelivery,
 * work from serials instead of iterators, and put off deleting requests until the outermost one
 * closes. Requests that found no id stay in m_waiting until StartWaiting can place them.
 */
#include "history/ticks/tick_request_manager.h"

#include <algorithm>
#include <cstdio>

#include "history/managers/history_reply.h"
#include "history/managers/history_request_sender.h"
#include "platform/log.h"
#include "store/watchers/watcher.h"

namespace {
CTickRequestManager* g_pTickRequestManager = nullptr;
}  // namespace

CTickRequestManager* GetTickRequestManager() { return g_pTickRequestManager; }
void SetTickRequestManager(CTickRequestManager* manager) { g_pTickRequestManager = manager; }

CTickRequest::CTickRequest(std::string symbol, std::string keyText, std::unique_ptr<CWatcher> watcher)
    : m_symbol(std::move(symbol)), m_keyText(std::move(keyText)), m_watcher(std::move(watcher)) {}

CTickRequest::~CTickRequest() = default;

CTickRequestManager::CTickRequestManager() = default;

CTickRequestManager::~CTickRequestManager() {
  // Nothing may reach a manager that is gone.
  if (g_pTickRequestManager == this) g_pTickRequestManager = nullptr;
}

// With id 80 and symbol ABC the text is "DR80 ABC ; #500 " followed by the key text.
std::string CTickRequestManager::FormatRequest(uint16_t id, const std::string& symbol, const std::string& keyText) {
  char head[16];
  std::snprintf(head, sizeof head, "DR%2d ", static_cast<int>(id));
  std::string text = head;
  text += symbol;
  text += " ; #";
  text += std::to_string(kTicksPerRequest);
  text += ' ';
  text += keyText;
  return text;
}

bool CTickRequestManager::HasRequesters(uint16_t id) const {
  for (const auto& r : m_requests)
    if (r->m_id == id) return true;
  return false;
}

bool CTickRequestManager::IsIdBusy(uint16_t id) const {
  if (!IsTickId(id)) return false;
  // Both halves are needed: a request may be kept without having been sent, and a reply may still
  // be arriving after its requesters were removed.
  return HasRequesters(id) || SlotOf(id).awaiting;
}

int32_t CTickRequestManager::GetBufferedCount(uint16_t id) const {
  if (!IsTickId(id)) return 0;
  const Slot& s = SlotOf(id);
  return s.buffer ? s.buffer->GetCount() : 0;
}

// The search starts behind the id given out last, so a freed id rests for as long as others are
// free. With m_ringIndex at 19 it tries 99 first, then wraps to 80. Returns -1 when all are busy.
int CTickRequestManager::TakeFreeId() {
  for (uint16_t k = 0; k < kIdCount; ++k) {
    const uint16_t index = static_cast<uint16_t>((m_ringIndex + k) % kIdCount);
    const uint16_t id = static_cast<uint16_t>(kFirstId + index);
    if (!IsIdBusy(id)) {
      m_ringIndex = static_cast<uint16_t>((index + 1) % kIdCount);
      return id;
    }
  }
  return -1;
}

void CTickRequestManager::Send(const CTickRequest& request) {
  Slot& slot = SlotOf(request.m_id);
  // Ticks left from an earlier use of the id must not mix with the new reply.
  slot.buffer.reset();
  CHistoryRequestSender* sender = GetHistoryRequestSender();
  if (!sender) return;  // kept; nothing goes out without a session
  // awaiting is set only for a request that was really sent; otherwise the id stays busy through
  // its requester alone.
  if (sender->SendRQRH(request.m_id, FormatRequest(request.m_id, request.m_symbol, request.m_keyText)))
    slot.awaiting = true;
}

// On true the request has been moved into m_requests and the caller's pointer is null; on false it
// is untouched and can be queued. Joining an id sends nothing. Once data has begun, m_done bars
// joining, since the newcomer would miss the ticks already handed over.
bool CTickRequestManager::Place(std::unique_ptr<CTickRequest>& request) {
  // A request for the same symbol whose data has not begun shares its id.
  for (const auto& r : m_requests) {
    if (r->m_id != 0 && !r->m_done && r->m_symbol == request->m_symbol) {
      request->m_id = r->m_id;
      m_requests.push_back(std::move(request));
      return true;
    }
  }
  const int id = TakeFreeId();
  if (id < 0) return false;
  request->m_id = static_cast<uint16_t>(id);
  m_requests.push_back(std::move(request));
  Send(*m_requests.back());
  return true;
}

void CTickRequestManager::StartWaiting() {
  // The scan goes on past a request that finds no id, because a later one may share an id already
  // out for its symbol.
  for (auto it = m_waiting.begin(); it != m_waiting.end();) {
    if (Place(*it)) {
      it = m_waiting.erase(it);
    } else {
      ++it;
    }
  }
}

int CTickRequestManager::RequestTicks(const std::string& symbol, const CTimeKey& newest,
                                      std::unique_ptr<CWatcher> watcher) {
  // Blanks are cut so that "ABC " and "ABC" count as the same symbol when Place looks for an id to
  // share.
  std::string code = symbol;
  while (!code.empty() && code.back() == ' ') code.pop_back();
  bool bad = code.empty();
  // The unsigned type matters: as signed characters, bytes above 0x7F would be negative and be
  // refused as control bytes.
  for (unsigned char c : code) bad |= c < 0x20 || c == 0x7F;
  if (bad) {
    WriteLog("tick request refused: unusable symbol code");
    if (watcher) watcher->OnSymbolNotice(nullptr);
    return -1;
  }
  auto request = std::make_unique<CTickRequest>(code, newest.Format(' '), std::move(watcher));
  request->m_serial = m_nextSerial++;
  if (Place(request)) return m_requests.back()->m_id;
  m_waiting.push_back(std::move(request));
  return 0;
}

// Inside a delivery the watcher of this request may be the one now running, so the request is
// parked until EndDelivery instead of being deleted under it.
void CTickRequestManager::Discard(std::unique_ptr<CTickRequest> request) {
  if (m_callDepth > 0) {
    m_graveyard.push_back(std::move(request));
  } else {
    request.reset();
  }
}

// The serials are a snapshot: requests made by a watcher during the round are not in it and are
// not called. Every call must be paired with EndDelivery, or the depth never returns to 0 and
// parked requests are never deleted.
std::vector<uint64_t> CTickRequestManager::BeginDelivery(uint16_t id) {
  std::vector<uint64_t> serials;
  for (const auto& r : m_requests) {
    if (r->m_id != id) continue;
    r->m_done = true;
    serials.push_back(r->m_serial);
  }
  ++m_callDepth;
  return serials;
}

std::list<std::unique_ptr<CTickRequest>>::iterator CTickRequestManager::FindSerial(uint64_t serial) {
  return std::find_if(m_requests.begin(), m_requests.end(), [&](const auto& r) { return r->m_serial == serial; });
}

void CTickRequestManager::EndDelivery() {
  // A nested delivery leaves the cleanup to the outermost one, as watchers further up the call
  // stack may still be running.
  if (--m_callDepth > 0) return;
  m_graveyard.clear();
  StartWaiting();
}

int CTickRequestManager::AddReplyData(uint16_t id, std::string_view records) {
  if (!IsTickId(id) || !HasRequesters(id)) return 0;  // nobody waits: dropped
  Slot& slot = SlotOf(id);
  if (!slot.buffer) slot.buffer = std::make_unique<CTickList>();
  int added = 0;
  ForEachHistoryRecord(records, [&](std::string_view record) { added += slot.buffer->AddReplyRecord(record); });
  // Tested after the whole text has been read, so a batch can hold more than 51 ticks; exactly 50
  // stay buffered.
  if (slot.buffer->GetCount() > kBatchTicks) {
    // Held here while the watchers run: one of them may drop its request,
    // which releases the slot's buffer.
    std::unique_ptr<CTickList> batch = std::move(slot.buffer);
    batch->SetFinalBatch(0);
    DeliverTicks(*batch, id, 0);
    // The emptied list is used again for the next records, unless the watchers' calls left the id
    // without requesters or with a new buffer.
    if (!SlotOf(id).buffer && HasRequesters(id)) SlotOf(id).buffer = std::move(batch);
  }
  return added;
}

void CTickRequestManager::EndReply(uint16_t id) {
  if (!IsTickId(id)) return;
  Slot& slot = SlotOf(id);
  // With no requesters left nothing is delivered, but the end of the reply still clears awaiting
  // below and so frees the id.
  if (HasRequesters(id)) {
    std::unique_ptr<CTickList> buffer = std::move(slot.buffer);
    // Watchers are told of the end even when no ticks are left over, with an empty list marked as
    // final.
    if (!buffer) buffer = std::make_unique<CTickList>();
    buffer->SetFinalBatch(1);
    DeliverTicks(*buffer, id, 1);
    buffer->SetFinalBatch(0);
  }
  slot.buffer.reset();
  slot.awaiting = false;
  if (m_callDepth == 0) StartWaiting();
}

void CTickRequestManager::DeliverTicks(CTickList& list, uint16_t id, int final) {
  for (uint64_t serial : BeginDelivery(id)) {
    auto it = FindSerial(serial);
    if (it == m_requests.end()) continue;  // removed during an earlier call
    list.SetSymbol((*it)->m_symbol);
    if (CWatcher* w = (*it)->m_watcher.get()) w->OnSymbolNotice(&list);
    if (final) {
      // The call may have removed this or other requests, so the earlier iterator cannot be
      // trusted and the serial is looked up again.
      it = FindSerial(serial);
      if (it != m_requests.end()) {
        std::unique_ptr<CTickRequest> done = std::move(*it);
        m_requests.erase(it);
        Discard(std::move(done));
      }
    }
  }
  // The ticks go once the round is over, so a watcher has to copy what it wants to keep during its
  // call.
  list.RemoveAll();
  // Cleared before EndDelivery, whose StartWaiting may then give this id to a queued request.
  if (final && IsTickId(id)) SlotOf(id).awaiting = false;
  EndDelivery();
}

void CTickRequestManager::CancelRequest(uint16_t id, int /*code*/) {
  if (!IsTickId(id)) return;
  for (uint64_t serial : BeginDelivery(id)) {
    auto it = FindSerial(serial);
    if (it == m_requests.end()) continue;
    // Taken out of the list before the watcher is told, so a removal made during the call cannot
    // find it again, while the local pointer keeps it alive.
    std::unique_ptr<CTickRequest> failed = std::move(*it);
    m_requests.erase(it);
    if (CWatcher* w = failed->m_watcher.get()) w->OnSymbolNotice(nullptr);
    Discard(std::move(failed));
  }
  Slot& slot = SlotOf(id);
  slot.buffer.reset();
  slot.awaiting = false;
  EndDelivery();
}

// Requests without a watcher are never matched. Ids are noted only for placed requests, as waiting
// ones have none; an id noted twice does no harm, since resetting its buffer again changes
// nothing.
template <class Pred>
int CTickRequestManager::RemoveIf(Pred pred) {
  // Collect first: the probe may be one of the watchers about to go.
  std::vector<std::unique_ptr<CTickRequest>> gone;
  std::vector<uint16_t> ids;
  for (auto it = m_requests.begin(); it != m_requests.end();) {
    if ((*it)->m_watcher && pred(*(*it)->m_watcher)) {
      ids.push_back((*it)->m_id);
      gone.push_back(std::move(*it));
      it = m_requests.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = m_waiting.begin(); it != m_waiting.end();) {
    if ((*it)->m_watcher && pred(*(*it)->m_watcher)) {
      gone.push_back(std::move(*it));
      it = m_waiting.erase(it);
    } else {
      ++it;
    }
  }
  // An id left without requesters keeps draining its reply (if one is out)
  // but collects nothing more.
  for (uint16_t id : ids)
    if (IsTickId(id) && !HasRequesters(id)) SlotOf(id).buffer.reset();
  const int count = static_cast<int>(gone.size());
  for (auto& r : gone) Discard(std::move(r));
  // A removal may have freed ids. During a delivery this is left to EndDelivery.
  if (m_callDepth == 0) StartWaiting();
  return count;
}

int CTickRequestManager::RemoveRequests(const CWatcher& probe) {
  return RemoveIf([&](const CWatcher& stored) { return stored.Matches(probe); });
}

int CTickRequestManager::CancelClient(int32_t clientId) {
  return RemoveIf([&](const CWatcher& stored) { return stored.GetClientId() == clientId; });
}

bool RouteTickReply(CTickRequestManager& manager, std::string_view text) {
  CHistoryReplyHeader h;
  if (!ParseHistoryReplyHeader(text, h)) return false;
  // Checked before the number is narrowed to 16 bits, so the id passed on is always one of the
  // ring and a valid slot index.
  if (h.requestNumber < CTickRequestManager::kFirstId ||
      h.requestNumber >= CTickRequestManager::kFirstId + CTickRequestManager::kIdCount)
    return false;
  const auto id = static_cast<uint16_t>(h.requestNumber);
  switch (h.kind) {
    case EHistoryReplyKind::kData:
      if (h.plus) {
        manager.AddReplyData(id, h.body);
      } else {
        manager.EndReply(id);
      }
      return true;
    case EHistoryReplyKind::kStatus:
      // A status reply with '+' is no failure: it counts as handled but changes nothing.
      if (!h.plus) manager.CancelRequest(id, 2);
      return true;
    case EHistoryReplyKind::kUnknownRequest: manager.CancelRequest(id, 3); return true;
    case EHistoryReplyKind::kOther: break;
  }
  return false;
}
