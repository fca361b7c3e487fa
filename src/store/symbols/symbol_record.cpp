/*
 * Keeps the symbol records of a connection and the requests still waiting for one. RequestSymbol
 * answers at once from a complete record, or else queues the callback under a new request id and
 * sends; OnSymbolReply or OnSymbolError later finds the request by that id, stores a record and
 * delivers it. Lookups by code go through PadSymbolCode, so differently padded spellings meet in
 * one entry. Two counts are at work: owner references decide when a record is deleted, while the
 * use count only keeps Remove from dropping it.
 */
#include "store/symbols/symbol_record.h"

#include <algorithm>
#include <cctype>

#include "history/core/request_id.h"
#include "platform/strings.h"
#include "platform/textconv.h"
#include "platform/trim.h"
#include "store/common/request_sender.h"
#include "store/watchers/watcher.h"

namespace {

// The casts matter: tolower is undefined for negative values, which a plain char can hold.
bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

CSymbolDirectory* g_pSymbolDirectory = nullptr;

}  // namespace

// Padding a padded code changes nothing, so callers may pad again freely. A code of 5 characters
// becomes 10 long, one of 12 becomes 20, and 25 are cut to 20.
std::string PadSymbolCode(const std::string& code) {
  const size_t len = code.size();
  if (len < 10) return code + std::string(10 - len, ' ');
  if (len == 10) return code;
  if (len < 20) return code + std::string(20 - len, ' ');
  return code.substr(0, 20);
}

// ---------------------------------------------------------------------------
// CSymbolRecordRef

CSymbolRecordRef::CSymbolRecordRef(CSymbolRecord* record) : m_p(record) {
  // Only records marked as shared are counted, so the mark must be set before the first reference
  // is made.
  if (m_p && m_p->m_bShared) ++m_p->m_nOwners;
}

// The member is cleared before the count drops, so a second Reset does nothing. The last reference
// deletes the record.
void CSymbolRecordRef::Reset() {
  CSymbolRecord* p = m_p;
  m_p = nullptr;
  if (p && p->m_bShared && --p->m_nOwners == 0) delete p;
}

// ---------------------------------------------------------------------------
// CSymbolRecord

CSymbolRecord::CSymbolRecord(const std::string& code, int complete, int errorReason)
    : m_bComplete(complete ? 1 : 0),
      m_nErrorReason(static_cast<uint8_t>(errorReason)),
      m_tStamp(std::time(nullptr)),
      m_strCode(PadSymbolCode(code)) {}

CSymbolRecord::CSymbolRecord(const std::string& code, const std::string& altCode, const std::string& furtherCode,
                             const std::string& englishName, const std::string& tradName,
                             const std::string& fieldLayout, uint16_t marketId, const std::string& marketText,
                             char typeLetter, char secondFlag, const std::string& aliasText, int32_t itemId)
    : m_nMarketId(marketId),
      m_cType(typeLetter),
      m_cSecondFlag(secondFlag),
      m_bComplete(1),
      m_nErrorReason(0),
      m_nItemId(itemId),
      m_strCode(PadSymbolCode(code)),
      m_strAltCode(altCode),
      m_strFurtherCode(furtherCode),
      m_strEnglishName(TrimRight(englishName)),
      m_strTradName(TrimRight(tradName)),
      m_strFieldLayout(fieldLayout),
      m_strMarketText(marketText) {
  // Done in the body because m_strSimpName is declared before m_strTradName: an initializer would
  // run before the traditional name exists.
  m_strSimpName = Big5ToGB(m_strTradName, true);
  SplitAliases(aliasText, m_aliases);
}

// Appends to out without clearing it. "A ,B," gives "A", "B" and an empty piece, while an empty
// text gives nothing.
void CSymbolRecord::SplitAliases(const std::string& aliasText, std::vector<std::string>& out) {
  if (aliasText.find(',') == std::string::npos) {
    std::string alias(TrimRight(aliasText));
    if (!alias.empty()) out.push_back(std::move(alias));
    return;
  }
  size_t start = 0;
  for (;;) {
    const size_t comma = aliasText.find(',', start);
    if (comma == std::string::npos) {
      out.emplace_back(TrimRight(aliasText.substr(start)));  // also when empty
      return;
    }
    out.emplace_back(TrimRight(aliasText.substr(start, comma - start)));
    start = comma + 1;
  }
}

const std::string& CSymbolRecord::GetName() const {
  const int lang = GetUiLanguage();
  return (lang == 2 || lang == 3) ? m_strTradName : m_strEnglishName;
}

const std::string& CSymbolRecord::GetNameByLanguage(int language) const {
  if (language == 2) return m_strTradName;
  if (language == 3) return m_strSimpName;
  return m_strEnglishName;
}

const char* CSymbolRecord::TypeNameOf(char letter) {
  switch (letter) {
    case 'B': return "Bond";
    case 'C': return "Commodity";
    case 'F': return "Fund";
    case 'I': return "Index";
    case 'O': return "Option";
    case 'S': return "Stock";
    case 'W': return "Warrant";
    case 'X': return "Forex";
    default: return "Unknow";
  }
}

// An extra Release leaves the count at 0 instead of wrapping round. Nothing is deleted here; the
// record merely becomes removable.
void CSymbolRecord::Release() {
  if (m_nUseCount < 2) {
    m_nUseCount = 0;
    m_tStamp = std::time(nullptr);
  } else {
    --m_nUseCount;
  }
}

// ---------------------------------------------------------------------------
// CSymbolRequest

CSymbolRequest::CSymbolRequest(std::unique_ptr<CWatcher> callback, uint16_t requestId, std::string paddedCode)
    : m_pCallback(std::move(callback)), m_nRequestId(requestId), m_strCode(std::move(paddedCode)) {}

// Defined here because deleting the callback needs the complete CWatcher type, which the header
// only declares.
CSymbolRequest::~CSymbolRequest() = default;

void CSymbolRequest::Deliver(CSymbolRecord* record) {
  if (m_pCallback) m_pCallback->OnItemRecord(record);
}

// ---------------------------------------------------------------------------
// CSymbolDirectory

CSymbolDirectory::CSymbolDirectory() { m_records.reserve(64); }

// Pending requests go with their callbacks; records held by a field set stay
// alive (shared ownership) until it lets go.
CSymbolDirectory::~CSymbolDirectory() {
  m_requests.clear();
  m_records.clear();
}

void CSymbolDirectory::RequestFromServer(const std::string&, uint16_t) {}

// The pointer is borrowed and may dangle once the entry is replaced or removed; FindShared gives a
// reference that holds the record.
CSymbolRecord* CSymbolDirectory::Find(const std::string& code) const {
  const std::string padded = PadSymbolCode(code);
  auto it = m_records.find(std::string_view(padded));
  return it == m_records.end() ? nullptr : it->second.get();
}

CSymbolRecordRef CSymbolDirectory::FindShared(const std::string& code) const {
  const std::string padded = PadSymbolCode(code);
  auto it = m_records.find(std::string_view(padded));
  return it == m_records.end() ? CSymbolRecordRef() : it->second;
}

// A query with a side effect: an incomplete record, such as one left by an error reply, is dropped
// so that the symbol can be asked for again. If it is in use it stays, but the answer is still 0.
int CSymbolDirectory::HasCompleteRecord(const std::string& code) {
  CSymbolRecord* rec = Find(code);
  if (!rec) return 0;
  if (rec->IsComplete()) return 1;
  Remove(code);
  return 0;
}

void CSymbolDirectory::RequestSymbol(const std::string& code, std::unique_ptr<CWatcher> callback) {
  // Padding would cut a longer code to 20 characters and so confuse it with another symbol.
  if (code.size() >= 21) return;  // refused; the callback goes with it
  const std::string padded = PadSymbolCode(code);
  if (HasCompleteRecord(padded)) {
    if (callback) {
      CSymbolRecordRef keep = FindShared(padded);  // valid through the call
      callback->OnItemRecord(keep.get());
    }
    return;
  }
  const uint16_t id = static_cast<uint16_t>(NewRequestId());
  // Queued before sending, so that a reply arriving during the send already finds its request.
  // Requests for the same code are not combined; each gets its own id and message.
  m_requests.push_back(std::make_unique<CSymbolRequest>(std::move(callback), id, padded));
  ++m_nPending;
  RequestFromServer(padded, id);
}

CSymbolRecord* CSymbolDirectory::StoreRecord(std::unique_ptr<CSymbolRecord> record) {
  if (!record) return nullptr;
  CSymbolRecord* raw = record.release();
  // Must precede the reference below, which would otherwise not count the record.
  raw->m_bShared = true;
  CSymbolRecordRef shared(raw);
  // A replaced record that someone still holds lives on through their share;
  // the entry is made anew since its key views the stored record's code.
  auto it = m_records.find(std::string_view(raw->GetCode()));
  if (it != m_records.end()) m_records.erase(it);
  m_records.emplace(std::string_view(raw->GetCode()), std::move(shared));
  return raw;
}

// The record is stored under its own code but delivered by the code of the request, so the
// callback gets null if the codes differ and nothing is held under the requested one.
void CSymbolDirectory::OnSymbolReply(std::unique_ptr<CSymbolRecord> record, uint16_t requestId) {
  auto it = std::find_if(m_requests.begin(), m_requests.end(),
                         [&](const std::unique_ptr<CSymbolRequest>& r) { return r->GetRequestId() == requestId; });
  if (it == m_requests.end() || !record) return;  // nobody asked: the record is dropped
  StoreRecord(std::move(record));
  // The request leaves the list before the callback runs, so a callback that requests or cancels
  // symbols cannot disturb it. The reference taken below keeps the record valid even if the
  // callback replaces it.
  std::unique_ptr<CSymbolRequest> request = std::move(*it);
  m_requests.erase(it);
  --m_nPending;
  CSymbolRecordRef keep = FindShared(request->GetCode());
  request->Deliver(keep.get());
}

// Reason 1 matches on the id alone; for other reasons a non-empty code text must match too. The
// error is kept as an incomplete record carrying the reason.
void CSymbolDirectory::OnSymbolError(uint16_t requestId, const std::string& codeText, int reason) {
  auto it = std::find_if(m_requests.begin(), m_requests.end(), [&](const std::unique_ptr<CSymbolRequest>& r) {
    return r->GetRequestId() == requestId &&
           (reason == 1 || codeText.empty() || EqualsNoCase(std::string(TrimRight(r->GetCode())), codeText));
  });
  if (it == m_requests.end()) return;
  std::unique_ptr<CSymbolRequest> request = std::move(*it);
  m_requests.erase(it);
  --m_nPending;
  const std::string& code = request->GetCode();
  // Remove refuses a record in use; in that case the old record stays and is the one delivered.
  if (Find(code)) Remove(code);
  if (!Find(code)) StoreRecord(std::make_unique<CSymbolRecord>(code, 0, reason));
  CSymbolRecordRef keep = FindShared(code);
  request->Deliver(keep.get());
}

// Takes the entry out of the directory; the record itself lives on while someone holds a
// reference.
int CSymbolDirectory::Remove(const std::string& code) {
  const std::string padded = PadSymbolCode(code);
  auto it = m_records.find(std::string_view(padded));
  if (it == m_records.end() || it->second->IsInUse()) return 0;
  m_records.erase(it);
  return 1;
}

// An existing record is left as it is, even an incomplete one.
void CSymbolDirectory::Add(const std::string& code) {
  const std::string padded = PadSymbolCode(code);
  if (m_records.find(std::string_view(padded)) == m_records.end())
    StoreRecord(std::make_unique<CSymbolRecord>(padded, 1, 0));
}

// The callbacks are destroyed without being called, and requests without a callback are never
// matched. A late reply finds no request and is dropped.
int CSymbolDirectory::CancelRequests(int32_t clientId) {
  int dropped = 0;
  for (auto it = m_requests.begin(); it != m_requests.end();) {
    CWatcher* cb = (*it)->GetCallback();
    if (cb && cb->GetClientId() == clientId) {
      it = m_requests.erase(it);
      ++dropped;
    } else {
      ++it;
    }
  }
  m_nPending -= dropped;
  return dropped;
}

// Compares the text exactly, unpadded, in a scan of the whole map. If several records share an
// alternate code, which one is returned depends on the map's order.
CSymbolRecord* CSymbolDirectory::FindByAltCode(const std::string& text) const {
  for (const auto& [code, rec] : m_records)
    if (rec->GetAltCode() == text) return rec.get();
  return nullptr;
}

CSymbolRecord* CSymbolDirectory::FindHistoryRecord(const std::string& symbol) const {
  if (CSymbolRecord* rec = FindByAltCode(symbol)) return rec;
  return symbol.empty() ? nullptr : Find(symbol);
}

void CServerSymbolDirectory::RequestFromServer(const std::string& paddedCode, uint16_t requestId) {
  CQuoteRequestSender* sender = GetRequestSender();
  if (!sender) return;  // no session: stays pending
  const std::string padded = PadSymbolCode(paddedCode);
  // After padding the length is 10 or 20, so codes of up to 10 characters go out as RQRF and
  // longer ones as RQRs.
  if (padded.size() <= 10)
    sender->SendRQRF(requestId, padded);
  else
    sender->SendRQRs(requestId, padded);
}

CSymbolDirectory* GetSymbolDirectory() { return g_pSymbolDirectory; }
void SetSymbolDirectory(CSymbolDirectory* directory) { g_pSymbolDirectory = directory; }
