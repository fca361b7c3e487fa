/*
 * Drains the decoded messages of a quote session and passes them to handlers by class. Quote
 * updates take a shorter path that writes straight to the item table; the rest go through one
 * shared message buffer, so a handler has to copy whatever must outlive its call. Handlers read
 * their payload in wire order and pass the values to a manager, hook or shell looked up at that
 * moment, and many do nothing when it is absent. The two sender classes only forward requests to
 * the session, whose destructor withdraws them from the global slots.
 */
#include "link/client/quote_client.h"

#include <new>

#include "link/client/access_port_manager.h"
#include "link/client/client_shell.h"
#include "link/client/file_updates.h"
#include "link/client/run_time.h"
#include "platform/digits.h"
#include "platform/log.h"
#include "settings/app_settings.h"
#include "store/common/request_sender.h"
#include "store/common/run_state.h"
#include "store/items/quote_item_table.h"
#include "store/watchers/watcher.h"

namespace {

// Two to four decimal digits at `text[at]`; false when any is not a digit.
bool ReadDigits(std::string_view text, size_t at, size_t count, int32_t& out) {
  int64_t v = 0;
  // The length test has to come first: substr throws when `at` lies past the end and otherwise
  // shortens the piece, so a lone "2" could pass for a two-digit field.
  if (at + count > text.size() || !ReadDecimalDigits(text.substr(at, count), v)) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// Zero bytes count as blanks here, so a fixed-width field loses its padding of either kind. The
// result is a view into the caller's bytes.
std::string_view TrimRightBlanks(std::string_view s) {
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n' || s.back() == '\0'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

int CClientHistorySender::SendRQRH(uint16_t requestId, const std::string& requestText) {
  return m_client.SendRQRH(requestId, requestText);
}

int CClientNewsSender::SendRQRR(uint16_t id, int group, char letter, int32_t startTime) {
  return m_client.SendRQRR(id, group, letter, startTime);
}

int CClientNewsSender::SendRQRM(uint16_t id, char language, int32_t time, uint16_t group, const std::string& source) {
  return m_client.SendRQRM(id, language, time, group, source);
}

int CClientNewsSender::SendRQRE(uint16_t id, int32_t fromTime, int32_t toTime, char letter, int16_t limit, char logic,
                                char target, const std::string& text) {
  return m_client.SendRQRE(id, fromTime, toTime, letter, limit, logic, target, text);
}

int CClientNewsSender::SendRARN(uint16_t id, int count, const std::string& pageKey) {
  return m_client.SendRARN(id, count, pageKey);
}

CQuoteClient::CQuoteClient(CLinkFramer* framer)
    : CQuoteSession(framer), m_pMessage(std::make_unique<CQuoteMessage>()) {}

// Each slot is cleared only while it still points to this session, so a newer session that has
// already registered keeps its place.
CQuoteClient::~CQuoteClient() {
  // Nothing may reach this session once it is gone.
  if (GetRequestSender() == this) SetRequestSender(nullptr);
  if (GetHistoryRequestSender() == &m_historySender) SetHistoryRequestSender(nullptr);
  if (GetNewsRequestSender() == &m_newsSender) SetNewsRequestSender(nullptr);
}

uint16_t CQuoteClient::NextRequestId() {
  int32_t current = m_nRequestCounter.load();
  for (;;) {
    // A counter at 0, at the maximum or outside the range leads to 1, so the value always fits the
    // 16-bit result.
    const int32_t next = current >= 1 && current < kMaxWireRequestId ? current + 1 : 1;
    // When another thread was faster, the failed exchange loads its value into `current` and the
    // next round counts on from there. Two callers therefore cannot both take the same step.
    if (m_nRequestCounter.compare_exchange_weak(current, next)) return static_cast<uint16_t>(next);
  }
}

int CQuoteClient::DispatchMessages() {
  // The message buffer is shared by the whole pass.
  if (m_nDispatchDepth > 0) return 0;
  ++m_nDispatchDepth;
  CQuoteUpdateRecord update;
  // After every message the short path is tried first again, so updates that follow some other
  // message still use it. The loop ends when neither call has anything left.
  for (;;) {
    // Quote updates, nearly all of the traffic, go from the receive area
    // to the table without being copied into a message and read back.
    if (TakeQuoteUpdate(update)) {
      ++m_nDispatched;
      // The value is copied into m_strValue here, before the next take refills `update`.
      ApplyQuoteUpdate(update.kind, update.index, update.value);
      continue;
    }
    if (!GetMessage(m_pMessage.get())) break;
    ++m_nDispatched;
    Dispatch(*m_pMessage);
  }
  --m_nDispatchDepth;
  return 0;
}

void CQuoteClient::Dispatch(const CQuoteMessage& m) {
  switch (m.nClass) {
    case kClassGDT: OnGDT(m); break;
    case kClassDUPT: OnServerTime(m); break;
    // Updates that arrive through GetMessage instead of the short path end in the same table
    // write.
    case kClassDUPi:
    case kClassDUPL: OnQuoteUpdate(m); break;
    case kClassDUPN: OnDUPN(m); break;
    case kClassDQRA: OnServerText(m); break;
    case kClassDQRN: OnServerNotice(m); break;
    case kClassDQRV: OnDQRV(m); break;
    case kClassDQRM: OnDQRM(m); break;
    case kClassDQRH: OnHistoryReply(m); break;
    case kClassDQRF: OnSymbolRecord(m); break;
    case kClassDQRR: OnDQRR(m); break;
    case kClassDQRC: OnSymbolText(m); break;
    case kClassDQRE: OnDQRE(m); break;
    case kClassDFV: OnFileUpdate(m); break;
    case kClassBOD: OnBOD(m); break;
    case kClassDDT: OnDDT(m); break;
    case kClassEOD: OnEOD(m); break;
    case kClassHHI: OnLoginCompleted(m); break;
    case kClassHKK: OnHKK(m); break;
    case kClassGDC: OnGDC(m); break;
    case kClassGSL: OnGSL(m); break;
    case kClassDHO: OnDHO(m); break;
    case kClassDSS: OnDSS(m); break;
    case kClassDQRs: OnDQRs(m); break;
    default: break;  // HDC, HOK, request classes and the rest: taken, no effect
  }
}

void CQuoteClient::OnQuoteUpdate(const CQuoteMessage& m) {
  CPayloadReader r(m);
  const char kind = r.Char();
  const int32_t index = r.I32();
  const std::string_view value = r.Text();
  // One test after the three reads covers them all; a record cut short leaves the table untouched.
  if (r.Failed()) return;
  ApplyQuoteUpdate(kind, index, value);
}

// Inlined into the dispatch loop, which runs it for nearly every record.
[[gnu::always_inline]] inline void CQuoteClient::ApplyQuoteUpdate(char kind, int32_t index, std::string_view value) {
  int updateKind;
  // The letters 'L', 'R' and 'U' become 0, 1 and 2; an update with another letter is ignored.
  switch (kind) {
    case 'L': updateKind = 0; break;
    case 'R': updateKind = 1; break;
    case 'U': updateKind = 2; break;
    default: return;
  }
  CQuoteItemTable* table = GetQuoteItemTable();
  if (!table) return;
  // Emptied and appended: a plain copy into the capacity the value already
  // has, without assign's checks for a source inside the string itself.
  m_strValue.clear();
  m_strValue.append(value.data(), value.size());
  table->SetItemValue(index, m_strValue, updateKind);
}

void CQuoteClient::OnServerTime(const CQuoteMessage& m) {
  // Taken before any parsing, so that it marks the arrival of the message as closely as possible.
  const uint32_t tick = GetTickCountMs();
  CPayloadReader r(m);
  const std::string_view text = r.Chars(14);
  int32_t day, month, year, hour, minute, second;
  // The text is laid out as ddmmyyyyhhmmss: "05032024093015" is 5 March 2024, 09:30:15. One bad
  // part drops the message before the clock is changed or the watchers are told.
  if (!ReadDigits(text, 0, 2, day) || !ReadDigits(text, 2, 2, month) || !ReadDigits(text, 4, 4, year) ||
      !ReadDigits(text, 8, 2, hour) || !ReadDigits(text, 10, 2, minute) || !ReadDigits(text, 12, 2, second)) {
    WriteLog("Server time message with a malformed time dropped");
    return;
  }
  // Wall-clock arithmetic on the parts (no time zone, no daylight-saving
  // shift): parts out of range carry over, and the user time is exactly the
  // time-zone setting away from the server time on every computer.
  int64_t civil = 0;
  CTimeKey(year, month, day, hour, minute, second).ToCivilSeconds(civil);
  if (CLinkRunTime* runTime = GetLinkRunTime()) {
    CServerClock& clock = runTime->ServerClock();
    clock.receiptTick = tick;
    clock.serverTime = CTimeKey::FromCivilSeconds(civil);
    // The setting is in minutes and is subtracted: with 60, a server time of 09:30:15 gives a user
    // time of 08:30:15.
    clock.userTime = CTimeKey::FromCivilSeconds(civil - 60LL * AppSettings().m_nGMT);
    clock.localReceipt = std::time(nullptr);
    clock.serverSecond = clock.serverTime.second;
  }
  // Sent after the clock is filled in, so watchers that read it on this notice find the new time.
  if (CWatcherList* list = GetWatcherList()) list->Broadcast(kStateServerTime);
}

void CQuoteClient::OnGDT(const CQuoteMessage& m) {
  CPayloadReader r(m);
  const uint16_t connection = r.U16();
  const char kind = r.Char();
  const uint16_t length = r.U16();
  const std::string_view data = r.Bytes(length);
  // The length comes from the message itself, so a record that announces 500 bytes and holds 300
  // fails here and nothing is written to the client. Kinds other than 'D' are dropped too.
  if (kind != 'D' || r.Failed()) return;
  if (CAccessPortManager* ports = GetAccessPortManager())
    ports->WriteToClient(connection, reinterpret_cast<const uint8_t*>(data.data()), length);
}

void CQuoteClient::OnGDC(const CQuoteMessage& m) {
  CPayloadReader r(m);
  const uint16_t connection = r.U16();
  if (CAccessPortManager* ports = GetAccessPortManager()) ports->CloseClient(connection);
}

void CQuoteClient::OnGSL(const CQuoteMessage& m) {
  CPayloadReader r(m);
  const uint16_t portId = r.U16();
  // The name is a fixed 20-byte field; its padding is trimmed and the rest copied, so it no longer
  // depends on the message buffer.
  const std::string name(TrimRightBlanks(r.Chars(20)));
  const uint16_t tcpPort = r.U16();
  if (CAccessPortManager* ports = GetAccessPortManager()) ports->DefinePort(portId, name, tcpPort);
}

void CQuoteClient::OnDHO(const CQuoteMessage& m) {
  CPayloadReader r(m);
  // Read only to move past the leading 16-bit field.
  r.U16();
  const int32_t result = r.I32();
  const std::string_view description = r.Text();
  // A result of 3 with the text "ok" is shown as "Result = 3 , Describe = ok".
  std::string line = "Result = " + std::to_string(result) + " , Describe = ";
  line.append(description);
  GetLinkShell().ShowConnectionLogLine(line);
}

void CQuoteClient::OnDSS(const CQuoteMessage& m) {
  CStockSearchHook* page = GetStockSearchHook();
  if (!page) return;
  CPayloadReader r(m);
  r.U16();
  const char last = r.Char();
  const std::string result(r.Text());
  // Every message is passed on at once, unlike the symbol text below, which is collected first;
  // the second argument is 1 on the last one.
  page->OnSearchResult(result, last == 'Y' ? 1 : 0, 0);
}

// Pieces of a reply collect in m_strSymbolText across calls until one is marked 'Y'. The complete
// text, or an error text, then goes to the data services and the collected text is emptied for the
// next reply.
void CQuoteClient::OnSymbolText(const CQuoteMessage& m) {
  CPayloadReader r(m);
  r.U16();
  const char last = r.Char();
  std::string code(r.Chars(10));
  // Zero padding becomes blanks, so the code keeps its fixed width in front of the text: "H1" and
  // eight zero bytes become "H1" and eight blanks.
  for (char& c : code)
    if (c == '\0') c = ' ';
  const std::string_view piece = r.Text();
  // A reply that cannot be built (out of memory, or a server that never
  // sends the last piece) is given up as an error.
  auto setReply = [](std::string text) {
    if (CDataServices* services = GetDataServices()) services->SetSymbolTextReply(std::move(text));
  };
  auto abandon = [this, &setReply] {
    m_strSymbolText.clear();
    // clear alone keeps the capacity; this asks for the memory back, which matters most when the
    // call comes from the bad_alloc handler.
    m_strSymbolText.shrink_to_fit();
    setReply("Error occurs!");
  };
  // Checked before the append, so the collected text stays within 262144 bytes; a piece that
  // reaches exactly that size is still accepted.
  if (m_strSymbolText.size() + piece.size() > kMaxSymbolText) {
    abandon();
    return;
  }
  try {
    m_strSymbolText.append(piece);
    if (last == 'Y') {
      // The code of the last piece heads the reply; those of earlier pieces are not kept. Joining
      // the two strings allocates as well, so it has to stay inside the try block.
      setReply(code + m_strSymbolText);
      m_strSymbolText.clear();
    }
  } catch (const std::bad_alloc&) {
    abandon();
  }
}

// One log line per class for the life of the session, however many such messages come. The 8-bit
// class cannot index outside the 256 flags.
void CQuoteClient::NoteUnhandled(uint8_t messageClass) {
  if (m_unhandledNoted[messageClass]) return;
  m_unhandledNoted[messageClass] = true;
  WriteLog("Quote client: messages of class " + std::to_string(messageClass) + " are not handled yet; dropped");
}

void CQuoteClient::OnShortRecord(uint8_t messageClass) {
  // These flags are separate from those of NoteUnhandled, so a class can be logged once for each
  // reason.
  if (m_shortNoted[messageClass]) return;
  m_shortNoted[messageClass] = true;
  WriteLog("Quote client: a record of class " + std::to_string(messageClass) +
           " ended inside its fixed fields and was dropped (further ones are only counted)");
}
